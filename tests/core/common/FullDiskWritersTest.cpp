#include "CommonFixture.h"
#include "FailWrite.h"

#include "core/common/AutoBackupLog.h"
#include "core/common/DatabaseBackup.h"
#include "core/common/GridExport.h"
#include "core/common/UpgradeJournal.h"
#include "core/data/MemTable.h"
#include "core/sys/IniFile.h"
#include "core/sys/Secrets.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/ReplacingFile.h"
#include "core/tools/TLog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;
using quellix::test::TempDatabase;

namespace fulldisk {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every file of the folder, hidden ones too, with their bytes; not the
// program's Log.txt, which gains the failure's line.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name != QLatin1String("Log.txt"))
            files.insert(name, fileBytes(dir.filePath(name)));
    return files;
}

void fillExportTable(MemTable &table)
{
    MemField code;
    code.name = QStringLiteral("vhrCode");
    code.displayLabel = QStringLiteral("编号");
    MemField money;
    money.name = QStringLiteral("curMoney");
    money.type = FieldType::Float;
    money.displayLabel = QStringLiteral("金额");
    table.setFields({code, money});
    table.open();
    for (int i = 0; i < 400; ++i)
        table.appendRecord({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), i * 1.5});
}

// One writer of the program: `prepare` puts the old state in place, `run`
// replaces it (false or an exception: it failed), and the folder `watched`
// must be as `prepare` left it when `run` failed.
struct Writer
{
    QString name;
    std::function<void()> prepare;
    std::function<bool()> run;
    QString watched;
    bool tellsUser = true;   // the log tells standard error, not the user
    QString ops = QStringLiteral("write,fsync,close,rename");
};

} // namespace fulldisk

using namespace fulldisk;

