/*
 * Lists employees with their turnover and commission for a day, a business month or a range of
 * days, and fills in the figures on request. buildColumns works out m_columns from the switches
 * and the period kind, listEmployees makes m_rows for those columns, and Extract fills the rows
 * shown, so the three run in that order. Listing anew clears m_extracted and an extraction that
 * runs to its end sets it; export, printing and SMS depend on that flag. The constructor restores
 * the switches and runs the first two steps before it connects any handler.
 */
#include "Tfm_DayEmployeeTurnoverSheet.h"

#include "CategorySheetParts.h"
#include "Tfm_EmployeeDayTurnoverSendSMS.h"

#include "commission/sheets/CommissionSheetServices.h"
#include "core/gui/MessageService.h"
#include "core/sys/IRunContext.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/widgets/SheetGrid.h"
#include "data_access/Tdm_DAO.h"
#include "reports/turnover/StatisticsCategories.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quellix {

using namespace CategorySheetParts;

namespace {

// Gives the leading part of the figure columns' titles; `range` has no effect by day.
QString periodBand(Tfm_DayEmployeeTurnoverSheet::Mode mode, bool range)
{
    if (mode == Tfm_DayEmployeeTurnoverSheet::ByDay)
        return QStringLiteral("当日业绩与提成");
    return range ? QStringLiteral("时段业绩与提成") : QStringLiteral("当月业绩与提成");
}

} // namespace

