/*
 * Exercises the remote module's log-in, direct calls, queued calls, local answers, uploads and
 * key-map figures against servers that run inside the test. A test builds a CallModule, queues
 * coming answers by SOAP method with script(), makes the call, and then checks both the value or
 * exception text and the requests the server received. A call made before any log-in is sent,
 * fails, logs in and is sent again, which is why several counts are 2; tests that want a single
 * request log in first. Results of callback calls arrive through the GUI thread's event queue, so
 * they are awaited with waitFor.
 */
#include "CallFixture.h"
#include "FakeLocalReduCall.h"
#include "RaisedText.h"
#include "core/sys/Secrets.h"
#include "remote/ServerCookieStore.h"
#include "remote/SoapFault.h"
#include "server/GuessLimiter.h"
#include "remote/TCardNoNotFoundException.h"
#include "remote/TRemoteSvrException.h"
#include "core/data/Tvx_XMLTools.h"
#include "tests/testmain/TestText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace quellix;
using test::CallModule;
using test::okReply;

namespace {

// The SOAP method that carries the generic calls, and the name under which the server scripts and
// counts them. kEcho is the operation named inside it, in the argument sCallName.
const QString kCall = QStringLiteral("CommonRemoteCall");
const QString kEcho = QStringLiteral("shop_echo");

using test::raisedText;

using test::waitFor;

// Every call handed to a worker has ended and what the workers posted to the
// GUI thread has been delivered: no callback can come after this.
bool deliverAllPosted(Tdm_RemoteSvr &svr)
{
    // The wait has to come first: a worker still running could post its result after
    // sendPostedEvents had already gone through the queue. When the 30 seconds run out the result
    // is false and the promise above does not hold, so callers assert on it.
    const bool idle = svr.WaitForCallWorkers(30000);
    QCoreApplication::sendPostedEvents();
    return idle;
}

} // namespace

TEST(RemoteCallTexts, TransportCutEndsBeforeTheFirstDash)
{
    // The cut stops right before the dash, so the blank in front of it stays in the expected text
    // while the address behind it goes.
    EXPECT_EQ(Tdm_RemoteSvr::TransportCut(QStringLiteral("A connection with the server could not be established - URL:http://h/x")),
              QStringLiteral("A connection with the server could not be established "));
    EXPECT_EQ(Tdm_RemoteSvr::TransportCut(QStringLiteral("no dash here")), QStringLiteral("no dash here"));
}

TEST(RemoteCallTexts, ServerCutTakesTheTextBehindTheArrowOrTheWholeMessage)
{
    // The cut starts directly behind the arrow and keeps the blank that follows it. This is why
    // server texts expected elsewhere in these tests begin with a blank.
    EXPECT_EQ(Tdm_RemoteSvr::ServerCut(QStringLiteral("Server was unable to process request. ---> 卡号不存在")),
              QStringLiteral(" 卡号不存在"));
    // The first arrow decides; a later one belongs to the server's own text and stays.
    EXPECT_EQ(Tdm_RemoteSvr::ServerCut(QStringLiteral("a ---> b ---> c")), QStringLiteral(" b ---> c"));
    // A fault without the server's own text is shown whole, never blank.
    EXPECT_EQ(Tdm_RemoteSvr::ServerCut(QStringLiteral("Object reference not set")), QStringLiteral("Object reference not set"));
}

