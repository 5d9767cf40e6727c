/*
 * Writes a file under a temporary name in the target's own folder and renames it over the target,
 * so a reader finds the old content or the new, not a mix. An object is used in the order open,
 * write, commit; prepare may be called before commit to get the slow checks done early. The
 * descriptor and the temporary name mark what is unfinished, and abandon clears both after an
 * error or on destruction. Failed steps are thrown as EFileWrite, which logs the system's text and
 * carries the user's.
 */
#include "ReplacingFile.h"

#include "FailureLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace quellix {

namespace {

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

// Makes the rename durable; a folder that cannot be synced (some file
// systems refuse) leaves the replaced file in place all the same.
void syncFolder(const QString &folder)
{
    const int fd = ::open(nativeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The mode a file the process creates gets (0666 less the umask), read
// without changing the umask, which other threads may be relying on.
mode_t newFileMode()
{
    // Stands when /proc or its Umask line is missing; new files then get 0644.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
                break;
            }
        }
    }
    return 0666 & ~mask;
}

QString englishOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// By the time the body runs, detail has been moved from, so the body must read m_detail.
EFileWrite::EFileWrite(const QString &path, int error, QString detail, bool creating)
    : Exception(Text(path, error, creating)), m_error(error), m_detail(std::move(detail))
{
    // The system's own English goes to the log, where the user's text
    // cannot go (the log may sit on the same full disk: then it is lost
    // quietly, the user's text is not).
    FailureLog::Write(QStringLiteral("写入文件"), m_detail);
}

bool EFileWrite::noSpace() const noexcept
{
    return m_error == ENOSPC || m_error == EDQUOT;
}

QString EFileWrite::Text(const QString &path, int error, bool creating)
{
    const QString file = QDir::toNativeSeparators(path);
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        // Only a failed creation can be short of file slots; a failed write already has its file.
        if (creating && ReplacingFile::NoFileSlotLeft(QFileInfo(path).absolutePath()))
            return QStringLiteral("磁盘已经不能再建立新文件（文件数量已达上限），文件%1没有写入，原来的文件保持不变。请删除不用的文件后再试。")
                .arg(file);
        return QStringLiteral("磁盘空间不足，文件%1没有写入，原来的文件保持不变。请清理磁盘后再试。").arg(file);
    case EROFS:
        // Both names go in with one arg call, so a "%2" inside the folder's name is not taken for
        // a placeholder.
        return QStringLiteral("文件夹%1所在的磁盘是只读的，文件%2没有写入，原来的文件保持不变。")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()), file);
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入文件夹%1的权限，文件%2没有写入，原来的文件保持不变。")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()), file);
    default:
        return QStringLiteral("磁盘读写错误，文件%1没有写入，原来的文件保持不变。").arg(file);
    }
}

// Speaks of the folder alone and, unlike Text, promises nothing about an old file.
QString EFileWrite::Cause(const QString &folder, int error, bool creating)
{
    const QString where = QDir::toNativeSeparators(folder);
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        if (creating && ReplacingFile::NoFileSlotLeft(folder))
            return QStringLiteral("文件夹%1所在的磁盘已经不能再建立新文件（文件数量已达上限），请删除不用的文件后再试。").arg(where);
        return QStringLiteral("磁盘空间不足，文件夹%1所在的磁盘已满，请清理磁盘后再试。").arg(where);
    case EROFS:
        return QStringLiteral("文件夹%1所在的磁盘是只读的，不能写入。").arg(where);
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入文件夹%1的权限。").arg(where);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹%1不存在。").arg(where);
    default:
        return QStringLiteral("文件夹%1所在的磁盘读写错误，请检查磁盘后再试。").arg(where);
    }
}

ReplacingFile::ReplacingFile(QString path, bool privateFile) : m_path(std::move(path)), m_private(privateFile)
{
}

ReplacingFile::~ReplacingFile()
{
    abandon();
}

// Does not return. The error comes in by value because abandon closes and unlinks, which may
// change errno.
void ReplacingFile::fail(int error, const QString &step)
{
    abandon();
    throw EFileWrite(m_path, error, QStringLiteral("%1 %2: %3").arg(step, m_path, englishOf(error)));
}

