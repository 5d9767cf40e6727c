#include "ClientAccessStore.h"

#include "ServerStore.h"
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

QString ClientAccessStore::issueToken(ServerStore &store)
{
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16).toUpper()
        + QString::number(QRandomGenerator::system()->generate64(), 16).toUpper();
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    store.withDatabase([&](const QSqlDatabase &db) {
        // Tokens nobody used within ten minutes are dropped.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("delete from ServerValues where vhrKey like 'ClientAccess.Token.%' and vhrValue<?"));
        q.addBindValue(QDateTime::currentDateTime().addSecs(-600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return q.exec();
    });
    store.setValue(QStringLiteral("ClientAccess.Token.") + token, now);
    store.setValue(lastTokenKey(), token);
    return token;
}

bool ClientAccessStore::ownerProven(ServerStore &store, const QString &serial, const QString &token,
                                    const QString &scrambled)
{
    if (serial.trimmed().isEmpty() || token.isEmpty())
        return false;
    const QString key = QStringLiteral("ClientAccess.Token.") + token.toUpper();
    const bool issued = store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("delete from ServerValues where vhrKey=?"));
        q.addBindValue(key);
        return q.exec() && q.numRowsAffected() > 0;
    });
    return issued
        && Tvx_StrTools::UnscrambleFromHex(scrambled, token.toLower()) == store.value(protectKey(serial, "Password"));
}

bool ClientAccessStore::ownerProven(const SoapCall &call, const QString &serial)
{
    const QString args = call.arg(QStringLiteral("sArgs"));
    return ownerProven(call.server->store(), serial, Tvx_StrTools::GetParamValue(args, QStringLiteral("OperateToken")),
                       Tvx_StrTools::GetParamValue(args, QStringLiteral("ProtectPassword")));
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