// Walks every writer of files the program replaces, and every write, sync,
// close and rename each makes: a full disk or a disk error at any of them
// leaves the old files as they were, the writer reports no success, and
// what it raises says why in the user's words.
TEST(FullDiskWriters, EveryWriterAtEveryPositionKeepsTheOldFileAndSaysWhy)
{
    QUELLIX_UNDER_FAILWRITE();
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    ProgramHome::setOverride(home);
    TempDatabase database;
    database.db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, dtmFillDate) values ('B1', '2026-12-17')"));
    const QString backups = home + QStringLiteral("/DataBack");
    MemTable table;
    fillExportTable(table);
    const QDateTime first(QDate(2026, 12, 16), QTime(9, 0));
    const QDateTime second(QDate(2026, 12, 17), QTime(9, 0));

    QList<Writer> writers;
    writers.append({QStringLiteral("config.ini"),
                    [&] { putFile(home + QStringLiteral("/config.ini"), "[Online]\r\nShopSvrWSUrl=http://a/\r\nKey=1\r\n"); },
                    [&] {
                        IniFile(home + QStringLiteral("/config.ini")).write(QStringLiteral("Online"), QStringLiteral("Key"), QStringLiteral("2"));
                        return true;
                    },
                    home});
    writers.append({QStringLiteral("secrets.ini"),
                    [&] { putFile(home + QStringLiteral("/secrets.ini"), "[Secrets]\r\nWebUserName=shop\r\nWebPassword=pw\r\n"); },
                    [&] {
                        Secrets(home + QStringLiteral("/secrets.ini")).setValue(QStringLiteral("MirrorPasswordSalt"), QStringLiteral("00ff"));
                        return true;
                    },
                    home});
    writers.append({QStringLiteral("automatic backup and its log"),
                    [&] {
                        QDir(backups).removeRecursively();
                        QFile::remove(AutoBackupLog::LogFileName());
                        ASSERT_TRUE(AutoBackupLog::LogAutoBackup(backups, 1, first, [&](const QString &target) {
                            return DatabaseBackup::Backup(database.file, target);
                        }));
                    },
                    [&] {
                        return AutoBackupLog::LogAutoBackup(backups, 1, second, [&](const QString &target) {
                            return DatabaseBackup::Backup(database.file, target);
                        });
                    },
                    backups});
    writers.append({QStringLiteral("automatic backup log"), {}, {}, home});
    for (const GridExport::Format format :
         {GridExport::Format::Text, GridExport::Format::Csv, GridExport::Format::Html, GridExport::Format::Xlsx}) {
        const QString file = home + QStringLiteral("/export.") + GridExport::Extension(format);
        writers.append({QStringLiteral("export ") + GridExport::Extension(format),
                        [file] { putFile(file, "the earlier export"); },
                        [&table, file, format] {
                            GridExport::Export(table, file, format);
                            return true;
                        },
                        home});
    }
    const QString install = home + QStringLiteral("/program");
    writers.append({QStringLiteral("upgrade journal"),
                    [&] {
                        QDir(install).removeRecursively();
                        QDir().mkpath(install);
                        UpgradeJournal(install, install + QStringLiteral("/Rollback"), QStringLiteral("t1"),
                                       {{QStringLiteral("quellix"), true}})
                            .Save(UpgradeJournal::State::Prepared);
                    },
                    [&] {
                        UpgradeJournal(install, install + QStringLiteral("/Rollback"), QStringLiteral("t1"),
                                       {{QStringLiteral("quellix"), true}, {QStringLiteral("new.dat"), false}})
                            .Save(UpgradeJournal::State::Staged);
                        return true;
                    },
                    install});
    writers.append({QStringLiteral("log"),
                    [&] {
                        TLog::CloseAll();
                        putFile(home + QStringLiteral("/Trace.txt"), "2026-12-17 09:00:00 an earlier line\r\n");
                    },
                    [&] {
                        TLog::WriteLogEveryTime(home + QStringLiteral("/Trace.txt"), QStringLiteral("a new line of the log"));
                        TLog::CloseAll();
                        // The log never raises: what it kept is checked.
                        return fileBytes(home + QStringLiteral("/Trace.txt")).contains("a new line");
                    },
                    home, false, QStringLiteral("write,fsync")});
    // The backup log on its own: the backup made, its log not written.
    writers[3].prepare = writers[2].prepare;
    writers[3].run = writers[2].run;

    struct Failure
    {
        const char *error;
        bool shortWrite;
        const char *says;
    };
    const Failure failures[] = {{"ENOSPC", false, "空间不足"}, {"ENOSPC", true, "空间不足"}, {"EIO", false, "错误"}};
    for (qsizetype w = 0; w < writers.size(); ++w) {
        const Writer &writer = writers[w];
        // The backup log alone: only its own file fails.
        const QString pattern = w == 3 ? QStringLiteral("*AutoDBBackUpLog.xml*") : dir.path() + QStringLiteral("/*");
        writer.prepare();
        long positions = 0;
        const QString trace = dir.filePath(QStringLiteral("trace-%1.txt").arg(w));
        {
            failwrite::Scope count(pattern);
            count.ops(writer.ops).trace(trace).arm();
            ASSERT_TRUE(writer.run()) << writer.name.toStdString();
            positions = count.count();
        }
        ASSERT_GE(positions, 1) << writer.name.toStdString() << ": the layer saw none of its writes";
        // A sync or close of the folder comes after the rename that put the
        // new file in place: nothing is left to keep then.
        const QStringList calls = failwrite::ReadTrace(trace);
        ASSERT_EQ(calls.size(), positions);
        for (const Failure &f : failures) {
            for (long n = 1; n <= positions; ++n) {
                const QStringList call = calls[n - 1].split(QLatin1Char(' '));
                if (call.size() >= 3 && QFileInfo(call[2]).isDir())
                    continue;
                SCOPED_TRACE(QStringLiteral("%1: %2%3 at call %4 of %5")
                                 .arg(writer.name, QLatin1String(f.error), f.shortWrite ? QStringLiteral(" (short)") : QString())
                                 .arg(n)
                                 .arg(positions)
                                 .toStdString());
                writer.prepare();
                const auto before = snapshot(writer.watched);
                const auto logBefore = fileBytes(AutoBackupLog::LogFileName());
                bool succeeded = false;
                QString told;
                {
                    failwrite::Scope scope(pattern);
                    scope.ops(writer.ops).nth(n).error(QLatin1String(f.error)).shortWrite(f.shortWrite).arm();
                    try {
                        succeeded = writer.run();
                    } catch (const Exception &e) {
                        told = e.message();
                    }
                    ASSERT_TRUE(scope.failed());
                }
                EXPECT_FALSE(succeeded) << "a failed write reported success";
                if (writer.tellsUser && !succeeded && !told.isEmpty())
                    EXPECT_TRUE(told.contains(QString::fromUtf8(f.says))) << told.toStdString();
                if (writer.tellsUser && w != 2)
                    EXPECT_FALSE(told.isEmpty()) << "nobody was told";
                EXPECT_EQ(snapshot(writer.watched), before);
                if (w == 2 || w == 3)
                    EXPECT_EQ(fileBytes(AutoBackupLog::LogFileName()), logBefore);
            }
        }
    }
    TLog::CloseAll();
    ProgramHome::setOverride(QString());
}

