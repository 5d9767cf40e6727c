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

// The first withdrawal took all the card could give: tried again as told,
// it is asked after under its key before any look at what the card holds
// now, and its record carries the balances after the one withdrawal.
TEST(CardWithdrawalKeys, AWithdrawalOfAllTheCardCouldGiveIsAskedAfterUnderItsKeyWhenTriedAgain)
{
    CardOperations m;
    m.svr->SetCallTimeoutMSec(kWithdrawalTimeoutMSec);
    m.svr->SetReceiveTimeoutMSec(kWithdrawalTimeoutMSec);
    const int card = m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    m.main->script(QStringLiteral("Member_AccountWithdrawal"), ScriptedAnswer::late(kWithdrawalTimeoutMSec * 4));
    const MemberCardManage::Outcome lost =
        m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 100, false);
    EXPECT_FALSE(lost.ok);
    EXPECT_TRUE(lost.message.startsWith(u("取款结果未知(单据号 000001)"))) << lost.message.toStdString();
    EXPECT_EQ(m.money(card), 200);

    const MemberCardManage::Outcome again =
        m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 100, false);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(m.money(card), 200);
    EXPECT_EQ(m.local(QStringLiteral("select group_concat(vhrBillCode || '/' || decMoney || '/' || decAccountSurplus || '/' || "
                                     "decFundSurplus) from Card_WithdrawalRecords"))
                  .toString(),
              QStringLiteral("000001/100.0/200.0/0.0"));
    EXPECT_EQ(m.local(QStringLiteral("select count(*) from Card_WithdrawalJournal")).toInt(), 0);

    // Nothing is left to withdraw now: a new withdrawal is refused here.
    const MemberCardManage::Outcome more =
        m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 100, false);
    EXPECT_EQ(more.message, u("可取金额不足"));
    EXPECT_EQ(m.money(card), 200);
}

// A withdrawal left open (its answer lost) is asked after at the next
// start under its key, booking nothing: one that stands gets its record,
// once; a key that holds none is closed, so that the request still on its
// way books nothing, and the cashier is told either way.
TEST(CardWithdrawalKeys, TheNextStartWritesTheRecordOfAWithdrawalLeftOpenOrClosesItsKey)
{
    for (const bool booked : {true, false}) {
        SCOPED_TRACE(booked);
        CardOperations m;
        m.svr->SetCallTimeoutMSec(kWithdrawalTimeoutMSec);
        m.svr->SetReceiveTimeoutMSec(kWithdrawalTimeoutMSec);
        const int card = m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
        m.main->script(QStringLiteral("Member_AccountWithdrawal"),
                       booked ? ScriptedAnswer::late(kWithdrawalTimeoutMSec * 4) : ScriptedAnswer::httpError(502));
        EXPECT_FALSE(m.form(MemberCardManage::pgWithdrawal)
                         ->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 40, false)
                         .ok);
        const QString key = m.local(QStringLiteral("select vhrBookingKey from Card_WithdrawalJournal")).toString();
        ASSERT_FALSE(key.isEmpty());

        const QStringList texts = m.dm->ResolveOpenWithdrawals();
        ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(texts.first(), booked ? u("结果未知的取款(单据号 000001，卡号 8001，40.00元)已在服务器上记账，本机已补记这条取款记录。")
                                        : u("结果未知的取款(单据号 000001，卡号 8001，40.00元)没有在服务器上记账，卡上的金额没有减少。"));
        EXPECT_EQ(m.money(card), booked ? 260 : 300);
        EXPECT_EQ(m.local(QStringLiteral("select ifnull(group_concat(vhrBillCode || '/' || decMoney || '/' || decAccountSurplus || "
                                         "'/' || decFundSurplus), '') from Card_WithdrawalRecords"))
                      .toString(),
                  booked ? QStringLiteral("000001/40.0/260.0/60.0") : QString());
        EXPECT_EQ(m.local(QStringLiteral("select count(*) from Card_WithdrawalJournal")).toInt(), 0);
        EXPECT_TRUE(m.dm->ResolveOpenWithdrawals().isEmpty());

        // The request under the key that comes now books nothing more.
        QString cause;
        const int late = m.dm->AccountWithdrawal(card, QStringLiteral("000001"), 40, QString(), cause, key);
        EXPECT_EQ(late > 0, booked) << cause.toStdString();
        EXPECT_EQ(m.money(card), booked ? 260 : 300);
    }
}
