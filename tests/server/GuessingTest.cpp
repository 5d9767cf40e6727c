// Nobody guesses a secret of a chain on one server holding two, and no
// stranger locks a chain out: the client's protection password, a card's
// safe key and password, and the web account's log-in are counted, waited
// and locked per secret, and only what exists and is the caller's counts.
#include "GuessCounts.h"
#include "ProgramLogin.h"
#include "TwoChains.h"
#include "remote/SoapTransport.h"
#include "server/ClientAccessStore.h"
#include "server/GuessLimiter.h"
#include "server/ShopSession.h"
#include "server/SoapOperationRegistry.h"
#include "server/StandInServer.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <memory>

using namespace quellix;
using namespace quellix::test;

namespace {

const QString kSerialA = QStringLiteral("SN-A");
const QString kProtectA = QStringLiteral("4321");
const QString kCardPassword = QStringLiteral("1234");
const QString kSafeKey = QStringLiteral("888888");


// A request as it would come from another machine: the handler run with
// that network address, and the session a cookie names.
QString fromElsewhere(StandInServer &server, const QString &peer, const char *service, const char *operation,
                      const QList<QPair<QString, QString>> &args, const QString &cookie = QString())
{
    const auto handler = SoapOperationRegistry::instance().find(QLatin1String(service), QLatin1String(operation));
    const SoapCall call{QLatin1String(service), QLatin1String(operation), args, &server, cookie, peer};
    return handler(call).value();
}

// Chain A (head shop "chainA", shop 12) logged in from its program with
// serial SN-A, a card with a password and a safe key; chain B ("chainB",
// shop 34) logged in on its own.
class Guessing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        ASSERT_TRUE(startTwoChains(server, o));
        server->store().setValue(ClientAccessStore::protectKey(kSerialA, "Password"), kProtectA);
        ASSERT_TRUE(ShopSession::assignSerial(server->store(), kSerialA, QStringLiteral("chainA")));
        a = std::make_unique<Caller>(Caller{server->baseUrl()});
        b = std::make_unique<Caller>(Caller{server->baseUrl()});
        nobody = std::make_unique<Caller>(Caller{server->baseUrl()});
        const QString loggedIn = loginAsProgram(*a, QStringLiteral("chainA"), QStringLiteral("pa"), kSerialA);
        ASSERT_TRUE(loggedIn.contains(QStringLiteral("Succeed=\"True\""))) << loggedIn.toStdString();
        cookieA = loginCookieOf(loggedIn);
        ASSERT_FALSE(cookieA.isEmpty());
        ASSERT_TRUE(loginAsProgram(*b, QStringLiteral("chainB"), QStringLiteral("pb"), QStringLiteral("SN-B")).contains(QStringLiteral("Succeed=\"True\"")));
        card = a->addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                           {QStringLiteral("CardNO"), QStringLiteral("A-0001")},
                           {QStringLiteral("Password"), kCardPassword},
                           {QStringLiteral("SafeKey"), kSafeKey}},
                          QStringLiteral("500"));
        ASSERT_GT(card.toInt(), 0) << card.toStdString();
    }
    void TearDown() override { SoapTransport::releaseForCurrentThread(); }

    // The same from another machine, with no log-in.
    QString strangerChecks(const QString &serial, const QString &password, const QString &peer = QStringLiteral("10.9.8.7"))
    {
        const QString token = fromElsewhere(*server, peer, ClientAccessStore::Service, "GetOperateToken", {});
        return fromElsewhere(*server, peer, ClientAccessStore::Service, "CheckOnlineProtectPassword",
                             {{QStringLiteral("sSerialNumber"), serial},
                              {QStringLiteral("sProtectPassword"), Tvx_StrTools::ScrambleToHex(password, token.toLower())}});
    }

    QString cardPassword(const Caller &c, int id, const QString &password)
    {
        return c.call(QStringLiteral("WSMemberCard"), QStringLiteral("CheckMemberCardPW"),
                      {SoapArg::integer(QStringLiteral("id"), id), SoapArg::text(QStringLiteral("password"), password)});
    }

    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    std::unique_ptr<Caller> a, b, nobody;
    QString cookieA;
    QString card;
};

