#include "ServerEnvelope.h"
#include "SoapClient.h"
#include "SoapFault.h"
#include "SoapOperationRegistry.h"
#include "SoapTransport.h"
#include "SoapTransportError.h"
#include "StandInServer.h"
#include "Tvx_StrTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

struct Running
{
    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    Running()
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        server = std::make_unique<StandInServer>(o);
        EXPECT_TRUE(server->start());
    }
    ~Running()
    {
        // Close this thread's idle connections, so the server stops at once.
        SoapTransport::releaseForCurrentThread();
    }
    SoapClient client(const QString &service = QStringLiteral("WSBasic")) const
    {
        SoapClient c;
        c.setUrl(server->baseUrl() + QLatin1Char('/') + service + QStringLiteral(".asmx"));
        c.setTimeouts({2000, 2000, 2000});
        return c;
    }
};

QString heartbeat(SoapClient &c, const QString &params)
{
    return c.Invoke(QStringLiteral("DoHeartbeat"), {SoapArg::text(QStringLiteral("strParm"), params)});
}

} // namespace

TEST(StandInServer, RegistersThisIssuesOperations)
{
    const QStringList ops = SoapOperationRegistry::instance().operations(QStringLiteral("WSBasic"));
    for (const char *op : {"DoHeartbeat", "Svr_GetShopServiceBaseURL2", "GetUrlOfBackUpService2", "ShopLogout"})
        EXPECT_TRUE(ops.contains(QLatin1String(op))) << op;
}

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

TEST(StandInServer, KeepsWhatItReceived)
{
    Running r;
    auto c = r.client();
    heartbeat(c, QStringLiteral("shopid=%E5%BA%97"));
    const auto got = r.server->received(QStringLiteral("DoHeartbeat"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].service, QStringLiteral("WSBasic"));
    EXPECT_EQ(got[0].arg(QStringLiteral("strParm")), QStringLiteral("shopid=%E5%BA%97"));
    EXPECT_EQ(got[0].soapAction, QStringLiteral("\"http://tempuri.org/DoHeartbeat\""));
    EXPECT_EQ(got[0].contentType, QStringLiteral("text/xml; charset=utf-8"));
}

TEST(StandInServer, FaultTextCarriesTheCauseBehindTheArrow)
{
    Running r;
    auto c = r.client();
    try {
        c.Invoke(QStringLiteral("Svr_GetShopServiceBaseURL2"), {SoapArg::text(QStringLiteral("sUserName"), QStringLiteral("nobody"))});
        FAIL() << "no fault";
    } catch (const SoapFault &f) {
        EXPECT_EQ(f.message(), QStringLiteral("Server was unable to process request. ---> 用户名不存在"));
    }
}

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

TEST(StandInServer, ShopLogoutEndsTheSession)
{
    Running r;
    r.server->store().openSession(QStringLiteral("cookie-1"), QStringLiteral("shop1"));
    auto c = r.client();
    EXPECT_EQ(c.Invoke(QStringLiteral("ShopLogout"), {SoapArg::text(QStringLiteral("sLoginCookie"), QStringLiteral("cookie-1"))}), QString());
    EXPECT_FALSE(r.server->store().sessionOpen(QStringLiteral("cookie-1")));
    // A second log-out of the same cookie is harmless.
    EXPECT_NO_THROW(c.Invoke(QStringLiteral("ShopLogout"), {SoapArg::text(QStringLiteral("sLoginCookie"), QStringLiteral("cookie-1"))}));
}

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
    r.server->script(QStringLiteral("DoHeartbeat"), ScriptedAnswer::result(QStringLiteral("always"), 0));
    auto c = r.client();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(heartbeat(c, QString()), QStringLiteral("always"));
    r.server->clearScripts();
    EXPECT_NE(heartbeat(c, QString()), QStringLiteral("always"));
}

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
    ASSERT_TRUE(r.server->start());
    EXPECT_EQ(r.server->port(), port);
    EXPECT_NO_THROW(heartbeat(c, QString()));
}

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
        StandInServer first(o);
        ASSERT_TRUE(first.start());
        first.store().setShopUrls(QStringLiteral("shop1"), QStringLiteral("http://a:1"), QString());
    }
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
    SoapClient c(o.nameSpace);
    c.setUrl(server.baseUrl() + QStringLiteral("/WSBasic.asmx"));
    EXPECT_FALSE(heartbeat(c, QString()).isEmpty());
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(ServerEnvelope::reply(o.nameSpace, QStringLiteral("X"), true, QStringLiteral("v")).contains("xmlns=\"http://quellix.test/ws/\""));
}

TEST(ServerEnvelope, ReadsOperationAndArgumentsInOrder)
{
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

TEST(ServerEnvelope, RefusesWhatIsNotAnEnvelope)
{
    EXPECT_FALSE(ServerEnvelope::parse("<x/>").has_value());
    EXPECT_FALSE(ServerEnvelope::parse("garbage").has_value());
    EXPECT_FALSE(ServerEnvelope::parse("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>").has_value());
}

TEST(StandInServer, ServesThePlainHttpRoutesBesideTheServices)
{
    Running r;
    QDir(r.dir.path()).mkpath(QStringLiteral("upgrade/Quellix/cs_2015"));
    QFile f(r.dir.filePath(QStringLiteral("upgrade/Quellix/cs_2015/upgrade.inf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Info]\n");
    f.close();
    httplib::Client http("127.0.0.1", r.server->port());
    const auto res = http.Get("/Quellix/cs_2015/upgrade.inf");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "[Info]\n");
}
