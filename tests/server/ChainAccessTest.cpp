// One server holds two chains: every member, card, card-type, points and
// ledger verb of the first chain's rows is refused to a logged-in second
// chain and to a caller with no log-in, and nothing of the first chain's
// money changes.
#include "remote/ServerCookieStore.h"
#include "remote/SoapClient.h"
#include "remote/SoapFault.h"
#include "remote/SoapTransport.h"
#include "remote/Tdm_RemoteSvr.h"
#include "ChainCaller.h"
#include "GuessCounts.h"
#include "TwoChains.h"
#include "server/ChainScope.h"
#include "server/CommonVerbRegistry.h"
#include "server/GuessLimiter.h"
#include "server/SMSServiceStore.h"
#include "server/ShopSession.h"
#include "server/SoapOperationRegistry.h"
#include "server/StandInServer.h"
#include "core/tools/Tvx_StrTools.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace quellix;
using namespace quellix::test;

namespace {

// Caller hands back a SOAP fault as text starting "fault: ". The wording comes from ChainScope
// itself, and the tests compare the whole string, so a verb that fails for some other reason does
// not count as refused.
const QString kRefused = QStringLiteral("fault: ") + ChainScope::refusalText();
// Differs from kRefused on purpose: the tests can tell a caller with no log-in from one logged in
// to the wrong chain. The text is written out here, so rewording it in the server must be matched.
const QString kNoLogin = QStringLiteral("fault: 店铺未登录或登录已失效");

// Chain A (head shop "chainA", shop number 12) with a member, a card type
// and a card holding 500; chain B ("chainB", shop 34) logged in on its own.
class ChainAccess : public ::testing::Test
{
protected:
    // The order matters: the server must be up before baseUrl() can be given to the callers, the
    // serial must be assigned before chain A logs in with it, and the rows are made through chain
    // A's session. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override
    {
        // The data directory is new for each test, since gtest builds a fixture object per test.
        // The card password test starts a second server on the same path to find the counts again.
        StandInServer::Options o;
        o.dataDir = dir.path();
        ASSERT_TRUE(startTwoChains(server, o));
        // Each Caller carries its own cookies, so these are three separate sessions against one
        // server. The third stays without a log-in.
        a = std::make_unique<Caller>(Caller{server->baseUrl()});
        b = std::make_unique<Caller>(Caller{server->baseUrl()});
        nobody = std::make_unique<Caller>(Caller{server->baseUrl()});
        // The operator gave the machine's serial to chain A, whose shop
        // reports it at its log-in, as the program does.
        ASSERT_TRUE(ShopSession::assignSerial(server->store(), QStringLiteral("SN-A"), QStringLiteral("chainA")));
        // Success is read from the reply text. The third argument reports SN-A, the serial the SMS
        // test later logs in with; chain B reports none.
        ASSERT_TRUE(a->login(QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("UKeySerialNumber=SN-A"))
                        .contains(QStringLiteral("Succeed=\"True\"")));
        ASSERT_TRUE(b->login(QStringLiteral("chainB"), QStringLiteral("pb")).contains(QStringLiteral("Succeed=\"True\"")));

        // Needs chain A's live session. The ids are kept as strings, because they go into
        // parameter text as well as into integer arguments.
        const FirstChainRows rows(*a);
        ASSERT_TRUE(rows.made()) << rows.said();
        member = rows.member;
        type = rows.type;
        card = rows.card;
        // Puts 30 points on the card, the figure expectChainAUntouched looks for. Starting above
        // zero lets a wrongly accepted deduction of 10 show as 20.
        const QString cent = a->call(QStringLiteral("WSMemberCard"), QStringLiteral("CardCent_GenerateAddCentDetail"),
                                     {SoapArg::integer(QStringLiteral("nCardID"), card.toInt()),
                                      SoapArg::text(QStringLiteral("fAmount"), QStringLiteral("30")),
                                      SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("P1"))});
        ASSERT_TRUE(cent.contains(QStringLiteral("Succeed=\"True\""))) << cent.toStdString();
        // Chain B's own shop, so its lists have a shop of their own.
        ASSERT_GT(b->addMember({{QStringLiteral("ShopID"), QStringLiteral("34")},
                                {QStringLiteral("Code"), QStringLiteral("B1")},
                                {QStringLiteral("Name"), QStringLiteral("赵六")}})
                      .toInt(),
                  0);
    }
    // gtest runs this before the fixture's members are destroyed, so the thread's transport is let
    // go while the server still exists.
    void TearDown() override { SoapTransport::releaseForCurrentThread(); }

