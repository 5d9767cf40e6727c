#pragma once

#include "remote/Tdm_RemoteSvr.h"
#include "tests/testmain/FakeUploadServer.h"

#include <QTest>

#include <memory>

namespace quellix::test {

// A remote module logged in to one stand-in server (as shop1 unless told),
// its heartbeats paused once the server answered, handed to a queue as its
// upload handler.
inline std::unique_ptr<Tdm_RemoteSvr> startRemote(const QString &url, const QString &account = QStringLiteral("shop1"))
{
    auto svr = std::make_unique<Tdm_RemoteSvr>();
    svr->SetThreadStartPauseMSec(0);
    svr->SetConnectTimeoutMSec(1000);
    svr->SetReceiveTimeoutMSec(2000);
    svr->SetShutdownWaitMSec(300);
    svr->SetAutoUpdateSvrURL(false);
    svr->SetWebAccount(account, QStringLiteral("密码pw"));
    svr->SetVersionNumber(QStringLiteral("1.0.0.1234"));
    svr->SetCanSelfStopWait(false);
    svr->SetCallTimeoutMSec(3000);
    svr->Start(QStringLiteral("12"), 10, 60, QString(), url, QString(), QString(), QString(), 1234);
    svr->SetHeartbeatIntervalMSec(20);
    const bool reached = QTest::qWaitFor([&] { return svr->MainSvrCanAccess(); }, 30000);
    svr->SetHeartbeatIntervalMSec(60000);
    if (!reached)
        return nullptr;
    return svr;
}

inline void sendThrough(FakeUploadServer &server, Tdm_RemoteSvr &svr)
{
    server.upload = [&svr](const QString &tag, int action, const QDomDocument &doc, int &id, QString &error) {
        return svr.TableRecordsUpload(tag, action, doc, id, error);
    };
}

} // namespace quellix::test
