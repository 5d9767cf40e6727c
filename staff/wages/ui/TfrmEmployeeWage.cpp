/*
 * Runs the wage window: it settles the wage period, shows the month's rows in a grid with a totals
 * line, and passes edits, calculations and text messages on. Execute lets PreparePeriods find a
 * current period before the window opens. m_current is the period that calculation and posting
 * work on, while the year and month fields name the one shown. LoadRows refills m_columns and
 * m_rows, and the grid mirrors them by index, so row numbers must agree. Edits stay in m_rows
 * until mnuSaveClick, and m_changeState decides whether leaving asks to save.
 */
#include "TfrmEmployeeWage.h"

#include "TfrmAccountMonthSet.h"
#include "TfrmEmployeeWageAccount.h"
#include "TfrmEmployeeWageCalc.h"
#include "TfrmWageAccountPeriod.h"
#include "WageGrid.h"

#include "core/common/ISMSClient.h"
#include "core/commonui/TGridExportDlg.h"
#include "core/gui/MessageService.h"
#include "core/gui/TfrmWaiting.h"
#include "core/tools/DelphiFormat.h"
#include "core/widgets/GridPrint.h"
#include "core/widgets/HandlerGuard.h"
#include "members/IRemindSMSScreens.h"
#include "members/MemberRemindSMS.h"
#include "members/ui/TFrmSMSSendContent.h"
#include "staff/wages/IWageSheetHost.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quellix {

using Answer = MessageService::Answer;
using Buttons = MessageService::Buttons;

