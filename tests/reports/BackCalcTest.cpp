// The recalculation queue and the day-table rebuilds: what a bill queues,
// when the queue runs, and the day tables following a bill through its
// settlement, a change of its employees and its void.
#include "BackCalcFixture.h"

#include "data_access/Tdm_UploadRecords.h"

#include <QProcess>
#include <QThread>

#include <thread>

#include <csignal>

using namespace quellix;
using namespace quellix::test;


TEST_F(BackCalcTest, ABillQueuesItsRecalculationsOnceWithTheDefaultMode)
{
    Tdm_BackCalc &b = backCalc();
    EXPECT_EQ(b.QueueMode(), 2);
    EXPECT_EQ(b.QueueDelayMinutes(), 3);
    EXPECT_EQ(b.ThirdValue(), 1);
    const int first = bill(kDay, 1, 3, 7);
    share(first, line(first, 1, 1, 100, 80), 1, true, 80, 8);
    pay(first, 2, 80, 1, 7, 501);
    const int second = bill(kDay, 2, 3, 7);
    share(second, line(second, 1, 1, 50, 50), 2, false, 50, 5);
    pay(second, 2, 50, 1, 7, 502);
    b.QueueBillRecalc(first, 1);
    b.QueueBillRecalc(second, 1);
    const QStringList queued = m_log.filter(QStringLiteral("加入后台计算队列"));
    EXPECT_EQ(queued, (QStringList{
                          QStringLiteral("加入后台计算队列 ID:1 Type: 11 SDate: 2026-03-02 00:00:00 EDate: 2026-03-03 00:00:00 Data: 0"),
                          QStringLiteral("加入后台计算队列 ID:2 Type: 1 SDate: 2026-03-02 00:00:00 EDate: 2026-03-03 00:00:00 Data: 0"),
                          QStringLiteral("加入后台计算队列 ID:3 Type: 12 SDate: 2026-03-02 00:00:00 EDate: 2026-03-03 00:00:00 Data: 0"),
                          QStringLiteral("加入后台计算队列 ID:4 Type: 10 SDate: 2026-03-02 00:00:00 EDate: 2026-03-03 00:00:00 Data: 0"),
                      }));
    EXPECT_EQ(b.QueuedTasks().first().refTime, m_now.addSecs(180));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Sys_BackCalcQueue")).toInt(), 4);
}

TEST_F(BackCalcTest, WhatABillQueuesByItsContents)
{
    struct Case
    {
        const char *name;
        bool served;
        int payMode;
        int reason;
        QList<int> types;
    };
    const QList<Case> cases = {
        {"cash, nobody served", false, 1, 1, {11}},
        {"cash, served", true, 1, 1, {11, 1, 12}},
        {"audited, nobody served", false, 1, 3, {11, 1, 12}},
        {"points", false, 3, 2, {11, 10}},
        {"counted card", false, 4, 1, {11, 10}},
        {"present money", false, 11, 1, {11, 10}},
        {"bank card", false, 6, 1, {11}},
    };
    for (const Case &c : cases) {
        db().exec(QStringLiteral("delete from Sys_BackCalcQueue"));
        Tdm_BackCalc &b = backCalc();
        const int id = bill(kDay.addDays(m_bills), 1, 1);
        const int l = line(id, 1, 1, 10, 10);
        if (c.served)
            share(id, l, 1, false, 10, 1);
        pay(id, c.payMode, 10);
        b.QueueBillRecalc(id, c.reason);
        QList<int> types;
        for (const Tdm_BackCalc::Task &t : b.QueuedTasks())
            types << t.type;
        EXPECT_EQ(types, c.types) << c.name;
    }
}

TEST_F(BackCalcTest, AMissingBillOrDateQueuesNothingAndSaysSo)
{
    Tdm_BackCalc &b = backCalc();
    b.QueueBillRecalc(9999, 1);
    EXPECT_EQ(b.QueueCount(), 0);
    EXPECT_EQ(m_log.filter(QStringLiteral("!加入计算队列的任务的刷新日期有误! Type: 11")).size(), 1);
}

