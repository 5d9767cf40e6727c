/*
 * Shows the service charges deducted within a date range, with a footer of sums. The range panel
 * and the fetch button work against each other: FetchData() fills the grid and disables the
 * button, and a change of the range runs CloseResult(), which empties the result and enables it
 * again. What the grid shows thus belongs to the range on screen. m_rows holds the records behind
 * the grid and is closed together with it.
 */
#include "Tfm_ServiceChargeDeductHistory.h"

#include "CardTotalsGrid.h"

#include "cards/ServiceChargeRecords.h"
#include "core/gui/Tfrm_DateRangePanel.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Keeps the first ten characters, the day part of a yyyy-MM-dd text with a time behind it; an
// empty value stays empty.
QString historyDay(const QVariant &value) { return value.toString().left(10); }
QString historyMoney(double value) { return QString::number(value, 'f', 2); }

} // namespace

Tfm_ServiceChargeDeductHistory::Tfm_ServiceChargeDeductHistory(const ServiceChargeFormServices &services, QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("fmServiceChargeDeductHistory"));
    setWindowTitle(QStringLiteral("会员卡服务费扣费查询"));
    // Copied to a local so that the lambda captures the pointer and not the dialog. The business
    // date is asked for at each call, not fixed when the dialog opens.
    IServiceChargeNeighbours *neighbours = m_s.neighbours;
    m_range = new Tfrm_DateRangePanel([neighbours] { return neighbours->BusinessDate(); }, this);
    auto *rangeBox = new QGroupBox(QStringLiteral(" 设置统计日期段"), this);
    (new QVBoxLayout(rangeBox))->addWidget(m_range);
    m_fetch = new QPushButton(QStringLiteral("提取数据"), this);
    m_fetch->setObjectName(QStringLiteral("btnFetch"));
    m_fetch->setAutoDefault(false);
    m_grid = new CardTotalsGrid(this);
    m_grid->setObjectName(QStringLiteral("gridHistory"));
    // The third slot turns a cell's value into text. The money column alone fills the fourth, with
    // historyMoney taking a double directly, so 1234.5 reads "1234.50".
    m_grid->SetColumns({{QStringLiteral("vhrCardNo"), QStringLiteral("卡号"), {}, {}},
                        {QStringLiteral("vhrCardType"), QStringLiteral("卡类型"), {}, {}},
                        {QStringLiteral("vhrMemberName"), QStringLiteral("会员"), {}, {}},
                        {QStringLiteral("dtmBillDate"), QStringLiteral("营业日期"), historyDay, {}},
                        {QStringLiteral("dtmChargeDate"), QStringLiteral("基准日期"), historyDay, {}},
                        {QStringLiteral("dtmTime"), QStringLiteral("扣款时间"),
                         [](const QVariant &v) {
                             const QDateTime t = QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                             // A time that does not parse is shown unchanged, so the cell still
                             // tells what was recorded.
                             return t.isValid() ? t.toString(QStringLiteral("yy-MM-dd HH:mm")) : v.toString();
                         },
                         {}},
                        {QStringLiteral("decMoney"), QStringLiteral("金额"),
                         [](const QVariant &v) { return historyMoney(v.toDouble()); }, historyMoney}});
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    connect(m_fetch, &QPushButton::clicked, this, [this] {
        try {
            FetchData();
        } catch (const Exception &e) {
            MessageService::error(e.message(), MessageService::hintCaption(), this);
        }
    });
    auto *top = new QHBoxLayout;
    top->addWidget(rangeBox, 1);
    top->addWidget(m_fetch, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_count);
    resize(820, 480);

    m_range->InitRange();
    m_range->RefDate()->setDate(neighbours->BusinessDate());
    m_range->Choose(DateRangePeriod::Day);
    // Hooked in after the starting range is set, so the setup steps do not trigger it; the one
    // CloseResult() below brings the dialog to its empty state.
    m_range->OnChange = [this] { CloseResult(); };
    CloseResult();
}

void Tfm_ServiceChargeDeductHistory::ShowDeductHistory(const ServiceChargeFormServices &services, QWidget *parent)
{
    Tfm_ServiceChargeDeductHistory dialog(services, parent);
    dialog.exec();
}

// Also serves as the starting state: no rows, a count of 0 and the fetch button ready.
void Tfm_ServiceChargeDeductHistory::CloseResult()
{
    m_rows.close();
    m_grid->Clear();
    m_fetch->setEnabled(true);
    m_count->setText(QStringLiteral("记录数: 0"));
}

void Tfm_ServiceChargeDeductHistory::FetchData()
{
    const bool all = m_range->IsAllTime();
    // For all time both ends go as null dates, in place of the panel's start and end. If the read
    // raises, the button stays enabled, as it is disabled further down, and the fetch can be
    // repeated.
    m_s.records->Read(all ? QDate() : m_range->GetStartDate(), all ? QDate() : m_range->GetEndDate(), m_rows);
    // The footer of sums stands in red.
    m_grid->SetCellDress([this](int row, int, CellDress &cell) {
        // Data rows count from 0, so the row equal to their number is the footer: with 3 records,
        // rows 0 to 2 are data and row 3 turns red. The count is read when a cell is dressed, so
        // it fits the current fill.
        if (row == m_grid->DataRowCount())
            cell.foreground = Qt::red;
    });
    m_grid->Fill(m_rows, true);
    m_fetch->setEnabled(false);
    m_count->setText(QStringLiteral("记录数: %1").arg(m_rows.rowCount()));
}

} // namespace quellix