namespace {

const QString kNoPeriod = QStringLiteral("未创建会计期间，请重试...");
const QString kMoneyFormat = QStringLiteral("￥#,##0.00");

// The wait window of a long step, closed however the step ends.
class Waiting
{
public:
    Waiting(QWidget *parent, const QString &text) : m_dialog(parent)
    {
        m_dialog.setWaitText(text);
        m_dialog.show();
        // The work that follows blocks the event loop, so the window is given its chance to paint
        // here. User input is held back, or a click could start another handler in the middle of
        // the step.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    TfrmWaiting m_dialog;
};

QString periodText(int year, int month) { return QStringLiteral("%1年%2月").arg(year).arg(month); }
QString loadingText(int year, int month)
{
    return QStringLiteral("正在载入%1年%2月工资表，请稍等... ...").arg(year).arg(month);
}

} // namespace

// Being a static std::function, the dialog can be replaced by another answer without touching the
// callers, which compare the result with QDialog::Accepted.
std::function<int(int &, int &, const QDate &, QWidget *)> TfrmEmployeeWage::AskStartMonth =
    [](int &year, int &month, const QDate &today, QWidget *parent) {
        return TfrmWageAccountPeriod::Execute(year, month, today, parent);
    };

// The caller goes on with the sending only on a result of 1. Numbers and content are passed by
// reference, so the dialog can change both.
std::function<int(QStringList &, QString &, QWidget *)> TfrmEmployeeWage::ShowSMSContent =
    [](QStringList &numbers, QString &content, QWidget *parent) {
        return TFrmSMSSendContent::Execute(QStringLiteral("发送短信"), numbers, content, parent);
    };

// Only builds and connects the window; the period is settled by PreparePeriods and rows arrive
// with the first LoadRows. buildMenus has to come before the connections at the end, which use the
// actions it creates.
TfrmEmployeeWage::TfrmEmployeeWage(WagePeriods &periods, EmployeeWageSheet &sheet, ISMSClient &sms,
                                   IWageSheetHost &host, QWidget *parent)
    : QDialog(parent), m_periods(periods), m_sheet(sheet), m_sms(sms), m_host(host)
{
    setWindowTitle(QStringLiteral("工资管理"));
    resize(800, 600);
    m_smsTemplate = EmployeeWageSheet::SMSTemplate(m_host.ShopName());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildMenus(layout);

    // Left: the month, the group tree and the group tabs.
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    auto *month = new QGroupBox(QStringLiteral("月份"), left);
    edtYear = new QSpinBox(month);
    edtYear->setRange(1999, 9999);
    cbxMonth = new QComboBox(month);
    // The item index is the month less one, which shownMonth() and the calls to setCurrentIndex
    // rely on.
    for (int m = 1; m <= 12; ++m)
        cbxMonth->addItem(QString::number(m));
    auto *monthRow = new QHBoxLayout(month);
    monthRow->addWidget(edtYear);
    monthRow->addWidget(new QLabel(QStringLiteral("年"), month));
    monthRow->addWidget(cbxMonth);
    monthRow->addWidget(new QLabel(QStringLiteral("月"), month));
    TreeView_WokType = new QTreeWidget(left);
    TreeView_WokType->setHeaderHidden(true);
    TabS_EmpType = new QTabBar(left);
    // The tab order carries meaning: index 0 stands for departments and 1 for jobs in
    // currentGroup(), and the same index is what the sheet stores and uses to list groups.
    TabS_EmpType->addTab(QStringLiteral(" 部门 "));
    TabS_EmpType->addTab(QStringLiteral(" 职务 "));
    TabS_EmpType->setShape(QTabBar::RoundedSouth);
    leftLayout->addWidget(month);
    leftLayout->addWidget(TreeView_WokType, 1);
    leftLayout->addWidget(TabS_EmpType);

    // Right: the sheet with its footer line.
    pages = new QTabWidget(this);
    auto *page = new QWidget(pages);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setSpacing(0);
    DBGE_MonthPay = new WageGrid(page);
    // The sheet is read across a room: its figures are set large.
    QFont large = DBGE_MonthPay->font();
    large.setPointSize(14);
    DBGE_MonthPay->setFont(large);
    DBGE_MonthPay->verticalHeader()->setMinimumSectionSize(22);
    DBGE_MonthPay->verticalHeader()->setDefaultSectionSize(
        std::max(22, DBGE_MonthPay->fontMetrics().height() + 4));
    DBGE_MonthPay->verticalHeader()->hide();
    // The table's own sorting would move the items and leave m_rows behind, so that an edit would
    // land on another employee. Sorting is done on m_rows by DBGE_MonthPayTitleBtnClick instead.
    DBGE_MonthPay->setSortingEnabled(false);
    DBGE_MonthPay->horizontalHeader()->setSortIndicatorShown(false);
    // The totals are a separate one-row table, so they stay in view while the rows scroll. Its
    // column widths and horizontal position must be kept equal to the grid's, which the two
    // connections below and SetFooters see to.
    footer = new QTableWidget(1, 0, page);
    footer->setFont(large);
    footer->horizontalHeader()->hide();
    footer->verticalHeader()->hide();
    footer->verticalHeader()->setDefaultSectionSize(DBGE_MonthPay->verticalHeader()->defaultSectionSize());
    footer->setFixedHeight(DBGE_MonthPay->verticalHeader()->defaultSectionSize() + 4);
    footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageLayout->addWidget(DBGE_MonthPay, 1);
    pageLayout->addWidget(footer);
    pages->addTab(page, QStringLiteral("工资表"));

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(pages);
    split->setStretchFactor(1, 1);
    split->setSizes({190, 610});
    layout->addWidget(split, 1);

    auto *status = new QStatusBar(this);
    lblRange = new QLabel(status);
    lblCount = new QLabel(status);
    lblState = new QLabel(status);
    lblCurrent = new QLabel(status);
    status->addWidget(new QLabel(QStringLiteral("范围"), status));
    status->addWidget(lblRange, 1);
    status->addWidget(new QLabel(QStringLiteral("人数"), status));
    status->addWidget(lblCount);
    status->addWidget(new QLabel(QStringLiteral("状态"), status));
    status->addWidget(lblState);
    status->addWidget(new QLabel(QStringLiteral("当前未结月份"), status));
    status->addWidget(lblCurrent);
    layout->addWidget(status);

    // Wraps a handler without arguments in a slot that runs through HandlerGuard, as the slots
    // written out above do for handlers that need arguments.
    auto guarded = [this](void (TfrmEmployeeWage::*handler)()) {
        return [this, handler] { HandlerGuard::Run(nullptr, [this, handler] { (this->*handler)(); }); };
    };
    connect(TreeView_WokType, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        HandlerGuard::Run(nullptr, [this, node] { TreeView_WokTypeClick(node); });
    });
    // Changing the tab refills the tree only; the rows shown stay until a group is clicked or
    // another step loads them.
    connect(TabS_EmpType, &QTabBar::currentChanged, this, [this] { HandlerGuard::Run(nullptr, [this] { LoadGroupTree(); }); });
    connect(DBGE_MonthPay, &QTableWidget::cellChanged, this, [this](int r, int c) {
        HandlerGuard::Run(nullptr, [this, r, c] { onCellChanged(r, c); });
    });
    connect(DBGE_MonthPay, &QTableWidget::currentCellChanged, this, [this](int r, int c, int pr, int pc) {
        HandlerGuard::Run(nullptr, [=, this] { onCurrentCellChanged(r, c, pr, pc); });
    });
    connect(DBGE_MonthPay->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { HandlerGuard::Run(nullptr, [this, c] { DBGE_MonthPayTitleBtnClick(c); }); });
    connect(DBGE_MonthPay->horizontalScrollBar(), &QScrollBar::valueChanged, footer->horizontalScrollBar(),
            &QScrollBar::setValue);
    // Covers widths dragged by the user as well as those set in code; without it the sums would
    // drift from under their columns.
    connect(DBGE_MonthPay->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int index, int, int size) { footer->setColumnWidth(index, size); });
    connect(actPreview, &QAction::triggered, this, guarded(&TfrmEmployeeWage::mnuPreviewClick));
    connect(actPrint, &QAction::triggered, this, guarded(&TfrmEmployeeWage::mnuPrintClick));
    connect(actExport, &QAction::triggered, this, guarded(&TfrmEmployeeWage::mnuExportClick));
    connect(actReport, &QAction::triggered, this, guarded(&TfrmEmployeeWage::mnuReportClick));
    connect(actSetting, &QAction::triggered, this, guarded(&TfrmEmployeeWage::mnuAccountMonthSetClick));
    connect(actCalc, &QAction::triggered, this, guarded(&TfrmEmployeeWage::mnuCalcClick));
    connect(actCalcThis, &QAction::triggered, this, guarded(&TfrmEmployeeWage::mnuCalcThisClick));
    connect(actCalcAll, &QAction::triggered, this, guarded(&TfrmEmployeeWage::mnuCalcAllClick));
    connect(actSave, &QAction::triggered, this, guarded(&TfrmEmployeeWage::mnuSaveClick));
    connect(actAccount, &QAction::triggered, this, guarded(&TfrmEmployeeWage::mnuAccountClick));
    connect(actSMS, &QAction::triggered, this, guarded(&TfrmEmployeeWage::mniSendSMSClick));
    connect(actSMSAll, &QAction::triggered, this, guarded(&TfrmEmployeeWage::mniSendSMSAllClick));
    // Goes through close() so that closeEvent can ask about unsaved changes.
    connect(actExit, &QAction::triggered, this, &QDialog::close);
}

