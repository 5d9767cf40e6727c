/*
 * Writes single cells of the rule editor to the commission and performance tables of an employee
 * or a job. Each save checks the entry, normalises the key, looks the row up and then updates,
 * inserts or deletes it inside one transaction. Commission and cost share a row, so clearing one
 * must spare the other, while performance has tables of its own. For a job with `sync` set, the
 * data access object is also called before the commit to deal with the employees' own rules.
 */
#include "ItemGainRuleSaver.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/CommissionCodes.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// Identifiers come only from these pairs, never from outside input.
QString gainTable(bool employee) { return employee ? QStringLiteral("GainItem") : QStringLiteral("GainItemJob"); }
QString turnoverTable(bool employee)
{
    return employee ? QStringLiteral("Item_EmployeeTurnover") : QStringLiteral("Item_JobTurnover");
}
// Must be picked by the same flag as the table, since each table is keyed by its own owner column.
QString ownerColumn(bool employee) { return employee ? QStringLiteral("intEmployeeID") : QStringLiteral("intJobID"); }

// No entry means the cell is cleared and passes. A rate may be 0 to 100 with both ends included,
// so 100 passes and 100.5 throws; a fixed value has only the lower bound. The saves call this
// before they open a transaction, so a refused entry touches nothing.
void checkEntry(const std::optional<double> &entry, bool rate, const char *rateRefusal, const char *fixedRefusal)
{
    if (!entry)
        return;
    if (rate && (*entry < 0 || *entry > 100))
        throw Exception(QString::fromUtf8(rateRefusal));
    if (!rate && *entry < 0)
        throw Exception(QString::fromUtf8(fixedRefusal));
}

// A cleared cell becomes a null in the database, which is not the same as an entered 0.
QVariant entryValue(const std::optional<double> &entry) { return entry ? QVariant(*entry) : QVariant(); }

// Rows of bill kind 1 are kept under card type 0. Without this, a key with bill kind 1 and card
// type 7 would miss the stored row and create a second one for the same cell.
ItemGainRuleSaver::Key normalised(ItemGainRuleSaver::Key key)
{
    if (key.billKind == 1)
        key.cardTypeId = 0;
    return key;
}

} // namespace

// Both are held by reference, so they must outlive the saver.
ItemGainRuleSaver::ItemGainRuleSaver(DbConnection &db, Tdm_DAO &dao) : m_db(db), m_dao(dao) {}

std::optional<int> ItemGainRuleSaver::findGainRow(Owner owner, const Key &key)
{
    // The rows the system writes have no band, so (0, 0) is part of the key.
    const QVariant id = m_db.scalar(
        QStringLiteral("select intID from %1 where %2=? and intItemID=? and intItemOperateID=? and "
                       "intItemOperateID2=? and intBillKind=? and intCardTypeID=? and decBeginTurnover=0 and "
                       "decEndTurnover=0")
            .arg(gainTable(owner.employee), ownerColumn(owner.employee)),
        {owner.id, key.itemId, key.operateId, key.operateId2, key.billKind, key.cardTypeId});
    if (id.isNull())
        return std::nullopt;
    return id.toInt();
}

// The caller must have found no row for the key first, as nothing here checks for a duplicate. The
// returned id lets it fill in the value straight afterwards.
int ItemGainRuleSaver::insertGainRow(Owner owner, const Key &key)
{
    // A new row starts with nothing set: no band, no gain types, no cost.
    m_db.exec(QStringLiteral("insert into %1 (%2, intItemID, intItemOperateID, intItemOperateID2, intBillKind, "
                             "intCardTypeID, decBeginTurnover, decEndTurnover, intGainType, intGainType_A, "
                             "bitCostPercent, intItemType) values (?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0)")
                  .arg(gainTable(owner.employee), ownerColumn(owner.employee)),
              {owner.id, key.itemId, key.operateId, key.operateId2, key.billKind, key.cardTypeId});
    return int(m_db.lastInsertId());
}

