#include "FailWrite.h"
#include "core/sys/OwnerLockFile.h"
#include "core/tools/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace quellix;

namespace {

const QString kPrefix = QStringLiteral("LocalReduReplay-");
const QString kFailure = QStringLiteral("工作站标记无法建立：%1");

// Marks beside a shop file of their own: this program's own marks are kept
// per folder, so each test starts without one.
class OwnerLockFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override
    {
        for (const int fd : m_held)
            ::close(fd);
    }

    QString folder() const { return m_dir.path(); }
    QString markOf(const QString &name, const QString &prefix = kPrefix) const
    {
        return QDir(folder()).filePath(prefix + name + QStringLiteral(".owner"));
    }
    // Another program's lock on a mark: another open file locks it as a
    // second process would.
    static int tryLock(const QString &path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return -1;
        struct flock l{};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &l) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // A mark whose program still runs.
    void running(const QString &name, const QString &prefix = kPrefix)
    {
        const int fd = tryLock(markOf(name, prefix));
        ASSERT_GE(fd, 0);
        m_held << fd;
    }
    // A mark left by a program that ended: the file without its lock.
    void ended(const QString &name, const QString &prefix = kPrefix)
    {
        QFile f(markOf(name, prefix));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Whether some program holds the mark (a lock on it cannot be taken).
    bool held(const QString &path)
    {
        const int fd = tryLock(path);
        if (fd < 0)
            return true;
        ::close(fd);
        return false;
    }

    QTemporaryDir m_dir;
    QList<int> m_held;
};

} // namespace

TEST_F(OwnerLockFileTest, ALookTellsAliveGoneOrUnknown)
{
    running(QStringLiteral("held"));
    ended(QStringLiteral("ended"));
    ended(QStringLiteral("removed"));
    ASSERT_TRUE(QFile::remove(markOf(QStringLiteral("removed"))));
    const QString own = OwnerLockFile::ownName(folder(), kPrefix, kFailure);
    const struct
    {
        QString name;
        OwnerLockFile::Life life;
    } cases[] = {
        {QStringLiteral("held"), OwnerLockFile::Alive},
        {own, OwnerLockFile::Alive},
        {QStringLiteral("ended"), OwnerLockFile::Gone},
        // A mark removed while its program may still run: not taken for gone.
        {QStringLiteral("removed"), OwnerLockFile::Unknown},
        // Work of an earlier version carries no name.
        {QString(), OwnerLockFile::Unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OwnerLockFile::life(folder(), kPrefix, c.name), c.life) << c.name.toStdString();
    // A look neither removes a gone program's mark nor keeps its lock.
    EXPECT_TRUE(QFile::exists(markOf(QStringLiteral("ended"))));
    EXPECT_FALSE(held(markOf(QStringLiteral("ended"))));
    EXPECT_TRUE(held(markOf(QStringLiteral("held"))));
}

TEST_F(OwnerLockFileTest, ARemovedOwnMarkIsMadeAgainUnderTheSameNameAndHeld)
{
    const QString own = OwnerLockFile::ownName(folder(), kPrefix, kFailure);
    ASSERT_TRUE(held(markOf(own)));
    ASSERT_TRUE(QFile::remove(markOf(own)));
    EXPECT_EQ(OwnerLockFile::ownName(folder(), kPrefix, kFailure), own);
    EXPECT_TRUE(QFile::exists(markOf(own)));
    EXPECT_TRUE(held(markOf(own)));
    // Removed again, and made again once more.
    ASSERT_TRUE(QFile::remove(markOf(own)));
    EXPECT_EQ(OwnerLockFile::ownName(folder(), kPrefix, kFailure), own);
    EXPECT_TRUE(held(markOf(own)));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{kPrefix + own + QStringLiteral(".owner")});
}