TEST(Login, DigestIsMd5OverGbkPasswordThenToken)
{
    // Password "ab" followed by token "c" gives the bytes "abc", whose MD5 is the well-known
    // 900150983cd24fb0d6963f7d28e17f72. The token in front would give "cab" and another digest.
    EXPECT_EQ(Tdm_RemoteSvr::PasswordDigest(QStringLiteral("ab"), QStringLiteral("c")),
              QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // Characters outside ASCII fix the encoding too: the same password in UTF-8 has other bytes
    // and so another digest. The next case changes the last digit of the token and must give a
    // different result.
    EXPECT_EQ(Tdm_RemoteSvr::PasswordDigest(QStringLiteral("密码pw"), QStringLiteral("ABC123")),
              QStringLiteral("1521d8b90d85f72dd9546a752d62292e"));
    EXPECT_EQ(Tdm_RemoteSvr::PasswordDigest(QStringLiteral("密码pw"), QStringLiteral("ABC124")),
              QStringLiteral("d6224dd362db331c452ff27b0420ec5c"));
}

TEST(Login, SendsTokenDigestCookieAndContextAndKeepsTheNewCookie)
{
    CallModule m;
    // Emptied so that the ukeyserialnumber field in the context below has a known value.
    m.svr->SetClientSerialNumber(QString());
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    ASSERT_EQ(m.main->receivedCount(QStringLiteral("GetTOKEN")), 1);
    const auto login = m.main->received(QStringLiteral("Login3"));
    ASSERT_EQ(login.size(), 1);
    EXPECT_EQ(login[0].arg(QStringLiteral("user")), QStringLiteral("shop1"));
    // Nothing has been kept before the first log-in, so the cookie argument is empty.
    EXPECT_EQ(login[0].arg(QStringLiteral("sLoginCookie")), QString());
    // Dots inside a value go out percent-encoded, so version 1.0.0.1234 is sent as
    // 1%2E0%2E0%2E1234.
    EXPECT_EQ(login[0].arg(QStringLiteral("sContext")),
              QStringLiteral("clientbuildnumber=1234;ukeyserialnumber=;versionnumber=1%2E0%2E0%2E1234"));
    // The digest depends on the token handed out for this log-in, so its length alone is checked:
    // 32 hexadecimal digits, the size of an MD5.
    EXPECT_EQ(login[0].arg(QStringLiteral("password")).size(), 32);
    const QString cookie = m.svr->MainLoginCookie();
    EXPECT_FALSE(cookie.isEmpty());
    EXPECT_TRUE(m.svr->IsLogined(Tdm_RemoteSvr::MainServer));

    // The next log-in on the same server sends the cookie back.
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    EXPECT_EQ(m.main->received(QStringLiteral("Login3")).last().arg(QStringLiteral("sLoginCookie")), cookie);
}

TEST(Login, TheLogInCookieIsKeptInTheOwnersSecretsSoARestartedProgramIsNotHeldByStrangers)
{
    QTemporaryDir home;
    const QString secretsFile = home.filePath(QStringLiteral("secrets.ini"));
    CallModule m;
    {
        // The block ends the life of this Secrets object before the file is examined, so the check
        // below reads through a new object what really reached the disk.
        Secrets secrets(secretsFile);
        m.svr->KeepLoginCookiesIn(secrets);
        m.svr->Login(Tdm_RemoteSvr::MainServer);
    }
    const QString cookie = m.svr->MainLoginCookie();
    ASSERT_FALSE(cookie.isEmpty());
    EXPECT_EQ(Secrets(secretsFile).value(QLatin1String(Tdm_RemoteSvr::MainLoginCookieName), QString()), cookie);
    // Masks out everything but the read and write bits of group and others; none of them may be
    // set, since whoever can read the cookie could present it as the shop's own.
    EXPECT_EQ(QFile(secretsFile).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    // Strangers fail at the account until every caller it does not know waits.
    for (int i = 0; i < 2 * GuessLimiter::LockAfter; ++i)
        GuessLimiter::failed(m.main->store(), GuessLimiter::Kind::WebAccount, QStringLiteral("shop1"));

    // The program starts again: a new module over the same secrets logs in
    // at once, naming the cookie it was given before.
    Tdm_RemoteSvr restarted;
    // Has to be the account the fixture's module used, as the kept cookie was given to shop1.
    restarted.SetWebAccount(QStringLiteral("shop1"), QStringLiteral("密码pw"));
    Secrets secrets(secretsFile);
    restarted.KeepLoginCookiesIn(secrets);
    EXPECT_EQ(restarted.MainLoginCookie(), cookie);
    // This module is built by hand and was never given server addresses, so the log-in gets a
    // client that already points at the server's basic service.
    SoapClient client;
    client.setUrl(m.main.url() + QStringLiteral("/WSBasic.asmx"));
    client.setCookieStore(std::make_shared<ServerCookieStore>());
    EXPECT_NO_THROW(restarted.Login(Tdm_RemoteSvr::MainServer, &client));
    EXPECT_EQ(m.main->received(QStringLiteral("Login3")).last().arg(QStringLiteral("sLoginCookie")), cookie);
    // A log-in replaces the cookie, so the new one must differ from the one just sent, and the
    // secrets file must follow it. Otherwise the next start would name an outdated cookie.
    EXPECT_NE(restarted.MainLoginCookie(), cookie);
    EXPECT_FALSE(restarted.MainLoginCookie().isEmpty());
    EXPECT_EQ(Secrets(secretsFile).value(QLatin1String(Tdm_RemoteSvr::MainLoginCookieName), QString()),
              restarted.MainLoginCookie());
}

// A password the operator changed reaches the cashier as what changed and
// where the shop mends it, never as the server's cause code.
TEST(Login, RefusedLogInSaysWhatChangedAndWhereToMendIt)
{
    // No answer is scripted here: the server itself turns the log-in down because the digest is
    // made from the wrong password.
    CallModule m;
    m.svr->SetWebAccount(QStringLiteral("shop1"), QStringLiteral("wrong"));
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->Login(Tdm_RemoteSvr::MainServer); }),
              QStringLiteral("服务端不接受本店的网络账户或密码（服务端管理员可能已更改密码），"
                             "请在“单位信息”的“服务端账户...”中输入新的密码。"));
    // A refused log-in must leave no cookie behind.
    EXPECT_TRUE(m.svr->MainLoginCookie().isEmpty());
}

TEST(Login, ADirectoryFaultReachesTheUserAsTheServersOwnWords)
{
    // The directory answers with a SOAP fault: it is shown without the
    // transport's English preamble.
    test::CallServer directory;
    // The main server's refusal of the shop identity, scripted below, makes the module ask the
    // directory for the shop's address. That look-up fails in its turn, and its text is what the
    // user gets instead of the main server's cause.
    directory->script(QStringLiteral("Svr_GetShopServiceBaseURL2"), ScriptedAnswer::fault(QStringLiteral("用户名不存在")));
    // Built with false, the module is not started yet, so startWith can name a directory apart
    // from the main server.
    CallModule m(false);
    m.startWith(directory.url(), m.main.url());
    m.main->script(QStringLiteral("Login3"),
                   ScriptedAnswer::result(QStringLiteral("<Result Succeed=\"False\" Cause=\"Err_Invalid_Shop_Identity\"/>")));
    m.svr->SetWebAccount(QStringLiteral("nobody"), QStringLiteral("pw"));
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->Login(Tdm_RemoteSvr::MainServer); }),
              QStringLiteral(" 用户名不存在"));
}

TEST(Login, UnknownServerKindIsRefused)
{
    CallModule m(false);
    // Kind 3 is not a server the module knows. Nothing has been started, so the text must come
    // from the check of the kind and not from a failed connection.
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->Login(3); }), QStringLiteral("远程方法种类有误"));
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->IsLogined(3); }), QStringLiteral("远程方法种类有误"));
}

TEST(Login, OtherServiceShopMovesToTheNamedServerAndLogsInThere)
{
    CallModule m;
    test::CallServer other;
    other->store().setBackUpUrls(QStringLiteral("shop1"), QStringLiteral("http://127.0.0.9:81"), QString());
    m.main->store().setShopUrls(QStringLiteral("shop1"), other.url(), QString());
    // One scripted refusal is enough, because the second log-in goes to the other server, which
    // answers by itself.
    m.main->script(QStringLiteral("Login3"),
                   ScriptedAnswer::result(QStringLiteral("<Result Succeed=\"False\" Cause=\"Err_Other_Service_Shop\"/>")));
    int shopUrlChanged = 0;
    QObject::connect(m.svr.get(), &Tdm_RemoteSvr::ShopSvrUrlChanged, [&] { ++shopUrlChanged; });
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    EXPECT_EQ(m.svr->MainURL1(), other.url());
    EXPECT_EQ(other->receivedCount(QStringLiteral("Login3")), 1);
    EXPECT_FALSE(m.svr->MainLoginCookie().isEmpty());
    EXPECT_EQ(m.svr->ReduURL1(), QStringLiteral("http://127.0.0.9:81"));
    // Awaited instead of compared at once, since the signal need not have been delivered when
    // Login returns. A second signal seen by then would fail the comparison with 1.
    EXPECT_TRUE(waitFor([&] { return shopUrlChanged == 1; }));
}

