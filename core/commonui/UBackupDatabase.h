#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quellix {

// The backups the shell, the wage screens and the clearing dialog make:
// a plain copy under the caller's wait text, a compressed one behind the
// wait dialog, both on a thread of their own while the event loop turns,
// and after a compressed one the offer to keep it in the cloud.
class UBackupDatabase
{
public:
    UBackupDatabase() = delete;

    // False when the database file is missing or the extension is neither
    // ".mdbbak" nor ".mdbbkz", or when a plain backup could not be written;
    // a compressed backup that failed raises its text.
    static bool BackupDatabase(const QString &target, bool offerCloud, QWidget *parent = nullptr);
    // The same for another database file (tests, tools).
    static bool BackupDatabaseFile(const QString &databaseFile, const QString &target, bool offerCloud,
                                   QWidget *parent = nullptr);

    // Offers a finished compressed backup to the cloud. Callers that closed
    // the connections for the backup offer it once they are open again: the
    // offer reads and writes the database and turns the event loop.
    static void OfferToCloud(const QString &target);

    // The cloud module's offer to upload a finished backup; nothing is
    // offered while it is not wired.
    static std::function<void(const QString &target)> OfferCloudUpload;
    // How long a compressed backup runs before its window appears.
    static int WaitWindowDelayMSec;
};

} // namespace quellix
