#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quellix {

// The worker threads of queued calls. A worker whose call has ended waits a
// while for the next one instead of ending: its thread keeps its network
// manager, so the next call reuses the open connection to the server rather
// than paying for a new thread, a new manager and a new connection. Workers
// that idle past the limit end by themselves and are joined by the next
// start, by waitIdle or by the destructor, so no thread is ever left
// detached; stopAll aborts the requests still in flight.
class CallWorkerSet
{
public:
    explicit CallWorkerSet(std::chrono::milliseconds idleLimit = std::chrono::seconds(30), int maxIdle = 4);
    ~CallWorkerSet();
    CallWorkerSet(const CallWorkerSet &) = delete;
    CallWorkerSet &operator=(const CallWorkerSet &) = delete;

    void start(std::function<void(std::stop_token)> body);
    // Calls handed to a worker and not yet ended.
    int count() const;
    // Threads alive, busy or idle.
    int threadCount() const;
    // Waits at most msec for every call to end; true when none is running.
    bool waitIdle(int msec);
    // Aborts the calls in flight and lets the idle workers end.
    void stopAll();
    void joinAll();

private:
    struct Worker
    {
        std::thread thread;
        std::function<void(std::stop_token)> task;
        std::stop_source stop;
        bool busy = false;
        bool ended = false;
    };
    void run(Worker *worker);
    void reapEnded(std::unique_lock<std::mutex> &lock);

    const std::chrono::milliseconds m_idleLimit;
    const int m_maxIdle;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed; // a call or a worker ended
    std::condition_variable m_work;    // a call was handed over, or the set closes
    std::list<Worker> m_workers;
    int m_busy = 0;
    bool m_closing = false;
};

} // namespace quellix
