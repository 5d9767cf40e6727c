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
#include "HoldingProxy.h"
#include "RaisedText.h"
#include "SettleGraph.h"
#include "ServerRows.h"
#include "chain_accounts/AccountMgrCardBooking.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "data_access/IDaoCommon.h"
#include "data_access/IUploadQueue.h"
#include "data_access/Tdm_DAO.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "members/CardPasswordGuard.h"
#include "members/IMemberBillHeader.h"
#include "members/IMemberMessaging.h"
#include "members/IMemberProgress.h"
#include "members/IMemberRecalcQueue.h"
#include "members/IMemberSession.h"
#include "members/IMemberShopDay.h"
#include "members/TDM_Member.h"
#include "members/TDM_Model_Member.h"
#include "members/TMemberController.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/TRemoteSvrException.h"
#include "server/ChainScope.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "tests/server/ChainCaller.h"
#include "tests/testmain/ServerProgram.h"
#include "tests/testmain/TestText.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <csignal>
#include <random>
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
        // The deposit window of a workstation its parent kills
        // (DepositOffline.ChildDepositsUntilKilled): over the parent's shop
        // file and server, its card client answered by its mirror.
        if (const QString childFile = qEnvironmentVariable("QUELLIX_DEPOSIT_CHILD_DB"); !childFile.isEmpty()) {
            m_file = childFile;
            m_card = qEnvironmentVariable("QUELLIX_DEPOSIT_CHILD_CARD").toLongLong();
            m_memberId = qEnvironmentVariable("QUELLIX_DEPOSIT_CHILD_MEMBER").toLongLong();
            m_remote = std::make_unique<CallModule>(false);
            m_remote->startWith(QString(), qEnvironmentVariable("QUELLIX_DEPOSIT_CHILD_URL"));
            openShop();
            m_host.reachable = false;
            m_remote->svr->SetLocalReduStatus(qEnvironmentVariableIsSet("QUELLIX_DEPOSIT_CHILD_ONLINE") ? 0 : 1);
            return;
        }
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
        m_memberId = rows.member.toInt();
        SoapTransport::releaseForCurrentThread();
        m_store = std::make_unique<ServerStore>(data);
        onServer(QStringLiteral("UPDATE SvrCards SET Cent=40 WHERE ID=?"), {m_card});

        m_remote = std::make_unique<CallModule>(false);
        QString shopUrl = m_server->baseUrl();
        // A slow line to the server for the member-credit calls: each is
        // held on its way, as the deposit's card booking waits in the queue.
        if (m_holdCreditMSec > 0 || m_creditLineOnly) {
            m_creditLine = std::make_unique<HoldingProxy>(shopUrl);
            if (m_holdCreditMSec > 0)
                m_creditLine->hold(QStringLiteral("MemberCredit_GenerateConsumeDetail"), m_holdCreditMSec, 1000000);
            shopUrl = m_creditLine->url();
        }
        m_remote->startWith(QString(), shopUrl);
        openShop();
        download();
        ASSERT_DOUBLE_EQ(mirrorMoney(), 300);
        m_host.reachable = false;
        m_remote->svr->SetLocalReduStatus(1);
    }
    // This workstation over the shop file: its connection, its card client
    // and its mirror, answering the card client while the server is away.
    void openShop()
    {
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
        m_mirror->SetPrompts(&m_notices);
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
    }
    void closeShop()
    {
        if (m_mirror)
            m_mirror->SetPrompts(nullptr);
        if (m_remote)
            m_remote->svr->SetLocalReduCall(nullptr);
        m_mirror.reset();
        m_cards.reset();
        m_dao.reset();
        m_db.reset();
    }
    void TearDown() override
    {
        if (m_child.state() != QProcess::NotRunning)
            killSecondWorkstation();
        closeShop();
        m_remote.reset();
        m_creditLine.reset();
        if (m_server)
            m_server->stop();
        m_store.reset();
    }

    QVariant onServer(const QString &sql, const QVariantList &values = {}) { return serverScalar(*m_store, sql, values); }
    // Member M1 has a count card too, as a shop issues it: card C2 of the
    // type T2 (计次卡, 100 buys 10 uses), bought with 100, so it holds 10
    // uses; the mirror is loaded again with it.
    void makeCountCard()
    {
        const Caller admin{m_server->baseUrl()};
        ASSERT_TRUE(admin.login(QStringLiteral("shop1"), QStringLiteral("密码pw")).contains(QStringLiteral("Succeed=\"True\"")));
        const QString type = admin.addCardType({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                                {QStringLiteral("Code"), QStringLiteral("T2")},
                                                {QStringLiteral("Name"), u("计次卡")},
                                                {QStringLiteral("IsGlobal"), QStringLiteral("1")},
                                                {QStringLiteral("SaleType"), QStringLiteral("2")},
                                                {QStringLiteral("TimeMoney"), QStringLiteral("100")},
                                                {QStringLiteral("TimeRate"), QStringLiteral("10")}});
        ASSERT_GT(type.toInt(), 0) << type.toStdString();
        const QString card = admin.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                            {QStringLiteral("CardNO"), QStringLiteral("C2")},
                                            {QStringLiteral("MemberID"), QString::number(m_memberId)},
                                            {QStringLiteral("CardTypeID"), type}},
                                           QStringLiteral("100"));
        ASSERT_GT(card.toInt(), 0) << card.toStdString();
        SoapTransport::releaseForCurrentThread();
        m_countCard = card.toInt();
        ASSERT_EQ(serverUses(), 10);
        download();
        ASSERT_EQ(mirrorUses(), 10);
    }
    int serverUses() { return onServer(QStringLiteral("SELECT TimeSurplus FROM SvrCards WHERE ID=?"), {m_countCard}).toInt(); }
    int mirrorUses()
    {
        return m_db->scalar(QStringLiteral("select ifnull(intTimeSurplus,0) from su_member_Account where intID=?"),
                            {moneyAccountOf(m_countCard)})
            .toInt();
    }
    // The card is returned at another shop: the server refuses its bookings.
    void setCardReturnedOnServer() { onServer(QStringLiteral("UPDATE SvrCards SET State=2 WHERE ID=?"), {m_card}); }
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
    // How long each member-credit call is held on its way (0: not held).
    int m_holdCreditMSec = 0;
    // The line through the proxy with nothing held: the test holds its calls.
    bool m_creditLineOnly = false;
    std::unique_ptr<HoldingProxy> m_creditLine;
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
    // What the cashier and the message inbox are told.
    struct Notices : IMirrorPrompts
    {
        void ReplayNotice(const QString &text) override { told << text; }
        bool AskYesNo(const QString &) override { return false; }
        void ShowInfo(const QString &) override {}
        void ShowFullSyncDialog() override {}
        QStringList told;
    } m_notices;
    std::unique_ptr<Tdm_SvrReduData> m_mirror;
    QProcess m_child;
    qint64 m_card = 0;
    qint64 m_memberId = 0;
    qint64 m_countCard = 0;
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

class OfflineVoid : public OfflineExplorer
{
protected:
    // The server's detail the replay booked for the bill's call of that kind.
    int replayedDetail(const OfflineBill &b, int action)
    {
        return m_db->scalar(QStringLiteral("select ifnull(intDetailID,0) from su_LocalReduCallRecords where vhrBillCode=?"
                                           " and intAction=? and dtmCompleteTime is not null"),
                            {b.code, action})
            .toInt();
    }
    // A cancel of a card payment naming only its detail id, as an earlier
    // version's void sends it: what the server said ('' when it took it).
    QString cancelByIdAlone(int detail)
    {
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("Data"),
                                    QStringLiteral("<?xml version='1.0' encoding='GB2312'?><Data><PayItems><PayItem Mode=\"1\""
                                                   " PayMode=\"2\" DetailID=\"%1\"/></PayItems></Data>")
                                        .arg(detail));
        try {
            m_remote->svr->CommonRemoteCallSync(QStringLiteral("Card_BatchPayCancel"), params, true);
        } catch (const Exception &e) {
            return e.message();
        }
        return {};
    }
    void replayAll()
    {
        m_host.reachable = true;
        m_mirror->StartReplayMonitor(true, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pending() == 0; }, 60000)) << queueRows().toStdString();
    }
};

