/*
 * Checks which pay modes a bill offers and how much a pay line fills in by itself once a card or a
 * credit member is put on it. Balances come from lambdas set on cards(), so a round can give a
 * card the figures it needs. The PayModeList tests hand over a mode list first and work through
 * SelectPayMode and PayModeChoices, while the plain PayFixture tests write the demand straight
 * into totals() and act on the lines. One payment object serves all rounds of a test, so the plain
 * tests call ResetLines before each round.
 */
#include "PayFixture.h"

#include "payment/PayTexts.h"

namespace quellix::test {
namespace {

// Zhang San's card K001 with the money it bears.
std::optional<PayCardInfo> cardInfo(double validSurplusMoney, double validCreditMoney = 0)
{
    return payCard(QStringLiteral("K001"), validSurplusMoney, validCreditMoney, u("张三"));
}

class PayModeList : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        PickList modes;
        // The order is deliberately not numeric: 7 stands between 2 and 3, and the expected lists
        // below have it there too, so the choices must keep the order of this list.
        for (int mode : {1, 2, 7, 3, 4, 5, 6, 8, 10, 11})
            modes.append(QStringLiteral("m%1").arg(mode), mode);
        pay->SetPayModeList(modes);
    }
};

// What the bill asks for and the bound card decide which modes are offered.
TEST_F(PayModeList, ChoicesFollowTheBillAndTheBoundCard)
{
    struct Case
    {
        const char *name;
        std::function<void(BillMultiPay &)> setUp;
        QList<int> modes;
    };
    const QList<Case> cases{
        {"MoneyDue", [](BillMultiPay &p) { p.SetShouldPay(0, 1, 100, 100, 100); }, {1, 2, 3, 5, 6, 8, 10}},
        {"PackageCardBound",
         [](BillMultiPay &p) {
             p.SetAvailableCard(4);
             p.SetShouldPay(0, 1, 100, 100, 100);
         },
         {1, 2, 7, 3, 5, 6, 8, 10, 11}},
        {"OnlyItemsByCount",
         [](BillMultiPay &p) {
             p.SetAvailableCard(4);
             p.SetShouldPay(2, 1, 0, 0, 0);
         },
         {7}},
        {"OldTimesDue",
         [](BillMultiPay &p) {
             p.SetTimeCard(3);
             p.SetShouldPayTime(2);
         },
         {4}},
    };
    // The cases share one payment and build on each other. OldTimesDue passes no money amounts
    // itself and relies on the zeros that OnlyItemsByCount handed over just before, so the order
    // of the cases matters.
    for (const Case &c : cases) {
        pay->SetMoneyCard(0);
        c.setUp(*pay);
        EXPECT_EQ(pay->PayModeChoices().ids(), c.modes) << c.name;
    }
    // The last case is still in force here, so the single choice is mode 4 with the text the list
    // gave it.
    EXPECT_EQ(pay->PayModeChoices().text(0), QStringLiteral("m4"));
    pay->SetAvailableCard(4);
    pay->SetShouldPay(0, 1, 50, 50, 50);
    // With a package card and money due, the second choice takes its name from paytext instead of
    // the "m" text in the list.
    EXPECT_EQ(pay->PayModeChoices().text(1), paytext::cardMoneyName());
}

TEST_F(PayModeList, MoneyCardWithoutBalanceEndsWithACashLine)
{
    cards().cardInfo = [](int) { return cardInfo(0); };
    pay->SetMoneyCard(7);
    pay->SetShouldPay(0, 1, 100, 100, 100);
    // An empty string means the choice was not refused: the card has nothing to pay with, and the
    // line turns to cash without a message.
    EXPECT_EQ(pay->SelectPayMode(pmMoneyCard), QString());
    ASSERT_EQ(pay->lines().size(), 1);
    EXPECT_EQ(pay->lines().first().payMode, pmCash);
    // Cash with a card bound is left for the cashier to type.
    EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, 0);
    pay->SelectPayMode(pmBankCard);
    // Unlike cash, the bank card fills in the whole 100 even though a card is bound.
    EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, 100);
}

TEST_F(PayModeList, UnchangedDemandsKeepTheLinesUntilAFirstCardIsBound)
{
    pay->SetShouldPay(0, 1, 100, 100, 100);
    pay->SelectPayMode(pmCash);
    pay->TypeAmount(0, 60);
    // False says the demand is the same as before, so the typed 60 survives the call.
    EXPECT_FALSE(pay->SetShouldPay(0, 1, 100, 100, 100));
    EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, 60);
    pay->SetMoneyCard(7);
    // The same amounts now count as a change because card 7 was bound in between; the lines start
    // again and the 60 is gone.
    EXPECT_TRUE(pay->SetShouldPay(0, 1, 100, 100, 100));
    EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, 0);
}

