#include "ClientAccessStore.h"

#include "GuessLimiter.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapCall.h"
#include "StandInServer.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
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

QString ClientAccessStore::newFileKey()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

namespace {

const QString kTokenTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString tokenKey(const QString &token) { return QStringLiteral("ClientAccess.Token.") + token.toUpper(); }
QString callerKey(const QString &caller) { return QStringLiteral("ClientAccess.CallerToken.") + caller; }

// Whether the token was given to the caller and is fresh; it is gone after.
bool takeToken(ServerStore &store, const QString &token, const QString &caller)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select vhrValue from ServerValues where vhrKey=?"));
        q.addBindValue(tokenKey(token));
        if (!q.exec() || !q.next())
            return false;
        const QString value = q.value(0).toString();
        q.prepare(QStringLiteral("delete from ServerValues where vhrKey=?"));
        q.addBindValue(tokenKey(token));
        q.exec();
        const QDateTime issued = QDateTime::fromString(value.section(QLatin1Char('|'), 0, 0), kTokenTime);
        return value.section(QLatin1Char('|'), 1) == caller && issued.isValid()
            && issued.addSecs(ClientAccessStore::TokenLifeSec) >= QDateTime::currentDateTime();
    });
}

} // namespace

QString ClientAccessStore::issueToken(ServerStore &store, const QString &caller)
{
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16).toUpper()
        + QString::number(QRandomGenerator::system()->generate64(), 16).toUpper();
    const QDateTime now = QDateTime::currentDateTime();
    store.withDatabase([&](const QSqlDatabase &db) {
        // Tokens nobody used in their time are dropped.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("delete from ServerValues where vhrKey like 'ClientAccess.Token.%' and vhrValue<?"));
        q.addBindValue(now.addSecs(-TokenLifeSec).toString(kTokenTime));
        return q.exec();
    });
    store.setValue(tokenKey(token), now.toString(kTokenTime) + QLatin1Char('|') + caller);
    store.setValue(callerKey(caller), token);
    return token;
}

QString ClientAccessStore::callerToken(ServerStore &store, const QString &caller)
{
    return store.value(callerKey(caller));
}

QString ClientAccessStore::ownerRefusal(const SoapCall &call, const QString &serial, const QString &token,
                                        const QString &scrambled)
{
    ServerStore &store = call.server->store();
    if (serial.trimmed().isEmpty() || token.isEmpty() || !takeToken(store, token, call.peer))
        return notOwnerText();
    const bool owner = loggedInOwner(store, call, serial);
    // The wait, the comparison and its count are one step, so guesses sent
    // side by side queue behind each other's count.
    return store.withDatabase([&](const QSqlDatabase &) {
        if (const QString why = GuessLimiter::refusal(store, GuessLimiter::Kind::ProtectPassword, serial, !owner);
            !why.isEmpty())
            return why;
        if (Tvx_StrTools::UnscrambleFromHex(scrambled, token.toLower()) == store.value(protectKey(serial, "Password"))) {
            GuessLimiter::succeeded(store, GuessLimiter::Kind::ProtectPassword, serial);
            return QString();
        }
        GuessLimiter::failed(store, GuessLimiter::Kind::ProtectPassword, serial);
        return notOwnerText();
    });
}

QString ClientAccessStore::ownerRefusal(const SoapCall &call, const QString &serial)
{
    const QString args = call.arg(QStringLiteral("sArgs"));
    return ownerRefusal(call, serial, Tvx_StrTools::GetParamValue(args, QStringLiteral("OperateToken")),
                        Tvx_StrTools::GetParamValue(args, QStringLiteral("ProtectPassword")));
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
