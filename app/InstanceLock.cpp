#include "InstanceLock.h"

#include "core/tools/ReplacingFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellix {

InstanceLock::InstanceLock(const QString &file) : m_file(file)
{
}

InstanceLock::~InstanceLock()
{
    if (m_fd < 0)
        return;
    // Removed while still held: a copy starting now either locks this file
    // after it is gone (and finds it no longer the home's, below) or makes
    // a new one.
    QFile::remove(m_file);
    ::close(m_fd);
}

InstanceLock::Outcome InstanceLock::cannotWrite(int error, bool creating)
{
    const QString folder = QFileInfo(m_file).absolutePath();
    m_failure = QStringLiteral("程序无法在文件夹%1中写入文件，将立即关闭。\n原因：%2")
                    .arg(QDir::toNativeSeparators(folder), EFileWrite::Cause(folder, error, creating));
    return Outcome::CannotWrite;
}

InstanceLock::Outcome InstanceLock::take()
{
    const QString folder = QFileInfo(m_file).absolutePath();
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(m_file);
    // A copy ending between the open and the lock removes the file it held:
    // the lock taken is then on a file no longer in the home, and the take
    // starts again on the home's own.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const bool existed = ::access(path.constData(), F_OK) == 0;
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return cannotWrite(errno, !existed);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Outcome::HeldByAnother;
            return cannotWrite(error, false);
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) != 0 || ::stat(path.constData(), &named) != 0 || held.st_ino != named.st_ino
            || held.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        // Who holds the home, for a person who looks: the process, the
        // program and the machine, one a line. Only the lock counts; a home
        // whose disk takes not even these few bytes is said now, before the
        // program's first real write fails.
        const QByteArray who = QByteArray::number(qint64(::getpid())) + '\n'
                               + QCoreApplication::applicationName().toUtf8() + '\n'
                               + QSysInfo::machineHostName().toUtf8() + '\n';
        errno = 0;
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, who.constData(), size_t(who.size()), 0) != who.size()) {
            // A short write sets no error: the disk took no more.
            const int error = errno != 0 ? errno : ENOSPC;
            ::close(fd);
            return cannotWrite(error, false);
        }
        m_fd = fd;
        return Outcome::Taken;
    }
    return cannotWrite(EIO, false);
}

} // namespace quellix
