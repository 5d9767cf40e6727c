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
    const int key = SaleCashierRules::PriceCardTypeKey(m_card);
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
            && m_s.cardTypeDiscounts->GetCardTypeItemDiscount(SaleCashierRules::DiscountCardTypeKey(m_card), m_card.cardId,
                                                               discount, itemId, 0))
            typeDiscount = discount;
    }
    return SaleCashierRules::ItemDiscount(buyerType, m_card, itemId, typeDiscount, m_sale.GetWomanDiscount(),
                                          m_sale.GetManDiscount());
}

QString TfrmSaleBill::OnGetCardInfo(int cardId)
{
    if (m_card.saleKind == 3 && m_s.accounts)
        return m_s.accounts->GetMoneyAccountInfo(cardId);
    MemTable other;
    MemTable *card = &dxMD_MemberCard;
    if (!card->isActive() || card->isEmpty() || card->asInteger(QStringLiteral("ID")) != cardId) {
        if (!m_s.members)
            return QString();
        DefineCardFields(other);
        m_s.members->LoadCardByID(cardId, other);
        card = &other;
    }
    if (!card->isActive() || card->isEmpty())
        return QString();
    const auto text = [card](const char *field) {
        return card->hasField(QLatin1String(field)) ? card->asString(QLatin1String(field)) : QString();
    };
    const bool moneyCard = card->asInteger(QStringLiteral("SaleType")) == 1;
    QString info;
    Tvx_StrTools::SetParamValue(info, QStringLiteral("nCardID"), QString::number(cardId));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("sMemberName"), text("MemberName"));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("sCardTypeName"), text("CardTypeName"));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("sCardNo"), text("CardNO"));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("bIsMoneyCard"), moneyCard ? QStringLiteral("True") : QStringLiteral("False"));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("bTimeCard"), moneyCard ? QStringLiteral("False") : QStringLiteral("True"));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("fSurplusMoney"), text("Balance"));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("nSurplusTime"), text("Time"));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("fCreditMoney"), text("Credit"));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("fValidSurplusMoney"), text("Balance2"));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("nVaildSurplusTime"), text("Time2"));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("fValidCreditMoney"), text("Credit"));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("fCentSurplus"), text("JF"));
    Tvx_StrTools::SetParamValue(info, QStringLiteral("nMemberID"), text("MemberID"));
    return info;
}

void TfrmSaleBill::OnBatchPay(bool trial, QStringList &items)
{
    if (!trial && runFlag(QStringLiteral("CanCheckPABalanceGreaterMC"), false)) {
        const QString refusal = SaleCashierRules::CreditBalanceRefusal(
            items, billValue(QStringLiteral("decBalanceCredit")).toDouble(), m_card.moneyAccountBalance);
        if (!refusal.isEmpty())
            throw Exception(refusal);
    }
    SaleCashierRules::DropUnearnedPoints(items);
    // Only the card bookings made over the accounts call this.
    m_s.accounts->BatchPay(trial, billCode(), billValue(QStringLiteral("uGUID")).toString(), false,
                           SaleCashierRules::PointsRatio(m_card.jfRate), items);
}

void TfrmSaleBill::OnRealMoneyChanged()
{
    const auto rote = SaleCashierRules::GainMoneyRote(m_payModel->GetRealMoney(),
                                                      billValue(QStringLiteral("decDiscountTotal")).toDouble());
    // Without a discount total the coefficient stays as it is.
    if (rote && *rote >= cxDBCE_GainMoneyRote->minimum() && *rote <= cxDBCE_GainMoneyRote->maximum())
        cxDBCE_GainMoneyRote->setValue(*rote);
}

namespace {

// The card accounts' bookings, with the bill's batch sent as the cashier
// sends it (its credit check, its points rule, the bill's own guid).
class CashierCardBookings : public CardAccountHooks
{
public:
    CashierCardBookings(TfrmSaleBill &window, BillMultiPay &pay, Tdm_AccountMgr &accounts, Settings settings)
        : CardAccountHooks(pay, accounts, std::move(settings)), m_window(window)
    {
    }
    void BatchCardPay(bool trial, QStringList &items) override { m_window.OnBatchPay(trial, items); }

private:
    TfrmSaleBill &m_window;
};

} // namespace