TEST(Login, OtherServiceShopNamingTheUrlsInUseEndsWithoutLogIn)
{
    CallModule m;
    // The main server names its own address as the shop's, so following the refusal would lead
    // straight back to where the log-in was just refused.
    m.main->store().setShopUrls(QStringLiteral("shop1"), m.main.url(), QString());
    m.main->script(QStringLiteral("Login3"),
                   ScriptedAnswer::result(QStringLiteral("<Result Succeed=\"False\" Cause=\"Err_Other_Service_Shop\"/>")));
    EXPECT_NO_THROW(m.svr->Login(Tdm_RemoteSvr::MainServer));
    EXPECT_TRUE(m.svr->MainLoginCookie().isEmpty());
    // Exactly one log-in: repeating it at an unchanged address could go round without end. The
    // call ends without an exception, and the missing cookie is the sign that nobody is logged in.
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("Login3")), 1);
}

TEST(Login, InvalidShopIdentityWithoutADirectoryRaisesWhereTheShopChecksIt)
{
    CallModule m(false);
    m.startWith(m.main.url(), m.main.url()); // the main URL is the directory
    // With the directory and the main server at one address there is no second opinion to ask for,
    // so the refusal is turned into advice on where to check the account.
    m.main->script(QStringLiteral("Login3"),
                   ScriptedAnswer::result(QStringLiteral("<Result Succeed=\"False\" Cause=\"Err_Invalid_Shop_Identity\"/>")));
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->Login(Tdm_RemoteSvr::MainServer); }),
              QStringLiteral("服务端不认识本店（店铺编号或网络账户不对），请在“单位信息”的“服务端账户...”中核对，或联系服务端管理员。"));
}

TEST(Login, InvalidShopIdentityThatTheDirectoryConfirmsIsAnInvalidShop)
{
    test::CallServer directory;
    CallModule m(false);
    // The directory names the very server that refused the shop. The address is therefore right,
    // and the shop itself is what is not accepted.
    directory->store().setShopUrls(QStringLiteral("shop1"), m.main.url(), QString());
    m.startWith(directory.url(), m.main.url());
    m.main->script(QStringLiteral("Login3"),
                   ScriptedAnswer::result(QStringLiteral("<Result Succeed=\"False\" Cause=\"Err_Invalid_Shop_Identity\"/>")));
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->Login(Tdm_RemoteSvr::MainServer); }),
              QStringLiteral("无效的店铺"));
    // The look-up of the cause, then the one re-query of the run's first failed log-in.
    EXPECT_EQ(directory->receivedCount(QStringLiteral("Svr_GetShopServiceBaseURL2")), 2);
    // The first scripted refusal has been used up, so the second log-in needs one of its own.
    m.main->script(QStringLiteral("Login3"),
                   ScriptedAnswer::result(QStringLiteral("<Result Succeed=\"False\" Cause=\"Err_Invalid_Shop_Identity\"/>")));
    EXPECT_THROW(m.svr->Login(Tdm_RemoteSvr::MainServer), TRemoteSvrException);
    // One more than before, 2 + 1 = 3: a later failed log-in looks up the cause again but does not
    // repeat the extra query.
    EXPECT_EQ(directory->receivedCount(QStringLiteral("Svr_GetShopServiceBaseURL2")), 3);
}

TEST(Login, TransportFailureOnTheModulesClientIsLoggedAndEndsQuietly)
{
    CallModule m;
    // With the listener gone the connection is refused. Unlike a refusal by the server, which
    // raises, this leaves its trace in the log alone, so a caller of Login cannot take a quiet
    // return as proof of being logged in.
    m.main.stop();
    EXPECT_NO_THROW(m.svr->Login(Tdm_RemoteSvr::MainServer));
    EXPECT_TRUE(m.logHas(QStringLiteral("Error: Main Svr Login Fail: A connection with the server could not be established")));
}

// ---- direct calls ---------------------------------------------------------

TEST(DirectCall, FirstCallLogsInOnceAndRepeats)
{
    CallModule m;
    const QDomDocument doc = m.svr->CommonRemoteCallSync(kEcho, QStringLiteral("a=1"));
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("Echo")), QStringLiteral("1"));
    // One request goes out before the log-in and fails, the other follows the log-in and succeeds.
    // The caller sees a single call.
    EXPECT_EQ(m.main->receivedCount(kCall), 2);
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("Login3")), 1);
    EXPECT_TRUE(m.logHas(QStringLiteral("Service Login Complete")));
    EXPECT_EQ(m.svr->CallWorkerCount(), 0); // a time-out of 0 starts no thread
    const auto sent = m.main->received(kCall).last();
    EXPECT_EQ(sent.arg(QStringLiteral("nShopID")), QStringLiteral("0"));
    EXPECT_EQ(sent.arg(QStringLiteral("sCallName")), kEcho);
    EXPECT_EQ(sent.arg(QStringLiteral("sArgs")), QStringLiteral("a=1"));
}

TEST(DirectCall, ServerThatForgotTheSessionGetsOneFreshLogIn)
{
    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    m.svr->CommonRemoteCallSync(kEcho, QString());
    // The module is already logged in, so this call needs no second attempt. The sum at the end
    // starts from this 1.
    ASSERT_EQ(m.main->receivedCount(kCall), 1);
    // The session is closed on the server's side while the module still holds its cookie, as when
    // a server has restarted or dropped the session.
    m.main->store().closeSession(m.svr->MainLoginCookie());
    m.svr->CommonRemoteCallSync(kEcho, QString());
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("Login3")), 2);
    // One call from before, one that finds the session gone and one repeat after the new log-in
    // make 3. The log-ins are the explicit one and the renewal, 2 in all.
    EXPECT_EQ(m.main->receivedCount(kCall), 3);
}

