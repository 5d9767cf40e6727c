/*
 * Works out what one cell of the rule grid displays from an in-memory copy of the rules. Load
 * reads the owners and the commission, cost and performance rows into two maps, so it must run
 * before Show, and again after a rule has changed. Show queries nothing: it takes the ordered
 * steps from GainRulePrecedence, passes a probe that looks a step up in the maps or in the item's
 * own values, and returns the answer with a mark for one that came from a later step.
 */
#include "ItemRuleCells.h"

#include "core/sys/DbConnection.h"
#include "data_access/CommissionCodes.h"
#include "data_access/GainRulePrecedence.h"

#include <QSqlQuery>

namespace quellix {

namespace {

using Level = GainRulePrecedence::Level;
using Step = GainRulePrecedence::Step;
// A level that answers a cell: with a value, or blank when it holds a value
// of the other kind (the search stops there too).
using Answer = std::optional<std::optional<double>>;

// A missing value, a missing type or an unknown type gives an empty outer optional, so the search
// goes on. A type of the other kind gives a filled outer and an empty inner optional, which ends
// the search with a blank cell: an employee's fixed 5 blanks the rate column instead of letting
// the job's rate show there.
Answer gainAnswer(const QVariant &type, const QVariant &value, bool rate)
{
    if (value.isNull() || type.isNull())
        return std::nullopt;
    const int code = type.toInt();
    if (code != commission::GainByRate && code != commission::GainByValue)
        return std::nullopt;
    if ((code == commission::GainByRate) == rate)
        return std::optional<double>(value.toDouble());
    return std::optional<double>();
}

} // namespace

ItemRuleCells::ItemRuleCells(DbConnection &db, bool hasDefault, bool turnoverFromOperate)
    : m_db(db), m_hasDefault(hasDefault), m_turnoverFromOperate(turnoverFromOperate)
{
}

void ItemRuleCells::Load()
{
    m_owners.Load(m_db);
    m_gains.clear();
    // A null operation or card type reads as 0 and a null bill kind as 1, as
    // the look-ups read them; only rows without a band are the editor's.
    for (const auto &[ownerKind, table, ownerColumn] :
         {std::tuple{0, "GainItemJob", "intJobID"}, std::tuple{1, "GainItem", "intEmployeeID"}}) {
        // Rows come with the highest intID first and insert replaces an existing key, so among
        // duplicates the lowest intID wins: of rows 12 and 7 for one key, 7 stays.
        QSqlQuery q = m_db.query(
            QStringLiteral("select %1, intItemID, ifnull(intItemOperateID,0), ifnull(intItemOperateID2,0), "
                           "ifnull(intBillKind,1), ifnull(intCardTypeID,0), intGainType, decGainValue, intGainType_A, "
                           "decGainValue_A, decCost, bitCostPercent from %2 where ifnull(decBeginTurnover,0)=0 and "
                           "ifnull(decEndTurnover,0)=0 order by intID desc")
                .arg(QLatin1String(ownerColumn), QLatin1String(table)));
        while (q.next())
            m_gains.insert({ownerKind, q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                            q.value(4).toInt(), q.value(5).toInt()},
                           {q.value(6), q.value(7), q.value(8), q.value(9), q.value(10), q.value(11)});
    }
    m_turnovers.clear();
    // Performance rows match as stored, so a null key column matches nothing.
    for (const auto &[ownerKind, table, ownerColumn] : {std::tuple{0, "Item_JobTurnover", "intJobID"},
                                                        std::tuple{1, "Item_EmployeeTurnover", "intEmployeeID"}}) {
        QSqlQuery q = m_db.query(QStringLiteral("select %1, intItemID, intItemOperateID, intItemOperateID2, intBillKind, "
                                                "intCardTypeID, intSpecifyMode, decTurnoverRate, decTurnoverValue from "
                                                "%2 where intItemOperateID is not null and intItemOperateID2 is not "
                                                "null and intBillKind is not null and intCardTypeID is not null and "
                                                "intSpecifyMode is not null order by intID desc")
                                     .arg(QLatin1String(ownerColumn), QLatin1String(table)));
        while (q.next())
            m_turnovers.insert({ownerKind, q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                                q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()},
                               {q.value(7), q.value(8)});
    }
}

ItemRuleCells::Cell ItemRuleCells::Show(bool employeePage, int ownerId, const ItemRow &row, const Column &column,
                                        int cardTypeId) const
{
    const int cardType = column.billKind == 1 ? 0 : cardTypeId;
    // An employee without a known job gets 0 here, which still admits an existing default for
    // commission and cost, but not for performance.
    const int jobId = employeePage ? m_owners.JobOf(ownerId) : ownerId;
    const bool turnover = column.kind == Kind::Turnover;
    // The default row is inherited from only by real jobs.
    const bool withDefault = m_hasDefault && (turnover ? jobId > 0 : jobId != -1);
    const bool withOwn = !turnover || m_turnoverFromOperate;
    QList<Step> steps = GainRulePrecedence::Steps(cardType, withDefault, withOwn,
                                                  employeePage ? Level::Employee : Level::Job);
    // A job has no employee level in either round.
    if (!employeePage)
        steps.removeIf([](const Step &s) { return s.level == Level::Employee; });
    // Commission and cost rows are looked up with the second operation only when the first is 0:
    // operations 5 and 7 search as 5 and 0. Performance rows use both as they are.
    const int operate2 = row.operateId == 0 ? row.operateId2 : 0;

    auto owner = [&](Level level) -> std::pair<int, int> {
        if (level == Level::Employee)
            return {1, ownerId};
        // Default rules are job rows under id -1.
        return {0, level == Level::Job ? jobId : -1};
    };
    auto probe = [&](const Step &step) -> Answer {
        if (step.level == Level::Own) {
            switch (column.kind) {
            case Kind::Gain: {
                const QVariant &value = column.designated ? row.gainValueA : row.gainValue;
                Answer a = gainAnswer(column.designated ? row.gainTypeA : row.gainType, value, column.rate);
                // The item's own commission counts only above 0; a 0 or a value of the other kind
                // passes the search on, where a stored rule would end it.
                return a && *a && **a > 0 ? a : std::nullopt;
            }
            case Kind::Cost:
                if (row.cost.isNull() || row.cost.toDouble() == 0 || (row.costPercent.toInt() != 0) != column.rate)
                    return std::nullopt;
                return std::optional<double>(row.cost.toDouble());
            case Kind::Turnover:
                // The operation's share is a percentage, so it can fill only a rate column.
                if (!column.rate || row.operateRate.isNull())
                    return std::nullopt;
                return std::optional<double>(row.operateRate.toDouble());
            }
            return std::nullopt;
        }
        const auto [ownerKind, id] = owner(step.level);
        if (turnover) {
            auto it = m_turnovers.constFind({ownerKind, id, row.itemId, row.operateId, row.operateId2,
                                             column.billKind, step.cardTypeId, column.designated ? 2 : 1});
            // A row may hold a rate, an amount or both, and only with neither does the search go
            // on. With an amount alone the rate column stays blank.
            if (it == m_turnovers.constEnd() || (it->rate.isNull() && it->value.isNull()))
                return std::nullopt;
            const QVariant &v = column.rate ? it->rate : it->value;
            return v.isNull() ? std::optional<double>() : std::optional<double>(v.toDouble());
        }
        auto it = m_gains.constFind(
            {ownerKind, id, row.itemId, row.operateId, operate2, column.billKind, step.cardTypeId});
        if (it == m_gains.constEnd())
            return std::nullopt;
        if (column.kind == Kind::Cost) {
            if (it->cost.isNull())
                return std::nullopt;
            // A cost of the other kind also ends the search: 30 stored as a percentage leaves the
            // amount column blank.
            if ((it->costPercent.toInt() != 0) != column.rate)
                return std::optional<double>();
            return std::optional<double>(it->cost.toDouble());
        }
        return column.designated ? gainAnswer(it->typeA, it->valueA, column.rate)
                                 : gainAnswer(it->type, it->value, column.rate);
    };
    const auto found = GainRulePrecedence::Resolve(steps, probe);
    if (!found)
        return {};
    // An answer from any step but the first is marked inherited, even a blank one.
    return {found->first, found->second != steps.first()};
}

} // namespace quellix
