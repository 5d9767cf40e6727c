#pragma once

// Random schedules of offline card work on two workstations over one shop
// file, shared by the mirror tests (the stand-in server in the test's own
// process) and the explorer (quellix-server as a process of its own).
//
// Offline sales (a card payment and its points, each a call of its own,
// answered by the mirror) and voids on this workstation, full downloads,
// spending at another shop that makes the server refuse a replay, and a
// second workstation (a process) that replays the shop file and is killed at
// a drawn moment, while this one's replay runs and the server comes and goes.
// After the schedule the queue drains and every bill is looked at: a voided
// or unsettled bill has no booking standing on the server, a settled one its
// bookings exactly once, and a refused bill keeps no pay line.
#include "chain_accounts/Tdm_AccountMgr.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_UploadRecords.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace quellix::test {

// One bill of the schedule: what it took from the card and earned, and the
// detail ids its void still has to cancel.
struct OfflineBill
{
    QString code;
    int id = 0;
    double money = 0, points = 0;
    int consume = 0, earned = 0;
    bool voiding = false;
};

// The shop a schedule runs on: this workstation's card client and mirror
// over the shop file, the server's card as it keeps it, and a second
// workstation that replays the same file.
class OfflineShop
{
public:
    virtual ~OfflineShop() = default;

    virtual Tdm_AccountMgr &cards() = 0;
    virtual Tdm_SvrReduData &replayMirror() = 0;
    virtual DbConnection &shopDb() = 0;
    virtual qint64 cardId() = 0;
    // The card's balance and points on the server.
    virtual double serverMoney() = 0;
    virtual double serverPoints() = 0;
    // Another shop of the chain spends the card's money.
    virtual void spendElsewhere(double money) = 0;
    // The statement that does it on the server's file (the money, twice,
    // and the card): the paid share goes down in proportion, as a booking
    // takes it, so the card stays as the server's own verbs leave it.
    static QString spendStatement()
    {
        return QStringLiteral("UPDATE SvrCards SET FundSurplus=round(FundSurplus-?*FundSurplus/AccountSurplus, 2),"
                              " AccountSurplus=AccountSurplus-? WHERE ID=?");
    }
    // The server holds its answer to a replayed batch this long after it
    // booked it (0: answers at once).
    virtual void holdReplayAnswers(int msec) = 0;
    // Whether this workstation's mirror finds the server in reach.
    virtual void setReachable(bool reachable) = 0;
    // A full download of the mirror from the server.
    virtual void download() = 0;
    // The second workstation, started and killed (SIGKILL).
    virtual bool startSecondWorkstation() = 0;
    virtual void killSecondWorkstation() = 0;

