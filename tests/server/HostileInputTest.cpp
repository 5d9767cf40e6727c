// The stand-in server and the SOAP client under hostile input: documents
// nested past any peer's, amounts that are no numbers, bodies too large to
// read, and clients that drip their requests.
#include "core/tools/InputLimits.h"
#include "core/tools/Exceptions.h"
#include "remote/SoapClient.h"
#include "remote/SoapEnvelope.h"
#include "remote/SoapProxy.h"
#include "remote/SoapTimeouts.h"
#include "remote/SoapTransport.h"
#include "remote/SoapTransportError.h"
#include "server/SoapCall.h"
#include "server/SoapFaultError.h"
#include "server/SoapOperationRegistry.h"
#include "server/StandInServer.h"
#include "ProcessMeasures.h"
#include "tests/testmain/TestText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quellix;
using quellix::test::connectTo;
using quellix::test::heldKb;

namespace {

struct Served
{
    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    Served()
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        server = std::make_unique<StandInServer>(o);
        EXPECT_TRUE(server->start());
    }
    ~Served() { SoapTransport::releaseForCurrentThread(); }
    QString heartbeat() const
    {
        SoapClient c;
        c.setUrl(server->baseUrl() + QStringLiteral("/WSBasic.asmx"));
        c.setTimeouts({3000, 3000, 3000});
        return c.Invoke(QStringLiteral("DoHeartbeat"), {SoapArg::text(QStringLiteral("strParm"), QString())});
    }
};

QByteArray nestedEnvelope(int depth)
{
    QByteArray inner;
    for (int i = 0; i < depth; ++i)
        inner += "<a>";
    for (int i = 0; i < depth; ++i)
        inner += "</a>";
    return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<DoHeartbeat xmlns=\"http://tempuri.org/\"><strParm>"
           + inner + "</strParm></DoHeartbeat></soap:Body></soap:Envelope>";
}

// What the server sends back within `msec`, up to its first blank line.
std::string readHead(int fd, int msec)
{
    std::string got;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < msec && got.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, size_t(n));
    }
    return got;
}

// Posts a body of `size` bytes in small pieces, so the only large buffers
// are the server's own, and answers the reply's head ('' when cut off).
std::string postRaw(int port, size_t size)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return std::string();
    const std::string head = "POST /WSBasic.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                             "Connection: close\r\nContent-Length: "
                             + std::to_string(size) + "\r\n\r\n";
    bool sending = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
    const std::string piece(64 * 1024, 'y');
    for (size_t sent = 0; sending && sent < size;) {
        const ssize_t n = ::send(fd, piece.data(), std::min(piece.size(), size - sent), MSG_NOSIGNAL);
        sending = n > 0;
        sent += sending ? size_t(n) : 0;
    }
    const std::string reply = readHead(fd, 3000);
    ::close(fd);
    return reply;
}

// A client that sends the first part of a request and then one more small
// piece a second, never the rest. Its destructor stops the drip at once.
class DrippingClient
{
public:
    DrippingClient(int port, std::string first, std::string drop) : m_fd(connectTo(port))
    {
        // The first part is out before the constructor returns.
        if (m_fd >= 0 && ::send(m_fd, first.data(), first.size(), MSG_NOSIGNAL) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        m_thread = std::thread([this, drop = std::move(drop)] {
            if (m_fd < 0)
                return;
            std::unique_lock lock(m_mutex);
            while (!m_changed.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop; })) {
                if (::send(m_fd, drop.data(), drop.size(), MSG_NOSIGNAL) < 0)
                    return;
                ++m_drops;
            }
        });
    }
    // Its headers, one byte a second.
    static std::unique_ptr<DrippingClient> headers(int port)
    {
        return std::make_unique<DrippingClient>(port, "POST /WSBasic.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", "x");
    }
    // A chunked body, one small chunk a second, never the last one.
    static std::unique_ptr<DrippingClient> chunks(int port)
    {
        return std::make_unique<DrippingClient>(
            port,
            "POST /WSBasic.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
            "10\r\n<soap:Envelope x\r\n",
            "1\r\nx\r\n");
    }
    ~DrippingClient()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool connected() const { return m_fd >= 0; }
    // The drops sent after the first part: the request is still coming in.
    int drops() const { return m_drops; }

private:
    int m_fd;
    std::atomic<int> m_drops{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::thread m_thread;
};

