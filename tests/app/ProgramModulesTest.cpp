// The program's module graph over a fresh home: created in order, wired to
// each other and to the shell, the heartbeats reaching a stand-in server,
// and a shutdown that stops the remote threads before anything they use.
#include "messaging/ui/TfrmSaleSMSContentEdit.h"
#include "app/ShellModules.h"
#include "app/CashierModules.h"
#include "app/DaoCommonAdapter.h"
#include "cards/ui/CardIssueFormServices.h"
#include "core/sys/DbConnection.h"
#include "tests/testmain/TestText.h"
#include "core/tools/Exceptions.h"
#include "core/common/ICommonRemoteCall.h"
#include "core/gui/MessageService.h"
#include "core/tools/ProgramHome.h"
#include "app/BackCalcModules.h"
#include "app/CardModules.h"
#include "app/WalletModules.h"
#include "app/MemberModules.h"
#include "app/ProgramModules.h"
#include "reports/Tdm_BackCalc.h"
#include "shell/desk/TDM_Thread.h"
#include "devices/Tdm_Enroll.h"
#include "app/CommonRemoteCallAdapter.h"
#include "app/MessagingModules.h"
#include "app/SMSSendModules.h"
#include "app/RemoteModules.h"
#include "app/StaffModules.h"
#include "core/common/TDMSysWeb.h"
#include "messaging/TDM_Notify.h"
#include "messaging/Tdm_CSSMS.h"
#include "members/TDM_Member.h"
#include "sale/TDM_Sale.h"
#include "sale/print/TDMBillPrint.h"
#include "staff/TDM_Employee.h"
#include "core/commonui/CommonUiFunctions.h"
#include "stock/TDM_Material.h"
#include "app/TransferModules.h"
#include "app/DeviceModules.h"
#include "app/StockModules.h"
#include "app/ClientAccessModules.h"
#include "app/FingerprintModules.h"
#include "shell/desk/DeskServices.h"
#include "core/gui/IClientAccess.h"
#include "core/gui/ISMSSendQueueScreens.h"
#include "shell/desk/TDM_Thread.h"
#include "data_access/PickList.h"
#include "server/SMSServiceStore.h"
#include "server/ShopSession.h"
#include "remote/RemoteSvrPush.h"
#include "server/ShopPushData.h"
#include "remote/SoapTransport.h"
#include "server/StandInServer.h"
#include "core/common/TDMSysUpgrade.h"
#include "remote/TDM_Basic.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/TLog.h"
#include "core/common/Tdm_Common.h"
#include "data_access/Tdm_DAO.h"
#include "data_access/Tdm_UploadRecords.h"
#include "remote/Tdm_RemoteSvr.h"
#include "shell/TdmSystemWin.h"
#include "shell/TfrmMDIMain.h"
#include "shell/Tloginfrm.h"
#include "remote/TDM_ClientAccess.h"
#include "app/QuellixApplication.h"
#include "shell/desk/ShellCommands.h"
#include "core/commonui/UBackupDatabase.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitResult.h"
#include "core/tools/Tvx_StrTools.h"
#include "devices/CardMachines.h"
#include "devices/Tdm_CardDevice.h"
#include "devices/TDM_CustomerDisplay.h"
#include "devices/TSwipeCard.h"
#include "payment/wallet/Tdm_Alipay.h"
#include "devices/ui/TFram_VisualCardOptions.h"
#include "../testmain/FormDriving.h"
#include "devices/ui/TfrmVisualCard_PrintFmt_Set.h"
#include "members/TMemberController.h"
#include "members/ui/MemberFormServices.h"
#include "app/MemberFormLinks.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "payment/BillMultiPay.h"
#include "sale/SaleSettleJournal.h"
#include "server/MemberServiceData.h"
#include "tests/remote/ServerRows.h"
#include "tests/testmain/FaultingProxy.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QThreadPool>
#include <QImage>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace quellix::test {

class ProgramHomeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.path() + QStringLiteral("/");
        ProgramHome::setOverride(m_dir.path());
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELLIX_UPGRADE_SCRIPT), m_home + QStringLiteral("UpgradeDataBase.bas")));
        DbConnection::createDatabaseFile(m_home + QStringLiteral("Data/QuellixDB.db"));

        StandInServer::Options options;
        options.dataDir = m_home + QStringLiteral("server");
        // One shop program of one chain: its shop numbers are taken as it names them.
        options.shopNumbersOnFirstUse = true;
        server = std::make_unique<StandInServer>(options);
        ASSERT_TRUE(server->start());
        const QString config = m_home + QStringLiteral("config.ini");
        TDMSys::WriteIniValue(config, QStringLiteral("Online"), QStringLiteral("HostUrl"), server->baseUrl() + QLatin1Char('/'));
        TDMSys::WriteIniValue(config, QStringLiteral("Online"), QStringLiteral("ShopSvrWSUrl"), server->baseUrl());
    }

    void TearDown() override
    {
        modules.Shutdown();
        SoapTransport::releaseForCurrentThread();
        server.reset();
        TLog::CloseAll();
        ProgramHome::setOverride(QString());
    }

    // The demo home made anew, as scripts/run makes it, against this
    // fixture's server: the demo seeds a home without a database.
    void makeDemoHome()
    {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(m_home + QStringLiteral("Data/QuellixDB.db") + QLatin1String(suffix));
        QProcess demo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELLIX_HOME"), m_dir.path());
        env.insert(QStringLiteral("QUELLIX_SERVER_PORT"), QString::number(QUrl(server->baseUrl()).port()));
        demo.setProcessEnvironment(env);
        demo.start(QStringLiteral(QUELLIX_DEMO_HOME), {});
        ASSERT_TRUE(demo.waitForFinished(60000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAll().toStdString();
    }

    void createModules()
    {
        TDMSysOptions options;
        options.localNow = [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); };
        modules.CreateModules(options);
        modules.sys->ADOConnSQL().exec(QStringLiteral("insert into UseCompany (vhrName, intShopID) values (?, ?)"),
                                       {QStringLiteral("测试店"), 10001});
        modules.sys->LoadShopIdentity();
    }

    // Closes each modal window the program opens (only the first with
    // `once`), keeping its title in `title`, for as long as the returned
    // watch lives.
    static std::unique_ptr<QTimer> closeModals(QString &title, bool once = false)
    {
        auto poll = std::make_unique<QTimer>();
        poll->setInterval(10);
        QObject::connect(poll.get(), &QTimer::timeout, [&title, once, timer = poll.get()] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                title = w->windowTitle();
                w->close();
                if (once)
                    timer->stop();
            }
        });
        poll->start();
        return poll;
    }

    // The home's Log.txt as the program wrote it (empty while there is none).
    QString logText() const
    {
        QFile f(m_home + QStringLiteral("Log.txt"));
        return f.open(QIODevice::ReadOnly) ? GbkCodec::decode(f.readAll()) : QString();
    }
    // The log switch of config.ini, as the settings window sets it.
    void setLogSwitch(bool on)
    {
        TDMSys::WriteIniValue(modules.sys->GetConfigFileName(), QStringLiteral("Log"), QStringLiteral("IsLog"),
                              on ? QStringLiteral("1") : QStringLiteral("0"));
    }

    QTemporaryDir m_dir;
    QString m_home;
    std::unique_ptr<StandInServer> server;
    ProgramModules modules;
};

TEST_F(ProgramHomeFixture, ModulesArePublishedToTheShellAndWithdrawnAtShutdown)
{
    createModules();
    const ShellServices &g = modules.shell->services();
    EXPECT_EQ(&g.sys, modules.sys.get());
    EXPECT_EQ(&g.common, modules.common.get());
    EXPECT_EQ(&g.upgrade, modules.upgrade.get());
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(706));
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(713));
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(725));
    // The service items' code trees, operation kinds and calculation modes.
    for (int id : {102, 103, 105, 106, 108, 423})
        EXPECT_TRUE(modules.shell->systemWin().IsRegistered(id)) << id;
    EXPECT_NE(modules.items, nullptr);
    // The upload of all local stock runs from its menu number.
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(429));
    // The member layer, which the cashier and the card windows check card
    // passwords through, counts with the program's guard.
    ASSERT_NE(modules.members, nullptr);
    EXPECT_EQ(&modules.members->member().PasswordGuard(), &modules.members->passwordGuard());
    // Run parameters reach the system module through the common services.
    modules.common->SetRunParam(QStringLiteral("BackupPackageZip"), QStringLiteral("1"), QStringLiteral("0"));
    EXPECT_EQ(modules.sys->GetRunParameter(QStringLiteral("BackupPackageZip"), QStringLiteral("1")),
              QStringLiteral("0"));
    // The shell, with the services it handed out, goes at shutdown.
    modules.Shutdown();
    EXPECT_EQ(modules.shell, nullptr);
}

