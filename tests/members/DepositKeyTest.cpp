// A deposit and a withdrawal carry the key their run made, journalled with
// their number before they are sent: an answer lost on the way, a journal
// write that fails after the server booked, or a program that ends before
// its bill is written end with the card moved once, whether the cashier
// tries again as told or the next start asks the server. The server keeps
// a key for one request: the same request again is answered with its first
// booking, any other request under it is refused.
#include "DepositKeyWorld.h"
#include "tests/remote/RaisedText.h"

#include "core/tools/Tvx_StrTools.h"
#include "server/ScriptedAnswer.h"

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

// The answer is lost after the server booked (late), or the request never
// reached it (a gateway's error): the cashier is told the outcome is
// unknown and not to hand the payment back; the same deposit again is sent
// under the first one's key and ends with one booking and one bill.
TEST(DepositKeys, ADepositWhoseAnswerIsLostStandsOnceWhenTriedAgain)
{
    for (const bool booked : {true, false}) {
        DepositModule m;
        shortKeyedCallTimeouts(m);
        const auto [member, card] = keyedWorld(m);
        m.main->script(QStringLiteral("Member_AccountSufficient"),
                       booked ? ScriptedAnswer::late(kKeyedCallTimeoutMSec * 4) : ScriptedAnswer::httpError(502));
        const KeyedSettled lost = keyedSettle(m, card, member, 100, 100);
        EXPECT_FALSE(lost.ok);
        EXPECT_TRUE(lost.raised.contains(u("卡账户充值的结果未知"))) << lost.raised.toStdString();
        EXPECT_TRUE(lost.raised.contains(u("请勿退还顾客的付款"))) << lost.raised.toStdString();
        EXPECT_TRUE(m.dm->LastDepositMayStand());
        EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), booked ? 200 : 100);
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal"), QStringLiteral("ifnull(vhrBookingKey,'')<>''")), 1);

        const KeyedSettled again = keyedSettle(m, card, member, 100, 100);
        ASSERT_TRUE(again.ok) << again.message.toStdString() << again.raised.toStdString();
        EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 200) << booked;
        EXPECT_EQ(keyedDepositsOnServer(m, card), 1);
        const QStringList keys = sentBookingKeys(m, QStringLiteral("Member_AccountSufficient"));
        ASSERT_EQ(keys.size(), 2);
        EXPECT_FALSE(keys.first().isEmpty());
        EXPECT_EQ(keys.first(), keys.last());
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 1);
        EXPECT_EQ(m.local(QStringLiteral("select vhrCode from SaveMoneyBill")).toString(), QStringLiteral("000001"));
        EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intType=2 and vhrBookingKey='%1'").arg(keys.first())),
                  1);
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
        // A later deposit of the same amount is a deposit of its own.
        ASSERT_TRUE(keyedSettle(m, card, member, 100, 100).ok);
        EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 300);
    }
}

// The journal row is written before the call: a journal that cannot be
// written stops the deposit before anything is booked.
TEST(DepositKeys, AJournalThatCannotBeWrittenStopsTheDepositBeforeTheServerIsAsked)
{
    DepositModule m;
    const auto [member, card] = keyedWorld(m);
    m.db->exec(QStringLiteral("create trigger refuse before insert on SaveMoneySettleJournal begin "
                              "select raise(abort, 'database or disk is full'); end"));
    const KeyedSettled s = keyedSettle(m, card, member, 100, 100);
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.raised.isEmpty());
    EXPECT_TRUE(m.main->received(QStringLiteral("Member_AccountSufficient")).isEmpty());
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 100);
}

// The disk fills after the server booked: the journal's next write fails
// and the cashier is told so. Trying again when the disk has room books
// nothing more and writes the bill.
TEST(DepositKeys, AFullDiskAfterTheServerBookedEndsWithOneBookingWhenTriedAgain)
{
    DepositModule m;
    const auto [member, card] = keyedWorld(m, 120, 80);
    m.db->exec(QStringLiteral("create trigger refuse before update on SaveMoneySettleJournal begin "
                              "select raise(abort, 'database or disk is full'); end"));
    const KeyedSettled full = keyedSettle(m, card, member, 100, 100);
    EXPECT_FALSE(full.ok);
    EXPECT_FALSE(full.raised.isEmpty());
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 220);
    EXPECT_TRUE(m.dm->LastDepositMayStand());
    m.db->exec(QStringLiteral("drop trigger refuse"));

    const KeyedSettled again = keyedSettle(m, card, member, 100, 100);
    ASSERT_TRUE(again.ok) << again.message.toStdString() << again.raised.toStdString();
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 220);
    EXPECT_EQ(keyedDepositsOnServer(m, card), 1);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 1);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
}

