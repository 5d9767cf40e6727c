#pragma once

#include "remote/Tdm_RemoteSvr.h"

#include <QString>
#include <QThread>

namespace quellix::bench {

// Starts `svr` as shop 12 against the loopback server at `baseUrl` and logs
// in to the main server. The heartbeat runs fast only until the server is
// seen, then is pushed far out so it does not disturb the measured calls.
inline void StartBenchRemote(Tdm_RemoteSvr &svr, const QString &baseUrl)
{
    svr.SetThreadStartPauseMSec(0);
    svr.SetWebAccount(QStringLiteral("shop1"), QStringLiteral("pw"));
    svr.SetAutoUpdateSvrURL(false);
    svr.Start(QStringLiteral("12"), 10, 60, QString(), baseUrl, QString(), QString(), QString(), 1);
    svr.SetHeartbeatIntervalMSec(20);
    for (int i = 0; i < 500 && !svr.MainSvrCanAccess(); ++i)
        QThread::msleep(10);
    svr.SetHeartbeatIntervalMSec(600000);
    svr.Login(Tdm_RemoteSvr::MainServer);
}

} // namespace quellix::bench
