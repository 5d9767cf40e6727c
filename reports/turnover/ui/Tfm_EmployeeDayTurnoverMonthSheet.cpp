/*
 * Shows the figures of one employee for the days of a chosen month in a modal dialog. The job box
 * narrows the employee box, buildColumns works out m_columns, and listDays lists day rows for
 * those columns; start-up runs the steps in that order because each needs the one before. Changing
 * a filter or the categories lists the rows again and clears m_extracted. Extract then fills
 * m_rows in place for the selected employee, and a successful run opens the export command.
 */
#include "Tfm_EmployeeDayTurnoverMonthSheet.h"

#include "CategorySheetParts.h"

#include "core/gui/MessageService.h"
#include "core/sys/IRunContext.h"
#include "core/tools/Exceptions.h"
#include "core/widgets/SheetGrid.h"
#include "data_access/Tdm_DAO.h"
#include "reports/turnover/EmployeeDaySheet.h"
#include "reports/turnover/StatisticsCategories.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

using namespace CategorySheetParts;

Tfm_EmployeeDayTurnoverMonthSheet::Tfm_EmployeeDayTurnoverMonthSheet(const TurnoverSheetServices &services,
                                                                     QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("fmEmployeeDayTurnoverMonthSheet"));
    setWindowTitle(QStringLiteral("员工每天业绩对比表"));
    m_job = new QComboBox(this);
    m_employee = new QComboBox(this);
    m_month = new QComboBox(this);
    m_billRange = new QComboBox(this);
    m_extract = new QPushButton(QStringLiteral("提取数据"), this);
    m_categories = new QPushButton(QStringLiteral("设置统计大类"), this);
    m_export = new QPushButton(QStringLiteral("导出表格"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    for (QPushButton *b : {m_extract, m_categories, m_export, close})
        b->setAutoDefault(false);
    m_progress = MakeProgress(this);

    auto *filters = new QHBoxLayout;
    // Adds a caption and its box side by side. The boxes must already exist when this is called.
    const auto labelled = [this, filters](const QString &caption, QWidget *w) {
        filters->addWidget(new QLabel(caption, this));
        filters->addWidget(w);
    };
    labelled(QStringLiteral("工种"), m_job);
    labelled(QStringLiteral("员工"), m_employee);
    labelled(QStringLiteral("营业月份"), m_month);
    labelled(QStringLiteral("帐单范围"), m_billRange);
    filters->addStretch(1);
    filters->addWidget(m_extract);
    filters->addWidget(m_categories);
    m_grid = new SheetGrid(this);
    // The day and its weekday stay in view while the figures scroll.
    m_grid->SetFrozenColumns(2);
    m_grid->setObjectName(QStringLiteral("DBGridEh_Result"));
    auto *bottom = new QHBoxLayout;
    // Tells the user that the commission columns cover item commission only and leave out
    // commission on turnover.
    bottom->addWidget(new QLabel(QStringLiteral("注：以上“提成额”仅包含项目提成，不包含营业额提成"), this), 1);
    bottom->addWidget(m_progress);
    bottom->addWidget(m_export);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1000, 640);

    // Start-up: the lists, the columns and the days of the month.
    QStringList months;
    m_s.dao->GetBusinessMonthList(months);
    const QDateTime now = m_s.context ? m_s.context->GetNow() : QDateTime::currentDateTime();
    // The texts must keep the yyyy-MM form, since listDays adds "-01" and parses the result.
    FillPeriods(m_month, months, now.toString(QStringLiteral("yyyy-MM")));
    FillJobs(m_job, *m_s.dao);
    FillBillRanges(m_billRange, QStringLiteral("非划卡"), QStringLiteral("划卡"));
    // Reads the selected job, so it has to follow FillJobs.
    fillEmployees();
    // Must run before listDays, which passes m_columns on to make the rows.
    buildColumns();
    listDays();

    // Connected after the lists are filled, so start-up lists the days once and not for each
    // change of a box.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_extract, &QPushButton::clicked, this, [this] { Extract(); });
    connect(m_categories, &QPushButton::clicked, this, [this] { SetUpCategories(); });
    connect(m_export, &QPushButton::clicked, this, [this] { m_grid->ExportSheet(); });
    // fillEmployees keeps the employee box silent, so listDays has to be called here to drop the
    // figures of the employee selected before.
    connect(m_job, &QComboBox::currentIndexChanged, this, [this] {
        fillEmployees();
        listDays();
    });
    for (QComboBox *box : {m_employee, m_month, m_billRange})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { listDays(); });
}

void Tfm_EmployeeDayTurnoverMonthSheet::Execute(const TurnoverSheetServices &services, QWidget *parent)
{
    Tfm_EmployeeDayTurnoverMonthSheet sheet(services, parent);
    sheet.exec();
}

