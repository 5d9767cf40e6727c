#include "ServerPair.h"
#include "remote/SoapClient.h"
#include "remote/SoapEnvelope.h"
#include "remote/SoapFault.h"
#include "remote/SoapTransport.h"
#include "remote/SoapTransportError.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace quellix;

namespace {

const QString kHeartbeat = QStringLiteral("DoHeartbeat");

// Bounds a loaded two-core machine keeps within; the tests of the bounds
// themselves give their own.
SoapClient clientFor(const test::TestServer &s, SoapTimeouts t = {5000, 5000, 10000})
{
    SoapClient c;
    c.setUrl(s.basicUrl());
    // The bounds are given by position and the last is the receive bound: {1000, 1000, 300} in the
    // slow-reply test leaves the answer 300 ms.
    c.setTimeouts(t);
    return c;
}

QString beat(SoapClient &c)
{
    // Errors pass straight through, so one helper serves the tests that read a reply and those
    // that expect a failure.
    return c.Invoke(kHeartbeat, {SoapArg::text(QStringLiteral("strParm"), QStringLiteral("shopid=1"))});
}

// Runs the call and answers the transport error it raised ('' when none).
template <class F>
QString transportFailure(F &&call, qint64 *elapsed = nullptr)
{
    QElapsedTimer t;
    t.start();
    try {
        call();
    } catch (const SoapTransportError &e) {
        // The time is written on a transport error alone. After a call that succeeds the caller's
        // 0 stays and any upper limit holds, so a test of the time has to check the text as well.
        if (elapsed)
            *elapsed = t.elapsed();
        return e.message();
    }
    // Empty stands for a call that returned. An exception of another kind is not caught here and
    // fails the test that made the call.
    return QString();
}

} // namespace