// Posts `size` bytes as chunks of 64 KB and answers the reply's head.
std::string postChunked(int port, size_t size)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return std::string();
    const std::string head = "POST /WSBasic.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                             "Connection: close\r\nTransfer-Encoding: chunked\r\n\r\n";
    bool sending = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
    const std::string piece = "10000\r\n" + std::string(64 * 1024, 'y') + "\r\n";
    for (size_t sent = 0; sending && sent < size; sent += 64 * 1024)
        sending = ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) > 0;
    if (sending)
        ::send(fd, "0\r\n\r\n", 5, MSG_NOSIGNAL);
    const std::string reply = readHead(fd, 3000);
    ::close(fd);
    return reply;
}

} // namespace

TEST(HostileInput, AChunkedBodyIsReadWholeAndAnswered)
{
    Served s;
    const int fd = connectTo(s.server->port());
    ASSERT_GE(fd, 0);
    const std::string body = nestedEnvelope(1).toStdString();
    const size_t half = body.size() / 2;
    std::string request = "POST /WSBasic.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
                          "SOAPAction: \"http://tempuri.org/DoHeartbeat\"\r\nConnection: close\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n";
    const auto chunk = [](const std::string &part) {
        char size[16];
        std::snprintf(size, sizeof size, "%zx", part.size());
        return std::string(size) + "\r\n" + part + "\r\n";
    };
    request += chunk(body.substr(0, half)) + chunk(body.substr(half)) + "0\r\n\r\n";
    ASSERT_GT(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), 0);
    EXPECT_EQ(readHead(fd, 3000).substr(0, 12), "HTTP/1.1 200");
    ::close(fd);
}

TEST(HostileInput, AChunkedBodyPastTheLimitIsRefusedAsItComes)
{
    Served s;
    EXPECT_NO_THROW(s.heartbeat());
    const long idle = heldKb();
    // Five bodies of 20 MB in chunks: each refused once the limit is passed,
    // none kept.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(postChunked(s.server->port(), 20 * 1024 * 1024).substr(0, 12), "HTTP/1.1 413");
    // The last one may still be giving its memory back.
    EXPECT_TRUE(quellix::test::waitFor([&] { return heldKb() - idle < 32 * 1024; }))
        << "idle " << idle << " KB, now " << heldKb() << " KB";
    EXPECT_NO_THROW(s.heartbeat());
}

TEST(HostileInput, SlowChunkedSendersHoldNoWorkers)
{
    Served s;
    std::vector<std::unique_ptr<DrippingClient>> slow;
    // Twice as many as the server has workers, each dripping its chunks.
    for (int i = 0; i < 64; ++i) {
        slow.push_back(DrippingClient::chunks(s.server->port()));
        ASSERT_TRUE(slow.back()->connected());
    }
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_NO_THROW(s.heartbeat());
        EXPECT_LT(clock.elapsed(), 1000);
    }
}

TEST(HostileInput, ADeeplyNestedRequestIsRefusedAndTheServerServesOn)
{
    Served s;
    // 240 KB of nested elements once overflowed the envelope reader's stack.
    const QByteArray body = nestedEnvelope(40000);
    ASSERT_GT(body.size(), 200 * 1024);
    httplib::Client client("127.0.0.1", s.server->port());
    const auto res = client.Post("/WSBasic.asmx", {{"SOAPAction", "\"http://tempuri.org/DoHeartbeat\""}},
                                 body.toStdString(), "text/xml; charset=utf-8");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_NE(res->body.find("层次超过 128 层"), std::string::npos) << res->body;
    EXPECT_NO_THROW(s.heartbeat());
}

