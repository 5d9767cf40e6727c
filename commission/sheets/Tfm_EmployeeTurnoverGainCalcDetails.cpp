/*
 * Calculates one employee's commission for one business month and shows it per item category. The
 * window shows either the plain category list without figures or a calculated result, told apart
 * by m_calculated. A change of employee, month, first day or mode drops the result through
 * showPlain, while a change of tab just filters what is there. Calculate copies the inputs, runs
 * the calculation on a worker thread, polls its progress in a local event loop, and takes over the
 * result after joining. The item details button then passes on the details of that same result.
 */
#include "Tfm_EmployeeTurnoverGainCalcDetails.h"
#include "core/sys/IRunContext.h"

#include "core/widgets/SheetGrid.h"
#include "Tfm_EmployeeTurnoverGainItemCalcDetails.h"

#include "commission/CommissionStores.h"
#include "commission/ICommissionCalc.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <atomic>
#include <thread>

namespace quellix {

namespace {

// Entry i describes calculation mode i + 1; the constructor gives the radio buttons their ids by
// the same rule.
const char *const kModeTexts[] = {
    "1.依据分段设置特性分别单独计算总业绩，然后根据业绩额统一计算提成额",
    "2.所有项目计算一个总业绩，然后依据分段设置提成特性逐项目计算提成额",
    "3.服务项目、产品项目分别计算一个总业绩，然后依据分段设置提成特性逐项目计算提成额",
    "4.项目(统计)类别分别计算一个总业绩，然后依据分段设置提成特性逐项目计算提成额",
};

// The quadrant columns' fields: customers, turnover, count-band and money-band commission.
QString quadrantField(const char *prefix, int quadrant)
{
    // Quadrants count from 1: "intGuestCount" with 2 gives "intGuestCount_2". rowsOf and
    // layoutColumns both build their names here, so rows and columns meet under the same field.
    return QString::fromLatin1(prefix) + QStringLiteral("_%1").arg(quadrant);
}

// Both views use the same 24 fields: 3 for the category, 4 quadrants with 4 figures each, and 5
// totals. Without figures the cells are empty variants and not zeros, so an uncalculated list
// can't be taken for a result of 0.
SheetRows rowsOf(const std::vector<TurnoverGainCalc::CategoryRow> &categories, bool withFigures)
{
    SheetRows r;
    r.fields = {QStringLiteral("intID"), QStringLiteral("vhrCode"), QStringLiteral("vhrName")};
    for (int q = 1; q <= 4; ++q)
        r.fields << quadrantField("intGuestCount", q) << quadrantField("decTotalMoney", q)
                 << quadrantField("decGuestGain", q) << quadrantField("decGainMoney", q);
    r.fields << QStringLiteral("intGuestCount") << QStringLiteral("decTotalMoney") << QStringLiteral("decGuestGain")
             << QStringLiteral("decTurnoverGain") << QStringLiteral("decGainTotal");
    for (const TurnoverGainCalc::CategoryRow &c : categories) {
        QVariantList row{c.id, c.code, c.name};
        // Values are matched to fields by position, so this relies on four quadrants per category,
        // in the order of the field names.
        for (const TurnoverGainCalc::Quadrant &q : c.quadrants) {
            if (withFigures)
                row << q.guestCount << q.turnover << q.guestGain << q.gain;
            else
                row << QVariant() << QVariant() << QVariant() << QVariant();
        }
        // Must follow the order of the five total fields added above.
        if (withFigures)
            row << c.GuestCount() << c.TotalMoney() << c.GuestGain() << c.TurnoverGain() << c.GainTotal();
        else
            row << QVariant() << QVariant() << QVariant() << QVariant() << QVariant();
        r.rows.push_back(row);
    }
    return r;
}

} // namespace

Tfm_EmployeeTurnoverGainCalcDetails::Tfm_EmployeeTurnoverGainCalcDetails(const CommissionSheetServices &services,
                                                                         const Choice &choice,
                                                                         const Switches &switches, QWidget *parent)
    : QDialog(parent), m_s(services), m_switches(switches)
{
    setObjectName(QStringLiteral("fmEmployeeTurnoverGainCalcDetails"));
    setWindowTitle(QStringLiteral("营业月份员工业绩(区分项目类别)提成计算明细"));

    // Left: the employees, filtered by job.
    m_job = new QComboBox(this);
    m_job->setObjectName(QStringLiteral("ComboBox_Job"));
    PickList jobs;
    m_s.dao->GetJobList(jobs);
    // The id 0 is passed on to GetEmployeeList as the job when all employees are wanted.
    m_job->addItem(QStringLiteral("00000.全部"), 0);
    for (int i = 0; i < jobs.count(); ++i)
        m_job->addItem(jobs.text(i), jobs.id(i));
    m_employees = new QTableWidget(0, 2, this);
    m_employees->setObjectName(QStringLiteral("Grid_Employee"));
    m_employees->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("员工姓名")});
    m_employees->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_employees->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_employees->setSelectionMode(QAbstractItemView::SingleSelection);
    m_employees->verticalHeader()->hide();
    m_employees->horizontalHeader()->setStretchLastSection(true);
    m_employees->setColumnWidth(0, 70);
    auto *left = new QVBoxLayout;
    auto *jobRow = new QHBoxLayout;
    jobRow->addWidget(new QLabel(QStringLiteral("员工工种"), this));
    jobRow->addWidget(m_job, 1);
    left->addLayout(jobRow);
    left->addWidget(m_employees, 1);
    auto *leftBox = new QWidget(this);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(230);

    // Top: month, first day, mode and section mode.
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("ComboBox_Month"));
    QStringList months;
    m_s.dao->GetEmployeeSaleMonthList(months);
    m_month->addItems(months);
    m_firstDay = new QComboBox(this);
    m_firstDay->setObjectName(QStringLiteral("ComboBox_FirstDay"));
    // Stops at 28, the last day that exists in every month. Day d sits at index d - 1, which
    // SetFirstDay relies on.
    for (int d = 1; d <= 28; ++d)
        m_firstDay->addItem(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')), d);
    // A day outside the list is pulled to its nearest end: 0 becomes 1 and index 0, 31 becomes 28
    // and index 27.
    m_firstDay->setCurrentIndex(qBound(1, choice.firstDay, 28) - 1);
    const QDateTime now = m_s.context ? m_s.context->GetNow() : QDateTime::currentDateTime();
    // On a box that isn't editable, setCurrentText selects a matching entry and does nothing if
    // there is none.
    m_month->setCurrentText(TurnoverGainCalc::DefaultMonth(months, now, choice.firstDay));
    auto *monthRow = new QHBoxLayout;
    monthRow->addWidget(new QLabel(QStringLiteral("营业月份"), this));
    monthRow->addWidget(m_month);
    monthRow->addWidget(new QLabel(QStringLiteral("月首日"), this));
    monthRow->addWidget(m_firstDay);
    auto *sections = new QRadioButton(QStringLiteral("落段方式计算"), this);
    auto *every = new QRadioButton(QStringLiteral("逐段方式计算"), this);
    m_sections = new QButtonGroup(this);
    // The ids are the section mode values themselves, so checkedId can go straight into the
    // options and the returned choice. A starting value other than 1 selects mode 0.
    m_sections->addButton(sections, 0);
    m_sections->addButton(every, 1);
    (choice.sectionMode == 1 ? every : sections)->setChecked(true);
    monthRow->addSpacing(16);
    monthRow->addWidget(sections);
    monthRow->addWidget(every);
    monthRow->addStretch();

    auto *modeBox = new QGroupBox(QStringLiteral("计算方式"), this);
    auto *modeLayout = new QVBoxLayout(modeBox);
    modeLayout->setSpacing(2);
    m_modes = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(kModeTexts[i]), modeBox);
        radio->setObjectName(QStringLiteral("RadioButton_Mode%1").arg(i + 1));
        // With ids from 1 to 4, checkedId is the calculation mode, with no conversion needed.
        m_modes->addButton(radio, i + 1);
        modeLayout->addWidget(radio);
    }
    // button() returns null for an unknown id, so the mode is clamped first: 0 selects mode 1 and
    // 7 selects mode 4.
    m_modes->button(qBound(1, choice.calcMode, 4))->setChecked(true);
    auto *note = new QLabel(QStringLiteral("注: 第一种计算方式仅用于兼容以前的功能，不计算依据客数的提成，使用第一种计算方式以\n"
                                           "    外的方式计算之后，可以查看逐项目计算提成明细。"),
                            modeBox);
    note->setStyleSheet(QStringLiteral("color: #1f4e9a"));
    modeLayout->addWidget(note);

    // The categories and their figures.
    m_byStatistics = TurnoverGainCalc(*m_s.dao).HasStatisticsCategories();
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabSet_ItemKind"));
    if (m_byStatistics) {
        m_tabs->addTab(QStringLiteral("0.提成统计分类"));
    } else {
        m_tabs->addTab(QStringLiteral("0.全部"));
        m_tabs->addTab(QStringLiteral("1.服务项目"));
        m_tabs->addTab(QStringLiteral("2.销售产品"));
    }
    m_grid = new SheetGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid_Result"));
    // Needs m_switches, set in the initialiser list, to choose the quadrants on show. Later fills
    // replace the rows and keep these columns.
    layoutColumns();

    m_progressPanel = new QWidget(this);
    auto *progressLayout = new QHBoxLayout(m_progressPanel);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(new QLabel(QStringLiteral("计算进度"), m_progressPanel));
    m_progress = new QProgressBar(m_progressPanel);
    progressLayout->addWidget(m_progress, 1);
    m_progressPanel->hide();

    m_calc = new QPushButton(QStringLiteral("计算当前员工提成明细"), this);
    m_calc->setObjectName(QStringLiteral("Btn_Calc"));
    m_details = new QPushButton(QStringLiteral("逐项目计算提成明细"), this);
    m_details->setObjectName(QStringLiteral("Btn_ItemDetails"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Keeps Enter from starting a calculation or closing the dialog through an auto-default
    // button.
    for (QPushButton *b : {m_calc, m_details, close})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progressPanel, 1);
    buttons->addStretch();
    buttons->addWidget(m_calc);
    buttons->addWidget(m_details);
    buttons->addWidget(close);

    auto *right = new QVBoxLayout;
    right->addLayout(monthRow);
    right->addWidget(modeBox);
    right->addWidget(m_tabs);
    right->addWidget(m_grid, 1);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(leftBox);
    layout->addLayout(right, 1);
    resize(1000, 660);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_calc, &QPushButton::clicked, this, [this] { Calculate(); });
    connect(m_details, &QPushButton::clicked, this, [this] { ShowLineDetails(); });
    connect(m_job, &QComboBox::currentIndexChanged, this, [this] { fillEmployees(); });
    // Connected after the boxes were filled, so filling them doesn't reach showPlain. From here on
    // a change to an input discards the result, because the figures would no longer fit it.
    connect(m_employees, &QTableWidget::itemSelectionChanged, this, [this] { showPlain(); });
    for (QComboBox *box : {m_month, m_firstDay})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { showPlain(); });
    // idClicked is sent for clicks and not for setChecked, so SetCalcMode and SetSectionMode have
    // to call showPlain themselves.
    connect(m_modes, &QButtonGroup::idClicked, this, [this] { showPlain(); });
    connect(m_sections, &QButtonGroup::idClicked, this, [this] { showPlain(); });
    // The tab isn't an input of the calculation: a result is kept and filtered again, without a
    // new run.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        if (m_calculated)
            showResult();
        else
            showPlain();
    });
    // showPlain returns early while this flag is set, so it must be cleared before fillEmployees
    // does the first fill.
    m_loading = false;
    fillEmployees();
}

