#pragma once

#include <functional>
#include <memory>
#include <stop_token>

namespace quellix {

// One method run once on a thread of its own, after which the task releases
// itself; card readers, the upload queue, backups and remote work start
// their background work with it. Nobody frees a task from outside.
class TSingleThreadTask
{
public:
    using Method = std::function<void()>;
    using TaskMethod = std::function<void(TSingleThreadTask &task)>;

    // What a keeper holds to ask a running task to stop. It shares only the
    // stop request with the task, so asking is safe at any moment: before
    // the method runs, while it runs, and after the task has released itself.
    class Handle
    {
    public:
        Handle() = default;
        void Terminate();
        bool Terminated() const;
        bool IsValid() const { return m_stop.stop_possible(); }

    private:
        friend class TSingleThreadTask;
        explicit Handle(std::stop_source stop) : m_stop(std::move(stop)) {}
        std::stop_source m_stop{std::nostopstate};
    };

    // Starts method on a new thread at the given priority (0 idle .. 3
    // normal .. 6); nothing is returned.
    static void RunMethod(int priority, Method method);
    // The same for a method that receives its task to watch the stop request.
    static Handle RunTaskMethod(int priority, TaskMethod method);

    // For the running method: whether its keeper asked it to stop.
    bool Terminated() const { return m_stop.stop_requested(); }
    std::stop_token StopToken() const { return m_stop; }
    int Priority() const { return m_priority; }

    TSingleThreadTask(const TSingleThreadTask &) = delete;
    TSingleThreadTask &operator=(const TSingleThreadTask &) = delete;
    ~TSingleThreadTask();

private:
    TSingleThreadTask(int priority, Method method, TaskMethod taskMethod);
    static std::stop_source start(std::unique_ptr<TSingleThreadTask> task);
    void Execute();

    int m_priority;
    Method m_method;
    TaskMethod m_taskMethod;
    std::stop_token m_stop;
};

} // namespace quellix
