#include "MirrorFixture.h"

#include "chain_accounts/ui/Tfm_DownloadIntegrateSyncData.h"
#include "core/gui/MessageService.h"
#include "server/ScriptedAnswer.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace quellix;
using namespace quellix::test;

class FullSyncDialogTest : public MirrorTest
{
protected:
    // Sets the time of the last full sync, replacing an earlier one. The dialog shows it and uses
    // it to decide whether to ask before another sync.
    void setStamp(const QString &stamp)
    {
        m_db->exec(QStringLiteral("insert or replace into SysInfo (sName, sValue) values ('DASTimeStamp', ?)"), {stamp});
    }
};

TEST_F(FullSyncDialogTest, ARecentSyncIsConfirmedThenTheDialogFollowsTheLoadToItsEnd)
{
    // This stamp counts as less than 3 days old, so Start asks for confirmation first. The tests
    // with a stamp of 2026-12-01 start without that question.
    setStamp(QStringLiteral("2026-12-12 10:00:00"));
    Tfm_DownloadIntegrateSyncData dialog(*mirror);
    dialog.PrepareShow();
    dialog.show();
    EXPECT_EQ(dialog.Label_LastSyncTime->text(), QStringLiteral("2026-12-12 10:00:00"));
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    dialog.Btn_Start->click();
    EXPECT_FALSE(dialog.Btn_Start->isEnabled());
    EXPECT_TRUE(dialog.Btn_Stop->isEnabled());
    // The dialog hides itself once the load is done, so this wait covers the download and the load
    // together.
    ASSERT_TRUE(waitFor([&] { return dialog.isHidden(); }));
    EXPECT_EQ(script.texts(), (QStringList{u("离上次完整同步的时间尚不到 3 天，过度频繁的重要数据完整同步会给服务器造成不必要的压力，你确定进行同步吗 ?"),
                                           u("完整同步已完成")}));
    EXPECT_TRUE(dialog.Memo_Info->toPlainText().contains(u("载入会员卡信息 2 个")));
    EXPECT_EQ(count(QStringLiteral("su_member_CardInfo")), 2);

    // One full sync a run while the last one is young.
    Tfm_DownloadIntegrateSyncData again(*mirror);
    // A new dialog object is refused as well, so the limit does not belong to the dialog that ran
    // the first sync. This time no question comes first, only the refusal.
    again.PrepareShow();
    MessageService::Script refused;
    again.Btn_Start->click();
    EXPECT_EQ(refused.texts(), QStringList{u("为了避免给服务端造成太大压力，启动软件后只能进行一次重要数据的完整同步操作")});
}

TEST_F(FullSyncDialogTest, AStoppedDownloadIsNotLoadedWhileTheDialogStaysOpen)
{
    setStamp(QStringLiteral("2026-12-01 10:00:00"));
    // The late answer keeps the download under way, so that Stop is clicked before the data
    // arrives.
    server().script(QStringLiteral("CommonRemoteCall"), ScriptedAnswer::delay(1500));
    Tfm_DownloadIntegrateSyncData dialog(*mirror);
    dialog.PrepareShow();
    dialog.show();
    MessageService::Script script;
    dialog.Btn_Start->click();
    dialog.Btn_Stop->click();
    EXPECT_TRUE(dialog.Memo_Info->toPlainText().contains(u("下载过程已被终止")));
    EXPECT_TRUE(dialog.Btn_Start->isEnabled());
    // Stop frees the Start button at once, while the download itself is still running. Only after
    // it has ended do the empty table and the old stamp show that its data was dropped.
    ASSERT_TRUE(waitFor([&] { return !mirror->Syncing(); }));
    EXPECT_EQ(count(QStringLiteral("su_member_CardInfo")), 0);
    EXPECT_EQ(mirror->SysInfo(QStringLiteral("DASTimeStamp")), QStringLiteral("2026-12-01 10:00:00"));
    EXPECT_TRUE(script.texts().isEmpty());
}

