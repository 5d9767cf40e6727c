/*
 * Builds the column beside the bill and keeps two parts of it up to date: the price categories and
 * the whole-bill payment buttons. A category the cashier picks goes straight into the sale
 * settings through m_sale, and ReadPriceCategories reads it back from there. The command and
 * payment buttons are only created here, with no handlers of their own. The bill is held as const
 * and is merely asked what it allows.
 */
#include "sale/ui/TFram_SaleBillSide.h"

#include "data_access/PickList.h"
#include "sale/SaleBill.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"
#include "sale/ui/TFram_SaleBillList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quellix {

TFram_SaleBillSide::TFram_SaleBillSide(const SaleBill &bill, SaleBillList &list, TDM_Sale &sale, QWidget *parent)
    : QWidget(parent), m_bill(bill), m_sale(sale)
{
    auto *right = new QVBoxLayout(this);
    right->setContentsMargins(0, 0, 0, 0);
    auto *commands = new QHBoxLayout;
    btnNew = new QPushButton(QStringLiteral("开单"), this);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnAccount = new QPushButton(QStringLiteral("结算"), this);
    btnUnionBill = new QPushButton(QStringLiteral("合单"), this);
    // Asked once, when the column is built; nothing here looks at it again later.
    btnUnionBill->setVisible(m_bill.CanMergeBills());
    for (QPushButton *b : {btnNew, btnSave, btnAccount, btnUnionBill}) {
        b->setMinimumHeight(36);
        b->setMinimumWidth(40);
        commands->addWidget(b);
    }
    right->addLayout(commands);
    // The list gives way to the bill on a 1024-wide screen: it scrolls
    // sideways instead of pushing the window past the screen.
    auto *listArea = new QScrollArea(this);
    // The list grows with the area, but not below its own minimum size; from there on the
    // horizontal scroll bar takes over.
    listArea->setWidgetResizable(true);
    listArea->setFrameShape(QFrame::NoFrame);
    listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listArea->setMinimumWidth(190);
    listArea->setMaximumWidth(340);
    Fram_SaleBillList1 = new TFram_SaleBillList(list, listArea);
    listArea->setWidget(Fram_SaleBillList1);
    right->addWidget(listArea, 1);
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(new QLabel(QStringLiteral("当前价格种类"), this));
    ComboBox_PriceCate = new QComboBox(this);
    priceRow->addWidget(ComboBox_PriceCate, 1);
    right->addLayout(priceRow);
    Btn_AllBillAlipay = new QPushButton(QStringLiteral("全单用‘支付宝-当面付’结算"), this);
    Btn_AllBillWeiXin = new QPushButton(QStringLiteral("全单用‘微信支付’结算"), this);
    right->addWidget(Btn_AllBillAlipay);
    right->addWidget(Btn_AllBillWeiXin);
    // activated comes only from a choice made by the user, not from code. Filling the box in
    // ReadPriceCategories therefore never writes the setting.
    connect(ComboBox_PriceCate, &QComboBox::activated, this, [this](int index) {
        m_sale.SetNumber(SaleSettings::CurPriceCate, ComboBox_PriceCate->itemData(index).toInt());
    });
}

void TFram_SaleBillSide::ReadPriceCategories(const PickList &categories)
{
    // Cleared first, so a second call replaces the entries instead of doubling them.
    ComboBox_PriceCate->clear();
    for (int i = 0; i < categories.count(); ++i)
        ComboBox_PriceCate->addItem(categories.text(i), categories.id(i));
    // The category is found by its id, not by its position. If the stored one is not among those
    // offered, findData gives -1 and the box shows no choice; the setting itself is left as it is.
    ComboBox_PriceCate->setCurrentIndex(ComboBox_PriceCate->findData(m_sale.GetNumber(SaleSettings::CurPriceCate)));
    ComboBox_PriceCate->setEnabled(m_sale.GetFlag(SaleSettings::SaleBillCanChangePriceCate));
}

void TFram_SaleBillSide::ShowPayButtons(bool editable)
{
    // Both conditions must hold: the payment is switched on in the settings and the bill can still
    // be edited. Call this again whenever either changes, since nothing here follows them.
    Btn_AllBillAlipay->setVisible(m_bill.Pay().settings().alipayWhole && editable);
    Btn_AllBillWeiXin->setVisible(m_bill.Pay().settings().weChatWhole && editable);
}

} // namespace quellix
