#pragma once

#include <QLockFile>
#include <QString>

namespace quellix {

// The one running copy of the program on its home: a lock file there, held
// until the process ends. A copy that finds it held by another ends without
// a word; a home that takes no file is said, never taken for a second copy.
class InstanceLock
{
public:
    enum class Outcome { Taken, HeldByAnother, CannotWrite };

    explicit InstanceLock(const QString &file);
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    Outcome take();
    // After CannotWrite: why, in the user's words.
    const QString &failureText() const { return m_failure; }

private:
    QString m_file;
    QLockFile m_lock;
    QString m_failure;
};

} // namespace quellix