    // Reads the store directly, past the verbs and their chain checks. A missing row or a failed
    // statement gives an invalid QVariant, which converts to 0 or an empty string and so fails the
    // comparisons with 500, 30 and the member's name.
    QVariant scalar(const QString &sql)
    {
        // The query lives and dies inside the callback; just the value leaves it, so nothing holds
        // on to the connection afterwards.
        return server->store().withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.exec(sql);
            return q.next() ? q.value(0) : QVariant();
        });
    }
    // Chain A's money, points, password and member as they were made.
    void expectChainAUntouched()
    {
        // Any one of the money verbs getting through would move this: a withdrawal of 450 would
        // leave 50, a consumption of 100 would leave 400.
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AccountSurplus FROM SvrCards WHERE CardNO='A-0001'")).toDouble(), 500);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT Cent FROM SvrCards WHERE CardNO='A-0001'")).toDouble(), 30);
        EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM SvrMembers WHERE Code='M1'")).toString(), QStringLiteral("王五"));
        // Asked through chain A's session, so a must exist and be logged in when this helper runs.
        // The answer "true" for 1234 also shows that the attempted change to 0000 did not take
        // hold.
        EXPECT_EQ(a->call(QStringLiteral("WSMemberCard"), QStringLiteral("CheckMemberCardPW"),
                          {SoapArg::integer(QStringLiteral("id"), card.toInt()), SoapArg::text(QStringLiteral("password"), QStringLiteral("1234"))}),
                  QStringLiteral("true"));
    }

    // One remote call with its arguments, kept as data so the same list can be run by a logged-in
    // stranger and by a caller with no session.
    struct VerbCase
    {
        // Labels a failed expectation, and also selects the exception for "card by number" in the
        // second-chain test. Renaming that entry means changing the comparison there too.
        QString family;
        QString service;
        QString operation;
        QList<SoapArg> args;
    };
    // Every family of verbs, each naming chain A's rows.
    QList<VerbCase> verbsOnChainA() const
    {
        // The ids come from SetUp, so the list can be built only after the rows exist. Text that
        // is no number would turn into 0 and name no row of chain A.
        const int c = card.toInt(), m = member.toInt(), t = type.toInt();
        // Wraps a verb in CommonRemoteCall and sends shop 34, chain B's own number. For chain B
        // the shop number gives no ground for refusal, so it has to come from the card or card
        // type named inside sArgs.
        const auto generic = [&](const char *verb, const QString &args) {
            return VerbCase{QStringLiteral("generic ") + QLatin1String(verb), QStringLiteral("WSBasic"),
                            QStringLiteral("CommonRemoteCall"),
                            {SoapArg::integer(QStringLiteral("nShopID"), 34), SoapArg::text(QStringLiteral("sCallName"), QLatin1String(verb)),
                             SoapArg::text(QStringLiteral("sArgs"), args)}};
        };
        const QString cardArg = params({{QStringLiteral("CardID"), card}});
        // Some entries pass chain A's shop 12, others chain B's own 34 together with an id of
        // chain A, so neither the shop number nor the row id may be trusted alone. Amounts fit the
        // balance (450 and 100 against 500, 10 against 30 points), so a refusal cannot be put down
        // to too little money. Card_BatchPay names its card in XML nested within a parameter,
        // which the check has to reach as well.
        return {
            {QStringLiteral("card read"), QStringLiteral("WSMemberCard"), QStringLiteral("GetMemberCardXMLString"),
             {SoapArg::integer(QStringLiteral("id"), c)}},
            {QStringLiteral("card by number"), QStringLiteral("WSMemberCard"), QStringLiteral("GetMemberCardByCardNO"),
             {SoapArg::text(QStringLiteral("cardno"), QStringLiteral("A-0001"))}},
            {QStringLiteral("card password change"), QStringLiteral("WSMemberCard"), QStringLiteral("UpdatePWMemberCard"),
             {SoapArg::integer(QStringLiteral("id"), c), SoapArg::text(QStringLiteral("password"), QStringLiteral("0000"))}},
            {QStringLiteral("card password check"), QStringLiteral("WSMemberCard"), QStringLiteral("CheckMemberCardPW"),
             {SoapArg::integer(QStringLiteral("id"), c), SoapArg::text(QStringLiteral("password"), QStringLiteral("1234"))}},
            {QStringLiteral("card loss"), QStringLiteral("WSMemberCard"), QStringLiteral("LossMemberCard"),
             {SoapArg::integer(QStringLiteral("id"), c)}},
            {QStringLiteral("card withdrawal"), QStringLiteral("WSMemberCard"), QStringLiteral("Member_AccountWithdrawal"),
             {SoapArg::integer(QStringLiteral("id"), c), SoapArg::text(QStringLiteral("fMoney"), QStringLiteral("450")),
              SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("X1"))}},
            {QStringLiteral("card consume"), QStringLiteral("WSMemberCard"), QStringLiteral("Member_AccountConsume"),
             {SoapArg::integer(QStringLiteral("id"), c), SoapArg::text(QStringLiteral("accountmoney"), QStringLiteral("100")),
              SoapArg::integer(QStringLiteral("nTime"), 0), SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("X2")),
              SoapArg::text(QStringLiteral("bDoTest"), QStringLiteral("false"))}},
            {QStringLiteral("points"), QStringLiteral("WSMemberCard"), QStringLiteral("CardCent_GenerateDescCentDetail"),
             {SoapArg::integer(QStringLiteral("nCardID"), c), SoapArg::text(QStringLiteral("fAmount"), QStringLiteral("10")),
              SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("X3"))}},
            {QStringLiteral("card change by record"), QStringLiteral("WSMemberCard"), QStringLiteral("UpdateMemberCard"),
             {SoapArg::text(QStringLiteral("membercardinfoxml"),
                            record({{QStringLiteral("ID"), card}, {QStringLiteral("ShopID"), QStringLiteral("34")},
                                    {QStringLiteral("CardNO"), QStringLiteral("A-0001")}}))}},
            {QStringLiteral("member read"), QStringLiteral("WSMember"), QStringLiteral("GetMemberXMLString"),
             {SoapArg::integer(QStringLiteral("shopid"), 12), SoapArg::integer(QStringLiteral("id"), m)}},
            {QStringLiteral("member list of the other chain's shop"), QStringLiteral("WSMember"), QStringLiteral("GetMemberByLookUp"),
             {SoapArg::integer(QStringLiteral("shopid"), 12), SoapArg::text(QStringLiteral("lookup"), QString()),
              SoapArg::integer(QStringLiteral("limitfirstrow"), 0), SoapArg::integer(QStringLiteral("limitmaxrowcount"), 100)}},
            {QStringLiteral("member rename"), QStringLiteral("WSMember"), QStringLiteral("UpdateMember"),
             {SoapArg::text(QStringLiteral("memberxml"),
                            record({{QStringLiteral("ID"), member}, {QStringLiteral("ShopID"), QStringLiteral("34")},
                                    {QStringLiteral("Code"), QStringLiteral("M1")}, {QStringLiteral("Name"), QStringLiteral("改名")}}))}},
            {QStringLiteral("member credit"), QStringLiteral("WSMember"), QStringLiteral("MemberCredit_GetInfo"),
             {SoapArg::integer(QStringLiteral("nShopID"), 34), SoapArg::integer(QStringLiteral("nMemberID"), m)}},
            {QStringLiteral("card type read"), QStringLiteral("WSMemberCardType"), QStringLiteral("GetMemberCardTypeXMLString"),
             {SoapArg::integer(QStringLiteral("shopid"), 12), SoapArg::integer(QStringLiteral("id"), t)}},
            {QStringLiteral("card type delete"), QStringLiteral("WSMemberCardType"), QStringLiteral("DeleteMemberCardType"),
             {SoapArg::integer(QStringLiteral("shopid"), 34), SoapArg::integer(QStringLiteral("id"), t)}},
            generic("Card_MoneyAccountWithdrawal",
                    params({{QStringLiteral("CardID"), card}, {QStringLiteral("Money"), QStringLiteral("450")},
                            {QStringLiteral("BillCode"), QStringLiteral("X4")}})),
            generic("Card_MoneyAccountFund",
                    params({{QStringLiteral("CardID"), card}, {QStringLiteral("AccountMoney"), QStringLiteral("1")},
                            {QStringLiteral("FundMoney"), QStringLiteral("1")}, {QStringLiteral("BillCode"), QStringLiteral("X5")}})),
            generic("Card_GetMoneyAccountInfo", cardArg),
            generic("card_getaccountcateinfoset", cardArg),
            generic("cardtype_getinfo", params({{QStringLiteral("CardTypeID"), type}})),
            generic("Card_BatchPay",
                    params({{QStringLiteral("Data"),
                             QStringLiteral("<Data><PayItems><PayItem Index=\"1\" Mode=\"1\" PayMode=\"2\" CardID=\"%1\""
                                            " PayMoney=\"450\"/></PayItems></Data>")
                                 .arg(card)},
                            {QStringLiteral("BillCode"), QStringLiteral("X6")}})),
        };
    }

    // Members are destroyed in reverse order: callers first, then the server, then this directory.
    // Keep it declared before the server, or its files would be removed while the server still
    // runs.
    QTemporaryDir dir;
    // Held by pointer so that a test can destroy the server and start another in the middle of its
    // run.
    std::unique_ptr<StandInServer> server;
    std::unique_ptr<Caller> a, b, nobody;
    QString member, type, card;
};

} // namespace

