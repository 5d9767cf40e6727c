/*
 * Turns SQLite failures into messages for the user. Explain passes text holding any character
 * above 0x7f straight through, sends a positive code to ForCode, and with code 0 first finds the
 * code by matching SQLite's English. DiskCause is separate from that path: it reads errno and the
 * mount flags, which tell more than the result code alone.
 */
#include "DbErrorText.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/statvfs.h>

namespace quellix::DbErrorText {

QString DiskFull()
{
    return QStringLiteral("磁盘空间不足，数据没有保存。请清理磁盘后再试。");
}

QString ReadOnlyDisk()
{
    return QStringLiteral("数据库文件所在的磁盘是只读的，数据没有保存。");
}

QString DiskCause(int primaryCode, int systemError, const QString &databaseFile)
{
    // SQLITE_IOERR, SQLITE_READONLY, SQLITE_CANTOPEN.
    if (primaryCode != 10 && primaryCode != 8 && primaryCode != 14)
        return {};
    // Only code 10 can be told as a full disk; code 14 with ENOSPC goes on to the read-only
    // checks.
    if (primaryCode == 10 && (systemError == ENOSPC || systemError == EDQUOT))
        return DiskFull();
    if (systemError == EROFS)
        return ReadOnlyDisk();
    struct statvfs disk {};
    const QString folder = QFileInfo(databaseFile).absolutePath();
    // The folder is asked, not the file, so a database that does not exist yet can still be traced
    // to a read-only mount. A failed statvfs counts as no finding.
    if (!databaseFile.isEmpty() && ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY))
        return ReadOnlyDisk();
    return {};
}

QString ForCode(int primaryCode)
{
    switch (primaryCode) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        return QStringLiteral("数据库正被另一个程序占用，操作没有完成，请稍后再试。");
    case 13: // SQLITE_FULL
        return DiskFull();
    case 8:  // SQLITE_READONLY
    case 23: // SQLITE_AUTH
        return QStringLiteral("没有写入数据库文件的权限，数据没有保存。");
    case 10: // SQLITE_IOERR
        return QStringLiteral("数据库文件读写错误（磁盘故障或空间不足），操作没有完成。");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("数据库文件已经损坏，操作没有完成。");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("无法打开数据库文件（文件不存在或没有权限）。");
    default:
        return {};
    }
}

QString Explain(const QString &driverText, int primaryCode)
{
    for (const QChar c : driverText)
        if (c.unicode() > 0x7f)
            return driverText; // already the system's own words
    // A code of -1: the caller knows there is none, and the text is not
    // guessed from (a trigger may raise any English it likes).
    if (primaryCode > 0) {
        // A code without its own text, such as 19 for a constraint, comes back empty, so the
        // driver's message is kept.
        const QString own = ForCode(primaryCode);
        return own.isEmpty() ? driverText : own;
    }
    if (primaryCode < 0)
        return driverText;
    struct Known
    {
        const char *english;
        int code;
    };
    static const Known known[] = {{"database is locked", 5},        {"database table is locked", 6},
                                  {"database or disk is full", 13}, {"attempt to write a readonly database", 8},
                                  {"disk I/O error", 10},           {"database disk image is malformed", 11},
                                  {"file is not a database", 26},   {"unable to open database file", 14}};
    // A match anywhere in the text is enough, so "database is locked Unable to fetch row" still
    // gives code 5.
    for (const Known &k : known)
        if (driverText.contains(QLatin1String(k.english), Qt::CaseInsensitive))
            return ForCode(k.code);
    return driverText;
}

} // namespace quellix::DbErrorText
