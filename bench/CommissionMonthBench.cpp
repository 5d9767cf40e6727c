// What the monthly commission of a busy shop costs: a month of 300 settled
// bills a day with three lines each, every employee's tiered commission
// calculated (lines priced one by one, then summed per category and
// quadrant) and the month's commission summary listed, against bare SQL
// aggregates that sum the same lines per employee and category.
#include "BenchDatabase.h"
#include "BenchSaleStubs.h"
#include "BenchSize.h"
#include "commission/CardAndSaleGainList.h"
#include "commission/TurnoverGainCalc.h"
#include "core/sys/DbConnection.h"
#include "data_access/Tdm_DAO.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace quellix;

namespace {

// Two days when the tests only run it once.
const int kDays = bench::Sized(30, 2);
// At full size this makes 30 * 300 * 3 = 27,000 bill lines.
constexpr int kBillsPerDay = 300;
constexpr int kLinesPerBill = 3;
constexpr int kEmployees = 12;
constexpr int kJobs = 3;
constexpr int kCategories = 6;
constexpr int kItems = 60;

// The period is half open: kEnd is the first moment after January. The 30 filled days end on
// January 30, so every bill lies inside it.
const QDateTime kStart(QDate(2026, 1, 1), QTime(0, 0));
const QDateTime kEnd(QDate(2026, 2, 1), QTime(0, 0));

// The declaration order matters: dao is destroyed before the connection and stubs it was given,
// and the directory after the connection.
struct MonthDatabase
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    bench::BenchCommon common;
    bench::NoQueue uploads;
    std::unique_ptr<Tdm_DAO> dao;
    bool ok = false;

    MonthDatabase()
    {
        db = bench::OpenBenchDatabase(dir.path());
        if (!db)
            return;
        fill();
        dao = std::make_unique<Tdm_DAO>(*db, common, uploads);
        // Comes after fill(), so the bands are already stored when the sections are loaded.
        dao->LoadTurnoverGainSections();
        ok = true;
    }