// Two sales answered offline and replayed, each booked under its queued
// call's key. Their bookings are refused to a cancel that names a detail
// alone; the cashier's void of one names its calls' keys and takes back
// exactly its own booking and points, the other sale standing. A call an
// earlier version queued has no key: its booking still goes back by its
// id, from this shop.
TEST_F(OfflineVoid, AReplayedSaleIsVoidedUnderItsCallsKeysAndNeverByItsIdAlone)
{
    OfflineBill first{QStringLiteral("V1"), 0, 60, 6}, second{QStringLiteral("V2"), 0, 30, 3};
    sell(first);
    sell(second);
    replayAll();
    ASSERT_DOUBLE_EQ(serverMoney(), 210);
    ASSERT_DOUBLE_EQ(serverPoints(), 49);
    const int booked = replayedDetail(first, 1);
    ASSERT_GT(booked, 0);
    EXPECT_FALSE(m_db->scalar(QStringLiteral("select ifnull(vhrBookingKey,'') from su_LocalReduCallRecords where"
                                             " intDetailID=? and intAction=1"),
                              {booked})
                     .toString()
                     .isEmpty());

    EXPECT_EQ(cancelByIdAlone(booked), u("账户明细不是本单的记账，不能撤销"));
    EXPECT_DOUBLE_EQ(serverMoney(), 210);

    ASSERT_TRUE(tryVoid(first)) << lastRefusal.toStdString();
    EXPECT_DOUBLE_EQ(serverMoney(), 270);
    EXPECT_DOUBLE_EQ(serverPoints(), 43);
    // Voided again (its answer lost, say): nothing more goes back.
    OfflineBill again = first;
    again.consume = -m_db->scalar(QStringLiteral("select intID from su_LocalReduCallRecords where vhrBillCode=? and intAction=1"),
                                  {first.code})
                         .toInt();
    EXPECT_FALSE(tryVoid(again));
    EXPECT_DOUBLE_EQ(serverMoney(), 270);

    // A sale whose calls an earlier version queued, without keys.
    m_host.reachable = false;
    m_remote->svr->SetLocalReduStatus(1);
    OfflineBill earlier{QStringLiteral("V3"), 0, 20, 2};
    sell(earlier);
    m_db->exec(QStringLiteral("update su_LocalReduCallRecords set vhrBookingKey=null where vhrBillCode=?"), {earlier.code});
    replayAll();
    ASSERT_DOUBLE_EQ(serverMoney(), 250);
    ASSERT_TRUE(tryVoid(earlier)) << lastRefusal.toStdString();
    EXPECT_DOUBLE_EQ(serverMoney(), 270);
    EXPECT_DOUBLE_EQ(serverPoints(), 43);
}

class OfflineSchedule : public OfflineExplorer, public ::testing::WithParamInterface<int>
{
};

TEST_P(OfflineSchedule, EveryBillEndsWithItsBookingsExactlyOnceOrNone)
{
    runSchedule(seedOf(GetParam(), "*OfflineExplore*OfflineSchedule*"), 300, 40);
}

INSTANTIATE_TEST_SUITE_P(OfflineExplore, OfflineSchedule, ::testing::Range(0, 2));

// The deposit window's side of the program over the shop file: the member
// data layer with the card client, whose card calls this workstation's
// mirror answers while the member's credit goes to the server.
class DepositOffline : public OfflineExplorer
{
protected:
    struct Host : IMemberSession, IMemberProgress, IMemberShopDay, IMemberBillHeader, IMemberMessaging, IMemberRecalcQueue
    {
        int ShopID() override { return 12; }
        QString UserName() override { return QStringLiteral("收银员"); }
        QDateTime Now() override { return settleNow(); }
        int CodeLength(const QString &) override { return 4; }
        QString RunParam(const QString &) override { return QString(); }
        void SetRunParam(const QString &, const QString &) override {}
        bool HasRight(const QString &) override { return true; }
        void Log(const QString &) override {}
        void WaitShow(const QString &) override {}
        void WaitText(const QString &) override {}
        void WaitClose() override {}
        void ShowMessage(const QString &text, const QString &) override { shown << text; }
        QDate BusinessDate() override { return settleNow().date(); }
        QDate BusinessDateOf(const QDateTime &moment) override { return moment.date(); }
        QString RunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
        int UserID() override { return 7; }
        int StationID() override { return 3; }
        QString ShopName() override { return QStringLiteral("丽人坊"); }
        QString ShopTel() override { return QString(); }
        QString ShopAddress() override { return QString(); }
        QString PayModeName(int) override { return QString(); }
        bool SendSMS(const QStringList &, const QString &, bool, QString &, double &) override { return false; }
        void AddNotifySMSCount(int, int) override {}
        void PostWeixinMessage(int, int, const QString &) override {}
        void QueueBackCalc(int, const QDate &) override {}
        void AddBackCalcTask(int, int, const QDateTime &, const QDateTime &) override {}
        QStringList shown;
    };

    void SetUp() override
    {
        OfflineExplorer::SetUp();
        if (HasFatalFailure())
            return;
        m_guard = std::make_unique<CardPasswordGuard>(*m_db, [] { return settleNow(); }, [](const QString &) {});
        m_member = std::make_unique<TDM_Member>(*m_remote->svr, m_memberHost, m_memberHost, *m_guard);
        m_booking = std::make_unique<AccountMgrCardBooking>(*m_cards);
        m_profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*m_db);
        m_model = std::make_unique<TDM_Model_Member>(*m_db, *m_profile);
        TMemberController::Services services;
        services.day = &m_memberHost;
        services.shop = &m_memberHost;
        services.messages = &m_memberHost;
        services.recalc = &m_memberHost;
        m_controller = std::make_unique<TMemberController>(*m_member, *m_model, *m_booking, services);
        TDM_Member::LocalData local;
        local.db = m_db.get();
        local.dao = m_dao.get();
        local.uploads = &m_uploads;
        local.booking = m_booking.get();
        local.settings = m_profile.get();
        local.day = &m_memberHost;
        local.recalc = &m_memberHost;
        local.points = m_controller.get();
        local.billHeader = &m_memberHost;
        m_member->SetLocalData(local);
    }
    void TearDown() override
    {
        m_controller.reset();
        m_model.reset();
        m_profile.reset();
        m_booking.reset();
        m_member.reset();
        m_guard.reset();
        OfflineExplorer::TearDown();
    }
    // The operator opens member M1's credit account on the server.
    void openMemberCredit()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QUELLIX_SERVER),
                {QStringLiteral("--data"), m_dir.path() + QStringLiteral("/server"), QStringLiteral("--member-credit"),
                 QStringLiteral("shop1:M1=1000")});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }
    double serverCredit()
    {
        return onServer(QStringLiteral("SELECT AccountSurplus FROM SvrCreditAccounts WHERE MemberID=?"), {m_memberId})
            .toDouble();
    }
    double mirrorPoints()
    {
        return m_db->scalar(QStringLiteral("select decMoneySurplus from su_member_Account where intID=?"), {pointsAccountOf(m_card)})
            .toDouble();
    }
    TDM_Member::DepositCard depositCard()
    {
        TDM_Member::DepositCard card;
        card.ID = int(m_card);
        card.MemberID = int(m_memberId);
        card.CardNO = QStringLiteral("C1");
        card.CardTypeName = u("储值卡");
        card.MemberName = u("赵六");
        card.SaleType = 1;
        card.JF = 40;
        return card;
    }

    Host m_memberHost;
    std::unique_ptr<CardPasswordGuard> m_guard;
    std::unique_ptr<TDM_Member> m_member;
    std::unique_ptr<AccountMgrCardBooking> m_booking;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> m_profile;
    std::unique_ptr<TDM_Model_Member> m_model;
    std::unique_ptr<TMemberController> m_controller;
};

// Whole days: two dozen drawn steps of sales, voids, downloads, outages,
// deposits taken offline and their voids, the card returned at another shop
// for a while (so the server refuses its deposits and payments), and the
// other workstation replaying the same queue while this one does, killed
// at a drawn moment, some of its answers held. After the day the queue
// drains and every bill and deposit is looked at: what stands on the server
// is what stands in the shop, each booking once.
class OfflineDay : public DepositOffline, public ::testing::WithParamInterface<int>
{
protected:
    struct Deposit
    {
        int billId = 0;
        double money = 0, credit = 0, points = 0;
        bool voided = false;
    };
    // A sale paid by uses of the count card.
    struct CountUse
    {
        OfflineBill bill;
        int times = 0;
    };

    void SetUp() override
    {
        DepositOffline::SetUp();
        if (HasFatalFailure())
            return;
        openMemberCredit();
        makeCountCard();
    }

