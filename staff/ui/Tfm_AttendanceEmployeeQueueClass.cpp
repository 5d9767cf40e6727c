/*
 * Shows employees as rows and shift classes as columns, and writes each double-click or Delete on
 * a class cell straight to the attendance store. Prepare must run once after construction: it
 * fills the filters, builds the first view and then lets the widgets' signals through. Any change
 * of filter, month or mode goes to reloadView, which loads the month data and rebuilds the
 * columns, while a cell edit only reloads the data and repaints. Columns are tied to classes or
 * class-days purely by position, so loading, titles, painting and clicks must agree on order and
 * on the number of leading columns.
 */
#include "Tfm_AttendanceEmployeeQueueClass.h"
#include "staff/IStaffSystem.h"

#include "staff/StaffStores.h"
#include "AttendanceGrid.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "core/widgets/HandlerGuard.h"
#include "core/widgets/GridPrint.h"
#include "core/widgets/BandedHeader.h"
#include "core/widgets/FrozenColumns.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// A part gets its colour only if it is exactly the colour word, so callers must pass that word as
// a list item of its own. Everything else, the word for black included, is escaped, because the
// labels read the result as rich text.
QString rosterLegend(const QStringList &parts)
{
    // Grey and green words are shown in their colour.
    QString html;
    for (const QString &p : parts) {
        if (p == QStringLiteral("灰色"))
            html += QStringLiteral("<span style='color:#AAAAAA'>灰色</span>");
        else if (p == QStringLiteral("绿色"))
            html += QStringLiteral("<span style='background:#C0DCC0'>绿色</span>");
        else
            html += p.toHtmlEscaped();
    }
    return html;
}

} // namespace

