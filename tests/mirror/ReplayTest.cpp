#include "MirrorFixture.h"
#include "OfflineSchedule.h"

#include "core/tools/Exceptions.h"
#include "data_access/Tdm_UploadRecords.h"

#include <QProcess>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <random>

#include <csignal>
#include <sys/types.h>

#include "server/ScriptedAnswer.h"

using namespace quellix;
using namespace quellix::test;

// A day's work on the mirror while the server is out of reach: a sale paid by
// card money, points and one use of a time item, points earned, and a deposit
// bill; the bills hold the negative detail ids the mirror answered.
class ReplayTest : public MirrorTest
{
protected:
    void SetUp() override
    {
        MirrorTest::SetUp();
        m_common.now = QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0));
        fullLoad();
        reachable = false;
        semiOffline(true);
    }

    void sellOffline()
    {
        const QString card = QString::number(moneyCard);
        const QString times = line({{"ID", QStringLiteral("1")}, {"AccountID", QString::number(timeItem)},
                                    {"Time", QStringLiteral("1")}, {"Money", QStringLiteral("25")}});
        pay = QStringList{line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("11")}, {"PayMode", QStringLiteral("2")},
                                {"CardID", card}, {"PayMoney", QStringLiteral("90")}}),
                          line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("12")}, {"PayMode", QStringLiteral("3")},
                                {"CardID", card}, {"PayMoney", QStringLiteral("1")}, {"CentDesc", QStringLiteral("10")}}),
                          line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("13")}, {"PayMode", QStringLiteral("7")},
                                {"CardID", QString::number(packageCard)}, {"PayTimeSet", times + QStringLiteral("\r\n")}}),
                          line({{"Mode", QStringLiteral("2")}, {"ID", QStringLiteral("11")}, {"PayMode", QStringLiteral("2")},
                                {"CardID", card}, {"PayMoney", QStringLiteral("90")}})};
        mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B1}"), false, 0.1, pay);
        billId = int(m_db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, intIsAccount, vhrAccountMan,"
                                               " dtmAccountTime) values ('S1', '{B1}', 1, 'x', '2026-12-14 10:00:00')"))
                     ? m_db->lastInsertId()
                     : 0);
        m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intCardID,"
                                  " intCardDetailID, intAddCentDetailID, vhrGUID) values (1, ?, 2, 90, ?, ?, ?, '{P1}')"),
                   {billId, moneyCard, param(pay[0], "DetailID").toInt(), param(pay[0], "AddCentDetailID").toInt()});
        m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intCardID,"
                                  " intCardDetailID) values (1, ?, 3, 1, ?, ?)"),
                   {billId, moneyCard, param(pay[1], "DetailID").toInt()});
        m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intCardID)"
                                  " values (1, ?, 7, 25, ?)"),
                   {billId, packageCard});
        const qint64 timeLine = m_db->lastInsertId();
        const QString timeDetail = param(param(pay[2], "PayTimeSet").split(QStringLiteral("\r\n")).first(), "DetailID");
        m_db->exec(QStringLiteral("insert into Sale_PayItemTimeDetails (intPayDetailID, intAccountDetailID) values (?, ?)"),
                   {timeLine, timeDetail.toInt()});
        // A deposit of 50 (40 paid) on the money card.
        QString fund;
        Tvx_StrTools::SetParamValue(fund, QStringLiteral("CardID"), QString::number(moneyCard));
        Tvx_StrTools::SetParamValue(fund, QStringLiteral("BillCode"), QStringLiteral("D1"));
        Tvx_StrTools::SetParamValue(fund, QStringLiteral("AccountMoney"), QStringLiteral("50"));
        Tvx_StrTools::SetParamValue(fund, QStringLiteral("FundMoney"), QStringLiteral("40"));
        const QDomDocument funded = m_remote->svr->CommonRemoteCall(QStringLiteral("Card_MoneyAccountFund"), fund);
        m_db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode, uGUID, intCardID, vhrMemberCardNO, decMoney)"
                                  " values ('D1', '{D1}', ?, 'C1', 50)"),
                   {moneyCard});
        depositBill = int(m_db->lastInsertId());
        m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intExtraID)"
                                  " values (2, ?, 1, 50, ?)"),
                   {depositBill, funded.documentElement().attribute(QStringLiteral("DetailID")).toInt()});
    }

    // Both sides' balances of every account the day touched.
    QList<double> serverSide()
    {
        return {cardMoney(moneyCard), cardFund(moneyCard), cardCent(moneyCard), accountMoney(timeItem), accountTimes(timeItem)};
    }
    QList<double> mirrorSide()
    {
        const auto value = [&](const char *column, qint64 id) {
            return local(QStringLiteral("select round(%1, 2) from su_member_Account where intID=?").arg(QLatin1String(column)), {id})
                .toDouble();
        };
        return {value("decMoneySurplus", moneyAccountOf(moneyCard)), value("decFundSurplus", moneyAccountOf(moneyCard)),
                value("decMoneySurplus", pointsAccountOf(moneyCard)), value("decMoneySurplus", timeItem),
                value("decTimeSurplus", timeItem)};
    }
    int serverReplays()
    {
        if (svrScalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='SvrLocalReduCalls'")).toInt() == 0)
            return 0;
        return svrScalar(QStringLiteral("SELECT count(*) FROM SvrLocalReduCalls")).toInt();
    }

    // Another run of the program replaying the shop file (the test below
    // named MirrorReplayChild), until it is killed.
    bool startReplayChild(QProcess &child, const QString &revokeDir = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELLIX_MIRROR_CHILD_DB"), m_file);
        env.insert(QStringLiteral("QUELLIX_MIRROR_CHILD_URL"), server().baseUrl());
        if (!revokeDir.isEmpty())
            env.insert(QStringLiteral("QUELLIX_MIRROR_CHILD_REVOKE_DIR"), revokeDir);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MirrorReplayChild.*")});
        return child.waitForStarted();
    }

    QStringList pay;
    int billId = 0, depositBill = 0;
};

