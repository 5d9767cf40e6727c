/*
 * Keeps the commission rules for card issue and deposit in maps and writes each change through to
 * Member_CardTypeGainSetting. Load has to run first; Show then answers from the loaded maps, going
 * from an employee to his job where needed. Store and Initialise change the table and reread the
 * rule rows, so the maps follow the database. The Value enum, the column array and the select list
 * in loadRules share one order, 0 to 3, and must change together.
 */
#include "CardOperateGainRules.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// The stored column of each value cell. The pairs are crossed on purpose:
// card issue keeps its fixed amount in the plain column, deposit its rate.
const char *const kCardGainColumns[] = {"decCreateCardGain", "decCreateCardGain2", "decSufficientGain2",
                                        "decSufficientGain"};

// Flipping the lowest bit swaps 0 with 1 (issue) and 2 with 3 (deposit). This holds while the two
// cells of a kind stay neighbours and the first has an even index.
int twinOf(int index) { return index ^ 1; }

std::optional<double> optionalReal(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

} // namespace

CardOperateGainRules::CardOperateGainRules(DbConnection &db, Tdm_DAO &dao) : m_db(db), m_dao(dao) {}

QString CardOperateGainRules::ColumnOf(Value value) { return QString::fromLatin1(kCardGainColumns[int(value)]); }

void CardOperateGainRules::Load()
{
    m_owners.Load(m_db);
    m_mapped.clear();
    QSqlQuery mapped = m_db.query(QStringLiteral("select intCardTypeID, ifnull(intOpenCardItem, 0), "
                                                 "ifnull(intDepositItem, 0) from CardType_CardOptMappedItem"));
    // A card type may have several mapping rows; one row with an item is enough to set the flag.
    while (mapped.next()) {
        auto &flags = m_mapped[mapped.value(0).toInt()];
        flags.first = flags.first || mapped.value(1).toInt() > 0;
        flags.second = flags.second || mapped.value(2).toInt() > 0;
    }
    loadRules();
}

void CardOperateGainRules::loadRules()
{
    m_jobRules.clear();
    m_employeeRules.clear();
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intCardTypeID, intJobID, intEmployeeID, decCreateCardGain, "
                                            "decCreateCardGain2, decSufficientGain2, decSufficientGain "
                                            "from Member_CardTypeGainSetting order by intID"));
    // Rows come by rising intID and insert replaces, so of two rows with the same key the later
    // one counts. A row with an employee is an employee rule even if it also names a job; a row
    // with neither is left out.
    while (q.next()) {
        Rule rule;
        rule.id = q.value(0).toInt();
        for (int i = 0; i < 4; ++i)
            rule.values[i] = optionalReal(q.value(4 + i));
        const int cardType = q.value(1).toInt();
        if (!q.value(3).isNull())
            m_employeeRules.insert({cardType, q.value(3).toInt()}, rule);
        else if (!q.value(2).isNull())
            m_jobRules.insert({cardType, q.value(2).toInt()}, rule);
    }
}

// The pointer leads into the map and is valid until loadRules clears it, so Store must finish with
// it before reloading.
const CardOperateGainRules::Rule *CardOperateGainRules::find(int cardTypeId, bool employeeMode, int ownerId) const
{
    const QMap<Key, Rule> &rules = employeeMode ? m_employeeRules : m_jobRules;
    auto it = rules.constFind({cardTypeId, ownerId});
    return it == rules.constEnd() ? nullptr : &*it;
}

bool CardOperateGainRules::isMapped(int cardTypeId, Value value) const
{
    auto it = m_mapped.constFind(cardTypeId);
    if (it == m_mapped.constEnd())
        return false;
    const bool issue = value == Value::CreateFixed || value == Value::CreateRate;
    return issue ? it->first : it->second;
}

CardOperateGainRules::Cell CardOperateGainRules::Show(int cardTypeId, bool employeeMode, int ownerId, Value value) const
{
    Cell cell;
    cell.mapped = isMapped(cardTypeId, value);
    const int index = int(value);
    const Rule *rule = find(cardTypeId, employeeMode, ownerId);
    // Inheritance goes by the pair, not the cell. If the employee has a fixed 5 and his job a rate
    // of 10, the employee's rate cell stays empty, since showing 10 would suggest that both apply.
    if (employeeMode && (!rule || (!rule->values[index] && !rule->values[twinOf(index)]))) {
        if (const Rule *job = find(cardTypeId, false, m_owners.JobOf(ownerId))) {
            cell.value = job->values[index];
            cell.inherited = true;
        }
        return cell;
    }
    if (rule)
        cell.value = rule->values[index];
    return cell;
}

void CardOperateGainRules::Store(int cardTypeId, bool employeeMode, int ownerId, Value value,
                                 std::optional<double> entered, bool keepInStep)
{
    if (entered && *entered < 0)
        throw Exception(QStringLiteral("设置的提成参数数值有误"));
    const int index = int(value);
    const int twin = twinOf(index);
    const Rule *rule = find(cardTypeId, employeeMode, ownerId);
    DbTransaction transaction(m_db);
    if (rule) {
        // First cell of the other kind: for DepositRate (3) the twin is 2 and other is 0, so cells
        // 2, 0 and 1 must be empty before the row is deleted.
        const int other = index < 2 ? 2 : 0;
        if (!entered && !rule->values[twin] && !rule->values[other] && !rule->values[other + 1])
            m_db.exec(QStringLiteral("delete from Member_CardTypeGainSetting where intID=?"), {rule->id});
        else
            // Storing one of a kind's pair clears the other: a kind is either
            // a fixed amount or a rate, never both.
            m_db.exec(QStringLiteral("update Member_CardTypeGainSetting set %1=?, %2=null where intID=?")
                          .arg(ColumnOf(value), ColumnOf(Value(twin))),
                      {entered ? QVariant(*entered) : QVariant(), rule->id});
    } else if (entered) {
        // Clearing a cell that has no row writes nothing: a row without any
        // value must not exist.
        m_db.exec(QStringLiteral("insert into Member_CardTypeGainSetting (intCardTypeID, %1, %2) values (?, ?, ?)")
                      .arg(employeeMode ? QStringLiteral("intEmployeeID") : QStringLiteral("intJobID"), ColumnOf(value)),
                  {cardTypeId, ownerId, entered ? QVariant(*entered) : QVariant()});
    }
    // Inside the transaction, so that the job's new value and the removal of its employees' rows
    // are committed together.
    if (!employeeMode && keepInStep)
        m_dao.DeleteJobCardTypeGains(ownerId, cardTypeId);
    transaction.commit();
    loadRules();
}

void CardOperateGainRules::Initialise()
{
    // The owners and the item mappings are not touched, so rereading the rule rows is enough.
    m_db.exec(QStringLiteral("delete from Member_CardTypeGainSetting"));
    loadRules();
}

} // namespace quellix