void TfrmSaleBill::connectPayHooks()
{
    BillMultiPay &pay = *m_payModel;
    if (m_s.accounts) {
        CardAccountHooks::Settings settings;
        settings.pointsRatio = [this](int) { return SaleCashierRules::PointsRatio(m_card.jfRate) * 100; };
        m_cardBookings = std::make_unique<CashierCardBookings>(*this, pay, *m_s.accounts, std::move(settings));
        m_cardBookings->Connect();
    }
    pay.SetCardLookUp(this);
    pay.SetItemFrame(this);
}

QString TfrmSaleBill::MemberCreditInfo(int member)
{
    return m_s.accounts ? CardAccountHooks::MemberCreditInfo(*m_s.accounts, member) : QString();
}

int TfrmSaleBill::FindCardByNumber(const QString &cardNo)
{
    if (!m_s.members)
        return 0;
    MemTable card;
    DefineCardFields(card);
    m_s.members->LoadCardByCardNO(cardNo, card);
    return card.isActive() && !card.isEmpty() ? card.asInteger(QStringLiteral("ID")) : 0;
}

QStringList TfrmSaleBill::PackageTimeItems(int card)
{
    return m_s.accounts ? CardAccountHooks::PackageTimeItems(*m_s.accounts, card) : QStringList();
}

QStringList TfrmSaleBill::ItemCardPays()
{
    return m_newStyle ? frm_SvrItemInput1->Lines().GetLinePayItems() : QStringList();
}

QStringList TfrmSaleBill::PayableItems()
{
    return {};
}

std::optional<int> TfrmSaleBill::ResolveEntryID(int itemDetailId)
{
    if (!m_newStyle)
        return std::nullopt;
    return frm_SvrItemInput1->Lines().MapLineId(itemDetailId);
}

void TfrmSaleBill::ItemPaysChanged()
{
    if (m_newStyle)
        frm_SvrItemInput1->RefreshLinePayMarks();
}

void TfrmSaleBill::MarkItemsCardPaid(const QStringList &items)
{
    if (m_newStyle)
        frm_SvrItemInput1->Lines().SetLinePayBandAccounts(items);
}

void TfrmSaleBill::SpecifyCardItems()
{
    mnuCardSpecifyPayClick();
}

void TfrmSaleBill::CalcCommissionRate()
{
    OnRealMoneyChanged();
}

