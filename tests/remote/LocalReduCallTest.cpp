/*
 * Checks how AnswerLocallyOrRemote picks between a local mirror and the server. The tests set the
 * status and usually install the fake mirror, run a look-up, and compare the returned text with
 * what the fake and the server side recorded. With the status at 1, a mirror that answers ends the
 * matter, the two refusal exceptions hand the question to the server, and another exception goes
 * through to the caller. The server side is a plain lambda here, so no network takes part.
 */
#include "FakeLocalReduCall.h"
#include "remote/Tdm_RemoteSvr.h"

#include <gtest/gtest.h>

using namespace quellix;

namespace {

struct Mirror
{
    Tdm_RemoteSvr svr;
    // Created here but not yet known to svr: a test has to pass it to SetLocalReduCall, and
    // leaving that out gives the case of no mirror.
    std::shared_ptr<test::FakeLocalReduCall> fake = std::make_shared<test::FakeLocalReduCall>();
    int serverCalls = 0;

    QString lookUpCard()
    {
        return svr.AnswerLocallyOrRemote(
            [](ILocalReduCall &m) { return m.GetMemberCardByCardNO(0, QStringLiteral("8001")); },
            [this] {
                ++serverCalls;
                return QStringLiteral("server");
            });
    }
};

} // namespace

TEST(LocalReduCall, OffModeNeverAsksTheMirror)
{
    Mirror m;
    m.svr.SetLocalReduCall(m.fake);
    m.svr.SetLocalReduStatus(0);
    EXPECT_EQ(m.lookUpCard(), QStringLiteral("server"));
    EXPECT_TRUE(m.fake->calls.isEmpty());
}

TEST(LocalReduCall, OnModeWithoutAMirrorAsksTheServer)
{
    Mirror m;
    m.svr.SetLocalReduStatus(1);
    EXPECT_EQ(m.lookUpCard(), QStringLiteral("server"));
    EXPECT_EQ(m.serverCalls, 1);
}

TEST(LocalReduCall, TheMirrorsAnswerIsFinal)
{
    Mirror m;
    m.svr.SetLocalReduCall(m.fake);
    m.svr.SetLocalReduStatus(1);
    EXPECT_EQ(m.lookUpCard(), QStringLiteral("local"));
    EXPECT_EQ(m.serverCalls, 0);
    EXPECT_EQ(m.fake->calls, QStringList{QStringLiteral("GetMemberCardByCardNO")});
}

TEST(LocalReduCall, ACardNotInTheMirrorIsLookedUpOnTheServer)
{
    Mirror m;
    m.svr.SetLocalReduCall(m.fake);
    m.svr.SetLocalReduStatus(1);
    m.fake->behaviour = [] { throw TCardNoNotFoundException(QStringLiteral("no card")); };
    EXPECT_EQ(m.lookUpCard(), QStringLiteral("server"));
    EXPECT_EQ(m.serverCalls, 1);
}

TEST(LocalReduCall, AMirrorThatCannotAnswerHandsOverToTheServer)
{
    Mirror m;
    m.svr.SetLocalReduCall(m.fake);
    m.svr.SetLocalReduStatus(1);
    m.fake->behaviour = [] { throw TCannotDisposeException(QStringLiteral("balance")); };
    EXPECT_EQ(m.lookUpCard(), QStringLiteral("server"));
}

TEST(LocalReduCall, AnyOtherFailureReachesTheUserAndTheServerIsNotAsked)
{
    Mirror m;
    m.svr.SetLocalReduCall(m.fake);
    m.svr.SetLocalReduStatus(1);
    m.fake->behaviour = [] { throw Exception(QStringLiteral("database is locked")); };
    try {
        m.lookUpCard();
        // Reached when the look-up raises nothing.
        FAIL();
    } catch (const TCardNoNotFoundException &) {
        FAIL() << "the refusal class must not leak";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("database is locked"));
    }
    EXPECT_EQ(m.serverCalls, 0);
}

TEST(LocalReduCall, ResultDocumentsComeBackFromTheGenericVerbs)
{
    Mirror m;
    m.svr.SetLocalReduCall(m.fake);
    m.svr.SetLocalReduStatus(1);
    const QDomDocument d = m.svr.AnswerLocallyOrRemote(
        [](ILocalReduCall &mirror) { return mirror.Card_BatchPay(QStringLiteral("cardid=1")); },
        [] { return QDomDocument(); });
    EXPECT_EQ(d.documentElement().attribute(QStringLiteral("Succeed")), QStringLiteral("true"));
}
