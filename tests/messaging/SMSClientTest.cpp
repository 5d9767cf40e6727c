/*
 * Drives the SMS client Tdm_CSSMS against the fixture's server and checks both what the caller
 * gets back and which requests the server received. Tests change the service's state with setStore
 * or queue special answers with script, then call the client and compare texts, counts and files.
 * Most send tests call Login first, so that what follows concerns the send alone. Short lists are
 * sent on the calling thread and longer ones on a worker behind a wait, and errors from both must
 * reach the caller as exceptions. One test runs no client and searches the program's source text
 * instead.
 */
#include "SMSFixture.h"
#include "tests/remote/RaisedText.h"

#include "core/sys/Secrets.h"
#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/Tvx_StrTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace quellix::test {

TEST_F(SMSClientTest, FirstStatusRequestLogsInWithTheKeyedAnswer)
{
    // The same password goes into the fixture and into the server's store, under the serial number
    // that the log-in request carries as 2;SN-0001.
    protectPassword = QStringLiteral("护卫1");
    setStore(QStringLiteral("ClientAccess.Protect.SN-0001.Password"), protectPassword);
    QStringList steps;
    QObject::connect(sms.get(), &Tdm_CSSMS::LoginMessage, [&](const QString &text) { steps << text; });
    int changed = 0;
    QObject::connect(sms.get(), &Tdm_CSSMS::AccountStatusChanged, [&] { ++changed; });

    // Login is not called here: the refresh finds no session and logs in by itself, which the two
    // steps and the single OperateLogin request show.
    sms->RefreshAccountStatus();

    EXPECT_TRUE(sms->GetLogined());
    EXPECT_EQ(steps, (QStringList{QStringLiteral("登录到服务端..."), QStringLiteral("登录到服务端成功")}));
    const auto login = server->received(QStringLiteral("OperateLogin"));
    ASSERT_EQ(login.size(), 1);
    EXPECT_EQ(login[0].arg(QStringLiteral("sSerialNumber")), QStringLiteral("2;SN-0001"));
    // Only the scrambled answer goes out, never the password or the key.
    EXPECT_FALSE(login[0].body.contains(protectPassword.toUtf8()));
    EXPECT_FALSE(login[0].body.contains(Tdm_CSSMS::LoginKey().toUtf8()));
    EXPECT_EQ(sms->GetAccountStatus(), 1);
    EXPECT_EQ(sms->GetSurplus(), 1000);
    EXPECT_EQ(sms->MaxWords(), 70);
    EXPECT_EQ(sms->MaxWordsOrg(), 0);   // the reply has no nMaxWords_Org
    EXPECT_EQ(changed, 1);
}

TEST_F(SMSClientTest, LoginKeyComesFromSecretsAndAWrongOneIsRefused)
{
    // Kept so that it can be put back below. The second log-in then shows that the key alone
    // caused the refusal, and that a refused client can try again.
    const QString key = Tdm_CSSMS::LoginKey();
    Secrets().setValue(QLatin1String(Tdm_CSSMS::LoginKeyName), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_EQ(raisedText([&] { sms->Login(); }), QStringLiteral("因为某种原因登录服务端失败"));
    EXPECT_FALSE(sms->GetLogined());
    Secrets().setValue(QLatin1String(Tdm_CSSMS::LoginKeyName), key);
    sms->Login();
    EXPECT_TRUE(sms->GetLogined());
}

TEST_F(SMSClientTest, WithoutAConfiguredKeyTheInstallationMakesItsOwnOnce)
{
    Secrets().setValue(QLatin1String(Tdm_CSSMS::LoginKeyName), QString());
    const QString made = Tdm_CSSMS::LoginKey();
    // The made key is a GUID in braces with upper-case hex digits, in groups of 8, 4, 4, 4 and 12.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$")).match(made).hasMatch())
        << made.toStdString();
    // The new key is written back to Secrets. Without that, each call would make another one and
    // no server could ever be given a matching key.
    EXPECT_EQ(Secrets().value(QLatin1String(Tdm_CSSMS::LoginKeyName), QString()), made);
    EXPECT_EQ(Tdm_CSSMS::LoginKey(), made);
    // The server holds the key its operator made, not this one.
    EXPECT_NE(made, server->store().value(SMSServiceStore::loginKeyKey()));
    EXPECT_EQ(raisedText([&] { sms->Login(); }), QStringLiteral("因为某种原因登录服务端失败"));
}

TEST_F(SMSClientTest, UnreachableServiceSaysAccessFailed)
{
    server->stop();
    EXPECT_TRUE(raisedText([&] { sms->Login(); }).startsWith(QStringLiteral("访问服务端失败:")));
}

// Every call of the SMS windows to a server that does not answer is said in
// the program's words: the log-in, the account status (the send dialog, the
// reminder list), the day changes (the SMS log) and a send, on the calling
// thread and behind the wait; no English text or address reaches the user.
TEST_F(SMSClientTest, EveryCallToAServerThatDoesNotAnswerIsSaidInTheProgramsWords)
{
    server->stop();
    const QString noServer = QStringLiteral("无法连接服务端，请检查网络和服务端地址，稍后再试。");
    struct Case
    {
        // Printed with a failed check, to tell which call broke.
        const char *name;
        std::function<void()> call;
    };
    int sent = 0, points = 0;
    // Three numbers stay under the limit of ten and are sent on the calling thread; twelve go to
    // the worker. The two send cases therefore cover both paths.
    QStringList few = numbers(3), many = numbers(12);
    const Case cases[] = {
        {"log-in", [&] { sms->Login(); }},
        {"account status", [&] { sms->RefreshAccountStatus(); }},
        {"day changes", [&] { sms->LoadAccountDayChangeDetails(); }},
        {"send", [&] { sms->SendSMS(QStringLiteral("MsgCate=1"), few, QStringLiteral("hi"), sent, points); }},
        {"send behind the wait", [&] { sms->SendSMS(QStringLiteral("MsgCate=1"), many, QStringLiteral("hi"), sent, points); }},
    };
    for (const Case &c : cases) {
        const QString text = raisedText(c.call);
        // Searched for inside the text, not compared whole, because a call may put its own words
        // around it, as Login does with 访问服务端失败:.
        EXPECT_TRUE(text.contains(noServer)) << c.name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("URL:"))) << c.name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("connection"), Qt::CaseInsensitive)) << c.name << ": " << text.toStdString();
    }
}

