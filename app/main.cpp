// The program's main body: prove the database, hold the single instance,
// build the modules in their fixed order, show the main window and run the
// event loop.
#include "FingerprintReaderPending.h"
#include "ProgramHome.h"
#include "QuellixApplication.h"
#include "ShellFunctions.h"
#include "ShellGlobals.h"
#include "ShellMessages.h"
#include "StartUpPending.h"
#include "TDBHelper.h"
#include "TDMBasicDataPurview.h"
#include "TDMSys.h"
#include "TDM_Model_SysUser.h"
#include "Tdm_RemoteSvr.h"
#include "TdmSystemWin.h"
#include "TfrmAppStartUp.h"
#include "TfrmMDIMain.h"

#include <QDir>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>

#include <memory>

using namespace quellix;

namespace {

const QString kTitle = QStringLiteral("Lorvant管理软件");

void showError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, kTitle, text, QMessageBox::Ok);
    box.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // 1. Formats: texts are always formatted with explicit patterns; the
    //    locale gives Chinese day and month names.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QuellixApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Ortik"));
    QApplication::setApplicationVersion(QStringLiteral(QUELLIX_VERSION));

    // 2. Splash.
    auto splash = std::make_unique<TfrmAppStartUp>();
    splash->ShowNow();

    // 3. The throw-away test connection: a missing database ends here.
    if (!TDBHelper::TestConnection()) {
        showError(QStringLiteral("数据库连接失败"));
        return 1;
    }

    // 4. The application title.
    QApplication::setApplicationName(kTitle);
    QApplication::setApplicationDisplayName(kTitle);

    // 5. Single instance: a lock in the home folder named after the title;
    //    a second copy ends silently. The lock lives until the process ends.
    QDir().mkpath(ProgramHome::path());
    QLockFile instanceLock(ProgramHome::file(kTitle + QStringLiteral(".lock")));
    instanceLock.setStaleLockTime(0);
    if (!instanceLock.tryLock(0))
        return 0;

    std::unique_ptr<TDMSys> sys;
    std::unique_ptr<Tdm_RemoteSvr> remote;
    std::unique_ptr<TDMBasicDataPurview> purview;
    std::unique_ptr<TDM_Model_SysUser> sysUser;
    std::unique_ptr<TdmSystemWin> systemWin;
    std::unique_ptr<FingerprintReaderPending> fingerprint;
    std::unique_ptr<TfrmMDIMain> mainWindow;
    ShellGlobals &globals = ShellGlobals::instance();
    try {
        // 6-7. The system module and the handler of escaped exceptions.
        sys = std::make_unique<TDMSys>();
        app.SetSystem(sys.get());
        sys->OnShowMessage = [](const QString &text) { ShellMessages::Show(QApplication::activeWindow(), text); };
        sys->OnAskQuestion = [](const QString &text) { return ShellMessages::AskYesNo(QApplication::activeWindow(), text); };
        sys->OnTerminate = [] { QCoreApplication::exit(0); };
        globals.sys = sys.get();
        globals.Terminate = [] { QCoreApplication::exit(0); };

        // 9-11. Settings store (inside TDMSys), TDM_Basic, Tdm_Common, Tdm_DAO.
        StartUpPending::CreateCommonModules(*sys);

        // 12. The data modules in their fixed order.
        remote = std::make_unique<Tdm_RemoteSvr>();
        purview = std::make_unique<TDMBasicDataPurview>(*sys);
        globals.purview = purview.get();
        sysUser = std::make_unique<TDM_Model_SysUser>(sys->ADOConnSQL());
        globals.sysUser = sysUser.get();
        fingerprint = std::make_unique<FingerprintReaderPending>();
        globals.fingerprint = fingerprint.get();
        sys->EnrollDriverAttached = [reader = fingerprint.get()] { return reader->HasDriver(); };
        StartUpPending::CreateDataModules(*sys);
        systemWin = std::make_unique<TdmSystemWin>(*sys, *purview);
        globals.systemWin = systemWin.get();
        // Each folder registers the openers of its function numbers.
        ShellFunctions::Register(*systemWin);

        // 14-15. Visual card and card device.
        StartUpPending::OpenDevices(*sys);

        // 16. The main window.
        mainWindow = std::make_unique<TfrmMDIMain>(*sys, *systemWin);

        // 21. Fingerprints, when switched on for this machine.
        if (sys->GetEnrollEnabled())
            mainWindow->CreateFingerprintControl();

        // 24, 26. The remote client's values (its start waits for the
        //    heartbeat settings of the basic-data module).
        remote->SetWebAccount(sys->WebUserName, sys->WebPassword);
        remote->SetAutoUpdateSvrURL(sys->GetAutoUpdateSvrURL());
        remote->SetLogoutOnExit(true);
        remote->SetSpeedSwitchOn(true);
        remote->SetMainSvrEnabled(sys->GetAllowAccessMainSvr());
        remote->SetReduSvrEnabled(sys->GetAllowAccessReduSvr());
        remote->SetUseProxy(sys->GetAllowUseProxy());
        remote->SetProxy(sys->GetHPRIOProxy());
        remote->SetProxyUserName(sys->GetHPRIOUserName());
        remote->SetProxyPassword(sys->GetHPRIOPassword());
        remote->OnLog = [s = sys.get()](const QString &text) { s->WriteLog(text, 1); };
        StartUpPending::WireAndStart(*sys);

        // 29.2 Business clock, cached settings, timers.
        sys->Start();
    } catch (const Exception &e) {
        splash.reset();
        showError(QStringLiteral("程序初始化中出现错误(") + e.message() + QStringLiteral(") 将立即关闭"));
        return 0;
    } catch (const std::exception &e) {
        splash.reset();
        showError(QStringLiteral("程序初始化中出现错误(") + QString::fromUtf8(e.what()) + QStringLiteral(") 将立即关闭"));
        return 0;
    }
    splash.reset();

    // 30. The event loop.
    sys->WriteLog(QStringLiteral("*初始化完成*"), 1);
    mainWindow->showMaximized();
    int code = 0;
    try {
        code = app.exec();
    } catch (const Exception &e) {
        showError(QStringLiteral("程序运行中出现错误(") + e.message() + QStringLiteral(") 将立即关闭"));
        return 0;
    } catch (const std::exception &e) {
        showError(QStringLiteral("程序运行中出现错误(") + QString::fromUtf8(e.what()) + QStringLiteral(") 将立即关闭"));
        return 0;
    }
    sys->WriteLog(QStringLiteral("*系统退出运行*"), 1);
    mainWindow.reset();
    globals.Reset();
    return code;
}