TEST_F(ProgramHomeFixture, UpgradeInformationLivesOnTheServiceHost)
{
    createModules();
    EXPECT_EQ(ProgramModules::UpgradeBaseUrl(QStringLiteral("http://10.0.0.5:8080/VorlenWebService")),
              QStringLiteral("http://10.0.0.5:8080"));
    EXPECT_EQ(modules.upgrade->FirstInfoFileURL(), server->baseUrl() + QStringLiteral("/Quellix/cs_2015/upgrade.inf"));
    EXPECT_EQ(TDMSys::ReadIniValue(modules.sys->GetConfigFileName(), QStringLiteral("Online"),
                                   QStringLiteral("InfoFileURL"), QString()),
              modules.upgrade->FirstInfoFileURL());
}

TEST_F(ProgramHomeFixture, DataAccessObjectListsTheExtraPayModesOfTheCommonServices)
{
    createModules();
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Name"), QStringLiteral("团购券"));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Show"), QStringLiteral("1"));
    modules.common->SetRunParam(QStringLiteral("PayMode_Extra_1"), QString(), params);
    modules.common->LoadExtraPayModes();
    PickList list;
    modules.dao->GetSalePayModeList(list, false, false, false, false);
    const int at = list.indexOfId(21);
    ASSERT_GE(at, 0);
    EXPECT_EQ(list.text(at), QStringLiteral("团购券"));
    // The business clock comes through the same link.
    EXPECT_EQ(modules.daoCommon->GetNow().date(), QDate(2026, 12, 14));
}

// The wage sheet needs the SMS client, so it is declared once start-up
// has made the messaging modules.
TEST_F(ProgramHomeFixture, TheWageSheetOpensFromItsPlaceInTheEmployeesMenu)
{
    createModules();
    modules.WireAndStart();
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(205));
    bool wageInMenu = false;
    for (const FunctionEntry &e : modules.shell->systemWin().MenuEntries())
        wageInMenu |= e.id == 205 && e.group == 200 && e.inMenu && e.caption == QStringLiteral("工资管理");
    EXPECT_TRUE(wageInMenu);
}

TEST_F(ProgramHomeFixture, HeartbeatsReachTheServerAndShutdownStopsThemWithinTheBound)
{
    createModules();
    modules.WireAndStart();
    EXPECT_TRUE(modules.remoteModules->remote().Started());
    // Row 903 is created with 30 s when missing.
    EXPECT_EQ(modules.remoteModules->remote().HeartbeatIntervalMSec(), 30000);
    EXPECT_EQ(modules.remoteModules->remote().ShopID(), QStringLiteral("10001"));
    EXPECT_TRUE(server->waitForReceived(QStringLiteral("DoHeartbeat"), 1, 10000));

    QElapsedTimer clock;
    clock.start();
    modules.Shutdown();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(modules.shell, nullptr);
}

// The program's own start leaves the heartbeats, the push side and the
// client-access exchange until the log-in window is up, then starts them
// with the same calls to the server; the log-in's wait for the server time
// turns the loop, so it still finds the exchange running.
TEST_F(ProgramHomeFixture, TheWorkersStartOnceTheLogInWindowIsUp)
{
    createModules();
    modules.WireAndStart(ProgramModules::WorkerStart::WhenLoginShown);
    QCoreApplication::processEvents();
    EXPECT_FALSE(modules.WorkersStarted());
    EXPECT_FALSE(modules.remoteModules->remote().Started());
    EXPECT_EQ(modules.clientAccess->access().State(), TDM_ClientAccess::Running);
    // Beats leave only from started heartbeat threads: with the module still
    // unstarted once every posted start-up step has run, none is on its way.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(modules.remoteModules->remote().Started());
    EXPECT_EQ(server->receivedCount(QStringLiteral("DoHeartbeat")), 0);

    Tloginfrm login(*modules.sys, modules.shell->services());
    login.show();
    // Once, however often the log-in is shown or its OK pressed.
    modules.shell->services().LoginStarted();
    QCoreApplication::processEvents();
    EXPECT_TRUE(modules.WorkersStarted());
    EXPECT_TRUE(modules.remoteModules->remote().Started());
    EXPECT_EQ(modules.remoteModules->remote().ShopID(), QStringLiteral("10001"));
    // This home has no serial number, so the exchange ends at once without
    // a server time, as it did when it started before the log-in.
    EXPECT_EQ(modules.clientAccess->access().State(), TDM_ClientAccess::NoServerTime);
    EXPECT_TRUE(server->waitForReceived(QStringLiteral("DoHeartbeat"), 1, 10000));
    login.reject();
}

// The lone user without a password is logged in through the OK handler
// without the window ever shown: the workers start all the same.
TEST_F(ProgramHomeFixture, ALogInWithoutItsWindowStartsTheWorkersToo)
{
    createModules();
    modules.WireAndStart(ProgramModules::WorkerStart::WhenLoginShown);
    Tloginfrm login(*modules.sys, modules.shell->services());
    // Nobody chosen: the OK handler says so and goes no further.
    MessageService::Script script;
    login.ImgOKClick();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请输入用户名!")});
    QCoreApplication::processEvents();
    EXPECT_TRUE(modules.WorkersStarted());
    EXPECT_TRUE(modules.remoteModules->remote().Started());
}

// A program left at its log-in ends without starting what it would stop at once.
TEST_F(ProgramHomeFixture, AProgramLeftAtItsLogInStartsNoWorkers)
{
    createModules();
    int ended = 0;
    modules.shell->services().Terminate = [&ended] { ++ended; };
    modules.WireAndStart(ProgramModules::WorkerStart::WhenLoginShown);
    Tloginfrm login(*modules.sys, modules.shell->services());
    login.show();
    login.ImgClose->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(modules.WorkersStarted());
    EXPECT_FALSE(modules.remoteModules->remote().Started());
}

namespace {
int threadsOfThisProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
} // namespace

// Qt slices a tall fill among pool threads; the program keeps that to one
// helper, and the pixels come out the same.
TEST(PaintThreads, ATallFillUsesOneHelperThreadAtMost)
{
    QuellixApplication::LimitPaintThreads();
    EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), 1);
    const int before = threadsOfThisProcess();
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0x2f, 0x5f, 0xb3));
    }
    EXPECT_EQ(image.pixel(0, 0), QColor(0x2f, 0x5f, 0xb3).rgb());
    EXPECT_EQ(image.pixel(1599, 1199), QColor(0x2f, 0x5f, 0xb3).rgb());
    EXPECT_LE(threadsOfThisProcess() - before, 1);
}

