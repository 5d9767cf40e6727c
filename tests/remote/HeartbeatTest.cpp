#include "FakeHeartbeatReader.h"
#include "ModuleLog.h"
#include "ServerPair.h"
#include "remote/SoapTransport.h"
#include "remote/TRemoteSvrException.h"
#include "remote/Tdm_RemoteSvr.h"
#include "core/tools/Tvx_StrTools.h"
#include "tests/testmain/TestText.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

using namespace quellix;

namespace {

const QString kBeat = QStringLiteral("DoHeartbeat");

// A main and a backup stand-in server, and the module beating against them
// every 20 ms with short time-outs.
struct Heartbeats : test::ModuleLog
{
    test::TestServer mainServer;
    test::TestServer backupServer;
    std::unique_ptr<Tdm_RemoteSvr> svr = std::make_unique<Tdm_RemoteSvr>();
    // Both counters are raised by functors connected without a context object, which run directly
    // on the thread that emits the signal. Plain integers are enough as long as the module emits
    // on the test's own thread.
    int shopUrlChanged = 0;
    int reduUrlChanged = 0;

    Heartbeats()
    {
        catchLogOf(*svr);
        QObject::connect(svr.get(), &Tdm_RemoteSvr::ShopSvrUrlChanged, [this] { ++shopUrlChanged; });
        QObject::connect(svr.get(), &Tdm_RemoteSvr::ReduSvrUrlChanged, [this] { ++reduUrlChanged; });
        // A fixed clock makes the time stamp in a beat predictable: 2024-05-06 09:08:07 goes out
        // as 24%2D05%2D06%2009%3A08%3A07, with dashes, blank and colons percent-encoded.
        svr->LocalClock = [] { return QDateTime(QDate(2024, 5, 6), QTime(9, 8, 7)); };
        svr->SetThreadStartPauseMSec(0);
        svr->SetConnectTimeoutMSec(1000);
        // Short, so that a beat scripted to take 3000 ms counts as timed out; a test that needs
        // patience with slow answers raises it after construction.
        svr->SetReceiveTimeoutMSec(400);
        svr->SetShutdownWaitMSec(300);
        svr->SetWebAccount(QStringLiteral("shop1"), QStringLiteral("pw"));
    }
    // The module is ended in the destructor's body, while the servers, the log and the counters
    // still exist, since its threads and its logout can use them until it is gone.
    ~Heartbeats() { svr.reset(); }

    // `base` is the directory asked for addresses, m1 and m2 are the main server's first and
    // second address, r1 and r2 the backup's. A null string means that there is no such address.
    void start(const QString &base, const QString &m1, const QString &m2, const QString &r1, const QString &r2)
    {
        svr->Start(QStringLiteral("12"), 10, 60, base, m1, m2, r1, r2, 1234);
        svr->SetHeartbeatIntervalMSec(20);
    }
    void startBoth() { start(QString(), mainServer.url(), QString(), backupServer.url(), QString()); }
};

using test::waitFor;

// The beats the server received after the last call of `operation`.
int beatsAfter(const StandInServer &server, const QString &operation)
{
    int beats = 0;
    // Another call of `operation` starts the count again, so the result is about the latest one:
    // beat, operation, beat, beat gives 2, and beat, operation gives 0. If the operation was never
    // received, all beats count, so a caller has to wait for it first.
    for (const ReceivedRequest &r : server.received()) {
        if (r.operation == operation)
            beats = 0;
        else if (r.operation == kBeat)
            ++beats;
    }
    return beats;
}

} // namespace

TEST(Heartbeat, BothServersUpTheMainServerIsChosen)
{
    Heartbeats h;
    // With the refresh off, the addresses handed to Start stay in use and the outcome depends on
    // the beats alone.
    h.svr->SetAutoUpdateSvrURL(false);
    h.startBoth();
    ASSERT_TRUE(waitFor([&] { return h.svr->MainSvrCanAccess() && h.svr->ReduSvrCanAccess(); }));
    // ChooseServer answers 1 for the main server and 2 for the backup.
    EXPECT_EQ(h.svr->ChooseServer(), 1);
    EXPECT_TRUE(h.svr->CanRemoteCall());
    EXPECT_GT(h.svr->MainHeartbeatCount(), 0);
}

