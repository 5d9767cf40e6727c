/*
 * Builds the main window's navigation page: a tool row, eight section buttons, a stack of function
 * icons above a stack of report links, the user's desk, the shop's QR code and a status line. Two
 * static tables list the functions and reports, and their position ties a section button to its
 * pages. Pages start as empty widgets; ShowSection has them filled on first use and hands them to
 * TdmSystemWin::BindFunctionControls. The constructor shows the front desk section, and
 * RefreshView then brings in what depends on the log-in and the settings. Most button handlers run
 * through HandlerGuard.
 */
#include "TfrmNavigation2015.h"

#include <algorithm>

#include "DeskServices.h"
#include "IShopQRCode.h"
#include "TDM_Thread.h"
#include "TFram_Desk.h"
#include "TfrmDeskSet.h"
#include "TfrmHelp.h"
#include "ShellCommands.h"
#include "core/widgets/HandlerGuard.h"
#include "shell/IShellClosingNeighbours.h"
#include "shell/IShellSessionNeighbours.h"
#include "shell/ShellServices.h"
#include "shell/TDM_Model_SysUser.h"
#include "shell/TdmSystemWin.h"
#include "shell/UUserEdit.h"
#include "shell/Ulogin.h"
#include "shell/UnitPswDlg.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/gui/ISMSSendQueueScreens.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

struct Link
{
    // Function number, set on the icon as its "functionId" property. It is not unique across the
    // tables: 508 stands on two function pages and 210 on two report pages.
    int id;
    // UTF-8 text of a string literal, so the pointer stays valid for the whole run; it is turned
    // into a QString where it is shown.
    const char *caption;
    int badge;   // report links: the number badge; 0 none
};

struct Page
{
    const char *caption;
    QList<Link> links;
};

// The position in this list is the page index in RzPageControl1. Entries 0 to 7 match the section
// buttons; entry 8 is a second front desk page without function 501, shown in place of entry 5
// when ShowOldOpenBill is off. A new section put in the middle would shift the fixed numbers 5, 6
// and 8 used below.
const QList<Page> &functionPages()
{
    static const QList<Page> pages{
        {"基础数据", {{101, "单位信息", 0}, {102, "部门信息", 0}, {103, "职务信息", 0}, {105, "服务项目分类", 0},
                      {104, "服务项目信息", 0}, {106, "项目操作种类设置", 0}, {107, "项目价格设置", 0}}},
        {"员工管理", {{201, "员工信息", 0}, {203, "员工提成设置", 0}, {206, "业绩提成设置", 0}, {207, "会员卡提成设置", 0},
                      {204, "工资项目设置", 0}, {211, "员工工资项目设置", 0}, {205, "工资管理", 0}}},
        {"会员管理", {{308, "会员卡类型", 0}, {301, "顾客信息", 0}, {302, "会员办卡", 0}, {306, "会员存款", 0},
                      {307, "会员取款", 0}, {304, "会员卡挂失", 0}, {311, "会员卡激活", 0}, {303, "会员换卡", 0},
                      {305, "会员退卡", 0}, {309, "密码修改", 0}, {314, "重新设置密码", 0}, {313, "卡类型折扣", 0},
                      {315, "IC卡制卡", 0}, {322, "可视卡制卡", 0}}},
        {"积分管理", {{801, "礼品管理", 0}, {802, "积分兑换", 0}, {803, "积分修改", 0}}},
        {"进销存管理", {{401, "供应商管理", 0}, {423, "产品项目分类", 0}, {402, "产品项目信息", 0}, {406, "销售出库", 0},
                        {425, "领用出库", 0}, {403, "采购入库", 0}, {405, "顾客退货", 0}, {408, "退货供应商", 0},
                        {432, "调拨产品申请", 0}, {430, "调拨产品确认", 0}, {433, "库存盘点", 0}}},
        {"前台管理", {{501, "前台收银", 0}, {508, "前台收银(新)", 0}, {609, "收银账单审核", 0}, {723, "在线管理平台", 0}}},
        {"财务管理", {{601, "店内收支", 0}, {602, "班次设置", 0}, {606, "考勤评定设置", 0}, {608, "排班设置", 0},
                      {603, "考勤登记", 0}, {604, "考勤复核", 0}}},
        {"系统管理", {{701, "用户管理", 0}, {705, "系统运行参数", 0}, {706, "数据备份", 0}, {708, "系统初始化", 0},
                      {712, "数据压缩", 0}, {713, "数据截断", 0}}},
        {"前台管理", {{508, "前台收银", 0}, {609, "收银账单审核", 0}, {723, "在线管理平台", 0}}},
    };
    return pages;
}

