#include "TfrmMDIMain.h"

#include "HandlerGuard.h"
#include "ShellRegistry.h"
#include "ShellServices.h"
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

namespace {

// The functions the start page offers as large buttons, bound by number.
struct StartButton
{
    int functionId;
    const char *caption;
};
const StartButton kStartButtons[] = {
    {501, "前台收银"}, {301, "顾客信息管理"}, {302, "会员办卡"}, {306, "会员存款"},
    {201, "员工基本信息"}, {409, "库存查询"}, {507, "前台报表"}, {701, "用户管理"},
};

} // namespace

TfrmMDIMain::TfrmMDIMain(TDMSys &sys, TdmSystemWin &systemWin, ShellServices &services, QWidget *parent)
    : QMainWindow(parent), m_sys(sys), m_systemWin(systemWin), m_services(services)
{
    setObjectName(QStringLiteral("frmMDIMain"));
    fitMinimumSizeToScreen();
    setStyleSheet(QStringLiteral("QMainWindow { background: #9fb1c5; }"));

    FmMenu1 = new QToolBar(QStringLiteral("功能"), this);
    FmMenu1->setMovable(false);
    FmMenu1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FmMenu1->setStyleSheet(QStringLiteral("QToolBar { spacing: 4px; padding: 3px; } "
                                          "QToolButton { padding: 5px 12px; font-size: 11pt; }"));
    addToolBar(Qt::TopToolBarArea, FmMenu1);

    // The start page; each large button carries its function number and is
    // bound by the dispatcher like the menu.
    m_navigation = new QWidget(this);
    m_navigation->setObjectName(QStringLiteral("Navigation"));
    m_navigation->setStyleSheet(QStringLiteral(
        "#Navigation { background: #eef2f8; } "
        "QPushButton[functionId] { min-width: 150px; min-height: 64px; font-size: 12pt; "
        "background: white; border: 1px solid #8aa0c0; border-radius: 6px; } "
        "QPushButton[functionId]:hover { background: #dde8f8; }"));
    auto *page = new QVBoxLayout(m_navigation);
    page->setContentsMargins(40, 30, 40, 30);
    m_shopLabel = new QLabel(m_navigation);
    QFont big = m_shopLabel->font();
    big.setPointSize(big.pointSize() + 10);
    big.setBold(true);
    m_shopLabel->setFont(big);
    m_userLabel = new QLabel(m_navigation);
    QFont mid = m_userLabel->font();
    mid.setPointSize(mid.pointSize() + 2);
    m_userLabel->setFont(mid);
    page->addWidget(m_shopLabel);
    page->addWidget(m_userLabel);
    page->addSpacing(24);
    auto *grid = new QGridLayout;
    grid->setSpacing(16);
    int index = 0;
    for (const StartButton &b : kStartButtons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), m_navigation);
        button->setProperty("functionId", b.functionId);
        grid->addWidget(button, index / 4, index % 4);
        ++index;
    }
    page->addLayout(grid);
    page->addSpacing(24);
    auto *own = new QHBoxLayout;
    auto *btnPassword = new QPushButton(QStringLiteral("修改密码"), m_navigation);
    auto *btnLock = new QPushButton(QStringLiteral("锁屏"), m_navigation);
    auto *btnRelogin = new QPushButton(QStringLiteral("重新登录"), m_navigation);
    for (QPushButton *b : {btnPassword, btnLock, btnRelogin}) {
        b->setMinimumSize(110, 34);
        own->addWidget(b);
    }
    own->addStretch();
    page->addLayout(own);
    page->addStretch();
    setCentralWidget(m_navigation);
    // Nothing is offered before somebody logs in.
    for (QWidget *w : m_navigation->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(false);
    connect(btnPassword, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { UUserEdit::ShowUserEdit(m_sys, m_services, this); refreshStatusTexts(); }); });
    connect(btnLock, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { UnitPswDlg::ShowLockDialog(m_sys, m_services, this); }); });
    connect(btnRelogin, &QPushButton::clicked, this, [this] {
        HandlerGuard::Run(&m_sys, [this] {
            if (!Ulogin::Login(m_sys, m_services, this)) {
                if (auto &terminate = m_services.Terminate)
                    terminate();
                return;
            }
            ApplyIdentity();
            BuildToolBar();
            refreshStatusTexts();
        });
    });

    m_panelShop = new QLabel(this);
    m_panelUser = new QLabel(this);
    m_panelTime = new QLabel(this);
    m_panelSupport = new QLabel(this);
    m_panelVersion = new QLabel(QStringLiteral("文件版本 %1").arg(QCoreApplication::applicationVersion()), this);
    for (QLabel *l : {m_panelShop, m_panelUser, m_panelTime, m_panelSupport})
        statusBar()->addWidget(l, 1);
    statusBar()->addPermanentWidget(m_panelVersion);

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
    connect(&tmrSystemInfo, &QTimer::timeout, this, [this] {
        // A background check: a failure is written to the log, never shown.
        try {
            ShellServices &g = m_services;
            if (m_sys.GetServerInfoVisible() && g.ClientAccessMessageCount && g.ClientAccessMessageCount() > 0)
                tmrClientBasicInfo.start();
        } catch (const Exception &e) {
            HandlerGuard::LogFailure(m_sys, QStringLiteral("读取服务器消息"), e);
        }
    });
    connect(&tmr_OPNavigation, &QTimer::timeout, this, [this] {
        HandlerGuard::Run(&m_sys, [this] {
            if (m_sys.GetAutoShowOPNavigation() && m_services.ShowOperationWizard)
                m_services.ShowOperationWizard();
        });
    });
    connect(&tmrCheckPromptIntegrateSync, &QTimer::timeout, this, [this] {
        HandlerGuard::Run(&m_sys, [this] {
            ShellServices &g = m_services;
            if (g.PromptIntegrateSync)
                g.PromptIntegrateSync();
            if (g.AskServiceChargeDeduct)
                g.AskServiceChargeDeduct();
        });
    });

    m_systemWin.OnActivate = [this] { FormActivate(); };
    m_systemWin.OnDeactivate = [this] { FormDeactivate(); };
    m_systemWin.BindFunctionControls(m_navigation);
    ApplyIdentity();
}

