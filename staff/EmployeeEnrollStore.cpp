/*
 * Keeps an employee's enrolment rows, replacing them as a set inside one transaction and telling
 * whether the employee has any enrolment data.
 */
#include "EmployeeEnrollStore.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

QList<EmployeeEnrollStore::Row> EmployeeEnrollStore::Load(int employeeId)
{
    QList<Row> rows;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intEmployeeID, intEnrollID, intEnrollNO from EmployeeEnroll "
                                            "where intEmployeeID=? order by intID"),
                             {employeeId});
    while (q.next())
        rows << Row{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
    return rows;
}

// Stored rows whose id is missing from keep are deleted, then added is inserted: with rows 1, 2, 3
// and keep 1, 3, row 2 goes. The id and employee inside each added row are ignored in favour of
// employeeId.
void EmployeeEnrollStore::Replace(int employeeId, const QList<int> &keep, const QList<Row> &added)
{
    DbTransaction tx(m_db);
    for (const Row &stored : Load(employeeId))
        if (!keep.contains(stored.id))
            m_db.exec(QStringLiteral("delete from EmployeeEnroll where intID=?"), {stored.id});
    for (const Row &r : added)
        m_db.exec(QStringLiteral("insert into EmployeeEnroll (intEmployeeID, intEnrollID, intEnrollNO) values (?, ?, ?)"),
                  {employeeId, r.enrollId, r.enrollNo});
    tx.commit();
}

void EmployeeEnrollStore::DeleteAll(int employeeId)
{
    m_db.exec(QStringLiteral("delete from EmployeeEnroll where intEmployeeID=?"), {employeeId});
}

bool EmployeeEnrollStore::HasAny(int employeeId)
{
    // Adds the counts of two tables, so rows in either one suffice; the id is bound once for each.
    return m_db.scalar(QStringLiteral("select (select count(*) from EmployeeEnroll where intEmployeeID=?) + "
                                      "(select count(*) from EnrollData where intType=2 and intIdentityID=?)"),
                       {employeeId, employeeId}, 0)
               .toInt()
        > 0;
}

} // namespace quellix