TEST_F(BackCalcTest, AMalformedRunParameterFallsBackAndIsLogged)
{
    m_params.insert(QStringLiteral("AutoUploadECTurnoverToSvr"), QStringLiteral("TRUE"));
    m_params.insert(QStringLiteral("AutoUploadItemTurnoverToSvr"), QStringLiteral("vielleicht"));
    Tdm_BackCalc &b = backCalc(QStringLiteral("x;;1"));
    EXPECT_EQ(b.QueueMode(), 2);
    EXPECT_EQ(b.QueueDelayMinutes(), 3);
    EXPECT_TRUE(b.UploadEmployeeTurnover());
    EXPECT_FALSE(b.UploadItemTurnover());
    EXPECT_EQ(m_log.filter(QStringLiteral("RefreshDayTurnoverMode")).size(), 2);
    EXPECT_EQ(m_log.filter(QStringLiteral("AutoUploadItemTurnoverToSvr")).size(), 1);
}

TEST_F(BackCalcTest, WhenTheQueueRunsOnDemand)
{
    struct Case
    {
        QString mode;
        int reason;
        bool runs;
    };
    const QList<Case> cases = {
        {QStringLiteral("0;3;1"), 1, false}, {QStringLiteral("0;3;1"), 2, false}, {QStringLiteral("1;3;1"), 1, false},
        {QStringLiteral("1;3;1"), 2, true},  {QStringLiteral("2;3;1"), 1, true},  {QStringLiteral("2;3;1"), 2, true},
    };
    for (const Case &c : cases) {
        m_log.clear();
        Tdm_BackCalc &b = backCalc(c.mode);
        b.AddDayTask(11, 0, kDay);
        b.RunQueueNow(c.reason);
        EXPECT_EQ(b.QueueCount(), c.runs ? 0 : 1) << c.mode.toStdString() << " " << c.reason;
        EXPECT_EQ(m_log.filter(QStringLiteral("[强制计算任务队列中所有任务完成]")).size(), c.runs ? 1 : 0);
        // Closing may still be cancelled: the workers keep running.
        EXPECT_TRUE(b.Running());
    }
}

TEST_F(BackCalcTest, APeriodicCycleRunsOnlyDueTasksAndLeavesUnknownTypes)
{
    Tdm_BackCalc &b = backCalc(QStringLiteral("1;3;1"));
    b.AddDayTask(11, 0, kDay);
    b.AddDayTask(8, 0, kDay);
    b.RunDueTasks(1);
    EXPECT_EQ(b.QueueCount(), 2);
    m_now = m_now.addSecs(181);
    b.RunDueTasks(1);
    ASSERT_EQ(b.QueueCount(), 1);
    EXPECT_EQ(b.QueuedTasks().first().type, 8);
    EXPECT_EQ(m_log.filter(QStringLiteral("后台计算完成 ID:1 Type: 11")).size(), 1);
}

TEST_F(BackCalcTest, AGroupTaskIsFinishedAndRefreshesItsGroupOfTheDailyFigures)
{
    Tdm_BackCalc &b = backCalc();
    b.AddDayTask(5, 0, kDay);
    b.RunQueueNow(1);
    EXPECT_EQ(b.QueueCount(), 0);
    m_recordGroups = true;
    b.AddDayTask(7, 0, kDay);
    b.RunQueueNow(1);
    EXPECT_EQ(m_groups, QList<int>{6});
}

