// The chain server as a chain runs it (quellix-server in a process of its
// own over a data folder holding two chains), called by both chains' shops
// and by strangers on other addresses (127.0.0.2 and up): every door to a
// secret goes through that secret's one count, a serial is the chain's the
// operator gave it to, tokens serve once and are not kept past their time,
// one chain's load neither starves another's checks nor takes the memory,
// and a stranger learns nothing of which accounts exist.
#include "AddressCaller.h"
#include "GuessCounts.h"
#include "ProgramLogin.h"
#include "ServerProgram.h"
#include "remote/SoapTransport.h"
#include "server/ChainScope.h"
#include "server/ClientAccessStore.h"
#include "server/GuessLimiter.h"
#include "server/OneTimeTokens.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "server/SlowHashShare.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quellix;
using namespace quellix::test;

namespace {

const QString kSecretOfSNA = QStringLiteral("0742");
const QString kClientAccessAt = QStringLiteral("/Halvorine/WebService_ClientAccess.asmx");
const QString kSMSAt = QStringLiteral("/Halvorine/WebService_SMSOperate.asmx");
const QString kSerialLocked = QStringLiteral("在线保护密码错误次数过多，已被锁定");

// quellix-server run once over the data folder with the arguments: exit code and output.
std::pair<int, QString> runServerOnce(const QString &data, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUELLIX_SERVER), QStringList{QStringLiteral("--data"), data} + args);
    if (!p.waitForFinished(30000))
        return {-1, QString()};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAll())};
}

// The highest resident memory the server process has had, in kB (0 when
// it cannot be read).
qint64 peakMemoryKb(const QString &data)
{
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(data.toLocal8Bit() + '\0'))
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Hashing took at most `places` hashes' memory (64 MB each) and some slack
// since the server's peak was `before`. (Under AddressSanitizer freed blocks
// are held back on purpose, so the peak says nothing there.)
void expectHashingTookAtMost(const QString &data, qint64 before, int places)
{
    const qint64 grew = peakMemoryKb(data) - before;
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(grew, (places + 2) * 64 * 1024) << grew << " kB";
#else
    Q_UNUSED(grew);
#endif
}

// The call's answer; a call not answered in time is a failure of its own
// ("error: " and why), not the test's end.
QString answerOf(const std::function<QString()> &call)
{
    try {
        return call();
    } catch (const std::exception &e) {
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
}

// A till's check of a card's password: "true", "false" or why it failed.
QString checkCardPassword(const Caller &c, const QString &card, const QString &password)
{
    return answerOf([&] {
        return c.call(QStringLiteral("WSMemberCard"), QStringLiteral("CheckMemberCardPW"),
                      {SoapArg::integer(QStringLiteral("id"), card.toInt()), SoapArg::text(QStringLiteral("password"), password)});
    });
}

// The files the server process has open (0 when it cannot be read).
qint64 openFiles(const QString &data)
{
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(data.toLocal8Bit() + '\0'))
            return QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    }
    return 0;
}

// The SMS key the operator made for the running case's server
// (--make-sms-key, in SetUp), which the shops enter.
QString operatorSmsKey;

// A door to the serial's protection password, as one caller goes through it:
// the reply, or "true"/"false" for the SMS log-in.
using ProtectDoor = std::function<QString(AddressCaller &, const QString &serial, const QString &password)>;

QString strangerSMSLogIn(AddressCaller &c, const QString &serial, const QString &password)
{
    const QString token = c.call(kSMSAt, QStringLiteral("GetOperateToken"), {});
    const QString sent = QStringLiteral("2;") + serial;
    const QString answer = Tvx_StrTools::ScrambleToHex(sent + token + password, operatorSmsKey);
    return c.call(kSMSAt, QStringLiteral("OperateLogin"),
                  {SoapArg::text(QStringLiteral("sSerialNumber"), sent), SoapArg::text(QStringLiteral("sResult"), answer)});
}

QString strangerProtectCheck(AddressCaller &c, const QString &serial, const QString &password)
{
    const QString token = c.call(kClientAccessAt, QStringLiteral("GetOperateToken"), {});
    return c.call(kClientAccessAt, QStringLiteral("CheckOnlineProtectPassword"),
                  protectArgs("CheckOnlineProtectPassword", serial, password, token));
}

QString strangerCloudList(AddressCaller &c, const QString &serial, const QString &password)
{
    const QString token = c.call(kClientAccessAt, QStringLiteral("GetOperateToken"), {});
    return c.call(kClientAccessAt, QStringLiteral("BaiduCloudStorageGetClientUploadFileInfoSet"),
                  {SoapArg::text(QStringLiteral("sSerialNumber"), serial),
                   SoapArg::text(QStringLiteral("sArgs"),
                                 params({{QStringLiteral("OperateToken"), token},
                                         {QStringLiteral("ProtectPassword"), Tvx_StrTools::ScrambleToHex(password, token.toLower())}}))});
}

// The SMS log-in of a shop's program, with the program's own cookies.
bool programSMSLogIn(const Caller &c, const QString &serial, const QString &password)
{
    SoapClient s;
    s.setUrl(c.base + kSMSAt);
    s.setCookieStore(c.cookies);
    s.setTimeouts({5000, 5000, 5000});
    const QString token = s.Invoke(QStringLiteral("GetOperateToken"));
    const QString sent = QStringLiteral("2;") + serial;
    return s.InvokeBool(QStringLiteral("OperateLogin"),
                        {SoapArg::text(QStringLiteral("sSerialNumber"), sent),
                         SoapArg::text(QStringLiteral("sResult"),
                                       Tvx_StrTools::ScrambleToHex(sent + token + password, operatorSmsKey))});
}

// Chain A (web account chainA) and chain B (chainB) on one server; the
// operator gave the serials SN-A (protection password 0742) and SN-A2 (none
// yet) to chain A.
class ChainServerSecrets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = dir.filePath(QStringLiteral("server"));
        {
            ServerStore store(data);
            ShopSession::addAccount(store, QStringLiteral("chainA"), QStringLiteral("pa"));
            ShopSession::addAccount(store, QStringLiteral("chainB"), QStringLiteral("pb"));
            // Each chain's shop number is the operator's record of its account.
            ASSERT_TRUE(ChainScope::assignShop(store, 12, QStringLiteral("chainA")));
            ASSERT_TRUE(ChainScope::assignShop(store, 34, QStringLiteral("chainB")));
            store.setBackUpUrls(QStringLiteral("chainA"), QStringLiteral("http://backup-a:8731"), QString());
            store.setValue(ClientAccessStore::protectKey(QStringLiteral("SN-A"), "Password"), kSecretOfSNA);
        }
        for (const char *serial : {"SN-A", "SN-A2"}) {
            const auto given = runServerOnce(data, {QStringLiteral("--assign-serial"), QLatin1String(serial) + QStringLiteral("=chainA")});
            ASSERT_EQ(given.first, 0) << given.second.toStdString();
        }
        EXPECT_EQ(runServerOnce(data, {QStringLiteral("--assign-serial"), QStringLiteral("SN-X=nobody")}).first, 1);
        const auto made = runServerOnce(data, {QStringLiteral("--make-sms-key")});
        ASSERT_EQ(made.first, 0) << made.second.toStdString();
        operatorSmsKey = made.second.trimmed().section(QStringLiteral(": "), -1);
        ASSERT_TRUE(operatorSmsKey.startsWith(QLatin1Char('{'))) << made.second.toStdString();
        server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), data);
        ASSERT_TRUE(server->start()) << server->failure().toStdString();
        a = std::make_unique<Caller>(Caller{server->baseUrl()});
        b = std::make_unique<Caller>(Caller{server->baseUrl()});
    }
    void TearDown() override
    {
        SoapTransport::releaseForCurrentThread();
        if (server)
            EXPECT_TRUE(server->stop());
    }

    AddressCaller stranger(int last) { return AddressCaller{QStringLiteral("127.0.0.%1").arg(last), server->port(), {}}; }
    // The server's own file, read beside the running server.
    template <class F>
    auto withStore(F &&f)
    {
        ServerStore store(data);
        return f(store);
    }

    QTemporaryDir dir;
    QString data;
    std::unique_ptr<ServerProgram> server;
    std::unique_ptr<Caller> a, b;
};

