/*
 * Reads one card number's recorded operations into the caller's table, newest first by intID, and
 * words the log's title.
 */
#include "MemberCardManageLog.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

int MemberCardManageLog::Load(const QString &cardNo, int limit, MemTable &rows)
{
    // A limit of 0 or less is bound as -1, which the query takes as no cap; binding 0 itself would
    // return no rows.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intMemberCardID, vhrMemberCardNO, intDateType, dtmOPDateTime,"
                                            " vhrReason, vhrNewCardNO, vhrOPMan from Member_CardManage"
                                            " where vhrMemberCardNO=? order by intID desc limit ?"),
                             {cardNo, limit > 0 ? limit : -1});
    rows.close();
    rows.fillFromQuery(q);
    rows.first();
    return rows.rowCount();
}

QString MemberCardManageLog::Title(const QString &cardNo, const QString &newestReason)
{
    QString title = QStringLiteral("会员卡号[") + cardNo + QLatin1Char(']');
    if (!newestReason.isEmpty())
        title += QStringLiteral(",已[") + newestReason + QLatin1Char(']');
    return title;
}

} // namespace quellix