// The census of the service's calls, read from the module's source: every
// call to the SMS service goes through the two wrappers that say a silent
// server in the program's words.
TEST(SMSClientSource, EveryServiceCallGoesThroughTheWrappers)
{
    // The sources are read at run time, so the source tree must still be at QUELLIX_SOURCE_ROOT
    // when the test runs. The macro has to be a string literal to be joined with the path.
    QFile source(QStringLiteral(QUELLIX_SOURCE_ROOT "/messaging/Tdm_CSSMS.cpp"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(source.readAll());
    static const QRegularExpression call(QStringLiteral(R"(\.Invoke(Bool)?\()"));
    QStringList found;
    for (auto m = call.globalMatch(text); m.hasNext();)
        found << m.next().captured(0);
    // Compares number and order as well: a third call anywhere in the module fails here, and so
    // does moving the InvokeBool call above the Invoke call.
    EXPECT_EQ(found, (QStringList{QStringLiteral(".Invoke("), QStringLiteral(".InvokeBool(")}));
    // Matches the wrapper's line character for character, spaces included, so reformatting or
    // renaming in that line means changing this pattern too.
    static const QRegularExpression wrapped(
        QStringLiteral(R"(answered<QString>\(\[&\] \{ return GetSMSOperateIntf\(\)\.Invoke\(operation, args\); \}\))"));
    EXPECT_TRUE(wrapped.match(text).hasMatch());
    // Nothing else in the program opens a client of the service.
    for (const QString &folder : QDir(QStringLiteral(QUELLIX_SOURCE_ROOT)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The tests must be left out, as this very file contains the name searched for. Build
        // output and hidden folders are no program source. Files lying directly in the root are
        // not visited either.
        if (folder == QLatin1String("tests") || folder.startsWith(QLatin1String("build")) || folder.startsWith(QLatin1Char('.')))
            continue;
        QDirIterator it(QStringLiteral(QUELLIX_SOURCE_ROOT "/") + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("messaging/Tdm_CSSMS.cpp")) || path.endsWith(QLatin1String("messaging/Tdm_CSSMS.h")))
                continue;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            // A plain search of the bytes, so even a comment that mentions the name counts as a
            // use.
            EXPECT_FALSE(f.readAll().contains("GetSMSOperateIntf")) << path.toStdString();
        }
    }
}

TEST_F(SMSClientTest, TwoHundredFiftyNumbersGoInCallsOfHundredHundredFifty)
{
    sms->Login();
    QStringList list = numbers(250);
    // Blanks around the first number must be gone both from the request and from the caller's own
    // list, which are checked separately below.
    list[0] = QStringLiteral("  ") + list[0] + QStringLiteral(" ");
    int sent = 0, points = 0;
    sms->SendSMS(QStringLiteral("MsgCate=1"), list, QStringLiteral("周末店庆"), sent, points);

    const auto calls = sends();
    ASSERT_EQ(calls.size(), 3);
    QList<int> sizes;
    for (const auto &c : calls)
        sizes << int(c.arg(QStringLiteral("sDestSet")).split(QLatin1Char(',')).size());
    // 250 numbers at no more than 100 a call: two full calls and one with the remaining 50.
    EXPECT_EQ(sizes, (QList<int>{100, 100, 50}));
    EXPECT_TRUE(calls[0].arg(QStringLiteral("sDestSet")).startsWith(numbers(1)[0] + QStringLiteral(",")));
    EXPECT_FALSE(calls[0].arg(QStringLiteral("sDestSet")).contains(QLatin1Char(' ')));
    EXPECT_EQ(calls[0].arg(QStringLiteral("sContext")), QStringLiteral("MsgCate=1"));
    EXPECT_EQ(sent, 250);
    // The four characters fit into one unit, so each number costs one point, and the account's
    // 1000 fall to 750.
    EXPECT_EQ(points, 250);
    EXPECT_EQ(sms->GetSurplus(), 750);
    // Ten numbers or more: on the worker behind the wait dialog.
    EXPECT_EQ(wait.shown, 1);
    EXPECT_EQ(wait.delaySec, 3);
    EXPECT_EQ(wait.content, QStringLiteral("向服务端提交短信"));
    EXPECT_EQ(wait.waitNo(), 7);
    EXPECT_EQ(wait.progress().last(), (QPair<qint64, qint64>{250, 250}));
    EXPECT_EQ(list.size(), 250);
    EXPECT_EQ(list[0], numbers(1)[0]);
}

TEST_F(SMSClientTest, FewerThanTenSendOnTheCallingThreadAndTheListIsTrimmed)
{
    sms->Login();
    // One padded number, one empty entry and one of blanks only. SendSMS cleans the caller's list
    // in place, so a single number is left.
    QStringList list{QStringLiteral(" 13900000001 "), QString(), QStringLiteral("   ")};
    int sent = 0, points = 0;
    sms->SendSMS(QStringLiteral("MsgCate=2"), list, QStringLiteral("您好"), sent, points);
    EXPECT_EQ(list, QStringList{QStringLiteral("13900000001")});
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(wait.shown, 0);
    ASSERT_EQ(sends().size(), 1);
    EXPECT_EQ(sends()[0].arg(QStringLiteral("sDestSet")), QStringLiteral("13900000001"));
}

TEST_F(SMSClientTest, BlankListMakesNoCall)
{
    QStringList list{QString(), QStringLiteral("  ")};
    // Starting at -1 proves that SendSMS sets both results to zero itself, even when it has
    // nothing to send.
    int sent = -1, points = -1;
    sms->SendSMS(QStringLiteral("MsgCate=2"), list, QStringLiteral("x"), sent, points);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(points, 0);
    // Counts requests of every kind. The client was not logged in, so this also shows that a blank
    // list does not cause a log-in.
    EXPECT_EQ(server->received().size(), 0);
}

TEST_F(SMSClientTest, SignatureGoesInTheContextAndTheServiceChargesItsRoom)
{
    sms->Login();
    sms->SetTailSign(QStringLiteral("丽人坊"));
    // With a limit of 10 the signature makes the difference: the 6 characters alone would cost one
    // unit.
    setStore(SMSServiceStore::maxWordsKey(), QStringLiteral("10"));
    QStringList list{QStringLiteral("13900000001")};
    int sent = 0, points = 0;
    // 6 characters and the bracketed signature of 3 make 11: two units.
    sms->SendSMS(QStringLiteral("MsgCate=1"), list, QStringLiteral("周末店庆开业"), sent, points);
    ASSERT_EQ(sends().size(), 1);
    EXPECT_EQ(sends()[0].arg(QStringLiteral("sContext")),
              QStringLiteral("MsgCate=1;smstailsign=") + Tvx_StrTools::UrlEncode(QStringLiteral("丽人坊")));
    EXPECT_EQ(points, 2);
    // The charge the client reports must agree with the one the service recorded.
    EXPECT_EQ(SMSServiceStore::sent(server->store()).at(0).points, 2);
}

// One row of the table: a signature, the two limits the server reports, and the content length
// that should remain for the user.
struct MaxWordsCase
{
    const char *sign;
    int maxWords;
    const char *maxWordsOrg;   // '' leaves the attribute out
    int usable;
};

// Adds the table's parameter to the SMS fixture, so each row runs with a fixture of its own.
class SMSMaxWords : public SMSClientTest, public ::testing::WithParamInterface<MaxWordsCase>
{
};

TEST_P(SMSMaxWords, SignatureShortensTheLimit)
{
    const MaxWordsCase c = GetParam();
    setStore(SMSServiceStore::maxWordsKey(), QString::number(c.maxWords));
    setStore(SMSServiceStore::maxWordsOrgKey(), QString::fromUtf8(c.maxWordsOrg));
    sms->SetTailSign(QString::fromUtf8(c.sign));
    // The limits were only put into the server's store; the client learns them from the status
    // reply, so the refresh has to come before the check.
    sms->RefreshAccountStatus();
    EXPECT_EQ(sms->GetContentMaxWords(), c.usable);
}

// A signature costs its characters plus two for the brackets: abc leaves 70 - 3 - 2 = 65. If the
// server also reports an original limit, that one is the base: 64 - 5 = 59. Without a signature
// the original limit is ignored, and 0 or text that is no number counts as absent. 丽人坊 also gives
// 65, as characters are counted, not bytes.
INSTANTIATE_TEST_SUITE_P(Table, SMSMaxWords,
                         ::testing::Values(MaxWordsCase{"", 70, "", 70}, MaxWordsCase{"", 70, "64", 70},
                                           MaxWordsCase{"abc", 70, "", 65}, MaxWordsCase{"abc", 70, "0", 65},
                                           MaxWordsCase{"abc", 70, "64", 59}, MaxWordsCase{"丽人坊", 70, "", 65},
                                           MaxWordsCase{"abc", 70, "x", 65}));

TEST_F(SMSClientTest, DroppedSessionLogsInOnceAndALaterFailureKeepsTheRestInAFile)
{
    // The client counts as logged in, the server has forgotten the session.
    sms->Login();
    SMSServiceStore::forgetSessions(server->store());
    // Answers are used up in order. Two calls are answered normally: the first is refused for the
    // lost session, the second repeats the same batch after the new log-in. The third call,
    // carrying the second batch, meets the fault.
    server->script(QStringLiteral("SendSMS_2"), ScriptedAnswer::delay(0, 2));
    server->script(QStringLiteral("SendSMS_2"), ScriptedAnswer::fault(QStringLiteral("短信网关繁忙")));
    QStringList list = numbers(250);
    int sent = 0, points = 0;
    const QString text = raisedText([&] { sms->SendSMS(QStringLiteral("MsgCate=1"), list, QStringLiteral("hi"), sent, points); });

    EXPECT_EQ(server->receivedCount(QStringLiteral("OperateLogin")), 2);   // the first and the one re-login
    EXPECT_EQ(server->receivedCount(QStringLiteral("SendSMS_2")), 3);
    EXPECT_EQ(sent, 100);   // the first batch, repeated after the log-in
    const QStringList files = failureFiles();
    ASSERT_EQ(files.size(), 1);
    // The digits are a yyMMddhhmmss stamp: 260314093015 is 14 March 2026, 09:30:15. An exact name
    // can be expected only because the time does not move during the test.
    EXPECT_EQ(files[0], QStringLiteral("群发未发送成功的号码集-260314093015.txt"));
    const QString path = QDir::toNativeSeparators(QDir(folder()).absoluteFilePath(files[0]));
    // The call's own message (the service's fault text) comes first.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Server was unable to process request. ---> 短信网关繁忙 注意")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" 注意：已有部分号码已提交成功，未成功提交的号码保存在“") + path +
                              QStringLiteral("”文件中。")))
        << text.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is GBK text with one number per line and CRLF line ends.
    const QStringList lines = GbkCodec::decode(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The first 100 were delivered, so exactly the other 150 must be in the file, in their old
    // order. A number too many would get the message twice when the file is sent again.
    EXPECT_EQ(lines, numbers(250).mid(100));
}