TEST_F(ChainAccess, ASecondChainIsRefusedEveryVerbOnTheFirstChainsRows)
{
    // EXPECT rather than ASSERT keeps the loop going, so one run names all the verbs that let
    // chain B through.
    for (const VerbCase &v : verbsOnChainA()) {
        const QString reply = b->call(v.service, v.operation, v.args);
        // A card number names the card of the caller's own chain: the second
        // chain's look-up of the first chain's number finds no card of it.
        if (v.family == QLatin1String("card by number"))
            EXPECT_TRUE(!reply.startsWith(QLatin1String("fault")) && !reply.contains(QStringLiteral("A-0001"))) << reply.toStdString();
        else
            EXPECT_EQ(reply, kRefused) << v.family.toStdString();
    }
    // A refusal in the reply does not prove that nothing was written first, so the stored rows are
    // checked after the whole list has run.
    expectChainAUntouched();
}

TEST_F(ChainAccess, ACallerWithoutLogInIsRefusedEveryVerb)
{
    // The look-up by card number needs no exception here: with no log-in there is no chain to
    // search, so it must fail like the rest.
    for (const VerbCase &v : verbsOnChainA())
        EXPECT_EQ(nobody->call(v.service, v.operation, v.args), kNoLogin) << v.family.toStdString();
    expectChainAUntouched();
}