// The disk fills once the server booked, as the bill is written: the row
// stays under the deposit's key and the cashier is told the bill is written
// later, not to repeat it by hand. The next start asks the server under the
// key (a look-up, never a booking) and writes the bill; the same deposit
// tried again once the disk has room goes under that key and is answered
// with the first booking. Either way one booking and one bill, and nothing
// left for a later start.
TEST(DepositKeys, ADepositWhoseBillAFullDiskStoppedGetsItsBillOnceAtTheNextStartOrTriedAgain)
{
    for (const bool nextStart : {true, false}) {
        SCOPED_TRACE(nextStart ? "the next start" : "tried again");
        DepositModule m;
        const auto [member, card] = keyedWorld(m, 120, 80);
        m.db->exec(QStringLiteral("create trigger full_disk before insert on SaveMoneyBill begin "
                                  "select raise(abort, 'database or disk is full'); end"));
        const KeyedSettled full = keyedSettle(m, card, member, 100, 100);
        EXPECT_FALSE(full.ok);
        EXPECT_TRUE(full.message.contains(u("本机下次启动时会向服务器核对并补记这张充值单"))) << full.message.toStdString();
        EXPECT_FALSE(full.message.contains(u("待处理"))) << full.message.toStdString();
        EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 220);
        const QString key = m.local(QStringLiteral("select vhrBookingKey from SaveMoneySettleJournal")).toString();
        ASSERT_FALSE(key.isEmpty());
        if (nextStart) {
            // A start while the disk is still full keeps the row under its key.
            const QStringList stillFull = m.dm->ResolveOpenDeposits();
            ASSERT_EQ(stillFull.size(), 1);
            EXPECT_TRUE(stillFull.first().contains(u("本机下次启动时会再补记"))) << stillFull.first().toStdString();
            EXPECT_EQ(m.local(QStringLiteral("select vhrBookingKey from SaveMoneySettleJournal")).toString(), key);
            EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 1);
        }
        m.db->exec(QStringLiteral("drop trigger full_disk"));

        if (nextStart) {
            const QStringList texts = m.dm->ResolveOpenDeposits();
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts.first().contains(u("已在服务器上记账，本机已补记这张充值单"))) << texts.first().toStdString();
            const auto asked = m.main->received(QStringLiteral("Member_AccountSufficient"));
            ASSERT_EQ(asked.size(), 3);
            EXPECT_EQ(asked.last().arg(QStringLiteral("sBookingKey")), key);
            EXPECT_FALSE(asked.last().arg(QStringLiteral("bFindOnly")).isEmpty());
        } else {
            const KeyedSettled again = keyedSettle(m, card, member, 100, 100);
            ASSERT_TRUE(again.ok) << again.message.toStdString() << again.raised.toStdString();
            EXPECT_EQ(sentBookingKeys(m, QStringLiteral("Member_AccountSufficient")), QStringList({key, key}));
        }
        EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 220);
        EXPECT_EQ(keyedDepositsOnServer(m, card), 1);
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 1);
        EXPECT_EQ(m.local(QStringLiteral("select vhrCode from SaveMoneyBill")).toString(), QStringLiteral("000001"));
        EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intType=2 and vhrBookingKey='%1'").arg(key)), 1);
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
        EXPECT_TRUE(m.dm->ResolveOpenDeposits().isEmpty());
        EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 220);
    }
}

// The program ended with a deposit's outcome unknown. The next start asks
// the server under its key: a booking that stands gets its bill; one that
// never landed is dropped, and its key is closed, so the request still on
// its way books nothing when it comes.
TEST(DepositKeys, TheNextStartWritesTheBillOfABookedDepositAndClosesTheKeyOfOneThatWasNot)
{
    for (const bool booked : {true, false}) {
        DepositModule m;
        shortKeyedCallTimeouts(m);
        const auto [member, card] = keyedWorld(m);
        m.main->script(QStringLiteral("Member_AccountSufficient"),
                       booked ? ScriptedAnswer::late(kKeyedCallTimeoutMSec * 4) : ScriptedAnswer::httpError(502));
        ASSERT_FALSE(keyedSettle(m, card, member, 100, 100).ok);
        const QString key = m.local(QStringLiteral("select vhrBookingKey from SaveMoneySettleJournal")).toString();
        ASSERT_FALSE(key.isEmpty());

        const QStringList texts = m.dm->ResolveOpenDeposits();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts.first().contains(booked ? u("已在服务器上记账") : u("没有在服务器上记账"))) << texts.first().toStdString();
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), booked ? 1 : 0);
        EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), booked ? 200 : 100);

        // The first request, late on its way.
        double money = 0, paid = 0;
        int times = 0;
        QString cause;
        const int late = m.dm->AccountSufficient(card, QStringLiteral("000001"), 100, 100, QStringLiteral("{x}"), money, times,
                                                 paid, cause, key);
        EXPECT_EQ(late > 0, booked) << cause.toStdString();
        EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), booked ? 200 : 100);
        EXPECT_TRUE(m.dm->ResolveOpenDeposits().isEmpty());
    }
}

