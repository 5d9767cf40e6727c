/*
 * Checks the rules by which Tdm_RemoteSvr picks a server, chooses and joins its URLs, builds
 * heartbeat arguments and hands proxy and timeout settings to its clients. The choice, round-trip,
 * join and URL-check tests call static functions with hand-made values, so no server object or
 * network is involved. The other tests build a Tdm_RemoteSvr and read back its state, and those
 * that need configured URLs or a running object call Start after their setters. Throughout, server
 * number 1 means the main server and 2 the backup.
 */
#include "FakeHeartbeatReader.h"
#include "ServerPair.h"
#include "remote/TRemoteSvrException.h"
#include "remote/Tdm_RemoteSvr.h"

#include <gtest/gtest.h>

using namespace quellix;

namespace {

// A default ChoiceState has neither server reachable, so a choice made from it throws. Setting
// both flags gives the usable baseline from which each test changes just the field it is about.
Tdm_RemoteSvr::ChoiceState bothUp()
{
    Tdm_RemoteSvr::ChoiceState s;
    s.mainCanAccess = s.reduCanAccess = true;
    return s;
}

// Both counts default to 4, the fewest heartbeats at which the speed rule applies, so a test that
// leaves them out is decided by the round trips alone.
Tdm_RemoteSvr::ChoiceState speedCase(std::array<int, 3> main, std::array<int, 3> redu, int mainCount = 4, int reduCount = 4)
{
    auto s = bothUp();
    s.speedSwitchOn = true;
    s.mainRoundTrips = main;
    s.reduRoundTrips = redu;
    s.mainHeartbeatCount = mainCount;
    s.reduHeartbeatCount = reduCount;
    return s;
}

struct LoggingSvr
{
    Tdm_RemoteSvr svr;
    QStringList log;
    LoggingSvr()
    {
        QObject::connect(&svr, &Tdm_RemoteSvr::LogWritten, [this](const QString &t) { log << t; });
    }
};

} // namespace

TEST(ServerChoice, MainWhenReachableEnabledAndNoAdapter)
{
    EXPECT_EQ(Tdm_RemoteSvr::ChooseServerFor(bothUp()), 1);
}

TEST(ServerChoice, BackupWhenMainCannotBeUsed)
{
    auto mainDown = bothUp();
    mainDown.mainCanAccess = false;
    EXPECT_EQ(Tdm_RemoteSvr::ChooseServerFor(mainDown), 2);
    auto mainDisabled = bothUp();
    mainDisabled.mainEnabled = false;
    EXPECT_EQ(Tdm_RemoteSvr::ChooseServerFor(mainDisabled), 2);
}

// With an adapter as backup the choice goes to 2 although the main server is usable too. Once that
// backup is disabled the call throws; it does not fall back to the main server.
TEST(ServerChoice, AnAdapterBackupTakesEveryCallWhileItIsUsable)
{
    auto s = bothUp();
    s.reduIsAdapter = true;
    EXPECT_EQ(Tdm_RemoteSvr::ChooseServerFor(s), 2);
    s.reduEnabled = false;
    EXPECT_THROW(Tdm_RemoteSvr::ChooseServerFor(s), TRemoteSvrException);
}

TEST(ServerChoice, NeitherServerUsableIsRefused)
{
    // The three ways to have no usable server: neither reachable, both reachable but disabled, and
    // each ruled out for a different reason. All must give the same message.
    const Tdm_RemoteSvr::ChoiceState cases[] = {
        [] { Tdm_RemoteSvr::ChoiceState s; return s; }(),
        [] { auto s = bothUp(); s.mainEnabled = false; s.reduEnabled = false; return s; }(),
        [] { auto s = bothUp(); s.mainCanAccess = false; s.reduEnabled = false; return s; }(),
    };
    for (const auto &s : cases) {
        try {
            Tdm_RemoteSvr::ChooseServerFor(s);
            FAIL();
        } catch (const TRemoteSvrException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("当前主服务器无法访问，请稍后再试"));
        }
    }
}

// With the default factor of 5 the backup's 100 becomes 500, and 600, 700 and 800 are all above
// it, so the backup wins although the main server is usable.
TEST(ServerChoice, SpeedRulePicksAClearlyFasterBackup)
{
    EXPECT_EQ(Tdm_RemoteSvr::ChooseServerFor(speedCase({600, 700, 800}, {100, 100, 100})), 2);
}