namespace {
// Turns the loop until the queued check has run (generously bounded).
bool checkRan(const ProgramModules &modules)
{
    QElapsedTimer clock;
    clock.start();
    while (modules.UpgradeCheckQueued() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !modules.UpgradeCheckQueued();
}
} // namespace

TEST_F(ProgramHomeFixture, EveryConnectReArmsTheFirstUpgradersCheckOnce)
{
    createModules();
    modules.UpgradeCheckDelayMs = 300;
    modules.WireAndStart();
    EXPECT_EQ(modules.UpgradeChecksArmed(), 1);
    // The check waits a while after the loop runs, off the way to the log-in.
    QCoreApplication::processEvents();
    EXPECT_TRUE(modules.UpgradeCheckQueued());
    ASSERT_TRUE(checkRan(modules));
    // The backup's closing and reopening is a connect like any other; two
    // connects before the loop turns queue one check.
    modules.sys->CloseConnections();
    modules.sys->OpenConnections();
    EXPECT_TRUE(modules.sys->Reconnect());
    EXPECT_EQ(modules.UpgradeChecksArmed(), 2);
    ASSERT_TRUE(checkRan(modules));
    modules.sys->CloseConnections();
    modules.sys->OpenConnections();
    EXPECT_EQ(modules.UpgradeChecksArmed(), 3);
}

// The close's automatic backup reconnects; the check that would arm then
// turns a loop of its own after the main window is gone, which used to
// swallow the program's quit and keep the process alive.
TEST_F(ProgramHomeFixture, TheClosingWindowsBackupArmsNoUpgradeCheck)
{
    createModules();
    modules.UpgradeCheckDelayMs = 0;
    modules.CreateMainWindow();
    modules.WireAndStart();
    ASSERT_TRUE(checkRan(modules));
    const int armed = modules.UpgradeChecksArmed();
    const QString folder = m_home + QStringLiteral("AutoBack");
    QDir().mkpath(folder);
    modules.sys->SetAutoBackUpPath(folder);
    modules.sys->SetAutoBackUp(1);
    QStringList offered;
    UBackupDatabase::OfferCloudUpload = [&](const QString &target) { offered << target; };
    modules.shell->systemWin().CloseChoice = [](QWidget *) { return 1; };
    modules.shell->mainWindow()->close();
    EXPECT_EQ(offered.size(), 1);
    EXPECT_TRUE(modules.shell->mainWindow()->Closing());
    EXPECT_EQ(modules.UpgradeChecksArmed(), armed);
    EXPECT_FALSE(modules.UpgradeCheckQueued());
    EXPECT_GT(modules.sys->ADOConnSQL().scalar(QStringLiteral("select count(*) from UseCompany")).toInt(), 0);
}

// ---- the remote module's wiring ------------------------------------------------

namespace {

QString configText(const QString &home)
{
    QFile f(home + QStringLiteral("config.ini"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

class RemoteWiring : public ProgramHomeFixture
{
protected:
    // The shop's web account on the server, and the module started on it.
    void startWithAccount()
    {
        ShopSession::addAccount(server->store(), QStringLiteral("shop1"), QStringLiteral("pw"));
        createModules();
        modules.sys->SetWebCredentials(QStringLiteral("shop1"), QStringLiteral("pw"));
        modules.WireAndStart();
        ASSERT_TRUE(QTest::qWaitFor([&] { return modules.remoteModules->remote().MainSvrCanAccess(); }, 15000));
    }
};

TEST_F(RemoteWiring, BackupAddressesTheServerAnnouncesAreWrittenToConfigIni)
{
    ShopSession::addAccount(server->store(), QStringLiteral("shop1"), QStringLiteral("pw"));
    server->store().setBackUpUrls(QStringLiteral("shop1"), QStringLiteral("http://127.0.0.1:1"), QStringLiteral("http://127.0.0.1:2"));
    startWithAccount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return configText(m_home).contains(QStringLiteral("BackUpHostUrl2=http://127.0.0.1:2")); }, 15000))
        << configText(m_home).toStdString();
    EXPECT_TRUE(configText(m_home).contains(QStringLiteral("BackUpHostUrl=http://127.0.0.1:1")));
    EXPECT_EQ(modules.sys->BackUpHostUrl(), QStringLiteral("http://127.0.0.1:1"));
}

// The session cookie lives for the run only: the database (and so every
// backup made of it, the cloud copies included) never holds it, and a row an
// older program left there goes at the upgrade.
TEST_F(RemoteWiring, TheLogInCookieNeverReachesTheDatabaseAndAnOldOneIsRemoved)
{
    {
        // The database as an older program left it: its cookies among the run
        // parameters, its upgrade date before the block that removes them.
        TDMSys older;
        DbConnection &db = older.ADOConnSQL();
        for (const char *key : {"logincookie", "loginreducookie"})
            db.exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue) "
                                   "values ((select max(intID) + 1 from BasicData_SystemProfile), 'RunParam', ?, ?)"),
                    {QString::fromLatin1(key), QStringLiteral("old-session")});
        db.exec(QStringLiteral("update SysInfo set sValue=? where sName='UpgradeDate'"),
                {QStringLiteral("2026-12-16 09:00:00")});
    }
    startWithAccount();
    const auto cookieRows = [this] {
        return modules.sys->ADOConnSQL()
            .scalar(QStringLiteral("select count(*) from BasicData_SystemProfile where vhrCategory='RunParam' "
                                   "and vhrKey in ('logincookie', 'loginreducookie')"),
                    {}, -1)
            .toInt();
    };
    EXPECT_EQ(cookieRows(), 0);
    EXPECT_TRUE(modules.remoteModules->remote().MainLoginCookie().isEmpty());

    modules.remoteModules->remote().Login(Tdm_RemoteSvr::MainServer);
    const QString cookie = modules.remoteModules->remote().MainLoginCookie();
    ASSERT_FALSE(cookie.isEmpty());
    EXPECT_EQ(cookieRows(), 0);
    // Not a byte of it in the database's files, its journal included.
    for (const QString &file : {QStringLiteral("Data/QuellixDB.db"), QStringLiteral("Data/QuellixDB.db-wal")}) {
        QFile f(m_home + file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(cookie.toUtf8())) << file.toStdString();
    }

}

// Uploading every item at once says it is done only with every key pair
// written: nothing waits for a later turn of the event loop, which a
// program closed right after the message never gets.
TEST_F(RemoteWiring, UploadingEveryItemAtOnceWritesEveryKeyPairBeforeItReturns)
{
    startWithAccount();
    DbConnection &db = modules.sys->ADOConnSQL();
    for (const char *code : {"A01", "A02"})
        db.exec(QStringLiteral("insert into ProductItem (vhrCode, vhrName, intDataType) values (?, ?, 1)"),
                {QLatin1String(code), QStringLiteral("洗发水")});
    modules.uploadQueue->UploadAllItems(false, false);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Sys_GlobalKeyCorrRecords where intTableID=46 and intGlobalKey>0"))
                  .toInt(),
              2);
}

TEST_F(RemoteWiring, TheWaitDialogsAreCreatedAndPublished)
{
    createModules();
    ASSERT_NE(Tfm_DisposeWaitDlg::Instance(), nullptr);
    ASSERT_NE(Tfm_RemoteCallWaitDlg::Instance(), nullptr);
    EXPECT_EQ(Tfm_DisposeWaitDlg::Instance(), &modules.remoteModules->processingWait());
    EXPECT_EQ(modules.remoteModules->remote().WaitUi(), modules.remoteModules->queuedCallWait());
    modules.Shutdown();
    EXPECT_EQ(Tfm_DisposeWaitDlg::Instance(), nullptr);
    EXPECT_EQ(Tfm_RemoteCallWaitDlg::Instance(), nullptr);
}

TEST_F(RemoteWiring, AWaitedGenericCallOfTheCommonServicesWaitsBehindTheProcessingDialog)
{
    startWithAccount();
    modules.remoteModules->processingWait().SetTickMSec(20);
    server->store().setValue(QStringLiteral("CommonRemoteCall.shop_echo"),
                             QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Result Succeed=\"True\" Cause=\"\" Echo=\"1\"/>"));
    server->store().setValue(QStringLiteral("CommonRemoteCall.shop_refuse"),
                             QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Result Succeed=\"False\" Cause=\"不允许\"/>"));
    ICommonRemoteCall *call = &modules.remoteModules->call();
    const QDomDocument reply = call->CommonRemoteCall(QStringLiteral("shop_echo"), QString(), QStringLiteral("正在取得"));
    EXPECT_EQ(reply.documentElement().attribute(QStringLiteral("Echo")), QStringLiteral("1"));
    EXPECT_EQ(modules.remoteModules->processingWait().ContentText(), QStringLiteral("正在取得"));
    try {
        call->CommonRemoteCall(QStringLiteral("shop_refuse"), QString(), QStringLiteral("正在取得"));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("不允许"));
    }
}

TEST_F(RemoteWiring, TheOnlineQueryPlatformOpensWithTheServersOneTimeToken)
{
    startWithAccount();
    QUrl opened;
    ShellCommands::OpenOnlineQuery(modules.remoteModules->call(), ShellCommands::ServerHostsOf(*modules.sys),
                                   [&](const QUrl &url) { opened = url; });
    const QUrl base(server->baseUrl());
    // The stand-in answers plain http, and so does the platform beside it.
    EXPECT_EQ(opened.scheme(), base.scheme());
    EXPECT_EQ(opened.host(), base.host());
    EXPECT_EQ(opened.port(), base.port());
    EXPECT_TRUE(opened.path().endsWith(QStringLiteral("/webUserLogin.aspx"))) << opened.toString().toStdString();
    EXPECT_TRUE(opened.query().startsWith(QStringLiteral("LoginToken="))) << opened.toString().toStdString();
    EXPECT_GT(opened.query().size(), int(QStringLiteral("LoginToken=").size()));
}

TEST_F(RemoteWiring, TheBasicInformationIsFetchedAtStartAndTheShownNoticeEditionKept)
{
    ShopPushData::setBasicAttr(server->store(), QStringLiteral("CanListDiffShopMemberInfo"), QStringLiteral("1"));
    ShopPushData::setShopNotices(server->store(), 5, {QStringLiteral("总部通知")});
    TDMSys::WriteIniValue(m_home + QStringLiteral("config.ini"), QStringLiteral("Online"),
                          QStringLiteral("SvrInfoEditionNumber"), QStringLiteral("2"));
    // The new notice opens the window of server messages; it is read and closed.
    QString shown;
    const auto watch = closeModals(shown);
    startWithAccount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return modules.remoteModules->push().BasicInfoDone(); }, 30000));
    EXPECT_EQ(modules.remoteModules->push().GetBasicAttr(QStringLiteral("CanListDiffShopMemberInfo")), QStringLiteral("1"));
    const QString args = server->received(QStringLiteral("GetShopBasicInfo2")).last().arg(QStringLiteral("sArgs"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("InfoEditionNumber")), QStringLiteral("2"));
    EXPECT_TRUE(Tvx_StrTools::GetParamValue(args, QStringLiteral("ClientToSvrData")).contains(QStringLiteral("PayModeExtra")));
    EXPECT_FALSE(Tvx_StrTools::GetParamValue(args, QStringLiteral("ClientContext")).isEmpty());
    // The notice's edition is kept for the next start.
    EXPECT_TRUE(QTest::qWaitFor([&] { return configText(m_home).contains(QStringLiteral("SvrInfoEditionNumber=5")); }, 15000))
        << configText(m_home).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == QStringLiteral("来自服务器的信息"); }, 15000));
}

TEST_F(RemoteWiring, RefusalsOfBackgroundCallsAreShownLater)
{
    MessageService::Script script;
    startWithAccount();
    emit modules.remoteModules->remote().UserMessageArrived(2, QStringLiteral("通过微信发送信息给会员失败：会员未关注"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.texts().contains(QStringLiteral("通过微信发送信息给会员失败：会员未关注")); },
                                15000));
}

