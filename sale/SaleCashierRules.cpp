/*
 * Answers the cashier's questions on price, discount, points, pay mode and payment refusal from
 * the values passed in. It keeps no state, so calls need no order. The card keys for commission,
 * price and discount share one helper but read different signs of a foreign card, so a card can be
 * foreign to one look-up and not to another. The points rules share one list of earning pay modes:
 * a mode that earns nothing in PointsEarned also loses its points lines in DropUnearnedPoints.
 */
#include "sale/SaleCashierRules.h"

#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"
#include "remote/TRemoteSvrException.h"
#include "core/tools/MoneyText.h"
#include "core/tools/Tvx_StrTools.h"
#include "payment/BillMultiPay.h"

#include <algorithm>
#include <cmath>

namespace quellix {

namespace {

// The pseudo card type under which rules for another shop's cards of a sale
// kind are kept; the card's own type for kinds without one.
int otherShopKey(int saleKind, int cardTypeId, bool withPackage)
{
    switch (saleKind) {
    case 1:
        return -1;
    case 2:
        return -2;
    case 3:
        // Only the commission key passes true here; for price and discount another shop's package
        // card stays under its own type.
        return withPackage ? -3 : cardTypeId;
    default:
        return cardTypeId;
    }
}

// Money paid from these modes comes into the shop, so it earns points.
bool earnsPoints(int payMode)
{
    return payMode == 1 || payMode == 2 || payMode == 6 || payMode == 10;
}

} // namespace

int SaleCashierRules::CommissionCardTypeKey(bool distCardType, const CashierCard &card)
{
    if (!distCardType)
        return 0;
    return card.foreignCardType ? otherShopKey(card.saleKind, card.cardTypeId, true) : card.cardTypeId;
}

int SaleCashierRules::PriceCardTypeKey(const CashierCard &card)
{
    return card.foreignCardType ? otherShopKey(card.saleKind, card.cardTypeId, false) : card.cardTypeId;
}

int SaleCashierRules::DiscountCardTypeKey(const CashierCard &card)
{
    // Goes by the effective property, which the tick on the bill can raise from 0 to 2; the price
    // and commission keys read foreignCardType and ignore the tick.
    return card.effectiveProperty() == 2 ? otherShopKey(card.saleKind, card.cardTypeId, false) : card.cardTypeId;
}

double SaleCashierRules::PointsRatio(const std::optional<double> &jfRate)
{
    return jfRate && *jfRate > 0 ? *jfRate / 100.0 : 0.0;
}

double SaleCashierRules::ItemPrice(int priceKey, double basePrice, double memberPrice, double cardTypePrice,
                                   bool memberPriceCanDiscount, bool &canDiscount, double &orgPrice)
{
    canDiscount = true;
    orgPrice = basePrice;
    // The card type's price goes before the member price. With base 100, member 80 and card type
    // -1 the answer is 80, orgPrice stays 100, and memberPriceCanDiscount decides whether a
    // discount may follow.
    if (priceKey != 0) {
        // Only -1 means "not set": a price of 0 is a price.
        if (cardTypePrice != -1) {
            canDiscount = memberPriceCanDiscount;
            return cardTypePrice;
        }
        if (memberPrice != -1) {
            canDiscount = memberPriceCanDiscount;
            return memberPrice;
        }
    }
    return basePrice;
}

double SaleCashierRules::ItemDiscount(int buyerType, const CashierCard &card, int itemId,
                                      const std::optional<double> &typeDiscount, double womanDiscount,
                                      double manDiscount)
{
    double factor = card.discount > 0 ? card.discount : 1.0;
    if (buyerType == 3) {
        // The item's own discount replaces the card's and is not multiplied with it: 0.8 on a 0.9
        // card gives 0.8.
        if (itemId > 0 && typeDiscount)
            return *typeDiscount;
        return factor;
    }
    // The guest discounts count only where the card brings none; a 0.9 card keeps 0.9 for buyer
    // types 1 and 2.
    if (factor == 1.0) {
        if (buyerType == 1)
            return womanDiscount;
        if (buyerType == 2)
            return manDiscount;
    }
    return factor;
}

double SaleCashierRules::PointsEarned(bool cardBound, int payMode, double payMoney,
                                      const std::optional<double> &jfRate)
{
    if (!cardBound || !earnsPoints(payMode) || payMoney <= 0)
        return 0;
    // 200 paid at a rate of 5 earns 200 * 0.05 = 10 points.
    return payMoney * PointsRatio(jfRate);
}

double SaleCashierRules::Receivable(double discountTotal, double preferential)
{
    return discountTotal > 0 ? Money::round(discountTotal - preferential) : 0.0;
}

double SaleCashierRules::AutoPreferential(double discountTotal, double roundLimit, bool carryUp)
{
    if (roundLimit == 0)
        return 0;
    double whole = 0, rest = 0;
    MoneyText::SplitAmountInteger(discountTotal, roundLimit, carryUp, whole, rest);
    return rest;
}

bool SaleCashierRules::PreferentialChanged(bool judgeAgainstAuto, const std::optional<double> &preferential,
                                           double autoPreferential)
{
    if (!preferential)
        return false;
    if (!judgeAgainstAuto)
        return *preferential != 0;
    // The limit lies just below one cent, so 0.51 against 0.50 is a change while floating-point
    // noise is not.
    return std::abs(*preferential - autoPreferential) > 0.009;
}

std::optional<double> SaleCashierRules::GainMoneyRote(double realMoney, double discountTotal)
{
    if (discountTotal == 0 || !std::isfinite(realMoney / discountTotal))
        return std::nullopt;
    return Money::round(realMoney / discountTotal);
}

int SaleCashierRules::PayModeForCardKind(int boundCardKind, bool hasCardTimeItems)
{
    switch (boundCardKind) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return hasCardTimeItems ? 7 : 2;
    default:
        return 1;
    }
}

