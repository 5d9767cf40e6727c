#pragma once

#include <QDate>

#include <vector>

namespace quellix {

// What the bill audit needs of the sale module, the commission rules and
// the back-calculation: the rules of an employee for a line, the commission
// of a line's serving employees, the shop's default bases for items without
// a calculation mode, and the rebuild of one day's tables. Start-up
// implements it over those modules; tests hand in a fake.
class IBillAuditHost
{
public:
    // One serving employee as the commission calculation takes it.
    struct GainInput
    {
        double operateRate = 0;   // -1: the item has operations and this one no rate
        double gainRate = 0, gainValue = 0, costRate = 0, costValue = 0, turnoverMoney = 0;
        bool beforeCost = false;
    };
    struct LineMoney
    {
        double total = 0, discount = 0, payMoney = 0, fundMoney = 0, amount = 0;
        double itemGainRate = 100, coefficient = 1;
    };
    // The rules an employee's row takes when chosen or re-read: -1 for a
    // value the rules leave empty.
    struct Rules
    {
        double turnoverRate = -1, turnoverValue = -1;
        double gainRate = -1, gainValue = -1, costRate = -1, costValue = -1;
    };
    struct DefaultBases
    {
        int gainBase = 1, costBase = 1, turnoverBase = 1;
        bool turnoverNetOfCost = false;
    };
    enum class DayTable { EmployeeItemTurnover, EmployeeTurnoverTotal, ItemTurnover, CardOperateHistory };

    virtual ~IBillAuditHost() = default;

    virtual Rules ReadRules(int employeeId, int itemId, int operateId, int operateId2, bool designated, int buyerType,
                            int cardTypeId) = 0;
    // One commission amount per person, in order.
    virtual std::vector<double> CalcLineGains(int itemId, const LineMoney &line, const std::vector<GainInput> &persons) = 0;
    virtual DefaultBases Defaults() = 0;
    // Rebuilds the table for [day, day + 1) on the main connection.
    virtual void RebuildDay(DayTable table, const QDate &day) = 0;
};

} // namespace quellix
