#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quellix {

struct MemberCreditAccount;

// The bound card as the cashier's rules read it: what decides prices,
// discounts, commission keys, points and the pay modes offered.
struct CashierCard
{
    int cardId = 0;
    int cardTypeId = 0;
    int memberId = 0;
    int saleKind = 0;          // SaleType: 1 money, 2 count, 3 package; 0 none
    int cardProperty = 0;      // 2: a card of another shop
    bool foreignCardType = false;
    bool otherShopTicked = false; // "异店卡" ticked on the bill
    double discount = 0;       // "享受折扣"; 0 when empty
    std::optional<double> jfRate;
    double moneyAccountBalance = 0;
    // A property of 0 with "异店卡" ticked counts as another shop's card.
    int effectiveProperty() const { return cardProperty == 0 && otherShopTicked ? 2 : cardProperty; }
};

// The cashier's rules of who buys, kept apart from the window so they are
// tested without it: the look-up keys (the pseudo card types -1/-2/-3 under
// which a shop keeps the rules for cards of other shops), the price and
// discount answers, the points ratio, the receivable and the pay mode a
// bound card starts with.
class SaleCashierRules
{
public:
    SaleCashierRules() = delete;

    static int CommissionCardTypeKey(bool distCardType, const CashierCard &card);
    static int PriceCardTypeKey(const CashierCard &card);
    static int DiscountCardTypeKey(const CashierCard &card);
    static int CommissionGuestKey(int buyerType) { return buyerType == 3 ? 2 : 1; }
    static int PerformanceGuestKey(bool distMember, int buyerType) { return distMember && buyerType == 3 ? 2 : 1; }
    // JFRate / 100 when set and above 0, else 0.
    static double PointsRatio(const std::optional<double> &jfRate);

    // The price of an item from its three prices (-1: not set).
    static double ItemPrice(int priceKey, double basePrice, double memberPrice, double cardTypePrice,
                            bool memberPriceCanDiscount, bool &canDiscount, double &orgPrice);
    // The discount of an item: `typeDiscount` is the card-type item discount
    // when one is set for a member's item.
    static double ItemDiscount(int buyerType, const CashierCard &card, int itemId,
                               const std::optional<double> &typeDiscount, double womanDiscount, double manDiscount);
    // Points one payment earns.
    static double PointsEarned(bool cardBound, int payMode, double payMoney, const std::optional<double> &jfRate);

    // Discount total less the preferential amount, to cents; 0 unless the
    // discount total is above 0.
    static double Receivable(double discountTotal, double preferential);
    // What rounding the discount total to whole money leaves over (0 with
    // no limit set).
    static double AutoPreferential(double discountTotal, double roundLimit, bool carryUp);
    // Whether a preferential amount counts as changed by the cashier.
    static bool PreferentialChanged(bool judgeAgainstAuto, const std::optional<double> &preferential,
                                    double autoPreferential);
    // The commission coefficient from the money really taken; nothing when
    // the discount total gives no value (the payment goes on unchanged).
    static std::optional<double> GainMoneyRote(double realMoney, double discountTotal);
    // The first pay mode for the kind of the bound card (0 none, 1 money,
    // 2 count, 3 package).
    static int PayModeForCardKind(int boundCardKind, bool hasCardTimeItems);
    // What keeps a bill's payment from settling, in the order the cashier
    // checks: the amount to pay is not the receivable (count and package
    // cards pay in their own units, so only other bills compare), the bill
    // has no lines, or what is due is not fully paid.
    enum class PaymentGap { None, WrongAmount, NoLines, Unpaid };
    static PaymentGap SettlePaymentGap(int boundCardKind, double shouldPay, double receivable, bool hasLines,
                                       bool fullyPaid);
    // The uses a count card pays for a bill whose service lines come to
    // `serviceAmount`: their whole number, at least one, whatever the card
    // holds (a card holding fewer is refused at the settlement, never let
    // off with what it has). The same at either cashier.
    static double CountCardUsesWanted(double serviceAmount);
    // Refuses settling a count card whose usable times are used up or fewer
    // than the bill uses; empty when allowed.
    static QString CountCardRefusal(double availableTimes, double uses);
    // Refuses a batch whose last money-card payment would leave the money
    // balance below what the member owes on credit (`creditBalance`, the
    // member's credit balance: below 0 by the debt); empty when allowed.
    static QString CreditBalanceRefusal(const QStringList &batch, double creditBalance, double moneyAccountBalance);
    // Drops the earned-points lines of pay modes that earn none.
    static void DropUnearnedPoints(QStringList &batch);
};

} // namespace quellix