TEST(DirectCall, SecondFailureAfterTheRenewalIsNotRepeated)
{
    CallModule m;
    // Two faults in a row: the first one leads to the log-in, the second meets the repeated call.
    // A third request would get a normal echo and hide the failure, so the text and the count of 2
    // together show that the module stops there.
    m.main->script(kCall, ScriptedAnswer::fault(QStringLiteral("坏了"), 2));
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->CommonRemoteCallSync(kEcho, QString()); }),
              QStringLiteral(" 坏了"));
    EXPECT_EQ(m.main->receivedCount(kCall), 2);
    EXPECT_TRUE(m.logHas(QStringLiteral("Service Login Complete")));
    // The log keeps the whole fault with its preamble, while the cashier gets the part behind the
    // arrow.
    EXPECT_TRUE(m.logHas(QStringLiteral("Error: Remote Function Call Error: Server was unable to process request. ---> 坏了")));
}

TEST(DirectCall, FaultWhileLoggedInGivesTheServersTextWithoutRenewal)
{
    // Being logged in is what matters here: the same fault before a log-in would start a renewal
    // and a repeat.
    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    m.main->script(kCall, ScriptedAnswer::fault(QStringLiteral("卡号不存在")));
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->CommonRemoteCallSync(kEcho, QString()); }),
              QStringLiteral(" 卡号不存在"));
    // The one log-in is the test's own. A fault that carries the server's answer to a valid
    // session is neither repeated nor written to the log as a call error.
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("Login3")), 1);
    EXPECT_FALSE(m.logHas(QStringLiteral("Remote Function Call Error")));
}

TEST(DirectCall, FaultWithoutArrowShowsItsWholeText)
{
    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    // The fault is thrown by the invoker itself because scripted faults come with the "--->"
    // preamble, and this case needs a text without it.
    const auto invoker = [](SoapClient &, const QVariantList &) -> QVariant {
        throw SoapFault(QStringLiteral("soap:Server"), QStringLiteral("Object reference not set"));
    };
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->CallWithTimeout({}, invoker, Tdm_RemoteSvr::ServiceBasic, 0); }),
              QStringLiteral("Object reference not set"));
}

// A call that got no answer reaches the cashier in the program's words;
// the transport's English text and the address go to the log only.
TEST(DirectCall, TransportFailuresAreSaidInTheProgramsWords)
{
    CallModule m;
    // Shorter than the 1500 ms the first case delays its answer, so that the client gives up
    // before the answer arrives.
    m.svr->SetReceiveTimeoutMSec(600);
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    struct Case
    {
        ScriptedAnswer answer;
        QString expected;
    };
    const QList<Case> cases{{ScriptedAnswer::delay(1500), QStringLiteral("远程调用请求超时")},
                            {ScriptedAnswer::truncated(), QStringLiteral("与服务端的连接意外中断，请稍后再试。")},
                            {ScriptedAnswer::httpError(503),
                             QStringLiteral("服务端拒绝了请求（HTTP 503），请稍后再试；一直如此请联系服务端管理员。")}};
    for (const Case &c : cases) {
        // Scripted one at a time, so the cases stay independent: an answer left over from one case
        // would be served to the next.
        m.main->script(kCall, c.answer);
        EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->CommonRemoteCallSync(kEcho, QString()); }), c.expected);
    }
    // The log holds the transport's own wording and the address, which the texts compared above
    // leave out.
    EXPECT_TRUE(m.logHas(QStringLiteral("Error: Remote Function Call Error: The operation timed out - URL:")));
}

TEST(DirectCall, RefusedConnectionIsSaidInTheProgramsWords)
{
    CallModule m;
    // Stopped before any log-in, so the very first request already fails to connect and no session
    // question comes into it.
    m.main.stop();
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->CommonRemoteCallSync(kEcho, QString()); }),
              QStringLiteral("无法连接服务端，请检查网络和服务端地址，稍后再试。"));
}

TEST(DirectCall, NoServerMayBeUsedRaisesBeforeAnythingIsSent)
{
    // The module is never started, so it has no server it may use.
    CallModule m(false);
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->CommonRemoteCallSync(kEcho, QString()); }),
              QStringLiteral("当前主服务器无法访问，请稍后再试"));
    // The callback form raises in the caller as well instead of reporting through the callback.
    // The check runs before a worker is started, as the worker count of 0 below confirms.
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->CommonRemoteCall(kEcho, QString(), [](bool, const QString &, const QString &) {}); }),
              QStringLiteral("当前主服务器无法访问，请稍后再试"));
    EXPECT_TRUE(m.main->received().isEmpty());
    EXPECT_EQ(m.svr->CallWorkerCount(), 0);
}

TEST(DirectCall, UnknownServiceKindIsRefused)
{
    CallModule m;
    EXPECT_EQ(raisedText<Exception>([&] {
                  // With a time-out of 0 the call runs on the calling thread, so the unknown kind
                  // is raised directly to the caller.
                  m.svr->CallWithTimeout({}, &Tdm_RemoteSvr::InvokeCommonRemoteCall, 7, 0);
              }),
              QStringLiteral("服务端种类有误"));
}

