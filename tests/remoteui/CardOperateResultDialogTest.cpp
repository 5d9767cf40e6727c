// The mismatch dialog of the card operations the server booked: the texts of
// each kind of booking, moving through the records, and the answers sent to
// the stand-in server with what each outcome does to the records.
#include "tests/remote/CallFixture.h"
#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "remoteui/Tfm_CardOperateResultAffirmDisposeDlg.h"
#include "remoteui/Tfm_RemoteCallWaitDlg.h"
#include "core/tools/Tvx_StrTools.h"
#include "tests/testmain/FormDriving.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quellix;
using test::CallModule;

namespace {

// The verbs behind the cancel and ignore buttons. Dialogs scripts an answer for both, and the
// tests compare them with the sCallName that reached the server.
const QString kCancel = QStringLiteral("shop_cardoperateresultaffirmfeedback_cancel");
const QString kIgnore = QStringLiteral("shop_cardoperateresultaffirmfeedback_ignore");

// The values that vary between mismatch rows; fill supplies the remaining two columns, intDetailID
// and dtmTime, itself.
struct Booking
{
    int id;
    int type;
    QString cardNo;
    QString billCode;
    QString itemName;
    double money;
    double times;
};

// The back-calculation's table of mismatches.
void fill(MemTable &t, const QList<Booking> &rows)
{
    // appendRecord below takes its values by position, so the order of these addField calls must
    // match the order of the values there. A field inserted here needs its value at the same place
    // in that list.
    for (const char *f : {"intID", "intType", "intDetailID"})
        t.addField(QLatin1String(f), FieldType::Integer);
    for (const char *f : {"vhrCardNo", "vhrBillCode", "vhrItemName"})
        t.addField(QLatin1String(f), FieldType::String, 50);
    t.addField(QStringLiteral("decMoney"), FieldType::Float);
    t.addField(QStringLiteral("decTime"), FieldType::Float);
    t.addField(QStringLiteral("dtmTime"), FieldType::DateTime);
    t.open();
    // Each row gets detail id 0 and the same fixed time, which keeps the expected texts constant.
    for (const Booking &b : rows)
        t.appendRecord({b.id, b.type, 0, b.cardNo, b.billCode, b.itemName, b.money, b.times,
                        QDateTime(QDate(2026, 12, 14), QTime(10, 5, 6))});
    t.first();
}

// RecordText is given the table and no row number, so a table of one row settles which booking is
// described.
QString textOf(const Booking &b)
{
    MemTable t;
    fill(t, {b});
    return Tfm_CardOperateResultAffirmDisposeDlg::RecordText(t);
}

// The module logged in on the stand-in, and the wait the answers go behind,
// its seconds shortened.
struct Dialogs
{
    // Members are destroyed in reverse order, so the module goes last. A dialog declared after
    // this struct in a test goes before all of them, which it needs because it is handed the
    // records, the server and the wait.
    CallModule m;
    Tfm_RemoteCallWaitDlg wait;
    MemTable records;
    MessageService::Script script;

    Dialogs()
    {
        wait.SetTickMSec(20);
        m.svr->Login(Tdm_RemoteSvr::MainServer);
        // Both verbs succeed unless a test scripts something else afterwards, as the outcomes test
        // does for the cancel.
        m.main.answer(kCancel, test::okReply());
        m.main.answer(kIgnore, test::okReply());
    }
};

} // namespace

