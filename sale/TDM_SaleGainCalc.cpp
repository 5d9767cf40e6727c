/*
 * Turns the parallel per-person lists of a gain split into employee records, hands them to the
 * line calculators and returns their results as lists. Both entry points build the line through
 * splitLine and size their rows through splitRows, so a split is read the same way for gains and
 * for turnover. The position in the lists is what ties the values of one person together.
 */
#include "TDM_Sale.h"

#include <algorithm>

namespace quellix {

namespace {

// Mind the crossed names: the split's amount becomes payMoney and its amount2 fundMoney, while the
// line's amount takes the quantity. The factor is scaled to a percentage, so 0.25 becomes a joint
// rate of 25.
SaleLineGains::Line splitLine(const TDM_Sale::GainSplit &split)
{
    SaleLineGains::Line line;
    line.total = split.beforeDiscount;
    line.discount = split.discount;
    line.payMoney = split.amount;
    line.fundMoney = split.amount2;
    line.amount = split.quantity;
    // A split has no joint rate of its own: its factor is the share of the
    // pool, where a line's joint rate is a percentage.
    line.jointRate = split.factor * 100;
    line.coefficient = split.coefficient;
    return line;
}

// The rows are as many as the longest array: the frame gives every row in
// each, but a short one must not drop a person.
qsizetype splitRows(std::initializer_list<qsizetype> sizes)
{
    // std::max on an empty list is undefined, hence the check.
    return sizes.size() == 0 ? 0 : std::max(sizes);
}

} // namespace

// Returns the money in the order the calculator gives it. If bases is not null it receives the
// matching base at each position.
QList<double> TDM_Sale::CalcGainMoney(const GainSplit &split, const QList<double> &operateRates,
                                      const QList<double> &gainRates, const QList<double> &gainValues,
                                      const QList<double> &costRates, const QList<double> &costValues,
                                      const QList<double> &turnoverMoney, const QList<bool> &beforeCostGain,
                                      QList<double> *bases)
{
    const qsizetype rows = splitRows({operateRates.size(), gainRates.size(), gainValues.size(), costRates.size(),
                                      costValues.size(), turnoverMoney.size(), beforeCostGain.size()});
    std::vector<SaleLineGains::Employee> employees(static_cast<std::size_t>(rows));
    for (qsizetype i = 0; i < rows; ++i) {
        SaleLineGains::Employee &e = employees[std::size_t(i)];
        // QList::value gives 0 or false past the end of a list. With three operate rates and two
        // gain rates there are three rows, and the third has a gain rate of 0.
        e.operateRate = operateRates.value(i);
        e.gainRate = gainRates.value(i);
        e.gainValue = gainValues.value(i);
        e.costRate = costRates.value(i);
        e.costValue = costValues.value(i);
        e.turnoverMoney = turnoverMoney.value(i);
        e.beforeCost = beforeCostGain.value(i);
    }
    const std::vector<SaleLineGains::Gain> gains = CalcLineGains(split.modeId, splitLine(split), employees);
    QList<double> money;
    // Cleared first, so a list the caller uses again does not keep the bases of an earlier split.
    if (bases)
        bases->clear();
    for (const SaleLineGains::Gain &g : gains) {
        money.append(g.money);
        if (bases)
            bases->append(g.base);
    }
    return money;
}

// Works like CalcGainMoney on the cost and turnover lists: short lists are filled up with 0, and
// the shares are copied into a QList for the caller.
QList<double> TDM_Sale::CalcTurnoverMoney(const GainSplit &split, const QList<double> &costRates,
                                          const QList<double> &costValues, const QList<double> &turnoverRates,
                                          const QList<double> &turnoverValues)
{
    const qsizetype rows = splitRows({costRates.size(), costValues.size(), turnoverRates.size(), turnoverValues.size()});
    std::vector<SaleLineGains::TurnoverEmployee> employees(static_cast<std::size_t>(rows));
    for (qsizetype i = 0; i < rows; ++i) {
        SaleLineGains::TurnoverEmployee &e = employees[std::size_t(i)];
        e.costRate = costRates.value(i);
        e.costValue = costValues.value(i);
        e.turnoverRate = turnoverRates.value(i);
        e.turnoverValue = turnoverValues.value(i);
    }
    const std::vector<double> shares = CalcTurnoverShares(split.modeId, splitLine(split), employees);
    return QList<double>(shares.begin(), shares.end());
}

} // namespace quellix
