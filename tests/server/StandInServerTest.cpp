/*
 * Starts real servers inside the test process, each on its own temporary data folder, and checks
 * them from outside over loopback and from inside through their store and request log. Most tests
 * go through the SOAP client; those that need exact headers use a plain HTTP client, and one uses
 * raw sockets that stay slow on purpose. The SOAP client's connections belong to the calling
 * thread, so they are released before a server stops. Two tests need no server at all and feed
 * envelope bytes straight to the parser.
 */
#include "server/ServerEnvelope.h"
#include "remote/SoapEnvelope.h"
#include "remote/SoapClient.h"
#include "remote/SoapFault.h"
#include "server/SoapOperationRegistry.h"
#include "remote/SoapTransport.h"
#include "remote/SoapTransportError.h"
#include "server/StandInServer.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quellix;

namespace {

// Gives a test a started server with default options and an empty store, and takes it down at the
// end of the scope.
struct Running
{
    // Declared before the server, so it is destroyed after it: the folder still exists while the
    // server shuts down.
    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    Running()
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        server = std::make_unique<StandInServer>(o);
        // ASSERT_TRUE cannot be used in a constructor, so a failed start is recorded as a failure
        // and the test body still runs.
        EXPECT_TRUE(server->start());
    }
    // The body runs before the members are destroyed, which puts the release ahead of the server's
    // own shutdown. It covers only connections made on the thread that destroys the object.
    ~Running()
    {
        // Close this thread's idle connections, so the server stops at once.
        SoapTransport::releaseForCurrentThread();
    }
    // The address is asked of the server at the moment of the call, and a stopped server can be
    // asked too: the restart test builds its client between stop and start.
    SoapClient client(const QString &service = QStringLiteral("WSBasic")) const
    {
        SoapClient c;
        c.setUrl(server->baseUrl() + QLatin1Char('/') + service + QStringLiteral(".asmx"));
        c.setTimeouts({2000, 2000, 2000});
        return c;
    }
};

// All heartbeat values travel in one text argument as name=value pairs split by semicolons. Faults
// and transport errors pass through to the caller, which the tests that expect them rely on.
QString heartbeat(SoapClient &c, const QString &params)
{
    return c.Invoke(QStringLiteral("DoHeartbeat"), {SoapArg::text(QStringLiteral("strParm"), params)});
}

} // namespace

// Asks the process-wide registry directly, without a server. Only the presence of these names is
// checked, so further operations may be registered freely.
TEST(StandInServer, RegistersThisIssuesOperations)
{
    const QStringList ops = SoapOperationRegistry::instance().operations(QStringLiteral("WSBasic"));
    for (const char *op : {"DoHeartbeat", "Svr_GetShopServiceBaseURL2", "GetUrlOfBackUpService2", "ShopLogout"})
        EXPECT_TRUE(ops.contains(QLatin1String(op))) << op;
}