// A card or member put on a line loads its balances and, with auto-fill,
// the amount the line can settle.
TEST_F(PayFixture, PackageCardFillsFromMoneyAndCreditWithoutSignTest)
{
    struct Case
    {
        double balance, credit, expected;
    };
    // The fill is balance plus credit, capped at the 120 due: 30 + 60 gives 90, -50 + 100 gives
    // 50, and 300 + 0 is cut to 120. The debt is taken off the credit here.
    for (const Case &c : {Case{30, 60, 90}, Case{-50, 100, 50}, Case{300, 0, 120}}) {
        pay->ResetLines();
        pay->totals().shouldPayMoney = 120;
        cards().cardInfo = [&c](int) {
            std::optional<PayCardInfo> info = cardInfo(c.balance, c.credit);
            // 900 matches no balance, credit or fill in the table, so bandCardMoney below can have
            // come only from this field.
            info->totalAccountSurplus = 900;
            return info;
        };
        pay->SetAvailableCard(4);
        pay->SetLinePayMode(0, pmMoneyCard, true);
        EXPECT_EQ(pay->lines().first().availableCardID, 4);
        EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, c.expected) << c.balance;
        EXPECT_DOUBLE_EQ(pay->totals().bandCardMoney, 900);
        // Unbinding lets the next round bind card 4 afresh with its own balances.
        pay->SetAvailableCard(0);
    }
}

TEST_F(PayFixture, MoneyCardAutoFillAgainstNegativeBalanceAndCredit)
{
    struct Case
    {
        double balance, credit, expected;
    };
    // Here a negative balance counts as nothing instead of reducing the credit: -50 with 100
    // credit fills 100, where the package card above fills 50. The others are plain sums, 30 + 100
    // and 30 + 0, and all stay below the 200 due.
    for (const Case &c : {Case{-50, 100, 100}, Case{30, 100, 130}, Case{30, 0, 30}}) {
        pay->ResetLines();
        pay->totals().shouldPayMoney = 200;
        cards().cardInfo = [&c](int) { return cardInfo(c.balance, c.credit); };
        // The mode is written directly into the line, so that SetLineMoneyCard is the step that
        // loads the card and fills the amount.
        pay->lines()[0].payMode = pmMoneyCard;
        pay->SetLineMoneyCard(0, 7, true);
        EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, c.expected) << c.balance;
    }
    // A look-up that finds no card must raise an error and leave the line without a card number.
    cards().cardInfo = [](int) { return std::optional<PayCardInfo>(); };
    pay->ResetLines();
    pay->lines()[0].payMode = pmMoneyCard;
    EXPECT_THROW(pay->SetLineMoneyCard(0, 8, true), Exception);
    EXPECT_EQ(pay->lines().first().moneyCardID, 0);
}

TEST_F(PayFixture, CountCardBindsAndFillsOnlyWhenItHoldsTheTimesDue)
{
    pay->totals().boundCountCard = 3;
    pay->totals().shouldPayTimeOld = 3;
    // Three times are due. With 5 left the line takes 3 and is complete; with 2 left it takes
    // none, not a partial 2, yet the card stays on the line.
    for (int left : {5, 2}) {
        pay->ResetLines();
        cards().cardInfo = [left](int) {
            std::optional<PayCardInfo> info = cardInfo(0);
            info->validSurplusTime = left;
            return info;
        };
        pay->SetLinePayMode(0, pmOldCountCard, true);
        const PayLine &line = pay->lines().first();
        EXPECT_EQ(line.timeCardID, 3);
        EXPECT_EQ(line.payTimeOld, left >= 3 ? 3 : 0) << left;
        EXPECT_EQ(line.payComplete, left >= 3) << left;
    }
    pay->totals().shouldPayTimeOld = 0;
    pay->ResetLines();
    // The count card is still bound, but with no times due choosing this mode is refused with a
    // message.
    EXPECT_EQ(raisedText([&] { pay->SetLinePayMode(0, pmOldCountCard, true); }), paytext::noTimesDue());
}

TEST_F(PayFixture, CreditMemberLoadRules)
{
    // The first figure is negative when the member owes, the second is the limit, and -1 means no
    // limit. Member 1 owes 80 of 100 and can take 20 more, member 2 has used up the limit, member
    // 3 is refused with the account's own reason, and member 4 can take the whole 100.
    const QHash<int, MemberCreditAccount> infos{{1, creditAccount(-80, 100, true, QStringLiteral("A"))},
                                                {2, creditAccount(-100, 100)},
                                                {3, creditAccount(0, -1, false, QString(), u("账户已冻结"))},
                                                {4, creditAccount(0, -1)}};
    cards().memberCreditInfo = [&infos](int member) {
        // Member 5 is not in the table, so the look-up returns nothing and the noCreditInfo
        // message is expected.
        return infos.contains(member) ? std::optional<MemberCreditAccount>(infos.value(member)) : std::nullopt;
    };
    pay->totals().shouldPayMoney = 100;
    struct Case
    {
        int member;
        QString message;
        double filled;
    };
    for (const Case &c : {Case{1, {}, 20}, Case{2, paytext::creditFull(), 0}, Case{3, u("账户已冻结"), 0},
                          Case{4, {}, 100}, Case{5, paytext::noCreditInfo(), 0}}) {
        pay->ResetLines();
        pay->lines()[0].payMode = pmMemberCredit;
        EXPECT_EQ(raisedText([&] { pay->SetLineCreditMember(0, c.member, true); }), c.message) << c.member;
        EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, c.filled) << c.member;
    }
    pay->ResetLines();
    pay->lines()[0].payMode = pmMemberCredit;
    // Without auto-fill the first line holds member 4 but no money, so the second line is refused
    // for the repeated member and not because the bill is already paid.
    pay->SetLineCreditMember(0, 4, false);
    pay->AddLine(pmMemberCredit);
    EXPECT_EQ(raisedText([&] { pay->SetLineCreditMember(1, 4, true); }), paytext::memberCreditedTwice());
}

} // namespace
} // namespace quellix::test