SaleCashierRules::PaymentGap SaleCashierRules::SettlePaymentGap(int boundCardKind, double shouldPay, double receivable,
                                                               bool hasLines, bool fullyPaid)
{
    // A count or package card must be fully paid even when the receivable is 0; another bill with
    // nothing receivable passes unpaid.
    const bool countOrPackage = boundCardKind == 2 || boundCardKind == 3;
    if (!countOrPackage && std::abs(shouldPay - receivable) > 0.01)
        return PaymentGap::WrongAmount;
    if (!hasLines)
        return PaymentGap::NoLines;
    if ((countOrPackage || receivable > 0) && !fullyPaid)
        return PaymentGap::Unpaid;
    return PaymentGap::None;
}

double SaleCashierRules::CountCardUsesWanted(double serviceAmount)
{
    // 2.5 rounds up to 3 uses; 0.4 rounds to 0 and is lifted to 1.
    return std::max(1.0, std::round(serviceAmount));
}

QString SaleCashierRules::CountCardRefusal(double availableTimes, double uses)
{
    if (availableTimes <= 0)
        return QStringLiteral("会员卡的可用次数已用完,请充值!");
    if (uses > availableTimes)
        return QStringLiteral("会员卡的可用次数不足,请充值!");
    return QString();
}

QString SaleCashierRules::CreditBalanceRefusal(const QStringList &batch, double creditBalance,
                                               double moneyAccountBalance)
{
    // The balance is below 0 by what the member owes; owing nothing, any
    // card payment may go.
    const double owed = -creditBalance;
    if (owed <= 0)
        return QString();
    // Read from the end, since the last matching payment alone is judged.
    for (auto it = batch.crbegin(); it != batch.crend(); ++it) {
        if (Tvx_StrTools::GetParamValue(*it, QStringLiteral("Mode")).toInt() != 1
            || Tvx_StrTools::GetParamValue(*it, QStringLiteral("PayMode")).toInt() != 2)
            continue;
        const double pay = Tvx_StrTools::GetParamValue(*it, QStringLiteral("PayMoney")).toDouble();
        // Owing 50 with 120 on the card, a payment of 80 leaves 40 and is refused; 70 leaves
        // exactly 50 and passes.
        if (owed > moneyAccountBalance - pay)
            return QStringLiteral("结算之后的卡金余额不能小于会员挂账余额");
        break;
    }
    return QString();
}

void SaleCashierRules::DropUnearnedPoints(QStringList &batch)
{
    // The lines that stay keep their order, and lines of another Mode are not touched.
    batch.erase(std::remove_if(batch.begin(), batch.end(),
                               [](const QString &line) {
                                   return Tvx_StrTools::GetParamValue(line, QStringLiteral("Mode")).toInt() == 2
                                          && !earnsPoints(Tvx_StrTools::GetParamValue(line, QStringLiteral("PayMode")).toInt());
                               }),
                batch.end());
}

} // namespace quellix
