/*
 * Shows card operations and the commission recorded for them on two pages, both read with one
 * filter and dropped together when a filter changes. Commission rows can be marked valid or
 * invalid in the grid, and the commission of the selected operation can be changed through the
 * OpenModify hook. Both paths end in queueDay, which asks for the turnover figures of the affected
 * day to be recalculated. Grid rows are translated with SourceRow before the held rows are read,
 * and the tab position tells the code which of the two lists is meant.
 */
#include "Tfm_EmployeeCardOperateGainDetails.h"
#include "core/sys/IRunContext.h"

#include "core/widgets/SheetGrid.h"

#include "commission/CommissionStores.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/TDateTime.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The day figures a commission change makes stale: the employees' overall
// and per-item turnover.
constexpr int kEmployeeTurnoverTask = 1;
constexpr int kEmployeeItemTurnoverTask = 12;

// A commission row takes its time from the operation's business day, which
// is kept without a time of day (or with milliseconds): each reads.
QDateTime momentOf(const QVariant &v)
{
    // The exact type is tested first, so a value that already has a time of day keeps it.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // A bare date becomes the start of that day, so 2024-03-05 normally reads as 00:00 in the
    // grids.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return DbDate::fromText(v.toString());
}

QString shortTime(const QVariant &v) { return momentOf(v).toString(QStringLiteral("yy-MM-dd HH:mm")); }

QString longTime(const QVariant &v) { return momentOf(v).toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

QString kindOf(const QVariant &v)
{
    return v.toInt() == 1 ? QStringLiteral("1.办卡提成") : v.toInt() == 2 ? QStringLiteral("2.充值提成") : QString();
}

// Uses the same codes as kindOf but words them as operations, so 2 is a deposit here and a top-up
// commission there.
QString operationKind(const QVariant &v)
{
    return v.toInt() == 1 ? QStringLiteral("办卡") : v.toInt() == 2 ? QStringLiteral("存款") : QString();
}

// A null converts to 0 and so counts as invalid, just like a stored 0.
bool validRow(const SheetRows &r, std::size_t i) { return r.value(i, QStringLiteral("bitValid")).toInt() != 0; }

// A card-issue or deposit cell: the row's value when the row is of that kind.
std::function<QVariant(const SheetRows &, std::size_t)> kindCell(int kind, const char *field, bool onlyWithRate)
{
    // The name is turned into a QString once and captured by value, so the returned function does
    // not depend on the pointer passed in.
    const QString name = QString::fromLatin1(field);
    return [kind, name, onlyWithRate](const SheetRows &r, std::size_t i) -> QVariant {
        // Issue and deposit columns sit side by side for every row. Returning an empty value for
        // the other kind keeps a row's figures in its own group.
        if (r.value(i, QStringLiteral("intGainType")).toInt() != kind)
            return {};
        // The base amount belongs to a percentage commission. A row of 500 with a null rate
        // therefore leaves the base cell blank, while the same row with a rate of 5 shows 500.
        if (onlyWithRate && r.value(i, QStringLiteral("decGainRate")).isNull())
            return {};
        return r.value(i, name);
    };
}

} // namespace