const QString kWrongProtect = QStringLiteral("Cause=\"在线保护密码不正确\"");
const QString kRightProtect = QStringLiteral("Succeed=\"1\"");

} // namespace

TEST_F(Guessing, ProtectionPasswordGuessesWaitLongerThenLockTheSerialUntilItsShopTypesTheRightOne)
{
    for (int i = 0; i < GuessLimiter::FreeTries; ++i)
        EXPECT_TRUE(strangerChecks(kSerialA, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))).contains(kWrongProtect)) << i;
    // From now on each try waits: even the right password is not looked at.
    moveGuessFailures(server->store(), 0);
    EXPECT_TRUE(strangerChecks(kSerialA, kProtectA).contains(QStringLiteral("密码错误次数过多，请1秒后再试")));
    for (int i = GuessLimiter::FreeTries; i < GuessLimiter::LockAfter; ++i) {
        moveGuessFailures(server->store(), -600);
        EXPECT_TRUE(strangerChecks(kSerialA, QStringLiteral("9999")).contains(kWrongProtect)) << i;
    }
    moveGuessFailures(server->store(), -600);
    const QString locked = QStringLiteral("在线保护密码错误次数过多，已被锁定");
    EXPECT_TRUE(strangerChecks(kSerialA, kProtectA).contains(locked));
    // The cloud requests prove the owner the same way, and are locked too.
    const QString token = fromElsewhere(*server, QStringLiteral("10.9.8.7"), ClientAccessStore::Service, "GetOperateToken", {});
    QString proof = params({{QStringLiteral("OperateToken"), token},
                            {QStringLiteral("ProtectPassword"), Tvx_StrTools::ScrambleToHex(kProtectA, token.toLower())}});
    EXPECT_TRUE(fromElsewhere(*server, QStringLiteral("10.9.8.7"), ClientAccessStore::Service, "GetOnlineProtectInfo",
                              {{QStringLiteral("sSerialNumber"), kSerialA}, {QStringLiteral("sArgs"), proof}})
                    .contains(locked));
    // Another serial is not touched by them.
    server->store().setValue(ClientAccessStore::protectKey(QStringLiteral("SN-B"), "Password"), QStringLiteral("b"));
    EXPECT_TRUE(strangerChecks(QStringLiteral("SN-B"), QStringLiteral("b")).contains(kRightProtect));

    // The shop logged in with the serial lifts the lock with the right one.
    EXPECT_TRUE(protect(*a, "CheckOnlineProtectPassword", kSerialA, kProtectA).contains(kRightProtect));
    EXPECT_EQ(GuessLimiter::failures(server->store(), GuessLimiter::Kind::ProtectPassword, kSerialA), 0);
    EXPECT_TRUE(strangerChecks(kSerialA, kProtectA).contains(kRightProtect));
}

TEST_F(Guessing, AnotherCallersTokenNeitherSpoilsAShopsCheckNorServesTwiceOrLate)
{
    SoapClient shop = clientAccess(*a);
    const QString token = shop.Invoke(QStringLiteral("GetOperateToken"));
    // Somebody elsewhere asks for tokens between the shop's two calls.
    const QString other = fromElsewhere(*server, QStringLiteral("10.9.8.7"), ClientAccessStore::Service, "GetOperateToken", {});
    EXPECT_NE(other, token);
    const QList<SoapArg> args = protectArgs("CheckOnlineProtectPassword", kSerialA, kProtectA, token);
    EXPECT_TRUE(shop.Invoke(QStringLiteral("CheckOnlineProtectPassword"), args).contains(kRightProtect));
    // Used once: the same scrambled password again is refused.
    EXPECT_TRUE(shop.Invoke(QStringLiteral("CheckOnlineProtectPassword"), args).contains(kWrongProtect));
    // A token outlives its short life by nothing.
    const QString late = shop.Invoke(QStringLiteral("GetOperateToken"));
    server->store().withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE SvrTokens SET dtmIssued=? WHERE vhrToken=?"));
        q.addBindValue(QDateTime::currentDateTime()
                           .addSecs(-ClientAccessStore::TokenLifeSec - 1)
                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        q.addBindValue(late);
        return q.exec();
    });
    EXPECT_TRUE(shop.Invoke(QStringLiteral("CheckOnlineProtectPassword"),
                            protectArgs("CheckOnlineProtectPassword", kSerialA, kProtectA, late))
                    .contains(kWrongProtect));
}

