/*
 * Carries the shell from construction to shutdown. The constructor builds the tool bar, a disabled
 * navigation page, the status panels and the timers, all still idle; the first show then queues
 * StartWork, which repeats beginWork until it returns without an exception or the user gives up.
 * beginWork checks shop number, log-in and clock before it fills the tool bar, enables the page
 * and starts the timers. A close goes through closeEvent to FormClose, which stops the timers
 * before the closing steps run.
 */
#include "TfrmMDIMain.h"

#include "core/widgets/HandlerGuard.h"
#include "ShellRegistry.h"
#include "IShellSessionNeighbours.h"
#include "ShellServices.h"
#include "ShopDetailsDownload.h"
#include "core/gui/IClientAccess.h"
#include "TdmSystemWin.h"
#include "UUserEdit.h"
#include "Ulogin.h"
#include "UnitPswDlg.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/gui/MessageService.h"
#include "core/gui/WindowPlacement.h"
#include "core/sys/TDBHelper.h"
#include "core/sys/TDMSys.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "desk/DeskServices.h"
#include "desk/TDM_Thread.h"
#include "desk/TFram_Desk.h"
#include "desk/TfrmNavigation2015.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quellix {

// The order matters: ApplyIdentity writes into the support panel, and the hooks lead to code that
// uses the navigation page, so both come after the create steps. The hooks capture this and live
// in objects the window only refers to, which is why the destructor clears them.
TfrmMDIMain::TfrmMDIMain(TDMSys &sys, TdmSystemWin &systemWin, ShellServices &services, QWidget *parent)
    : QMainWindow(parent), m_sys(sys), m_systemWin(systemWin), m_services(services)
{
    setObjectName(QStringLiteral("frmMDIMain"));
    fitMinimumSizeToScreen();
    setStyleSheet(QStringLiteral("QMainWindow { background: #9fb1c5; }"));
    createMenuBar();
    createNavigation();
    createStatusPanels();
    createTimers();
    m_systemWin.OnActivate = [this] { FormActivate(); };
    m_systemWin.OnDeactivate = [this] { FormDeactivate(); };
    m_systemWin.OnCloseConfirmed = [this] { stopTimers(); };
    m_services.ShopAccountKept = [this](QWidget *parent) { DownloadShopDetails(parent); };
    ApplyIdentity();
}

void TfrmMDIMain::createMenuBar()
{
    FmMenu1 = new QToolBar(QStringLiteral("功能"), this);
    FmMenu1->setMovable(false);
    FmMenu1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FmMenu1->setStyleSheet(QStringLiteral("QToolBar { spacing: 4px; padding: 3px; } "
                                          "QToolButton { padding: 5px 12px; font-size: 11pt; }"));
    addToolBar(Qt::TopToolBarArea, FmMenu1);
}

void TfrmMDIMain::createNavigation()
{
    // The navigation page: sections, function and report pages, the tool
    // bar of everyday actions and the desk, over the shell's workers and
    // the desk's neighbours.
    auto *navigation = new TfrmNavigation2015(m_sys, m_systemWin, m_services, m_services.thread, m_services.desk, this);
    // The tool bar is rebuilt after a new log-in because BuildToolBar reads which menu entries are
    // visible only while it runs.
    navigation->OnReLoggedIn = [this] {
        ApplyIdentity();
        BuildToolBar();
    };
    m_navigation = navigation;
    setCentralWidget(m_navigation);
    // Nothing is offered before somebody logs in.
    m_navigation->setEnabled(false);
}

void TfrmMDIMain::createStatusPanels()
{
    m_panelShop = new QLabel(this);
    m_panelUser = new QLabel(this);
    m_panelTime = new QLabel(this);
    m_panelSupport = new QLabel(this);
    m_panelVersion = new QLabel(QStringLiteral("文件版本 %1").arg(QCoreApplication::applicationVersion()), this);
    for (QLabel *l : {m_panelShop, m_panelUser, m_panelTime, m_panelSupport})
        statusBar()->addWidget(l, 1);
    statusBar()->addPermanentWidget(m_panelVersion);
}

