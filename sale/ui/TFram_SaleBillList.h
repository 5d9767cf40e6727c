#pragma once

#include "core/data/MemTable.h"
#include "sale/SaleBillList.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include "core/tools/Hook.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStyledItemDelegate;
class QTableView;

namespace quellix {

class MemTableModel;

// The bill list beside the cashier: bills of a date range and state, or of
// an additional number or hand tag; a double-click opens the bill in the
// cashier.
class TFram_SaleBillList : public QWidget
{
    Q_OBJECT

public:
    explicit TFram_SaleBillList(SaleBillList &list, QWidget *parent = nullptr);

    // Both dates on the business day, state "未结算", the hand-tag option.
    void Init(const QDateTime &businessTime, bool handTagsShown);
    // The search again with the same filter.
    void Refind();
    void Reload();
    bool HasChanges();
    int GetSelectedBillID() const;

    // The cashier opens the double-clicked bill.
    Hook<void(int billId)> OnOpenBill{"TFram_SaleBillList::OnOpenBill"};
    // The hand-tag option was switched (the cashier stores it).
    Hook<void(bool shown)> OnHandTagOptionChanged{"TFram_SaleBillList::OnHandTagOptionChanged"};

    // For the cashier's hooks and for tests.
    const MemTable &Rows() const { return m_rows; }
    const SaleBillList::Filter &CurrentFilter() const { return m_filter; }
    QTableView *Grid() const { return m_grid; }
    QDateEdit *FromDate() const { return m_from; }
    QDateEdit *ToDate() const { return m_to; }
    QCheckBox *StateCheck() const { return m_byState; }
    QComboBox *StateCombo() const { return m_state; }
    QCheckBox *VoidedCheck() const { return m_voided; }
    QLineEdit *AddCodeEdit() const { return m_addCode; }
    QLineEdit *HandTagEdit() const { return m_handTag; }
    QCheckBox *HandTagOption() const { return m_handTagOption; }
    QLabel *Status() const { return m_status; }
    QLabel *Totals() const { return m_totals; }

    void FindClick();
    void FindAddCodeClick();
    void FindHandTagClick();

private:
    void showHandTags(bool shown);
    void showTotals();

    SaleBillList &m_list;
    SaleBillList::Filter m_filter;
    MemTable m_rows;
    MemTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QStyledItemDelegate *m_typeDelegate = nullptr;
    QStyledItemDelegate *m_moneyDelegate = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QCheckBox *m_byState = nullptr;
    QComboBox *m_state = nullptr;
    QCheckBox *m_voided = nullptr;
    QLineEdit *m_addCode = nullptr;
    QWidget *m_handTagPanel = nullptr;
    QLineEdit *m_handTag = nullptr;
    QCheckBox *m_handTagOption = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_totals = nullptr;
};

} // namespace quellix