const QString kLogInSucceeded = QStringLiteral("Succeed=\"True\"");

} // namespace

TEST_F(ChainServerSecrets, EveryDoorToTheProtectionPasswordGoesThroughItsOneCountAndLock)
{
    ASSERT_TRUE(loginAsProgram(*a, QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("SN-A")).contains(kLogInSucceeded));
    const struct
    {
        const char *name;
        ProtectDoor door;
    } doors[] = {{"SMS log-in", strangerSMSLogIn}, {"client access check", strangerProtectCheck}, {"cloud backup list", strangerCloudList}};
    // A stranger guesses through every door in turn until the serial's one
    // count is full; a guess made while the count says wait is not looked at.
    AddressCaller guesser = stranger(2);
    const auto counted = [&] {
        return withStore([](ServerStore &s) { return GuessLimiter::failures(s, GuessLimiter::Kind::ProtectPassword, QStringLiteral("SN-A")); });
    };
    // Each door's failure is counted, the SMS log-in's as the others'.
    for (int i = 0; i < 3; ++i) {
        const QString reply = doors[i].door(guesser, QStringLiteral("SN-A"), QStringLiteral("069%1").arg(i));
        EXPECT_FALSE(reply == QStringLiteral("true") || reply.contains(QStringLiteral("Succeed=\"1\""))) << doors[i].name;
        EXPECT_EQ(counted(), i + 1) << doors[i].name;
    }
    // Guesses the secret can never be: a guess made while the count says
    // wait is not looked at, so however many the machine's pace lets go by
    // unlooked, none of them opens the door by chance.
    int guess = 1000;
    int tries = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto &d = doors[tries++ % 3];
            const QString reply = d.door(guesser, QStringLiteral("SN-A"), QString::number(guess++).rightJustified(4, QLatin1Char('0')));
            EXPECT_FALSE(reply == QStringLiteral("true") || reply.contains(QStringLiteral("Succeed=\"1\""))) << d.name;
            return counted() >= GuessLimiter::LockAfter;
        },
        60000));
    // Now the right password opens no door for a stranger.
    for (const auto &d : doors) {
        const QString reply = d.door(guesser, QStringLiteral("SN-A"), kSecretOfSNA);
        EXPECT_TRUE(reply == QStringLiteral("false") || reply.contains(kSerialLocked)) << d.name << ": " << reply.toStdString();
    }
    AddressCaller other = stranger(3);
    EXPECT_EQ(strangerSMSLogIn(other, QStringLiteral("SN-A"), kSecretOfSNA), QStringLiteral("false"));
    // The chain's own shop, logged in with the serial, still logs in to SMS
    // with the right password once the last failure's short wait is over,
    // and that lifts the lock.
    EXPECT_TRUE(QTest::qWaitFor([&] { return programSMSLogIn(*a, QStringLiteral("SN-A"), kSecretOfSNA); }, 30000));
    EXPECT_EQ(strangerSMSLogIn(other, QStringLiteral("SN-A"), kSecretOfSNA), QStringLiteral("true"));
}

TEST_F(ChainServerSecrets, ASerialWithoutAProtectionPasswordLogsInToSMSOnlyForItsOwnShop)
{
    ASSERT_TRUE(loginAsProgram(*a, QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("SN-A2")).contains(kLogInSucceeded));
    ASSERT_TRUE(loginAsProgram(*b, QStringLiteral("chainB"), QStringLiteral("pb"), QStringLiteral("SN-A2")).contains(kLogInSucceeded));
    AddressCaller guesser = stranger(2);
    EXPECT_EQ(strangerSMSLogIn(guesser, QStringLiteral("SN-A2"), QString()), QStringLiteral("false"));
    EXPECT_FALSE(programSMSLogIn(*b, QStringLiteral("SN-A2"), QString()));
    EXPECT_TRUE(programSMSLogIn(*a, QStringLiteral("SN-A2"), QString()));
}

TEST_F(ChainServerSecrets, AChainNamingAnotherChainsSerialFirstGainsNothingByIt)
{
    const QString refused = QStringLiteral("只有以本机序列号登录了连锁服务端的店铺才能设置在线保护密码");
    // Chain B's log-in names chain A's serial before chain A's shop ever did.
    ASSERT_TRUE(loginAsProgram(*b, QStringLiteral("chainB"), QStringLiteral("pb"), QStringLiteral("SN-A2")).contains(kLogInSucceeded));
    EXPECT_TRUE(protect(*b, "UpdateOnlineProtectPassword", QStringLiteral("SN-A2"), QString(), QStringLiteral("theirs")).contains(refused));
    EXPECT_FALSE(programSMSLogIn(*b, QStringLiteral("SN-A2"), QString()));
    // A serial the operator gave to nobody is nobody's, whoever names it.
    ASSERT_TRUE(loginAsProgram(*b, QStringLiteral("chainB"), QStringLiteral("pb"), QStringLiteral("SN-FREE")).contains(kLogInSucceeded));
    EXPECT_TRUE(protect(*b, "UpdateOnlineProtectPassword", QStringLiteral("SN-FREE"), QString(), QStringLiteral("theirs")).contains(refused));
    EXPECT_FALSE(programSMSLogIn(*b, QStringLiteral("SN-FREE"), QString()));

    ASSERT_TRUE(loginAsProgram(*a, QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("SN-A2")).contains(kLogInSucceeded));
    EXPECT_TRUE(protect(*a, "UpdateOnlineProtectPassword", QStringLiteral("SN-A2"), QString(), QStringLiteral("mine"))
                    .contains(QStringLiteral("Succeed=\"1\"")));
    // Chain B naming it again changes nothing for chain A.
    ASSERT_TRUE(loginAsProgram(*b, QStringLiteral("chainB"), QStringLiteral("pb"), QStringLiteral("SN-A2")).contains(kLogInSucceeded));
    EXPECT_TRUE(protect(*a, "CheckOnlineProtectPassword", QStringLiteral("SN-A2"), QStringLiteral("mine")).contains(QStringLiteral("Succeed=\"1\"")));
    EXPECT_TRUE(programSMSLogIn(*a, QStringLiteral("SN-A2"), QStringLiteral("mine")));
    EXPECT_EQ(withStore([](ServerStore &s) { return ShopSession::chainOfSerial(s, QStringLiteral("SN-A2")); }), QStringLiteral("chainA"));
}

