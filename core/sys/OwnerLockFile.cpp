#include "OwnerLockFile.h"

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

std::mutex &ownNamesMutex()
{
    static std::mutex m;
    return m;
}

// By folder and prefix; held until the program ends, when the system lets
// the locks go.
QHash<QString, QString> &ownNames()
{
    static auto *names = new QHash<QString, QString>;
    return *names;
}

QString ownKey(const QString &folder, const QString &prefix)
{
    return QDir(folder).absolutePath() + QLatin1Char('/') + prefix;
}

} // namespace

QString OwnerLockFile::ownName(const QString &folder, const QString &prefix, const QString &failure)
{
    const QString key = ownKey(folder, prefix);
    std::lock_guard guard(ownNamesMutex());
    if (const auto it = ownNames().constFind(key); it != ownNames().constEnd())
        return *it;
    const QString dir = QDir(folder).absolutePath();
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Locked under a name nobody looks at, then put in place: a workstation
    // checking it never finds it unlocked, so never takes it for gone.
    const QByteArray pending = QFile::encodeName(lockPath(dir, prefix, name) + QStringLiteral(".new"));
    const int fd = ::open(pending.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw Exception(failure.arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (!lockWhole(fd) || ::rename(pending.constData(), QFile::encodeName(lockPath(dir, prefix, name)).constData()) != 0) {
        const QString cause = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        ::unlink(pending.constData());
        throw Exception(failure.arg(cause));
    }
    // The descriptor stays open (and locked) until the program ends.
    ownNames().insert(key, name);
    return name;
}

void OwnerLockFile::sweep(const QString &folder, const QString &prefix)
{
    const QDir dir(folder);
    const int suffix = int(qstrlen(kSuffix));
    for (const QString &file : dir.entryList({prefix + QLatin1Char('*') + QLatin1String(kSuffix)}, QDir::Files))
        alive(folder, prefix, file.mid(prefix.size(), file.size() - prefix.size() - suffix));
}

bool OwnerLockFile::alive(const QString &folder, const QString &prefix, const QString &name)
{
    if (name.isEmpty())
        return false;
    {
        std::lock_guard guard(ownNamesMutex());
        if (ownNames().value(ownKey(folder, prefix)) == name)
            return true;
    }
    const QByteArray path = QFile::encodeName(lockPath(QDir(folder).absolutePath(), prefix, name));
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
