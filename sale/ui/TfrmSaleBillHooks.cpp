// The cashier's answers to the line and payment frames: prices, discounts,
// stock, commission keys, card data, card bookings, and the totals handed
// to the payment frame. Each answer reads the window's current guest kind,
// card and bill; the rules themselves live in SaleCashierRules.
#include "sale/ui/TfrmSaleBill.h"

#include "cards/UMemberCardTypeDiscountSet.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"
#include "payment/CardAccountHooks.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "sale/ISaleStock.h"
#include "sale/SaleSettings.h"
#include "sale/SaleSettlement.h"
#include "sale/TDM_Sale.h"
#include "sale/ui/Tfm_PackageItemAppendInnerItem.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QDoubleSpinBox>
#include <QLabel>

namespace quellix {

namespace {

// System profile rows of the commission and performance look-ups.
constexpr int kDistCardType = 924;
constexpr int kDistMember = 906;
constexpr int kDistCostMember = 920;
constexpr int kHasDefaultSetting = 905;

} // namespace

double TfrmSaleBill::OnGetItemPrice(int itemId, bool &canDiscount, double &orgPrice)
{
    double base = -1, member = -1, cardType = -1;
    const int key = SaleCashierRules::PriceCardTypeKey(m_bill->Card());
    m_s.dao->GetItemPrice(m_sale.GetNumber(SaleSettings::CurPriceCate), itemId, 0, key, base, member, cardType);
    return SaleCashierRules::ItemPrice(key, base, member, cardType, m_sale.GetFlag(SaleSettings::MemberPriceCanDiscount),
                                       canDiscount, orgPrice);
}

double TfrmSaleBill::OnGetItemDiscount(int itemId)
{
    const int buyerType = billValue(QStringLiteral("intBuyerType")).toInt();
    std::optional<double> typeDiscount;
    if (buyerType == 3 && itemId > 0) {
        double discount = 1;
        if (m_s.cardTypeDiscounts
            && m_s.cardTypeDiscounts->GetCardTypeItemDiscount(SaleCashierRules::DiscountCardTypeKey(m_bill->Card()), m_bill->Card().cardId,
                                                               discount, itemId, 0))
            typeDiscount = discount;
    }
    return SaleCashierRules::ItemDiscount(buyerType, m_bill->Card(), itemId, typeDiscount, m_sale.GetWomanDiscount(),
                                          m_sale.GetManDiscount());
}

void TfrmSaleBill::connectBill()
{
    // The bill tells what the payment changed; the window shows it.
    m_bill->OnGainMoneyRoteCalculated = [this](double rote) { cxDBCE_GainMoneyRote->setValue(rote); };
    m_bill->OnItemPaysChanged = [this] { frm_SvrItemInput1->RefreshLinePayMarks(); };
    frm_BillMultiPay1->OnSpecifyCardItems = [this] { mnuCardSpecifyPayClick(); };
    if (!frm_SvrItemInput1)
        return;
    SaleEntryLines::Answers &answers = frm_SvrItemInput1->Answers();
    answers.prices = &m_lineAnswers;
    answers.commission = &m_lineAnswers;
    frm_SvrItemInput1->OnTotalsChanged = [this](Tfrm_SvrItemInput &) { lineTotalsChanged(); };
    frm_SvrItemInput1->ChooseInnerItem = [this](int &kind, int &id) {
        // The categories are asked afresh: another station may have added one.
        const QDomDocument cates = m_s.accounts ? m_s.accounts->GetExtraAccountCateSet() : QDomDocument();
        return Tfm_PackageItemAppendInnerItem::Execute(*m_s.dao, cates, kind, id, this);
    };
}

double TfrmSaleBill::LineAnswers::ItemPrice(int itemId, bool &canDiscount, double &orgPrice)
{
    return w.OnGetItemPrice(itemId, canDiscount, orgPrice);
}

double TfrmSaleBill::LineAnswers::ItemDiscount(int itemId)
{
    return w.OnGetItemDiscount(itemId);
}

bool TfrmSaleBill::LineAnswers::ItemGain(int itemId, int operateId, int operateId2, int employeeId, bool designated,
                                         double &gainRate, double &gainValue, double &costRate, double &costValue)
{
    double rate = 0, value = 0, rateA = 0, valueA = 0;
    w.m_s.dao->GetItemGainSettings(employeeId, itemId, operateId < 0 ? 0 : operateId, operateId2,
                                   SaleCashierRules::CommissionGuestKey(w.BuyerType()),
                                   SaleCashierRules::CommissionCardTypeKey(w.systemFlag(kDistCardType), w.m_bill->Card()), true,
                                   w.systemFlag(kHasDefaultSetting), w.systemFlag(kDistMember), w.systemFlag(kDistCostMember),
                                   rate, value, rateA, valueA, costRate, costValue);
    gainRate = designated ? rateA : rate;
    gainValue = designated ? valueA : value;
    return true;
}

bool TfrmSaleBill::LineAnswers::ItemTurnover(int itemId, int operateId, int operateId2, int employeeId, bool designated,
                                             double &turnoverRate, double &turnoverValue)
{
    w.m_s.dao->GetItemTurnoverSettings(itemId, operateId < 0 ? 0 : operateId, operateId2, employeeId,
                                       SaleCashierRules::PerformanceGuestKey(w.systemFlag(kDistMember), w.BuyerType()),
                                       SaleCashierRules::CommissionCardTypeKey(w.systemFlag(kDistCardType), w.m_bill->Card()),
                                       designated, w.m_sale.GetFlag(SaleSettings::CopyItemOptRateToPersTurnoverRate),
                                       w.systemFlag(kHasDefaultSetting), turnoverRate, turnoverValue);
    return true;
}

std::vector<SaleLineGains::Gain> TfrmSaleBill::LineAnswers::CalcEntryGain(
    int modeId, const SaleLineGains::Line &line, const std::vector<SaleLineGains::Employee> &employees)
{
    return w.m_sale.CalcLineGains(modeId, line, employees);
}

void TfrmSaleBill::lineTotalsChanged()
{
    if (!m_editable || m_filling)
        return;
    switch (m_bill->TakeLineTotals()) {
    case SaleBill::TotalsChange::Discount:
        discountTotalChanged();
        break;
    case SaleBill::TotalsChange::Sale:
        showHeader();
        break;
    case SaleBill::TotalsChange::None:
        break;
    }
}

void TfrmSaleBill::PushTotalsToPay(int mode)
{
    if (!hasBillRow() || billSettled() || billVoided() || m_busy)
        return;
    m_bill->PutCardOnPay(BuyerType());
    if (BuyerType() == 3 && frm_SvrItemInput1 && runFlag(QStringLiteral("SaleBill_FCRNAllGainParam"), false))
        frm_SvrItemInput1->RefreshItemOperates();
    frm_BillMultiPay1->SelectPayMode(m_bill->PushDueToPay(mode));
}

void TfrmSaleBill::mnuCardSpecifyPayClick()
{
    guarded([&] {
        if (m_bill->Card().cardId < 1)
            throw Exception(QStringLiteral("当前账单尚未绑定会员卡"));
        if (!m_bill->Pay().HasAvailableCard())
            throw Exception(QStringLiteral("当前账单不能被修改或当前账单绑定的卡不是套餐卡，不能进行卡内指定结算"));
        if (!frm_SvrItemInput1)
            return;
        bool usePurchasePrice = false;
        const auto list = m_s.payForms->CardSpecifyPay(m_bill->Card().cardId, usePurchasePrice,
                                             runFlag(QStringLiteral("EnableACNewStyle"), false),
                                             m_sale.GetNumber(SaleSettings::CurPriceCate),
                                             m_bill->Lines()->GetPackagePayLines(), this);
        if (!list)
            return;
        QStringList items = *list;
        m_bill->ApplySpecifiedPay(items, usePurchasePrice);
        frm_SvrItemInput1->Refresh();
        frm_BillMultiPay1->RefreshLayout();
    });
}

} // namespace quellix
