#pragma once

#include "server/ClientAccessStore.h"
#include "core/sys/DbConnection.h"
#include "remote/SoapTransport.h"
#include "server/StandInServer.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace quellix::test {

// A stand-in server with the client-access service and a database holding
// the ClientAccess table, the smallest world the client-access modules need.
struct ClientAccessWorld
{
    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    DbSettings db;

    ClientAccessWorld()
    {
        StandInServer::Options o;
        o.dataDir = dir.filePath(QStringLiteral("server"));
        // One shop program of one chain: its shop numbers are taken as it names them.
        o.shopNumbersOnFirstUse = true;
        o.keepAliveTimeoutSec = 1;
        server = std::make_unique<StandInServer>(o);
        server->start();
        db = DbSettings{dir.filePath(QStringLiteral("QuellixDB.db"))};
        DbConnection::createDatabaseFile(db.databaseFile);
        DbConnection c(db, QStringLiteral("client-access-fixture"));
        c.open();
        c.exec(QStringLiteral("create table ClientAccess (intID integer primary key autoincrement, ToClientMsgTimeStamp text)"));
        c.close();
    }
    ~ClientAccessWorld() { SoapTransport::releaseForCurrentThread(); }

    QString baseUrl() const { return server->baseUrl() + QStringLiteral("/Halvorine"); }
    QString dataDir() const { return dir.filePath(QStringLiteral("server")); }

    void addMessage(int id, const QString &caption, const QString &time, const QString &text, const QString &size = QString())
    {
        // ensureTables runs before the insert, so a test can add a message before anything else
        // has touched these tables.
        server->store().withDatabase([&](const QSqlDatabase &sql) {
            ClientAccessStore::ensureTables(sql);
            QSqlQuery q(sql);
            q.prepare(QStringLiteral("insert into CA_Messages (ID, Caption, DownloadName, Url, Size, CheckWord, MsgTime, Message)"
                                     " values (?, ?, '', '', ?, '', ?, ?)"));
            // The values are bound in the order of the column list, which has Size ahead of
            // MsgTime and Message, while the parameters have it last.
            q.addBindValue(id);
            q.addBindValue(caption);
            q.addBindValue(size);
            q.addBindValue(time);
            q.addBindValue(text);
            return q.exec();
        });
    }
};

} // namespace quellix::test