// A void names the deposit's key: on a server restored from an older copy
// the id alone may be another card's deposit, which stays.
TEST(DepositKeys, AVoidNamesTheDepositsKeyAndNeverTakesAnotherDepositOfTheSameId)
{
    DepositModule m;
    const auto [member, card] = keyedWorld(m);
    const int other = m.addCard(QStringLiteral("8002"), member, 100, 80);
    const KeyedSettled s = keyedSettle(m, card, member, 30, 30);
    ASSERT_TRUE(s.ok) << s.message.toStdString();
    const QString key = sentBookingKeys(m, QStringLiteral("Member_AccountSufficient")).last();
    // The restored server gave the id to another card's deposit, made
    // under another key.
    ASSERT_TRUE(m.main->store().withDatabase([&](const QSqlDatabase &d) {
        QSqlQuery q(d);
        return q.exec(QStringLiteral("UPDATE SvrCardAccountDetails SET CardID=%1, BookingKey='another.1' WHERE BookingKey='%2'")
                          .arg(other)
                          .arg(key))
               && q.exec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus-30 WHERE ID=%1").arg(card))
               && q.exec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus+30 WHERE ID=%1").arg(other));
    }));
    const QString refused = raisedText([&] {
        m.dao->RevokeDepositBill(s.billId, [&](const QList<int> &details) { m.accounts->CancelDepositDetails(s.billId, details); });
    });
    EXPECT_TRUE(refused.contains(u("不是本单的记账"))) << refused.toStdString();
    EXPECT_EQ(sentBookingKeys(m, QStringLiteral("Member_AccountConsumeCancel")).last(), key);
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, other), 130);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill"), QStringLiteral("intID=%1").arg(s.billId)), 1);
}

// The server keeps a key for one request: sent again it is answered with
// its first booking; under the same key another card, amount or bill, or
// another kind of booking, is refused and learns nothing.
TEST(BookingKeyRule, AKeyIsOneRequestAcrossEveryBookingTable)
{
    DepositModule m;
    const auto [member, card] = keyedWorld(m);
    const int other = m.addCard(QStringLiteral("8002"), member, 100, 80);
    const QString key = QStringLiteral("KEYRULE-RUN.1");
    double money = 0, paid = 0;
    int times = 0;
    QString cause;
    const auto deposit = [&](int c, const QString &bill, double amount) {
        cause.clear();
        return m.dm->AccountSufficient(c, bill, amount, amount, QStringLiteral("{g}"), money, times, paid, cause, key);
    };
    const int first = deposit(card, QStringLiteral("000001"), 50);
    ASSERT_GT(first, 0) << cause.toStdString();
    EXPECT_EQ(deposit(card, QStringLiteral("000001"), 50), first);
    EXPECT_DOUBLE_EQ(money, 150);
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 150);

    const struct
    {
        int card;
        const char *bill;
        double amount;
    } others[] = {{card, "000001", 25}, {card, "000002", 50}, {other, "000001", 50}};
    for (const auto &o : others) {
        EXPECT_EQ(deposit(o.card, QString::fromLatin1(o.bill), o.amount), 0) << o.bill;
        EXPECT_TRUE(cause.contains(u("记账标识已被其他记账使用"))) << cause.toStdString();
    }
    cause.clear();
    EXPECT_EQ(m.dm->AccountWithdrawal(card, QStringLiteral("000001"), 50, QString(), cause, key), 0);
    EXPECT_TRUE(cause.contains(u("记账标识已被其他记账使用"))) << cause.toStdString();
    EXPECT_ANY_THROW(m.svr->Member_AccountConsume(card, 50, 0, QStringLiteral("000001"), false, money, key));
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 150);
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, other), 100);

    // A withdrawal keeps its key the same way.
    const QString out = QStringLiteral("KEYRULE-OUT.1");
    cause.clear();
    const int taken = m.dm->AccountWithdrawal(card, QStringLiteral("000001"), 20, QString(), cause, out);
    ASSERT_GT(taken, 0) << cause.toStdString();
    EXPECT_EQ(m.dm->AccountWithdrawal(card, QStringLiteral("000001"), 20, QString(), cause, out), taken);
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 130);
    EXPECT_EQ(m.dm->AccountWithdrawal(card, QStringLiteral("000001"), 30, QString(), cause, out), 0);
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 130);
    // A cancel of the keyed deposit without its key is refused.
    EXPECT_ANY_THROW(m.svr->Member_AccountConsumeCancel(first));
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 130);
}