// Sets intervals and handlers but starts nothing, so no timer fires before the log-in. beginWork
// starts the clock and three of the one-shots; tmrClientBasicInfo is started by the tmrSystemInfo
// handler below.
void TfrmMDIMain::createTimers()
{
    tmrNowTime.setInterval(1000);
    tmrSystemInfo.setInterval(6000);
    tmrSystemInfo.setSingleShot(true);
    tmrClientBasicInfo.setInterval(5000);
    tmrClientBasicInfo.setSingleShot(true);
    tmr_OPNavigation.setInterval(10);
    tmr_OPNavigation.setSingleShot(true);
    tmrCheckPromptIntegrateSync.setInterval(10000);
    tmrCheckPromptIntegrateSync.setSingleShot(true);
    connect(&tmrNowTime, &QTimer::timeout, this, [this] { tmrNowTimeTimer(); });
    // With six seconds here and five on tmrClientBasicInfo, the second timer runs out about eleven
    // seconds after the work began, and only if server information is visible and the message
    // count is above zero.
    connect(&tmrSystemInfo, &QTimer::timeout, this, [this] {
        // A background check: a failure is written to the log, never shown.
        try {
            ShellServices &g = m_services;
            if (m_sys.GetServerInfoVisible() && g.clientAccess.ClientMessageCount() > 0)
                tmrClientBasicInfo.start();
        } catch (const Exception &e) {
            HandlerGuard::LogFailure(m_sys, QStringLiteral("读取服务器消息"), e);
        }
    });
    connect(&tmr_OPNavigation, &QTimer::timeout, this, [this] {
        HandlerGuard::Run(&m_sys, [this] {
            if (m_sys.GetAutoShowOPNavigation())
                m_services.session.ShowOperationWizard();
        });
    });
    connect(&tmrCheckPromptIntegrateSync, &QTimer::timeout, this, [this] {
        HandlerGuard::Run(&m_sys, [this] {
            IShellSessionNeighbours &session = m_services.session;
            session.PromptIntegrateSync();
            session.AskServiceChargeDeduct();
        });
    });
}

TfrmMDIMain::~TfrmMDIMain()
{
    m_systemWin.OnActivate = nullptr;
    m_systemWin.OnDeactivate = nullptr;
    m_systemWin.OnCloseConfirmed = nullptr;
    m_services.ShopAccountKept = nullptr;
    // The page and its desk go before the workers the window may own.
    delete m_navigation;
    // Deleting the page also took it off the window's child list, so the base destructor does not
    // delete it again; the null keeps a late FormActivate from using it.
    m_navigation = nullptr;
}

void TfrmMDIMain::ApplyIdentity()
{
    const QString caption = m_sys.GetSystemTitle() + QStringLiteral("  ") + m_sys.GetSystemEdition();
    setWindowTitle(caption);
    const QString company = m_sys.GetTechnicCompany();
    m_panelSupport->setText(company.trimmed().isEmpty() ? QString() : QStringLiteral("技术支持：") + company);
    const QString last = ShellRegistry::LastLoginUser();
    if (!last.isEmpty())
        m_sys.User().SetLastLoginName(last);
    m_sys.LoadShopIdentity();
    // The automatic check is always on (setting 909), so its results stay
    // quiet until the user asks with the upgrade button.
    m_services.upgrade.UpgraderQuiet = m_sys.GetAutoCheckUpdate();
    // The clock and the support text are still written to the status bar,
    // but the navigation page shows them; the frame's own bar stays hidden.
    statusBar()->hide();
}

// Rebuilds the bar from nothing on each call. A visible top entry with a submenu becomes a button
// that opens it at once; one without is added as the action itself, so later changes to its text
// or enabled state show on the bar. A submenu entry hidden at this moment gets no button until the
// next call.
void TfrmMDIMain::BuildToolBar()
{
    FmMenu1->clear();
    QMenu *menu = m_systemWin.MainMenu();
    for (QAction *top : menu->actions()) {
        if (!top->isVisible())
            continue;
        if (QMenu *sub = top->menu()) {
            auto *button = new QToolButton(FmMenu1);
            button->setText(top->text());
            button->setMenu(sub);
            button->setPopupMode(QToolButton::InstantPopup);
            button->setProperty("groupTag", top->data());
            FmMenu1->addWidget(button);
        } else {
            FmMenu1->addAction(top);
        }
    }
}