TfrmEmployeeWage::~TfrmEmployeeWage()
{
    // An editor still open commits as the window goes; the rows are gone by then.
    DBGE_MonthPay->blockSignals(true);
}

// Menu entries with wording of their own trigger the shared action, so menu and toolbar end in the
// same handler. The three calculation actions appear themselves in both menus.
void TfrmEmployeeWage::buildMenus(QVBoxLayout *layout)
{
    auto make = [this](const QString &text) { return new QAction(text, this); };
    actPreview = make(QStringLiteral("预览"));
    actPrint = make(QStringLiteral("打印"));
    actExport = make(QStringLiteral("导出"));
    actReport = make(QStringLiteral("报表"));
    actSetting = make(QStringLiteral("设置"));
    actCalc = make(QStringLiteral("计算该员工(&C)"));
    actCalcThis = make(QStringLiteral("计算当前所列出的员工(&T)"));
    actCalcAll = make(QStringLiteral("计算所有员工(&A)..."));
    actSave = make(QStringLiteral("保存"));
    actAccount = make(QStringLiteral("结转"));
    actSMS = make(QStringLiteral("发送短信"));
    actSMSAll = make(QStringLiteral("群发短信"));
    actExit = make(QStringLiteral("退出"));

    auto *bar = new QMenuBar(this);
    QMenu *work = bar->addMenu(QStringLiteral("操作(&W)"));
    work->addAction(QStringLiteral("保存(&S)"), actSave, &QAction::trigger);
    work->addAction(QStringLiteral("打印预览(&V)"), actPreview, &QAction::trigger);
    work->addAction(QStringLiteral("打印(&P)"), actPrint, &QAction::trigger);
    work->addAction(QStringLiteral("导出到Excel(&E)"), actExport, &QAction::trigger);
    work->addAction(QStringLiteral("报表(&R)"), actReport, &QAction::trigger);
    work->addSeparator();
    work->addAction(QStringLiteral("退出(&C)"), actExit, &QAction::trigger);
    QMenu *manage = bar->addMenu(QStringLiteral("管理(&A)"));
    manage->addAction(QStringLiteral("设置(&O)..."), actSetting, &QAction::trigger);
    manage->addSeparator();
    manage->addAction(actCalc);
    manage->addAction(actCalcThis);
    manage->addAction(actCalcAll);
    manage->addSeparator();
    manage->addAction(QStringLiteral("结转(&J)..."), actAccount, &QAction::trigger);
    QMenu *sms = bar->addMenu(QStringLiteral("短信(&M)"));
    sms->addAction(QStringLiteral("发送短信（对当前个人）"), actSMS, &QAction::trigger);
    sms->addAction(QStringLiteral("群发短信（当前所有人员）"), actSMSAll, &QAction::trigger);
    layout->setMenuBar(bar);

    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(actPreview);
    tools->addAction(actPrint);
    tools->addAction(actExport);
    tools->addAction(actReport);
    tools->addAction(actSetting);
    auto *calc = new QToolButton(tools);
    calc->setText(QStringLiteral("计算"));
    calc->setPopupMode(QToolButton::InstantPopup);
    auto *calcMenu = new QMenu(calc);
    calcMenu->addAction(actCalc);
    calcMenu->addAction(actCalcThis);
    calcMenu->addAction(actCalcAll);
    calc->setMenu(calcMenu);
    tools->addWidget(calc);
    tools->addAction(actSave);
    tools->addAction(actAccount);
    tools->addAction(actSMS);
    tools->addAction(actSMSAll);
    tools->addAction(actExit);
    layout->addWidget(tools);
}

// Returns false when the user gives up before a current period exists, and the window is then not
// shown. True says that it was shown and closed, not that something was saved.
bool TfrmEmployeeWage::Execute(WagePeriods &periods, EmployeeWageSheet &sheet, ISMSClient &sms, IWageSheetHost &host,
                               QWidget *parent)
{
    TfrmEmployeeWage form(periods, sheet, sms, host, parent);
    if (!form.PreparePeriods())
        return false;
    form.exec();
    return true;
}