TEST(DirectCall, SynchronousCallFromAnotherThreadUsesAClientOfItsOwn)
{
    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    QString answer;
    std::thread worker([&] {
        answer = m.svr->CallSync({}, [&](int kind, const QVariantList &) -> QVariant {
            SoapClientLease client = m.svr->Lease(kind, Tdm_RemoteSvr::ServiceBasic);
            // The module's own client belongs to the thread that made the module. A call from
            // elsewhere has to lease another one, or two threads would share a connection and its
            // state.
            EXPECT_NE(client.get(), &m.svr->Client(kind, Tdm_RemoteSvr::ServiceBasic));
            return client->Invoke(kCall, {SoapArg::integer(QStringLiteral("nShopID"), 0),
                                          SoapArg::text(QStringLiteral("sCallName"), kEcho),
                                          SoapArg::text(QStringLiteral("sArgs"), QString())});
        }).toString();
        // The transport is kept per thread, so it is released on this thread before the thread
        // ends.
        SoapTransport::releaseForCurrentThread();
    });
    // The worker writes to answer and uses m by reference, so it has to be finished before either
    // is touched again.
    worker.join();
    EXPECT_TRUE(answer.contains(QStringLiteral("Echo=\"1\"")));
}

// ---- the generic call's reply --------------------------------------------

TEST(GenericCall, RepliesThatAreNotASuccess)
{
    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    // An empty reply gives no cause to show, so the general failure text stands in for it.
    m.main->script(kCall, ScriptedAnswer::result(QString()));
    EXPECT_EQ(raisedText<Exception>([&] { m.svr->CommonRemoteCall(kEcho, QString()); }), QStringLiteral("远程调用失败"));
    // A reply set with answer() stays in place for its operation, whereas script() queues replies
    // that are used up. The same refusal therefore serves the synchronous call further down too.
    m.main.answer(QStringLiteral("shop_refuse"), QStringLiteral("<Result Succeed=\"False\" Cause=\"余额不足\"/>"));
    EXPECT_EQ(raisedText<Exception>([&] { m.svr->CommonRemoteCall(QStringLiteral("shop_refuse"), QString()); }),
              QStringLiteral("余额不足"));
    m.main.answer(QStringLiteral("shop_garbage"), QStringLiteral("<Result Succeed="));
    const QString parser = raisedText<Exception>([&] { m.svr->CommonRemoteCall(QStringLiteral("shop_garbage"), QString()); });
    // The wording is the XML parser's own, so the checks ask merely for a text and rule out the
    // marker raisedText returns when nothing was thrown.
    EXPECT_FALSE(parser.isEmpty());
    EXPECT_NE(parser, QStringLiteral("<nothing raised>"));
    // The synchronous form may hand the unsuccessful document back.
    const QDomDocument doc = m.svr->CommonRemoteCallSync(QStringLiteral("shop_refuse"), QString(), false);
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("Cause")), QStringLiteral("余额不足"));
}

// ---- queued calls with an event wait ---------------------------------------

TEST(QueuedCall, FastCallReturnsTheReply)
{
    CallModule m;
    const QDomDocument doc = m.svr->CommonRemoteCall(kEcho, QString());
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("Echo")), QStringLiteral("1"));
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("Login3")), 1); // the worker renewed the log-in
    EXPECT_TRUE(m.svr->WaitForCallWorkers(15000));
}

TEST(QueuedCall, SlowCallPastTheTimeOutRaisesWithinTheBound)
{
    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    // Longer than the 4000 ms delay, so the client does not give up first and the 300 ms limit of
    // the call is what ends the wait.
    m.svr->SetReceiveTimeoutMSec(5000);
    m.svr->SetCallTimeoutMSec(300);
    // The answer comes long after the time-out, so a loaded machine's slow
    // wake-up still tells a call cut at its time-out from one that waited.
    m.main->script(kCall, ScriptedAnswer::delay(4000));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(raisedText<Exception>([&] { m.svr->CommonRemoteCall(kEcho, QString()); }),
              QStringLiteral("远程调用失败，可能是网络原因，稍后重试"));
    // The bound lies between the 300 ms time-out and the 4000 ms answer: a call that waited for
    // its reply could not pass, and a slow machine still has some two seconds to spare.
    EXPECT_LT(clock.elapsed(), 2500);
    // The worker still runs the call to its end, then is joined.
    EXPECT_TRUE(m.svr->WaitForCallWorkers(15000));
    EXPECT_EQ(m.svr->CallWorkerCount(), 0);
}

TEST(QueuedCall, WorkerFailureTexts)
{
    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    // Below the 1200 ms delay of the second case, so the worker's own receive time-out ends that
    // call. The text must be the worker's, not the general one for a call that outlived its wait.
    m.svr->SetReceiveTimeoutMSec(300);
    struct Case
    {
        ScriptedAnswer answer;
        QString expectedStart;
    };
    const QList<Case> cases{
        {ScriptedAnswer::fault(QStringLiteral("卡已挂失")), QStringLiteral(" 卡已挂失")},
        {ScriptedAnswer::delay(1200), QStringLiteral("远程调用请求超时")},
        {ScriptedAnswer::truncated(), QStringLiteral("与服务端的连接意外中断，请稍后再试。")},
    };
    for (const Case &c : cases) {
        m.main->script(kCall, c.answer);
        const QString text = raisedText<Exception>([&] { m.svr->CommonRemoteCall(kEcho, QString()); });
        EXPECT_TRUE(text.startsWith(c.expectedStart)) << text.toStdString();
    }
}

TEST(QueuedCall, RefusedConnectionIsSaidInTheProgramsWords)
{
    CallModule m;
    // No log-in was made, so the worker meets the refused connection on its first request. Its
    // failure has to reach the waiting caller in the same words a direct call uses.
    m.main.stop();
    EXPECT_EQ(raisedText<Exception>([&] { m.svr->CommonRemoteCall(kEcho, QString()); }),
              QStringLiteral("无法连接服务端，请检查网络和服务端地址，稍后再试。"));
    EXPECT_TRUE(m.logHas(QStringLiteral("Error: Remote Function Call Error: A connection with the server could not be established - URL:")));
}

TEST(QueuedCall, DialogSwitchWithoutADialogWaitsOnTheEvent)
{
    CallModule m;
    // The switch asks for a wait the user can stop, but no dialog has been supplied. The call must
    // then wait as usual and still return the reply.
    m.svr->SetCanSelfStopWait(true);
    EXPECT_EQ(m.svr->CommonRemoteCall(kEcho, QString()).documentElement().attribute(QStringLiteral("Echo")), QStringLiteral("1"));
}