TEST_F(ChainServerSecrets, EveryUnusedTokenOfAnAddressServesItsCheckOnce)
{
    // Two programs behind one address each ask for a token, then check.
    AddressCaller first = stranger(5), second = stranger(5);
    const QString token1 = first.call(kClientAccessAt, QStringLiteral("GetOperateToken"), {});
    const QString token2 = second.call(kClientAccessAt, QStringLiteral("GetOperateToken"), {});
    ASSERT_NE(token1, token2);
    const auto check = [&](AddressCaller &c, const QString &token) {
        return c.call(kClientAccessAt, QStringLiteral("CheckOnlineProtectPassword"),
                      protectArgs("CheckOnlineProtectPassword", QStringLiteral("SN-A"), kSecretOfSNA, token));
    };
    EXPECT_TRUE(check(first, token1).contains(QStringLiteral("Succeed=\"1\"")));
    EXPECT_TRUE(check(second, token2).contains(QStringLiteral("Succeed=\"1\"")));
    // Each served once; a token of another address serves nobody here.
    EXPECT_TRUE(check(first, token1).contains(QStringLiteral("在线保护密码不正确")));
    AddressCaller elsewhere = stranger(6);
    const QString token3 = elsewhere.call(kClientAccessAt, QStringLiteral("GetOperateToken"), {});
    EXPECT_TRUE(check(first, token3).contains(QStringLiteral("在线保护密码不正确")));
    EXPECT_TRUE(check(elsewhere, token3).contains(QStringLiteral("Succeed=\"1\"")));
}

TEST_F(ChainServerSecrets, WhatAStrangerAsksForIsNotKeptBeyondABound)
{
    const auto rows = [&] {
        return withStore([](ServerStore &s) {
            return s.withDatabase([](const QSqlDatabase &db) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM ServerValues)"
                                      " + (SELECT COUNT(*) FROM sqlite_master WHERE name='SvrTokens')"));
                int n = q.next() ? q.value(0).toInt() : -1;
                if (q.exec(QStringLiteral("SELECT COUNT(*) FROM SvrTokens")) && q.next())
                    n += q.value(0).toInt();
                return n;
            });
        });
    };
    const int before = rows();
    const int asked = 4 * OneTimeTokens::MaxPerCaller;
    for (int i = 0; i < asked; ++i) {
        // A new caller each time: no cookie is ever sent back.
        AddressCaller c = stranger(7);
        ASSERT_FALSE(c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("GetTOKEN"), {}).startsWith(QStringLiteral("http")));
        ASSERT_FALSE(c.call(kSMSAt, QStringLiteral("GetOperateToken"), {}).startsWith(QStringLiteral("http")));
        ASSERT_FALSE(c.call(kClientAccessAt, QStringLiteral("GetOperateToken"), {}).startsWith(QStringLiteral("http")));
        // A log-in at a name made up for it: past a bound of names the
        // address is refused any other.
        const QString token = c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("GetTOKEN"), {});
        const QString reply = c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("Login3"),
                                     {SoapArg::text(QStringLiteral("user"), QStringLiteral("made-up-%1").arg(i)),
                                      SoapArg::text(QStringLiteral("password"), Tdm_RemoteSvr::PasswordDigest(QStringLiteral("x"), token)),
                                      SoapArg::text(QStringLiteral("sLoginCookie"), QString()),
                                      SoapArg::text(QStringLiteral("sContext"), QString())});
        EXPECT_TRUE(reply.contains(i < GuessLimiter::NamesPerAddress ? QStringLiteral("Err_Invalid_Password")
                                                                     : QStringLiteral("本机登录失败的账户过多")))
            << i << reply.toStdString();
    }
    // The tables and at most a few tokens of each kind and counts of made-up
    // names from that address.
    const int guessRows = withStore([](ServerStore &s) {
        return s.withDatabase([](const QSqlDatabase &db) {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("SELECT COUNT(*) FROM SvrGuessCounts")) && q.next() ? q.value(0).toInt() : -1;
        });
    });
    EXPECT_LE(guessRows, 2 * GuessLimiter::NamesPerAddress);
    EXPECT_LE(rows() - before, 1 + 3 * OneTimeTokens::MaxPerCaller);
    // The SMS ids were the server's own: the one a caller offers is not taken.
    AddressCaller offering = stranger(8);
    offering.cookies["QuellixSMSSession"] = "mine-123";
    offering.call(kSMSAt, QStringLiteral("GetOperateToken"), {});
    EXPECT_NE(offering.cookies.value("QuellixSMSSession"), QByteArray("mine-123"));
}

TEST_F(ChainServerSecrets, ALogInAndTheBackupAddressAnswerAStrangerAlikeForAnyName)
{
    const auto logIn = [&](const QString &user) {
        AddressCaller c = stranger(9);
        const QString token = c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("GetTOKEN"), {});
        return c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("Login3"),
                      {SoapArg::text(QStringLiteral("user"), user),
                       SoapArg::text(QStringLiteral("password"), Tdm_RemoteSvr::PasswordDigest(QStringLiteral("guess"), token)),
                       SoapArg::text(QStringLiteral("sLoginCookie"), QString()), SoapArg::text(QStringLiteral("sContext"), QString())});
    };
    const auto backup = [&](const QString &user) {
        AddressCaller c = stranger(9);
        return c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("GetUrlOfBackUpService2"),
                      {SoapArg::text(QStringLiteral("strParam"), user)});
    };
    const auto shopAddress = [&](const QString &user) {
        AddressCaller c = stranger(9);
        return c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("Svr_GetShopServiceBaseURL2"),
                      {SoapArg::text(QStringLiteral("sUserName"), user)});
    };
    const struct
    {
        const char *what;
        std::function<QString(const QString &)> ask;
    } cases[] = {{"log-in", logIn}, {"backup address", backup}, {"shop address", shopAddress}};
    // Chain B's account has no backup server, as a name that is no account has none.
    for (const auto &k : cases)
        EXPECT_EQ(k.ask(QStringLiteral("chainB")), k.ask(QStringLiteral("no-such-account"))) << k.what;
    EXPECT_EQ(Tvx_StrTools::GetParamValue(backup(QStringLiteral("chainA")), QStringLiteral("URL_1")), QStringLiteral("http://backup-a:8731"));
}

TEST_F(ChainServerSecrets, ANewWorkstationHeldByStrangersFailuresIsToldWhyAndForHowLongWhileTheKnownOneLogsIn)
{
    const QString first = loginAsProgram(*a, QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("SN-A"));
    ASSERT_TRUE(first.contains(kLogInSucceeded));
    const auto logInFrom = [&](int address, const QString &password, const QString &cookie) {
        AddressCaller c = stranger(address);
        const QString token = c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("GetTOKEN"), {});
        return c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("Login3"),
                      {SoapArg::text(QStringLiteral("user"), QStringLiteral("chainA")),
                       SoapArg::text(QStringLiteral("password"), Tdm_RemoteSvr::PasswordDigest(password, token)),
                       SoapArg::text(QStringLiteral("sLoginCookie"), cookie), SoapArg::text(QStringLiteral("sContext"), QString())});
    };
    // Strangers at three addresses fail until every unknown caller must wait.
    for (int i = 0; i < GuessLimiter::FreeTries; ++i)
        EXPECT_TRUE(logInFrom(10 + i % 3, QStringLiteral("guess"), QString()).contains(QStringLiteral("Err_Invalid_Password")));
    // The wait is made long enough that it cannot end while the test runs.
    withStore([](ServerStore &s) { return moveGuessFailures(s, 100); });
    const QString held = logInFrom(20, QStringLiteral("pa"), QString());
    EXPECT_TRUE(held.contains(QStringLiteral("该账户近来从其他地址登录失败次数过多，本机尚未在此登录过，请"))) << held.toStdString();
    const int seconds = held.section(QStringLiteral("请"), -1).section(QStringLiteral("秒"), 0, 0).toInt();
    EXPECT_GT(seconds, 90) << held.toStdString();
    EXPECT_LE(seconds, 102) << held.toStdString();
    // The workstation that logged in before, from any address, is not held.
    EXPECT_TRUE(logInFrom(21, QStringLiteral("pa"), loginCookieOf(first)).contains(kLogInSucceeded));
}

