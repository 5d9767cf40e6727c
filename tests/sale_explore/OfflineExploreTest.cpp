// Offline card work against quellix-server in a process of its own: sales
// and voids answered by this workstation's mirror while the server is out of
// reach, their replay, full downloads during it, spending at another shop
// that makes the server refuse a replay, and a second workstation (a process)
// replaying the same shop file, killed at drawn moments or once the server
// booked its batch. The random schedules are the mirror tests' own
// (OfflineSchedule.h); their seed is printed and QUELLIX_OFFLINE_SEED replays
// one.
#include "tests/mirror/OfflineSchedule.h"

#include "tests/mirror/MirrorDownload.h"

#include "CallFixture.h"
#include "ServerRows.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "data_access/IDaoCommon.h"
#include "data_access/IUploadQueue.h"
#include "data_access/Tdm_DAO.h"
#include "server/ChainScope.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "tests/server/ChainCaller.h"
#include "tests/testmain/ServerProgram.h"
#include "tests/testmain/TestText.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

namespace quellix::test {
namespace {

// The run parameters and clock of this workstation.
class ShopCommon : public IDaoCommon
{
public:
    QDateTime GetNow() override { return QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)); }
    QDate GetBusinessDate(const QDateTime &moment) override { return moment.date(); }
    int GetCurrentOptPersID() override { return 7; }
    int GetCurrentStationID() override { return 3; }
    QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    const MemTable &PayModeExtra() override { return m_payModes; }
    void LogText(const QString &) override {}

private:
    MemTable m_payModes;
};

class KeptUploads : public IUploadQueue
{
public:
    void Enqueue(const QString &, const QString &, int, int, bool) override {}
};

class NoTableDownload : public IMirrorTableDownload
{
public:
    void DownloadTableSet(int) override {}
};

