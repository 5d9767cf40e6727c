/*
 * Tests the shell's desk: the background worker with its pool jobs, the board of reminder counts,
 * the dialogs for the desk and the shop, the online query command and the navigation page. The
 * base fixture builds a worker over the test home's database settings and lock, with counting
 * sources whose results can be predicted; two derived fixtures put the desk frame or the
 * navigation page on top of it. A test that needs the worker calls Start, triggers a run or a job,
 * and then waits with a time limit before it reads what other threads wrote. Teardown runs from
 * the top down: frame or page, then worker, then home. Fakes for the shop's server and the remote
 * call record the thread or the request, so the tests can check where work ran and what was sent.
 */
#include "DeskFixture.h"

#include "core/common/ICommonRemoteCall.h"
#include "core/tools/Exceptions.h"
#include "core/sys/DbLock.h"
#include "shell/desk/DeskServices.h"
#include "core/gui/ISMSSendQueueScreens.h"
#include "shell/desk/ShellCommands.h"
#include "shell/desk/IDeskReminderCounts.h"
#include "shell/desk/TDM_DeskFunctions.h"
#include "core/common/IDayMovementRefresh.h"
#include "shell/desk/TDM_Thread.h"
#include "shell/desk/TFram_Desk.h"
#include "shell/desk/TfrmAbourt.h"
#include "tests/testmain/FormDriving.h"
#include "shell/desk/TfrmCompanyEdit.h"
#include "shell/ShopDetailsDownload.h"
#include "core/sys/IShopDetailsSource.h"
#include "shell/desk/TfrmShopServerAccount.h"
#include "shell/desk/TfrmDeskSet.h"
#include "shell/desk/TfrmNavigation2015.h"
#include "shell/desk/TfrmOPNavigation.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quellix::test {
namespace {

constexpr int kWaitMs = 30000;   // a loaded machine may take a while

// The calling thread's scheduling as "policy/nice".
QString schedule()
{
    // On Linux the nice value belongs to a thread, so getpriority is given the kernel's thread id;
    // the process id would give the main thread's value. An ordinary thread reads "0/0", as
    // SCHED_OTHER is 0 there.
    return QStringLiteral("%1/%2").arg(sched_getscheduler(0)).arg(getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))));
}

class DeskTest : public ShellHome
{
protected:
    void SetUp() override
    {
        ShellHome::SetUp();
        // The worker gets the settings of the test's connection and not the connection, so it can
        // open its own on the same database. The lock is the one the test's system module uses.
        // Clock and log are callbacks into this fixture, so the worker must be gone before the
        // fixture is.
        thread = std::make_unique<TDM_Thread>(db().settings(), sys->DBLock(), sources, neighbours,
                                              [this] { return sys->GetNow(); },
                                              [this](const QString &text) { logged << text; });
    }
    void TearDown() override
    {
        // The worker goes before the home, because it still refers to the lock and the clock of
        // the home's system module.
        thread.reset();
        ShellHome::TearDown();
    }

    // Counts of rows of the worker's own connection, noting the thread and
    // connection they ran on; the no-sale count fails when told to.
    struct CountingSources : IDeskReminderCounts
    {
        // Set by countingSources, which has to be called before a run: note writes through this
        // pointer.
        DeskTest *test = nullptr;
        // Added to the counts so that two runs can be told apart: today's reminders are 2 with
        // base 0 and 102 with base 100.
        int base = 0;
        bool failNoSale = false;
        // Runs on the worker's thread and writes to plain lists of the fixture, so a test reads
        // them after the run has ended. The birthday count is the one caller, which makes it one
        // entry in each list per run.
        void note(DbConnection &c)
        {
            test->workerThreads << QThread::currentThread();
            test->workerConnections << c.connectionName();
            test->workerSchedules << schedule();
            EXPECT_TRUE(test->sys->DBLock().held());
        }
        int BirthdayMemberCount(DbConnection &c) override
        {
            // The query goes through the connection handed in, so a right number also shows that
            // this connection reaches the test's database.
            note(c);
            return base + c.scalar(QStringLiteral("select count(*) from BasicData_SysUser")).toInt();
        }
        int TodayRemindCount(DbConnection &) override { return base + 2; }
        // Kind and limit are worked into the result so that a test can see both arguments arrive:
        // kind 1 with limit -1 gives 9, kind 2 gives 19.
        int LowBalanceCardCount(DbConnection &, int kind, double limit) override { return base + 10 * kind + int(limit); }
        int NoSaleMemberCount(DbConnection &) override
        {
            if (failNoSale)
                throw Exception(QStringLiteral("服务器无响应"));
            return base + 5;
        }
        int CreditMemberCount(DbConnection &) override { return base + 7; }
        // No limits are set: -1 for both kinds.
        double RemindMinBalance() override { return -1; }
        int RemindMinTime() override { return -1; }
        int CountBelowAlert(DbConnection &) override { return base + 6; }
    };
    void countingSources(int base)
    {
        // Clears the failure switch as well, so a test that wants the failure sets failNoSale
        // after this call.
        sources.test = this;
        sources.base = base;
        sources.failNoSale = false;
    }

    bool runRemind()
    {
        // Needs a worker that has been started. The end handler replaces one set earlier, and the
        // wait keeps the event loop turning. The result is false when the run has not ended within
        // kWaitMs, so callers assert on it.
        bool done = false;
        thread->OnRemindDone = [&done] { done = true; };
        thread->StartRemind();
        return QTest::qWaitFor([&done] { return done; }, kWaitMs);
    }

    // Declared before the worker, which keeps using it, and so destroyed after it.
    CountingSources sources;
    std::unique_ptr<TDM_Thread> thread;
    QStringList logged;
    QList<QThread *> workerThreads;
    QStringList workerConnections;
    QStringList workerSchedules;
};

// With base 0 the expected numbers follow from CountingSources: 2 for today, 9 and 19 for the two
// balance kinds, 7 for credit. The birthday count is compared with the same query on the test's
// own connection.
TEST_F(DeskTest, TheReminderWorkerCountsOnItsOwnConnectionUnderTheLock)
{
    countingSources(0);
    thread->Start();
    ASSERT_TRUE(runRemind());
    EXPECT_EQ(thread->RemindRunCount(), 1);
    const int users = db().scalar(QStringLiteral("select count(*) from BasicData_SysUser")).toInt();
    EXPECT_EQ(thread->Remind().Count(1), users);
    EXPECT_EQ(thread->Remind().Count(2), 2);
    EXPECT_EQ(thread->Remind().Count(3), 10 - 1);   // kind 1 with the limit -1
    EXPECT_EQ(thread->Remind().Count(4), 20 - 1);
    EXPECT_EQ(thread->Remind().Count(7), 7);
    // One entry, because a single source method calls note and the run happened once. Its thread
    // and its connection name must both differ from the test's.
    ASSERT_EQ(workerThreads.size(), 1);
    EXPECT_NE(workerThreads.first(), QThread::currentThread());
    EXPECT_NE(workerConnections.first(), db().connectionName());
    // By the time the end handler has been called, the lock has been given back.
    EXPECT_FALSE(sys->DBLock().held());
    ASSERT_EQ(logged.size(), 2);
    // The program's log puts the business time before each line.
    EXPECT_EQ(logged.at(0), QStringLiteral("Thread=1"));
    EXPECT_EQ(logged.at(1), QStringLiteral("Thread=2"));
}