void TfrmMDIMain::refreshStatusTexts()
{
    const QString shop = m_sys.GetShopName();
    m_panelShop->setText(QStringLiteral("使用单位：%1").arg(shop));
    m_panelUser->setText(QStringLiteral("用户：%1").arg(m_sys.User().Name()));
    m_navigation->ShowStatusTexts();
}

// Reached from beginWork and from the ShopAccountKept hook. A null parent falls back to the main
// window, and the status texts are refreshed only when Run reports true.
void TfrmMDIMain::DownloadShopDetails(QWidget *parent)
{
    if (!m_services.shopDetails)
        return;
    if (ShopDetailsDownload::Run(m_sys, *m_services.shopDetails, parent ? parent : this))
        refreshStatusTexts();
}

void TfrmMDIMain::tmrNowTimeTimer()
{
    m_panelTime->setText(QStringLiteral("当前时间：")
                         + QLocale(QLocale::Chinese, QLocale::China)
                               .toString(m_sys.GetNow(), QStringLiteral("yyyy年MM月dd日 dddd HH:mm:ss")));
    m_navigation->RzSP_TimeGetDateTime();
}

void TfrmMDIMain::fitMinimumSizeToScreen()
{
    const QScreen *shown = screen();
    if (!shown)
        return;
    const QSize wanted = WindowPlacement::ContentMinimum(QSize(1024, 768), WindowPlacement::FrameOf(this),
                                                         shown->availableGeometry());
    // Each move event ends here, so the minimum is set only when the computed size differs.
    if (minimumSize() != wanted)
        setMinimumSize(wanted);
}

void TfrmMDIMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The window manager's frame is known only once it has framed the window.
    fitMinimumSizeToScreen();
}

// m_started ties the log-in to the first show: showing the window again just refits its minimum
// size.
void TfrmMDIMain::showEvent(QShowEvent *event)
{
    fitMinimumSizeToScreen();
    QMainWindow::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The log-in runs once the window is on the screen and the loop turns.
    QTimer::singleShot(0, this, [this] { HandlerGuard::Run(&m_sys, [this] { StartWork(); }); });
}

// Only an exception leads to the question; a beginWork that returns ends the loop, even when the
// log-in was refused and the program is already set to end. Answering yes runs beginWork again
// from its top, log-in included.
void TfrmMDIMain::StartWork()
{
    for (;;) {
        QString failed;
        try {
            beginWork();
            return;
        } catch (const Exception &e) {
            failed = e.message();
        } catch (const std::exception &e) {
            failed = QString::fromUtf8(e.what());
        }
        const auto again = MessageService::question(
            QStringLiteral("程序没有启动完成：%1\n是否重新登录？选择“否”将关闭程序。").arg(failed), QStringLiteral("提示"),
            MessageService::Buttons::YesNo, this);
        if (again != MessageService::Answer::Yes) {
            showMinimized();
            m_sys.TerminateAfter(1000);
            return;
        }
    }
}

void TfrmMDIMain::beginWork()
{
    ShellServices &g = m_services;
    const QString popup = g.RunParam(QStringLiteral("OnlyMainFacePopupMsg"), QStringLiteral("1"));
    // The text is turned into a number first: 1 or 2 switches the flag on, while 0 or a word such
    // as yes gives 0 and switches it off.
    OnlyMainFacePopupMsg = popup.trimmed().toInt() != 0;
    if (m_sys.ShopID() == 0) {
        // Nobody can log in without a shop number; say so instead of ending
        // with no window at all.
        MessageService::error(TDBHelper::NoShopNumberText(), QString(), this);
        showMinimized();
        m_sys.TerminateAfter(1000);
        return;
    }
    // The log-in precedes the tool bar, the page and the timers, so these start only for a user
    // who is logged in.
    if (!Ulogin::StartupLogin(m_sys, m_services, this)) {
        showMinimized();
        m_sys.TerminateAfter(1000);
        return;
    }
    if (!m_sys.CheckClockNotTurnedBack()) {
        showMinimized();
        return;
    }
    // A shop whose account was entered at this start takes its name and
    // contacts from the chain's server before the work begins.
    if (m_services.ShopSetUpThisRun && m_services.ShopSetUpThisRun())
        DownloadShopDetails(this);
    BuildToolBar();
    m_navigation->setEnabled(true);
    m_navigation->RefreshView();
    tmrNowTime.start();
    tmrSystemInfo.start();
    // The first tick would come a second later, so the clock and the status texts are written once
    // by hand.
    tmrNowTimeTimer();
    refreshStatusTexts();
    tmr_OPNavigation.start();
    tmrCheckPromptIntegrateSync.start();
    activateWindow();
    // Called directly because activateWindow brings no change event when the window is already
    // active, and the session must still be told.
    FormActivate();
    if (OnWorkStarted)
        OnWorkStarted();
}

