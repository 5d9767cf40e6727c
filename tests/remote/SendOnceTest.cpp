// A call goes to the server once, on a connection of its own: when the
// connection breaks after the request went out, the caller hears of it; the
// transport never sends the request again by itself. A proxy that asks for
// its credentials still gets them.
#include "MisbehavingPeer.h"
#include "remote/SoapTransport.h"
#include "remote/SoapTransportError.h"

#include <gtest/gtest.h>

using namespace quellix;
using Mode = test::MisbehavingPeer::Mode;

namespace {

bool carriesBeat(const QByteArray &request)
{
    return request.contains("DoHeartbeat");
}

QString sendOnceBeat(SoapClient &client)
{
    return client.Invoke(QStringLiteral("DoHeartbeat"), {SoapArg::text(QStringLiteral("strParm"), QString())});
}

} // namespace

TEST(SendOnce, ARequestTheServerDropsIsSentOnceAndTheCallerHearsOfIt)
{
    struct Case
    {
        const char *name;
        int answeredFirst; // calls answered on the connection before the dropped one
    };
    for (const Case c : {Case{"a fresh connection", 0}, Case{"after an answered call", 1}}) {
        std::atomic<int> asked{0};
        test::MisbehavingPeer peer([&](const QByteArray &) { return ++asked > c.answeredFirst ? Mode::Drop : Mode::Answer; });
        SoapClient client;
        client.setUrl(peer.basicUrl());
        client.setTimeouts({5000, 5000, 5000});
        for (int i = 0; i < c.answeredFirst; ++i)
            ASSERT_NO_THROW(sendOnceBeat(client)) << c.name;
        try {
            sendOnceBeat(client);
            ADD_FAILURE() << "answered over " << c.name;
        } catch (const SoapTransportError &e) {
            EXPECT_EQ(e.reason(), SoapTransport::connectionAbortedText()) << c.name;
        }
        EXPECT_EQ(peer.misbehaved(), 1) << c.name;
        // Each call on a connection of its own: none is left for the server
        // to close while the next request goes out on it.
        EXPECT_EQ(peer.connections(), c.answeredFirst + 1) << c.name;
        SoapTransport::releaseForCurrentThread();
    }
}

TEST(SendOnce, AProxyThatAsksForItsCredentialsGetsThemAndPassesTheCallOn)
{
    test::MisbehavingPeer proxy([](const QByteArray &request) {
        return request.contains("Proxy-Authorization:") ? Mode::Answer : Mode::ProxyChallenge;
    });
    SoapClient client;
    client.setUrl(QStringLiteral("http://shop.invalid/WSBasic.asmx"));
    client.setTimeouts({5000, 5000, 5000});
    client.setProxy({true, proxy.url().mid(7), QStringLiteral("clerk"), QStringLiteral("pw")});
    EXPECT_NO_THROW(sendOnceBeat(client));
    // Once refused by the proxy, once passed on with the credentials; a
    // second call needs no second demand.
    EXPECT_NO_THROW(sendOnceBeat(client));
    const QList<QByteArray> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(proxy.misbehaved(), 1);
    const QByteArray credentials = "Proxy-Authorization: Basic " + QByteArray("clerk:pw").toBase64();
    EXPECT_FALSE(requests[0].contains(credentials));
    EXPECT_TRUE(requests[1].contains(credentials) && carriesBeat(requests[1]));
    EXPECT_TRUE(requests[2].contains(credentials) && carriesBeat(requests[2]));
    SoapTransport::releaseForCurrentThread();
}

TEST(SendOnce, AProxyThatRefusesTheCredentialsEndsTheCallWithItsRefusal)
{
    test::MisbehavingPeer proxy([](const QByteArray &) { return Mode::ProxyChallenge; });
    SoapClient client;
    client.setUrl(QStringLiteral("http://shop.invalid/WSBasic.asmx"));
    client.setTimeouts({5000, 5000, 5000});
    client.setProxy({true, proxy.url().mid(7), QStringLiteral("clerk"), QStringLiteral("wrong")});
    EXPECT_THROW(sendOnceBeat(client), SoapTransportError);
    // The demand without credentials and the one with them; nothing more.
    EXPECT_EQ(proxy.misbehaved(), 2);
    SoapTransport::releaseForCurrentThread();
}