// The day tables of one bill as the cashier settles it, a manager gives it
// to another employee, and it is voided.
TEST_F(BackCalcTest, TheDayTablesFollowABillThroughSettlementChangeAndVoid)
{
    m_params.insert(QStringLiteral("AutoUploadECTurnoverToSvr"), QStringLiteral("true"));
    Tdm_BackCalc &b = backCalc();
    const int id = bill(kDay, 1, 1);
    const int l = line(id, 1, 2, 100, 80);
    share(id, l, 1, true, 80, 8);
    pay(id, 1, 80);
    b.QueueBillRecalc(id, 1);
    b.RunQueueNow(1);
    const auto total = [this](int employee) {
        return cell(QStringLiteral("select intSpecifyCount_F || '/' || decSpecifyTurnover_F || '/' || decSItemTurnover || '/' || "
                                   "decItemGainMoney_SItem || '/' || intSaleBillCount_F || '/' || ifnull(intUploadMark,'-') "
                                   "from Empl_DayTurnoverTotal where intEmployeeID=? and dtmDate='2026-03-02 00:00:00'"),
                    {employee})
            .toString();
    };
    EXPECT_EQ(total(1), QStringLiteral("1/80.0/80.0/8.0/1/0"));
    EXPECT_EQ(cell(QStringLiteral("select intGCount_FS || '/' || decAmount_FS || '/' || decTurnover_FS || '/' || decServeTurnover_S "
                                  "|| '/' || ifnull(intUploadMark,'-') from Empl_DayItemTurnover where intEmployeeID=1"))
                  .toString(),
              QStringLiteral("1/2.0/80.0/80.0/-"));
    EXPECT_EQ(cell(QStringLiteral("select decAmount || '/' || decTotalMoney || '/' || decRealMoney || '/' || decAmount_FS || '/' || "
                                  "decTurnover_FS from Item_DayTurnover where intItemID=1"))
                  .toString(),
              QStringLiteral("2.0/100.0/80.0/2.0/80.0"));

    // The row reached the server; the bill is then given to employee 2.
    db().exec(QStringLiteral("update Empl_DayTurnoverTotal set intUploadID=4711"));
    db().exec(QStringLiteral("update Sale_EntryEmployee set intEmployeeID=2"));
    b.QueueBillRecalc(id, 3);
    b.RunQueueNow(1);
    EXPECT_EQ(total(1), QString());
    EXPECT_EQ(total(2), QStringLiteral("1/80.0/80.0/8.0/1/0"));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from sys_UploadRecordsQueue where vhrTable='empl_dayturnovertotal' and "
                                  "intKeyID=4711 and intAction=2"))
                  .toInt(),
              1);

    db().exec(QStringLiteral("update Sale_Bill set intBackOut=1"));
    b.QueueBillRecalc(id, 2);
    b.RunQueueNow(1);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Empl_DayTurnoverTotal")).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Item_DayTurnover")).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Empl_DayItemTurnover")).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Sys_BackCalcQueue")).toInt(), 0);
}

TEST_F(BackCalcTest, CardHistoryOfOneCardLeavesTheOthers)
{
    Tdm_BackCalc &b = backCalc();
    for (int card : {7, 8}) {
        const int id = bill(kDay, 2, 3, card);
        line(id, 1, 1, 30, 30);
        pay(id, 2, 30, 1, card, 0, 3);
    }
    b.CalcCardOperateHistory(0, nullptr, QDateTime(kDay, QTime()), QDateTime(kDay.addDays(1), QTime()));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Card_DayOperateHistory")).toInt(), 2);
    db().exec(QStringLiteral("update Sale_BillPayDetails set decPayMoney=99"));
    b.CalcCardOperateHistory(7, nullptr, QDateTime(kDay, QTime()), QDateTime(kDay.addDays(1), QTime()));
    EXPECT_EQ(cell(QStringLiteral("select group_concat(intCardID || ':' || decConsumeMoney || ':' || decConsumeAddCent, ' ') from "
                                  "(select * from Card_DayOperateHistory order by intCardID)"))
                  .toString(),
              QStringLiteral("7:99.0:3.0 8:30.0:3.0"));
}

TEST_F(BackCalcTest, AFailingRebuildKeepsTheDaysRows)
{
    Tdm_BackCalc &b = backCalc();
    const int id = bill(kDay, 1, 1);
    line(id, 1, 1, 10, 10);
    b.CalcItemTurnover(nullptr, QDateTime(kDay, QTime()), QDateTime(kDay.addDays(1), QTime()));
    ASSERT_EQ(cell(QStringLiteral("select count(*) from Item_DayTurnover")).toInt(), 1);
    // The insert fails after the delete: the whole rebuild goes back.
    db().exec(QStringLiteral("create trigger refuse before insert on Item_DayTurnover begin select raise(abort,'磁盘已满'); end"));
    EXPECT_ANY_THROW(b.CalcItemTurnover(nullptr, QDateTime(kDay, QTime()), QDateTime(kDay.addDays(1), QTime())));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Item_DayTurnover")).toInt(), 1);
    EXPECT_EQ(m_log.filter(QStringLiteral("刷新时间段项目业绩")).size(), 4);
}