TEST(HostileInput, ADeeplyNestedReplyIsRefusedByTheClientWithAReason)
{
    QByteArray reply = nestedEnvelope(40000);
    reply.replace("<DoHeartbeat ", "<DoHeartbeatResponse ").replace("</DoHeartbeat>", "</DoHeartbeatResponse>");
    try {
        SoapEnvelope::parse(reply, QStringLiteral("DoHeartbeat"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid SOAP response: 层次超过 128 层"));
    }
    // Within the limit, nested text is read as before.
    QByteArray shallow = nestedEnvelope(20);
    shallow.replace("<DoHeartbeat ", "<DoHeartbeatResponse ").replace("</DoHeartbeat>", "</DoHeartbeatResponse>");
    EXPECT_EQ(SoapEnvelope::parse(shallow, QStringLiteral("DoHeartbeat")).result, QString());
}

TEST(HostileInput, AmountsThatAreNoNumbersAreRefusedBeforeAnythingIsBooked)
{
    Served s;
    const struct
    {
        const char *operation;
        const char *argument;
    } operations[] = {
        {"Member_AccountConsume", "accountmoney"},
        {"Member_AccountSufficient", "fMoney"},
        {"Member_AccountSufficient", "fFundMoney"},
        {"Member_AccountWithdrawal", "fMoney"},
        {"CardCent_GenerateAddCentDetail", "fAmount"},
    };
    for (const auto &op : operations) {
        const auto handler = SoapOperationRegistry::instance().find(QStringLiteral("WSMemberCard"), QLatin1String(op.operation));
        ASSERT_TRUE(bool(handler)) << op.operation;
        for (const char *amount : {"nan", "inf", "-inf", "1e300", "abc"}) {
            SoapCall call;
            call.service = QStringLiteral("WSMemberCard");
            call.operation = QLatin1String(op.operation);
            call.server = s.server.get();
            for (const char *name : {"id", "nCardID", "nTime", "accountmoney", "fMoney", "fFundMoney", "fAmount", "fundmoney"})
                call.args.append({QLatin1String(name), QStringLiteral("1")});
            for (auto &a : call.args)
                if (a.first == QLatin1String(op.argument))
                    a.second = QLatin1String(amount);
            try {
                handler(call);
                ADD_FAILURE() << op.operation << " took " << amount;
            } catch (const SoapFaultError &e) {
                EXPECT_EQ(e.cause(), QStringLiteral("参数%1有误").arg(QLatin1String(op.argument))) << op.operation;
            }
        }
    }
}

TEST(HostileInput, ABodyPastTheLimitIsRefusedFromItsHeaders)
{
    Served s;
    const int fd = connectTo(s.server->port());
    ASSERT_GE(fd, 0);
    // 20 MB announced, none of it sent: the answer comes before any body.
    const std::string head = "POST /WSBasic.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 20971520\r\n\r\n";
    ASSERT_GT(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), 0);
    EXPECT_EQ(readHead(fd, 2000).substr(0, 12), "HTTP/1.1 413");
    ::close(fd);
    EXPECT_NO_THROW(s.heartbeat());
}

TEST(HostileInput, MemoryGoesBackAfterLargePosts)
{
    Served s;
    EXPECT_NO_THROW(s.heartbeat());
    const long idle = heldKb();
    ASSERT_GT(idle, 0);
    // Refused from their headers...
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(postRaw(s.server->port(), 20 * 1024 * 1024).substr(0, 12), "HTTP/1.1 200");
    // ...and taken whole below the limit, the memory they used given back.
    EXPECT_LT(heldKb() - idle, 16 * 1024);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(postRaw(s.server->port(), 7 * 1024 * 1024).substr(0, 12), "HTTP/1.1 400");
    // The last one may still be giving its memory back.
    EXPECT_TRUE(quellix::test::waitFor([&] { return heldKb() - idle < 32 * 1024; }))
        << "idle " << idle << " KB, now " << heldKb() << " KB";
    EXPECT_NO_THROW(s.heartbeat());
}

TEST(HostileInput, SlowClientsHoldNoWorkers)
{
    Served s;
    std::vector<std::unique_ptr<DrippingClient>> slow;
    // Twice as many as the server has workers, each dripping its headers.
    for (int i = 0; i < 64; ++i) {
        slow.push_back(DrippingClient::headers(s.server->port()));
        ASSERT_TRUE(slow.back()->connected());
    }
    // Every one of them is well into its request: each has dripped a byte
    // after its first part.
    ASSERT_TRUE(quellix::test::waitFor([&] {
        return std::all_of(slow.begin(), slow.end(), [](const auto &client) { return client->drops() > 0; });
    }));
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_NO_THROW(s.heartbeat());
        EXPECT_LT(clock.elapsed(), 1000);
    }
}