TEST_F(ReplayTest, TheServerBackBooksEveryLocalCallOnceAndBothSidesAgree)
{
    sellOffline();
    const int calls = pending();
    ASSERT_EQ(calls, 5);
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 300); // nothing reached the server

    reachable = true;
    semiOffline(false);
    mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(waitFor([&] { return pending() == 0; }, 60000));
    // The last batch's accounts are refreshed from the server after it completes.
    EXPECT_TRUE(waitFor([&] { return serverSide() == mirrorSide(); }));
    EXPECT_EQ(serverSide(), mirrorSide());
    EXPECT_EQ(serverSide(), (QList<double>{260, 240, 39, 75, 3}));
    EXPECT_EQ(serverReplays(), calls);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intCardDetailID<0 or intExtraID<0 or intAddCentDetailID<0")), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_PayItemTimeDetails"), QStringLiteral("intAccountDetailID<0")), 0);
    EXPECT_GT(local(QStringLiteral("select intCardDetailID from Sale_BillPayDetails where vhrGUID='{P1}'")).toInt(), 0);
    EXPECT_TRUE(m_uploadsSeen.entries().contains(QStringLiteral("savemoneybill_paydetails:%1:1")
                                                     .arg(local(QStringLiteral("select intID from Sale_BillPayDetails where intType=2")).toInt())));
}

TEST_F(ReplayTest, ABatchSentTwiceIsBookedOnce)
{
    sellOffline();
    reachable = true;
    ASSERT_TRUE(mirror->ReplayOnce());
    const QString firstRequest = sentArgs(QStringLiteral("localredu_remotecall"));
    const QList<double> once = serverSide();
    // The shop lost the answer and sends the same batch again.
    const QDomDocument again = m_remote->svr->CommonRemoteCallSync(QStringLiteral("localredu_remotecall"), firstRequest, true);
    EXPECT_EQ(serverSide(), once);
    const int firstDetail = local(QStringLiteral("select intCardDetailID from Sale_BillPayDetails where vhrGUID='{P1}'")).toInt();
    EXPECT_EQ(again.documentElement().firstChildElement().attribute(QStringLiteral("DetailID")).toInt(), firstDetail);
}