TEST(Heartbeat, MainDownBackupUpTheBackupIsChosen)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    // Stopped before the module starts, so the main server cannot have counted as reachable at any
    // time in this run.
    h.mainServer->stop();
    h.startBoth();
    // A main server that has not been asked yet is not reachable either. The log line is what
    // proves that its beat has already failed.
    ASSERT_TRUE(waitFor([&] { return h.svr->ReduSvrCanAccess() && h.logHas(QStringLiteral("Main Svr Heartbeat Error")); }));
    EXPECT_FALSE(h.svr->MainSvrCanAccess());
    EXPECT_EQ(h.svr->ChooseServer(), 2);
    EXPECT_TRUE(h.svr->CanRemoteCall());
    EXPECT_TRUE(h.logHas(QStringLiteral("Error: Main Svr Heartbeat Error: A connection with the server could not be established - URL:")));
}

TEST(Heartbeat, BothDownEveryCallIsRefused)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    h.mainServer->stop();
    h.backupServer->stop();
    h.startBoth();
    ASSERT_TRUE(waitFor([&] { return h.logHas(QStringLiteral("Redu Svr Heartbeat Error")) && h.logHas(QStringLiteral("Main Svr Heartbeat Error")); }));
    EXPECT_FALSE(h.svr->CanRemoteCall());
    // Caught by hand because the message is compared too; FAIL is reached only if ChooseServer
    // returns normally.
    try {
        h.svr->ChooseServer();
        FAIL();
    } catch (const TRemoteSvrException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("当前主服务器无法访问，请稍后再试"));
    }
}

TEST(Heartbeat, NoUrlsNoBeatsAndNoServer)
{
    Heartbeats h;
    h.start(QString(), QString(), QString(), QString(), QString());
    // A round that has no address sends nothing and marks nothing; the
    // check looks once each thread has gone through a few of them.
    ASSERT_TRUE(waitFor([&] { return h.svr->MainHeartbeatRounds() >= 3 && h.svr->ReduHeartbeatRounds() >= 3; }));
    EXPECT_EQ(h.mainServer->receivedCount(kBeat) + h.backupServer->receivedCount(kBeat), 0);
    EXPECT_THROW(h.svr->ChooseServer(), TRemoteSvrException);
}

TEST(Heartbeat, WithTheDirectoryOnlyTheMainBeatUsesIt)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    // No main address is given, so the main beat has just the directory's address to go to.
    h.start(h.mainServer.url(), QString(), QString(), QString(), QString());
    ASSERT_TRUE(waitFor([&] { return h.svr->MainSvrCanAccess(); }));
    EXPECT_EQ(h.svr->ChooseServer(), 1);
}

TEST(Heartbeat, TheWireCarriesTheHeartbeatArguments)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    h.svr->SetStationID(3);
    // Only the backup beats here, so the main beat's view is fixed.
    // A loaded machine may answer a beat slowly: the beat waits for it, and
    // the log of requests keeps the first beat while the test reads it.
    h.svr->SetReceiveTimeoutMSec(10000);
    h.start(QString(), QString(), QString(), h.backupServer.url(), QString());
    // Has to follow start, which sets the interval to 20 ms itself.
    h.svr->SetHeartbeatIntervalMSec(200);
    ASSERT_TRUE(h.backupServer->waitForReceived(kBeat, 1, 15000));
    const auto beats = h.backupServer->received(kBeat);
    // The first beat has nothing to report yet, so both access flags and both round-trip times are
    // 0. The station number was set above, yet the backup's string does not carry it; the main
    // beat's does.
    EXPECT_EQ(beats[0].arg(QStringLiteral("strParm")),
              QStringLiteral("clientcategory=Client;shopid=12;canaccessmainsvr=0;canaccessredusvr=0;localredustatus=0;"
                             "lastmainsvrhearbeatmsec=0;lastredusvrhearbeatmse=0;timestamp=24%2D05%2D06%2009%3A08%3A07"));
    // A beat after an answered one reports it.
    const auto reportsTheAnsweredBeat = [&] {
        // A reachable server is reported as -1, not 1. The name asked for is in mixed case while
        // the beat sends it in lower case, so this counts on a lookup that ignores case.
        for (const auto &beat : h.backupServer->received(kBeat))
            if (Tvx_StrTools::GetParamValue(beat.arg(QStringLiteral("strParm")), QStringLiteral("CanAccessReduSvr")) ==
                QStringLiteral("-1"))
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor(reportsTheAnsweredBeat));
    EXPECT_TRUE(h.svr->ReduSvrCanAccess());
}

