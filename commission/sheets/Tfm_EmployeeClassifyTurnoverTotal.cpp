/*
 * Totals employee turnover for a period and job in a modal sheet whose columns depend on three
 * switches: card use, designation and customer sex. The switches drive both the column layout and
 * the folding of fetched rows, so changing one rebuilds the columns and drops the result. They are
 * also stored as a run parameter and restored when the dialog next opens. Fetching and rebuilding
 * the underlying figures both run on a worker, and the buttons offer them only while no result is
 * open.
 */
#include "Tfm_EmployeeClassifyTurnoverTotal.h"

#include "SheetWorker.h"

#include "commission/CommissionStores.h"
#include "commission/IEmployeeTurnoverRebuild.h"
#include "core/gui/MessageService.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "core/sys/IRunContext.h"
#include "core/widgets/SheetGrid.h"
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

// Key under which the three switches are kept. The constructor reads it and the toggle handler
// writes it, so both must use the same name.
const QString kParam = QStringLiteral("ECTurnoverTotal_Param");
const QString kTitle = QStringLiteral("员工综合业绩汇总表");

// The field name alone decides between count and money formatting, with case taken into account. A
// count field whose name lacks "Count" would be shown and summed as money.
bool isCount(const QString &field) { return field.contains(QStringLiteral("Count")); }

} // namespace

Tfm_EmployeeClassifyTurnoverTotal::Tfm_EmployeeClassifyTurnoverTotal(const CommissionSheetServices &services,
                                                                     QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("fmEmployeeClassifyTurnoverTotal"));
    setWindowTitle(kTitle);
    IRunContext *const context = m_s.context;
    m_range = new Tfrm_DateRangePanel([context] { return context ? context->GetNow().date() : QDate::currentDate(); }, this);
    m_job = new QComboBox(this);
    m_job->setObjectName(QStringLiteral("ComboBox_Job"));
    m_job->addItem(QStringLiteral("全部"), 0);
    PickList jobs;
    m_s.dao->GetJobList(jobs);
    for (int i = 0; i < jobs.count(); ++i)
        m_job->addItem(jobs.text(i), jobs.id(i));
    m_card = new QCheckBox(QStringLiteral("是否区分划卡与非划卡"), this);
    m_designated = new QCheckBox(QStringLiteral("是否区分指定与非指定"), this);
    m_sex = new QCheckBox(QStringLiteral("是否区分男客与女客"), this);
    // All three switches start off when there is no context or nothing has been stored.
    const EmployeeTurnoverTotals::Switches stored = EmployeeTurnoverTotals::ParseSwitches(
        m_s.context ? m_s.context->GetRunParam(kParam, QStringLiteral("0;0;0")) : QStringLiteral("0;0;0"));
    // Restored before toggled is connected. The handler would otherwise call applyColumns, which
    // uses the grid, and the grid is not created until later.
    m_card->setChecked(stored.card);
    m_designated->setChecked(stored.designated);
    m_sex->setChecked(stored.sex);
    m_fetch = new QPushButton(QStringLiteral("提取统计结果"), this);
    m_rebuild = new QPushButton(QStringLiteral("重新计算时段数据"), this);
    m_print = new QPushButton(QStringLiteral("打印报表"), this);
    m_export = new QPushButton(QStringLiteral("导出报表"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    for (QPushButton *b : {m_fetch, m_rebuild, m_print, m_export, close}) {
        b->setAutoDefault(false);
        // The hint width becomes the minimum, so a narrow window cannot squeeze the captions.
        b->setMinimumWidth(b->sizeHint().width());
    }

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("员工工种"), this), 0, 0);
    filters->addWidget(m_job, 0, 1);
    filters->addWidget(m_card, 1, 0, 1, 2);
    filters->addWidget(m_designated, 2, 0, 1, 2);
    filters->addWidget(m_sex, 3, 0, 1, 2);
    filters->setColumnStretch(1, 1);
    auto *actions = new QVBoxLayout;
    actions->addWidget(m_fetch);
    actions->addWidget(m_rebuild);
    actions->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_range, 2);
    top->addLayout(filters, 1);
    top->addLayout(actions);

    m_grid = new SheetGrid(this);
    // The employee's code and name stay in view while the figures scroll.
    m_grid->SetFrozenColumns(2);
    m_grid->setObjectName(QStringLiteral("DBGridEh_Result"));
    m_status = new QLabel(this);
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
    connect(m_rebuild, &QPushButton::clicked, this, [this] { Rebuild(); });
    connect(m_print, &QPushButton::clicked, this, [this] { Print(); });
    connect(m_export, &QPushButton::clicked, this, [this] { m_grid->ExportSheet(); });
    connect(m_job, &QComboBox::currentIndexChanged, this, [this] { closeResult(); });
    for (QCheckBox *box : {m_card, m_designated, m_sex})
        connect(box, &QCheckBox::toggled, this, [this] {
            // The columns are rebuilt first and the rows dropped next: they were folded for the
            // previous switches and would not fit the new columns. The new setting is then stored
            // at once, not when the dialog closes.
            applyColumns();
            closeResult();
            if (m_s.context)
                m_s.context->SetRunParam(kParam, EmployeeTurnoverTotals::SwitchesParam(switches()));
        });

    m_range->InitRange();
    m_range->RefDate()->setDate(context ? context->GetNow().date() : QDate::currentDate());
    m_range->Choose(DateRangePeriod::Day);
    m_range->OnChange = [this] { closeResult(); };
    // The grid needs its columns before its first use, and closeResult then sets the buttons and
    // the status text.
    applyColumns();
    closeResult();
}

