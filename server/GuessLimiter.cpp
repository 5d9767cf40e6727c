#include "GuessLimiter.h"

#include "ServerStore.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>

namespace quellix {

namespace {

// Milliseconds kept: a wait of one second must not be cut short by the
// second the failure fell in. Rows written before carry whole seconds.
const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
const QString kWholeSeconds = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime timeOf(const QString &text)
{
    const QDateTime t = QDateTime::fromString(text, kTime);
    return t.isValid() ? t : QDateTime::fromString(text, kWholeSeconds);
}

void ensureTable(const QSqlDatabase &db)
{
    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SvrGuessCounts (intKind INTEGER, vhrKey TEXT COLLATE NOCASE,"
                                      " intFailures INTEGER DEFAULT 0, dtmLastFailure TEXT, PRIMARY KEY (intKind, vhrKey))"));
}

struct Count
{
    int failures = 0;
    QDateTime last;
};

Count countOf(const QSqlDatabase &db, GuessLimiter::Kind kind, const QString &key)
{
    ensureTable(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT intFailures, dtmLastFailure FROM SvrGuessCounts WHERE intKind=? AND vhrKey=?"));
    q.addBindValue(int(kind));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return {};
    return {q.value(0).toInt(), timeOf(q.value(1).toString())};
}

} // namespace

int GuessLimiter::delaySec(int failures)
{
    if (failures < FreeTries)
        return 0;
    return std::min(MaxDelaySec, 1 << std::min(failures - FreeTries, 16));
}

QString GuessLimiter::refusal(ServerStore &store, Kind kind, const QString &key)
{
    const Count c = store.withDatabase([&](const QSqlDatabase &db) { return countOf(db, kind, key); });
    if (c.failures >= LockAfter)
        return kind == Kind::CardPassword ? QStringLiteral("该卡密码错误次数过多，已被锁定，请由本店重设密码后再用")
                                          : QStringLiteral("该账户登录失败次数过多，已被锁定，请联系服务端管理员解锁");
    const int wait = delaySec(c.failures);
    if (wait > 0 && c.last.isValid() && QDateTime::currentDateTime() < c.last.addSecs(wait))
        return QStringLiteral("密码错误次数过多，请%1秒后再试").arg(wait);
    return QString();
}

void GuessLimiter::failed(ServerStore &store, Kind kind, const QString &key)
{
    store.withDatabase([&](const QSqlDatabase &db) {
        ensureTable(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO SvrGuessCounts (intKind, vhrKey, intFailures, dtmLastFailure) VALUES (?, ?, 1, ?)"
                                 " ON CONFLICT (intKind, vhrKey) DO UPDATE SET intFailures=intFailures+1,"
                                 " dtmLastFailure=excluded.dtmLastFailure"));
        q.addBindValue(int(kind));
        q.addBindValue(key);
        q.addBindValue(QDateTime::currentDateTime().toString(kTime));
        return q.exec();
    });
}

void GuessLimiter::lift(ServerStore &store, Kind kind, const QString &key)
{
    store.withDatabase([&](const QSqlDatabase &db) {
        ensureTable(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM SvrGuessCounts WHERE intKind=? AND vhrKey=?"));
        q.addBindValue(int(kind));
        q.addBindValue(key);
        return q.exec();
    });
}

int GuessLimiter::failures(ServerStore &store, Kind kind, const QString &key)
{
    return store.withDatabase([&](const QSqlDatabase &db) { return countOf(db, kind, key).failures; });
}

} // namespace quellix
