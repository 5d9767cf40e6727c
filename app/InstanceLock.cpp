#include "InstanceLock.h"

#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace quellix {

InstanceLock::InstanceLock(const QString &file) : m_file(file), m_lock(file)
{
    // A lock left by a copy that is gone is taken over at once.
    m_lock.setStaleLockTime(0);
}

InstanceLock::Outcome InstanceLock::take()
{
    const QString folder = QFileInfo(m_file).absolutePath();
    QDir().mkpath(folder);
    if (m_lock.tryLock(0))
        return Outcome::Taken;
    if (m_lock.error() == QLockFile::LockFailedError)
        return Outcome::HeldByAnother;
    // The lock file could not be made or written: a real write in the
    // folder finds out why (Qt tells only that it failed).
    int error = EIO;
    bool creating = false;
    switch (ReplacingFile::ProbeFolder(folder)) {
    case ReplacingFile::FolderState::NoSpace:
        error = ENOSPC;
        break;
    case ReplacingFile::FolderState::NoFileSlot:
        error = ENOSPC;
        creating = true;
        break;
    case ReplacingFile::FolderState::NoRight:
        error = EACCES;
        break;
    case ReplacingFile::FolderState::Writable:
        if (m_lock.error() == QLockFile::PermissionError)
            error = EACCES;
        break;
    case ReplacingFile::FolderState::Broken:
        break;
    }
    m_failure = QStringLiteral("程序无法在文件夹%1中写入文件，将立即关闭。\n原因：%2")
                    .arg(QDir::toNativeSeparators(folder), EFileWrite::Cause(folder, error, creating));
    return Outcome::CannotWrite;
}

} // namespace quellix
