#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace quellix {

// The rolling set of automatic backups and their log AutoDBBackUpLog.xml in
// the program's home: one element per backup, oldest first, named "d" and
// the time, holding the file's path. The new backup is made before anything
// is pruned, so a failed backup never costs an old one.
class AutoBackupLog
{
public:
    // Writes one backup to the target; false or an exception when it failed.
    using BackupFunction = std::function<bool(const QString &target)>;

    AutoBackupLog() = delete;

    static QString LogFileName();
    // "d" + the time as "yyyymmdd_HHNNSS".
    static QString EntryName(const QDateTime &time);
    // The backup time as the log keeps it: "yyyy-MM-dd HH:mm:ss", the date
    // alone at exactly midnight.
    static QString TimeText(const QDateTime &time);

    // Backs the database up into folder + EntryName + ".mdbbkz" (a backup of
    // the same second reuses its entry and file), saves the log without the
    // oldest backups beyond keepCount and then deletes those. False, with
    // the log as it was, when the backup failed; an exception of the backup
    // passes through. A log that cannot be saved raises, and leaves the old
    // backups and the log as they were (the new backup is removed).
    // Without a function the live database is copied without a dialog.
    static bool LogAutoBackup(const QString &folder, int keepCount, const QDateTime &time,
                              const BackupFunction &backup = {});
};

} // namespace quellix