void Tfm_EmployeeTurnoverGainCalcDetails::Execute(const CommissionSheetServices &services, Choice &choice,
                                                  const Switches &switches, QWidget *parent)
{
    Tfm_EmployeeTurnoverGainCalcDetails dialog(services, choice, switches, parent);
    dialog.exec();
    // Copied back however the dialog was closed, so the caller gets the last modes and first day
    // even if nothing was calculated.
    choice = dialog.CurrentChoice();
}

Tfm_EmployeeTurnoverGainCalcDetails::Choice Tfm_EmployeeTurnoverGainCalcDetails::CurrentChoice() const
{
    // Filled by position: calculation mode, section mode, first day.
    return Choice{m_modes->checkedId(), m_sections->checkedId(), m_firstDay->currentData().toInt()};
}

QString Tfm_EmployeeTurnoverGainCalcDetails::PeriodText() const
{
    return TurnoverGainCalc::PeriodText(m_month->currentText(), m_firstDay->currentData().toInt());
}

void Tfm_EmployeeTurnoverGainCalcDetails::fillEmployees()
{
    PickList list;
    m_s.dao->GetEmployeeList(list, m_job->currentData().toInt());
    // Changing the row count and selecting a row could each run showPlain on a half-filled table.
    // The single call at the end replaces them.
    m_employees->blockSignals(true);
    m_employees->setRowCount(list.count());
    for (int i = 0; i < list.count(); ++i) {
        const QString text = list.text(i);
        // Splits at the first dot: "0012.A.B" gives the code "0012" and the name "A.B". A text
        // without a dot goes whole into the code column and leaves the name empty.
        const int dot = int(text.indexOf(QLatin1Char('.')));
        auto *code = new QTableWidgetItem(dot >= 0 ? text.left(dot) : text);
        // The employee id travels with the code cell; currentEmployee and SetEmployee read it
        // there, so column 0 must be filled in every row.
        code->setData(Qt::UserRole, list.id(i));
        m_employees->setItem(i, 0, code);
        m_employees->setItem(i, 1, new QTableWidgetItem(dot >= 0 ? text.mid(dot + 1) : QString()));
    }
    // Selects someone at once so that Calculate has an employee. With an empty list nothing is
    // selected, and setButtons disables the calculation.
    if (list.count() > 0)
        m_employees->selectRow(0);
    m_employees->blockSignals(false);
    showPlain();
}

