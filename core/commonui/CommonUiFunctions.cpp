/*
 * Offers database upkeep (backup, compaction, clearing) and the upgrade check as registry
 * functions, and carries out the backup and compaction dialogues. Register stores openers that
 * call back into this object, so it must outlive their use. BackupDatabase asks for a file, copies
 * the database and then remembers the folder. CompactDatabase checks the file, asks, compacts and
 * checks again, with the long work off the calling thread. A failed backup raises, while a failed
 * compaction is reported in a message.
 */
#include "CommonUiFunctions.h"

#include "TBackupWaitDlg.h"
#include "UBackupDatabase.h"
#include "TfrmClearData.h"
#include "core/common/TDataClearing.h"
#include "core/common/CommonWiring.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/common/Tdm_Common.h"
#include "core/gui/FunctionRegistry.h"
#include "core/gui/MessageService.h"
#include "core/gui/TDMSysGui.h"
#include "core/sys/TAccessDB.h"
#include "core/sys/TDBHelper.h"
#include "core/sys/TDMSys.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace quellix {

CommonUiFunctions::CommonUiFunctions(TDMSys &sys, Tdm_Common &common, TDMSysUpgrade *upgrade)
    : m_sys(sys), m_common(common), m_upgrade(upgrade)
{
    // The default chooser, held in a replaceable member. Cancelling gives nullopt, but an accepted
    // dialog without a file gives an empty string; BackupDatabase ends quietly on the first and
    // raises on the second.
    ChooseBackupFile = [](QWidget *parent, const QString &title, const QString &folder, const QString &proposedName,
                          const QString &filter, const QString &suffix) -> std::optional<QString> {
        QFileDialog dialog(parent, title, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(proposedName);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    };
}

// Text that is not a number converts to 0 and so means a plain, uncompressed backup.
bool CommonUiFunctions::zippedBackups() const
{
    return m_common.GetRunParam(QStringLiteral("BackupPackageZip"), QStringLiteral("1")).trimmed().toInt() != 0;
}

void CommonUiFunctions::Register(FunctionRegistry &registry)
{
    FunctionEntry backup{706, QStringLiteral("数据备份"), 700, 40, true};
    backup.kind = FunctionKind::Command;
    // The success message is set when a backup was really made; a cancelled choice still counts as
    // handled and shows nothing.
    backup.opener = [this](FunctionCall &call) {
        if (BackupDatabase(call.parent))
            call.message = QStringLiteral("数据备份成功!");
        return true;
    };
    FunctionEntry compact{712, QStringLiteral("数据压缩"), 700, 120};
    compact.kind = FunctionKind::Command;
    compact.opener = [this](FunctionCall &call) {
        CompactDatabase(call.parent);
        return true;
    };
    FunctionEntry clear{713, QStringLiteral("数据截断"), 700, 130};
    clear.opener = [this](FunctionCall &call) {
        // services keeps a pointer to this local object, so neither may be used after the opener
        // returns.
        TDataClearing clearing(m_sys.ADOConnSQL(), m_sys.DBLock(), SaleClearing, StockClearing);
        TfrmClearData::Services services;
        services.clearing = &clearing;
        services.now = m_sys.GetNow();
        services.databaseFile = m_sys.ADOConnSQL().settings().databaseFile;
        services.backupFolder = TDBHelper::GetBackupPath();
        services.zipped = zippedBackups();
        services.log = [this](const QString &text, int level) { m_sys.WriteLog(text, level); };
        // Right 2 may look at the dialog but not clear anything.
        services.readOnly = call.readOnly;
        TfrmClearData::ShowClearData(services, call.parent);
        return true;
    };
    FunctionEntry upgrade{725, QStringLiteral("自助升级软件..."), 700, 30};
    upgrade.kind = FunctionKind::Command;
    upgrade.opener = [this](FunctionCall &) {
        m_upgrade->UpgraderCheckNow();
        return true;
    };
    registry.DeclareAll({
        upgrade,
        backup,
        {724, QStringLiteral("从‘云端’下载备份数据..."), 700, 50},
        compact,
        clear,
    });
}

// Returns false when no file was chosen, with nothing written; a failed backup raises instead, so
// true means the copy was made.
bool CommonUiFunctions::BackupDatabase(QWidget *parent)
{
    const QString config = m_sys.GetConfigFileName();
    QString folder = TDMSys::ReadIniValue(config, QStringLiteral("DBBackUp"), QStringLiteral("BackUpPath"), QString());
    // The first backup starts in the home's backup folder, not wherever the
    // program happened to be started from.
    if (folder.trimmed().isEmpty()) {
        folder = TDBHelper::GetBackupPath();
        QDir().mkpath(folder);
    }
    const bool zipped = zippedBackups();
    const QString suffix = zipped ? QStringLiteral("mdbbkz") : QStringLiteral("mdbbak");
    // For shop 3 at 14:07 with compression on, the proposed name ends in " 1407_3.mdbbkz".
    const QString proposed = m_sys.GetNow().toString(QStringLiteral("yyyyMMdd HHmm")) + QLatin1Char('_')
                             + QString::number(m_sys.ShopID()) + QLatin1Char('.') + suffix;
    const std::optional<QString> chosen =
        ChooseBackupFile ? ChooseBackupFile(parent, QStringLiteral("数据备份位置"), folder, proposed,
                                            QStringLiteral("数据备份文件 (*.%1)").arg(suffix), suffix)
                         : std::nullopt;
    if (!chosen)
        return false;
    if (chosen->trimmed().isEmpty())
        throw Exception(QStringLiteral("数据备份文件不能为空"));

    {
        // The database stays open: the copy is taken through SQLite's online
        // backup on a connection of its own, so the timers, the server calls
        // and the background work that run while the wait turns the event
        // loop never meet a shut database.
        struct CloseWait
        {
            bool plain;
            // Runs on the exception path too, so a failed plain backup does not leave the wait
            // window standing. With compression, plain is false and there is no such window to
            // close.
            ~CloseWait()
            {
                if (plain)
                    TDMSysGui::CloseWaitForm();
            }
        } closeWait{!zipped};
        // A compressed backup shows its own wait dialog with progress.
        if (!zipped)
            TDMSysGui::ShowWaitFormText(QStringLiteral("正在备份数据，请稍等... ..."));
        // Lets the wait window paint before the backup starts.
        QCoreApplication::processEvents();
        if (!UBackupDatabase::BackupDatabase(*chosen, false, parent))
            throw Exception(QStringLiteral("数据备份失败"));
    }
    // The offer reads and writes the database.
    UBackupDatabase::OfferToCloud(*chosen);
    // Reached after a successful backup, so a cancelled or failed one leaves the remembered folder
    // as it was. This is the value read at the top for the next proposal.
    TDMSys::WriteIniValue(config, QStringLiteral("DBBackUp"), QStringLiteral("BackUpPath"),
                          QFileInfo(*chosen).absolutePath());
    return true;
}

void CommonUiFunctions::CompactDatabase(QWidget *parent)
{
    Tdm_Common *common = &m_common;
    const QString damaged = QStringLiteral("当前数据库可能已经出现损坏，请联系客服人员进行处理");
    // A copy taken on the calling thread, so the check on the other thread works from these values
    // and not from the open connection.
    const DbSettings settings = m_sys.ADOConnSQL().settings();
    // The checks and the compaction run on a thread of their own, a wait
    // window saying what runs and painting meanwhile: on a large shop each
    // takes long enough to be taken for a hung program.
    const auto offThread = [this, parent](const QString &text, const std::function<void()> &work) {
        TBackupWaitDlg wait(parent);
        wait.ShowBusy();
        if (WaitShown)
            WaitShown(text);
        // Run reports an error in the work as text, which is raised again here on the calling
        // thread. The work refers to local variables of this function, so Run must not come back
        // before the work has ended. The progress callback is ignored because neither job reports
        // a percentage.
        const QString failure = wait.Run(text, [&work](const std::function<void(int)> &) { work(); }, 0);
        if (!failure.isEmpty())
            throw Exception(failure);
    };
    // sound starts as false, so the file passes just when the check says so. A reason given by the
    // check goes to the log, while the user sees the general damage message.
    const auto checked = [&] {
        bool sound = false;
        QString failure;
        offThread(QStringLiteral("正在检查数据库，请稍等... ..."),
                  [&] { sound = Tdm_Common::CheckDataBaseFile(settings, &failure); });
        if (!failure.isEmpty())
            m_sys.WriteLog(QStringLiteral("PRAGMA quick_check: ") + failure, 2);
        return sound;
    };
    // A file that fails the check is not compacted, and the question is not even asked.
    if (!checked()) {
        MessageService::information(damaged, QStringLiteral("提示"), parent);
        return;
    }
    if (MessageService::question(QStringLiteral("确定要压缩数据吗?"), QStringLiteral("提示"),
                                 MessageService::Buttons::OkCancel, parent)
        != MessageService::Answer::Ok)
        return;
    const QString file = settings.databaseFile;
    // Must be measured before the compaction, which changes the file, to give the first figure of
    // the closing message.
    const qint64 before = TAccessDB::SizeOnDisk(file);
    bool done = false;
    QString why;
    // An exception is logged and leaves done false, so it ends in the failure message below
    // instead of leaving this method. The checks before and after stand outside the try, and their
    // exceptions do reach the caller.
    try {
        // The runner is handed over as a callback, so the compaction itself passes in the work
        // that is to run behind the wait window.
        done = CommonWiring::CompactDatabase(m_sys, *common, &why, [&offThread](const std::function<void()> &work) {
            offThread(QStringLiteral("正在压缩数据，请稍等... ..."), work);
        });
    } catch (const Exception &e) {
        m_sys.WriteLog(QStringLiteral("数据压缩失败: ") + e.message(), 2);
    } catch (const std::exception &e) {
        m_sys.WriteLog(QStringLiteral("数据压缩失败: ") + QString::fromUtf8(e.what()), 2);
    }
    if (done) {
        const qint64 after = TAccessDB::SizeOnDisk(file);
        // Sizes are shown in units of 1048576 bytes beside the exact count: 52428800 bytes is 50
        // MB.
        const double mb = 1024.0 * 1024.0;
        MessageService::information(
            Format(QStringLiteral("数据压缩完成!\r\n压缩前大小: %0:n MB (%1:.0n 字节)\r\n压缩后大小: %2:n MB (%3:.0n 字节)"),
                   {double(before) / mb, double(before), double(after) / mb, double(after)}),
            QStringLiteral("提示"), parent);
    } else {
        // Why, when it is known (a full disk, a file in use), follows.
        MessageService::information(why.isEmpty() ? QStringLiteral("数据压缩失败!")
                                                  : QStringLiteral("数据压缩失败!\r\n") + why,
                                    QStringLiteral("提示"), parent);
    }
    // Runs after a failed compaction as well, so damage is reported whichever way the attempt
    // ended.
    if (!checked())
        MessageService::information(damaged, QStringLiteral("提示"), parent);
}

} // namespace quellix
