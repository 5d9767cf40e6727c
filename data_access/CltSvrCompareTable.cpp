/*
 * Pairs server rows with local rows in a comparison table and reads the result back.
 * PlaceServerRow works on a table that already holds the local rows, and ServerOnlyIds and the
 * header's Rows template then query what it left there. The table itself is the shared state; the
 * object holds just the connection and the table name.
 */
#include "CltSvrCompareTable.h"

#include "CltSvrCompareFilter.h"
#include "core/sys/DbConnection.h"

#include <QSqlQuery>
#include <QStringList>

namespace quellix {

void CltSvrCompareTable::PlaceServerRow(const QString &guid, int globalId, const std::function<int()> &insertServerOnly)
{
    int row = 0;
    int globalId2 = 0;
    if (!guid.isEmpty()) {
        // The table name is the caller's own.
        QSqlQuery q = m_db.query(QStringLiteral("select intID, intGlobalID2 from %1 where uGUID=? order by intID limit 1")
                                     .arg(m_table),
                                 {guid});
        if (q.next()) {
            row = q.value(0).toInt();
            globalId2 = q.value(1).toInt();
        }
    }
    // Zero means no match, so ids from insertServerOnly must be real intID values. A new row keeps
    // globalId2 at 0 and so gets intHasCorr 0. For a matched row and server id 40, a mapped id of
    // 40 gives 1 and 57 gives 2.
    if (!row)
        row = insertServerOnly();
    m_db.exec(QStringLiteral("update %1 set intGlobalID=?, intHasCorr=? where intID=?").arg(m_table),
              {globalId, CltSvrCompareFilter::Correspondence(globalId, globalId2), row});
}

// The fixed list ends in a comma, so extraColumns must name at least one column.
QSqlQuery CltSvrCompareTable::query(const QString &where, const QString &extraColumns) const
{
    // The table name and the condition are the callers' own pieces.
    return m_db.query(QStringLiteral("select intLocalID, intGlobalID, intGlobalID2, vhrCode, vhrName, bitIsStop, intHasCorr, ")
                      + extraColumns + QStringLiteral(" from ") + m_table
                      + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where) + QStringLiteral(" order by intID"));
}

// Positions 0 to 6 follow the select list in query(); change both together, along with the column
// 7 start that readExtra relies on.
void CltSvrCompareTable::readCommon(const QSqlQuery &q, CltSvrCompareRow &row)
{
    row.localId = q.value(0).toInt();
    row.globalId = q.value(1).toInt();
    row.globalId2 = q.value(2).toInt();
    row.code = q.value(3).toString();
    row.name = q.value(4).toString();
    row.stopped = q.value(5).toInt() != 0;
    row.hasCorr = q.value(6).toInt();
}

QString CltSvrCompareTable::ServerOnlyIds() const
{
    QSqlQuery q = m_db.query(
        QStringLiteral("select intGlobalID from %1 where intGlobalID>0 and intLocalID=0 order by intID").arg(m_table));
    QStringList ids;
    while (q.next())
        ids << QString::number(q.value(0).toInt());
    return ids.join(QLatin1Char(','));
}

} // namespace quellix
