#include "SettleRunOwner.h"

#include "core/tools/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    return QDir(folder).filePath(QStringLiteral("SaleSettleJournal-%1.owner").arg(name));
}

// A lock of the open file itself, not of the process: a second look at the
// same file from this program does not count as holding it, and closing that
// look does not let this program's own lock go.
bool lockWhole(int fd)
{
    struct flock l{};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

struct OwnLock
{
    QString name;
    int fd = -1;
};

std::mutex &ownLocksMutex()
{
    static std::mutex m;
    return m;
}

// Held until the program ends: the system lets the locks go then.
QHash<QString, OwnLock> &ownLocks()
{
    static auto *locks = new QHash<QString, OwnLock>;
    return *locks;
}

} // namespace

namespace {

// A fresh mark of `name`, locked under a name nobody looks at and then put in
// place: a workstation checking it never finds it unlocked, so never takes
// it for gone. Answers its open file.
int makeMark(const QString &folder, const QString &name)
{
    const QByteArray pending = QFile::encodeName(lockPath(folder, name) + QStringLiteral(".new"));
    const int fd = ::open(pending.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw Exception(QStringLiteral("结算日志的工作站标记无法建立：%1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (!lockWhole(fd) || ::rename(pending.constData(), QFile::encodeName(lockPath(folder, name)).constData()) != 0) {
        const QString cause = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        ::unlink(pending.constData());
        throw Exception(QStringLiteral("结算日志的工作站标记无法建立：%1").arg(cause));
    }
    return fd;
}

} // namespace

QString SettleRunOwner::ownName(const QString &folder)
{
    const QString key = QDir(folder).absolutePath();
    std::lock_guard guard(ownLocksMutex());
    auto &locks = ownLocks();
    if (const auto it = locks.find(key); it != locks.end()) {
        // Removed by someone: made again under the same name. The old file's
        // lock goes with the file nobody can find any more.
        if (!QFileInfo::exists(lockPath(key, it->name))) {
            const int fd = makeMark(key, it->name);
            ::close(it->fd);
            it->fd = fd;
        }
        return it->name;
    }
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    locks.insert(key, OwnLock{name, makeMark(key, name)});
    return name;
}

void SettleRunOwner::sweep(const QString &folder, const QStringList &named)
{
    const QString key = QDir(folder).absolutePath();
    const QDir dir(key);
    for (const QString &file : dir.entryList({QStringLiteral("SaleSettleJournal-*.owner")}, QDir::Files)) {
        const QString name = file.mid(int(qstrlen("SaleSettleJournal-")), file.size() - int(qstrlen("SaleSettleJournal-"))
                                                                                 - int(qstrlen(".owner")));
        if (named.contains(name))
            continue;
        {
            std::lock_guard guard(ownLocksMutex());
            if (const auto it = ownLocks().constFind(key); it != ownLocks().constEnd() && it->name == name)
                continue;
        }
        const QByteArray path = QFile::encodeName(lockPath(key, name));
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Gone: its mark goes, while this look holds it.
        if (lockWhole(fd))
            ::unlink(path.constData());
        ::close(fd);
    }
}

SettleRunOwner::Life SettleRunOwner::life(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return Unknown;
    const QString key = QDir(folder).absolutePath();
    {
        std::lock_guard guard(ownLocksMutex());
        if (const auto it = ownLocks().constFind(key); it != ownLocks().constEnd() && it->name == name)
            return Alive;
    }
    const QByteArray path = QFile::encodeName(lockPath(key, name));
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Unknown : Alive;
    // The lock is let go at once: the mark stays for the run that names it.
    const bool taken = lockWhole(fd);
    ::close(fd);
    return taken ? Gone : Alive;
}

} // namespace quellix