// The shop file, quellix-server in a process of its own holding member M1's
// money card (300, 40 points), and this workstation in semi-offline work:
// its card client answered by its mirror, loaded whole from the server.
class OfflineExplorer : public TemplateDatabaseTest, public OfflineShop
{
protected:
    void SetUp() override
    {
        m_file = m_dir.path() + QStringLiteral("/QuellixDB.db");
        ASSERT_TRUE(copyTemplateTo(m_file));
        const QString data = m_dir.path() + QStringLiteral("/server");
        {
            ServerStore accounts(data);
            ASSERT_TRUE(addShop(accounts, QStringLiteral("shop1"), QStringLiteral("密码pw"), 12));
        }
        m_server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), data);
        ASSERT_TRUE(m_server->start()) << m_server->failure().toStdString();
        const Caller admin{m_server->baseUrl()};
        ASSERT_TRUE(admin.login(QStringLiteral("shop1"), QStringLiteral("密码pw")).contains(QStringLiteral("Succeed=\"True\"")));
        const MemberMoneyCard rows(admin, QStringLiteral("300"));
        ASSERT_TRUE(rows.made()) << rows.said();
        m_card = rows.card.toInt();
        SoapTransport::releaseForCurrentThread();
        m_store = std::make_unique<ServerStore>(data);
        onServer(QStringLiteral("UPDATE SvrCards SET Cent=40 WHERE ID=?"), {m_card});

        m_remote = std::make_unique<CallModule>(false);
        m_remote->startWith(QString(), m_server->baseUrl());
        m_db = std::make_unique<DbConnection>(DbSettings{m_file, 5000}, QString());
        m_db->open();
        m_dao = std::make_unique<Tdm_DAO>(*m_db, m_common, m_uploads);
        m_cards = std::make_unique<Tdm_AccountMgr>(*m_remote->svr, *m_dao, m_tables);
        Tdm_SvrReduData::Context context{.settings = DbSettings{m_file, 5000},
                                         .dbLock = m_lock,
                                         .remote = m_remote->svr.get(),
                                         .uploads = &m_uploads,
                                         .host = m_host,
                                         .passwordSalt = QByteArrayLiteral("test-salt")};
        m_mirror = std::make_unique<Tdm_SvrReduData>(std::move(context));
        Tdm_SvrReduData::ReplayTimings timings;
        timings.startDelayMSec = 0;
        timings.busyPauseMSec = 10;
        timings.idlePauseMSec = 30;
        timings.failedCallPauseMSec = 30;
        timings.errorPauseMSec = 30;
        timings.refreshPauseMSec = 30;
        timings.cancelLockWaitMSec = 20;
        // No proposal to switch: the test switches itself.
        timings.outageProposeMSec = 24 * 3600 * 1000;
        m_mirror->SetReplayTimings(timings);
        m_remote->svr->SetLocalReduCall(std::shared_ptr<ILocalReduCall>(m_mirror.get(), [](ILocalReduCall *) {}));
        download();
        ASSERT_DOUBLE_EQ(mirrorMoney(), 300);
        m_host.reachable = false;
        m_remote->svr->SetLocalReduStatus(1);
    }
    void TearDown() override
    {
        if (m_child.state() != QProcess::NotRunning)
            killSecondWorkstation();
        if (m_remote)
            m_remote->svr->SetLocalReduCall(nullptr);
        m_mirror.reset();
        m_cards.reset();
        m_dao.reset();
        m_db.reset();
        m_remote.reset();
        if (m_server)
            m_server->stop();
        m_store.reset();
    }

    QVariant onServer(const QString &sql, const QVariantList &values = {}) { return serverScalar(*m_store, sql, values); }
    int serverReplays()
    {
        if (onServer(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='SvrLocalReduCalls'")).toInt() == 0)
            return 0;
        return onServer(QStringLiteral("SELECT count(*) FROM SvrLocalReduCalls")).toInt();
    }

    Tdm_AccountMgr &cards() override { return *m_cards; }
    Tdm_SvrReduData &replayMirror() override { return *m_mirror; }
    DbConnection &shopDb() override { return *m_db; }
    qint64 cardId() override { return m_card; }
    double serverMoney() override
    {
        return onServer(QStringLiteral("SELECT AccountSurplus FROM SvrCards WHERE ID=?"), {m_card}).toDouble();
    }
    double serverPoints() override { return onServer(QStringLiteral("SELECT ifnull(Cent, 0) FROM SvrCards WHERE ID=?"), {m_card}).toDouble(); }
    void spendElsewhere(double money) override
    {
        onServer(spendStatement(), {money, money, m_card});
    }
    void holdReplayAnswers(int msec) override
    {
        m_store->setValue(QStringLiteral("LocalReduHoldAfterBookMSec"), msec > 0 ? QString::number(msec) : QString());
    }
    void setReachable(bool reachable) override { m_host.reachable = reachable; }
    void download() override
    {
        loadMirror(*m_mirror, *m_remote->svr);
    }
    // This test program again, as the second workstation (OfflineReplayChild).
    bool startSecondWorkstation() override
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELLIX_OFFLINE_CHILD_DB"), m_file);
        env.insert(QStringLiteral("QUELLIX_OFFLINE_CHILD_URL"), m_server->baseUrl());
        m_child.setProcessEnvironment(env);
        m_child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OfflineReplayChild.*")});
        return m_child.waitForStarted();
    }
    void killSecondWorkstation() override
    {
        ::kill(pid_t(m_child.processId()), SIGKILL);
        EXPECT_TRUE(m_child.waitForFinished(30000));
    }

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<ServerProgram> m_server;
    std::unique_ptr<ServerStore> m_store;
    std::unique_ptr<CallModule> m_remote;
    std::unique_ptr<DbConnection> m_db;
    ShopCommon m_common;
    KeptUploads m_uploads;
    NoTableDownload m_tables;
    std::unique_ptr<Tdm_DAO> m_dao;
    std::unique_ptr<Tdm_AccountMgr> m_cards;
    DbLock m_lock;
    struct Host : IMirrorContext
    {
        QDateTime Now() override { return QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)); }
        void Log(const QString &, int) override {}
        bool CanRemoteCall() override
        {
            ++asked;
            return reachable.load();
        }
        std::atomic<bool> reachable{true};
        // Each turn of the replay loop asks once.
        std::atomic<int> asked{0};
    } m_host;
    std::unique_ptr<Tdm_SvrReduData> m_mirror;
    QProcess m_child;
    qint64 m_card = 0;
};