TEST_F(Guessing, OnlyTheShopLoggedInWithASerialSetsItsFirstProtectionPassword)
{
    const QString refused = QStringLiteral("只有以本机序列号登录了连锁服务端的店铺才能设置在线保护密码");
    const QString fresh = QStringLiteral("SN-NEW");
    // A serial the server never saw, from a caller without a log-in.
    EXPECT_TRUE(protect(*nobody, "UpdateOnlineProtectPassword", fresh, QString(), QStringLiteral("mine")).contains(refused));
    // The operator gives it to chain A, and chain A's program logs in with it; another chain's session on the
    // same machine and a stranger elsewhere still may not claim it.
    ASSERT_TRUE(ShopSession::assignSerial(server->store(), fresh, QStringLiteral("chainA")));
    ASSERT_TRUE(loginAsProgram(*a, QStringLiteral("chainA"), QStringLiteral("pa"), fresh, cookieA).contains(QStringLiteral("Succeed=\"True\"")));
    EXPECT_TRUE(protect(*b, "UpdateOnlineProtectPassword", fresh, QString(), QStringLiteral("mine")).contains(refused));
    const QString token = fromElsewhere(*server, QStringLiteral("10.9.8.7"), ClientAccessStore::Service, "GetOperateToken", {});
    QList<QPair<QString, QString>> update;
    for (const SoapArg &arg : protectArgs("UpdateOnlineProtectPassword", fresh, QString(), token, QStringLiteral("mine")))
        update.append({arg.name, arg.value});
    EXPECT_TRUE(fromElsewhere(*server, QStringLiteral("10.9.8.7"), ClientAccessStore::Service, "UpdateOnlineProtectPassword", update)
                    .contains(refused));
    EXPECT_TRUE(server->store().value(ClientAccessStore::protectKey(fresh, "Password")).isEmpty());

    // Its own program does, by its session or from the machine it logged in from.
    EXPECT_TRUE(protect(*a, "UpdateOnlineProtectPassword", fresh, QString(), QStringLiteral("mine")).contains(kRightProtect));
    EXPECT_EQ(server->store().value(ClientAccessStore::protectKey(fresh, "Password")), QStringLiteral("mine"));
    EXPECT_TRUE(protect(*nobody, "CheckOnlineProtectPassword", fresh, QStringLiteral("mine")).contains(kRightProtect));
}

