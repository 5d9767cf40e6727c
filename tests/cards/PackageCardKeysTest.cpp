// A package card's deposit and withdrawal carry the key their run made,
// journalled with their number before they are sent, against quellix-server
// in a process of its own behind a proxy that loses an answer, holds a
// request until the shop gave up on it, or meets the server's SIGKILL: the
// cashier's retry as told, or the next start's look-up, ends with the card
// moved once and one bill. The void of a package deposit names its key: on
// a server restored from an older copy, whose ids went to another card's
// deposit, it is refused and the other card keeps its money.
#include "CardOperationsFixture.h"
#include "OverServerProcess.h"
#include "tests/remote/RaisedText.h"

#include "server/ScriptedAnswer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace quellix;
using test::CardOperations;
using test::u;
using Fault = test::FaultingProxy::Fault;
using Act = test::FaultingProxy::Act;

namespace {

MemberCardManage::DepositInput paid(double amount)
{
    MemberCardManage::DepositInput in;
    in.paid = amount;
    in.credited = amount;
    return in;
}

// Shop 12's card operations over quellix-server, its package card 8003
// holding `money`, `fund` of it paid in.
struct PackageCardProcess : test::OverServerProcess<CardOperations>
{
    int card = 0;

    PackageCardProcess(double money, double fund)
        : OverServerProcess([&](CardOperations &o) { o.card(QStringLiteral("8003"), o.packageType, money, fund); })
    {
        card = m.server(QStringLiteral("SELECT ID FROM SvrCards WHERE CardNO='8003'")).toInt();
    }
    int fundBookings()
    {
        return m.server(QStringLiteral("SELECT count(*) FROM SvrAccountDetails WHERE CardID=? AND Kind=1 AND Cancelled=0"), {card})
            .toInt();
    }
    MemberCardManage::Outcome deposit(double amount)
    {
        return m.form(MemberCardManage::pgDeposit)->DepositClick(QStringLiteral("8003"), QStringLiteral("111"), paid(amount));
    }
    MemberCardManage::Outcome withdraw(double amount)
    {
        return m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8003"), QStringLiteral("111"), amount, false);
    }
};

} // namespace

// The card window's deposit and withdrawal of a package card, each of its
// requests met by each lost answer: the cashier is told the outcome is
// unknown and not to pay again; doing it again as told moves the card once,
// with one bill under the first number and no journal row left.
TEST(PackageCardKeys, ADepositOrWithdrawalWhoseAnswerIsLostMovesTheCardOnceWhenTriedAgainAsTold)
{
    struct Operation
    {
        const char *verb;
        double money, fund;
        std::function<MemberCardManage::Outcome(PackageCardProcess &)> act;
        const char *unknown;   // the start of what the cashier is told
        double after;          // the card's money once done
        const char *bills;     // the shop's bill numbers, the journal and the bill's lines
        const char *journal;
        const char *lines;
        int lineCount;
    };
    const Operation operations[] = {
        {"Card_AccountsFund_2", 0, 0, [](PackageCardProcess &p) { return p.deposit(100); }, "卡账户充值的结果未知(单据号 000001)", 100,
         "select group_concat(vhrCode) from SaveMoneyBill", "SaveMoneySettleJournal", "Card_AccountOperateResultDetails", 1},
        {"Card_MoneyAccountWithdrawal", 300, 100, [](PackageCardProcess &p) { return p.withdraw(40); }, "取款结果未知(单据号 000001)",
         260, "select group_concat(vhrBillCode) from Card_WithdrawalRecords", "Card_WithdrawalJournal", "Card_AccountRepairRecords", 0},
    };
    for (const Operation &o : operations) {
        for (const test::LostAnswer &lost : test::kLostAnswers) {
            SCOPED_TRACE(std::string(o.verb) + " " + lost.name);
            PackageCardProcess p(o.money, o.fund);
            ASSERT_TRUE(p.proxy);
            p.faultFirst(o.verb, lost.fault);
            const MemberCardManage::Outcome first = o.act(p);
            EXPECT_FALSE(first.ok);
            EXPECT_TRUE(first.message.startsWith(u(o.unknown))) << first.message.toStdString();
            EXPECT_EQ(p.m.money(p.card), lost.booked ? o.after : o.money);

            const MemberCardManage::Outcome again = o.act(p);
            ASSERT_TRUE(again.ok) << again.message.toStdString();
            p.deliverHeld();
            EXPECT_EQ(p.m.money(p.card), o.after);
            EXPECT_EQ(p.m.local(QString::fromLatin1(o.bills)).toString(), QStringLiteral("000001"));
            EXPECT_EQ(p.m.count(QString::fromLatin1(o.journal)), 0);
            EXPECT_EQ(p.m.count(QString::fromLatin1(o.lines)), o.lineCount);
        }
    }
}

