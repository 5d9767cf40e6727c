/*
 * Keeps a system user's finger enrolments in UserEnroll. Load lists them by id, and Replace uses
 * that list to work out which stored rows go.
 */
#include "TDM_UserEnroll.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

QList<TDM_UserEnroll::Row> TDM_UserEnroll::Load(int userId)
{
    QList<Row> out;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intUserID, intEnrollID, intEnrollNO from UserEnroll "
                                            "where intUserID = ? order by intID"),
                             {userId});
    while (q.next())
        out << Row{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
    return out;
}

void TDM_UserEnroll::Replace(int userId, const QList<int> &keep, const QList<Row> &added)
{
    DbTransaction tx(m_db);
    // The deletions come before the inserts: the new rows get ids that are not in keep and would
    // be deleted otherwise. With rows 4, 5 and 6 stored and keep {5}, rows 4 and 6 go.
    for (const Row &stored : Load(userId))
        if (!keep.contains(stored.id))
            m_db.exec(QStringLiteral("delete from UserEnroll where intID = ?"), {stored.id});
    for (const Row &r : added)
        m_db.exec(QStringLiteral("insert into UserEnroll (intUserID, intEnrollID, intEnrollNO) values (?, ?, ?)"),
                  {r.userId, r.enrollId, r.enrollNo});
    tx.commit();
}

} // namespace quellix