void ReplacingFile::open()
{
    abandon();
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    // A rename works only within one file system, hence the target's folder. mkostemp replaces the
    // X's in this buffer: a.ini is written as .a.ini.tmp- plus six characters.
    QByteArray pattern = nativeName(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp-XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Nothing was made, so there is nothing to abandon; the last argument lets Text ask about
        // file slots.
        throw EFileWrite(m_path, error, QStringLiteral("create %1: %2").arg(QFile::decodeName(pattern), englishOf(error)), true);
    }
    m_fd = fd;
    m_temp = QFile::decodeName(pattern);
    m_written = 0;
    // The new file keeps the mode of the one it replaces; a file made anew
    // gets what the process's umask gives any file it creates.
    struct stat old{};
    mode_t mode = newFileMode();
    if (::stat(nativeName(m_path).constData(), &old) == 0)
        mode = old.st_mode & 07777;
    // Tested last so that it overrides the old file's mode. mkostemp itself creates with 0600, so
    // others cannot open the file before fchmod.
    if (m_private)
        mode = 0600;
    ::fchmod(m_fd, mode);
}

void ReplacingFile::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        fail(EBADF, QStringLiteral("write"));
    // The system may take less than it was given: of 10000 bytes, 4096 written leave 5904 for the
    // next round.
    while (size > 0) {
        const ssize_t done = ::write(m_fd, data, size_t(size));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, QStringLiteral("write"));
        }
        // Without progress the loop would not end, so this counts as a full disk.
        if (done == 0)
            fail(ENOSPC, QStringLiteral("write"));
        data += done;
        size -= done;
        m_written += done;
    }
}

void ReplacingFile::commit(const QByteArray &sha256)
{
    // After an earlier prepare the sha256 given here is not looked at; it must have gone to
    // prepare.
    if (!m_prepared)
        prepare(sha256);
    m_prepared = false;
    if (::rename(nativeName(m_temp).constData(), nativeName(m_path).constData()) != 0)
        fail(errno, QStringLiteral("rename"));
    // The temporary name no longer exists; emptying it leaves abandon nothing to unlink.
    m_temp.clear();
    syncFolder(QFileInfo(m_path).absolutePath());
}

void ReplacingFile::prepare(const QByteArray &sha256)
{
    if (m_fd < 0)
        fail(EBADF, QStringLiteral("commit"));
    // The content must reach the disk before the rename, or a crash could leave the target's name
    // on an empty or partial file.
    if (::fsync(m_fd) != 0)
        fail(errno, QStringLiteral("fsync"));
    struct stat info{};
    if (::fstat(m_fd, &info) != 0)
        fail(errno, QStringLiteral("fstat"));
    if (info.st_size != m_written)
        fail(EIO, QStringLiteral("size %1 of %2 bytes").arg(qint64(info.st_size)).arg(m_written));
    // Compared with the raw 32-byte digest, not hex text; an empty one skips the reading back.
    if (!sha256.isEmpty()) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        off_t at = 0;
        for (;;) {
            // pread takes its own offset, so it does not matter that the write position is at the
            // end.
            const ssize_t got = ::pread(m_fd, chunk.data(), size_t(chunk.size()), at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                fail(errno, QStringLiteral("read back"));
            if (got == 0)
                break;
            hash.addData(QByteArrayView(chunk.constData(), got));
            at += got;
        }
        if (hash.result() != sha256)
            fail(EIO, QStringLiteral("checksum of what was written differs"));
    }
    // Forgotten before closing, so that after a failed close abandon does not close the number
    // again, which another thread may hold by then.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno, QStringLiteral("close"));
    m_prepared = true;
}

// May run at any stage and more than once, since it resets what it has released.
void ReplacingFile::abandon() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_prepared = false;
    if (!m_temp.isEmpty()) {
        ::unlink(nativeName(m_temp).constData());
        m_temp.clear();
    }
}

