/*
 * Shows one month of attendance as a sheet of employees by class days and as a summary, and lets a
 * cell of the sheet be reviewed. Both views are computed from one shared AttendanceMonth, which is
 * loaded again whenever a view is built. Filters and tabs only mark views as stale; showView()
 * then rebuilds the visible one if needed. A double click loads the review of that cell, the trial
 * dialog edits a copy of it, and Collect() reports which parts changed so that only real changes
 * are saved and repainted. Prepare() must run before the filters react.
 */
#include "Tfm_EmployeeMonthAttentanceSheet.h"
#include "staff/IAttendanceSettings.h"
#include "staff/IStaffSystem.h"

#include "staff/StaffStores.h"
#include "AttendanceGrid.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "core/widgets/HandlerGuard.h"
#include "core/widgets/FrozenColumns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Zero becomes an empty cell, so the days that count stand out in the summary.
QString countText(int n) { return n == 0 ? QString() : QString::number(n); }

// "#.##": no decimals that are zero, nothing at all for zero.
QString moneyText(double v)
{
    if (v == 0)
        return QString();
    // Two fixed decimals guarantee a point, so the loop stops there and never eats zeros of the
    // whole part: 100 goes from 100.00 to 100. and then to 100, while 12.5 goes from 12.50 to
    // 12.5.
    QString t = QString::number(v, 'f', 2);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

} // namespace

Tfm_EmployeeMonthAttentanceSheet::Tfm_EmployeeMonthAttentanceSheet(const StaffServices &services, QWidget *parent)
    : QDialog(parent), m_services(services)
{
    setWindowTitle(QStringLiteral("员工月考勤表"));
    resize(1020, 620);
    // The month object works on this store, so the store has to be created first and must stay
    // alive as long as the month does.
    m_store = services.stores->Attendance(*services.dao);
    m_month = std::make_unique<AttendanceMonth>(*m_store, services.attendance->BeforeMinutes(),
                                                services.attendance->AfterMinutes());

    ComboBox_PersCategory = new QComboBox(this);
    ComboBox_Class = new QComboBox(this);
    ComboBox_Month = new QComboBox(this);
    TabSet1 = new QTabBar(this);
    TabSet1->addTab(QStringLiteral("1.员工月考勤表"));
    TabSet1->addTab(QStringLiteral("2.员工月考勤汇总"));

    DBGridEh_QueueClass = AttendanceGrid::Make(this);
    Panel_Ready = AttendanceGrid::MakeProgressPanel(this, ProgressBar_Ready);
    DBGridEh_Total = AttendanceGrid::Make(this);
    DBGridEh_Total->setSelectionBehavior(QAbstractItemView::SelectRows);
    // buildSummary() fills its cells in exactly this order: three texts, then the counts, then the
    // deduction. A title added or moved here needs the same change there, and index 3 is the first
    // numeric column in both places.
    const QStringList totalTitles{QStringLiteral("员工|编号"), QStringLiteral("员工|姓名"), QStringLiteral("班次"),
                                  QStringLiteral("月考勤状况|出勤"), QStringLiteral("月考勤状况|迟到"),
                                  QStringLiteral("月考勤状况|早退"), QStringLiteral("月考勤状况|旷工"),
                                  QStringLiteral("月考勤状况|事假"), QStringLiteral("月考勤状况|病假"), QStringLiteral("扣款")};
    DBGridEh_Total->setColumnCount(int(totalTitles.size()));
    QStringList shownTitles;
    for (const QString &t : totalTitles)
        shownTitles << AttendanceGrid::Title(t);
    DBGridEh_Total->setHorizontalHeaderLabels(shownTitles);
    for (int c = 3; c < totalTitles.size(); ++c)
        DBGridEh_Total->setColumnWidth(c, 76);

    auto *legend = new QLabel(this);
    legend->setWordWrap(true);
    legend->setTextFormat(Qt::RichText);
    legend->setText(QStringLiteral("注：单元格中符号的含义：√ 正常出勤  △ 迟到  ▲ 早退  ◇ 未打下班考勤 × 旷工  ○ 事假  ◎ 病假<br>“"
                                   "<span style='background:#C0DCC0'>绿色</span>”的底表示该员工该日该班休息或未被排班。"
                                   "单元格中“红色”符号表示该考勤已进行了扣款。<br>"
                                   "鼠标双击单元格，可对已进行的考勤进行修改、审核。"));
    auto *sheetPage = new QWidget(this);
    auto *sheetLayout = new QVBoxLayout(sheetPage);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(DBGridEh_QueueClass, 1);
    sheetLayout->addWidget(legend);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(sheetPage);
    m_pages->addWidget(DBGridEh_Total);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("工种过滤"), this));
    top->addWidget(ComboBox_PersCategory);
    // The label and the box share one widget so that showView() can hide them together in the
    // summary.
    m_classFilter = new QWidget(this);
    auto *classRow = new QHBoxLayout(m_classFilter);
    classRow->setContentsMargins(0, 0, 0, 0);
    classRow->addWidget(new QLabel(QStringLiteral("班次过滤"), this));
    classRow->addWidget(ComboBox_Class);
    top->addWidget(m_classFilter);
    top->addWidget(new QLabel(QStringLiteral("考勤月份"), this));
    top->addWidget(ComboBox_Month);
    top->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Panel_Ready);
    layout->addWidget(TabSet1);
    layout->addWidget(m_pages, 1);

    // The job filter narrows both views, so both become stale, but only the visible one is rebuilt
    // now. The loaded flag keeps the signals quiet while Prepare() fills the box.
    connect(ComboBox_PersCategory, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this] {
                m_sheetStale = true;
                m_summaryStale = true;
                showView();
            });
    });
    // Only the sheet is marked. This filter is hidden while the summary is shown, and SetView()
    // has the summary counted again at each switch to it.
    connect(ComboBox_Class, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this] {
                m_sheetStale = true;
                showView();
            });
    });
    connect(ComboBox_Month, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this] {
                m_sheetStale = true;
                m_summaryStale = true;
                showView();
            });
    });
    // Tab indexes start at 0 and views at 1, hence the added one.
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int index) {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this, index] { SetView(index + 1); });
    });
    connect(DBGridEh_QueueClass, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        HandlerGuard::Run(nullptr, [this, row, column] { CellDblClick(row, column); });
    });
}