// The reminder counts and the pool's jobs hold the database lock, and the
// jobs write under it: they run with the scheduling of the work that waits
// for them, never in a class a busy machine may leave without a turn.
TEST_F(DeskTest, WorkersThatHoldTheDatabaseLockRunAtTheCashiersPriority)
{
    // Built in the form schedule() returns: the default policy with a nice value of 0.
    const QString normal = QStringLiteral("%1/0").arg(SCHED_OTHER);
    countingSources(0);
    thread->Start();
    ASSERT_TRUE(runRemind());
    EXPECT_EQ(workerSchedules, QStringList{normal});
    // The two jobs may run at the same time on different threads, so the list is guarded. The jobs
    // capture these locals by reference, which holds because WaitIdle below is asserted before
    // they are read.
    std::mutex guard;
    QStringList jobs;
    for (int i = 0; i < 2; ++i)
        thread->RunPoolJob(QStringLiteral("刷新库存日上下帐明细"), [&](DbConnection &) {
            const QString seen = schedule();
            const std::lock_guard lock(guard);
            jobs << seen;
        });
    ASSERT_TRUE(thread->WaitIdle(kWaitMs));
    EXPECT_EQ(jobs, (QStringList{normal, normal}));
}

TEST_F(DeskTest, AFailingCountKeepsTheEarlierCountsAndReleasesTheLock)
{
    countingSources(0);
    thread->Start();
    ASSERT_TRUE(runRemind());
    // A second run with base 100 makes new values stand out. Number 2 becomes 102, while number 6
    // stays at the 6 of the first run, where a completed run would have given 106.
    countingSources(100);
    sources.failNoSale = true;
    // The end handler is called for a failed run too; otherwise this wait would time out.
    ASSERT_TRUE(runRemind());
    EXPECT_EQ(thread->Remind().Count(2), 102);   // written before the failure
    EXPECT_EQ(thread->Remind().Count(6), 6);     // after it: the earlier count
    EXPECT_FALSE(sys->DBLock().held());
    EXPECT_TRUE(logged.join(QLatin1Char('\n')).contains(QStringLiteral("服务器无响应")));
}

// Requests made before Start are dropped and not kept for later. WaitIdle therefore finds nothing
// to wait for, and processEvents gives a posted callback its chance to run before the counter is
// checked.
TEST_F(DeskTest, NothingRunsBeforeStart)
{
    countingSources(0);
    thread->StartRemind();
    int called = 0;
    thread->StartWXShopQRCode([&called] { ++called; });
    thread->RunPoolJob(QStringLiteral("job"), [&called](DbConnection &) { ++called; });
    EXPECT_TRUE(thread->WaitIdle(kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(called, 0);
    EXPECT_EQ(thread->RemindRunCount(), 0);
}

TEST_F(DeskTest, PoolJobsRunOnTheirOwnConnectionAndFailuresAreLogged)
{
    thread->Start();
    std::atomic<int> seen{0};
    QString connection;
    // Runs on a pool thread and fills locals of the test, so they are read after WaitIdle has
    // reported that the jobs are done.
    thread->RunPoolJob(QStringLiteral("日进出汇总"), [&](DbConnection &c) {
        connection = c.connectionName();
        seen = c.scalar(QStringLiteral("select count(*) from UseCompany")).toInt();
    });
    // A throwing job must not stall the pool: WaitIdle still succeeds, and the log gets the job's
    // name, a colon and the exception's text.
    thread->RunPoolJob(QStringLiteral("上传更新记录"), [](DbConnection &) { throw Exception(QStringLiteral("断开")); });
    ASSERT_TRUE(thread->WaitIdle(kWaitMs));
    EXPECT_EQ(seen.load(), 1);
    EXPECT_NE(connection, db().connectionName());
    EXPECT_TRUE(logged.contains(QStringLiteral("上传更新记录:断开")));
}

TEST_F(DeskTest, TheDailyStockJobRefreshesOnAPoolConnection)
{
    thread->Start();
    // Without the stock module's job nothing is queued.
    thread->RunInOutCategoryDayJob({1}, QDate(2026, 1, 31));
    ASSERT_TRUE(thread->WaitIdle(kWaitMs));
    struct Job : IDayMovementRefresh
    {
        std::atomic<int> runs{0};
        QString seen;
        QString connection;
        void RefreshDay(DbConnection &c, const QDate &day, const QList<int> &products) override
        {
            // The texts are written before the atomic counter goes up, and the test reads the
            // counter first, so a count of 1 means that both texts are complete. Two products give
            // a text beginning with "2@".
            connection = c.connectionName();
            seen = QString::number(products.size()) + QLatin1Char('@') + day.toString(QStringLiteral("yyyy-MM-dd"));
            ++runs;
        }
    } job;
    std::atomic<int> &runs = job.runs;
    const QString &seen = job.seen;
    const QString &connection = job.connection;
    // The worker is given a plain pointer, so the job object has to outlive the queued run; the
    // WaitIdle after it makes sure of that.
    thread->DayMovement = &job;
    thread->RunInOutCategoryDayJob({1, 2}, QDate(2026, 1, 31));
    ASSERT_TRUE(thread->WaitIdle(kWaitMs));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(seen, QStringLiteral("2@2026-01-31"));
    EXPECT_NE(connection, db().connectionName());
}

// The SMS queue's face on the desk, with a count the test sets.
struct CountedSMSQueue : ISMSSendQueueScreens
{
    void ShowNeedSMSSendQueue(QWidget *) override {}
    int UnsentSMSCount() override { return unsent; }
    void ArmSMSAutoShow() override {}
    void ShowSMSDialog(QWidget *) override {}
    int unsent = 0;
};

class DeskFrameTest : public DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        frame = std::make_unique<TFram_Desk>(*sys, *purview, sysUser->DeskFunctions(), *systemWin, *thread, desk);
        logInAs(11);
    }
    void TearDown() override
    {
        // The frame refers to the worker and to the desk services, so it is dropped before the
        // base fixture drops the worker.
        frame.reset();
        DeskTest::TearDown();
    }
    // A missing item gives an empty text, so a comparison fails with a readable message instead of
    // following a null pointer.
    QString text(int code) { return frame->FindItem(code) ? frame->FindItem(code)->text() : QString(); }

    CountedSMSQueue sms;
    // The counted SMS queue takes the second place and the home's neighbours fill the others. It
    // has to be declared after sms, whose address it is built from.
    DeskServices desk{neighbours, sms, neighbours, neighbours};
    std::unique_ptr<TFram_Desk> frame;
    // Another name for the count inside sms: a test that writes "unsent = 3" changes what the desk
    // gets from UnsentSMSCount.
    int &unsent = sms.unsent;
};