// Runs parallel to the first eight function pages. Sections without reports keep an empty entry so
// that the later ones stay in step, and function page 8 borrows entry 5.
const QList<Page> &reportPages()
{
    static const QList<Page> pages{
        {"基础数据", {}},
        {"员工管理", {{208, "会员卡提成明细表", 1}, {209, "员工业绩(区分项目类别)提成计算明细表", 2}, {210, "员工业绩汇总表", 3}}},
        {"会员管理", {{316, "会员挂帐操作汇总", 1}, {318, "营业日会员卡存、取款明细", 2}, {312, "会员综合报表", 3},
                      {317, "会员卡操作记录", 4}, {319, "卡类型统计表", 5}}},
        {"积分管理", {{804, "积分兑换礼品明细表", 1}, {805, "积分兑换礼品统计表", 2}}},
        {"进销存管理", {{411, "采购入库明细表", 1}, {417, "销售出库明细表", 2}, {415, "顾客退货明细表", 3},
                        {413, "盘盈入库明细表", 4}, {412, "采购入库统计表", 5}, {418, "销售出库统计表", 6},
                        {416, "顾客退货统计表", 7}, {414, "盘盈入库统计表", 8}, {410, "库存报警", 9},
                        {426, "领用出库明细表", 10}, {421, "退供应商明细表", 11}, {419, "盘亏出库明细表", 12},
                        {409, "库存查询", 13}, {427, "领用出库统计表", 14}, {422, "退供应商统计表", 15},
                        {420, "盘亏出库统计表", 16}, {424, "库存统计表", 17}, {428, "产品汇总", 18}}},
        {"前台管理", {{512, "每天营业对比表", 1}, {511, "员工每天业绩对比表", 2}, {513, "员工每天业绩提成汇总表", 3},
                      {510, "项目每月营业额对比表", 4}, {509, "员工每月业绩对比表", 5}, {514, "员工每月业绩提成汇总表", 6},
                      {507, "前台收银综合报表", 7}, {210, "员工业绩汇总表", 8}, {517, "员工项目业绩汇总表", 9},
                      {617, "‘支付宝’交易记录", 0}, {618, "‘微信支付’交易记录", 0}}},
        {"财务管理", {{607, "店内收支报表", 1}, {605, "考勤报表", 2}}},
        {"系统管理", {}},
    };
    return pages;
}

// The finance section, with the attendance icons.
constexpr int kFinancePage = 6;

// The icon of a function on a made page; null when the page has none.
QToolButton *functionButton(const QWidget *page, int functionId)
{
    for (QToolButton *b : page->findChildren<QToolButton *>())
        if (b->property("functionId").toInt() == functionId)
            return b;
    return nullptr;
}

// Object name and caption of each section button. The row number becomes the button's id in
// m_sections and so the index of the page it opens.
const char *const kSectionButtons[][2] = {
    {"btnNavBaseData", "基础数据"}, {"btnNavEmployee", "员工管理"}, {"btnNavMember", "会员管理"},
    {"btnNavMemberCent", "积分管理"}, {"btnNavMaterial", "进销存管理"}, {"btnNavSale", "前台管理"},
    {"btnNavExpense", "财务管理"}, {"btnNavSystem", "系统管理"},
};

} // namespace

// Walks the report table in page order and reads no widget, so it works without a navigation page.
// A report listed in two sections, such as 210, comes out twice.
QList<QPair<int, QString>> TfrmNavigation2015::ReportLinks()
{
    QList<QPair<int, QString>> links;
    for (const Page &page : reportPages())
        for (const Link &l : page.links)
            links.append({l.id, QString::fromUtf8(l.caption)});
    return links;
}