// Each turn reads the current period again, so a start month just set is checked like one found in
// the table. With 2007/8 current (200708 is below 200709) the user is asked; after choosing 2024/3
// the next turn finds 202403 and leaves the loop. Declining the start month also leaves it, and
// the window opens on the period found.
bool TfrmEmployeeWage::PreparePeriods()
{
    const auto ask = startMonthQuestion();
    for (;;) {
        const auto current = m_periods.PrepareCurrent(ask);
        if (!current) {
            // The user is asked until a current period exists; leaving the
            // question closes the sheet instead of asking for ever.
            if (MessageService::question(kNoPeriod, QString(), Buttons::OkCancel, this) != Answer::Ok)
                return false;
            continue;
        }
        m_current = *current;
        if (!WagePeriods::IsFirstUse(m_current.year, m_current.period))
            break;
        if (MessageService::question(QStringLiteral("如果您还没有使用过【工资管理】，请设置启用月份..."), QString(),
                                     Buttons::OkCancel, this) != Answer::Ok)
            break;
        int year = 2007, month = 8;
        if (AskStartMonth(year, month, m_periods.Now().date(), this) != QDialog::Accepted) {
            MessageService::warning(QStringLiteral("【工资管理】的启用月份设置失败！"), QString(), this);
            break;
        }
        if (!WagePeriods::StartPeriodAllowed(year, month)) {
            MessageService::warning(QStringLiteral("启用期间不能小于2007年9月"), QString(), this);
            break;
        }
        if (MessageService::question(QStringLiteral("您设置的启用期间是：%1年%2月，确定要设置吗？").arg(year).arg(month),
                                     QString(), Buttons::YesNo, this) != Answer::Yes)
            break;
        // The backup has to succeed before the mark is moved; if it fails, the start month is not
        // set and the window opens on the old period.
        if (!m_host.BackupBeforeStartPeriod())
            break;
        m_periods.SetStartPeriod(year, month);
    }
    showCurrentPeriod();
    // The fields are set to the current period, but no rows are loaded yet: they come with a click
    // in the tree or with a calculation.
    edtYear->setValue(m_current.year);
    cbxMonth->setCurrentIndex(m_current.period - 1);
    LoadGroupTabs();
    return true;
}

// Cells follow at the next LoadRows, which works out m_editable from this flag. Preview, printing,
// export, reports and text messages stay available.
void TfrmEmployeeWage::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (QAction *a : {actSetting, actCalc, actCalcThis, actCalcAll, actSave, actAccount})
        a->setEnabled(!readOnly);
}

void TfrmEmployeeWage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The bands must be in place before a calculation reads them, so they are rebuilt when the
    // window is shown.
    HandlerGuard::Run(nullptr, [this] { m_host.LoadTurnoverGainSections(); });
}

void TfrmEmployeeWage::showCurrentPeriod() { lblCurrent->setText(periodText(m_current.year, m_current.period)); }

void TfrmEmployeeWage::LoadGroupTabs()
{
    // A stored index outside the two tabs is pulled to the nearer one. The value is kept so that
    // closeEvent writes the setting only if the tab has changed.
    m_storedTab = std::clamp(m_sheet.ReadGroupTab(), 0, 1);
    // The signal is blocked because LoadGroupTree is called directly below. That call is needed,
    // as setCurrentIndex emits nothing when the index stays the same, and with the signal on the
    // tree could be filled twice.
    const QSignalBlocker block(TabS_EmpType);
    TabS_EmpType->setCurrentIndex(m_storedTab);
    LoadGroupTree();
}

void TfrmEmployeeWage::LoadGroupTree()
{
    TreeView_WokType->clear();
    auto *root = new QTreeWidgetItem(TreeView_WokType, {QStringLiteral("所有")});
    root->setData(0, Qt::UserRole, 0);
    for (const auto &[id, name] : m_sheet.Groups(TabS_EmpType->currentIndex())) {
        auto *node = new QTreeWidgetItem(root, {name});
        node->setData(0, Qt::UserRole, id);
    }
    root->setExpanded(true);
}

// No selection and the root node both give an empty WageGroup, the value that also stands for the
// whole staff in mnuCalcAllClick. The root is recognised by having no parent, not by its id of 0.
WageGroup TfrmEmployeeWage::currentGroup() const
{
    const QTreeWidgetItem *node = TreeView_WokType->currentItem();
    if (!node || !node->parent())
        return {};
    return {TabS_EmpType->currentIndex() == 1 ? WageGroup::Job : WageGroup::Department,
            node->data(0, Qt::UserRole).toInt()};
}

int TfrmEmployeeWage::shownYear() const { return edtYear->value(); }
int TfrmEmployeeWage::shownMonth() const { return cbxMonth->currentIndex() + 1; }

QString TfrmEmployeeWage::title() const
{
    return QStringLiteral("%1年%2月 工资表").arg(shownYear()).arg(shownMonth());
}

// The returned function holds a pointer to this window and must not outlive it. It answers false
// when the dialog is left, which leaves the choice open for EnsureCurrentPeriod.
std::function<bool(int &, int &)> TfrmEmployeeWage::startMonthQuestion()
{
    // No preset: the dialog offers the business date's month.
    return [this](int &year, int &month) {
        year = 0;
        month = 0;
        return AskStartMonth(year, month, m_periods.Now().date(), this) == QDialog::Accepted;
    };
}

// The node is made current first, because currentGroup() reads the tree's current item. Missing
// wage rows are provided for the current period, while LoadRows shows the month in the fields, so
// looking up another month does not add rows to it.
void TfrmEmployeeWage::TreeView_WokTypeClick(QTreeWidgetItem *node)
{
    if (node)
        TreeView_WokType->setCurrentItem(node);
    m_sheet.EnsureWageRows(m_current.year, m_current.period, currentGroup());
    lblRange->setText(TreeView_WokType->currentItem() ? TreeView_WokType->currentItem()->text(0) : QString());
    Waiting wait(this, loadingText(shownYear(), shownMonth()));
    LoadRows();
}

