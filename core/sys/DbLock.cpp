/*
 * Guards a recursive mutex with an owner, a depth and a running number, all changed only while the
 * mutex is held.
 */
#include "DbLock.h"

namespace quellix {

void DbLock::Acquire(const QString &tag)
{
    m_mutex.lock();
    const int number = ++m_counter;
    if (m_held.load())
        log(QStringLiteral("DataBase Access Lock Error"));
    m_held = true;
    m_owner = std::this_thread::get_id();
    ++m_depth;
    log(QStringLiteral("DataBase Acquire (%1) [%2]").arg(number).arg(tag));
}

void DbLock::Release(const QString &tag)
{
    // The owner is compared first, so the non-atomic m_depth is read only by the holding thread.
    if (m_owner.load() != std::this_thread::get_id() || m_depth == 0) {
        // Unlocking a mutex this thread does not hold would corrupt it.
        log(QStringLiteral("DataBase Access Lock Error"));
        return;
    }
    m_held = false;
    const int number = m_counter.load();
    if (--m_depth == 0)
        m_owner = std::thread::id();
    m_mutex.unlock();
    log(QStringLiteral("DataBase Release (%1) [%2]").arg(number).arg(tag));
}

} // namespace quellix