// Sets the walk-in or the designated half of a row; the other half and the cost stay as they are.
void ItemGainRuleSaver::SaveGain(Owner owner, Key key, bool designated, bool rate, std::optional<double> entry,
                                 bool sync)
{
    checkEntry(entry, rate, "设置的“提成率”应在0~100%之间", "设置的“固定提成”数值有误");
    key = normalised(key);
    const QString table = gainTable(owner.employee);
    const QString typeColumn = designated ? QStringLiteral("intGainType_A") : QStringLiteral("intGainType");
    const QString valueColumn = designated ? QStringLiteral("decGainValue_A") : QStringLiteral("decGainValue");
    const QString otherValue = designated ? QStringLiteral("decGainValue") : QStringLiteral("decGainValue_A");
    DbTransaction transaction(m_db);
    std::optional<int> row = findGainRow(owner, key);
    // The row goes only when the other half and the cost are null too. Clearing the walk-in value
    // while a designated 5 is stored takes the update below instead, which nulls just the walk-in
    // columns.
    if (row && !entry
        && m_db.scalar(QStringLiteral("select count(*) from %1 where intID=? and %2 is null and decCost is null")
                           .arg(table, otherValue),
                       {*row})
                   .toInt()
               > 0) {
        m_db.exec(QStringLiteral("delete from %1 where intID=?").arg(table), {*row});
    } else if (row || entry) {
        // Reached without a row only when there is an entry, so clearing a cell that was never set
        // inserts nothing.
        if (!row) {
            row = insertGainRow(owner, key);
        }
        // One value column serves both rate and fixed amount, and the type tells which it is.
        // Clearing nulls both together, so no type is left without a value.
        const QVariant type = entry ? QVariant(rate ? commission::GainByRate : commission::GainByValue) : QVariant();
        m_db.exec(QStringLiteral("update %1 set %2=?, %3=? where intID=?").arg(table, typeColumn, valueColumn),
                  {type, entryValue(entry), *row});
    }
    // Runs whichever branch was taken, so clearing a job's cell reaches the employees as well.
    if (!owner.employee && sync)
        m_dao.DeleteJobEmployeeItemGains(owner.id, key.itemId, key.operateId, key.operateId2, designated, key.billKind,
                                         key.cardTypeId, 0, 0);
    transaction.commit();
}

// Rate and fixed cost share `decCost`, with `bitCostPercent` telling them apart, so entering one
// replaces the other. The cost belongs to the whole row, hence no walk-in or designated choice.
void ItemGainRuleSaver::SaveCost(Owner owner, Key key, bool rate, std::optional<double> entry, bool sync)
{
    checkEntry(entry, rate, "成本率的数值范围应该在0~100%之间", "固定成本数值有误");
    key = normalised(key);
    const QString table = gainTable(owner.employee);
    DbTransaction transaction(m_db);
    std::optional<int> row = findGainRow(owner, key);
    // True when the row has a cost of the kind being cleared and neither half has a commission
    // type by rate or by value. A null type counts as 0. A row with a rate cost and a designated
    // commission therefore survives the clearing, with only its cost nulled.
    const bool holdsOnlyThisCost
        = row
          && m_db.scalar(QStringLiteral("select count(*) from %1 where intID=? and decCost is not null and "
                                        "(bitCostPercent<>0)=? and ifnull(intGainType, 0) not in (?, ?) and "
                                        "ifnull(intGainType_A, 0) not in (?, ?)")
                             .arg(table),
                         {*row, rate ? 1 : 0, commission::GainByRate, commission::GainByValue,
                          commission::GainByRate, commission::GainByValue})
                     .toInt()
                 > 0;
    if (row && !entry && holdsOnlyThisCost) {
        m_db.exec(QStringLiteral("delete from %1 where intID=?").arg(table), {*row});
    } else if (row || entry) {
        // Clearing where no row exists writes no empty row.
        if (!row) {
            row = insertGainRow(owner, key);
        }
        m_db.exec(QStringLiteral("update %1 set bitCostPercent=?, decCost=? where intID=?").arg(table),
                  {rate ? 1 : 0, entryValue(entry), *row});
    }
    if (!owner.employee && sync)
        m_dao.DeleteInvalidItemGains(owner.id, key.itemId, key.operateId, key.operateId2, key.billKind, key.cardTypeId);
    transaction.commit();
}