    // A sale of `times` uses of the count card while the mirror answers, with
    // its bill and pay line as the cashier writes them; false when it was
    // refused. A card short of uses is refused, never capped to what is left.
    bool useCountCard(CountUse &use)
    {
        double subFund = 0;
        try {
            use.bill.consume = m_cards->CardAccountConsume(int(m_countCard), use.times, 0, use.bill.code, false, subFund);
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(u("次数不足"))) << e.message().toStdString();
            EXPECT_LT(mirrorUses(), use.times);
            EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where vhrBillCode=?"), {use.bill.code})
                          .toInt(),
                      0);
            return false;
        }
        EXPECT_LT(use.bill.consume, 0);
        EXPECT_EQ(m_db->scalar(QStringLiteral("select decTime from su_LocalReduCallRecords where intID=?"), {-use.bill.consume})
                      .toInt(),
                  use.times);
        m_db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, intIsAccount, vhrAccountMan, dtmAccountTime)"
                                  " values (?, ?, 1, 'x', '2026-12-14 10:00:00')"),
                   {use.bill.code, QStringLiteral("{%1}").arg(use.bill.code)});
        use.bill.id = int(m_db->lastInsertId());
        // The count card's line: its uses, no money.
        m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intCardID,"
                                  " intCardDetailID, intPayTime) values (1, ?, 4, 0, ?, ?, ?)"),
                   {use.bill.id, m_countCard, use.bill.consume, use.times});
        return true;
    }

    // The day's bills and deposits as they ended, shown beside a failure.
    QString dayRows(const std::vector<OfflineBill> &bills, const std::vector<Deposit> &deposits)
    {
        QStringList rows;
        for (const OfflineBill &b : bills)
            rows << QStringLiteral("sale %1: %2 money, %3 points, %4%5").arg(b.code).arg(b.money).arg(b.points)
                        .arg(settled(b) ? QStringLiteral("settled") : QStringLiteral("unsettled"))
                        .arg(b.voiding ? QStringLiteral(", voided") : QString());
        for (const Deposit &d : deposits)
            rows << QStringLiteral("deposit %1: %2 money, %3 credit, %4 points, %5%6").arg(d.billId).arg(d.money).arg(d.credit)
                        .arg(d.points).arg(depositStands(d) ? QStringLiteral("standing") : QStringLiteral("gone"))
                        .arg(d.voided ? QStringLiteral(", voided") : QString());
        return rows.join(QLatin1Char('\n')) + QLatin1Char('\n') + queueRows();
    }

    // A deposit of `money` at the deposit window while the mirror answers,
    // part of it on the member's credit (booked by the server at once) and
    // with points presented; false when it was not taken.
    bool depositOffline(double money, double credit, double points, Deposit &d)
    {
        const QString payModes = credit > 0 ? QStringLiteral("PayMoney=%1;PayMode_1=%2;PayMode_10=%3")
                                                  .arg(money)
                                                  .arg(money - credit)
                                                  .arg(credit)
                                            : QString();
        QString message;
        try {
            if (!m_member->SaveMoneySettle(depositCard(), 0, money, money, credit > 0 ? 10000 : 1, points, 0, nullptr, payModes,
                                           d.billId, message))
                return false;
        } catch (const std::exception &) {
            return false;
        }
        d.money = money;
        d.credit = credit;
        d.points = points;
        return true;
    }
    bool depositStands(const Deposit &d)
    {
        return m_db->scalar(QStringLiteral("select count(*) from SaveMoneyBill where intID=?"), {d.billId}).toInt() > 0;
    }
    // One try of the deposit window's void; a deposit not yet replayed is refused.
    void tryDepositVoid(Deposit &d)
    {
        try {
            m_dao->RevokeDepositBill(d.billId, [&](const QList<int> &details) { m_cards->CancelDepositDetails(d.billId, details); });
            d.voided = true;
        } catch (const Exception &) {
            // Tried again later by the cashier, or never: both end right.
        }
    }
    void setCardReturned(bool returned)
    {
        onServer(QStringLiteral("UPDATE SvrCards SET State=? WHERE ID=?"), {returned ? 2 : 0, m_card});
    }

    void runDay(quint32 seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        std::vector<OfflineBill> bills;
        std::vector<Deposit> deposits;
        std::vector<CountUse> uses;
        double spent = 0;
        int usesSpent = 0, shortRefused = 0;
        bool reachable = between(0, 1) == 1;
        setReachable(reachable);
        m_mirror->StartReplayMonitor(true, true);
        for (int step = 0; step < 24; ++step) {
            switch (between(0, 13)) {
            case 11: { // uses of the count card, sometimes more than it holds
                CountUse u{OfflineBill{QStringLiteral("U%1").arg(uses.size() + 1), 0, 0, 0}, between(1, 4)};
                if (useCountCard(u))
                    uses.push_back(u);
                else
                    ++shortRefused;
                break;
            }
            case 12: { // a void of a settled count-card sale, tried once
                std::vector<CountUse *> standing;
                for (CountUse &u : uses)
                    if (!u.bill.voiding && settled(u.bill))
                        standing.push_back(&u);
                if (!standing.empty())
                    tryVoid(standing[size_t(between(0, int(standing.size()) - 1))]->bill);
                break;
            }
            case 13: { // uses spent at another shop, so queued uses may be refused
                const int n = std::min(serverUses(), between(1, 4));
                if (n > 0) {
                    onServer(QStringLiteral("UPDATE SvrCards SET TimeSurplus=TimeSurplus-? WHERE ID=?"), {n, m_countCard});
                    usesSpent += n;
                }
                break;
            }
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
            case 4:
            case 5: { // the other workstation replays too, and is killed
                if (between(0, 1) == 1) {
                    // Another shop spends so much that queued payments are refused.
                    const double spend = std::floor(serverMoney() * between(3, 10) / 10.0 / 10.0) * 10.0;
                    if (spend > 0) {
                        spendElsewhere(spend);
                        spent += spend;
                    }
                }
                if (between(0, 1) == 1)
                    holdReplayAnswers(between(100, 1500));
                ASSERT_TRUE(startSecondWorkstation());
                if (between(0, 1) == 1) {
                    reachable = true;
                    setReachable(true);
                }
                QTest::qWait(between(100, 2000));
                killSecondWorkstation();
                holdReplayAnswers(0);
                break;
            }
            case 6:
                reachable = !reachable;
                setReachable(reachable);
                break;
            case 7:
            case 8: { // a deposit taken offline
                Deposit d;
                const double money = double(between(1, 5) * 10);
                if (depositOffline(money, between(0, 1) == 1 ? money / 2 : 0, double(between(0, 5)), d))
                    deposits.push_back(d);
                break;
            }
            case 9: // the card is returned at another shop for a while
                setCardReturned(between(0, 1) == 1);
                break;
            default: { // a deposit voided, tried once
                if (!deposits.empty())
                    tryDepositVoid(deposits[size_t(between(0, int(deposits.size()) - 1))]);
                break;
            }
            }
        }
        // The server stays in reach: the queue drains and the voids end.
        setReachable(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pending() == 0; }, 120000)) << queueRows().toStdString();
        setCardReturned(false);
        // Refused sales whose calls landed elsewhere wait for their take-back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 120000)) << queueRows().toStdString();
        for (OfflineBill &b : bills)
            if (b.voiding && settled(b))
                ASSERT_TRUE(QTest::qWaitFor([&] { return tryVoid(b); }, 60000))
                    << b.code.toStdString() << ": " << lastRefusal.toStdString() << "\n" << queueRows().toStdString();
        for (CountUse &u : uses)
            if (u.bill.voiding && settled(u.bill))
                ASSERT_TRUE(QTest::qWaitFor([&] { return tryVoid(u.bill); }, 60000))
                    << u.bill.code.toStdString() << ": " << lastRefusal.toStdString() << "\n" << queueRows().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 120000)) << queueRows().toStdString();

        // What the day drew, printed beside its seed.
        int countSalesStanding = 0;
        for (const CountUse &use : uses)
            countSalesStanding += !use.bill.voiding && settled(use.bill) ? 1 : 0;
        int depositsStanding = 0, depositsVoided = 0;
        for (const Deposit &d : deposits) {
            depositsStanding += depositStands(d) ? 1 : 0;
            depositsVoided += d.voided ? 1 : 0;
        }
        std::printf("offline day %u: %d sales, %d count-card sales (%d standing, %d short refused), %d deposits (%d standing,"
                    " %d voided, %d refused)\n",
                    seed, int(bills.size()), int(uses.size()), countSalesStanding, shortRefused, int(deposits.size()),
                    depositsStanding, depositsVoided, int(deposits.size()) - depositsStanding - depositsVoided);
        std::fflush(stdout);

        // Each count-card sale that stands took its uses once; a refused one
        // keeps no pay line.
        int usesLeft = 10 - usesSpent;
        for (const CountUse &u : uses) {
            if (!u.bill.voiding && settled(u.bill))
                usesLeft -= u.times;
            else if (!u.bill.voiding)
                EXPECT_EQ(payLines(u.bill), 0) << u.bill.code.toStdString() << "\n" << queueRows().toStdString();
        }
        EXPECT_EQ(serverUses(), usesLeft);
        download();
        EXPECT_EQ(mirrorUses(), usesLeft);

        double money = 300 - spent, points = 40;
        for (const OfflineBill &b : bills) {
            if (!b.voiding && settled(b)) {
                money -= b.money;
                // Points the server refused on their own (the card returned
                // between the payment's replay and theirs) are not given, and
                // the sale's line no longer names them.
                if (m_db->scalar(QStringLiteral("select count(*) from Sale_BillPayDetails where intBillID=? and"
                                                " ifnull(intType,1)=1 and ifnull(intAddCentDetailID,0)<>0"),
                                 {b.id})
                        .toInt()
                    > 0)
                    points += b.points;
            } else if (!b.voiding) {
                EXPECT_EQ(payLines(b), 0) << b.code.toStdString() << "\n" << queueRows().toStdString();
            }
        }
        // A deposit that stands keeps its money and credit part; a voided one
        // gives both back but keeps the points presented with it; a refused
        // one is undone whole. Presented points the server refused on their
        // own (the card returned between the deposit's replay and theirs)
        // are not given: they count where the shop's link names a call the
        // server booked.
        double credit = 0;
        for (const Deposit &d : deposits) {
            const bool landed = m_db->scalar(QStringLiteral("select count(*) from Card_AccountOperateResultDetails l join"
                                                            " su_LocalReduCallRecords r on r.intID=-l.intDetailID where"
                                                            " l.intBillID=? and l.intType=3 and r.dtmCompleteTime is not null"
                                                            " and ifnull(r.intTakeBack,0)=0"),
                                             {d.billId})
                                    .toInt()
                                > 0;
            if (!depositStands(d) && !d.voided)
                EXPECT_FALSE(landed) << "deposit " << d.billId;
            else if (landed)
                points += d.points;
        }
        for (const Deposit &d : deposits) {
            if (depositStands(d)) {
                money += d.money;
                credit -= d.credit;
            } else
                EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from Sale_BillPayDetails where intBillID=? and intType=2"),
                                       {d.billId})
                              .toInt(),
                          0);
        }
        EXPECT_DOUBLE_EQ(serverMoney(), money) << "spent elsewhere " << spent << "\n" << dayRows(bills, deposits).toStdString();
        EXPECT_DOUBLE_EQ(serverPoints(), points) << dayRows(bills, deposits).toStdString();
        EXPECT_DOUBLE_EQ(serverCredit(), credit);
        EXPECT_EQ(queueLeft(), 0);
    }
};

