#pragma once

#include "TBMDThread.h"

#include <memory>
#include <mutex>
#include <vector>

namespace quellix {

// The set of worker threads one owner hands out; it owns them, so freeing the
// group stops and joins every thread it still holds. A group may be given a
// ceiling, past which it refuses new threads.
class TBMDThreadGroup
{
public:
    explicit TBMDThreadGroup(int maxThreads = 0);
    ~TBMDThreadGroup();

    TBMDThreadGroup(const TBMDThreadGroup &) = delete;
    TBMDThreadGroup &operator=(const TBMDThreadGroup &) = delete;

    // Takes the thread when the group has room (then `thread` is left empty)
    // and answers true; answers false and leaves it with the caller otherwise.
    bool Add(std::unique_ptr<TBMDThread> &thread);
    int Count() const;
    int MaxThreads() const { return m_maxThreads; }
    bool Contains(const TBMDThread *thread) const;
    // True when some thread of the group has run and ended.
    bool HasFinished() const;
    // Frees every thread that has run and ended; answers how many.
    int RemoveFinished();

private:
    int m_maxThreads;
    std::vector<std::unique_ptr<TBMDThread>> m_threads;
    mutable std::mutex m_mutex;
};

} // namespace quellix