TEST_F(DeskFrameTest, TheBoardShowsTheCountsWhenTheWorkerEnds)
{
    countingSources(0);
    thread->Start();
    // Init builds the eleven items and arms the timer. The labels carry no number yet; that comes
    // when a run of the worker has ended.
    frame->Init();
    EXPECT_EQ(frame->rzgrp_Info->count(), 11);
    EXPECT_EQ(text(TFram_Desk::dcStockAlert), QStringLiteral("库存报警提醒"));
    // The sources give -1 for both limits, and the balance and no-sale items are hidden here while
    // the ranking is shown.
    EXPECT_TRUE(frame->FindItem(TFram_Desk::dcBalance)->isHidden());
    EXPECT_TRUE(frame->FindItem(TFram_Desk::dcNoSale)->isHidden());
    EXPECT_FALSE(frame->FindItem(TFram_Desk::dcRanking)->isHidden());
    EXPECT_TRUE(frame->tmrLoadData.isActive());
    // The desk's timer starts the worker; its end refreshes the board.
    frame->tmrLoadDataTimer();
    // Credit shows 7 from the worker's sources with base 0. The stock alert gets its 6 and the
    // customer reminder its 2 from the same run, while the number of today's SMS is the queue's
    // own count.
    ASSERT_TRUE(QTest::qWaitFor([this] { return text(TFram_Desk::dcCredit) == QStringLiteral("挂账提醒：7"); }, kWaitMs));
    EXPECT_EQ(text(TFram_Desk::dcStockAlert), QStringLiteral("库存报警提醒：6"));
    EXPECT_EQ(text(TFram_Desk::dcCustomerRemind), QStringLiteral("顾客提醒：2"));
    EXPECT_EQ(text(TFram_Desk::dcTodaySMS), QStringLiteral("今日提醒短信：0"));
    // No reminder SMS waiting: one more run two seconds after the first.
    EXPECT_TRUE(frame->tmrLoadData.isActive());
}

TEST_F(DeskFrameTest, WaitingSMSMeanNoSecondRun)
{
    countingSources(0);
    // Set before the run, since the count is read when the board is refreshed. With 0 waiting, as
    // in the test before, the timer is active again after the refresh; with 3 it stays stopped.
    unsent = 3;
    thread->Start();
    frame->Init();
    frame->tmrLoadDataTimer();
    ASSERT_TRUE(QTest::qWaitFor([this] { return text(TFram_Desk::dcTodaySMS) == QStringLiteral("今日提醒短信：3"); },
                                kWaitMs));
    EXPECT_FALSE(frame->tmrLoadData.isActive());
}

TEST_F(DeskFrameTest, AClickShowsTheOldCountAtOnceAndARefusedRightNothing)
{
    countingSources(0);
    thread->Start();
    frame->Init();
    // The timer is stopped so that no run of its own changes the counts. RefreshCounts can arm it
    // again when no SMS is waiting, which is why it is stopped a second time after that call.
    frame->tmrLoadData.stop();
    ASSERT_TRUE(runRemind());
    frame->RefreshCounts();
    frame->tmrLoadData.stop();
    const int user = addUser(QStringLiteral("收银"), QStringLiteral("1"));
    logInAs(user);
    // With these flags the new user is refused the right 310, so the click below must open nothing
    // and also say nothing.
    setRight(310, user, 0, 0, 1);
    // A larger base makes an early result visible: the click's own run would give the number of
    // users plus 50, but right after the click the board must still show the earlier count.
    countingSources(50);
    bool done = false;
    thread->OnRemindDone = [&done] { done = true; };
    frame->ItemClick(TFram_Desk::dcBirthday);
    EXPECT_TRUE(shown().isEmpty());
    const int users = db().scalar(QStringLiteral("select count(*) from BasicData_SysUser")).toInt();
    // The count of before the click: the user just added is not in it yet.
    EXPECT_EQ(text(TFram_Desk::dcBirthday), QStringLiteral("会员生日提醒：%1").arg(users - 1));
    // The click started a run. Waiting for its end lets the handler fire while the local flag it
    // refers to still exists.
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, kWaitMs));
}

// The item the board shows highlighted opens at a click as any other does,
// and again at the next click.
TEST_F(DeskFrameTest, AClickOnTheHighlightedItemOpensIt)
{
    int opened = 0;
    // Puts a counter in place of function 902, which the status item opens. The comma expression
    // counts the call and then returns true, so the call is reported as done.
    systemWin->RegisterFunction(902, [&](FunctionCall &) { return ++opened, true; });
    frame->Init();
    frame->tmrLoadData.stop();
    frame->resize(240, 480);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QListWidgetItem *status = frame->FindItem(TFram_Desk::dcServerStatus);
    ASSERT_NE(status, nullptr);
    // Making the item current first is the point of the test: the click then changes no current
    // item, so code that waits for such a change would miss it.
    frame->rzgrp_Info->setCurrentItem(status);
    // visualItemRect gives coordinates of the viewport, so the clicks are sent to the viewport and
    // not to the list itself.
    const QPoint at = frame->rzgrp_Info->visualItemRect(status).center();
    QTest::mouseClick(frame->rzgrp_Info->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(opened, 1) << shown().join('|').toStdString();
    // The delay of 1000 ms keeps the second press apart from the first, so that it counts as a new
    // click and not as a double click.
    QTest::mouseClick(frame->rzgrp_Info->viewport(), Qt::LeftButton, {}, at, 1000);
    EXPECT_EQ(opened, 2) << shown().join('|').toStdString();
}

TEST_F(DeskFrameTest, TheWorkDeskListsOfferedFunctionsOnly)
{
    frame->Init();
    db().exec(QStringLiteral("update BasicData_UserPurview set bitWorkDesk=1 where intUserID=11 and intPurviewID in (701, 706)"));
    // Not offered in this installation while the old attendance is on.
    sys->SetCanNewAttendance(false);
    db().exec(QStringLiteral("update BasicData_UserPurview set bitWorkDesk=1 where intUserID=11 and intPurviewID=608"));
    // The flags were changed after Init, so the list has to be loaded again. Three functions are
    // flagged, 701, 706 and 608; the last is withheld, which leaves the two names checked below.
    frame->LoadMyDesk();
    QStringList names;
    for (int i = 0; i < frame->rzgrp_MyDesk->count(); ++i)
        names << frame->rzgrp_MyDesk->item(i)->text();
    EXPECT_TRUE(names.contains(QStringLiteral("用户管理")));
    EXPECT_TRUE(names.contains(QStringLiteral("数据备份")));
    EXPECT_EQ(names.size(), 2) << names.join(QLatin1Char(',')).toStdString();
}

TEST_F(DeskTest, TheDeskDialogSavesTheDeskInOneGo)
{
    logInAs(11);
    setRight(702, 11, 0, 0, 1);
    db().exec(QStringLiteral("update BasicData_UserPurview set bitWorkDesk=1 where intUserID=11"));
    TfrmDeskSet dialog(*sys, sysUser->DeskFunctions());
    // Loaded after the right was refused and the desk flags were set, because the dialog's lists
    // are taken from the database here.
    dialog.LoadDeskFunctions();
    // A refused right is listed in neither list.
    for (QListWidget *l : {dialog.lstLoaded, dialog.lstUnloaded})
        for (int i = 0; i < l->count(); ++i)
            EXPECT_NE(l->item(i)->data(Qt::UserRole).toInt(), 702);
    EXPECT_GT(dialog.lstLoaded->count(), 0);
    // Loading is not a change, so Apply stays disabled until an item has been moved.
    EXPECT_FALSE(dialog.btnApply->isEnabled());
    dialog.btnAllOffDesk->click();
    EXPECT_TRUE(dialog.btnApply->isEnabled());
    // The id is read before the button is clicked, because moving the item takes it out of this
    // list and another one becomes item 0.
    dialog.lstUnloaded->item(0)->setSelected(true);
    const int chosen = dialog.lstUnloaded->item(0)->data(Qt::UserRole).toInt();
    dialog.btnToDesk->click();
    // OK writes the whole desk, the cleared functions as well as the chosen one. All the user's
    // rows were flagged at the start, so a count of 1 shows that the others were cleared.
    dialog.btnOK->click();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BasicData_UserPurview where intUserID=11 and bitWorkDesk<>0"))
                  .toInt(),
              1);
    EXPECT_EQ(TDM_DeskFunctions(db()).PurviewByUserID(11).value(0).functionId, chosen);
}

