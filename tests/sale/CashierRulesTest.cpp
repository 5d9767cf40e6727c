// The cashier's rules of who buys, without the window.
#include "members/MemberCreditBalance.h"
#include "sale/SaleCashierRules.h"

#include "core/tools/Exceptions.h"
#include "payment/CardAccountHooks.h"
#include "remote/TRemoteSvrException.h"

#include <gtest/gtest.h>

using namespace quellix;

namespace {

CashierCard card(int saleKind, int typeId, bool foreignType = false, int property = 0)
{
    CashierCard c;
    c.cardId = 7;
    c.cardTypeId = typeId;
    c.saleKind = saleKind;
    c.foreignCardType = foreignType;
    c.cardProperty = property;
    return c;
}

} // namespace

TEST(CashierRules, LookUpKeysOfOtherShopsCards)
{
    struct Case
    {
        CashierCard card;
        bool distCardType;
        int commission, price, discount;
    };
    const Case cases[] = {
        // Own shop's card types: the type id everywhere (0 without card).
        {card(1, 12), true, 12, 12, 12},
        {CashierCard(), true, 0, 0, 0},
        // Commission keys are 0 while the shop does not tell card types apart.
        {card(1, 12), false, 0, 12, 12},
        // A card type this shop does not know: the pseudo types.
        {card(1, 12, true), true, -1, -1, 12},
        {card(2, 12, true), true, -2, -2, 12},
        // A package card of another shop keeps its type for price and discount.
        {card(3, 12, true, 2), true, -3, 12, 12},
        {card(5, 12, true), true, 12, 12, 12},
        // The card of another shop picks the discount key by its property.
        {card(1, 12, false, 2), true, 12, 12, -1},
        {card(2, 12, false, 2), true, 12, 12, -2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SaleCashierRules::CommissionCardTypeKey(c.distCardType, c.card), c.commission);
        EXPECT_EQ(SaleCashierRules::PriceCardTypeKey(c.card), c.price);
        EXPECT_EQ(SaleCashierRules::DiscountCardTypeKey(c.card), c.discount);
    }
    // "异店卡" ticked on a card of property 0 counts as property 2.
    CashierCard ticked = card(1, 12);
    ticked.otherShopTicked = true;
    EXPECT_EQ(SaleCashierRules::DiscountCardTypeKey(ticked), -1);
}

TEST(CashierRules, GuestKeys)
{
    EXPECT_EQ(SaleCashierRules::CommissionGuestKey(3), 2);
    EXPECT_EQ(SaleCashierRules::CommissionGuestKey(1), 1);
    EXPECT_EQ(SaleCashierRules::PerformanceGuestKey(true, 3), 2);
    EXPECT_EQ(SaleCashierRules::PerformanceGuestKey(false, 3), 1);
    EXPECT_EQ(SaleCashierRules::PerformanceGuestKey(true, 4), 1);
}

TEST(CashierRules, PriceTakesCardTypeThenMemberPrice)
{
    struct Case
    {
        int key;
        double base, member, cardType;
        bool memberCanDiscount;
        double price;
        bool canDiscount;
    };
    const Case cases[] = {
        {0, 100, 80, 70, false, 100, true},  // no card: the base price
        {5, 100, 80, 70, false, 70, false},  // the card type's price
        {5, 100, 80, -1, true, 80, true},    // else the member price
        {5, 100, -1, -1, false, 100, true},  // neither set
        {5, 100, 80, 0, false, 0, false},    // 0 is a price, only -1 means none
        {-1, 100, 80, 60, true, 60, true},
    };
    for (const Case &c : cases) {
        bool canDiscount = false;
        double org = 0;
        EXPECT_DOUBLE_EQ(SaleCashierRules::ItemPrice(c.key, c.base, c.member, c.cardType, c.memberCanDiscount,
                                                     canDiscount, org),
                         c.price);
        EXPECT_EQ(canDiscount, c.canDiscount);
        EXPECT_DOUBLE_EQ(org, c.base);
    }
}

