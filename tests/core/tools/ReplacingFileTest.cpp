#include "FailWrite.h"

#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// The layer itself: it counts only the files of its pattern, fails the
// chosen call with the chosen error and stays failing, as a full disk does.
TEST(FailWriteLayer, FailsTheChosenCallOfTheChosenFilesOnly)
{
    QUELLIX_UNDER_FAILWRITE();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    failwrite::Scope scope(QStringLiteral("*/target.txt"));
    scope.ops(QStringLiteral("write")).nth(2).error(QStringLiteral("EIO")).arm();
    QFile a(target);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QFile b(other);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_EQ(a.write("one"), 3);
    EXPECT_EQ(b.write("free"), 4);
    EXPECT_EQ(a.write("two"), -1);
    EXPECT_EQ(a.write("three"), -1);
    EXPECT_EQ(b.write("still"), 5);
    EXPECT_EQ(scope.count(), 3);
    EXPECT_TRUE(scope.failed());
}

// Every write, sync, close and rename of a replacement fails in turn, with
// a full disk and with a disk error, in whole and in short writes: the old
// content stays, no temporary file is left, and the caller is told why in
// the user's words.
TEST(ReplacingFile, EveryFailingStepKeepsTheOldFileAndTellsWhy)
{
    QUELLIX_UNDER_FAILWRITE();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("config.ini"));
    const QByteArray old("[System]\r\nServer=old\r\n");
    QByteArray fresh;
    for (int i = 0; i < 2000; ++i)
        fresh += "Key" + QByteArray::number(i) + "=value\r\n";
    auto replaceInChunks = [&] {
        ReplacingFile file(target);
        file.open();
        for (qsizetype at = 0; at < fresh.size(); at += 4096)
            file.write(fresh.mid(at, 4096));
        file.commit();
    };

    // A counting run names the positions.
    long positions = 0;
    {
        writeRaw(target, old);
        failwrite::Scope count(QStringLiteral("*config.ini*"));
        count.arm();
        replaceInChunks();
        positions = count.count();
    }
    ASSERT_GE(positions, 5) << "writes, sync, close and rename of the replacement";
    ASSERT_EQ(readAll(target), fresh);

    struct Case
    {
        const char *error;
        bool shortWrite;
        const char *says;
    };
    const Case cases[] = {{"ENOSPC", false, "磁盘空间不足"}, {"ENOSPC", true, "磁盘空间不足"},
                          {"EIO", false, "磁盘读写错误"},     {"EROFS", false, "磁盘是只读的"},
                          {"EACCES", false, "没有写入文件夹"}};
    for (const Case &c : cases) {
        for (long n = 1; n <= positions; ++n) {
            SCOPED_TRACE(QStringLiteral("%1 short=%2 at call %3").arg(QLatin1String(c.error)).arg(c.shortWrite).arg(n).toStdString());
            writeRaw(target, old);
            failwrite::Scope scope(QStringLiteral("*config.ini*"));
            scope.nth(n).error(QLatin1String(c.error)).shortWrite(c.shortWrite).arm();
            bool raised = false;
            try {
                replaceInChunks();
            } catch (const EFileWrite &e) {
                raised = true;
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("原来的文件保持不变")));
                EXPECT_FALSE(e.detail().isEmpty());
            }
            EXPECT_TRUE(raised) << "a failed replacement reported success";
            EXPECT_EQ(readAll(target), old);
            EXPECT_EQ(leftovers(dir.path()), QStringList{QStringLiteral("config.ini")});
        }
    }
}

// A disk with space left but no file slot cannot make the new file: the old
// one stays, and the user reads that no file can be made, not that the disk
// is full; a folder's probe says the same.
TEST(ReplacingFile, ADiskWithNoFileSlotLeftIsNotCalledFull)
{
    QUELLIX_UNDER_FAILWRITE();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("config.ini"));
    writeRaw(target, "[System]\r\nServer=old\r\n");
    failwrite::Scope scope(dir.path() + QStringLiteral("/*"));
    scope.ops(QStringLiteral("create")).nth(1).arm();
    try {
        ReplacingFile::Replace(target, "[System]\r\nServer=new\r\n");
        ADD_FAILURE() << "a file was made on a disk with no file slot left";
    } catch (const EFileWrite &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("不能再建立新文件"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("空间不足"))) << e.message().toStdString();
        EXPECT_TRUE(e.noSpace());
    }
    EXPECT_EQ(readAll(target), QByteArray("[System]\r\nServer=old\r\n"));
    EXPECT_EQ(ReplacingFile::ProbeFolder(dir.path()), ReplacingFile::FolderState::NoFileSlot);
    EXPECT_EQ(leftovers(dir.path()), QStringList{QStringLiteral("config.ini")});
}

TEST(ReplacingFile, KeepsTheModeOfTheReplacedFileAndMakesPrivateFilesPrivate)
{
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared.ini"));
    writeRaw(shared, "a");
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
    ReplacingFile::Replace(shared, "b");
    EXPECT_EQ(readAll(shared), QByteArray("b"));
    EXPECT_TRUE(QFile::permissions(shared) & QFileDevice::ReadOther);
    const QString secret = dir.filePath(QStringLiteral("secrets.ini"));
    ReplacingFile::Replace(secret, "s", true);
    EXPECT_FALSE(QFile::permissions(secret) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}
