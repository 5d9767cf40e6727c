// The card accounts' look-up answers read as the payment's records.
#include "payment/CardAccountHooks.h"
#include "tests/testmain/TestText.h"

#include <gtest/gtest.h>

namespace quellix::test {
namespace {

// A flag of the accounts is "true" or a number: -1 (true) for a money card's
// sale kind, 0 for any other; the money accounts say nothing of counts.
TEST(CardLookUpRecords, MoneyAccountInfoReadsAsACard)
{
    // The rows differ in the flag text alone, so any change in the result comes from how that text
    // is read. An empty flag counts as false, the same as "0".
    const struct
    {
        const char *name;
        const char *flag;
        bool moneyCard;
    } cases[] = {{"MoneyCard", "-1", true}, {"PackageCard", "0", false}, {"WordTrue", "True", true}, {"Missing", "", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PayCardInfo> card = CardAccountHooks::ReadMoneyAccountInfo(
            u("nCardID=31;bIsMoneyCard=%1;nMemberID=9;sMemberName=赵六;sCardNo=C3;sCardTypeName=通卡;"
              "fValidSurplusMoney=250.5;fCentSurplus=15;fValidCreditMoney=40;fTotalFundSurplus=200;fTotalAccountSurplus=300")
                .arg(QString::fromLatin1(c.flag)));
        ASSERT_TRUE(card.has_value());
        EXPECT_EQ(card->moneyCard, c.moneyCard);
        // A card whose flag says it is no money card is not taken for a time card either:
        // PackageCard ends with both flags false.
        EXPECT_FALSE(card->timeCard);
        EXPECT_EQ(card->cardID, 31);
        EXPECT_EQ(card->memberID, 9);
        EXPECT_EQ(card->memberName, u("赵六"));
        EXPECT_EQ(card->cardNo, QStringLiteral("C3"));
        EXPECT_EQ(card->cardTypeName, u("通卡"));
        EXPECT_DOUBLE_EQ(card->validSurplusMoney, 250.5);
        EXPECT_DOUBLE_EQ(card->validCreditMoney, 40);
        EXPECT_DOUBLE_EQ(card->centSurplus, 15);
        // The answer carries two totals, 200 for the funds and 300 for the account. Distinct
        // amounts make the test fail if the wrong one is read.
        EXPECT_DOUBLE_EQ(card->totalAccountSurplus, 300);
    }
    // An empty answer gives no record at all, so callers can tell it from a card whose balances
    // are zero.
    EXPECT_FALSE(CardAccountHooks::ReadMoneyAccountInfo(QString()).has_value());
}

TEST(CardLookUpRecords, MemberCreditInfoReadsAsAnAccount)
{
    const struct
    {
        const char *name;
        QString info;
        int accountID;
        // A limit of -1 is passed on unchanged, while an empty LimitMoney becomes 0; the two must
        // stay distinct.
        double surplus, limit;
        bool canUsed;
        QString cause;
    } cases[] = {
        {"FromTheServer", u("AccountID=9;AccountSurplus=-80;MemberCode=M1;MemberName=赵六;LimitMoney=200;CanUsed=true"), 9, -80,
         200, true, QString()},
        {"NoLimitHere", u("AccountID=9;AccountSurplus=0;LimitMoney=-1;CanUsed=1"), 9, 0, -1, true, QString()},
        {"Frozen", u("AccountSurplus=5;LimitMoney=;CanUsed=false;Cause=账户已冻结"), 0, 5, 0, false, u("账户已冻结")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<MemberCreditAccount> account = CardAccountHooks::ReadMemberCreditInfo(c.info);
        // The Frozen row has no AccountID and still gives a record, with id 0 and its cause.
        // Having a value therefore does not mean that the account can be used; canUsed says that.
        ASSERT_TRUE(account.has_value());
        EXPECT_EQ(account->accountID, c.accountID);
        EXPECT_DOUBLE_EQ(account->accountSurplus, c.surplus);
        EXPECT_DOUBLE_EQ(account->limitMoney, c.limit);
        EXPECT_EQ(account->canUsed, c.canUsed);
        EXPECT_EQ(account->cause, c.cause);
    }
    EXPECT_EQ(CardAccountHooks::ReadMemberCreditInfo(cases[0].info)->memberName, u("赵六"));
    EXPECT_FALSE(CardAccountHooks::ReadMemberCreditInfo(QString()).has_value());
}

TEST(CardLookUpRecords, TimeItemReadsItsCountsAndAccount)
{
    const CardTimeItem item = CardAccountHooks::ReadTimeItem(
        u("intPackageID=3;intAccountID=31;intTimeCardPayItemID=501;vhrPayItem=洗发;decSurplusTime=6;"
          "decValidSurplusTime=4.5;decSurplusMoney=0;decValidSurplusMoney=0"));
    EXPECT_EQ(item.accountID, 31);
    EXPECT_EQ(item.timeCardPayItemID, 501);
    EXPECT_EQ(item.payItem, u("洗发"));
    // The total of 6 and the valid 4.5 differ, so swapping the two fields would be noticed.
    EXPECT_DOUBLE_EQ(item.surplusTime, 6);
    EXPECT_DOUBLE_EQ(item.validSurplusTime, 4.5);
}

} // namespace
} // namespace quellix::test
