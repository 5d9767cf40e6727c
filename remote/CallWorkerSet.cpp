/*
 * Runs calls on a set of reusable threads. start gives a call to an idle worker or makes a new
 * one, and run loops in each thread, taking its task, running it unlocked and then waiting for
 * another. One mutex guards the list, the flags and m_busy. A worker leaving its loop marks itself
 * ended, and its thread is joined later by someone else, as a thread cannot join itself. Shutdown
 * needs stopAll before joinAll, since joinAll alone waits for running calls without asking them to
 * stop.
 */
#include "CallWorkerSet.h"

#include "SoapTransport.h"

#include "core/tools/FailureLog.h"

#include <vector>

namespace quellix {

CallWorkerSet::CallWorkerSet(std::chrono::milliseconds idleLimit, int maxIdle)
    : m_idleLimit(idleLimit)
    , m_maxIdle(maxIdle)
{
}

CallWorkerSet::~CallWorkerSet()
{
    stopAll();
    joinAll();
}

// Expects the lock held and returns with it held, but lets go of it while joining. The list may
// have changed meanwhile, so callers must not keep iterators across this call.
void CallWorkerSet::reapEnded(std::unique_lock<std::mutex> &lock)
{
    std::vector<std::thread> done;
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->ended) {
            done.push_back(std::move(it->thread));
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    if (done.empty())
        return;
    // Their loops have returned; joining only waits for the threads to exit.
    lock.unlock();
    for (auto &t : done)
        if (t.joinable())
            t.join();
    lock.lock();
}

void CallWorkerSet::start(std::function<void(std::stop_token)> body)
{
    std::unique_lock lock(m_mutex);
    reapEnded(lock);
    // Counted at hand-over, so waitIdle cannot miss a call its worker has not yet picked up.
    ++m_busy;
    for (Worker &w : m_workers) {
        if (!w.busy && !w.ended) {
            w.busy = true;
            // A stop source cannot be reset, so a stop asked of an earlier call would reach this
            // one too.
            w.stop = std::stop_source();
            w.task = std::move(body);
            // All idle workers wait on this one condition, each for its own task; waking just one
            // could wake the wrong one.
            m_work.notify_all();
            return;
        }
    }
    m_workers.emplace_back();
    Worker *worker = &m_workers.back(); // list nodes stay put
    worker->busy = true;
    worker->task = std::move(body);
    worker->thread = std::thread([this, worker] { run(worker); });
}

void CallWorkerSet::run(Worker *worker)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (worker->task) {
            auto body = std::move(worker->task);
            // A moved-from function may still test as set, so it is cleared explicitly.
            worker->task = nullptr;
            const std::stop_token stop = worker->stop.get_token();
            // The call runs unlocked, so other calls can start and end meanwhile.
            lock.unlock();
            try {
                body(stop);
            } catch (...) {
                // Nothing may leave a worker thread; a call reports its own
                // failures to its caller, so this is only what it did not expect.
                FailureLog::WriteCurrent(QStringLiteral("远程调用线程异常结束"));
            }
            body = nullptr; // what the call holds goes before it counts as ended
            lock.lock();
            worker->busy = false;
            --m_busy;
            m_changed.notify_all();
            continue;
        }
        int idle = 0;
        // This worker counts itself: with a limit of 4, the fifth idle worker leaves at once.
        for (const Worker &w : m_workers)
            idle += !w.busy && !w.ended ? 1 : 0;
        if (m_closing || idle > m_maxIdle)
            break;
        // False means the limit passed with no task and no closing. The test is made under the
        // lock, so a task handed over at the last moment is still run.
        if (!m_work.wait_for(lock, m_idleLimit, [&] { return worker->task || m_closing; }))
            break;
    }
    // From here no call is handed to this worker.
    worker->ended = true;
    lock.unlock();
    SoapTransport::releaseForCurrentThread();
    m_changed.notify_all();
}

int CallWorkerSet::count() const
{
    std::lock_guard lock(m_mutex);
    return m_busy;
}

int CallWorkerSet::threadCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_workers.size());
}

bool CallWorkerSet::waitIdle(int msec)
{
    std::unique_lock lock(m_mutex);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
    const bool idle = m_changed.wait_until(lock, until, [&] { return m_busy == 0; });
    // Also done after a time-out, so ended threads are joined either way.
    reapEnded(lock);
    return idle;
}

void CallWorkerSet::stopAll()
{
    std::lock_guard lock(m_mutex);
    m_closing = true;
    for (auto &w : m_workers)
        if (w.busy)
            w.stop.request_stop();
    m_work.notify_all();
}

void CallWorkerSet::joinAll()
{
    std::unique_lock lock(m_mutex);
    // Idle workers would otherwise wait out their limit.
    m_closing = true;
    m_work.notify_all();
    // Joining is done unlocked, because a worker needs the mutex to finish. The swap moves the
    // list nodes without copying, so the pointers held by run stay valid. The loop repeats for
    // workers added in the meantime.
    while (!m_workers.empty()) {
        std::list<Worker> all;
        all.swap(m_workers);
        lock.unlock();
        for (auto &w : all)
            if (w.thread.joinable())
                w.thread.join();
        lock.lock();
    }
}

} // namespace quellix
