/*
 * Builds a modal, read-only grid with one row for each commission detail, and below it a footer
 * with four money totals. A table of columns pairs each title with a function that turns a detail
 * into cell text; the row loop runs the details through that table and adds up the totals in the
 * same pass. Columns are hidden by fixed positions, so the table's order and the index constants
 * must change together. The window's width is worked out last, from the columns still visible.
 */
#include "sale/ui/Tfm_BillGainDetails.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace quellix {

namespace {

using Detail = SaleEntryLines::GainDetail;

// An empty optional gives an empty cell, so a missing amount can be told from a stored zero, which
// shows as 0.00; 12.5 shows as 12.50.
QString detailNumber(const SaleEntryLines::Money &m)
{
    return m ? QString::number(*m, 'f', 2) : QString();
}

QString detailFlag(bool on)
{
    return on ? QStringLiteral("√") : QString();
}

struct DetailColumn
{
    const char *title;
    std::function<QString(const Detail &)> text;
};

} // namespace

Tfm_BillGainDetails::Tfm_BillGainDetails(const std::vector<Detail> &details, bool showBeforeCost, bool showTotalRate,
                                         QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("服务项目(销售产品)员工提成明细"));
    const DetailColumn columns[] = {
        {"序号", [](const Detail &d) { return d.index2 > 0 ? QString::number(d.index2) : QString(); }},
        {"提成项目\n服务项目/销售产品", [](const Detail &d) { return d.itemName; }},
        {"提成项目\n单位", [](const Detail &d) { return d.unit; }},
        {"提成项目\n单价", [](const Detail &d) { return detailNumber(d.price); }},
        {"提成项目\n数量", [](const Detail &d) { return d.amount ? QString::number(*d.amount) : QString(); }},
        {"提成项目\n销售总价", [](const Detail &d) { return detailNumber(d.money); }},
        {"提成项目\n折后金额", [](const Detail &d) { return detailNumber(d.afterDiscountMoney); }},
        {"提成项目\n提成基数", [](const Detail &d) { return detailNumber(d.gainBaseMoney); }},
        {"提成项目\n总提成率 %", [](const Detail &d) { return detailNumber(d.togeterGainRate); }},
        {"提成项目\n提成系数", [](const Detail &d) { return detailNumber(d.togeterGainFactor); }},
        {"提成项目\n项目操作\n操作名称", [](const Detail &d) { return d.operateName; }},
        {"提成项目\n项目操作\n操作份额 %", [](const Detail &d) { return detailNumber(d.rate); }},
        {"提成计算成本\n成本比率\n成本率 %", [](const Detail &d) { return detailNumber(d.costRate); }},
        {"提成计算成本\n成本比率\n固定成本", [](const Detail &d) { return detailNumber(d.costValue); }},
        {"员工提成\n员工姓名", [](const Detail &d) { return d.employeeName; }},
        {"员工提成\n指定客", [](const Detail &d) { return detailFlag(d.assigner); }},
        {"员工提成\n成本前", [](const Detail &d) { return detailFlag(d.beforeCost); }},
        {"员工提成\n提成比率\n提成率 %", [](const Detail &d) { return detailNumber(d.gainRate); }},
        {"员工提成\n提成比率\n固定提成", [](const Detail &d) { return detailNumber(d.gainValue); }},
        {"员工提成\n提成金额", [](const Detail &d) { return detailNumber(d.gainMoney); }},
        // Carried by the detail rows for other views; not shown here.
        {"员工业绩|业绩率 %", [](const Detail &d) { return detailNumber(d.turnoverRate); }},
        {"员工业绩|业绩额", [](const Detail &d) { return detailNumber(d.turnoverMoney); }},
    };
    // Zero-based positions in the columns array above. Inserting an entry before one of them
    // shifts it: a new column at position 3 would move the total rate from 8 to 9, and hiding
    // column 8 would then hide the commission base instead.
    constexpr int kTurnoverRateColumn = 20;
    constexpr int kTurnoverMoneyColumn = 21;
    constexpr int kTotalRateColumn = 8;
    constexpr int kBeforeCostColumn = 16;
    const int columnCount = int(std::size(columns));

    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(int(details.size()), columnCount, this);
    m_grid->setObjectName(QStringLiteral("grdDetails"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    QStringList titles;
    // The last two titles use | as their separator, so it is turned into the line break the others
    // already hold.
    for (const DetailColumn &c : columns)
        titles << QString::fromUtf8(c.title).replace(QLatin1Char('|'), QLatin1Char('\n'));
    m_grid->setHorizontalHeaderLabels(titles);
    const QColor odd(192, 220, 192);
    const QColor even(166, 202, 240);
    double money = 0, after = 0, base = 0, gain = 0;
    for (int r = 0; r < int(details.size()); ++r) {
        const Detail &d = details[std::size_t(r)];
        for (int c = 0; c < columnCount; ++c) {
            auto *cell = new QTableWidgetItem(columns[c].text(d));
            // The parity of index, not of the row number, picks the colour: indexes 1, 1, 2 give
            // green, green, blue.
            cell->setBackground(d.index % 2 ? odd : even);
            m_grid->setItem(r, c, cell);
        }
        // Every row adds to the totals, whichever columns are hidden, and a missing value counts
        // as zero.
        money += d.money.value_or(0);
        after += d.afterDiscountMoney.value_or(0);
        base += d.gainBaseMoney.value_or(0);
        gain += d.gainMoney.value_or(0);
    }
    m_grid->setColumnHidden(kTotalRateColumn, !showTotalRate);
    m_grid->setColumnHidden(kBeforeCostColumn, !showBeforeCost);
    m_grid->setColumnHidden(kTurnoverRateColumn, true);
    m_grid->setColumnHidden(kTurnoverMoneyColumn, true);
    m_grid->resizeColumnsToContents();
    layout->addWidget(m_grid);
    m_footer = new QLabel(QStringLiteral("销售总价 %1    折后金额 %2    提成基数 %3    提成金额 %4")
                              .arg(QString::number(money, 'f', 2), QString::number(after, 'f', 2),
                                   QString::number(base, 'f', 2), QString::number(gain, 'f', 2)),
                          this);
    m_footer->setObjectName(QStringLiteral("lblFooter"));
    layout->addWidget(m_footer);

    // Each visible column adds its width plus 2 to a base of 4: columns of 50 and 70 give 4 + 52 +
    // 72 = 128, before the layout margins. The columns must already be fitted and hidden by here.
    int width = 4;
    for (int c = 0; c < columnCount; ++c)
        if (!m_grid->isColumnHidden(c))
            width += m_grid->columnWidth(c) + 2;
    resize(width + layout->contentsMargins().left() + layout->contentsMargins().right(), 420);
}

// The dialog lives on the stack, so the call blocks until it is closed.
void Tfm_BillGainDetails::Execute(const std::vector<Detail> &details, bool showBeforeCost, bool showTotalRate,
                                  QWidget *parent)
{
    Tfm_BillGainDetails view(details, showBeforeCost, showTotalRate, parent);
    view.exec();
}

} // namespace quellix
