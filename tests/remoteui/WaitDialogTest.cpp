/*
 * Runs the wait dialogs through their own modal loops and checks how a wait ends. ShowWait()
 * answers 1 for success, 2 for a failure whose text lands in the error argument, and 3 when the
 * user ended the wait; WaitForCall() answers true or raises the text. Both block, so a test first
 * installs a probe with whileWaiting() or starts a worker, and one of these has to report or press
 * the button, or the call would not return. Reports belong to the wait opened by BeginWait(), and
 * those for another wait must have no effect.
 */
#include "core/tools/Exceptions.h"
#include "core/gui/MessageService.h"
#include "tests/remote/RaisedText.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitResult.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include <thread>

using namespace quellix;

namespace {

// Milliseconds per dialog tick in these tests: five ticks take about an eighth of a second.
constexpr int kTick = 25;

// Runs `step` on the GUI thread every millisecond while a dialog's modal loop
// runs, until it answers true.
void whileWaiting(QObject *context, std::function<bool()> step)
{
    // Child of the context, so it goes with the dialog even if the step never answers true. It
    // fires only once an event loop runs, which is why it can be installed before the blocking
    // call.
    auto *timer = new QTimer(context);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, context, [timer, step] {
        if (step()) {
            // Stopped at once so that the step is not called again, and deleted later because the
            // timer is still emitting the signal that runs this code.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

using test::raisedText;

} // namespace

TEST(DisposeWaitDlg, DelayZeroShowsAtOnce)
{
    Tfm_DisposeWaitDlg dlg;
    dlg.SetTickMSec(kTick);
    bool revealedAtStart = false;
    bool looked = false;
    whileWaiting(&dlg, [&] {
        if (!looked) {
            looked = true;
            // Read before Finish(), since the report lets the dialog close.
            revealedAtStart = dlg.Revealed() && dlg.isVisible();
            dlg.Finish(true, QString());
        }
        return true;
    });
    QString error;
    // After the error text come the delay before the dialog shows, the minimum time it stays, and
    // whether it has an end button. Delay and minimum are in units of two ticks.
    EXPECT_EQ(dlg.ShowWait(QStringLiteral("上传单据"), error, 0, 0, false), 1);
    EXPECT_TRUE(revealedAtStart);
    EXPECT_EQ(dlg.ContentText(), QStringLiteral("上传单据"));
    EXPECT_FALSE(dlg.isVisible());
}

TEST(DisposeWaitDlg, DelayTwoStaysInvisibleForFourTicksAndShowsAtTheFifth)
{
    Tfm_DisposeWaitDlg dlg;
    dlg.SetTickMSec(kTick);
    QList<QPair<int, bool>> seen;
    whileWaiting(&dlg, [&] {
        seen.append({dlg.Ticks(), dlg.Revealed()});
        // Runs on to tick 7 so that samples fall on both sides of the reveal at tick 2 * 2 + 1 =
        // 5.
        if (dlg.Ticks() >= 7) {
            dlg.Finish(true, QString());
            return true;
        }
        return false;
    });
    QString error;
    EXPECT_EQ(dlg.ShowWait(QStringLiteral("x"), error, 2, 0, true), 1);
    // Without a sample the loop below would pass having checked nothing.
    ASSERT_FALSE(seen.isEmpty());
    for (const auto &s : seen)
        EXPECT_EQ(s.second, s.first >= 5) << "tick " << s.first;
    // Eight characters and a space are compared; the rest of the title is left open.
    EXPECT_EQ(dlg.windowTitle().left(9), QStringLiteral("正在等待处理结果 "));
}

TEST(DisposeWaitDlg, SuccessBeforeTheMinimumClosesAtTheFifthTick)
{
    Tfm_DisposeWaitDlg dlg;
    dlg.SetTickMSec(kTick);
    whileWaiting(&dlg, [&] {
        if (dlg.Ticks() < 1)
            return false;
        dlg.Finish(true, QString());
        return true;
    });
    QString error;
    EXPECT_EQ(dlg.ShowWait(QStringLiteral("x"), error, 0, 2, true), 1);
    // Success was reported at about tick 1, but a minimum of 2 holds the dialog until tick 2 * 2 +
    // 1 = 5.
    EXPECT_EQ(dlg.Ticks(), 5);
    EXPECT_EQ(dlg.WaitSecText(), QStringLiteral("2"));
}

TEST(DisposeWaitDlg, FailureClosesAtOnceWithItsText)
{
    Tfm_DisposeWaitDlg dlg;
    dlg.SetTickMSec(kTick);
    // Opened before the thread starts, so the worker has a wait number to report to, whether it
    // reports before or during the modal loop.
    const int wait = dlg.BeginWait();
    std::thread work([&] { dlg.Finish(false, QStringLiteral("网络断开"), wait); });
    QString error;
    EXPECT_EQ(dlg.ShowWait(QStringLiteral("x"), error, 0, 5, true), 2);
    work.join();
    EXPECT_EQ(error, QStringLiteral("网络断开"));
}

TEST(DisposeWaitDlg, ReportBeforeTheDialogShowsIsKept)
{
    Tfm_DisposeWaitDlg dlg;
    dlg.SetTickMSec(kTick);
    // The report made below needs an open wait: without this call it would be dropped, and
    // ShowWait() would have nothing to end it.
    dlg.BeginWait();
    std::thread work([&] { dlg.Finish(true, QString()); });
    work.join();
    QString error;
    EXPECT_EQ(dlg.ShowWait(QStringLiteral("x"), error, 0, 0, false), 1);
    EXPECT_EQ(dlg.Ticks(), 0);

    // With a minimum the kept success still waits for it.
    dlg.BeginWait();
    dlg.Finish(true, QString());
    EXPECT_EQ(dlg.ShowWait(QStringLiteral("x"), error, 0, 1, false), 1);
    // A minimum of 1 ends at tick 2 * 1 + 1 = 3.
    EXPECT_EQ(dlg.Ticks(), 3);
}

TEST(DisposeWaitDlg, ReportsOutsideAWaitOrForAnEarlierWaitAreDropped)
{
    Tfm_DisposeWaitDlg dlg;
    dlg.SetTickMSec(kTick);
    dlg.Finish(true, QString()); // nobody waits: dropped
    const int first = dlg.BeginWait();
    whileWaiting(&dlg, [&] {
        // Had the early success been kept, ShowWait() would have returned 1 before this failure
        // was reported at tick 2, so the result 2 proves the drop.
        if (dlg.Ticks() < 2)
            return false;
        dlg.Finish(false, QStringLiteral("二"));
        return true;
    });
    QString error;
    EXPECT_EQ(dlg.ShowWait(QStringLiteral("x"), error, 0, 0, true), 2);
    EXPECT_EQ(error, QStringLiteral("二"));

    dlg.BeginWait();
    dlg.Finish(true, QString(), first); // the earlier wait's late report
    whileWaiting(&dlg, [&] {
        if (dlg.Ticks() < 3)
            return false;
        dlg.Finish(false, QStringLiteral("三"));
        return true;
    });
    EXPECT_EQ(dlg.ShowWait(QStringLiteral("x"), error, 0, 0, true), 2);
    EXPECT_EQ(error, QStringLiteral("三"));
}

TEST(DisposeWaitDlg, EndButtonAsksAndEndsTheWait)
{
    Tfm_DisposeWaitDlg dlg;
    dlg.SetTickMSec(kTick);
    MessageService::Script script;
    // The answers are used in order: the first click gets No and the wait goes on, the second gets
    // Yes and ends it.
    script.answer(MessageService::Answer::No).answer(MessageService::Answer::Yes);
    auto *button = dlg.findChild<QPushButton *>(QStringLiteral("Btn_Terminate"));
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    whileWaiting(&dlg, [&] {
        // The second click waits for tick 2, which comes only if the dialog kept running after the
        // No.
        if (dlg.Ticks() < 1 + clicks)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return ++clicks == 2;
    });
    QString error;
    EXPECT_EQ(dlg.ShowWait(QStringLiteral("x"), error, 0, 0, true), 3);
    EXPECT_TRUE(dlg.EndedByUserFlag());
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确认终止本次处理吗 ?"), QStringLiteral("确认终止本次处理吗 ?")}));
}

TEST(DisposeWaitDlg, EndingAfterTheWorkSucceededDoesNothing)
{
    Tfm_DisposeWaitDlg dlg;
    dlg.SetTickMSec(kTick);
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    whileWaiting(&dlg, [&] {
        if (dlg.Ticks() < 1)
            return false;
        dlg.Finish(true, QString());
        // Runs on a later turn of the event loop, after the success was reported but while the
        // minimum still holds the dialog open. The Yes in the script would end the wait if the
        // question were asked.
        QTimer::singleShot(0, &dlg, [&] { dlg.TerminateClicked(); });
        return true;
    });
    QString error;
    EXPECT_EQ(dlg.ShowWait(QStringLiteral("x"), error, 0, 2, true), 1);
    EXPECT_TRUE(script.texts().isEmpty());
    EXPECT_FALSE(dlg.EndedByUserFlag());
}

TEST(DisposeWaitDlg, EndButtonOnlyWhenAsked)
{
    Tfm_DisposeWaitDlg dlg;
    dlg.SetTickMSec(kTick);
    auto *button = dlg.findChild<QPushButton *>(QStringLiteral("Btn_Terminate"));
    // Starts true, so the final check fails unless the probe really ran and saw the button hidden.
    bool shown = true;
    whileWaiting(&dlg, [&] {
        shown = button->isVisible();
        dlg.Finish(true, QString());
        return true;
    });
    QString error;
    dlg.ShowWait(QStringLiteral("x"), error, 0, 0, false);
    EXPECT_FALSE(shown);
}

TEST(DisposeWaitDlg, ProgressFromAWorkerThread)
{
    Tfm_DisposeWaitDlg dlg;
    dlg.SetTickMSec(kTick);
    // Each report is shown by the dialog's own timer; the next one is made
    // only once the text changed, however late that timer runs.
    const std::vector<std::function<void()>> reports = {
        [&] { std::thread([&] { dlg.SetProgress(0, 10, 5); }).join(); },
        // One step of work: no division by zero, the percent is whole.
        [&] { std::thread([&] { dlg.SetProgress(3, 3, 3); }).join(); },
        [&] { dlg.SetProgress(0, 10, -5); }, // a position before the range stays at 0
    };
    QStringList texts;
    QString shown;
    std::size_t made = 0;
    whileWaiting(&dlg, [&] {
        if (made == 0) {
            if (dlg.Ticks() < 1)
                return false;
            shown = dlg.ProgressText();
            reports[made++]();
            return false;
        }
        // Goes on only when the text differs from the last one, so neighbouring reports must give
        // different percents; two equal ones in a row would leave the wait without an end.
        if (dlg.ProgressText() == shown)
            return false;
        shown = dlg.ProgressText();
        texts << shown;
        if (made < reports.size()) {
            reports[made++]();
            return false;
        }
        dlg.Finish(true, QString());
        return true;
    });
    QString error;
    dlg.ShowWait(QStringLiteral("x"), error, 0, 0, false);
    EXPECT_TRUE(dlg.ProgressShown());
    // 5 in 0 to 10 is 50 %, the range from 3 to 3 counts as finished, and -5 is held at the start
    // of its range.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("50 %"), QStringLiteral("100 %"), QStringLiteral("0 %")}));
}

TEST(RemoteCallWaitDlg, CaptionQuestionAndAlwaysAnEndButton)
{
    Tfm_RemoteCallWaitDlg dlg;
    dlg.SetTickMSec(kTick);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("正在等待从服务端返回结果....."));
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    auto *button = dlg.findChild<QPushButton *>(QStringLiteral("Btn_Terminate"));
    bool buttonShown = false;
    QString caption;
    whileWaiting(&dlg, [&] {
        if (dlg.Ticks() < 2)
            return false;
        buttonShown = button->isVisible();
        caption = dlg.windowTitle();
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    });
    QString error;
    // This dialog's ShowWait() takes no argument for the end button; it is expected to be visible
    // without being asked for.
    EXPECT_EQ(dlg.ShowWait(QStringLiteral("下载项目"), error, 0, 0), 3);
    EXPECT_TRUE(buttonShown);
    EXPECT_EQ(caption, QStringLiteral("正在等待从服务端返回请求结果 >>>"));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确认终止对服务端的本次调用 ?")});
}

// ---- Tfm_RemoteCallWaitResult on its own ------------------------------------

TEST(RemoteCallWaitResult, OnlyTheAwaitedWorkersReportCounts)
{
    Tfm_RemoteCallWaitResult dlg;
    dlg.SetTickMSec(kTick);
    dlg.BeginWait(7);
    // Joined before the wait begins, so both reports are already in. The success for call 6 must
    // not win over the failure of call 7, whose empty text is replaced by a general one.
    std::thread([&] {
        dlg.CallSucceeded(6); // another call's worker
        dlg.CallFailed(7, QString());
    }).join();
    EXPECT_EQ(raisedText([&] { dlg.WaitForCall(7, 0); }), QStringLiteral("因为某种原因，远程调用失败"));

    dlg.BeginWait(8);
    dlg.CallFailed(7, QStringLiteral("late")); // the last call's worker, too late
    // The success comes only in second 2; had the late failure counted, WaitForCall() would have
    // raised its text before that.
    whileWaiting(&dlg, [&] {
        if (dlg.ElapsedSec() < 2)
            return false;
        dlg.CallSucceeded(8);
        return true;
    });
    EXPECT_TRUE(dlg.WaitForCall(8, 5));
}

TEST(RemoteCallWaitResult, SecondsCountFromOneAndTheDialogShowsAfterTheDelay)
{
    Tfm_RemoteCallWaitResult dlg;
    dlg.SetTickMSec(kTick);
    dlg.BeginWait(1);
    QList<QPair<int, bool>> seen;
    QStringList texts;
    whileWaiting(&dlg, [&] {
        seen.append({dlg.ElapsedSec(), dlg.Revealed()});
        if (!texts.contains(dlg.SecText()))
            texts << dlg.SecText();
        if (dlg.ElapsedSec() >= 4) {
            dlg.CallSucceeded(1);
            return true;
        }
        return false;
    });
    EXPECT_TRUE(dlg.WaitForCall(1, 2));
    for (const auto &s : seen)
        EXPECT_EQ(s.second, s.first >= 2) << "second " << s.first;
    // The count starts at one and only goes up; a loaded machine may sample
    // past a second, so the seconds between are not all required.
    ASSERT_GE(texts.size(), 3);
    // "000" is the text before the first second is counted, and "1" must follow it.
    EXPECT_EQ(texts.mid(0, 2), (QStringList{QStringLiteral("000"), QStringLiteral("1")}));
    EXPECT_EQ(texts.last(), QStringLiteral("4"));
    for (int i = 2; i < texts.size(); ++i)
        EXPECT_GT(texts[i].toInt(), texts[i - 1].toInt()) << texts.join(QLatin1Char(' ')).toStdString();
}

TEST(RemoteCallWaitResult, StoppingRaisesAndALateReportChangesNothing)
{
    Tfm_RemoteCallWaitResult dlg;
    dlg.SetTickMSec(kTick);
    dlg.BeginWait(3);
    auto *button = dlg.findChild<QPushButton *>(QStringLiteral("Btn_StopWait"));
    whileWaiting(&dlg, [&] {
        if (dlg.ElapsedSec() < 1)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    });
    // Stopping is raised as an error rather than answered as false, so a caller cannot take it for
    // a normal return.
    EXPECT_EQ(raisedText([&] { dlg.WaitForCall(3, 0); }), QStringLiteral("等待服务器返回请求结果已被终止，请重新进行操作 !"));
    dlg.CallSucceeded(3);
    // The report is applied by a posted call: run it.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(dlg.isVisible());
}

// Made at the first wait: a report before any wait is dropped, as the dialog
// itself drops it, and the first wait then runs through the real dialog.
TEST(RemoteCallWaitResult, TheStartUpsDialogIsMadeAtTheFirstWait)
{
    // Only BeginWait(), called here on the GUI thread, makes the dialog. Reports come from worker
    // threads, where Qt allows no widget to be created, so an early one must not bring it into
    // being.
    RemoteCallWaitOnFirstUse wait;
    std::thread([&] {
        wait.CallSucceeded(6);
        wait.CallFailed(6, QStringLiteral("before any wait"));
    }).join();
    EXPECT_FALSE(wait.Made());
    wait.BeginWait(7);
    ASSERT_TRUE(wait.Made());
    wait.Dialog().SetTickMSec(kTick);
    std::thread([&] { wait.CallFailed(7, QStringLiteral("服务器忙")); }).join();
    EXPECT_EQ(raisedText([&] { wait.WaitForCall(7, 0); }), QStringLiteral("服务器忙"));
    // The second wait uses the same dialog again and must not be touched by the failure that ended
    // the first.
    wait.BeginWait(8);
    std::thread([&] { wait.CallSucceeded(8); }).join();
    EXPECT_TRUE(wait.WaitForCall(8, 5));
}
