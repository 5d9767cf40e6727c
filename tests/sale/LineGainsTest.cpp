// The commission and performance arithmetic of a bill line, case by case
// over every kind, base and flag it knows.
#include "commission/SaleLineGains.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quellix;

namespace {

using P = SaleLineGains::Params;
using L = SaleLineGains::Line;
using E = SaleLineGains::Employee;

// One line to calculate with the results expected. money and base hold one entry per employee, in
// the order of employees; both need the same length, because both are read with the same index.
struct GainCase
{
    std::string name;
    P params;
    L line;
    std::vector<E> employees;
    std::vector<double> money;
    std::vector<double> base;
};

// Kind 1: each employee is worked out on their own. factorMode 1 scales the commission by the
// coefficient; 2 scales the base before cost, so 100 at 0.5 less a cost of 20 leaves 30, and 10
// percent of it is 3.
P perEmployee(int factorMode = 1, int gainBase = 1, int costBase = 1)
{
    P p;
    p.kind = 1;
    p.factorMode = factorMode;
    // 1 takes the total after discount, 2 before it, 3 the account money, 4 the funded money and 5
    // the employee's own turnover. costBase knows 1 and 2 in the same sense.
    p.gainBase = gainBase;
    p.costBase = costBase;
    return p;
}

// Kind 2: the employees share one sum. Here the coefficient scales the shared base itself, so 200
// at 0.5 is split as 60 and 40 on a base of 100.
P pool(int gainBase = 1, int costBase = 1)
{
    P p;
    p.kind = 2;
    p.factorMode = 1;
    p.gainBase = gainBase;
    p.costBase = costBase;
    return p;
}

// Takes the parameters by value and returns the changed copy, so a case can switch on one flag by
// name without touching what it was built from.
P with(P p, bool P::*flag)
{
    p.*flag = true;
    return p;
}

// total is the sum before discount and discount is an amount, not a rate: line(100, 20) has a base
// of 80 after discount. joint is a percentage that cuts the pool, so 50 pays out half.
L line(double total, double discount = 0, double amount = 1, double coefficient = 1, double joint = 100)
{
    L l;
    l.total = total;
    l.discount = discount;
    l.amount = amount;
    l.coefficient = coefficient;
    l.jointRate = joint;
    return l;
}

L paid(L l, double pay, double fund)
{
    l.payMoney = pay;
    l.fundMoney = fund;
    return l;
}

// Rates are percentages: rate(10, 20) on 100 takes off a cost of 20 and pays 10 percent of 80,
// which is 8.
E rate(double gainRate, double costRate = 0, double operateRate = 100)
{
    E e;
    e.gainRate = gainRate;
    e.costRate = costRate;
    e.operateRate = operateRate;
    return e;
}

// A sum per unit, not a percentage: fixed(5) on an amount of 2 pays 10 whatever the coefficient,
// or 5 when fixNotMultiAmount is set.
E fixed(double value, double operateRate = 100)
{
    E e;
    e.gainValue = value;
    e.operateRate = operateRate;
    return e;
}

// The cost is a sum per unit: 5 on an amount of 2 takes 10 off 100, and 10 percent of the
// remaining 90 is 9.
E costValue(double gainRate, double value)
{
    E e = rate(gainRate);
    e.costValue = value;
    return e;
}

// Marks an employee paid on the base before cost. With beforeCostGainInCost that pay lowers the
// base of the others, so 10 on 100 leaves them 90, wherever the employee stands in the list.
E beforeCost(E e)
{
    e.beforeCost = true;
    return e;
}

E turnover(double gainRate, double money)
{
    // The cost rate of 20 is there to be ignored: with gainBase 5 the base stays 50 and not 40,
    // and 10 percent of it at a coefficient of 0.5 is 2.5.
    E e = rate(gainRate, 20);
    e.turnoverMoney = money;
    return e;
}

const std::vector<GainCase> &cases()
{
    // Some pool cases worth tracing: a rate of 100 beside one of 30 takes the rest, 140 against 60
    // of 200. With useOperateRate only the 80 percent performed is shared, so 160 splits into 96
    // and 64. Two cost rates of 10 at half the work each take 20 in all, not 40. A default P has
    // neither kind and gives zeros.
    static const std::vector<GainCase> all{
        // Per employee.
        {"PercentAfterCost", perEmployee(), line(100), {rate(10, 20)}, {8}, {80}},
        {"CoefficientScalesCommission", perEmployee(1), line(100, 0, 1, 0.5), {rate(10, 20)}, {4}, {80}},
        {"CoefficientScalesBaseBeforeCost", perEmployee(2), line(100, 0, 1, 0.5), {rate(10, 20)}, {3}, {30}},
        {"FixedTimesAmountWhateverCoefficient", perEmployee(), line(100, 0, 2, 0.5), {fixed(5)}, {10}, {100}},
        {"FixedNotMultiplied", with(perEmployee(), &P::fixNotMultiAmount), line(100, 0, 2, 0.5), {fixed(5)}, {5}, {100}},
        {"FixedCountsAsCostOfOthers", with(perEmployee(), &P::beforeCostGainInCost), line(100), {fixed(10), rate(10)},
         {10, 9}, {100, 90}},
        {"FixedNotCostWithoutTheFlag", perEmployee(), line(100), {fixed(10), rate(10)}, {10, 10}, {100, 100}},
        {"BeforeCostEmployeeFirst", with(perEmployee(), &P::beforeCostGainInCost), line(100), {rate(10), beforeCost(rate(10))},
         {9, 10}, {90, 100}},
        {"PerformanceBaseTakesNoCost", perEmployee(1, 5), line(100, 0, 1, 0.5), {turnover(10, 50)}, {2.5}, {50}},
        {"BaseBeforeDiscount", perEmployee(1, 2), line(100, 20), {rate(10)}, {10}, {100}},
        {"BaseAccountMoney", perEmployee(1, 3), paid(line(100), 40, 30), {rate(10)}, {4}, {40}},
        {"BaseFundedMoney", perEmployee(1, 4), paid(line(100), 40, 30), {rate(10)}, {3}, {30}},
        {"FixedCostTimesAmount", perEmployee(), line(100, 0, 2), {costValue(10, 5)}, {9}, {90}},
        {"CostBaseBeforeDiscount", perEmployee(1, 1, 2), line(100, 20), {rate(10, 10)}, {7}, {70}},
        {"CostAboveBaseGivesNothing", perEmployee(), line(100), {costValue(10, 150)}, {0}, {0}},
        {"NoRateNoMoney", perEmployee(), line(100, 10), {rate(0)}, {0}, {90}},
        // A pool shared by the employees.
        {"PoolByRates", pool(), line(200), {rate(60, 0, 50), rate(40, 0, 50)}, {120, 80}, {200, 200}},
        {"PoolRestTaker", pool(), line(200), {rate(100, 0, 50), rate(30, 0, 50)}, {140, 60}, {200, 200}},
        {"PoolOnlyPerformedShare", with(pool(), &P::useOperateRate), line(200), {rate(60, 0, 40), rate(40, 0, 40)},
         {96, 64}, {160, 160}},
        {"PoolWholeItemWithoutTheFlag", pool(), line(200), {rate(60, 0, 40), rate(40, 0, 40)}, {120, 80}, {200, 200}},
        {"PoolJointRate", pool(), line(200, 0, 1, 1, 50), {rate(60, 0, 50), rate(40, 0, 50)}, {60, 40}, {200, 200}},
        {"PoolCostByNormalisedRates", pool(), line(200), {rate(60, 10, 50), rate(40, 10, 50)}, {108, 72}, {180, 180}},
        {"PoolCoefficient", pool(), line(200, 0, 1, 0.5), {rate(60, 0, 50), rate(40, 0, 50)}, {60, 40}, {100, 100}},
        {"PoolFixedBeforeCost", with(pool(), &P::fixBeforeCost), line(200, 0, 2), {fixed(5), rate(100)}, {10, 200},
         {200, 200}},
        {"PoolFixedOutOfPool", pool(), line(200, 0, 2), {fixed(5), rate(100)}, {10, 190}, {200, 200}},
        {"PoolBeforeDiscountBase", pool(2), line(200, 40), {rate(50, 0, 50), rate(50, 0, 50)}, {100, 100}, {200, 200}},
        {"PoolBeforeCostCountsAsCost", with(pool(), &P::beforeCostGainInCost), line(200),
         {beforeCost(rate(10)), rate(100)}, {20, 180}, {200, 180}},
        {"EmptyPoolGivesNothing", pool(), line(200, 0, 1, 1, 0), {rate(60, 0, 50), rate(40, 0, 50)}, {0, 0}, {200, 200}},
        {"UnknownKindGivesNothing", P{}, line(200), {rate(60), fixed(5)}, {0, 0}, {0, 0}},
    };
    return all;
}

} // namespace

