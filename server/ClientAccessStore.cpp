#include "ClientAccessStore.h"

#include <QDir>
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