TEST_P(OfflineDay, EveryBillAndDepositEndsWithItsBookingsExactlyOnceOrNone)
{
    runDay(seedOf(GetParam(), "*OfflineExplore*OfflineDay*"));
}

INSTANTIATE_TEST_SUITE_P(OfflineExplore, OfflineDay, ::testing::Range(0, 2));

// Days whose seeds once found a fault, kept as they were drawn.
class OfflineKeptDay : public OfflineDay
{
};

TEST_P(OfflineKeptDay, EveryBillAndDepositEndsWithItsBookingsExactlyOnceOrNone)
{
    std::printf("offline day of kept seed %d\n", GetParam());
    std::fflush(stdout);
    runDay(quint32(GetParam()));
}

// A deposit's presented points, then a sale's points, refused on their own
// while the deposit or the sale stood (the card returned at another shop in
// between); a deposit paid part in cash, part on credit, voided after its
// replay (each of its lines names the replayed detail).
INSTANTIATE_TEST_SUITE_P(Seeds, OfflineKeptDay, ::testing::Values(4000, 108379119, 776816621, 665681647));

// Days whose seeds once found a fault with each member-credit call held
// 300 ms on its way to the server, kept as they were drawn: a deposit paid
// part on credit, whose card booking the mirror queued, refused by the
// replay while its credit call was on its way.
class OfflineCreditHeldDay : public OfflineDay
{
protected:
    OfflineCreditHeldDay() { m_holdCreditMSec = 300; }
};

TEST_P(OfflineCreditHeldDay, EveryBillAndDepositEndsWithItsBookingsExactlyOnceOrNone)
{
    std::printf("offline day of kept seed %d, credit calls held\n", GetParam());
    std::fflush(stdout);
    runDay(quint32(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Seeds, OfflineCreditHeldDay, ::testing::Values(653819381, 549551766, 770599852));

// Schedules whose seeds once found a fault, kept as they were drawn.
class OfflineKeptSchedule : public OfflineExplorer, public ::testing::WithParamInterface<quint32>
{
};

TEST_P(OfflineKeptSchedule, EveryBillEndsWithItsBookingsExactlyOnceOrNone)
{
    std::printf("offline schedule of kept seed %u\n", GetParam());
    std::fflush(stdout);
    runSchedule(GetParam(), 300, 40);
}

// A refused payment while the other workstation's replay carried the bill's
// points; the same with a kill of that workstation; the same where this
// workstation had booked the points before the other got the refusal.
INSTANTIATE_TEST_SUITE_P(Seeds, OfflineKeptSchedule, ::testing::Values(346530310u, 1970487235u, 2201737639u));

// A sale of 60 with 6 points, answered offline; another shop spends the
// card down to 20, so the server refuses the payment. The other
// workstation sends the payment and this one the points at the same time:
// the refusal finds the points on their way. They are taken back once they
// land, and only then is the bill unsettled and offered again; settled
// again, it books its points once.
TEST_F(OfflineExplorer, ARefusalWhileAnotherWorkstationReplaysTakesBackWhatThatOneCarries)
{
    OfflineBill bill{QStringLiteral("T1"), 0, 60, 6};
    sell(bill);
    ASSERT_EQ(pending(), 2);
    spendElsewhere(280);
    // Each answer comes long after the server decided, so both calls are on
    // their way together.
    holdReplayAnswers(3000);
    ASSERT_TRUE(startSecondWorkstation());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lockedRows() == 1; }, 60000)) << queueRows().toStdString();
    m_host.reachable = true;
    m_mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lockedRows() == 2; }, 60000)) << queueRows().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0 && !settled(bill); }, 120000)) << queueRows().toStdString();
    holdReplayAnswers(0);
    EXPECT_EQ(serverReplays(), 1);
    EXPECT_DOUBLE_EQ(serverMoney(), 20);
    EXPECT_DOUBLE_EQ(serverPoints(), 40);
    EXPECT_EQ(payLines(bill), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mirrorMoney() == 20; }, 60000));

    // The money comes back at the other shop and the bill is settled again.
    spendElsewhere(-280);
    download();
    double subFund = 0;
    const int consume = m_cards->CardAccountConsume(int(m_card), 0, 60, bill.code, false, subFund);
    const int earned = m_mirror->CardCent_GenerateAddCentDetail(int(m_card), 6, bill.code);
    m_db->exec(QStringLiteral("update Sale_Bill set intIsAccount=1 where intID=?"), {bill.id});
    m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intCardID,"
                              " intCardDetailID, intAddCentDetailID) values (1, ?, 2, 60, ?, ?, ?)"),
               {bill.id, m_card, consume, earned});
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 60000)) << queueRows().toStdString();
    EXPECT_DOUBLE_EQ(serverMoney(), 240);
    EXPECT_DOUBLE_EQ(serverPoints(), 46);
}

// A deposit of 50 taken offline; the card is returned at another shop
// before the replay, so the server refuses the deposit. Its bill and every
// pay line go, and the cashier and the message inbox are told.
TEST_F(OfflineExplorer, ARefusedOfflineDepositIsUndoneWholeAndTold)
{
    const QString code = QStringLiteral("000031");
    const QString reply = m_remote->svr->Member_AccountSufficient(0, int(m_card), 50, 50, code, QStringLiteral("x"),
                                                                  QStringLiteral("{d31}"));
    const int detail = Tvx_XMLTools::GetNodeByPath(Tvx_XMLTools::ParseXml(reply), QStringLiteral("/Rows/ADID"), false)
                           .attribute(QStringLiteral("Value"))
                           .toInt();
    ASSERT_LT(detail, 0) << reply.toStdString();
    ASSERT_DOUBLE_EQ(mirrorMoney(), 350);
    m_db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode, uGUID, intMemberCardID, vhrMemberCardNO, decFUNDMoney,"
                              " decAccountMoney, intSaleType) values (?, '{d31}', ?, 'c1', 50, 50, 1)"),
               {code, m_card});
    const int billId = int(m_db->lastInsertId());
    // Paid in cash and by bank card: two lines, each carrying the deposit.
    ASSERT_GT(m_dao->AddFundPayDetails(billId, 10000, 50, detail, 0,
                                       QStringLiteral("PayMode=50;PayMode_1=30;PayMode_6=20"), 0),
              0);
    ASSERT_EQ(m_db->scalar(QStringLiteral("select count(*) from Sale_BillPayDetails where intBillID=? and intType=2"),
                           {billId})
                  .toInt(),
              2);
    onServer(QStringLiteral("UPDATE SvrCards SET State=2 WHERE ID=?"), {m_card});

    m_host.reachable = true;
    m_mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0 && !m_notices.told.isEmpty(); }, 60000))
        << queueRows().toStdString();
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from SaveMoneyBill where intID=?"), {billId}).toInt(), 0);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from Sale_BillPayDetails where intBillID=? and intType=2"),
                           {billId})
                  .toInt(),
              0);
    EXPECT_EQ(m_notices.told,
              QStringList{u("单号[000031]的存款，在服务器上进行存款时失败，原存款单已撤销，卡号[c1]，请重新操作存款")});
    EXPECT_DOUBLE_EQ(serverMoney(), 300);
    EXPECT_EQ(serverReplays(), 0);
}

