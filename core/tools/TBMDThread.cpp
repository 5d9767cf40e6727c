#include "TBMDThread.h"

#include "FailureLog.h"
#include "ThreadPriority.h"

namespace quellix {

TBMDThread::TBMDThread(int priority) : m_priority(priority) {}

TBMDThread::~TBMDThread()
{
    Stop();
}

void TBMDThread::SetOnExecute(ExecuteHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_onExecute = std::move(handler);
}

void TBMDThread::Start()
{
    std::lock_guard lock(m_mutex);
    if (m_state.load() == Busy)
        return;
    if (m_thread.joinable())
        m_thread.join(); // its handler has returned, so this does not wait
    // A fresh stop request per run: an old Terminate must not end the next run.
    m_stop = std::stop_source();
    m_state.store(Busy);
    m_thread = std::thread([this, handler = m_onExecute, priority = m_priority]() {
        ThreadPriority::ApplyToCurrentThread(priority);
        try {
            if (handler)
                handler(*this);
        } catch (...) {
            // An exception must not leave the thread (that ends the program):
            // the worker ends and the failure is kept in the log.
            FailureLog::WriteCurrent(QStringLiteral("后台线程异常结束"));
        }
        m_state.store(Done);
    });
}

void TBMDThread::Terminate()
{
    std::lock_guard lock(m_mutex);
    m_stop.request_stop();
}

bool TBMDThread::Terminated() const
{
    std::lock_guard lock(m_mutex);
    return m_stop.stop_requested();
}

void TBMDThread::Stop()
{
    std::thread running;
    {
        std::lock_guard lock(m_mutex);
        m_stop.request_stop();
        running = std::move(m_thread);
    }
    if (!running.joinable())
        return;
    if (running.get_id() == std::this_thread::get_id())
        running.detach(); // a handler that stops its own thread cannot wait for itself
    else
        running.join();
}

} // namespace quellix