ReplacingFile::FolderState ReplacingFile::ProbeFolder(const QString &folder)
{
    // Only a real write tells a full disk or a folder the program may not
    // write (a read-only mount, missing rights) from anything else.
    const auto stateOf = [](int error) {
        switch (error) {
        case ENOSPC:
        case EDQUOT:
            return FolderState::NoSpace;
        case EACCES:
        case EPERM:
            return FolderState::NoRight;
        case EROFS:
            return FolderState::ReadOnly;
        default:
            return FolderState::Broken;
        }
    };
    const QByteArray probe = nativeName(QDir(folder).filePath(QStringLiteral(".write-probe-%1").arg(::getpid())));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        // A missing folder answers Writable, so a caller that needs it to exist must test that
        // separately.
        if (error == ENOENT)
            return FolderState::Writable;
        if ((error == ENOSPC || error == EDQUOT) && NoFileSlotLeft(folder))
            return FolderState::NoFileSlot;
        return stateOf(error);
    }
    FolderState state = FolderState::Writable;
    // Real data is needed, because creating an empty file can succeed on a full disk.
    const QByteArray page(4096, '\0');
    errno = 0;
    // A short write sets no errno; the 0 stored above reveals that case, which is taken as a full
    // disk.
    if (::write(fd, page.constData(), size_t(page.size())) != page.size() || ::fsync(fd) != 0)
        state = stateOf(errno == 0 ? ENOSPC : errno);
    if (::close(fd) != 0 && state == FolderState::Writable)
        state = stateOf(errno);
    ::unlink(probe.constData());
    return state;
}

// Has a meaning only after a refused creation, since a healthy disk with free blocks answers true
// as well. Where f_files is 0 the file system states no table size, and free blocks alone decide.
bool ReplacingFile::NoFileSlotLeft(const QString &folder)
{
    // A creation refused for space while blocks are free met the file
    // table's end, not the disk's: an empty file needs no block.
    struct statvfs info{};
    if (::statvfs(nativeName(folder).constData(), &info) != 0)
        return false;
    return (info.f_files > 0 && info.f_favail == 0) || info.f_bavail > 0;
}

void ReplacingFile::Replace(const QString &path, const QByteArray &content, bool privateFile)
{
    ReplacingFile file(path, privateFile);
    file.open();
    file.write(content);
    file.commit();
}

// Rewrites the whole file, so the cost grows with its size, but the result is all or nothing as
// with Replace. A missing file counts as empty.
void ReplacingFile::Append(const QString &path, const QByteArray &content)
{
    QByteArray whole;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly)) {
        whole = old.readAll();
        if (old.error() != QFileDevice::NoError)
            throw EFileWrite(path, EIO, QStringLiteral("read %1: %2").arg(path, old.errorString()));
        old.close();
    } else if (old.exists()) {
        // The file exists but cannot be opened; going on would replace its content with the added
        // part alone.
        throw EFileWrite(path, EACCES, QStringLiteral("open %1: %2").arg(path, old.errorString()));
    }
    Replace(path, whole + content);
}

// Takes a file already made in full, syncs and measures it and renames it into place, or deletes
// it on failure. It must lie on the target's file system and keeps its own mode. A negative
// expectedSize skips the size check.
void ReplacingFile::Install(const QString &madePath, const QString &path, qint64 expectedSize)
{
    const QByteArray made = nativeName(madePath);
    auto fail = [&](int error, const QString &step) {
        ::unlink(made.constData());
        throw EFileWrite(path, error, QStringLiteral("%1 %2: %3").arg(step, madePath, englishOf(error)));
    };
    const int fd = ::open(made.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        fail(errno, QStringLiteral("open"));
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail(error, QStringLiteral("fsync"));
    }
    struct stat info{};
    // The result is judged only after the close, so a failure here does not leak the descriptor.
    const int statResult = ::fstat(fd, &info);
    const int statError = errno;
    if (::close(fd) != 0)
        fail(errno, QStringLiteral("close"));
    if (statResult != 0)
        fail(statError, QStringLiteral("fstat"));
    if (expectedSize >= 0 && info.st_size != expectedSize)
        fail(EIO, QStringLiteral("size %1 of %2 bytes").arg(qint64(info.st_size)).arg(expectedSize));
    if (::rename(made.constData(), nativeName(path).constData()) != 0)
        fail(errno, QStringLiteral("rename"));
    syncFolder(QFileInfo(path).absolutePath());
}

} // namespace quellix