// The comparison is strict, and one sample that fails it keeps the main server, even though 700
// and 800 are still above 5 x 100.
TEST(ServerChoice, SpeedRuleNeedsEverySampleClearlyFaster)
{
    // 600 is not above 5 x 120.
    EXPECT_EQ(Tdm_RemoteSvr::ChooseServerFor(speedCase({600, 700, 800}, {120, 100, 100})), 1);
}

// Three beats on either side are too few even when the other side has four, so both counts are
// checked separately.
TEST(ServerChoice, SpeedRuleWaitsForFourBeatsOfEachServer)
{
    EXPECT_EQ(Tdm_RemoteSvr::ChooseServerFor(speedCase({600, 700, 800}, {100, 100, 100}, 3, 4)), 1);
    EXPECT_EQ(Tdm_RemoteSvr::ChooseServerFor(speedCase({600, 700, 800}, {100, 100, 100}, 4, 3)), 1);
}

TEST(ServerChoice, SpeedRuleNeverPicksADisabledBackupOrWhenSwitchedOff)
{
    auto disabled = speedCase({600, 700, 800}, {100, 100, 100});
    disabled.reduEnabled = false;
    EXPECT_EQ(Tdm_RemoteSvr::ChooseServerFor(disabled), 1);
    auto off = speedCase({600, 700, 800}, {100, 100, 100});
    off.speedSwitchOn = false;
    EXPECT_EQ(Tdm_RemoteSvr::ChooseServerFor(off), 1);
    // A factor of 8 raises the bar to 800: 600 and 700 fall below it and 800 only equals it, so
    // the main server stays.
    auto factor = speedCase({600, 700, 800}, {100, 100, 100});
    factor.speedFactor = 8;
    EXPECT_EQ(Tdm_RemoteSvr::ChooseServerFor(factor), 1);
}

// The second argument is the running number of the heartbeat, counted from 1. Numbers 1 to 3 fill
// slots 0 to 2; from 4 on the oldest value drops out at the front and the new one goes last, so
// the array stays in order of arrival.
TEST(RoundTrips, FirstThreeFillTheSlotsThenTheyShift)
{
    std::array<int, 3> s{};
    Tdm_RemoteSvr::RecordRoundTrip(s, 1, 10);
    Tdm_RemoteSvr::RecordRoundTrip(s, 2, 20);
    Tdm_RemoteSvr::RecordRoundTrip(s, 3, 30);
    EXPECT_EQ(s, (std::array<int, 3>{10, 20, 30}));
    Tdm_RemoteSvr::RecordRoundTrip(s, 4, 40);
    EXPECT_EQ(s, (std::array<int, 3>{20, 30, 40}));
    Tdm_RemoteSvr::RecordRoundTrip(s, 5, 50);
    EXPECT_EQ(s, (std::array<int, 3>{30, 40, 50}));
}

TEST(ServiceUrls, MainUrlFallsBackToTheServiceDirectory)
{
    // A server that answers every beat, so no failure flips the URL meanwhile.
    test::TestServer s;
    s->script(QStringLiteral("DoHeartbeat"), ScriptedAnswer::result(QString(), 0));
    const QString dir = s.url() + QStringLiteral("/dir"), m1 = s.url(), m2 = s.url() + QStringLiteral("/");
    // The directory is used when both main URLs are empty; otherwise the first URL wins, with or
    // without a second. m2 differs from m1 only by its slash, so both lead to the same test server
    // yet can be told apart in the comparison.
    const struct { QString u1, u2, expected; } cases[] = {{{}, {}, dir}, {m1, m2, m1}, {m1, {}, m1}};
    for (const auto &c : cases) {
        Tdm_RemoteSvr svr;
        svr.SetThreadStartPauseMSec(0);
        svr.SetAutoUpdateSvrURL(false);
        svr.Start(QStringLiteral("1"), 3600, 60, dir, c.u1, c.u2, QString(), QString(), 1);
        EXPECT_EQ(svr.GetMainServiceURL(), c.expected);
    }
}

TEST(ServiceUrls, ServicePathsJoinWithOneSlash)
{
    EXPECT_EQ(Tdm_RemoteSvr::JoinUrl(QStringLiteral("http://h/a/"), QStringLiteral("/WSBasic.asmx")), QStringLiteral("http://h/a/WSBasic.asmx"));
    EXPECT_EQ(Tdm_RemoteSvr::JoinUrl(QStringLiteral("http://h"), QStringLiteral("WSMember.asmx")), QStringLiteral("http://h/WSMember.asmx"));
    Tdm_RemoteSvr svr;
    // The first argument is the server, 1 or 2, and the second the service. Each call has one
    // number out of range and the other valid, so both checks are exercised.
    EXPECT_THROW(svr.ServiceURL(3, 1), Exception);
    EXPECT_THROW(svr.ServiceURL(1, 5), Exception);
}

