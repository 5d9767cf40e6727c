#pragma once

#include "TBMDThreadGroup.h"

namespace quellix {

// Hands out the background-worker module's threads from one owned group and
// clears the finished ones first, so a long run does not pile up ended
// threads.
class TBMDThreadGroupEx
{
public:
    explicit TBMDThreadGroupEx(int maxThreads = 0);

    // A new idle-priority thread of the group, not started; nullptr when the
    // group refuses it. The group owns it.
    TBMDThread *NewThread();
    bool HasFinishedThreads() const;
    void ClearFinishedThreads();

    TBMDThreadGroup &Group() { return m_group; }

private:
    TBMDThreadGroup m_group;
};

} // namespace quellix