Tfm_AttendanceEmployeeQueueClass::Tfm_AttendanceEmployeeQueueClass(const StaffServices &services, QWidget *parent)
    : QDialog(parent), m_services(services)
{
    setWindowTitle(QStringLiteral("员工排班"));
    resize(1000, 600);
    m_store = services.stores->Attendance(*services.dao);
    // Later Load calls pass no store, so the month data depends on the one given here. m_store is
    // declared first and is therefore destroyed after m_month.
    m_month = std::make_unique<AttendanceMonth>(*m_store, 0, 0);

    ComboBox_PersCategory = new QComboBox(this);
    ComboBox_Month = new QComboBox(this);
    ComboBox_Class = new QComboBox(this);
    Btn_AppendMonth = new QPushButton(QStringLiteral("添加月份"), this);
    Panel_Caption = new QLabel(this);
    QFont captionFont = Panel_Caption->font();
    captionFont.setBold(true);
    Panel_Caption->setFont(captionFont);
    TabSet_Mode = new QTabBar(this);
    TabSet_Mode->addTab(QStringLiteral("1.员工当前缺省班次"));
    TabSet_Mode->addTab(QStringLiteral("2.员工的月份排班"));
    RzURLLabel_PrintReport = new QLabel(QStringLiteral("<a href='print'>打印月员工排班表</a>"), this);
    RzURLLabel_PrintReport->setTextFormat(Qt::RichText);
    DBGridEh_QueueClass = AttendanceGrid::Make(this);
    // The class columns are narrow: "缺省班次" is one title spanning them.
    DBGridEh_QueueClass->setHorizontalHeader(new BandedHeader(DBGridEh_QueueClass));
    // ProgressBar_Ready is assigned nowhere else in this class; it is passed here for the helper
    // to fill.
    Panel_Ready = AttendanceGrid::MakeProgressPanel(this, ProgressBar_Ready);
    // Delete pressed on the grid has no signal of its own, so it is caught in eventFilter.
    DBGridEh_QueueClass->installEventFilter(this);

    m_legend1 = new QLabel(this);
    m_legend1->setWordWrap(true);
    m_legend1->setTextFormat(Qt::RichText);
    m_legend1->setText(rosterLegend({QStringLiteral("注："), QStringLiteral("“√”表示员工当前缺省是该班次，“"),
                                     QStringLiteral("灰色"),
                                     QStringLiteral("”数值是员工在未设置班次时的缺省班次。鼠标双击单元格切换班次选择，按"),
                                     QStringLiteral("“Delete”键删除设置的状态，恢复到缺省状态。")}));
    m_legend2 = new QLabel(this);
    m_legend2->setWordWrap(true);
    m_legend2->setTextFormat(Qt::RichText);
    m_legend2->setText(rosterLegend(
        {QStringLiteral("注："), QStringLiteral("“√”表示员工在当天需要出勤该班次，“"), QStringLiteral("灰色"),
         QStringLiteral("”数值是由员工的当前缺省班次确定的排班状态，“"), QStringLiteral("黑色"),
         QStringLiteral("”数值是在缺省"), QStringLiteral("状态上改变的排班状态。“"), QStringLiteral("绿色"),
         QStringLiteral("”底表示该日是该班的休息日。鼠标双击单元格可改变该日该班次是否出勤的状态。"),
         QStringLiteral("按“Delete”键将在缺省状态上的设置删除。")}));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("工种过滤"), this));
    top->addWidget(ComboBox_PersCategory);
    // The month-only controls share one parent widget, so reloadView shows or hides them with a
    // single call.
    m_monthFilters = new QWidget(this);
    auto *filters = new QHBoxLayout(m_monthFilters);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->addWidget(new QLabel(QStringLiteral("排班月份"), this));
    filters->addWidget(ComboBox_Month);
    filters->addWidget(Btn_AppendMonth);
    filters->addWidget(new QLabel(QStringLiteral("班次过滤"), this));
    filters->addWidget(ComboBox_Class);
    top->addWidget(m_monthFilters);
    top->addStretch(1);
    top->addWidget(RzURLLabel_PrintReport);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Panel_Caption);
    layout->addWidget(Panel_Ready);
    layout->addWidget(TabSet_Mode);
    layout->addWidget(DBGridEh_QueueClass, 1);
    layout->addWidget(m_legend1);
    layout->addWidget(m_legend2);

    // Filling a combo box also emits this signal. Until m_loaded is set such changes are ignored,
    // otherwise the view would be rebuilt while the filters are half filled.
    connect(ComboBox_PersCategory, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this] { reloadView(); });
    });
    connect(ComboBox_Month, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this] { reloadView(); });
    });
    connect(ComboBox_Class, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this] { reloadView(); });
    });
    // Tabs count from 0 and modes from 1, so tab 1 gives mode 2. SetMode then finds the tab
    // already in place and does not move it again.
    connect(TabSet_Mode, &QTabBar::currentChanged, this, [this](int index) {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this, index] { SetMode(index + 1); });
    });
    connect(Btn_AppendMonth, &QPushButton::clicked, this, [this] { HandlerGuard::Run(nullptr, [this] { Btn_AppendMonthClick(); }); });
    connect(RzURLLabel_PrintReport, &QLabel::linkActivated, this,
            [this] { HandlerGuard::Run(nullptr, [this] { PrintReportClick(); }); });
    connect(DBGridEh_QueueClass, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        HandlerGuard::Run(nullptr, [this, row, column] { CellDblClick(row, column); });
    });
}

Tfm_AttendanceEmployeeQueueClass::~Tfm_AttendanceEmployeeQueueClass() = default;

// m_loaded is set last, so filling three boxes costs one reload instead of several. The months are
// appended to the box, so a second call would list them twice.
void Tfm_AttendanceEmployeeQueueClass::Prepare()
{
    AttendanceGrid::FillFilters(*m_services.dao, ComboBox_PersCategory, ComboBox_Class);
    QStringList months;
    m_services.dao->GetRosterMonthList(months);
    ComboBox_Month->addItems(months);
    reloadView();
    m_loaded = true;
}

// Takes 1 for default classes or 2 for the month roster, from the tab bar or from other code. When
// code calls it, the tab has to follow: SetMode(2) on tab 0 moves to tab 1 with m_loaded off, so
// the tab's signal does not call back in and the view is reloaded once.
void Tfm_AttendanceEmployeeQueueClass::SetMode(int mode)
{
    m_mode = mode;
    if (TabSet_Mode->currentIndex() != mode - 1) {
        // The old value is put back rather than true, so a call made before Prepare does not
        // switch the signals on early.
        const bool loaded = m_loaded;
        m_loaded = false;
        TabSet_Mode->setCurrentIndex(mode - 1);
        m_loaded = loaded;
    }
    reloadView();
}

