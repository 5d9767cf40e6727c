#include "LoginThrottle.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

#include <algorithm>

namespace quellix {

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
}

LoginThrottle::LoginThrottle(DbConnection &db) : m_db(db) {}

int LoginThrottle::DelayMs(int failures)
{
    if (failures <= 0)
        return 0;
    return std::min(failures, MaxDelayMs / 1000) * 1000;
}

int LoginThrottle::Failures(int userId) const
{
    return m_db.scalar(QStringLiteral("select intFailCount from SysUser_LoginFailure where intUserID=?"), {userId}, 0)
        .toInt();
}

int LoginThrottle::RemainingMs(int userId, const QDateTime &now) const
{
    QSqlQuery q = m_db.query(
        QStringLiteral("select intFailCount, dtmLastFail from SysUser_LoginFailure where intUserID=?"), {userId});
    if (!q.next())
        return 0;
    const int delay = DelayMs(q.value(0).toInt());
    const QDateTime last = QDateTime::fromString(q.value(1).toString(), kTimeFormat);
    if (!last.isValid())
        return delay;
    const qint64 passed = last.msecsTo(now);
    if (passed < 0)
        return delay;
    return int(std::max<qint64>(0, delay - passed));
}

int LoginThrottle::RecordFailure(int userId, const QDateTime &now)
{
    m_db.exec(QStringLiteral("insert into SysUser_LoginFailure (intUserID, intFailCount, dtmLastFail) values (?, 1, ?) "
                             "on conflict(intUserID) do update set intFailCount = intFailCount + 1, "
                             "dtmLastFail = excluded.dtmLastFail"),
              {userId, now.toString(kTimeFormat)});
    return DelayMs(Failures(userId));
}

void LoginThrottle::Reset(int userId)
{
    m_db.exec(QStringLiteral("delete from SysUser_LoginFailure where intUserID=?"), {userId});
}

} // namespace quellix