Tfm_EmployeeCardOperateGainDetails::Tfm_EmployeeCardOperateGainDetails(const CommissionSheetServices &services,
                                                                       bool mayModify, QWidget *parent)
    : QDialog(parent), m_s(services), m_mayModify(mayModify)
{
    setObjectName(QStringLiteral("fmEmployeeCardOperateGainDetails"));
    setWindowTitle(QStringLiteral("员工办卡、充值提成明细表"));
    // Default for the hook, set first so that a caller can replace it once the dialog is
    // constructed. ModifyGain reads a true result as "something was saved".
    OpenModify = [this](const Tfm_ModifyCardOperateGainSetting::Operation &op) {
        return Tfm_ModifyCardOperateGainSetting::Execute(m_s, op, this);
    };
    IRunContext *const context = m_s.context;
    m_range = new Tfrm_DateRangePanel([context] { return context ? context->GetNow().date() : QDate::currentDate(); }, this);
    m_kind = new QComboBox(this);
    m_kind->addItem(QStringLiteral("0.全部"), 0);
    PickList kinds;
    m_s.dao->GetCardGainKindList(kinds);
    for (int i = 0; i < kinds.count(); ++i)
        m_kind->addItem(kinds.text(i), kinds.id(i));
    m_employee = new QComboBox(this);
    m_employee->addItem(QStringLiteral("0000.全部"), 0);
    PickList employees;
    // There is no job box in this dialog, so 0 is passed where a job id would go.
    m_s.dao->GetEmployeeList(employees, 0);
    for (int i = 0; i < employees.count(); ++i)
        m_employee->addItem(employees.text(i), employees.id(i));
    m_validity = new QComboBox(this);
    // These entries carry no item data: CurrentFilter passes the index itself, 0 for all, 1 for
    // valid and 2 for invalid. Reordering the texts would change the meaning of the filter.
    m_validity->addItems({QStringLiteral("0.全部"), QStringLiteral("1.有效提成"), QStringLiteral("2.无效提成")});
    m_onlyGain = new QCheckBox(QStringLiteral("仅显示有提成的记录"), this);
    m_onlyGain->setChecked(true);
    m_fetch = new QPushButton(QStringLiteral("提取数据"), this);
    m_fetch->setObjectName(QStringLiteral("Btn_Fetch"));
    m_modify = new QPushButton(QStringLiteral("修改提成"), this);
    m_modify->setObjectName(QStringLiteral("Btn_Modify"));

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("提成类别"), this), 0, 0);
    filters->addWidget(m_kind, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("员    工"), this), 1, 0);
    filters->addWidget(m_employee, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("提成状态"), this), 2, 0);
    filters->addWidget(m_validity, 2, 1);
    filters->addWidget(m_onlyGain, 3, 0, 1, 2);
    auto *top = new QHBoxLayout;
    top->addWidget(m_range, 2);
    top->addLayout(filters, 1);

    using C = SheetGrid::Column;
    m_gainGrid = new SheetGrid(this);
    m_gainGrid->setObjectName(QStringLiteral("Grid_Gains"));
    // Turnover is shown for valid rows only. A null turnover falls back to the amount, so a valid
    // row with amount 800 and no turnover shows 800, whereas a stored turnover of 0 stays 0.
    const auto turnover = [](const SheetRows &r, std::size_t i) -> QVariant {
        if (!validRow(r, i))
            return {};
        const QVariant t = r.value(i, QStringLiteral("decTurnoverMoney"));
        return t.isNull() ? r.value(i, QStringLiteral("decAmount")) : t;
    };
    // Names starting with an underscore are not record fields; their values come from the function
    // given with the column. A row of kind 2 with amount 1000 and rate 3 fills the deposit base
    // with 1000 and the deposit rate with 3, and leaves the three issue columns empty.
    m_gainGrid->SetColumns(
        {C{QStringLiteral("dtmTime"), QStringLiteral("发生时间"), shortTime, {}},
         C{QStringLiteral("intGainType"), QStringLiteral("提成类别"), kindOf, {}},
         C{QStringLiteral("vhrCardTypeName"), QStringLiteral("会员卡|卡类型"), {}, {}},
         C{QStringLiteral("vhrCardNo"), QStringLiteral("会员卡|卡号"), {}, {}},
         C{QStringLiteral("vhrEmployeeName"), QStringLiteral("提成员工"), {}, {}},
         C{QStringLiteral("_OpenValue"), QStringLiteral("卡操作提成|办卡提成|固定提成"), SheetGrid::Money, {}, false,
           kindCell(1, "decGainValue", false)},
         C{QStringLiteral("_OpenBase"), QStringLiteral("卡操作提成|办卡提成|按比例提|基数"), SheetGrid::Money, {}, false,
           kindCell(1, "decAmount", true)},
         C{QStringLiteral("_OpenRate"), QStringLiteral("卡操作提成|办卡提成|按比例提|%"), SheetGrid::Money, {}, false,
           kindCell(1, "decGainRate", false)},
         C{QStringLiteral("_FundValue"), QStringLiteral("卡操作提成|充值提成|固定提成"), SheetGrid::Money, {}, false,
           kindCell(2, "decGainValue", false)},
         C{QStringLiteral("_FundBase"), QStringLiteral("卡操作提成|充值提成|按比例提|充值额"), SheetGrid::Money,
           SheetGrid::MoneySum, false, kindCell(2, "decAmount", true)},
         C{QStringLiteral("_FundRate"), QStringLiteral("卡操作提成|充值提成|按比例提|%"), SheetGrid::Money, {}, false,
           kindCell(2, "decGainRate", false)},
         C{QStringLiteral("decGainMoney"), QStringLiteral("卡操作提成|提成总额"), SheetGrid::Money, SheetGrid::MoneySum},
         C{QStringLiteral("_Turnover"), QStringLiteral("员工业绩额"), SheetGrid::Money, SheetGrid::MoneySum, false,
           turnover},
         C{QStringLiteral("bitValid"), QStringLiteral("提成有效"), [](const QVariant &) { return QString(); }, {}, false,
           [](const SheetRows &r, std::size_t i) -> QVariant { return validRow(r, i); }, true}},
        QStringLiteral("总计"));
    m_operationGrid = new SheetGrid(this);
    m_operationGrid->setObjectName(QStringLiteral("Grid_Operations"));
    m_operationGrid->SetColumns({C{QStringLiteral("dtmTime"), QStringLiteral("操作时间"), longTime, {}},
                                 C{QStringLiteral("intType"), QStringLiteral("操作种类"), operationKind, {}},
                                 C{QStringLiteral("vhrCardNo"), QStringLiteral("卡号"), {}, {}},
                                 C{QStringLiteral("vhrCardType"), QStringLiteral("卡类型"), {}, {}},
                                 C{QStringLiteral("decMoney"), QStringLiteral("金额"), SheetGrid::Money, {}}});
    m_pages = new QTabWidget(this);
    // The order of the tabs matters: setButtons and ModifyGain take index 1 for the commission
    // page and anything else for the operations page.
    m_pages->addTab(m_operationGrid, QStringLiteral("1.会员卡操作"));
    m_pages->addTab(m_gainGrid, QStringLiteral("2.会员卡员工提成明细"));
    // Done before currentChanged is connected, because setButtons would otherwise run while the
    // status label does not exist yet.
    m_pages->setCurrentIndex(1);

    m_status = new QLabel(this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Keeps Enter in a filter field from pressing a button, as auto-default buttons in a dialog
    // would allow.
    for (QPushButton *b : {m_fetch, m_modify, close})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_fetch);
    bottom->addWidget(m_modify);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);
    resize(1000, 620);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_fetch, &QPushButton::clicked, this, [this] { Fetch(); });
    connect(m_modify, &QPushButton::clicked, this, [this] { ModifyGain(); });
    // The two pages can hold different numbers of rows, so whether there is anything to modify has
    // to be decided again on each switch.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { setButtons(); });
    for (QComboBox *box : {m_kind, m_employee, m_validity})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { closeLists(); });
    connect(m_onlyGain, &QCheckBox::toggled, this, [this] { closeLists(); });
    if (m_mayModify)
        m_gainGrid->SetCheckToggled([this](int row, int, bool checked) {
            // showGains raises this flag while it fills the grid. Without the test, a toggle
            // reported during filling would be taken for the operator's and written to the store.
            if (m_filling)
                return;
            // The error is caught here because an exception must not travel out of a handler into
            // the Qt event loop.
            try {
                SetRowValid(row, checked);
            } catch (const Exception &e) {
                MessageService::error(e.message(), MessageService::hintCaption(), this);
            }
        });
    else
        // A tick the operator may not change stands on the buttons' colour.
        m_gainGrid->SetCellDress([this, valid = m_gainGrid->ColumnOf(QStringLiteral("bitValid"))](int row, int column,
                                                                                                  CellDress &cell) {
            // The row test leaves out whatever lies below the data rows, such as the total.
            if (column == valid && row < m_gainGrid->DataRowCount())
                cell.background = palette().button().color();
        });

    // The range starts on all dates, and OnChange is assigned only afterwards, so this setup does
    // not trigger closeLists.
    m_range->InitRange();
    m_range->Choose(DateRangePeriod::All);
    m_range->OnChange = [this] { closeLists(); };
    closeLists();
}