TEST(CardOperateResultText, EachKindOfBookingReadsAsItsLineAndAdvice)
{
    // The time fill writes into dtmTime, in the form the dialog prints it; the two must be changed
    // together.
    const QString at = QStringLiteral("2026-12-14 10:05:06");
    struct Case
    {
        Booking b;
        QString expected;
    };
    // The type picks the wording, and for type 1 the times decide between two: 50 with 0 times
    // reads as money [50], while 50 with 2 times reads as times [2], so times win when both are
    // set. Type 17 differs: 100 with 3 times still reads as the deposit [100]. The unknown type 99
    // leaves just the card prefix, without its bill code.
    const QList<Case> cases = {
        {{1, 1, QStringLiteral("K1"), QStringLiteral("B1"), QString(), 50, 0},
         QStringLiteral("会员卡[K1]账户扣款[50]对应单号为[B1]扣款时间为[服务器：%1]在客户端未找到对应的账单，建议撤销本次扣款重新开单")},
        {{1, 1, QStringLiteral("K1"), QStringLiteral("B1"), QString(), 50, 2},
         QStringLiteral("会员卡[K1]账户扣次[2]对应单号为[B1]扣次时间为[服务器：%1]在客户端未找到对应的账单，建议撤销本次扣款重新开单")},
        {{1, 2, QStringLiteral("K2"), QStringLiteral("D2"), QString(), 300.5, 0},
         QStringLiteral("会员卡[K2]账户存款[300.5]对应单号为[D2]存款时间为[服务器：%1]在客户端未找到对应的存款单，建议撤销本次充值重新存款")},
        {{1, 2, QStringLiteral("K2"), QStringLiteral("D2"), QString(), 0, 10},
         QStringLiteral("会员卡[K2]账户充次[10]对应单号为[D2]充次时间为[服务器：%1]在客户端未找到对应的存款单，建议撤销本次充值重新存款")},
        {{1, 5, QStringLiteral("M5"), QStringLiteral("B5"), QString(), 80, 0},
         QStringLiteral("会员[M5]挂账[80]对应单号为[B5]挂账时间为[服务器：%1]在客户端未找到对应的账单，建议撤销本次会员挂账重新开单")},
        {{1, 7, QStringLiteral("M7"), QStringLiteral("R7"), QString(), 80, 0},
         QStringLiteral("会员[M7]挂账还款[80]对应单号为[R7]还款时间为[服务器：%1]在客户端未找到对应的还款单，建议撤销本次会员还款重新操作挂账还款")},
        {{1, 13, QStringLiteral("K13"), QStringLiteral("B13"), QStringLiteral("洗剪吹"), 0, 1},
         QStringLiteral("会员卡[K13]项目[洗剪吹]扣次[1]对应单号为[B13]扣次时间为[服务器：%1]在客户端未找到对应的账单，建议撤销本次扣款重新开单")},
        {{1, 15, QStringLiteral("K15"), QStringLiteral("B15"), QString(), 200, 0},
         QStringLiteral("会员卡[K15]卡积分冲减[200]对应单号为[B15]冲减时间为[服务器：%1]在客户端未找到对应的账单，建议撤销本次积分冲减重新开单")},
        {{1, 17, QStringLiteral("K17"), QStringLiteral("D17"), QString(), 100, 3},
         QStringLiteral("会员卡[K17]账户存款[100]对应单号为[D17]存款时间为[服务器：%1]在客户端未找到对应的存款单，建议撤销本次充值重新存款")},
        {{1, 19, QStringLiteral("K19"), QStringLiteral("B19"), QString(), 9.9, 0},
         QStringLiteral("会员卡[K19]卡赠送账户消费[9.9]对应单号为[B19]消费时间为[服务器：%1]在客户端未找到对应的帐单，建议撤销本次消费重新开单")},
        {{1, 99, QStringLiteral("K99"), QStringLiteral("%2"), QString(), 1, 0}, QStringLiteral("会员卡[K99]")},
    };
    for (const Case &c : cases) {
        // The text for type 99 has no place for the time, and QString::arg warns when it finds no
        // marker to replace.
        const QString expected = c.expected.contains(QStringLiteral("%1")) ? c.expected.arg(at) : c.expected;
        EXPECT_EQ(textOf(c.b), expected) << c.b.type;
    }
    EXPECT_EQ(Tfm_CardOperateResultAffirmDisposeDlg::CancelWaitContent(1), QStringLiteral("撤销会员卡账户扣款(或扣次)"));
    EXPECT_EQ(Tfm_CardOperateResultAffirmDisposeDlg::CancelWaitContent(17), QString());
    EXPECT_EQ(Tfm_CardOperateResultAffirmDisposeDlg::CancelWaitContent(19), QString());
}

TEST(CardOperateResultDialog, MovesThroughTheRecordsAndStaysAtTheEnds)
{
    Dialogs d;
    fill(d.records, {{11, 1, QStringLiteral("K1"), QStringLiteral("B1"), QString(), 5, 0},
                     {12, 2, QStringLiteral("K2"), QStringLiteral("D2"), QString(), 6, 0}});
    Tfm_CardOperateResultAffirmDisposeDlg dlg(d.records, true, *d.m.svr, &d.wait);
    // Only the position is a marker; the 2 is the number of rows filled in above.
    const QString caption = QStringLiteral("会员卡操作[客户端/服务端]不符记录 (%1/2)");
    EXPECT_EQ(dlg.GroupCaption(), caption.arg(1));
    dlg.Btn_NextClick();
    EXPECT_EQ(dlg.GroupCaption(), caption.arg(2));
    EXPECT_TRUE(dlg.MemoText().startsWith(QStringLiteral("会员卡[K2]")));
    // Already on record 2 of 2, so this press must change nothing.
    dlg.Btn_NextClick();
    EXPECT_EQ(dlg.GroupCaption(), caption.arg(2));
    // The first press goes from 2 to 1, and the second tries to pass the first record; a single
    // press would not test that end.
    dlg.Btn_PriorClick();
    dlg.Btn_PriorClick();
    EXPECT_EQ(dlg.GroupCaption(), caption.arg(1));
}