TEST(Heartbeat, MainBeatSendsStationAndShop)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    h.svr->SetStationID(3);
    h.start(QString(), h.mainServer.url(), QString(), QString(), QString());
    ASSERT_TRUE(h.mainServer->waitForReceived(kBeat, 1, 5000));
    // Compared as a whole, so the order of the fields is fixed as well: stationid follows the
    // shop, and localredustatus comes after the round-trip times, not before them as in the
    // backup's beat.
    const QString first = h.mainServer->received(kBeat).first().arg(QStringLiteral("strParm"));
    EXPECT_EQ(first, QStringLiteral("clientcategory=Client;shopid=12;stationid=3;canaccessmainsvr=0;canaccessredusvr=0;"
                                    "lastmainsvrhearbeatmsec=0;lastredusvrhearbeatmse=0;localredustatus=0;"
                                    "timestamp=24%2D05%2D06%2009%3A08%3A07"));
}

TEST(Heartbeat, AnAdapterBackupTakesTheCallsWhileMainIsUp)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    h.backupServer->store().setValue(QStringLiteral("Heartbeat.ReduAdapterSvr"), QStringLiteral("true"));
    h.backupServer->store().setValue(QStringLiteral("Heartbeat.ServiceAdapterMode"), QStringLiteral("2"));
    h.startBoth();
    ASSERT_TRUE(waitFor([&] { return h.svr->MainSvrCanAccess() && h.svr->ReduSvrIsAdapter() && h.svr->ReduSvrCanAccess(); }));
    EXPECT_EQ(h.svr->ServiceAdapterMode(), 2);
    // With both servers up an ordinary backup would leave the choice at 1; the adapter flag turns
    // it to 2.
    EXPECT_EQ(h.svr->ChooseServer(), 2);
}

TEST(Heartbeat, ABackupThatSaysItCannotServeIsUnreachable)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    h.backupServer->store().setValue(QStringLiteral("Heartbeat.CanReduSvr"), QStringLiteral("false"));
    h.startBoth();
    // Two counted backup beats show that replies did come back. The backup is then unreachable
    // because of what they say, not because none has arrived yet.
    ASSERT_TRUE(waitFor([&] { return h.svr->ReduHeartbeatCount() >= 2 && h.svr->MainSvrCanAccess(); }));
    EXPECT_FALSE(h.svr->ReduSvrCanAccess());
}

TEST(Heartbeat, ABackupReplyThatIsNotABooleanIsAnError)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    h.backupServer->store().setValue(QStringLiteral("Heartbeat.ReduAdapterSvr"), QStringLiteral("maybe"));
    h.startBoth();
    ASSERT_TRUE(waitFor([&] { return h.logHas(QStringLiteral("Error: Redu Svr Heartbeat Error: 'maybe' is not a valid boolean value")); }));
    EXPECT_FALSE(h.svr->ReduSvrCanAccess());
    // The beat is counted although its reply could not be used: the count stands for answered
    // beats, not for accepted ones.
    EXPECT_GT(h.svr->ReduHeartbeatCount(), 0);
}

TEST(Heartbeat, ARoundTripAtTheLimitIsUnreachable)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    h.startBoth();
    // With a limit of 0 ms no round trip is short enough, since even one measured as 0 ms is at
    // the limit, and reaching the limit already counts as too slow.
    h.svr->SetReachLimitMSec(0);
    const int before = h.svr->MainHeartbeatCount();
    // A main beat already under way may still be judged by the old limit, so the test waits for
    // three more: if `before` is 4, it goes on at 7.
    ASSERT_TRUE(waitFor([&] { return h.svr->MainHeartbeatCount() > before + 2 && h.svr->ReduHeartbeatCount() > 2; }));
    ASSERT_TRUE(waitFor([&] { return !h.svr->MainSvrCanAccess() && !h.svr->ReduSvrCanAccess(); }));
}

