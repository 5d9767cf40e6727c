#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/TBMDThreadGroupEx.h"
#include "core/tools/TLog.h"
#include "core/tools/TMainThreadSynchronize.h"
#include "core/tools/TSingleThreadTask.h"
#include "core/tools/ThreadPriority.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <latch>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace quellix;
using namespace std::chrono_literals;

namespace {

// The rounds a polling handler has made; the test waits for a round to come
// instead of sleeping on its own.
class Rounds
{
public:
    void bump()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_count;
        }
        m_changed.notify_all();
    }
    int count()
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    bool reach(int target, std::chrono::milliseconds timeout = 15s)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_count >= target; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// Captured by a task's method: its destruction proves the task has let go of
// its method, which happens only when the task releases itself.
class ReleaseSignal
{
public:
    explicit ReleaseSignal(std::promise<void> done) : m_done(std::move(done)) {}
    ~ReleaseSignal() { m_done.set_value(); }

private:
    std::promise<void> m_done;
};

struct Released
{
    std::shared_ptr<ReleaseSignal> signal;
    std::future<void> future;
};

Released releaseSignal()
{
    std::promise<void> p;
    Released r;
    r.future = p.get_future();
    r.signal = std::make_shared<ReleaseSignal>(std::move(p));
    return r;
}

bool waitFor(std::future<void> &f, std::chrono::milliseconds timeout = 15s)
{
    return f.wait_for(timeout) == std::future_status::ready;
}