// A deposit of 50 on the money card, online; the void's answer is lost (its
// call landed), so the cashier voids again: the card gives the 50 back once
// and the bill goes.
TEST_F(OfflineExplorer, AMoneyCardDepositIsVoidedOnceThoughTheFirstAnswerWasLost)
{
    m_remote->svr->SetLocalReduStatus(0);
    const QString code = QStringLiteral("000032");
    const QString reply = m_remote->svr->Member_AccountSufficient(0, int(m_card), 50, 50, code, QStringLiteral("x"),
                                                                  QStringLiteral("{d32}"));
    const int detail = Tvx_XMLTools::GetNodeByPath(Tvx_XMLTools::ParseXml(reply), QStringLiteral("/Rows/ADID"), false)
                           .attribute(QStringLiteral("Value"))
                           .toInt();
    ASSERT_GT(detail, 0) << reply.toStdString();
    ASSERT_DOUBLE_EQ(serverMoney(), 350);
    m_db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode, uGUID, intMemberCardID, vhrMemberCardNO, decFUNDMoney,"
                              " decAccountMoney, intSaleType) values (?, '{d32}', ?, 'c1', 50, 50, 1)"),
               {code, m_card});
    const int billId = int(m_db->lastInsertId());
    ASSERT_GT(m_dao->AddFundPayDetails(billId, 1, 50, detail, 0, QString(), 0), 0);

    // The first void's cancel reached the server; its answer never came back.
    QList<int> sent;
    EXPECT_THROW(m_dao->RevokeDepositBill(billId,
                                          [&](const QList<int> &details) {
                                              sent = details;
                                              m_cards->CancelDepositDetails(billId, details);
                                              throw Exception(u("服务端调用出错"));
                                          }),
                 Exception);
    EXPECT_EQ(sent, QList<int>{detail});
    EXPECT_DOUBLE_EQ(serverMoney(), 300);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from SaveMoneyBill where intID=?"), {billId}).toInt(), 1);

    m_dao->RevokeDepositBill(billId, [&](const QList<int> &details) { m_cards->CancelDepositDetails(billId, details); });
    EXPECT_DOUBLE_EQ(serverMoney(), 300);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from SaveMoneyBill where intID=?"), {billId}).toInt(), 0);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from SaveMoneyBill_Backout where vhrCode=?"), {code}).toInt(), 1);
}

// The other workstation replays a sale of 60 and the server booked it, its
// answer still held; a full download meanwhile shows the card's 240, never
// the 180 of the payment counted twice.
TEST_F(OfflineExplorer, AFullDownloadDuringAReplayNeverShowsTheMirrorBelowTheServer)
{
    OfflineBill bill{QStringLiteral("D1"), 0, 60, 6};
    sell(bill);
    ASSERT_DOUBLE_EQ(mirrorMoney(), 240);
    holdReplayAnswers(4000);
    ASSERT_TRUE(startSecondWorkstation());
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverReplays() > 0; }, 60000));
    ASSERT_EQ(lockedRows(), 1);
    ASSERT_DOUBLE_EQ(serverMoney(), 240);
    download();
    EXPECT_DOUBLE_EQ(mirrorMoney(), 240);
    holdReplayAnswers(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 60000)) << queueRows().toStdString();
    killSecondWorkstation();
    download();
    EXPECT_DOUBLE_EQ(mirrorMoney(), 240);
}

// The cashier's sale `code` of 60 on the card and 10 in cash, settled on
// the mirror through the cashier's own settlement: the card's payment and
// the points each pay line earned, three calls queued.
class CashierOffline : public OfflineExplorer
{
protected:
    void SetUp() override
    {
        OfflineExplorer::SetUp();
        if (HasFatalFailure())
            return;
        // The cashier works on this thread's connection to the shop file, the
        // one the mirror's answers on this thread write through.
        m_graph = std::make_unique<SettleGraph>(DbConnection::forCurrentThread(DbSettings{m_file, 5000}), *m_remote->svr);
    }
    void TearDown() override
    {
        m_graph.reset();
        OfflineExplorer::TearDown();
    }
    SaleSettlement::BillRef settleOnMirror(const QString &code)
    {
        m_db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, dtmCreateTime, dtmFillDate, intIsAccount,"
                                  " intBackOut, intBuyerType, intCardID) values (?, ?, ?, ?, 0, 0, 3, ?)"),
                   {code, QStringLiteral("{G-%1}").arg(code), settleNow(), settleNow(), m_card});
        const int billId = int(m_db->lastInsertId());
        m_db->exec(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemCode, vhrItemName,"
                                  " decAmount, decDiscountTotal) values (?, 1, 11, 'I11', ?, 1, 70)"),
                   {billId, u("洗发")});
        const SaleSettlement::BillRef bill{billId, code, QStringLiteral("{G-%1}").arg(code), settleNow().date(), false};
        m_graph->mixedPayment(int(m_card), 60, 10);
        EXPECT_TRUE(m_graph->settlement->SettleCore(bill, m_graph->apply())) << m_graph->logged.join('|').toStdString();
        EXPECT_EQ(pending(), 3) << queueRows().toStdString();
        return bill;
    }
    // The other workstation replays the sale with each answer held, and the
    // cashier voids the bill once the server booked the payment, whose
    // answer comes while the void waits for it: the void gives the payment
    // back on the server, but the points are on their way by then and
    // cannot be taken back yet. What the void said.
    QString voidDuringAReplay(const SaleSettlement::BillRef &bill)
    {
        // The void waits up to four seconds for a call on its way, as a shop's does.
        Tdm_SvrReduData::ReplayTimings timings;
        timings.startDelayMSec = 0;
        timings.cancelLockWaitMSec = 1000;
        m_mirror->SetReplayTimings(timings);
        holdReplayAnswers(1500);
        EXPECT_TRUE(startSecondWorkstation());
        EXPECT_TRUE(QTest::qWaitFor([&] { return serverReplays() == 1; }, 60000)) << queueRows().toStdString();
        EXPECT_DOUBLE_EQ(serverMoney(), 240);
        return raisedText([&] { m_graph->settlement->VoidBill(bill, m_graph->apply()); });
    }
    int heldBills() { return m_db->scalar(QStringLiteral("select count(*) from su_LocalReduHeldBills")).toInt(); }

    std::unique_ptr<SettleGraph> m_graph;
};

// The cashier reads that the server gave back one booking, and once the
// replay ends the void finishes by the repair the program runs after a
// replayed batch, with no second press.
TEST_F(CashierOffline, AVoidDuringAReplaySaysWhatTheServerGaveBackAndFinishesAfterIt)
{
    const SaleSettlement::BillRef bill = settleOnMirror(QStringLiteral("V1"));
    const QString said = voidDuringAReplay(bill);
    EXPECT_TRUE(said.contains(u("服务器上已退回本单的 1 笔会员卡记账"))) << said.toStdString();
    EXPECT_DOUBLE_EQ(serverMoney(), 300);
    EXPECT_FALSE(m_graph->sale->IsBillBackOut(bill.billId));

    holdReplayAnswers(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 60000)) << queueRows().toStdString();
    const QStringList repaired = m_graph->settlement->RepairInterrupted();
    EXPECT_TRUE(m_graph->sale->IsBillBackOut(bill.billId)) << repaired.join('|').toStdString();
    EXPECT_DOUBLE_EQ(serverMoney(), 300);
    EXPECT_DOUBLE_EQ(serverPoints(), 40);
    killSecondWorkstation();
}

// The same void, finished after the replay by this program that is running
// all along: nothing was interrupted, so it is told as a void that is done.
TEST_F(CashierOffline, AVoidFinishedAfterAReplayIsToldAsDone)
{
    const SaleSettlement::BillRef bill = settleOnMirror(QStringLiteral("V2"));
    voidDuringAReplay(bill);
    holdReplayAnswers(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 60000)) << queueRows().toStdString();
    const QStringList repaired = m_graph->settlement->RepairInterrupted();
    EXPECT_TRUE(m_graph->sale->IsBillBackOut(bill.billId));
    EXPECT_EQ(repaired, QStringList{u("账单【V2】单据作废成功！")});
    killSecondWorkstation();
}

// The cashier's sale, and another shop spends the card down to 20, so the
// server refuses the payment; the other workstation gets the refusal while
// this one sends the card line's points, so the bill is held settled until
// they land and are taken back. The cashier voids it meanwhile: the void
// succeeds, gives back nothing the replay takes back or that never reached
// the server, and the bill is not offered for settling again.
TEST_F(CashierOffline, AHeldRefusedSaleIsVoidedTakingBackOnlyWhatItsRunBooked)
{
    const SaleSettlement::BillRef bill = settleOnMirror(QStringLiteral("H1"));
    spendElsewhere(280);
    holdReplayAnswers(3000);
    ASSERT_TRUE(startSecondWorkstation());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lockedRows() == 1; }, 60000)) << queueRows().toStdString();
    m_host.reachable = true;
    m_mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldBills() == 1; }, 60000)) << queueRows().toStdString();

    const QString said = raisedText([&] { m_graph->settlement->VoidBill(bill, m_graph->apply()); });
    EXPECT_EQ(said, QStringLiteral("<nothing raised>"));
    EXPECT_TRUE(m_graph->sale->IsBillBackOut(bill.billId));

    holdReplayAnswers(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 60000)) << queueRows().toStdString();
    EXPECT_DOUBLE_EQ(serverMoney(), 20);
    EXPECT_DOUBLE_EQ(serverPoints(), 40);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select ifnull(intIsAccount,0) from Sale_Bill where intID=?"), {bill.billId}).toInt(),
              1);
    EXPECT_FALSE(m_notices.told.join('|').contains(QStringLiteral("H1"))) << m_notices.told.join('|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mirrorMoney() == 20; }, 60000));
    killSecondWorkstation();
}