TEST(Heartbeat, RefusedMainUrlFlipsToTheSecond)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    test::TestServer dead;
    // Taken from a server before it is stopped, which gives a well-formed address where nothing
    // listens any more.
    const QString deadUrl = dead.url();
    // Lets go of this thread's connections first, since an idle one can hold up a server's stop.
    SoapTransport::releaseForCurrentThread();
    dead->stop();
    h.start(QString(), deadUrl, h.mainServer.url(), QString(), QString());
    ASSERT_TRUE(waitFor([&] { return h.svr->MainSvrCanAccess(); }));
    // The index counts from 0, so 1 stands for the second address, the one that works here.
    EXPECT_EQ(h.svr->MainURLIndex(), 1);
    EXPECT_TRUE(h.logged().contains(QStringLiteral("变更店铺WSURL序数为：1")));
}

TEST(Heartbeat, RefusedMainUrlWithoutASecondOnlyLogs)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    h.mainServer->stop();
    h.start(QString(), h.mainServer.url(), QString(), QString(), QString());
    // Waiting for three log lines instead of one gives repeated failures the chance to move the
    // index before the test checks that it stayed.
    ASSERT_TRUE(waitFor([&] { return h.logged().size() >= 3; }));
    EXPECT_EQ(h.svr->MainURLIndex(), 0);
    EXPECT_FALSE(h.logHas(QStringLiteral("变更店铺WSURL序数为")));
}

TEST(Heartbeat, ASlowMainServerTimesOutWithinTheBoundAndDoesNotFlip)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    // The answer takes 3000 ms against a receive time-out of 400 ms. The second address belongs to
    // a working server, so an index that stays 0 shows that a time-out is not treated like a
    // refused connection.
    h.mainServer->script(kBeat, ScriptedAnswer::delay(3000, 0));
    h.start(QString(), h.mainServer.url(), h.backupServer.url(), QString(), QString());
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(waitFor([&] { return h.logHas(QStringLiteral("Main Svr Heartbeat Error: The operation timed out - URL:")); }));
    // The bound leaves room above the 400 ms time-out but stays below the scripted 3000 ms, so a
    // beat that waited for the answer would fail the test.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(h.svr->MainSvrCanAccess());
    EXPECT_EQ(h.svr->MainURLIndex(), 0);
}

TEST(Heartbeat, GarbageTruncatedAndFaultRepliesAreErrorsNotCrashes)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    // The scripted answers are used up in this order, one for each beat, and then the server
    // replies normally again. Reaching it therefore proves that the beat thread lived through all
    // four failures.
    h.mainServer->script(kBeat, ScriptedAnswer::garbage());
    h.mainServer->script(kBeat, ScriptedAnswer::truncated());
    h.mainServer->script(kBeat, ScriptedAnswer::fault(QStringLiteral("busy")));
    h.mainServer->script(kBeat, ScriptedAnswer::httpError(500));
    h.start(QString(), h.mainServer.url(), QString(), QString(), QString());
    ASSERT_TRUE(waitFor([&] { return h.svr->MainSvrCanAccess(); }));
    EXPECT_TRUE(h.logHas(QStringLiteral("Main Svr Heartbeat Error: Invalid SOAP response")));
    EXPECT_TRUE(h.logHas(QStringLiteral("Main Svr Heartbeat Error: The connection with the server was terminated abnormally - URL:")));
    EXPECT_TRUE(h.logHas(QStringLiteral("Main Svr Heartbeat Error: Server was unable to process request. ---> busy")));
    EXPECT_TRUE(h.logHas(QStringLiteral("Main Svr Heartbeat Error: Internal Server Error (500) - URL:")));
}

