// A withdrawal is sent under the key its run made, journalled with its
// number before it is sent: an answer lost on the way ends, when the
// cashier tries again as told, with the card paid out once and one record
// under the first number.
#include "CardOperationsFixture.h"

#include "server/ScriptedAnswer.h"
#include "tests/testmain/SanitizerBuild.h"

#include <gtest/gtest.h>

using namespace quellix;
using test::CardOperations;
using test::u;

namespace {

constexpr int kWithdrawalTimeoutMSec = test::kSanitized ? 3000 : 1000;

} // namespace

TEST(CardWithdrawalKeys, AWithdrawalWhoseAnswerIsLostIsPaidOutOnceWhenTriedAgain)
{
    for (const bool booked : {true, false}) {
        CardOperations m;
        m.svr->SetCallTimeoutMSec(kWithdrawalTimeoutMSec);
        m.svr->SetReceiveTimeoutMSec(kWithdrawalTimeoutMSec);
        const int card = m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
        m.main->script(QStringLiteral("Member_AccountWithdrawal"),
                       booked ? ScriptedAnswer::late(kWithdrawalTimeoutMSec * 4) : ScriptedAnswer::httpError(502));
        const MemberCardManage::Outcome lost =
            m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 40, false);
        EXPECT_FALSE(lost.ok);
        EXPECT_TRUE(lost.message.startsWith(u("取款结果未知(单据号 000001)"))) << lost.message.toStdString();
        EXPECT_EQ(m.money(card), booked ? 260 : 300);

        const MemberCardManage::Outcome again =
            m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 40, false);
        ASSERT_TRUE(again.ok) << again.message.toStdString();
        EXPECT_EQ(m.money(card), 260) << booked;
        QStringList keys;
        for (const auto &r : m.main->received(QStringLiteral("Member_AccountWithdrawal")))
            keys << r.arg(QStringLiteral("sBookingKey"));
        ASSERT_EQ(keys.size(), 2);
        EXPECT_FALSE(keys.first().isEmpty());
        EXPECT_EQ(keys.first(), keys.last());
        EXPECT_EQ(m.local(QStringLiteral("select group_concat(vhrBillCode) from Card_WithdrawalRecords")).toString(),
                  QStringLiteral("000001"));
        EXPECT_EQ(m.local(QStringLiteral("select count(*) from Card_WithdrawalJournal")).toInt(), 0);

        // The next withdrawal is one of its own, under the next number.
        const MemberCardManage::Outcome next =
            m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 40, false);
        ASSERT_TRUE(next.ok) << next.message.toStdString();
        EXPECT_EQ(m.money(card), 220);
        EXPECT_EQ(m.local(QStringLiteral("select group_concat(vhrBillCode) from Card_WithdrawalRecords")).toString(),
                  QStringLiteral("000001,000002"));
    }
}
