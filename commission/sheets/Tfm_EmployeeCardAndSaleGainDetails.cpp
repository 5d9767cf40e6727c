/*
 * Lets the user list commission rows for a period, job, employee and scope in a modal dialog, then
 * print or export them. The dialog is either closed, with no rows and only fetching enabled, or
 * open, with rows held and fetching disabled. The handlers wired to the filters return it to the
 * closed state, so rows are not left beside conditions they were not read with. Fetch copies the
 * filters into a plain value, lets a worker read with it, and takes over the result on the calling
 * thread only when the run succeeded.
 */
#include "Tfm_EmployeeCardAndSaleGainDetails.h"
#include "core/sys/IRunContext.h"

#include "core/widgets/SheetGrid.h"
#include "SheetWorker.h"

#include "commission/CommissionStores.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "core/gui/MessageService.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Codes 1 to 4 are the same numbers the scope box uses for its single-kind entries. Another code,
// or a null that converts to 0, leaves the cell empty.
QString kindText(const QVariant &v)
{
    switch (v.toInt()) {
    case 1: return QStringLiteral("服务项目");
    case 2: return QStringLiteral("产品项目");
    case 3: return QStringLiteral("办卡");
    case 4: return QStringLiteral("续卡充值");
    default: return QString();
    }
}

// Cuts the time off by length, not by parsing: "2024-03-05 14:20" becomes "2024-03-05". The value
// must therefore start with a ten-character date.
QString dayText(const QVariant &v) { return v.toString().left(10); }

} // namespace

Tfm_EmployeeCardAndSaleGainDetails::Tfm_EmployeeCardAndSaleGainDetails(const CommissionSheetServices &services,
                                                                       QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("fmEmployeeCardAndSaleGainDetails"));
    setWindowTitle(QStringLiteral("员工办卡、充值提成与销售项目提成明细汇总表"));
    IRunContext *const context = m_s.context;
    // The callback captures the context pointer itself, not the constructor's locals by reference,
    // so it stays usable after construction. Without a context the system date is used.
    m_range = new Tfrm_DateRangePanel([context] { return context ? context->GetNow().date() : QDate::currentDate(); }, this);
    m_job = new QComboBox(this);
    m_job->setObjectName(QStringLiteral("ComboBox_Job"));
    m_job->addItem(QStringLiteral("全部"), 0);
    // The dao is used without a null check, so the caller must supply one. Each job id travels as
    // item data, and 0 on the first entry means no limit.
    PickList jobs;
    m_s.dao->GetJobList(jobs);
    for (int i = 0; i < jobs.count(); ++i)
        m_job->addItem(jobs.text(i), jobs.id(i));
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("ComboBox_Employee"));
    m_scope = new QComboBox(this);
    m_scope->setObjectName(QStringLiteral("ComboBox_Scope"));
    // The filter takes the second value of each pair, not the position in the box: the fourth
    // entry has index 3 but carries 1. Positive values match the codes in kindText, negative ones
    // stand for groups of kinds, and 0 for no limit.
    const QList<QPair<QString, int>> scopes{{QStringLiteral("全部"), 0},          {QStringLiteral("1.仅销售项目"), -1},
                                            {QStringLiteral("2.仅办卡、续卡"), -2}, {QStringLiteral("3.仅服务项目"), 1},
                                            {QStringLiteral("4.仅产品项目"), 2},    {QStringLiteral("5.仅办卡"), 3},
                                            {QStringLiteral("6.仅续卡"), 4}};
    for (const auto &s : scopes)
        m_scope->addItem(s.first, s.second);
    m_onlyMoney = new QCheckBox(QStringLiteral("仅列出有提成金额的明细"), this);
    m_onlyMoney->setChecked(true);
    m_fetch = new QPushButton(QStringLiteral("提取提成明细"), this);
    m_fetch->setObjectName(QStringLiteral("Btn_Fetch"));

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("员工工种"), this), 0, 0);
    filters->addWidget(m_job, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("指定员工"), this), 0, 2);
    filters->addWidget(m_employee, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("统计范围"), this), 1, 0);
    filters->addWidget(m_scope, 1, 1);
    filters->addWidget(m_onlyMoney, 1, 2, 1, 2);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_range, 2);
    top->addLayout(filters, 1);
    top->addWidget(m_fetch, 0, Qt::AlignBottom);

    m_grid = new SheetGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid_Details"));
    using C = SheetGrid::Column;
    // Only the base and the commission amount get a sum; adding up percentages or fixed rates
    // would give a meaningless total.
    m_grid->SetColumns({C{QStringLiteral("vhrBillCode"), QStringLiteral("单据号"), {}, {}},
                        C{QStringLiteral("vhrAddCode"), QStringLiteral("附加号"), {}, {}},
                        C{QStringLiteral("vhrEmployeeName"), QStringLiteral("员工"), {}, {}},
                        C{QStringLiteral("intType"), QStringLiteral("提成类型"), kindText, {}},
                        C{QStringLiteral("vhrCardNo"), QStringLiteral("会员卡号"), {}, {}},
                        C{QStringLiteral("dtmBillDate"), QStringLiteral("单据日期"), dayText, {}},
                        C{QStringLiteral("vhrItemName"), QStringLiteral("产品/服务项目"), {}, {}},
                        C{QStringLiteral("decBaseMoney"), QStringLiteral("项目业绩/办卡充卡业绩"), SheetGrid::Money,
                          SheetGrid::MoneySum},
                        C{QStringLiteral("decGainRate"), QStringLiteral("提成|%"), SheetGrid::Money, {}},
                        C{QStringLiteral("decGainValue"), QStringLiteral("提成|固定"), SheetGrid::Money, {}},
                        C{QStringLiteral("decGainMoney"), QStringLiteral("提成|金额"), SheetGrid::Money,
                          SheetGrid::MoneySum}},
                       QStringLiteral("合计"), 0);

    m_status = new QLabel(this);
    m_print = new QPushButton(QStringLiteral("打印结果"), this);
    m_export = new QPushButton(QStringLiteral("导出数据"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Buttons in a QDialog are auto-default, so Enter in a filter field could press one of them.
    // Turning that off leaves fetching and closing to a deliberate click.
    for (QPushButton *b : {m_fetch, m_print, m_export, close})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_print);
    bottom->addWidget(m_export);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1000, 620);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_fetch, &QPushButton::clicked, this, [this] { Fetch(); });
    connect(m_print, &QPushButton::clicked, this, [this] { Print(); });
    connect(m_export, &QPushButton::clicked, this, [this] { m_grid->ExportSheet(); });
    // The employee list depends on the job, so it is refilled first. That refill blocks its own
    // signals, which is why closeList is called here explicitly.
    connect(m_job, &QComboBox::currentIndexChanged, this, [this] {
        fillEmployees();
        closeList();
    });
    connect(m_employee, &QComboBox::currentIndexChanged, this, [this] { closeList(); });
    connect(m_scope, &QComboBox::currentIndexChanged, this, [this] { closeList(); });
    connect(m_onlyMoney, &QCheckBox::toggled, this, [this] { closeList(); });

    // The panel is set up before OnChange is assigned, so these initial changes do not reach
    // closeList. The two calls at the end then establish the closed state once all widgets exist.
    m_range->InitRange();
    m_range->RefDate()->setDate(context ? context->GetNow().date() : QDate::currentDate());
    m_range->Choose(DateRangePeriod::Day);
    m_range->OnChange = [this] { closeList(); };
    fillEmployees();
    closeList();
}