// Walk-in and designated performance are separate rows told apart by `intSpecifyMode`, not two
// halves of one row. Clearing can thus delete the row outright without asking what else it holds.
void ItemGainRuleSaver::SaveTurnover(Owner owner, Key key, bool designated, bool rate, std::optional<double> entry,
                                     bool sync)
{
    checkEntry(entry, rate, "业绩率数值有误", "固定业绩数值有误");
    key = normalised(key);
    const QString table = turnoverTable(owner.employee);
    const int specifyMode = designated ? 2 : 1;
    DbTransaction transaction(m_db);
    const QVariant found = m_db.scalar(
        QStringLiteral("select intID from %1 where %2=? and intItemID=? and intItemOperateID=? and "
                       "intItemOperateID2=? and intBillKind=? and intCardTypeID=? and intSpecifyMode=?")
            .arg(table, ownerColumn(owner.employee)),
        {owner.id, key.itemId, key.operateId, key.operateId2, key.billKind, key.cardTypeId, specifyMode});
    std::optional<int> row = found.isNull() ? std::nullopt : std::optional<int>(found.toInt());
    // Only a change of an existing job row takes the employees along.
    if (row && !owner.employee && sync && owner.id > 0)
        m_dao.DeleteJobEmployeeItemTurnover(owner.id, key.itemId, key.operateId, key.operateId2, designated,
                                            key.billKind, key.cardTypeId);
    // An employee's 0 is a value like a job's: it credits no performance
    // instead of falling back to the job's share.
    if (row && !entry) {
        m_db.exec(QStringLiteral("delete from %1 where intID=?").arg(table), {*row});
    } else if (entry) {
        if (!row) {
            m_db.exec(QStringLiteral("insert into %1 (%2, intItemID, intItemOperateID, intItemOperateID2, intBillKind, "
                                     "intCardTypeID, intSpecifyMode) values (?, ?, ?, ?, ?, ?, ?)")
                          .arg(table, ownerColumn(owner.employee)),
                      {owner.id, key.itemId, key.operateId, key.operateId2, key.billKind, key.cardTypeId,
                       specifyMode});
            row = int(m_db.lastInsertId());
        }
        // Writes both columns so that a row holds either a rate or a fixed value. A rate of 30
        // stores 30 and null; a later fixed 12 turns that into null and 12.
        m_db.exec(QStringLiteral("update %1 set decTurnoverRate=?, decTurnoverValue=? where intID=?").arg(table),
                  {rate ? QVariant(*entry) : QVariant(), rate ? QVariant() : QVariant(*entry), *row});
    }
    transaction.commit();
}

// Empties both tables whole, for all owners, including costs and rows with a turnover band. One
// transaction covers both deletes, so jobs and employees are reset together.
void ItemGainRuleSaver::InitialiseGains()
{
    DbTransaction transaction(m_db);
    m_db.exec(QStringLiteral("delete from GainItemJob"));
    m_db.exec(QStringLiteral("delete from GainItem"));
    transaction.commit();
}

// Clears the performance rules of all jobs and employees; commissions and costs are in other
// tables and stay.
void ItemGainRuleSaver::InitialiseTurnover()
{
    DbTransaction transaction(m_db);
    m_db.exec(QStringLiteral("delete from Item_JobTurnover"));
    m_db.exec(QStringLiteral("delete from Item_EmployeeTurnover"));
    transaction.commit();
}

} // namespace quellix