TEST_F(ReplayTest, ARefusedBatchUndoesItsBillAndRefreshesTheAccounts)
{
    sellOffline();
    // Meanwhile another shop spent the card's money on the server.
    svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=20, FundSurplus=10 WHERE ID=?"), {moneyCard});
    QStringList notices;
    prompts.replayNotice = [&](const QString &text) { notices << text; };
    reachable = true;
    ASSERT_TRUE(mirror->ReplayOnce());

    EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {billId}).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("vhrGUID='{P1}'")), 0);
    EXPECT_EQ(count(QStringLiteral("su_LocalReduCallRecords"), QStringLiteral("vhrBillCode='S1'")), 0);
    // Refreshed from the server, with the deposit of 50 still queued on it.
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 70);
    EXPECT_TRUE(m_uploadsSeen.entries().contains(QStringLiteral("sale_bill:%1:1").arg(billId)));
    ASSERT_TRUE(waitFor([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.last(), u("单号[S1]的账单，结算扣款在服务器上执行失败，该账单已被设置为未结，请重新结算"));
    EXPECT_FALSE(mirror->Syncing());
}

TEST_F(ReplayTest, ALongOutageProposesSemiOfflineWorkOnce)
{
    semiOffline(false);
    m_db->exec(QStringLiteral("insert or replace into SysInfo (sName, sValue) values ('DASTimeStamp', '2026-12-13 10:00:00')"));
    int asked = 0;
    prompts.askYesNo = [&](const QString &) {
        ++asked;
        return true;
    };
    QStringList shown;
    prompts.showInfo = [&](const QString &text) { shown << text; };
    mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(waitFor([&] { return asked == 1; }));
    // Two more turns of the replay loop, and the timer a proposal would arm.
    const int turns = reachAsked;
    ASSERT_TRUE(waitFor([&] { return reachAsked >= turns + 2; }));
    ASSERT_TRUE(test::passTimersArmedSoFar());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_remote->svr->LocalReduStatus(), 1);
    EXPECT_EQ(shown, QStringList{u("已切换到半脱机状态")});
}

// ---- the replay killed while its batch is on the way ------------------------

// Run as a separate process by the test below: replays the shop file it is
// given against the given server until it is killed.
TEST(MirrorReplayChild, ReplaysUntilKilled)
{
    const QString file = qEnvironmentVariable("QUELLIX_MIRROR_CHILD_DB");
    const QString url = qEnvironmentVariable("QUELLIX_MIRROR_CHILD_URL");
    if (file.isEmpty() || url.isEmpty())
        GTEST_SKIP() << "runs only as the child of the killed-replay test";
    replayUntilKilled(file, url, qEnvironmentVariable("QUELLIX_MIRROR_CHILD_REVOKE_DIR"));
}

struct KillCase
{
    const char *name;
    bool afterBooking; // killed once the server booked (its answer lost), else before
};

TEST_F(ReplayTest, AReplayKilledMidwayLosesNothingAndBooksNothingTwice)
{
    sellOffline();
    const int calls = pending();
    const KillCase cases[] = {{"after the server booked", true}, {"before the server booked", false}};
    for (const KillCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.afterBooking)
            server().store().setValue(QStringLiteral("LocalReduHoldAfterBookMSec"), QStringLiteral("4000"));
        else // held until the child is dead, so it dies before the server books
            server().script(QStringLiteral("CommonRemoteCall"), ScriptedAnswer::heldUntilOpened(QStringLiteral("replay")));
        const int sentBefore = sentCount(QStringLiteral("localredu_remotecall"));
        const int bookedBefore = serverReplays();
        QProcess child;
        ASSERT_TRUE(startReplayChild(child));
        if (c.afterBooking)
            ASSERT_TRUE(waitFor([&] { return serverReplays() > bookedBefore; }, 60000));
        else
            ASSERT_TRUE(waitFor([&] { return sentCount(QStringLiteral("localredu_remotecall")) > sentBefore; }, 60000));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(30000));
        server().openGate(QStringLiteral("replay"));
        server().clearScripts();
        server().store().setValue(QStringLiteral("LocalReduHoldAfterBookMSec"), QString());
        EXPECT_GT(count(QStringLiteral("su_LocalReduCallRecords"), QStringLiteral("intLock=1")), 0);
    }

    // The next run frees the rows the killed one held and sends them again.
    reachable = true;
    semiOffline(false);
    mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(waitFor([&] { return pending() == 0; }, 60000));
    EXPECT_EQ(serverReplays(), calls);
    EXPECT_TRUE(waitFor([&] { return serverSide() == mirrorSide(); }));
    EXPECT_EQ(serverSide(), mirrorSide());
    EXPECT_EQ(serverSide(), (QList<double>{260, 240, 39, 75, 3}));
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intCardDetailID<0 or intExtraID<0")), 0);
}