TEST_F(RemoteWiring, TheShopsNoticesOpenTheWindowOfServerMessages)
{
    startWithAccount();
    QString title;
    const auto watch = closeModals(title, true);
    emit modules.remoteModules->push().ShopRelationInfoArrived({QStringLiteral("今天下午系统维护")});
    EXPECT_EQ(title, QStringLiteral("来自服务器的信息"));
}

// Every event the remote module and the push side raise is bound by the
// module that acts on it as that module is made: none waits for the start.
TEST_F(RemoteWiring, EveryRemoteEventHasItsListenerOnceTheModulesAreMade)
{
    createModules();
    const auto name = [](const char *signal) { return QString::fromLatin1(signal + 1); };
    Tdm_RemoteSvr &remote = modules.remoteModules->remote();
    for (const char *signal : {SIGNAL(LogWritten(QString)), SIGNAL(ShopSvrUrlChanged()), SIGNAL(ReduSvrUrlChanged()),
                               SIGNAL(RemoteParamChanged()), SIGNAL(DataUpdateTimeStampArrived(QDateTime)),
                               SIGNAL(UserMessageArrived(int, QString))})
        EXPECT_EQ(remote.ListenerCount(signal), 1) << name(signal).toStdString();
    RemoteSvrPush &push = modules.remoteModules->push();
    for (const char *signal : {SIGNAL(SvrInfoEditionArrived(int)), SIGNAL(ShopRelationInfoArrived(QStringList)),
                               SIGNAL(EnrollIntegrationFeatureArrived(int, int)), SIGNAL(MsgFromSvrArrived(int))})
        EXPECT_EQ(push.ListenerCount(signal), 1) << name(signal).toStdString();
    // What a server learns and pushes reaches config.ini before anything
    // starts.
    emit push.SvrInfoEditionArrived(7);
    EXPECT_EQ(TDMSys::ReadIniValue(modules.sys->GetConfigFileName(), QStringLiteral("Online"),
                                   QStringLiteral("SvrInfoEditionNumber"), QString()),
              QStringLiteral("7"));
}

TEST_F(RemoteWiring, PushedHandlersReachTheirModules)
{
    startWithAccount();
    RemoteSvrPush &push = modules.remoteModules->push();
    // The fingerprint figures are the fingerprint module's: equal figures
    // (no member template on either side) ask nothing.
    EXPECT_EQ(push.ListenerCount(SIGNAL(EnrollIntegrationFeatureArrived(int, int))), 1);
    EXPECT_NO_THROW(emit push.EnrollIntegrationFeatureArrived(0, 0));
    // The card-operation results go to the back-calculation's check.
    EXPECT_EQ(push.ListenerCount(SIGNAL(CardOperateResultAffirmCome(int))), 1);
    EXPECT_NO_THROW(emit push.CardOperateResultAffirmCome(0));
    modules.backCalcModules->backCalc().WaitCardResultCheck();
    // Without real-time payments no coupon data is asked for.
    EXPECT_FALSE(push.AlipayCorrDataReader());
    // Settings row 618 is on unless the shop turned it off.
    EXPECT_TRUE(push.WantCardOperateResults());
}

} // namespace quellix::test

namespace quellix::test {

TEST_F(ProgramHomeFixture, DemoHomePublishesSignedUpgradeInformationSoTheProgramIsUpToDate)
{
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELLIX_HOME"), m_dir.path());
    // The demo home points the services at the stand-in server on this port.
    env.insert(QStringLiteral("QUELLIX_SERVER_PORT"), QUrl(server->baseUrl()).port() > 0
                                                           ? QString::number(QUrl(server->baseUrl()).port())
                                                           : QString());
    demo.setProcessEnvironment(env);
    demo.start(QStringLiteral(QUELLIX_DEMO_HOME), {});
    ASSERT_TRUE(demo.waitForFinished(60000));
    ASSERT_EQ(demo.exitCode(), 0) << demo.readAll().toStdString();
    // The demo's signing key stays in the demo home, out of the server's reach.
    EXPECT_TRUE(QFileInfo::exists(m_home + QStringLiteral("demo-upgrade-signing.key")));
    EXPECT_FALSE(QFileInfo(m_home + QStringLiteral("demo-upgrade-signing.key")).permissions() & QFile::ReadOther);

    createModules();
    MessageService::Script script;
    modules.upgrade->UpgraderCheckNow();
    modules.upgrade->UserCheckFirst();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("当前已是最新的版本！"), QStringLiteral("管理系统是最新的版本！")}));
    // The program's own key does not trust the demo's information.
    script.clear();
    modules.upgrade->SetPublicKey(QByteArray::fromBase64(TDMSysUpgrade::DefaultPublicKey().toLatin1()));
    modules.upgrade->UpgraderCheckNow();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("升级信息的签名不正确，已拒绝升级")});
}

// The demo home's shop has no server address of its own on the stand-in
// server: the program's first start keeps the one config.ini names.
TEST_F(ProgramHomeFixture, TheFirstStartOfTheDemoHomeKeepsItsServerAddresses)
{
    ASSERT_NO_FATAL_FAILURE(makeDemoHome());
    const QString config = m_home + QStringLiteral("config.ini");
    const auto configured = [&config] {
        return TDMSys::ReadIniValue(config, QStringLiteral("Online"), QStringLiteral("ShopSvrWSUrl"), QString());
    };
    const QString address = configured();
    ASSERT_FALSE(address.isEmpty());

    TDMSysOptions options;
    modules.CreateModules(options);
    modules.WireAndStart();
    // The first beat asks the directory for the shop's servers and, once its
    // answer is read, the main server for its backup.
    ASSERT_TRUE(server->waitForReceived(QStringLiteral("Svr_GetShopServiceBaseURL2"), 1, 30000));
    ASSERT_TRUE(server->waitForReceived(QStringLiteral("GetUrlOfBackUpService2"), 1, 30000));
    ASSERT_TRUE(test::passTimersArmedSoFar());
    EXPECT_EQ(configured(), address);
    EXPECT_EQ(modules.sys->ShopSvrWSUrl(), address);
    EXPECT_EQ(modules.remoteModules->remote().MainURL1(), address);
}

} // namespace quellix::test

namespace quellix::test {

// The demo's first stock bill lists its product with the category and unit
// in the purchase details; a transfer's stock bill is found for printing.
TEST_F(ProgramHomeFixture, TheDemosStockBillShowsItsCategoryAndUnitAndATransferBillPrints)
{
    ASSERT_NO_FATAL_FAILURE(makeDemoHome());
    createModules();
    DbConnection &db = modules.sys->ADOConnSQL();
    QSqlQuery q = db.query(QStringLiteral("select vhrMaterialType, vhrUnitName from (") + TDM_Material::EntryFindSql() +
                               QStringLiteral(") a where intBillType=1 and vhrBillCode=?"),
                           {QStringLiteral("000001")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("洗护用品"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("瓶"));

    // "提交后打印单据": the allot-out bill of the transfer goes to the printer.
    modules.CreateMainWindow();
    modules.WireAndStart();
    ASSERT_NE(modules.transfers, nullptr);
    IAllotBillPrinter &printer = *modules.transfers;
    try {
        printer.PrintAllotBill(false, QStringLiteral("DB20260101001"));
        FAIL() << "a transfer without a stock bill printed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("没有找到要打印的单据!"));
    }
    db.exec(QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut, vhrOPKey)"
                           " values (9, '000099', '2026-01-01 10:00:00', 1, 0, 'DB20260101001')"));
    try {
        printer.PrintAllotBill(false, QStringLiteral("DB20260101001"));
    } catch (const Exception &e) {
        // Found and on its way: only a missing printer stops it here.
        EXPECT_NE(e.message(), QStringLiteral("没有找到要打印的单据!"));
    }
}

} // namespace quellix::test

namespace quellix::test {

// The member data layer is created with the system's shop, clock and run
// parameters, for the member, card and cashier forms.
TEST_F(ProgramHomeFixture, TheMemberDataLayerWorksForTheInstallationsShop)
{
    createModules();
    ASSERT_NE(modules.members, nullptr);
    // The shop's extra records open from their menu number.
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(613));
    MemTable &member = modules.members->member().dxMD_Member;
    member.append();
    member.setValue(QStringLiteral("Code"), QStringLiteral("0001"));
    member.post();
    QString xml;
    modules.members->member().MemberToXml(member, nullptr, xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<ShopID Value=\"10001\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<CreateTime Value=\"2026-12-14 10:")));
    // The shared card password is a run parameter and needs no server; it
    // is kept as a hash and needs its right, which the built-in
    // administrator holds while nobody else is given it.
    const QString hash = TDMSys::MakePasswordHash(QStringLiteral("8888"));
    modules.common->SetRunParam(QStringLiteral("CardCommonPassword"), QString(), hash);
    modules.sys->User().LogOn({QStringLiteral("11"), QStringLiteral("管理员")});
    EXPECT_TRUE(modules.members->member().CheckCardPasswordOrCommon(5, QStringLiteral("8888")));
}

