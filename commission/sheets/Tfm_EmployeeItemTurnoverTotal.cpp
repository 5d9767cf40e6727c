/*
 * Shows a cross table with one row per item and a block of figure columns per employee of the
 * chosen job. Build copies the filters and options out of the widgets, lets a worker fetch the
 * items and the sums, then appends each employee's columns and fills them by employee and item.
 * The dialog is in one of two states, kept in m_open: empty, where building is allowed, or filled,
 * where exporting is allowed. A change to the period, job, category, item kind or a counting
 * option goes through clearResult back to the empty state, so the grid doesn't keep figures of
 * other settings.
 */
#include "Tfm_EmployeeItemTurnoverTotal.h"

#include "SheetWorker.h"

#include "commission/CommissionStores.h"
#include "core/gui/MessageService.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "core/sys/IRunContext.h"
#include "core/widgets/SheetGrid.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace quellix {

namespace {

QList<SheetGrid::Column> fixedColumns()
{
    using C = SheetGrid::Column;
    // Build freezes these columns by their number, so a column added or removed here must be
    // matched by the 3 passed to SetFrozenColumns. They have neither number format nor sum.
    return {C{QStringLiteral("vhrCode"), QStringLiteral("项目编号"), {}, {}},
            C{QStringLiteral("vhrName"), QStringLiteral("项目名称"), {}, {}},
            C{QStringLiteral("vhrCateName"), QStringLiteral("项目分类"), {}, {}}};
}

} // namespace

Tfm_EmployeeItemTurnoverTotal::Tfm_EmployeeItemTurnoverTotal(const CommissionSheetServices &services, QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("fmEmployeeItemTurnoverTotal"));
    setWindowTitle(QStringLiteral("员工项目业绩汇总表"));
    IRunContext *const context = m_s.context;
    // The pointer is captured by value because the panel keeps the function after the constructor
    // ends. Without a run context the system date stands in.
    m_range = new Tfrm_DateRangePanel([context] { return context ? context->GetNow().date() : QDate::currentDate(); }, this);
    m_range->setObjectName(QStringLiteral("frm_DateRangePanel_Date"));
    m_job = new QComboBox(this);
    m_job->setObjectName(QStringLiteral("ComboBox_Job"));
    PickList jobs;
    // No entry for all jobs is added, so the box has no current index when the job list is empty.
    // Build checks for that case.
    m_s.dao->GetJobList(jobs);
    for (int i = 0; i < jobs.count(); ++i)
        m_job->addItem(jobs.text(i), jobs.id(i));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("ComboBox_ItemCate"));
    m_sex = new QCheckBox(QStringLiteral("客数是否区分男女"), this);
    m_sex->setObjectName(QStringLiteral("CheckBox_GuestCountDistSex"));
    m_designated = new QCheckBox(QStringLiteral("客数、业绩是否区分指定"), this);
    m_designated->setObjectName(QStringLiteral("CheckBox_DistSpecifyStatus"));
    m_designated->setChecked(true);
    m_countBills = new QRadioButton(QStringLiteral("客数反映的是账单的数量"), this);
    m_countBills->setObjectName(QStringLiteral("RadioButton_GCount_1"));
    m_countBills->setChecked(true);
    m_countItems = new QRadioButton(QStringLiteral("客数反映的是项目数量之和"), this);
    m_countItems->setObjectName(QStringLiteral("RadioButton_GCount_2"));
    // The group makes the two radio buttons exclude each other, whatever other radio buttons share
    // their parent.
    auto *counts = new QButtonGroup(this);
    counts->addButton(m_countBills);
    counts->addButton(m_countItems);
    m_build = new QPushButton(QStringLiteral("提取业绩数据"), this);
    m_build->setObjectName(QStringLiteral("Btn_GetTotal"));
    m_export = new QPushButton(QStringLiteral("导出业绩数据"), this);
    m_export->setObjectName(QStringLiteral("Btn_Export"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    for (QPushButton *b : {m_build, m_export, close})
        b->setAutoDefault(false);

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("员工工种"), this), 0, 0);
    filters->addWidget(m_job, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("项目分类"), this), 1, 0);
    filters->addWidget(m_category, 1, 1);
    filters->addWidget(m_sex, 0, 2);
    filters->addWidget(m_designated, 1, 2);
    filters->addWidget(m_countBills, 2, 0, 1, 2);
    filters->addWidget(m_countItems, 2, 2);
    filters->setColumnStretch(1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_build);
    buttons->addWidget(m_export);
    buttons->addWidget(close);
    auto *top = new QHBoxLayout;
    top->addWidget(m_range, 2);
    top->addLayout(filters, 3);
    top->addLayout(buttons);

    m_kind = new QTabBar(this);
    m_kind->setObjectName(QStringLiteral("TabSet_ItemKind"));
    m_kind->addTab(QStringLiteral("1.服务项目"));
    m_kind->addTab(QStringLiteral("2.产品项目"));
    m_grid = new SheetGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh_Result"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar_Info"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_kind);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);
    resize(1000, 620);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_build, &QPushButton::clicked, this, [this] { Build(); });
    connect(m_export, &QPushButton::clicked, this, [this] { m_grid->ExportSheet(); });
    // The category list belongs to the item kind, so it is reloaded before the result is emptied.
    // The connection is made after the tabs were added, so adding them doesn't run this.
    connect(m_kind, &QTabBar::currentChanged, this, [this] {
        fillCategories();
        clearResult();
    });
    connect(m_job, &QComboBox::currentIndexChanged, this, [this] { clearResult(); });
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { clearResult(); });
    // Switching between the two radio buttons toggles both, so clearResult runs twice; the second
    // run just empties the grid again.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{m_sex, m_designated, m_countBills, m_countItems})
        connect(b, &QAbstractButton::toggled, this, [this] { clearResult(); });

    m_range->InitRange();
    m_range->RefDate()->setDate(context ? context->GetNow().date() : QDate::currentDate());
    m_range->Choose(DateRangePeriod::Day);
    // Set after the starting date and period were chosen, so those steps don't call clearResult.
    // The two calls below do the first fill once.
    m_range->OnChange = [this] { clearResult(); };
    fillCategories();
    clearResult();
}