    // The mirror's account of a card's money and of its points.
    static constexpr qint64 moneyAccountOf(qint64 cardId) { return 1000000000 + cardId; }
    static constexpr qint64 pointsAccountOf(qint64 cardId) { return 1200000000 + cardId; }
    double mirrorMoney()
    {
        return shopDb().scalar(QStringLiteral("select decMoneySurplus from su_member_Account where intID=?"),
                               {moneyAccountOf(cardId())})
            .toDouble();
    }
    int pending()
    {
        return shopDb().scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where dtmCompleteTime is null")).toInt();
    }
    // Rows still waiting, still locked by somebody or still to be taken
    // back, and refused sales still waiting for them.
    int queueLeft()
    {
        return shopDb()
                   .scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where dtmCompleteTime is null"
                                          " or ifnull(intLock,0)<>0 or ifnull(intTakeBack,0)=1"))
                   .toInt()
               + shopDb().scalar(QStringLiteral("select count(*) from su_LocalReduHeldBills")).toInt();
    }
    // Rows being sent by some workstation right now.
    int lockedRows()
    {
        return shopDb()
            .scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where dtmCompleteTime is null"
                                   " and ifnull(intLock,0)<>0"))
            .toInt();
    }

    // A sale paid by the card while the mirror answers, and its points.
    void sell(OfflineBill &b)
    {
        double subFund = 0;
        b.consume = cards().CardAccountConsume(int(cardId()), 0, b.money, b.code, false, subFund);
        b.earned = replayMirror().CardCent_GenerateAddCentDetail(int(cardId()), b.points, b.code);
        shopDb().exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, intIsAccount, vhrAccountMan, dtmAccountTime)"
                                     " values (?, ?, 1, 'x', '2026-12-14 10:00:00')"),
                      {b.code, QStringLiteral("{%1}").arg(b.code)});
        b.id = int(shopDb().lastInsertId());
        shopDb().exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intCardID,"
                                     " intCardDetailID, intAddCentDetailID) values (1, ?, 2, ?, ?, ?, ?)"),
                      {b.id, b.money, cardId(), b.consume, b.earned});
    }
    // A sale drawn while the mirror held enough: the replay running beside
    // the cashier may lower the balance between that look and the sale (a
    // refused payment's money taken back), and the cashier's refusal is then
    // the right answer, with nothing booked. False when it was refused so.
    bool trySell(OfflineBill &b)
    {
        try {
            sell(b);
            return true;
        } catch (const Exception &e) {
            if (e.message() != QString::fromUtf8("账户余额不足"))
                throw;
            lastRefusal = e.message();
            return false;
        }
    }
    bool settled(const OfflineBill &b)
    {
        return shopDb().scalar(QStringLiteral("select ifnull(intIsAccount,0) from Sale_Bill where intID=?"), {b.id}).toInt() == 1;
    }
    int payLines(const OfflineBill &b)
    {
        // A deposit bill's lines are numbered apart from a sale's.
        return shopDb()
            .scalar(QStringLiteral("select count(*) from Sale_BillPayDetails where intBillID=? and ifnull(intType,1)=1"), {b.id})
            .toInt();
    }
    // One try of the void's cancels, each done once. As the cashier's void,
    // it cancels what the bill's pay line still names: a call the replay
    // took off the bill (refused, or dropped with a refused sale) is not.
    bool tryVoid(OfflineBill &b)
    {
        b.voiding = true;
        {
            QSqlQuery q = shopDb().query(QStringLiteral("select ifnull(intCardDetailID,0), ifnull(intAddCentDetailID,0) from"
                                                        " Sale_BillPayDetails where intBillID=? and ifnull(intType,1)=1"),
                                         {b.id});
            const bool line = q.next();
            if (!line || q.value(0).toInt() == 0)
                b.consume = 0;
            if (!line || q.value(1).toInt() == 0)
                b.earned = 0;
        }
        try {
            if (b.consume != 0)
                cards().CardAccountConsumeCancel(b.consume, b.code);
            b.consume = 0;
            if (b.earned != 0)
                cards().AddCentCancel(b.earned, b.code);
            b.earned = 0;
            return true;
        } catch (const Exception &e) {
            lastRefusal = e.message();
            return false;
        }
    }
    // The queue as stored, shown beside a failure.
    QString queueRows()
    {
        QStringList rows;
        QSqlQuery q = shopDb().query(QStringLiteral("select intID, intAction, vhrBillCode, ifnull(intBatchID,0), ifnull(intLock,0),"
                                                    " ifnull(vhrLockOwner,''), ifnull(dtmCompleteTime,'') from su_LocalReduCallRecords"
                                                    " order by intID"));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < 7; ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char(' '));
        }
        return rows.join(QStringLiteral("\n"));
    }
    QString lastRefusal;

    // The seed of schedule `index`: QUELLIX_OFFLINE_SEED plus the index, or
    // drawn; printed with how to replay it.
    static quint32 seedOf(int index, const char *filter)
    {
        const quint32 seed = qEnvironmentVariableIsSet("QUELLIX_OFFLINE_SEED")
                                 ? quint32(qEnvironmentVariable("QUELLIX_OFFLINE_SEED").toULong()) + quint32(index)
                                 : QRandomGenerator::global()->generate();
        std::printf("offline schedule %d: seed %u (replay it with QUELLIX_OFFLINE_SEED=%u and --gtest_filter=%s/%d)\n", index,
                    seed, seed - quint32(index), filter, index);
        std::fflush(stdout);
        return seed;
    }

    // Runs the schedule drawn from `seed` with the replay monitor of this
    // workstation running, then lets the server be reached until the queue
    // drains and every void ended, and checks the bills; failures are the
    // test's. The bounds are generous upper limits for a loaded machine:
    // each wait ends as soon as its condition holds.
    void runSchedule(quint32 seed, double moneyBefore, double pointsBefore)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        std::vector<OfflineBill> bills;
        double spent = 0;
        bool reachable = between(0, 1) == 1;
        setReachable(reachable);
        replayMirror().StartReplayMonitor(true, true);
        for (int step = 0; step < 12; ++step) {
            switch (between(0, 5)) {
            case 0:
            case 1: { // a sale while the mirror answers
                OfflineBill b{QStringLiteral("R%1").arg(bills.size() + 1), 0, double(between(1, 8) * 10), double(between(1, 9))};
                if (mirrorMoney() < b.money || !trySell(b))
                    break;
                bills.push_back(b);
                break;
            }
            case 2: { // a void of a settled bill, tried once
                std::vector<OfflineBill *> standing;
                for (OfflineBill &b : bills)
                    if (!b.voiding && settled(b))
                        standing.push_back(&b);
                if (!standing.empty())
                    tryVoid(*standing[size_t(between(0, int(standing.size()) - 1))]);
                break;
            }
            case 3:
                download();
                break;
            case 4: { // the other workstation replays and is killed
                if (between(0, 2) == 0) {
                    const double spend = between(1, 4) * 20;
                    if (serverMoney() >= spend) {
                        spendElsewhere(spend);
                        spent += spend;
                    }
                }
                if (between(0, 1) == 1)
                    holdReplayAnswers(between(100, 1500));
                ASSERT_TRUE(startSecondWorkstation());
                // The kill's moment is the schedule's draw, not a wait for a
                // state: whatever the other workstation had done by then, the
                // end checks hold.
                QTest::qWait(between(100, 2000));
                killSecondWorkstation();
                holdReplayAnswers(0);
                break;
            }
            default:
                reachable = !reachable;
                setReachable(reachable);
                break;
            }
        }
        // The server stays in reach: the queue drains and the voids end.
        setReachable(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pending() == 0; }, 120000));
        for (OfflineBill &b : bills)
            if (b.voiding)
                ASSERT_TRUE(QTest::qWaitFor([&] { return tryVoid(b); }, 60000))
                    << b.code.toStdString() << ": " << lastRefusal.toStdString() << "\n" << queueRows().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 120000));

        double money = moneyBefore - spent, points = pointsBefore;
        for (const OfflineBill &b : bills) {
            if (!b.voiding && settled(b)) {
                money -= b.money;
                points += b.points;
            } else if (!b.voiding) {
                // Refused: nothing of it is left on the bill.
                EXPECT_EQ(payLines(b), 0) << b.code.toStdString();
            }
        }
        EXPECT_DOUBLE_EQ(serverMoney(), money);
        EXPECT_DOUBLE_EQ(serverPoints(), points);
        EXPECT_EQ(queueLeft(), 0);
    }
};

