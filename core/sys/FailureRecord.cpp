/*
 * Keeps a failure count and last failure time per key, and derives from them a wait that grows
 * with each failure up to a cap. Record adds a failure, RemainingMs tells what is left of the
 * wait, and Reset deletes the row, which ends it.
 */
#include "FailureRecord.h"

#include "DbConnection.h"

#include <QSqlQuery>

#include <algorithm>

namespace quellix {

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
}

FailureRecord::FailureRecord(DbConnection &db, QString table, QString keyColumn)
    : m_db(db), m_table(std::move(table)), m_key(std::move(keyColumn))
{
}

int FailureRecord::DelayMs(int failures)
{
    if (failures <= 0)
        return 0;
    // The count is capped before multiplying, so a huge one cannot overflow; below the cap, 3
    // failures give 3000 ms.
    return std::min(failures, MaxDelayMs / 1000) * 1000;
}

int FailureRecord::Failures(int key) const
{
    return m_db.scalar(QStringLiteral("select intFailCount from %1 where %2=?").arg(m_table, m_key), {key}, 0).toInt();
}

int FailureRecord::RemainingMs(int key, const QDateTime &now) const
{
    QSqlQuery q =
        m_db.query(QStringLiteral("select intFailCount, dtmLastFail from %1 where %2=?").arg(m_table, m_key), {key});
    if (!q.next())
        return 0;
    const int delay = DelayMs(q.value(0).toInt());
    const QDateTime last = QDateTime::fromString(q.value(1).toString(), kTimeFormat);
    if (!last.isValid())
        return delay;
    const qint64 passed = last.msecsTo(now);
    // A last failure later than now, as after the clock was set back, costs the full delay and
    // never more.
    if (passed < 0)
        return delay;
    return int(std::max<qint64>(0, delay - passed));
}

int FailureRecord::Record(int key, const QDateTime &now)
{
    // The upsert needs a unique constraint on the key column.
    m_db.exec(QStringLiteral("insert into %1 (%2, intFailCount, dtmLastFail) values (?, 1, ?) "
                             "on conflict(%2) do update set intFailCount = intFailCount + 1, "
                             "dtmLastFail = excluded.dtmLastFail")
                  .arg(m_table, m_key),
              {key, now.toString(kTimeFormat)});
    return Failures(key);
}

void FailureRecord::Reset(int key)
{
    m_db.exec(QStringLiteral("delete from %1 where %2=?").arg(m_table, m_key), {key});
}

} // namespace quellix