void Tfm_EmployeeCardOperateGainDetails::Execute(const CommissionSheetServices &services, bool mayModify,
                                                 QWidget *parent)
{
    Tfm_EmployeeCardOperateGainDetails dialog(services, mayModify, parent);
    dialog.exec();
}

CardOperateGainRecords::Filter Tfm_EmployeeCardOperateGainDetails::CurrentFilter() const
{
    CardOperateGainRecords::Filter f;
    f.allTime = m_range->IsAllTime();
    f.startDate = m_range->GetStartDate();
    f.endDate = m_range->GetEndDate();
    f.gainKind = m_kind->currentData().toInt();
    f.employeeId = m_employee->currentData().toInt();
    f.validity = m_validity->currentIndex();
    f.onlyWithGain = m_onlyGain->isChecked();
    return f;
}

// Both lists go together because both were read with the same filter; keeping one would show the
// pages for different conditions.
void Tfm_EmployeeCardOperateGainDetails::closeLists()
{
    m_open = false;
    m_gains = {};
    m_operations = {};
    m_gainGrid->Clear();
    m_operationGrid->Clear();
    setButtons();
}

QString Tfm_EmployeeCardOperateGainDetails::StatusText() const
{
    // The counts stay blank while closed, which sets "not fetched" apart from a fetch that found 0
    // records.
    if (!m_open)
        return QStringLiteral("操作记录数：    提成记录数：");
    return QStringLiteral("操作记录数：%1    提成记录数：%2").arg(m_operations.size()).arg(m_gains.size());
}