TEST_F(ChainServerSecrets, OneChainsFloodOfCardChecksNeitherRefusesAnotherChainsNorTakesTheMemory)
{
    ASSERT_TRUE(loginAsProgram(*a, QStringLiteral("chainA"), QStringLiteral("pa"), QString()).contains(kLogInSucceeded));
    ASSERT_TRUE(loginAsProgram(*b, QStringLiteral("chainB"), QStringLiteral("pb"), QString()).contains(kLogInSucceeded));
    const QString cardA = a->addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                      {QStringLiteral("CardNO"), QStringLiteral("A-0001")},
                                      {QStringLiteral("Password"), QStringLiteral("1234")}},
                                     QStringLiteral("100"));
    const QString cardB = b->addCard({{QStringLiteral("ShopID"), QStringLiteral("34")},
                                      {QStringLiteral("CardNO"), QStringLiteral("B-0001")},
                                      {QStringLiteral("Password"), QStringLiteral("5678")}},
                                     QStringLiteral("100"));
    ASSERT_GT(cardA.toInt(), 0) << cardA.toStdString();
    ASSERT_GT(cardB.toInt(), 0) << cardB.toStdString();
    const qint64 memoryBefore = peakMemoryKb(data);
    ASSERT_GT(memoryBefore, 0);

    // Chain B: 24 threads checking its own card's right password and setting
    // new ones, as fast as the server answers, until chain A is done.
    std::atomic<bool> done{false};
    std::atomic<int> answered{0}, busy{0}, odd{0};
    std::vector<std::jthread> flood;
    for (int t = 0; t < 24; ++t)
        flood.emplace_back([&, t] {
            while (!done) {
                const QString reply = t % 2 ? checkCardPassword(*b, cardB, QStringLiteral("5678")) : answerOf([&] {
                    return b->call(QStringLiteral("WSMemberCard"), QStringLiteral("UpdatePWMemberCard"),
                                   {SoapArg::integer(QStringLiteral("id"), cardB.toInt()),
                                    SoapArg::text(QStringLiteral("password"), QStringLiteral("5678"))});
                });
                if (reply == QStringLiteral("true"))
                    ++answered;
                else if (reply == QStringLiteral("fault: 服务端忙，请稍后再试"))
                    ++busy;
                else if (++odd == 1)
                    ADD_FAILURE() << reply.toStdString();
            }
            SoapTransport::releaseForCurrentThread();
        });
    // Chain A's checks go through whenever they come: chain B's share is full.
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy > 0; }, 60000));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(checkCardPassword(*a, cardA, QStringLiteral("1234")), QStringLiteral("true")) << i;
        EXPECT_TRUE(answerOf([&] {
                        return a->call(QStringLiteral("WSMemberCard"), QStringLiteral("GetMemberCardXMLString"),
                                       {SoapArg::integer(QStringLiteral("id"), cardA.toInt())});
                    }).contains(QStringLiteral("A-0001")));
    }
    done = true;
    flood.clear();
    EXPECT_GT(answered, 0);
    EXPECT_EQ(odd, 0);
    // Chain B's own share of hashing is all the flood took.
    expectHashingTookAtMost(data, memoryBefore, SlowHashShare::MaxPerChain);
}

namespace {

QString logInFrom(AddressCaller c, const QString &user, const QString &password, const QString &cookie = QString())
{
    const QString token = c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("GetTOKEN"), {});
    return c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("Login3"),
                  {SoapArg::text(QStringLiteral("user"), user),
                   SoapArg::text(QStringLiteral("password"), Tdm_RemoteSvr::PasswordDigest(password, token)),
                   SoapArg::text(QStringLiteral("sLoginCookie"), cookie), SoapArg::text(QStringLiteral("sContext"), QString())});
}

// The seconds a held log-in is told to wait (0 when it is not held).
int toldSeconds(const QString &reply)
{
    if (!reply.contains(QStringLiteral("秒后再试")))
        return 0;
    return reply.section(QStringLiteral("请"), -1).section(QStringLiteral("秒"), 0, 0).toInt();
}

} // namespace

TEST_F(ChainServerSecrets, ASerialSpelledAnotherWayIsThatSerialsSecretCountedThere)
{
    const auto counted = [&] {
        return withStore([](ServerStore &s) { return GuessLimiter::failures(s, GuessLimiter::Kind::ProtectPassword, QStringLiteral("SN-A")); });
    };
    AddressCaller guesser = stranger(2);
    // Spelled with spaces, a tab, another case or full width, it is SN-A:
    // its right password opens it there.
    EXPECT_TRUE(strangerCloudList(guesser, QStringLiteral("ＳＮ－ａ "), kSecretOfSNA).contains(QStringLiteral("Succeed=\"1\"")));
    // Eight wrong guesses at SN-A, then the empty password under each
    // spelling: none lists the backups, none clears the count.
    for (int i = 0; i < GuessLimiter::FreeTries - 1; ++i)
        EXPECT_FALSE(strangerCloudList(guesser, QStringLiteral("SN-A"), QStringLiteral("10%1").arg(i)).contains(QStringLiteral("Succeed=\"1\"")));
    ASSERT_EQ(counted(), GuessLimiter::FreeTries - 1);
    for (const QString &spelling : {QStringLiteral(" SN-A"), QStringLiteral("SN-A "), QStringLiteral("\tSN-A"), QStringLiteral("sn-a"),
                                    QStringLiteral("ＳＮ－Ａ"), QStringLiteral("0SN-A")}) {
        for (const ProtectDoor &door : {ProtectDoor(strangerCloudList), ProtectDoor(strangerProtectCheck)}) {
            const QString reply = door(guesser, spelling, QString());
            EXPECT_FALSE(reply.contains(QStringLiteral("Succeed=\"1\""))) << spelling.toStdString() << ": " << reply.toStdString();
            EXPECT_GE(counted(), GuessLimiter::FreeTries - 1) << spelling.toStdString();
        }
    }
}

TEST_F(ChainServerSecrets, TextingTheProtectionPasswordIsBoundedAndAnsweredAlikeForEverySerial)
{
    withStore([](ServerStore &s) {
        s.setValue(ClientAccessStore::protectKey(QStringLiteral("SN-A"), "Phone"), QStringLiteral("13800000000"));
        s.setValue(ClientAccessStore::protectKey(QStringLiteral("SN-A"), "Email"), QStringLiteral("a@b.c"));
        return 0;
    });
    AddressCaller stranger2 = stranger(2);
    const auto ask = [&](const char *operation, const QString &serial) {
        return stranger2.call(kClientAccessAt, QLatin1String(operation), {SoapArg::text(QStringLiteral("sSerialNumber"), serial)});
    };
    for (const char *operation : {"SendProtectPwdToMobilePhone", "SendProtectPwdToEmail"}) {
        const QString bound = ask(operation, QStringLiteral("SN-A"));
        // A serial without a phone and one nobody has are answered the same.
        EXPECT_EQ(ask(operation, QStringLiteral("SN-A2")), bound) << operation;
        EXPECT_EQ(ask(operation, QStringLiteral("SN-NOBODY")), bound) << operation;
        // Asked on and on, the bound one is sent one text in the minute.
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(ask(operation, i % 2 ? QStringLiteral(" SN-A") : QStringLiteral("SN-A")), bound) << operation;
    }
    EXPECT_EQ(withStore([](ServerStore &s) { return s.value(ClientAccessStore::protectKey(QStringLiteral("SN-A"), "SentToPhone")); }),
              QStringLiteral("1"));
    EXPECT_EQ(withStore([](ServerStore &s) { return s.value(ClientAccessStore::protectKey(QStringLiteral("SN-A"), "SentToEmail")); }),
              QStringLiteral("1"));
}