TEST_F(Guessing, AnotherChainNamingASerialAtItsLogInNeitherOwnsItNorGetsPastItsLock)
{
    const QString loggedIn = QStringLiteral("Succeed=\"True\"");
    // Chain B's program logs in after chain A's, naming chain A's serial.
    ASSERT_TRUE(loginAsProgram(*b, QStringLiteral("chainB"), QStringLiteral("pb"), kSerialA).contains(loggedIn));
    EXPECT_EQ(ShopSession::chainOfSerial(server->store(), kSerialA), QStringLiteral("chainA"));
    // The serial locked by guesses stays locked for chain B; chain A lifts it.
    for (int i = 0; i < GuessLimiter::LockAfter; ++i) {
        moveGuessFailures(server->store(), -600);
        EXPECT_TRUE(strangerChecks(kSerialA, QStringLiteral("9999")).contains(kWrongProtect)) << i;
    }
    moveGuessFailures(server->store(), -600);
    EXPECT_TRUE(protect(*b, "CheckOnlineProtectPassword", kSerialA, kProtectA).contains(QStringLiteral("在线保护密码错误次数过多，已被锁定")));
    EXPECT_TRUE(protect(*a, "CheckOnlineProtectPassword", kSerialA, kProtectA).contains(kRightProtect));

    // A serial without a password yet: chain B naming it after chain A may
    // not set its first one; chain A still may.
    const QString refused = QStringLiteral("只有以本机序列号登录了连锁服务端的店铺才能设置在线保护密码");
    const QString fresh = QStringLiteral("SN-NEW");
    ASSERT_TRUE(ShopSession::assignSerial(server->store(), fresh, QStringLiteral("chainA")));
    ASSERT_TRUE(loginAsProgram(*a, QStringLiteral("chainA"), QStringLiteral("pa"), fresh, cookieA).contains(loggedIn));
    ASSERT_TRUE(loginAsProgram(*b, QStringLiteral("chainB"), QStringLiteral("pb"), fresh).contains(loggedIn));
    EXPECT_EQ(ShopSession::chainOfSerial(server->store(), fresh), QStringLiteral("chainA"));
    EXPECT_TRUE(protect(*b, "UpdateOnlineProtectPassword", fresh, QString(), QStringLiteral("theirs")).contains(refused));
    EXPECT_TRUE(server->store().value(ClientAccessStore::protectKey(fresh, "Password")).isEmpty());
    EXPECT_TRUE(protect(*a, "UpdateOnlineProtectPassword", fresh, QString(), QStringLiteral("mine")).contains(kRightProtect));
}

TEST_F(Guessing, SafeKeyGuessesAreCountedLikeCardPasswordsAndSentSideBySideCannotSlipPastTheCount)
{
    const int id = card.toInt();
    const QString wrong = QStringLiteral("<Checked Value=\"0\"/>");
    // Guesses sent side by side: only the free tries are looked at, however
    // long a loaded machine takes to serve them (the clock the counts are
    // judged by stands still meanwhile, so no wait runs out in between).
    GuessLimiter::pinClock(QDateTime::currentDateTime());
    struct Unpin
    {
        ~Unpin() { GuessLimiter::pinClock(QDateTime()); }
    } unpin;
    std::vector<std::future<QString>> guesses;
    for (int i = 0; i < 16; ++i)
        guesses.push_back(std::async(std::launch::async, [&, i] {
            // A guess the chain's share of hashing has no room for now is sent again.
            QString answer;
            QDeadlineTimer deadline(120000);
            do
                answer = safeKeyCheck(*a, QStringLiteral("A-0001"), QStringLiteral("1000%1").arg(i, 2, 10, QLatin1Char('0')));
            while (answer == QStringLiteral("fault: 服务端忙，请稍后再试") && !deadline.hasExpired());
            SoapTransport::releaseForCurrentThread();
            return answer;
        }));
    // Each answer is a key looked at or a wait: exactly the free tries were
    // looked at, every one of them counted.
    int looked = 0;
    for (auto &g : guesses) {
        const QString answer = g.get();
        if (answer.contains(QStringLiteral("Checked")))
            ++looked;
        else
            EXPECT_TRUE(answer.startsWith(QStringLiteral("fault: 密码错误次数过多，请"))) << answer.toStdString();
    }
    EXPECT_EQ(looked, GuessLimiter::FreeTries);
    EXPECT_EQ(GuessLimiter::failures(server->store(), GuessLimiter::Kind::CardSafeKey, card), looked);
    GuessLimiter::pinClock(QDateTime());
    while (GuessLimiter::failures(server->store(), GuessLimiter::Kind::CardSafeKey, card) < GuessLimiter::FreeTries)
        EXPECT_TRUE(safeKeyCheck(*a, QStringLiteral("A-0001"), QStringLiteral("000000")).contains(wrong));
    for (int i = GuessLimiter::FreeTries; i < GuessLimiter::LockAfter; ++i) {
        moveGuessFailures(server->store(), -600);
        EXPECT_TRUE(safeKeyCheck(*a, QStringLiteral("A-0001"), QStringLiteral("000000")).contains(QStringLiteral("Checked"))) << i;
    }
    moveGuessFailures(server->store(), -600);
    EXPECT_EQ(safeKeyCheck(*a, QStringLiteral("A-0001"), kSafeKey), QStringLiteral("fault: 该卡安全码错误次数过多，已被锁定，请由本店重设安全码后再用"));
    // The card's password is a count of its own.
    EXPECT_EQ(cardPassword(*a, id, kCardPassword), QStringLiteral("true"));

    // The card's own shop lifts it by giving a new safe key.
    EXPECT_EQ(a->call(QStringLiteral("WSMemberCard"), QStringLiteral("UpdateSKMemberCard"),
                      {SoapArg::integer(QStringLiteral("id"), id), SoapArg::text(QStringLiteral("safekey"), QStringLiteral("777777"))}),
              QStringLiteral("true"));
    EXPECT_FALSE(safeKeyCheck(*a, QStringLiteral("A-0001"), QStringLiteral("777777")).contains(wrong));
    EXPECT_TRUE(safeKeyCheck(*a, QStringLiteral("A-0001"), QStringLiteral("777777")).contains(QStringLiteral("<Checked Value=\"1\"/>")));
}