TEST_F(ProgramHomeFixture, TheConfiguredCardReaderIsOpenedAndAMadeCardInItStandsForThePassword)
{
    const QString config = m_home + QStringLiteral("config.ini");
    TDMSys::WriteIniValue(config, QStringLiteral("CardDevice"), QStringLiteral("CardDeviceType"), QStringLiteral("4"));
    TDMSys::WriteIniValue(config, QStringLiteral("CardDevice"), QStringLiteral("CardPwdProtect"), QStringLiteral("1"));
    createModules();
    ASSERT_NE(modules.devices, nullptr);
    Tdm_CardDevice &device = modules.devices->cardDevice();
    EXPECT_EQ(Tdm_CardDevice::Instance(), &device);
    EXPECT_TRUE(device.Initialized);
    EXPECT_EQ(device.DeviceType, 4);
    EXPECT_TRUE(device.CardPwdProtect);
    // Without a card key of the shop the workstation made its own.
    EXPECT_FALSE(modules.sys->GetSecrets().value(QLatin1String(Secrets::DefaultCardKey), QString()).isEmpty());
    EXPECT_TRUE(modules.members->member().CardNeedsPassword(QStringLiteral("8001")));

    MifareCardSimulator &field = modules.devices->machines().Field();
    field.CreateBlankCard(QStringLiteral("c"), 1);
    field.Present(QStringLiteral("c"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.CardPresent(); }, 20000));
    QString sign;
    device.MakeCard(QString(), QStringLiteral("8001"), sign);
    field.Remove();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device.CardPresent(); }, 20000));
    field.Present(QStringLiteral("c"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.CardValid(); }, 20000));
    EXPECT_FALSE(modules.members->member().CardNeedsPassword(QStringLiteral("8001")));
    EXPECT_TRUE(modules.members->member().CardNeedsPassword(QStringLiteral("8002")));
    modules.Shutdown();
    EXPECT_EQ(Tdm_CardDevice::Instance(), nullptr);
}

TEST_F(ProgramHomeFixture, TheContactCardReaderOpensAtStartAndCardMakingAndTheDisplayAreThere)
{
    const QString config = m_home + QStringLiteral("config.ini");
    TDMSys::WriteIniValue(config, QStringLiteral("CardDevice"), QStringLiteral("CardDeviceType"), QStringLiteral("3"));
    createModules();
    Tdm_CardDevice &device = modules.devices->cardDevice();
    EXPECT_TRUE(device.Initialized);
    EXPECT_EQ(device.DeviceType, 3);
    EXPECT_TRUE(device.CanMakeICCard());
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(315));
    MemoryCardSimulator &slot = modules.devices->machines().Slot();
    slot.CreateBlankCard(QStringLiteral("m"));
    slot.Insert(QStringLiteral("m"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.CardPresent(); }, 20000));
    QString sign;
    device.MakeCard(QString(), QStringLiteral("9001"), sign);
    slot.Remove();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device.CardPresent(); }, 20000));
    slot.Insert(QStringLiteral("m"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.CardValid(); }, 20000));
    EXPECT_EQ(device.CardNO, QStringLiteral("9001"));
    // No display is fitted by default: it stays silent.
    ASSERT_NE(TDM_CustomerDisplay::Instance(), nullptr);
    EXPECT_FALSE(TDM_CustomerDisplay::Instance()->Opened());
    EXPECT_EQ(TDM_CustomerDisplay::Instance()->ShowValue(QStringLiteral("1")), 0);
    EXPECT_NE(TSwipeCard::Instance(), nullptr);
}

TEST_F(ProgramHomeFixture, TheSaleDataModuleNumbersBillsAndReachesTheClearingAndTheVoidHistory)
{
    createModules();
    ASSERT_NE(modules.sale, nullptr);
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(616));
    EXPECT_EQ(modules.shell->commonFunctions().SaleClearing, modules.sale.get());
    modules.sale->NewBill();
    ASSERT_TRUE(modules.sale->SaveBill({}));
    EXPECT_EQ(modules.sale->ADOQ_Bill().asString(QStringLiteral("vhrBillCode")), QStringLiteral("000001"));
    // The day start of the cashier's settings is the system's business-day rule.
    modules.sale->SetWorkdayBeginTime(QTime(6, 0));
    EXPECT_EQ(modules.sys->GetBusinessDayRule().daySwitchTime, QTime(6, 0));
    // Voiding voids the bill's stock bills through the stock module.
    EXPECT_EQ(modules.shell->commonFunctions().StockClearing, &modules.stock->material());
    modules.sys->User().LogOn({QStringLiteral("1"), QStringLiteral("管理员")});
    EXPECT_TRUE(modules.sale->BackOutBill(modules.sale->CurrentBillID(), 2));
    EXPECT_TRUE(modules.sale->IsBillBackOut(modules.sale->CurrentBillID()));
}

TEST_F(ProgramHomeFixture, TheClientAccessExchangeBringsTheServerTimeAndItsFormsAreReached)
{
    TDMSys::WriteIniValue(m_home + QStringLiteral("config.ini"), QStringLiteral("Online"), QStringLiteral("ClientAccessBaseUrl"),
                          server->baseUrl() + QStringLiteral("/Halvorine"));
    server->store().setValue(QStringLiteral("ClientAccess.ServiceNow"), QStringLiteral("2026-12-14 09:30:00"));
    createModules();
    for (int id : {709, 719, 721, 722, 724})
        EXPECT_TRUE(modules.shell->systemWin().IsRegistered(id)) << id;
    EXPECT_TRUE(bool(UBackupDatabase::OfferCloudUpload));
    EXPECT_EQ(modules.shell->services().clientAccess.ClientAccessState(), 0);
    modules.WireAndStart();
    EXPECT_TRUE(QTest::qWaitFor([&] { return modules.shell->services().clientAccess.ClientAccessState() == 1; }, 20000));
    EXPECT_EQ(modules.sys->Neighbours->ServerTime().value_or(QDateTime()), QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    EXPECT_EQ(modules.shell->services().clientAccess.ClientMessageCount(), 0);
    modules.Shutdown();
    EXPECT_FALSE(bool(UBackupDatabase::OfferCloudUpload));
}

TEST_F(ProgramHomeFixture, WithoutAClientAccessAddressNothingIsAskedAndTheLogInDoesNotWait)
{
    createModules();
    modules.WireAndStart();
    EXPECT_EQ(modules.shell->services().clientAccess.ClientAccessState(), 2);
    EXPECT_EQ(server->receivedCount(QStringLiteral("GetClientBasicInfo")), 0);
}

// The desk's server line and the settings' protection button reach the
// client-access forms, not the stand-ins that say "功能尚未提供".
TEST_F(ProgramHomeFixture, TheDeskAndTheSettingsReachTheClientAccessForms)
{
    createModules();
    IClientAccess &notices = modules.shell->desk().clientAccess;
    EXPECT_FALSE(notices.NoticesShowing());
    EXPECT_NO_THROW(notices.ShowNotices(100, 100)); // no message held: nothing shows
    EXPECT_FALSE(notices.NoticesShowing());
    EXPECT_EQ(notices.ClientMessageCount(), 0);
    EXPECT_NO_THROW(notices.HideNotices());
    // The settings' protection button reaches the online module.
    ASSERT_NE(modules.clientAccess, nullptr);
    modules.Shutdown();
}

// The messaging modules take the slots that waited for them: the sending
// wrapper's SMS client, the server's messages, the desk's SMS queue, the
// main window's activation and the settings' checkout SMS template.
TEST_F(RemoteWiring, MessagingTakesTheSlotsOfTheSMSClientInboxAndQueue)
{
    // The client-access exchange at that address finds the pinned clock far
    // from the server's and says so: the script takes that warning.
    MessageService::Script script;
    TDMSys::WriteIniValue(m_home + QStringLiteral("config.ini"), QStringLiteral("Online"),
                          QStringLiteral("ClientAccessBaseUrl"), server->baseUrl() + QStringLiteral("/Halvorine"));
    // The SMS service knows the installation's log-in key.
    server->store().setValue(SMSServiceStore::loginKeyKey(), Tdm_CSSMS::LoginKey());
    startWithAccount();
    // The operator gave the installation's serial to the shop's chain, and
    // the server has the shop's record of it once the shop logged in.
    const QString serial = modules.sys->GetClientSerialNumber();
    ASSERT_FALSE(serial.isEmpty());
    ASSERT_TRUE(ShopSession::assignSerial(server->store(), serial, QStringLiteral("shop1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ShopSession::ownerOfSerial(server->store(), serial).session.isEmpty(); },
                                15000));
    ASSERT_NE(modules.messaging, nullptr);
    EXPECT_EQ(modules.web->SMSClient, static_cast<ISMSClient *>(&modules.messaging->sms()));
    EXPECT_NO_THROW(emit modules.remoteModules->push().MsgFromSvrArrived(0));
    EXPECT_EQ(modules.messaging->notify().GetCount(), 0);
    EXPECT_EQ(modules.shell->desk().sms.UnsentSMSCount(), modules.smsSending->UnsentSMSCount());
    EXPECT_EQ(modules.shell->desk().sms.UnsentSMSCount(), 0);
    bool smsEditorShown = false;
    onNextModal<TfrmSaleSMSContentEdit>([&smsEditorShown](TfrmSaleSMSContentEdit *editor) {
        smsEditorShown = true;
        editor->close();
    });
    modules.settingsServices->ShowSaleSMSContentEditor(nullptr);
    EXPECT_TRUE(smsEditorShown);
    modules.shell->services().session.SetMainFormActive(false);
    EXPECT_FALSE(modules.messaging->notify().MainFormActive());
    modules.shell->services().session.SetMainFormActive(true);
    EXPECT_TRUE(modules.messaging->notify().MainFormActive());

    double points = 0;
    QString result;
    EXPECT_TRUE(modules.web->SendSMS({QStringLiteral("13900000001")}, QStringLiteral("您好"), points, result, false))
        << result.toStdString();
    EXPECT_EQ(result, QStringLiteral("短信发送完成 !"));
    const auto sent = server->received(QStringLiteral("SendSMS_2"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].arg(QStringLiteral("sContext")), QStringLiteral("MsgCate=2"));
    modules.Shutdown();
}

// The employee module reads its settings at start and follows what the
// settings form saves; its forms answer under their numbers.
TEST_F(ProgramHomeFixture, AMachineWithFingerprintsGetsTheSimulatedReaderUnderTheFingerprintModule)
{
    TDMSys::WriteIniValue(m_home + QStringLiteral("config.ini"), QStringLiteral("Enroll"), QStringLiteral("EnrollEnabled"),
                          QStringLiteral("1"));
    createModules();
    ASSERT_NE(modules.fingerprint, nullptr);
    Tdm_Enroll *enroll = &modules.fingerprint->enroll();
    EXPECT_EQ(&modules.shell->services().fingerprint, enroll);
    EXPECT_EQ(modules.devices->cardDevice().Fingerprint, enroll);
    EXPECT_EQ(modules.fingerprint->memberEnroll().get(), enroll);
    EXPECT_FALSE(modules.sys->CanUseEnroll()) << "no reader before the main window";
    modules.CreateMainWindow();
    EXPECT_TRUE(enroll->HasDriver());
    EXPECT_TRUE(modules.sys->CanUseEnroll());
    EXPECT_TRUE(QDir(m_home + QStringLiteral("FingerSim")).exists());
    modules.Shutdown();
}

TEST_F(ProgramHomeFixture, TheEmployeeModuleReadsItsSettingsAndItsFormsAreRegistered)
{
    createModules();
    ASSERT_NE(modules.staff, nullptr);
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(201));
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(204));
    EXPECT_EQ(modules.staff->employee().Kept().TurnoverCalcMode, 1);
    modules.sys->SystemProfile().SetValue(116, QStringLiteral("Employee"), QStringLiteral("TurnoverCalcMode"),
                                          QStringLiteral("3"));
    modules.settingsServices->SetBackCalcUploadItemTurnover(false);
    EXPECT_EQ(modules.staff->employee().Kept().TurnoverCalcMode, 3);
    modules.Shutdown();
}