// The second workstation: run by the tests above as a process of its own.
TEST(OfflineReplayChild, ReplaysUntilKilled)
{
    const QString file = qEnvironmentVariable("QUELLIX_OFFLINE_CHILD_DB");
    const QString url = qEnvironmentVariable("QUELLIX_OFFLINE_CHILD_URL");
    if (file.isEmpty() || url.isEmpty())
        GTEST_SKIP() << "runs only as the second workstation of the offline explorer";
    replayUntilKilled(file, url);
}

// What follows the second workstation's death after the server booked its
// batch (its answer held, so never read): this workstation, running
// already, voids the bill or lets it stand; or it starts with the server out
// of reach and the cashier voids the bill at once.
struct KilledReplayCase
{
    const char *name;
    bool voided;
    bool startsOutOfReach;
};

class KilledReplay : public OfflineExplorer, public ::testing::WithParamInterface<KilledReplayCase>
{
};

// A sale of 60 with 6 points, answered offline; the second workstation
// replays it and is killed once the server booked the payment. This
// workstation takes the batch over: the server answers from what it
// booked, so nothing is booked twice. A void while the payment may have
// landed waits for it (nothing is given back in the mirror alone); once it
// is known, the void gives back exactly what stands.
TEST_P(KilledReplay, LeavesTheCardsMoneyAndPointsRight)
{
    const KilledReplayCase c = GetParam();
    OfflineBill bill{QStringLiteral("K1"), 0, 60, 6};
    sell(bill);
    ASSERT_LT(bill.consume, 0);
    ASSERT_EQ(pending(), 2);
    EXPECT_DOUBLE_EQ(serverMoney(), 300);

    holdReplayAnswers(4000);
    ASSERT_TRUE(startSecondWorkstation());
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverReplays() > 0; }, 60000));
    if (c.startsOutOfReach) {
        killSecondWorkstation();
        holdReplayAnswers(0);
        m_mirror->StartReplayMonitor(true, true);
        const int turns = m_host.asked;
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_host.asked >= turns + 2; }, 30000));
        EXPECT_FALSE(tryVoid(bill));
        EXPECT_EQ(lastRefusal, u("因为某种原因操作失败，稍后重试"));
        EXPECT_EQ(pending(), 2);
        EXPECT_DOUBLE_EQ(mirrorMoney(), 240);
        m_host.reachable = true;
    } else {
        m_host.reachable = true;
        m_mirror->StartReplayMonitor(true, true);
        killSecondWorkstation();
        holdReplayAnswers(0);
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return pending() == 0; }, 60000));
    EXPECT_EQ(serverReplays(), 2);
    EXPECT_DOUBLE_EQ(serverMoney(), 240);
    EXPECT_DOUBLE_EQ(serverPoints(), 46);
    if (c.voided) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return tryVoid(bill); }, 60000)) << lastRefusal.toStdString();
        EXPECT_DOUBLE_EQ(serverMoney(), 300);
        EXPECT_DOUBLE_EQ(serverPoints(), 40);
    } else {
        // The batch's account takes the server's balance once it completed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return mirrorMoney() == serverMoney(); }, 60000));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 60000)) << queueRows().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Outcomes, KilledReplay,
                         ::testing::Values(KilledReplayCase{"Voided", true, false}, KilledReplayCase{"Kept", false, false},
                                           KilledReplayCase{"VoidedAfterAStartOutOfReach", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

class OfflineSchedule : public OfflineExplorer, public ::testing::WithParamInterface<int>
{
};

TEST_P(OfflineSchedule, EveryBillEndsWithItsBookingsExactlyOnceOrNone)
{
    runSchedule(seedOf(GetParam(), "*OfflineExplore*OfflineSchedule*"), 300, 40);
}

INSTANTIATE_TEST_SUITE_P(OfflineExplore, OfflineSchedule, ::testing::Range(0, 2));

} // namespace
} // namespace quellix::test