TEST_F(Guessing, OnlyIssuedCardsOfTheCallersChainAreCountedSoNoCardIsBornLocked)
{
    const int next = card.toInt() + 1;
    // Chain B guesses at the number chain A's next card will get, and at a
    // card number not issued yet.
    for (int i = 0; i < 3 * GuessLimiter::LockAfter; ++i) {
        EXPECT_EQ(cardPassword(*b, next, QStringLiteral("0000")), QStringLiteral("false")) << i;
        EXPECT_TRUE(safeKeyCheck(*b, QStringLiteral("A-0002"), QStringLiteral("000000")).contains(QStringLiteral("<Checked Value=\"0\"/>")));
    }
    EXPECT_EQ(GuessLimiter::failures(server->store(), GuessLimiter::Kind::CardPassword, QString::number(next)), 0);
    // A count a server kept from before under that number (and across a
    // restart) is not the new card's either.
    for (int i = 0; i < GuessLimiter::LockAfter; ++i)
        GuessLimiter::failed(server->store(), GuessLimiter::Kind::CardPassword, QString::number(next));
    const QString issued = a->addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                       {QStringLiteral("CardNO"), QStringLiteral("A-0002")},
                                       {QStringLiteral("Password"), QStringLiteral("2468")},
                                       {QStringLiteral("SafeKey"), QStringLiteral("135791")}},
                                      QStringLiteral("100"));
    ASSERT_EQ(issued.toInt(), next);
    EXPECT_EQ(cardPassword(*a, next, QStringLiteral("2468")), QStringLiteral("true"));
    EXPECT_TRUE(safeKeyCheck(*a, QStringLiteral("A-0002"), QStringLiteral("135791")).contains(QStringLiteral("<Checked Value=\"1\"/>")));
    // Chain B's guesses at the card now issued are refused, never counted.
    EXPECT_TRUE(cardPassword(*b, next, QStringLiteral("0000")).startsWith(QStringLiteral("fault: 无权操作其他连锁的数据")));
    EXPECT_EQ(GuessLimiter::failures(server->store(), GuessLimiter::Kind::CardPassword, QString::number(next)), 0);
}