void Tfm_EmployeeItemTurnoverTotal::Execute(const CommissionSheetServices &services, QWidget *parent)
{
    Tfm_EmployeeItemTurnoverTotal dialog(services, parent);
    dialog.exec();
}

void Tfm_EmployeeItemTurnoverTotal::fillCategories()
{
    // Clearing and refilling would change the current index and run clearResult in between. The
    // callers run it themselves once the list is complete.
    m_category->blockSignals(true);
    m_category->clear();
    // The id 0 stands for all categories and reaches the filter as categoryId 0. As the first item
    // added, it becomes the current one.
    m_category->addItem(QStringLiteral("全部"), 0);
    PickList list;
    // Service item categories hang under row 3 of the base data, products under 4.
    m_s.dao->GetItemCategoryList(list, m_kind->currentIndex() == 1 ? 4 : 3, true);
    for (int i = 0; i < list.count(); ++i)
        m_category->addItem(list.text(i), list.id(i));
    m_category->blockSignals(false);
}

// Returns to the empty state: no rows, nothing frozen and just the fixed columns, since the
// employee columns belonged to the old result. setButtons comes last because it reads m_open and,
// through StatusText, m_rows.
void Tfm_EmployeeItemTurnoverTotal::clearResult()
{
    m_open = false;
    m_rows = 0;
    m_grid->Clear();
    m_grid->SetFrozenColumns(0);
    m_grid->SetColumns(fixedColumns());
    setButtons();
}

void Tfm_EmployeeItemTurnoverTotal::setButtons()
{
    // Building again is blocked while a result is shown, as the settings behind it are unchanged.
    // Changing one of them empties the sheet and enables the button again.
    m_build->setEnabled(!m_open);
    m_export->setEnabled(m_open);
    m_status->setText(StatusText());
}

QString Tfm_EmployeeItemTurnoverTotal::StatusText() const { return QStringLiteral("项目数量: %1").arg(m_rows); }