TEST(SoapEnvelope, RequestIsDocumentLiteralUtf8)
{
    // The argument mixes a Chinese character with the three markup characters, so one request
    // shows both the UTF-8 encoding and the escaping.
    const QByteArray body = SoapEnvelope::request(QStringLiteral("http://tempuri.org/"), kHeartbeat,
                                                  {SoapArg::text(QStringLiteral("strParm"), QStringLiteral("店<&>"))});
    EXPECT_TRUE(body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(body.contains("<DoHeartbeat xmlns=\"http://tempuri.org/\"><strParm>店&lt;&amp;&gt;</strParm></DoHeartbeat>"))
        << body.toStdString();
    // The action is the namespace followed by the verb; the slash between them is the namespace's
    // own.
    EXPECT_EQ(SoapEnvelope::soapAction(QStringLiteral("http://tempuri.org/"), kHeartbeat), QStringLiteral("http://tempuri.org/DoHeartbeat"));
}

TEST(SoapEnvelope, ReadsResultAndFault)
{
    // The result element is found by the verb's name, XResult for X, in a namespace other than the
    // requests' own, and its entity is decoded: v&amp;w reads as v&w.
    const auto ok = SoapEnvelope::parse(
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><XResponse xmlns=\"n\">"
        "<XResult>v&amp;w</XResult></XResponse></s:Body></s:Envelope>", QStringLiteral("X"));
    EXPECT_FALSE(ok.isFault);
    EXPECT_EQ(ok.result, QStringLiteral("v&w"));
    // A fault is handed back as data and not thrown at this level; the caller learns of it from
    // isFault.
    const auto fault = SoapEnvelope::parse(
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>s:Server</faultcode>"
        "<faultstring>a ---&gt; b</faultstring></s:Fault></s:Body></s:Envelope>", QStringLiteral("X"));
    EXPECT_TRUE(fault.isFault);
    EXPECT_EQ(fault.faultString, QStringLiteral("a ---> b"));
}

TEST(SoapEnvelope, RefusesGarbageCutOffAndForeignReplies)
{
    EXPECT_THROW(SoapEnvelope::parse("nonsense", QStringLiteral("X")), Exception);
    // Cut off inside a tag, as when a connection ends early: it must not pass for an empty result.
    EXPECT_THROW(SoapEnvelope::parse("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><XResp", QStringLiteral("X")), Exception);
    // This one is well-formed XML, but it answers Y where X was asked.
    EXPECT_THROW(SoapEnvelope::parse("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><YResponse/></s:Body></s:Envelope>",
                                     QStringLiteral("X")),
                 Exception);
}

TEST(SoapClient, SendsUtf8TextAndReadsTheResult)
{
    test::TestServer s;
    auto c = clientFor(s);
    c.Invoke(kHeartbeat, {SoapArg::text(QStringLiteral("strParm"), QStringLiteral("名称=美发"))});
    EXPECT_EQ(s->received(kHeartbeat).value(0).arg(QStringLiteral("strParm")), QStringLiteral("名称=美发"));
    // Scripted after the first call, so it answers the second one, made by beat.
    s->script(kHeartbeat, ScriptedAnswer::result(QStringLiteral("应答")));
    EXPECT_EQ(beat(c), QStringLiteral("应答"));
}

TEST(SoapClient, SlowReplyPastTheReceiveTimeoutIsReportedWithinIt)
{
    test::TestServer s;
    s->script(kHeartbeat, ScriptedAnswer::delay(3000));
    auto c = clientFor(s, {1000, 1000, 300});
    qint64 elapsed = 0;
    const QString msg = transportFailure([&] { beat(c); }, &elapsed);
    EXPECT_EQ(msg, QStringLiteral("The operation timed out - URL:") + s.basicUrl());
    // 1500 lies between the 300 ms bound and the 3000 ms delay: a client that waited for the reply
    // would be over it, while a slow machine still has 1200 ms to spare.
    EXPECT_LT(elapsed, 1500);
}

TEST(SoapClient, RefusedConnectionIsTheCanonicalText)
{
    test::TestServer s;
    // Released while the server still runs, then stopped, so that the call below has to fail at
    // connecting and not on a connection left from before.
    SoapTransport::releaseForCurrentThread();
    s->stop();
    auto c = clientFor(s);
    const QString msg = transportFailure([&] { beat(c); });
    // The address is read from a server already stopped, here and in clientFor, so it has to
    // outlive stop.
    EXPECT_EQ(msg, QStringLiteral("A connection with the server could not be established - URL:") + s.basicUrl());
}

TEST(SoapClient, TruncatedReplyIsATransportFailure)
{
    test::TestServer s;
    s->script(kHeartbeat, ScriptedAnswer::truncated());
    auto c = clientFor(s);
    EXPECT_TRUE(transportFailure([&] { beat(c); }).startsWith(SoapTransport::connectionAbortedText() + QStringLiteral(" - URL:")));
}

TEST(SoapClient, GarbageIsAnInvalidReplyNotACrash)
{
    test::TestServer s;
    s->script(kHeartbeat, ScriptedAnswer::garbage());
    auto c = clientFor(s);
    try {
        beat(c);
        FAIL();
    } catch (const SoapTransportError &) {
        // The transport handler stands before the general one, so an error of the wrong kind is
        // named as such instead of failing on its text.
        FAIL() << "garbage came over a working connection";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Invalid SOAP response"))) << e.message().toStdString();
    }
}

TEST(SoapClient, HttpErrorsGiveTheStatusText)
{
    test::TestServer s;
    auto c = clientFor(s);
    const struct { int status; const char *text; } cases[] = {
        {404, "Not Found (404)"}, {503, "Service Unavailable (503)"}, {500, "Internal Server Error (500)"}, {302, "HTTP Error (302)"}};
    for (const auto &k : cases) {
        // One server and one client serve the four rounds, so an error status must not spoil the
        // call after it.
        s->script(kHeartbeat, ScriptedAnswer::httpError(k.status));
        const QString msg = transportFailure([&] { beat(c); });
        // For 302 the number and the start of the address part are compared, which leaves the
        // wording before them open.
        if (k.status == 302)
            EXPECT_TRUE(msg.contains(QStringLiteral("(302) - URL:"))) << msg.toStdString();
        else
            EXPECT_EQ(msg, QLatin1String(k.text) + QStringLiteral(" - URL:") + s.basicUrl());
    }
}

TEST(SoapClient, FaultKeepsTheServersTextBehindTheArrow)
{
    test::TestServer s;
    s->script(kHeartbeat, ScriptedAnswer::fault(QStringLiteral("会员卡不存在")));
    auto c = clientFor(s);
    try {
        beat(c);
        FAIL();
    } catch (const SoapFault &f) {
        // The script gives just the part behind the arrow, yet the message is expected with the
        // lead-in too: the client passes the fault's text on whole.
        EXPECT_EQ(f.message(), QStringLiteral("Server was unable to process request. ---> 会员卡不存在"));
    }
}

TEST(SoapClient, BeforeRequestHandlerSetsTheBounds)
{
    test::TestServer s;
    s->script(kHeartbeat, ScriptedAnswer::delay(3000));
    // With 30 seconds to receive, the reply after 3 seconds would be in time; the call can time
    // out early only if the handler's 200 ms is what counts.
    auto c = clientFor(s, {15000, 15000, 30000});
    c.setBeforeRequest([](SoapTimeouts &t) { t.receiveMSec = 200; });
    qint64 elapsed = 0;
    EXPECT_TRUE(transportFailure([&] { beat(c); }, &elapsed).startsWith(SoapTransport::timedOutText()));
    EXPECT_LT(elapsed, 1500);
}

TEST(SoapClient, AStopRequestAbortsTheCallInFlight)
{
    test::TestServer s;
    s->script(kHeartbeat, ScriptedAnswer::delay(5000));
    std::stop_source stop;
    // The bounds are far above the 5 second delay, so a timeout cannot be what ends this call.
    auto c = clientFor(s, {15000, 15000, 30000});
    c.setStopToken(stop.get_token());
    // Stopped once the call is on the server, so it is in flight.
    std::thread stopper([&] {
        s->waitForReceived(kHeartbeat, 1, 30000);
        stop.request_stop();
    });
    qint64 elapsed = 0;
    const QString msg = transportFailure([&] { beat(c); }, &elapsed);
    // Joined before the thread's captured locals go out of scope; destroying a thread still
    // joinable would end the program.
    stopper.join();
    EXPECT_TRUE(msg.startsWith(SoapTransport::canceledText())) << msg.toStdString();
    EXPECT_LT(elapsed, 2000);
}

TEST(SoapClient, WorksOnAThreadOfItsOwn)
{
    test::TestServer s;
    QString reply;
    std::thread worker([&] {
        auto c = clientFor(s);
        for (int i = 0; i < 3; ++i)
            reply = beat(c);
        // Released on the worker itself, since the release acts for the thread that calls it.
        SoapTransport::releaseForCurrentThread();
    });
    // The join also orders the worker's writes before the reads below, so reply needs no lock.
    worker.join();
    EXPECT_TRUE(reply.contains(QStringLiteral("canredusvr=true")));
    EXPECT_EQ(s->receivedCount(kHeartbeat), 3);
}

TEST(SoapClient, AnAddressThatIsNotHttpIsRefusedWithoutSending)
{
    SoapClient c;
    // No server is started: the scheme alone has to bring the refusal, raised as a transport error
    // like the others.
    c.setUrl(QStringLiteral("file:///etc/passwd"));
    EXPECT_TRUE(transportFailure([&] { beat(c); }).startsWith(SoapTransport::cannotResolveText()));
}
