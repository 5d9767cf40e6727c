/*
 * Keeps SMS sessions and account values as keyed rows of ServerValues, and the texts sent as rows
 * of SMS_Sent. A session is three rows (Serial, Chain, LastCall) that openSession writes together
 * and dropSession deletes together. Every login check and chain lookup goes through liveChain,
 * which also renews LastCall or ends an idle session. Sending needs ensureTables first, and a
 * chain's balance falls back to the server's starting value until one is stored for it.
 */
#include "SMSServiceStore.h"

#include "GuessLimiter.h"
#include "ServerStore.h"
#include "SoapCall.h"
#include "SoapFaultError.h"
#include "StandInServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

namespace quellix {

// Formats 128 bits from the system generator as upper-case hex in groups of 8-4-4-4-12 within
// braces. Once the new key is stored, answers scrambled under the earlier one no longer match at
// log-in.
QString SMSServiceStore::makeLoginKey(ServerStore &store)
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex().toUpper());
    const QString key = QLatin1Char('{') + hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4)
                        + QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12) + QLatin1Char('}');
    store.setValue(loginKeyKey(), key);
    return key;
}

// Can be run again at no harm: the table is created only when absent and the column added only
// when missing. A new table also gets vhrChain from the second step, and its nocase collation
// makes chain comparisons ignore ASCII case.
void SMSServiceStore::ensureTables(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("create table if not exists SMS_Sent (intID integer primary key autoincrement,"
                          " intBatch integer, vhrNumber text, vhrContent text, vhrContext text, intPoints integer, dtmSendTime text)"));
    // Whose balance paid a text, so each chain reads its own day totals
    // (texts kept before it was noted are no chain's).
    if (db.record(QStringLiteral("SMS_Sent")).indexOf(QStringLiteral("vhrChain")) < 0)
        q.exec(QStringLiteral("alter table SMS_Sent add column vhrChain text collate nocase"));
}

namespace {

// Fixed width with the largest unit first, so comparing stamps as text orders them by time, which
// the idle search in openSession relies on. A stored stamp that does not parse in this format
// counts as an ended session.
const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// Has to name every key openSession writes, or rows of ended sessions stay behind. An unknown id
// deletes nothing.
void dropSession(const QSqlDatabase &db, const QString &session)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM ServerValues WHERE vhrKey IN (?, ?, ?)"));
    q.addBindValue(SMSServiceStore::sessionKey(session, "Serial"));
    q.addBindValue(SMSServiceStore::sessionKey(session, "Chain"));
    q.addBindValue(SMSServiceStore::sessionKey(session, "LastCall"));
    q.exec();
}

// The chain of the caller's logged-in SMS session, which a call keeps alive;
// '' when it has none, or its session was idle too long and has ended.
QString liveChain(const SoapCall &call)
{
    const QString session = call.cookieValue(SMSServiceStore::cookieName());
    if (session.isEmpty())
        return QString();
    ServerStore &store = call.server->store();
    const QDateTime now = GuessLimiter::now();
    const int idle = store.sessionIdleSeconds();
    // A session noted lately is read beside the writes, as a shop's session is.
    const qint64 fresh = store.sessionNotedFreshMs();
    // A missing row parses as an invalid time and falls through to the locked path. If fresh were
    // 5000 ms, a call 4 seconds after the last note would return here without a write, and one
    // after 6 seconds would renew the note below.
    const QDateTime noted = QDateTime::fromString(store.value(SMSServiceStore::sessionKey(session, "LastCall")), kStamp);
    if (noted.isValid() && noted.addMSecs(fresh) >= now) {
        // Ended meanwhile, it has no chain and is asked again under the lock.
        if (const QString chain = store.value(SMSServiceStore::sessionKey(session, "Chain")); !chain.isEmpty())
            return chain;
    }
    // Keeping the session is no part of the request's work.
    const ServerStore::Uncounted uncounted;
    return store.withDatabase([&](const QSqlDatabase &db) {
        // Read again under the lock, since another call may have renewed or ended the session
        // meanwhile. Idle time runs from the last note, not from calls answered by the quick path;
        // a session exactly idle seconds old still lives.
        const QDateTime last = QDateTime::fromString(store.value(SMSServiceStore::sessionKey(session, "LastCall")), kStamp);
        if (!last.isValid() || last.addSecs(idle) < now) {
            dropSession(db, session);
            return QString();
        }
        store.setValue(SMSServiceStore::sessionKey(session, "LastCall"), now.toString(kStamp));
        return store.value(SMSServiceStore::sessionKey(session, "Chain"));
    });
}

} // namespace

bool SMSServiceStore::loggedIn(const SoapCall &call)
{
    return !liveChain(call).isEmpty();
}

QString SMSServiceStore::chainOf(const SoapCall &call)
{
    return liveChain(call);
}

