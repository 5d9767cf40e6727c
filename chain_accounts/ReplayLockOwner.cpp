#include "ReplayLockOwner.h"

#include "core/tools/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace quellix {

namespace {

QString lockPath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(QStringLiteral("LocalReduReplay-%1.owner").arg(name));
}

// A lock of the open file itself, not of the process: a second look at the
// same file from this program neither counts as holding it nor lets this
// program's own lock go when it closes.
bool lockWhole(int fd)
{
    struct flock l{};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

std::mutex &ownNamesMutex()
{
    static std::mutex m;
    return m;
}

// Held until the program ends: the system lets the locks go then.
QHash<QString, QString> &ownNames()
{
    static auto *names = new QHash<QString, QString>;
    return *names;
}

} // namespace

QString ReplayLockOwner::ownName(const QString &folder)
{
    const QString key = QDir(folder).absolutePath();
    std::lock_guard guard(ownNamesMutex());
    if (const auto it = ownNames().constFind(key); it != ownNames().constEnd())
        return *it;
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Locked under a name nobody looks at, then put in place: a workstation
    // checking it never finds it unlocked, so never takes it for gone.
    const QByteArray pending = QFile::encodeName(lockPath(key, name) + QStringLiteral(".new"));
    const int fd = ::open(pending.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw Exception(QStringLiteral("离线记账回放的工作站标记无法建立：%1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (!lockWhole(fd) || ::rename(pending.constData(), QFile::encodeName(lockPath(key, name)).constData()) != 0) {
        const QString cause = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        ::unlink(pending.constData());
        throw Exception(QStringLiteral("离线记账回放的工作站标记无法建立：%1").arg(cause));
    }
    ownNames().insert(key, name);
    return name;
}

bool ReplayLockOwner::alive(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return false;
    const QString key = QDir(folder).absolutePath();
    {
        std::lock_guard guard(ownNamesMutex());
        if (ownNames().value(key) == name)
            return true;
    }
    const QByteArray path = QFile::encodeName(lockPath(key, name));
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT;
    const bool taken = lockWhole(fd);
    // Gone: its mark goes with it, while this look holds it.
    if (taken)
        ::unlink(path.constData());
    ::close(fd);
    return !taken;
}

} // namespace quellix