void Tfm_EmployeeItemTurnoverTotal::Build()
{
    if (m_job->currentIndex() < 0) {
        MessageService::error(QStringLiteral("尚未指定工种"), MessageService::hintCaption(), this);
        return;
    }
    // Filled here on the window's thread, so that the worker reads plain values and doesn't touch
    // widgets.
    EmployeeTurnoverTotals::ItemFilter filter;
    filter.period.allTime = m_range->IsAllTime();
    filter.period.startDate = m_range->GetStartDate();
    filter.period.endDate = m_range->GetEndDate();
    filter.jobId = m_job->currentData().toInt();
    // Tab indexes start at 0 and item kinds at 1: the services tab gives 0 + 1 = 1, the products
    // tab 1 + 1 = 2.
    filter.itemKind = m_kind->currentIndex() + 1;
    filter.categoryId = m_category->currentData().toInt();
    EmployeeTurnoverTotals::ItemOptions options;
    options.sexSplit = m_sex->isChecked();
    options.designatedSplit = m_designated->isChecked();
    options.countBills = m_countBills->isChecked();
    // Comes from the job alone, not from the sums, so an employee with no turnover in the period
    // still gets his columns.
    const QList<EmployeeTurnoverTotals::Employee> employees = m_s.stores->TurnoverTotals().JobEmployees(filter.jobId);

    EmployeeTurnoverTotals::ItemSheet sheet;
    QString errorText;
    // The worker reads on a connection of its own thread.
    const int outcome = SheetWorker::Run(m_s.wait ? m_s.wait : Tfm_DisposeWaitDlg::Instance(),
                                         QStringLiteral("提取指定时间段内员工项目业绩数据"), 2,
                                         [&] { sheet = m_s.stores->FetchItemTurnover(filter); }, errorText);
    if (outcome == TimedWaitDialog::Failed) {
        clearResult();
        MessageService::error(errorText, MessageService::hintCaption(), this);
        return;
    }
    // An outcome that is neither failure nor success is reported as an interruption. In both cases
    // the sheet is emptied first, and the possibly unfinished data is not used.
    if (outcome != TimedWaitDialog::Succeeded) {
        clearResult();
        MessageService::error(QStringLiteral("操作被人为中断"), MessageService::hintCaption(), this);
        return;
    }

    // The fixed columns, then each employee's made columns, filled from the
    // sums by (employee, item); an employee without sums for an item keeps
    // the cells empty.
    using C = SheetGrid::Column;
    QList<C> columns = fixedColumns();
    // A copy to be widened; sheet.items keeps the original fields, and sheet.sums is looked up by
    // the item id found through idField.
    SheetRows shown = sheet.items;
    const int idField = sheet.items.fieldIndex(QStringLiteral("intID"));
    for (const EmployeeTurnoverTotals::Employee &e : employees) {
        // ItemValues below gets the same options, because value i is written under column i made
        // here.
        const QList<EmployeeTurnoverTotals::ItemColumn> made = EmployeeTurnoverTotals::ItemColumns(e, options);
        // Each employee's cells go to the columns made for him: the store
        // widens every row at the first one changed, so appending would put
        // the later rows' figures past their columns.
        const int first = int(shown.fields.size());
        // Extends the fields and the grid columns in step. If the items have 5 fields and two
        // employees get 4 columns each, first is 5 and then 9, and the second employee's values
        // land in cells 9 to 12.
        for (const EmployeeTurnoverTotals::ItemColumn &m : made) {
            shown.fields << m.field;
            columns << C{m.field, m.title, m.count ? SheetGrid::Count : SheetGrid::Money,
                         m.count ? SheetGrid::CountSum : SheetGrid::MoneySum};
        }
        for (std::size_t r = 0; r < shown.rows.size(); ++r) {
            SheetRowStore::RowEdit edit(shown.rows, r);
            QVariantList &row = edit.list;
            // Done before the lookup, so a row without sums for this employee still gets its empty
            // cells and the next employee's block starts at the right place.
            row.resize(first + made.size());
            const auto found = sheet.sums.constFind({e.id, row.value(idField).toInt()});
            if (found == sheet.sums.constEnd())
                continue;
            const QList<double> values = EmployeeTurnoverTotals::ItemValues(*found, options);
            // Bounded by both lists, so a difference in their lengths can't write outside this
            // employee's block.
            for (int i = 0; i < values.size() && i < made.size(); ++i)
                row[first + i] = values[i];
        }
    }
    // The item's code, name and category stay in view while the employees'
    // columns scroll; with no employee there is nothing to scroll.
    m_grid->SetFrozenColumns(employees.isEmpty() ? 0 : 3);
    // The fixed columns have no sums, so without employees the total label is left empty and Fill
    // gets false.
    m_grid->SetColumns(columns, employees.isEmpty() ? QString() : QStringLiteral("合计"), 0);
    m_grid->Fill(shown, !employees.isEmpty());
    m_open = true;
    m_rows = shown.size();
    setButtons();
}

} // namespace quellix
