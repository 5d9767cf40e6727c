/*
 * Marks keys as changed through TDM_Model_TableUpdateRecord and checks that a sweep moves them
 * from TableUpdateRecords into sys_UploadRecordsQueue. Each module serves one table name, but the
 * modules of a test share the database and m_queue, so their marks lie side by side. The sweep is
 * run directly through UploadMarked or, in the last test, by the module's timer on another thread.
 */
#include "UploadQueueFixture.h"

#include "core/tools/Exceptions.h"
#include "upload/TDM_Model_TableUpdateRecord.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace quellix;
using namespace quellix::test;

namespace {

class TableUpdate : public UploadQueueTest
{
protected:
    void SetUp() override
    {
        UploadQueueTest::SetUp();
        // The base SetUp has to come first because it creates m_queue. Enqueue stores nothing
        // before Start, so a sweep would otherwise leave no rows to check.
        m_queue->Start(false);
    }
    std::unique_ptr<TDM_Model_TableUpdateRecord> module(const QString &table)
    {
        auto m = std::make_unique<TDM_Model_TableUpdateRecord>(settings(), *m_queue, table, false);
        m->SetBeforeSweepWaitMSec(0);
        return m;
    }
    QStringList queued()
    {
        QStringList rows;
        QSqlQuery q = db().query(QStringLiteral("select vhrTable||':'||intKeyID from sys_UploadRecordsQueue order by intID"));
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }
    int marks() { return db().scalar(QStringLiteral("select count(*) from TableUpdateRecords")).toInt(); }
};

} // namespace

TEST_F(TableUpdate, MarkingAKeyTwiceLeavesOneMark)
{
    auto m = module(QStringLiteral("Business_Day"));
    EXPECT_GT(m->MarkChanged(7), 0);
    EXPECT_EQ(m->MarkChanged(7), 0);
    EXPECT_EQ(marks(), 1);
}

TEST_F(TableUpdate, ASweepQueuesTheMarksInLowerCaseAndRemovesThem)
{
    auto day = module(QStringLiteral("Business_Day"));
    auto stock = module(QStringLiteral("Material_InOut_Category_Day"));
    // Key 7 is marked for both tables, so a sweep that ignored the table name would show up in the
    // queue or in the marks left over.
    day->MarkChanged(7);
    day->MarkChanged(8);
    stock->MarkChanged(7);
    QList<int> handled;
    day->SetRowQueued([&](int key) { handled << key; });
    EXPECT_TRUE(day->UploadMarked());
    EXPECT_EQ(day->FoundCount(), 2);
    EXPECT_EQ(queued(), (QStringList{QStringLiteral("business_day:7"), QStringLiteral("business_day:8")}));
    EXPECT_EQ(handled, (QList<int>{7, 8}));
    EXPECT_EQ(marks(), 1);   // the other table's mark waits for its own sweep
    EXPECT_FALSE(day->UploadMarked());
}

TEST_F(TableUpdate, MarksMadeBeforeTheSweepAreIncluded)
{
    auto stock = module(QStringLiteral("Material_InOut_Category_Day"));
    // The callback runs inside UploadMarked before the marks are collected, so key 42 is queued
    // although no mark existed when the call began.
    stock->SetBeforeSweep([&](int) { stock->MarkChanged(42); });
    EXPECT_TRUE(stock->UploadMarked());
    EXPECT_EQ(queued(), QStringList{QStringLiteral("material_inout_category_day:42")});
}

TEST_F(TableUpdate, ATableOutsideTheListIsRefused)
{
    auto other = module(QStringLiteral("Sale_Bill"));
    EXPECT_FALSE(other->IsValidTable());
    for (const auto &call : {std::function<void()>([&] { other->MarkChanged(1); }),
                             std::function<void()>([&] { other->UploadMarked(); })}) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("无效的表名"));
        }
    }
}

TEST_F(TableUpdate, TheTimerSweepsOffTheGuiThread)
{
    auto day = module(QStringLiteral("Business_Day"));
    day->MarkChanged(3);
    Qt::HANDLE sweeper = nullptr;
    day->SetBeforeSweep([&](int) { sweeper = QThread::currentThreadId(); });
    day->Timer_Upload().setInterval(10);
    day->SetUploadEnabled(true);
    // qWaitFor keeps processing events while it polls, which the timer needs in order to fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return marks() == 0; }, 20000));
    day->SetUploadEnabled(false);
    // The sweep writes sweeper from its own thread, so it must have ended before the value is read
    // here.
    day->WaitSweep();
    EXPECT_NE(sweeper, QThread::currentThreadId());
    EXPECT_EQ(queued(), QStringList{QStringLiteral("business_day:3")});
}