// ---- queued calls with a callback -------------------------------------------

TEST(CallbackCall, ReturnsAtOnceAndDeliversOnceOnTheGuiThread)
{
    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    // The delay holds the reply back, so the count of 0 right after the call shows that the caller
    // did not wait for it.
    m.main->script(kCall, ScriptedAnswer::delay(200));
    int calls = 0;
    bool onGui = false;
    QString reply;
    const QDomDocument doc = m.svr->CommonRemoteCall(kEcho, QString(), [&](bool ok, const QString &, const QString &r) {
        ++calls;
        // Compared inside the callback, because the thread it runs on is known nowhere else.
        // Callers may touch widgets and plain variables there without a lock.
        onGui = QThread::currentThread() == qApp->thread();
        reply = ok ? r : QString();
    });
    // With a callback the reply goes there, and the returned document is null.
    EXPECT_TRUE(doc.isNull());
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(waitFor([&] { return calls > 0; }));
    // waitFor stops at the first delivery. Draining the queue after the workers have ended is what
    // would bring a second one to light, so the count is checked again afterwards.
    ASSERT_TRUE(deliverAllPosted(*m.svr));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onGui);
    EXPECT_TRUE(reply.contains(QStringLiteral("Echo=\"1\"")));
}

TEST(CallbackCall, FailingAndDroppedCallsReachTheCallbackOnce)
{
    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    // Two calls run at the same time and the server hands out the scripted answers in the order
    // the requests arrive, so either call may get either failure.
    m.main->script(kCall, ScriptedAnswer::fault(QStringLiteral("不行")));
    m.main->script(kCall, ScriptedAnswer::truncated());
    QList<QPair<bool, QString>> got;
    for (int i = 0; i < 2; ++i)
        m.svr->CommonRemoteCall(kEcho, QString(), [&](bool ok, const QString &e, const QString &) { got.append({ok, e}); });
    ASSERT_TRUE(waitFor([&] { return got.size() == 2; }));
    ASSERT_TRUE(deliverAllPosted(*m.svr));
    ASSERT_EQ(got.size(), 2);
    QStringList texts{got[0].second, got[1].second};
    // Sorting removes the dependence on arrival order. The server's text starts with a blank,
    // which sorts before the Chinese characters of the other one, so it is always first.
    texts.sort();
    EXPECT_FALSE(got[0].first);
    EXPECT_FALSE(got[1].first);
    EXPECT_EQ(texts[0], QStringLiteral(" 不行"));
    EXPECT_EQ(texts[1], QStringLiteral("与服务端的连接意外中断，请稍后再试。"));
}

TEST(CallbackCall, UnknownServiceKindFailsInTheWorker)
{
    CallModule m;
    QString error;
    // The time-out is not 0 and a callback is given, so the kind is examined in the worker. The
    // failure comes through the callback, with another wording than the direct call uses.
    m.svr->CallWithTimeout({}, &Tdm_RemoteSvr::InvokeCommonRemoteCall, 9, 1000,
                           [&](bool, const QString &e, const QVariant &) { error = e; });
    ASSERT_TRUE(waitFor([&] { return !error.isEmpty(); }));
    EXPECT_EQ(error, QStringLiteral("远程服务端种类有误"));
}

TEST(CallbackCall, TwoHundredCallsInFlightAllCompleteAndEveryWorkerIsJoined)
{
    // Two hundred workers connect at once: on a loaded machine (and under the
    // sanitizers) one may take over a second between connecting and sending,
    // which the server's one-second idle bound of the other tests would cut.
    CallModule m(true, 10);
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    m.svr->SetConnectTimeoutMSec(10000);
    m.svr->SetReceiveTimeoutMSec(10000);
    m.svr->SetCallTimeoutMSec(20000);
    // The second argument is the number of uses: 200 answers, each held back for 100 ms, so that
    // many calls overlap.
    m.main->script(kCall, ScriptedAnswer::delay(100, 200));
    constexpr int kCalls = 200;
    int succeeded = 0, failed = 0;
    QStringList errors;
    for (int i = 0; i < kCalls; ++i)
        m.svr->CommonRemoteCall(kEcho, QStringLiteral("n=%1").arg(i), [&](bool ok, const QString &e, const QString &) {
            // Plain counters are enough because the callbacks run one after another on the GUI
            // thread.
            ok ? ++succeeded : ++failed;
            if (!ok)
                errors << e;
        });
    ASSERT_TRUE(waitFor([&] { return succeeded + failed == kCalls; }, 60000)) << succeeded << " " << failed;
    EXPECT_EQ(succeeded, kCalls) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m.svr->WaitForCallWorkers(15000));
    // The workers must be gone as well as finished, or a long day of calls would pile up threads.
    EXPECT_EQ(m.svr->CallWorkerCount(), 0);
}

TEST(CallbackCall, ModuleGoingAwayWithACallInFlightAbortsIt)
{
    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    // Neither this limit nor the 10000 ms answer can end the call within the 3000 ms allowed
    // below, so a quick end can come from the abort alone.
    m.svr->SetReceiveTimeoutMSec(20000);
    m.main->script(kCall, ScriptedAnswer::delay(10000));
    bool delivered = false;
    m.svr->CommonRemoteCall(kEcho, QString(), [&](bool, const QString &, const QString &) { delivered = true; });
    // Waits until the server holds the request. Without this the module might be destroyed before
    // the call was really under way, and the abort would go untested.
    ASSERT_TRUE(m.main->waitForReceived(kCall, 1, 30000));
    QElapsedTimer clock;
    clock.start();
    m.svr.reset();
    EXPECT_LT(clock.elapsed(), 3000);
    // The module joined its workers as it went: whatever they posted is here.
    QCoreApplication::sendPostedEvents();
    // The callback refers to locals of its caller, which may be gone by then, so nothing may be
    // delivered once the module has been destroyed.
    EXPECT_FALSE(delivered);
}

// ---- local answers -----------------------------------------------------------