TEST_F(SMSClientTest, FailuresInTheSameSecondKeepBothFiles)
{
    sms->Login();
    // The fault is queued twice, one for each round.
    server->script(QStringLiteral("SendSMS_2"), ScriptedAnswer::fault(QStringLiteral("断开"), 2));
    for (int round = 0; round < 2; ++round) {
        QStringList list{QStringLiteral("13900000001"), QStringLiteral("13900000002")};
        int sent = 0, points = 0;
        EXPECT_TRUE(raisedText([&] { sms->SendSMS(QStringLiteral("MsgCate=2"), list, QStringLiteral("hi"), sent, points); })
                        .contains(QStringLiteral("---> 断开 注意")));
    }
    // Both failures carry the same time stamp, so the second file gets -2 instead of overwriting
    // the first. It is listed first because '-' sorts before '.'.
    EXPECT_EQ(failureFiles(), (QStringList{QStringLiteral("群发未发送成功的号码集-260314093015-2.txt"),
                                           QStringLiteral("群发未发送成功的号码集-260314093015.txt")}));
}

TEST_F(SMSClientTest, RefusedSendRaisesTheCauseAndWritesNoFile)
{
    sms->Login();
    // Changed only after the log-in, so that the send is what gets refused.
    setStore(SMSServiceStore::accountStatusKey(), QStringLiteral("2"));
    QStringList list = numbers(3);
    int sent = 0, points = 0;
    EXPECT_EQ(raisedText([&] { sms->SendSMS(QStringLiteral("MsgCate=2"), list, QStringLiteral("hi"), sent, points); }),
              QStringLiteral("短信账户不可用"));
    // A refusal by the service is raised as its bare cause, without the 注意 notice and the file
    // that follow a fault during a send.
    EXPECT_TRUE(failureFiles().isEmpty());
}