TEST_F(ChainAccess, ListsAcrossTheChainShowOnlyTheCallersOwnChain)
{
    // Shop 0 is used here to ask across the chain instead of for one shop. Both chains send these
    // same arguments, so the session alone decides which members come back.
    const QList<SoapArg> members{SoapArg::integer(QStringLiteral("shopid"), 0), SoapArg::text(QStringLiteral("lookup"), QString()),
                                 SoapArg::integer(QStringLiteral("limitfirstrow"), 0),
                                 SoapArg::integer(QStringLiteral("limitmaxrowcount"), 100)};
    const QString ofB = b->call(QStringLiteral("WSMember"), QStringLiteral("GetMemberByLookUp"), members);
    // Chain B's own member must be there. Without this the next check would also pass on a fault
    // or an empty list, which contain no member of chain A either.
    EXPECT_TRUE(ofB.contains(QStringLiteral("赵六"))) << ofB.toStdString();
    EXPECT_FALSE(ofB.contains(QStringLiteral("13900001111")));
    EXPECT_TRUE(a->call(QStringLiteral("WSMember"), QStringLiteral("GetMemberByLookUp"), members).contains(QStringLiteral("13900001111")));

    const QList<SoapArg> cards{SoapArg::text(QStringLiteral("lookup"), QString()), SoapArg::integer(QStringLiteral("limitfirstrow"), 0),
                               SoapArg::integer(QStringLiteral("limitmaxrowcount"), 100)};
    EXPECT_FALSE(b->call(QStringLiteral("WSMemberCard"), QStringLiteral("GetMemberCardByLookUp"), cards).contains(QStringLiteral("A-0001")));
    // The counterpart of the line before: the same arguments do return the card to its owner, so
    // its absence for chain B comes from the chain and not from the look-up.
    EXPECT_TRUE(a->call(QStringLiteral("WSMemberCard"), QStringLiteral("GetMemberCardByLookUp"), cards).contains(QStringLiteral("A-0001")));

    // A chain-wide card type is the first chain's alone.
    const QList<SoapArg> types{SoapArg::integer(QStringLiteral("shopid"), 34)};
    // Chain B asks for its own shop 34, a number it may use, so this checks which rows are listed
    // and not whether the shop is refused.
    EXPECT_FALSE(b->call(QStringLiteral("WSMemberCardType"), QStringLiteral("GetMemberCardTypeListXMLString"), types)
                     .contains(QStringLiteral("金卡")));
}

