#pragma once

#include <QFile>
#include <QString>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace quellix::test {

// The id the kernel knows the calling thread by.
inline pid_t currentThreadId()
{
    return pid_t(::syscall(SYS_gettid));
}

// Whether a thread of this process is asleep in the kernel, as a thread
// blocked on a lock another thread holds is. A test that must show a
// thread does not get past a lock waits for this instead of for a time:
// once it sleeps there, only a release wakes it.
inline bool threadSleeps(pid_t tid)
{
    if (tid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // "tid (name) S ...": the name may hold spaces and brackets; the state
    // follows the last closing bracket.
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && (line.at(close + 2) == 'S' || line.at(close + 2) == 'D');
}

} // namespace quellix::test