TEST_F(SMSClientTest, WorkerFailureReachesTheCaller)
{
    sms->Login();
    // A balance of 5 cannot pay for 12 numbers. Twelve are enough to use the worker, so the error
    // has to cross from that thread to the caller.
    setStore(SMSServiceStore::surplusKey(), QStringLiteral("5"));
    QStringList list = numbers(12);
    int sent = 0, points = 0;
    EXPECT_EQ(raisedText([&] { sms->SendSMS(QStringLiteral("MsgCate=1"), list, QStringLiteral("hi"), sent, points); }),
              QStringLiteral("短信余额不足"));
    EXPECT_EQ(wait.shown, 1);
}

TEST_F(SMSClientTest, EndingTheWaitSaysInterruptedByHand)
{
    sms->Login();
    wait.endByUser = true;
    // At least ten numbers are needed here; a shorter list shows no wait that could be ended.
    QStringList list = numbers(20);
    int sent = 0, points = 0;
    EXPECT_EQ(raisedText([&] { sms->SendSMS(QStringLiteral("MsgCate=1"), list, QStringLiteral("hi"), sent, points); }),
              QStringLiteral("调用被手工中断"));
    // SendSMS returns to the caller as soon as the wait is ended, while the worker may still be
    // busy. It has to finish before the fixture is torn down.
    sms->WaitForWorker();
}

