#include "TDBHelper.h"

#include "DbConnection.h"
#include "core/tools/Exceptions.h"
#include "IniFile.h"
#include "core/tools/ProgramHome.h"
#include "Secrets.h"

#include "DbErrorText.h"
#include "StartChecks.h"
#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>

namespace quellix {

QString TDBHelper::GetExePath()
{
    QString home = QDir::fromNativeSeparators(ProgramHome::path());
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return home;
}

QString TDBHelper::GetConfigFileName()
{
    return GetExePath() + QStringLiteral("config.ini");
}

void TDBHelper::WriteIniString(const QString &fileName, const QString &section, const QString &key,
                               const QString &value)
{
    IniFile(fileName).write(section, key, value);
}

QString TDBHelper::GetDBFileName()
{
    return QStringLiteral("QuellixDB.db");
}

QString TDBHelper::GetDataPath()
{
    return GetExePath() + QStringLiteral("Data/");
}

QString TDBHelper::GetBackupPath()
{
    return GetExePath() + QStringLiteral("DataBack/");
}

QString TDBHelper::GetDBPassword()
{
    return Secrets().value(QLatin1String(Secrets::DatabasePassword));
}

bool TDBHelper::TestConnection(QString *reason)
{
    try {
        DbSettings settings;
        settings.databaseFile = GetDataPath() + GetDBFileName();
        settings.busyTimeoutMs = 3000;
        DbConnection probe(settings, {});
        const bool ok = probe.tryOpen(reason);
        probe.close();
        return ok;
    } catch (const Exception &e) {
        if (reason)
            *reason = e.message();
        return false;
    }
}

namespace {

// Both start-up failures end the program before anybody can repair the
// database from inside it, so the text says how to do it by hand.
// The write-ahead log and shared memory a crash leaves beside the database
// belong to the damaged file: beside a restored one SQLite would read the
// crashed state into it, so they go first.
QString restoreHint()
{
    return QStringLiteral("可以用备份恢复：关闭程序，删除 %3 中的 %2-wal 和 %2-shm 文件（如果有），"
                          "再把备份文件夹 %1 中的 .mdbbkz 压缩包里的 %2 解压"
                          "（或把 .mdbbak 副本改名为 %2）放到 %3，然后重新启动程序。")
        .arg(QDir::toNativeSeparators(TDBHelper::GetBackupPath()), TDBHelper::GetDBFileName(),
             QDir::toNativeSeparators(TDBHelper::GetDataPath()));
}

} // namespace

DbSettings TDBHelper::MainConnectionSettings()
{
    DbSettings settings;
    settings.databaseFile = GetDataPath() + GetDBFileName();
    return settings;
}

bool TDBHelper::OpenMainConnection(QString *reason)
{
    const DbSettings settings = MainConnectionSettings();
    // Proving the database waits 3 s for a writer, as the throw-away test
    // connection did; then the connection waits as the system module's does.
    DbSettings proving = settings;
    proving.busyTimeoutMs = 3000;
    try {
        // A home the program never ran in (no data folder, no secrets.ini)
        // is a new shop's: its database is made at this first start, and
        // the upgrade script makes its tables. A database gone from a home
        // that had one is never made anew, which would hide the loss.
        const QFileInfo file(settings.databaseFile);
        if (!file.exists() && !QFileInfo::exists(file.absolutePath())
            && !QFileInfo::exists(ProgramHome::file(QStringLiteral("secrets.ini"))))
            DbConnection::createDatabaseFile(settings.databaseFile);
        DbConnection::forCurrentThread(proving).setBusyTimeout(settings.busyTimeoutMs);
        return true;
    } catch (const Exception &e) {
        DbConnection::dropForCurrentThread(settings.databaseFile);
        if (reason)
            *reason = e.message();
        return false;
    }
}

void TDBHelper::CloseMainConnection()
{
    DbConnection::dropForCurrentThread(MainConnectionSettings().databaseFile);
}

QString TDBHelper::ConnectionFailureText(const QString &reason)
{
    const QString file = QDir::toNativeSeparators(GetDataPath() + GetDBFileName());
    const QString folder = QDir::toNativeSeparators(GetDataPath());
    QString text = QStringLiteral("数据库连接失败") + QLatin1Char('\n') + QStringLiteral("数据库文件：") + file;
    // A backup is offered only for a database that is gone or damaged:
    // restoring one over an intact database loses every bill since.
    if (StartChecks::DatabaseDamaged(GetDataPath() + GetDBFileName())) {
        if (!reason.trimmed().isEmpty())
            text += QLatin1Char('\n') + QStringLiteral("原因：") + DbErrorText::Explain(reason.trimmed());
        return text + QLatin1Char('\n') + restoreHint();
    }
    switch (ReplacingFile::ProbeFolder(GetDataPath())) {
    case ReplacingFile::FolderState::NoSpace:
        return text + QLatin1Char('\n')
               + QStringLiteral("原因：磁盘空间不足，数据文件夹 %1 所在的磁盘已满。数据库没有损坏，请清理磁盘后重新启动程序。")
                     .arg(folder);
    case ReplacingFile::FolderState::NoFileSlot:
        return text + QLatin1Char('\n')
               + QStringLiteral("原因：数据文件夹 %1 所在的磁盘已经不能再建立新文件（文件数量已达上限，磁盘空间还有剩余）。"
                                "数据库没有损坏，请删除不用的文件后重新启动程序。")
                     .arg(folder);
    case ReplacingFile::FolderState::NoRight:
        return text + QLatin1Char('\n')
               + QStringLiteral("原因：没有写入数据文件夹 %1 的权限（文件夹只读）。数据库没有损坏，请让管理员开放写入权限后重新启动程序。")
                     .arg(folder);
    case ReplacingFile::FolderState::ReadOnly:
        return text + QLatin1Char('\n')
               + QStringLiteral("原因：数据文件夹 %1 所在的磁盘是只读的。数据库没有损坏，请把它放到可以写入的磁盘上后重新启动程序。")
                     .arg(folder);
    case ReplacingFile::FolderState::Broken:
        return text + QLatin1Char('\n')
               + QStringLiteral("原因：数据文件夹 %1 所在的磁盘读写出错。数据库没有损坏，请检查磁盘后重新启动程序。").arg(folder);
    case ReplacingFile::FolderState::Writable:
        break;
    }
    if (!reason.trimmed().isEmpty())
        text += QLatin1Char('\n') + QStringLiteral("原因：") + DbErrorText::Explain(reason.trimmed());
    return text + QLatin1Char('\n') + QStringLiteral("数据库没有损坏，请关闭占用它的程序后重新启动。");
}

QString TDBHelper::NoShopNumberText()
{
    return QStringLiteral("数据库中没有门店编号（UseCompany 表的 intShopID），无法登录，程序将关闭。") + QLatin1Char('\n')
           + QStringLiteral("数据库文件：") + QDir::toNativeSeparators(GetDataPath() + GetDBFileName()) + QLatin1Char('\n')
           + restoreHint();
}

} // namespace quellix
