/*
 * Keeps commission rules per turnover band, category and bill kind for jobs and employees, in two
 * tables of like layout. Load takes a snapshot of the rows that fit the current category mode and
 * turnover mode; Show looks cells up in it and falls back from the narrowest rule to the widest.
 * Store and Initialise write in a transaction and then call Load, while BandRows and Categories
 * query the database directly. Load must run before Show, BandRows or Store, because it also
 * decides the category mode that they build on.
 */
#include "CategoryBandRules.h"

#include "core/sys/DbConnection.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "data_access/CommissionCodes.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

#include <algorithm>

namespace quellix {

namespace {

// Table and owner column go into the SQL as text, so this function and categoryBandOwner must be
// called with the same flag.
QString categoryBandTable(bool employee)
{
    return employee ? QStringLiteral("GainTurnoverByArea") : QStringLiteral("GainTurnoverByAreaJob");
}
QString categoryBandOwner(bool employee)
{
    return employee ? QStringLiteral("intEmployeeID") : QStringLiteral("intJobID");
}

bool designatedComponent(CategoryBandRules::Component c)
{
    return c == CategoryBandRules::DesignatedRate || c == CategoryBandRules::DesignatedFixed;
}
// CostRate is not counted here although it is a rate: it has a column of its own and no type code
// beside it.
bool rateComponent(CategoryBandRules::Component c)
{
    return c == CategoryBandRules::WalkInRate || c == CategoryBandRules::DesignatedRate;
}

} // namespace

CategoryBandRules::CategoryBandRules(DbConnection &db, Tdm_DAO &dao, bool distSpecify, int turnoverMode)
    : m_db(db), m_dao(dao), m_distSpecify(distSpecify), m_turnoverMode(turnoverMode)
{
}

// The snapshot holds the rows of a single turnover mode, so a change of mode needs a new one.
void CategoryBandRules::SetTurnoverMode(int mode)
{
    m_turnoverMode = mode;
    Load();
}

// Uses m_statistics, so Load sets that before it calls this. Whole-turnover rows have 0 in both
// category columns and therefore pass in either category mode.
QString CategoryBandRules::rowsCondition() const
{
    // Rows of the other category mode stay but take no part; the plain
    // rules are the rows without a turnover mode, the tiered ones those of
    // the page's mode. The mode is one of our own numbers.
    QString condition = m_statistics ? QStringLiteral("(ifnull(intItemKind,0)=0)")
                                     : QStringLiteral("(ifnull(intTurnoverCate,0)=0)");
    condition += m_turnoverMode == 0 ? QStringLiteral(" and (intTurnoverMode is null)")
                                     : QStringLiteral(" and (intTurnoverMode=%1)").arg(m_turnoverMode);
    return condition;
}

void CategoryBandRules::Load()
{
    // One entry under parent 100 switches all rules to statistics categories; stopped entries
    // count as well.
    m_statistics = m_db.scalar(QStringLiteral("select count(*) from BaseData where intParentID=100")).toInt() > 0;
    const QString category = m_statistics ? QStringLiteral("ifnull(intTurnoverCate,0)")
                                          : QStringLiteral("ifnull(intItemKind,0)");
    m_values.clear();
    for (const bool employee : {false, true}) {
        // Descending order makes the row with the lowest intID the last one inserted and so the
        // one found later. Store picks its row by the same rule, so the row shown is the row
        // changed.
        QSqlQuery q = m_db.query(
            QStringLiteral("select %1, %2, ifnull(intBillKind,1), decBeginTurnover, decEndTurnover, intGainType, "
                           "decGainValue, intGainType_A, decGainValue_A, decCostRate from %3 where %4 order by intID "
                           "desc")
                .arg(categoryBandOwner(employee), category, categoryBandTable(employee), rowsCondition()));
        // The band limits are part of the key and are compared exactly: a rule for 0~1000 is not
        // found for 0~999.
        while (q.next())
            m_values.insert({employee ? 1 : 0, q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                             q.value(3).toDouble(), q.value(4).toDouble()},
                            {q.value(5), q.value(6), q.value(7), q.value(8), q.value(9)});
    }
    m_jobOf.clear();
    QSqlQuery jobs = m_db.query(QStringLiteral("select intID, intJobID from Employee"));
    while (jobs.next())
        m_jobOf.insert(jobs.value(0).toInt(), jobs.value(1).toInt());
}

// Collects the distinct bands of the job and, when an employee is given, his own as well; the
// union drops a band that both have. Without distBillKind just the rows of bill kind 1 count, and
// a null kind is taken as 1.
QList<CategoryBandRules::BandRow> CategoryBandRules::BandRows(int jobId, int employeeId, bool distBillKind) const
{
    const QString category = m_statistics ? QStringLiteral("ifnull(intTurnoverCate,0)")
                                          : QStringLiteral("ifnull(intItemKind,0)");
    const QString billKind = distBillKind ? QStringLiteral("1=1") : QStringLiteral("ifnull(intBillKind,1)=1");
    QString sql = QStringLiteral("select distinct decBeginTurnover, decEndTurnover, %1 from GainTurnoverByAreaJob where "
                                 "intJobID=? and %2 and %3")
                      .arg(category, rowsCondition(), billKind);
    QVariantList params{jobId};
    if (employeeId > 0) {
        sql += QStringLiteral(" union select decBeginTurnover, decEndTurnover, %1 from GainTurnoverByArea where "
                              "intEmployeeID=? and %2 and %3")
                   .arg(category, rowsCondition(), billKind);
        params << employeeId;
    }
    QSqlQuery q = m_db.query(sql, params);
    QList<BandRow> rows;
    while (q.next()) {
        BandRow row{q.value(2).toInt(), q.value(0).toDouble(), q.value(1).toDouble(), QString()};
        if (row.categoryId == 0)
            continue; // the whole-turnover rules have bands of their own
        row.text = FloatToStr(row.begin) + QLatin1Char('~') + FloatToStr(row.end);
        rows.append(row);
    }
    // The order is that of the texts, not of the numbers: "1000~2000" comes before "500~1000".
    // Equal texts, the same band in several categories, keep the order of the query.
    std::stable_sort(rows.begin(), rows.end(), [](const BandRow &a, const BandRow &b) { return a.text < b.text; });
    return rows;
}

// Works by its argument, not by the page's current mode. Mode 1 also takes the plain rules without
// a mode, and any other value deletes those of mode 2. The category mode is not looked at, so rows
// of both kinds of category go.
void CategoryBandRules::Initialise(int turnoverMode)
{
    const QString condition = turnoverMode == 1 ? QStringLiteral("(intTurnoverMode=1) or (intTurnoverMode is null)")
                                                : QStringLiteral("intTurnoverMode=2");
    DbTransaction transaction(m_db);
    m_db.exec(QStringLiteral("delete from GainTurnoverByAreaJob where ") + condition);
    m_db.exec(QStringLiteral("delete from GainTurnoverByArea where ") + condition);
    transaction.commit();
    Load();
}

// Show and Store both map the component through here, so a value entered in a designated cell is
// found again in the walk-in columns.
CategoryBandRules::Component CategoryBandRules::pairOf(Component c) const
{
    // Without designation every component is the walk-in one.
    return m_distSpecify ? c : (c == DesignatedRate ? WalkInRate : c == DesignatedFixed ? WalkInFixed : c);
}

// Has three results. An empty outer optional means that this key says nothing and the next source
// may be asked. A filled outer one with an empty inner one means that a value exists in the other
// form, so the search ends with a blank cell. Otherwise it holds the number, and 0 is a number
// like any other.
std::optional<std::optional<double>> CategoryBandRules::answer(const Key &key, Component component) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    if (component == CostRate) {
        if (it->costRate.isNull())
            return std::nullopt;
        return std::optional<double>(it->costRate.toDouble());
    }
    const bool designated = designatedComponent(component);
    const QVariant &value = designated ? it->valueA : it->value;
    if (value.isNull())
        return std::nullopt;
    const int type = (designated ? it->typeA : it->type).toInt();
    // A row with a fixed amount of 5 gives a blank for the rate component; returning nullopt here
    // would let an inherited rate appear beside the employee's own fixed amount.
    if (type == (rateComponent(component) ? commission::GainByRate : commission::GainByValue))
        return std::optional<double>(value.toDouble());
    return std::optional<double>();
}