TEST(UrlToggling, MainFlipsOnlyWithASecondUrlAndLogsTheIndex)
{
    LoggingSvr l;
    l.svr.SwitchMainServiceURL(); // no second URL: stays 0, nothing logged
    EXPECT_EQ(l.svr.MainURLIndex(), 0);
    EXPECT_TRUE(l.log.isEmpty());
}

TEST(UrlToggling, MainAndBackupFlipBackAndForth)
{
    LoggingSvr l;
    l.svr.SetThreadStartPauseMSec(0);
    // Unreachable addresses: the heartbeats fail quietly in the background.
    l.svr.SetAutoUpdateSvrURL(false);
    // After the directory come the first and second main URL, then the first and second backup
    // URL. Only the second ones are given here, which is enough to allow a flip.
    l.svr.Start(QStringLiteral("1"), 3600, 60, QString(), QString(), QStringLiteral("http://m2"), QString(),
                QStringLiteral("http://r2"), 1);
    l.svr.SwitchMainServiceURL();
    EXPECT_EQ(l.svr.MainURLIndex(), 1);
    EXPECT_EQ(l.svr.GetMainServiceURL(), QStringLiteral("http://m2"));
    l.svr.SwitchMainServiceURL();
    EXPECT_EQ(l.svr.MainURLIndex(), 0);
    // The backup keeps an index of its own, with its own log text, so flipping it leaves the main
    // index alone.
    l.svr.SwitchReduServiceURL();
    EXPECT_EQ(l.svr.GetReduServiceURL(), QStringLiteral("http://r2"));
    EXPECT_TRUE(l.log.contains(QStringLiteral("变更店铺WSURL序数为：1")));
    EXPECT_TRUE(l.log.contains(QStringLiteral("变更店铺WSURL序数为：0")));
    EXPECT_TRUE(l.log.contains(QStringLiteral("变更冗余WSURL序数为：1")));
}