TEST_F(FullSyncDialogTest, TheStartUpQuestionsDownloadIsLoadedOnceWhileTheDialogIsOpen)
{
    // Right after log-in: the question's download is on its way when the
    // cashier opens the dialog and starts one too.
    server().script(QStringLiteral("CommonRemoteCall"), ScriptedAnswer::delay(800));
    mirror->StartReplayMonitor(true, false);
    prompts.askYesNo = [](const QString &) { return true; };
    mirror->PromptIntegrateSync();
    // Makes sure the question's download is really running before the dialog opens, or the two
    // would not overlap.
    ASSERT_TRUE(mirror->FullDownloadRunning());
    Tfm_DownloadIntegrateSyncData dialog(*mirror);
    dialog.PrepareShow();
    dialog.show();
    MessageService::Script script;
    dialog.Btn_Start->click();
    EXPECT_FALSE(dialog.Btn_Start->isEnabled());
    ASSERT_TRUE(waitFor([&] { return dialog.isHidden(); }));
    EXPECT_EQ(count(QStringLiteral("su_member_CardInfo")), 2);
    // One request served both: the dialog joined the running download instead of sending its own.
    EXPECT_EQ(sentCount(QStringLiteral("shop_downloadincrsyncdata")), 1);
    EXPECT_FALSE(mirror->SysInfo(QStringLiteral("DASTimeStamp")).isEmpty());
    EXPECT_EQ(dialog.Label_LastSyncTime->text(), mirror->SysInfo(QStringLiteral("DASTimeStamp")));
    EXPECT_EQ(script.texts(), QStringList{u("完整同步已完成")});
}

// The dialog is open but Start is never clicked. The download that the question began must still
// be loaded, although the open dialog did not ask for it.
TEST_F(FullSyncDialogTest, TheStartUpQuestionsDownloadIsNotThrownAwayByAnIdleDialog)
{
    server().script(QStringLiteral("CommonRemoteCall"), ScriptedAnswer::delay(500));
    mirror->StartReplayMonitor(true, false);
    prompts.askYesNo = [](const QString &) { return true; };
    mirror->PromptIntegrateSync();
    Tfm_DownloadIntegrateSyncData dialog(*mirror);
    dialog.PrepareShow();
    dialog.show();
    ASSERT_TRUE(waitFor([&] { return !mirror->Syncing(); }));
    EXPECT_EQ(count(QStringLiteral("su_member_CardInfo")), 2);
    EXPECT_FALSE(mirror->SysInfo(QStringLiteral("DASTimeStamp")).isEmpty());
}