TEST_F(OwnerLockFileTest, ASweepRemovesOnlyMarksOfEndedProgramsNoWorkNames)
{
    const QString other = QStringLiteral("SaleSettleJournal-");
    const QString own = OwnerLockFile::ownName(folder(), kPrefix, kFailure);
    running(QStringLiteral("held"));
    ended(QStringLiteral("ended"));
    ended(QStringLiteral("named"));
    ended(QStringLiteral("ended"), other);

    OwnerLockFile::sweep(folder(), kPrefix, [](const QString &name) { return name == QStringLiteral("named"); });

    const struct
    {
        QString path;
        bool stays;
    } cases[] = {
        {markOf(own), true},
        {markOf(QStringLiteral("held")), true},
        {markOf(QStringLiteral("ended")), false},
        // Work still names it: a missing mark would read as "not known".
        {markOf(QStringLiteral("named")), true},
        // Another kind of mark is another sweep's.
        {markOf(QStringLiteral("ended"), other), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QFile::exists(c.path), c.stays) << c.path.toStdString();
    EXPECT_EQ(OwnerLockFile::life(folder(), kPrefix, QStringLiteral("named")), OwnerLockFile::Gone);
    EXPECT_TRUE(held(markOf(own)));
    EXPECT_TRUE(held(markOf(QStringLiteral("held"))));
}

// A workstation puts its name on work and is killed while another one
// sweeps: the sweep asks about the work only while it holds the gone mark,
// so the mark of work named a moment before stays (a missing mark reads as
// "not known", and the work would wait for a long time).
TEST_F(OwnerLockFileTest, AMarkWhoseProgramNamedWorkAndEndedDuringASweepStays)
{
    ended(QStringLiteral("a-ended"));
    int late = tryLock(markOf(QStringLiteral("z-late")));
    ASSERT_GE(late, 0);
    QStringList work;
    OwnerLockFile::sweep(folder(), kPrefix, [&](const QString &name) {
        // The marks are looked at in name order: while the first is looked
        // at, the other program names its work and is killed.
        if (late >= 0) {
            work << QStringLiteral("z-late");
            ::close(late);
            late = -1;
        }
        return work.contains(name);
    });
    EXPECT_EQ(late, -1);
    EXPECT_FALSE(QFile::exists(markOf(QStringLiteral("a-ended"))));
    EXPECT_TRUE(QFile::exists(markOf(QStringLiteral("z-late"))));
    EXPECT_EQ(OwnerLockFile::life(folder(), kPrefix, QStringLiteral("z-late")), OwnerLockFile::Gone);
}

TEST_F(OwnerLockFileTest, EachPrefixHasItsOwnName)
{
    const QString other = QStringLiteral("SaleSettleJournal-");
    const QString replay = OwnerLockFile::ownName(folder(), kPrefix, kFailure);
    const QString settle = OwnerLockFile::ownName(folder(), other, kFailure);
    EXPECT_NE(replay, settle);
    EXPECT_EQ(OwnerLockFile::ownName(folder(), kPrefix, kFailure), replay);
    EXPECT_TRUE(held(markOf(replay)));
    EXPECT_TRUE(held(markOf(settle, other)));
    EXPECT_EQ(OwnerLockFile::life(folder(), other, replay), OwnerLockFile::Unknown);
}

TEST_F(OwnerLockFileTest, AMarkThatCannotBeMadeRaisesTheGivenText)
{
    const QString missing = QDir(folder()).filePath(QStringLiteral("gone-folder"));
    try {
        OwnerLockFile::ownName(missing, kPrefix, kFailure);
        FAIL() << "made a mark in a folder that does not exist";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("工作站标记无法建立："))) << e.message().toStdString();
        EXPECT_GT(e.message().size(), QStringLiteral("工作站标记无法建立：").size());
    }
    EXPECT_FALSE(QDir(missing).exists());
}

// A mark that cannot be made on a disk with no file slot left, or a full
// one, says why in the program's words, never the system's English.
TEST_F(OwnerLockFileTest, AMarkThatCannotBeMadeSaysWhyInTheProgramsWords)
{
    QUELLIX_UNDER_FAILWRITE();
    const struct
    {
        const char *ops;
        const char *says;
    } cases[] = {{"create", "不能再建立新文件"}, {"rename", "磁盘空间不足"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ops);
        QTemporaryDir dir;
        failwrite::Scope full(dir.path() + QStringLiteral("/*"));
        full.ops(QLatin1String(c.ops)).nth(1).arm();
        try {
            OwnerLockFile::ownName(dir.path(), kPrefix, kFailure);
            ADD_FAILURE() << "a mark was made on a disk that takes no file";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("工作站标记无法建立："))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
            // Beside the folder's name, no letter of the system's English.
            QString words = e.message();
            words.remove(QDir::toNativeSeparators(QDir(dir.path()).absolutePath()));
            EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << e.message().toStdString();
        }
        EXPECT_TRUE(full.failed());
    }
}
