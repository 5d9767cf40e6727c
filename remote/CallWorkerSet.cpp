#include "CallWorkerSet.h"

#include "core/tools/FailureLog.h"

#include <chrono>
#include <vector>

namespace quellix {

CallWorkerSet::~CallWorkerSet()
{
    stopAll();
    joinAll();
}

void CallWorkerSet::reapFinished(std::unique_lock<std::mutex> &lock)
{
    std::vector<std::jthread> done;
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->finished) {
            done.push_back(std::move(it->thread));
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    if (done.empty())
        return;
    // Their bodies have returned; joining only waits for the threads to exit.
    lock.unlock();
    for (auto &t : done)
        if (t.joinable())
            t.join();
    lock.lock();
}

void CallWorkerSet::start(std::function<void(std::stop_token)> body)
{
    std::unique_lock lock(m_mutex);
    reapFinished(lock);
    m_workers.emplace_back();
    Worker *worker = &m_workers.back(); // list nodes stay put
    worker->thread = std::jthread([this, worker, body = std::move(body)](std::stop_token stop) {
        try {
            body(stop);
        } catch (...) {
            // Nothing may leave a worker thread; a call reports its own
            // failures to its caller, so this is only what it did not expect.
            FailureLog::WriteCurrent(QStringLiteral("远程调用线程异常结束"));
        }
        {
            std::lock_guard guard(m_mutex);
            worker->finished = true;
        }
        m_changed.notify_all();
    });
}

int CallWorkerSet::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_workers.size());
}

bool CallWorkerSet::waitIdle(int msec)
{
    std::unique_lock lock(m_mutex);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
    for (;;) {
        reapFinished(lock);
        if (m_workers.empty())
            return true;
        if (m_changed.wait_until(lock, until) == std::cv_status::timeout) {
            reapFinished(lock);
            return m_workers.empty();
        }
    }
}

void CallWorkerSet::stopAll()
{
    std::lock_guard lock(m_mutex);
    for (auto &w : m_workers)
        w.thread.request_stop();
}

void CallWorkerSet::joinAll()
{
    std::unique_lock lock(m_mutex);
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