int Tfm_EmployeeTurnoverGainCalcDetails::currentEmployee() const
{
    // currentRow is -1 when no row is current; the result is then 0, which Calculate treats as
    // nothing to do.
    const int row = m_employees->currentRow();
    const QTableWidgetItem *cell = row >= 0 ? m_employees->item(row, 0) : nullptr;
    return cell ? cell->data(Qt::UserRole).toInt() : 0;
}

QString Tfm_EmployeeTurnoverGainCalcDetails::currentEmployeeName() const
{
    const int row = m_employees->currentRow();
    const QTableWidgetItem *cell = row >= 0 ? m_employees->item(row, 1) : nullptr;
    return cell ? cell->text() : QString();
}

void Tfm_EmployeeTurnoverGainCalcDetails::SetEmployee(int employeeId)
{
    // An id that isn't in the list, for example because the job filter hides it, leaves the
    // selection alone. A new selection discards the result through the table's signal.
    for (int r = 0; r < m_employees->rowCount(); ++r)
        if (m_employees->item(r, 0)->data(Qt::UserRole).toInt() == employeeId)
            m_employees->selectRow(r);
}

void Tfm_EmployeeTurnoverGainCalcDetails::SetMonth(const QString &month) { m_month->setCurrentText(month); }

void Tfm_EmployeeTurnoverGainCalcDetails::SetCalcMode(int mode)
{
    m_modes->button(mode)->setChecked(true);
    showPlain();
}