// Refills the employee box for the selected job and picks the first entry. It does not touch the
// rows; the caller lists them.
void Tfm_EmployeeDayTurnoverMonthSheet::fillEmployees()
{
    // Clearing the box and adding the first item both change its index. Without the block each
    // change would run listDays in the middle of the refill.
    const QSignalBlocker block(m_employee);
    m_employee->clear();
    PickList employees;
    // With no job selected the data is an invalid QVariant and toInt gives 0.
    m_s.dao->GetEmployeeList(employees, m_job->currentData().toInt());
    // The id is kept as item data, where Extract reads it back; the text is only for display.
    for (const PickItem &e : employees)
        m_employee->addItem(e.text, e.id);
    // Index -1 marks a job without employees, and Extract tests for exactly that.
    m_employee->setCurrentIndex(employees.isEmpty() ? -1 : 0);
}

void Tfm_EmployeeDayTurnoverMonthSheet::buildColumns()
{
    // The default switches are used, as this sheet offers none. m_columns then serves the grid,
    // listDays and Extract, so all three work with one set of columns.
    m_columns = Build(CategorySheet::EmployeeDays, *m_s.categories, *m_s.dao, {}, m_progress);
    // The cell holds a full date and the formatter shows only its day, so the 5th of a month
    // appears as "05".
    QList<SheetGrid::Column> fixed{
        SheetGrid::Column{QStringLiteral("dtmDate"), QStringLiteral("日期|日"),
                          [](const QVariant &v) { return v.toDate().toString(QStringLiteral("dd")); }, {}},
        SheetGrid::Column{QStringLiteral("vhrWeek"), QStringLiteral("日期|周"), {}, {}},
        CountColumn(QStringLiteral("intTodayPers"), QStringLiteral("当日业绩|客数")),
        MoneyColumn(QStringLiteral("decTodayMoney"), QStringLiteral("当日业绩|业绩")),
        MoneyColumn(QStringLiteral("decGainMoney"), QStringLiteral("当日业绩|提成额")),
        CountColumn(QStringLiteral("intClientCount_M"), QStringLiteral("顾客数|生客|男")),
        CountColumn(QStringLiteral("intClientCount_W"), QStringLiteral("顾客数|生客|女")),
        CountColumn(QStringLiteral("intClientCount"), QStringLiteral("顾客数|生客|总")),
        CountColumn(QStringLiteral("intSpecifyClientCount_M"), QStringLiteral("顾客数|点客|男")),
        CountColumn(QStringLiteral("intSpecifyClientCount_W"), QStringLiteral("顾客数|点客|女")),
        CountColumn(QStringLiteral("intSpecifyClientCount"), QStringLiteral("顾客数|点客|总")),
        CountColumn(QStringLiteral("intCardCount"), QStringLiteral("会员卡|办卡")),
        MoneyColumn(QStringLiteral("decSufficientMoney"), QStringLiteral("会员卡|充值额")),
        MoneyColumn(QStringLiteral("decCardTurnoverMoney"), QStringLiteral("会员卡|业绩额")),
        MoneyColumn(QStringLiteral("decCardGainMoney"), QStringLiteral("会员卡|提成额"))};
    m_grid->SetColumns(WithRunColumns(fixed, 1, m_columns), QStringLiteral("合计"), 0);
}

// Lists the days of the chosen month without figures. It runs after a change of filter or columns,
// since the old figures would no longer match the selection.
void Tfm_EmployeeDayTurnoverMonthSheet::listDays()
{
    // "2024-05" gives the first of May 2024; text that does not parse, such as an empty box, falls
    // back to the current date.
    const QDate month = QDate::fromString(m_month->currentText() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    m_rows = EmployeeDaySheet::ListDays(month.isValid() ? month : QDate::currentDate(), m_columns);
    m_extracted = false;
    m_grid->Fill(m_rows, false);
    setCommands();
}

void Tfm_EmployeeDayTurnoverMonthSheet::setCommands()
{
    // While figures are on show only export is open; before that only extraction is.
    m_extract->setEnabled(!m_extracted);
    m_export->setEnabled(m_extracted);
}

void Tfm_EmployeeDayTurnoverMonthSheet::Extract()
{
    // Without an employee there is no id to extract for, so the sheet stays as it is and the
    // progress bar is not started.
    if (m_employee->currentIndex() < 0) {
        MessageService::warning(QStringLiteral("未设置统计业绩的员工"), MessageService::hintCaption(), this);
        return;
    }
    // The number of rows is handed over together with the progress bar, and the step callback goes
    // on to the extraction to report its advance.
    m_extracted = RunExtraction(m_progress, m_rows.size(), this, [this](const std::function<void(int)> &step) {
        m_s.employeeDays->Extract(m_rows, m_employee->currentData().toInt(), m_billRange->currentData().toInt(),
                                  m_columns, step);
    });
    m_grid->Fill(m_rows, m_extracted);
    setCommands();
}

void Tfm_EmployeeDayTurnoverMonthSheet::SetUpCategories()
{
    // Qualified because the member of the same name hides the helper. Nothing is rebuilt when it
    // returns false.
    if (!CategorySheetParts::SetUpCategories(*m_s.categories, this))
        return;
    // The categories decide the run columns, so the columns come first and the rows are then
    // listed for them.
    buildColumns();
    listDays();
}

} // namespace quellix