// The server booked and was killed before its answer reached the shop (the
// proxy held it); brought back, it is asked at the shop's next start under
// the journalled key: the booking stands and its bill is written, once. A
// deposit that never reached the server is dropped, and its key closed.
TEST(PackageCardKeys, TheNextStartWritesTheBillOfADepositWhoseServerWasKilledAfterItBooked)
{
    for (const bool booked : {true, false}) {
        SCOPED_TRACE(booked);
        PackageCardProcess p(0, 0);
        ASSERT_TRUE(p.proxy);
        p.faultFirst("Card_AccountsFund_2", booked ? Fault{Act::HoldAnswer, 60000} : Fault{Act::DropRequest, 0});
        EXPECT_FALSE(p.deposit(100).ok);
        if (booked)
            ASSERT_TRUE(QTest::qWaitFor([&] { return p.m.money(p.card) == 100; }, 10000));
        p.server->kill();
        ASSERT_TRUE(p.server->start()) << p.server->failure().toStdString();

        const QStringList texts = p.m.dm->ResolveOpenDeposits();
        ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(texts.first().contains(booked ? u("已在服务器上记账，本机已补记这张充值单") : u("没有在服务器上记账")))
            << texts.first().toStdString();
        EXPECT_EQ(p.m.money(p.card), booked ? 100 : 0);
        EXPECT_EQ(p.fundBookings(), booked ? 1 : 0);
        EXPECT_EQ(p.m.count(QStringLiteral("SaveMoneyBill")), booked ? 1 : 0);
        EXPECT_EQ(p.m.count(QStringLiteral("Card_AccountOperateResultDetails")), booked ? 1 : 0);
        EXPECT_EQ(p.m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
        EXPECT_TRUE(p.m.dm->ResolveOpenDeposits().isEmpty());
    }
}

// A package deposit of 100 paid on the member's credit, whose credit call
// got no answer twice (no booking), is left to the next start with its
// lines booked; the member's credit account is closed meanwhile, so the
// credit sent again is refused: the next start takes back the lines the
// deposit booked, under its key, writes no bill and tells the cashier.
TEST(PackageCardKeys, TheNextStartTakesBackTheLinesOfADepositWhoseCreditPartIsRefused)
{
    CardOperations o;
    o.svr->SetCallTimeoutMSec(1000);
    o.svr->SetReceiveTimeoutMSec(1000);
    o.creditAccount(o.member, 1000);
    const int card = o.card(QStringLiteral("8003"), o.packageType, 0, 0);
    o.main->script(QStringLiteral("MemberCredit_GenerateConsumeDetail"), ScriptedAnswer::httpError(502, 2));
    QStringList lines = MemberCardManage::PackageFundLines(100, 100, 0, 0);
    int billId = 0;
    QString message;
    EXPECT_THROW(o.dm->SaveMoneySettle(o.depositCard(card, o.member, 3), 0, 100, 100, 10, 0, 0, &lines, QString(), billId,
                                       message),
                 Exception);
    ASSERT_EQ(o.money(card), 100);
    ASSERT_EQ(o.count(QStringLiteral("SaveMoneySettleJournal")), 1);
    o.svrExec(QStringLiteral("DELETE FROM SvrCreditAccounts WHERE MemberID=?"), {o.member});

    const QStringList texts = o.dm->ResolveOpenDeposits();
    ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts.first().contains(u("的会员挂账未能记账"))) << texts.first().toStdString();
    EXPECT_TRUE(texts.first().endsWith(u("卡上的这笔充值已撤销。"))) << texts.first().toStdString();
    EXPECT_EQ(o.money(card), 0);
    EXPECT_EQ(o.count(QStringLiteral("SaveMoneySettleJournal")), 0);
    EXPECT_EQ(o.count(QStringLiteral("SaveMoneyBill")), 0);
    EXPECT_TRUE(o.dm->ResolveOpenDeposits().isEmpty());
}