// A backup that fails at any write, sync, close or rename of its copy takes
// the copy's journal, write-ahead log and shared memory with it.
TEST(FullDiskWriters, AFailedBackupLeavesNoJournalOfItsCopy)
{
    QUELLIX_UNDER_FAILWRITE();
    TempDatabase database;
    database.db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, dtmFillDate) values ('B1', '2026-12-17')"));
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("DataBack"));
    const QString target = folder + QStringLiteral("/backup.mdbbkz");
    const QString pattern = folder + QStringLiteral("/.*");
    long positions = 0;
    const QString trace = dir.filePath(QStringLiteral("trace.txt"));
    {
        failwrite::Scope count(pattern);
        count.trace(trace);
        count.arm();
        ASSERT_TRUE(DatabaseBackup::Backup(database.file, target));
        positions = count.count();
    }
    ASSERT_GE(positions, 3);
    const QStringList calls = failwrite::ReadTrace(trace);
    QFile::remove(target);
    for (long n = 1; n <= positions; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        // The run's mark, which other backups into the folder look at, is
        // no part of what the backup writes: its closing is not the backup's.
        if (calls.value(n - 1).contains(QLatin1String("/.backup.")))
            continue;
        {
            failwrite::Scope scope(pattern);
            scope.nth(n).arm();
            EXPECT_THROW(DatabaseBackup::Backup(database.file, target), Exception);
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
    }
}

// A spreadsheet export killed while it wrote leaves its workbook beside the
// target: the next export removes it, and keeps the one of an export whose
// process still runs.
TEST(ExportLeftovers, AKilledExportsWorkbookGoesAtTheNextExport)
{
    QTemporaryDir dir;
    MemTable table;
    fillExportTable(table);
    auto startSleeper = [](QProcess &p) {
        p.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
        return p.waitForStarted();
    };
    QProcess killed, running;
    ASSERT_TRUE(startSleeper(killed));
    ASSERT_TRUE(startSleeper(running));
    const qint64 gone = killed.processId();
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished());
    const QString orphan = dir.filePath(QStringLiteral(".old.xlsx.tmp-%1").arg(gone));
    const QString busy = dir.filePath(QStringLiteral(".old.xlsx.tmp-%1").arg(running.processId()));
    putFile(orphan, "half a workbook");
    putFile(busy, "another copy's workbook");
    GridExport::Export(table, dir.filePath(QStringLiteral("old.xlsx")), GridExport::Format::Xlsx);
    EXPECT_FALSE(QFileInfo::exists(orphan));
    EXPECT_TRUE(QFileInfo::exists(busy));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("old.xlsx"))));
    running.kill();
    running.waitForFinished();
}