// Start-up wires the back-calculation: the shell's workers queue into it,
// the dispatcher runs it when an operation window closes, the settings form
// and the log-in set its flags, and 601 opens the income and expense bill.
TEST_F(ProgramHomeFixture, TheBackCalculationIsWiredAndStarted)
{
    createModules();
    modules.WireAndStart();
    ASSERT_NE(modules.backCalcModules, nullptr);
    EXPECT_EQ(modules.backCalcModules->backCalc().QueueMode(), 2);
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(601));
    modules.shell->thread().QueueBackCalc(3, QDate(2026, 12, 14));
    ASSERT_EQ(modules.backCalcModules->backCalc().QueueCount(), 1);
    EXPECT_EQ(modules.backCalcModules->backCalc().QueuedTasks().first().type, 4);
    modules.shell->services().closing.RunQueueNow(1);
    EXPECT_EQ(modules.backCalcModules->backCalc().QueueCount(), 0);
    modules.settingsServices->SetBackCalcUploadItemTurnover(true);
    EXPECT_TRUE(modules.backCalcModules->backCalc().UploadEmployeeItemTurnover());
    modules.shell->services().session.SetCardResultRight(true);
    EXPECT_TRUE(modules.backCalcModules->backCalc().CardResultUserRight);
    modules.Shutdown();
}

TEST_F(ProgramHomeFixture, TheSettingsVisualCardButtonsOpenThePrintersDialogs)
{
    createModules();
    ASSERT_NE(modules.devices, nullptr);
    bool listShown = false;
    onNextModal<TfrmVisualCard_PrintFmt_Set>([&listShown](TfrmVisualCard_PrintFmt_Set *list) {
        listShown = true;
        list->close();
    });
    modules.settingsServices->ShowVisualCardPrintFormats(nullptr, 1);
    EXPECT_TRUE(listShown);
    bool optionsShown = false;
    onNextModal<TfrmSMJVisualCard_Option>([&optionsShown](TfrmSMJVisualCard_Option *dialog) {
        optionsShown = true;
        dialog->close();
    });
    modules.settingsServices->ShowVisualCardOptions(nullptr, 1);
    EXPECT_TRUE(optionsShown);
    modules.Shutdown();
}

// The wallet is made with the modules, before the payment dialogs and the
// card windows that open its trade dialogs, and goes at the shutdown.
TEST_F(RemoteWiring, TheWalletIsMadeWithTheModulesAndItsTradeListsAreInTheMenu)
{
    createModules();
    ASSERT_NE(modules.wallet, nullptr);
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(617));
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(618));
    modules.Shutdown();
    EXPECT_EQ(modules.wallet, nullptr);
}

// The card dialog is opened with the member layer, the data access object
// and the settings of this run: paid and credited amounts may differ unless
// the run parameter says otherwise.
TEST_F(ProgramHomeFixture, TheCardDialogsServicesArePublished)
{
    createModules();
    ASSERT_NE(modules.cards, nullptr);
    EXPECT_EQ(&modules.cards->issueForms()->customer.member, &modules.members->member());
    EXPECT_EQ(&modules.cards->issueForms()->dao, modules.dao.get());
    EXPECT_TRUE(modules.cards->issueForms()->rules.Settings().AmountsMayDiffer);
    modules.common->SetRunParam(QStringLiteral("CardFundCanRMoneyAMoneyNTS"), QString(), QStringLiteral("false"));
    EXPECT_FALSE(modules.cards->issueForms()->rules.Settings().AmountsMayDiffer);
    EXPECT_EQ(modules.cards->issueForms()->rules.DefCardEmpGainType(), 1);
    modules.Shutdown();
}

// The cashier's item picker, fingerprint search, card-account history,
// member records and visual-card printer are filled by start-up, and each
// reaches the window its own folder built. Without a printer set up the
// visual-card commands stay hidden.
TEST_F(ProgramHomeFixture, StartUpFillsTheCashiersPickersHistoriesAndVisualCardSlots)
{
    createModules();
    const SaleBillServices s = modules.cashier->Services();
    // The required services are references the compiler checks; the
    // optional dispatch is filled too.
    EXPECT_NE(s.dispatch, nullptr);
    // What the slots open is there, so none of them answers "not provided".
    EXPECT_NE(modules.items, nullptr);
    EXPECT_NE(modules.cards, nullptr);
    ASSERT_NE(modules.members->forms(), nullptr);
    EXPECT_TRUE(modules.memberFormLinks->HasExtraRecords());
    ASSERT_NE(modules.devices, nullptr);
    EXPECT_FALSE(s.visualCard.Enabled());
    // A printer that is not set up refuses with its own text, printing too.
    const std::function<void()> uses[] = {[&s] { s.visualCard.CardIn(); },
                                          [&s] { s.visualCard.PrintBill(7, nullptr); }};
    for (const auto &use : uses) {
        try {
            use();
            ADD_FAILURE() << "no printer answered";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("设备不能使用"));
        }
    }
    modules.Shutdown();
}

TEST_F(ProgramHomeFixture, ThePrintingServiceIsPublishedAndTheMemberLayerFillsTheDepositBill)
{
    createModules();
    ASSERT_NE(modules.billPrint, nullptr);
    EXPECT_EQ(TDMBillPrint::Instance(), modules.billPrint.get());
    EXPECT_NO_THROW(modules.settingsServices->ReloadPrintSettings());
    // The drawer is pulsed through the receipt printer's port under the home.
    modules.billPrint->OpenCashDrawer();
    QFile pulses(m_home + QStringLiteral("Devices/ReceiptPrinter.bin"));
    ASSERT_TRUE(pulses.open(QIODevice::ReadOnly));
    EXPECT_EQ(pulses.readAll(), QByteArray::fromHex("1B700041FF"));

    modules.sys->ADOConnSQL().exec(QStringLiteral("insert into SaveMoneyBill (vhrCode, vhrMemberCardNO, intSaleType, "
                                                  "decAccountMoney, decFUNDMoney) values ('CZ000031', 'K8001', 1, 500, 500)"));
    ASSERT_TRUE(modules.members->member().OpenSaveMoneyBillPrint(int(modules.sys->ADOConnSQL().lastInsertId())));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_home + QStringLiteral("deposit.pdf"));
    modules.billPrint->PrintSaveMoneyBill(&printer);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {m_home + QStringLiteral("deposit.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("单据号:CZ000031"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("会员卡号:K8001"))) << printed.toStdString();
    modules.Shutdown();
}

} // namespace quellix::test