TEST(LocalAnswers, CanFundIsAnsweredLocallyInAnyCase)
{
    CallModule m;
    auto mirror = std::make_shared<test::FakeLocalReduCall>();
    m.svr->SetLocalReduCall(mirror);
    m.svr->SetLocalReduStatus(1);
    bool called = false;
    // The odd capitals are deliberate input: the operation name is matched without regard to case.
    const QDomDocument doc = m.svr->CommonRemoteCall(QStringLiteral("card_CANFUND"), QString(),
                                                     [&](bool, const QString &, const QString &) { called = true; });
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Result"));
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("Can")), QStringLiteral("True"));
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("Succeed")), QStringLiteral("True"));
    ASSERT_TRUE(deliverAllPosted(*m.svr));
    // The answer is the returned document even though a callback was given. The queue was drained
    // first, so a late callback would have shown itself.
    EXPECT_FALSE(called);
    EXPECT_TRUE(m.main->received(kCall).isEmpty());
}

TEST(LocalAnswers, MirrorAnswersFallsBackOrFails)
{
    CallModule m;
    // The From attribute marks replies of the server, which is how the checks below tell the two
    // sources apart.
    m.main.answer(QStringLiteral("Card_BatchPay"), okReply(QStringLiteral("From=\"server\"")));
    auto mirror = std::make_shared<test::FakeLocalReduCall>();
    m.svr->SetLocalReduStatus(1);

    // Semi-offline without a mirror: the server answers.
    EXPECT_EQ(m.svr->CommonRemoteCall(QStringLiteral("Card_BatchPay"), QString()).documentElement().attribute(QStringLiteral("From")),
              QStringLiteral("server"));
    m.svr->SetLocalReduCall(mirror);
    // Asked for in small letters, yet the mirror's Card_BatchPay is reached, as the recorded call
    // name shows.
    EXPECT_NE(m.svr->CommonRemoteCall(QStringLiteral("card_batchpay"), QString()).documentElement().attribute(QStringLiteral("From")),
              QStringLiteral("server"));
    EXPECT_EQ(mirror->calls, QStringList{QStringLiteral("Card_BatchPay")});

    // A card missing from the mirror counts as "not answered", and the server is asked as if there
    // were no mirror.
    mirror->behaviour = [] { throw TCardNoNotFoundException(QStringLiteral("no card")); };
    EXPECT_EQ(m.svr->CommonRemoteCall(QStringLiteral("Card_BatchPay"), QString()).documentElement().attribute(QStringLiteral("From")),
              QStringLiteral("server"));
    // A failure of another kind does not fall back. It is not even one of the program's own
    // exceptions, and must come out as an Exception with its text unchanged.
    mirror->behaviour = [] { throw std::runtime_error("mirror broken"); };
    EXPECT_EQ(raisedText<Exception>([&] { m.svr->CommonRemoteCall(QStringLiteral("Card_BatchPay"), QString()); }),
              QStringLiteral("mirror broken"));
    // The synchronous form never answers locally.
    mirror->behaviour = {};
    mirror->calls.clear();
    m.svr->CommonRemoteCallSync(QStringLiteral("Card_BatchPay"), QString());
    EXPECT_TRUE(mirror->calls.isEmpty());
}

// ---- uploads -------------------------------------------------------------------

namespace {

// A small record document. The row with intID 7 is what the upload tests look for in the text that
// arrives at the server.
QDomDocument recordDoc()
{
    return Tvx_XMLTools::ParseXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Data><Row intID=\"7\"/></Data>"));
}

} // namespace

TEST(Upload, PlainUploadLeavesTheIdAndTheSecondFormReturnsTheServersId)
{
    CallModule m;
    // The value passed in selects the form of upload: with -1 the plain one runs and id is left
    // alone, with 0 the second one runs and id receives the server's number.
    int id = -1;
    QString error;
    EXPECT_TRUE(m.svr->TableRecordsUpload(QStringLiteral("Sale_Bill"), 1, recordDoc(), id, error)) << error.toStdString();
    EXPECT_EQ(id, -1);
    ASSERT_EQ(m.main->receivedCount(QStringLiteral("TableRecordsUpload")), 2); // once before the log-in, once after
    const auto sent = m.main->received(QStringLiteral("TableRecordsUpload")).last();
    EXPECT_EQ(sent.arg(QStringLiteral("sTableName")), QStringLiteral("Sale_Bill"));
    EXPECT_EQ(sent.arg(QStringLiteral("nAction")), QStringLiteral("1"));
    EXPECT_TRUE(sent.arg(QStringLiteral("sRecordContent")).contains(QStringLiteral("<Row intID=\"7\"/>")));
    id = 0;
    EXPECT_TRUE(m.svr->TableRecordsUpload(QStringLiteral("Sale_Bill"), 2, recordDoc(), id, error));
    // The server numbers the records as they come, so this upload gets 1 and the next gets 2.
    EXPECT_EQ(id, 1);
    id = 0;
    EXPECT_TRUE(m.svr->TableRecordsUpload(QStringLiteral("Sale_Bill"), 2, recordDoc(), id, error));
    EXPECT_EQ(id, 2);
    // The first upload renewed the log-in, and the two that followed went out on the same session.
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("Login3")), 1);
}