void Tfm_EmployeeClassifyTurnoverTotal::Execute(const CommissionSheetServices &services, QWidget *parent)
{
    Tfm_EmployeeClassifyTurnoverTotal dialog(services, parent);
    dialog.exec();
}

EmployeeTurnoverTotals::Switches Tfm_EmployeeClassifyTurnoverTotal::switches() const
{
    // The values are matched by position, so the order card, designated, sex has to follow the
    // member order of Switches.
    return EmployeeTurnoverTotals::Switches{m_card->isChecked(), m_designated->isChecked(), m_sex->isChecked()};
}

void Tfm_EmployeeClassifyTurnoverTotal::applyColumns()
{
    using C = SheetGrid::Column;
    const EmployeeTurnoverTotals::Switches s = switches();
    QList<C> columns{C{QStringLiteral("vhrCode"), QStringLiteral("员工|编号"), {}, {}},
                     C{QStringLiteral("vhrName"), QStringLiteral("员工|姓名"), {}, {}}};
    // Each sales field is mapped to its twin, and the twin supplies the field name, the title and
    // the visibility under the current switches. Fetch folds the rows with the same switches,
    // which is what makes the data match these columns.
    for (const QString &c : EmployeeTurnoverTotals::SalesColumns()) {
        const QString twin = EmployeeTurnoverTotals::TwinOf(c);
        C column{twin, EmployeeTurnoverTotals::TwinTitle(twin, s), isCount(twin) ? SheetGrid::Count : SheetGrid::Money,
                 isCount(twin) ? SheetGrid::CountSum : SheetGrid::MoneySum};
        // Unused columns are hidden, not left out, so the column positions are the same for every
        // combination of switches.
        column.hidden = !EmployeeTurnoverTotals::TwinShown(twin, s);
        columns << column;
    }
    // Titles are paired with CardColumns by index. A field added, removed or moved there needs the
    // same change here, and more than five fields would read past the end of this list.
    const QStringList cardTitles{QStringLiteral("会员卡业绩|办卡数"), QStringLiteral("会员卡业绩|存款单数"),
                                 QStringLiteral("会员卡业绩|办卡充值"), QStringLiteral("会员卡业绩|续卡充值"),
                                 QStringLiteral("会员卡业绩|提成额")};
    const QStringList card = EmployeeTurnoverTotals::CardColumns();
    for (int i = 0; i < card.size(); ++i)
        columns << C{card.at(i), cardTitles.at(i), isCount(card.at(i)) ? SheetGrid::Count : SheetGrid::Money,
                     isCount(card.at(i)) ? SheetGrid::CountSum : SheetGrid::MoneySum};
    m_grid->SetColumns(columns, QStringLiteral("合计"), 0);
}

void Tfm_EmployeeClassifyTurnoverTotal::closeResult()
{
    // Cleared before setButtons, which reads it for the buttons and, through StatusText, for the
    // count.
    m_open = false;
    m_rows = {};
    m_grid->Clear();
    setButtons();
}