// Reads the sheet anew for the month in the fields and the selected group. Pending totals and the
// sort column belong to the old rows and are dropped with them.
void TfrmEmployeeWage::LoadRows()
{
    pages->setTabText(0, title());
    const auto shown = m_periods.Find(shownYear(), shownMonth());
    // A month is locked when its period is posted or the window is read-only; a month without a
    // period row does not count as posted.
    m_editable = !m_readOnly && !(shown && shown->posted);
    m_columns = m_sheet.Columns(shownYear(), shownMonth(), m_sheet.ReadSwitches(m_host.ShiftAttendance()));
    m_rows = m_sheet.LoadRows(shownYear(), shownMonth(), currentGroup());
    m_pendingTotals.clear();
    m_sortColumn = -1;
    DBGE_MonthPay->horizontalHeader()->setSortIndicatorShown(false);
    fillGrid();
    // Freshly read rows hold nothing to save, so ConfirmSave lets them go without a question until
    // an edit or a calculation.
    m_changeState = Browsing;
    lblCount->setText(QString::number(m_rows.size()) + QStringLiteral(" 人"));
    lblState->setText(m_editable ? QStringLiteral("未结转") : QStringLiteral("已结转"));
}

void TfrmEmployeeWage::fillGrid()
{
    // Setting items makes the table report cell changes; while this flag is up, onCellChanged does
    // not take them for typing.
    m_filling = true;
    // Clearing deletes the items, so fillRow creates them again with flags that fit the present
    // columns and m_editable.
    DBGE_MonthPay->clear();
    DBGE_MonthPay->setColumnCount(int(m_columns.size()));
    DBGE_MonthPay->setRowCount(int(m_rows.size()));
    QStringList titles;
    for (const WageSheetColumn &c : m_columns)
        titles << c.title;
    DBGE_MonthPay->SetTitles(titles);
    for (int r = 0; r < m_rows.size(); ++r)
        fillRow(r);
    m_filling = false;
    DBGE_MonthPay->resizeColumnsToContents();
    footer->setColumnCount(int(m_columns.size()));
    for (int c = 0; c < m_columns.size(); ++c) {
        DBGE_MonthPay->setColumnWidth(c, std::max(DBGE_MonthPay->columnWidth(c), 40));
        footer->setColumnWidth(c, DBGE_MonthPay->columnWidth(c));
    }
    // Comes last, since it widens a column whose sum needs more room than its contents.
    SetFooters();
}

// Brings one grid row in line with m_rows, both for a full fill and to repaint a single row after
// an edit. A field missing from the row's values gives a blank cell, while a stored 0 shows as
// 0.00.
void TfrmEmployeeWage::fillRow(int r)
{
    // The earlier state is kept because fillGrid calls this with the flag already up; simply
    // lowering it at the end would expose the remaining rows to onCellChanged.
    const bool wasFilling = m_filling;
    m_filling = true;
    const WageSheetRow &row = m_rows[r];
    // Read-only columns are painted as the sheet's fixed part.
    const QColor fixed(0xF0, 0xF8, 0xFF);
    for (int c = 0; c < m_columns.size(); ++c) {
        const QString &f = m_columns[c].field;
        QString text;
        // The figure behind the text, so an export writes a number.
        QVariant value;
        if (f == QLatin1String("intAccountYear")) {
            text = QString::number(row.year);
            value = row.year;
        } else if (f == QLatin1String("intAccountPeriod")) {
            text = QString::number(row.period);
            value = row.period;
        } else if (f == QLatin1String("intEmployeeID"))
            text = row.employeeCode;
        else if (f == QLatin1String("vhrEmployeeName"))
            text = row.employeeName;
        else if (row.values.contains(f)) {
            text = FormatFloat(QStringLiteral("0.00"), row.Value(f));
            value = row.Value(f);
        }
        // An edited cell is updated in place: it is still being set when its change arrives.
        QTableWidgetItem *item = DBGE_MonthPay->item(r, c);
        // Flags, background and alignment are set only when the item is created, so a change of
        // columns or of m_editable needs fillGrid, not just this method.
        if (!item) {
            item = new QTableWidgetItem;
            if (m_columns[c].readOnly || !m_editable)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (m_columns[c].readOnly) {
                item->setBackground(fixed);
                item->setTextAlignment(Qt::AlignCenter);
            } else {
                // Typed amounts line up by their decimals.
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            DBGE_MonthPay->setItem(r, c, item);
        }
        item->setText(text);
        item->setData(GridExport::ValueRole, value);
    }
    m_filling = wasFilling;
}

// Adds up m_rows rather than the cell texts, so the sums are not affected by rounding to two
// decimals for display. It must run after each change to the rows' values.
void TfrmEmployeeWage::SetFooters()
{
    for (int c = 0; c < m_columns.size(); ++c) {
        QString text;
        QVariant value;
        if (c == 0) {
            // Column 0 carries the caption, columns 1 to 3 stay blank and sums begin at column 4.
            // The sheet's column list has to keep its amounts from that position on.
            text = QStringLiteral("合计");
        } else if (c >= 4) {
            double sum = 0;
            for (const WageSheetRow &r : std::as_const(m_rows))
                sum += r.Value(m_columns[c].field);
            text = FormatFloat(kMoneyFormat, sum);
            value = sum;
        }
        auto *item = new QTableWidgetItem(text);
        item->setData(GridExport::ValueRole, value);
        footer->setItem(0, c, item);
        // A column is at least as wide as its sum, so no total is cut short.
        const int width = footer->fontMetrics().horizontalAdvance(text) + 12;
        if (DBGE_MonthPay->columnWidth(c) < width)
            DBGE_MonthPay->setColumnWidth(c, width);
        footer->setColumnWidth(c, DBGE_MonthPay->columnWidth(c));
    }
}

// Takes a typed amount into m_rows. Clearing a cell removes the field, so it stays blank instead
// of becoming 0. The row's total is only noted as pending here, but the footer sums follow at
// once.
void TfrmEmployeeWage::onCellChanged(int row, int column)
{
    if (m_filling || !m_editable || row < 0 || row >= m_rows.size() || m_columns[column].readOnly)
        return;
    const QString text = DBGE_MonthPay->item(row, column)->text().trimmed();
    WageSheetRow &r = m_rows[row];
    if (text.isEmpty()) {
        r.values.remove(m_columns[column].field);
    } else {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok) {
            MessageService::warning(QStringLiteral("请输入有效的金额！"), QString(), this);
            // The row in memory still has the old value, so repainting it undoes the refused text.
            fillRow(row);
            return;
        }
        if (const QString refusal = EmployeeWageSheet::CellRefusal(m_columns[column], value); !refusal.isEmpty()) {
            MessageService::warning(refusal, QString(), this);
            fillRow(row);
            return;
        }
        r.values[m_columns[column].field] = value;
    }
    r.changed = true;
    // The total follows when the column is left, on Tab or when the row is posted.
    m_pendingTotals.insert(row);
    // Repainting gives the typed text its standard form, so 12.5 becomes 12.50.
    fillRow(row);
    SetFooters();
    m_changeState = Edited;
    lblState->setText(QStringLiteral("修改"));
}

