#pragma once

#include <QString>

namespace quellix {

// The one running copy of the program on its home: an advisory lock the
// running process holds on a file there until it ends. The kernel lets the
// lock go with the process, so a killed copy leaves nothing that holds the
// home, and a file copied with the home (from a running copy, or from
// another machine) carries no lock: only a live copy on this machine keeps
// another from starting. A copy that finds the lock held says so and ends;
// a home that takes no lock is said, never taken for a second copy.
class InstanceLock
{
public:
    enum class Outcome { Taken, HeldByAnother, CannotWrite };

    explicit InstanceLock(const QString &file);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    Outcome take();
    // After CannotWrite: why, in the user's words.
    const QString &failureText() const { return m_failure; }
    // After HeldByAnother: what the second copy says before it ends.
    static QString heldText(const QString &title) { return title + QStringLiteral("已经在运行中，不能重复打开。"); }

private:
    Outcome cannotWrite(int error, bool creating);

    QString m_file;
    int m_fd = -1;
    QString m_failure;
};

} // namespace quellix