TfrmNavigation2015::TfrmNavigation2015(TDMSys &sys, TdmSystemWin &systemWin, ShellServices &services,
                                       TDM_Thread &thread, DeskServices &desk, QWidget *parent)
    : QWidget(parent), m_sys(sys), m_systemWin(systemWin), m_services(services), m_thread(thread), m_desk(desk)
{
    setObjectName(QStringLiteral("frmNavigation2015"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "#frmNavigation2015 { background: #eef2f8; } "
        "#SectionPanel { background: #2f5f98; } "
        "#SectionPanel QToolButton { color: black; background: #d6e2f1; border: none; padding: 8px; font-size: 11pt; } "
        "#SectionPanel QToolButton:checked { color: white; background: #1b3f6e; } "
        "#SectionHeading { color: white; font-weight: bold; font-size: 12pt; padding: 6px; } "
        "#FunctionIcon { background: white; border: 1px solid #8aa0c0; border-radius: 6px; font-size: 10.5pt; "
        "min-width: 120px; min-height: 56px; } "
        "#FunctionIcon:hover { background: #dde8f8; } "
        "#ReportLink { border: none; color: #1a4f9c; text-align: left; font-size: 10pt; } "
        "#ReportLink:hover { text-decoration: underline; } "
        "#lblTitle { font-size: 15pt; font-weight: bold; color: #1b3f6e; } "
        "#ReportHeading { font-size: 12pt; font-weight: bold; color: #1b3f6e; }"));

    // Tool bar of everyday actions.
    // A plain row rather than a tool bar, so a hidden button leaves no gap.
    rztlbr_Tool = new QWidget(this);
    // The object names match the # selectors in the style sheet above where one exists, so
    // renaming a widget can drop its look.
    rztlbr_Tool->setObjectName(QStringLiteral("rztlbr_Tool"));
    auto *toolRow = new QHBoxLayout(rztlbr_Tool);
    toolRow->setContentsMargins(4, 2, 4, 2);
    toolRow->setSpacing(2);
    btn_MyDesk = toolButton(QStringLiteral("工作台"), QStringLiteral("btn_MyDesk"));
    btn_LockScr = toolButton(QStringLiteral("锁屏"), QStringLiteral("btn_LockScr"));
    btn_ReLogin = toolButton(QStringLiteral("重新登录"), QStringLiteral("btn_ReLogin"));
    btn_ModifyPsw = toolButton(QStringLiteral("修改密码"), QStringLiteral("btn_ModifyPsw"));
    btn_SendEMail = toolButton(QStringLiteral("短信"), QStringLiteral("btn_SendEMail"));
    btn_SaleStatus = toolButton(QStringLiteral("经营状况"), QStringLiteral("btn_SaleStatus"));
    btn_OnLine = toolButton(QStringLiteral("管理在线"), QStringLiteral("btn_OnLine"));
    btn_WXOnLine = toolButton(QStringLiteral("微信"), QStringLiteral("btn_WXOnLine"));
    // This button has no connection of its own below; it carries its function number the way the
    // page icons do and goes to BindFunctionControls with the rest of the form.
    btn_WXOnLine->setProperty("functionId", 719);
    btn_ZVSCOnline = toolButton(QStringLiteral("Zelvane商城"), QStringLiteral("btn_ZVSCOnline"));
    btn_LorvantSC = toolButton(QStringLiteral("Lorvant商城"), QStringLiteral("btn_LorvantSC"));
    btn_UpLoad = toolButton(QStringLiteral("上传"), QStringLiteral("btn_UpLoad"));
    btn_UpLoad->setToolTip(QStringLiteral("上传数据"));
    btn_Update = toolButton(QStringLiteral("升级"), QStringLiteral("btn_Update"));
    btn_Help = toolButton(QStringLiteral("帮助"), QStringLiteral("btn_Help"));
    btn_OPNavigation = toolButton(QStringLiteral("向导"), QStringLiteral("btn_OPNavigation"));
    btn_Update->setVisible(false);
    // toolButton() appends to this row in the order of the calls, so the stretch has to follow the
    // last button to keep them packed to the left.
    toolRow->addStretch();

    // Sections on the left.
    auto *sectionPanel = new QWidget(this);
    sectionPanel->setObjectName(QStringLiteral("SectionPanel"));
    sectionPanel->setAttribute(Qt::WA_StyledBackground, true);
    sectionPanel->setFixedWidth(140);
    auto *sectionLayout = new QVBoxLayout(sectionPanel);
    sectionLayout->setContentsMargins(6, 6, 6, 6);
    auto *heading = new QLabel(QStringLiteral("主功能"), sectionPanel);
    heading->setObjectName(QStringLiteral("SectionHeading"));
    sectionLayout->addWidget(heading);
    m_sections = new QButtonGroup(this);
    m_sections->setExclusive(true);
    for (int i = 0; i < 8; ++i) {
        auto *b = new QToolButton(sectionPanel);
        b->setObjectName(QString::fromLatin1(kSectionButtons[i][0]));
        b->setText(QString::fromUtf8(kSectionButtons[i][1]));
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(38);
        // The explicit id i is what idClicked reports, so it can be used directly as the section
        // index.
        m_sections->addButton(b, i);
        sectionLayout->addWidget(b);
        SectionButtons << b;
    }
    // setChecked does not emit idClicked, so this only marks the button; the ShowSection(5) at the
    // end of the constructor brings up the page.
    SectionButtons.at(5)->setChecked(true);
    sectionLayout->addStretch();
    pnl_LOGO = new QWidget(sectionPanel);
    auto *logo = new QVBoxLayout(pnl_LOGO);
    auto *service = new QLabel(QStringLiteral("在线客服"), pnl_LOGO);
    service->setObjectName(QStringLiteral("SectionHeading"));
    logo->addWidget(service);
    sectionLayout->addWidget(pnl_LOGO);
    auto *shopLine = new QHBoxLayout;
    auto *shopCaption = new QLabel(QStringLiteral("注册号"), sectionPanel);
    shopCaption->setStyleSheet(QStringLiteral("color: white;"));
    rzrlblShopID = new QLabel(sectionPanel);
    rzrlblShopID->setObjectName(QStringLiteral("rzrlblShopID"));
    rzrlblShopID->setStyleSheet(QStringLiteral("color: #ffe08a; text-decoration: underline;"));
    rzrlblShopID->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal; eventFilter turns a mouse release on the number into
    // rzrlblShopIDClick().
    rzrlblShopID->installEventFilter(this);
    shopLine->addWidget(shopCaption);
    shopLine->addWidget(rzrlblShopID, 1);
    sectionLayout->addLayout(shopLine);

    // Function and report pages in the middle.
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // A page's icons are made the first time it is shown or asked for: the
    // window comes up behind the log-in with one section on view, and
    // measuring the texts of every other page would only hold the log-in up.
    RzPageControl1 = new QStackedWidget(this);
    for (int p = 0; p < functionPages().size(); ++p) {
        auto *w = new QWidget(RzPageControl1);
        // Kept on the empty widget so that ShowSection can set the title from the current page.
        w->setProperty("caption", QString::fromUtf8(functionPages().at(p).caption));
        RzPageControl1->addWidget(w);
    }
    auto *reportHeading = new QLabel(QStringLiteral("报表"), this);
    reportHeading->setObjectName(QStringLiteral("ReportHeading"));
    RzPageControl2 = new QStackedWidget(this);
    for (int p = 0; p < reportPages().size(); ++p)
        RzPageControl2->addWidget(new QWidget(RzPageControl2));
    // On a small screen the pages scroll rather than push the window wider.
    auto *middlePane = new QWidget(this);
    auto *middle = new QVBoxLayout(middlePane);
    middle->setContentsMargins(16, 10, 16, 10);
    middle->addWidget(lblTitle);
    middle->addWidget(RzPageControl1, 3);
    middle->addWidget(reportHeading);
    middle->addWidget(RzPageControl2, 2);

    // Desk and QR code on the right.
    Fram_Desk1 = new TFram_Desk(sys, services.purview, services.sysUser.DeskFunctions(), systemWin, thread, desk, this);
    Fram_Desk1->setFixedWidth(220);
    imgShopQRCode = new QLabel(this);
    imgShopQRCode->setObjectName(QStringLiteral("imgShopQRCode"));
    imgShopQRCode->setAlignment(Qt::AlignCenter);
    imgShopQRCode->setFixedSize(220, 140);
    auto *right = new QVBoxLayout;
    right->addWidget(Fram_Desk1, 1);
    right->addWidget(imgShopQRCode);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(sectionPanel);
    auto *middleScroll = new QScrollArea(this);
    middleScroll->setWidget(middlePane);
    middleScroll->setWidgetResizable(true);
    middleScroll->setFrameShape(QFrame::NoFrame);
    middleScroll->setMinimumWidth(200);
    body->addWidget(middleScroll, 1);
    body->addLayout(right);

    // Status line.
    RzSP_Company = new QLabel(this);
    RzSP_User = new QLabel(this);
    RzSP_Time = new QLabel(this);
    RzSP_TechnicCompany = new QLabel(this);
    RzGS_Exit = new QToolButton(this);
    RzGS_Exit->setText(QStringLiteral("安全退出"));
    RzGS_Exit->setAutoRaise(true);
    auto *status = new QHBoxLayout;
    status->setContentsMargins(8, 2, 8, 2);
    // The shop's, the user's and the support's names are shown as they are;
    // one longer than its place ends in "…" with the whole name as its tip,
    // rather than running cut into the next.
    for (QLabel *l : {RzSP_Company, RzSP_User, RzSP_Time, RzSP_TechnicCompany}) {
        // With the Ignored policy a long name cannot ask for more width, so it never pushes the
        // window wider. It also means the setText in fitText, which runs on a resize, does not
        // change the width again.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->setTextFormat(Qt::PlainText);
        l->installEventFilter(this);
    }
    status->setSpacing(12);
    for (QLabel *l : {RzSP_Company, RzSP_User, RzSP_Time})
        status->addWidget(l, 1);
    status->addWidget(RzGS_Exit);
    status->addWidget(RzSP_TechnicCompany, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolScroll = new QScrollArea(this);
    toolScroll->setWidget(rztlbr_Tool);
    toolScroll->setWidgetResizable(true);
    toolScroll->setFrameShape(QFrame::NoFrame);
    toolScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Taken after all the buttons are in the row. They are at least 40 high and the margins add 2
    // above and 2 below, so the hint is at least 44 and the strip at least 48.
    toolScroll->setFixedHeight(rztlbr_Tool->sizeHint().height() + 4);
    layout->addWidget(toolScroll);
    layout->addLayout(body, 1);
    layout->addLayout(status);

    // Wraps a handler so that each click runs it through HandlerGuard. The body is moved into the
    // returned lambda because the connections outlive this constructor.
    auto guard = [this](std::function<void()> body) {
        return [this, body = std::move(body)] { HandlerGuard::Run(&m_sys, body); };
    };
    // Fires on a real click or on click(), not on setChecked, so ShowSection can mark a button
    // without coming back here. With ShowOldOpenBill off, button 5 leads to page 8; the other ids
    // are page numbers as they stand.
    connect(m_sections, &QButtonGroup::idClicked, this, [this](int id) {
        ShowSection(id == 5 && !ShowOldOpenBill ? 8 : id);
    });
    connect(btn_MyDesk, &QToolButton::clicked, this, guard([this] { btn_MyDeskClick(); }));
    connect(btn_LockScr, &QToolButton::clicked, this,
            guard([this] { UnitPswDlg::ShowLockDialog(m_sys, m_services, window()); }));
    connect(btn_ReLogin, &QToolButton::clicked, this, guard([this] { btn_ReLoginClick(); }));
    connect(btn_ModifyPsw, &QToolButton::clicked, this, guard([this] {
        UUserEdit::ShowUserEdit(m_sys, m_services, window());
        // The user may have changed his name in that dialog, so the status line is read again.
        ShowStatusTexts();
    }));
    connect(btn_SendEMail, &QToolButton::clicked, this, guard([this] { btn_SendEMailClick(); }));
    connect(btn_SaleStatus, &QToolButton::clicked, this, guard([this] { RunAndShow(610); }));
    connect(btn_OnLine, &QToolButton::clicked, this, guard([this] { RunAndShow(709); }));
    connect(btn_ZVSCOnline, &QToolButton::clicked, this, guard([this] { RunAndShow(721); }));
    connect(btn_LorvantSC, &QToolButton::clicked, this, guard([this] { RunAndShow(722); }));
    connect(btn_UpLoad, &QToolButton::clicked, this, guard([this] {
        m_services.closing.ShowManualUpload(window());
    }));
    connect(btn_Update, &QToolButton::clicked, this, guard([this] { btn_UpdateClick(); }));
    connect(btn_Help, &QToolButton::clicked, this, guard([this] { TfrmHelp::ShowHelp(m_sys, window()); }));
    connect(btn_OPNavigation, &QToolButton::clicked, this, guard([this] {
        m_services.session.ShowOperationWizard();
    }));
    connect(RzGS_Exit, &QToolButton::clicked, this, [this] {
        if (QWidget *w = window())
            w->close();
    });

    // Done before the first page is filled: functionPage() and reportPage() bind their own icons,
    // and those of the first section would otherwise be handed over twice.
    m_systemWin.BindFunctionControls(this);
    ShowSection(5);
}

// Needs rztlbr_Tool and its layout to exist already, as it adds the new button to the end of that
// row.
QToolButton *TfrmNavigation2015::toolButton(const QString &caption, const QString &objectName)
{
    auto *b = new QToolButton(rztlbr_Tool);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(64, 40);
    b->setAutoRaise(true);
    rztlbr_Tool->layout()->addWidget(b);
    return b;
}

// Returns the page and fills it on the first call; a page that has a layout counts as filled. An
// index outside the stack gives null, since QStackedWidget::widget does. It is const because only
// the child widgets change.
QWidget *TfrmNavigation2015::functionPage(int page) const
{
    QWidget *w = RzPageControl1->widget(page);
    if (!w || w->layout())
        return w;
    auto *grid = new QGridLayout(w);
    grid->setSpacing(14);
    int index = 0;
    for (const Link &l : functionPages().at(page).links) {
        auto *b = new QToolButton(w);
        b->setObjectName(QStringLiteral("FunctionIcon"));
        b->setText(QString::fromUtf8(l.caption));
        b->setProperty("functionId", l.id);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Four icons to a row: the sixth, with index 5, goes to row 1, column 1.
        grid->addWidget(b, index / 4, index % 4);
        ++index;
    }
    // An empty row below the icons takes the spare height. Seven icons fill rows 0 and 1, and 7 /
    // 4 + 1 gives row 2.
    grid->setRowStretch(index / 4 + 1, 1);
    // Has to wait until the icons exist. The attendance choice follows it, so that choice is the
    // last to set which finance icons show.
    m_systemWin.BindFunctionControls(w);
    if (page == kFinancePage)
        applyAttendance(w);
    return w;
}

// Same scheme as functionPage(), with three links to a row. A section without reports still gets a
// layout here, so it is not gone through again.
QWidget *TfrmNavigation2015::reportPage(int page) const
{
    QWidget *w = RzPageControl2->widget(page);
    if (!w || w->layout())
        return w;
    auto *grid = new QGridLayout(w);
    grid->setHorizontalSpacing(24);
    int index = 0;
    for (const Link &l : reportPages().at(page).links) {
        auto *b = new QToolButton(w);
        b->setObjectName(QStringLiteral("ReportLink"));
        const QString caption = QString::fromUtf8(l.caption);
        // A badge of 0 shows the bare caption; a badge of 2 puts "2. " in front of it.
        b->setText(l.badge > 0 ? QStringLiteral("%1. %2").arg(l.badge).arg(caption) : caption);
        b->setProperty("functionId", l.id);
        b->setCursor(Qt::PointingHandCursor);
        grid->addWidget(b, index / 3, index % 3, Qt::AlignLeft);
        ++index;
    }
    grid->setRowStretch(index / 3 + 1, 1);
    // Links fill columns 0 to 2; the empty column 3 takes the spare width and keeps them to the
    // left.
    grid->setColumnStretch(3, 1);
    m_systemWin.BindFunctionControls(w);
    return w;
}

// Fills the page if need be, so it also works for a section never shown. Null means no such page
// or no such function on it; an icon that is merely hidden is still returned.
QWidget *TfrmNavigation2015::FunctionControl(int page, int functionId) const
{
    QWidget *w = functionPage(page);
    return w ? functionButton(w, functionId) : nullptr;
}

int TfrmNavigation2015::FunctionPage() const { return RzPageControl1->currentIndex(); }
int TfrmNavigation2015::ReportPage() const { return RzPageControl2->currentIndex(); }

// Accepts 0 to 8 and ignores other values. Index 8 has its own function page but shares report
// page 5 and section button 5 with the usual front desk, while m_section keeps the 8.
void TfrmNavigation2015::ShowSection(int index)
{
    if (index < 0 || index > 8)
        return;
    m_section = index;
    // Both pages are filled before they are switched to, so an empty one does not come into view.
    functionPage(index);
    reportPage(index == 8 ? 5 : index);
    RzPageControl1->setCurrentIndex(index);
    lblTitle->setText(RzPageControl1->currentWidget()->property("caption").toString());
    RzPageControl2->setCurrentIndex(index == 8 ? 5 : index);
    const int button = index == 8 ? 5 : index;
    if (button < SectionButtons.size())
        SectionButtons.at(button)->setChecked(true);
}

void TfrmNavigation2015::RefreshView()
{
    // Read before the click below, whose handler uses it to choose between pages 5 and 8. A
    // missing parameter counts as "1"; blank or non-numeric text turns to 0 and so to page 8.
    ShowOldOpenBill = m_services.RunParam(QStringLiteral("ShowOldOpenBill"), QStringLiteral("1")).trimmed().toInt() != 0;
    // click() emits idClicked even when the button is already checked, so the page is chosen anew
    // with the value just read.
    SectionButtons.at(5)->click();
    Fram_Desk1->Init(2);
    Fram_Desk1->LoadMyDesk();
    btn_UpLoad->setVisible(true);
    btn_ZVSCOnline->setVisible(true);
    btn_OnLine->setVisible(m_sys.GetOnLineVisible());
    btn_Help->setVisible(m_sys.GetHelpVisible());
    pnl_LOGO->setVisible(m_sys.GetLogoVisible());
    ShowAttendanceControls();
    ShowStatusTexts();
    LoadShopQRCode();
}

void TfrmNavigation2015::ShowAttendanceControls()
{
    // Stored as well as applied, because functionPage() needs it when it fills the finance page
    // later.
    m_newAttendance = m_sys.GetCanNewAttendance();
    // A finance page not made yet takes the method when it is first shown:
    // making it at every log-in would only hold the main window up.
    QWidget *page = RzPageControl1->widget(kFinancePage);
    if (page && page->layout())
        applyAttendance(page);
}

// Chooses between two sets of icons: 608 for the new method, 604 and 606 for the other. 603 and
// the rest of the page are left alone.
void TfrmNavigation2015::applyAttendance(QWidget *financePage) const
{
    // Unset until ShowAttendanceControls has run; the icons then keep the state they were made
    // with.
    if (!m_newAttendance)
        return;
    const bool newMethod = *m_newAttendance;
    for (int id : {604, 606, 608})
        if (QToolButton *b = functionButton(financePage, id))
            b->setVisible(id == 608 ? newMethod : !newMethod);
}

// Run again after a new log-in or a user edit, since the names on the line can differ then.
void TfrmNavigation2015::ShowStatusTexts()
{
    showWhole(RzSP_Company, m_sys.GetShopName());
    showWhole(RzSP_User, m_sys.User().Name());
    const QString support = m_sys.GetTechnicCompany();
    // Without a support name the label stays empty rather than showing the bare prefix.
    showWhole(RzSP_TechnicCompany, support.isEmpty() ? QString() : QStringLiteral("技术支持：") + support);
    // The number a new account entry keeps shows at once, as the name does.
    rzrlblShopID->setText(QString::number(m_sys.ShopID()));
}

void TfrmNavigation2015::showWhole(QLabel *label, const QString &text)
{
    // The full text is kept apart from the label's own, which may be cut; a wider label could not
    // win back the lost part otherwise.
    label->setProperty("wholeText", text);
    fitText(label);
}

void TfrmNavigation2015::fitText(QLabel *label)
{
    const QString whole = label->property("wholeText").toString();
    // Not laid out yet: its place is not known, the text waits whole.
    if (!label->isVisible()) {
        label->setText(whole);
        label->setToolTip(QString());
        return;
    }
    // elidedText returns the text unchanged when it fits, and the comparison below uses that to
    // give a tip only to a cut one. max keeps a label narrower than its margins from passing a
    // negative width.
    const QString shown = label->fontMetrics().elidedText(whole, Qt::ElideRight, std::max(0, label->contentsRect().width()));
    label->setText(shown);
    label->setToolTip(shown == whole ? QString() : whole);
}

// Uses the computer's clock while no user is logged in and m_sys.GetNow() afterwards. The fixed
// Chinese locale writes weekdays as 星期二 whatever language the system runs in.
void TfrmNavigation2015::RzSP_TimeGetDateTime()
{
    const QDateTime now = m_sys.User().ID().isEmpty() ? QDateTime::currentDateTime() : m_sys.GetNow();
    RzSP_Time->setText(QLocale(QLocale::Chinese, QLocale::China).toString(now, QStringLiteral("yyyy年MM月dd日 dddd HH:mm")));
}

void TfrmNavigation2015::LoadShopQRCode()
{
    // The callback carries no data; ShowShopQRCode fetches the bytes itself from
    // m_desk.shopQRCode.
    m_thread.StartWXShopQRCode([this] { ShowShopQRCode(); });
}

void TfrmNavigation2015::ShowShopQRCode()
{
    const QByteArray bytes = m_desk.shopQRCode.ShopQRCode();
    // Without bytes the picture already on show stays; bytes that do not decode as PNG clear it
    // instead.
    if (bytes.isEmpty())
        return;
    QPixmap picture;
    if (!picture.loadFromData(bytes, "PNG")) {
        imgShopQRCode->clear();
        return;
    }
    // Scaled to fit the 220 by 140 label without distortion: a 430 by 430 code becomes 140 by 140.
    imgShopQRCode->setPixmap(picture.scaled(imgShopQRCode->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmNavigation2015::btn_MyDeskClick()
{
    // ShowDeskSet is a callable that may be unset, in which case the click does nothing. The desk
    // is reloaded on a result of 1.
    if (Fram_Desk1->ShowDeskSet && Fram_Desk1->ShowDeskSet(window()) == 1)
        Fram_Desk1->LoadMyDesk();
}

void TfrmNavigation2015::btn_ReLoginClick()
{
    // A log-in that does not succeed ends the program through Terminate, where that is set, and
    // leaves this page as it was.
    if (!Ulogin::Login(m_sys, m_services, window())) {
        if (m_services.Terminate)
            m_services.Terminate();
        return;
    }
    if (OnReLoggedIn)
        OnReLoggedIn();
    ShowStatusTexts();
    Fram_Desk1->LoadMyDesk();
    ShowAttendanceControls();
}

void TfrmNavigation2015::btn_SendEMailClick()
{
    // The right is checked at the click, so it follows the user logged in at that moment; a level
    // of 0 or below gets the message instead.
    if (m_sys.GetPurview(720) > 0) {
        m_desk.sms.ShowSMSDialog(window());
    }
    else
        MessageService::information(QStringLiteral("当前操作者无此操作权限"), QStringLiteral("提示"), window());
}

void TfrmNavigation2015::RunAndShow(int functionId)
{
    QString message;
    // RunFunction reports back through message; an empty one means there is nothing to tell the
    // user.
    m_systemWin.RunFunction(functionId, message);
    if (!message.isEmpty())
        MessageService::information(message, QStringLiteral("提示"), window());
}

void TfrmNavigation2015::btn_UpdateClick()
{
    TDMSysUpgrade &upgrade = m_services.upgrade;
    // Set before the check, which then runs with quiet off. The object is shared through
    // m_services, so the setting stays after this call.
    upgrade.UpgraderQuiet = false;
    upgrade.UpgraderCheckNow();
}

void TfrmNavigation2015::rzrlblShopIDClick()
{
    // Copies the label's text, that is, the number as ShowStatusTexts last wrote it.
    QApplication::clipboard()->setText(rzrlblShopID->text());
    MessageService::information(QStringLiteral("注册号复制成功！"), QStringLiteral("提示"), window());
}

// Serves the shop number and the status labels. The release on the number is used up here, while a
// resize is passed on so that the label still handles it.
bool TfrmNavigation2015::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rzrlblShopID && event->type() == QEvent::MouseButtonRelease) {
        rzrlblShopIDClick();
        return true;
    }
    if (event->type() == QEvent::Resize)
        for (QLabel *l : {RzSP_Company, RzSP_User, RzSP_TechnicCompany})
            if (watched == l && l->property("wholeText").isValid())
                fitText(l);
    return QWidget::eventFilter(watched, event);
}

} // namespace quellix