namespace quellix::test {

TEST_F(ProgramHomeFixture, TheServiceChargeRunIsInTheMenuAndAskedAfterLogInWhenTheShopWantsIt)
{
    createModules();
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(334));
    EXPECT_TRUE(modules.shell->systemWin().IsRegistered(333));
    MessageService::Script script;
    modules.shell->services().session.AskServiceChargeDeduct();
    EXPECT_TRUE(script.texts().isEmpty());
    modules.members->controller().SetAutoDeductServiceCharge(true);
    script.answer(MessageService::Answer::No);
    modules.shell->services().session.AskServiceChargeDeduct();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("马上操作会员卡扣除服务费吗 ?")});
    modules.Shutdown();
}

// The card-password prompt's "改密码" opens the card windows' password
// change; once the cards have gone it opens nothing.
TEST_F(ProgramHomeFixture, TheCardPasswordPromptsChangeOpensTheCardWindowsPasswordDialog)
{
    createModules();
    QString title;
    const auto watch = closeModals(title);
    modules.shell->services().session.ChangeCardPassword(0, nullptr);
    EXPECT_EQ(title, QStringLiteral("会员卡密码修改"));
    title.clear();
    modules.cards.reset();
    modules.shell->services().session.ChangeCardPassword(0, nullptr);
    modules.shell->services().session.AskServiceChargeDeduct();
    EXPECT_TRUE(title.isEmpty()) << title.toStdString();
    watch->stop();
    modules.Shutdown();
}

TEST_F(ProgramHomeFixture, TheCommissionSheetsRunFromTheirNumbersAndTheMonthlyOneNeedsCategories)
{
    createModules();
    for (int id : {208, 209, 212, 215, 517, 715})
        EXPECT_TRUE(modules.shell->systemWin().IsRegistered(id)) << id;
    modules.sys->User().LogOn({QStringLiteral("1"), QStringLiteral("管理员")});
    modules.sys->ADOConnSQL().exec(QStringLiteral("delete from BasicData_UserPurview where intPurviewID=209 and intUserID=1"));
    modules.sys->ADOConnSQL().exec(QStringLiteral("insert into BasicData_UserPurview (intPurviewID, intUserID, bitRefuse, "
                                                  "bitWrite) values (209, 1, 0, 1)"));
    // Setting 109 is off in a new shop: the calculation by category refuses.
    QString message;
    EXPECT_FALSE(modules.shell->systemWin().RunFunction(209, message));
    EXPECT_EQ(message, QStringLiteral("设置了区分项目类别后,才能使用!"));
    modules.Shutdown();
}

namespace {
// Runs one reminder pass of the desk's worker and waits for its end.
bool runDeskReminders(TDM_Thread &thread)
{
    bool done = false;
    thread.OnRemindDone = [&done] { done = true; };
    thread.StartRemind();
    const bool ended = QTest::qWaitFor([&done] { return done; }, 30000);
    thread.OnRemindDone = nullptr;
    return ended;
}
} // namespace

TEST_F(RemoteWiring, StartUpGivesTheDesksReminderWorkerEverySourceItCounts)
{
    startWithAccount();
    modules.remoteModules->remote().Login(Tdm_RemoteSvr::MainServer);
    // The first pass makes the server's member tables; every count is 0.
    ASSERT_TRUE(runDeskReminders(modules.shell->thread()));
    EXPECT_EQ(modules.shell->thread().Remind().Count(2), 0);

    server->store().withDatabase([](const QSqlDatabase &db) {
        for (const char *sql : {"INSERT INTO SvrMembers (ShopID, Code, Name, Birthday) VALUES (10001, 'M1', 'A', '1990-12-14')",
                                "INSERT INTO SvrMembers (ShopID, Code, Name, Birthday) VALUES (10001, 'M2', 'B', '1990-12-15')",
                                "INSERT INTO SvrMemberReminds (intShopID, intMemberID, intRemindType, dtmOneOffTime,"
                                " intRemindDay, vhrRemindContent) VALUES (10001, 1, 0, '2026-12-14 09:00:00', 0, 'x')",
                                "INSERT INTO SvrMemberReminds (intShopID, intMemberID, intRemindType, dtmOneOffTime,"
                                " intRemindDay, vhrRemindContent) VALUES (10001, 2, 1, '', 14, 'y')"}) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        }
    });
    const int receivedBefore = server->receivedCount(QStringLiteral("GetMemberRemindCount"));
    ASSERT_TRUE(runDeskReminders(modules.shell->thread()));
    EXPECT_EQ(modules.shell->thread().RemindRunCount(), 2);
    // Every source ran: the member counts come from the server, the run did
    // not stop at a missing one.
    EXPECT_EQ(modules.shell->thread().Remind().Count(1), 1);   // the birthday today, not tomorrow's
    EXPECT_EQ(modules.shell->thread().Remind().Count(2), 2);   // a one-off and a monthly reminder
    EXPECT_EQ(modules.shell->thread().Remind().Count(6), 0);
    EXPECT_GT(server->receivedCount(QStringLiteral("GetMemberRemindCount")), receivedBefore);
    modules.Shutdown();
}

namespace {
const QString kUnbuiltBegin = QStringLiteral("<!-- functions without a form: begin -->");
const QString kUnbuiltEnd = QStringLiteral("<!-- functions without a form: end -->");
} // namespace

// The README names every function number the menu offers whose form is not
// built yet (it answers "功能尚未提供"). After functions land, run this test
// with QUELLIX_README_UPDATE=1 to write the list anew.
TEST_F(ProgramHomeFixture, TheReadmeNamesEveryFunctionWithoutAForm)
{
    // The whole start-up: some folders register their functions while the
    // modules are wired and started.
    createModules();
    modules.CreateMainWindow();
    modules.WireAndStart();
    QStringList lines;
    for (const FunctionEntry &e : modules.shell->systemWin().MenuEntries())
        if (!e.opener)
            lines << QStringLiteral("- %1 %2").arg(e.id).arg(QString(e.caption).remove(QLatin1Char('&')));
    // One line a function, numbers ascending.
    std::sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char(' '), 1, 1).toInt() < b.section(QLatin1Char(' '), 1, 1).toInt();
    });
    const QString block = kUnbuiltBegin + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + kUnbuiltEnd;

    QFile readme(QStringLiteral(QUELLIX_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(readme.readAll());
    readme.close();
    const qsizetype begin = text.indexOf(kUnbuiltBegin);
    const qsizetype end = text.indexOf(kUnbuiltEnd);
    ASSERT_GE(begin, 0);
    ASSERT_GT(end, begin);
    const QString written = text.mid(begin, end + kUnbuiltEnd.size() - begin);
    if (written != block && qEnvironmentVariableIntValue("QUELLIX_README_UPDATE") == 1) {
        text.replace(begin, written.size(), block);
        ASSERT_TRUE(readme.open(QIODevice::WriteOnly | QIODevice::Truncate));
        readme.write(text.toUtf8());
        return;
    }
    EXPECT_EQ(written, block) << "README.md lists other functions than the menu has without a form; "
                                 "QUELLIX_README_UPDATE=1 writes the list anew";
}

// The cashier's security events are on record with the log switched off;
// its step trace is not, and a trace line carries one time stamp only.
TEST_F(ProgramHomeFixture, TheCashiersSecurityEventsAreLoggedWhateverTheSwitch)
{
    createModules();
    setLogSwitch(false);
    const SaleBillServices s = modules.cashier->Services();
    s.system.SecurityLog(QStringLiteral("使用卡公共密码：卡ID 7，单据 X1"));
    s.system.Log(QStringLiteral("26-12-14 10:00:00 开单=1"));
    EXPECT_TRUE(logText().contains(QStringLiteral("26-12-14 10:00:00 使用卡公共密码：卡ID 7，单据 X1")));
    EXPECT_FALSE(logText().contains(QStringLiteral("开单=1")));
    setLogSwitch(true);
    s.system.Log(QStringLiteral("26-12-14 10:00:00 开单=2"));
    EXPECT_TRUE(logText().contains(QStringLiteral("\r\n26-12-14 10:00:00 开单=2\r\n")));
}

// A card booking kept for the administrator is written to Log.txt with the
// log switched off: the cashier's message sends the administrator there.
TEST_F(ProgramHomeFixture, AKeptCardBookingIsLoggedWhateverTheSwitch)
{
    createModules();
    setLogSwitch(false);
    modules.accountMgr->AddRepairRecord(QStringLiteral("前台收银结算"), QStringLiteral("000123"), QStringLiteral("{G}"), 0, 42,
                                        35, QStringLiteral("Kind=5;"), QStringLiteral("结算中断，记账结果未知"));
    const QString text = logText();
    EXPECT_TRUE(text.contains(QStringLiteral("卡账户待处理记录：前台收银结算 账单【000123】 卡ID=0 会员ID=42 金额=35.00 Kind=5; "
                                             "结算中断，记账结果未知")))
        << text.toStdString();
}

} // namespace quellix::test