TEST_F(ChainAccess, TheFirstChainsOwnBranchReachesItsCards)
{
    ShopSession::addAccount(server->store(), QStringLiteral("branchA"), QStringLiteral("pc"));
    // This setting ties the branch account to its head shop. It is stored before the branch logs
    // in, so the new session finds itself in chain A.
    server->store().setValue(QStringLiteral("Shop.branchA.HeadShop"), QStringLiteral("chainA"));
    Caller branch{server->baseUrl()};
    ASSERT_TRUE(branch.login(QStringLiteral("branchA"), QStringLiteral("pc")).contains(QStringLiteral("Succeed=\"True\"")));
    // The same read by card id that chain B is refused in verbsOnChainA, which shows that access
    // follows the chain and not the single account that made the card.
    EXPECT_TRUE(branch.call(QStringLiteral("WSMemberCard"), QStringLiteral("GetMemberCardXMLString"),
                            {SoapArg::integer(QStringLiteral("id"), card.toInt())})
                    .contains(QStringLiteral("A-0001")));
    // A shop number another chain uses is not taken over by a new one.
    EXPECT_EQ(b->call(QStringLiteral("WSMember"), QStringLiteral("GetMemberMaxCode"),
                      {SoapArg::integer(QStringLiteral("shopid"), 12), SoapArg::integer(QStringLiteral("codelength"), 4)}),
              kRefused);
}

// Needs no server: it compares the registries with the declarations in ChainScope. An operation
// added to one of the three services fails here until its reach is declared.
TEST(ChainScopeDeclarations, EveryMemberCardAndTypeOperationDeclaresWhatItReaches)
{
    for (const char *service : {"WSMember", "WSMemberCard", "WSMemberCardType"})
        for (const QString &op : SoapOperationRegistry::instance().operations(QLatin1String(service)))
            EXPECT_TRUE(ChainScope::declared(QLatin1String(service), op)) << service << " " << op.toStdString();
    // Common verbs belong to no single service, so they are looked up under an empty service name.
    for (const QString &verb : CommonVerbRegistry::instance().verbs())
        EXPECT_TRUE(ChainScope::declared(QString(), verb)) << verb.toStdString();
}