void Tfm_EmployeeClassifyTurnoverTotal::setButtons()
{
    m_fetch->setEnabled(!m_open);
    // Rebuilding is offered only while closed, so a rebuild started from the button does not leave
    // earlier figures standing in the grid.
    m_rebuild->setEnabled(!m_open);
    m_print->setEnabled(m_open);
    m_export->setEnabled(m_open);
    m_status->setText(StatusText());
}

QString Tfm_EmployeeClassifyTurnoverTotal::StatusText() const
{
    return QStringLiteral("记录数：%1").arg(m_open ? m_rows.size() : 0);
}

void Tfm_EmployeeClassifyTurnoverTotal::Fetch()
{
    EmployeeTurnoverTotals::Period period;
    // Period and job are read from the widgets before the worker starts, so its function needs
    // only these plain values.
    period.allTime = m_range->IsAllTime();
    period.startDate = m_range->GetStartDate();
    period.endDate = m_range->GetEndDate();
    const int job = m_job->currentData().toInt();
    SheetRows fetched;
    QString errorText;
    // The worker reads on a connection of its own thread.
    const int outcome = SheetWorker::Run(m_s.wait ? m_s.wait : Tfm_DisposeWaitDlg::Instance(),
                                         QStringLiteral("提取员工综合业绩数据"), 2,
                                         [&] { fetched = m_s.stores->FetchCombinedTurnover(period, job); }, errorText);
    if (outcome == TimedWaitDialog::Failed) {
        MessageService::error(errorText, MessageService::hintCaption(), this);
        return;
    }
    // An interrupted fetch ends without a message, and the state stays as it was before the call.
    if (outcome != TimedWaitDialog::Succeeded)
        return;
    // Folds the rows in place, after the worker has ended and before the grid sees them. Filling
    // first would show figures not yet combined for the visible columns.
    EmployeeTurnoverTotals::Fold(fetched, switches());
    m_rows = std::move(fetched);
    m_open = true;
    m_grid->Fill(m_rows, true);
    setButtons();
}

void Tfm_EmployeeClassifyTurnoverTotal::Rebuild()
{
    // A rebuild needs a definite first and last day, which the all-time choice does not give.
    if (m_range->IsAllTime()) {
        MessageService::error(QStringLiteral("不能计算全部时间范围的数据，请指定一个具体日期段"),
                              MessageService::hintCaption(), this);
        return;
    }
    if (MessageService::question(QStringLiteral("确定重新计算指定日期段内的员工综合业绩数据 ?"),
                                 MessageService::hintCaption(), MessageService::Buttons::YesNo, this) !=
        MessageService::Answer::Yes)
        return;
    const QDateTime start(m_range->GetStartDate(), QTime(0, 0));
    // The end is midnight after the last day, so that day is covered in full: 2024-03-01 to
    // 2024-03-05 gives 03-01 00:00 to 03-06 00:00.
    const QDateTime end(m_range->GetEndDate().addDays(1), QTime(0, 0));
    IEmployeeTurnoverRebuild *rebuild = m_s.turnoverRebuild;
    QString errorText;
    // The rebuild runs on its own thread and connection; the call returns
    // only after it has ended, so no fetch starts beside it.
    const int outcome = SheetWorker::Run(m_s.wait ? m_s.wait : Tfm_DisposeWaitDlg::Instance(),
                                         QStringLiteral("正在计算指定日期段内所有员工的综合业绩"), 3,
                                         [&] {
                                             if (rebuild)
                                                 rebuild->RebuildEmployeeTurnoverTotal(start, end);
                                         },
                                         errorText);
    // The three outcomes each get their own message. None of them loads the sheet, so the rebuilt
    // figures appear only after a separate fetch.
    if (outcome == TimedWaitDialog::Failed)
        MessageService::error(errorText, MessageService::hintCaption(), this);
    else if (outcome == TimedWaitDialog::Succeeded)
        MessageService::information(QStringLiteral("综合业绩计算完成"), MessageService::hintCaption(), this);
    else
        MessageService::information(QStringLiteral("操作已被人工终止"), MessageService::hintCaption(), this);
}

void Tfm_EmployeeClassifyTurnoverTotal::Print()
{
    // Range and job are read at print time. They still describe the printed rows, because changing
    // either one closes the result and disables the print button.
    m_grid->PrintSheet(kTitle, {QStringLiteral("统计时段：") + m_range->GetRangeCaption(),
                                QStringLiteral("统计工种：") + m_job->currentText()});
}

} // namespace quellix