Tfm_EmployeeMonthAttentanceSheet::~Tfm_EmployeeMonthAttentanceSheet() = default;

// Filling the boxes raises their change signals. The loaded flag is set last, so these are ignored
// and the view is shown once, when the filters and the month list are complete.
void Tfm_EmployeeMonthAttentanceSheet::Prepare()
{
    AttendanceGrid::FillFilters(*m_services.dao, ComboBox_PersCategory, ComboBox_Class);
    QStringList months;
    m_services.dao->GetAttendanceMonthList(months);
    ComboBox_Month->addItems(months);
    showView();
    m_loaded = true;
}

// Takes view 1 for the sheet or 2 for the summary, from a tab click or from a direct call. After a
// click the tab already matches; a direct call has to move the tab as well.
void Tfm_EmployeeMonthAttentanceSheet::SetView(int view)
{
    m_view = view;
    if (view == 2)
        m_summaryStale = true; // counted anew at every switch
    if (TabSet1->currentIndex() != view - 1) {
        // Moving the tab raises currentChanged, which would call this method again, so the
        // handlers are muted meanwhile. The former value is restored rather than true, which keeps
        // a call made before Prepare() from switching them on.
        const bool loaded = m_loaded;
        m_loaded = false;
        TabSet1->setCurrentIndex(view - 1);
        m_loaded = loaded;
    }
    showView();
}

// Each flag is cleared only after its build has succeeded. If loading throws, the view stays stale
// and is built again on the next call, and the page is not switched.
void Tfm_EmployeeMonthAttentanceSheet::showView()
{
    if (m_view == 1 && m_sheetStale) {
        buildSheet();
        m_sheetStale = false;
    } else if (m_view == 2 && m_summaryStale) {
        buildSummary();
        m_summaryStale = false;
    }
    m_pages->setCurrentIndex(m_view - 1);
    m_classFilter->setVisible(m_view == 1);
}