namespace {

// Makes the wait after the last failure pass, as if time had gone by: past
// the longest wait, within the day a log-in's counts are kept.
void ageFailures(StandInServer &server)
{
    // A negative offset moves the recorded failures into the past. The amount must stay above the
    // longest wait and below the time the counts are kept; a change to either limit in
    // GuessLimiter has to be checked against it.
    moveGuessFailures(server.store(), -3600);
}

// As if the last failure had only just happened, however long the machine
// took to get here from it.
void freshenFailures(StandInServer &server)
{
    // The opposite sign to ageFailures: the failures move forward in time, so a short wait cannot
    // run out on a slow machine before the next try is made.
    moveGuessFailures(server.store(), 60);
}

} // namespace

// Follows one card through the free tries, the wait, the lock, a server restart and the release.
// Each stage relies on the count left by the one before, so the steps cannot be reordered.
TEST_F(ChainAccess, CardPasswordGuessesWaitLongerThenLockUntilTheShopSetsANewPassword)
{
    // Reads a and card at each call, not when the lambda is made. That is why it still works after
    // the restart below, where a is replaced by a new caller.
    const auto check = [&](const char *password) {
        return a->call(QStringLiteral("WSMemberCard"), QStringLiteral("CheckMemberCardPW"),
                       {SoapArg::integer(QStringLiteral("id"), card.toInt()), SoapArg::text(QStringLiteral("password"), QLatin1String(password))});
    };
    // The free tries follow each other with no ageing between them: each must be answered "false"
    // straight away, and the wait starts with the try after the last of them.
    for (int i = 0; i < GuessLimiter::FreeTries; ++i)
        EXPECT_EQ(check("0000"), QStringLiteral("false")) << i;
    // From now on each try waits: even the right password is not looked at.
    freshenFailures(*server);
    EXPECT_EQ(check("1234"), QStringLiteral("fault: 密码错误次数过多，请1秒后再试"));
    ageFailures(*server);
    EXPECT_EQ(check("1234"), QStringLiteral("true"));   // the wait is over; a good try clears the count
    // Counts from zero, because the good try above cleared the earlier failures; otherwise the
    // lock would come before the loop ends and "false" would turn into a fault. The ageing after
    // each try is needed too, or the next one would meet the wait instead of being checked.
    for (int i = 0; i < GuessLimiter::LockAfter; ++i) {
        EXPECT_EQ(check("0000"), QStringLiteral("false")) << i;
        ageFailures(*server);
    }
    const QString locked = QStringLiteral("fault: 该卡密码错误次数过多，已被锁定，请由本店重设密码后再用");
    // The last failure has been aged as well, so no wait is left and the refusal of the right
    // password can come only from the lock.
    EXPECT_EQ(check("1234"), locked);

    // The count lives in the server's file: a restart keeps the lock.
    a.reset();
    b.reset();
    nobody.reset();
    // Goes between dropping the callers and stopping the server, so this thread keeps no
    // connection to a server that is about to go.
    SoapTransport::releaseForCurrentThread();
    // The old server must be gone before the new one opens the same data directory.
    server.reset();
    StandInServer::Options o;
    o.dataDir = dir.path();
    // Built directly and not with startTwoChains, since the accounts, the card and the failure
    // count are already in the directory.
    server = std::make_unique<StandInServer>(o);
    ASSERT_TRUE(server->start());
    // A new caller is needed for the new server's address and a new session. Only a is made again;
    // b and nobody stay null for the rest of this test.
    a = std::make_unique<Caller>(Caller{server->baseUrl()});
    ASSERT_TRUE(a->login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
    EXPECT_EQ(check("1234"), locked);

    // The card's own shop lifts it by setting a new password.
    EXPECT_EQ(a->call(QStringLiteral("WSMemberCard"), QStringLiteral("UpdatePWMemberCard"),
                      {SoapArg::integer(QStringLiteral("id"), card.toInt()), SoapArg::text(QStringLiteral("password"), QStringLiteral("5678"))}),
              QStringLiteral("true"));
    // Accepted at once, with no ageing in between, so the new password has removed both the lock
    // and any wait.
    EXPECT_EQ(check("5678"), QStringLiteral("true"));
}

TEST_F(ChainAccess, WebAccountLogInsAreLimitedPerAccount)
{
    // Fifty wrong digests, then the right password: refused, the account locked.
    for (int i = 0; i < 50; ++i) {
        // A new caller per guess means new cookies each time, so the count has to belong to the
        // account name and not to the session.
        Caller guesser{server->baseUrl()};
        EXPECT_FALSE(guesser.login(QStringLiteral("chainA"), QStringLiteral("guess")).contains(QStringLiteral("Succeed=\"True\"")));
        // Lets each guess get past the wait and be counted as a failure. Without it the later
        // guesses could be turned away by the wait, and the lock might not be reached.
        ageFailures(*server);
    }
    Caller owner{server->baseUrl()};
    // The password is right this time, so the reply must speak of the lock and not of a wrong
    // password.
    EXPECT_TRUE(owner.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("已被锁定")));
    // The loop's fixed 50 must stay at or above LockAfter for the lock to be reached; this
    // compares the stored count with the limiter's own constant.
    EXPECT_GE(GuessLimiter::failures(server->store(), GuessLimiter::Kind::WebAccount, QStringLiteral("chainA")), GuessLimiter::LockAfter);
    // Another account is not touched by them.
    Caller other{server->baseUrl()};
    // Chain B logs in from the same machine right after the failures, so the count must not be
    // kept per address.
    EXPECT_TRUE(other.login(QStringLiteral("chainB"), QStringLiteral("pb")).contains(QStringLiteral("Succeed=\"True\"")));
    // The server's operator lifts the lock (quellix-server --unlock-account).
    GuessLimiter::lift(server->store(), GuessLimiter::Kind::WebAccount, QStringLiteral("chainA"));
    Caller again{server->baseUrl()};
    EXPECT_TRUE(again.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
}

TEST_F(ChainAccess, AmountsBelowZeroAreRefusedByEveryVerbThatTakesOne)
{
    const int c = card.toInt();
    // The amount field names the parameter the fault must mention: for Member_AccountConsume the
    // expected text is "参数accountmoney不能为负数". Chain A uses its own card, so a chain refusal cannot
    // stand in for the sign check. Bill codes are left out, so the amount has to be refused before
    // anything is said about them.
    const struct
    {
        const char *operation;
        QList<SoapArg> args;
        const char *amount;
    } cases[] = {
        {"CardCent_GenerateDescCentDetail", {SoapArg::integer(QStringLiteral("nCardID"), c), SoapArg::text(QStringLiteral("fAmount"), QStringLiteral("-1"))}, "fAmount"},
        {"CardCent_GenerateAddCentDetail", {SoapArg::integer(QStringLiteral("nCardID"), c), SoapArg::text(QStringLiteral("fAmount"), QStringLiteral("-1"))}, "fAmount"},
        {"Member_AccountWithdrawal", {SoapArg::integer(QStringLiteral("id"), c), SoapArg::text(QStringLiteral("fMoney"), QStringLiteral("-5"))}, "fMoney"},
        {"Member_AccountConsume", {SoapArg::integer(QStringLiteral("id"), c), SoapArg::text(QStringLiteral("accountmoney"), QStringLiteral("-5"))}, "accountmoney"},
        {"Member_AccountSufficient", {SoapArg::integer(QStringLiteral("id"), c), SoapArg::text(QStringLiteral("fMoney"), QStringLiteral("-5"))}, "fMoney"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(a->call(QStringLiteral("WSMemberCard"), QLatin1String(k.operation), k.args),
                  QStringLiteral("fault: 参数%1不能为负数").arg(QLatin1String(k.amount)))
            << k.operation;
    // Taken as it stands, a withdrawal of -450 would raise the balance from 500 to 950. The
    // generic call is searched for the text instead of compared whole, as its reply may carry more
    // around it.
    const QString generic = a->verb(QStringLiteral("Card_MoneyAccountWithdrawal"), 12,
                                    params({{QStringLiteral("CardID"), card}, {QStringLiteral("Money"), QStringLiteral("-450")}}));
    EXPECT_TRUE(generic.contains(QStringLiteral("参数Money不能为负数"))) << generic.toStdString();
    expectChainAUntouched();
}

TEST_F(ChainAccess, TheSMSLogInHoldsForTheCallersOwnSessionOnly)
{
    // Gives the SMS client the cookies of an existing caller, so both services see the same
    // session. The log-in state tested below hangs on those cookies and not on the client object.
    const auto smsClient = [&](const Caller &c) {
        SoapClient s;
        s.setUrl(server->baseUrl() + QStringLiteral("/Halvorine/WebService_SMSOperate.asmx"));
        s.setCookieStore(c.cookies);
        s.setTimeouts({5000, 5000, 5000});
        return s;
    };
    // The server's SMS key, made as the operator's --make-sms-key makes it.
    const QString smsKey = SMSServiceStore::makeLoginKey(server->store());
    const QString serial = QStringLiteral("2;SN-A");
    SoapClient shop = smsClient(*a);
    // Token and answer must go through the same session: the answer is worked out from the serial
    // followed by this token, under the SMS key.
    const QString token = shop.Invoke(QStringLiteral("GetOperateToken"));
    const QString answer = Tvx_StrTools::ScrambleToHex(serial + token, smsKey);
    ASSERT_TRUE(shop.InvokeBool(QStringLiteral("OperateLogin"), {SoapArg::text(QStringLiteral("sSerialNumber"), serial),
                                                                 SoapArg::text(QStringLiteral("sResult"), answer)}));
    EXPECT_TRUE(shop.InvokeBool(QStringLiteral("IsLogined")));

    // Another caller, logged in to the member services or not, sends nothing.
    for (const Caller *other : {b.get(), nobody.get()}) {
        SoapClient s = smsClient(*other);
        EXPECT_FALSE(s.InvokeBool(QStringLiteral("IsLogined")));
        // Invoke reports a fault by throwing, so reaching the line after it means the server
        // accepted the message. The fault text is matched at its end, which leaves room for a
        // prefix.
        try {
            s.Invoke(QStringLiteral("SendSMS_2"), {SoapArg::text(QStringLiteral("sDestSet"), QStringLiteral("13900001111")),
                                                   SoapArg::text(QStringLiteral("sContent"), QStringLiteral("hi")),
                                                   SoapArg::text(QStringLiteral("sContext"), QString())});
            ADD_FAILURE() << "a text was sent without a log-in";
        } catch (const SoapFault &f) {
            EXPECT_TRUE(f.message().endsWith(QStringLiteral("短信服务未登录或登录已失效"))) << f.message().toStdString();
        }
    }
    // The shop's own client logged in but sent nothing, so the list must be empty; an entry would
    // have come from one of the other two callers.
    EXPECT_TRUE(SMSServiceStore::sent(server->store()).isEmpty());
    // A replayed answer under another session does not log it in.
    SoapClient replay = smsClient(*b);
    // Fetches a token for chain B's session first, so the log-in that follows fails because the
    // answer was made from another session's token and not because no token was asked for.
    replay.Invoke(QStringLiteral("GetOperateToken"));
    EXPECT_FALSE(replay.InvokeBool(QStringLiteral("OperateLogin"), {SoapArg::text(QStringLiteral("sSerialNumber"), serial),
                                                                    SoapArg::text(QStringLiteral("sResult"), answer)}));
}
