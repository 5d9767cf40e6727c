#include "TDM_Model_SysUser.h"

#include "DbConnection.h"

namespace quellix {

TDM_Model_SysUser::TDM_Model_SysUser(DbConnection &db) : m_db(db) {}

void TDM_Model_SysUser::GetActiveUsers(QList<UserEntry> &list) { AppendActiveUsers(list, 1); }

void TDM_Model_SysUser::AppendActiveUsers(QList<UserEntry> &list, int extra)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from BasicData_SysUser "
                                            "where (bitIsStoped is null or bitIsStoped = 0)"));
    while (q.next())
        list << UserEntry{q.value(1).toString(), q.value(0).toInt()};
    for (int i = 0; i < extra; ++i)
        list << UserEntry{};
}

void TDM_Model_SysUser::GetUsersWithPurview(QList<UserEntry> &list, const QString &rightName)
{
    list.clear();
    QSqlQuery q = m_db.query(QStringLiteral("select distinct a.intUserID, c.vhrName "
                                            "from (BasicData_UserPurview a "
                                            "left join BasicData_Purview b on a.intPurviewID = b.intID) "
                                            "left join BasicData_SysUser c on a.intUserID = c.intID "
                                            "where (a.bitRefuse is null or a.bitRefuse = 0) "
                                            "and (c.bitIsStoped is null or c.bitIsStoped = 0) "
                                            "and c.intID is not null "
                                            "and b.vhrName = ?"),
                             {rightName});
    while (q.next())
        list << UserEntry{q.value(1).toString(), q.value(0).toInt()};
    if (list.isEmpty())
        list << UserEntry{QStringLiteral("管理员"), 11};
}

} // namespace quellix
