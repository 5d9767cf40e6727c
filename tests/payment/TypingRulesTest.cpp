/*
 * Checks the rules for the money on a payment line: what may be typed in each mode, what a chosen
 * money card fills in by itself, that a card serves one line per mode, and when a small rest still
 * counts as unpaid. Most rules are tables of cases run by one parameterized test each. The tests
 * set the money due before they type an amount or choose a card, because the limits are measured
 * against what is still unpaid.
 */
#include "PayFixture.h"

#include "core/tools/Money.h"
#include "payment/PayTexts.h"

#include <limits>

namespace quellix::test {
namespace {

struct TypingCase
{
    // Becomes part of the test's name, so within one table it has to be unique and made of
    // letters, digits and underscores only.
    const char *name;
    int mode;
    double typed;
    bool posted;
    double payMoney;  // what the line settles afterwards
    double cashMoney; // what the line keeps as typed afterwards
    // Empty in the rows where the amount is posted; each refused row names its text.
    QString message;
};

class TypingRules : public PayFixture, public ::testing::WithParamInterface<TypingCase>
{
};

TEST_P(TypingRules, TypedAmountAgainstUnpaid)
{
    const TypingCase &c = GetParam();
    pay->totals().shouldPayMoney = 100;
    const int index = pay->AddLine(c.mode);
    // Taken after AddLine, since a list that grows may move its elements.
    PayLine &line = pay->lines()[index];
    // All limits are set whatever the mode, so a row also shows that its mode uses the right one:
    // 20 is refused for points, which are worth 100 * 0.1 = 10, though the card's 50 would cover
    // it.
    line.cardSurplusMoney = 50;          // money card: 50 and no credit
    line.centSurplus = 100;              // points worth 10 at 0.1
    line.creditSurplus = 0;              // member credit up to 500
    line.creditLimit = 500;
    pay->totals().centRate = 0.1;

    const PayTyping typing = pay->TypeAmount(index, c.typed);
    EXPECT_EQ(typing.posted, c.posted);
    EXPECT_EQ(typing.message, c.message);
    EXPECT_DOUBLE_EQ(pay->lines().at(index).payMoney, c.payMoney);
    EXPECT_DOUBLE_EQ(pay->lines().at(index).cashMoney, c.cashMoney);
}

// Cash of 120 against 100 settles 100 and keeps 120 as typed, the 20 between them being the
// change; a bank card gives no change, so the same 120 is refused. CreditCappedAtUnpaid is a
// refusal despite its name: 150 is within the credit of 500 but over the unpaid 100, and it is not
// cut down to 100. Each refused row leaves both amounts at 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, TypingRules,
    ::testing::Values(
        TypingCase{"CashOverUnpaidGivesChange", pmCash, 120, true, 100, 120, {}},
        TypingCase{"CashBelowUnpaid", pmCash, 60, true, 60, 60, {}},
        TypingCase{"CashZeroRefused", pmCash, 0, false, 0, 0, paytext::notPositive()},
        TypingCase{"BankCardNegativeRefused", pmBankCard, -5, false, 0, 0, paytext::notPositive()},
        TypingCase{"BankCardOverUnpaid", pmBankCard, 120, false, 0, 0, paytext::overUnpaid()},
        TypingCase{"FreeMustClearWhole", pmFreeOfCharge, 80, false, 0, 0, paytext::freeMustClear()},
        TypingCase{"FreeClearsWhole", pmFreeOfCharge, 100, true, 100, 100, {}},
        TypingCase{"MoneyCardOverBalance", pmMoneyCard, 60, false, 0, 0, paytext::cardShort()},
        TypingCase{"MoneyCardWithinBalance", pmMoneyCard, 40, true, 40, 40, {}},
        TypingCase{"PointsOverValue", pmPoints, 20, false, 0, 0, paytext::pointsShort()},
        TypingCase{"CreditCappedAtUnpaid", pmMemberCredit, 150, false, 0, 0, paytext::overUnpaid()},
        TypingCase{"CreditWithinUnpaid", pmMemberCredit, 70, true, 70, 70, {}},
        // No amount at all: refused whatever the mode, the line as it was.
        TypingCase{"CashNaNRefused", pmCash, std::numeric_limits<double>::quiet_NaN(), false, 0, 0, Money::wrongAmountText()},
        TypingCase{"CashInfinityRefused", pmCash, std::numeric_limits<double>::infinity(), false, 0, 0, Money::wrongAmountText()},
        TypingCase{"MoneyCardNaNRefused", pmMoneyCard, std::numeric_limits<double>::quiet_NaN(), false, 0, 0,
                   Money::wrongAmountText()},
        TypingCase{"CreditNaNRefused", pmMemberCredit, std::numeric_limits<double>::quiet_NaN(), false, 0, 0,
                   Money::wrongAmountText()},
        TypingCase{"CouponOutOfRangeRefused", pmCoupon, 1e300, false, 0, 0, Money::wrongAmountText()},
        TypingCase{"CountCardNaNRefused", pmOldCountCard, std::numeric_limits<double>::quiet_NaN(), false, 0, 0,
                   Money::wrongAmountText()}),
    [](const ::testing::TestParamInfo<TypingCase> &info) { return std::string(info.param.name); });

TEST_F(PayFixture, CreditBeyondLimitRaises)
{
    pay->totals().shouldPayMoney = 100;
    const int index = pay->AddLine(pmMemberCredit);
    // A negative surplus is credit already used: 500 - 480 leaves 20, so 30 is too much although
    // 100 is unpaid.
    pay->lines()[index].creditSurplus = -480;
    pay->lines()[index].creditLimit = 500;
    // This refusal comes as an exception, not as a PayTyping with a message as in the table above.
    // It is caught by hand so that its text can be compared.
    try {
        pay->TypeAmount(index, 30);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), paytext::creditShort());
    }
}

