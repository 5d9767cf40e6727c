#include "OneTimeTokens.h"

#include "GuessLimiter.h"
#include "ServerStore.h"

#include <QRandomGenerator>
#include <QSqlQuery>

namespace quellix {

namespace {

const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

void ensureTable(const QSqlDatabase &db)
{
    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SvrTokens (vhrKind TEXT, vhrToken TEXT COLLATE NOCASE,"
                                      " vhrHolder TEXT, vhrPeer TEXT, dtmIssued TEXT, PRIMARY KEY (vhrKind, vhrToken))"));
}

QString oldestFresh() { return GuessLimiter::now().addSecs(-OneTimeTokens::LifeSec).toString(kTime); }

// Tokens whose life is over go, used or not.
void dropStale(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM SvrTokens WHERE dtmIssued<?"));
    q.addBindValue(oldestFresh());
    q.exec();
}

} // namespace

QString OneTimeTokens::issue(ServerStore &store, const QString &kind, const QString &holder, const QString &peer)
{
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16).toUpper()
        + QString::number(QRandomGenerator::system()->generate64(), 16).toUpper();
    store.withDatabase([&](const QSqlDatabase &db) {
        ensureTable(db);
        dropStale(db);
        QSqlQuery q(db);
        if (!holder.isEmpty()) {
            q.prepare(QStringLiteral("DELETE FROM SvrTokens WHERE vhrKind=? AND vhrHolder=?"));
            q.addBindValue(kind);
            q.addBindValue(holder);
            q.exec();
        }
        q.prepare(QStringLiteral("DELETE FROM SvrTokens WHERE vhrKind=? AND vhrPeer=? AND vhrToken NOT IN"
                                 " (SELECT vhrToken FROM SvrTokens WHERE vhrKind=? AND vhrPeer=? ORDER BY dtmIssued DESC, rowid DESC"
                                 " LIMIT ?)"));
        q.addBindValue(kind);
        q.addBindValue(peer);
        q.addBindValue(kind);
        q.addBindValue(peer);
        q.addBindValue(MaxPerCaller - 1);
        q.exec();
        q.prepare(QStringLiteral("INSERT INTO SvrTokens (vhrKind, vhrToken, vhrHolder, vhrPeer, dtmIssued) VALUES (?, ?, ?, ?, ?)"));
        q.addBindValue(kind);
        q.addBindValue(token);
        q.addBindValue(holder);
        q.addBindValue(peer);
        q.addBindValue(GuessLimiter::now().toString(kTime));
        return q.exec();
    });
    return token;
}

bool OneTimeTokens::take(ServerStore &store, const QString &kind, const QString &token, const QString &holder,
                         const QString &peer)
{
    if (token.isEmpty())
        return false;
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTable(db);
        dropStale(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT vhrHolder, vhrPeer FROM SvrTokens WHERE vhrKind=? AND vhrToken=?"));
        q.addBindValue(kind);
        q.addBindValue(token);
        if (!q.exec() || !q.next())
            return false;
        const bool given = q.value(0).toString() == holder && q.value(1).toString() == peer;
        q.prepare(QStringLiteral("DELETE FROM SvrTokens WHERE vhrKind=? AND vhrToken=?"));
        q.addBindValue(kind);
        q.addBindValue(token);
        q.exec();
        return given;
    });
}

QString OneTimeTokens::takeHeld(ServerStore &store, const QString &kind, const QString &holder)
{
    if (holder.isEmpty())
        return QString();
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTable(db);
        dropStale(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT vhrToken FROM SvrTokens WHERE vhrKind=? AND vhrHolder=?"));
        q.addBindValue(kind);
        q.addBindValue(holder);
        if (!q.exec() || !q.next())
            return QString();
        const QString token = q.value(0).toString();
        q.prepare(QStringLiteral("DELETE FROM SvrTokens WHERE vhrKind=? AND vhrHolder=?"));
        q.addBindValue(kind);
        q.addBindValue(holder);
        q.exec();
        return token;
    });
}

QStringList OneTimeTokens::unused(ServerStore &store, const QString &kind, const QString &peer)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTable(db);
        dropStale(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT vhrToken FROM SvrTokens WHERE vhrKind=? AND vhrPeer=? ORDER BY dtmIssued DESC, rowid DESC"));
        q.addBindValue(kind);
        q.addBindValue(peer);
        QStringList tokens;
        if (q.exec())
            while (q.next())
                tokens << q.value(0).toString();
        return tokens;
    });
}

int OneTimeTokens::kept(ServerStore &store)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTable(db);
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT COUNT(*) FROM SvrTokens"));
        return q.next() ? q.value(0).toInt() : 0;
    });
}

} // namespace quellix