void TfrmSaleBill::connectLineHooks()
{
    SaleEntryLines::Answers &answers = frm_SvrItemInput1->Answers();
    answers.prices = &m_lineAnswers;
    answers.checks = &m_lineAnswers;
    answers.commission = &m_lineAnswers;
    answers.context = &m_lineAnswers;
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

void TfrmSaleBill::LineAnswers::CheckStock(int itemId, double amount)
{
    if (w.m_s.stock->HasEnoughStock(2, itemId, amount))
        return;
    const QString item = w.m_sale.GetItemCodeName(itemId);
    throw Exception(item + QStringLiteral(" 库存量不足"));
}

bool TfrmSaleBill::LineAnswers::CanItemTimePay(int itemId, double)
{
    return w.m_s.accounts && w.m_s.accounts->IsBoundTimeItem(itemId);
}

bool TfrmSaleBill::LineAnswers::IsLinePaid(int lineRef)
{
    return w.m_payModel->IsItemPaidByCard(lineRef);
}

bool TfrmSaleBill::LineAnswers::ItemGain(int itemId, int operateId, int operateId2, int employeeId, bool designated,
                                         double &gainRate, double &gainValue, double &costRate, double &costValue)
{
    double rate = 0, value = 0, rateA = 0, valueA = 0;
    w.m_s.dao->GetItemGainSettings(employeeId, itemId, operateId < 0 ? 0 : operateId, operateId2,
                                   SaleCashierRules::CommissionGuestKey(w.BuyerType()),
                                   SaleCashierRules::CommissionCardTypeKey(w.systemFlag(kDistCardType), w.m_card), true,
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
                                       SaleCashierRules::CommissionCardTypeKey(w.systemFlag(kDistCardType), w.m_card),
                                       designated, w.m_sale.GetFlag(SaleSettings::CopyItemOptRateToPersTurnoverRate),
                                       w.systemFlag(kHasDefaultSetting), turnoverRate, turnoverValue);
    return true;
}

std::vector<SaleLineGains::Gain> TfrmSaleBill::LineAnswers::CalcEntryGain(
    int modeId, const SaleLineGains::Line &line, const std::vector<SaleLineGains::Employee> &employees)
{
    return w.m_sale.CalcLineGains(modeId, line, employees);
}

QDate TfrmSaleBill::LineAnswers::BusinessDate()
{
    return w.businessDate();
}

std::optional<QDomDocument> TfrmSaleBill::LineAnswers::ExtraAccountCates()
{
    // Without the card accounts (a single shop) package rows of extra
    // accounts read as unknown.
    if (!w.m_s.accounts)
        return std::nullopt;
    return w.m_s.accounts->GetExtraAccountCateSet();
}

void TfrmSaleBill::LineAnswers::Log(const QString &text)
{
    w.m_s.system->Log(text);
}

void TfrmSaleBill::lineTotalsChanged()
{
    if (!m_newStyle || !m_editable || !hasBillRow() || m_filling)
        return;
    const double sale = frm_SvrItemInput1->GetSaleTotal();
    const double discount = frm_SvrItemInput1->GetDiscountTotal();
    bool changed = false;
    if (billValue(QStringLiteral("decSaleTotal")).toDouble() != sale || !billValue(QStringLiteral("decSaleTotal")).isValid()) {
        setBillValue(QStringLiteral("decSaleTotal"), sale);
        changed = true;
    }
    if (billValue(QStringLiteral("decDiscountTotal")).toDouble() != discount
        || !billValue(QStringLiteral("decDiscountTotal")).isValid()) {
        setBillValue(QStringLiteral("decDiscountTotal"), discount);
        discountTotalChanged();
        return;
    }
    if (changed)
        showHeader();
}

void TfrmSaleBill::PushTotalsToPay(int mode)
{
    if (!hasBillRow() || billSettled() || billVoided() || m_busy)
        return;
    double quantity = 0;
    int timePayLines = 0;
    if (frm_SvrItemInput1) {
        quantity = frm_SvrItemInput1->GetAmountTotal();
        timePayLines = frm_SvrItemInput1->GetTimePayLineCount();
    } else {
        quantity = m_sale.GetOldStyleQuantityTotal();
    }
    BillMultiPay &pay = *m_payModel;
    if (BuyerType() != 3) {
        pay.SetMoneyCard(0);
    } else {
        if (m_card.saleKind == 3) {
            pay.SetAvailableCard(m_card.cardId);
        } else if (m_card.saleKind == 2) {
            if (m_card.cardId > 0)
                pay.SetTimeCard(m_card.cardId);
            const QVariant times = billValue(QStringLiteral("decReceiveMoney"));
            if (times.isValid())
                pay.SetShouldPayTime(int(times.toDouble()));
        } else {
            pay.SetMoneyCard(m_card.cardId);
        }
        if (frm_SvrItemInput1 && runFlag(QStringLiteral("SaleBill_FCRNAllGainParam"), false))
            frm_SvrItemInput1->RefreshItemOperates();
    }
    pay.SetBoundMemberID(m_card.memberId);
    if (mode == 0)
        mode = SaleCashierRules::PayModeForCardKind(pay.BoundCardKind(), pay.totals().shouldItemTimePayItems > 0 || timePayLines > 0);
    if (mode != pmOldCountCard)
        pay.SetShouldPay(timePayLines, quantity, billValue(QStringLiteral("decAccountReceivable")).toDouble(),
                         billValue(QStringLiteral("decSaleTotal")).toDouble(),
                         billValue(QStringLiteral("decDiscountTotal")).toDouble());
    frm_BillMultiPay1->SelectPayMode(mode);
}

void TfrmSaleBill::mnuCardSpecifyPayClick()
{
    guarded([&] {
        if (m_card.cardId < 1)
            throw Exception(QStringLiteral("当前账单尚未绑定会员卡"));
        if (!m_payModel->HasAvailableCard())
            throw Exception(QStringLiteral("当前账单不能被修改或当前账单绑定的卡不是套餐卡，不能进行卡内指定结算"));
        if (!frm_SvrItemInput1)
            return;
        bool usePurchasePrice = false;
        const auto list = m_s.payForms->CardSpecifyPay(m_card.cardId, usePurchasePrice,
                                             runFlag(QStringLiteral("EnableACNewStyle"), false),
                                             m_sale.GetNumber(SaleSettings::CurPriceCate),
                                             frm_SvrItemInput1->Lines().GetPackagePayLines(), this);
        if (!list)
            return;
        QStringList items = *list;
        frm_SvrItemInput1->Lines().ApplySpecifiedPay(items, usePurchasePrice);
        frm_SvrItemInput1->Refresh();
        m_payModel->ApplySpecifiedPay(items);
        frm_BillMultiPay1->RefreshLayout();
    });
}

} // namespace quellix
