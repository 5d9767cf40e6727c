/*
 * Creates workers inside one owned group, and clears the finished ones first so that they free
 * their places under the ceiling.
 */
#include "TBMDThreadGroupEx.h"

#include "ThreadPriority.h"

namespace quellix {

TBMDThreadGroupEx::TBMDThreadGroupEx(int maxThreads) : m_group(maxThreads) {}

TBMDThread *TBMDThreadGroupEx::NewThread()
{
    if (HasFinishedThreads())
        ClearFinishedThreads();
    auto thread = std::make_unique<TBMDThread>(ThreadPriority::Idle);
    // Taken before Add, which empties `thread` on success; it dangles once the finished thread is
    // cleared.
    TBMDThread *raw = thread.get();
    if (!m_group.Add(thread))
        return nullptr; // the refused thread is freed with `thread`
    return raw;
}

bool TBMDThreadGroupEx::HasFinishedThreads() const
{
    return m_group.HasFinished();
}

void TBMDThreadGroupEx::ClearFinishedThreads()
{
    m_group.RemoveFinished();
}

} // namespace quellix