void Tfm_EmployeeCardOperateGainDetails::setButtons()
{
    m_fetch->setEnabled(!m_open);
    const bool gainsPage = m_pages->currentIndex() == 1;
    // Depends on the rows of the visible page but not on the permission: an operator without it
    // can press the button and is told so by ModifyGain.
    m_modify->setEnabled(m_open && (gainsPage ? m_gains.size() : m_operations.size()) > 0);
    m_status->setText(StatusText());
}

void Tfm_EmployeeCardOperateGainDetails::showGains()
{
    m_filling = true;
    m_gainGrid->Fill(m_gains, true);
    m_filling = false;
}

// Reads on the calling thread, without a wait dialog. One filter value serves both reads, so the
// two pages describe the same conditions.
void Tfm_EmployeeCardOperateGainDetails::Fetch()
{
    try {
        CardOperateGainRecords records = m_s.stores->GainRecords();
        const CardOperateGainRecords::Filter f = CurrentFilter();
        m_gains = records.FetchGains(f);
        m_operations = records.FetchOperations(f);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return;
    }
    m_open = true;
    showGains();
    m_operationGrid->Fill(m_operations, false);
    setButtons();
}

// Does nothing without a day or without a review service. Otherwise both turnover tasks are queued
// for that day, because a commission change affects both figures.
void Tfm_EmployeeCardOperateGainDetails::queueDay(const std::optional<QDate> &day)
{
    if (!day || !m_s.review)
        return;
    m_s.review->QueueDayRecalc(kEmployeeTurnoverTask, *day);
    m_s.review->QueueDayRecalc(kEmployeeItemTurnoverTask, *day);
}

