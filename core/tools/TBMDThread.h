#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quellix {

// A reusable worker thread of the background-worker module: its handler runs
// once per Start on a thread of its own and watches Terminated to end early.
// The thread group owns these; the owner's destructor stops and joins.
class TBMDThread
{
public:
    using ExecuteHandler = std::function<void(TBMDThread &thread)>;

    explicit TBMDThread(int priority = 3);
    ~TBMDThread();

    TBMDThread(const TBMDThread &) = delete;
    TBMDThread &operator=(const TBMDThread &) = delete;

    void SetOnExecute(ExecuteHandler handler);
    int Priority() const { return m_priority; }
    void SetPriority(int priority) { m_priority = priority; }

    // Runs the handler on a new thread; ignored while it still runs.
    void Start();
    // Asks the running handler to end.
    void Terminate();
    bool Terminated() const;
    // Started and its handler has not yet returned.
    bool Running() const { return m_state.load() == Busy; }
    // Started and its handler has returned.
    bool Finished() const { return m_state.load() == Done; }
    // Asks the handler to end and waits for its thread.
    void Stop();

private:
    enum State : int { Idle, Busy, Done };

    int m_priority;
    ExecuteHandler m_onExecute;
    std::atomic<int> m_state{Idle};
    std::stop_source m_stop;
    std::thread m_thread;
    mutable std::mutex m_mutex;
};

} // namespace quellix
