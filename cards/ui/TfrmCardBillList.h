/*
 * Declares the dialog that lists cards and the chosen card's bills, with one flag switching it
 * between deposits and withdrawals. Query and SelectCard fill the two tables, which the print and
 * message handlers then read.
 */
#pragma once

#include "cards/CardOperationServices.h"
#include "core/data/MemTable.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QTableView;

namespace quellix {

// Only declared here, so the destructor has to be defined in the source file, where the type held
// by the unique_ptr is complete.
class CardBillLists;
class MemTableModel;

// "会员卡充值账单" (deposit bills) or "取款账单" (withdrawal records): the
// cards with a number and, for the chosen card, its local bills.
class TfrmCardBillList : public QDialog
{
    Q_OBJECT
public:
    TfrmCardBillList(const CardOperationServices &services, bool deposits, QWidget *parent = nullptr);
    ~TfrmCardBillList() override;

    static void ShowBills(const CardOperationServices &services, bool deposits, const QString &cardNo,
                          QWidget *parent = nullptr);

    void Query(const QString &cardNo);
    void SelectCard(int row);
    void btnPrintClick();
    void btnSendSMSClick();

    MemTable &Cards() { return m_cards; }
    MemTable &Bills() { return m_bills; }
    QLineEdit *CardNOEdit() const { return m_cardNo; }

private:
    // Kept as a reference, so the caller's services must outlive the dialog.
    const CardOperationServices &m_s;
    // Fixed at construction, because the bill table's fields are chosen from it.
    bool m_deposits;
    std::unique_ptr<CardBillLists> m_lists;
    MemTable m_cards;
    MemTable m_bills;
    MemTableModel *m_cardModel = nullptr;
    MemTableModel *m_billModel = nullptr;
    QLineEdit *m_cardNo = nullptr;
    QTableView *m_cardGrid = nullptr;
    QTableView *m_billGrid = nullptr;
};

} // namespace quellix