// Leaving an editable cell totals its row, and so does leaving the row from a read-only column.
// When both conditions hold, the second call does nothing, because the first has taken the row off
// the pending set.
void TfrmEmployeeWage::onCurrentCellChanged(int row, int column, int previousRow, int previousColumn)
{
    // The previous cell is -1 when there was none, and its column may lie beyond the columns now
    // loaded.
    if (m_filling || previousRow < 0 || previousColumn < 0 || previousColumn >= m_columns.size())
        return;
    const bool leftColumn = column != previousColumn || row != previousRow;
    if (leftColumn && !m_columns[previousColumn].readOnly)
        recomputeTotal(previousRow);
    // Moving to another row posts the row left.
    if (row != previousRow)
        recomputeTotal(previousRow);
}

// Works only on rows waiting in m_pendingTotals. Rows that were not typed into keep the total they
// were loaded or calculated with, and repeated calls cost nothing.
void TfrmEmployeeWage::recomputeTotal(int row)
{
    if (!m_pendingTotals.remove(row) || !m_editable || row < 0 || row >= m_rows.size())
        return;
    EmployeeWageSheet::CalcTotal(m_rows[row], m_columns);
    fillRow(row);
    SetFooters();
}

void TfrmEmployeeWage::recomputePendingTotals()
{
    // The loop runs over a copy, because recomputeTotal removes each row from the set.
    const QList<int> rows = m_pendingTotals.values();
    for (const int row : rows)
        recomputeTotal(row);
}

void TfrmEmployeeWage::DBGE_MonthPayTitleBtnClick(int column)
{
    if (column < 0 || column >= m_columns.size() || m_rows.isEmpty())
        return;
    // The rows move: what was typed is totalled before they do.
    recomputePendingTotals();
    // A second click on the same title turns ascending into descending and a third turns it back;
    // another column starts ascending. LoadRows resets the column to -1, so the first click after
    // it is ascending as well.
    m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder;
    m_sortColumn = column;
    const QString field = m_columns[column].field;
    // Code and name are compared as text by the rules of the locale, the other columns as numbers.
    const bool text = field == QLatin1String("intEmployeeID") || field == QLatin1String("vhrEmployeeName");
    auto key = [&field, text](const WageSheetRow &r) -> QVariant {
        if (field == QLatin1String("intEmployeeID"))
            return r.employeeCode;
        if (field == QLatin1String("vhrEmployeeName"))
            return r.employeeName;
        if (field == QLatin1String("intAccountYear"))
            return r.year;
        if (field == QLatin1String("intAccountPeriod"))
            return r.period;
        return text ? QVariant() : QVariant(r.Value(field));
    };
    // A stable sort keeps the earlier order among equal keys: sorted by name and then by an
    // amount, employees with the same amount stay in name order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const WageSheetRow &a, const WageSheetRow &b) {
        const QVariant ka = key(a), kb = key(b);
        const bool less = text ? ka.toString().localeAwareCompare(kb.toString()) < 0 : ka.toDouble() < kb.toDouble();
        // Descending order needs a real "greater". Negating "less" would report equal keys as
        // ordered both ways, which std::stable_sort does not allow.
        const bool greater = text ? kb.toString().localeAwareCompare(ka.toString()) < 0 : kb.toDouble() < ka.toDouble();
        return m_sortOrder == Qt::AscendingOrder ? less : greater;
    });
    const QSignalBlocker block(DBGE_MonthPay);
    // Row and column counts are unchanged, so repainting the existing items is enough. The footer
    // can stay too, as the order does not affect the sums.
    for (int r = 0; r < m_rows.size(); ++r)
        fillRow(r);
    DBGE_MonthPay->horizontalHeader()->setSortIndicatorShown(true);
    DBGE_MonthPay->horizontalHeader()->setSortIndicator(column, m_sortOrder);
}

