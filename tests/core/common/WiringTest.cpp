#include "core/common/CommonWiring.h"
#include "core/common/DatabaseBackup.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/ProgramHome.h"
#include "TDMSys.h"
#include "core/common/Tdm_Common.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

// The home's database and the upgrade script the system module runs on its
// first connection.
void makeHome()
{
    DbConnection::createDatabaseFile(DatabaseBackup::DefaultDatabaseFile());
    QByteArray script;
    for (const QString &path : QStringLiteral(QUELLIX_SCHEMA_FILES).split(QLatin1Char('|'))) {
        QFile part(path);
        ASSERT_TRUE(part.open(QIODevice::ReadOnly)) << path.toStdString();
        script += GbkCodec::encode(QString::fromUtf8(part.readAll())) + "\n";
    }
    QFile out(ProgramHome::file(QStringLiteral("UpgradeDataBase.bas")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(script);
}

} // namespace

TEST(CommonWiring, RelaysReachTheSystemModuleAndItsHooksReachTheCommonModule)
{
    const QString file = DatabaseBackup::DefaultDatabaseFile();
    ASSERT_NO_FATAL_FAILURE(makeHome());
    TDMSysOptions options;
    options.localNow = [] { return QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)); };
    TDMSys sys(options);
    sys.ADOConnSQL().exec(QStringLiteral("insert or replace into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue)"
                                         " values (10000, 'RunParam', 'paymode_extra_2', 'name=会员券')"));
    Tdm_Common common(&sys);
    CommonWiring::wireCommonToSys(sys, common);

    EXPECT_EQ(common.Connection(), &sys.ADOConnSQL());
    EXPECT_EQ(common.DBFile, file);
    EXPECT_EQ(sys.GetExtraPayModeName(22), QStringLiteral("会员券"));
    EXPECT_EQ(sys.GetRunParameter(QStringLiteral("PayMode_Extra_2"), QString()), QStringLiteral("name=会员券"));
    EXPECT_TRUE(common.GetNow().isValid());
    EXPECT_EQ(common.GetSerialNumber(), sys.GetClientSerialNumber());
    common.AcquireDBLock(QStringLiteral("wiring"));
    EXPECT_TRUE(sys.DBLock().held());
    common.ReleaseDBLock(QStringLiteral("wiring"));
    EXPECT_FALSE(sys.DBLock().held());
    EXPECT_TRUE(common.CheckDataBase());
    EXPECT_TRUE(common.CommonConnection().isOpen());

    EXPECT_TRUE(CommonWiring::CompactDatabase(sys, common));
    EXPECT_TRUE(sys.ADOConnSQL().isOpen());
    EXPECT_TRUE(common.CommonConnection().isOpen());
    EXPECT_FALSE(sys.DBLock().held());
}

// "数据压缩" waits for the lock another thread's work holds (a recalculation)
// and closes the connections without the window stopping: the wait turns
// the window's loop as the wait window does, never past half a second.
TEST(CommonWiring, TheCompactionWaitsForTheLockWithTheWindowTurning)
{
    ASSERT_NO_FATAL_FAILURE(makeHome());
    TDMSys sys{TDMSysOptions{}};
    Tdm_Common common(&sys);
    CommonWiring::wireCommonToSys(sys, common);

    // The window's loop: the longest time between two turns.
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    std::atomic<int> turns{0};
    QTimer turning;
    turning.setInterval(10);
    QObject::connect(&turning, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.restart());
        ++turns;
    });
    // As the wait window runs the work: on a thread of its own, the loop
    // turning until it ends.
    bool offThreadRan = false;
    const auto offThread = [&](const std::function<void()> &work) {
        offThreadRan = true;
        std::atomic<bool> ended{false};
        std::thread worker([&] {
            work();
            ended = true;
        });
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        worker.join();
    };
    // The recalculation holds the lock until the window has turned for a
    // while with the compaction asked for (a stopped window never turns: it
    // lets go after three seconds, and the stop is seen).
    std::atomic<bool> holding{false}, asked{false};
    std::thread recalculation([&] {
        sys.DBLock().Acquire(QStringLiteral("recalculation"));
        holding = true;
        QElapsedTimer held;
        held.start();
        while (!(asked && turns >= 60) && held.elapsed() < 3000)
            std::this_thread::yield();
        sys.DBLock().Release(QStringLiteral("recalculation"));
    });
    while (!holding)
        std::this_thread::yield();
    sinceTurn.start();
    turning.start();
    asked = true;
    QString why;
    const bool done = CommonWiring::CompactDatabase(sys, common, &why, offThread);
    longest = std::max(longest, sinceTurn.elapsed());
    turning.stop();
    recalculation.join();

    EXPECT_TRUE(done) << why.toStdString();
    EXPECT_TRUE(offThreadRan);
    EXPECT_LT(longest, 500) << "the window stopped for " << longest << " ms";
    EXPECT_TRUE(sys.ADOConnSQL().isOpen());
    EXPECT_FALSE(sys.DBLock().held());
}
