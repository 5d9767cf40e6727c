#include "DatabaseBackup.h"

#include "core/tools/Exceptions.h"
#include "core/tools/FailureLog.h"
#include "core/sys/DbErrorText.h"
#include "core/sys/TDBHelper.h"
#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <sqlite3.h>
#include "ZipLibrary.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellix {

namespace {

// SQLite's failure in the program's words (the English goes to the log).
QString sqliteText(const char *english, int code)
{
    const QString text = QString::fromUtf8(english);
    if (!DbErrorText::ForCode(code & 0xff).isEmpty())
        FailureLog::Write(QStringLiteral("备份"), text);
    return DbErrorText::Explain(text, code & 0xff);
}

// What the system said when libzip failed: its writes go through the C
// library, which leaves the cause in errno.
int systemError()
{
    return errno != 0 ? errno : EIO;
}

struct SqliteCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

SqliteHandle openSqlite(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    SqliteHandle handle(db);
    if (rc != SQLITE_OK)
        throw Exception(QStringLiteral("无法打开数据库文件 %1: %2")
                            .arg(path, sqliteText(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc)));
    sqlite3_busy_timeout(db, 5000);
    return handle;
}

void report(const DatabaseBackup::Progress &progress, int percent)
{
    if (!progress)
        return;
    try {
        progress(percent);
    } catch (const Exception &e) {
        // A progress display that failed must not fail the backup.
        FailureLog::Write(QStringLiteral("备份进度显示失败"), e.message());
    }
}

// Marks the temporaries of this process. Another workstation of the shop,
// or another copy of the program, may back up into the same folder at the
// same time: a temporary is another run's until that run's mark (below) is
// found free.
const QString &runToken()
{
    static const QString token = QUuid::createUuid().toString(QUuid::Id128).left(8);
    return token;
}

QString runMarkName(const QString &token)
{
    return QStringLiteral(".backup.%1.run").arg(token);
}

const QRegularExpression &runMarkPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\.backup\.([0-9a-f]{8})\.run$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A run's mark in a backup folder: a file the run holds an advisory lock on
// while any of its backups into the folder goes on. The lock goes with the
// process, so a run that was killed leaves a mark anyone can take.
class RunMark
{
public:
    explicit RunMark(const QString &folder) : m_path(QDir(folder).filePath(runMarkName(runToken())))
    {
        const std::lock_guard<std::mutex> guard(s_mutex);
        Held &held = s_held[m_path];
        if (held.users++ > 0)
            return;
        const QByteArray path = QFile::encodeName(m_path);
        for (;;) {
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) {
                const int error = errno;
                s_held.remove(m_path);
                throw EFileWrite(m_path, error, QStringLiteral("open %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(error))), true);
            }
            ::flock(fd, LOCK_EX);
            // Another run's clean-up may have removed the file between the
            // open and the lock: the mark must be the one the folder names.
            struct stat own {}, named {};
            if (::fstat(fd, &own) == 0 && ::stat(path.constData(), &named) == 0 && own.st_ino == named.st_ino &&
                own.st_dev == named.st_dev) {
                held.fd = fd;
                return;
            }
            ::close(fd);
        }
    }
    ~RunMark()
    {
        const std::lock_guard<std::mutex> guard(s_mutex);
        Held &held = s_held[m_path];
        if (--held.users > 0)
            return;
        QFile::remove(m_path);
        ::close(held.fd);
        s_held.remove(m_path);
    }
    RunMark(const RunMark &) = delete;
    RunMark &operator=(const RunMark &) = delete;

    // Whether the run `token` still backs up into `folder`. A mark found
    // free belongs to a run that is over and is removed.
    static bool Live(const QString &folder, const QString &token)
    {
        const QString mark = QDir(folder).filePath(runMarkName(token));
        const int fd = ::open(QFile::encodeName(mark).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return errno != ENOENT;   // a mark that cannot be read is taken for a live run
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return true;
        }
        QFile::remove(mark);
        ::close(fd);
        return false;
    }

private:
    struct Held
    {
        int fd = -1;
        int users = 0;
    };
    static inline std::mutex s_mutex;
    static inline QHash<QString, Held> s_held;
    QString m_path;
};

// ".<target>.<run>-<id>.tmp", what libzip and SQLite add to it while they
// write (".XXXXXX", "-journal"), and the older ".<target>.<id>.tmp".
const QRegularExpression &temporaryPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\..+\.mdbb(?:ak|kz)\.(?:([0-9a-f]{8})-)?[0-9a-f]{12}\.tmp(?:\.[A-Za-z0-9]{6}|-journal|-wal|-shm)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

void flushToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw EFileWrite(path, error, QStringLiteral("fsync %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    ::close(fd);
}

// A copy SQLite wrote leaves its journal, write-ahead log and shared
// memory beside it when the copy fails half way: they go with it.
void removeCopy(const QString &path)
{
    QFile::remove(path);
    for (const char *companion : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(companion));
}

} // namespace

DatabaseBackup::Kind DatabaseBackup::KindOf(const QString &target)
{
    if (target.endsWith(QLatin1String(".mdbbak"), Qt::CaseInsensitive))
        return Kind::Plain;
    if (target.endsWith(QLatin1String(".mdbbkz"), Qt::CaseInsensitive))
        return Kind::Zipped;
    return Kind::Unknown;
}

QString DatabaseBackup::DefaultDatabaseFile()
{
    return TDBHelper::GetDataPath() + TDBHelper::GetDBFileName();
}

QString DatabaseBackup::TemporaryNameFor(const QString &target)
{
    const QFileInfo info(target);
    for (;;) {
        const QString name = info.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + info.fileName() + QLatin1Char('.') +
                             runToken() + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12) +
                             QStringLiteral(".tmp");
        if (!QFileInfo::exists(name))
            return name;
    }
}

int DatabaseBackup::RemoveStaleTemporaries(const QString &folder)
{
    int removed = 0;
    const QDir dir(folder);
    QHash<QString, bool> live;
    auto runLive = [&](const QString &token) {
        const QString key = token.toLower();
        auto it = live.find(key);
        if (it == live.end())
            it = live.insert(key, key == runToken().toLower() || RunMark::Live(folder, key));
        return *it;
    };
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = temporaryPattern().match(name);
        // Without a mark: an earlier version's, whose run is over.
        if (m.hasMatch() && (m.captured(1).isEmpty() || !runLive(m.captured(1))) && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    // The marks of runs that ended without leaving a temporary.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = runMarkPattern().match(name);
        if (m.hasMatch())
            runLive(m.captured(1));
    }
    return removed;
}

void DatabaseBackup::ReplaceFile(const QString &source, const QString &target)
{
    // Without the flushes a crash of the machine soon after could leave the
    // new name on a file whose contents never reached the disk.
    flushToDisk(source);
    flushToDisk(QFileInfo(target).absolutePath());
    // rename(2) replaces the target in one step: a reader sees the old
    // backup or the new one, never a part.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
    {
        const int error = errno;
        throw EFileWrite(target, error, QStringLiteral("rename %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(error))));
    }
    flushToDisk(QFileInfo(target).absolutePath());
}

void DatabaseBackup::CopyLive(const QString &databaseFile, const QString &target, const Progress &progress)
{
    if (!QFileInfo(databaseFile).isFile())
        throw Exception(QStringLiteral("数据库文件不存在: %1").arg(databaseFile));
    QFile::remove(target);
    // Read-write without create: a WAL database needs its shared-memory file,
    // which a read-only handle may not be able to make.
    SqliteHandle source = openSqlite(databaseFile, SQLITE_OPEN_READWRITE);
    SqliteHandle copy = openSqlite(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    report(progress, 0);
    sqlite3_backup *backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
    if (!backup)
        throw Exception(QStringLiteral("备份数据库失败: %1").arg(sqliteText(sqlite3_errmsg(copy.get()), sqlite3_errcode(copy.get()))));
    // All pages in one step: the step holds one read transaction on the
    // source, so the copy is one moment of the database whatever other
    // connections write meanwhile (WAL lets them go on).
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < 100; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(50);
    }
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finish != SQLITE_OK)
        throw Exception(QStringLiteral("备份数据库失败: %1")
                            .arg(sqliteText(sqlite3_errstr(rc != SQLITE_DONE ? rc : finish), rc != SQLITE_DONE ? rc : finish)));
    // The copy stands alone: no WAL file may be needed to read it.
    char *error = nullptr;
    if (sqlite3_exec(copy.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = sqliteText(error ? error : "", sqlite3_errcode(copy.get()));
        sqlite3_free(error);
        throw Exception(QStringLiteral("备份数据库失败: %1").arg(text));
    }
    copy.reset();
    report(progress, 100);
}

void DatabaseBackup::ZipFile(const QString &source, const QString &entryName, const QString &archive,
                             const Progress &progress)
{
    QFile::remove(archive);
    int error = 0;
    zip_t *zip = Zip().zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_error_t ze;
        Zip().zip_error_init_with_code(&ze, error);
        const QString text = QString::fromUtf8(Zip().zip_error_strerror(&ze));
        Zip().zip_error_fini(&ze);
        throw EFileWrite(archive, systemError(), QStringLiteral("zip_open %1: %2").arg(archive, text));
    }
    auto failWith = [&](const QString &what) {
        const int error = systemError();
        const QString text = what + QStringLiteral(": ") + QString::fromUtf8(Zip().zip_strerror(zip));
        Zip().zip_discard(zip);
        QFile::remove(archive);
        throw EFileWrite(archive, error, QStringLiteral("zip %1").arg(text));
    };
    zip_source_t *src = Zip().zip_source_file(zip, QFile::encodeName(source).constData(), 0, -1);
    if (!src)
        failWith(source);
    if (Zip().zip_file_add(zip, entryName.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        Zip().zip_source_free(src);
        failWith(entryName);
    }
    if (progress) {
        Zip().zip_register_progress_callback_with_state(
            zip, 0.01,
            [](zip_t *, double done, void *state) {
                report(*static_cast<const Progress *>(state), int(done * 100));
            },
            nullptr, const_cast<Progress *>(&progress));
    }
    errno = 0;
    if (Zip().zip_close(zip) != 0)
        failWith(archive);
}

bool DatabaseBackup::Backup(const QString &databaseFile, const QString &target, const Progress &progress)
{
    if (!QFileInfo(databaseFile).isFile())
        return false;
    const Kind kind = KindOf(target);
    if (kind == Kind::Unknown)
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    std::unique_ptr<RunMark> mark;
    try {
        mark = std::make_unique<RunMark>(QFileInfo(target).absolutePath());
    } catch (const Exception &) {
        if (kind == Kind::Plain)
            return false;
        throw;
    }
    RemoveStaleTemporaries(QFileInfo(target).absolutePath());
    const QString copy = TemporaryNameFor(target);
    if (kind == Kind::Plain) {
        try {
            CopyLive(databaseFile, copy, progress);
            ReplaceFile(copy, target);
            return true;
        } catch (const Exception &) {
            removeCopy(copy);
            return false;
        }
    }
    const QString archive = TemporaryNameFor(target);
    try {
        // The copy takes the first fifth of the bar, the compression the rest.
        CopyLive(databaseFile, copy, [&](int p) { report(progress, p / 5); });
        ZipFile(copy, ArchiveEntryName(), archive, [&](int p) { report(progress, 20 + p * 4 / 5); });
        removeCopy(copy);
        ReplaceFile(archive, target);
        return true;
    } catch (...) {
        removeCopy(copy);
        QFile::remove(archive);
        throw;
    }
}

} // namespace quellix
