#include "TAccessDB.h"

#include "DbConnection.h"
#include "DbError.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/FailureLog.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace quellix {

namespace {

// SQLite's result codes for a full disk and for a file another connection holds.
constexpr int kSqliteFull = 13;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteIoError = 10;

double megabytes(qint64 bytes) { return double(bytes) / 1024.0 / 1024.0; }

// Runs `work` on a connection of its own to the file that does not wait:
// another connection busy with the file means "not now".
template <class Work>
void onOwnConnection(const QString &databaseFile, Work &&work)
{
    DbSettings settings;
    settings.databaseFile = databaseFile;
    settings.busyTimeoutMs = 0;
    DbConnection db(settings, {});
    db.open();
    work(db);
    db.close();
}

} // namespace

qint64 TAccessDB::RoomNeeded(qint64 fileBytes)
{
    // The rewrite passes the whole file through its journal beside it
    // before the file shrinks: as much room again as the file, and a margin.
    return fileBytes + 1024 * 1024;
}

QString TAccessDB::TooLittleRoom(qint64 fileBytes, qint64 availableBytes)
{
    const qint64 needed = RoomNeeded(fileBytes);
    if (availableBytes >= needed)
        return QString();
    return Format(QStringLiteral("磁盘空间不足，无法压缩数据：压缩需要约%0:.2f MB可用空间，数据所在的磁盘只剩%1:.2f MB。"
                                 "请先清理磁盘再压缩。"),
                  {megabytes(needed), megabytes(std::max<qint64>(0, availableBytes))});
}

QString TAccessDB::DiskFilledUp()
{
    return QStringLiteral("磁盘空间不足，数据压缩没有完成，数据库保持原样。请先清理磁盘再压缩。");
}

QString TAccessDB::DiskWriteFailed()
{
    return QStringLiteral("数据库文件写入失败（磁盘已满或出现故障），数据压缩没有完成，数据库保持原样。");
}

qint64 TAccessDB::SizeOnDisk(const QString &databaseFile)
{
    return QFileInfo(databaseFile).size() + QFileInfo(databaseFile + QStringLiteral("-wal")).size();
}

void TAccessDB::CopyJournalBack(const QString &databaseFile)
{
    if (!QFileInfo(databaseFile).isFile())
        return;
    try {
        onOwnConnection(databaseFile, [](DbConnection &db) { db.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)")); });
    } catch (const DbError &e) {
        // The compaction that follows copies the journal back in any case.
        FailureLog::Write(QStringLiteral("数据库日志回写失败"), e.message());
    }
}

bool TAccessDB::CompactDatabase(const QString &databaseFile, const QString &, QString *why)
{
    const auto refuse = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (why)
        why->clear();
    const QFileInfo info(databaseFile);
    const QStorageInfo disk(info.absolutePath());
    if (info.exists() && disk.isValid() && disk.isReady()) {
        const QString tooLittle = TooLittleRoom(info.size(), disk.bytesAvailable());
        if (!tooLittle.isEmpty()) {
            FailureLog::Write(QStringLiteral("数据库压缩失败"), tooLittle);
            return refuse(tooLittle);
        }
    }
    try {
        onOwnConnection(databaseFile, [](DbConnection &db) {
            // VACUUM rewrites the file inside one transaction of its own, so a
            // failure leaves the file as it was.
            db.exec(QStringLiteral("vacuum"));
            // The rewrite went through the journal beside the file, page by page:
            // copied back and cut to nothing, or the journal stays as large as
            // the whole database while the program runs. Readers the program
            // keeps open are given a moment to step aside; when one does not,
            // the journal is cut at the next checkpoint that finds it alone.
            db.exec(QStringLiteral("pragma busy_timeout=2000"));
            db.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
        });
        return true;
    } catch (const DbError &e) {
        FailureLog::Write(QStringLiteral("数据库压缩失败"), e.message());
        if (e.nativeCode() == kSqliteFull)
            return refuse(DiskFilledUp());
        if (e.nativeCode() == kSqliteIoError)
            return refuse(DiskWriteFailed());
        if (e.nativeCode() == kSqliteBusy || e.nativeCode() == kSqliteLocked)
            return refuse(QStringLiteral("数据库正在被其他程序使用，现在不能压缩，请稍后再试。"));
        return refuse(QString());
    } catch (const Exception &e) {
        // "Not now" for the caller; why is kept in the log.
        FailureLog::Write(QStringLiteral("数据库压缩失败"), e.message());
        return refuse(QString());
    }
}

} // namespace quellix