TEST_F(DeskTest, TheShopFormInsertsTheFirstRowAndRefusesABlankName)
{
    // Without a row in the table a save has nothing to update, so the form must insert one.
    db().exec(QStringLiteral("delete from UseCompany"));
    TDM_UseCompany store(db());
    TfrmCompanyEdit form(*sys, store, false);
    form.OpenShop();
    // Three spaces count as no name, so the save is refused with a message.
    form.edtName->setText(QStringLiteral("   "));
    EXPECT_FALSE(form.SaveShop());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("名称不能为空！")});
    form.edtName->setText(QStringLiteral("新店"));
    form.edtLinkTel->setText(QStringLiteral("0571-1234"));
    EXPECT_TRUE(form.SaveShop());
    // One row also shows that the refused attempt before it inserted nothing. The system module
    // must already give the new name without a restart.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from UseCompany")).toInt(), 1);
    EXPECT_EQ(sys->GetShopName(), QStringLiteral("新店"));
}

// 关于 shows the machine's serial, which the shop reads out to its operator,
// whole and read-only.
TEST_F(DeskTest, TheAboutBoxShowsTheMachinesSerial)
{
    TfrmAbourt about(*sys);
    ASSERT_NE(about.edtSerial, nullptr);
    EXPECT_FALSE(sys->GetClientSerialNumber().isEmpty());
    // Three readings have to agree: the box, the system module's value and the static function
    // that needs no module.
    EXPECT_EQ(about.edtSerial->text(), sys->GetClientSerialNumber());
    EXPECT_EQ(about.edtSerial->text(), TDMSys::InstallationSerialNumber());
    EXPECT_TRUE(about.edtSerial->isReadOnly());
    test::shot(about, "about");
}

// The server's side of the shop's account as the dialog sees it: what it
// holds, the checks it was asked and on which thread, what it kept.
class FakeServerAccount : public IShopServerAccount
{
public:
    ShopServerEntry Held() override { return held; }
    // These answers drive the hints of the dialog: password and shop key are held and get the hint
    // that blank means unchanged, while the SMS key is not held and gets none.
    bool HoldsPassword() override { return true; }
    bool HoldsShopKey() override { return true; }
    bool HoldsSmsKey() override { return false; }
    QString Check(const ShopServerEntry &entry) override
    {
        // Called on a thread other than the window's. The thread pointer is atomic; the list is
        // plain and is read after Checking() has turned false.
        checkedOn = QThread::currentThread();
        checked.append(entry);
        // An empty text means that the server accepts the entry; other text is the reason shown to
        // the user.
        return fault;
    }
    void Keep(const ShopServerEntry &entry) override { kept.append(entry); }

    ShopServerEntry held{QStringLiteral("http://10.0.0.5:8731"), QStringLiteral("salon2"), QString(), 20, QString(), QString()};
    QString fault;
    std::atomic<QThread *> checkedOn{nullptr};
    QList<ShopServerEntry> checked;
    QList<ShopServerEntry> kept;
};

// The shop form opens the server account only for whoever may edit the shop.
TEST_F(DeskTest, TheShopFormOpensTheServerAccountOnlyForAnEditor)
{
    FakeServerAccount account;
    TDM_UseCompany store(db());
    // The third argument makes the form read-only. The button exists in both cases when an account
    // is passed, but it is enabled just in the editable form.
    TfrmCompanyEdit editable(*sys, store, false, nullptr, &account);
    ASSERT_NE(editable.btnServerAccount, nullptr);
    EXPECT_TRUE(editable.btnServerAccount->isEnabled());
    test::shot(editable, "shop-form");
    TfrmCompanyEdit readOnly(*sys, store, true, nullptr, &account);
    ASSERT_NE(readOnly.btnServerAccount, nullptr);
    EXPECT_FALSE(readOnly.btnServerAccount->isEnabled());
    // With no account object there is nothing to open, so the button is not made and its pointer
    // stays null.
    TfrmCompanyEdit without(*sys, store, false);
    EXPECT_EQ(without.btnServerAccount, nullptr);
}