    void fill()
    {
        DbTransaction tx(*db);
        // The seed rows of the code tree come first: keys are the database's.
        std::vector<int> jobs, categories;
        for (int j = 1; j <= kJobs; ++j) {
            db->exec(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (2, ?, ?)"),
                     {QStringLiteral("J%1").arg(j), QStringLiteral("工种%1").arg(j)});
            // The id has to be read before the band inserts below, which would replace it as the
            // last inserted one.
            jobs.push_back(int(db->lastInsertId()));
            // Three money bands per job.
            const double limits[] = {0, 20000, 60000, 1000000};
            // Four limits make three adjoining bands: 0 to 20,000 pays 3, 20,000 to 60,000 pays 5
            // and 60,000 to 1,000,000 pays 7.
            for (int b = 0; b < 3; ++b)
                db->exec(QStringLiteral("insert into GainTurnoverByAreaJob (intJobID, decBeginTurnover, decEndTurnover, "
                                        "intGainType, decGainValue, intBillKind) values (?, ?, ?, 19, ?, 1)"),
                         {jobs.back(), limits[b], limits[b + 1], 3 + b * 2});
        }
        // Categories 1 to 4 go under parent 3, and 5 and 6 under parent 4. The items below repeat
        // this split in intDataType, so the two conditions must change together.
        for (int c = 1; c <= kCategories; ++c) {
            db->exec(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (?, ?, ?)"),
                     {c <= 4 ? 3 : 4, QStringLiteral("C%1").arg(c), QStringLiteral("类别%1").arg(c)});
            categories.push_back(int(db->lastInsertId()));
        }
        // The remainder indexes the vector directly: employee 3 takes the first job, employee 1
        // the second.
        for (int e = 1; e <= kEmployees; ++e)
            db->exec(QStringLiteral("insert into Employee (intID, vhrCode, vhrName, intJobID) values (?, ?, ?, ?)"),
                     {e, QStringLiteral("%1").arg(e, 3, 10, QLatin1Char('0')), QStringLiteral("员工%1").arg(e),
                      jobs[std::size_t(e % kJobs)]});
        for (int i = 1; i <= kItems; ++i) {
            // Items go round the categories: item 6 lands in category 1, and item 4 in category 5
            // with intDataType 1.
            const int category = 1 + i % kCategories;
            db->exec(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intProItemType, intDataType) "
                                    "values (?, ?, ?, ?, ?)"),
                     {i, QString::number(i), QStringLiteral("项目%1").arg(i), categories[std::size_t(category - 1)],
                      category <= 4 ? 0 : 1});
        }
        // Both counters run on across the days, so they serve as unique ids and link the three
        // tables without asking the database for keys.
        int bill = 0, line = 0;
        for (int d = 0; d < kDays; ++d) {
            for (int b = 0; b < kBillsPerDay; ++b) {
                ++bill;
                // Bills start at 9:00, two minutes apart; the last of the day is at 18:58, so none
                // slips into the next day.
                const QDateTime time = kStart.addDays(d).addSecs(9 * 3600 + b * 120);
                // Account time is set and intBackOut is 0 on each bill, as the bare queries'
                // filters require. Every fourth bill gets buyer type 3, which the bare aggregate
                // counts as its second kind.
                db->exec(QStringLiteral("insert into Sale_Bill (intID, vhrBillCode, dtmFillDate, dtmAccountTime, "
                                        "intBuyerType, intBackOut) values (?, ?, ?, ?, ?, 0)"),
                         {bill, QStringLiteral("XS%1").arg(bill, 8, 10, QLatin1Char('0')), time, time,
                          bill % 4 == 0 ? 3 : 1});
                for (int l = 0; l < kLinesPerBill; ++l) {
                    ++line;
                    // Bill 1 gets items 8, 21 and 34. The remainder by six depends on bill + l, as
                    // the employee below does, so an employee's lines all share one category:
                    // employee 2 always sells from category 3.
                    const int item = 1 + (bill * 7 + l * 13) % kItems;
                    // Amounts run from 50 to 210 in steps of 10. At full size an employee has
                    // 2,250 lines averaging about 130, near 290,000 in total, which is well past
                    // the 60,000 limit of the top band.
                    const double money = 50 + (line % 17) * 10;
                    db->exec(QStringLiteral("insert into Sale_BillEntry (intID, intBillID, intItemID, decAmount, "
                                            "decDiscountTotal) values (?, ?, ?, 1, ?)"),
                             {line, bill, item, money});
                    // A line has one employee, and the three lines of a bill have three different
                    // ones. Every fifth line is marked as assigned, which fills both sides of that
                    // split.
                    db->exec(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID, "
                                            "intEmployeeID, bitIsAssigner, decTurnoverMoney, decGainMoney, "
                                            "intGainType, decGainValue) values (?, ?, ?, ?, ?, ?, 19, 10)"),
                             {bill, line, 1 + (bill + l) % kEmployees, (line % 5 == 0) ? 1 : 0, money, money / 10});
                }
            }
        }
        tx.commit();
        // Gathers table statistics for SQLite's query planner; it has to follow the inserts to
        // describe the full tables.
        db->exec(QStringLiteral("analyze"));
    }
};

MonthDatabase *g_db = nullptr;

// One fixed set of switches for every employee, so the runs stay comparable; fields not set here
// keep their defaults.
TurnoverGainCalc::Options calcOptions()
{
    TurnoverGainCalc::Options o;
    o.calcMode = 4;
    o.sectionMode = 1;
    o.distSpecify = true;
    o.distBillKind = true;
    o.cardTurnover = true;
    return o;
}