// ---- the start-up check of the required services -------------------------------

#include "app/RequiredServices.h"
#include "stock/ui/IStockFormServices.h"

namespace quellix::test {

TEST_F(RemoteWiring, TheProgramsModuleSetHasEveryRequiredService)
{
    startWithAccount();
    const RequiredServices check = modules.MissingServices();
    EXPECT_TRUE(check.Missing().isEmpty()) << check.RefusalText().toStdString();
    EXPECT_NO_THROW(modules.CheckRequiredServices());
}

// Each removed wire is named with its module: the slots a module made early
// is handed as later ones are made. (The customer screens', the card
// dialog's, the shell's and the desk's services, and the card windows the
// shell opens, are references: a set without one does not compile.)
TEST_F(RemoteWiring, EveryRemovedWireIsNamedWithItsModule)
{
    startWithAccount();
    const struct
    {
        std::function<void(ProgramModules &)> remove;
        QString named;
    } cases[] = {
        {[](ProgramModules &m) { m.shell->commonFunctions().SaleClearing = nullptr; }, QStringLiteral("收银(ISaleClearing)")},
        {[](ProgramModules &m) { m.web->SMSClient = nullptr; }, QStringLiteral("短信(SMSClient)")},
    };
    for (const auto &c : cases) {
        c.remove(modules);
        const RequiredServices check = modules.MissingServices();
        EXPECT_TRUE(check.Missing().contains(c.named)) << c.named.toStdString();
        try {
            modules.CheckRequiredServices();
            ADD_FAILURE() << "no refusal for " << c.named.toStdString();
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("程序运行所需的模块没有接入，程序不能启动："))) << e.what();
            EXPECT_TRUE(e.message().contains(c.named)) << e.what();
        }
    }
    EXPECT_EQ(modules.MissingServices().Missing().size(), int(std::size(cases)));
    // A module set without its stock is refused as well.
    const ProgramModules bare;
    EXPECT_TRUE(bare.MissingServices().Missing().contains(QStringLiteral("库存管理(StockModules)")));
}

// A wire forgotten at creation refuses the start before the heartbeats go
// out or the business clock starts.
TEST_F(RemoteWiring, AStartMissingAWireIsRefusedBeforeAnythingStarts)
{
    ShopSession::addAccount(server->store(), QStringLiteral("shop1"), QStringLiteral("pw"));
    createModules();
    modules.shell->commonFunctions().SaleClearing = nullptr;
    try {
        modules.WireAndStart();
        ADD_FAILURE() << "the start went on without the data clearing's cashier side";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("程序运行所需的模块没有接入，程序不能启动：收银(ISaleClearing)"));
    }
    // Beats leave only from started heartbeat threads: with the module still
    // unstarted once every posted start-up step has run, none is on its way.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(modules.remoteModules->remote().Started());
    EXPECT_EQ(server->receivedCount(QStringLiteral("DoHeartbeat")), 0);
}

// A settlement was cut short with the card's money booked; the program
// starts while the chain's server is down. Its repair waits for the server:
// nothing is reported as standing or put aside for the administrator while
// the server cannot say, and once the server is back the booking is taken
// back and the inbox says so, without a restart (nor three minutes later).
TEST_F(RemoteWiring, TheStartsRepairWaitsForTheServerAndFinishesOnceItIsBack)
{
    // The program reaches the server through a proxy that cuts it off for
    // now: it starts with the server down.
    FaultingProxy proxy(server->port());
    proxy.setPlan([](const QByteArray &) { return FaultingProxy::Fault{FaultingProxy::Act::DropRequest, 0}; });
    const QString config = m_home + QStringLiteral("config.ini");
    TDMSys::WriteIniValue(config, QStringLiteral("Online"), QStringLiteral("HostUrl"), proxy.url() + QLatin1Char('/'));
    TDMSys::WriteIniValue(config, QStringLiteral("Online"), QStringLiteral("ShopSvrWSUrl"), proxy.url());
    ShopSession::addAccount(server->store(), QStringLiteral("shop1"), QStringLiteral("pw"));
    createModules();
    modules.sys->SetWebCredentials(QStringLiteral("shop1"), QStringLiteral("pw"));

    // On the server, the card and its booking under the bill.
    ServerStore &store = server->store();
    store.withDatabase([](const QSqlDatabase &own) { MemberServiceData::ensureTables(own); });
    const qint64 card = serverExec(store, QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, AccountSurplus, FundSurplus, Cent)"
                                                         " VALUES (10001, 'C1', 440, 440, 0)"));
    const qint64 booked = serverExec(store, QStringLiteral("INSERT INTO SvrCardAccountDetails (CardID, Money, SubFund, Times, BillCode,"
                                                           " ShopUser) VALUES (?, 60, 0, 0, '000001', 'shop1')"),
                                     {card});
    // Here, the bill and the run of a settlement whose workstation is gone
    // (its mark is there, nobody holds it), with the booking's answer.
    DbConnection &db = modules.sys->ADOConnSQL();
    db.exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, dtmCreateTime, dtmFillDate, intIsAccount, intBackOut, intCardID)"
                           " values ('000001', '{B1}', '2026-12-14 10:00:00', '2026-12-14 00:00:00', 0, 0, ?)"),
            {card});
    const int billId = int(db.lastInsertId());
    const QString dataDir = QFileInfo(db.settings().databaseFile).absolutePath();
    {
        SaleSettleJournal journal(db.settings().databaseFile);
        const qint64 run = journal.open(SaleSettleJournal::Settle, billId, QStringLiteral("000001"), QStringLiteral("{B1}"),
                                        QDate(2026, 12, 14), QString(), QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        ASSERT_GT(run, 0);
        SaleSettleJournal::Booking b;
        b.kind = 1;
        b.payMode = pmMoneyCard;
        b.card = int(card);
        b.accountCate = Tdm_AccountMgr::Money;
        b.money = 60;
        journal.booked(journal.intent(run, b), int(booked));
    }
    DbConnection look(DbSettings{dataDir + QStringLiteral("/SaleSettleJournal.db")}, QStringLiteral("start-repair-look"));
    look.open();
    look.exec(QStringLiteral("update SettleJournal set vhrOwner='gone-workstation'"));
    QFile mark(dataDir + QStringLiteral("/SaleSettleJournal-gone-workstation.owner"));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    const auto journalRows = [&] { return look.scalar(QStringLiteral("select count(*) from SettleJournal")).toInt(); };
    const auto cancelled = [&] {
        return serverScalar(store, QStringLiteral("SELECT Cancelled FROM SvrCardAccountDetails WHERE ID=?"), {booked}).toInt() != 0;
    };
    TDM_Notify &inbox = modules.messaging->notify();
    const int messagesBefore = inbox.GetCount();

    modules.WireAndStart();
    Tdm_RemoteSvr &remote = modules.remoteModules->remote();
    remote.SetHeartbeatIntervalMSec(200);
    ASSERT_FALSE(remote.MainSvrCanAccess());
    // Several of the repair's looks go by: nothing is done, said or put aside.
    EXPECT_FALSE(QTest::qWaitFor([&] { return inbox.GetCount() != messagesBefore || journalRows() != 1; }, 7000));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Card_AccountRepairRecords")).toInt(), 0);

    // Back: the booking goes back and the inbox names it.
    proxy.setPlan({});
    const auto inboxText = [&] {
        QStringList said;
        const MemTable &messages = inbox.dmd_NotifyMsg();
        for (int i = 0; i < messages.rowCount(); ++i)
            said << messages.valueAt(i, messages.fieldIndex(QStringLiteral("vhrMessage"))).toString();
        return said.join(QLatin1Char('\n'));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return journalRows() == 0; }, 30000))
        << look.scalar(QStringLiteral("select group_concat(vhrNote) from SettleJournal")).toString().toStdString() << "\n"
        << inboxText().toStdString();
    EXPECT_TRUE(cancelled());
    EXPECT_DOUBLE_EQ(serverScalar(store, QStringLiteral("SELECT AccountSurplus FROM SvrCards WHERE ID=?"), {card}).toDouble(), 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inbox.GetCount() > messagesBefore; }, 5000));
    // The last word on the bill is that its booking was taken back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inboxText().section(QLatin1Char('\n'), -1).contains(QStringLiteral("已撤销服务器上的 1 笔会员卡记账")); },
                                5000))
        << inboxText().toStdString();
    EXPECT_TRUE(inboxText().section(QLatin1Char('\n'), -1).contains(QStringLiteral("000001")));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Card_AccountRepairRecords")).toInt(), 0);
}

} // namespace quellix::test