// Counts are kept alike for an account and a name that is none, so the
// answer after ten failures at a name and one at each of eight invented
// names does not say which it was.
TEST_F(ChainServerSecrets, AnAccountAndANameThatIsNoneAnswerAlikeAfterFailuresAtInventedNames)
{
    const auto withoutNumbers = [](QString reply) { return reply.remove(QRegularExpression(QStringLiteral("[0-9]+"))); };
    QStringList answers;
    int address = 40;
    for (const QString &user : {QStringLiteral("chainB"), QStringLiteral("no-such-account")}) {
        for (int i = 0; i < GuessLimiter::LockAfter; ++i) {
            withStore([](ServerStore &s) { return moveGuessFailures(s, -1000); });
            logInFrom(stranger(address), user, QStringLiteral("guess"));
        }
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(logInFrom(stranger(address), QStringLiteral("invented-%1").arg(i), QStringLiteral("guess"))
                            .contains(QStringLiteral("Err_Invalid_Password")));
        answers << withoutNumbers(logInFrom(stranger(address), user, QStringLiteral("guess")));
        ++address;
    }
    EXPECT_TRUE(answers.first().contains(QStringLiteral("已被锁定"))) << answers.first().toStdString();
    EXPECT_EQ(answers.last(), answers.first());
}

// Asking to text the protection password does the same writes for every
// serial, whether a phone is bound to it or not (only the one with a phone
// is sent a text): the time an answer takes tells nothing.
TEST_F(ChainServerSecrets, TextingTheProtectionPasswordWritesAlikeForEverySerial)
{
    withStore([](ServerStore &s) {
        s.setValue(ClientAccessStore::protectKey(QStringLiteral("SN-A"), "Phone"), QStringLiteral("13800000000"));
        return 0;
    });
    AddressCaller asker = stranger(45);
    const auto writes = [&](const QString &serial) {
        const auto count = [&] {
            return withStore([](ServerStore &s) {
                return s.withDatabase([](const QSqlDatabase &db) {
                    QSqlQuery q(db);
                    q.exec(QStringLiteral("SELECT (SELECT count(*) FROM ServerValues) + (SELECT ifnull(sum(intFailures), 0)"
                                          " FROM SvrGuessCounts)"));
                    return q.next() ? q.value(0).toInt() : -1;
                });
            });
        };
        const int before = count();
        asker.call(kClientAccessAt, QStringLiteral("SendProtectPwdToMobilePhone"), {SoapArg::text(QStringLiteral("sSerialNumber"), serial)});
        return count() - before;
    };
    // The first ask makes the tables.
    writes(QStringLiteral("SN-FIRST"));
    const int bound = writes(QStringLiteral("SN-A"));
    EXPECT_EQ(bound, 3);
    // The bound one also counts the text it was sent.
    EXPECT_EQ(writes(QStringLiteral("SN-A2")), bound - 1);
    EXPECT_EQ(writes(QStringLiteral("SN-NOBODY")), bound - 1);
}

TEST_F(ChainServerSecrets, AnAccountAndANameThatIsNoneAreHeldAlikeAfterFailuresFromAnotherAddress)
{
    // Nine failures at each name from one address, their wait made long.
    for (const QString &user : {QStringLiteral("chainB"), QStringLiteral("no-such-account")})
        for (int i = 0; i < GuessLimiter::FreeTries; ++i)
            EXPECT_TRUE(logInFrom(stranger(30), user, QStringLiteral("guess")).contains(QStringLiteral("Err_Invalid_Password")));
    withStore([](ServerStore &s) { return moveGuessFailures(s, 100); });
    // From another address both are held with the same words.
    const auto withoutNumbers = [](QString reply) { return reply.remove(QRegularExpression(QStringLiteral("[0-9]+"))); };
    const QString account = logInFrom(stranger(31), QStringLiteral("chainB"), QStringLiteral("guess"));
    const QString none = logInFrom(stranger(31), QStringLiteral("no-such-account"), QStringLiteral("guess"));
    EXPECT_TRUE(account.contains(QStringLiteral("该账户近来从其他地址登录失败次数过多"))) << account.toStdString();
    EXPECT_EQ(withoutNumbers(none), withoutNumbers(account));
}

TEST_F(ChainServerSecrets, ANewWorkstationThatWaitsAsToldGetsInWithinTwoMinutesWhileStrangersFailFromManyAddresses)
{
    // Strangers fail at the account from eight addresses as fast as the
    // server answers, until the new workstation is in.
    std::atomic<bool> done{false};
    std::atomic<int> failed{0};
    std::vector<std::jthread> strangers;
    for (int t = 0; t < 4; ++t)
        strangers.emplace_back([&, t] {
            for (int i = 0; !done; ++i)
                if (logInFrom(stranger(40 + (t * 2 + i % 2)), QStringLiteral("chainA"), QStringLiteral("guess%1").arg(i))
                        .contains(QStringLiteral("Err_Invalid_Password")))
                    ++failed;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed >= GuessLimiter::FreeTries; }, 60000));
    // The new workstation, at an address of its own, tries with the right
    // password and waits exactly as long as it is told each time.
    QElapsedTimer clock;
    clock.start();
    QString reply;
    int tries = 0;
    QStringList told;
    while (clock.elapsed() < 120000) {
        reply = logInFrom(stranger(60), QStringLiteral("chainA"), QStringLiteral("pa"));
        ++tries;
        const int wait = toldSeconds(reply);
        if (wait == 0)
            break;
        told << QString::number(wait);
        QElapsedTimer waited;
        waited.start();
        // Waiting as told is what is under test: it comes back after exactly that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return waited.elapsed() >= wait * 1000LL; }, wait * 1000 + 1000));
    }
    done = true;
    strangers.clear();
    EXPECT_TRUE(reply.contains(kLogInSucceeded)) << reply.toStdString() << " after " << tries << " tries, told " << told.join(QLatin1Char(',')).toStdString();
    EXPECT_LE(clock.elapsed(), 120000);
    // Told once, it was let in when it came back.
    EXPECT_LE(tries, 2) << told.join(QLatin1Char(',')).toStdString();
}

