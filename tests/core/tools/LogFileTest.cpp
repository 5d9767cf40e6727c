// The log file stays bounded: it is moved aside past its size, and a line
// repeating one written a short while ago is counted instead of written.
#include "core/tools/GbkCodec.h"
#include "core/tools/TLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quellix;

namespace {

// Gives each test its own directory and puts the limits back afterwards. The limits belong to TLog
// as a whole, so a test that changed them would otherwise change the tests that run after it.
class LogFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, so no log is written without a
        // valid directory.
        ASSERT_TRUE(m_dir.isValid());
        m_saved = TLog::CurrentLimits();
        TLog::CloseAll();
    }
    void TearDown() override
    {
        // Must come before the fixture is destroyed, because m_dir removes its directory then.
        TLog::CloseAll();
        TLog::SetLimits(m_saved);
    }
    QString file(const QString &name = QStringLiteral("Log.txt")) const { return m_dir.filePath(name); }
    // Reads the log back as GBK with CRLF line ends. Empty strings are dropped, among them the one
    // after the last CRLF, so the count is of written lines. A file that cannot be opened gives an
    // empty list.
    QStringList lines(const QString &name = QStringLiteral("Log.txt")) const
    {
        QFile f(file(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out = GbkCodec::decode(f.readAll()).split(QStringLiteral("\r\n"));
        out.removeAll(QString());
        return out;
    }

    QTemporaryDir m_dir;
    TLog::Limits m_saved;
};

} // namespace

TEST_F(LogFile, ARepeatWithinThePauseIsCountedAndTheNextCopyCarriesTheCount)
{
    // A pause no loaded machine outlasts while the repeats are written...
    TLog::Limits l;
    l.repeatPauseMSec = 10 * 60 * 1000;
    TLog::SetLimits(l);
    // The five lines differ only in their time, yet count as repeats, so the time stamp takes no
    // part in the comparison. The first is written and four are held back.
    for (int i = 0; i < 5; ++i)
        TLog::WriteLog(file(), QStringLiteral("26-12-14 10:00:0%1 Error: GetShopBasicInfo2: 无法连接").arg(i));
    TLog::WriteLog(file(), QStringLiteral("26-12-14 10:00:06 另一行"));
    EXPECT_EQ(lines().size(), 2);
    // ...then one of a few milliseconds, waited out on the clock.
    QElapsedTimer since;
    since.start();
    l.repeatPauseMSec = 5;
    TLog::SetLimits(l);
    // Waits until more than 10 ms have passed, twice the pause, and gives up after 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return since.elapsed() > 2 * l.repeatPauseMSec; }, 10000));
    TLog::WriteLog(file(), QStringLiteral("26-12-14 10:09:00 Error: GetShopBasicInfo2: 无法连接"));
    const QStringList written = lines();
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written.at(0), QStringLiteral("26-12-14 10:00:00 Error: GetShopBasicInfo2: 无法连接"));
    EXPECT_EQ(written.at(2), QStringLiteral("26-12-14 10:09:00 Error: GetShopBasicInfo2: 无法连接（上次写入后又出现4次）"));
}

TEST_F(LogFile, LinesThatMustEachBeOnRecordAreNeverHeldBack)
{
    // Leaves the limits as they were found: three identical lines must all arrive whatever pause
    // is in force.
    for (int i = 0; i < 3; ++i)
        TLog::WriteLogEveryTime(file(), QStringLiteral("26-12-14 10:00:00 使用卡公共密码：卡ID 1，单据 X1"));
    EXPECT_EQ(lines().size(), 3);
}

TEST_F(LogFile, AFullLogIsMovedAsideAndOnlyTheKeptFilesRemain)
{
    TLog::Limits l;
    l.maxBytes = 500;
    l.keptFiles = 2;
    l.repeatPauseMSec = 0;
    TLog::SetLimits(l);
    // The number is padded to three digits, so each line takes 37 bytes plus CRLF, 39 in all. At
    // most 12 fit into 500 bytes, so 100 lines fill at least nine files and the older ones must
    // go.
    for (int i = 0; i < 100; ++i)
        TLog::WriteLog(file(), QStringLiteral("26-12-14 10:00:00 line %1 of the run").arg(i, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Log.1.txt"), QStringLiteral("Log.2.txt"), QStringLiteral("Log.txt")}));
    for (const QString &name : {QStringLiteral("Log.txt"), QStringLiteral("Log.1.txt"), QStringLiteral("Log.2.txt")})
        EXPECT_LE(QFile(file(name)).size(), 500) << name.toStdString();
    // The newest line is in Log.txt, the ones before it in Log.1.txt.
    EXPECT_TRUE(lines().last().endsWith(QStringLiteral("line 099 of the run")));
    EXPECT_FALSE(lines(QStringLiteral("Log.1.txt")).isEmpty());
}

TEST_F(LogFile, ALogLeftFullByAnEarlierRunIsMovedAsideAtTheFirstLine)
{
    TLog::Limits l;
    l.maxBytes = 100;
    TLog::SetLimits(l);
    {
        // Written past TLog, so it has to learn the size from the disk. The block closes the file
        // before TLog moves it.
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(200, 'x'));
    }
    TLog::WriteLog(file(), QStringLiteral("26-12-14 10:00:00 *初始化完成*"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("26-12-14 10:00:00 *初始化完成*")});
    // The old content is moved unchanged: all 200 bytes, with nothing of the new line.
    EXPECT_EQ(QFile(file(QStringLiteral("Log.1.txt"))).size(), 200);
}
