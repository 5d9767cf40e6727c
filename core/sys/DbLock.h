#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace quellix {

// The process-wide lock that keeps multi-step database work of the GUI
// thread and of workers (upload, back-calculation, replay, settlement) from
// interleaving. Re-entrant for the thread that holds it; every acquire and
// release is logged with its tag and the running number of acquisitions, so
// a hang can be traced in Log.txt.
class DbLock
{
public:
    using LogSink = std::function<void(const QString &)>;

    explicit DbLock(LogSink log = {}) : m_log(std::move(log)) {}
    DbLock(const DbLock &) = delete;
    DbLock &operator=(const DbLock &) = delete;

    // Waits while another thread holds the lock. A second acquire by the
    // holder does not block; it is logged as "DataBase Access Lock Error".
    void Acquire(const QString &tag);
    // Releases one acquire of the calling thread. A release by a thread that
    // does not hold the lock changes nothing and logs the lock error.
    void Release(const QString &tag);

    // Acquisitions since start; never decreases.
    int counter() const { return m_counter.load(); }
    bool held() const { return m_held.load(); }

private:
    void log(const QString &line) const
    {
        if (m_log)
            m_log(line);
    }

    LogSink m_log;
    std::recursive_mutex m_mutex;
    std::atomic<int> m_counter{0};
    std::atomic<bool> m_held{false};
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0;
};

// Acquires on construction and releases on destruction, so every acquire
// has its release on the way out, exceptions included.
class DbLockGuard
{
public:
    DbLockGuard(DbLock &lock, QString tag) : m_lock(lock), m_tag(std::move(tag)) { m_lock.Acquire(m_tag); }
    ~DbLockGuard() { m_lock.Release(m_tag); }
    DbLockGuard(const DbLockGuard &) = delete;
    DbLockGuard &operator=(const DbLockGuard &) = delete;

private:
    DbLock &m_lock;
    QString m_tag;
};

} // namespace quellix