TEST(Heartbeat, MainReplyKeysReachTheirReaders)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    const auto reader = std::make_shared<test::FakeHeartbeatReader>();
    h.svr->SetHeartbeatReader(reader);
    QDateTime stamp;
    std::mutex m;
    QObject::connect(h.svr.get(), &Tdm_RemoteSvr::DataUpdateTimeStampArrived, [&](const QDateTime &at) {
        std::lock_guard lock(m);
        stamp = at;
    });
    h.mainServer->store().setValue(QStringLiteral("Heartbeat.HasToShopNotify"), QStringLiteral("1"));
    h.mainServer->store().setValue(QStringLiteral("Heartbeat.DataUpdateTimeStamp"), QStringLiteral("2024-05-06 10:11:12"));
    h.start(QString(), h.mainServer.url(), QString(), QString(), QString());
    // Reading `stamp` after this wait counts on the time stamp being handed on no later than the
    // notice from the same reply.
    ASSERT_TRUE(waitFor([&] { return reader->toShop > 0; }));
    std::lock_guard lock(m);
    EXPECT_EQ(stamp, QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12)));
}

TEST(Heartbeat, AnUnreadableMainReplyKeepsTheServerReachable)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    h.mainServer->store().setValue(QStringLiteral("Heartbeat.DataUpdateTimeStamp"), QStringLiteral("not a date"));
    h.start(QString(), h.mainServer.url(), QString(), QString(), QString());
    ASSERT_TRUE(waitFor([&] { return h.logHas(QStringLiteral("'not a date' is not a valid date and time")); }));
    // The server did answer, and that decides whether it is reachable; the bad date is only
    // logged. A backup reply with a bad boolean, by contrast, leaves the backup unreachable.
    EXPECT_TRUE(h.svr->MainSvrCanAccess());
}

TEST(UrlRefresh, TheDirectoryMovesTheShopOnceAndTheChangeReachesTheGuiThread)
{
    Heartbeats h;
    test::TestServer directory;
    // A second address without a scheme gets http://, an https one keeps it.
    const QString bare = h.mainServer.url().mid(QStringLiteral("http://").size());
    directory->store().setShopUrls(QStringLiteral("shop1"), bare, QStringLiteral("https://127.0.0.7:9/ws"));
    h.start(directory.url(), QString(), QString(), QString(), QString());
    ASSERT_TRUE(waitFor([&] { return h.shopUrlChanged == 1; }));
    EXPECT_EQ(h.svr->MainURL1(), h.mainServer.url());
    EXPECT_EQ(h.svr->MainURL2(), QStringLiteral("https://127.0.0.7:9/ws"));
    EXPECT_TRUE(h.logHas(QStringLiteral("Shop server URLs changed by ") + directory.url()));
    // Lets more beats go by before the count below, so a directory that was asked again with every
    // beat would show up as more than one request.
    ASSERT_TRUE(waitFor([&] { return h.mainServer->receivedCount(kBeat) > 2; }));
    EXPECT_EQ(directory->receivedCount(QStringLiteral("Svr_GetShopServiceBaseURL2")), 1);
    EXPECT_EQ(directory->received(QStringLiteral("Svr_GetShopServiceBaseURL2"))[0].arg(QStringLiteral("sUserName")), QStringLiteral("shop1"));
    h.svr.reset(); // its idle connection to the directory would hold the directory's stop
}

TEST(UrlRefresh, TheUrlsAlreadyInUseChangeNothing)
{
    Heartbeats h;
    // The directory names the address in use, but in capitals, so the comparison has to ignore
    // case for this to count as no change.
    h.mainServer->store().setShopUrls(QStringLiteral("shop1"), h.mainServer.url().toUpper(), QString());
    h.start(h.mainServer.url(), h.mainServer.url(), QString(), QString(), QString());
    ASSERT_TRUE(h.mainServer->waitForReceived(QStringLiteral("Svr_GetShopServiceBaseURL2"), 1, 30000));
    // A beat that reaches the server after the refresh shows the thread has
    // read the refresh's answer; a change it found posted its timer before.
    ASSERT_TRUE(waitFor([&] { return beatsAfter(*h.mainServer.server, QStringLiteral("Svr_GetShopServiceBaseURL2")) > 0; }));
    // Lets the timers set so far fire; a check made sooner could miss a change that was found but
    // not yet announced.
    ASSERT_TRUE(test::passTimersArmedSoFar());
    EXPECT_EQ(h.shopUrlChanged, 0);
    EXPECT_EQ(h.svr->MainURL1(), h.mainServer.url());
}

