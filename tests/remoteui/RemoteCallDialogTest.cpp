#include "tests/remote/CallFixture.h"
#include "core/tools/Exceptions.h"
#include "core/gui/MessageService.h"
#include "tests/remote/RaisedText.h"
#include "remoteui/Tfm_RemoteCallWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitResult.h"
#include "core/data/Tvx_XMLTools.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quellix;
using test::CallModule;

namespace {

const QString kCall = QStringLiteral("CommonRemoteCall");
const QString kEcho = QStringLiteral("shop_echo");

using test::raisedText;

// The module waiting behind the real dialog, whose second lasts 25 ms unless
// a test needs real seconds.
struct DialogCalls
{
    CallModule m;
    std::shared_ptr<Tfm_RemoteCallWaitResult> dlg = std::make_shared<Tfm_RemoteCallWaitResult>();
    bool everRevealed = false;
    QTimer watch;

    explicit DialogCalls(int tickMSec = 25)
    {
        dlg->SetTickMSec(tickMSec);
        m.svr->SetCanSelfStopWait(true);
        m.svr->SetWaitUi(dlg);
        m.svr->SetCallTimeoutMSec(3000); // the dialog shows after 3 "seconds"
        m.svr->Login(Tdm_RemoteSvr::MainServer);
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [this] { everRevealed = everRevealed || dlg->Revealed(); });
        watch.start();
    }
};

} // namespace

TEST(CallBehindDialog, FastCallShowsNoDialog)
{
    // Real seconds: on a loaded machine a quick call may still take longer
    // than three short ticks.
    DialogCalls d(1000);
    const QDomDocument doc = d.m.svr->CommonRemoteCall(kEcho, QString());
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("Echo")), QStringLiteral("1"));
    EXPECT_FALSE(d.everRevealed);
    EXPECT_LE(d.dlg->ElapsedSec(), 2);
}

TEST(CallBehindDialog, SlowCallShowsTheDialogCountingAndStillAnswers)
{
    DialogCalls d;
    d.m.main->script(kCall, ScriptedAnswer::delay(250));
    const QDomDocument doc = d.m.svr->CommonRemoteCall(kEcho, QString());
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("Echo")), QStringLiteral("1"));
    EXPECT_TRUE(d.everRevealed);
    EXPECT_GE(d.dlg->ElapsedSec(), 3);
}

TEST(CallBehindDialog, FailingDroppedAndTimedOutCallsRaiseTheWorkersText)
{
    DialogCalls d;
    d.m.svr->SetReceiveTimeoutMSec(200);
    d.m.main->script(kCall, ScriptedAnswer::fault(QStringLiteral("积分不足")));
    EXPECT_EQ(raisedText([&] { d.m.svr->CommonRemoteCall(kEcho, QString()); }), QStringLiteral(" 积分不足"));
    d.m.main->script(kCall, ScriptedAnswer::truncated());
    EXPECT_EQ(raisedText([&] { d.m.svr->CommonRemoteCall(kEcho, QString()); }), QStringLiteral("与服务端的连接意外中断，请稍后再试。"));
    d.m.main->script(kCall, ScriptedAnswer::delay(1000));
    EXPECT_EQ(raisedText([&] { d.m.svr->CommonRemoteCall(kEcho, QString()); }), QStringLiteral("远程调用请求超时"));
}

TEST(CallBehindDialog, StoppedWaitRaisesAndTheLateReplyIsDropped)
{
    DialogCalls d;
    // The reply is held at the server until the user has ended the wait, so
    // it comes late however slow the machine is.
    d.m.main->script(kCall, ScriptedAnswer::heldUntilOpened(QStringLiteral("stopped")));
    auto *button = d.dlg->findChild<QPushButton *>(QStringLiteral("Btn_StopWait"));
    QTimer click;
    click.setInterval(5);
    QObject::connect(&click, &QTimer::timeout, [&] {
        if (d.dlg->Revealed() && d.dlg->ElapsedSec() >= 4) {
            click.stop();
            QTest::mouseClick(button, Qt::LeftButton);
            d.m.main->openGate(QStringLiteral("stopped"));
        }
    });
    click.start();
    EXPECT_EQ(raisedText([&] { d.m.svr->CommonRemoteCall(kEcho, QString()); }),
              QStringLiteral("等待服务器返回请求结果已被终止，请重新进行操作 !"));
    // The call still ends on the server; its worker's report goes nowhere and
    // the next call waits for its own worker only.
    d.m.main->script(kCall, ScriptedAnswer::delay(200));
    d.m.main.answer(QStringLiteral("shop_second"), test::okReply(QStringLiteral("Second=\"1\"")));
    const QDomDocument doc = d.m.svr->CommonRemoteCall(QStringLiteral("shop_second"), QString());
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("Second")), QStringLiteral("1"));
    EXPECT_TRUE(d.m.svr->WaitForCallWorkers(15000));
    EXPECT_FALSE(d.dlg->isVisible());
}