// Qt's change event and the m_systemWin hook can both lead here for one activation, so the work
// must stay harmless when repeated. The null test covers calls that come while no page exists.
void TfrmMDIMain::FormActivate()
{
    // A function may have changed the shop's name or the user.
    if (m_navigation)
        m_navigation->ShowStatusTexts();
    m_services.session.SetMainFormActive(true);
}

// With OnlyMainFacePopupMsg off, the session is not told from here that the window lost the focus,
// so it keeps the active state set before.
void TfrmMDIMain::FormDeactivate()
{
    if (!OnlyMainFacePopupMsg)
        return;
    m_services.session.SetMainFormActive(false);
}

void TfrmMDIMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
}

// m_mayClose skips the question but not FormClose, so CloseWithoutQuery still goes through all the
// closing steps.
void TfrmMDIMain::closeEvent(QCloseEvent *event)
{
    if (!m_mayClose) {
        // Starts as false, so a query that fails before it answers leaves the window open.
        bool canClose = false;
        HandlerGuard::Run(&m_sys, [&] { canClose = m_systemWin.MainFormCloseQuery(this); });
        if (!canClose) {
            event->ignore();
            return;
        }
    }
    FormClose();
    m_mayClose = true;
    event->accept();
}

// Runs when m_systemWin reports a confirmed close and again from FormClose, which covers a close
// without the question; stopping a stopped timer does nothing. One-shots still waiting are
// dropped, and the desk's load timer stops too.
void TfrmMDIMain::stopTimers()
{
    m_closing = true;
    for (QTimer *timer : {&tmrNowTime, &tmrSystemInfo, &tmrClientBasicInfo, &tmr_OPNavigation, &tmrCheckPromptIntegrateSync})
        timer->stop();
    if (m_navigation && m_navigation->Desk())
        m_navigation->Desk()->tmrLoadData.stop();
}

void TfrmMDIMain::FormClose()
{
    stopTimers();
    // Each step of the close runs whatever the one before met (a config.ini
    // the full disk refused must not cost the log-off or the backup), and
    // every failure is told.
    QStringList failures;
    // Collects failures instead of passing them on: prefix and message form one line, so two
    // failed steps give two lines in a single box at the end.
    auto step = [&](const QString &what, auto &&work) {
        try {
            work();
        } catch (const Exception &e) {
            failures << what + e.message();
        } catch (const std::exception &e) {
            failures << what + QString::fromUtf8(e.what());
        }
    };
    step(QStringLiteral("本次使用的时间没有记录："), [&] { m_sys.SaveLastSysteTime(); });
    step(QStringLiteral("用户没有退出登录："), [&] { m_sys.SetUserLoggedOff(); });
    // The backup comes last because it shuts the database; a new step that needs the database
    // belongs before it.
    step(QStringLiteral("退出时的数据备份没有完成："), [&] {
        // 1 makes the backup, 0 does nothing, and another value, say 2, asks the user. The answer
        // is stored as 1 or 0 for later closes; a yes starts no backup in this one.
        const int autoBackUp = m_sys.GetAutoBackUp();
        if (autoBackUp == 1) {
            m_systemWin.AutoBackupOnClose(this);
        } else if (autoBackUp != 0) {
            const bool yes = MessageService::question(
                                 QStringLiteral("是否设置数据自动备份？") + QStringLiteral("\n\r")
                                     + QStringLiteral("数据自动备份:可能会覆盖以前自动备份的数据,可以在系统运行参数中设置."),
                                 QStringLiteral("提示"), MessageService::Buttons::YesNo, this)
                             == MessageService::Answer::Yes;
            m_sys.SetAutoBackUp(yes ? 1 : 0);
        }
    });
    if (!failures.isEmpty())
        MessageService::information(failures.join(QLatin1Char('\n')), QStringLiteral("提示"), this);
}

} // namespace quellix
