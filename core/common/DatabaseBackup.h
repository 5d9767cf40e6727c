#pragma once

#include <QString>

#include <functional>

namespace quellix {

// Copies of the live database: ".mdbbak" is a plain SQLite copy, ".mdbbkz" a
// standard zip archive holding that copy. The copy is taken through SQLite's
// online backup inside one read transaction, so writers of other connections
// and threads may go on and the copy is never torn. Every backup is written
// under a temporary name beside the target and renamed when complete, so the
// target name only ever holds a whole backup (an earlier one stays until the
// new one replaces it); the file and its folder are flushed to the disk
// before that rename. A run killed part-way leaves its temporaries behind:
// the next backup into that folder removes them first.
class DatabaseBackup
{
public:
    enum class Kind { Unknown, Plain, Zipped };
    // Percent done, 0 to 100; may be called on any thread.
    using Progress = std::function<void(int percent)>;

    DatabaseBackup() = delete;

    // By the extension of the target, without regard to case.
    static Kind KindOf(const QString &target);
    // The database file every backup copies: home + "Data/QuellixDB.db".
    static QString DefaultDatabaseFile();
    // The name of the database inside a zipped backup.
    static QString ArchiveEntryName() { return QStringLiteral("QuellixDB.db"); }

    // False when the database file is missing or the extension unknown. A
    // plain backup that cannot be written answers false (an earlier file of
    // that name stays as it was); a zipped one raises the failure's text.
    static bool Backup(const QString &databaseFile, const QString &target, const Progress &progress = {});

    // The pieces, each raising quellix::Exception with the reason on failure.
    // A consistent copy of the live database into `target` (written in place).
    static void CopyLive(const QString &databaseFile, const QString &target, const Progress &progress = {});
    // A zip archive at `archive` holding `source` as `entryName` (written in place).
    static void ZipFile(const QString &source, const QString &entryName, const QString &archive,
                        const Progress &progress = {});
    // A temporary name in the folder of `target`, unused at the time of the
    // call, marked with this run's token.
    static QString TemporaryNameFor(const QString &target);
    // Removes the backup temporaries that earlier runs left in `folder`
    // (those of this run may still be in use by another thread); answers
    // how many it removed.
    static int RemoveStaleTemporaries(const QString &folder);
    // Replaces `target` by `source` in one step (same folder), after both
    // the file and the folder are on the disk.
    static void ReplaceFile(const QString &source, const QString &target);
};

} // namespace quellix