// Killed once it had completed a batch and while it asked the server for
// the balances: the completion's uploads are listed already, and the next
// run takes the balances before anything else, so the mirror agrees with
// the server even where the local answers had it wrong.
TEST_F(ReplayTest, AReplayKilledBeforeItTookTheBalancesTakesThemAtTheNextStart)
{
    sellOffline();
    server().script(QStringLiteral("CommonRemoteCall"), ScriptedAnswer::delay(2500, 2));
    const int asked = sentCount(QStringLiteral("shop_downloadincrsyncdata"));
    QProcess child;
    ASSERT_TRUE(startReplayChild(child));
    ASSERT_TRUE(waitFor([&] { return sentCount(QStringLiteral("shop_downloadincrsyncdata")) > asked; }, 60000));
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(30000));
    server().clearScripts();

    const int waiting = count(QStringLiteral("su_LocalReduCallRecords"),
                              QStringLiteral("dtmCompleteTime is not null and intRefreshPending=1"));
    ASSERT_GT(waiting, 0);
    // Every pay line the completion changed is listed with it.
    EXPECT_GT(count(QStringLiteral("sys_UploadRecordsQueue"), QStringLiteral("vhrTable='sale_billpaydetails'")), 0);
    // The balances the killed run never took: the mirror's are off.
    m_db->exec(QStringLiteral("update su_member_Account set decMoneySurplus=decMoneySurplus-60 where intID in"
                              " (select intAccountID from su_LocalReduCallRecords where intRefreshPending=1)"));

    reachable = true;
    semiOffline(false);
    mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(waitFor([&] { return pending() == 0; }, 60000));
    EXPECT_TRUE(waitFor([&] {
        return count(QStringLiteral("su_LocalReduCallRecords"), QStringLiteral("intRefreshPending=1")) == 0;
    }, 60000));
    EXPECT_TRUE(waitFor([&] { return serverSide() == mirrorSide(); }));
    EXPECT_EQ(serverSide(), mirrorSide());
    EXPECT_EQ(serverSide(), (QList<double>{260, 240, 39, 75, 3}));
}

// ---- a queued call is freed only when it can no longer land ---------------

// One card payment of 60 (bill S2) answered by the mirror while the server
// was out of reach, and the 6 points it earned as a call of its own.
class QueuedCallTest : public ReplayTest
{
protected:
    void consumeOffline(const QString &bill = QStringLiteral("S2"))
    {
        double subFund = 0;
        consumeDetail = mgr->CardAccountConsume(int(moneyCard), 0, 60, bill, false, subFund);
        ASSERT_LT(consumeDetail, 0);
        pointsDetail = mirror->CardCent_GenerateAddCentDetail(int(moneyCard), 6, bill);
        ASSERT_LT(pointsDetail, 0);
        m_db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, intIsAccount, vhrAccountMan, dtmAccountTime)"
                                  " values (?, '{B2}', 1, 'x', '2026-12-14 10:00:00')"),
                   {bill});
        bill2 = int(m_db->lastInsertId());
        m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intCardID,"
                                  " intCardDetailID, intAddCentDetailID, vhrGUID) values (1, ?, 2, 60, ?, ?, ?, '{P2}')"),
                   {bill2, moneyCard, consumeDetail, pointsDetail});
        m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, vhrGUID)"
                                  " values (1, ?, 1, 40, '{P3}')"),
                   {bill2});
    }
    // A workstation replaying the shop file whose answer the server holds
    // after it booked; killed once the server booked the first batch.
    void killedAfterBooking()
    {
        server().store().setValue(QStringLiteral("LocalReduHoldAfterBookMSec"), QStringLiteral("4000"));
        const int bookedBefore = serverReplays();
        ASSERT_TRUE(startReplayChild(child));
        ASSERT_TRUE(waitFor([&] { return serverReplays() > bookedBefore; }, 60000));
    }
    void killChild()
    {
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(30000));
        server().store().setValue(QStringLiteral("LocalReduHoldAfterBookMSec"), QString());
    }
    int completed(int detail)
    {
        return local(QStringLiteral("select count(*) from su_LocalReduCallRecords where intID=? and dtmCompleteTime is not null"),
                     {-detail})
            .toInt();
    }
    // The void of bill S2's card payment and its points, as the cashier's
    // void sends them; the text it raised, empty when it went through.
    QString voidBill()
    {
        try {
            mgr->CardAccountConsumeCancel(consumeDetail, QStringLiteral("S2"));
            consumeDetail = 0;
            mgr->AddCentCancel(pointsDetail, QStringLiteral("S2"));
            pointsDetail = 0;
            return QString();
        } catch (const Exception &e) {
            return e.message();
        }
    }

    QProcess child;
    int consumeDetail = 0, pointsDetail = 0, bill2 = 0;
};