QString SMSServiceStore::openSession(ServerStore &store, const QString &serial, const QString &chain)
{
    const QString session = QUuid::createUuid().toString(QUuid::Id128);
    store.withDatabase([&](const QSqlDatabase &db) {
        // Sessions idle past their time end here too, so those nobody calls
        // again are not kept for ever.
        QSqlQuery q(db);
        // Cuts the id out of the key in two steps: 'SMS.Session.ab12.LastCall' loses its last 9
        // characters here, then the 12 of the prefix below, leaving 'ab12'.
        q.prepare(QStringLiteral("SELECT substr(vhrKey, 1, length(vhrKey) - length('.LastCall')) FROM ServerValues"
                                 " WHERE vhrKey LIKE 'SMS.Session.%.LastCall' AND vhrValue<?"));
        q.addBindValue(GuessLimiter::now().addSecs(-store.sessionIdleSeconds()).toString(kStamp));
        // The ids are collected first, so no row is deleted from the table while the query is
        // still stepping through it.
        QStringList idle;
        if (q.exec())
            while (q.next())
                idle << q.value(0).toString().mid(QStringLiteral("SMS.Session.").size());
        for (const QString &id : idle)
            dropSession(db, id);
        store.setValue(sessionKey(session, "Serial"), serial);
        store.setValue(sessionKey(session, "Chain"), chain);
        // Without this row liveChain would take the new session for an ended one and drop it on
        // its first call.
        store.setValue(sessionKey(session, "LastCall"), GuessLimiter::now().toString(kStamp));
        return 0;
    });
    return session;
}

// smsOperateLogin calls this before it checks the answer, so a failed log-in also leaves the
// caller logged out.
void SMSServiceStore::endSession(ServerStore &store, const QString &session)
{
    store.withDatabase([&](const QSqlDatabase &db) {
        dropSession(db, session);
        return 0;
    });
}

// A chain with no stored balance reads the shared starting value. From 1000, a first send costing
// 3 stores 997 under the chain's own key, and later changes to the shared value no longer reach
// that chain.
int SMSServiceStore::surplus(const ServerStore &store, const QString &chain)
{
    return store.value(surplusKey(chain), store.value(surplusKey(), QStringLiteral("1000"))).toInt();
}

void SMSServiceStore::requireLogin(const SoapCall &call)
{
    if (!loggedIn(call))
        throw SoapFaultError(QStringLiteral("短信服务未登录或登录已失效"));
}

// The pattern matches session rows only, so the log-in key and the balances stay.
void SMSServiceStore::forgetSessions(ServerStore &store)
{
    store.withDatabase([](const QSqlDatabase &db) {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("DELETE FROM ServerValues WHERE vhrKey LIKE 'SMS.Session.%'"));
    });
}

QString SMSServiceStore::accountStatusElement(ServerStore &store, const QString &chain)
{
    const auto attr = [](const QString &name, const QString &value) {
        // Escaping keeps quotes and angle brackets in a notice from ending the attribute, and
        // filling both places in one arg call leaves a "%1" inside the value as it is.
        return QStringLiteral(" %1=\"%2\"").arg(name, value.toHtmlEscaped());
    };
    QString e = QStringLiteral("<AccountStatus");
    e += attr(QStringLiteral("nSurplus"), QString::number(surplus(store, chain)));
    e += attr(QStringLiteral("nMaxWords"), store.value(maxWordsKey(), QStringLiteral("70")));
    e += attr(QStringLiteral("nAccountStatus"), store.value(accountStatusKey(), QStringLiteral("1")));
    const QString org = store.value(maxWordsOrgKey());
    if (!org.isEmpty())
        e += attr(QStringLiteral("nMaxWords_Org"), org);
    const QString notify = store.value(notifyKey());
    if (!notify.isEmpty())
        e += attr(QStringLiteral("sSvrNotify"), notify);
    const QString warning = store.value(warningKey());
    if (!warning.isEmpty())
        e += attr(QStringLiteral("sSvrWarning"), warning);
    return e + QStringLiteral("/>");
}

// The cause is escaped but inner is inserted as given, so callers must pass well-formed XML with
// its values already escaped.
QString SMSServiceStore::result(bool succeed, const QString &cause, const QString &inner)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Result Succeed=\"%1\" Cause=\"%2\">%3</Result>")
        .arg(succeed ? QStringLiteral("true") : QStringLiteral("false"), cause.toHtmlEscaped(), inner);
}

QList<SMSServiceStore::Sent> SMSServiceStore::sent(ServerStore &store)
{
    return store.withDatabase([](const QSqlDatabase &db) {
        // Lets a store that has sent nothing yet give an empty list.
        ensureTables(db);
        QList<Sent> rows;
        QSqlQuery q(db);
        q.exec(QStringLiteral("select vhrNumber, vhrContent, vhrContext, intPoints from SMS_Sent order by intID"));
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
        return rows;
    });
}

} // namespace quellix
