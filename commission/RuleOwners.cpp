/*
 * Reads the active jobs and the employees not marked deleted into two lists ordered by code, and
 * answers from them without further queries. Load must run first, and again to pick up changes.
 */
#include "RuleOwners.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

void RuleOwners::Load(DbConnection &db)
{
    m_jobs.clear();
    // A null bitIsStoped leaves a job out, while a null bitIsDel below keeps the employee.
    QSqlQuery jobs = db.query(QStringLiteral("select intID, vhrCode, vhrName from BaseData where (bitIsStoped=0) and "
                                             "(intParentID=2) order by vhrCode"));
    while (jobs.next())
        m_jobs.append({jobs.value(0).toInt(), jobs.value(1).toString(), jobs.value(2).toString(), 0});
    m_employees.clear();
    QSqlQuery employees = db.query(QStringLiteral("select intID, vhrCode, vhrName, intJobID, ifnull(intStatus, 0) from Employee where "
                                                  "(ifnull(bitIsDel, 0)=0) order by vhrCode"));
    while (employees.next())
        m_employees.append({employees.value(0).toInt(), employees.value(1).toString(), employees.value(2).toString(),
                            employees.value(3).toInt(), employees.value(4).toInt()});
}

QList<RuleOwners::Owner> RuleOwners::Employees(int jobId) const
{
    // 0 asks for everyone, so employees without a job cannot be listed by themselves.
    if (jobId == 0)
        return m_employees;
    QList<Owner> list;
    for (const Owner &e : m_employees)
        if (e.jobId == jobId)
            list.append(e);
    return list;
}

int RuleOwners::JobOf(int employeeId) const
{
    for (const Owner &e : m_employees)
        if (e.id == employeeId)
            return e.jobId;
    // An unknown or deleted employee gives 0, as does one whose intJobID is null.
    return 0;
}

} // namespace quellix