CategoryBandRules::Cell CategoryBandRules::Show(int jobId, int employeeId, const Slot &slot) const
{
    const Component component = pairOf(slot.component);
    const bool employee = employeeId > 0;
    const Key own{employee ? 1 : 0, employee ? employeeId : jobId, slot.categoryId, slot.billKind, slot.begin, slot.end};
    if (const auto a = answer(own, component))
        return {*a, false};
    // The job's category rule, then the whole-turnover rules.
    QList<Key> sources;
    // An employee missing from the map gets job 0.
    const int job = employee ? m_jobOf.value(employeeId, 0) : jobId;
    if (employee) {
        // For an employee the order is own category rule, job's category rule, own whole-turnover
        // rule, job's whole-turnover rule. Whole-turnover rules are looked up with category 0 and
        // bill kind 1, whatever the slot's bill kind, but with the same band limits.
        sources << Key{0, job, slot.categoryId, slot.billKind, slot.begin, slot.end}
                << Key{1, employeeId, 0, 1, slot.begin, slot.end};
    }
    sources << Key{0, job, 0, 1, slot.begin, slot.end};
    for (const Key &key : sources)
        if (const auto a = answer(key, component))
            return {*a, a->has_value()};
    return {};
}

// Writes one component of one band row, or clears it when entry is empty. The checks come before
// the transaction, so a refused value changes nothing.
void CategoryBandRules::Store(int jobId, int employeeId, const Slot &slot, std::optional<double> entry, bool sync)
{
    const Component component = pairOf(slot.component);
    if (entry && *entry < 0)
        throw Exception(component == WalkInFixed || component == DesignatedFixed
                            ? QStringLiteral("固定提成数值有误")
                            : QStringLiteral("提成率数值应该大于0"));
    const bool employee = employeeId > 0;
    const QString table = categoryBandTable(employee);
    const int owner = employee ? employeeId : jobId;
    // The category goes into one of the two columns and the other gets 0, which is what
    // rowsCondition asks for in each mode.
    const int itemKind = m_statistics ? 0 : slot.categoryId;
    const int turnoverCate = m_statistics ? slot.categoryId : 0;
    const bool designated = designatedComponent(component);
    DbTransaction transaction(m_db);
    if (!employee && sync) {
        // Number of the component group for the DAO: 1 cost rate, 2 walk-in, 3 designated. Rate
        // and fixed amount have one number because they share their columns.
        const int which = component == CostRate ? 1 : designated ? 3 : 2;
        if (m_turnoverMode == 0)
            m_dao.ClearEmployeeBandGains(jobId, itemKind, turnoverCate, slot.billKind, slot.begin, slot.end, which);
        else
            m_dao.ClearEmployeeBandGainsByMode(jobId, itemKind, turnoverCate, slot.billKind, m_turnoverMode,
                                               slot.begin, slot.end, which);
    }
    const QVariant found = m_db.scalar(
        QStringLiteral("select intID from %1 where %2=? and ifnull(intItemKind,0)=? and ifnull(intTurnoverCate,0)=? "
                       "and ifnull(intBillKind,1)=? and decBeginTurnover=? and decEndTurnover=? and %3 order by intID "
                       "limit 1")
            .arg(table, categoryBandOwner(employee), rowsCondition()),
        {owner, itemKind, turnoverCate, slot.billKind, slot.begin, slot.end});
    // A value counts as set when its type is 19 or 20 and it is not null. The ifnull keeps a null
    // type from making the negated test null, which would stop the delete below from matching.
    const QString walkInSet = QStringLiteral("(ifnull(intGainType,0) in (19,20) and decGainValue is not null)");
    const QString designatedSet = QStringLiteral("(ifnull(intGainType_A,0) in (19,20) and decGainValue_A is not null)");
    QString typeColumn, valueColumn, othersEmpty;
    // Picks the columns to write and the test that the row's other two groups are empty. For
    // WalkInRate these are the cost rate and the designated pair.
    switch (component) {
    case CostRate:
        valueColumn = QStringLiteral("decCostRate");
        othersEmpty = QStringLiteral("not %1 and not %2").arg(walkInSet, designatedSet);
        break;
    case WalkInRate:
    case WalkInFixed:
        typeColumn = QStringLiteral("intGainType");
        valueColumn = QStringLiteral("decGainValue");
        othersEmpty = QStringLiteral("decCostRate is null and not %1").arg(designatedSet);
        break;
    default:
        typeColumn = QStringLiteral("intGainType_A");
        valueColumn = QStringLiteral("decGainValue_A");
        othersEmpty = QStringLiteral("decCostRate is null and not %1").arg(walkInSet);
        break;
    }
    if (!entry) {
        if (!found.isNull()) {
            // A row left holding nothing goes.
            m_db.exec(QStringLiteral("delete from %1 where intID=? and %2").arg(table, othersEmpty), {found});
            // Runs after the delete in both cases. If the row is gone it matches nothing; if the
            // row still has, say, a cost rate, just the cleared component's columns become null.
            const QString clear = typeColumn.isEmpty() ? QStringLiteral("%1=null").arg(valueColumn)
                                                       : QStringLiteral("%1=null, %2=null").arg(typeColumn, valueColumn);
            m_db.exec(QStringLiteral("update %1 set %2 where intID=?").arg(table, clear), {found});
        }
    } else {
        QVariant id = found;
        if (id.isNull()) {
            // The new row starts with type 0 for both pairs, meaning no value yet, and the update
            // below fills the entered component. Mode 0 is stored as null, because rowsCondition
            // looks for null in that mode.
            m_db.exec(QStringLiteral("insert into %1 (%2, decBeginTurnover, decEndTurnover, intGainType, intGainType_A, "
                                     "intItemKind, intTurnoverCate, intBillKind, intTurnoverMode) values (?, ?, ?, 0, "
                                     "0, ?, ?, ?, ?)")
                          .arg(table, categoryBandOwner(employee)),
                      {owner, slot.begin, slot.end, itemKind, turnoverCate, slot.billKind,
                       m_turnoverMode == 0 ? QVariant() : QVariant(m_turnoverMode)});
            id = m_db.lastInsertId();
        }
        if (typeColumn.isEmpty())
            m_db.exec(QStringLiteral("update %1 set %2=? where intID=?").arg(table, valueColumn), {*entry, id});
        else
            m_db.exec(QStringLiteral("update %1 set %2=?, %3=? where intID=?").arg(table, typeColumn, valueColumn),
                      {rateComponent(component) ? commission::GainByRate : commission::GainByValue, *entry, id});
    }
    transaction.commit();
    Load();
}

// The caller chooses the kind of category here, independently of m_statistics; page has no effect
// when statistics is set. Stopped entries are left out, though rules stored for them remain.
QList<CategoryBandRules::Category> CategoryBandRules::Categories(bool statistics, int page) const
{
    const int parent = statistics ? 100 : (page == 2 ? 4 : 3);
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode, vhrName from BaseData where intParentID=? and "
                                            "bitIsStoped=0 order by vhrCode"),
                             {parent});
    QList<Category> categories;
    while (q.next())
        categories.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return categories;
}

} // namespace quellix