TEST_F(ChainServerSecrets, AStrangersIdleConnectionsKeepNobodyElsesCallsWaiting)
{
    // 1,200 connections from one stranger's address, more than the server
    // has descriptors for; this process needs room for them itself, and
    // the server the limit it commonly has.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 1400)
        GTEST_SKIP() << "the process may not open 1,400 files";
    const rlimit before = limit;
    // The server runs with the common limit of 1,024 files.
    ASSERT_TRUE(server->stop());
    limit.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), data);
    const bool started = server->start();
    limit.rlim_cur = std::max<rlim_t>(before.rlim_cur, 1400);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_TRUE(started) << server->failure().toStdString();
    const qint64 filesBefore = openFiles(data);
    ASSERT_GT(filesBefore, 0);
    std::vector<int> idle;
    struct CloseAll
    {
        std::vector<int> &fds;
        rlimit restore;
        ~CloseAll()
        {
            for (const int fd : fds)
                ::close(fd);
            ::setrlimit(RLIMIT_NOFILE, &restore);
        }
    } closeAll{idle, before};
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(server->port()));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    const auto established = [](int fd) {
        int error = 0;
        socklen_t size = sizeof error;
        pollfd p{fd, POLLOUT, 0};
        return ::poll(&p, 1, 0) == 1 && !(p.revents & POLLERR) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0
            && error == 0;
    };
    // Others' calls, each on a connection of its own, are taken at once: a
    // connection the server's queue of new ones had no room for is tried
    // again by the system only after a second, which the connection's own
    // count of segments sent again shows exactly. The server then answers
    // within two seconds, room for a loaded machine's own slowness.
    const auto othersCall = [&](const char *when) {
        for (int i = 0; i < 5; ++i) {
            AddressCaller other = stranger(3);
            QElapsedTimer answered;
            answered.start();
            const QString reply = other.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("GetUrlOfBackUpService2"),
                                             {SoapArg::text(QStringLiteral("strParam"), QStringLiteral("chainA"))});
            EXPECT_EQ(other.retransmits, 0u) << when << ", call " << i << " was tried again by the system";
            EXPECT_LT(answered.elapsed(), 2000) << when << ", call " << i;
            EXPECT_EQ(Tvx_StrTools::GetParamValue(reply, QStringLiteral("URL_1")), QStringLiteral("http://backup-a:8731"))
                << when << ": " << reply.toStdString();
        }
    };
    // The stranger opens them as fast as it can and, once it has 1,200,
    // goes on replacing its oldest with a new one while others call.
    idle.assign(1200, -1);
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    {
        std::jthread storm([&] {
            for (size_t k = 0; !stop || k < idle.size(); ++k) {
                int &fd = idle[k % idle.size()];
                if (fd >= 0)
                    ::close(fd);
                fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0)
                    continue;
                ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
                ++opened;
            }
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened >= 1200; }, 10000));
        othersCall("while the stranger's connections come in");
        stop = true;
    }
    // What the rest needs is that the stranger holds far more connections
    // than the server may keep for one address (and than the check on its
    // files below leaves room for); how many of the 1,200 a loaded machine
    // has set up by now varies, so it waits for them a little, well within
    // the server's idle time, and asks for many times that bound.
    const auto establishedCount = [&] { return std::count_if(idle.cbegin(), idle.cend(), established); };
    // Six times the 64 waiting connections one address may keep.
    constexpr qsizetype kHeld = 400;
    EXPECT_TRUE(QTest::qWaitFor([&] { return establishedCount() >= kHeld; }, 2000))
        << establishedCount() << " of " << idle.size() << " connections set up";
    // The server holds few of them, well before its idle time (5 s) would end
    // them: a new connection is not counted against its address for its first
    // 300 ms, and a slow machine (or one under the sanitizers) takes a while
    // to accept a thousand and let them go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return openFiles(data) < filesBefore + 100; }, 2500))
        << openFiles(data) << " files open, " << filesBefore << " before";
    // Others' calls come while the stranger's connections are fresh.
    othersCall("while the stranger holds its connections");
}

TEST_F(ChainServerSecrets, AShopsKeyIsTheServersOwnShownOnceCountedAndActsForThatShopOnly)
{
    // The operator has the server make shop 12's key: shown once, 128 bits.
    const auto made = runServerOnce(data, {QStringLiteral("--make-shop-key"), QStringLiteral("12")});
    ASSERT_EQ(made.first, 0) << made.second.toStdString();
    const QString key = QRegularExpression(QStringLiteral("[0-9a-f]{32}")).match(made.second).captured(0);
    ASSERT_EQ(key.size(), 32) << made.second.toStdString();
    EXPECT_FALSE(withStore([&](ServerStore &s) {
        return s.withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT 1 FROM ServerValues WHERE vhrValue LIKE ?"));
            q.addBindValue(QLatin1Char('%') + key + QLatin1Char('%'));
            return q.exec() && q.next();
        });
    })) << "the key itself is kept";
    // A number no account has gets no key.
    EXPECT_EQ(runServerOnce(data, {QStringLiteral("--make-shop-key"), QStringLiteral("999")}).first, 1);

    const QByteArray sale = R"(<shop ID="12"><Sale_Bill DataID="5" DataType="1" RecID="31"><r intID="5"/></Sale_Bill></shop>)";
    const QByteArray otherChains = R"(<shop ID="34"><Sale_Bill DataID="5" DataType="1" RecID="31"><r intID="5"/></Sale_Bill></shop>)";
    // A stranger's wrong keys are counted: past the free tries it waits,
    // the right key too.
    AddressCaller guesser = stranger(5);
    for (int i = 0; i < GuessLimiter::FreeTries; ++i)
        EXPECT_EQ(guesser.post(QStringLiteral("/UpLoad.ashx?Key=%1").arg(1000 + i), sale), QStringLiteral("403 Forbidden"));
    EXPECT_EQ(guesser.post(QStringLiteral("/UpLoad.ashx?Key=") + key, sale), QStringLiteral("403 Forbidden"));
    // The shop itself is not held by them.
    AddressCaller shop = stranger(6);
    EXPECT_EQ(shop.post(QStringLiteral("/UpLoad.ashx?Key=") + key, sale), QStringLiteral("200 31"));
    // The key acts for no shop of another chain: neither its sale data nor its pictures.
    EXPECT_EQ(shop.post(QStringLiteral("/UpLoad.ashx?Key=") + key, otherChains), QStringLiteral("403 Forbidden"));
    EXPECT_EQ(shop.post(QStringLiteral("/Command.ashx?ShopID=34&Key=%1&Command=UploadFile&Image=0123456789ABCDEF.jpg").arg(key), "jpeg"),
              QStringLiteral("403 Forbidden"));
    EXPECT_TRUE(shop.post(QStringLiteral("/Command.ashx?ShopID=12&Key=%1&Command=UploadFile&Image=0123456789ABCDEF.jpg").arg(key), "jpeg")
                    .startsWith(QStringLiteral("200 ")));
    // A key made again replaces it.
    ASSERT_EQ(runServerOnce(data, {QStringLiteral("--make-shop-key"), QStringLiteral("12")}).first, 0);
    EXPECT_EQ(shop.post(QStringLiteral("/UpLoad.ashx?Key=") + key, sale), QStringLiteral("403 Forbidden"));
}