// Loads the month for the class filter, then keeps the employees of the chosen job. The position
// in this kept list is the grid row, and paintSheet() and CellDblClick() both rely on that.
void Tfm_EmployeeMonthAttentanceSheet::buildSheet()
{
    m_month->Load(ComboBox_Month->currentText(), ComboBox_Class->currentData().toInt());
    m_shown = AttendanceGrid::OfJob(m_month->Employees(), ComboBox_PersCategory->currentData().toInt());
    // Three fixed columns come first, then one for each class day in the order of ClassDays().
    // Class day i is therefore column 3 + i wherever the sheet is read or written.
    QStringList titles{AttendanceGrid::Title(QStringLiteral("员工|编号")), AttendanceGrid::Title(QStringLiteral("员工|姓名")),
                       AttendanceGrid::Title(QStringLiteral("日|周|班次"))};
    for (const AttendanceMonth::ClassDay &d : m_month->ClassDays())
        titles << AttendanceGrid::DayTitle(d.date, m_month->Classes().at(d.classIndex).name);
    // Many columns: the progress shows while they are made.
    AttendanceGrid::ShowEmployeesInProgress(Panel_Ready, ProgressBar_Ready, DBGridEh_QueueClass, m_shown, titles, 1, 36,
                                            [this] { paintSheet(); });
    // The employee and the day labels stay beside the class days.
    FrozenColumns::Attach(DBGridEh_QueueClass, titles.size() > 3 ? 3 : 0);
}

// Fills only the outcome cells, from what the month object holds, and leaves rows and columns
// alone. That is why a saved review can be shown without building the sheet again.
void Tfm_EmployeeMonthAttentanceSheet::paintSheet()
{
    // The time is taken once, so all cells are judged against the same moment even if painting
    // takes a while.
    const QDateTime now = m_services.system->Now();
    const QList<AttendanceMonth::ClassDay> &days = m_month->ClassDays();
    for (int r = 0; r < m_shown.size(); ++r) {
        for (int i = 0; i < days.size(); ++i) {
            const AttendanceMonth::ClassDay &d = days.at(i);
            const AttendanceMonth::Outcome o =
                m_month->DayOutcome(m_shown.at(r).id, m_month->Classes().at(d.classIndex), d.date, d.works, now);
            AttendanceGrid::SetCell(DBGridEh_QueueClass, r, 3 + i, AttendanceMonth::OutcomeText(o),
                                    AttendanceGrid::Marks::SheetOutcome);
        }
    }
}

// Loads the month again rather than using what the sheet left, then writes one grid row for each
// summary row. The row count is set before the cells because the table takes items only inside its
// bounds.
void Tfm_EmployeeMonthAttentanceSheet::buildSummary()
{
    m_month->Load(ComboBox_Month->currentText(), ComboBox_Class->currentData().toInt());
    const QList<AttendanceMonth::SummaryRow> rows =
        m_month->Summary(m_services.system->Now(), ComboBox_PersCategory->currentData().toInt());
    DBGridEh_Total->setRowCount(int(rows.size()));
    const QColor sky(0xA6, 0xCA, 0xF0);
    for (int r = 0; r < rows.size(); ++r) {
        const AttendanceMonth::SummaryRow &row = rows.at(r);
        QStringList cells{row.code, row.name, row.className};
        for (int n : row.counts)
            cells << countText(n);
        cells << moneyText(row.deduction);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(c >= 3 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            // Rows with employee id 0 do not belong to a single employee and are set apart by
            // their background.
            if (row.employeeId == 0)
                item->setBackground(sky);
            // The table takes ownership of the item and deletes the one it replaces, so rebuilding
            // the summary needs no clearing first.
            DBGridEh_Total->setItem(r, c, item);
        }
    }
    m_sheetStale = true; // the month was read anew, possibly without the class filter's columns
}

// Reviews one cell: load, edit, save, repaint. The column is turned back into a class day, so
// column 5 is index 2, the third class day. The three fixed columns give a negative index and are
// ignored, as is anything beyond the lists.
void Tfm_EmployeeMonthAttentanceSheet::CellDblClick(int row, int column)
{
    const int i = column - 3;
    if (row < 0 || row >= m_shown.size() || i < 0 || i >= m_month->ClassDays().size())
        return;
    const AttendanceStore::Employee employee = m_shown.at(row);
    const AttendanceMonth::ClassDay day = m_month->ClassDays().at(i);
    const int classId = m_month->Classes().at(day.classIndex).id;
    AttendanceMonth::Review review = m_month->LoadReview(employee.id, classId, day.date);
    // All three start as false, so a review that reports nothing also stores nothing.
    bool timesChanged = false;
    bool natureChanged = false;
    bool confirmed = false;
    // When this function is set it takes the place of the dialog and must fill in the review and
    // both flags itself.
    if (RunReview) {
        confirmed = RunReview(review, timesChanged, natureChanged, employee.name, day.date);
    } else {
        const bool admin = m_services.system->IsSystemAdmin();
        PickList natures;
        m_services.dao->GetAttendanceNatureList(natures);
        Tfm_EmployeeDayClassTrial dialog(admin, employee.name, day.date, review, natures, this);
        // Collect() runs only after the dialog was accepted, and both must agree before anything
        // counts as confirmed.
        confirmed = dialog.exec() == QDialog::Accepted && dialog.Collect(review, timesChanged, natureChanged);
    }
    // Confirming without a change ends here, with no write and no repaint.
    if (!confirmed || (!timesChanged && !natureChanged))
        return;
    // A refused time still stores the nature typed with it: the sheet shows
    // what was stored before the refusal is said.
    const auto repaint = [this] {
        // The punches are read again before painting, since the outcomes come from the month
        // object and not from the edited review. The summary was counted from the old punches and
        // becomes stale too.
        m_month->ReloadPunches();
        paintSheet();
        m_summaryStale = true;
    };
    try {
        m_month->SaveReview(employee.id, classId, day.date, review, timesChanged, natureChanged);
    } catch (const Exception &) {
        // The sheet is brought up to date first, then the same exception goes on to the guard
        // around the double click.
        repaint();
        throw;
    }
    repaint();
}