// A deposit of 50 taken at the deposit window while the mirror answers:
// 30 in cash and 20 on the member's credit, which the server books at once,
// with 5 points presented. The card is returned at another shop before the
// replay, so the server refuses the deposit: the deposit is undone whole
// (its bill, its pay lines, the credit part on the server and the points
// still queued) and the cashier and the message inbox are told.
TEST_F(DepositOffline, ARefusedDepositTakesBackItsCreditPartAndPresentedPoints)
{
    openMemberCredit();
    int billId = 0;
    QString message;
    ASSERT_TRUE(m_member->SaveMoneySettle(depositCard(), 0, 50, 50, 10000, 5, 0, nullptr,
                                          QStringLiteral("PayMoney=50;PayMode_1=30;PayMode_10=20"), billId, message))
        << message.toStdString();
    ASSERT_GT(billId, 0);
    ASSERT_EQ(pending(), 2) << queueRows().toStdString();
    ASSERT_DOUBLE_EQ(serverCredit(), -20);
    ASSERT_DOUBLE_EQ(mirrorMoney(), 350);
    ASSERT_DOUBLE_EQ(mirrorPoints(), 45);
    const QString code = m_db->scalar(QStringLiteral("select vhrCode from SaveMoneyBill where intID=?"), {billId}).toString();
    setCardReturnedOnServer();

    m_host.reachable = true;
    m_mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0 && !m_notices.told.isEmpty(); }, 60000))
        << queueRows().toStdString();
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from SaveMoneyBill where intID=?"), {billId}).toInt(), 0);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from Sale_BillPayDetails where intBillID=? and intType=2"), {billId})
                  .toInt(),
              0);
    EXPECT_EQ(m_notices.told,
              QStringList{u("单号[%1]的存款，在服务器上进行存款时失败，原存款单已撤销，卡号[C1]，请重新操作存款").arg(code)});
    EXPECT_DOUBLE_EQ(serverMoney(), 300);
    EXPECT_DOUBLE_EQ(serverCredit(), 0);
    EXPECT_DOUBLE_EQ(serverPoints(), 40);
    EXPECT_DOUBLE_EQ(mirrorPoints(), 40);
    EXPECT_EQ(serverReplays(), 0);
}

// A deposit of 50 the shop's mirror queued, its bill stopped by a full disk:
// the cashier is told not to repeat it. Tried again all the same once the
// disk has room, it is not queued a second time: the bill is written for
// the first booking, which the replay lands on the server once.
TEST_F(DepositOffline, ADepositTriedAgainAfterAFullDiskStoppedItsBillIsQueuedOnce)
{
    m_db->exec(QStringLiteral("create trigger full_disk before insert on SaveMoneyBill begin "
                              "select raise(abort, 'database or disk is full'); end"));
    int billId = 0;
    QString message;
    EXPECT_FALSE(m_member->SaveMoneySettle(depositCard(), 0, 50, 50, 1, 0, 0, nullptr, QString(), billId, message));
    EXPECT_TRUE(message.contains(u("请勿重复充值"))) << message.toStdString();
    ASSERT_DOUBLE_EQ(mirrorMoney(), 350);
    ASSERT_EQ(queueLeft(), 1) << queueRows().toStdString();
    m_db->exec(QStringLiteral("drop trigger full_disk"));

    message.clear();
    ASSERT_TRUE(m_member->SaveMoneySettle(depositCard(), 0, 50, 50, 1, 0, 0, nullptr, QString(), billId, message))
        << message.toStdString();
    EXPECT_TRUE(message.contains(u("已由本机离线记账，本机已补记这张充值单"))) << message.toStdString();
    EXPECT_GT(billId, 0);
    EXPECT_DOUBLE_EQ(mirrorMoney(), 350);
    EXPECT_EQ(queueLeft(), 1) << queueRows().toStdString();
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from SaveMoneyBill")).toInt(), 1);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from SaveMoneySettleJournal")).toInt(), 0);

    m_host.reachable = true;
    m_mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 60000)) << queueRows().toStdString();
    EXPECT_DOUBLE_EQ(serverMoney(), 350);
    EXPECT_TRUE(m_member->ResolveOpenDeposits().isEmpty());
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from SaveMoneyBill")).toInt(), 1);
}

// The deposit window of a second program on the shop file: deposits 50 to
// member M1's money card while the mirror answers, and waits to be killed.
TEST_F(DepositOffline, ChildDepositsUntilKilled)
{
    if (qEnvironmentVariable("QUELLIX_DEPOSIT_CHILD_DB").isEmpty())
        GTEST_SKIP() << "runs only as the killed deposit window of KilledOfflineDeposit";
    const double credit = qEnvironmentVariable("QUELLIX_DEPOSIT_CHILD_CREDIT").toDouble();
    const QString payModes =
        credit > 0 ? QStringLiteral("PayMoney=50;PayMode_1=%1;PayMode_10=%2").arg(50 - credit).arg(credit) : QString();
    int billId = 0;
    QString message;
    try {
        m_member->SaveMoneySettle(depositCard(), 0, 50, 50, credit > 0 ? 10000 : 1, 0, 0, nullptr, payModes, billId, message);
    } catch (const std::exception &) {
    }
    // Idles until the parent kills it; it never gets to the end of this.
    QTest::qWait(600000);
}