TEST(CardOperateResultDialog, WithoutRecordsOnlyTheCloseButtonWorks)
{
    Dialogs d;
    fill(d.records, {});
    Tfm_CardOperateResultAffirmDisposeDlg dlg(d.records, true, *d.m.svr, &d.wait);
    EXPECT_EQ(dlg.MemoText(), QStringLiteral("无需要处理的记录"));
    // The dialog was given the right to act, so the buttons are disabled for lack of records and
    // not for lack of permission.
    for (QPushButton *b : {dlg.CancelButton(), dlg.IgnoreButton(), dlg.NextButton(), dlg.PriorButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(dlg.CloseButton()->isEnabled());
}

TEST(CardOperateResultDialog, OutcomesOfTheAnswersSentToTheServer)
{
    struct Case
    {
        const char *name;
        bool mayAct;
        QString reply; // what the server answers the cancel
        // The exact messages expected. An empty list means one message whose full wording is not
        // fixed; only its opening is checked further down.
        QStringList shown;
        int recordsLeft;
        int callsSent;
    };
    const QList<Case> cases = {
        {"taken", true, test::okReply(), {QStringLiteral("撤销操作完成")}, 1, 1},
        {"refused", true, QStringLiteral("<Result Succeed=\"False\" Cause=\"该笔扣款已结算\"/>"),
         {QStringLiteral("操作失败：该笔扣款已结算")}, 2, 1},
        {"unreadable", true, QStringLiteral("<Result Cause=\"x\"/>"), {}, 2, 1},
        {"no right", false, test::okReply(), {QStringLiteral("不能进行该项操作，可能是没有操作权限")}, 2, 0},
    };
    for (const Case &c : cases) {
        Dialogs d;
        d.m.main.answer(kCancel, c.reply);
        // Drops the calls made during set-up, so that callsSent counts what the click alone
        // caused.
        d.m.main->clearReceived();
        // Two records, so that a cancel that is taken still leaves one and the caption can be read
        // afterwards.
        fill(d.records, {{41, 1, QStringLiteral("K1"), QStringLiteral("B1"), QString(), 5, 0},
                         {42, 2, QStringLiteral("K2"), QStringLiteral("D2"), QString(), 6, 0}});
        Tfm_CardOperateResultAffirmDisposeDlg dlg(d.records, c.mayAct, *d.m.svr, &d.wait);
        dlg.CancelButton()->click();
        if (!c.shown.isEmpty())
            EXPECT_EQ(d.script.texts(), c.shown) << c.name;
        else
            ASSERT_EQ(d.script.texts().size(), 1) << c.name;
        if (QString(c.name) == QLatin1String("unreadable"))
            EXPECT_TRUE(d.script.texts().value(0).startsWith(QStringLiteral("操作失败："))) << c.name;
        EXPECT_EQ(d.records.rowCount(), c.recordsLeft) << c.name;
        const auto sent = d.m.main->received(QStringLiteral("CommonRemoteCall"));
        // ASSERT, because sent[0] is read next and must exist.
        ASSERT_EQ(sent.size(), c.callsSent) << c.name;
        if (c.callsSent) {
            EXPECT_EQ(sent[0].arg(QStringLiteral("sCallName")), kCancel);
            // The call carries the intID of the record on show, 41, and not its position.
            EXPECT_EQ(Tvx_StrTools::GetParamValue(sent[0].arg(QStringLiteral("sArgs")), QStringLiteral("ID")),
                      QStringLiteral("41"));
        }
        // After the taken cancel the remaining record moves up, so the caption goes from 1/2 to
        // 1/1.
        if (c.recordsLeft == 1)
            EXPECT_EQ(dlg.GroupCaption(), QStringLiteral("会员卡操作[客户端/服务端]不符记录 (1/1)")) << c.name;
    }
}

TEST(CardOperateResultDialog, AWaitEndedByTheUserKeepsTheRecord)
{
    Dialogs d;
    // The answer is held until the test ends: the user ends the wait while
    // the call is on the server.
    d.m.main->script(QStringLiteral("CommonRemoteCall"), ScriptedAnswer::heldUntilOpened(QStringLiteral("never")));
    fill(d.records, {{51, 1, QStringLiteral("K1"), QStringLiteral("B1"), QString(), 5, 0}});
    Tfm_CardOperateResultAffirmDisposeDlg dlg(d.records, true, *d.m.svr, &d.wait);
    // Queued before the click, since the question comes up while the click is still being handled.
    // It is message 0 in the script, which makes the interruption notice message 1.
    d.script.answer(MessageService::Answer::Yes); // ending the wait is confirmed
    QTimer end;
    end.setInterval(20);
    // The click below does not return until the wait is over, so the ending has to come from a
    // timer that fires during it.
    QObject::connect(&end, &QTimer::timeout, &d.wait, [&] {
        // Ending earlier could stop the wait before the call has reached the server, which is a
        // different case from the one tested.
        if (d.m.main->receivedCount(QStringLiteral("CommonRemoteCall")) == 0)
            return;
        // Stopped first, so that no later tick asks to end the wait a second time.
        end.stop();
        d.wait.TerminateClicked();
    });
    end.start();
    dlg.IgnoreButton()->click();
    EXPECT_EQ(d.script.texts().value(1), QStringLiteral("操作被人为中断"));
    EXPECT_EQ(d.records.rowCount(), 1);
}

TEST(CardOperateResultDialog, TheRealDialogClosesByItselfAfterTheLastRecordIsIgnored)
{
    Dialogs d;
    // A single record, so that ignoring it empties the table and triggers the closing.
    fill(d.records, {{61, 17, QStringLiteral("K1"), QStringLiteral("D1"), QString(), 5, 0}});
    // Starts as false so that the true expected at the end can only have been written by Execute.
    // The handler unticks the box, and an unticked box comes back as true.
    bool promptAgain = false;
    bool closedByItself = false;
    // Must be registered before Execute, which blocks for as long as the dialog is open; the
    // handler drives the dialog from inside that call.
    test::onNextModal<Tfm_CardOperateResultAffirmDisposeDlg>([&](Tfm_CardOperateResultAffirmDisposeDlg *dlg) {
        EXPECT_TRUE(dlg->PromptAgainBox()->isChecked());
        dlg->PromptAgainBox()->setChecked(false);
        dlg->IgnoreButton()->click();
        closedByItself = !dlg->isVisible();
        // Without this a dialog that failed to close would keep Execute from returning, and the
        // test would hang instead of failing.
        if (!closedByItself)
            dlg->reject();
    });
    Tfm_CardOperateResultAffirmDisposeDlg::Execute(d.records, true, promptAgain, *d.m.svr, &d.wait);
    EXPECT_TRUE(closedByItself);
    EXPECT_TRUE(promptAgain);
    EXPECT_EQ(d.records.rowCount(), 0);
    EXPECT_EQ(d.script.texts(), QStringList{QStringLiteral("忽略操作完成")});
    // value(0) yields a default entry when nothing was received, so a missing call fails the
    // comparison rather than reading past the end.
    EXPECT_EQ(d.m.main->received(QStringLiteral("CommonRemoteCall")).value(0).arg(QStringLiteral("sCallName")), kIgnore);
}

TEST(CardOperateResultDialog, Picture)
{
    // Runs only on request: the variable names the directory the picture is saved in.
    if (qEnvironmentVariableIsEmpty("QUELLIX_SHOT_DIR"))
        GTEST_SKIP() << "QUELLIX_SHOT_DIR not set";
    Dialogs d;
    fill(d.records, {{71, 13, QStringLiteral("800123"), QStringLiteral("XS20261214001"), QStringLiteral("精油护理"), 0, 1},
                     {72, 1, QStringLiteral("800124"), QStringLiteral("XS20261214002"), QString(), 128, 0}});
    Tfm_CardOperateResultAffirmDisposeDlg dlg(d.records, true, *d.m.svr, &d.wait);
    dlg.show();
    // The window must be on screen before it is grabbed, or the picture could miss its final
    // layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.grab().save(QDir(qEnvironmentVariable("QUELLIX_SHOT_DIR")).filePath(QStringLiteral("CardOperateResultAffirmDisposeDlg.png")));
}
