// The queued calls' workers: a worker that finished a call takes the next one
// on the same thread (so its open connection is reused), idle workers end by
// themselves, and stopping aborts what is in flight.
#include "remote/CallWorkerSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace quellix;
using namespace std::chrono_literals;

namespace {

std::thread::id runOne(CallWorkerSet &set)
{
    std::promise<std::thread::id> where;
    auto got = where.get_future();
    set.start([&where](std::stop_token) { where.set_value(std::this_thread::get_id()); });
    EXPECT_TRUE(set.waitIdle(15000));
    return got.get();
}

} // namespace

TEST(CallWorkers, NextCallRunsOnTheWorkerThatFinished)
{
    CallWorkerSet set;
    const auto first = runOne(set);
    const auto second = runOne(set);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, std::this_thread::get_id());
    EXPECT_EQ(set.count(), 0);
    EXPECT_EQ(set.threadCount(), 1);
}

TEST(CallWorkers, CallsThatOverlapGetThreadsOfTheirOwn)
{
    CallWorkerSet set;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> ran{0};
    for (int i = 0; i < 3; ++i)
        set.start([gate, &ran](std::stop_token) {
            gate.wait();
            ++ran;
        });
    EXPECT_EQ(set.count(), 3);
    EXPECT_EQ(set.threadCount(), 3);
    EXPECT_FALSE(set.waitIdle(50));
    release.set_value();
    EXPECT_TRUE(set.waitIdle(15000));
    EXPECT_EQ(ran.load(), 3);
}

TEST(CallWorkers, IdleWorkersEndAfterTheLimitAndAreJoined)
{
    CallWorkerSet set(50ms);
    runOne(set);
    EXPECT_EQ(set.threadCount(), 1);
    // waitIdle joins the workers that ended; the idle one ends after its limit.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (set.threadCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        set.waitIdle(0);
    }
    EXPECT_EQ(set.threadCount(), 0);
    // The next call needs a thread of its own again.
    runOne(set);
    EXPECT_EQ(set.threadCount(), 1);
}

TEST(CallWorkers, StopAllAbortsTheCallInFlight)
{
    CallWorkerSet set;
    std::atomic<bool> sawStop{false};
    std::promise<void> started;
    set.start([&](std::stop_token stop) {
        started.set_value();
        while (!stop.stop_requested())
            std::this_thread::sleep_for(1ms);
        sawStop = true;
    });
    started.get_future().wait();
    set.stopAll();
    set.joinAll();
    EXPECT_TRUE(sawStop.load());
    EXPECT_EQ(set.threadCount(), 0);
}

TEST(CallWorkers, AFailingCallLeavesTheWorkerUsable)
{
    CallWorkerSet set;
    set.start([](std::stop_token) { throw std::runtime_error("boom"); });
    EXPECT_TRUE(set.waitIdle(15000));
    runOne(set);
    EXPECT_EQ(set.count(), 0);
}
