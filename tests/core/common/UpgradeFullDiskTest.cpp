#include "FailWrite.h"
#include "WriterWalk.h"
#include "ZipFiles.h"

#include "core/common/OnlineUpgrader.h"
#include "core/common/UpgradeJournal.h"
#include "core/tools/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;

namespace upgradefulldisk {

// Bytes that do not compress: the program's new file takes several writes.
QByteArray incompressible(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator{quint32(size)};
    for (char &c : bytes)
        c = char(generator.generate() & 0xff);
    return bytes;
}

void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace upgradefulldisk

using upgradefulldisk::incompressible;
using upgradefulldisk::put;
using quellix::test::writeZip;

// An installation refused by the disk at any of its writes, syncs, closes or
// renames (extracting the new files, keeping the old ones, the journal, the
// list of added files) leaves the program's folder as it was and says why in
// the program's words. A disk that stays full cannot take the journal's
// change back at once: the user is told the next start finishes or takes the
// installation back, and it does, never leaving a mix of old and new files.
TEST(UpgradeFullDisk, AnInstallRefusedAtAnyWriteKeepsTheProgramsFilesAndSaysWhy)
{
    QUELLIX_UNDER_FAILWRITE();
    QTemporaryDir dir;
    const QString install = dir.filePath(QStringLiteral("program"));
    const QString rollback = dir.filePath(QStringLiteral("Rollback"));
    const QString package = dir.filePath(QStringLiteral("pkg.zip"));
    writeZip({{QStringLiteral("quellix"), incompressible(300 * 1024)},
           {QStringLiteral("libquellix.so"), "the new library"},
           {QStringLiteral("new.dat"), "a file the upgrade adds"}},
          package);
    const auto prepare = [&] {
        QDir(install).removeRecursively();
        QDir(rollback).removeRecursively();
        put(install + QStringLiteral("/quellix"), "the old program");
        put(install + QStringLiteral("/libquellix.so"), "the old library");
        put(install + QStringLiteral("/config.ini"), "[Online]\r\nKey=1\r\n");
    };
    const QString pattern = dir.path() + QStringLiteral("/*");
    const QString trace = dir.filePath(QStringLiteral("trace.txt"));

    prepare();
    const auto before = failwrite::FolderBytes(install);
    long positions = 0;
    {
        failwrite::Scope count(pattern);
        count.trace(trace).arm();
        OnlineUpgrader::Install(package, install, rollback);
        positions = count.count();
    }
    const auto after = failwrite::FolderBytes(install);
    ASSERT_NE(after, before);
    const QStringList calls = failwrite::ReadTrace(trace);
    ASSERT_EQ(calls.size(), positions);
    ASSERT_GE(positions, 10);

    struct Failure
    {
        const char *error;
        bool shortWrite;
        bool sticky;
        const char *says;
    };
    const Failure failures[] = {{"ENOSPC", false, true, "磁盘空间不足"},
                                {"ENOSPC", true, true, "磁盘空间不足"},
                                {"ENOSPC", false, false, "磁盘空间不足"},
                                {"EIO", false, false, "磁盘读写错误"}};
    for (const Failure &f : failures) {
        for (long n = 1; n <= positions; ++n) {
            const QStringList call = calls[n - 1].split(QLatin1Char(' '));
            // A folder's sync after a rename: what it concerns is done.
            if (call.size() >= 3 && QFileInfo(call[2]).isDir())
                continue;
            SCOPED_TRACE(QStringLiteral("%1%2%3 at call %4 of %5: %6")
                             .arg(QLatin1String(f.error), f.shortWrite ? QStringLiteral(" (short)") : QString(),
                                  f.sticky ? QStringLiteral(" (stays)") : QString())
                             .arg(n)
                             .arg(positions)
                             .arg(calls[n - 1])
                             .toStdString());
            prepare();
            QString told;
            bool succeeded = false;
            {
                failwrite::Scope scope(pattern);
                scope.nth(n).error(QLatin1String(f.error)).shortWrite(f.shortWrite).sticky(f.sticky).arm();
                try {
                    OnlineUpgrader::Install(package, install, rollback);
                    succeeded = true;
                } catch (const Exception &e) {
                    told = e.message();
                }
                ASSERT_TRUE(scope.failed());
            }
            EXPECT_FALSE(succeeded) << "a refused installation reported success";
            EXPECT_TRUE(told.contains(QString::fromUtf8(f.says))) << told.toStdString();
            EXPECT_FALSE(told.contains(QLatin1String("No space")) || told.contains(QLatin1String("error")))
                << told.toStdString();
            if (!QFileInfo::exists(UpgradeJournal::FileFor(install))) {
                EXPECT_TRUE(told.contains(QStringLiteral("程序的文件保持不变"))) << told.toStdString();
                EXPECT_EQ(failwrite::FolderBytes(install), before);
                continue;
            }
            // Only a disk that stays full keeps the journal from being changed.
            EXPECT_TRUE(f.sticky);
            EXPECT_TRUE(told.contains(QStringLiteral("下次启动"))) << told.toStdString();
            // The next start, on a disk with room again.
            OnlineUpgrader::RecoverInterruptedInstall(install);
            const auto recovered = failwrite::FolderBytes(install);
            EXPECT_TRUE(recovered == before || recovered == after) << "a mix of old and new files";
        }
    }
}