// The workstation that sent the payment died after the server booked it;
// the program restarts in semi-offline work with the server out of reach
// and the cashier voids the bill: the void waits, the replay (once it can)
// sends the payment again and learns it stands, and the void takes it back
// on the server.
TEST_F(QueuedCallTest, AVoidOfACallThatMayHaveLandedWaitsAndTakesBackWhatStands)
{
    consumeOffline();
    reachable = true;
    killedAfterBooking();
    killChild();
    ASSERT_DOUBLE_EQ(cardMoney(moneyCard), 240);

    reachable = false;
    mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(waitFor([&] { return reachAsked >= 2; }));
    const QString refused = voidBill();
    EXPECT_EQ(refused, u("因为某种原因操作失败，稍后重试"));
    // The payment is still the server's: nothing was given back locally.
    EXPECT_EQ(pending(), 2);
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 240);

    reachable = true;
    ASSERT_TRUE(waitFor([&] { return completed(consumeDetail) == 1; }, 60000));
    ASSERT_TRUE(waitFor([&] { return voidBill().isEmpty(); }, 60000));
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 300);
    ASSERT_TRUE(waitFor([&] { return pending() == 0; }, 60000));
    EXPECT_DOUBLE_EQ(cardCent(moneyCard), 40);
}

// A running workstation takes over the batch of one that was killed while
// sending it: no restart is needed for the row to be booked once and for a
// void to go through.
TEST_F(QueuedCallTest, ARunningWorkstationFinishesTheBatchOfOneThatWasKilled)
{
    consumeOffline();
    reachable = true;
    killedAfterBooking();
    // Running already while the other one sends.
    mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(waitFor([&] { return reachAsked >= 2; }));
    killChild();
    ASSERT_TRUE(waitFor([&] { return pending() == 0; }, 60000));
    EXPECT_EQ(serverReplays(), 2);
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 240);
    EXPECT_EQ(voidBill(), QString());
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 300);
    EXPECT_TRUE(waitFor([&] { return pending() == 0 && cardCent(moneyCard) == 40; }, 60000));
}

// The mark of a workstation that is sending a batch was removed beside the
// shop file: it still runs, so no other workstation takes its batch over;
// it finishes the batch itself and makes its mark again.
TEST_F(QueuedCallTest, ABatchWhoseMarkWasRemovedIsNotTakenOverWhileItsProgramRuns)
{
    consumeOffline();
    reachable = true;
    killedAfterBooking();
    const QString owner = local(QStringLiteral("select ifnull(vhrLockOwner,'') from su_LocalReduCallRecords where intID=?"),
                                {-consumeDetail})
                              .toString();
    ASSERT_FALSE(owner.isEmpty());
    const QString mark = QFileInfo(m_file).absoluteDir().filePath(QStringLiteral("LocalReduReplay-%1.owner").arg(owner));
    ASSERT_TRUE(QFile::remove(mark));

    // A pass of this workstation's replay while the other's answer is held:
    // it sends what is free (the points) and leaves the other's batch alone.
    EXPECT_TRUE(mirror->ReplayOnce());
    EXPECT_FALSE(logged().contains(u("本地冗余 接手已退出工作站未完成的回放，1 条记录")));
    ASSERT_TRUE(waitFor([&] { return completed(consumeDetail) == 1 && completed(pointsDetail) == 1; }, 60000));
    EXPECT_EQ(local(QStringLiteral("select vhrLockOwner from su_LocalReduCallRecords where intID=?"), {-consumeDetail})
                  .toString()
                  .toStdString(),
              owner.toStdString());
    EXPECT_TRUE(waitFor([&] { return QFile::exists(mark); }, 30000));
    killChild();
    EXPECT_EQ(serverReplays(), 2);
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 240);
    EXPECT_DOUBLE_EQ(cardCent(moneyCard), 46);
}

// A batch locked without a mark to look at: by an earlier version (no
// name) or by a workstation whose mark was removed and that is gone. Its
// program may be sending it, so it is left alone until this program has
// seen it so for longer than the wait; then it is taken over and sent.
class UnmarkedBatch : public QueuedCallTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(UnmarkedBatch, IsTakenOverOnlyOnceItsProgramCannotStillBeSendingIt)
{
    consumeOffline();
    const QString owner = QString::fromLatin1(GetParam());
    m_db->exec(QStringLiteral("update su_LocalReduCallRecords set intLock=1, vhrLockOwner=? where intID=?"),
               {owner.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(owner), -consumeDetail});
    Tdm_SvrReduData::ReplayTimings timings = fastTimings();
    timings.unknownOwnerWaitMSec = 1500;
    mirror->SetReplayTimings(timings);
    reachable = true;
    QElapsedTimer seen;
    seen.start();