// The services dao, categories and employeeTurnover are used without a null test and must be set;
// context, calcSettings, sms and host may each be null.
Tfm_DayEmployeeTurnoverSheet::Tfm_DayEmployeeTurnoverSheet(const TurnoverSheetServices &services, Mode mode,
                                                           int monthFirstDay, QWidget *parent)
    : QDialog(parent), m_s(services), m_mode(mode)
{
    setObjectName(QStringLiteral("fmDayEmployeeTurnoverSheet"));
    setWindowTitle(mode == ByDay ? QStringLiteral("员工每天业绩提成汇总表") : QStringLiteral("员工每月业绩提成汇总表"));
    const QDateTime now = m_s.context ? m_s.context->GetNow() : QDateTime::currentDateTime();

    m_job = new QComboBox(this);
    m_billRange = new QComboBox(this);
    m_day = new QComboBox(this);
    m_rangeKind = new QComboBox(this);
    m_rangeKind->addItems({QStringLiteral("营业月份"), QStringLiteral("日期段")});
    m_month = new QComboBox(this);
    m_firstDay = new QComboBox(this);
    m_firstDay->setObjectName(QStringLiteral("ComboBox_MonthFirstDay"));
    // Each entry carries its day number as data, which MonthFirstDay reads back; the text is
    // padded to two digits, so day 5 shows as 05.
    for (int d = 1; d <= 31; ++d)
        m_firstDay->addItem(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')), d);
    // The index is the day less one, with the day first held to 1..31: 0 gives day 1 at index 0,
    // and 40 gives day 31 at index 30.
    m_firstDay->setCurrentIndex(std::clamp(monthFirstDay, 1, 31) - 1);
    m_start = new QDateEdit(now.date(), this);
    m_end = new QDateEdit(now.date(), this);
    for (QDateEdit *e : {m_start, m_end}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_p1 = new QCheckBox(QStringLiteral("显示项目分类合计"), this);
    m_p2 = new QCheckBox(QStringLiteral("逐项目类别统计业绩客数区分指定非指定"), this);
    m_p3 = new QCheckBox(QStringLiteral("统计大类仅显示合计"), this);
    m_extract = new QPushButton(QStringLiteral("提取数据"), this);
    m_categories = new QPushButton(QStringLiteral("设置统计大类"), this);
    m_export = new QPushButton(QStringLiteral("导出表格"), this);
    m_print = new QPushButton(QStringLiteral("打印报表"), this);
    m_sms = new QPushButton(QStringLiteral("发短信给员工"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Push buttons in a QDialog are auto-default, so without this Enter in a filter could press
    // one of them.
    for (QPushButton *b : {m_extract, m_categories, m_export, m_print, m_sms, close})
        b->setAutoDefault(false);
    m_progress = MakeProgress(this);

    auto *filters = new QHBoxLayout;
    const auto labelled = [this](QHBoxLayout *row, const QString &caption, QWidget *w) {
        row->addWidget(new QLabel(caption, this));
        row->addWidget(w);
    };
    labelled(filters, QStringLiteral("工种"), m_job);
    if (mode == ByDay) {
        labelled(filters, QStringLiteral("选择营业日"), m_day);
        // The month and range controls exist by day too, because the handlers and accessors below
        // use them; hidden, they do not show up outside the layout. m_rangePages alone stays null
        // in this mode.
        m_rangeKind->hide();
        m_month->hide();
        m_firstDay->hide();
        m_start->hide();
        m_end->hide();
    } else {
        m_day->hide();
        filters->addWidget(m_rangeKind);
        m_rangePages = new QStackedWidget(this);
        auto *monthPage = new QWidget(m_rangePages);
        auto *monthRow = new QHBoxLayout(monthPage);
        monthRow->setContentsMargins(0, 0, 0, 0);
        monthRow->addWidget(m_month);
        labelled(monthRow, QStringLiteral("首日"), m_firstDay);
        auto *rangePage = new QWidget(m_rangePages);
        auto *rangeRow = new QHBoxLayout(rangePage);
        rangeRow->setContentsMargins(0, 0, 0, 0);
        rangeRow->addWidget(m_start);
        labelled(rangeRow, QStringLiteral("到"), m_end);
        // The pages go in the order of m_rangeKind's entries, month at 0 and range at 1, since the
        // handler uses the combo index as the page index.
        m_rangePages->addWidget(monthPage);
        m_rangePages->addWidget(rangePage);
        filters->addWidget(m_rangePages);
    }
    labelled(filters, QStringLiteral("帐单范围"), m_billRange);
    filters->addStretch(1);
    filters->addWidget(m_extract);
    filters->addWidget(m_categories);
    auto *switchesRow = new QHBoxLayout;
    switchesRow->addWidget(m_p1);
    switchesRow->addWidget(m_p2);
    switchesRow->addWidget(m_p3);
    switchesRow->addStretch(1);
    m_grid = new SheetGrid(this);
    // The employee and the job stay in view while the figures scroll.
    m_grid->SetFrozenColumns(2);
    m_grid->setObjectName(QStringLiteral("DBGridEh_Result"));
    m_note = new QLabel(this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_note, 1);
    bottom->addWidget(m_progress);
    bottom->addWidget(m_sms);
    bottom->addWidget(m_print);
    bottom->addWidget(m_export);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(switchesRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1000, 660);
    m_sms->setVisible(mode == ByDay);

    // Start-up: the switches, the periods, the lists, the columns.
    const QString stored = m_s.context ? m_s.context->GetRunParam(statusParam(), QString()) : QString();
    // An empty value means the switch was never stored and takes its default; otherwise just "1"
    // is on. With nothing stored the window starts with P1 on and P2 and P3 off.
    const auto flag = [&stored](const QString &name, bool def) {
        const QString v = Tvx_StrTools::GetParamValue(stored, name);
        return v.isEmpty() ? def : v == QLatin1String("1");
    };
    m_p1->setChecked(flag(QStringLiteral("P1"), true));
    m_p2->setChecked(flag(QStringLiteral("P2"), false));
    m_p3->setChecked(flag(QStringLiteral("P3"), false));
    m_p2->setEnabled(m_p1->isChecked());
    m_p3->setEnabled(m_p1->isChecked());
    QStringList periods;
    if (mode == ByDay) {
        // FillPeriods picks today's entry when the list has it and the first entry otherwise.
        // Period parses the chosen text back as yyyy-MM-dd.
        m_s.dao->GetBusinessDayList(periods);
        FillPeriods(m_day, periods, now.toString(QStringLiteral("yyyy-MM-dd")));
    } else {
        m_s.dao->GetBusinessMonthList(periods);
        FillPeriods(m_month, periods, now.toString(QStringLiteral("yyyy-MM")));
        // The month's turnover commission reads the shop's turnover bands.
        m_s.dao->LoadTurnoverGainSections();
    }
    FillJobs(m_job, *m_s.dao);
    FillBillRanges(m_billRange, QStringLiteral("非划卡"), QStringLiteral("划卡"));
    // Needs the restored switches, and must come before listEmployees, which lists against
    // m_columns.
    buildColumns();
    listEmployees();

    // Handlers are connected only now: earlier, each restored switch and filled list would have
    // rebuilt the columns and rows, and storeSwitches would have saved the switches half restored.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_extract, &QPushButton::clicked, this, [this] { Extract(); });
    connect(m_categories, &QPushButton::clicked, this, [this] { SetUpCategories(); });
    connect(m_export, &QPushButton::clicked, this, [this] { m_grid->ExportSheet(); });
    connect(m_print, &QPushButton::clicked, this, [this] { Print(); });
    connect(m_sms, &QPushButton::clicked, this, [this] { SendSms(); });
    // The job filter only picks among the rows already held, so nothing is listed again.
    connect(m_job, &QComboBox::currentIndexChanged, this, [this] { showRows(); });
    for (QComboBox *box : {m_day, m_month, m_billRange})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { listEmployees(); });
    for (QDateEdit *e : {m_start, m_end})
        connect(e, &QDateEdit::dateChanged, this, [this] { listEmployees(); });
    // The period kind changes the columns as well as the rows: the month page has one more
    // commission column and its own titles.
    connect(m_rangeKind, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_rangePages)
            m_rangePages->setCurrentIndex(i);
        buildColumns();
        listEmployees();
    });
    for (QCheckBox *box : {m_p1, m_p2, m_p3})
        connect(box, &QCheckBox::toggled, this, [this] {
            // P2 and P3 are greyed out while P1 is off but keep their check marks, so
            // storeSwitches and switches() still pass them on as they stand.
            m_p2->setEnabled(m_p1->isChecked());
            m_p3->setEnabled(m_p1->isChecked());
            storeSwitches();
            buildColumns();
            listEmployees();
        });
}

// Runs the window modally. By month the day chosen in the window comes back, already held to
// 1..31; by day the argument returns unchanged, so a caller can keep the result in either mode.
int Tfm_DayEmployeeTurnoverSheet::Execute(const TurnoverSheetServices &services, Mode mode, int monthFirstDay,
                                          QWidget *parent)
{
    Tfm_DayEmployeeTurnoverSheet sheet(services, mode, monthFirstDay, parent);
    sheet.exec();
    return mode == ByMonth ? sheet.MonthFirstDay() : monthFirstDay;
}

int Tfm_DayEmployeeTurnoverSheet::MonthFirstDay() const { return m_firstDay->currentData().toInt(); }

// The mode has to be tested too: by day the hidden m_rangeKind also stands at index 0. The answer
// decides the titles, the extra commission column, the note, the period and whether turnover
// commission is worked out.
bool Tfm_DayEmployeeTurnoverSheet::monthPage() const { return m_mode == ByMonth && m_rangeKind->currentIndex() == 0; }

QString Tfm_DayEmployeeTurnoverSheet::statusParam() const
{
    return m_mode == ByDay ? QStringLiteral("DETurnoverSheet_Status_D") : QStringLiteral("DETurnoverSheet_Status_M");
}

CategorySwitches Tfm_DayEmployeeTurnoverSheet::switches() const
{
    return CategorySwitches{m_p1->isChecked(), m_p2->isChecked(), m_p3->isChecked()};
}

void Tfm_DayEmployeeTurnoverSheet::storeSwitches()
{
    // Without a run context the switches last only as long as the window.
    if (!m_s.context)
        return;
    // Starts from an empty string, so the stored value is replaced whole by these three entries.
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("P1"), m_p1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("P2"), m_p2->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("P3"), m_p3->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    m_s.context->SetRunParam(statusParam(), params);
}

QString Tfm_DayEmployeeTurnoverSheet::Note() const
{
    return monthPage() ? QStringLiteral("注：以上项目分类和小计中的“提成”仅包含项目提成，不包含营业额提成")
                       : QStringLiteral("注：以上“提成额”仅包含项目提成，不包含营业额提成");
}

void Tfm_DayEmployeeTurnoverSheet::buildColumns()
{
    // Build borrows the progress bar for its own stepping, then hides it and puts the calculation
    // caption back, ready for RunExtraction.
    m_columns = Build(CategorySheet::EmployeeSummary, *m_s.categories, *m_s.dao, switches(), m_progress);
    // Only a range of days in the month sheet counts as a range here; by day monthPage() is false
    // as well, hence the mode test.
    const QString band = periodBand(m_mode, m_mode == ByMonth && !monthPage());
    // Puts the band before a title's remainder: on the month page "|客数" becomes "当月业绩与提成|客数".
    const auto t = [&band](const char *rest) { return band + QString::fromUtf8(rest); };
    // The first column is keyed by the employee's ID, but its function joins two other fields into
    // code, dot, name.
    QList<SheetGrid::Column> fixed{
        SheetGrid::Column{QStringLiteral("intEmployeeID"), QStringLiteral("员工|姓名"), {}, {}, false,
                          [](const SheetRows &rows, std::size_t r) -> QVariant {
                              return rows.value(r, QStringLiteral("vhrEmployeeCode")).toString() + QLatin1Char('.') +
                                  rows.value(r, QStringLiteral("vhrEmployeeName")).toString();
                          }},
        SheetGrid::Column{QStringLiteral("vhrJob"), QStringLiteral("员工|工种"), {}, {}},
        CountColumn(QStringLiteral("intTodayPers"), t("|客数")),
        SheetGrid::Column{QStringLiteral("decGuestPrice"), t("|客单价"), SheetGrid::Money, {}},
        MoneyColumn(QStringLiteral("decTodayMoney"), t("|生点客业绩|合计")),
        MoneyColumn(QStringLiteral("decTodayMoney_Specify"), t("|生点客业绩|点客")),
        MoneyColumn(QStringLiteral("decTodayMoney_NSpecify"), t("|生点客业绩|生客")),
        MoneyColumn(QStringLiteral("decTodayMoney_SItem"), t("|项目业绩|服务")),
        MoneyColumn(QStringLiteral("decTodayMoney_PItem"), t("|项目业绩|产品")),
        MoneyColumn(QStringLiteral("decGainMoney"), monthPage() ? t("|提成额|项目") : t("|提成额"))};
    // The turnover commission is worked out for the month page only: no
    // empty column elsewhere.
    if (monthPage())
        fixed << MoneyColumn(QStringLiteral("decTurnoverGainMoney"), t("|提成额|业绩"));
    fixed << CountColumn(QStringLiteral("intClientCount_M"), QStringLiteral("顾客数|生客|男"))
          << CountColumn(QStringLiteral("intClientCount_W"), QStringLiteral("顾客数|生客|女"))
          << CountColumn(QStringLiteral("intClientCount"), QStringLiteral("顾客数|生客|总"))
          << CountColumn(QStringLiteral("intSpecifyClientCount_M"), QStringLiteral("顾客数|点客|男"))
          << CountColumn(QStringLiteral("intSpecifyClientCount_W"), QStringLiteral("顾客数|点客|女"))
          << CountColumn(QStringLiteral("intSpecifyClientCount"), QStringLiteral("顾客数|点客|总"))
          << CountColumn(QStringLiteral("intCardCount"), QStringLiteral("会员卡|办卡"))
          << MoneyColumn(QStringLiteral("decSufficientMoney2"), QStringLiteral("会员卡|充值额|办卡"))
          << MoneyColumn(QStringLiteral("decSufficientMoney"), QStringLiteral("会员卡|充值额|续卡"))
          << MoneyColumn(QStringLiteral("decCardTurnoverMoney"), QStringLiteral("会员卡|业绩额"))
          << MoneyColumn(QStringLiteral("decCardGainMoney"), QStringLiteral("会员卡|提成额"));
    // The category columns go in after index 1, right behind the two frozen columns. With three of
    // them they take places 2 to 4, and intTodayPers moves from 2 to 5.
    m_grid->SetColumns(WithRunColumns(fixed, 1, m_columns), QStringLiteral("汇总"), 0);
    m_note->setText(Note());
}

// Replaces m_rows, dropping any extracted figures. Call it after buildColumns whenever the columns
// change, so that rows and columns agree.
void Tfm_DayEmployeeTurnoverSheet::listEmployees()
{
    m_rows = m_s.employeeTurnover->ListEmployees(m_columns);
    // Cleared before showRows, which hands the flag to the grid and sets the buttons by it.
    m_extracted = false;
    showRows();
}

// Returns indices into m_rows, not copies, in ascending order. Job 0 is the "00000.全部" entry and
// lets every row through; with rows of jobs 5, 7, 5 and job 5 chosen the result is 0, 2.
std::vector<std::size_t> Tfm_DayEmployeeTurnoverSheet::ShownRows() const
{
    const int job = m_job->currentData().toInt();
    std::vector<std::size_t> shown;
    for (std::size_t r = 0; r < m_rows.rows.size(); ++r)
        if (job == 0 || m_rows.value(r, QStringLiteral("intJobID")).toInt() == job)
            shown.push_back(r);
    return shown;
}

void Tfm_DayEmployeeTurnoverSheet::showRows()
{
    m_grid->FillRows(m_rows, m_extracted, ShownRows());
    setCommands();
}

void Tfm_DayEmployeeTurnoverSheet::setCommands()
{
    // Extraction is offered until one has run to its end, so after a failed or cancelled run it
    // can be started again while the other commands stay off.
    m_extract->setEnabled(!m_extracted);
    m_export->setEnabled(m_extracted);
    m_print->setEnabled(m_extracted);
    m_sms->setEnabled(m_extracted && m_mode == ByDay);
}

// Extract and Print both call this inside a try, since forming the period can raise an Exception.
SheetPeriod Tfm_DayEmployeeTurnoverSheet::Period() const
{
    if (m_mode == ByDay)
        return EmployeeTurnoverSheet::DayPeriod(QDate::fromString(m_day->currentText(), QStringLiteral("yyyy-MM-dd")));
    if (monthPage())
        return EmployeeTurnoverSheet::MonthPeriod(m_month->currentText(), MonthFirstDay());
    return EmployeeTurnoverSheet::RangePeriod(m_start->date(), m_end->date());
}

void Tfm_DayEmployeeTurnoverSheet::Extract()
{
    SheetPeriod period;
    // The period is settled before any row is touched, so a bad one gives a message and leaves the
    // sheet as it was.
    try {
        period = Period();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return;
    }
    TurnoverGainSwitches gain;
    // Without calculation settings `gain` keeps its own defaults.
    if (ITurnoverCalcSettings *c = m_s.calcSettings) {
        gain.calcMode = c->CalcMode();
        gain.byItemKind = c->PerCategory();
        gain.bandByBand = c->SectionMode() == 1;
        gain.designationSplit = c->DistSpecify();
        gain.billKindSplit = c->DistBillKind();
        // Tiers by category count only when commission is also set per category.
        gain.tieredByCategory = c->PerCategory() && c->Tiered();
        gain.cardTurnover = c->CardTurnover();
    }
    // The selection is taken once, giving both the bar's length and the rows to fill, so the two
    // agree for the whole run.
    const std::vector<std::size_t> shown = ShownRows();
    // RunExtraction calls the work before it returns, so capturing locals by reference holds. A
    // cancel is thrown out of `step` through the extraction, which leaves m_rows partly filled and
    // the result false.
    m_extracted = RunExtraction(m_progress, int(shown.size()), this, [&](const std::function<void(int)> &step) {
        // The settings go along on the month page only; elsewhere the null pointer stands for no
        // turnover commission, matching the column left out in buildColumns.
        m_s.employeeTurnover->Extract(m_rows, shown, period, m_billRange->currentData().toInt(), m_columns, switches(),
                                      monthPage() ? &gain : nullptr, step);
    });
    // Runs after a failure or cancel too, so the figures taken so far are shown.
    showRows();
}

void Tfm_DayEmployeeTurnoverSheet::SetUpCategories()
{
    // Qualified because the plain name would find this member function itself instead of the
    // shared one.
    if (!CategorySheetParts::SetUpCategories(*m_s.categories, this))
        return;
    // A changed grouping changes the category columns, so they are rebuilt first and the rows
    // listed against them, which calls for a new extraction.
    buildColumns();
    listEmployees();
}

void Tfm_DayEmployeeTurnoverSheet::Print()
{
    QString text;
    // A period that cannot be formed leaves the text empty, and the sheet prints with only the
    // caption on its date line.
    try {
        text = Period().text;
    } catch (const Exception &) {
    }
    m_grid->PrintSheet(windowTitle(), {QStringLiteral("统计日期：") + text});
}

void Tfm_DayEmployeeTurnoverSheet::SendSms()
{
    // Returns silently without an SMS service or in the month sheet.
    if (!m_s.sms || m_mode != ByDay)
        return;
    // The current row is noted before the SMS window opens and made current again, at the first
    // column, once it returns.
    const int current = m_grid->currentRow();
    // Only rows passing the job filter are handed over, with the chosen business day; the shop
    // name is empty when there is no host.
    Tfm_EmployeeDayTurnoverSendSMS::Execute(*m_s.sms, m_rows, ShownRows(),
                                            QDate::fromString(m_day->currentText(), QStringLiteral("yyyy-MM-dd")),
                                            m_s.host ? m_s.host->ShopName() : QString(), this);
    m_grid->setCurrentCell(current, 0);
}

} // namespace quellix