void Tfm_EmployeeTurnoverGainCalcDetails::SetSectionMode(int mode)
{
    m_sections->button(mode)->setChecked(true);
    showPlain();
}

// Day 1 is index 0. The box signals the change itself, so showPlain needs no call here.
void Tfm_EmployeeTurnoverGainCalcDetails::SetFirstDay(int day) { m_firstDay->setCurrentIndex(day - 1); }

int Tfm_EmployeeTurnoverGainCalcDetails::tabParent() const
{
    if (m_byStatistics)
        return 0;
    // Gives the parent id to filter by: 3 for the services tab, 4 for the products tab, and 0 for
    // no filter.
    return m_tabs->currentIndex() == 1 ? 3 : m_tabs->currentIndex() == 2 ? 4 : 0;
}

void Tfm_EmployeeTurnoverGainCalcDetails::layoutColumns()
{
    QList<SheetGrid::Column> columns{{QStringLiteral("vhrCode"), QStringLiteral("编号"), {}, {}},
                                     {QStringLiteral("vhrName"), QStringLiteral("类别名称"), {}, {}}};
    const bool s = m_switches.distSpecify, b = m_switches.distBillKind;
    // The titles of the four quadrants' columns (customers, turnover, count-
    // band and money-band commission) as the switches tell them apart; a
    // quadrant without titles is not shown.
    using Titles = std::array<const char *, 4>;
    // Starts with null pointers. The branches below fill in the quadrants to be shown, and one
    // left null is hidden further down.
    std::array<Titles, 4> titles{};
    // The order of the entries fixes the numbering: the quadrant is 1, plus 1 for a designated
    // customer, plus 2 for a card bill. A card bill of a designated customer is thus 1 + 1 + 2 =
    // 4.
    if (s && b) {
        titles = {Titles{"非划卡|非指定客|员工业绩|客数", "非划卡|非指定客|员工业绩|业绩额", "非划卡|非指定客|提成额|客数",
                         "非划卡|非指定客|提成额|业绩额"},
                  Titles{"非划卡|指定客|员工业绩|客数", "非划卡|指定客|员工业绩|业绩额", "非划卡|指定客|提成额|客数",
                         "非划卡|指定客|提成额|业绩额"},
                  Titles{"划卡|非指定客|员工业绩|客数", "划卡|非指定客|员工业绩|业绩额", "划卡|非指定客|提成额|客数",
                         "划卡|非指定客|提成额|业绩额"},
                  Titles{"划卡|指定客|员工业绩|客数", "划卡|指定客|员工业绩|业绩额", "划卡|指定客|提成额|客数",
                         "划卡|指定客|提成额|业绩额"}};
    } else if (s) {
        titles[0] = {"非指定客|员工业绩|客数", "非指定客|员工业绩|业绩额", "非指定客|提成额|客数", "非指定客|提成额|业绩额"};
        titles[1] = {"指定客|员工业绩|客数", "指定客|员工业绩|业绩额", "指定客|提成额|客数", "指定客|提成额|业绩额"};
    } else if (b) {
        // With bill kinds alone the quadrants shown are 1 and 3, not 1 and 2, as the card half
        // starts at index 2. With both switches off, all four stay hidden and the totals remain.
        titles[0] = {"非划卡|员工业绩|客数", "非划卡|员工业绩|业绩额", "非划卡|提成额|客数", "非划卡|提成额|业绩额"};
        titles[2] = {"划卡|员工业绩|客数", "划卡|员工业绩|业绩额", "划卡|提成额|客数", "划卡|提成额|业绩额"};
    }
    for (int q = 1; q <= 4; ++q) {
        const Titles &t = titles[std::size_t(q - 1)];
        const bool hidden = t[0] == nullptr;
        const auto title = [&](int i) { return hidden ? QString() : QString::fromUtf8(t[std::size_t(i)]); };
        // Hidden quadrants still get their columns, so the grid has the same columns under each
        // combination of switches.
        columns << SheetGrid::Column{quadrantField("intGuestCount", q), title(0), SheetGrid::Count, SheetGrid::CountSum,
                                     hidden}
                << SheetGrid::Column{quadrantField("decTotalMoney", q), title(1), SheetGrid::Money, SheetGrid::MoneySum,
                                     hidden}
                << SheetGrid::Column{quadrantField("decGuestGain", q), title(2), SheetGrid::Money, SheetGrid::MoneySum,
                                     hidden}
                << SheetGrid::Column{quadrantField("decGainMoney", q), title(3), SheetGrid::Money, SheetGrid::MoneySum,
                                     hidden};
    }
    // The totals across the quadrants are shown whatever the switches say.
    columns << SheetGrid::Column{QStringLiteral("intGuestCount"), QStringLiteral("总业绩|客数"), SheetGrid::Count,
                                 SheetGrid::CountSum}
            << SheetGrid::Column{QStringLiteral("decTotalMoney"), QStringLiteral("总业绩|金额"), SheetGrid::Money,
                                 SheetGrid::MoneySum}
            << SheetGrid::Column{QStringLiteral("decGuestGain"), QStringLiteral("业绩提成汇总|客数"), SheetGrid::Money,
                                 SheetGrid::MoneySum}
            << SheetGrid::Column{QStringLiteral("decTurnoverGain"), QStringLiteral("业绩提成汇总|业绩额"),
                                 SheetGrid::Money, SheetGrid::MoneySum}
            << SheetGrid::Column{QStringLiteral("decGainTotal"), QStringLiteral("业绩提成汇总|总额"), SheetGrid::Money,
                                 SheetGrid::MoneySum};
    m_grid->SetColumns(columns);
}