    EXPECT_TRUE(mirror->ReplayOnce()); // the free points call
    EXPECT_EQ(completed(pointsDetail), 1);
    EXPECT_EQ(completed(consumeDetail), 0);
    EXPECT_EQ(local(QStringLiteral("select ifnull(vhrLockOwner,'') from su_LocalReduCallRecords where intID=?"), {-consumeDetail})
                  .toString()
                  .toStdString(),
              owner.toStdString());
    EXPECT_EQ(voidBill(), u("因为某种原因操作失败，稍后重试"));

    ASSERT_TRUE(waitFor(
        [&] {
            mirror->ReplayOnce();
            return completed(consumeDetail) == 1;
        },
        30000));
    EXPECT_GE(seen.elapsed(), timings.unknownOwnerWaitMSec);
    EXPECT_TRUE(logged().contains(u("本地冗余 接手已退出工作站未完成的回放，1 条记录")));
    EXPECT_EQ(serverReplays(), 2);
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 240);
    EXPECT_EQ(voidBill(), QString());
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 300);
}

INSTANTIATE_TEST_SUITE_P(Owners, UnmarkedBatch, ::testing::Values("", "5b1c0a52-0d7e-4c55-9a70-2f4f7c1e0d11"),
                         [](const auto &info) { return std::string(*info.param ? "MarkRemoved" : "EarlierVersion"); });

// A call that got no answer stays the replay's: a void cannot take it out of
// the queue while it may still land.
TEST_F(QueuedCallTest, ACallWithoutAnswerIsNotFreedForAVoid)
{
    consumeOffline();
    server().store().setValue(QStringLiteral("LocalReduHoldAfterBookMSec"), QStringLiteral("3000"));
    m_remote->svr->SetCallTimeoutMSec(500);
    m_remote->svr->SetReceiveTimeoutMSec(500);
    reachable = true;
    EXPECT_ANY_THROW(mirror->ReplayOnce());
    EXPECT_EQ(voidBill(), u("因为某种原因操作失败，稍后重试"));
    EXPECT_EQ(pending(), 2);
    server().store().setValue(QStringLiteral("LocalReduHoldAfterBookMSec"), QString());
    m_remote->svr->SetCallTimeoutMSec(8000);
    m_remote->svr->SetReceiveTimeoutMSec(8000);
    // The next pass sends it again; the server answers from what it booked.
    const auto sendAgain = [&] {
        try {
            mirror->ReplayOnce();
        } catch (...) {
            // No answer this time either: the row stays locked; asked again.
        }
        return completed(consumeDetail) == 1;
    };
    ASSERT_TRUE(waitFor(sendAgain, 30000));
    EXPECT_EQ(serverReplays(), 1);
    EXPECT_EQ(voidBill(), QString());
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 300);
}

// A download while calls wait keeps the balance those calls were answered
// from: a second sale of 60 cannot spend money the first one took.
TEST_F(QueuedCallTest, ADownloadKeepsTheLocalBalanceOfAccountsWithQueuedCalls)
{
    consumeOffline();
    ASSERT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 240);
    fullLoad();
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 240);
    EXPECT_DOUBLE_EQ(mirrorMoney(pointsAccountOf(moneyCard)), 46);
    // An account without queued calls takes the server's balance.
    svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=70 WHERE ID=?"), {packageCard});
    fullLoad();
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(packageCard)), 70);
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 240);
}