// Spins the main thread's event loop until done() or the time-out.
template<typename Pred>
bool spinUntil(Pred done, int timeoutMs = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(TSingleThreadTask, PlainMethodRunsOnAnotherThreadAndReleasesItself)
{
    auto r = releaseSignal();
    std::promise<std::thread::id> ran;
    auto ranOn = ran.get_future();
    TSingleThreadTask::RunMethod(3, [s = std::move(r.signal), &ran]() { ran.set_value(std::this_thread::get_id()); });
    ASSERT_TRUE(waitFor(r.future));
    EXPECT_NE(ranOn.get(), std::this_thread::get_id());
}

TEST(TSingleThreadTask, RaisingMethodStillEndsAndReleasesItself)
{
    auto r = releaseSignal();
    TSingleThreadTask::RunMethod(3, [s = std::move(r.signal)]() { throw std::runtime_error("card reader gone"); });
    ASSERT_TRUE(waitFor(r.future));
    auto r2 = releaseSignal();
    TSingleThreadTask::RunTaskMethod(0, [s = std::move(r2.signal)](TSingleThreadTask &) { throw 42; });
    ASSERT_TRUE(waitFor(r2.future));
}

TEST(TSingleThreadTask, FailureThatEndsTheTaskIsKeptInTheLog)
{
    const QString log = ProgramHome::file(QStringLiteral("Log.txt"));
    auto r = releaseSignal();
    TSingleThreadTask::RunMethod(3, [s = std::move(r.signal)]() { throw Exception(QStringLiteral("读卡器已断开")); });
    ASSERT_TRUE(waitFor(r.future));
    // The line is written before the task lets go of its method.
    TLog::CloseAll();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(GbkCodec::decode(file.readAll()).contains(QStringLiteral("后台任务异常结束：读卡器已断开")));
}

TEST(TSingleThreadTask, PollingTaskEndsWhenItsKeeperAsksItToStop)
{
    auto r = releaseSignal();
    Rounds rounds;
    std::atomic<bool> sawStop{false};
    TSingleThreadTask::Handle h = TSingleThreadTask::RunTaskMethod(
        3, [s = std::move(r.signal), &rounds, &sawStop](TSingleThreadTask &task) {
            while (!task.Terminated()) {
                rounds.bump();
                std::this_thread::sleep_for(1ms); // a worker that polls, as the device readers do
            }
            sawStop = task.StopToken().stop_requested();
        });
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(rounds.reach(3));
    EXPECT_FALSE(h.Terminated());
    // Still running: it goes on polling, and has not let go of its method.
    ASSERT_TRUE(rounds.reach(rounds.count() + 3));
    EXPECT_EQ(r.future.wait_for(0ms), std::future_status::timeout);
    h.Terminate();
    EXPECT_TRUE(h.Terminated());
    ASSERT_TRUE(waitFor(r.future));
    EXPECT_TRUE(sawStop.load());
    // Asking again after the task released itself is harmless.
    h.Terminate();
    EXPECT_TRUE(h.Terminated());
}

TEST(TSingleThreadTask, StoppedAtRandomMomentsWithoutTouchingAFreedTask)
{
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> work(0, 300), wait(0, 300);
    constexpr int kTasks = 300;
    std::vector<Released> released;
    std::vector<TSingleThreadTask::Handle> handles;
    released.reserve(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        released.push_back(releaseSignal());
        const int spins = work(rng);
        handles.push_back(TSingleThreadTask::RunTaskMethod(
            i % 2 ? 0 : 3, [s = std::move(released.back().signal), spins](TSingleThreadTask &task) {
                for (int k = 0; k < spins && !task.Terminated(); ++k)
                    std::this_thread::sleep_for(std::chrono::microseconds(5));
            }));
        // The keeper asks to stop before, during or after the task's run, at
        // a drawn moment, not after a wait for any state.
        std::this_thread::sleep_for(std::chrono::microseconds(wait(rng)));
        handles.back().Terminate();
    }
    for (auto &r : released)
        ASSERT_TRUE(waitFor(r.future));
    for (auto &h : handles) {
        h.Terminate();
        EXPECT_TRUE(h.Terminated());
    }
}

TEST(TMainThreadSynchronize, WorkerWaitsWhileTheMainThreadRunsTheCallback)
{
    QThread *mainThread = QCoreApplication::instance()->thread();
    QString got;
    QThread *ranOn = nullptr;
    std::atomic<bool> workerDone{false};
    std::thread worker([&]() {
        TMainThreadSynchronize::SynchronizeAndFree(TMainThreadSynchronize::CreateWithText(
            [&](const QString &text) {
                got = text;
                ranOn = QThread::currentThread();
            },
            QStringLiteral("服务器连接正常")));
        // The callback has run by the time the worker goes on.
        EXPECT_EQ(got, QStringLiteral("服务器连接正常"));
        workerDone = true;
    });
    EXPECT_TRUE(spinUntil([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_EQ(ranOn, mainThread);
}

TEST(TMainThreadSynchronize, CallbackFailureReachesTheWorkerNotTheEventLoop)
{
    std::atomic<bool> caught{false}, done{false};
    std::thread worker([&]() {
        try {
            TMainThreadSynchronize::SynchronizeAndFree(TMainThreadSynchronize::CreateWithText(
                [](const QString &) { throw std::runtime_error("no form"); }, QString()));
        } catch (const std::runtime_error &) {
            caught = true;
        }
        done = true;
    });
    EXPECT_TRUE(spinUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(caught.load());
}

TEST(TMainThreadSynchronize, OnTheMainThreadItRunsAtOnce)
{
    QString got;
    TMainThreadSynchronize::SynchronizeAndFree(
        TMainThreadSynchronize::CreateWithText([&](const QString &t) { got = t; }, QStringLiteral("abc")));
    EXPECT_EQ(got, QStringLiteral("abc"));
}

// Each priority's scheduling as a thread of it sees it: its policy and nice
// value. No priority puts a thread in the idle class, where a busy machine
// may leave it without a turn while it holds a lock others wait for.
TEST(ThreadPriority, EveryPriorityKeepsAShareOfTheProcessor)
{
    const struct
    {
        int priority;
        int nice;
    } cases[] = {{ThreadPriority::Idle, 19},   {ThreadPriority::Lowest, 10}, {ThreadPriority::Lower, 5},
                 {ThreadPriority::Normal, 0},  {ThreadPriority::Higher, 0},  {ThreadPriority::Highest, 0},
                 {ThreadPriority::TimeCritical, 0}};
    for (const auto &c : cases) {
        int policy = -1, nice = -100;
        std::thread([&] {
            ThreadPriority::ApplyToCurrentThread(c.priority);
            policy = sched_getscheduler(0);
            nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
        }).join();
        EXPECT_EQ(policy, SCHED_OTHER) << c.priority;
        EXPECT_EQ(nice, c.nice) << c.priority;
    }
}

TEST(TBMDThreadGroupEx, NewThreadClearsFinishedOnesFirst)
{
    TBMDThreadGroupEx group;
    std::latch release(1);
    TBMDThread *threads[3];
    for (int i = 0; i < 3; ++i) {
        threads[i] = group.NewThread();
        ASSERT_NE(threads[i], nullptr);
    }
    threads[0]->SetOnExecute([](TBMDThread &) {});
    threads[1]->SetOnExecute([](TBMDThread &) {});
    threads[2]->SetOnExecute([&release](TBMDThread &) { release.wait(); });
    for (TBMDThread *t : threads)
        t->Start();
    ASSERT_TRUE(spinUntil([&] { return threads[0]->Finished() && threads[1]->Finished(); }));
    EXPECT_TRUE(threads[2]->Running());
    EXPECT_TRUE(group.HasFinishedThreads());

    TBMDThread *fresh = group.NewThread();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(group.Group().Count(), 2);
    EXPECT_TRUE(group.Group().Contains(threads[2]));
    EXPECT_TRUE(group.Group().Contains(fresh));
    EXPECT_EQ(fresh->Priority(), 0);
    EXPECT_FALSE(group.HasFinishedThreads());
    release.count_down();
}

TEST(TBMDThreadGroupEx, NotYetStartedThreadIsNotCleared)
{
    TBMDThreadGroupEx group;
    TBMDThread *first = group.NewThread();
    TBMDThread *second = group.NewThread();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(group.Group().Count(), 2);
    EXPECT_TRUE(group.Group().Contains(first));
}

TEST(TBMDThreadGroupEx, RefusedThreadGivesNull)
{
    TBMDThreadGroupEx group(1);
    std::latch release(1);
    TBMDThread *t = group.NewThread();
    ASSERT_NE(t, nullptr);
    t->SetOnExecute([&release](TBMDThread &) { release.wait(); });
    t->Start();
    EXPECT_EQ(group.NewThread(), nullptr);
    release.count_down();
    ASSERT_TRUE(spinUntil([&] { return t->Finished(); }));
    EXPECT_NE(group.NewThread(), nullptr); // the finished one made room
}

TEST(TBMDThread, TerminateEndsAPollingHandlerAndTheGroupJoinsOnExit)
{
    std::atomic<bool> ended{false};
    Rounds rounds;
    TBMDThread *t = nullptr;
    {
        TBMDThreadGroupEx group;
        t = group.NewThread();
        t->SetOnExecute([&ended, &rounds](TBMDThread &self) {
            while (!self.Terminated()) {
                rounds.bump();
                std::this_thread::sleep_for(1ms); // a worker that polls, as the device readers do
            }
            ended = true;
        });
        t->Start();
        EXPECT_TRUE(t->Running());
        // It polls on, a few rounds, without being asked to end.
        EXPECT_TRUE(rounds.reach(3));
        EXPECT_FALSE(ended.load());
    } // the group asks its threads to stop and waits for them
    EXPECT_TRUE(ended.load());
}
