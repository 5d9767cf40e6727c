#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;

namespace quellix {

class PickList;
class SaleBill;
class SaleBillList;
class TDM_Sale;
class TFram_SaleBillList;

// The column beside the bill: the bill commands, the list of bills, the
// price category the cashier sells at and the whole-bill wallet payments.
// The price category chosen is kept as the shop's current one; the buttons
// the window answers.
class TFram_SaleBillSide : public QWidget
{
    Q_OBJECT

public:
    TFram_SaleBillSide(const SaleBill &bill, SaleBillList &list, TDM_Sale &sale, QWidget *parent = nullptr);

    // The price categories offered, the current one chosen.
    void ReadPriceCategories(const PickList &categories);
    // The whole-bill payments the shop takes, on a bill still open.
    void ShowPayButtons(bool editable);

    QPushButton *btnNew = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnAccount = nullptr;
    QPushButton *btnUnionBill = nullptr;
    TFram_SaleBillList *Fram_SaleBillList1 = nullptr;
    QComboBox *ComboBox_PriceCate = nullptr;
    QPushButton *Btn_AllBillAlipay = nullptr;
    QPushButton *Btn_AllBillWeiXin = nullptr;

private:
    const SaleBill &m_bill;
    TDM_Sale &m_sale;
};

} // namespace quellix