// The server refuses the payment (the money was spent at another shop): the
// bill is as if never settled. Its points call never reaches the server, its
// pay lines go, the mirror gives back what both calls moved, and its stock
// is revoked.
TEST_F(QueuedCallTest, ARefusedPaymentLeavesTheBillAsIfNeverSettled)
{
    consumeOffline();
    svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=20, FundSurplus=10 WHERE ID=?"), {moneyCard});
    QStringList revoked;
    mirror->SetStockRevoker([&](const QString &code) {
        revoked << code;
        return true;
    });
    reachable = true;
    ASSERT_TRUE(mirror->ReplayOnce());
    EXPECT_FALSE(mirror->ReplayOnce()); // nothing of the bill is left to send
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(serverReplays(), 0);
    EXPECT_DOUBLE_EQ(cardCent(moneyCard), 40);
    EXPECT_DOUBLE_EQ(mirrorMoney(pointsAccountOf(moneyCard)), 40);
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 20);
    EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {bill2}).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=%1").arg(bill2)), 0);
    ASSERT_TRUE(waitFor([&] { return !revoked.isEmpty(); }));
    EXPECT_EQ(revoked, QStringList{QStringLiteral("S2")});
    EXPECT_EQ(count(QStringLiteral("su_LocalReduRefusedBills")), 0);
}

// Sales and deposits both number their bills from 000001: a sale the server
// refuses takes its own queued calls with it, never a deposit's call that
// carries the same number. The deposit lands and stands.
TEST_F(QueuedCallTest, ARefusedSaleLeavesADepositOfTheSameNumberQueued)
{
    consumeOffline(QStringLiteral("000001"));
    const QString deposited =
        mirror->Member_AccountSufficient(12, int(moneyCard), 10, 10, QStringLiteral("000001"), QString(), QString());
    ASSERT_TRUE(deposited.contains(QStringLiteral("ADID"))) << deposited.toStdString();
    EXPECT_EQ(pending(), 3);
    svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=20, FundSurplus=10 WHERE ID=?"), {moneyCard});
    mirror->SetStockRevoker([](const QString &) { return true; });
    reachable = true;
    for (int pass = 0; pass < 10 && mirror->ReplayOnce(); ++pass) {
    }
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {bill2}).toInt(), 0);
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 30);
    EXPECT_DOUBLE_EQ(cardCent(moneyCard), 40);
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 30);
    EXPECT_DOUBLE_EQ(mirrorMoney(pointsAccountOf(moneyCard)), 40);
}

// A deposit paid part cash, part bank card names its one queued call on each
// of its pay lines: the replay gives every line the server's detail, so the
// deposit is voided whichever line its void reads. The void is given every
// line's detail and names the detail once, in one request the server takes
// whole.
TEST_F(QueuedCallTest, AReplayedDepositPaidTwoWaysIsVoidedFromEitherLine)
{
    const double before = cardMoney(moneyCard);
    mirror->Member_AccountSufficient(12, int(moneyCard), 100, 100, QStringLiteral("000001"), QString(), QString());
    const int call = local(QStringLiteral("select max(intID) from su_LocalReduCallRecords")).toInt();
    m_db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode, uGUID, intCardID, vhrMemberCardNO, decMoney)"
                              " values ('000001', '{D7}', ?, 'C1', 100)"),
               {moneyCard});
    const int deposit = int(m_db->lastInsertId());
    for (const auto &[mode, money] : {std::pair{1, 60}, std::pair{4, 40}})
        m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intExtraID)"
                                  " values (2, ?, ?, ?, ?)"),
                   {deposit, mode, money, -call});
    reachable = true;
    ASSERT_TRUE(mirror->ReplayOnce());
    EXPECT_EQ(pending(), 0);
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), before + 100);
    QList<int> details;
    QSqlQuery q = m_db->query(QStringLiteral("select intExtraID from Sale_BillPayDetails where intBillID=? and intType=2"
                                             " order by intID"),
                              {deposit});
    while (q.next())
        details << q.value(0).toInt();
    ASSERT_EQ(details.size(), 2);
    EXPECT_GT(details[0], 0);
    EXPECT_EQ(details[1], details[0]);
    const int cancels = sentCount(QStringLiteral("card_accountdetailbatchcancel"));
    mgr->CancelDepositDetails(deposit, details);
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), before);
    EXPECT_EQ(sentCount(QStringLiteral("card_accountdetailbatchcancel")), cancels + 1);
    EXPECT_EQ(param(sentArgs(QStringLiteral("card_accountdetailbatchcancel")), "DetailIDSet"), QString::number(details[0]));
}

// ---- a refused sale's stock, revoked once by the workstations of the shop ----

