#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quellix {

// The worker threads of queued calls, one per call. A finished worker is
// joined by the next start (or by waitIdle and the destructor), so no thread
// is ever left detached; stopAll aborts the requests still in flight.
class CallWorkerSet
{
public:
    CallWorkerSet() = default;
    ~CallWorkerSet();
    CallWorkerSet(const CallWorkerSet &) = delete;
    CallWorkerSet &operator=(const CallWorkerSet &) = delete;

    void start(std::function<void(std::stop_token)> body);
    // Workers started and not yet joined.
    int count() const;
    // Joins every worker, waiting at most msec for them to finish; true when
    // none is left.
    bool waitIdle(int msec);
    void stopAll();
    void joinAll();

private:
    struct Worker
    {
        std::jthread thread;
        bool finished = false;
    };
    void reapFinished(std::unique_lock<std::mutex> &lock);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<Worker> m_workers;
};

} // namespace quellix
