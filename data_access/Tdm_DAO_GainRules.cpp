// Per-item commission and performance look-ups and the clean-ups of their
// rule rows.
#include "Tdm_DAO.h"

#include "CommissionCodes.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "GainRulePrecedence.h"

#include <vector>
#include <optional>
#include <tuple>

namespace quellix {

using commission::GainPair;
using commission::RatePair;
using Level = GainRulePrecedence::Level;
using Step = GainRulePrecedence::Step;

namespace {

// The value columns of one commission rule row (rule tables and ProductItem).
struct GainRow
{
    // Kept as QVariant rather than numbers so that a null column stays apart from a stored 0:
    // costPair tests the cost for null, and only a non-null 0 counts as a cost of nothing.
    QVariant type, value, typeA, valueA, cost, costPercent;
};

// Turns the cost columns into a (rate, fixed amount) pair with one side filled. A null cost gives
// an empty result, which means that the row holds no cost at all, while a stored cost of 0 gives
// (0, 0), a real answer.
std::optional<RatePair> costPair(const GainRow &row)
{
    if (row.cost.isNull())
        return std::nullopt;
    // A null percent flag converts to 0, so such a cost counts as a fixed amount. With a cost of
    // 5, flag 1 gives (5, 0), and flag 0 or null gives (0, 5).
    if (row.costPercent.toInt() != 0)
        return RatePair{row.cost.toDouble(), 0.0};
    return RatePair{0.0, row.cost.toDouble()};
}

// Performance rows match every key column as stored.
const QString kTurnoverKey = QStringLiteral(
    "intItemID=@intItemID and intItemOperateID=@intItemOperateID and intItemOperateID2=@intItemOperateID2 and "
    "intBillKind=@intBillKind and intCardTypeID=@intCardTypeID and intSpecifyMode=@intSpecifyMode "
    "order by intID limit 1");

} // namespace

// ---------------------------------------------------------------------------
// Commission look-up

void Tdm_DAO::GetItemGainSettings(int employeeId, int itemId, int operateId, int operateId2, int billKind,
                                  int cardTypeId, bool useItemValues, bool useDefault, bool distBillKindGain,
                                  bool distBillKindCost, double &gainRate, double &gainValue, double &gainRateA,
                                  double &gainValueA, double &costRate, double &costValue)
{
    // A rule is keyed by an item operation or by an operation-kind
    // operation, never by both.
    const int op2 = operateId == 0 ? operateId2 : 0;
    // When bill kinds are not told apart, rules of kind 1 serve every bill. Gain and cost have
    // separate switches, so one call can read its gain under kind 2 and its cost under kind 1.
    const int gainKind = distBillKindGain ? billKind : 1;
    const int costKind = distBillKindCost ? billKind : 1;

    // Every rule row the walk may reach, read in one statement: the
    // employee's (level 0), his job's (1), the default job's (2) and the
    // item's own values (3), each level in row order. A null operation or
    // card type reads as 0, a null bill kind as 1.
    static const QString sql = [] {
        // The column order is a contract with the reading loop below: level, kind, card type,
        // intID, then the six value columns. The ProductItem branch spells out the same ten
        // columns by hand, so a change here has to be made there too.
        const QString columns = QStringLiteral(
            ", ifnull(intBillKind,1), ifnull(intCardTypeID,0), intID, intGainType, decGainValue, intGainType_A, "
            "decGainValue_A, decCost, bitCostPercent from ");
        // This filter is wider than any single look-up. It takes both kinds and both card types in
        // one go, so it can return pairings that neither slot asked for; rowAt does the exact
        // match on kind and card type afterwards.
        const QString key = QStringLiteral(
            " and intItemID=@intItemID and ifnull(intItemOperateID,0)=@intItemOperateID and "
            "ifnull(intItemOperateID2,0)=@intItemOperateID2 and ifnull(intBillKind,1) in (@intGainKind,@intCostKind) "
            "and ifnull(intCardTypeID,0) in (@intGainCardType,@intCostCardType,0)");
        // Employee -1 is mapped to job -1, so levels 1 and 2 then read the same rows. An employee
        // id that is not in the table makes the subselect null, and level 1 yields nothing. The
        // closing order by counts columns from 1: first the level, then intID.
        return QStringLiteral("select 0") + columns + QStringLiteral("GainItem where intEmployeeID=@intEmployeeID") + key
            + QStringLiteral(" union all select 1") + columns
            + QStringLiteral("GainItemJob where intJobID=iif(@intEmployeeID=-1,-1,(select b.intJobID from Employee b "
                             "where b.intID=@intEmployeeID))")
            + key + QStringLiteral(" union all select 2") + columns + QStringLiteral("GainItemJob where intJobID=-1")
            + key
            + QStringLiteral(" union all select 3, 0, 0, intID, intGainType, decGainValue, intGainType_A, "
                             "decGainValue_A, decCost, bitCostPercent from ProductItem where intID=@intItemID "
                             "order by 1, 4");
    }();
    // One row read by the statement, with the level and key columns that rowAt needs to place it
    // in the walk.
    struct Candidate
    {
        int level, kind, cardType;
        GainRow row;
    };
    // Filled once in level and intID order and then searched for each of the three slots. The
    // order matters, because rowAt takes the first match.
    std::vector<Candidate> candidates;
    {
        DaoStatement &s = Statement(sql);
        SetParam(s, QStringLiteral("intEmployeeID"), employeeId);
        SetParam(s, QStringLiteral("intItemID"), itemId);
        SetParam(s, QStringLiteral("intItemOperateID"), operateId);
        SetParam(s, QStringLiteral("intItemOperateID2"), op2);
        SetParam(s, QStringLiteral("intGainKind"), gainKind);
        SetParam(s, QStringLiteral("intCostKind"), costKind);
        // Bill kind 1 carries no card type, so 0 is bound for it. resolve applies the same rule
        // when it builds its steps; if the two differed, the walk would ask for rows that were
        // never read.
        SetParam(s, QStringLiteral("intGainCardType"), gainKind == 1 ? 0 : cardTypeId);
        SetParam(s, QStringLiteral("intCostCardType"), costKind == 1 ? 0 : cardTypeId);
        DaoCursor c = s.open();
        // Column 3, intID, serves only the ordering and is skipped here, so the value columns
        // start at index 4.
        while (c.next())
            candidates.push_back({c.value(0).toInt(), c.value(1).toInt(), c.value(2).toInt(),
                                  GainRow{c.value(4), c.value(5), c.value(6), c.value(7), c.value(8), c.value(9)}});
    }
    // The first row of a step: a level answers with its first row of the
    // key, even when that row leaves the slot unset.
    auto rowAt = [&](const Step &step, int kind) -> std::optional<GainRow> {
        // The enum value is compared directly with the numbers 0 to 3 written into the select, so
        // the Level enumeration and the SQL have to keep the same numbering.
        const int level = int(step.level);
        for (const Candidate &c : candidates) {
            // Level 3 is the product row itself, which has neither bill kind nor card type; its
            // constant zeros must not be compared with the key.
            if (c.level == level && (level == 3 || (c.kind == kind && c.cardType == step.cardTypeId)))
                return c.row;
        }
        return std::nullopt;
    };

    // Runs one walk for one slot, and pick chooses which columns of a row answer. As gain, second
    // gain and cost are resolved separately, they can come from different levels, for example the
    // gain from the employee's row and the cost from the item.
    auto resolve = [&](bool distinguish, auto pick) -> RatePair {
        const int kind = distinguish ? billKind : 1;
        const int cardType = kind == 1 ? 0 : cardTypeId;
        const auto found = GainRulePrecedence::Resolve(
            GainRulePrecedence::Steps(cardType, useDefault, useItemValues),
            [&](const Step &step) -> std::optional<RatePair> {
                // Two cases give an empty result: the level has no row for the key, or its first
                // row leaves this slot unset.
                const std::optional<GainRow> row = rowAt(step, kind);
                return row ? pick(*row) : std::nullopt;
            });
        // With no rule anywhere both numbers are 0, so a caller cannot tell a missing rule from
        // one that pays nothing. The performance look-up differs and returns -1 for both.
        return found ? found->first : RatePair{0.0, 0.0};
    };

    // Both gain slots follow the gain switch, and the cost follows its own. Each output pair is
    // written on every call, so callers need not preset it.
    std::tie(gainRate, gainValue) = resolve(distBillKindGain, [](const GainRow &r) { return GainPair(r.type, r.value); });
    std::tie(gainRateA, gainValueA) =
        resolve(distBillKindGain, [](const GainRow &r) { return GainPair(r.typeA, r.valueA); });
    std::tie(costRate, costValue) = resolve(distBillKindCost, [](const GainRow &r) { return costPair(r); });
}

// ---------------------------------------------------------------------------
// Performance look-up

void Tdm_DAO::GetItemTurnoverSettings(int itemId, int operateId, int operateId2, int employeeId, int billKind,
                                      int cardTypeId, bool designated, bool useOperateRate, bool useDefault,
                                      double &turnoverRate, double &turnoverValue)
{
    // Mode 2 marks a designated service and mode 1 any other. DeleteJobEmployeeItemTurnover uses
    // the same numbers, and the two must stay in step.
    const int specifyMode = designated ? 2 : 1;
    // Bill kind 1 knows no card types, so a card type passed with it is ignored and the rules for
    // card type 0 apply.
    const int cardType = billKind == 1 ? 0 : cardTypeId;

    // The employee's, his job's and the default job's rows in one statement.
    static const QString sql = [] {
        // Unlike the commission look-up, nothing is wrapped in ifnull here: a row with a null key
        // column never matches. Both operation ids are also compared as passed, without clearing
        // the second when the first is set.
        const QString key = QStringLiteral(
            " and intItemID=@intItemID and intItemOperateID=@intItemOperateID and "
            "intItemOperateID2=@intItemOperateID2 and intBillKind=@intBillKind and intSpecifyMode=@intSpecifyMode and "
            "intCardTypeID in (@intCardTypeID,0)");
        // The sort column numbers at the end of the statement depend on this order: 1 is the level
        // and 3 is intID. Card type 0 is read beside the bill's own card type, and the two are
        // told apart in the walk.
        const QString columns = QStringLiteral(", intCardTypeID, intID, decTurnoverRate, decTurnoverValue from ");
        return QStringLiteral("select 0") + columns + QStringLiteral("Item_EmployeeTurnover where intEmployeeID=@intEmployeeID")
            + key + QStringLiteral(" union all select 1") + columns
            + QStringLiteral("Item_JobTurnover where intJobID=iif(@intEmployeeID=-1,-1,(select b.intJobID from Employee "
                             "b where b.intID=@intEmployeeID))")
            + key + QStringLiteral(" union all select 2") + columns + QStringLiteral("Item_JobTurnover where intJobID=-1")
            + key + QStringLiteral(" order by 1, 3");
    }();
    struct Candidate
    {
        int level, cardType;
        // Left as QVariant because pairOf has to see which of the two is null.
        QVariant rate, value;
    };
    std::vector<Candidate> candidates;
    {
        DaoStatement &s = Statement(sql);
        SetParam(s, QStringLiteral("intEmployeeID"), employeeId);
        SetParam(s, QStringLiteral("intItemID"), itemId);
        SetParam(s, QStringLiteral("intItemOperateID"), operateId);
        SetParam(s, QStringLiteral("intItemOperateID2"), operateId2);
        SetParam(s, QStringLiteral("intBillKind"), billKind);
        SetParam(s, QStringLiteral("intSpecifyMode"), specifyMode);
        SetParam(s, QStringLiteral("intCardTypeID"), cardType);
        DaoCursor c = s.open();
        while (c.next())
            candidates.push_back({c.value(0).toInt(), c.value(1).toInt(), c.value(3), c.value(4)});
    }

    // A row holding both a rate and a fixed value pays the rate.
    auto pairOf = [](const QVariant &rate, const QVariant &value) -> std::optional<RatePair> {
        // The unused side is set to -1, so that 0 stays a real setting. A rate of 10 with a value
        // of 5 gives (10, -1), a null rate with a value of 5 gives (-1, 5), and a row with both
        // null gives no answer.
        if (!rate.isNull())
            return RatePair{rate.toDouble(), -1.0};
        if (!value.isNull())
            return RatePair{-1.0, value.toDouble()};
        return std::nullopt;
    };

    const auto found = GainRulePrecedence::Resolve(
        GainRulePrecedence::Steps(cardType, useDefault, useOperateRate),
        [&](const Step &step) -> std::optional<RatePair> {
            // The operation's own rate is not part of the statement above. It is queried only when
            // the walk reaches this step, which spares the extra read when an earlier level has
            // answered.
            if (step.level == Level::Own) {
                QString ownSql;
                int key = 0;
                // The item operation goes before the operation-kind operation when both ids are
                // positive. With neither there is no row to ask, and the step gives no answer.
                if (operateId > 0) {
                    ownSql = QStringLiteral("select decRate from SvrItemOperate where intID=@intID limit 1");
                    key = operateId;
                } else if (operateId2 > 0) {
                    ownSql = QStringLiteral("select decRate from Item_OperateDetails where intID=@intID limit 1");
                    key = operateId2;
                } else {
                    return std::nullopt;
                }
                DaoStatement &s = Statement(ownSql);
                SetParam(s, QStringLiteral("intID"), key);
                DaoCursor c = s.open();
                // A missing row and a null rate both count as no answer, while a stored 0 is
                // returned as a rate of 0.
                if (c.next() && !c.isNull(0))
                    return RatePair{c.value(0).toDouble(), -1.0};
                return std::nullopt;
            }
            for (const Candidate &c : candidates) {
                // The first row for the level and card type decides alone. If both its values are
                // null, later rows of the same key are not tried.
                if (c.level == int(step.level) && c.cardType == step.cardTypeId)
                    return pairOf(c.rate, c.value);
            }
            return std::nullopt;
        });
    // (-1, -1) tells the caller that no level holds a setting, which differs from a rate or a
    // value of 0.
    std::tie(turnoverRate, turnoverValue) = found ? found->first : RatePair{-1.0, -1.0};
}

// ---------------------------------------------------------------------------
// Clean-ups of the per-item rules

namespace {

// The employee rows of a job with one rule key, compared as stored: a row
// whose key column is null is not touched.
const QString kJobEmployeeRows = QStringLiteral(
    "(intEmployeeID in (select intID from Employee where intJobID=:intJobID)) and (intItemID=:intItemID) and "
    "(intItemOperateID=:intItemOperateID) and (intItemOperateID2=:intItemOperateID2) and "
    "(intBillKind=:intBillKind) and (intCardTypeID=:intCardTypeID)");

} // namespace

// Clears one gain slot, the second when designated and otherwise the first, for all employees who
// have this job now, under one rule key and one band. The job's own rows in GainItemJob are not
// touched.
void Tdm_DAO::DeleteJobEmployeeItemGains(int jobId, int itemId, int operateId, int operateId2, bool designated,
                                         int billKind, int cardTypeId, double bandBegin, double bandEnd)
{
    // Both bounds are compared for equality, so the caller has to pass the stored numbers exactly.
    // Rows with a null bound do not match.
    const QString band =
        QStringLiteral(" and (decBeginTurnover=:fStartTurnover) and (decEndTurnover=:fEndTurnover)");
    const Params key{{QStringLiteral("intJobID"), jobId},
                     {QStringLiteral("intItemID"), itemId},
                     {QStringLiteral("intItemOperateID"), operateId},
                     {QStringLiteral("intItemOperateID2"), operateId2},
                     {QStringLiteral("intBillKind"), billKind},
                     {QStringLiteral("intCardTypeID"), cardTypeId},
                     {QStringLiteral("fStartTurnover"), bandBegin},
                     {QStringLiteral("fEndTurnover"), bandEnd}};
    // A row that would be left with nothing goes; the others lose the slot.
    RunInOwnTrans([&] {
        // The test looks at the slot that is not being cleared. For a designated call, a row with
        // null decGainValue and null decCost is deleted, while one with decGainValue 3 is kept for
        // the update below. Under bill kinds other than 1 and 2 no row is deleted; it only loses
        // the slot.
        execWith(QStringLiteral("delete from GainItem where (decCost is null) and ")
                     + (designated ? QStringLiteral("(decGainValue is null) and ")
                                   : QStringLiteral("(decGainValue_A is null) and "))
                     + QStringLiteral("((intBillKind is null) or (intBillKind in (1,2))) and ") + kJobEmployeeRows
                     + band,
                 key);
        // Type and value are reset together so that no type is left without its value. The other
        // slot and the cost keep what they hold.
        execWith((designated ? QStringLiteral("update GainItem set intGainType_A=0,decGainValue_A=null where ")
                             : QStringLiteral("update GainItem set intGainType=0,decGainValue=null where "))
                     + kJobEmployeeRows + band,
                 key);
    });
}

// Works on the employees of a job under one rule key, without a band condition, so it covers the
// rows of every band. Rows where neither gain type is by rate or by value are deleted, and the
// remaining rows lose their cost.
void Tdm_DAO::DeleteInvalidItemGains(int jobId, int itemId, int operateId, int operateId2, int billKind,
                                     int cardTypeId)
{
    const Params key{{QStringLiteral("intJobID"), jobId},
                     {QStringLiteral("intItemID"), itemId},
                     {QStringLiteral("intItemOperateID"), operateId},
                     {QStringLiteral("intItemOperateID2"), operateId2},
                     {QStringLiteral("intBillKind"), billKind},
                     {QStringLiteral("intCardTypeID"), cardTypeId}};
    RunInOwnTrans([&] {
        // A null type makes the test unknown, so such a row is kept.
        DaoStatement &s = Statement(
            QStringLiteral("delete from GainItem where (not (intGainType in (:intGainType_1,:intGainType_2))) and "
                           "(not (intGainType_A in (:intGainType_1,:intGainType_2))) and ")
            + kJobEmployeeRows);
        // The delete needs the two type parameters besides the shared key. They are bound
        // separately because the update below reuses the key and has no such parameters.
        for (const auto &[name, value] : key)
            s.setParam(name, value);
        s.setParam(QStringLiteral("intGainType_1"), commission::GainByRate);
        s.setParam(QStringLiteral("intGainType_2"), commission::GainByValue);
        s.exec();
        // Runs on the rows that survived the delete, for instance one with a valid first type and
        // a second type of 0. Its gain columns stay as they are.
        execWith(QStringLiteral("update GainItem set decCost=null where ") + kJobEmployeeRows, key);
    });
}

// Removes whole performance rows, since rate and value belong to the same specify mode. It is a
// single statement and so needs no transaction of its own, and the job's rows in Item_JobTurnover
// stay.
void Tdm_DAO::DeleteJobEmployeeItemTurnover(int jobId, int itemId, int operateId, int operateId2, bool designated,
                                            int billKind, int cardTypeId)
{
    execWith(QStringLiteral("delete from Item_EmployeeTurnover where (intSpecifyMode=:intSpecifyMode) and ")
                 + kJobEmployeeRows,
             {{QStringLiteral("intSpecifyMode"), designated ? 2 : 1},
              {QStringLiteral("intJobID"), jobId},
              {QStringLiteral("intItemID"), itemId},
              {QStringLiteral("intItemOperateID"), operateId},
              {QStringLiteral("intItemOperateID2"), operateId2},
              {QStringLiteral("intBillKind"), billKind},
              {QStringLiteral("intCardTypeID"), cardTypeId}});
}

// Removes one band for every job and every employee. Both bounds must equal the stored ones, so a
// band that merely overlaps is left alone.
void Tdm_DAO::DeleteGainBand(double bandBegin, double bandEnd)
{
    // (0, 0) is no band at all: it would wipe every rule written without one.
    if (bandBegin == 0 && bandEnd == 0)
        throw Exception(QStringLiteral("未分段的提成设置不能按区段删除"));
    const Params band{{QStringLiteral("fMin"), bandBegin}, {QStringLiteral("fMax"), bandEnd}};
    // Job rules and employee rules go in one transaction, so that a failure in the second delete
    // does not leave the band in one table only.
    RunInOwnTrans([&] {
        execWith(QStringLiteral("delete from GainItemJob where (decBeginTurnover=:fMin) and (decEndTurnover=:fMax)"),
                 band);
        execWith(QStringLiteral("delete from GainItem where (decBeginTurnover=:fMin) and (decEndTurnover=:fMax)"),
                 band);
    });
}

// Adds the bands in use as texts to the caller's list without clearing it first. Job 0 means all
// jobs; otherwise the bands of the job's own rules are joined with those of its employees.
void Tdm_DAO::GetItemGainBands(QStringList &list, int jobId)
{
    auto text = [](DaoCursor &c) {
        // Bounds of 1000 and 5000 become "1000~5000". Decimals are rounded away and a null bound
        // shows as 0.
        return Format(QStringLiteral("%.0f~%.0f"), {c.value(0).toDouble(), c.value(1).toDouble()});
    };
    // Only a band with both ends null or 0 is left out. One from 0 to 5000 is a real band and
    // stays.
    const QString notEmpty = QStringLiteral("not ((ifnull(decBeginTurnover,0)=0) and (ifnull(decEndTurnover,0)=0))");
    {
        DaoCursor c = openWith(QStringLiteral("select distinct decBeginTurnover, decEndTurnover from GainItemJob where ")
                                   + notEmpty
                                   + QStringLiteral(" and ((:intJobID=0) or (intJobID=:intJobID)) "
                                                    "order by decBeginTurnover, decEndTurnover"),
                               {{QStringLiteral("intJobID"), jobId}});
        while (c.next())
            list.append(text(c));
    }
    DaoCursor c = openWith(
        QStringLiteral("select distinct decBeginTurnover, decEndTurnover from GainItem where ") + notEmpty
            + QStringLiteral(" and ((:intJobID=0) or (intEmployeeID in (select intID from Employee where "
                             "intJobID=:intJobID))) order by decBeginTurnover, decEndTurnover"),
        {{QStringLiteral("intJobID"), jobId}});
    while (c.next()) {
        const QString band = text(c);
        // The select removes duplicates only among the employee rows; a band already listed from
        // the job rules has to be caught here.
        if (list.contains(band, Qt::CaseInsensitive))
            continue;
        // Plain character order, as the editors have always shown it.
        qsizetype at = 0;
        // Finds the first entry that is not smaller as text. "500~1000" therefore lands after
        // "1000~5000", because '5' sorts behind '1'.
        while (at < list.size() && list.at(at) < band)
            ++at;
        list.insert(at, band);
    }
}

} // namespace quellix
