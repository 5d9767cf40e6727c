#include "ClientAccessStore.h"

#include "GuessLimiter.h"
#include "OneTimeTokens.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapCall.h"
#include "StandInServer.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDir>
#include <QUuid>
#include <QDomDocument>
#include <QSqlQuery>

namespace quellix {

void ClientAccessStore::ensureTables(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("create table if not exists CA_Messages (ID integer primary key, Caption text, DownloadName text,"
                          " Url text, Size text, CheckWord text, MsgTime text, Message text)"));
    q.exec(QStringLiteral("create table if not exists CA_CloudFiles (intUploadID integer primary key autoincrement,"
                          " vhrSerialNumber text, vhrSourFileName text, intFileSize integer, dtmTime text,"
                          " intReceived integer not null default -1, intCanDownload integer not null default 0)"));
    // The address of a stored file names it by a key nobody can guess, not
    // by its number; a store made before keys gets one for each file.
    q.exec(QStringLiteral("select 1 from pragma_table_info('CA_CloudFiles') where name='vhrKey'"));
    if (!q.next()) {
        q.exec(QStringLiteral("alter table CA_CloudFiles add column vhrKey text"));
        q.exec(QStringLiteral("update CA_CloudFiles set vhrKey=lower(hex(randomblob(16))) where vhrKey is null"));
    }
    q.exec(QStringLiteral("create unique index if not exists CA_CloudFilesKey on CA_CloudFiles (vhrKey)"));
}

QString ClientAccessStore::protectKey(const QString &serialNumber, const char *what)
{
    return QStringLiteral("ClientAccess.Protect.%1.%2").arg(GuessLimiter::serialKey(serialNumber), QLatin1String(what));
}

QString ClientAccessStore::newFileKey()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString ClientAccessStore::issueToken(ServerStore &store, const QString &caller)
{
    return OneTimeTokens::issue(store, QLatin1String(TokenKind), QString(), caller);
}

QString ClientAccessStore::ownerRefusal(const SoapCall &call, const QString &serial, const QStringList &tokens,
                                        const QString &scrambled)
{
    ServerStore &store = call.server->store();
    if (GuessLimiter::serialKey(serial).isEmpty() || tokens.isEmpty())
        return notOwnerText();
    QString used;
    const QString why = provePassword(call, serial, [&](const QString &password) {
        for (const QString &token : tokens)
            if (Tvx_StrTools::UnscrambleFromHex(scrambled, token.toLower()) == password) {
                used = token;
                return true;
            }
        return false;
    });
    // The token that proved it serves no second time.
    if (!used.isEmpty() && !OneTimeTokens::take(store, QLatin1String(TokenKind), used, QString(), call.peer))
        return notOwnerText();
    return why;
}

QString ClientAccessStore::ownerRefusal(const SoapCall &call, const QString &serial)
{
    const QString args = call.arg(QStringLiteral("sArgs"));
    const QString token = Tvx_StrTools::GetParamValue(args, QStringLiteral("OperateToken"));
    // A token named here must be one this caller was given, and is used up.
    if (!OneTimeTokens::unused(call.server->store(), QLatin1String(TokenKind), call.peer).contains(token, Qt::CaseInsensitive))
        return notOwnerText();
    return ownerRefusal(call, serial, {token}, Tvx_StrTools::GetParamValue(args, QStringLiteral("ProtectPassword")));
}

QString ClientAccessStore::callerRefusal(const SoapCall &call, const QString &serial, const QString &scrambled)
{
    return ownerRefusal(call, serial, OneTimeTokens::unused(call.server->store(), QLatin1String(TokenKind), call.peer), scrambled);
}

