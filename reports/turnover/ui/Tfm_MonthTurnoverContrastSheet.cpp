/*
 * Compares the turnover of the twelve months of a year, for employees or for item kinds depending
 * on the kind passed in. The rows are listed once in the constructor and then kept; later steps
 * only clear or fill their figures. Job and tab merely select which rows are visible, through
 * ShownRows, whereas a new year or item category makes the figures invalid and goes through reset.
 * Each of these paths ends in show, which brings grid, buttons and status text into line with
 * m_rows and m_extracted.
 */
#include "Tfm_MonthTurnoverContrastSheet.h"

#include "CategorySheetParts.h"

#include "core/gui/MessageService.h"
#include "core/sys/IRunContext.h"
#include "core/tools/Exceptions.h"
#include "core/widgets/SheetGrid.h"
#include "data_access/Tdm_DAO.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace quellix {

using namespace CategorySheetParts;

// The kind decides which controls exist: job and item category boxes for employees, tabs for item
// kinds. Later code tests these pointers for null before using them.
Tfm_MonthTurnoverContrastSheet::Tfm_MonthTurnoverContrastSheet(const TurnoverSheetServices &services,
                                                               MonthContrastSheet::Kind kind, QWidget *parent)
    : QDialog(parent), m_s(services), m_kind(kind)
{
    const bool employees = kind == MonthContrastSheet::Employees;
    setObjectName(employees ? QStringLiteral("fmEmployeeMonthTurnoverContrastSheet")
                            : QStringLiteral("fmItemKindTurnoverMonthContrastSheet"));
    setWindowTitle(employees ? QStringLiteral("员工每月业绩对比表") : QStringLiteral("项目种类月营业额比较表"));
    m_year = new QComboBox(this);
    m_extract = new QPushButton(QStringLiteral("提取数据"), this);
    m_export = new QPushButton(QStringLiteral("导出表格"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    for (QPushButton *b : {m_extract, m_export, close})
        b->setAutoDefault(false);
    m_progress = MakeProgress(this);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("营业年份"), this));
    filters->addWidget(m_year);
    if (employees) {
        m_job = new QComboBox(this);
        m_itemKind = new QComboBox(this);
        filters->addWidget(new QLabel(QStringLiteral("工种过滤"), this));
        filters->addWidget(m_job);
        filters->addWidget(new QLabel(QStringLiteral("项目类别"), this));
        filters->addWidget(m_itemKind);
    }
    filters->addStretch(1);
    filters->addWidget(m_extract);
    m_grid = new SheetGrid(this);
    // The code and the name stay in view while the months scroll.
    m_grid->SetFrozenColumns(2);
    m_grid->setObjectName(QStringLiteral("DBGridEh_Result"));
    m_status = new QLabel(this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_progress);
    bottom->addWidget(m_export);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    if (!employees) {
        // ShownRows filters by tab index, so the order of the tabs must match the numbers used
        // there.
        m_tabs = new QTabBar(this);
        m_tabs->addTab(QStringLiteral("0.全部"));
        m_tabs->addTab(QStringLiteral("1.服务项目"));
        m_tabs->addTab(QStringLiteral("2.产品销售"));
        layout->addWidget(m_tabs);
    }
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1000, 600);

    QStringList years;
    m_s.dao->GetSaleYearList(years);
    const QDateTime now = m_s.context ? m_s.context->GetNow() : QDateTime::currentDateTime();
    // The texts must be plain years, because Extract converts the selected one to a number.
    FillPeriods(m_year, years, now.toString(QStringLiteral("yyyy")));
    if (employees) {
        FillJobs(m_job, *m_s.dao);
        // The id 0 stands for all categories, and Extract passes the same 0 when the box does not
        // exist.
        m_itemKind->addItem(QStringLiteral("00000.全部"), 0);
        PickList kinds;
        m_s.dao->GetItemCategoryList(kinds, 0, true);
        for (const PickItem &k : kinds)
            m_itemKind->addItem(k.text, k.id);
    }
    const QString band = employees ? QStringLiteral("员工|") : QStringLiteral("项目种类|");
    QList<SheetGrid::Column> columns{
        SheetGrid::Column{QStringLiteral("vhrCode"), band + QStringLiteral("编号"), {}, {}},
        SheetGrid::Column{QStringLiteral("vhrName"), band + (employees ? QStringLiteral("姓名") : QStringLiteral("名称")),
                          {}, {}}};
    // The month is padded to two digits, so m = 3 is headed "03月". MonthField supplies the field
    // name here and also marks where clearing starts.
    for (int m = 1; m <= 12; ++m)
        columns << MoneyColumn(MonthContrastSheet::MonthField(m), QStringLiteral("各月营业情况|%1月").arg(m, 2, 10, QLatin1Char('0')));
    columns << MoneyColumn(QStringLiteral("decTMTotal"), QStringLiteral("各月营业情况|总计"));
    m_grid->SetColumns(columns, QStringLiteral("总计"), 1);
    // The only place where the rows are listed. The indexes returned by ShownRows refer to them.
    m_rows = m_s.monthContrast->List(kind);
    // Needs the columns, the rows and the status label to be ready. Signals are connected only
    // afterwards.
    show();

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_extract, &QPushButton::clicked, this, [this] { Extract(); });
    connect(m_export, &QPushButton::clicked, this, [this] { m_grid->ExportSheet(); });
    // The figures belong to one year and one item category, so a change of either discards them.
    connect(m_year, &QComboBox::currentIndexChanged, this, [this] { reset(); });
    if (m_itemKind)
        connect(m_itemKind, &QComboBox::currentIndexChanged, this, [this] { reset(); });
    // A filter only changes the rows shown; their figures stay.
    if (m_job)
        connect(m_job, &QComboBox::currentIndexChanged, this, [this] { show(); });
    if (m_tabs)
        connect(m_tabs, &QTabBar::currentChanged, this, [this] { show(); });
}