// Every employee's month: lines priced band by band per category, summed
// into the four quadrants of every category.
void BM_MonthCalc(benchmark::State &state)
{
    // Built once outside the timed loop and reused for all employees, so what is timed is the
    // calculation itself.
    TurnoverGainCalc calc(*g_db->dao);
    for (auto _ : state) {
        double total = 0;
        for (int e = 1; e <= kEmployees; ++e) {
            const TurnoverGainCalc::Result r = calc.Calculate(e, kStart, kEnd, calcOptions());
            for (const auto &c : r.categories)
                total += c.GainTotal();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_MonthCalc)->Unit(benchmark::kMillisecond);

// The bare aggregates of the same figures, employee by employee as the
// calculation goes: turnover and customers per category, designation and
// bill kind of the employee's lines, read from the employee's own lines
// first as the calculation reads them.
void BM_MonthCalc_Bare(benchmark::State &state)
{
    // In SQLite a cross join keeps the tables in the written order, so the planner cannot start
    // from the bills instead. The join conditions therefore stand in the where clause.
    QSqlQuery q = bench::PreparedQuery(
        *g_db->db,
        "select d.intProItemType, a.bitIsAssigner, iif(c.intBuyerType=3,2,1), count(distinct c.intID), "
        "sum(a.decTurnoverMoney) from Sale_EntryEmployee a cross join Sale_BillEntry b cross join Sale_Bill c "
        "cross join ProductItem d where a.intEmployeeID=? and b.intID=a.intSaleEntryID and c.intID=b.intBillID and "
        "d.intID=b.intItemID and c.dtmFillDate>=? and c.dtmFillDate<? and c.intBackOut=0 and c.dtmAccountTime is "
        "not null group by 1, 2, 3");
    for (auto _ : state) {
        double total = 0;
        for (int e = 1; e <= kEmployees; ++e) {
            q.bindValue(0, e);
            // The limits are bound as text. With the year first and fixed widths, text order is
            // also time order, provided the stored dates use the same layout.
            q.bindValue(1, kStart.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            q.bindValue(2, kEnd.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            q.exec();
            // Reading to the last row ends the statement, so it can be bound again for the next
            // employee. Just the turnover is added up, but the database still has to count the
            // distinct bills.
            while (q.next())
                total += q.value(4).toDouble();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_MonthCalc_Bare)->Unit(benchmark::kMillisecond);

// The month's commission summary: every line with its bill, employee and item.
void BM_MonthSummary(benchmark::State &state)
{
    CardAndSaleGainList list(*g_db->db);
    CardAndSaleGainList::Filter f;
    f.startDate = kStart.date();
    // The filter takes plain dates, so the exclusive February 1 is turned into January 31, the
    // last day of the month.
    f.endDate = kEnd.date().addDays(-1);
    f.onlyWithMoney = false;
    for (auto _ : state) {
        // The list is fetched anew in each iteration; using its size keeps the result alive for
        // the compiler.
        const SheetRows rows = list.Fetch(f);
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_MonthSummary)->Unit(benchmark::kMillisecond);

// The bare read of the same lines and columns.
void BM_MonthSummary_Bare(benchmark::State &state)
{
    // Item and employee are left joined, so a line without a match would still be listed with
    // empty names; lines and bills must exist on both sides.
    QSqlQuery q = bench::PreparedQuery(
        *g_db->db,
        "select c.vhrBillCode, c.vhrAddCode, m.vhrName, c.dtmFillDate, d.vhrName, a.decGainMoney, a.decTurnoverMoney, "
        "a.decGainValue, b.decAmount from Sale_EntryEmployee a inner join Sale_BillEntry b on a.intSaleEntryID=b.intID "
        "inner join Sale_Bill c on b.intBillID=c.intID left join ProductItem d on b.intItemID=d.intID left join "
        "Employee m on m.intID=a.intEmployeeID where c.intBackOut=0 and c.dtmFillDate>=? and c.dtmFillDate<? "
        "order by c.dtmFillDate");
    for (auto _ : state) {
        q.bindValue(0, kStart.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        q.bindValue(1, kEnd.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        q.exec();
        int rows = 0;
        while (q.next()) {
            // Each value is read because turning columns into QVariant is part of a listing's
            // cost. The 9 must match the number of selected columns.
            for (int i = 0; i < 9; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_MonthSummary_Bare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    // A mistyped option ends the program here, before time is spent on filling the month.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        MonthDatabase database;
        // A database that could not be opened leaves dao null, so no benchmark may start.
        if (!database.ok)
            return 1;
        // The benchmarks registered above are not run until RunSpecifiedBenchmarks, so setting the
        // pointer here is early enough.
        g_db = &database;
        bench::RatioReporter reporter(
            {{"BM_MonthCalc", "BM_MonthCalc_Bare"}, {"BM_MonthSummary", "BM_MonthSummary_Bare"}});
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Cleared before the block destroys the database, so the pointer never outlives what it
        // points to.
        g_db = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
