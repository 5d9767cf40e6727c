/*
 * Checks the server access status screen by clicking its widgets and reading back both its labels
 * and the state left in the remote module. Apart from the table of request targets, which needs no
 * form, the tests build a Screen, pass its services() to a form and work on that form. The mirror
 * and the status sources are fakes that a test can change between two refreshes. Where a click
 * raises a message, a MessageService::Script made beforehand gives the answers and keeps the
 * texts. The form works through pointers into the Screen until it is destroyed, so the Screen is
 * declared first.
 */
#include "remoteui/ISemiOfflineControl.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "remoteui/Tfm_SvrAccessStatus.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

// The mirror as the screen sees it: a count, a check that may refuse.
struct FakeMirror : ISemiOfflineControl
{
    int waiting = 0;
    // Empty lets the check pass; any other text is thrown as an Exception, and the screen is
    // expected to show that text.
    QString refusal;
    // Counted before the refusal is thrown, so a refused check counts too.
    int checks = 0;
    int WaitCallCount() override { return waiting; }
    void CheckCanSwitchOn() override
    {
        ++checks;
        if (!refusal.isEmpty())
            throw Exception(refusal);
    }
    void ShowAllDataSync(QWidget *) override {}
    void ShowCardResultDisposeDlg(QWidget *) override {}
};

// Owns what the form's services point at and is itself the sources object, so it has to outlive
// each form made from it.
struct Screen : IServerStatusSources
{
    Tdm_RemoteSvr remote;
    FakeMirror mirror;
    Tfm_DisposeWaitDlg wait;
    QStringList logged;
    // Starts as a callable that does nothing, not as an empty std::function: RebuildKeyCorr()
    // calls it without a test, and calling an empty one throws std::bad_function_call.
    std::function<void()> rebuild = [] {};
    int waitingRows = 3;

    // Hands out addresses, not copies. A later change to waitingRows or mirror.waiting is
    // therefore what the form reads at its next refresh.
    Tfm_SvrAccessStatus::Services services()
    {
        Tfm_SvrAccessStatus::Services s;
        s.remote = &remote;
        s.semiOffline = &mirror;
        s.waitDlg = &wait;
        s.sources = this;
        return s;
    }
    int UploadWaitCount() override { return waitingRows; }
    QString SysInfo(const QString &name) override
    {
        // One name has a stamp and the others read as empty. That is why the full sync label shows
        // a time while the incremental one shows "[从未]".
        return name == QLatin1String("DASTimeStamp") ? QStringLiteral("2026-12-13 18:05:00") : QString();
    }
    void RebuildKeyCorr() override { rebuild(); }
    void Log(const QString &text, int) override { logged << text; }
};

// Reads the style sheet text only, so a colour set through the palette would not count as green.
bool isGreen(QLabel *label) { return label->styleSheet().contains(QLatin1String("#008000")); }

} // namespace