// The account shown again names the account, the number and the address,
// never a held secret; the check runs off the window's thread; a refusal is
// said and nothing kept; an entry the server takes is kept and closes.
TEST_F(DeskTest, TheServerAccountIsCheckedOffTheWindowsThreadAndKeptOnlyWhenTaken)
{
    FakeServerAccount account;
    TfrmShopServerAccount dialog(account);
    EXPECT_EQ(dialog.edtServerUrl->text(), QStringLiteral("http://10.0.0.5:8731"));
    EXPECT_EQ(dialog.edtWebUserName->text(), QStringLiteral("salon2"));
    EXPECT_EQ(dialog.edtShopId->text(), QStringLiteral("20"));
    // The fields stay empty even for the secrets the account says it holds, and typed characters
    // are masked.
    for (QLineEdit *secret : {dialog.edtWebPassword, dialog.edtShopKey, dialog.edtSmsKey}) {
        EXPECT_TRUE(secret->text().isEmpty());
        EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    }
    EXPECT_EQ(dialog.edtWebPassword->placeholderText(), QStringLiteral("已保存，不改请留空"));
    EXPECT_EQ(dialog.edtShopKey->placeholderText(), QStringLiteral("已保存，不改请留空"));
    EXPECT_TRUE(dialog.edtSmsKey->placeholderText().isEmpty());
    test::shot(dialog, "shop-server-account-held");
    // Another account does not go with the held password.
    dialog.edtWebUserName->setText(QStringLiteral("salon3"));
    // setText emits textChanged but not textEdited, which stands for typing by the user. The
    // signal is emitted by hand so that the dialog reacts as if the name had been typed.
    emit dialog.edtWebUserName->textEdited(QStringLiteral("salon3"));
    EXPECT_TRUE(dialog.edtWebPassword->placeholderText().isEmpty());

    account.fault = QStringLiteral("网络账户或密码不正确，未保存。");
    dialog.edtWebPassword->setText(QStringLiteral("wrong-pw"));
    // Returns while the check is still running: Checking() is true and OK is disabled, so a second
    // check cannot be started from the button meanwhile. The result arrives through the event
    // loop, hence the wait.
    dialog.CheckAndKeep();
    EXPECT_TRUE(dialog.Checking());
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Checking(); }, kWaitMs));
    EXPECT_NE(account.checkedOn.load(), QThread::currentThread());
    ASSERT_EQ(account.checked.size(), 1);
    EXPECT_EQ(account.checked[0].webUserName, QStringLiteral("salon3"));
    EXPECT_EQ(account.checked[0].webPassword, QStringLiteral("wrong-pw"));
    EXPECT_EQ(account.checked[0].shopId, 20);
    EXPECT_EQ(dialog.lblStatus->text(), account.fault);
    test::shot(dialog, "shop-server-account-refused");
    // The refusal appears in the status label and as a message, both with the server's text. The
    // dialog is not accepted, so the user can correct the entry.
    EXPECT_EQ(shown(), QStringList{account.fault});
    EXPECT_TRUE(account.kept.isEmpty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // The same dialog is used again after the refusal, which shows that a failed check leaves it
    // ready for another try.
    account.fault.clear();
    dialog.edtWebPassword->setText(QStringLiteral("right-pw"));
    dialog.CheckAndKeep();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Checking(); }, kWaitMs));
    ASSERT_EQ(account.kept.size(), 1);
    EXPECT_EQ(account.kept[0].webPassword, QStringLiteral("right-pw"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The chain's server as the download meets it: an answer, or a refusal in
// the program's words, or a library's own failure; on which thread it was
// asked.
struct FakeShopDetails : IShopDetailsSource
{
    // Left empty, this stands for a server that has nothing to say about the shop, which the
    // download treats as a success without changes.
    std::optional<ShopDetails> details;
    QString refusal;
    bool libraryFails = false;
    std::atomic<QThread *> askedOn{nullptr};
    std::optional<ShopDetails> GetShopDetails(int) override
    {
        askedOn = QThread::currentThread();
        // A library failure comes before a refusal, and a refusal before the details, so a test
        // can set details and still have the call fail. The two exception types differ, because
        // the download words them differently.
        if (libraryFails)
            throw std::runtime_error("Connection refused");
        if (!refusal.isEmpty())
            throw Exception(refusal);
        return details;
    }
};

// The shop's details are asked off the window's thread; a failure is said
// in the program's words and leaves the shop's record as it was; an answer
// replaces the name and contacts, none leaves them.
TEST_F(DeskTest, TheShopsDetailsAreAskedOffTheWindowsThreadAndAFailureChangesNothing)
{
    db().exec(QStringLiteral("delete from UseCompany"));
    db().exec(QStringLiteral("insert into UseCompany (vhrName, vhrLinkMan, vhrLinkTel, vhrAddress, intShopID) values (?, ?, ?, ?, 20)"),
              {QStringLiteral("本店"), QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("路")});
    // The same number as in the row just inserted.
    sys->SetShopID(20);
    // Joins the four fields into one text, so that a single comparison covers the record. In
    // SQLite the || operator gives null when one part is null, so the four fields have to be
    // filled.
    const auto record = [this] {
        return db().scalar(QStringLiteral("select vhrName || '|' || vhrLinkMan || '|' || vhrLinkTel || '|' || vhrAddress from UseCompany"))
            .toString();
    };
    // A refusal in the program's own words reaches the user as it is. The library's "Connection
    // refused" must not: it is replaced by a general sentence.
    const struct
    {
        const char *refusal;
        bool libraryFails;
        const char *said;
    } failures[] = {
        {"服务端不认识本店", false, "服务端不认识本店"},
        {"", true, "服务端没有应答，请稍后再试。"},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.said);
        FakeShopDetails server;
        // The server has a new name ready even though the call fails, so an unchanged record shows
        // that nothing was written after the failure.
        server.details = IShopDetailsSource::ShopDetails{QStringLiteral("西湖店"), QString(), QString(), QString()};
        server.refusal = QString::fromUtf8(f.refusal);
        server.libraryFails = f.libraryFails;
        // The recorder keeps texts from one case to the next, so it is emptied before each one.
        messages->clear();
        EXPECT_FALSE(ShopDetailsDownload::Run(*sys, server, nullptr));
        EXPECT_NE(server.askedOn.load(), QThread::currentThread());
        EXPECT_EQ(shown(), QStringList{ShopDetailsDownload::FailedText(QString::fromUtf8(f.said))});
        EXPECT_EQ(record(), QStringLiteral("本店|甲|1|路"));
    }
    messages->clear();
    // No details and no failure: the download reports success and the record stays as it was.
    FakeShopDetails none;
    EXPECT_TRUE(ShopDetailsDownload::Run(*sys, none, nullptr));
    EXPECT_EQ(record(), QStringLiteral("本店|甲|1|路"));
    FakeShopDetails server;
    server.details = IShopDetailsSource::ShopDetails{QStringLiteral("西湖店"), QStringLiteral("王芳"), QStringLiteral("13800000000"),
                                                     QStringLiteral("西湖路8号")};
    EXPECT_TRUE(ShopDetailsDownload::Run(*sys, server, nullptr));
    EXPECT_NE(server.askedOn.load(), QThread::currentThread());
    EXPECT_EQ(record(), QStringLiteral("西湖店|王芳|13800000000|西湖路8号"));
    // The system module must give the new name as well, not just the table.
    EXPECT_EQ(sys->GetShopName(), QStringLiteral("西湖店"));
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
}

// An account kept later in the shop form is told over the form, which then
// shows the name and contacts the chain's server gave; what was typed in
// the other fields stays.
TEST_F(DeskTest, AnAccountKeptInTheShopFormBringsTheChainsDetailsIntoTheForm)
{
    db().exec(QStringLiteral("delete from UseCompany"));
    db().exec(QStringLiteral("insert into UseCompany (vhrName, vhrLinkMan, vhrLinkTel, vhrAddress, intShopID) values (?, ?, ?, ?, 20)"),
              {QStringLiteral("本店"), QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("路")});
    sys->SetShopID(20);
    FakeServerAccount account;
    FakeShopDetails server;
    server.details = IShopDetailsSource::ShopDetails{QStringLiteral("西湖店"), QStringLiteral("王芳"), QStringLiteral("13800000000"),
                                                     QStringLiteral("西湖路8号")};
    TDM_UseCompany store(db());
    QWidget *toldOver = nullptr;
    // The last argument is called when an account has been kept, with the form as parent. The test
    // runs the download there, so the details are in the database before the form fills its fields
    // again.
    TfrmCompanyEdit form(*sys, store, false, nullptr, &account, [&](QWidget *parent) {
        toldOver = parent;
        ShopDetailsDownload::Run(*sys, server, parent);
    });
    form.OpenShop();
    // Typed but not saved. It must survive the refresh, which replaces the name and the three
    // contact fields.
    form.edtFax->setText(QStringLiteral("0571-1"));
    bool kept = false;
    // Registered before the click, because the click opens a modal dialog and does not return
    // until it is closed.
    onNextModal<TfrmShopServerAccount>([&](TfrmShopServerAccount *d) {
        d->edtWebPassword->setText(QStringLiteral("right-pw"));
        d->CheckAndKeep();
        kept = QTest::qWaitFor([d] { return !d->Checking(); }, kWaitMs);
    });
    form.btnServerAccount->click();
    ASSERT_TRUE(kept);
    EXPECT_EQ(account.kept.size(), 1);
    EXPECT_EQ(toldOver, &form);
    // OpenShop is not called again: the form brings the new values in by itself once the callback
    // has returned.
    EXPECT_EQ(form.edtName->text(), QStringLiteral("西湖店"));
    EXPECT_EQ(form.edtLinkMan->text(), QStringLiteral("王芳"));
    EXPECT_EQ(form.edtLinkTel->text(), QStringLiteral("13800000000"));
    EXPECT_EQ(form.edtAddress->text(), QStringLiteral("西湖路8号"));
    EXPECT_EQ(form.edtFax->text(), QStringLiteral("0571-1"));
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
}

class FakeRemote : public ICommonRemoteCall
{
public:
    QDomDocument CommonRemoteCall(const QString &verb, const QString &params, const QString &) override
    {
        // Records verb and parameters as one text with a bar between them; a call without
        // parameters ends in the bar. The reply is parsed at each call, so a test can change it in
        // between.
        verbs << verb + QLatin1Char('|') + params;
        QDomDocument doc;
        doc.setContent(reply);
        return doc;
    }
    QStringList verbs;
    QString reply;
};

TEST_F(DeskTest, TheOnlineQueryGoesOverTheServersSchemeWithTheTokenEncoded)
{
    FakeRemote remote;
    QList<QUrl> opened;
    auto open = [&opened](const QUrl &url) { opened << url; };
    // Three parts: the server's address, which decides the scheme, the configured addresses with
    // their ports, and the allowed host names.
    ShellCommands::ServerHosts server{QStringLiteral("https://shops.example.com/"), {QStringLiteral("https://shops.example.com:443")},
                                      {QStringLiteral("example.com")}};
    // Once the XML is parsed the token reads "a b&c=d+". In the address it must become
    // a%20b%26c%3Dd%2B: a bare & would start another parameter, and a bare + may be read as a
    // space. The host passes because it lies under the allowed example.com.
    remote.reply = QStringLiteral("<Result Succeed=\"1\" OnlineQueryURL=\"query.example.com/shop\" LoginToken=\"a b&amp;c=d+\"/>");
    ShellCommands::OpenOnlineQuery(remote, server, open);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(QUrl::FullyEncoded),
              QStringLiteral("https://query.example.com/shop/webUserLogin.aspx?LoginToken=a%20b%26c%3Dd%2B"));
    EXPECT_EQ(remote.verbs, QStringList{QStringLiteral("shop_getonlinequeryautologintoken|")});
    // The platform is reached the way the shop reaches its server: plain http
    // only beside a server the shop works with over plain http.
    const struct
    {
        const char *server, *scheme;
    } schemes[] = {{"http://127.0.0.1:8731", "http"}, {"HTTP://shops.example.com", "http"},
                   {"https://shops.example.com", "https"}, {"", "https"}, {"ftp://shops.example.com", "https"}};
    for (const auto &c : schemes) {
        opened.clear();
        server.serverUrl = QString::fromLatin1(c.server);
        ShellCommands::OpenOnlineQuery(remote, server, open);
        ASSERT_EQ(opened.size(), 1) << c.server;
        EXPECT_EQ(opened.first().scheme(), QLatin1String(c.scheme)) << c.server;
    }
    EXPECT_TRUE(shown().isEmpty());

    // A server that says no sends the user to the makers' page, without a token.
    opened.clear();
    // The reply still carries a token although it says no. Comparing the whole address shows that
    // neither this token nor the named platform is used.
    remote.reply = QStringLiteral("<Result Succeed=\"0\" OnlineQueryURL=\"query.example.com\" LoginToken=\"t\"/>");
    ShellCommands::OpenOnlineQuery(remote, server, open);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(ShellCommands::MakersSite())});
}