// Rebuilds the whole view from the current mode and filters. The data must be loaded first, since
// the titles, the row list and the painted cells are all taken from it.
void Tfm_AttendanceEmployeeQueueClass::reloadView()
{
    // The class filter is hidden in mode 1, so 0 is passed there and a class left selected does
    // not affect the load. An empty box also gives 0, as its data is an invalid QVariant.
    m_month->Load(ComboBox_Month->currentText(), m_mode == 2 ? ComboBox_Class->currentData().toInt() : 0);
    m_shown = AttendanceGrid::OfJob(m_month->Employees(), ComboBox_PersCategory->currentData().toInt());

    QStringList titles{AttendanceGrid::Title(QStringLiteral("员工|编号")), AttendanceGrid::Title(QStringLiteral("员工|姓名"))};
    const QList<AttendanceStore::ShiftClass> &classes = m_month->Classes();
    if (m_mode == 1) {
        for (const AttendanceStore::ShiftClass &c : classes)
            titles << AttendanceGrid::Title(QStringLiteral("缺省班次|") + c.name);
    } else {
        // Mode 2 has a third leading column for the day labels, so its class-days start at column
        // 3, where mode 1 starts its classes at column 2.
        titles << AttendanceGrid::Title(QStringLiteral("日|周|班次"));
        for (const AttendanceMonth::ClassDay &d : m_month->ClassDays())
            titles << AttendanceGrid::DayTitle(d.date, classes.at(d.classIndex).name);
    }
    // Many columns: the progress shows while they are made.
    AttendanceGrid::ShowEmployeesInProgress(Panel_Ready, ProgressBar_Ready, DBGridEh_QueueClass, m_shown, titles,
                                            m_mode == 2 ? 1 : 0, (m_mode == 1 && classes.size() == 1) ? 60 : 36,
                                            [this] { paintCells(); });
    // The employee (and the month view's day labels) stay beside the class columns.
    const int leading = m_mode == 1 ? 2 : 3;
    // With no classes, mode 1 has just its 2 employee titles and nothing is frozen; with three
    // classes it has 5 titles and freezes 2. Mode 2 has at least 3 titles, so it freezes 3 in
    // every case.
    FrozenColumns::Attach(DBGridEh_QueueClass, titles.size() > 2 ? leading : 0);

    m_monthFilters->setVisible(m_mode == 2);
    m_legend1->setVisible(m_mode == 1);
    m_legend2->setVisible(m_mode == 2);
    Panel_Caption->setText(m_mode == 1 ? QStringLiteral("员工缺省班次设置") : QStringLiteral("员工月份排班"));
    RzURLLabel_PrintReport->setEnabled(m_mode == 2 && !m_shown.isEmpty());
}

// Writes cell texts only and leaves the columns alone, so the grid must already have been built
// for the current mode and the loaded data. It serves both the full rebuild and the repaint after
// an edit.
void Tfm_AttendanceEmployeeQueueClass::paintCells()
{
    const int firstClassColumn = m_mode == 1 ? 2 : 3;
    // Rows follow m_shown, which an edit does not filter again, so each employee keeps the same
    // row until the next reloadView.
    for (int r = 0; r < m_shown.size(); ++r) {
        const int e = m_shown.at(r).id;
        if (m_mode == 1) {
            for (int i = 0; i < m_month->Classes().size(); ++i)
                AttendanceGrid::SetCell(DBGridEh_QueueClass, r, firstClassColumn + i,
                                        m_month->DefaultCellText(e, m_month->Classes().at(i).id),
                                        AttendanceGrid::Marks::GreyDefault);
        } else {
            const QList<AttendanceMonth::ClassDay> &days = m_month->ClassDays();
            for (int i = 0; i < days.size(); ++i)
                AttendanceGrid::SetCell(DBGridEh_QueueClass, r, firstClassColumn + i, m_month->RosterCellText(e, days.at(i)),
                                        AttendanceGrid::Marks::GreyDefaultRest);
        }
    }
}

// Returns 0 for a row outside the list, including the -1 of a grid without a current cell. The
// edit methods take 0 as no employee.
int Tfm_AttendanceEmployeeQueueClass::EmployeeAt(int row) const
{
    return row >= 0 && row < m_shown.size() ? m_shown.at(row).id : 0;
}

QString Tfm_AttendanceEmployeeQueueClass::CellText(int row, int column) const
{
    // item() is null for a cell that was never given one or lies outside the grid; both read as
    // empty text.
    const QTableWidgetItem *item = DBGridEh_QueueClass->item(row, column);
    return item ? item->text() : QString();
}

