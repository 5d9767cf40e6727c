#pragma once

#include "RuleOwners.h"

#include <QMap>
#include <QVariant>

#include <optional>
#include <tuple>

namespace quellix {

class DbConnection;

// What a per-item rule editor shows in one cell: the value stored for the
// job, the default or the employee, or, marked inherited, the value the
// owner would take from the next level. The levels are walked along
// GainRulePrecedence, the same walk the cashier's look-ups take.
class ItemRuleCells
{
public:
    enum class Kind { Gain, Cost, Turnover };
    struct Column
    {
        Kind kind = Kind::Gain;
        int billKind = 1;
        bool designated = false; // gain and turnover
        bool rate = true;
    };
    // The item operation of a grid row with the item's own values.
    struct ItemRow
    {
        int itemId = 0;
        int operateId = 0;
        int operateId2 = 0;
        QVariant gainType, gainValue, gainTypeA, gainValueA, cost, costPercent;
        // The operation's own share, in percent.
        QVariant operateRate;
    };
    struct Cell
    {
        std::optional<double> value;
        bool inherited = false;
    };

    // hasDefault: the shop's default rules (job -1) exist; turnoverFromOperate:
    // performance without a rule takes the operation's share.
    ItemRuleCells(DbConnection &db, bool hasDefault, bool turnoverFromOperate);

    // Owners and all four rule tables.
    void Load();
    const RuleOwners &Owners() const { return m_owners; }

    // The job page (owner a job or -1) or the employee page (owner an employee).
    Cell Show(bool employeePage, int ownerId, const ItemRow &row, const Column &column, int cardTypeId) const;

private:
    // owner kind (0 job, 1 employee), owner, item, operation, second operation, bill kind, card type
    using GainKey = std::tuple<int, int, int, int, int, int, int>;
    // the same with the designation mode
    using TurnoverKey = std::tuple<int, int, int, int, int, int, int, int>;
    struct GainValues
    {
        QVariant type, value, typeA, valueA, cost, costPercent;
    };
    struct TurnoverValues
    {
        QVariant rate, value;
    };

    DbConnection &m_db;
    bool m_hasDefault;
    bool m_turnoverFromOperate;
    RuleOwners m_owners;
    QMap<GainKey, GainValues> m_gains;
    QMap<TurnoverKey, TurnoverValues> m_turnovers;
};

} // namespace quellix