TEST_F(Guessing, AStrangersFailedLogInsNeitherLockNorSlowTheChainsOwnShop)
{
    // Fifty wrong digests from callers that never logged in.
    for (int i = 0; i < 50; ++i) {
        Caller guesser{server->baseUrl()};
        EXPECT_FALSE(loginAsProgram(guesser, QStringLiteral("chainA"), QStringLiteral("guess"), QString()).contains(QStringLiteral("Succeed=\"True\"")));
        moveGuessFailures(server->store(), -600);
    }
    moveGuessFailures(server->store(), 0);
    // That caller is locked out, the right password or not.
    Caller guesser{server->baseUrl()};
    EXPECT_TRUE(loginAsProgram(guesser, QStringLiteral("chainA"), QStringLiteral("pa"), QString()).contains(QStringLiteral("已被锁定")));
    // The chain's own shop, naming its last log-in, logs in at once, again and again.
    QString last = cookieA;
    for (int i = 0; i < 3; ++i) {
        Caller shop{server->baseUrl()};
        const QString reply = loginAsProgram(shop, QStringLiteral("chainA"), QStringLiteral("pa"), kSerialA, last);
        ASSERT_TRUE(reply.contains(QStringLiteral("Succeed=\"True\""))) << reply.toStdString();
        last = loginCookieOf(reply);
    }
    // A new machine of the chain elsewhere waits out the strangers' failures
    // but is never locked by them.
    const auto loginElsewhere = [&](const QString &password) {
        // The server hands the new machine its session with the token.
        const auto tokenCall = SoapOperationRegistry::instance().find(QStringLiteral("WSBasic"), QStringLiteral("GetTOKEN"));
        const SoapResult tokenReply = tokenCall(SoapCall{QStringLiteral("WSBasic"), QStringLiteral("GetTOKEN"), {}, server.get(),
                                                         QString(), QStringLiteral("10.1.1.1")});
        const QString session = tokenReply.setCookie();
        const QString token = tokenReply.value();
        return fromElsewhere(*server, QStringLiteral("10.1.1.1"), "WSBasic", "Login3",
                             {{QStringLiteral("user"), QStringLiteral("chainA")},
                              {QStringLiteral("password"), Tdm_RemoteSvr::PasswordDigest(password, token)},
                              {QStringLiteral("sLoginCookie"), QString()},
                              {QStringLiteral("sContext"), QString()}},
                             session);
    };
    EXPECT_TRUE(loginElsewhere(QStringLiteral("pa")).contains(QStringLiteral("秒后再试")));
    moveGuessFailures(server->store(), -600);
    EXPECT_TRUE(loginElsewhere(QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));

    // The server's operator lifts the stranger's lock with the account's.
    GuessLimiter::lift(server->store(), GuessLimiter::Kind::WebAccount, QStringLiteral("chainA"));
    Caller again{server->baseUrl()};
    EXPECT_TRUE(loginAsProgram(again, QStringLiteral("chainA"), QStringLiteral("pa"), QString()).contains(QStringLiteral("Succeed=\"True\"")));
}

TEST_F(Guessing, EmptyAmountsAreRefusedByTheCardVerbsBeforeAnythingIsBooked)
{
    const int c = card.toInt();
    const struct
    {
        const char *operation;
        QList<SoapArg> args;
        const char *amount;
    } cases[] = {
        {"Member_AccountConsume", {SoapArg::integer(QStringLiteral("id"), c), SoapArg::text(QStringLiteral("accountmoney"), QString()),
                                   SoapArg::integer(QStringLiteral("nTime"), 0)}, "accountmoney"},
        {"Member_AccountWithdrawal", {SoapArg::integer(QStringLiteral("id"), c), SoapArg::text(QStringLiteral("fMoney"), QStringLiteral(" "))}, "fMoney"},
        {"Member_AccountSufficient", {SoapArg::integer(QStringLiteral("id"), c), SoapArg::text(QStringLiteral("fMoney"), QString()),
                                      SoapArg::text(QStringLiteral("fFundMoney"), QStringLiteral("0"))}, "fMoney"},
        {"Member_AccountSufficient", {SoapArg::integer(QStringLiteral("id"), c), SoapArg::text(QStringLiteral("fMoney"), QStringLiteral("5"))}, "fFundMoney"},
        {"CardCent_GenerateAddCentDetail", {SoapArg::integer(QStringLiteral("nCardID"), c)}, "fAmount"},
        {"CardCent_GenerateDescCentDetail", {SoapArg::integer(QStringLiteral("nCardID"), c), SoapArg::text(QStringLiteral("fAmount"), QString())}, "fAmount"},
    };
    const auto rows = [&] {
        return server->store().withDatabase([](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM SvrCardAccountDetails) + (SELECT COUNT(*) FROM SvrCentDetails)"));
            return q.next() ? q.value(0).toInt() : -1;
        });
    };
    const int before = rows();
    for (const auto &k : cases)
        EXPECT_EQ(a->call(QStringLiteral("WSMemberCard"), QLatin1String(k.operation), k.args),
                  QStringLiteral("fault: 参数%1不能为空").arg(QLatin1String(k.amount)))
            << k.operation << " " << k.amount;
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(a->verb(QStringLiteral("Card_GetMoneyAccountInfo"), 12, params({{QStringLiteral("CardID"), card}})).contains(QStringLiteral("500")), true);
}