// Toggles one cell in the store, then loads again so that the grid shows the stored state and not
// a guess at it.
void Tfm_AttendanceEmployeeQueueClass::CellDblClick(int row, int column)
{
    const int e = EmployeeAt(row);
    if (e == 0 || m_readOnly)
        return;
    if (m_mode == 1) {
        const int i = column - 2;
        if (i < 0 || i >= m_month->Classes().size())
            return;
        m_store->ToggleDefaultClass(e, m_month->Classes().at(i).id);
    } else {
        // A click on a leading column gives a negative index and is dropped: column 2 gives -1,
        // while column 5 gives class-day 2.
        const int i = column - 3;
        if (i < 0 || i >= m_month->ClassDays().size())
            return;
        const AttendanceMonth::ClassDay &d = m_month->ClassDays().at(i);
        // classIndex is a position in Classes(), not an id, so it is looked up before the store is
        // called.
        m_store->ToggleRoster(e, m_month->Classes().at(d.classIndex).id, d.date);
    }
    // The arguments must match those in reloadView. Another month or class filter would change the
    // class-days while the column titles stayed as they were.
    m_month->Load(ComboBox_Month->currentText(), m_mode == 2 ? ComboBox_Class->currentData().toInt() : 0);
    paintCells();
    DBGridEh_QueueClass->setCurrentCell(row, column);
}

void Tfm_AttendanceEmployeeQueueClass::CellDelete(int row, int column)
{
    const int e = EmployeeAt(row);
    if (e == 0 || m_readOnly)
        return;
    // Stays false both for a column outside the classes and when the store reports that nothing
    // was cleared; either way the reload is skipped.
    bool changed = false;
    if (m_mode == 1) {
        const int i = column - 2;
        if (i >= 0 && i < m_month->Classes().size())
            changed = m_store->ClearDefaultClass(e, m_month->Classes().at(i).id);
    } else {
        const int i = column - 3;
        if (i >= 0 && i < m_month->ClassDays().size()) {
            const AttendanceMonth::ClassDay &d = m_month->ClassDays().at(i);
            changed = m_store->ClearRoster(e, m_month->Classes().at(d.classIndex).id, d.date);
        }
    }
    if (!changed)
        return;
    m_month->Load(ComboBox_Month->currentText(), m_mode == 2 ? ComboBox_Class->currentData().toInt() : 0);
    paintCells();
}

// Adds the month after the last one in the box and selects it. The month goes into the box only;
// this method stores nothing itself.
void Tfm_AttendanceEmployeeQueueClass::Btn_AppendMonthClick()
{
    // In an empty box the index is -1 and the text is empty, so the date below is invalid and the
    // current month is used instead. Otherwise a last entry for December gives January of the next
    // year.
    const QString last = ComboBox_Month->itemText(ComboBox_Month->count() - 1);
    const QDate first = QDate::fromString(last + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    const QDate next = first.isValid() ? first.addMonths(1) : m_services.system->Now().date();
    const bool loaded = m_loaded;
    // Both adding to an empty box and selecting the new entry can emit the index signal; with
    // m_loaded off they lead to the single reload below.
    m_loaded = false;
    ComboBox_Month->addItem(next.toString(QStringLiteral("yyyy-MM")));
    ComboBox_Month->setCurrentIndex(ComboBox_Month->count() - 1);
    m_loaded = loaded;
    reloadView();
}

void Tfm_AttendanceEmployeeQueueClass::PrintReportClick()
{
    const QString title = QStringLiteral("%1 月份员工排班表").arg(ComboBox_Month->currentText());
    // The grid is printed as it stands, so the job and class filters in force also decide what is
    // on paper.
    QTableWidget *grid = DBGridEh_QueueClass;
    GridPrint::ShowPreview(this, [grid, title](QPrinter &printer) { GridPrint::Print(grid, title, printer); });
}

bool Tfm_AttendanceEmployeeQueueClass::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, because only a key event may be read as a QKeyEvent.
    if (watched == DBGridEh_QueueClass && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        const int row = DBGridEh_QueueClass->currentRow();
        const int column = DBGridEh_QueueClass->currentColumn();
        HandlerGuard::Run(nullptr, [this, row, column] { CellDelete(row, column); });
        // Returning true ends the event here, so the table never handles this Delete, even if
        // nothing was cleared.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
