/*
 * Keeps a list of owned worker threads under one mutex. The lock covers the list alone: threads to
 * be freed are first moved to a local vector, because freeing one joins it, and a join under the
 * lock would deadlock with a handler that calls the group.
 */
#include "TBMDThreadGroup.h"

#include <algorithm>

namespace quellix {

TBMDThreadGroup::TBMDThreadGroup(int maxThreads) : m_maxThreads(maxThreads) {}

TBMDThreadGroup::~TBMDThreadGroup()
{
    std::vector<std::unique_ptr<TBMDThread>> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    // Asks them all before the first join, so they wind down side by side and not one after
    // another.
    for (auto &t : threads)
        t->Terminate();
    threads.clear(); // each destructor joins its thread
}

bool TBMDThreadGroup::Add(std::unique_ptr<TBMDThread> &thread)
{
    std::lock_guard lock(m_mutex);
    // A ceiling of 0 or less means no limit.
    if (!thread || (m_maxThreads > 0 && int(m_threads.size()) >= m_maxThreads))
        return false;
    m_threads.push_back(std::move(thread));
    return true;
}

int TBMDThreadGroup::Count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_threads.size());
}

bool TBMDThreadGroup::Contains(const TBMDThread *thread) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_threads.begin(), m_threads.end(), [thread](const auto &t) { return t.get() == thread; });
}

bool TBMDThreadGroup::HasFinished() const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_threads.begin(), m_threads.end(), [](const auto &t) { return t->Finished(); });
}

int TBMDThreadGroup::RemoveFinished()
{
    std::vector<std::unique_ptr<TBMDThread>> finished;
    {
        std::lock_guard lock(m_mutex);
        // Threads still running or never started stay in front in their order; the finished ones
        // gather from `keep` on.
        auto keep = std::stable_partition(m_threads.begin(), m_threads.end(),
                                          [](const auto &t) { return !t->Finished(); });
        std::move(keep, m_threads.end(), std::back_inserter(finished));
        m_threads.erase(keep, m_threads.end());
    }
    const int n = int(finished.size());
    finished.clear(); // joins threads whose handler has already returned
    return n;
}

} // namespace quellix