// Another run of the program over the shop file (a process of its own) gets
// the refusal of bill S2's payment and begins to revoke its stock, held there
// until the test lets it go; each workstation counts the revocations it made
// in RevokedStock of the shop file, inside its own revocation.
class RefusedStockTest : public QueuedCallTest
{
protected:
    void SetUp() override
    {
        QueuedCallTest::SetUp();
        ASSERT_TRUE(m_revokeDir.isValid());
        m_db->exec(QStringLiteral("create table RevokedStock (vhrBillCode text primary key, intTimes integer)"));
        m_db->exec(QStringLiteral("insert into RevokedStock values ('S2', 0)"));
        mirror->SetStockRevoker([this](const QString &code) {
            DbConnection::forCurrentThread(DbSettings{m_file, 5000})
                .exec(QStringLiteral("update RevokedStock set intTimes=intTimes+1 where vhrBillCode=?"), {code});
            return true;
        });
    }
    void refusedByTheOther()
    {
        consumeOffline();
        svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=20, FundSurplus=10 WHERE ID=?"), {moneyCard});
        ASSERT_TRUE(startReplayChild(child, m_revokeDir.path()));
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(m_revokeDir.filePath(QStringLiteral("entered"))); }, 60000));
        EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {bill2}).toInt(), 0);
        EXPECT_EQ(count(QStringLiteral("su_LocalReduRefusedBills")), 1);
    }
    int revokedTimes() { return local(QStringLiteral("select intTimes from RevokedStock where vhrBillCode='S2'")).toInt(); }

    QTemporaryDir m_revokeDir;
};

// Both workstations run their timers over the refused bill while the one
// that got the refusal revokes it: its stock is revoked once.
TEST_F(RefusedStockTest, TwoWorkstationsRevokeARefusedBillsStockOnce)
{
    refusedByTheOther();
    mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(waitFor([&] { return reachAsked >= 2; }));
    // This workstation's timer turns meanwhile and leaves the bill alone.
    EXPECT_FALSE(waitFor([&] { return revokedTimes() > 0; }, 1500));
    QFile go(m_revokeDir.filePath(QStringLiteral("go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(waitFor([&] { return count(QStringLiteral("su_LocalReduRefusedBills")) == 0; }, 60000));
    EXPECT_FALSE(waitFor([&] { return revokedTimes() > 1; }, 500));
    EXPECT_EQ(revokedTimes(), 1);
    killChild();
}

// The workstation that got the refusal is killed before it revoked the
// stock: a workstation running already takes it over on its timer, without
// a refusal of its own or a restart.
TEST_F(RefusedStockTest, ARunningWorkstationRevokesTheStockOfOneKilledAfterTheRefusal)
{
    mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(waitFor([&] { return reachAsked >= 2; }));
    refusedByTheOther();
    EXPECT_EQ(revokedTimes(), 0);
    killChild();
    ASSERT_TRUE(waitFor([&] { return count(QStringLiteral("su_LocalReduRefusedBills")) == 0; }, 60000));
    EXPECT_EQ(revokedTimes(), 1);
    EXPECT_TRUE(logged().contains(u("单号[S2]的账单未结，接手已退出工作站未完成的出库单撤销")));
    EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {bill2}).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=%1").arg(bill2)), 0);
}

// ---- random schedules of offline work on two workstations -------------------

// The schedules of OfflineSchedule.h against the stand-in server. The
// mirror waits for a batch without a mark as long as the program does: a
// workstation that is killed never leaves its batch without one, so a void
// that waits on such a batch fails the schedule.
class OfflineSchedule : public QueuedCallTest, public OfflineShop, public ::testing::WithParamInterface<int>
{
protected:
    Tdm_AccountMgr &cards() override { return *mgr; }
    Tdm_SvrReduData &replayMirror() override { return *mirror; }
    DbConnection &shopDb() override { return *m_db; }
    qint64 cardId() override { return moneyCard; }
    double serverMoney() override { return cardMoney(moneyCard); }
    double serverPoints() override { return cardCent(moneyCard); }
    void spendElsewhere(double money) override
    {
        svrExec(spendStatement(), {money, money, moneyCard});
    }
    void holdReplayAnswers(int msec) override
    {
        server().store().setValue(QStringLiteral("LocalReduHoldAfterBookMSec"), msec > 0 ? QString::number(msec) : QString());
    }
    void setReachable(bool on) override { reachable = on; }
    void download() override { fullLoad(); }
    bool startSecondWorkstation() override { return startReplayChild(child); }
    void killSecondWorkstation() override { killChild(); }
};

TEST_P(OfflineSchedule, EveryBillEndsWithItsBookingsExactlyOnceOrNone)
{
    runSchedule(seedOf(GetParam(), "*OfflineSchedule*"), 300, 40);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OfflineSchedule, ::testing::Range(0, 4));