TEST_F(BackCalcTest, AKilledRebuildLeavesTheOldFiguresAndTheNextStartRebuildsThem)
{
    for (int i = 0; i < 400; ++i) {
        const int id = bill(kDay, 1 + i % 2, 1 + i % 3, 7);
        const int l = line(id, 1 + i % 2, 1, 10, 10);
        share(id, l, 1 + i % 2, i % 2, 10, 1);
        pay(id, 2, 10, 1, 7);
    }
    {
        Tdm_BackCalc &b = backCalc();
        for (int type : {1, 11, 12, 10})
            b.AddDayTask(type, 0, kDay);
        b.RunQueueNow(1);
    }
    const auto figures = [this] {
        return cell(QStringLiteral("select (select count(*) || ':' || sum(decSItemTurnover) from Empl_DayTurnoverTotal) || '|' || "
                                   "(select count(*) || ':' || sum(decAmount) from Item_DayTurnover) || '|' || "
                                   "(select count(*) from Empl_DayItemTurnover) || '|' || "
                                   "(select count(*) || ':' || sum(decConsumeMoney) from Card_DayOperateHistory)"))
            .toString();
    };
    const QString before = figures();
    ASSERT_FALSE(before.startsWith(QLatin1String("0")));
    m_backCalc.reset();
    // Another bill comes; the helper rebuilds the day over and over and is killed.
    const int late = bill(kDay, 1, 1, 7);
    share(late, line(late, 1, 1, 10, 10), 1, false, 10, 1);
    pay(late, 2, 10, 1, 7);
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess helper;
        helper.start(QStringLiteral(QUELLIX_BACKCALC_HELPER), {m_file, kDay.toString(QStringLiteral("yyyy-MM-dd"))});
        ASSERT_TRUE(helper.waitForReadyRead(10000));
        // The kill's moment, a different one each attempt, not a wait for a
        // state: whatever the rebuild had done by then, the figures hold.
        QThread::msleep(30 + 47 * attempt);
        ::kill(pid_t(helper.processId()), SIGKILL);
        helper.waitForFinished(5000);
        const QString now = figures();
        // Either the old figures or the new ones, never a day without rows
        // (an empty table would empty the whole text).
        EXPECT_FALSE(now.isEmpty()) << attempt;
    }
    ASSERT_GT(cell(QStringLiteral("select count(*) from Sys_BackCalcQueue")).toInt(), 0);
    Tdm_BackCalc &next = backCalc();
    EXPECT_GT(next.QueueCount(), 0);
    next.RunQueueNow(1);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Sys_BackCalcQueue")).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("select sum(decAmount) from Item_DayTurnover")).toDouble(), 401.0);
}

TEST_F(BackCalcTest, ADirectRebuildWaitsForAQueuedOneOfTheSameTable)
{
    Tdm_BackCalc &b = backCalc();
    for (int i = 0; i < 300; ++i)
        line(bill(kDay, 1, 1), 1, 1, 10, 10);
    b.AddDayTask(11, 0, kDay);
    std::thread queued([&b] { b.RunDueTasks(2); });
    for (int i = 0; i < 20; ++i)
        b.CalcItemTurnover(&db(), QDateTime(kDay, QTime()), QDateTime(kDay.addDays(1), QTime()));
    queued.join();
    EXPECT_EQ(cell(QStringLiteral("select count(*) || ':' || sum(decAmount) from Item_DayTurnover")).toString(),
              QStringLiteral("1:300.0"));
}

// The day tables go to the upload queue at most 100 rows a table a cycle,
// with the server keys of their employee and item; rows whose item is gone
// or whose keys cannot be had stay waiting.
TEST_F(BackCalcTest, TheDayTablesAreHandedToTheUploadQueue)
{
    m_params.insert(QStringLiteral("AutoUploadItemTurnoverToSvr"), QStringLiteral("1"));
    Tdm_BackCalc &b = backCalc();
    Tdm_UploadRecords upload(settings(), m_lock);
    upload.Start(false);
    b.SetUploadQueue(&upload);
    db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords(intTableID,intLocalKey,intGlobalKey) values(46,1,901)"));
    db().exec(QStringLiteral("insert into ProductItem(intID,intDataType,vhrName) values(3,0,'旧项目')"));
    for (int i = 0; i < 250; ++i)
        db().exec(QStringLiteral("insert into Item_DayTurnover(dtmDate,intItemID,decAmount,intUploadMark) values(?,1,1,0)"),
                  {QDate(2026, 1, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd 00:00:00"))});
    db().exec(QStringLiteral("insert into Item_DayTurnover(dtmDate,intItemID,decAmount,intUploadMark) values('2025-01-01 00:00:00',3,1,0)"));
    db().exec(QStringLiteral("delete from ProductItem where intID=3"));
    b.HandOverDayTables();
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Item_DayTurnover where intUploadMark=1 and intItemID_S=901")).toInt(), 100);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from sys_UploadRecordsQueue where vhrTable='item_dayturnover' and intAction=1")).toInt(),
              100);
    b.HandOverDayTables();
    b.HandOverDayTables();
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Item_DayTurnover where intUploadMark=1")).toInt(), 250);
    EXPECT_EQ(cell(QStringLiteral("select intUploadMark from Item_DayTurnover where intItemID=3")).toInt(), 0);
    b.SetUploadQueue(nullptr);
}