TEST_F(ChainServerSecrets, AChainThatDoesNotFloodIsNeitherRefusedWhileTwoOrThreeOthersFloodTheirCardChecks)
{
    withStore([](ServerStore &s) {
        ShopSession::addAccount(s, QStringLiteral("chainC"), QStringLiteral("pc"));
        ShopSession::addAccount(s, QStringLiteral("chainD"), QStringLiteral("pd"));
        return ChainScope::assignShop(s, 56, QStringLiteral("chainC")) && ChainScope::assignShop(s, 78, QStringLiteral("chainD"));
    });
    Caller c{server->baseUrl()}, d{server->baseUrl()};
    struct Chain
    {
        Caller *caller;
        const char *user, *password, *shop;
        QString card;
    };
    std::vector<Chain> chains{{a.get(), "chainA", "pa", "12", {}}, {b.get(), "chainB", "pb", "34", {}}, {&c, "chainC", "pc", "56", {}},
                              {&d, "chainD", "pd", "78", {}}};
    for (Chain &k : chains) {
        ASSERT_TRUE(loginAsProgram(*k.caller, QLatin1String(k.user), QLatin1String(k.password), QString()).contains(kLogInSucceeded));
        k.card = k.caller->addCard({{QStringLiteral("ShopID"), QLatin1String(k.shop)},
                                    {QStringLiteral("CardNO"), QLatin1String(k.user) + QStringLiteral("-1")},
                                    {QStringLiteral("Password"), QStringLiteral("1234")}},
                                   QStringLiteral("100"));
        ASSERT_GT(k.card.toInt(), 0) << k.user << ": " << k.card.toStdString();
    }
    const auto check = [](const Chain &k) { return checkCardPassword(*k.caller, k.card, QStringLiteral("1234")); };
    // The quiet chain's till waits as long as a loaded machine's hashes may
    // take: what is under test is that the server serves it in its turn
    // rather than answering it busy, not how fast the machine hashes. A
    // server that starves it still fails: past its place's wait it answers
    // busy, and one that never answers runs out of this bound too.
    a->timeouts = SoapTimeouts{30000, 30000, 60000};
    const qint64 memoryBefore = peakMemoryKb(data);
    for (const int flooding : {2, 3}) {
        // The flooding chains check their own cards from 16 threads each, as
        // fast as the server answers, until the quiet chain is done.
        std::atomic<bool> done{false};
        std::atomic<int> busy{0};
        std::vector<std::jthread> flood;
        for (int f = 1; f <= flooding; ++f)
            for (int t = 0; t < 16; ++t)
                flood.emplace_back([&, f] {
                    while (!done)
                        if (check(chains[size_t(f)]) == QStringLiteral("fault: 服务端忙，请稍后再试"))
                            ++busy;
                    SoapTransport::releaseForCurrentThread();
                });
        ASSERT_TRUE(QTest::qWaitFor([&] { return busy > 0; }, 60000)) << flooding;
        // Chain A's checks and a card it issues go through whenever they come.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(check(chains[0]), QStringLiteral("true")) << flooding << " flooding, check " << i;
        const QString issued = answerOf([&] {
            return a->addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                               {QStringLiteral("CardNO"), QStringLiteral("A-F%1").arg(flooding)},
                               {QStringLiteral("Password"), QStringLiteral("1")}},
                              QStringLiteral("10"));
        });
        EXPECT_GT(issued.toInt(), 0) << flooding << " flooding: " << issued.toStdString();
        done = true;
        flood.clear();
    }
    // Hashing took at most its four places however many flooded.
    expectHashingTookAtMost(data, memoryBefore, SlowHashShare::MaxAtOnce);
}

TEST_F(ChainServerSecrets, AQuietChainsCheckIsServedAtOnceWhileTwelveChainsFloodTheirCardChecks)
{
    // Twelve chains flood, three times what the workers could hold if each
    // kept as many requests waiting for a hash as it may.
    constexpr int kFlooding = 12;
    struct Chain
    {
        std::unique_ptr<Caller> caller;
        QString user, card;
        std::atomic<int> busy{0};
    };
    std::vector<std::unique_ptr<Chain>> floods;
    withStore([&](ServerStore &s) {
        for (int f = 0; f < kFlooding; ++f) {
            ShopSession::addAccount(s, QStringLiteral("flood%1").arg(f), QStringLiteral("pf"));
            EXPECT_TRUE(ChainScope::assignShop(s, 100 + f, QStringLiteral("flood%1").arg(f)));
        }
        return 0;
    });
    const auto addCard = [](Caller &c, const QString &shop, const QString &number) {
        return c.addCard({{QStringLiteral("ShopID"), shop}, {QStringLiteral("CardNO"), number}, {QStringLiteral("Password"), QStringLiteral("1234")}},
                         QStringLiteral("100"));
    };
    for (int f = 0; f < kFlooding; ++f) {
        auto k = std::make_unique<Chain>();
        k->caller = std::make_unique<Caller>(Caller{server->baseUrl()});
        k->user = QStringLiteral("flood%1").arg(f);
        ASSERT_TRUE(loginAsProgram(*k->caller, k->user, QStringLiteral("pf"), QString()).contains(kLogInSucceeded)) << f;
        k->card = addCard(*k->caller, QString::number(100 + f), k->user + QStringLiteral("-1"));
        ASSERT_GT(k->card.toInt(), 0) << f << ": " << k->card.toStdString();
        floods.push_back(std::move(k));
    }
    ASSERT_TRUE(loginAsProgram(*a, QStringLiteral("chainA"), QStringLiteral("pa"), QString()).contains(kLogInSucceeded));
    const QString cardA = addCard(*a, QStringLiteral("12"), QStringLiteral("A-Q1"));
    ASSERT_GT(cardA.toInt(), 0) << cardA.toStdString();
    const auto check = [](const Caller &c, const QString &card) { return checkCardPassword(c, card, QStringLiteral("1234")); };
    // What is under test is whose turn the server gives, not how fast a
    // loaded machine hashes: the quiet till waits as long as it takes.
    a->timeouts = SoapTimeouts{30000, 30000, 60000};
    const qint64 memoryBefore = peakMemoryKb(data);
    // Each flooding chain checks its own card from eight threads, as fast as
    // the server answers; the flood's checks the server has served are counted.
    // Eight, more than a chain's places and waiting room together, so every
    // chain asks for more than it is given however fast this machine hashes:
    // with four a chain that never had more than four under way was never
    // told busy where hashing outran the rest of a check.
    std::atomic<bool> done{false};
    std::atomic<int> served{0};
    std::vector<std::jthread> threads;
    for (auto &k : floods)
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, chain = k.get()] {
                while (!done) {
                    const QString reply = check(*chain->caller, chain->card);
                    if (reply == QStringLiteral("true"))
                        ++served;
                    else if (reply == QStringLiteral("fault: 服务端忙，请稍后再试"))
                        ++chain->busy;
                }
                SoapTransport::releaseForCurrentThread();
            });
    // Every flooding chain has asked for more than it was given.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::all_of(floods.cbegin(), floods.cend(), [](const auto &k) { return k->busy > 0; }); },
                                120000));
    // The quiet chain's checks are served at once: while one is under way
    // the flood is served at most the hashes already running and those that
    // start beside it, never the floods' waiting work before it. A flood's
    // answer is counted when its thread reads it, so the answers of hashes
    // done just before the quiet check, still on their way back, may be
    // counted during it too.
    for (int i = 0; i < 6; ++i) {
        const int before = served;
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(check(*a, cardA).toStdString(), "true") << "check " << i;
        EXPECT_LE(served - before, 3 * SlowHashShare::MaxAtOnce) << "check " << i << " took " << took.elapsed() << " ms";
    }
    done = true;
    threads.clear();
    EXPECT_GT(served, 0);
    // Hashing took at most its four places however many chains flooded.
    expectHashingTookAtMost(data, memoryBefore, SlowHashShare::MaxAtOnce);
}