// ---------------------------------------------------------------------------

Tfm_EmployeeDayClassTrial::Tfm_EmployeeDayClassTrial(bool admin, const QString &employee, const QDate &day,
                                                     const AttendanceMonth::Review &review, const PickList &natures,
                                                     QWidget *parent)
    : QDialog(parent), m_admin(admin), m_day(day), m_given(review)
{
    setWindowTitle(QStringLiteral("员工日班次审核"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("考勤员工"), new QLabel(employee, this));
    form->addRow(QStringLiteral("考勤日期"), new QLabel(day.toString(QStringLiteral("yyyy-MM-dd")), this));
    form->addRow(QStringLiteral("考勤班次"), new QLabel(review.classText, this));

    // Without a recorded punch the picker starts at a bound of the class window: with a window
    // opening at 08:30 it shows 08:30:00 while its box stays unticked. Collect() rebuilds the same
    // starting value to detect a change, so the two rules must stay alike.
    auto makePicker = [this](const QDateTime &given, const QString &fallback) {
        auto *p = new QDateTimeEdit(this);
        p->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        p->setTime(given.isValid() ? given.time() : QTime::fromString(fallback, QStringLiteral("HH:mm")));
        return p;
    };
    DateTimePicker_Begin = makePicker(review.onDuty ? review.onDutyTime : QDateTime(), review.windowOpen);
    DateTimePicker_End = makePicker(review.offDuty ? review.offDutyTime : QDateTime(), review.windowClose);
    CheckBox_Start = new QCheckBox(QStringLiteral("有考勤"), this);
    CheckBox_Start->setChecked(review.onDuty);
    CheckBox_End = new QCheckBox(QStringLiteral("有考勤"), this);
    CheckBox_End->setChecked(review.offDuty);
    auto *beginRow = new QHBoxLayout;
    beginRow->addWidget(DateTimePicker_Begin, 1);
    beginRow->addWidget(CheckBox_Start);
    auto *endRow = new QHBoxLayout;
    endRow->addWidget(DateTimePicker_End, 1);
    endRow->addWidget(CheckBox_End);
    form->addRow(QStringLiteral("上班时间"), beginRow);
    form->addRow(QStringLiteral("下班时间"), endRow);

    // Entry 0 stands for a day without a nature and is not part of the list passed in, so it is
    // added by hand.
    ComboBox_Nature = new QComboBox(this);
    ComboBox_Nature->addItem(QStringLiteral("未考勤"), 0);
    for (int i = 0; i < natures.count(); ++i)
        ComboBox_Nature->addItem(natures.text(i), natures.id(i));
    // findData() gives -1 for a nature that is not in the list; the lower bound of 0 then selects
    // the first entry instead of leaving the box empty.
    ComboBox_Nature->setCurrentIndex(std::max(0, ComboBox_Nature->findData(review.nature)));
    CheckBox_AutoNature = new QCheckBox(QStringLiteral("人工指定"), this);
    CheckBox_AutoNature->setChecked(!review.automatic);
    // The mark cannot be clicked; it starts from the loaded review and is ticked when another
    // nature is picked.
    CheckBox_AutoNature->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *natureRow = new QHBoxLayout;
    natureRow->addWidget(ComboBox_Nature, 1);
    natureRow->addWidget(CheckBox_AutoNature);
    form->addRow(QStringLiteral("考勤性质"), natureRow);
    DBNumberEditEh_decMoney = new QDoubleSpinBox(this);
    // Wider than the bound of wage amounts: a digit too many is refused in
    // words when the review is stored rather than dropped by the box.
    DBNumberEditEh_decMoney->setRange(0, 999999999999.99);
    DBNumberEditEh_decMoney->setDecimals(2);
    DBNumberEditEh_decMoney->setValue(review.deduction);
    form->addRow(QStringLiteral("扣款金额"), DBNumberEditEh_decMoney);
    Memo_Note = new QPlainTextEdit(review.note, this);
    Memo_Note->setFixedHeight(60);
    form->addRow(QStringLiteral("备    注"), Memo_Note);

    auto *ok = new QPushButton(QStringLiteral("确定保存"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消退出"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));

    // These connections are made after the starting values are set, so only later edits tick the
    // boxes. Changing a time thus implies that the punch exists; to remove a punch, its box has to
    // be unticked.
    connect(DateTimePicker_Begin, &QDateTimeEdit::timeChanged, this, [this] { CheckBox_Start->setChecked(true); });
    connect(DateTimePicker_End, &QDateTimeEdit::timeChanged, this, [this] { CheckBox_End->setChecked(true); });
    connect(ComboBox_Nature, &QComboBox::currentIndexChanged, this, [this] { CheckBox_AutoNature->setChecked(true); });
    connect(ok, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// An operator without admin rights may open and read the review, but saving ends in a message and
// a rejected dialog, so the caller stores nothing.
void Tfm_EmployeeDayClassTrial::Btn_OKClick()
{
    if (!m_admin) {
        MessageService::information(QStringLiteral("当前操作者无此操作权限 !"), MessageService::hintCaption(), this);
        reject();
        return;
    }
    accept();
}

// Compares the fields with the review the dialog was given and returns the edited one with two
// separate flags. Changing only the deduction from 0 to 50 sets natureChanged and leaves
// timesChanged false. It returns false for an operator who is not an admin and then leaves the
// arguments alone.
bool Tfm_EmployeeDayClassTrial::Collect(AttendanceMonth::Review &review, bool &timesChanged, bool &natureChanged) const
{
    if (!m_admin)
        return false;
    // Starting from the given review keeps the values that the dialog does not edit, and the given
    // times when they were not changed.
    review = m_given;
    // An absent punch is compared with the window bound the picker started from, so an untouched
    // picker does not count as a change.
    const QTime givenBegin = m_given.onDuty ? m_given.onDutyTime.time() : QTime::fromString(m_given.windowOpen, QStringLiteral("HH:mm"));
    const QTime givenEnd = m_given.offDuty ? m_given.offDutyTime.time() : QTime::fromString(m_given.windowClose, QStringLiteral("HH:mm"));
    // Ticking or unticking a box is a change of its own, even when both times stay equal.
    timesChanged = !(DateTimePicker_Begin->time() == givenBegin && DateTimePicker_End->time() == givenEnd
                     && CheckBox_Start->isChecked() == m_given.onDuty && CheckBox_End->isChecked() == m_given.offDuty);
    if (timesChanged) {
        review.onDuty = CheckBox_Start->isChecked();
        // An off-duty punch is kept only together with an on-duty one: with the first box unticked
        // and the second ticked, both end up false.
        review.offDuty = review.onDuty && CheckBox_End->isChecked();
        // A picker yields only a time of day, so the day and the class window are passed along to
        // obtain a full date and time. The flags are settled first, because a side without a punch
        // gets no new time.
        if (review.onDuty)
            review.onDutyTime =
                AttendanceMonth::PickedPunchTime(m_day, DateTimePicker_Begin->time(), m_given.windowOpen, m_given.windowClose);
        if (review.offDuty)
            review.offDutyTime =
                AttendanceMonth::PickedPunchTime(m_day, DateTimePicker_End->time(), m_given.windowOpen, m_given.windowClose);
    }
    review.nature = ComboBox_Nature->currentData().toInt();
    review.deduction = DBNumberEditEh_decMoney->value();
    review.note = Memo_Note->toPlainText();
    // The nature, the deduction and the note share one flag, so a new note alone is enough for the
    // review to be saved.
    natureChanged = review.nature != m_given.nature || review.deduction != m_given.deduction || review.note != m_given.note;
    return true;
}

} // namespace quellix