TEST(CashierRules, DiscountByGuestKindAndCard)
{
    CashierCard none;
    CashierCard member = card(1, 12);
    member.discount = 0.9;
    struct Case
    {
        int buyerType;
        CashierCard card;
        std::optional<double> typeDiscount;
        double expected;
    };
    const Case cases[] = {
        {1, none, std::nullopt, 0.8},  // a walk-in woman gets the women's discount
        {2, none, std::nullopt, 0.95}, // a walk-in man the men's
        {4, none, std::nullopt, 1.0},  // a customer without card nothing
        {3, member, std::nullopt, 0.9},
        {3, member, 0.7, 0.7},         // a card-type discount of the item wins
        {3, member, 0.0, 0.0},         // even when it is 0
        {1, member, std::nullopt, 0.9},// a card discount other than 1 stays
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(SaleCashierRules::ItemDiscount(c.buyerType, c.card, 5, c.typeDiscount, 0.8, 0.95), c.expected)
            << c.buyerType;
}

TEST(CashierRules, PointsOnlyOnMoneyTheShopTakes)
{
    struct Case
    {
        int payMode;
        double money;
        std::optional<double> jfRate;
        double points;
    };
    const Case cases[] = {
        {6, 200, 5.0, 10},          // bank card
        {1, 200, 5.0, 10},          // cash
        {2, 100, 5.0, 5},           // stored value
        {10, 100, 5.0, 5},          // credit
        {3, 200, 5.0, 0},           // points deduction earns none
        {5, 200, 5.0, 0},           // coupon earns none
        {1, 200, std::nullopt, 0},  // no ratio set
        {1, 200, 0.0, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(SaleCashierRules::PointsEarned(true, c.payMode, c.money, c.jfRate), c.points) << c.payMode;
    EXPECT_DOUBLE_EQ(SaleCashierRules::PointsEarned(false, 1, 200, 5.0), 0);
    EXPECT_DOUBLE_EQ(SaleCashierRules::PointsRatio(5.0), 0.05);
}

TEST(CashierRules, ReceivableAndPreferential)
{
    EXPECT_DOUBLE_EQ(SaleCashierRules::Receivable(0, 5), 0);      // nothing due whatever the preferential
    EXPECT_DOUBLE_EQ(SaleCashierRules::Receivable(-3, 0), 0);
    EXPECT_DOUBLE_EQ(SaleCashierRules::Receivable(103.456, 3.4), 100.06);
    EXPECT_DOUBLE_EQ(SaleCashierRules::AutoPreferential(103.5, 0, false), 0);
    EXPECT_DOUBLE_EQ(SaleCashierRules::AutoPreferential(103.4, 1, false), 0.4);
    // With NVACARM_2 on, the automatic amount is no change; one cent more is.
    EXPECT_FALSE(SaleCashierRules::PreferentialChanged(true, 0.4, 0.4));
    EXPECT_TRUE(SaleCashierRules::PreferentialChanged(true, 0.41, 0.4));
    EXPECT_TRUE(SaleCashierRules::PreferentialChanged(false, 0.4, 0.4));
    EXPECT_FALSE(SaleCashierRules::PreferentialChanged(false, 0.0, 0.4));
    EXPECT_FALSE(SaleCashierRules::PreferentialChanged(false, std::nullopt, 0.4));
}

TEST(CashierRules, GainCoefficientNeedsADiscountTotal)
{
    EXPECT_EQ(SaleCashierRules::GainMoneyRote(80, 100), 0.8);
    EXPECT_FALSE(SaleCashierRules::GainMoneyRote(80, 0).has_value());
}

TEST(CashierRules, FirstPayModeFollowsTheBoundCard)
{
    EXPECT_EQ(SaleCashierRules::PayModeForCardKind(0, false), 1);
    EXPECT_EQ(SaleCashierRules::PayModeForCardKind(1, false), 2);
    EXPECT_EQ(SaleCashierRules::PayModeForCardKind(2, false), 4);
    EXPECT_EQ(SaleCashierRules::PayModeForCardKind(3, true), 7);
    EXPECT_EQ(SaleCashierRules::PayModeForCardKind(3, false), 2);
}

TEST(CashierRules, CardPaymentMayNotLeaveLessThanTheCredit)
{
    const QStringList batch = {QStringLiteral("Mode=1;PayMode=2;PayMoney=250"), QStringLiteral("Mode=2;PayMode=2;PayMoney=250")};
    EXPECT_EQ(SaleCashierRules::CreditBalanceRefusal(batch, -300, 500), QStringLiteral("结算之后的卡金余额不能小于会员挂账余额"));
    EXPECT_TRUE(SaleCashierRules::CreditBalanceRefusal(batch, -200, 500).isEmpty());
    EXPECT_TRUE(SaleCashierRules::CreditBalanceRefusal(batch, 300, 500).isEmpty());
    EXPECT_TRUE(SaleCashierRules::CreditBalanceRefusal(batch, 0, 0).isEmpty());
    QStringList points = {QStringLiteral("Mode=2;PayMode=3;PayMoney=10"), QStringLiteral("Mode=2;PayMode=6;PayMoney=10"),
                          QStringLiteral("Mode=1;PayMode=3;PayMoney=10")};
    SaleCashierRules::DropUnearnedPoints(points);
    EXPECT_EQ(points, (QStringList{QStringLiteral("Mode=2;PayMode=6;PayMoney=10"), QStringLiteral("Mode=1;PayMode=3;PayMoney=10")}));
}

// The credit balance of the bill is what the member owes on the credit
// account, never the card's money; the card payment check uses it, with and
// without credit.
TEST(CashierRules, TheCreditBalanceIsWhatTheMemberOwesOnAccount)
{
    const struct
    {
        const char *name;
        QString info;
        double balance;
        bool refused;   // a card payment of 250 from a money balance of 500
    } cases[] = {
        {"Owes300", QStringLiteral("AccountID=7;AccountSurplus=-300;LimitMoney=1000"), -300, true},
        {"Owes200", QStringLiteral("AccountID=7;AccountSurplus=-200"), -200, false},
        {"OwesNothing", QStringLiteral("AccountID=7;AccountSurplus=0"), 0, false},
        {"PaidAhead", QStringLiteral("AccountID=7;AccountSurplus=80"), 80, false},
        {"AtTheCent", QStringLiteral("AccountID=7;AccountSurplus=-120.004"), -120, false},
        {"NoCreditAccount", QStringLiteral("AccountID=0;AccountSurplus=-5"), 0, false},
        {"NoNumber", QStringLiteral("AccountID=7;AccountSurplus=nan"), 0, false},
    };
    const QStringList batch = {QStringLiteral("Mode=1;PayMode=2;PayMoney=250")};
    for (const auto &c : cases) {
        const double balance = MemberCreditBalance::OfCreditInfo(c.info).value_or(-1e9);
        EXPECT_DOUBLE_EQ(balance, c.balance) << c.name;
        EXPECT_EQ(!SaleCashierRules::CreditBalanceRefusal(batch, balance, 500).isEmpty(), c.refused) << c.name;
    }
    EXPECT_FALSE(MemberCreditBalance::OfCreditInfo(QString()).has_value());
    // Asked of the server: a member without a credit account is refused
    // there (0 here); no answer leaves the balance unknown and says why.
    QString failure;
    EXPECT_EQ(MemberCreditBalance::Read([] { return QStringLiteral("AccountID=7;AccountSurplus=-20"); }, failure),
              std::optional<double>(-20));
    EXPECT_EQ(MemberCreditBalance::Read([]() -> QString { throw Exception(QStringLiteral("会员挂账账户不存在")); }, failure),
              std::optional<double>(0));
    EXPECT_TRUE(failure.isEmpty());
    EXPECT_FALSE(MemberCreditBalance::Read([]() -> QString { throw TRemoteSvrException(QStringLiteral("远程调用失败")); }, failure)
                     .has_value());
    EXPECT_EQ(failure, QStringLiteral("远程调用失败"));
}

TEST(CashierRules, WhatKeepsAPaymentFromSettling)
{
    using Gap = SaleCashierRules::PaymentGap;
    // Cash or money card: the amount to pay must be the receivable first.
    EXPECT_EQ(SaleCashierRules::SettlePaymentGap(1, 90, 100, true, true), Gap::WrongAmount);
    EXPECT_EQ(SaleCashierRules::SettlePaymentGap(0, 100.005, 100, false, false), Gap::NoLines);
    EXPECT_EQ(SaleCashierRules::SettlePaymentGap(0, 100, 100, true, false), Gap::Unpaid);
    EXPECT_EQ(SaleCashierRules::SettlePaymentGap(0, 100, 100, true, true), Gap::None);
    // Nothing due needs no payment.
    EXPECT_EQ(SaleCashierRules::SettlePaymentGap(0, 0, 0, true, false), Gap::None);
    // Count and package cards pay in their own units: no amount compared,
    // and they always need paying.
    EXPECT_EQ(SaleCashierRules::SettlePaymentGap(2, 5, 100, true, false), Gap::Unpaid);
    EXPECT_EQ(SaleCashierRules::SettlePaymentGap(3, 5, 0, true, true), Gap::None);
    EXPECT_EQ(SaleCashierRules::SettlePaymentGap(3, 5, 0, false, true), Gap::NoLines);
}

TEST(CashierRules, ACountCardSettlesOnlyWithTimesEnough)
{
    EXPECT_EQ(SaleCashierRules::CountCardRefusal(0, 1), QStringLiteral("会员卡的可用次数已用完,请充值!"));
    EXPECT_EQ(SaleCashierRules::CountCardRefusal(-1, 0), QStringLiteral("会员卡的可用次数已用完,请充值!"));
    EXPECT_EQ(SaleCashierRules::CountCardRefusal(2, 3), QStringLiteral("会员卡的可用次数不足,请充值!"));
    EXPECT_TRUE(SaleCashierRules::CountCardRefusal(3, 3).isEmpty());
    EXPECT_TRUE(SaleCashierRules::CountCardRefusal(3, 0).isEmpty());
}
