#include "SMSServiceStore.h"

#include "ServerStore.h"
#include "SoapCall.h"
#include "SoapFaultError.h"
#include "StandInServer.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace quellix {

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

bool SMSServiceStore::loggedIn(const SoapCall &call)
{
    const QString session = call.cookieValue(cookieName());
    return !session.isEmpty() && !call.server->store().value(sessionKey(session, "Serial")).isEmpty();
}

QString SMSServiceStore::chainOf(const SoapCall &call)
{
    const QString session = call.cookieValue(cookieName());
    return session.isEmpty() ? QString() : call.server->store().value(sessionKey(session, "Chain"));
}

int SMSServiceStore::surplus(const ServerStore &store, const QString &chain)
{
    return store.value(surplusKey(chain), store.value(surplusKey(), QStringLiteral("1000"))).toInt();
}

void SMSServiceStore::requireLogin(const SoapCall &call)
{
    if (!loggedIn(call))
        throw SoapFaultError(QStringLiteral("短信服务未登录或登录已失效"));
}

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

QString SMSServiceStore::result(bool succeed, const QString &cause, const QString &inner)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Result Succeed=\"%1\" Cause=\"%2\">%3</Result>")
        .arg(succeed ? QStringLiteral("true") : QStringLiteral("false"), cause.toHtmlEscaped(), inner);
}

QList<SMSServiceStore::Sent> SMSServiceStore::sent(ServerStore &store)
{
    return store.withDatabase([](const QSqlDatabase &db) {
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
