#include "FailWrite.h"

#include "app/InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;

// The program's one running copy: another copy's lock ends the start without
// a word, while a home on a disk that takes no file (full, or out of file
// slots, with the database's shared memory already there so that opening it
// wrote nothing) is said in the program's words, not taken for a second copy.
TEST(InstanceLock, AHomeThatTakesNoLockFileIsSaidNotTakenForASecondCopy)
{
    QUELLIX_UNDER_FAILWRITE();
    const struct
    {
        const char *ops;
        const char *error;
        const char *says;
    } cases[] = {{"write", "ENOSPC", "磁盘空间不足"},
                 {"create", "ENOSPC", "不能再建立新文件"},
                 {"write", "EIO", "读写错误"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ops) + " " + c.error);
        QTemporaryDir home;
        failwrite::Scope full(home.path() + QStringLiteral("/*"));
        full.ops(QLatin1String(c.ops)).error(QLatin1String(c.error)).nth(1).arm();
        InstanceLock lock(home.filePath(QStringLiteral("Lorvant管理软件.lock")));
        EXPECT_EQ(lock.take(), InstanceLock::Outcome::CannotWrite);
        EXPECT_TRUE(full.failed());
        const QString text = lock.failureText();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        QString words = text;
        words.remove(QDir::toNativeSeparators(home.path()));
        EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << text.toStdString();
    }
}

// A second copy finds the home held, no failure of the disk: it is told the
// program runs already, in the program's words.
TEST(InstanceLock, ASecondCopyFindsTheHomeHeldAndTheFirstKeepsItsLock)
{
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("Lorvant管理软件.lock"));
    InstanceLock first(file);
    ASSERT_EQ(first.take(), InstanceLock::Outcome::Taken);
    InstanceLock second(file);
    EXPECT_EQ(second.take(), InstanceLock::Outcome::HeldByAnother);
    EXPECT_TRUE(second.failureText().isEmpty());
    EXPECT_EQ(InstanceLock::heldText(QStringLiteral("Lorvant管理软件")), QStringLiteral("Lorvant管理软件已经在运行中，不能重复打开。"));
}