TEST(AnnouncedUrls, ShopUrlsKeepTheirSchemeAndGetHttpOnlyWithoutOne)
{
    const struct { const char *in; bool addScheme; std::optional<QString> out; } cases[] = {
        {" 10.0.0.5:8080/svc ", true, QStringLiteral("http://10.0.0.5:8080/svc")},
        {"https://shop.example/ws", true, QStringLiteral("https://shop.example/ws")},
        {"HTTP://shop.example", true, QStringLiteral("HTTP://shop.example")},
        {"", true, QString()},
        {"ftp://shop.example", true, std::nullopt},
        {"javascript://x", true, std::nullopt},
        {"http://", true, std::nullopt},
        {"http://backup.example", false, QStringLiteral("http://backup.example")},
        {"backup.example", false, std::nullopt},
        {" http://backup.example", false, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tdm_RemoteSvr::NormaliseAnnouncedUrl(QString::fromLatin1(c.in), c.addScheme), c.out) << c.in;
}

TEST(HeartbeatArgs, MainCarriesTheStateInOrder)
{
    Tdm_RemoteSvr svr;
    // A fixed clock makes the timestamp predictable: two-digit year, month, day and time, with the
    // dash, blank and colon percent-encoded as %2D, %20 and %3A.
    svr.LocalClock = [] { return QDateTime(QDate(2024, 5, 6), QTime(9, 8, 7)); };
    svr.SetStationID(3);
    svr.SetLocalReduStatus(1);
    EXPECT_EQ(svr.MainHeartbeatArgs(),
              QStringLiteral("clientcategory=Client;shopid=;stationid=3;canaccessmainsvr=0;canaccessredusvr=0;"
                             "lastmainsvrhearbeatmsec=0;lastredusvrhearbeatmse=0;localredustatus=1;"
                             "timestamp=24%2D05%2D06%2009%3A08%3A07"));
    const auto reader = std::make_shared<test::FakeHeartbeatReader>();
    reader->wantResults = true;
    svr.SetHeartbeatReader(reader);
    // The neighbouring separators in the searched text pin the position too: the request for
    // results stands directly before the timestamp.
    EXPECT_TRUE(svr.MainHeartbeatArgs().contains(QStringLiteral(";getcardoperateresultaffirmdata=true;timestamp=")));
}

// The station number is set and the reader wants results, yet neither shows up. Here
// localredustatus also comes before the two last-heartbeat fields, while the main server's text
// has it after them.
TEST(HeartbeatArgs, BackupHasNoStationAndNoResultRequest)
{
    Tdm_RemoteSvr svr;
    svr.LocalClock = [] { return QDateTime(QDate(2024, 5, 6), QTime(9, 8, 7)); };
    svr.SetStationID(3);
    const auto reader = std::make_shared<test::FakeHeartbeatReader>();
    reader->wantResults = true;
    svr.SetHeartbeatReader(reader);
    EXPECT_EQ(svr.ReduHeartbeatArgs(),
              QStringLiteral("clientcategory=Client;shopid=;canaccessmainsvr=0;canaccessredusvr=0;localredustatus=0;"
                             "lastmainsvrhearbeatmsec=0;lastredusvrhearbeatmse=0;timestamp=24%2D05%2D06%2009%3A08%3A07"));
}

TEST(ProxySettings, SameAddressInOtherCaseOrWithBlanksChangesNothing)
{
    Tdm_RemoteSvr svr;
    int fired = 0;
    // Connected before the first SetProxy, so the zero checked further down also shows that
    // neither that call nor Start emits the signal.
    QObject::connect(&svr, &Tdm_RemoteSvr::RemoteParamChanged, [&] { ++fired; });
    svr.SetThreadStartPauseMSec(0);
    svr.SetProxy(QStringLiteral("Proxy.Local:3128"));
    svr.SetAutoUpdateSvrURL(false);
    svr.Start(QStringLiteral("1"), 3600, 60, QString(), QString(), QString(), QString(), QString(), 1);
    EXPECT_EQ(svr.ProxyAddress(), QStringLiteral("proxy.local:3128"));
    svr.SetProxy(QStringLiteral("  PROXY.local:3128 "));
    EXPECT_EQ(fired, 0);
    svr.SetProxy(QStringLiteral("other:8080"));
    EXPECT_EQ(fired, 1);
    // The user name is trimmed and upper-cased before it is compared, whereas the address is
    // lower-cased. This call therefore counts as a change, and the next one with CLERK does not.
    svr.SetProxyUserName(QStringLiteral(" clerk "));
    EXPECT_EQ(svr.ProxyUserName(), QStringLiteral("CLERK"));
    svr.SetProxyUserName(QStringLiteral("CLERK"));
    EXPECT_EQ(fired, 2);
    svr.SetMainSvrEnabled(true); // unchanged
    EXPECT_EQ(fired, 2);
    svr.SetReduSvrEnabled(false);
    EXPECT_EQ(fired, 3);
}

TEST(ProxySettings, ClientsGetTheProxyOnlyWhileItIsSwitchedOn)
{
    Tdm_RemoteSvr svr;
    svr.SetProxy(QStringLiteral("proxy:3128"));
    svr.SetProxyPassword(QStringLiteral("secret"));
    EXPECT_FALSE(svr.Client(1, 1).proxy().use);
    svr.SetUseProxy(true);
    // The clients are given the proxy here, so the switch is followed by this call both when
    // turning it on and when turning it off.
    svr.ApplyProxySettings();
    EXPECT_TRUE(svr.Client(1, 1).proxy().use);
    EXPECT_EQ(svr.Client(2, 4).proxy().address, QStringLiteral("proxy:3128"));
    svr.SetUseProxy(false);
    svr.ApplyProxySettings();
    // Switched off, the client holds a default SoapProxy, so the address and password are gone as
    // well as the use flag.
    EXPECT_EQ(svr.Client(1, 1).proxy(), SoapProxy{});
}

TEST(Timeouts, BeforeRequestHandlerAppliesTheModulesBounds)
{
    Tdm_RemoteSvr svr;
    SoapTimeouts t{1, 2, 3};
    svr.SetHttpTimeouts(t);
    EXPECT_EQ(t.connectMSec, 15000);
    EXPECT_EQ(t.sendMSec, 15000);
    EXPECT_EQ(t.receiveMSec, 30000);
    // Zero leaves the caller's values in place, and the connect setting governs the send timeout
    // too: 1 and 2 survive, while the receive timeout is replaced by 700.
    svr.SetConnectTimeoutMSec(0);
    svr.SetReceiveTimeoutMSec(700);
    SoapTimeouts u{1, 2, 3};
    svr.SetHttpTimeouts(u);
    EXPECT_EQ(u.connectMSec, 1);
    EXPECT_EQ(u.sendMSec, 2);
    EXPECT_EQ(u.receiveMSec, 700);
}
