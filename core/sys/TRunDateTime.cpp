/*
 * Derives the current time from a base and elapsed ticks: with a base of 10:00:00 set at tick
 * 5000, tick 6500 gives 10:00:01.500.
 */
#include "TRunDateTime.h"

#include <chrono>

namespace quellix {

qint64 TRunDateTime::SteadyTickMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TRunDateTime::TRunDateTime(const QDateTime &base, TickSource tick)
    : m_tick(tick ? std::move(tick) : TickSource(&TRunDateTime::SteadyTickMs))
{
    SetBase(base);
}

QDateTime TRunDateTime::GetNow() const
{
    std::lock_guard lock(m_mutex);
    // Read under the lock, so no SetBase can slip in between this tick and m_tickAtBase.
    const qint64 now = m_tick();
    return m_base.addMSecs(now - m_tickAtBase);
}

void TRunDateTime::SetBase(const QDateTime &base)
{
    std::lock_guard lock(m_mutex);
    const qint64 now = m_tick();
    m_base = base;
    m_tickAtBase = now;
}

} // namespace quellix