// The one-time token logs the shop in: an address the server names that has
// neither the scheme, host and port of one the shop configured nor a host it
// allows, or that is no plain host and path, opens nothing, and the user is
// told why. Another port of the shop's host, or another name of this
// machine, may be another program's.
TEST_F(DeskTest, TheOnlineQueryTokenGoesToNoHostTheShopDidNotChoose)
{
    FakeRemote remote;
    QList<QUrl> opened;
    auto open = [&opened](const QUrl &url) { opened << url; };
    const ShellCommands::ServerHosts server{QStringLiteral("http://127.0.0.1:8731"), {QStringLiteral("http://127.0.0.1:8731")},
                                            {QStringLiteral("ortik-soft.com")}};
    const struct
    {
        const char *place;
        bool opens;
        // The beginning of the expected message; it is empty where the address opens and nothing
        // is said.
        const char *says;
    } cases[] = {
        {"127.0.0.1:8731/query", true, ""},
        {"127.0.0.1:8731", true, ""},
        {"query.ortik-soft.com", true, ""},
        {"127.0.0.1:9000/query", false, "在线查询平台的地址（127.0.0.1:9000）不在本店配置或允许的服务器上"},
        {"127.0.0.1/query", false, "在线查询平台的地址（127.0.0.1）不在本店配置或允许的服务器上"},
        {"localhost:8731/query", false, "在线查询平台的地址（localhost:8731）不在本店配置或允许的服务器上"},
        {"localhost/query", false, "在线查询平台的地址（localhost）不在本店配置或允许的服务器上"},
        {"127.0.0.2:8731/query", false, "在线查询平台的地址（127.0.0.2:8731）不在本店配置或允许的服务器上"},
        {"evil.example.net/query", false, "在线查询平台的地址（evil.example.net）不在本店配置或允许的服务器上"},
        {"evil.example.net:8731", false, "在线查询平台的地址（evil.example.net:8731）不在本店配置或允许的服务器上"},
        {"ortik-soft.com.evil.net", false, "在线查询平台的地址（ortik-soft.com.evil.net）不在本店配置或允许的服务器上"},
        {"evil.example.com/x?steal=1", false, "服务器给出的在线查询平台地址无效"},
        {"javascript:alert(1)", false, "服务器给出的在线查询平台地址无效"},
        {"user@evil.example.com", false, "服务器给出的在线查询平台地址无效"},
    };
    for (const auto &c : cases) {
        opened.clear();
        messages->clear();
        remote.reply = QStringLiteral("<Result Succeed=\"1\" OnlineQueryURL=\"%1\" LoginToken=\"secret-token\"/>")
                           .arg(QString::fromLatin1(c.place));
        ShellCommands::OpenOnlineQuery(remote, server, open);
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1) << c.place;
            EXPECT_TRUE(shown().isEmpty()) << c.place;
            continue;
        }
        EXPECT_TRUE(opened.isEmpty()) << c.place;
        ASSERT_EQ(shown().size(), 1) << c.place;
        EXPECT_TRUE(shown().first().startsWith(QString::fromUtf8(c.says))) << shown().first().toStdString();
        // The message names the refused address, but the log-in token must not appear on the
        // screen.
        EXPECT_FALSE(shown().first().contains(QStringLiteral("secret-token")));
    }

    // The scheme counts too: a shop that configured its server over https
    // does not hand the token to plain http on the same host and port, nor
    // the other way round.
    const struct
    {
        // In the first case the address has no port, and the https default 443 matches the
        // configured one. In the other two, host and port agree but the scheme does not, so
        // nothing opens.
        const char *serverUrl, *configured;
        bool opens;
    } schemes[] = {{"https://shops.example.com", "https://shops.example.com:443", true},
                   {"http://shops.example.com:443", "https://shops.example.com:443", false},
                   {"https://shops.example.com:80", "http://shops.example.com:80", false}};
    for (const auto &c : schemes) {
        opened.clear();
        messages->clear();
        // The allowed list is empty, so a match with the configured address is the one way
        // through.
        const ShellCommands::ServerHosts other{QString::fromLatin1(c.serverUrl), {QString::fromLatin1(c.configured)}, {}};
        const QString port = QUrl(QString::fromLatin1(c.serverUrl)).port() > 0
            ? QStringLiteral(":%1").arg(QUrl(QString::fromLatin1(c.serverUrl)).port())
            : QString();
        remote.reply = QStringLiteral("<Result Succeed=\"1\" OnlineQueryURL=\"shops.example.com%1/q\" LoginToken=\"t\"/>").arg(port);
        ShellCommands::OpenOnlineQuery(remote, other, open);
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.serverUrl;
    }
}

