#pragma once

#include "ModuleLog.h"
#include "server/ShopSession.h"
#include "remote/SoapTransport.h"
#include "server/StandInServer.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace quellix::test {

// A stand-in server that lets idle connections go after a second, so a test
// can stop it without waiting for the heartbeat's kept-alive connection.
struct CallServer
{
    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;

    // keepAliveSec also bounds how long a new connection may wait before
    // its first request's bytes come: a test that opens very many at once
    // on a loaded machine asks for more.
    explicit CallServer(int keepAliveSec = 1)
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        // One shop program of one chain: its shop numbers are taken as it names them.
        o.shopNumbersOnFirstUse = true;
        o.keepAliveTimeoutSec = keepAliveSec;
        server = std::make_unique<StandInServer>(o);
        server->start();
        ShopSession::addAccount(server->store(), QStringLiteral("shop1"), QStringLiteral("密码pw"));
    }
    ~CallServer() { SoapTransport::releaseForCurrentThread(); }
    StandInServer *operator->() const { return server.get(); }
    QString url() const { return server->baseUrl(); }
    // What a verb answers from now on.
    void answer(const QString &verb, const QString &reply)
    {
        server->store().setValue(QStringLiteral("CommonRemoteCall.") + verb.toLower(), reply);
    }
    void stop()
    {
        SoapTransport::releaseForCurrentThread();
        server->stop();
    }
};

inline QString okReply(const QString &extra = QString())
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Result Succeed=\"True\" Cause=\"\" %1/>").arg(extra);
}

// The module against one main server that answered its first heartbeat; the
// heartbeats then pause for a minute so they stay out of the way, and the
// server counts as reachable until a test says otherwise.
struct CallModule : ModuleLog
{
    CallServer main;
    std::unique_ptr<Tdm_RemoteSvr> svr = std::make_unique<Tdm_RemoteSvr>();

    explicit CallModule(bool start = true, int keepAliveSec = 1)
        : main(keepAliveSec)
    {
        catchLogOf(*svr);
        svr->SetThreadStartPauseMSec(0);
        // Bounds wide enough for a loaded two-core machine: a test that wants
        // a time-out sets its own.
        svr->SetConnectTimeoutMSec(3000);
        svr->SetReceiveTimeoutMSec(5000);
        svr->SetShutdownWaitMSec(300);
        svr->SetAutoUpdateSvrURL(false);
        svr->SetWebAccount(QStringLiteral("shop1"), QStringLiteral("密码pw"));
        svr->SetVersionNumber(QStringLiteral("1.0.0.1234"));
        svr->SetCanSelfStopWait(false);
        svr->SetCallTimeoutMSec(8000);
        main.answer(QStringLiteral("shop_echo"), okReply(QStringLiteral("Echo=\"1\"")));
        if (start)
            startWith(QString(), main.url());
    }
    ~CallModule() { svr.reset(); }

    void startWith(const QString &directory, const QString &main1, const QString &redu1 = QString())
    {
        svr->Start(QStringLiteral("12"), 10, 60, directory, main1, QString(), redu1, QString(), 1234);
        // Each heartbeat thread beats once at its start and then sleeps a
        // minute, so no beat is on its way once the first has come back: a
        // beat still going out when a test stops a server would fail and
        // count the server unreachable (shorter beats left such a straggler
        // under load, however the counts were waited for).
        svr->SetHeartbeatIntervalMSec(60000);
        const auto reached = [&] { return svr->MainSvrCanAccess() && (redu1.isEmpty() || svr->ReduSvrCanAccess()); };
        if (!QTest::qWaitFor(reached, 5000)) {
            // A first beat that found no server yet (its address still being
            // fetched): beat quickly until one does.
            svr->SetHeartbeatIntervalMSec(20);
            // Every caller starts against live stand-in servers: a module that
            // never reaches them would make the test's own checks meaningless.
            if (!QTest::qWaitFor(reached, 30000))
                ADD_FAILURE() << "the remote module did not reach the stand-in servers";
            svr->SetHeartbeatIntervalMSec(60000);
        }
        // A beat already on its way still lands; let it come back, so that no
        // test's own change of the servers meets a late beat: every beat the
        // server took has been counted by the module. (A beat that failed is
        // never counted; the wait then ends at its bound and the test fails.)
        if (!QTest::qWaitFor([&] { return svr->MainHeartbeatCount() >= main->receivedCount(QStringLiteral("DoHeartbeat")); },
                             15000))
            ADD_FAILURE() << "a heartbeat the stand-in server took never came back to the remote module";
    }
};

} // namespace quellix::test