// The same for a package card's withdrawal: asked at the next start under
// its journalled key, one the server booked gets its record, once, with the
// card's balances after it; one that never reached it is dropped and its
// key closed, and a late request under it books nothing.
TEST(PackageCardKeys, TheNextStartWritesTheRecordOfAWithdrawalWhoseServerWasKilledAfterItBooked)
{
    for (const bool booked : {true, false}) {
        SCOPED_TRACE(booked);
        PackageCardProcess p(300, 100);
        ASSERT_TRUE(p.proxy);
        p.faultFirst("Card_MoneyAccountWithdrawal", booked ? Fault{Act::HoldAnswer, 60000} : Fault{Act::DropRequest, 0});
        EXPECT_FALSE(p.withdraw(40).ok);
        if (booked)
            ASSERT_TRUE(QTest::qWaitFor([&] { return p.m.money(p.card) == 260; }, 10000));
        const QString key = p.m.local(QStringLiteral("select vhrBookingKey from Card_WithdrawalJournal")).toString();
        ASSERT_FALSE(key.isEmpty());
        p.server->kill();
        ASSERT_TRUE(p.server->start()) << p.server->failure().toStdString();

        const QStringList texts = p.m.dm->ResolveOpenWithdrawals();
        ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(texts.first().contains(booked ? u("已在服务器上记账，本机已补记这条取款记录") : u("没有在服务器上记账")))
            << texts.first().toStdString();
        EXPECT_EQ(p.m.money(p.card), booked ? 260 : 300);
        EXPECT_EQ(p.m.local(QStringLiteral("select ifnull(group_concat(vhrBillCode || '/' || decAccountSurplus), '') from "
                                           "Card_WithdrawalRecords"))
                      .toString(),
                  booked ? QStringLiteral("000001/260.0") : QString());
        EXPECT_EQ(p.m.count(QStringLiteral("Card_WithdrawalJournal")), 0);
        EXPECT_EQ(p.m.count(QStringLiteral("Card_AccountRepairRecords")), 0);
        EXPECT_TRUE(p.m.dm->ResolveOpenWithdrawals().isEmpty());

        // The request under the key that comes now pays nothing more out.
        const QString late = test::raisedText([&] { p.m.accounts->MoneyAccountWithdrawal(p.card, QStringLiteral("000001"), 40, key); });
        EXPECT_EQ(late == QStringLiteral("<nothing raised>"), booked) << late.toStdString();
        EXPECT_EQ(p.m.money(p.card), booked ? 260 : 300);
    }
}

// The void of a package deposit names the deposit's key: on a server
// restored from an older copy the detail's id is another card's deposit,
// made under another key, and the void is refused with that card's money
// left; the deposit's own void takes it back.
TEST(PackageCardKeys, AVoidNamesTheDepositsKeyAndNeverTakesAnotherCardsDepositOfTheSameId)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8003"), m.packageType, 0, 0);
    const int other = m.card(QStringLiteral("8004"), m.packageType, 0, 0);
    const MemberCardManage::Outcome deposit =
        m.form(MemberCardManage::pgDeposit)->DepositClick(QStringLiteral("8003"), QStringLiteral("111"), paid(30));
    ASSERT_TRUE(deposit.ok) << deposit.message.toStdString();
    const int billId = deposit.billId;
    const QString key = m.server(QStringLiteral("SELECT BookingKey FROM SvrAccountDetails WHERE CardID=?"), {card}).toString();
    ASSERT_FALSE(key.isEmpty());
    // The restored server gave the id to the other card's deposit.
    m.svrExec(QStringLiteral("UPDATE SvrAccountDetails SET CardID=?, BookingKey='another.1.0' WHERE BookingKey=?"), {other, key});
    m.svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus-30, FundSurplus=FundSurplus-30 WHERE ID=?"), {card});
    m.svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus+30, FundSurplus=FundSurplus+30 WHERE ID=?"), {other});
    const auto revoke = [&] {
        m.dao->RevokeDepositBill(billId, [&](const QList<int> &details) { m.accounts->CancelDepositDetails(billId, details); });
    };
    const QString refused = test::raisedText(revoke);
    EXPECT_TRUE(refused.contains(u("不是本单的记账"))) << refused.toStdString();
    EXPECT_EQ(m.money(other), 30);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill"), QStringLiteral("intID=%1").arg(billId)), 1);

    // On the server as it was, the void takes the deposit back.
    m.svrExec(QStringLiteral("UPDATE SvrAccountDetails SET CardID=?, BookingKey=? WHERE BookingKey='another.1.0'"), {card, key});
    m.svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus+30, FundSurplus=FundSurplus+30 WHERE ID=?"), {card});
    m.svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus-30, FundSurplus=FundSurplus-30 WHERE ID=?"), {other});
    EXPECT_EQ(test::raisedText(revoke), QStringLiteral("<nothing raised>"));
    EXPECT_EQ(m.money(card), 0);
    EXPECT_EQ(m.money(other), 0);
}