// A directory that knows the shop but names no server for it moves it
// nowhere: the addresses the shop configured stay, the backup's too.
TEST(UrlRefresh, ADirectoryThatNamesNoServerLeavesTheConfiguredOnes)
{
    Heartbeats h;
    h.mainServer->store().setShopUrls(QStringLiteral("shop1"), QString(), QString());
    h.mainServer->store().setBackUpUrls(QStringLiteral("shop1"), QString(), QString());
    h.start(h.mainServer.url(), h.mainServer.url(), QString(), h.backupServer.url(), QString());
    ASSERT_TRUE(h.mainServer->waitForReceived(QStringLiteral("Svr_GetShopServiceBaseURL2"), 1, 30000));
    ASSERT_TRUE(h.mainServer->waitForReceived(QStringLiteral("GetUrlOfBackUpService2"), 1, 30000));
    // A beat after both asks shows the thread has read their answers.
    ASSERT_TRUE(waitFor([&] { return beatsAfter(*h.mainServer.server, QStringLiteral("GetUrlOfBackUpService2")) > 0; }));
    ASSERT_TRUE(test::passTimersArmedSoFar());
    EXPECT_EQ(h.shopUrlChanged, 0);
    EXPECT_EQ(h.reduUrlChanged, 0);
    EXPECT_EQ(h.svr->MainURL1(), h.mainServer.url());
    EXPECT_EQ(h.svr->ReduURL1(), h.backupServer.url());
    EXPECT_TRUE(h.logHas(QStringLiteral("Shop server URLs not named by ")));
}

TEST(UrlRefresh, AnAnnouncementThatIsNotAWebAddressIsRefusedAndLogged)
{
    Heartbeats h;
    // This address has a scheme, but neither http nor https, so it is turned down and not
    // completed the way a bare address is.
    h.mainServer->store().setShopUrls(QStringLiteral("shop1"), QStringLiteral("file:///etc"), QString());
    h.start(h.mainServer.url(), QString(), QString(), QString(), QString());
    ASSERT_TRUE(waitFor([&] { return h.logHas(QStringLiteral("Shop server URLs refused")); }));
    ASSERT_TRUE(test::passTimersArmedSoFar());
    EXPECT_EQ(h.shopUrlChanged, 0);
    // The module was started without a main address, so an empty one here shows that the refused
    // address was not taken over.
    EXPECT_TRUE(h.svr->MainURL1().isEmpty());
}

TEST(UrlRefresh, TheMainServerNamesItsBackupWhichThenBeats)
{
    Heartbeats h;
    h.mainServer->store().setBackUpUrls(QStringLiteral("shop1"), h.backupServer.url(), QString());
    // These are the same two addresses that start receives below, so the refresh finds nothing to
    // change for the main server and only the backup's address moves.
    h.mainServer->store().setShopUrls(QStringLiteral("shop1"), h.mainServer.url(), QStringLiteral("http://127.0.0.8:9"));
    h.start(QString(), h.mainServer.url(), QStringLiteral("http://127.0.0.8:9"), QString(), QString());
    ASSERT_TRUE(waitFor([&] { return h.reduUrlChanged == 1; }));
    EXPECT_EQ(h.svr->ReduURL1(), h.backupServer.url());
    EXPECT_EQ(h.mainServer->received(QStringLiteral("GetUrlOfBackUpService2"))[0].arg(QStringLiteral("strParam")), QStringLiteral("shop1"));
    ASSERT_TRUE(waitFor([&] { return h.svr->ReduSvrCanAccess(); }));
}

TEST(UrlRefresh, AFailedBackupFetchIsLogged)
{
    Heartbeats h;
    h.mainServer->script(QStringLiteral("GetUrlOfBackUpService2"), ScriptedAnswer::fault(QStringLiteral("用户名不存在"), 1000));
    h.start(QString(), h.mainServer.url(), QStringLiteral("http://127.0.0.8:9"), QString(), QString());
    // The server's own fault text stands after the arrow, behind the name of the step that failed.
    ASSERT_TRUE(waitFor([&] { return h.logHas(QStringLiteral("Error: AfterReduSvrUrlChanged Error: Server was unable to process request. ---> 用户名不存在")); }));
}