TEST(CalcLineGains, EveryKindAndFlag)
{
    for (const GainCase &c : cases()) {
        const std::vector<SaleLineGains::Gain> out = SaleLineGains::Calc(c.params, c.line, c.employees);
        // Checked before the loop, which indexes the expected values by the size of the result. A
        // mismatch ends the whole test, so the cases after it are not run.
        ASSERT_EQ(out.size(), c.money.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Compared with a tolerance, because percentages of money are seldom exact in binary
            // floating point.
            EXPECT_NEAR(out[i].money, c.money[i], 1e-9) << c.name << " money of employee " << i;
            EXPECT_NEAR(out[i].base, c.base[i], 1e-9) << c.name << " base of employee " << i;
        }
    }
}

TEST(CalcTurnoverShares, BasesAndItemCost)
{
    using TP = SaleLineGains::TurnoverParams;
    using TE = SaleLineGains::TurnoverEmployee;
    struct Case
    {
        std::string name;
        TP params;
        L line;
        std::vector<TE> employees;
        std::vector<double> turnover;
    };
    // Shared by every case, so only the parameters and the employee differ. The bases to choose
    // from are 80 after discount, 100 before it, 40 account money and 30 funded money.
    const L l = paid(line(100, 20), 40, 30);
    // An employee is given as value, rate, cost rate and cost value, by position. A value of 12
    // wins over any rate. With the cost switch on, 80 less 10 percent is 72, and half of it is 36;
    // a cost based on 100 leaves 70 and gives 35. A cost value of 90 replaces the cost rate and
    // gives 80 - 90 = -10: turnover may go below zero, while the commission above stops at 0.
    const std::vector<Case> all{
        {"ValueWins", TP{1, true, 1}, l, {TE{12, 50, 10, 0}}, {12}},
        {"RateOnAfterDiscount", TP{1, false, 1}, l, {TE{0, 50, 10, 0}}, {40}},
        {"BeforeDiscount", TP{2, false, 1}, l, {TE{0, 50, 0, 0}}, {50}},
        {"AccountMoney", TP{3, false, 1}, l, {TE{0, 50, 0, 0}}, {20}},
        {"FundedMoney", TP{4, false, 1}, l, {TE{0, 50, 0, 0}}, {15}},
        {"NoPerformance", TP{5, false, 1}, l, {TE{0, 50, 0, 0}}, {0}},
        {"ItemCostRate", TP{1, true, 1}, l, {TE{0, 50, 10, 0}}, {36}},
        {"ItemCostRateBeforeDiscount", TP{1, true, 2}, l, {TE{0, 50, 10, 0}}, {35}},
        {"ItemCostValue", TP{1, true, 1}, l, {TE{0, 100, 10, 90}}, {-10}},
        {"NoRateNoValue", TP{1, true, 1}, l, {TE{0, 0, 10, 0}}, {0}},
    };
    for (const Case &c : all) {
        const std::vector<double> out = SaleLineGains::CalcTurnover(c.params, c.line, c.employees);
        ASSERT_EQ(out.size(), c.turnover.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.turnover[i], 1e-9) << c.name;
    }
}