void Tfm_EmployeeTurnoverGainCalcDetails::showPlain()
{
    if (m_loading)
        return;
    // Drops the result before the grid is refilled; setButtons at the end then enables calculating
    // and disables the item details.
    m_calculated = false;
    m_result = {};
    TurnoverGainCalc calc(*m_s.dao);
    // The last argument is false and no employee or period is given, since just the categories
    // themselves are needed here.
    m_plain = calc.Categories(0, {}, {}, false);
    std::vector<TurnoverGainCalc::CategoryRow> shown;
    const int parent = tabParent();
    // Parent 0 lets every category through; otherwise those directly under the tab's parent row
    // are kept.
    for (const TurnoverGainCalc::CategoryRow &c : m_plain)
        if (parent == 0 || c.parentId == parent)
            shown.push_back(c);
    m_grid->Fill(rowsOf(shown, false), false);
    setButtons();
}

void Tfm_EmployeeTurnoverGainCalcDetails::showResult()
{
    std::vector<TurnoverGainCalc::CategoryRow> shown;
    const int parent = tabParent();
    for (const TurnoverGainCalc::CategoryRow &c : m_result.categories)
        if (parent == 0 || c.parentId == parent)
            shown.push_back(c);
    // Unlike the plain list, this fill passes true for both flags, as there are figures to show
    // and to sum.
    m_grid->Fill(rowsOf(shown, true), true);
    setButtons();
}