// Menu 723 takes the hosts from config.ini: those the shop configured, not one
// it keeps only because a server announced it, and those it allows.
TEST_F(DeskTest, TheOnlineQueryMenuTakesTheHostsOfConfigIni)
{
    logInAs(11);
    const QString config = sys->GetConfigFileName();
    sys->SetShopSvrWSUrl(QStringLiteral("http://shops.example.com:8731"));
    sys->SetShopSvrWSUrl2(QStringLiteral("http://moved.example.org"));
    // The second address is now both stored and marked as announced by a server, which must keep
    // it from counting as the shop's own choice.
    sys->AddAnnouncedSvrUrls({QStringLiteral("http://moved.example.org")});
    TDMSys::WriteIniValue(config, QStringLiteral("Online"), QStringLiteral("AllowedSvrHosts"), QStringLiteral("allowed.example.net"));
    QList<QUrl> opened;
    // OpenUrl is shared by the whole program, so the old value is kept and put back at the end.
    // The replacement refers to a local list and must not outlive this test.
    const auto savedOpen = ShellCommands::OpenUrl;
    ShellCommands::OpenUrl = [&opened](const QUrl &url) { opened << url; };
    const struct
    {
        const char *place;
        bool opens;
    } cases[] = {{"shops.example.com:8731/q", true},
                 {"shops.example.com:9000/q", false},
                 {"shops.example.com/q", false},
                 {"q.allowed.example.net", true},
                 {"moved.example.org/q", false}};
    for (const auto &c : cases) {
        opened.clear();
        messages->clear();
        remoteCall.reply = QStringLiteral("<Result Succeed=\"1\" OnlineQueryURL=\"%1\" LoginToken=\"t\"/>")
                               .arg(QString::fromLatin1(c.place));
        QString message;
        // The function reports success for refused addresses too; a refusal shows as a message and
        // as nothing opened.
        EXPECT_TRUE(systemWin->RunFunction(723, message)) << message.toStdString();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.place;
        EXPECT_EQ(shown().size(), c.opens ? 0 : 1) << c.place;
        if (c.opens)
            EXPECT_EQ(opened.first().scheme(), QStringLiteral("http")) << c.place;
    }
    ShellCommands::OpenUrl = savedOpen;
}

TEST_F(DeskTest, TheWizardNamesTheCashiersSaveAndSettleKeys)
{
    // Registered before the wizard is shown, as that call blocks until the window closes. The
    // callback has to click Exit, or ShowOperationWizard would not return.
    onNextModal([](QWidget *w) {
        auto *wizard = qobject_cast<TfrmOPNavigation *>(w);
        ASSERT_NE(wizard, nullptr);
        QStringList texts;
        // The key names may stand on labels or on buttons, so the texts of both are collected
        // before the check.
        for (QWidget *child : wizard->findChildren<QWidget *>()) {
            if (auto *label = qobject_cast<QLabel *>(child))
                texts << label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(child))
                texts << button->text();
        }
        EXPECT_TRUE(texts.contains(QStringLiteral("保存(F5)"))) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("结算(F6)"))) << texts.join(QLatin1Char('|')).toStdString();
        wizard->btnExit->click();
    });
    ShellCommands::ShowOperationWizard(*sys, *systemWin, *shell);
}

TEST_F(DeskTest, TheWizardsBoxIsStoredEvenWhenUnchanged)
{
    // Switched on first, so that the box starts out checked and the "0" read from the file at the
    // end must come from closing the wizard.
    sys->SetAutoShowOPNavigation(true);
    onNextModal([](QWidget *w) {
        auto *wizard = qobject_cast<TfrmOPNavigation *>(w);
        ASSERT_NE(wizard, nullptr);
        EXPECT_TRUE(wizard->chkShowAtStart->isChecked());
        wizard->chkShowAtStart->setChecked(false);
        wizard->btnExit->click();
    });
    ShellCommands::ShowOperationWizard(*sys, *systemWin, *shell);
    EXPECT_FALSE(sys->GetAutoShowOPNavigation());
    EXPECT_EQ(TDMSys::ReadIniValue(sys->GetConfigFileName(), QStringLiteral("System"),
                                   QStringLiteral("AutoShowOPNavigation"), QString()),
              QStringLiteral("0"));
}

class NavigationTest : public DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        // The user is logged in before the page is made, the other way round from the desk frame's
        // fixture.
        logInAs(11);
        page = std::make_unique<TfrmNavigation2015>(*sys, *systemWin, *shell, *thread, desk);
    }
    void TearDown() override
    {
        // The page refers to the worker and the desk services, so it goes before the base fixture
        // drops the worker.
        page.reset();
        DeskTest::TearDown();
    }
    DeskServices desk{neighbours, neighbours, neighbours, neighbours};
    std::unique_ptr<TfrmNavigation2015> page;
};

TEST_F(NavigationTest, TheSalesSectionFollowsShowOldOpenBill)
{
    // The last argument is the one that changes between the two halves of the test. With "0" the
    // sales section shows function page 8, with "1" page 5; the report page is 5 both times.
    // RefreshView is what applies a changed parameter.
    common->SetRunParam(QStringLiteral("ShowOldOpenBill"), QStringLiteral("1"), QStringLiteral("0"));
    page->RefreshView();
    EXPECT_EQ(page->FunctionPage(), 8);
    EXPECT_EQ(page->ReportPage(), 5);
    EXPECT_EQ(page->lblTitle->text(), QStringLiteral("前台管理"));
    common->SetRunParam(QStringLiteral("ShowOldOpenBill"), QStringLiteral("1"), QStringLiteral("1"));
    page->RefreshView();
    EXPECT_EQ(page->FunctionPage(), 5);
    EXPECT_EQ(page->ReportPage(), 5);
    // For this section the button's index and the function page are the same number.
    page->SectionButtons.at(4)->click();
    EXPECT_EQ(page->FunctionPage(), 4);
    EXPECT_EQ(page->lblTitle->text(), QStringLiteral("进销存管理"));
}

// The desk's labels that name data (the shop's name) show it as the text it
// is: every label that holds the name is plain text.
TEST_F(NavigationTest, TheShopsNameIsShownAsPlainText)
{
    // A QLabel left at its default format guesses, and text with tags like these would be drawn as
    // rich text. The format therefore has to be set to plain text explicitly.
    const QString hostile = QStringLiteral("<h1>Amy</h1><font color=white>店</font><img src=x>");
    db().exec(QStringLiteral("update UseCompany set vhrName=?"), {hostile});
    page->ShowStatusTexts();
    // Counts the labels that hold the name. Without the check after the loop the test would also
    // pass if no label showed it.
    int holding = 0;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (!label->text().contains(hostile))
            continue;
        ++holding;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    EXPECT_GE(holding, 1);
}