// The store is empty here, so the four values are the server's own defaults. The request carries
// canaccessmainsvr=0, which the main form in the next test does not send.
TEST(StandInServer, BackupFormOfHeartbeatAnswersBackupKeys)
{
    Running r;
    auto c = r.client();
    const QString reply = heartbeat(c, QStringLiteral("clientcategory=Client;shopid=7;canaccessmainsvr=0"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(reply, QStringLiteral("ReduAdapterSvr")), QStringLiteral("false"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(reply, QStringLiteral("ServiceAdapterMode")), QStringLiteral("1"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(reply, QStringLiteral("CanReduSvr")), QStringLiteral("true"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(reply, QStringLiteral("CanRemoteCall")), QStringLiteral("true"));
}

// A value stored as Heartbeat.X comes back in the reply under the key X. The empty ReduAdapterSvr
// tells this form from the backup one, which answers false under that key.
TEST(StandInServer, MainFormOfHeartbeatAnswersMainKeysFromItsValues)
{
    Running r;
    r.server->store().setValue(QStringLiteral("Heartbeat.DataUpdateTimeStamp"), QStringLiteral("2024-05-06 10:00:00"));
    r.server->store().setValue(QStringLiteral("Heartbeat.HasToShopNotify"), QStringLiteral("1"));
    auto c = r.client();
    const QString reply = heartbeat(c, QStringLiteral("clientcategory=Client;shopid=7;stationid=2"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(reply, QStringLiteral("DataUpdateTimeStamp")), QStringLiteral("2024-05-06 10:00:00"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(reply, QStringLiteral("HasToShopNotify")), QStringLiteral("1"));
    EXPECT_TRUE(Tvx_StrTools::GetParamValue(reply, QStringLiteral("ReduAdapterSvr")).isEmpty());
}

// The log must hold the request as it came: the percent escapes in the argument stay undecoded,
// and the SOAPAction value keeps its surrounding quotes.
TEST(StandInServer, KeepsWhatItReceived)
{
    Running r;
    auto c = r.client();
    heartbeat(c, QStringLiteral("shopid=%E5%BA%97"));
    const auto got = r.server->received(QStringLiteral("DoHeartbeat"));
    // Must stop the test on a mismatch, because the lines below index the first entry.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].service, QStringLiteral("WSBasic"));
    EXPECT_EQ(got[0].arg(QStringLiteral("strParm")), QStringLiteral("shopid=%E5%BA%97"));
    EXPECT_EQ(got[0].soapAction, QStringLiteral("\"http://tempuri.org/DoHeartbeat\""));
    EXPECT_EQ(got[0].contentType, QStringLiteral("text/xml; charset=utf-8"));
}

// No session was opened, so the operation fails with the message that the shop is not logged in or
// its log-in has lapsed. The client must see the general sentence first, then the arrow, then that
// cause.
TEST(StandInServer, FaultTextCarriesTheCauseBehindTheArrow)
{
    Running r;
    auto c = r.client();
    try {
        c.Invoke(QStringLiteral("GetToShopNotifyStatus"));
        FAIL() << "no fault";
    } catch (const SoapFault &f) {
        EXPECT_EQ(f.message(), QStringLiteral("Server was unable to process request. ---> 店铺未登录或登录已失效"));
    }
}

// The backup addresses are stored under SHOP1 but asked for as shop1, so account names have to
// match whatever their case. An address stored as empty is answered as an empty URL_2.
TEST(StandInServer, AnnouncesTheShopAndBackupUrlsOfAnAccount)
{
    Running r;
    r.server->store().setShopUrls(QStringLiteral("shop1"), QStringLiteral("http://a:1"), QStringLiteral("http://b:2"));
    r.server->store().setBackUpUrls(QStringLiteral("SHOP1"), QStringLiteral("http://c:3"), QString());
    auto c = r.client();
    const QString shop = c.Invoke(QStringLiteral("Svr_GetShopServiceBaseURL2"), {SoapArg::text(QStringLiteral("sUserName"), QStringLiteral("shop1"))});
    EXPECT_EQ(Tvx_StrTools::GetParamValue(shop, QStringLiteral("URL_1")), QStringLiteral("http://a:1"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(shop, QStringLiteral("URL_2")), QStringLiteral("http://b:2"));
    const QString backup = c.Invoke(QStringLiteral("GetUrlOfBackUpService2"), {SoapArg::text(QStringLiteral("strParam"), QStringLiteral("shop1"))});
    EXPECT_EQ(Tvx_StrTools::GetParamValue(backup, QStringLiteral("URL_1")), QStringLiteral("http://c:3"));
    EXPECT_TRUE(Tvx_StrTools::GetParamValue(backup, QStringLiteral("URL_2")).isEmpty());
}

// The session is put straight into the store, so the test depends on no log-in operation.
TEST(StandInServer, ShopLogoutEndsTheSession)
{
    Running r;
    r.server->store().openSession(QStringLiteral("cookie-1"), QStringLiteral("shop1"));
    auto c = r.client();
    // Qt treats a null and an empty string as equal, so either one passes as the empty result.
    EXPECT_EQ(c.Invoke(QStringLiteral("ShopLogout"), {SoapArg::text(QStringLiteral("sLoginCookie"), QStringLiteral("cookie-1"))}), QString());
    EXPECT_FALSE(r.server->store().sessionOpen(QStringLiteral("cookie-1")));
    // A second log-out of the same cookie is harmless.
    EXPECT_NO_THROW(c.Invoke(QStringLiteral("ShopLogout"), {SoapArg::text(QStringLiteral("sLoginCookie"), QStringLiteral("cookie-1"))}));
}

// Each scripted answer here serves one call. The first heartbeat takes the result, the second
// takes the fault, and the third finds the queue empty and reaches the real operation, whose
// default is canredusvr=true.
TEST(StandInServer, ScriptedAnswersAreUsedInOrderThenTheOperationRuns)
{
    Running r;
    r.server->script(QStringLiteral("DoHeartbeat"), ScriptedAnswer::result(QStringLiteral("first")));
    r.server->script(QStringLiteral("DoHeartbeat"), ScriptedAnswer::fault(QStringLiteral("second")));
    auto c = r.client();
    EXPECT_EQ(heartbeat(c, QString()), QStringLiteral("first"));
    EXPECT_THROW(heartbeat(c, QString()), SoapFault);
    EXPECT_TRUE(heartbeat(c, QString()).contains(QStringLiteral("canredusvr=true")));
}

TEST(StandInServer, StickyScriptStaysUntilCleared)
{
    Running r;
    // A count of 0 means the answer is not used up: it serves all three calls below and goes only
    // with clearScripts.
    r.server->script(QStringLiteral("DoHeartbeat"), ScriptedAnswer::result(QStringLiteral("always"), 0));
    auto c = r.client();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(heartbeat(c, QString()), QStringLiteral("always"));
    r.server->clearScripts();
    EXPECT_NE(heartbeat(c, QString()), QStringLiteral("always"));
}

// The service exists but the operation does not, so the answer is still a SOAP envelope and
// arrives as a fault blamed on the caller.
TEST(StandInServer, UnknownOperationIsAClientFault)
{
    Running r;
    auto c = r.client();
    try {
        c.Invoke(QStringLiteral("NoSuchOperation"));
        FAIL();
    } catch (const SoapFault &f) {
        EXPECT_EQ(f.faultCode(), QStringLiteral("soap:Client"));
    }
}

// With no such service there is no envelope to read: the refusal is a plain HTTP 404, which the
// client raises as a transport error and not as a SOAP fault.
TEST(StandInServer, UnknownServicePathIsNotFound)
{
    Running r;
    auto c = r.client(QStringLiteral("WSNothing"));
    try {
        heartbeat(c, QString());
        FAIL();
    } catch (const SoapTransportError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Not Found (404) - URL:"))) << e.message().toStdString();
    }
}

TEST(StandInServer, AStoppedServerRefusesAndARestartServesOnTheSamePort)
{
    Running r;
    // Taken before the stop, since the options named no port and this is the only record of the
    // one the first start got.
    const int port = r.server->port();
    SoapTransport::releaseForCurrentThread();
    r.server->stop();
    auto c = r.client();
    try {
        heartbeat(c, QString());
        FAIL();
    } catch (const SoapTransportError &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("A connection with the server could not be established"));
    }
    // Another program's connection may hold the port for a moment while it
    // is free; the restart binds it once it is let go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.server->start(); }, 30000)) << r.server->startError().toStdString();
    // The restart has to return to the earlier port and not pick a new one, or the client built
    // before it would call an address nobody serves.
    EXPECT_EQ(r.server->port(), port);
    EXPECT_NO_THROW(heartbeat(c, QString()));
}

// Both servers share one process, so any state kept in a global would show up here: the value set
// on one must not reach the other, and each log must count only its own single request.
TEST(StandInServer, TwoInstancesRunSideBySideWithTheirOwnState)
{
    Running mainServer;
    Running backupServer;
    EXPECT_NE(mainServer.server->port(), backupServer.server->port());
    mainServer.server->store().setValue(QStringLiteral("Heartbeat.CanReduSvr"), QStringLiteral("false"));
    auto a = mainServer.client();
    auto b = backupServer.client();
    EXPECT_TRUE(heartbeat(a, QString()).contains(QStringLiteral("canredusvr=false")));
    EXPECT_TRUE(heartbeat(b, QString()).contains(QStringLiteral("canredusvr=true")));
    EXPECT_EQ(mainServer.server->receivedCount(QStringLiteral("DoHeartbeat")), 1);
    EXPECT_EQ(backupServer.server->receivedCount(QStringLiteral("DoHeartbeat")), 1);
}

TEST(StandInServer, StateSurvivesARestartOfTheProgram)
{
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    {
        // Lives in an inner block so that it is fully destroyed before another server opens the
        // same data folder.
        StandInServer first(o);
        ASSERT_TRUE(first.start());
        first.store().setShopUrls(QStringLiteral("shop1"), QStringLiteral("http://a:1"), QString());
    }
    // Never started: the stored accounts can be read as soon as the object is built.
    StandInServer second(o);
    ASSERT_TRUE(second.store().shopAccount(QStringLiteral("shop1")).has_value());
    EXPECT_EQ(second.store().shopAccount(QStringLiteral("shop1"))->shopUrl1, QStringLiteral("http://a:1"));
}

TEST(StandInServer, RepliesUseTheConfiguredNamespace)
{
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    o.nameSpace = QStringLiteral("http://quellix.test/ws/");
    StandInServer server(o);
    ASSERT_TRUE(server.start());
    // The client has to be given the same namespace as the server, because the SOAPAction it sends
    // is made from it and a foreign one is refused.
    SoapClient c(o.nameSpace);
    c.setUrl(server.baseUrl() + QStringLiteral("/WSBasic.asmx"));
    EXPECT_FALSE(heartbeat(c, QString()).isEmpty());
    // No helper struct owns this server, so the release is done by hand before it goes out of
    // scope.
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(ServerEnvelope::reply(o.nameSpace, QStringLiteral("X"), true, QStringLiteral("v")).contains("xmlns=\"http://quellix.test/ws/\""));
}

TEST(ServerEnvelope, ReadsOperationAndArgumentsInOrder)
{
    // Uses the prefix s and an empty Header to show that neither the prefix nor a header before
    // the Body matters. The arguments cover a plain value, an escaped one (p&amp;q must read as
    // p&q) and an empty element, which still counts, making three.
    const QByteArray body =
        "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header/>"
        "<s:Body><Login3 xmlns=\"ns\"><user>u</user><password>p&amp;q</password><sContext/></Login3></s:Body></s:Envelope>";
    const auto r = ServerEnvelope::parse(body);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->operation, QStringLiteral("Login3"));
    ASSERT_EQ(r->args.size(), 3);
    EXPECT_EQ(r->args[1].second, QStringLiteral("p&q"));
    EXPECT_EQ(r->args[2].second, QString());
}

// Three ways to fail: well-formed XML with another root, text that is no XML, and an envelope that
// breaks off inside its Body. Each gives an empty optional instead of an exception.
TEST(ServerEnvelope, RefusesWhatIsNotAnEnvelope)
{
    EXPECT_FALSE(ServerEnvelope::parse("<x/>").has_value());
    EXPECT_FALSE(ServerEnvelope::parse("garbage").has_value());
    EXPECT_FALSE(ServerEnvelope::parse("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>").has_value());
}

TEST(StandInServer, ServesThePlainHttpRoutesBesideTheServices)
{
    Running r;
    // The upgrade folder is the root of the plain route and does not appear in the address:
    // upgrade/Quellix/cs_2015/upgrade.inf is fetched as /Quellix/cs_2015/upgrade.inf. The file is
    // written after the start, so the server must find it at request time.
    QDir(r.dir.path()).mkpath(QStringLiteral("upgrade/Quellix/cs_2015"));
    QFile f(r.dir.filePath(QStringLiteral("upgrade/Quellix/cs_2015/upgrade.inf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Info]\n");
    // Flushes the text to disk; the server opens the file on its own and would not see what is
    // still buffered here.
    f.close();
    httplib::Client http("127.0.0.1", r.server->port());
    const auto res = http.Get("/Quellix/cs_2015/upgrade.inf");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "[Info]\n");
}

// ---- under faults -------------------------------------------------------------

namespace {

// Like Running, for tests that need other options; the member order matters here for the same
// reason.
struct Configured
{
    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    explicit Configured(const std::function<void(StandInServer::Options &)> &adjust)
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        // Runs after the data folder is set and before the server is built, so the changes are in
        // place from construction on.
        adjust(o);
        server = std::make_unique<StandInServer>(o);
        EXPECT_TRUE(server->start());
    }
    ~Configured() { SoapTransport::releaseForCurrentThread(); }
};

// Makes the body for tests that post through the plain HTTP client, where the SOAPAction header is
// chosen freely and need not fit the operation.
std::string envelopeOf(const QString &operation, const QString &params)
{
    return SoapEnvelope::request(SoapClient::defaultNameSpace(), operation, {SoapArg::text(QStringLiteral("strParm"), params)})
        .toStdString();
}

// A client that sends its request line, then one header line every 3 s,
// and notes when the server cuts the connection.
class SlowClient
{
public:
    explicit SlowClient(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The system completes a connection to a listening port before the server accepts it, so
        // success here does not show that the server has begun to serve this client.
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        // Started last, when the socket and the connected flag have their final values; the thread
        // reads both without a lock.
        m_thread = std::thread([this] { drip(); });
    }
    // The order is fixed: raise the flag, wait for the thread, then close the socket, which the
    // thread may use until it ends. The wait is short because the thread looks at the flag about
    // every 100 ms.
    ~SlowClient()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    bool connected() const { return m_connected; }
    bool cut() const { return m_cut; }

private:
    // Never sends the blank line that would end the headers, so the server cannot complete the
    // request and has to give up on it by itself.
    void drip()
    {
        const std::string first = "POST /WSBasic.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        // MSG_NOSIGNAL makes a send on a closed connection return an error; without it SIGPIPE
        // would end the whole test process. Leaving here keeps cut() false, so a client that never
        // got going is not taken for one that was cut.
        if (!m_connected || ::send(m_fd, first.data(), first.size(), MSG_NOSIGNAL) < 0)
            return;
        QElapsedTimer clock;
        clock.start();
        // The time limit ends the thread even if the server never cuts it, after about 20 header
        // lines.
        while (!m_stop && clock.elapsed() < 60000) {
            pollfd p{m_fd, POLLIN, 0};
            // A header line every 3 s, in steps short enough to stop soon.
            for (int waited = 0; waited < 3000 && !m_stop; waited += 100) {
                if (::poll(&p, 1, 100) > 0) {
                    char byte;
                    // Readable may mean reply bytes or a closed connection. A byte is read and
                    // dropped; only the end of the stream or an error counts as the cut.
                    if (::recv(m_fd, &byte, 1, 0) <= 0) {
                        m_cut = true;
                        return;
                    }
                }
            }
            const std::string line = "X-Slow: 1\r\n";
            // The second way to notice the cut, when the connection breaks between the last poll
            // and this send.
            if (::send(m_fd, line.data(), line.size(), MSG_NOSIGNAL) < 0) {
                m_cut = true;
                return;
            }
        }
    }

    int m_fd = -1;
    bool m_connected = false;
    // These two flags cross threads in opposite directions, the stop from the owner to the thread
    // and the cut back again, so both are atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cut{false};
    // Has to be joined before it is destroyed, as the destructor does: destroying a running
    // std::thread ends the program.
    std::thread m_thread;
};

} // namespace

// Of five requests with a limit of 3, n=1 and n=2 drop out and 3 to 5 remain, oldest first. The
// padding alone is 400 characters, so every body passes the cap of 100 bytes, yet the arguments
// can still be read in full from the entry.
TEST(StandInServerUnderFaults, TheRequestLogKeepsTheLastRequestsWithTheirBodiesCapped)
{
    Configured r([](StandInServer::Options &o) {
        o.requestLogLimit = 3;
        o.requestLogBodyBytes = 100;
    });
    SoapClient c;
    c.setUrl(r.server->baseUrl() + QStringLiteral("/WSBasic.asmx"));
    for (int i = 1; i <= 5; ++i)
        heartbeat(c, QStringLiteral("n=%1;pad=%2").arg(i).arg(QString(400, QLatin1Char('x'))));
    const auto log = r.server->received();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(Tvx_StrTools::GetParamValue(log.first().arg(QStringLiteral("strParm")), QStringLiteral("n")), QStringLiteral("3"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(log.last().arg(QStringLiteral("strParm")), QStringLiteral("n")), QStringLiteral("5"));
    for (const auto &request : log) {
        EXPECT_EQ(request.body.size(), 100);
        EXPECT_TRUE(request.bodyTruncated);
    }
    r.server->clearReceived();
    EXPECT_TRUE(r.server->received().isEmpty());
}

TEST(StandInServerUnderFaults, EightSlowClientsNeitherStarveOthersNorHoldTheirConnections)
{
    // Shorter than the 3 s gap between a slow client's header lines, so the bound passes before
    // the next line comes.
    Configured r([](StandInServer::Options &o) { o.requestReadTimeoutMSec = 2000; });
    // Held by pointer because a SlowClient cannot be moved: its thread keeps its address. Declared
    // after the server, the clients are joined and closed before the server goes down.
    std::vector<std::unique_ptr<SlowClient>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<SlowClient>(r.server->port()));
        ASSERT_TRUE(slow.back()->connected());
    }
    SoapClient c;
    c.setUrl(r.server->baseUrl() + QStringLiteral("/WSBasic.asmx"));
    c.setTimeouts({5000, 5000, 5000});
    EXPECT_NO_THROW(heartbeat(c, QString()));
    // Each slow request is cut once its read bound passed, long before its
    // header lines would have ended.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(slow.begin(), slow.end(), [](const auto &s) { return s->cut(); });
    }, 30000));
}

TEST(StandInServerUnderFaults, APortAnotherServerServesFailsTheStartWithTheReason)
{
    Running first;
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    // Asks for a port that is surely taken, since the first server is listening on it.
    o.port = first.server->port();
    StandInServer second(o);
    // A taken port is reported by the return value and the error text, not by an exception, and
    // leaves the server not running.
    EXPECT_FALSE(second.start());
    EXPECT_FALSE(second.running());
    EXPECT_TRUE(second.startError().contains(QString::number(o.port))) << second.startError().toStdString();
    EXPECT_TRUE(second.startError().contains(QStringLiteral("already in use"))) << second.startError().toStdString();
    // The first one still answers every request.
    auto c = first.client();
    for (int i = 0; i < 4; ++i)
        EXPECT_NO_THROW(heartbeat(c, QString()));
}

// The body always asks for DoHeartbeat and only the header changes: the matching action passes,
// while another operation, the right operation in a foreign namespace, and no header at all are
// each refused.
TEST(StandInServerUnderFaults, ASoapActionNamingAnotherOperationIsAClientFault)
{
    Running r;
    httplib::Client http("127.0.0.1", r.server->port());
    const std::string body = envelopeOf(QStringLiteral("DoHeartbeat"), QString());
    struct Case
    {
        const char *action;
        int status;
    };
    for (const Case &c : {Case{"\"http://tempuri.org/DoHeartbeat\"", 200}, Case{"\"http://tempuri.org/ShopLogout\"", 500},
                          Case{"\"http://other.example/DoHeartbeat\"", 500}, Case{"", 500}}) {
        httplib::Headers headers;
        // An empty action stands for leaving the header out, not for sending it empty.
        if (*c.action)
            headers.emplace("SOAPAction", c.action);
        const auto res = http.Post("/WSBasic.asmx", headers, body, "text/xml; charset=utf-8");
        ASSERT_TRUE(res) << c.action;
        EXPECT_EQ(res->status, c.status) << c.action;
        // SOAP 1.1 sends faults with HTTP status 500 even when the caller is to blame, so the
        // fault code in the body has to tell the two apart.
        if (c.status == 500) {
            EXPECT_NE(res->body.find("soap:Client"), std::string::npos) << c.action;
            EXPECT_NE(res->body.find("Server did not recognize the value of HTTP Header SOAPAction"), std::string::npos);
        }
    }
}

TEST(StandInServerUnderFaults, RepliesAreNeverCompressed)
{
    Running r;
    httplib::Client http("127.0.0.1", r.server->port());
    // Leaves the body as it came over the wire; otherwise the HTTP client would unpack a
    // compressed reply and the text search at the end would pass regardless.
    http.set_decompress(false);
    // Offers three encodings, so a plain reply is the server's choice and not the lack of an
    // offer.
    const httplib::Headers headers{{"SOAPAction", "\"http://tempuri.org/DoHeartbeat\""},
                                   {"Accept-Encoding", "gzip, deflate, br"}};
    const auto res = http.Post("/WSBasic.asmx", headers, envelopeOf(QStringLiteral("DoHeartbeat"), QString(2000, QLatin1Char('a'))),
                               "text/xml; charset=utf-8");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_FALSE(res->has_header("Content-Encoding")) << res->get_header_value("Content-Encoding");
    EXPECT_NE(res->body.find("DoHeartbeatResult"), std::string::npos);
}
