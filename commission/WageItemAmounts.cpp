/*
 * Keeps the wage-item amounts of jobs and employees in memory and writes single changes back to
 * their tables. Lookups read only these in-memory copies and fall back from employee to job to
 * item, so Load has to run first. Each store checks the amount, writes it, then rereads both
 * amount maps; items and owners are refreshed by Load alone.
 */
#include "WageItemAmounts.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"
#include "data_access/WageAmounts.h"

#include <QSqlQuery>

namespace quellix {

namespace {

std::optional<double> storedMoney(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

} // namespace

WageItemAmounts::WageItemAmounts(DbConnection &db, Tdm_DAO &dao) : m_db(db), m_dao(dao) {}

void WageItemAmounts::Load()
{
    m_items.clear();
    QSqlQuery items = m_db.query(QStringLiteral("select intID, vhrName, decMoney from WageItem where "
                                                "ifnull(bitIsStop, 0)=0 order by intShowNO, vhrCode"));
    while (items.next())
        m_items.append({items.value(0).toInt(), items.value(1).toString(), storedMoney(items.value(2))});
    m_owners.Load(m_db);
    loadAmounts();
}

// A row whose decMoney is null still gets a map entry with an empty value. That entry counts as
// the owner's own row in the lookups and as existing in store.
void WageItemAmounts::loadAmounts()
{
    m_jobAmounts.clear();
    QSqlQuery jobs = m_db.query(QStringLiteral("select intItemID, intJobID, decMoney from WageItemJobSetting"));
    while (jobs.next())
        m_jobAmounts.insert({jobs.value(0).toInt(), jobs.value(1).toInt()}, storedMoney(jobs.value(2)));
    m_employeeAmounts.clear();
    QSqlQuery employees
        = m_db.query(QStringLiteral("select intItemID, intEmployeeID, decMoney from WageItemEmployeeSetting"));
    while (employees.next())
        m_employeeAmounts.insert({employees.value(0).toInt(), employees.value(1).toInt()},
                                 storedMoney(employees.value(2)));
}

std::optional<double> WageItemAmounts::itemMoney(int itemId) const
{
    for (const WageItem &item : m_items)
        if (item.id == itemId)
            return item.money;
    // Load reads only items that are not stopped, so a stopped item ends here with no amount.
    return std::nullopt;
}

WageItemAmounts::Amount WageItemAmounts::JobAmount(int itemId, int jobId) const
{
    // The test is for the row, not its value: a stored row with null money returns an empty amount
    // and does not fall back to the item.
    auto own = m_jobAmounts.constFind({itemId, jobId});
    if (own != m_jobAmounts.constEnd())
        return {*own, false};
    const std::optional<double> money = itemMoney(itemId);
    return {money, money.has_value()};
}

WageItemAmounts::Amount WageItemAmounts::EmployeeAmount(int itemId, int employeeId) const
{
    auto own = m_employeeAmounts.constFind({itemId, employeeId});
    if (own != m_employeeAmounts.constEnd())
        return {*own, false};
    // JobAmount marks a job's own amount as not inherited, but for the employee it is, so the flag
    // is set anew. With item 50, job 80 and no employee row, the job reads 80 not inherited, the
    // employee 80 inherited.
    Amount fromJob = JobAmount(itemId, m_owners.JobOf(employeeId));
    fromJob.inherited = fromJob.value.has_value();
    return fromJob;
}

void WageItemAmounts::refuseOutOfBound(std::optional<double> amount)
{
    // No amount means a deletion, so there is nothing to check.
    if (!amount)
        return;
    if (const QString refusal = WageAmounts::Refusal(QStringLiteral("工资项目金额"), *amount); !refusal.isEmpty())
        throw Exception(refusal);
}

// The caller takes exists from the loaded maps. An existing row is deleted or updated, a new
// amount is inserted, and no row with no amount does nothing.
void WageItemAmounts::store(const QString &table, const QString &ownerColumn, int itemId, int ownerId,
                            std::optional<double> amount, bool exists)
{
    // Table and column names come from the two callers below only.
    if (exists && !amount)
        m_db.exec(QStringLiteral("delete from %1 where intItemID=? and %2=?").arg(table, ownerColumn), {itemId, ownerId});
    else if (exists)
        m_db.exec(QStringLiteral("update %1 set decMoney=? where intItemID=? and %2=?").arg(table, ownerColumn),
                  {*amount, itemId, ownerId});
    else if (amount)
        m_db.exec(QStringLiteral("insert into %1 (intItemID, %2, decMoney) values (?, ?, ?)").arg(table, ownerColumn),
                  {itemId, ownerId, *amount});
}

void WageItemAmounts::StoreJobAmount(int itemId, int jobId, std::optional<double> amount, bool unify)
{
    refuseOutOfBound(amount);
    DbTransaction transaction(m_db);
    store(QStringLiteral("WageItemJobSetting"), QStringLiteral("intJobID"), itemId, jobId, amount,
          m_jobAmounts.contains({itemId, jobId}));
    if (unify)
        m_dao.DeleteJobEmployeeWageItem(itemId, jobId);
    // The job's row and the removal of its employees' rows are committed together. The reload
    // follows because unify changes the employee table as well.
    transaction.commit();
    loadAmounts();
}

void WageItemAmounts::StoreEmployeeAmount(int itemId, int employeeId, std::optional<double> amount)
{
    refuseOutOfBound(amount);
    store(QStringLiteral("WageItemEmployeeSetting"), QStringLiteral("intEmployeeID"), itemId, employeeId, amount,
          m_employeeAmounts.contains({itemId, employeeId}));
    loadAmounts();
}

} // namespace quellix