TEST(HostileInput, AReplyPastTheCapIsCutOffAsItComes)
{
    // A server that announces a reply larger than any answer of ours and
    // sends it slowly: the client stops at once instead of waiting it out.
    httplib::Server server;
    std::atomic<bool> stopped{false};
    server.Post("/WSBasic.asmx", [&](const httplib::Request &, httplib::Response &res) {
        const size_t size = size_t(InputLimits::MaxSoapReplyBytes) * 2;
        res.set_content_provider(size, "text/xml", [&](size_t, size_t, httplib::DataSink &sink) {
            const std::string chunk(64 * 1024, ' ');
            // The reply's pace, not a wait for anything: a slow sender.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return !stopped && sink.write(chunk.data(), chunk.size());
        });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    QElapsedTimer clock;
    clock.start();
    try {
        SoapTransport::post(QUrl(QStringLiteral("http://127.0.0.1:%1/WSBasic.asmx").arg(port)), "<x/>", {},
                            SoapTimeouts{5000, 5000, 5000}, SoapProxy{}, nullptr, {});
        ADD_FAILURE() << "the reply was taken";
    } catch (const SoapTransportError &e) {
        EXPECT_EQ(e.reason(), InputLimits::replyTooLargeText(InputLimits::MaxSoapReplyBytes));
    }
    EXPECT_LT(clock.elapsed(), 3000);
    stopped = true;
    SoapTransport::releaseForCurrentThread();
    server.stop();
    serving.join();
}

namespace {

// Everything the server sends back until it closes or `msec` pass.
std::string readAll(int fd, int msec)
{
    std::string got;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < msec) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, size_t(n));
    }
    return got;
}

int countOf(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string heartbeatRequest(const std::string &framing, const std::string &body)
{
    return "POST /WSBasic.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
           "SOAPAction: \"http://tempuri.org/DoHeartbeat\"\r\n"
           + framing + "\r\n" + body;
}

} // namespace

TEST(HostileInput, RequestsWhoseFramingIsInDoubtAreRefusedAtOnce)
{
    Served s;
    const std::string body = nestedEnvelope(1).toStdString();
    const std::string length = std::to_string(body.size());
    const struct
    {
        const char *what;
        std::string request;
    } cases[] = {
        {"two different lengths",
         heartbeatRequest("Content-Length: " + length + "\r\nContent-Length: " + std::to_string(body.size() - 10) + "\r\n", body)},
        {"a length beside a chunked body",
         heartbeatRequest("Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n")},
        {"bare LF line ends", "GET /Quellix/x HTTP/1.1\nHost: 127.0.0.1\n\n"},
        {"one bare LF among the headers", "GET /Quellix/x HTTP/1.1\r\nHost: 127.0.0.1\nX-A: 1\r\n\r\n"},
    };
    for (const auto &c : cases) {
        const int fd = connectTo(s.server->port());
        ASSERT_GE(fd, 0);
        QElapsedTimer clock;
        clock.start();
        ASSERT_GT(::send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL), 0);
        // Answered within a fraction of the 10 s a request may take to arrive.
        EXPECT_EQ(readHead(fd, 5000).substr(0, 12), "HTTP/1.1 400") << c.what;
        EXPECT_LT(clock.elapsed(), 5000) << c.what;
        ::close(fd);
    }
    EXPECT_NO_THROW(s.heartbeat());
}

TEST(HostileInput, RequestsPipelinedAfterAChunkedBodyAreAnsweredInOrderOrTheConnectionEnds)
{
    Served s;
    const std::string body = nestedEnvelope(1).toStdString();
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    const std::string chunks = std::string(size) + "\r\n" + body + "\r\n0\r\n";
    const std::string plain = heartbeatRequest("Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n", body);
    const struct
    {
        const char *what;
        std::string first;
        bool bothAnswered;
    } cases[] = {
        {"a chunked body", heartbeatRequest("Transfer-Encoding: chunked\r\n", chunks + "\r\n"), true},
        // A trailer the parser does not take: the next request must not be
        // read from the middle of this one.
        {"a chunked body with a trailer", heartbeatRequest("Transfer-Encoding: chunked\r\n", chunks + "X-Sum: 1\r\n\r\n"), false},
    };
    for (const auto &c : cases) {
        const int fd = connectTo(s.server->port());
        ASSERT_GE(fd, 0);
        const std::string both = c.first + plain;
        QElapsedTimer clock;
        clock.start();
        ASSERT_GT(::send(fd, both.data(), both.size(), MSG_NOSIGNAL), 0);
        // The second asks to close: every answer comes, then the end.
        const std::string got = readAll(fd, 5000);
        ::close(fd);
        EXPECT_LT(clock.elapsed(), 4000) << c.what << ": the connection was left open";
        EXPECT_LE(countOf(got, "HTTP/1.1 "), 2) << c.what << ": " << got;
        if (c.bothAnswered)
            EXPECT_EQ(countOf(got, "HTTP/1.1 200"), 2) << c.what << ": " << got;
        EXPECT_EQ(got.substr(0, 9), "HTTP/1.1 ") << c.what;
    }
    EXPECT_NO_THROW(s.heartbeat());
}