void Tfm_EmployeeCardOperateGainDetails::SetRowValid(int row, bool valid)
{
    if (!m_mayModify || row < 0 || row >= m_gainGrid->DataRowCount())
        return;
    // The grid row is a display position. Both the id and the later update must use the source
    // index, or another record could be changed.
    const std::size_t source = m_gainGrid->SourceRow(row);
    const int id = m_gains.value(source, QStringLiteral("intID")).toInt();
    // The store is written before the held copy. If SetValid throws, m_gains keeps its old value
    // and no recalculation is queued.
    queueDay(m_s.stores->GainRecords().SetValid(id, valid));
    // Only the held copy is updated, without a new fetch. A row cleared while the filter shows
    // valid rows therefore stays in the list until the next fetch.
    m_gains.rows.set(source, m_gains.fieldIndex(QStringLiteral("bitValid")), valid ? 1 : 0);
    // The turnover cell depends on validity, so the whole grid is filled again instead of just the
    // tick.
    showGains();
}

void Tfm_EmployeeCardOperateGainDetails::ModifyGain()
{
    if (!m_mayModify) {
        MessageService::information(QStringLiteral("当前操作者没有修改员工提成的权限"), MessageService::hintCaption(),
                                    this);
        return;
    }
    Tfm_ModifyCardOperateGainSetting::Operation op;
    const bool gainsPage = m_pages->currentIndex() == 1;
    SheetGrid *grid = gainsPage ? m_gainGrid : m_operationGrid;
    // With no current row the first one is taken. The next test then ends the call for an empty
    // grid or a position below the data rows.
    const int row = grid->currentRow() >= 0 ? grid->currentRow() : 0;
    if (row >= grid->DataRowCount())
        return;
    const std::size_t i = grid->SourceRow(row);
    const auto time = momentOf;
    if (gainsPage) {
        // The correction works on the card operation, so a commission row hands over the
        // operation's id from intCORID. Its own intID identifies only the commission row.
        op.id = m_gains.value(i, QStringLiteral("intCORID")).toInt();
        op.cardNo = m_gains.value(i, QStringLiteral("vhrCardNo")).toString();
        op.time = time(m_gains.value(i, QStringLiteral("dtmTime")));
        op.gainKind = m_gains.value(i, QStringLiteral("intGainType")).toInt();
        op.cardId = m_gains.value(i, QStringLiteral("intCardID")).toInt();
        op.cardTypeName = m_gains.value(i, QStringLiteral("vhrCardTypeName")).toString();
        op.baseMoney = m_gains.value(i, QStringLiteral("decAmount")).toDouble();
    } else {
        // On this page the row is the operation itself, so intID is already the id wanted, and
        // intType supplies the kind.
        op.id = m_operations.value(i, QStringLiteral("intID")).toInt();
        op.cardNo = m_operations.value(i, QStringLiteral("vhrCardNo")).toString();
        op.time = time(m_operations.value(i, QStringLiteral("dtmTime")));
        op.gainKind = m_operations.value(i, QStringLiteral("intType")).toInt();
        op.cardId = m_operations.value(i, QStringLiteral("intCardID")).toInt();
        op.cardTypeName = m_operations.value(i, QStringLiteral("vhrCardType")).toString();
        op.baseMoney = m_operations.value(i, QStringLiteral("decMoney")).toDouble();
    }
    // Remembered before the window opens, because Fetch replaces both lists and the source index
    // may then point at a different row.
    const int rowId = (gainsPage ? m_gains : m_operations).value(i, QStringLiteral("intID")).toInt();
    bool saved = false;
    try {
        // An unset hook counts as "not saved", so the method ends without refetching or queueing.
        saved = OpenModify && OpenModify(op);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return;
    }
    if (!saved)
        return;
    m_open = false;
    Fetch();
    // Back on the same record.
    const SheetRows &rows = gainsPage ? m_gains : m_operations;
    // The row is looked up by id since its position may have changed. If no row carries the id any
    // more, this loop selects nothing.
    for (int r = 0; r < grid->DataRowCount(); ++r)
        if (rows.value(grid->SourceRow(r), QStringLiteral("intID")).toInt() == rowId)
            grid->selectRow(r);
    // Asked for by operation id, so the day is found even when the filter no longer lists the
    // record.
    queueDay(m_s.stores->GainRecords().OperationDay(op.id));
}

} // namespace quellix