// A shop's name longer than its place in the status line ends in "…" with
// the whole name as its tip; it never runs into the user's name, which is
// shown whole.
TEST_F(NavigationTest, ALongShopNameIsCutWithATipNotIntoTheUsersName)
{
    const QString shop = QStringLiteral("金剪刀美发美容连锁有限公司第一百二十三分店暨形象设计培训中心（旗舰店）东门大街店");
    db().exec(QStringLiteral("update UseCompany set vhrName=?"), {shop});
    page->resize(1024, 768);
    page->show();
    // The cut depends on the real widths of the labels, which are settled once the window has been
    // laid out on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->ShowStatusTexts();
    QApplication::processEvents();
    QLabel *company = page->RzSP_Company;
    QLabel *user = page->RzSP_User;
    ASSERT_FALSE(user->text().isEmpty());
    // U+2026 is the single character "…". Taking it off with chopped(1) must leave the beginning
    // of the name, so nothing was dropped from the middle.
    EXPECT_TRUE(company->text().endsWith(QChar(0x2026))) << company->text().toStdString();
    EXPECT_TRUE(shop.startsWith(company->text().chopped(1)));
    EXPECT_EQ(company->toolTip(), shop);
    // Measured in the label's own font, the shortened text fits its place, and the two labels do
    // not overlap.
    EXPECT_LE(company->fontMetrics().horizontalAdvance(company->text()), company->contentsRect().width());
    EXPECT_LE(company->geometry().right(), user->geometry().left());
    EXPECT_EQ(user->fontMetrics().horizontalAdvance(user->text()) <= user->contentsRect().width(), true);
    EXPECT_TRUE(user->toolTip().isEmpty());
    if (!qEnvironmentVariableIsEmpty("QUELLIX_SHOT_DIR"))
        page->grab().save(QDir(qEnvironmentVariable("QUELLIX_SHOT_DIR")).filePath(QStringLiteral("NavigationLongShop.png")));
    // A wider place shows more of it, the whole name once it fits.
    page->resize(4000, 768);
    // ShowStatusTexts is not called again here: the page has to fit the name anew when it is
    // resized, and take the tip away once nothing is cut.
    QApplication::processEvents();
    EXPECT_EQ(company->text(), shop);
    EXPECT_TRUE(company->toolTip().isEmpty());
}

// A section's icons and report links are made when it is first shown.
TEST_F(NavigationTest, ASectionShownLaterGetsItsIconsThen)
{
    // Before the first click the page of this section holds no buttons, so those found afterwards
    // were made by showing it.
    ASSERT_TRUE(page->RzPageControl1->widget(4)->findChildren<QToolButton *>().isEmpty());
    page->SectionButtons.at(4)->click();
    const QList<QToolButton *> icons = page->RzPageControl1->widget(4)->findChildren<QToolButton *>();
    ASSERT_FALSE(icons.isEmpty());
    // A button without the property reads as 0, so the check also catches an icon that is tied to
    // no function.
    for (QToolButton *icon : icons)
        EXPECT_GT(icon->property("functionId").toInt(), 0);
    EXPECT_FALSE(page->RzPageControl2->widget(4)->findChildren<QToolButton *>().isEmpty());
    if (!qEnvironmentVariableIsEmpty("QUELLIX_SHOT_DIR")) {
        page->resize(1024, 768);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->grab().save(QDir(qEnvironmentVariable("QUELLIX_SHOT_DIR")).filePath(QStringLiteral("Navigation.png")));
    }
}

TEST_F(NavigationTest, TheAttendanceIconsFollowTheMethod)
{
    sys->SetCanNewAttendance(true);
    page->ShowAttendanceControls();
    // isHidden asks for the control's own state and not whether it can be seen, so it can be
    // checked although the window is not on the screen. 604 and 606 belong to the old method, 608
    // to the new one.
    EXPECT_TRUE(page->FunctionControl(6, 604)->isHidden());
    EXPECT_TRUE(page->FunctionControl(6, 606)->isHidden());
    EXPECT_FALSE(page->FunctionControl(6, 608)->isHidden());
    sys->SetCanNewAttendance(false);
    page->ShowAttendanceControls();
    EXPECT_FALSE(page->FunctionControl(6, 604)->isHidden());
    EXPECT_TRUE(page->FunctionControl(6, 608)->isHidden());
}

// The log-in sets the desk's colours once and leaves the finance page to be
// made when it is first shown, with the attendance method read at the log-in.
TEST_F(NavigationTest, TheLogInStylesTheDeskOnceAndTheFinancePageLater)
{
    // Counts the style changes that reach the desk. Returning false lets the events go on to it,
    // so watching does not alter what happens.
    struct StyleChanges : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::StyleChange)
                ++count;
            return false;
        }
    } changes;
    // The filter is in place just around RefreshView, so styling done while the page was built or
    // later is not counted.
    page->Desk()->installEventFilter(&changes);
    sys->SetCanNewAttendance(false);
    page->RefreshView();
    page->Desk()->removeEventFilter(&changes);
    EXPECT_EQ(page->Desk()->ColorScheme(), 2);
    EXPECT_EQ(changes.count, 1);
    QWidget *finance = page->RzPageControl1->widget(6);
    EXPECT_TRUE(finance->findChildren<QToolButton *>().isEmpty());
    // Changed after the log-in: the page still shows the method it read.
    sys->SetCanNewAttendance(true);
    // The click builds the finance page from the value RefreshView read, which was false. So 604
    // and 606 are shown and 608 is hidden, although the setting has since been turned on.
    page->SectionButtons.at(6)->click();
    ASSERT_FALSE(finance->findChildren<QToolButton *>().isEmpty());
    EXPECT_FALSE(page->FunctionControl(6, 604)->isHidden());
    EXPECT_FALSE(page->FunctionControl(6, 606)->isHidden());
    EXPECT_TRUE(page->FunctionControl(6, 608)->isHidden());
    // The next log-in applies its own reading to the page already made.
    page->ShowAttendanceControls();
    EXPECT_TRUE(page->FunctionControl(6, 604)->isHidden());
    EXPECT_FALSE(page->FunctionControl(6, 608)->isHidden());
}

TEST_F(NavigationTest, TheShopNumberIsCopiedAndTheSmsButtonChecksItsRight)
{
    page->RefreshView();
    EXPECT_EQ(page->rzrlblShopID->text(), QStringLiteral("10001"));
    // Copying reports success with a message. The list is not cleared afterwards, so the
    // comparison at the end also checks the order of the two messages.
    page->rzrlblShopIDClick();
    const int user = addUser(QStringLiteral("前台"), QStringLiteral("1"));
    logInAs(user);
    // Refuses the right 720 to the new user. The button looks at the right when it is clicked and
    // answers with a message, unlike the desk's item, which stays silent.
    setRight(720, user, 0, 0, 1);
    page->btn_SendEMailClick();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("注册号复制成功！"), QStringLiteral("当前操作者无此操作权限")}));
}

} // namespace
} // namespace quellix::test
