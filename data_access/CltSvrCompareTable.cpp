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
    if (!row)
        row = insertServerOnly();
    m_db.exec(QStringLiteral("update %1 set intGlobalID=?, intHasCorr=? where intID=?").arg(m_table),
              {globalId, CltSvrCompareFilter::Correspondence(globalId, globalId2), row});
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
