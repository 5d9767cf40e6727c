// The chain server as a chain runs it: quellix-server in a process of its
// own, started the way scripts/run starts it, over a data folder that holds
// two chains. The second chain and a caller without a log-in are refused the
// first chain's card and members; the first chain reads them.
#include "ChainCaller.h"
#include "remote/SoapTransport.h"
#include "ServerProgram.h"
#include "server/ChainScope.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

// Each refused call is later matched by one the owner makes successfully, so a server that turned
// everybody away would fail here too.
TEST(ChainServerProcess, ASecondChainAndAStrangerAreRefusedTheFirstChainsData)
{
    // Declared before the server, so on any exit, a failed ASSERT included, the server object is
    // destroyed first and the folder removed after it.
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("server"));
    {
        // The chains' web accounts, as a chain's operator makes them.
        ServerStore store(data);
        // The shop numbers tie the accounts to the calls below: 12 goes with chainA, 34 with
        // chainB.
        ASSERT_TRUE(addShop(store, QStringLiteral("chainA"), QStringLiteral("pa"), 12));
        ASSERT_TRUE(addShop(store, QStringLiteral("chainB"), QStringLiteral("pb"), 34));
    }
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const QString base = server.baseUrl();

    Caller a{base}, b{base}, nobody{base};
    ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
    // This log-in has to succeed, or the loop below would get the answer for a missing log-in
    // where it expects the one for another chain's data.
    ASSERT_TRUE(b.login(QStringLiteral("chainB"), QStringLiteral("pb")).contains(QStringLiteral("Succeed=\"True\"")));
    const QString member = a.addMember({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                        {QStringLiteral("Code"), QStringLiteral("M1")},
                                        {QStringLiteral("Name"), QStringLiteral("王五")},
                                        {QStringLiteral("MobilePhone"), QStringLiteral("13900001111")}});
    // The reply is the new id as text. Anything that is not a number converts to 0, so a fault
    // stops the test here and is printed.
    ASSERT_GT(member.toInt(), 0) << member.toStdString();
    const QString card = a.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                    {QStringLiteral("CardNO"), QStringLiteral("A-0001")},
                                    {QStringLiteral("MemberID"), member}},
                                   QStringLiteral("500"));
    ASSERT_GT(card.toInt(), 0) << card.toStdString();

    const QString refused = QStringLiteral("fault: ") + ChainScope::refusalText();
    const QString noLogin = QStringLiteral("fault: 店铺未登录或登录已失效");
    const QList<SoapArg> readCard{SoapArg::integer(QStringLiteral("id"), card.toInt())};
    // 450 is within the card's 500, so a lack of funds cannot be the reason for a refusal. Had it
    // gone through, 50 would be left and the balance check at the end would fail.
    const QList<SoapArg> withdraw{SoapArg::integer(QStringLiteral("id"), card.toInt()),
                                  SoapArg::text(QStringLiteral("fMoney"), QStringLiteral("450")),
                                  SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("X1"))};
    // Names the first chain's own shop number, so giving the right number must not help a
    // stranger.
    const QList<SoapArg> readMember{SoapArg::integer(QStringLiteral("shopid"), 12), SoapArg::integer(QStringLiteral("id"), member.toInt())};
    for (const Caller *stranger : {&b, &nobody}) {
        // The loop runs over addresses so that the logged-in chain can be told from the caller
        // without a log-in; each must get its own wording.
        const QString expected = stranger == &b ? refused : noLogin;
        EXPECT_EQ(stranger->call(QStringLiteral("WSMemberCard"), QStringLiteral("GetMemberCardXMLString"), readCard), expected);
        EXPECT_EQ(stranger->call(QStringLiteral("WSMemberCard"), QStringLiteral("Member_AccountWithdrawal"), withdraw), expected);
        EXPECT_EQ(stranger->call(QStringLiteral("WSMember"), QStringLiteral("GetMemberXMLString"), readMember), expected);
        // Here the shop number is 34, the second chain's own, while the card is the first chain's:
        // a matching shop number alone must not open the card.
        EXPECT_EQ(stranger->verb(QStringLiteral("Card_GetMoneyAccountInfo"), 34, params({{QStringLiteral("CardID"), card}})), expected);
    }
    // The first chain still reads its card whole, the balance untouched.
    const QString own = a.verb(QStringLiteral("Card_GetMoneyAccountInfo"), 12, params({{QStringLiteral("CardID"), card}}));
    EXPECT_TRUE(own.contains(QStringLiteral("500"))) << own.toStdString();
    // The same arguments that were refused to both strangers.
    EXPECT_TRUE(a.call(QStringLiteral("WSMember"), QStringLiteral("GetMemberXMLString"), readMember).contains(QStringLiteral("13900001111")));

    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(server.stop());
}