TEST(Shutdown, LogsOutOfBothServersWithTheirCookies)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    h.svr->SetMainLoginCookie(QStringLiteral("main-cookie"));
    h.svr->SetReduLoginCookie(QStringLiteral("redu-cookie"));
    h.startBoth();
    // The main server has to be reachable before the module goes, as otherwise no logout is sent
    // at all.
    ASSERT_TRUE(waitFor([&] { return h.svr->MainSvrCanAccess() && h.svr->ReduSvrCanAccess(); }));
    // Destroying the module sends the logouts before it returns, so the counts below can be read
    // without waiting.
    h.svr.reset();
    ASSERT_EQ(h.mainServer->receivedCount(QStringLiteral("ShopLogout")), 1);
    EXPECT_EQ(h.mainServer->received(QStringLiteral("ShopLogout"))[0].arg(QStringLiteral("sLoginCookie")), QStringLiteral("main-cookie"));
    ASSERT_EQ(h.backupServer->receivedCount(QStringLiteral("ShopLogout")), 1);
    EXPECT_EQ(h.backupServer->received(QStringLiteral("ShopLogout"))[0].arg(QStringLiteral("sLoginCookie")), QStringLiteral("redu-cookie"));
}

TEST(Shutdown, NothingIsSentWhenTheMainServerIsUnreachable)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    h.mainServer->stop();
    h.startBoth();
    ASSERT_TRUE(waitFor([&] { return h.svr->ReduSvrCanAccess(); }));
    h.svr.reset();
    // The backup was reachable and could have been told; a count of 0 shows that the main server's
    // state decides for both.
    EXPECT_EQ(h.backupServer->receivedCount(QStringLiteral("ShopLogout")), 0);
}

TEST(Shutdown, AHangingBeatAndLogoutAreCutOffWithinTheBound)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    // Both time-outs lie far above the bound checked below, so they cannot be what ends the
    // hanging calls. That is left to the shutdown wait of 300 ms set in Heartbeats.
    h.svr->SetConnectTimeoutMSec(15000);
    h.svr->SetReceiveTimeoutMSec(30000);
    h.startBoth();
    ASSERT_TRUE(waitFor([&] { return h.svr->MainSvrCanAccess() && h.svr->ReduSvrCanAccess(); }));
    // Scripted only once both servers have been reached: a delay from the start would keep the
    // main server unreachable, and then no logout would go out.
    h.mainServer->script(kBeat, ScriptedAnswer::delay(20000, 0));
    h.mainServer->script(QStringLiteral("ShopLogout"), ScriptedAnswer::delay(20000, 0));
    ASSERT_TRUE(h.mainServer->waitForReceived(kBeat, h.mainServer->receivedCount(kBeat) + 1, 5000));
    QElapsedTimer t;
    t.start();
    h.svr.reset();
    // Each scripted delay lasts 20000 ms, so staying under 2000 ms shows that neither was waited
    // out. The logout still reached the server, as the count below confirms.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(h.mainServer->receivedCount(QStringLiteral("ShopLogout")), 1);
}

TEST(Heartbeat, StartReturnsAtOnceAndTheBackupBeatFollowsOnePauseLater)
{
    Heartbeats h;
    h.svr->SetAutoUpdateSvrURL(false);
    h.svr->SetThreadStartPauseMSec(3000);
    // Taken before Start, so the gap measured to the first backup beat includes the whole pause of
    // 3000 ms; the check asks for 2900 to leave room for coarse timers.
    const QDateTime before = QDateTime::currentDateTime();
    QElapsedTimer clock;
    clock.start();
    h.startBoth();
    // Start itself never sleeps on the calling (GUI) thread.
    EXPECT_LT(clock.elapsed(), 1500);
    ASSERT_TRUE(waitFor([&] { return h.backupServer->receivedCount(kBeat) > 0; }));
    const auto first = h.backupServer->received(kBeat).first().receivedAt;
    EXPECT_GE(before.msecsTo(first), 2900);
    // The main server has had a beat by the time the backup gets its first, so the pause lies
    // between the two threads.
    EXPECT_GT(h.mainServer->receivedCount(kBeat), 0);
}