void Tfm_EmployeeCardAndSaleGainDetails::Execute(const CommissionSheetServices &services, QWidget *parent)
{
    Tfm_EmployeeCardAndSaleGainDetails dialog(services, parent);
    dialog.exec();
}

void Tfm_EmployeeCardAndSaleGainDetails::fillEmployees()
{
    // Clearing and adding items changes the current index, which would run closeList through the
    // employee box's handler in the middle of the refill.
    m_employee->blockSignals(true);
    m_employee->clear();
    m_employee->addItem(QStringLiteral("全部"), 0);
    // With job 0 the box holds just the "全部" entry and is disabled, so one employee can be chosen
    // only within a job. After each refill the selection is back on that first entry.
    const int job = m_job->currentData().toInt();
    if (job > 0) {
        PickList list;
        m_s.dao->GetEmployeeList(list, job);
        for (int i = 0; i < list.count(); ++i)
            m_employee->addItem(list.text(i), list.id(i));
    }
    m_employee->setEnabled(job > 0);
    m_employee->blockSignals(false);
}

// Returns a copy of the widget values, so that the worker in Fetch does not have to touch the
// widgets from its thread.
CardAndSaleGainList::Filter Tfm_EmployeeCardAndSaleGainDetails::CurrentFilter() const
{
    CardAndSaleGainList::Filter f;
    f.allTime = m_range->IsAllTime();
    f.startDate = m_range->GetStartDate();
    f.endDate = m_range->GetEndDate();
    f.jobId = m_job->currentData().toInt();
    f.employeeId = m_employee->currentData().toInt();
    f.scope = m_scope->currentData().toInt();
    f.onlyWithMoney = m_onlyMoney->isChecked();
    return f;
}

void Tfm_EmployeeCardAndSaleGainDetails::closeList()
{
    // Must be cleared before setButtons, which derives both the enabled states and the record
    // count from it.
    m_open = false;
    m_rows = {};
    m_grid->Clear();
    setButtons();
}

void Tfm_EmployeeCardAndSaleGainDetails::setButtons()
{
    // Once a list is open, fetching again first needs a filter change, because that is what closes
    // the list.
    m_fetch->setEnabled(!m_open);
    m_print->setEnabled(m_open);
    m_export->setEnabled(m_open);
    m_status->setText(StatusText());
}

QString Tfm_EmployeeCardAndSaleGainDetails::StatusText() const
{
    return QStringLiteral("记录数: %1").arg(m_open ? m_rows.size() : 0);
}

void Tfm_EmployeeCardAndSaleGainDetails::Fetch()
{
    const CardAndSaleGainList::Filter filter = CurrentFilter();
    SheetRows fetched;
    QString errorText;
    // The worker reads on a connection of its own thread.
    const int outcome = SheetWorker::Run(m_s.wait ? m_s.wait : Tfm_DisposeWaitDlg::Instance(),
                                         QStringLiteral("提取指定条件范围的提成明细"), 2,
                                         [&] { fetched = m_s.stores->FetchCardAndSaleGains(filter); },
                                         errorText);
    // On failure or interruption the method leaves before m_rows is touched, so a partly filled
    // result is discarded with the local variable.
    if (outcome == TimedWaitDialog::Failed) {
        MessageService::error(QStringLiteral("操作失败: %1").arg(errorText), MessageService::hintCaption(), this);
        return;
    }
    if (outcome != TimedWaitDialog::Succeeded) {
        MessageService::information(QStringLiteral("提取数据被人为中断"), MessageService::hintCaption(), this);
        return;
    }
    // The rows are stored and the state is set before setButtons runs, since the status text
    // counts m_rows only while m_open is true.
    m_rows = std::move(fetched);
    m_open = true;
    m_grid->Fill(m_rows, true);
    setButtons();
}

void Tfm_EmployeeCardAndSaleGainDetails::Print()
{
    m_grid->PrintSheet(QStringLiteral("员工办卡、充值提成与销售项目提成明细汇总表"));
}

} // namespace quellix