// Bills merged into a parent of kDay, one of them opened the day before and
// one the day after: each counts under its own day, and the parent's day
// rebuild brings those days up to date too. However often and in whatever
// order the days are rebuilt, the table ends the same.
class MergedBillRebuildTest : public BackCalcTest, public ::testing::WithParamInterface<std::vector<int>>
{
protected:
    // Parent on kDay, employee 1, item 1, woman, designated: 1 x 50, gain 5.
    // Child of kDay+1, employee 1, item 1, man: 2 x 30, gain 3.
    // Child of kDay-1, employee 2, item 2 (a product), woman, designated: 1 x 40, gain 4.
    // A bill of its own on kDay+1, employee 1, item 1, man: 1 x 20, gain 2.
    void SetUp() override
    {
        BackCalcTest::SetUp();
        m_parent = bill(kDay, 1, 1);
        share(m_parent, line(m_parent, 1, 1, 50, 50), 1, true, 50, 5);
        m_later = bill(kDay.addDays(1), 2, 2);
        share(m_later, line(m_later, 1, 2, 30, 30), 1, false, 30, 3);
        m_earlier = bill(kDay.addDays(-1), 1, 1);
        share(m_earlier, line(m_earlier, 2, 1, 40, 40), 2, true, 40, 4);
        db().exec(QStringLiteral("update Sale_Bill set intParentBillID=? where intID in (?,?)"), {m_parent, m_later, m_earlier});
        const int own = bill(kDay.addDays(1), 2, 2);
        share(own, line(own, 1, 1, 20, 20), 1, false, 20, 2);
    }
    void rebuild(int offset)
    {
        const QDate day = kDay.addDays(offset);
        m_backCalc->CalcEmployeeItemTurnover(nullptr, QDateTime(day, QTime()), QDateTime(day.addDays(1), QTime()));
    }
    std::string table()
    {
        return cell(QStringLiteral(
                        "select group_concat(r, ' ') from (select substr(dtmDate,6,5) || ' e' || intEmployeeID || ' i' || intItemID || ': ' "
                        "|| intGCount_M || '/' || decAmount_M || '/' || decTurnover_M || ' ' || intGCount_FS || '/' || decAmount_FS || '/' "
                        "|| decTurnover_FS || ' s' || decServeTurnover || '/' || decServeTurnover_S || '/' || decServeGainMoney || '/' "
                        "|| decServeGainMoney_S || ' p' || decProductTurnover_S || '/' || decProductGainMoney_S as r "
                        "from Empl_DayItemTurnover order by dtmDate, intEmployeeID, intItemID, intID)"))
            .toString()
            .toStdString();
    }
    int m_parent = 0, m_later = 0, m_earlier = 0;
};

const std::string kMergedTable = "03-01 e2 i2: 0/0.0/0.0 1/1.0/40.0 s0.0/0.0/0.0/0.0 p40.0/4.0 "
                                 "03-02 e1 i1: 0/0.0/0.0 1/1.0/50.0 s0.0/50.0/0.0/5.0 p0.0/0.0 "
                                 "03-03 e1 i1: 2/3.0/50.0 0/0.0/0.0 s50.0/0.0/5.0/0.0 p0.0/0.0";

TEST_P(MergedBillRebuildTest, EveryOrderOfRebuildsEndsWithTheHandWorkedTable)
{
    backCalc();
    for (int offset : GetParam())
        rebuild(offset);
    EXPECT_EQ(table(), kMergedTable);
}

// The three days rebuilt as one range, after single days, give the same rows.
TEST_F(MergedBillRebuildTest, ARangeOfDaysGivesTheSameTable)
{
    backCalc();
    rebuild(1);
    m_backCalc->CalcEmployeeItemTurnover(nullptr, QDateTime(kDay.addDays(-1), QTime()), QDateTime(kDay.addDays(2), QTime()));
    EXPECT_EQ(table(), kMergedTable);
}

