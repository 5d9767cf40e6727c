#include "OneTimeTokens.h"

#include "GuessLimiter.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "SoapFaultError.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace quellix {

namespace {

const QString kTokenTime = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// A statement whose failure must reach the caller: a token handed out
// that the store did not keep could never be used.
void mustExecToken(QSqlQuery &q)
{
    if (!q.exec())
        throw SoapFaultError(q.lastError().text());
}

// `raise`: a table that could not be made is the caller's failure (a
// reader finds no token in it either way).
void ensureTokenTable(const QSqlDatabase &db, bool raise = false)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("CREATE TABLE IF NOT EXISTS SvrTokens (vhrKind TEXT, vhrToken TEXT COLLATE NOCASE,"
                             " vhrHolder TEXT, vhrPeer TEXT, dtmIssued TEXT, PRIMARY KEY (vhrKind, vhrToken))"));
    if (raise)
        mustExecToken(q);
    else
        q.exec();
}

QString oldestFresh() { return GuessLimiter::now().addSecs(-OneTimeTokens::LifeSec).toString(kTokenTime); }

// Tokens whose life is over go, used or not. Only a keeping of the table:
// a token is taken only while it is fresh, so one that stays for want of
// space serves nobody.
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
    // One write: the holder's earlier token goes only when the new one is kept.
    store.withDatabase([&](const QSqlDatabase &db) {
        ensureTokenTable(db, true);
        MemberServiceData::Transaction tx(db);
        dropStale(db);
        QSqlQuery q(db);
        if (!holder.isEmpty()) {
            q.prepare(QStringLiteral("DELETE FROM SvrTokens WHERE vhrKind=? AND vhrHolder=?"));
            q.addBindValue(kind);
            q.addBindValue(holder);
            mustExecToken(q);
        }
        q.prepare(QStringLiteral("DELETE FROM SvrTokens WHERE vhrKind=? AND vhrPeer=? AND vhrToken NOT IN"
                                 " (SELECT vhrToken FROM SvrTokens WHERE vhrKind=? AND vhrPeer=? ORDER BY dtmIssued DESC, rowid DESC"
                                 " LIMIT ?)"));
        q.addBindValue(kind);
        q.addBindValue(peer);
        q.addBindValue(kind);
        q.addBindValue(peer);
        q.addBindValue(MaxPerCaller - 1);
        mustExecToken(q);
        q.prepare(QStringLiteral("INSERT INTO SvrTokens (vhrKind, vhrToken, vhrHolder, vhrPeer, dtmIssued) VALUES (?, ?, ?, ?, ?)"));
        q.addBindValue(kind);
        q.addBindValue(token);
        q.addBindValue(holder);
        q.addBindValue(peer);
        q.addBindValue(GuessLimiter::now().toString(kTokenTime));
        mustExecToken(q);
        tx.commit();
        return 0;
    });
    return token;
}

bool OneTimeTokens::take(ServerStore &store, const QString &kind, const QString &token, const QString &holder,
                         const QString &peer)
{
    if (token.isEmpty())
        return false;
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTokenTable(db);
        dropStale(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT vhrHolder, vhrPeer FROM SvrTokens WHERE vhrKind=? AND vhrToken=? AND dtmIssued>=?"));
        q.addBindValue(kind);
        q.addBindValue(token);
        q.addBindValue(oldestFresh());
        if (!q.exec() || !q.next())
            return false;
        const bool given = q.value(0).toString() == holder && q.value(1).toString() == peer;
        q.prepare(QStringLiteral("DELETE FROM SvrTokens WHERE vhrKind=? AND vhrToken=?"));
        q.addBindValue(kind);
        q.addBindValue(token);
        // A token the store could not use up would serve again: not taken.
        return q.exec() && given;
    });
}

QString OneTimeTokens::takeHeld(ServerStore &store, const QString &kind, const QString &holder)
{
    if (holder.isEmpty())
        return QString();
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTokenTable(db);
        dropStale(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT vhrToken FROM SvrTokens WHERE vhrKind=? AND vhrHolder=? AND dtmIssued>=?"));
        q.addBindValue(kind);
        q.addBindValue(holder);
        q.addBindValue(oldestFresh());
        if (!q.exec() || !q.next())
            return QString();
        const QString token = q.value(0).toString();
        q.prepare(QStringLiteral("DELETE FROM SvrTokens WHERE vhrKind=? AND vhrHolder=?"));
        q.addBindValue(kind);
        q.addBindValue(holder);
        // A token the store could not use up would serve again: none held.
        return q.exec() ? token : QString();
    });
}

QStringList OneTimeTokens::unused(ServerStore &store, const QString &kind, const QString &peer)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTokenTable(db);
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
        ensureTokenTable(db);
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT COUNT(*) FROM SvrTokens"));
        return q.next() ? q.value(0).toInt() : 0;
    });
}

} // namespace quellix
