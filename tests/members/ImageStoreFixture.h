#pragma once

#include "tests/testmain/FakeRunContext.h"

#include "tests/testmain/UpgradedDatabase.h"

#include "core/sys/DbConnection.h"
#include "members/Tdm_ImageOperate.h"
#include "server/ChainScope.h"
#include "server/StandInServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

// A picture store over a database made by the upgrade script, its local
// folder and a stand-in image server; the worker's waits are cut short.
class ImageStore : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    std::unique_ptr<StandInServer> server;
    QString shopKey; // the key the server made for shop 10001
    std::unique_ptr<Tdm_ImageOperate> images;
    QString local;
    FakeRunContext run;
    QStringList &logged = run.logged;

    void SetUp() override
    {
        const QString file = dir.path() + QStringLiteral("/QuellixDB.db");
        const QString failure = copyUpgradedDatabase(file);
        db = std::make_unique<DbConnection>(DbSettings{file, 2000}, QStringLiteral("images"));
        db->open();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        local = dir.path() + QStringLiteral("/LocalImages");
        QDir().mkpath(local);
        StandInServer::Options o;
        o.dataDir = dir.path() + QStringLiteral("/server");
        // One shop program of one chain: its shop numbers are taken as it names them.
        o.shopNumbersOnFirstUse = true;
        o.keepAliveTimeoutSec = 1;
        server = std::make_unique<StandInServer>(o);
        ASSERT_TRUE(server->start());
        // The shop's key, made by the server as the demo home has it made.
        shopKey = ChainScope::makeShopKey(server->store(), 10001);
        images = std::make_unique<Tdm_ImageOperate>(*db, &run);
        images->SetShop(10001, shopKey);
        images->SetWorkerWaits(20, 50, 200);
        images->SetRequestTimeout(5000);
    }
    void TearDown() override
    {
        images.reset();
        server.reset();
    }

    QString commandUrl() const { return server->baseUrl() + QStringLiteral("/Command.ashx"); }
    void initWithServer() { images->Init(local, commandUrl(), 150, 200, 300, 400); }
    void initLocalOnly() { images->Init(local, QString(), 150, 200, 300, 400); }

    static QImage portrait()
    {
        QImage png(300, 400, QImage::Format_ARGB32);
        png.fill(QColor(200, 40, 40));
        return png;
    }
    // The server keeps a picture under its name's one form (the hex digits
    // small), whichever case the shop wrote them in.
    QString serverFile(const QString &name) const
    {
        return dir.path() + QStringLiteral("/server/CommandImages/") + name.toLower();
    }
    int count(const QString &command) const
    {
        return server->store().value(QStringLiteral("Command.Count.") + command, QStringLiteral("0")).toInt();
    }
    int queued() { return db->scalar(QStringLiteral("select count(*) from Img_UploadQueue")).toInt(); }
    bool waitQueueEmpty() { return QTest::qWaitFor([this] { return queued() == 0; }, 20000); }
};

} // namespace quellix::test