struct AutoFillCase
{
    const char *name;
    double surplus;
    double credit;
    double expected;
};

class MoneyCardAutoFill : public PayFixture, public ::testing::WithParamInterface<AutoFillCase>
{
};

// With a balance at or below zero only the credit is offered; a positive
// balance adds the credit to it; never more than the unpaid money.
TEST_P(MoneyCardAutoFill, FillsWhatTheCardCanBear)
{
    const AutoFillCase &c = GetParam();
    pay->totals().shouldPayMoney = 100;
    cards().cardInfo = [&c](int) { return payCard(QStringLiteral("A01"), c.surplus, c.credit, QStringLiteral("Li")); };
    const int index = pay->AddLine(pmMoneyCard);
    // Choosing the card with true also fills in the line, so no amount is typed here.
    pay->SetLineMoneyCard(index, 7, true);
    EXPECT_DOUBLE_EQ(pay->lines().at(index).payMoney, c.expected);
    EXPECT_DOUBLE_EQ(pay->lines().at(index).cashMoney, c.expected);
    EXPECT_EQ(pay->lines().at(index).cardNo, QStringLiteral("A01"));
}

// A balance of -20 with 50 credit offers the full 50, not 30; 30 with 50 credit gives 80; 200 is
// cut to the 100 due; -20 without credit gives 0.
INSTANTIATE_TEST_SUITE_P(Balances, MoneyCardAutoFill,
                         ::testing::Values(AutoFillCase{"NegativeBalanceCreditAlone", -20, 50, 50},
                                           AutoFillCase{"PositiveBalancePlusCredit", 30, 50, 80},
                                           AutoFillCase{"CappedAtUnpaid", 200, 0, 100},
                                           AutoFillCase{"NothingToBear", -20, 0, 0}),
                         [](const ::testing::TestParamInfo<AutoFillCase> &info) { return std::string(info.param.name); });

TEST_F(PayFixture, MoneyCardUsedTwiceForSameModeRefused)
{
    pay->totals().shouldPayMoney = 100;
    const int first = pay->AddLine(pmMoneyCard);
    pay->SetLineMoneyCard(first, 7, false);
    const int second = pay->AddLine(pmMoneyCard);
    // The first line has no amount yet; holding the card is enough to refuse it to a second line
    // of the same mode.
    EXPECT_THROW(pay->SetLineMoneyCard(second, 7, false), Exception);
}

struct UnpaidCase
{
    const char *name;
    double due;
    double paid;
    double unpaid;
    bool fullyPaid;
};

class UnpaidRounding : public PayFixture, public ::testing::WithParamInterface<UnpaidCase>
{
};

TEST_P(UnpaidRounding, HalfACentStillDue)
{
    const UnpaidCase &c = GetParam();
    pay->totals().shouldPayMoney = c.due;
    const int index = pay->AddLine(pmCash);
    // Written straight into the line, past the typing rules, so the paid sum is exactly the one in
    // the table.
    pay->lines()[index].payMoney = c.paid;
    // 10 - 9.995 is not exactly 0.005 in binary, hence the tolerance; the rest must still count as
    // due.
    EXPECT_NEAR(pay->NonPayMoney(), c.unpaid, 1e-9);
    EXPECT_EQ(pay->IsFullyPaid(), c.fullyPaid);
}

// The limit lies at half a cent: a rest of 0.005 is due, while 10 - 9.9951 = 0.0049 counts as 0
// and the bill as paid. The same holds for 0.0049 paid too much.
INSTANTIATE_TEST_SUITE_P(Cents, UnpaidRounding,
                         ::testing::Values(UnpaidCase{"HalfCentLeft", 10, 9.995, 0.005, false},
                                           UnpaidCase{"BelowHalfCentIsZero", 10, 9.9951, 0, true},
                                           UnpaidCase{"OverpaidBelowHalfCentIsZero", 10, 10.0049, 0, true},
                                           UnpaidCase{"FourDecimals", 10, 9.99994, 0, true},
                                           UnpaidCase{"WholeCentLeft", 10, 9.99, 0.01, false}),
                         [](const ::testing::TestParamInfo<UnpaidCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace quellix::test