TEST(GuessLimiter, AWaitIsToldRoundedUpSoItIsNeverShorterThanTheOneLeft)
{
    QTemporaryDir dir;
    ServerStore store(dir.path());
    ShopSession::addAccount(store, QStringLiteral("chainA"), QStringLiteral("pa"));
    struct Unpin
    {
        ~Unpin() { GuessLimiter::pinClock(QDateTime()); }
    } unpin;
    const QDateTime failedAt = QDateTime::currentDateTime();
    GuessLimiter::pinClock(failedAt);
    for (int failures = 1; failures <= GuessLimiter::FreeTries + 3; ++failures) {
        GuessLimiter::failed(store, GuessLimiter::Kind::WebAccount, QStringLiteral("chainA"));
        if (failures < GuessLimiter::FreeTries)
            continue;
        // Told while part of a second of the wait has passed: the whole
        // seconds left, rounded up.
        const int wait = GuessLimiter::delaySec(GuessLimiter::Kind::WebAccount, failures);
        GuessLimiter::pinClock(failedAt.addMSecs(300));
        const QString told = GuessLimiter::strangersWaitText(store, QStringLiteral("chainA"), QStringLiteral("10.0.0.9"));
        EXPECT_TRUE(told.contains(QStringLiteral("请%1秒后再试").arg(wait))) << failures << ": " << told.toStdString();
        GuessLimiter::pinClock(failedAt);
    }
}

TEST(ProtectionPasswordTexts, ASerialGetsAFewADayAtMostOneAMinute)
{
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    StandInServer server(o);
    server.store().setValue(ClientAccessStore::protectKey(QStringLiteral("SN-A"), "Phone"), QStringLiteral("13800000000"));
    const auto send = SoapOperationRegistry::instance().find(QLatin1String(ClientAccessStore::Service), QStringLiteral("SendProtectPwdToMobilePhone"));
    struct Unpin
    {
        ~Unpin() { GuessLimiter::pinClock(QDateTime()); }
    } unpin;
    const QDateTime start = QDateTime::currentDateTime();
    const auto sent = [&] { return server.store().value(ClientAccessStore::protectKey(QStringLiteral("SN-A"), "SentToPhone")).toInt(); };
    // Asked every 20 seconds for a day's first hour.
    for (int s = 0; s < 3600; s += 20) {
        GuessLimiter::pinClock(start.addSecs(s));
        send(SoapCall{QLatin1String(ClientAccessStore::Service), QStringLiteral("SendProtectPwdToMobilePhone"),
                      {{QStringLiteral("sSerialNumber"), QStringLiteral("SN-A")}}, &server, QString(), QStringLiteral("10.0.0.9")});
        EXPECT_LE(sent(), 1 + s / 60) << s;
    }
    EXPECT_EQ(sent(), 3);
    // A day after the first, one more.
    GuessLimiter::pinClock(start.addSecs(24 * 3600 + 30));
    send(SoapCall{QLatin1String(ClientAccessStore::Service), QStringLiteral("SendProtectPwdToMobilePhone"),
                  {{QStringLiteral("sSerialNumber"), QStringLiteral("SN-A")}}, &server, QString(), QStringLiteral("10.0.0.9")});
    EXPECT_EQ(sent(), 4);
}
