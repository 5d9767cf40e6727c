#pragma once

#include <QDateTime>

#include <functional>
#include <mutex>

namespace quellix {

// The business clock: a base moment and the monotonic tick read when the
// base was set; "now" is the base plus the ticks since. The tick is 64-bit
// milliseconds, so the clock stays right however long the program runs
// between two server times, and turning the computer's clock does not move
// it. Tests hand in their own tick source to pin it.
class TRunDateTime
{
public:
    // Milliseconds from any fixed origin, never going back.
    using TickSource = std::function<qint64()>;

    explicit TRunDateTime(const QDateTime &base, TickSource tick = {});

    QDateTime GetNow() const;
    // Base and tick are replaced together: a reader never sees a new base
    // with an old tick or the reverse.
    void SetBase(const QDateTime &base);

    // A steady tick of the process (std::chrono::steady_clock).
    static qint64 SteadyTickMs();

private:
    TickSource m_tick;
    mutable std::mutex m_mutex;
    QDateTime m_base;
    qint64 m_tickAtBase = 0;
};

} // namespace quellix