INSTANTIATE_TEST_SUITE_P(Orders, MergedBillRebuildTest,
                         ::testing::Values(std::vector<int>{0}, std::vector<int>{0, 0}, std::vector<int>{0, 1},
                                           std::vector<int>{1, 0}, std::vector<int>{-1, 0, 1, 0, 0}));

// A merged child voided after its day reached the server: the parent's day
// rebuild deletes the child's row of the next day there too.
TEST_F(MergedBillRebuildTest, AVoidedChildLeavesItsDayOnTheServerToo)
{
    backCalc();
    rebuild(0);
    db().exec(QStringLiteral("update Empl_DayItemTurnover set intUploadID=4711 where dtmDate='2026-03-03 00:00:00'"));
    db().exec(QStringLiteral("update Sale_Bill set intBackOut=1 where intID=? or intBackOut=0 and dtmFillDate>='2026-03-03'"),
              {m_later});
    rebuild(0);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Empl_DayItemTurnover where dtmDate='2026-03-03 00:00:00'")).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from sys_UploadRecordsQueue where vhrTable='empl_dayitemturnover' and "
                                  "intKeyID=4711 and intAction=2"))
                  .toInt(),
              1);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Empl_DayItemTurnover")).toInt(), 2);
}

// A bill without a guest sex counts in no sex's column: those are written 0,
// not left empty.
TEST_F(BackCalcTest, AGuestWithoutSexLeavesTheSexColumnsZero)
{
    Tdm_BackCalc &b = backCalc();
    const int id = bill(kDay, 1, 1);
    db().exec(QStringLiteral("update Sale_Bill set intBuyerSex=null where intID=?"), {id});
    share(id, line(id, 1, 1, 10, 10), 1, true, 10, 1);
    b.CalcEmployeeTurnoverTotal(nullptr, QDateTime(kDay, QTime()), QDateTime(kDay.addDays(1), QTime()));
    EXPECT_EQ(cell(QStringLiteral("select ifnull(intSpecifyCount_F,'-') || '/' || ifnull(intSpecifyCount_M,'-') || '/' || "
                                  "ifnull(intSaleBillCount_F,'-') || '/' || decSItemTurnover from Empl_DayTurnoverTotal"))
                  .toString()
                  .toStdString(),
              "0/0/0/10.0");
}

// The employee totals and the per-item table of one day, both queued, are
// rebuilt from one reading; a table whose write fails fails its own task
// only, and both tasks leave the queue.
TEST_F(BackCalcTest, QueuedEmployeeTablesOfADayAreRebuiltTogetherAndFailApart)
{
    Tdm_BackCalc &b = backCalc();
    const int id = bill(kDay, 1, 1);
    share(id, line(id, 1, 1, 10, 10), 1, true, 10, 1);
    db().exec(QStringLiteral("create trigger refuse before insert on Empl_DayItemTurnover begin select raise(abort,'磁盘已满'); end"));
    b.AddDayTask(12, 0, kDay);
    b.AddDayTask(11, 0, kDay);
    b.AddDayTask(1, 0, kDay);
    b.RunQueueNow(1);
    EXPECT_EQ(b.QueueCount(), 0);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Sys_BackCalcQueue")).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("select decSItemTurnover from Empl_DayTurnoverTotal where intEmployeeID=1")).toDouble(), 10.0);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Empl_DayItemTurnover")).toInt(), 0);
    EXPECT_EQ(m_log.filter(QStringLiteral("后台队列刷新时间段员工项目业绩失败：")).size(), 1);
    EXPECT_EQ(m_log.filter(QStringLiteral("后台队列刷新时间段员工综合业绩失败")).size(), 0);
    EXPECT_EQ(m_log.filter(QStringLiteral("后台计算完成")).size(), 3);
    // One reading: both tables are begun before either is finished (one by
    // one, the per-item table queued first would end before the totals begin).
    const qsizetype totalsStart = m_log.indexOf(QStringLiteral("刷新时间段员工综合业绩开始"));
    const qsizetype itemsEnd = m_log.indexOf(QStringLiteral("刷新时间段员工项目业绩完成"));
    EXPECT_GE(totalsStart, 0);
    EXPECT_LT(totalsStart, itemsEnd);
}