// The second workstation's body, run in a process of its own by a test that
// names it: replays the shop file `file` against the server at `url` as a
// new run of the program does, until it is killed.
// With `revokeDir`, the run revokes refused sales' stock too: it says it
// began by a file "entered" there, holds the revocation until a file "go"
// appears, and then counts it in RevokedStock of the shop file.
inline void replayUntilKilled(const QString &file, const QString &url, const QString &revokeDir = QString())
{
    Tdm_RemoteSvr remote;
    remote.SetThreadStartPauseMSec(0);
    remote.SetConnectTimeoutMSec(3000);
    remote.SetReceiveTimeoutMSec(120000);
    remote.SetShutdownWaitMSec(300);
    remote.SetAutoUpdateSvrURL(false);
    remote.SetWebAccount(QStringLiteral("shop1"), QStringLiteral("密码pw"));
    remote.SetVersionNumber(QStringLiteral("1.0.0.1234"));
    remote.SetCanSelfStopWait(false);
    remote.SetCallTimeoutMSec(8000);
    remote.Start(QStringLiteral("12"), 10, 60, QString(), url, QString(), QString(), QString(), 1234);
    remote.SetHeartbeatIntervalMSec(20);
    if (!QTest::qWaitFor([&] { return remote.MainSvrCanAccess(); }, 30000))
        return;
    remote.SetHeartbeatIntervalMSec(60000);
    DbLock lock;
    struct Host : IMirrorContext
    {
        QDateTime Now() override { return QDateTime::currentDateTime(); }
        void Log(const QString &, int) override {}
        bool CanRemoteCall() override { return true; }
    } host;
    // The shop's own upload queue on the same file, accepting rows.
    Tdm_UploadRecords uploads(DbSettings{file, 5000}, lock);
    uploads.Start(false);
    Tdm_SvrReduData::Context context{
        .settings = DbSettings{file, 5000}, .dbLock = lock, .remote = &remote, .uploads = &uploads, .host = host};
    Tdm_SvrReduData mirror(std::move(context));
    Tdm_SvrReduData::ReplayTimings timings;
    timings.startDelayMSec = 0;
    timings.busyPauseMSec = 10;
    timings.idlePauseMSec = 50;
    timings.failedCallPauseMSec = 50;
    timings.refusedStockPauseMSec = 50;
    mirror.SetReplayTimings(timings);
    if (!revokeDir.isEmpty())
        mirror.SetStockRevoker([&file, &revokeDir](const QString &code) {
            QFile entered(revokeDir + QStringLiteral("/entered"));
            if (!entered.open(QIODevice::WriteOnly))
                return false;
            entered.close();
            // No events while it is held: the timer stays out of its own turn.
            QElapsedTimer held;
            held.start();
            while (!QFileInfo::exists(revokeDir + QStringLiteral("/go"))) {
                if (held.elapsed() > 120000)
                    return false;
                // A short poll of the bounded wait for "go".
                QThread::msleep(10);
            }
            DbConnection::forCurrentThread(DbSettings{file, 5000})
                .exec(QStringLiteral("update RevokedStock set intTimes=intTimes+1 where vhrBillCode=?"), {code});
            return true;
        });
    // As a new run of the program: the replay thread starts and sends.
    mirror.StartReplayMonitor(true, true);
    // Idles with its events running until the parent kills it; it waits for
    // nothing and never gets to the end of this.
    QTest::qWait(600000);
}

} // namespace quellix::test
