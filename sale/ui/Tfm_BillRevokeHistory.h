#pragma once

#include "core/data/MemTable.h"

#include <QDialog>

class QLabel;
class QTabWidget;
class QTableView;

namespace quellix {

class BillRevokeHistory;
class MemTableModel;

// The void history ("单据作废历史表"): voided sale bills on one page, voided
// card deposit bills on the other, each with its record count.
class Tfm_BillRevokeHistory : public QDialog
{
    Q_OBJECT

public:
    explicit Tfm_BillRevokeHistory(BillRevokeHistory &history, QWidget *parent = nullptr);
    static void Execute(BillRevokeHistory &history, QWidget *parent = nullptr);

    QTabWidget *Pages() const { return m_pages; }
    const MemTable &SaleRows() const { return m_sale; }
    const MemTable &DepositRows() const { return m_deposit; }
    QLabel *SaleCount() const { return m_saleCount; }
    QLabel *DepositCount() const { return m_depositCount; }

private:
    QWidget *page(MemTable &rows, MemTableModel *&model, QLabel *&count);

    MemTable m_sale;
    MemTable m_deposit;
    MemTableModel *m_saleModel = nullptr;
    MemTableModel *m_depositModel = nullptr;
    QTabWidget *m_pages = nullptr;
    QLabel *m_saleCount = nullptr;
    QLabel *m_depositCount = nullptr;
};

} // namespace quellix
