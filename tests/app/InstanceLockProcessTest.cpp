#include "FailWrite.h"
#include "ShopProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quellix;
using namespace quellix::test;

namespace {

const QString kLockName = QStringLiteral("Lorvant管理软件.lock");

bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(path, target) && QFileInfo::exists(path)) {
            // A file the running program removed while the folder was read
            // (a file it was replacing) is simply not part of the copy.
            return false;
        }
    }
    return true;
}

QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The start took the home and reached its log-in window: it ended well and
// let the lock go (its file goes with it), where a copy that found the home
// held leaves the holder's file as it was.
bool tookTheHome(const ProgramRun &run, const QString &home)
{
    return run.exitCode == 0 && !QFile::exists(home + QLatin1Char('/') + kLockName);
}

} // namespace

// Only a live copy of the program on this machine holds its home: a second
// start on it says the program runs already and ends, while a copy of the home made as the
// program runs, or a home brought from another machine, starts; a copy
// killed on a full disk leaves a lock that cannot be rewritten, and the next
// start says so in the program's words and ends with an error, never as if
// another copy ran.
TEST(InstanceLockProcess, OnlyALiveCopyHoldsItsHomeAndAFailedLockIsSaid)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    {
        const QString failed = makeDemoHome(home);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
    const QString lockFile = home + QLatin1Char('/') + kLockName;

    // The first copy waits at its log-in with the home held.
    QProcess first;
    first.setProcessEnvironment(homeEnvironment(home));
    first.start(QStringLiteral(QUELLIX_SHOP_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted());
    const QByteArray firstPid = QByteArray::number(first.processId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileContent(lockFile).startsWith(firstPid + '\n'); }, 60000))
        << fileContent(lockFile).toStdString();

    // A second copy on the same home says the program runs already (the
    // start-up build ends where the box would show, naming it) and ends.
    const ProgramRun second = startProgram(home, {}, true);
    EXPECT_EQ(second.exitCode, 3) << second.said.toStdString();
    EXPECT_TRUE(second.said.contains(QStringLiteral("quellix-bench-start: Lorvant管理软件已经在运行中，不能重复打开。")))
        << second.said.toStdString();
    EXPECT_TRUE(fileContent(lockFile).startsWith(firstPid + '\n'));

    // The home copied while the program runs, lock and all, starts.
    const QString copied = dir.filePath(QStringLiteral("copied"));
    ASSERT_TRUE(copyFolder(home, copied));
    ASSERT_TRUE(QFile::exists(copied + QLatin1Char('/') + kLockName));
    const ProgramRun onCopy = startProgram(copied);
    EXPECT_TRUE(tookTheHome(onCopy, copied)) << onCopy.exitCode << " " << onCopy.said.toStdString();

    // A home brought from another machine, its lock naming a process there.
    {
        QFile lock(copied + QLatin1Char('/') + kLockName);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(qint64(::getpid())) + "\nLorvant管理软件\nother-"
                   + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    const ProgramRun moved = startProgram(copied);
    EXPECT_TRUE(tookTheHome(moved, copied)) << moved.exitCode << " " << moved.said.toStdString();

    // The first copy killed; the next start finds its lock file on a disk
    // that takes no write.
    first.kill();
    ASSERT_TRUE(first.waitForFinished());
    ASSERT_TRUE(QFile::exists(lockFile));
    failwrite::Scope full(home + QStringLiteral("/*.lock*"));
    full.nth(1).error(QStringLiteral("ENOSPC"));
    const ProgramRun onFull = startProgram(home, failwrite::ChildEnvironment(full), true);
    EXPECT_EQ(onFull.exitCode, 3) << onFull.said.toStdString();
    EXPECT_TRUE(onFull.said.contains(QStringLiteral("程序无法在文件夹"))) << onFull.said.toStdString();
    EXPECT_TRUE(onFull.said.contains(QStringLiteral("磁盘空间不足"))) << onFull.said.toStdString();
    // The program itself shows its box, says the same on its error output
    // and ends with an error.
    const ProgramRun shipped = startProgram(home, failwrite::ChildEnvironment(full));
    EXPECT_EQ(shipped.exitCode, 1) << shipped.said.toStdString();
    EXPECT_TRUE(shipped.said.contains(QStringLiteral("quellix: 程序无法在文件夹"))) << shipped.said.toStdString();
    EXPECT_TRUE(shipped.said.contains(QStringLiteral("磁盘空间不足"))) << shipped.said.toStdString();

    // With the disk freed the home starts again.
    const ProgramRun freed = startProgram(home);
    EXPECT_TRUE(tookTheHome(freed, home)) << freed.exitCode << " " << freed.said.toStdString();
}
