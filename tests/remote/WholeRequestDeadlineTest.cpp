// Every request ends by its bound whatever the peer does: a peer that drips
// a byte every 300 ms (each byte would restart a silence timer), one that
// accepts and never answers, and one that sends the headers of a reply only.
#include "MisbehavingPeer.h"
#include "ModuleLog.h"
#include "remote/SoapTransport.h"
#include "remote/SoapTransportError.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;
using Mode = test::MisbehavingPeer::Mode;

namespace {

// Far below the minute a dripping peer would keep a call waiting, far above
// the bounds the cases set, so a loaded machine does not fail them.
constexpr int kWellWithin = 12000;

bool isBeat(const QByteArray &request)
{
    return request.contains("DoHeartbeat");
}

} // namespace

TEST(WholeRequestDeadline, EveryMisbehavingPeerEndsTheRequestByItsBound)
{
    for (const Mode mode : {Mode::Drip, Mode::Silent, Mode::HeadersOnly}) {
        test::MisbehavingPeer peer([mode](const QByteArray &) { return mode; });
        SoapClient client;
        client.setUrl(peer.basicUrl());
        client.setTimeouts({1000, 1000, 600});
        QElapsedTimer clock;
        clock.start();
        try {
            client.Invoke(QStringLiteral("DoHeartbeat"), {SoapArg::text(QStringLiteral("strParm"), QString())});
            ADD_FAILURE() << "answered, mode " << int(mode);
        } catch (const SoapTransportError &e) {
            EXPECT_EQ(e.reason(), SoapTransport::timedOutText()) << int(mode);
        }
        EXPECT_LT(clock.elapsed(), kWellWithin) << int(mode);
        EXPECT_EQ(peer.misbehaved(), 1) << int(mode);
        SoapTransport::releaseForCurrentThread();
    }
}

TEST(WholeRequestDeadline, TheWholeBoundDefaultsToTheSumOfThePhasesAndASetOneWins)
{
    EXPECT_EQ((SoapTimeouts{1000, 2000, 600}.wholeRequestMSec()), 3600);
    EXPECT_EQ((SoapTimeouts{1000, 2000, 600, 500}.wholeRequestMSec()), 500);
    EXPECT_EQ((SoapTimeouts{1000, 0, 600}.wholeRequestMSec()), 0);
}

namespace {

// The module beating against a peer that answers heartbeats (until told
// otherwise) and drips every other request.
struct AgainstPeer : test::ModuleLog
{
    std::atomic<bool> dripBeats{false};
    test::MisbehavingPeer peer{[this](const QByteArray &request) {
        return isBeat(request) && !dripBeats ? Mode::Answer : Mode::Drip;
    }};
    std::unique_ptr<Tdm_RemoteSvr> svr = std::make_unique<Tdm_RemoteSvr>();

    AgainstPeer()
    {
        catchLogOf(*svr);
        svr->SetThreadStartPauseMSec(0);
        svr->SetShutdownWaitMSec(300);
        svr->SetAutoUpdateSvrURL(false);
        svr->SetReceiveTimeoutMSec(600);
    }
    ~AgainstPeer()
    {
        svr.reset();
        SoapTransport::releaseForCurrentThread();
    }
    // A beat takes its bounds when it leaves: whatever bounds a case means
    // the beats to have are set before the first one.
    void start(int reachLimitSec = 60)
    {
        svr->Start(QStringLiteral("12"), 10, reachLimitSec, QString(), peer.url(), QString(), QString(), QString(), 1234);
        svr->SetHeartbeatIntervalMSec(20);
        ASSERT_TRUE(QTest::qWaitFor([&] { return svr->MainSvrCanAccess(); }, 15000));
    }
};

} // namespace

TEST(WholeRequestDeadline, ADirectGenericCallToADrippingPeerEndsByItsBound)
{
    AgainstPeer a;
    a.svr->SetConnectTimeoutMSec(1000);
    a.start();
    a.svr->SetHeartbeatIntervalMSec(60000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_ANY_THROW(a.svr->CommonRemoteCallSync(QStringLiteral("shop_echo"), QString()));
    EXPECT_LT(clock.elapsed(), kWellWithin);
}

TEST(WholeRequestDeadline, AHeartbeatToADrippingPeerMakesTheServerUnreachableByTheReachLimit)
{
    AgainstPeer a;
    // The silence bounds alone would let the drip run a minute.
    a.svr->SetConnectTimeoutMSec(15000);
    a.start(2);
    a.dripBeats = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.peer.misbehaved() > 0; }, 15000));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a.svr->MainSvrCanAccess(); }, kWellWithin));
    EXPECT_LT(clock.elapsed(), kWellWithin);
    EXPECT_TRUE(a.logHas(QStringLiteral("Main Svr Heartbeat Error: ") + SoapTransport::timedOutText()));
}