TfrmMDIMain::~TfrmMDIMain()
{
    m_systemWin.OnActivate = nullptr;
    m_systemWin.OnDeactivate = nullptr;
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
    if (TDMSysUpgrade *upgrade = m_services.upgrade)
        upgrade->UpgraderQuiet = m_sys.GetAutoCheckUpdate();
    // The clock and the support text are still written to the status bar,
    // but the navigation page shows them; the frame's own bar stays hidden.
    statusBar()->hide();
}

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
    m_shopLabel->setText(shop.isEmpty() ? windowTitle() : shop);
    m_userLabel->setText(m_sys.User().ID().isEmpty() ? QString()
                                                      : QStringLiteral("当前用户：%1").arg(m_sys.User().Name()));
    m_panelShop->setText(QStringLiteral("使用单位：%1").arg(shop));
    m_panelUser->setText(QStringLiteral("用户：%1").arg(m_sys.User().Name()));
}

void TfrmMDIMain::tmrNowTimeTimer()
{
    m_panelTime->setText(QStringLiteral("当前时间：")
                         + QLocale(QLocale::Chinese, QLocale::China)
                               .toString(m_sys.GetNow(), QStringLiteral("yyyy年MM月dd日 dddd HH:mm:ss")));
}

void TfrmMDIMain::fitMinimumSizeToScreen()
{
    const QScreen *shown = screen();
    if (!shown)
        return;
    const QSize wanted = WindowPlacement::ContentMinimum(QSize(1024, 768), WindowPlacement::FrameOf(this),
                                                         shown->availableGeometry());
    if (minimumSize() != wanted)
        setMinimumSize(wanted);
}

void TfrmMDIMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The window manager's frame is known only once it has framed the window.
    fitMinimumSizeToScreen();
}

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

void TfrmMDIMain::StartWork()
{
    ShellServices &g = m_services;
    const QString popup = g.RunParam(QStringLiteral("OnlyMainFacePopupMsg"), QStringLiteral("1"));
    OnlyMainFacePopupMsg = popup.trimmed().toInt() != 0;
    if (m_sys.ShopID() == 0) {
        // Nobody can log in without a shop number; say so instead of ending
        // with no window at all.
        MessageService::error(TDBHelper::NoShopNumberText(), QString(), this);
        showMinimized();
        m_sys.TerminateAfter(1000);
        return;
    }
    if (!Ulogin::StartupLogin(m_sys, m_services, this)) {
        showMinimized();
        m_sys.TerminateAfter(1000);
        return;
    }
    if (!m_sys.CheckClockNotTurnedBack()) {
        showMinimized();
        return;
    }
    BuildToolBar();
    for (QWidget *w : m_navigation->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(true);
    tmrNowTime.start();
    tmrSystemInfo.start();
    tmrNowTimeTimer();
    refreshStatusTexts();
    tmr_OPNavigation.start();
    tmrCheckPromptIntegrateSync.start();
    activateWindow();
    FormActivate();
}

void TfrmMDIMain::FormActivate()
{
    if (auto &active = m_services.SetMainFormActive)
        active(true);
}

void TfrmMDIMain::FormDeactivate()
{
    if (!OnlyMainFacePopupMsg)
        return;
    if (auto &active = m_services.SetMainFormActive)
        active(false);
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

void TfrmMDIMain::closeEvent(QCloseEvent *event)
{
    if (!m_mayClose) {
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

void TfrmMDIMain::FormClose()
{
    try {
        m_sys.SaveLastSysteTime();
        m_sys.SetUserLoggedOff();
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
    } catch (const Exception &e) {
        MessageService::information(e.message(), QStringLiteral("提示"), this);
    } catch (const std::exception &e) {
        MessageService::information(QString::fromUtf8(e.what()), QStringLiteral("提示"), this);
    }
}

} // namespace quellix