void Tfm_MonthTurnoverContrastSheet::Execute(const TurnoverSheetServices &services, MonthContrastSheet::Kind kind,
                                             QWidget *parent)
{
    Tfm_MonthTurnoverContrastSheet sheet(services, kind, parent);
    sheet.exec();
}

// Returns indexes into m_rows in row order, not copies, so Extract can write to the very rows on
// show. A value of 0 for job or tab means no filter, which is also the result when the control
// does not exist.
std::vector<std::size_t> Tfm_MonthTurnoverContrastSheet::ShownRows() const
{
    std::vector<std::size_t> shown;
    const int job = m_job ? m_job->currentData().toInt() : 0;
    const int tab = m_tabs ? m_tabs->currentIndex() : 0;
    for (std::size_t r = 0; r < m_rows.rows.size(); ++r) {
        if (job != 0 && m_rows.value(r, QStringLiteral("intJobID")).toInt() != job)
            continue;
        // Tab 1 keeps rows whose intParentID is 3 and tab 2 those with 4. On tab 2 a row with 3 is
        // therefore skipped.
        if (tab != 0 && m_rows.value(r, QStringLiteral("intParentID")).toInt() != (tab == 1 ? 3 : 4))
            continue;
        shown.push_back(r);
    }
    return shown;
}

QString Tfm_MonthTurnoverContrastSheet::StatusText() const
{
    // Counts the visible rows only: with 20 employees of whom 8 have the selected job, it shows 8.
    return (m_kind == MonthContrastSheet::Employees ? QStringLiteral("员工数：") : QStringLiteral("项目种类数："))
        + QString::number(ShownRows().size());
}

// Empties the figures of all rows, hidden ones too, and opens extraction again.
void Tfm_MonthTurnoverContrastSheet::reset()
{
    // Clears from the first month's field to the last one, totals included. Code, name and the
    // fields read by the filters must therefore stand before the first month, or they would be
    // wiped too.
    for (std::size_t r = 0; r < m_rows.rows.size(); ++r)
        for (int i = m_rows.fieldIndex(MonthContrastSheet::MonthField(1)); i < m_rows.rows.width(); ++i)
            m_rows.rows.set(r, i, QVariant());
    m_extracted = false;
    show();
}

// Hides QWidget::show inside this class. That one is not virtual, so exec still opens the dialog
// as usual while calls here refresh the contents.
void Tfm_MonthTurnoverContrastSheet::show()
{
    m_grid->FillRows(m_rows, true, ShownRows());
    m_extract->setEnabled(!m_extracted);
    m_export->setEnabled(m_extracted);
    m_status->setText(StatusText());
}

void Tfm_MonthTurnoverContrastSheet::Extract()
{
    // Taken once, so the progress length and the rows handed to the extraction agree.
    const std::vector<std::size_t> shown = ShownRows();
    // Removes the old figures from every row first, so none from an earlier run remain beside the
    // new ones.
    for (std::size_t r = 0; r < m_rows.rows.size(); ++r)
        for (int i = m_rows.fieldIndex(MonthContrastSheet::MonthField(1)); i < m_rows.rows.width(); ++i)
            m_rows.rows.set(r, i, QVariant());
    m_extracted = RunExtraction(m_progress, int(shown.size()), this, [&](const std::function<void(int)> &step) {
        // The year comes from the text of the box, "2024" becoming 2024.
        m_s.monthContrast->Extract(m_kind, m_rows, shown, m_year->currentText().toInt(),
                                   m_itemKind ? m_itemKind->currentData().toInt() : 0, step);
    });
    // Runs after a failure as well; m_extracted is then false, so export stays closed and Extract
    // can be used again.
    show();
}

} // namespace quellix