TEST(SvrAccessStatus, WhereRequestsGoForEachServerState)
{
    struct Case
    {
        const char *name;
        bool mainCan, mainOn, reduCan, reduOn, adapter;
        QString target;
        bool green;
    };
    // The flags stand in the order of the struct's fields. The fifth row shows which one wins: the
    // main server is reachable and allowed, yet with the adapter reported and the backup not
    // allowed the answer is no server at all.
    const QList<Case> cases{
        {"main reachable and allowed", true, true, false, true, false, QStringLiteral("主服务端"), true},
        {"main reachable but not allowed, backup allowed", true, false, true, true, false, QStringLiteral("转发主服务端"), true},
        {"main down, backup up", false, true, true, true, false, QStringLiteral("转发主服务端"), true},
        {"backup took over", true, true, true, true, true, QStringLiteral("冗余服务端"), true},
        {"adapter reported but backup not allowed", true, true, true, false, true, QStringLiteral("无服务端"), false},
        {"nothing reachable", false, true, false, true, false, QStringLiteral("无服务端"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts false, so the rows that expect true prove that RequestTarget() sets it.
        bool green = false;
        EXPECT_EQ(Tfm_SvrAccessStatus::RequestTarget(c.mainCan, c.mainOn, c.reduCan, c.reduOn, c.adapter, green), c.target);
        EXPECT_EQ(green, c.green);
    }
    EXPECT_EQ(Tfm_SvrAccessStatus::ServerStatusText(true, false), QStringLiteral("可访问不允许"));
    EXPECT_EQ(Tfm_SvrAccessStatus::ServerStatusText(false, false), QStringLiteral("无访问不允许"));
    // No stamp reads as never; a stamp is cut to the minute, so 18:05:00 becomes 18:05.
    EXPECT_EQ(Tfm_SvrAccessStatus::TimeStampText(QString()), QStringLiteral("[从未]"));
    EXPECT_EQ(Tfm_SvrAccessStatus::TimeStampText(QStringLiteral("2026-12-13 18:05:00")), QStringLiteral("2026-12-13 18:05"));
}

TEST(SvrAccessStatus, TheScreenShowsTheModulesStateAndTheSwitchesChangeIt)
{
    Screen s;
    // Set before the form exists, because the form takes the state of its check boxes from the
    // module. The boxes are negative: checked means the server is not to be connected.
    s.remote.SetReduSvrEnabled(false);
    Tfm_SvrAccessStatus form(s.services(), true);
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" 服务端访问状态"));
    EXPECT_EQ(form.Panel_MainSvrStatus->text(), QStringLiteral("无法访问"));
    EXPECT_FALSE(isGreen(form.Panel_MainSvrStatus));
    EXPECT_EQ(form.Panel_ReduSvrStatus->text(), QStringLiteral("无访问不允许"));
    EXPECT_EQ(form.Panel_RequestToSvr->text(), QStringLiteral("无服务端"));
    EXPECT_TRUE(form.CheckBox_NonConnReduSvr->isChecked());
    EXPECT_EQ(form.Label_UploadWaitCount->text(), QStringLiteral("3"));
    EXPECT_EQ(form.Label_LastAllSync->text(), QStringLiteral("2026-12-13 18:05"));
    EXPECT_EQ(form.Label_LastIncrSync->text(), QStringLiteral("[从未]"));
    EXPECT_EQ(form.Label_HalfOfflineStatus->text(), QStringLiteral("未开启"));
    form.CheckBox_NonConnMainSvr->click();
    EXPECT_FALSE(s.remote.MainSvrEnabled());
    form.CheckBox_NonConnReduSvr->click();
    EXPECT_TRUE(s.remote.ReduSvrEnabled());
    // The second refresh shows what changed since the first.
    s.waitingRows = 5;
    s.mirror.waiting = 2;
    form.RefreshStatus();
    EXPECT_EQ(form.Label_UploadWaitCount->text(), QStringLiteral("5"));
    EXPECT_EQ(form.Label_WaitCallNumber->text(), QStringLiteral("2"));
    EXPECT_FALSE(isGreen(form.Label_WaitCallNumber));
    // Still unreachable as before, but the click above also disallowed the main server, so the
    // text now names both.
    EXPECT_EQ(form.Panel_MainSvrStatus->text(), QStringLiteral("无访问不允许"));

    Tfm_SvrAccessStatus without(s.services(), false);
    // isHidden() tells whether the group itself was hidden. isVisible() would be false for it in
    // any case, since this form is never shown.
    EXPECT_TRUE(without.GroupBox_LocalRedu->isHidden());
}

// While the screen is open the heartbeats run at its refresh pace, so a
// server gone away reads so within seconds; the shop's pace comes back when
// it closes.
TEST(SvrAccessStatus, TheHeartbeatsFollowTheScreenWhileItIsOpen)
{
    Screen s;
    s.remote.SetHeartbeatIntervalMSec(30000);
    {
        // The inner scope destroys the form, and the interval is expected back at 30000 right
        // after it.
        Tfm_SvrAccessStatus form(s.services(), false);
        EXPECT_LE(s.remote.HeartbeatIntervalMSec(), form.Timer_RefreshStatus.interval());
    }
    EXPECT_EQ(s.remote.HeartbeatIntervalMSec(), 30000);
    // A shop that beats faster keeps its own pace.
    s.remote.SetHeartbeatIntervalMSec(500);
    {
        Tfm_SvrAccessStatus form(s.services(), false);
        EXPECT_EQ(s.remote.HeartbeatIntervalMSec(), 500);
    }
    EXPECT_EQ(s.remote.HeartbeatIntervalMSec(), 500);
}

TEST(SvrAccessStatus, CancellingAProxyEditRestoresAndSavingPassesTheValues)
{
    Screen s;
    // Set before the form is made, so that cancelling has an older value to return to.
    s.remote.SetProxy(QStringLiteral("http://old:80"));
    Tfm_SvrAccessStatus form(s.services(), true);
    EXPECT_TRUE(form.Edit_ProxySvrAddress->isReadOnly());
    EXPECT_FALSE(form.Btn_ChangeProxyParamCancel->isEnabled());
    // The same button has two roles: the first click unlocks the edits and renames it to save, the
    // next one saves and locks again.
    form.Btn_ChangeProxyParam->click();
    EXPECT_FALSE(form.Edit_ProxySvrAddress->isReadOnly());
    EXPECT_EQ(form.Btn_ChangeProxyParam->text(), QStringLiteral("保存代理服务参数"));
    form.Edit_ProxySvrAddress->setText(QStringLiteral("http://new:81"));
    form.Btn_ChangeProxyParamCancel->click();
    EXPECT_EQ(form.Edit_ProxySvrAddress->text(), QStringLiteral("http://old:80"));
    EXPECT_TRUE(form.Edit_ProxySvrAddress->isReadOnly());

    form.Btn_ChangeProxyParam->click();
    // Saving tidies the values: the address is trimmed and lower-cased, the user name trimmed and
    // upper-cased (" anna " becomes "ANNA"), while the password "pw" keeps its case.
    form.Edit_ProxySvrAddress->setText(QStringLiteral("  HTTP://New:81 "));
    form.Edit_ProxyUserName->setText(QStringLiteral(" anna "));
    form.Edit_ProxyPassword->setText(QStringLiteral("pw"));
    form.Btn_ChangeProxyParam->click();
    EXPECT_EQ(s.remote.ProxyAddress(), QStringLiteral("http://new:81"));
    EXPECT_EQ(s.remote.ProxyUserName(), QStringLiteral("ANNA"));
    EXPECT_EQ(s.remote.ProxyPassword(), QStringLiteral("pw"));
    EXPECT_EQ(form.Btn_ChangeProxyParam->text(), QStringLiteral("修改代理服务参数"));
}