// Another workstation of the shop starting while a deposit waits for its
// credit part: its look-up for open deposits, over the same shop file.
TEST_F(DepositOffline, ChildResolvesOpenDeposits)
{
    if (qEnvironmentVariable("QUELLIX_DEPOSIT_CHILD_DB").isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of DepositOffline.ADepositTakenUpByAnotherWorkstationsStartHasOneBill";
    const QStringList texts = m_member->ResolveOpenDeposits();
    std::fputs(texts.join(QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Two workstations of the shop over one shop file, the card calls going to
// the server. While this one's deposit of 50 (20 on the member's credit)
// waits for its credit part, the other starts: its look-up for open
// deposits takes the deposit's journal row up (not a run of its own), finds
// the card booked, books the credit under the deposit's key and writes the
// bill. This run's credit call is answered with that booking, and it writes
// no second bill: the shop has one bill, the card and the credit moved once.
TEST_F(DepositOffline, ADepositTakenUpByAnotherWorkstationsStartHasOneBill)
{
    openMemberCredit();
    m_remote->svr->SetLocalReduStatus(0);
    QString otherTold;
    struct OtherStartsFirst : IMemberCardBooking
    {
        IMemberCardBooking &real;
        std::function<void()> before;
        explicit OtherStartsFirst(IMemberCardBooking &r) : real(r) {}
        int MemberCreditConsume(int memberId, const QString &billCode, double money, const QString &bookingKey) override
        {
            if (before)
                std::exchange(before, nullptr)();
            return real.MemberCreditConsume(memberId, billCode, money, bookingKey);
        }
        void MemberCreditConsumeCancel(int detailId, const QString &bookingKey) override
        {
            real.MemberCreditConsumeCancel(detailId, bookingKey);
        }
        void AccountsFund(int cardId, const QString &billCode, QStringList &lines, const QString &bookingKey, bool findOnly) override
        {
            real.AccountsFund(cardId, billCode, lines, bookingKey, findOnly);
        }
        int MoneyAccountFund(int cardId, const QString &billCode, double accountMoney, double paidMoney, const QString &bookingKey,
                             bool findOnly) override
        {
            return real.MoneyAccountFund(cardId, billCode, accountMoney, paidMoney, bookingKey, findOnly);
        }
        int MoneyAccountWithdrawal(int cardId, const QString &billCode, double money, const QString &bookingKey,
                                   bool findOnly) override
        {
            return real.MoneyAccountWithdrawal(cardId, billCode, money, bookingKey, findOnly);
        }
        void CancelPackageFund(int cardId, const QList<int> &detailIds, const QString &bookingKey) override
        {
            real.CancelPackageFund(cardId, detailIds, bookingKey);
        }
        int AddCentDetail(int cardId, const QString &kindName, double amount, const QString &billCode,
                          const QString &bookingKey) override
        {
            return real.AddCentDetail(cardId, kindName, amount, billCode, bookingKey);
        }
        int DescCentDetail(int cardId, double amount, const QString &kindName, const QString &billCode,
                           const QString &bookingKey) override
        {
            return real.DescCentDetail(cardId, amount, kindName, billCode, bookingKey);
        }
    } booking(*m_booking);
    booking.before = [&] {
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELLIX_DEPOSIT_CHILD_DB"), m_file);
        env.insert(QStringLiteral("QUELLIX_DEPOSIT_CHILD_URL"), m_server->baseUrl());
        env.insert(QStringLiteral("QUELLIX_DEPOSIT_CHILD_CARD"), QString::number(m_card));
        env.insert(QStringLiteral("QUELLIX_DEPOSIT_CHILD_MEMBER"), QString::number(m_memberId));
        env.insert(QStringLiteral("QUELLIX_DEPOSIT_CHILD_ONLINE"), QStringLiteral("1"));
        other.setProcessEnvironment(env);
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DepositOffline.ChildResolvesOpenDeposits")});
        if (other.waitForFinished(120000))
            otherTold = QString::fromUtf8(other.readAllStandardOutput());
    };
    TDM_Member::LocalData local;
    local.db = m_db.get();
    local.dao = m_dao.get();
    local.uploads = &m_uploads;
    local.booking = &booking;
    local.settings = m_profile.get();
    local.day = &m_memberHost;
    local.recalc = &m_memberHost;
    local.points = m_controller.get();
    local.billHeader = &m_memberHost;
    m_member->SetLocalData(local);

    int billId = 0;
    QString message;
    ASSERT_TRUE(m_member->SaveMoneySettle(depositCard(), 0, 50, 50, 10000, 0, 0, nullptr,
                                          QStringLiteral("PayMoney=50;PayMode_1=30;PayMode_10=20"), billId, message))
        << message.toStdString();
    EXPECT_TRUE(otherTold.contains(u("已在服务器上记账，本机已补记这张充值单"))) << otherTold.toStdString();
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from SaveMoneyBill")).toInt(), 1);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intID from SaveMoneyBill")).toInt(), billId);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from SaveMoneySettleJournal")).toInt(), 0);
    EXPECT_DOUBLE_EQ(serverMoney(), 350);
    EXPECT_DOUBLE_EQ(serverCredit(), -20);
    EXPECT_FALSE(m_member->LastDepositMayStand());
}

struct KilledDepositCase
{
    const char *name;
    double credit;      // the member-credit part of the 50 (the rest in cash)
    bool refusedFirst;  // the server refuses the queued deposit before the next start
};

// A deposit of 50 taken in a program whose card calls the mirror answers,
// killed once the mirror queued its card booking: while its credit part is
// on its way to the server (held there), or, paid in cash, before its bill.
// The next start writes the bill for the queued booking and tells the
// cashier so; the replay then books the card once and the bill names the
// server's booking. Refused by the server before the next start, the
// deposit has no bill, its credit part goes back, and the cashier is told
// the card holds nothing of it.
class KilledOfflineDeposit : public DepositOffline, public ::testing::WithParamInterface<KilledDepositCase>
{
protected:
    KilledOfflineDeposit() { m_creditLineOnly = true; }
    int queuedDeposits()
    {
        return m_db->scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where uBillGUID is not null")).toInt();
    }
};

TEST_P(KilledOfflineDeposit, IsResolvedAtTheNextStartWithTheCardMovedOnce)
{
    const KilledDepositCase c = GetParam();
    if (c.credit > 0) {
        openMemberCredit();
        m_creditLine->hold(QStringLiteral("MemberCredit_GenerateConsumeDetail"));
    } else {
        // Killed before its bill: the write that follows the booking fails.
        m_db->exec(QStringLiteral("create trigger killed_deposit before update of intCardDetailID on SaveMoneySettleJournal "
                                  "begin select raise(abort, 'killed'); end"));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELLIX_DEPOSIT_CHILD_DB"), m_file);
    env.insert(QStringLiteral("QUELLIX_DEPOSIT_CHILD_URL"), m_creditLine->url());
    env.insert(QStringLiteral("QUELLIX_DEPOSIT_CHILD_CARD"), QString::number(m_card));
    env.insert(QStringLiteral("QUELLIX_DEPOSIT_CHILD_MEMBER"), QString::number(m_memberId));
    env.insert(QStringLiteral("QUELLIX_DEPOSIT_CHILD_CREDIT"), QString::number(c.credit));
    m_child.setProcessEnvironment(env);
    m_child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DepositOffline.ChildDepositsUntilKilled")});
    ASSERT_TRUE(m_child.waitForStarted());
    if (c.credit > 0)
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_creditLine->heldNow() > 0; }, 60000));
    else
        ASSERT_TRUE(QTest::qWaitFor([&] { return queuedDeposits() > 0; }, 60000));
    killSecondWorkstation();
    m_creditLine->release();
    if (c.credit <= 0)
        m_db->exec(QStringLiteral("drop trigger killed_deposit"));
    ASSERT_EQ(queuedDeposits(), 1);
    ASSERT_DOUBLE_EQ(mirrorMoney(), 350);
    QSqlQuery row = m_db->query(QStringLiteral("select vhrBillCode from SaveMoneySettleJournal"));
    ASSERT_TRUE(row.next());
    const QString code = row.value(0).toString();
    row.finish();
    const QString told = u("结果未知的充值(单据号 %1，卡号 C1，50.00元)").arg(code);
    const auto bills = [&] {
        return m_db->scalar(QStringLiteral("select count(*) from SaveMoneyBill where vhrCode=?"), {code}).toInt();
    };
    const auto replay = [&] {
        m_host.reachable = true;
        m_mirror->StartReplayMonitor(true, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0 && pending() == 0; }, 60000)) << queueRows().toStdString();
    };

    if (c.refusedFirst) {
        setCardReturnedOnServer();
        replay();
        EXPECT_DOUBLE_EQ(mirrorMoney(), 300);
    }
    // The next start.
    const QStringList texts = m_member->ResolveOpenDeposits();
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from SaveMoneySettleJournal")).toInt(), 0);
    if (c.refusedFirst) {
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.last(), told + u("没有在服务器上记账，卡上没有这笔充值。")) << texts.join(u"\n").toStdString();
        EXPECT_EQ(bills(), 0);
        EXPECT_DOUBLE_EQ(serverMoney(), 300);
        if (c.credit > 0)
            EXPECT_DOUBLE_EQ(serverCredit(), 0);
        return;
    }
    EXPECT_EQ(texts, QStringList{told + u("已由本机离线记账，本机已补记这张充值单。")});
    EXPECT_EQ(bills(), 1);
    EXPECT_TRUE(m_member->ResolveOpenDeposits().isEmpty());

    replay();
    EXPECT_DOUBLE_EQ(serverMoney(), 350);
    EXPECT_DOUBLE_EQ(mirrorMoney(), 350);
    EXPECT_EQ(serverReplays(), 1);
    EXPECT_EQ(bills(), 1);
    if (c.credit > 0)
        EXPECT_DOUBLE_EQ(serverCredit(), -c.credit);
    // Every line of the bill names the server's booking, so a void finds it.
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from Sale_BillPayDetails p join SaveMoneyBill b on b.intID=p.intBillID "
                                          "where b.vhrCode=? and p.intType=2 and ifnull(p.intExtraID,0)<=0"),
                           {code})
                  .toInt(),
              0);
    EXPECT_TRUE(m_notices.told.isEmpty()) << m_notices.told.join(u"\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledOfflineDeposit,
                         ::testing::Values(KilledDepositCase{"WhileItsCreditPartIsHeld", 20, false},
                                           KilledDepositCase{"PaidInCashBeforeItsBill", 0, false},
                                           KilledDepositCase{"WhileItsCreditPartIsHeldThenRefused", 20, true},
                                           KilledDepositCase{"PaidInCashThenRefused", 0, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Member M1's count card holds 10 uses. A sale of 4 uses is answered by the
// mirror; one of 7 more is refused for the 6 left, never cut down to them.
// Another shop spends 8 uses before the replay, so the server refuses the
// 4: the sale goes back to unsettled without its pay line, the mirror takes
// the server's 2 and the cashier and the message inbox are told.
TEST_F(OfflineExplorer, ACountCardSaleTheServerRefusesIsUndoneAndAShortOneIsNeverTaken)
{
    makeCountCard();
    double subFund = 0;
    const int consume = m_cards->CardAccountConsume(int(m_countCard), 4, 0, QStringLiteral("N1"), false, subFund);
    ASSERT_LT(consume, 0);
    ASSERT_EQ(mirrorUses(), 6);
    m_db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, intIsAccount, vhrAccountMan, dtmAccountTime)"
                              " values ('N1', '{N1}', 1, 'x', '2026-12-14 10:00:00')"));
    const OfflineBill bill{QStringLiteral("N1"), int(m_db->lastInsertId())};
    m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intCardID,"
                              " intCardDetailID, intPayTime) values (1, ?, 4, 0, ?, ?, 4)"),
               {bill.id, m_countCard, consume});

    const QString said = raisedText([&] { m_cards->CardAccountConsume(int(m_countCard), 7, 0, QStringLiteral("N2"), false, subFund); });
    EXPECT_TRUE(said.contains(u("剩余次数不足"))) << said.toStdString();
    EXPECT_EQ(mirrorUses(), 6);
    EXPECT_EQ(pending(), 1);

    onServer(QStringLiteral("UPDATE SvrCards SET TimeSurplus=TimeSurplus-8 WHERE ID=?"), {m_countCard});
    m_host.reachable = true;
    m_mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0 && !m_notices.told.isEmpty(); }, 60000)) << queueRows().toStdString();
    EXPECT_FALSE(settled(bill));
    EXPECT_EQ(payLines(bill), 0);
    EXPECT_EQ(m_notices.told, QStringList{u("单号[N1]的账单，结算扣款在服务器上执行失败，该账单已被设置为未结，请重新结算")});
    EXPECT_EQ(serverUses(), 2);
    EXPECT_EQ(serverReplays(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mirrorUses() == 2; }, 60000)) << mirrorUses();
}

