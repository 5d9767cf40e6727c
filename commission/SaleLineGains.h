#pragma once

#include <vector>

namespace quellix {

// The arithmetic that turns the rates and fixed values of a line's serving
// employees into commission and performance money. It knows nothing of the
// database: the caller resolves the calculation mode first, so the rules can
// be checked case by case and run over many lines quickly.
class SaleLineGains
{
public:
    SaleLineGains() = delete;

    // How a line's commission is computed: from its calculation mode, or
    // from the shop's settings when the item has none.
    struct Params
    {
        int kind = 0;              // 1 per employee, 2 a pool shared by them; anything else computes nothing
        int factorMode = 1;        // 1 the coefficient scales the commission, 2 the base before the cost
        int costBase = 1;          // 2 money before discount, else after discount
        int gainBase = 1;          // 1 after discount, 2 before, 3 account money, 4 funded money, 5 performance
        bool fixNotMultiAmount = false;
        bool fixBeforeCost = false;          // pool: fixed commission comes off before the cost
        bool useOperateRate = false;         // pool: only the performed operations' share forms the base
        bool beforeCostGainInCost = false;   // commission taken before the cost counts as cost of the others
    };

    // The line: money before discount, the discount, the part paid from
    // counted or package accounts and its funded value, the quantity, the
    // joint rate of the pool in percent and the bill's coefficient.
    struct Line
    {
        double total = 0;
        double discount = 0;
        double payMoney = 0;
        double fundMoney = 0;
        double amount = 0;
        double jointRate = 100;
        double coefficient = 1;
    };

    // One serving employee; rates in percent.
    struct Employee
    {
        double operateRate = 0;   // -1: the operation has no rate
        double gainRate = 0;
        double gainValue = 0;
        double costRate = 0;
        double costValue = 0;
        double turnoverMoney = 0;
        bool beforeCost = false;
    };

    struct Gain
    {
        double money = 0;
        double base = 0;
    };

    // One result per employee, in order; all 0 for an unknown kind.
    static std::vector<Gain> Calc(const Params &params, const Line &line, const std::vector<Employee> &employees);
    static std::vector<Gain> CalcPerEmployee(const Params &params, const Line &line,
                                             const std::vector<Employee> &employees);
    static std::vector<Gain> CalcPool(const Params &params, const Line &line, const std::vector<Employee> &employees);

    // Performance of a card operation's employees.
    struct TurnoverParams
    {
        int turnoverBase = 1;     // 1 after discount, 2 before, 3 account money, 4 funded money, 5 none
        bool itemCostCounts = false;
        int costBase = 1;
    };
    struct TurnoverEmployee
    {
        double turnoverValue = 0;
        double turnoverRate = 0;
        double costRate = 0;
        double costValue = 0;
    };
    static std::vector<double> CalcTurnover(const TurnoverParams &params, const Line &line,
                                            const std::vector<TurnoverEmployee> &employees);
};

} // namespace quellix