TEST_F(FullSyncDialogTest, Picture)
{
    // The picture is made only on request; without the variable the test is skipped. The two lines
    // are put in by hand, so no sync has to run.
    const QString dir = qEnvironmentVariable("QUELLIX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "QUELLIX_SHOT_DIR not set";
    Tfm_DownloadIntegrateSyncData dialog(*mirror);
    dialog.PrepareShow();
    dialog.show();
    dialog.AddInfoLine(u("从服务端下载重要数据..."));
    dialog.AddInfoLine(u("载入会员卡信息 2 个"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.grab().save(QDir(dir).filePath(QStringLiteral("FullSyncDialog.png")));
}

// A full sync that cannot be loaded says so, and the last full-sync time
// stays as it was.
TEST_F(FullSyncDialogTest, AFullSyncThatFailsSaysSoAndKeepsTheLastTime)
{
    setStamp(QStringLiteral("2026-12-01 10:00:00"));
    // Lets the download succeed and makes the load fail: the trigger aborts every insert into the
    // card table, and its text must turn up in the message.
    m_db->exec(QStringLiteral("create trigger refuse_cards before insert on su_member_CardInfo"
                              " begin select raise(abort, 'disk I/O error'); end"));
    Tfm_DownloadIntegrateSyncData dialog(*mirror);
    dialog.PrepareShow();
    dialog.show();
    MessageService::Script script;
    dialog.Btn_Start->click();
    ASSERT_TRUE(waitFor([&] { return !script.texts().isEmpty(); }));
    ASSERT_EQ(script.texts().size(), 1);
    EXPECT_TRUE(script.texts().first().startsWith(u("完整同步失败"))) << script.texts().first().toStdString();
    EXPECT_TRUE(script.texts().first().contains(QStringLiteral("disk I/O error"))) << script.texts().first().toStdString();
    EXPECT_EQ(mirror->SysInfo(QStringLiteral("DASTimeStamp")), QStringLiteral("2026-12-01 10:00:00"));
    EXPECT_EQ(dialog.Label_LastSyncTime->text(), QStringLiteral("2026-12-01 10:00:00"));
    EXPECT_FALSE(dialog.isHidden());
}

// A full download the server cannot give at once (its download places taken
// by other shops, or the answer cut off on a poor line) is asked for again
// by the shop itself, whichever of the start-up question and the dialog
// started it, and the mirror arrives with nobody's help.
TEST_F(FullSyncDialogTest, AFullDownloadTheServerCouldNotGiveIsAskedForAgainUntilItArrives)
{
    const QString busy = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Result Succeed=\"False\" Cause=\"%1\"/>")
                             .arg(u("服务端忙，请稍后再试"));
    const struct
    {
        const char *what;
        // Holds the failing answer together with how many times it is given; after that the server
        // answers normally.
        ScriptedAnswer answer;
        bool byDialog;
    } cases[] = {
        // The dialog first: it allows one full sync a run.
        {"busy, asked by the dialog", ScriptedAnswer::result(busy, 2), true},
        {"busy, asked by the start-up question", ScriptedAnswer::result(busy, 2), false},
        {"cut off, asked by the start-up question", ScriptedAnswer::truncated(1), false},
    };
    for (const auto &c : cases) {
        // The stamp and the cards of the previous case are removed, so the wait for a stamp and
        // the count of 2 below can be met only by this case's own sync.
        m_db->exec(QStringLiteral("delete from SysInfo where sName='DASTimeStamp'"));
        m_db->exec(QStringLiteral("delete from su_member_CardInfo"));
        server().clearScripts();
        server().script(QStringLiteral("CommonRemoteCall/shop_downloadincrsyncdata"), c.answer);
        // The server's count runs on through all the cases, so each one compares with where it
        // began.
        const int before = sentCount(QStringLiteral("shop_downloadincrsyncdata"));
        mirror->StartReplayMonitor(true, false);
        MessageService::Script script;
        std::unique_ptr<Tfm_DownloadIntegrateSyncData> dialog;
        QStringList shown;
        // The function refers to this pass's local list, so it is cleared again at the end of the
        // pass, before the list is gone.
        prompts.showInfo = [&](const QString &text) { shown << text; };
        if (c.byDialog) {
            dialog = std::make_unique<Tfm_DownloadIntegrateSyncData>(*mirror);
            dialog->PrepareShow();
            dialog->show();
            dialog->Btn_Start->click();
        } else {
            prompts.askYesNo = [](const QString &) { return true; };
            mirror->PromptIntegrateSync();
        }
        ASSERT_TRUE(waitFor([&] { return !mirror->SysInfo(QStringLiteral("DASTimeStamp")).isEmpty(); })) << c.what;
        ASSERT_TRUE(waitFor([&] { return !mirror->Syncing(); })) << c.what;
        EXPECT_EQ(count(QStringLiteral("su_member_CardInfo")), 2) << c.what;
        // Each failed answer costs one request and the good one costs one more: two busy answers
        // make 3 requests, one cut off answer makes 2.
        EXPECT_EQ(sentCount(QStringLiteral("shop_downloadincrsyncdata")) - before, c.answer.times + 1) << c.what;
        EXPECT_TRUE(shown.isEmpty()) << c.what << " " << shown.join(QLatin1Char('|')).toStdString();
        if (dialog) {
            ASSERT_TRUE(waitFor([&] { return dialog->isHidden(); })) << c.what;
            // The busy answers in between are not shown to the user; the only message is that the
            // sync has finished.
            EXPECT_EQ(script.texts(), QStringList{u("完整同步已完成")}) << c.what;
        }
        prompts.showInfo = {};
    }
}