TEST(SvrAccessStatus, SemiOfflineOnIsCheckedThenAskedAndOffNeedsNoQuestion)
{
    Screen s;
    Tfm_SvrAccessStatus form(s.services(), true);
    MessageService::Script script;
    s.mirror.refusal = QStringLiteral("没有完整同步过数据");
    form.Btn_HalfOffline->click();
    // A single text means the refusal came before any question was asked; the status below must
    // stay 0.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("没有完整同步过数据")});
    EXPECT_EQ(s.remote.LocalReduStatus(), 0);

    script.clear();
    s.mirror.refusal.clear();
    script.answer(MessageService::Answer::Yes);
    form.Btn_HalfOffline->click();
    // An ASSERT, because the entries 0 and 1 are read next and a shorter list would be read past
    // its end.
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown().at(0).kind, MessageService::Kind::Question);
    EXPECT_EQ(script.texts().at(1), QStringLiteral("已开启半脱机功能"));
    EXPECT_EQ(s.remote.LocalReduStatus(), 1);
    EXPECT_EQ(form.Label_HalfOfflineStatus->text(), QStringLiteral("已开启"));
    EXPECT_EQ(form.Btn_HalfOffline->text(), QStringLiteral("关闭半脱机"));

    script.clear();
    // The count is kept to show that switching off runs no check. No answer is scripted either,
    // since no question is expected.
    const int checks = s.mirror.checks;
    form.Btn_HalfOffline->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("已关闭半脱机功能")});
    EXPECT_EQ(s.mirror.checks, checks);
    EXPECT_EQ(s.remote.LocalReduStatus(), 0);
    // Two entries for three clicks: the refused attempt left nothing in the log.
    EXPECT_EQ(s.logged, (QStringList{QStringLiteral("开启半脱机功能"), QStringLiteral("关闭半脱机功能")}));
}

TEST(SvrAccessStatus, ARebuildReportsItsFailureAndNeverASuccessForTheSameRun)
{
    struct Case
    {
        const char *name;
        std::function<void()> rebuild;
        QString shown;
    };
    const QList<Case> cases{
        {"the rebuild fails", [] { throw Exception(QStringLiteral("远程调用失败")); }, QStringLiteral("远程调用失败")},
        {"the rebuild ends", [] {}, QStringLiteral("重构服务端与客户端对应数据完成")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        // A short tick keeps the wait dialog around the rebuild from slowing the test.
        s.wait.SetTickMSec(5);
        s.rebuild = c.rebuild;
        Tfm_SvrAccessStatus form(s.services(), true);
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes);
        form.Btn_RestructClientSvrDataCorrSet->click();
        // The whole list is compared, so a success message after the failure would show up as a
        // third entry and fail.
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确定要重构服务端与客户端对应数据的关系 ?"), c.shown}));
    }
}

// A card-result dialog that cannot open: what it raises is shown.
class CardResultStandIn : public ISemiOfflineControl
{
public:
    int WaitCallCount() override { return 0; }
    void CheckCanSwitchOn() override {}
    void ShowAllDataSync(QWidget *) override {}
    void ShowCardResultDisposeDlg(QWidget *) override { throw NotYetProvided(); }
};

TEST(SvrAccessStatus, AFailureOfTheCardResultDialogIsShown)
{
    Screen s;
    // Declared before the form, which keeps a pointer to it.
    CardResultStandIn pending;
    Tfm_SvrAccessStatus::Services services = s.services();
    services.semiOffline = &pending;
    Tfm_SvrAccessStatus form(services, true);
    MessageService::Script script;
    form.Btn_ShowCardOperateResultAffirmDisposeDlg->click();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("功能尚未提供")}));
    EXPECT_EQ(form.Label_WaitCallNumber->text(), QStringLiteral("0"));
}

// Makes a picture for a person to look at and runs only when QUELLIX_SHOT_DIR names a directory;
// the form is shown for real and must be exposed before it is grabbed.
TEST(SvrAccessStatus, Picture)
{
    const QString dir = qEnvironmentVariable("QUELLIX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "QUELLIX_SHOT_DIR not set";
    Screen s;
    s.remote.SetProxy(QStringLiteral("http://proxy.example:8080"));
    s.remote.SetProxyUserName(QStringLiteral("shop"));
    s.remote.SetProxyPassword(QStringLiteral("secret"));
    s.mirror.waiting = 4;
    Tfm_SvrAccessStatus form(s.services(), true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.grab().save(QDir(dir).filePath(QStringLiteral("SvrAccessStatus.png")));
}
