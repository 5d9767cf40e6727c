#pragma once

#include "remote/SoapTransport.h"
#include "remote/Tdm_RemoteSvr.h"
#include "server/ShopSession.h"
#include "server/StandInServer.h"

#include <QString>
#include <QThread>

namespace quellix::bench {

// The shop account the benchmarks log in with.
inline const QString kBenchShopUser = QStringLiteral("shop1");
inline const QString kBenchShopPassword = QStringLiteral("pw");

// Gives the stand-in server the benchmarks' shop account (a `prepare` for
// ForkedLoopbackServer).
inline void AddBenchShop(StandInServer &server)
{
    ShopSession::addAccount(server.store(), kBenchShopUser, kBenchShopPassword);
}

// Starts `svr` as shop 12 against the loopback server at `baseUrl` and logs
// in to the main server. The heartbeat runs fast only until the server is
// seen, then is pushed far out so it does not disturb the measured calls.
inline void StartBenchRemote(Tdm_RemoteSvr &svr, const QString &baseUrl)
{
    svr.SetThreadStartPauseMSec(0);
    svr.SetWebAccount(kBenchShopUser, kBenchShopPassword);
    svr.SetAutoUpdateSvrURL(false);
    svr.Start(QStringLiteral("12"), 10, 60, QString(), baseUrl, QString(), QString(), QString(), 1);
    svr.SetHeartbeatIntervalMSec(20);
    for (int i = 0; i < 500 && !svr.MainSvrCanAccess(); ++i)
        QThread::msleep(10);
    svr.SetHeartbeatIntervalMSec(600000);
    svr.Login(Tdm_RemoteSvr::MainServer);
}

// After the run: lets the calls still queued on `svr` finish and drops this
// thread's transport before `svr` goes.
inline void StopBenchRemote(Tdm_RemoteSvr &svr)
{
    svr.WaitForCallWorkers(5000);
    SoapTransport::releaseForCurrentThread();
}

} // namespace quellix::bench
