/*
 * Makes a backup of a database file and reports the result in two ways: a false return or a raised
 * text. The kind of target, told by DatabaseBackup::KindOf, picks the path, and both paths run the
 * copy inside a TBackupWaitDlg. A finished zipped backup can then be passed to the
 * OfferCloudUpload hook.
 */
#include "UBackupDatabase.h"

#include "core/common/DatabaseBackup.h"
#include "core/tools/Exceptions.h"
#include "TBackupWaitDlg.h"

#include <QFileInfo>

namespace quellix {

std::function<void(const QString &)> UBackupDatabase::OfferCloudUpload;
int UBackupDatabase::WaitWindowDelayMSec = 2000;

bool UBackupDatabase::BackupDatabase(const QString &target, bool offerCloud, QWidget *parent)
{
    return BackupDatabaseFile(DatabaseBackup::DefaultDatabaseFile(), target, offerCloud, parent);
}

bool UBackupDatabase::BackupDatabaseFile(const QString &databaseFile, const QString &target, bool offerCloud,
                                         QWidget *parent)
{
    // Checked before the target is looked at, so a missing source leaves an existing backup
    // untouched.
    if (!QFileInfo(databaseFile).isFile())
        return false;
    switch (DatabaseBackup::KindOf(target)) {
    case DatabaseBackup::Kind::Plain: {
        // A copy of a large shop takes seconds: it runs on a thread of its
        // own while the event loop turns under the caller's wait text.
        bool done = false;
        TBackupWaitDlg wait(parent);
        const QString error = wait.Run(
            QStringLiteral("正在备份数据，请稍等... ..."),
            [&](const std::function<void(int)> &) { done = DatabaseBackup::Backup(databaseFile, target); }, -1);
        if (!error.isEmpty())
            throw Exception(error);
        // A copy that merely answers false is passed on here, while the zipped branch turns the
        // same answer into an exception.
        return done;
    }
    case DatabaseBackup::Kind::Zipped: {
        TBackupWaitDlg wait(parent);
        const QString error = wait.Run(
            QStringLiteral("正在生成和压缩备份文件,请等待。。。"),
            [&](const std::function<void(int)> &progress) {
                if (!DatabaseBackup::Backup(databaseFile, target, progress))
                    throw Exception(QStringLiteral("数据备份失败"));
            },
            WaitWindowDelayMSec);
        if (!error.isEmpty())
            throw Exception(error);
        // Reached after success alone, since a failed run has thrown above.
        if (offerCloud)
            OfferToCloud(target);
        return true;
    }
    case DatabaseBackup::Kind::Unknown:
        break;
    }
    return false;
}

void UBackupDatabase::OfferToCloud(const QString &target)
{
    // The kind is tested again because callers may come here directly.
    if (OfferCloudUpload && DatabaseBackup::KindOf(target) == DatabaseBackup::Kind::Zipped)
        OfferCloudUpload(target);
}

} // namespace quellix