void Tfm_EmployeeTurnoverGainCalcDetails::setButtons()
{
    // A shown result blocks a second run with the same inputs; changing one of them clears
    // m_calculated and enables the button again.
    m_calc->setEnabled(!m_calculated && m_employees->rowCount() > 0);
    // Mode 1 computes its commission from totals and not item by item, so the item details are
    // offered from mode 2 on.
    m_details->setEnabled(m_calculated && m_modes->checkedId() > 1);
}

void Tfm_EmployeeTurnoverGainCalcDetails::Calculate()
{
    const int employee = currentEmployee();
    // Without an employee or a month there is nothing to calculate, and the current view stays as
    // it is.
    if (employee <= 0 || m_month->currentText().isEmpty())
        return;
    // Goes back to the first tab, which has no filter, so the finished result is first seen with
    // all its categories.
    m_tabs->setCurrentIndex(0);
    // Widget values are copied into locals before the thread starts, because widgets may be used
    // on the GUI thread alone.
    TurnoverGainCalc::Options o;
    o.calcMode = m_modes->checkedId();
    o.sectionMode = m_sections->checkedId();
    o.distSpecify = m_switches.distSpecify;
    o.distBillKind = m_switches.distBillKind;
    o.distTurnoverMode = m_switches.distTurnoverMode;
    o.cardTurnover = m_switches.cardTurnover;
    const int firstDay = m_firstDay->currentData().toInt();
    const QDateTime start = TurnoverGainCalc::MonthStart(m_month->currentText(), firstDay);
    const QDateTime end = TurnoverGainCalc::MonthEnd(m_month->currentText(), firstDay);

    // Override cursors are stacked, so this call needs its restoreOverrideCursor below. That one
    // comes before the failure check and so covers both outcomes.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progressPanel->show();
    // The calculation runs on a connection of its own, on its own thread;
    // this window only shows its progress.
    std::atomic<int> done{0}, total{1};
    // The counters and this flag are atomic because both threads use them while the worker runs.
    // failure and result are plain variables, written by the worker and read here after join.
    std::atomic<bool> finished{false};
    QString failure;
    TurnoverGainCalc::Result result;
    // Uses the service's own common object if one is given, otherwise the one of the data access
    // object.
    IDaoCommon *common = m_s.common ? m_s.common : &m_s.dao->Common();
    std::thread worker([&] {
        try {
            result = m_s.commission->MonthTurnoverGainOnOwnConnection(*common, employee, start, end, o, [&](int d, int t) {
                // The total is stored before the count, so a new count isn't published ahead of
                // the range it belongs to.
                total = t;
                done = d;
            });
        } catch (const Exception &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // Set after the catch blocks, so the waiting loop also ends when the calculation failed.
        finished = true;
    });
    // A local event loop keeps the window painting and the timer running while this method waits;
    // a direct join would freeze both until the worker is done.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 counts as 1.
        m_progress->setRange(0, qMax(1, total.load()));
        m_progress->setValue(done);
        if (finished)
            loop.quit();
    });
    poll.start();
    loop.exec();
    // Must come before the locals go out of scope, since the worker holds references to them. It
    // also makes the worker's writes to result and failure visible here.
    worker.join();
    m_progressPanel->hide();
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        MessageService::error(failure, MessageService::hintCaption(), this);
        // Leaves before m_result and m_calculated are touched, so a failed run isn't shown as a
        // result.
        return;
    }
    // Both are set before showResult, which reads the categories from m_result and, through
    // setButtons, the flag.
    m_result = std::move(result);
    m_calculated = true;
    showResult();
}

void Tfm_EmployeeTurnoverGainCalcDetails::ShowLineDetails()
{
    // The details exist as part of a result, so without one there is nothing to open.
    if (!m_calculated)
        return;
    // When this hook is set it takes the place of the details dialog and gets the same details,
    // employee name and period text.
    if (OpenLineDetails) {
        OpenLineDetails(m_result.details, currentEmployeeName(), PeriodText());
        return;
    }
    Tfm_EmployeeTurnoverGainItemCalcDetails::Execute(*m_s.dao, m_result.details, currentEmployeeName(), PeriodText(),
                                                     this);
}

} // namespace quellix