TEST(CallBehindDialog, CallbackAndDirectCallsNeverShowTheDialog)
{
    DialogCalls d;
    bool done = false;
    d.m.svr->CommonRemoteCall(kEcho, QString(), [&](bool, const QString &, const QString &) { done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 15000));
    d.m.svr->CommonRemoteCallSync(kEcho, QString());
    EXPECT_FALSE(d.everRevealed);
    EXPECT_FALSE(d.dlg->Showing());
}

// ---- the generic call behind Tfm_RemoteCallWaitDlg ----------------------------

namespace {

// The pattern of every caller: the call with a callback that reports to the
// dialog, then the wait.
// `replied` hears the call's reply come back, however late.
int callBehindWaitDlg(Tdm_RemoteSvr &svr, Tfm_RemoteCallWaitDlg &dlg, const QString &verb, QString &error,
                      std::function<void()> replied = {})
{
    const int wait = dlg.BeginWait();
    svr.CommonRemoteCall(verb, QString(), [&dlg, wait, replied](bool ok, const QString &e, const QString &reply) {
        if (replied)
            replied();
        if (!ok) {
            dlg.Finish(false, e, wait);
            return;
        }
        QString cause;
        const bool succeeded = Tvx_XMLTools::CheckResult(Tvx_XMLTools::ParseXml(reply), cause);
        dlg.Finish(succeeded, cause, wait);
    });
    return dlg.ShowWait(QStringLiteral("下载项目资料"), error, 0, 0);
}

} // namespace

TEST(CallBehindWaitDlg, SucceededRefusedAndFailedCalls)
{
    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    Tfm_RemoteCallWaitDlg dlg;
    dlg.SetTickMSec(25);
    QString error;
    EXPECT_EQ(callBehindWaitDlg(*m.svr, dlg, kEcho, error), 1);
    m.main.answer(QStringLiteral("shop_refuse"), QStringLiteral("<Result Succeed=\"False\" Cause=\"没有权限\"/>"));
    EXPECT_EQ(callBehindWaitDlg(*m.svr, dlg, QStringLiteral("shop_refuse"), error), 2);
    EXPECT_EQ(error, QStringLiteral("没有权限"));
    m.main.stop();
    EXPECT_EQ(callBehindWaitDlg(*m.svr, dlg, kEcho, error), 2);
    EXPECT_EQ(error, QStringLiteral("无法连接服务端，请检查网络和服务端地址，稍后再试。"));
}

TEST(CallBehindWaitDlg, ReplyAfterTheUserEndedTheWaitIsDropped)
{
    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    Tfm_RemoteCallWaitDlg dlg;
    dlg.SetTickMSec(25);
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    // Both replies are held at the server until the steps below let them
    // go, so the order of events does not hang on the machine's speed.
    m.main->script(kCall, ScriptedAnswer::heldUntilOpened(QStringLiteral("first")));
    ScriptedAnswer secondFault = ScriptedAnswer::fault(QStringLiteral("第二次"));
    secondFault.gate = QStringLiteral("second");
    m.main->script(kCall, secondFault);
    const int before = m.main->receivedCount(kCall);
    auto firstReplied = std::make_shared<bool>(false);
    int step = 0;
    QTimer steps;
    steps.setInterval(5);
    QObject::connect(&steps, &QTimer::timeout, &dlg, [&] {
        const int arrived = m.main->receivedCount(kCall) - before;
        if (step == 0 && arrived >= 1) {
            // The user ends the first wait while its call is out.
            step = 1;
            dlg.TerminateClicked();
        } else if (step == 1 && arrived >= 2) {
            // The first reply comes back while the next wait runs ...
            step = 2;
            m.main->openGate(QStringLiteral("first"));
        } else if (step == 2 && *firstReplied) {
            // ... and only then the next call's own.
            step = 3;
            m.main->openGate(QStringLiteral("second"));
        }
    });
    steps.start();
    QString error;
    EXPECT_EQ(callBehindWaitDlg(*m.svr, dlg, kEcho, error, [firstReplied] { *firstReplied = true; }), 3);

    // The next wait is ended by its own call only, not by the late reply.
    EXPECT_EQ(callBehindWaitDlg(*m.svr, dlg, kEcho, error), 2);
    EXPECT_EQ(error, QStringLiteral(" 第二次"));
    EXPECT_EQ(step, 3);
    EXPECT_TRUE(m.svr->WaitForCallWorkers(15000));
}