QString ClientAccessStore::provePassword(const SoapCall &call, const QString &serial,
                                         const std::function<bool(const QString &password)> &proves)
{
    ServerStore &store = call.server->store();
    const bool owner = loggedInOwner(store, call, serial);
    // A serial without a password proves nothing by its name alone: only
    // the shop logged in with it gets past the empty one, so a name nobody
    // keeps (a kept one spelled another way that is not read as it) is no
    // secret of its own that an empty password opens. Its tries are counted
    // all the same, so a serial with a password, one without and one that
    // is nobody's are answered alike, try after try.
    const bool kept = owner || hasPassword(store, serial);
    const GuessLimiter::Outcome outcome =
        GuessLimiter::check(store, {{GuessLimiter::Kind::ProtectPassword, GuessLimiter::serialKey(serial), !owner}}, [&] {
            GuessLimiter::noteCompared(GuessLimiter::Kind::ProtectPassword);
            const bool right = proves(store.value(protectKey(serial, "Password")));
            return kept && right;
        });
    switch (outcome.verdict) {
    case GuessLimiter::Verdict::Refused:
        return outcome.why;
    case GuessLimiter::Verdict::Wrong:
        return notOwnerText();
    case GuessLimiter::Verdict::Right:
        break;
    }
    return QString();
}

void ClientAccessStore::forgetUnboundAsks(ServerStore &store, const char *bound, const char *counter)
{
    const QString times = QLatin1String(counter) + QStringLiteral("Times");
    store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        // "ClientAccess.Protect.<serial>.<counter>Times" beside
        // "ClientAccess.Protect.<serial>.<bound>"; the times begin with the
        // oldest, all of one length.
        const QString unbound = QStringLiteral(
            "t.vhrKey LIKE 'ClientAccess.Protect.%.' || ?1 AND NOT EXISTS (SELECT 1 FROM ServerValues b WHERE"
            " b.vhrKey=substr(t.vhrKey, 1, length(t.vhrKey) - length(?1)) || ?2 AND trim(b.vhrValue)<>'')");
        q.prepare(QStringLiteral("DELETE FROM ServerValues WHERE vhrKey IN (SELECT t.vhrKey FROM ServerValues t WHERE %1"
                                 " ORDER BY t.vhrValue LIMIT max(0, (SELECT count(*) FROM ServerValues t WHERE %1) - ?3))")
                      .arg(unbound));
        q.bindValue(0, times);
        q.bindValue(1, QLatin1String(bound));
        q.bindValue(2, GuessLimiter::MaxUnkeptSerialCounts);
        return q.exec();
    });
}

bool ClientAccessStore::hasPassword(const ServerStore &store, const QString &serial)
{
    return !store.value(protectKey(serial, "Password")).isEmpty();
}

bool ClientAccessStore::loggedInOwner(ServerStore &store, const SoapCall &call, const QString &serial)
{
    const ShopSession::SerialOwner owner = ShopSession::ownerOfSerial(store, serial);
    if (owner.session.isEmpty() || !store.sessionOpen(owner.session))
        return false;
    // A caller that names a logged-in session is judged by it; one that
    // names none (the program's client-access calls carry no cookie) by
    // the address the owner logged in from.
    const QString own = ShopSession::idOf(call);
    if (!own.isEmpty() && store.sessionOpen(own))
        return own == owner.session;
    return !owner.peer.isEmpty() && owner.peer == call.peer;
}

QString ClientAccessStore::cloudFile(const QString &dataDir, qint64 uploadId)
{
    QDir dir(dataDir);
    dir.mkpath(QStringLiteral("cloud"));
    return dir.filePath(QStringLiteral("cloud/%1.bin").arg(uploadId));
}

QString ClientAccessStore::result(bool succeed, const QString &cause, const QList<QPair<QString, QString>> &attributes)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Result"));
    root.setAttribute(QStringLiteral("Succeed"), succeed ? QStringLiteral("1") : QStringLiteral("0"));
    root.setAttribute(QStringLiteral("Cause"), cause);
    for (const auto &[name, value] : attributes)
        root.setAttribute(name, value);
    doc.appendChild(root);
    return doc.toString(-1);
}

} // namespace quellix
