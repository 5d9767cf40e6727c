/*
 * Works out, from rates and fixed values, what the employees serving one sale line earn in
 * commission and performance money. Calc picks one of two schemes: CalcPerEmployee pays each
 * employee from the line's money less his own cost, while CalcPool sums the costs of all, takes
 * them off once and shares out the rest. Both keep a list of who is already paid, so their passes
 * must stay in order: amounts due before the cost first, the others after. CalcTurnover stands
 * apart and uses neither scheme. No state is kept between calls, and the amounts are not rounded
 * here.
 */
#include "SaleLineGains.h"

#include <cstddef>

namespace quellix {

namespace {

// Case 5 is reached only for the base reported beside a fixed or zero commission, since the
// percentage path reads the performance money itself. An unknown gainBase counts as money after
// discount.
double baseOf(const SaleLineGains::Params &p, const SaleLineGains::Line &l, const SaleLineGains::Employee &e)
{
    const double afterDiscount = l.total - l.discount;
    switch (p.gainBase) {
    case 2: return l.total;
    case 3: return l.payMoney;
    case 4: return l.fundMoney;
    case 5: return e.turnoverMoney;
    default: return afterDiscount;
    }
}

// A value of 5 on a quantity of 3 pays 15, or 5 when fixNotMultiAmount is set.
double fixedMoney(const SaleLineGains::Params &p, const SaleLineGains::Line &l, const SaleLineGains::Employee &e)
{
    return p.fixNotMultiAmount ? e.gainValue : e.gainValue * l.amount;
}

} // namespace

std::vector<SaleLineGains::Gain> SaleLineGains::Calc(const Params &params, const Line &line,
                                                     const std::vector<Employee> &employees)
{
    if (params.kind == 1)
        return CalcPerEmployee(params, line, employees);
    if (params.kind == 2)
        return CalcPool(params, line, employees);
    // Still one zeroed entry per employee, so the result can be indexed like the employee list.
    return std::vector<Gain>(employees.size());
}

std::vector<SaleLineGains::Gain> SaleLineGains::CalcPerEmployee(const Params &p, const Line &l,
                                                                const std::vector<Employee> &employees)
{
    const std::size_t n = employees.size();
    std::vector<Gain> out(n);
    std::vector<bool> done(n, false);
    const double afterDiscount = l.total - l.discount;
    const double costBase = p.costBase == 2 ? l.total : afterDiscount;

    // The percentage commission of one employee; `extraCost` is what the
    // commissions taken before the cost add to it.
    auto percentage = [&](const Employee &e, double extraCost, Gain &g) {
        double cost = 0;
        // A fixed cost wins over a cost rate; the two are not added up.
        if (e.costValue > 0)
            cost = e.costValue * l.amount;
        else if (e.costRate > 0)
            cost = costBase * e.costRate / 100;
        cost += extraCost;
        double net;
        if (p.gainBase == 5) {
            // Performance already is the employee's own share: no cost, and
            // no coefficient before the rate.
            net = e.turnoverMoney;
        } else {
            double b = baseOf(p, l, e);
            if (p.factorMode == 2)
                b *= l.coefficient;
            // A cost above the base leaves nothing to pay on, not a negative commission.
            net = b > cost ? b - cost : 0;
        }
        // With 80 after discount, a cost of 10, coefficient 0.5 and a rate of 10, mode 1 pays (80
        // - 10) * 0.5 * 10 % = 3.5, and mode 2 pays (40 - 10) * 10 % = 3.
        g.money = p.factorMode == 2 ? net * e.gainRate / 100 : net * l.coefficient * e.gainRate / 100;
        g.base = net;
    };

    double takenBeforeCost = 0;
    // This pass must finish before the next one starts, because takenBeforeCost has to hold the
    // amounts of all early employees, wherever they stand in the list. An early percentage still
    // bears the employee's own cost, just no extra one.
    for (std::size_t i = 0; i < n; ++i) {
        const Employee &e = employees[i];
        if (e.gainValue > 0) {
            out[i].money = fixedMoney(p, l, e);
            out[i].base = baseOf(p, l, e);
            takenBeforeCost += out[i].money;
            done[i] = true;
        } else if (e.beforeCost && e.gainRate > 0) {
            percentage(e, 0, out[i]);
            takenBeforeCost += out[i].money;
            done[i] = true;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (done[i])
            continue;
        const Employee &e = employees[i];
        if (e.gainRate <= 0) {
            out[i].money = 0;
            out[i].base = baseOf(p, l, e);
            continue;
        }
        percentage(e, p.beforeCostGainInCost ? takenBeforeCost : 0, out[i]);
    }
    return out;
}

std::vector<SaleLineGains::Gain> SaleLineGains::CalcPool(const Params &p, const Line &l,
                                                         const std::vector<Employee> &employees)
{
    const std::size_t n = employees.size();
    std::vector<Gain> out(n);
    std::vector<bool> done(n, false);
    const double t = l.total;
    const double m = l.total - l.discount;
    const double k = l.coefficient;

    // Only the share of the item that the performed operations stand for.
    double rateSum = 0;
    // An operation without a rate (-1) must not lower the sum. Rates of 30 and 20 on 80 make a
    // base of 40.
    for (const Employee &e : employees)
        if (e.operateRate >= 0)
            rateSum += e.operateRate;
    const double b2 = p.useOperateRate && rateSum < 100 ? m * rateSum / 100 : m;
    auto normalised = [&](const Employee &e) {
        if (e.operateRate < 0)
            return e.operateRate;
        // Scales the rates to a sum of 100, so 30 and 20 become 60 and 40. A negative rate passes
        // through and is dropped by the test for a positive one below.
        return rateSum == 0 ? 0.0 : e.operateRate * 100 / rateSum;
    };

    const double money = p.gainBase == 2 ? t : m;
    for (std::size_t i = 0; i < n; ++i) {
        const Employee &e = employees[i];
        // Stands as the reported base unless the employee is later paid out of the pool, which
        // replaces it.
        out[i].base = money * k;
        if (p.fixBeforeCost && e.gainValue > 0) {
            out[i].money = fixedMoney(p, l, e);
            done[i] = true;
        } else if (e.beforeCost && e.gainRate > 0) {
            out[i].money = money * k * e.gainRate / 100;
            done[i] = true;
        }
    }

    double cost = 0;
    if (p.beforeCostGainInCost)
        for (std::size_t i = 0; i < n; ++i)
            if (done[i])
                cost += out[i].money;
    // Before discount, the base grows by t / m to keep the same operated share: with 100 before,
    // 80 after and b2 at 40 it is 50. The test avoids dividing by zero on a fully discounted line.
    const double costBase = m == 0 ? 0 : (p.costBase == 2 ? t * b2 / m : b2);
    for (const Employee &e : employees) {
        if (e.costValue > 0)
            cost += e.costValue;
        else if (e.costRate > 0 && normalised(e) > 0)
            cost += e.costRate / 100 * normalised(e) / 100 * costBase;
    }

    double net;
    if (p.gainBase == 2)
        net = m <= 0 ? 0 : t * b2 / m - cost;
    else
        net = b2 - cost;
    if (net < 0)
        net = 0;
    const double pool = net * k * l.jointRate / 100;
    // An empty pool has nothing to share; dividing by it would give every
    // employee an undefined amount.
    if (net <= 0 || pool <= 0) {
        for (std::size_t i = 0; i < n; ++i)
            if (!done[i])
                out[i].money = 0;
        return out;
    }
    double remaining = pool;

    if (!p.fixBeforeCost) {
        for (std::size_t i = 0; i < n; ++i) {
            const Employee &e = employees[i];
            if (done[i] || e.gainValue <= 0)
                continue;
            out[i].money = fixedMoney(p, l, e);
            out[i].base = net * k;
            done[i] = true;
            // An amount that would use up the remainder is paid but not taken off, so remaining
            // stays above 0 for the division by it further down.
            if (!e.beforeCost && out[i].money < remaining)
                remaining -= out[i].money;
        }
    }

    // The first employee at exactly 100 % takes what the others leave.
    int restTaker = -1;
    for (std::size_t i = 0; i < n; ++i)
        if (!done[i] && employees[i].gainRate == 100) {
            restTaker = int(i);
            break;
        }
    double gainSum = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!done[i] && int(i) != restTaker)
            gainSum += employees[i].gainRate;
    if (restTaker >= 0) {
        if (gainSum < 100)
            gainSum = 100;
        else if (remaining * 100 / pool < gainSum)
            gainSum = gainSum * pool / remaining;
    }

    // Kept aside because remaining shrinks inside the loop. Without a rest taker the rates are
    // only weights: a pool of 200 with 150 left and rates of 20 and 30 pays 60 and 90.
    const double remainingBefore = remaining;
    for (std::size_t i = 0; i < n; ++i) {
        if (done[i] || int(i) == restTaker)
            continue;
        double share = gainSum > 0 ? pool * employees[i].gainRate / gainSum : 0;
        if (restTaker < 0)
            share *= remainingBefore / pool;
        out[i].money = share;
        out[i].base = net * k;
        remaining -= share;
    }
    if (restTaker >= 0) {
        out[std::size_t(restTaker)].money = remaining;
        out[std::size_t(restTaker)].base = net * k;
    }
    return out;
}

std::vector<double> SaleLineGains::CalcTurnover(const TurnoverParams &p, const Line &l,
                                                const std::vector<TurnoverEmployee> &employees)
{
    const double m = l.total - l.discount;
    double base;
    switch (p.turnoverBase) {
    case 2: base = l.total; break;
    case 3: base = l.payMoney; break;
    case 4: base = l.fundMoney; break;
    case 5: base = 0; break;
    default: base = m; break;
    }
    const double costBase = p.costBase == 2 ? l.total : m;
    std::vector<double> out(employees.size(), 0.0);
    for (std::size_t i = 0; i < employees.size(); ++i) {
        const TurnoverEmployee &e = employees[i];
        // A fixed value is paid as it is, without base or cost. By rate, 180 after discount with a
        // cost rate of 10 and a turnover rate of 50 gives (180 - 18) * 50 % = 81.
        if (e.turnoverValue > 0) {
            out[i] = e.turnoverValue;
        } else if (e.turnoverRate > 0) {
            double cost = 0;
            if (p.itemCostCounts) {
                if (e.costValue > 0)
                    cost = e.costValue;
                else if (e.costRate > 0)
                    cost = costBase * e.costRate / 100;
            }
            out[i] = (base - cost) * e.turnoverRate / 100;
        }
    }
    return out;
}

} // namespace quellix