TEST_F(ChainServerSecrets, AnEmptyCardSecretIsAskedForAndNeverCountedWhileACardWithoutOneLoadsWithIt)
{
    ASSERT_TRUE(loginAsProgram(*a, QStringLiteral("chainA"), QStringLiteral("pa"), QString()).contains(kLogInSucceeded));
    const QString secured = a->addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                        {QStringLiteral("CardNO"), QStringLiteral("A-E1")},
                                        {QStringLiteral("Password"), QStringLiteral("1234")},
                                        {QStringLiteral("SafeKey"), QStringLiteral("888888")}},
                                       QStringLiteral("100"));
    const QString open = a->addCard({{QStringLiteral("ShopID"), QStringLiteral("12")}, {QStringLiteral("CardNO"), QStringLiteral("A-E2")}},
                                    QStringLiteral("100"));
    ASSERT_GT(secured.toInt(), 0) << secured.toStdString();
    ASSERT_GT(open.toInt(), 0) << open.toStdString();
    const auto password = [&](const QString &card, const QString &typed) {
        return a->call(QStringLiteral("WSMemberCard"), QStringLiteral("CheckMemberCardPW"),
                       {SoapArg::integer(QStringLiteral("id"), card.toInt()), SoapArg::text(QStringLiteral("password"), typed)});
    };
    const auto safeKey = [&](const QString &typed) {
        return a->call(QStringLiteral("WSMemberCard"), QStringLiteral("CheckMemberCardSafeKey"),
                       {SoapArg::text(QStringLiteral("cardno"), QStringLiteral("A-E1")), SoapArg::text(QStringLiteral("safekey"), typed)});
    };
    const auto counted = [&](GuessLimiter::Kind kind) {
        return withStore([&](ServerStore &s) { return GuessLimiter::failures(s, kind, secured); });
    };
    // The emptied box, sent on and on past the lock: a password not typed
    // yet, never a wrong one.
    for (int i = 0; i <= GuessLimiter::LockAfter; ++i) {
        EXPECT_EQ(password(secured, QString()), QStringLiteral("false")) << i;
        EXPECT_TRUE(safeKey(QString()).contains(QStringLiteral("Checked Value=\"0\""))) << i;
    }
    EXPECT_EQ(counted(GuessLimiter::Kind::CardPassword), 0);
    EXPECT_EQ(counted(GuessLimiter::Kind::CardSafeKey), 0);
    // Neither held nor locked by it: the right secrets open the card at once.
    EXPECT_EQ(password(secured, QStringLiteral("1234")), QStringLiteral("true"));
    EXPECT_TRUE(safeKey(QStringLiteral("888888")).contains(QStringLiteral("Checked Value=\"1\"")));
    // A card without a password loads with the empty one.
    EXPECT_EQ(password(open, QString()), QStringLiteral("true"));
    // A wrong one typed is still counted.
    EXPECT_EQ(password(secured, QStringLiteral("9999")), QStringLiteral("false"));
    EXPECT_EQ(counted(GuessLimiter::Kind::CardPassword), 1);
}

namespace {

// The open-files limit of the process serving the data folder ("soft hard").
QString filesLimitOf(const QString &data)
{
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(data.toLocal8Bit() + '\0'))
            continue;
        QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
        if (!limits.open(QIODevice::ReadOnly))
            return QString();
        for (const QString &line : QString::fromLatin1(limits.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("Max open files")))
                return line.mid(26).simplified().section(QLatin1Char(' '), 0, 1);
    }
    return QString();
}

} // namespace

// Idle connections from many addresses, each within its own share, together
// as many as the server's files: the server raised its soft limit to its
// hard one as it started, holds no more waiting connections than leave a
// reserve for the calls being worked, and others' calls are answered at once.
TEST_F(ChainServerSecrets, IdleConnectionsFromManyAddressesUseUpNeitherTheFilesNorOthersTime)
{
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max != RLIM_INFINITY && own.rlim_max < 1400)
        GTEST_SKIP() << "the process may not open 1,400 files";
    const rlimit before = own;
    own.rlim_cur = std::max<rlim_t>(own.rlim_cur, 1400);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    // The server started as a shell with the common limits starts it: 1,024
    // files at most, 512 unless it asks for more.
    ASSERT_TRUE(server->stop());
    const QString wrapper = dir.filePath(QStringLiteral("limited-server"));
    {
        QFile script(wrapper);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nulimit -Sn 512 && ulimit -Hn 1024 && exec \"" QUELLIX_SERVER "\" \"$@\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    server = std::make_unique<ServerProgram>(wrapper, data);
    ASSERT_TRUE(server->start()) << server->failure().toStdString();
    EXPECT_EQ(filesLimitOf(data).toStdString(), "1024 1024");

    std::vector<int> idle;
    struct CloseAll
    {
        std::vector<int> &fds;
        rlimit restore;
        ~CloseAll()
        {
            for (const int fd : fds)
                if (fd >= 0)
                    ::close(fd);
            ::setrlimit(RLIMIT_NOFILE, &restore);
        }
    } closeAll{idle, before};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(server->port()));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // 62 from each of 16 addresses: 992, under the 64 one address may keep.
    for (int address = 0; address < 16; ++address) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, QStringLiteral("127.0.1.%1").arg(10 + address).toLatin1().constData(), &from.sin_addr);
        for (int i = 0; i < 62; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ASSERT_GE(fd, 0);
            idle.push_back(fd);
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from), 0);
            ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
        }
    }
    // Others' calls, from an address of their own, are answered at once and
    // the server's files stay below its limit by its reserve.
    for (int i = 0; i < 5; ++i) {
        AddressCaller other = stranger(3);
        QElapsedTimer answered;
        answered.start();
        const QString reply = other.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("GetUrlOfBackUpService2"),
                                         {SoapArg::text(QStringLiteral("strParam"), QStringLiteral("chainA"))});
        EXPECT_LT(answered.elapsed(), 2000) << "call " << i;
        EXPECT_EQ(Tvx_StrTools::GetParamValue(reply, QStringLiteral("URL_1")), QStringLiteral("http://backup-a:8731"))
            << reply.toStdString();
        EXPECT_LE(openFiles(data), qint64(1024 - 256)) << "call " << i;
    }
}

// A stranger at a shop's own address (the shops behind one router) opens
// and holds far more connections than one address may keep: the shop's
// calls from that address may wait their turn but every one is answered.
TEST_F(ChainServerSecrets, AStrangerAtAShopsOwnAddressSlowsButNeverCutsTheShop)
{
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max != RLIM_INFINITY && own.rlim_max < 1400)
        GTEST_SKIP() << "the process may not open 1,400 files";
    const rlimit before = own;
    own.rlim_cur = std::max<rlim_t>(own.rlim_cur, 1400);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    std::vector<int> idle(1200, -1);
    struct CloseAll
    {
        std::vector<int> &fds;
        rlimit restore;
        ~CloseAll()
        {
            for (const int fd : fds)
                if (fd >= 0)
                    ::close(fd);
            ::setrlimit(RLIMIT_NOFILE, &restore);
        }
    } closeAll{idle, before};
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.5", &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(server->port()));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    int answered = 0;
    QStringList failures;
    {
        std::jthread storm([&] {
            for (size_t k = 0; !stop; ++k) {
                int &fd = idle[k % idle.size()];
                if (fd >= 0)
                    ::close(fd);
                fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0)
                    continue;
                ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
                ++opened;
            }
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened >= 1200; }, 10000));
        for (int i = 0; i < 37; ++i) {
            AddressCaller shop = stranger(5);
            const QString reply = shop.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("GetUrlOfBackUpService2"),
                                            {SoapArg::text(QStringLiteral("strParam"), QStringLiteral("chainA"))});
            if (Tvx_StrTools::GetParamValue(reply, QStringLiteral("URL_1")) == QStringLiteral("http://backup-a:8731"))
                ++answered;
            else
                failures << reply.left(120);
        }
        stop = true;
    }
    EXPECT_EQ(answered, 37) << failures.join(QLatin1Char('\n')).toStdString();
}