// A sale of 60 with 6 points answered offline; the server books the payment
// and the card is returned at another shop before the points are sent, so
// the server refuses them on their own. The sale stands without them, its
// line no longer names them, and the cashier's void of it later gives the
// payment back.
TEST_F(OfflineExplorer, PointsRefusedOnTheirOwnLeaveTheSaleStandingAndVoidable)
{
    OfflineBill bill{QStringLiteral("P1"), 0, 60, 6};
    sell(bill);
    ASSERT_EQ(pending(), 2);
    holdReplayAnswers(2000);
    m_host.reachable = true;
    m_mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverReplays() == 1; }, 60000)) << queueRows().toStdString();
    setCardReturnedOnServer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 60000)) << queueRows().toStdString();
    holdReplayAnswers(0);
    EXPECT_TRUE(settled(bill));
    EXPECT_DOUBLE_EQ(serverMoney(), 240);
    EXPECT_DOUBLE_EQ(serverPoints(), 40);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select ifnull(intAddCentDetailID,0) from Sale_BillPayDetails where intBillID=?"),
                           {bill.id})
                  .toInt(),
              0);

    onServer(QStringLiteral("UPDATE SvrCards SET State=0 WHERE ID=?"), {m_card});
    EXPECT_TRUE(tryVoid(bill)) << lastRefusal.toStdString();
    EXPECT_DOUBLE_EQ(serverMoney(), 300);
    EXPECT_DOUBLE_EQ(serverPoints(), 40);
}

// The server is out of reach and the card's mirrored balance is 300: a sale
// of 400 is declined for the short balance, not sent to the server as a
// call whose outcome would be unknown.
TEST_F(OfflineExplorer, AShortBalanceOfflineIsSaidAsSuch)
{
    m_server->stop();
    double subFund = 0;
    try {
        m_cards->CardAccountConsume(int(m_card), 0, 400, QStringLiteral("S1"), false, subFund);
        ADD_FAILURE() << "a sale above the balance was booked";
    } catch (const TRemoteSvrException &e) {
        ADD_FAILURE() << "sent to the server: " << e.message().toStdString();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(u("余额不足"))) << e.message().toStdString();
    }
    EXPECT_EQ(pending(), 0);
    EXPECT_DOUBLE_EQ(mirrorMoney(), 300);
    ASSERT_TRUE(m_server->start()) << m_server->failure().toStdString();
}


// The shop file is restored from the operator's copy made before an offline
// sale of 60 that the replay booked. The next offline sale comes under the
// same bill number, and its call under the same record number, for 30: the
// server books it too, by the key the call was queued with, and does not
// take it for the first (whose bill went with the file).
TEST_F(OfflineExplorer, ACallOfAShopFileRestoredFromBeforeAReplayIsBookedUnderItsOwnKey)
{
    const QString copy = m_dir.path() + QStringLiteral("/before.db");
    ASSERT_TRUE(m_db->exec(QStringLiteral("vacuum into '%1'").arg(copy)) >= 0);
    OfflineBill first{QStringLiteral("T1"), 0, 60, 0};
    sell(first);
    // Its payment and its points, each a call of its own.
    ASSERT_EQ(pending(), 2);
    m_host.reachable = true;
    m_mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 60000)) << queueRows().toStdString();
    ASSERT_DOUBLE_EQ(serverMoney(), 240);

    // The program starts again on the copy, put back as the shop's file
    // (in a folder of its own: this test's program keeps its connections to
    // the first file open).
    closeShop();
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("restored")));
    m_file = m_dir.path() + QStringLiteral("/restored/QuellixDB.db");
    ASSERT_TRUE(QFile::copy(copy, m_file));
    openShop();
    m_host.reachable = false;
    m_remote->svr->SetLocalReduStatus(1);
    OfflineBill again{QStringLiteral("T1"), 0, 30, 0};
    sell(again);
    ASSERT_EQ(again.consume, first.consume);
    m_host.reachable = true;
    m_mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 60000)) << queueRows().toStdString();
    EXPECT_DOUBLE_EQ(serverMoney(), 210);
    EXPECT_EQ(serverReplays(), 4);
    EXPECT_TRUE(settled(again));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mirrorMoney() == 210; }, 60000));
}

// A call replayed under its key, then requests under the same key: the same
// call again (its answer lost; another record number, as a restored file
// gives it) is answered with its first booking and books nothing; the key
// with another amount, bill or card is refused and books nothing.
TEST_F(OfflineExplorer, AHeldReplayKeyAnswersItsOwnCallOnceAndRefusesAnyOther)
{
    makeCountCard();
    OfflineBill bill{QStringLiteral("T1"), 0, 60, 0};
    sell(bill);
    m_host.reachable = true;
    m_mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueLeft() == 0; }, 60000)) << queueRows().toStdString();
    ASSERT_DOUBLE_EQ(serverMoney(), 240);
    QSqlQuery q = m_db->query(QStringLiteral("select intCardID, intAccountID, intAction, decMoney, vhrBookingKey, intDetailID"
                                             " from su_LocalReduCallRecords where intID=?"),
                              {-bill.consume});
    ASSERT_TRUE(q.next());
    const QString key = q.value(4).toString();
    ASSERT_FALSE(key.isEmpty());
    const qint64 detail = q.value(5).toLongLong();
    struct Request
    {
        const char *what;
        qint64 card, account;
        QString money, billCode;
        bool answered;
    };
    const qint64 card = q.value(0).toLongLong(), account = q.value(1).toLongLong();
    const QString action = q.value(2).toString();
    const QList<Request> requests{
        {"the same call again", card, account, QStringLiteral("60"), QStringLiteral("T1"), true},
        {"another amount", card, account, QStringLiteral("25"), QStringLiteral("T1"), false},
        {"another bill", card, account, QStringLiteral("60"), QStringLiteral("T2"), false},
        {"another card", m_countCard, moneyAccountOf(m_countCard), QStringLiteral("60"), QStringLiteral("T1"), false},
    };
    for (const Request &r : requests) {
        SCOPED_TRACE(r.what);
        const QStringList names{QStringLiteral("intID"),        QStringLiteral("intCardID"),  QStringLiteral("intAccountID"),
                                QStringLiteral("intAction"),    QStringLiteral("decMoney"),   QStringLiteral("decTime"),
                                QStringLiteral("decFundMoney"), QStringLiteral("vhrBillCode"), QStringLiteral("vhrBookingKey")};
        const QStringList values{QStringLiteral("99"), QString::number(r.card), QString::number(r.account), action, r.money,
                                 QStringLiteral("0"),  QStringLiteral("0"),     r.billCode,                  key};
        QString fields, cells;
        for (int i = 0; i < names.size(); ++i) {
            fields += QStringLiteral("<Field Index=\"%1\" Name=\"%2\"/>").arg(i).arg(names[i]);
            cells += QStringLiteral("%1,%2,%3;").arg(i).arg(values[i].size()).arg(values[i]);
        }
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("LocalReduCall"),
                                    QStringLiteral("<LocalReduCall><RecordSet><Fields>%1</Fields><Records><Record>%2</Record>"
                                                   "</Records></RecordSet></LocalReduCall>")
                                        .arg(fields, cells));
        const QDomDocument reply = m_remote->svr->CommonRemoteCallSync(QStringLiteral("localredu_remotecall"), params, false);
        const QDomElement root = reply.documentElement();
        if (r.answered) {
            EXPECT_EQ(root.attribute(QStringLiteral("Succeed")), QStringLiteral("True")) << reply.toString().toStdString();
            EXPECT_EQ(root.firstChildElement(QStringLiteral("Call")).attribute(QStringLiteral("DetailID")).toLongLong(), detail);
        } else {
            EXPECT_NE(root.attribute(QStringLiteral("Succeed")), QStringLiteral("True")) << reply.toString().toStdString();
            EXPECT_EQ(root.attribute(QStringLiteral("Cause")), u("记账标识已被其他记账使用，本次结算未记账"));
        }
        EXPECT_DOUBLE_EQ(serverMoney(), 240);
        EXPECT_EQ(serverUses(), 10);
        // The sale's payment and its points, each booked once.
        EXPECT_EQ(serverReplays(), 2);
    }
}

} // namespace
} // namespace quellix::test