TEST(Upload, TheRecordSetGoesOutWithItsAttributesInTheirFixedOrder)
{
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Data"), QStringLiteral("utf-8"));
    QDomElement rs = doc.createElement(QStringLiteral("RecordSet"));
    // Set in the reverse order: the DOM would write them in an order of its own.
    rs.setAttribute(QStringLiteral("Fields"), QStringLiteral("1"));
    rs.setAttribute(QStringLiteral("Records"), QStringLiteral("1"));
    rs.setAttribute(QStringLiteral("Source"), QStringLiteral("delphi-dataset"));
    rs.setAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    doc.documentElement().appendChild(rs);
    // The order is part of what is sent: version, Source, Records, Fields, whatever order they
    // were set in.
    const QString expected = QStringLiteral("<RecordSet version=\"1.1\" Source=\"delphi-dataset\" Records=\"1\" Fields=\"1\"/>");
    EXPECT_TRUE(Tdm_RemoteSvr::RecordDocumentText(doc).contains(expected)) << Tdm_RemoteSvr::RecordDocumentText(doc).toStdString();

    CallModule m;
    int id = -1;
    QString error;
    // An assertion that ends the test, because last() below may not be called on an empty list.
    // The text is checked a second time as received, to show that the upload really uses the
    // ordered form.
    ASSERT_TRUE(m.svr->TableRecordsUpload(QStringLiteral("Sale_Bill"), 1, doc, id, error)) << error.toStdString();
    const auto sent = m.main->received(QStringLiteral("TableRecordsUpload")).last();
    EXPECT_TRUE(sent.arg(QStringLiteral("sRecordContent")).contains(expected));
}

TEST(Upload, FailureComesBackAsTextAfterOneRenewal)
{
    CallModule m;
    int id = -1;
    QString error;
    // Two faults, one for the attempt before the log-in and one for the repeat, so the failure is
    // still there after the renewal.
    m.main->script(QStringLiteral("TableRecordsUpload"), ScriptedAnswer::fault(QStringLiteral("表不存在"), 2));
    EXPECT_FALSE(m.svr->TableRecordsUpload(QStringLiteral("X"), 1, recordDoc(), id, error));
    // Uploads report failure through the return value and this text instead of raising, and they
    // keep the server's preamble in full.
    EXPECT_EQ(error, QStringLiteral("上传数据出错：Server was unable to process request. ---> 表不存在"));
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("Login3")), 1);
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("TableRecordsUpload")), 2);
}

TEST(Upload, AdapterModeDecidesWhetherTheBackupTakesUploads)
{
    test::CallServer backup;
    // The backup has a store of its own, so the account must be added there too before the module
    // can log in to it.
    ShopSession::addAccount(backup->store(), QStringLiteral("shop1"), QStringLiteral("密码pw"));
    // These two values are what the backup tells the module about itself. The module learns them
    // some time after it starts, hence the waits before an upload is tried.
    backup->store().setValue(QStringLiteral("Heartbeat.ReduAdapterSvr"), QStringLiteral("true"));
    backup->store().setValue(QStringLiteral("Heartbeat.ServiceAdapterMode"), QStringLiteral("1"));
    {
        // The inner block ends this module before the mode changes, so the second half starts with
        // one that has not seen mode 1.
        CallModule m(false);
        m.startWith(QString(), m.main.url(), backup.url());
        ASSERT_TRUE(waitFor([&] { return m.svr->ReduSvrIsAdapter(); }));
        int id = -1;
        QString error;
        // Having no server that may take the upload is raised as an exception, unlike a fault
        // answered by a server, which comes back as false and a text.
        EXPECT_EQ(raisedText<Exception>([&] { m.svr->TableRecordsUpload(QStringLiteral("X"), 1, recordDoc(), id, error); }),
                  QStringLiteral("#Service cannot access#"));
    }
    backup->store().setValue(QStringLiteral("Heartbeat.ServiceAdapterMode"), QStringLiteral("2"));
    CallModule m(false);
    m.startWith(QString(), m.main.url(), backup.url());
    // Both values are awaited: an upload tried before mode 2 is known could still be refused.
    ASSERT_TRUE(waitFor([&] { return m.svr->ReduSvrIsAdapter() && m.svr->ServiceAdapterMode() == 2; }));
    int id = 0;
    QString error;
    EXPECT_TRUE(m.svr->TableRecordsUpload(QStringLiteral("X"), 1, recordDoc(), id, error)) << error.toStdString();
    // The backup gets the attempt before its log-in and the repeat after it, and the main server
    // gets none. With id 0 the second upload form is the one counted.
    EXPECT_EQ(backup->receivedCount(QStringLiteral("TableRecordsUpload2")), 2);
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("TableRecordsUpload2")), 0);
    // The renewal was made at the backup, so the cookie is kept as the backup's.
    EXPECT_FALSE(m.svr->ReduLoginCookie().isEmpty());
}

// ---- key-map check verbs -------------------------------------------------------

TEST(KeyCorrCheck, FiguresExistOnlyAfterTheBasicInformation)
{
    CallModule m(false);
    int count = -1, word = -1;
    EXPECT_EQ(raisedText<Exception>([&] { m.svr->GetSvrKeyCorrCheckData(count, word); }), QStringLiteral("Data not exists"));
    // Zero for both is a valid result. The module has to tell "set to 0" from "not set yet", which
    // raised just above.
    m.svr->SetSvrKeyCorrCheckData(0, 0);
    m.svr->GetSvrKeyCorrCheckData(count, word);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(word, 0);
}

TEST(KeyCorrCheck, ReportAndFetchGoAsDirectCalls)
{
    CallModule m;
    // Both operations need a successful reply of their own; the second one carries an attribute,
    // so the returned document can be recognised.
    m.main.answer(QStringLiteral("shop_recordlocalglobalkeycorrsetcheckdata"), okReply());
    m.main.answer(QStringLiteral("shop_getclientsvrdatacorrset"), okReply(QStringLiteral("Set=\"1\"")));
    m.svr->ReportLocalKeyCorrCheckData(5, 77);
    const auto sent = m.main->received(kCall).last();
    EXPECT_EQ(sent.arg(QStringLiteral("sCallName")), QStringLiteral("shop_recordlocalglobalkeycorrsetcheckdata"));
    // The two figures travel as one argument string, 5 and 77 giving count=5;checkword=77.
    EXPECT_EQ(sent.arg(QStringLiteral("sArgs")), QStringLiteral("count=5;checkword=77"));
    EXPECT_EQ(m.svr->GetClientSvrDataCorrSet().documentElement().attribute(QStringLiteral("Set")), QStringLiteral("1"));
    // No worker was started by either call, so both ran on the caller's thread and were finished
    // when they returned.
    EXPECT_EQ(m.svr->CallWorkerCount(), 0);
}
