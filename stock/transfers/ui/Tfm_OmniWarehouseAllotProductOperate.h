#pragma once

#include "stock/transfers/TransferBills.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace quellix {

// "调拨产品确认" (function 430): the transfers the chain's warehouse sent to
// this shop and not yet booked here; each is booked into this shop's stock
// and confirmed on the server together.
class Tfm_OmniWarehouseAllotProductOperate : public QDialog
{
    Q_OBJECT

public:
    explicit Tfm_OmniWarehouseAllotProductOperate(TransferBills &bills, QWidget *parent = nullptr);

    // Settles lost answers, then asks the server; false (message shown) when it failed.
    bool Load();
    static void Execute(TransferBills &bills, QWidget *parent = nullptr);

    QTableWidget *Transfers() const { return m_transfers; }
    QTableWidget *Products() const { return m_products; }
    QPushButton *ConfirmButton() const { return m_confirm; }
    void ConfirmCurrent();

private:
    void showTransfers();
    void showProducts();

    TransferBills &m_bills;
    QList<WarehouseTransfer> m_list;
    QTableWidget *m_transfers;
    QTableWidget *m_products;
    QPushButton *m_confirm;
};

} // namespace quellix