TEST_F(SMSClientTest, StatusFromTheWorkerReachesTheGuiThread)
{
    sms->Login();
    // Atomic, because a signal emitted on the wrong thread would run the handler on the worker.
    std::atomic<bool> onGui{true};
    int changed = 0;
    // Connected without a context object, so the handler runs directly on whichever thread emits
    // the signal. That is what makes the thread check meaningful.
    QObject::connect(sms.get(), &Tdm_CSSMS::AccountStatusChanged, [&] {
        ++changed;
        if (QThread::currentThread() != qApp->thread())
            onGui = false;
    });
    QStringList list = numbers(30);
    int sent = 0, points = 0;
    sms->SendSMS(QStringLiteral("MsgCate=1"), list, QStringLiteral("hi"), sent, points);
    // Keeps the event loop running while it waits, so that a status handed over from the worker
    // can be delivered to this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed == 1; }, 10000));
    EXPECT_TRUE(onGui);
}

TEST_F(SMSClientTest, DayChangesAreLoadedFromTheRecordSet)
{
    sms->Login();
    QStringList list = numbers(3);
    int sent = 0, points = 0;
    sms->SendSMS(QStringLiteral("MsgCate=1"), list, QStringLiteral("hi"), sent, points);
    sms->LoadAccountDayChangeDetails();
    MemTable &t = sms->dmd_AccountDayChangeDetails();
    ASSERT_EQ(t.rowCount(), 1);
    // One call with three numbers: the count goes up by one, the total by three.
    EXPECT_EQ(t.asInteger(QStringLiteral("nSendCount")), 1);
    EXPECT_EQ(t.asInteger(QStringLiteral("nSendTotal")), 3);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("nSendTotal"))).label(), QStringLiteral("发送短信|短信数"));
}

TEST_F(SMSClientTest, SendingWrapperInterfaceChargesThePoints)
{
    sms->Login();
    // Goes through the interface, whose SendSMS takes the list as a temporary and returns the
    // charge as a double.
    ISMSClient &client = *sms;
    double charged = 0;
    int sent = 0;
    client.SendSMS(QStringLiteral("MsgCate=2"), {QStringLiteral("13900000001")}, charged, sent, QStringLiteral("hi"));
    EXPECT_EQ(sent, 1);
    EXPECT_DOUBLE_EQ(charged, 1);
}

} // namespace quellix::test