// The calculation always targets the current period: the fields follow it.
bool TfrmEmployeeWage::periodStep(QDateTime &begin, QDateTime &end)
{
    // Gives begin and end only when it returns true, so callers must stop on false. The period is
    // read again, since its mark or dates may have changed since the window opened.
    const auto current = m_periods.PrepareCurrent(startMonthQuestion());
    if (!current)
        return false;
    m_current = *current;
    // With another month in the fields, that of the current period is loaded before anything is
    // calculated. If the fields already agree, the rows stay as they are, typed amounts included.
    if (shownYear() != m_current.year || shownMonth() != m_current.period) {
        edtYear->setValue(m_current.year);
        cbxMonth->setCurrentIndex(m_current.period - 1);
        LoadRows();
    }
    showCurrentPeriod();
    m_periods.Bounds(m_current, begin, end);
    return true;
}

// Adds the wait window to calculateRows. mnuCalcAllClick has one of its own open and therefore
// calls calculateRows directly.
void TfrmEmployeeWage::calculate(int index, const QDateTime &begin, const QDateTime &end)
{
    Waiting wait(this, QStringLiteral("正在计算，请稍等... ..."));
    calculateRows(index, begin, end);
}

// index is a row of m_rows; callers that mean all listed rows pass -1.
void TfrmEmployeeWage::calculateRows(int index, const QDateTime &begin, const QDateTime &end)
{
    DBGE_MonthPay->setUpdatesEnabled(false);
    // Painting is switched on again by the scope guard even if the calculation throws; otherwise
    // the grid would stay frozen.
    const auto restore = qScopeGuard([this] { DBGE_MonthPay->setUpdatesEnabled(true); });
    m_sheet.CalcEmployee(m_rows, m_columns, index, begin, end, m_sheet.ReadSwitches(m_host.ShiftAttendance()));
    fillGrid();
    // The results are in memory only, so the sheet counts as edited and closing asks to save them.
    m_changeState = Edited;
    lblState->setText(QStringLiteral("修改"));
}

void TfrmEmployeeWage::mnuCalcClick()
{
    QDateTime begin, end;
    if (!periodStep(begin, end)) {
        MessageService::warning(kNoPeriod, QString(), this);
        return;
    }
    // The row is read after periodStep, which may have loaded other rows. Without a current cell
    // the first row is calculated.
    const int row = DBGE_MonthPay->currentRow();
    if (!m_rows.isEmpty())
        calculate(row < 0 ? 0 : row, begin, end);
}

void TfrmEmployeeWage::mnuCalcThisClick()
{
    QDateTime begin, end;
    if (!periodStep(begin, end))
        return;
    // The rows are read again only if EnsureWageRows returns true; otherwise those in the grid go
    // into the calculation with their unsaved amounts.
    if (m_sheet.EnsureWageRows(m_current.year, m_current.period, currentGroup())) {
        Waiting wait(this, loadingText(shownYear(), shownMonth()));
        LoadRows();
    }
    if (!m_rows.isEmpty())
        calculate(-1, begin, end);
}

void TfrmEmployeeWage::mnuCalcAllClick()
{
    QDateTime begin, end;
    if (!periodStep(begin, end))
        return;
    // The empty group covers the whole staff, whichever group the tree has selected at this point.
    if (m_sheet.EnsureWageRows(m_current.year, m_current.period, {})) {
        Waiting wait(this, loadingText(shownYear(), shownMonth()));
        LoadRows();
    }
    TfrmEmployeeWageCalc dialog(m_periods, startMonthQuestion(), this);
    const int answer = dialog.exec();
    // The fields follow the period the dialog showed, whatever the answer.
    if (dialog.year() > 0) {
        edtYear->setValue(dialog.year());
        cbxMonth->setCurrentIndex(dialog.period() - 1);
    }
    if (answer != QDialog::Accepted)
        return;
    // Selecting the root in code does not raise itemClicked, so the range text and the rows are
    // updated by hand. LoadRows then reads the whole staff, because currentGroup() finds the root.
    TreeView_WokType->setCurrentItem(TreeView_WokType->topLevelItem(0));
    lblRange->setText(QStringLiteral("所有"));
    Waiting wait(this, QStringLiteral("正在计算%1年%2月工资，请稍等... ...").arg(shownYear()).arg(shownMonth()));
    LoadRows();
    calculateRows(-1, begin, end);
}

void TfrmEmployeeWage::mnuSaveClick()
{
    // Saving posts every row: a typed amount is totalled first.
    recomputePendingTotals();
    // When SaveRows returns false there is no success message and m_changeState stays as it was,
    // so unsaved edits are still asked about later.
    if (!m_sheet.SaveRows(m_rows, !m_editable))
        return;
    MessageService::information(QStringLiteral("保存成功！"), QString(), this);
    m_changeState = Saved;
}

// True tells the caller to go on, false to stay. Answering no sets the state back to Browsing, so
// the same edits are not asked about twice; the rows in memory keep them.
bool TfrmEmployeeWage::ConfirmSave()
{
    if (m_changeState != Inserted && m_changeState != Edited)
        return true;
    switch (MessageService::question(QStringLiteral("是否保存当前数据？"), QString(), Buttons::YesNoCancel, this)) {
    case Answer::Yes:
        mnuSaveClick();
        return true;
    case Answer::No:
        m_changeState = Browsing;
        return true;
    default:
        return false;
    }
}

void TfrmEmployeeWage::closeEvent(QCloseEvent *event)
{
    bool close = true;
    HandlerGuard::Run(nullptr, [&] {
        // The group tab is stored only when the window really closes and the tab differs from the
        // one read at the start.
        close = ConfirmSave();
        if (close && TabS_EmpType->currentIndex() != m_storedTab)
            m_sheet.WriteGroupTab(TabS_EmpType->currentIndex());
    });
    if (close)
        event->accept();
    else
        event->ignore();
}

