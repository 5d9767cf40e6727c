#include "OwnerLockFile.h"

#include "core/tools/Exceptions.h"
#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quellix {

namespace {

constexpr const char *kSuffix = ".owner";

QString lockPath(const QString &folder, const QString &prefix, const QString &name)
{
    return QDir(folder).filePath(prefix + name + QLatin1String(kSuffix));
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

// Whether `path` still names the file open as `fd`: a mark its program made
// again after a removal is another file under the same name.
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat open{}, named{};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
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

// By folder and prefix; held until the program ends, when the system lets
// the locks go.
QHash<QString, OwnLock> &ownLocks()
{
    static auto *locks = new QHash<QString, OwnLock>;
    return *locks;
}

QString ownKey(const QString &folder, const QString &prefix)
{
    return QDir(folder).absolutePath() + QLatin1Char('/') + prefix;
}

bool isOwn(const QString &folder, const QString &prefix, const QString &name)
{
    std::lock_guard guard(ownLocksMutex());
    const auto it = ownLocks().constFind(ownKey(folder, prefix));
    return it != ownLocks().constEnd() && it->name == name;
}

// A fresh mark of `name`, locked under a name nobody looks at and then put in
// place: a workstation checking it never finds it unlocked, so never takes it
// for gone. Answers its open file.
int makeMark(const QString &dir, const QString &prefix, const QString &name, const QString &failure)
{
    const QByteArray pending = QFile::encodeName(lockPath(dir, prefix, name) + QStringLiteral(".new"));
    // The cause in the user's words, never the system's English.
    const auto refused = [&](int error, bool creating) {
        return Exception(failure.arg(EFileWrite::Cause(dir, error, creating)));
    };
    const int fd = ::open(pending.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw refused(errno, true);
    if (!lockWhole(fd) || ::rename(pending.constData(), QFile::encodeName(lockPath(dir, prefix, name)).constData()) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(pending.constData());
        throw refused(error, false);
    }
    return fd;
}

} // namespace

QString OwnerLockFile::ownName(const QString &folder, const QString &prefix, const QString &failure)
{
    const QString dir = QDir(folder).absolutePath();
    std::lock_guard guard(ownLocksMutex());
    auto &locks = ownLocks();
    if (const auto it = locks.find(ownKey(dir, prefix)); it != locks.end()) {
        // Removed (or replaced) by someone: made again under the same name.
        // The old file's lock goes with the file nobody can find any more.
        if (!stillNamed(it->fd, QFile::encodeName(lockPath(dir, prefix, it->name)))) {
            const int fd = makeMark(dir, prefix, it->name, failure);
            ::close(it->fd);
            it->fd = fd;
        }
        return it->name;
    }
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The descriptor stays open (and locked) until the program ends.
    locks.insert(ownKey(dir, prefix), OwnLock{name, makeMark(dir, prefix, name, failure)});
    return name;
}

OwnerLockFile::Life OwnerLockFile::life(const QString &folder, const QString &prefix, const QString &name)
{
    if (name.isEmpty())
        return Unknown;
    const QString dir = QDir(folder).absolutePath();
    if (isOwn(dir, prefix, name))
        return Alive;
    const QByteArray path = QFile::encodeName(lockPath(dir, prefix, name));
    // A live program that makes its removed mark again replaces the file this
    // look opened and lets that one's lock go: the lock taken counts only
    // while the name still leads to the file it was taken on.
    for (int look = 0; look < 3; ++look) {
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT ? Unknown : Alive;
        // The lock is let go at once: the mark stays for the work that names it.
        const bool taken = lockWhole(fd);
        const bool same = !taken || stillNamed(fd, path);
        ::close(fd);
        if (same)
            return taken ? Gone : Alive;
    }
    return Unknown;
}

void OwnerLockFile::sweep(const QString &folder, const QString &prefix, const std::function<bool(const QString &)> &named)
{
    const QString dir = QDir(folder).absolutePath();
    const int suffix = int(qstrlen(kSuffix));
    for (const QString &file : QDir(dir).entryList({prefix + QLatin1Char('*') + QLatin1String(kSuffix)}, QDir::Files)) {
        const QString name = file.mid(prefix.size(), file.size() - prefix.size() - suffix);
        if (isOwn(dir, prefix, name))
            continue;
        const QByteArray path = QFile::encodeName(lockPath(dir, prefix, name));
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        const auto closed = qScopeGuard([fd] { ::close(fd); });
        // Gone: its mark goes, while this look holds it (and only that file,
        // not one its program made again meanwhile). Its work is looked at
        // only now: a program that took work and died after a look taken
        // before this lock would otherwise leave that work without a mark.
        if (lockWhole(fd) && stillNamed(fd, path) && !named(name))
            ::unlink(path.constData());
    }
}

} // namespace quellix
