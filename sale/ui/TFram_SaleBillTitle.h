#pragma once

#include <QWidget>

class QLabel;

namespace quellix {

class SaleBill;

// The cashier's title line: the caption, the bill's number with its settled
// and voided marks, who made and who settled it and when.
class TFram_SaleBillTitle : public QWidget
{
    Q_OBJECT

public:
    TFram_SaleBillTitle(const SaleBill &bill, QWidget *parent = nullptr);

    void ShowBill();
    // The number alone, as soon as the bill has one.
    void ShowCode();

    QLabel *DBEh_BillCode = nullptr;
    QLabel *pnl_IsAccount = nullptr;
    QLabel *Pnl_BackOut = nullptr;

private:
    const SaleBill &m_bill;
    QLabel *lblFillMan = nullptr;
    QLabel *lblAccountMan = nullptr;
    QLabel *lblAccountTime = nullptr;
    QLabel *lblCreateTime = nullptr;
};

} // namespace quellix
