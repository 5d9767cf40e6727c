#include "TSingleThreadTask.h"

#include "FailureLog.h"
#include "ThreadPriority.h"

#include <thread>

namespace quellix {

void TSingleThreadTask::Handle::Terminate()
{
    m_stop.request_stop();
}

bool TSingleThreadTask::Handle::Terminated() const
{
    return m_stop.stop_requested();
}

TSingleThreadTask::TSingleThreadTask(int priority, Method method, TaskMethod taskMethod)
    : m_priority(priority), m_method(std::move(method)), m_taskMethod(std::move(taskMethod))
{
}

TSingleThreadTask::~TSingleThreadTask() = default;

void TSingleThreadTask::RunMethod(int priority, Method method)
{
    start(std::unique_ptr<TSingleThreadTask>(new TSingleThreadTask(priority, std::move(method), {})));
}

TSingleThreadTask::Handle TSingleThreadTask::RunTaskMethod(int priority, TaskMethod method)
{
    return Handle(start(std::unique_ptr<TSingleThreadTask>(new TSingleThreadTask(priority, {}, std::move(method)))));
}

std::stop_source TSingleThreadTask::start(std::unique_ptr<TSingleThreadTask> task)
{
    // The thread owns the task: when its body returns the task is destroyed
    // on that thread, so nothing ever waits for the thread to end. The stop
    // request lives in state shared by the thread and every handle, which
    // outlives the task.
    std::jthread thread([task = std::move(task)](std::stop_token stop) mutable {
        task->m_stop = std::move(stop);
        task->Execute();
        task.reset();
    });
    std::stop_source source = thread.get_stop_source();
    thread.detach();
    return source;
}

void TSingleThreadTask::Execute()
{
    ThreadPriority::ApplyToCurrentThread(m_priority);
    try {
        if (m_method)
            m_method();
        else if (m_taskMethod)
            m_taskMethod(*this);
    } catch (...) {
        // A failed background job must not take the program down (an
        // exception leaving a thread ends it), so the failure is logged here.
        FailureLog::WriteCurrent(QStringLiteral("后台任务异常结束"));
    }
}

} // namespace quellix
