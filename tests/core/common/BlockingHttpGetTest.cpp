/*
 * Runs the blocking HTTP helpers against a loopback server that lives in the same thread, so no
 * outside network is needed. Each test starts a peer with one canned reply, hands its address to a
 * helper and checks the bytes, the parsed document or the exception that comes back. The peer can
 * answer only while this thread's event loop runs, so the helper has to keep it running while it
 * waits.
 */
#include "core/common/BlockingHttpGet.h"
#include "core/tools/Exceptions.h"
#include "core/common/OnlineUpgrader.h"
#include "core/common/TDMSysWeb.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quellix;

namespace {

// A loopback peer that answers every request with one fixed reply, or keeps
// the connection open without a word when the reply is empty.
class FixedHttpPeer
{
public:
    explicit FixedHttpPeer(QByteArray reply) : m_reply(std::move(reply))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                m_open.emplace_back(s);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_request += s->readAll();
                    // A request may arrive in pieces, so the reply waits for the blank line that
                    // ends the headers.
                    if (!m_reply.isEmpty() && m_request.contains("\r\n\r\n")) {
                        s->write(m_reply);
                        s->flush();
                        // Closes only after the written bytes have gone out, so the reply is not
                        // cut short.
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString url(const QString &path = QStringLiteral("/x")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    QByteArray m_reply;
    QByteArray m_request;
    QTcpServer m_server;
    // Declared after m_server and so destroyed before it: each socket is a child of the server and
    // detaches itself when deleted, which keeps the server from deleting it again.
    std::vector<std::unique_ptr<QTcpSocket>> m_open;
};

QByteArray httpReply(int status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

TEST(BlockingHttpGet, WaitsForTheWholeAnswer)
{
    FixedHttpPeer peer(httpReply(200, "picture bytes"));
    BlockingHttpGet get(QUrl(peer.url()), 5000);
    ASSERT_TRUE(get.reply().isFinished());
    EXPECT_EQ(get.reply().readAll(), QByteArray("picture bytes"));
    EXPECT_EQ(TDMSysWeb::HttpGet(peer.url(), 5000), QByteArray("picture bytes"));
    EXPECT_EQ(OnlineUpgrader::Download(peer.url(), 5000), QByteArray("picture bytes"));
}

TEST(BlockingHttpGet, ASilentPeerEndsWithinTheTimeOut)
{
    FixedHttpPeer peer{QByteArray()};
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(TDMSysWeb::HttpGet(peer.url(), 300).isEmpty());
    EXPECT_THROW(OnlineUpgrader::Download(peer.url(), 300), Exception);
    // Two calls of 300 ms each, with a second of slack apiece: 2600 ms in all.
    EXPECT_LT(clock.elapsed(), 2 * (300 + 1000));
}

TEST(BlockingHttpGet, AnErrorStatusIsNoPackage)
{
    FixedHttpPeer peer(httpReply(404, "not here"));
    EXPECT_THROW(OnlineUpgrader::Download(peer.url(), 5000), Exception);
}

TEST(TDMSysWeb, HttpGetXmlReadsTheDocumentInItsDeclaredEncoding)
{
    const QByteArray gbk = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Pic Name=\"\xbb\xe1\xd4\xb1\"/>";
    FixedHttpPeer peer(httpReply(200, gbk));
    const QDomDocument doc = TDMSysWeb::HttpGetXml(peer.url(), 5000);
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("Name")), QStringLiteral("会员"));
}

TEST(TDMSysWeb, HttpGetXmlRaisesOnStatusAndOnBrokenXml)
{
    // The body is well-formed, so only the 404 can raise here; below, the status is 200 and only
    // the parsing can.
    FixedHttpPeer missing(httpReply(404, "<a/>"));
    EXPECT_THROW(TDMSysWeb::HttpGetXml(missing.url(), 5000), Exception);
    FixedHttpPeer broken(httpReply(200, "<a><b></a>"));
    EXPECT_THROW(TDMSysWeb::HttpGetXml(broken.url(), 5000), Exception);
}