void TfrmEmployeeWage::mnuAccountClick()
{
    // Unsaved amounts are dealt with before the wizard opens, because the month it posts is locked
    // afterwards.
    if (!ConfirmSave())
        return;
    TfrmEmployeeWageAccount wizard(m_periods, startMonthQuestion(), this);
    if (wizard.exec() != QDialog::Accepted)
        return;
    // Posting has moved the mark, so the period is read again: after posting 2024/5 the window
    // goes on with the next one, normally 2024/6.
    const auto current = m_periods.Current();
    if (!current)
        return;
    m_current = *current;
    edtYear->setValue(m_current.year);
    cbxMonth->setCurrentIndex(m_current.period - 1);
    showCurrentPeriod();
    // The rows shown were the month just posted: they are read again for
    // the period the fields now show, so nothing of the posted month stays
    // open to typing.
    Waiting wait(this, loadingText(shownYear(), shownMonth()));
    LoadRows();
}

// m_current is not refreshed here. Changed begin dates still reach the next calculation, because
// periodStep reads the period again before it takes the bounds.
void TfrmEmployeeWage::mnuAccountMonthSetClick()
{
    TfrmAccountMonthSet dialog(m_periods, this);
    dialog.exec();
}

void TfrmEmployeeWage::mnuReportClick()
{
    // An empty message on failure means there is nothing to tell the user.
    QString message;
    if (!m_host.RunReports(message) && !message.isEmpty())
        MessageService::information(message, QString(), this);
}

// Sends one employee the text made from the row in memory, unsaved amounts included. A row number
// out of range or a missing mobile number returns false before anything is sent; the missing
// number is mentioned only when withDialog is set.
bool TfrmEmployeeWage::SendEmployeeWageSMS(int row, bool withDialog)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    const WageSheetRow &r = m_rows[row];
    const QString mobile = m_sheet.Mobile(r.employeeId);
    if (mobile.isEmpty()) {
        if (withDialog)
            MessageService::information(r.employeeName + QStringLiteral(",没有设置移动电话"), QString(), this);
        return false;
    }
    // The send dialog only when asked for; outcomes and questions over this window.
    struct Screens : IRemindSMSScreens
    {
        TfrmEmployeeWage *form;
        bool withDialog;
        Screens(TfrmEmployeeWage *f, bool dialog) : form(f), withDialog(dialog) {}
        bool ShowContent(QStringList &numbers, QString &content) override
        {
            // Without the dialog the content counts as accepted and goes out as composed.
            return !withDialog || form->ShowSMSContent(numbers, content, form) == 1;
        }
        void ShowMessage(const QString &text) override { MessageService::information(text, QString(), form); }
        bool Ask(const QString &text) override
        {
            return MessageService::question(text, QString(), Buttons::YesNo, form) == Answer::Yes;
        }
    } screens(this, withDialog);
    MemberRemindSMS send(m_sms, screens);
    // The group send shows its outcomes too; only the edit dialog is left out.
    return send.Send({mobile}, EmployeeWageSheet::SMSText(m_smsTemplate, r), true);
}

void TfrmEmployeeWage::mniSendSMSClick()
{
    // Without a current cell the first row is meant; on an empty sheet the range check in
    // SendEmployeeWageSMS stops it.
    SendEmployeeWageSMS(DBGE_MonthPay->currentRow() < 0 ? 0 : DBGE_MonthPay->currentRow(), true);
}

void TfrmEmployeeWage::mniSendSMSAllClick()
{
    if (MessageService::question(QStringLiteral("是否给当前所列出的员工发送短信？"), QString(), Buttons::YesNo, this) !=
        Answer::Yes)
        return;
    // Each employee gets a message with their own figures. The result is not looked at, so one
    // without a mobile number does not stop the rest.
    for (int r = 0; r < m_rows.size(); ++r)
        SendEmployeeWageSMS(r, false);
}

// Gives one text per column, empty where there is no item, so that the printed totals stay under
// their columns.
QStringList TfrmEmployeeWage::footerTexts() const
{
    QStringList texts;
    for (int c = 0; c < footer->columnCount(); ++c)
        texts << (footer->item(0, c) ? footer->item(0, c)->text() : QString());
    return texts;
}

void TfrmEmployeeWage::mnuPreviewClick()
{
    // The totals are copied into the callback when the preview opens, while the grid and the title
    // are read when it draws.
    GridPrint::ShowPreview(this, [this, foot = footerTexts()](QPrinter &printer) {
        GridPrint::Print(DBGE_MonthPay, title(), printer, foot);
    });
}

void TfrmEmployeeWage::mnuPrintClick()
{
    QPrinter printer;
    if (GridPrint::ChoosePrinter(this, printer))
        GridPrint::Print(DBGE_MonthPay, title(), printer, footerTexts());
}

void TfrmEmployeeWage::mnuExportClick()
{
    // The file ends with the totals line the sheet and its printout show.
    QList<GridExport::FooterCell> totals;
    for (int c = 0; c < footer->columnCount(); ++c) {
        const QTableWidgetItem *item = footer->item(0, c);
        // The number behind the text goes along, so a sum can be exported as a figure; the caption
        // and the blank columns have no value.
        totals.append({item ? item->text() : QString(), item ? item->data(GridExport::ValueRole) : QVariant()});
    }
    TGridExportDlg::ExportGrid(DBGE_MonthPay, totals);
}

} // namespace quellix
