// What the daily stock movement summary costs: the rows of a whole year of
// audited bills (a purchase and twenty sales a day over 100 products, each
// sale linked to its batch) written by TDM_Material_InOut_Category_Day,
// against one bare aggregate statement that sums the same figures into the
// same table. Each run is rolled back, so every run starts without rows.
#include "BenchDatabase.h"
#include "BenchSize.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "stock/TDM_Material_InOut_Category_Day.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quellix;

namespace {

// Each day uses five products, so the whole range comes round every 20 days. It must stay a
// multiple of 5 for the daily groups to repeat evenly.
constexpr int kProducts = 100;
// Two sales a day over a month when the tests only run it once.
const int kSalesPerDay = bench::Sized(20, 2);
const QDate kFirstDay(2025, 1, 1);
// The last day is included: 365 days at full size, 31 in the small run.
const QDate kLastDay = bench::Tiny() ? QDate(2025, 1, 31) : QDate(2025, 12, 31);

// Owns the year of bills and the summary object under test. The lock is declared before the
// summary that is built with it, so it outlives the summary; the connection is handed over
// separately on each Refresh.
struct YearDatabase
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    DbLock lock;
    std::unique_ptr<TDM_Material_InOut_Category_Day> summary;
    bool ok = false;

    YearDatabase()
    {
        db = bench::OpenBenchDatabase(dir.path());
        if (!db)
            return;
        summary = std::make_unique<TDM_Material_InOut_Category_Day>(db->settings(), lock);
        DbTransaction tx(*db);
        for (int p = 1; p <= kProducts; ++p)
            db->exec(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intDataType, decTotalAmount, decCostPrice,"
                                    " decTotalMoney) values (?, ?, ?, 1, 10, 5, 50)"),
                     {p, QStringLiteral("P%1").arg(p), QStringLiteral("产品%1").arg(p)});
        // The three inserts are prepared once and only rebound for each row, which keeps the setup
        // short: at full size there are 7,665 bills, 9,125 lines and 7,300 links.
        QSqlQuery bill = bench::PreparedQuery(*db, "insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut)"
                                                   " values (?, 'B', ?, 1, 0)");
        QSqlQuery line = bench::PreparedQuery(*db, "insert into Material_BillEntry (intBillID, intMaterialID, decAmount, intProperty,"
                                                   " decPrice, decTotal, decStock, decUnitChangeRate) values (?, ?, ?, ?, ?, ?, ?, 1)");
        QSqlQuery link = bench::PreparedQuery(*db, "insert into Material_ProductOutEntry (intProductID, intBillEntryID, intOutBillEntryID,"
                                                   " decOutAmount, dtmOutTime) values (?, ?, ?, 1, ?)");
        // Zero-based start of the day's group of five: day 1 uses products 1 to 5, day 2 uses 6 to
        // 10, and day 21 is back at 1 to 5.
        int product = 0;
        for (QDate d = kFirstDay; d <= kLastDay; d = d.addDays(1)) {
            const QString at = d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
            bill.bindValue(0, 1);
            bill.bindValue(1, at);
            bill.exec();
            // Read before the sales below reuse the same query, since their inserts would replace
            // the id.
            const QVariant buy = bill.lastInsertId();
            QList<int> batches;
            for (int i = 0; i < 5; ++i) {
                line.bindValue(0, buy);
                line.bindValue(1, 1 + (product + i) % kProducts);
                line.bindValue(2, 10);
                line.bindValue(3, 1);
                line.bindValue(4, 5);
                line.bindValue(5, 50);
                // What is left of the batch at full size: 10 bought less the four sales each of
                // the five products gets from 20 a day.
                line.bindValue(6, 6);
                line.exec();
                // Kept in product order, so that a sale can find its batch by the same index s %
                // 5.
                batches << line.lastInsertId().toInt();
            }
            for (int s = 0; s < kSalesPerDay; ++s) {
                // Sales rotate through the five products bought that day, so each sale takes from
                // a batch of its own product.
                const int p = 1 + (product + s % 5) % kProducts;
                bill.bindValue(0, 2);
                bill.bindValue(1, at);
                bill.exec();
                line.bindValue(0, bill.lastInsertId());
                line.bindValue(1, p);
                line.bindValue(2, 1);
                line.bindValue(3, -1);
                line.bindValue(4, 9);
                line.bindValue(5, 9);
                line.bindValue(6, 0);
                line.exec();
                link.bindValue(0, p);
                link.bindValue(1, line.lastInsertId());
                // Links the sale line to the purchase line it was taken from; the cost of the sale
                // is read through this link.
                link.bindValue(2, batches.at(s % 5));
                link.bindValue(3, at);
                link.exec();
            }
            product = (product + 5) % kProducts;
        }
        tx.commit();
        ok = true;
    }
};

// Set in main for the length of the run, as the benchmark functions take no argument but their
// State.
YearDatabase *g_year = nullptr;

void BM_DayMovementYear_Bare(benchmark::State &state)
{
    DbConnection &db = *g_year->db;
    QString sums;
    QStringList columns;
    // The order is the bill type: entry t - 1 names the columns for intBillType t, so the names
    // cannot be reordered on their own.
    const char *const types[] = {"BuyIn", "SaleOut", "CheckIn", "CheckOut", "BuyerBackIn", "CompanyBackOut", "UseOut", "AllotIn", "AllotOut"};
    for (int t = 1; t <= 9; ++t) {
        columns << QStringLiteral("dec%1Amount").arg(QLatin1String(types[t - 1])) << QStringLiteral("dec%1Money").arg(QLatin1String(types[t - 1]));
        // Amount then money, matching the column order built above. SQLite's total() gives 0 where
        // sum() would give NULL, so the seven types without bills here still yield figures.
        sums += QStringLiteral(", total(case when a.intBillType=%1 then b.decAmount end), total(case when a.intBillType=%1 then b.decTotal end)")
                    .arg(t);
    }
    // Prepared outside the loop, so only running it is timed. It makes one row per day and
    // product, 1,825 for the full year. Such a row has 10 in for 50 and 4 out for 36, with a sale
    // cost of 4 * 5 = 20 taken from the linked batch line.
    QSqlQuery aggregate = bench::PreparedQuery(
        db, QStringLiteral("insert into Material_InOut_Category_Day (dtmDate, intMaterialID, decStock, decCostPrice, decStockMoney, %1,"
                           " decSaleOutCost, decTotalInAmount, decTotalOutAmount, decTotalAmount, decTotalMoney, intUpload)"
                           " select date(a.dtmBillDate), b.intMaterialID, p.decTotalAmount, p.decCostPrice, p.decTotalMoney%2,"
                           " total(case when a.intBillType=2 then b.decAmount * (select y.decPrice from Material_ProductOutEntry z"
                           " join Material_BillEntry y on z.intOutBillEntryID=y.intID where z.intBillEntryID=b.intID limit 1) end),"
                           " total(case when a.intBillType in (1,3,5,8) then b.decAmount end),"
                           " total(case when a.intBillType in (2,4,6,7,9) then b.decAmount end), total(b.decAmount), total(b.decTotal), 0"
                           " from Material_Bill a join Material_BillEntry b on a.intID=b.intBillID left join ProductItem p on p.intID=b.intMaterialID"
                           " where a.dtmBillDate>=? and a.dtmBillDate<? and a.intBackOut<>1 and a.intIsAudit=1"
                           " group by date(a.dtmBillDate), b.intMaterialID")
                .arg(columns.join(QStringLiteral(", ")), sums)
                .toUtf8()
                .constData());
    for (auto _ : state) {
        db.begin();
        aggregate.bindValue(0, kFirstDay.toString(QStringLiteral("yyyy-MM-dd")));
        // The upper bound is the day after, and exclusive. Bill dates are text with a time, and
        // "2025-12-31 10:00:00" sorts after "2025-12-31", so comparing with the last day itself
        // would lose its bills.
        aggregate.bindValue(1, kLastDay.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
        aggregate.exec();
        // Removes the rows again so that the next iteration inserts into an empty table; begin and
        // rollback are timed in both benchmarks alike.
        db.rollback();
    }
}

void BM_DayMovementYear_Summary(benchmark::State &state)
{
    DbConnection &db = *g_year->db;
    for (auto _ : state) {
        db.begin();
        // Covers the same days as the bare statement, but is given the last day itself. It works
        // on the connection whose transaction was opened here, so the rollback undoes its rows.
        g_year->summary->Refresh(db, kFirstDay, kLastDay, {});
        db.rollback();
    }
}

} // namespace

// Setting the unit does not change the benchmark's name, so main can pair the two by their plain
// function names.
BENCHMARK(BM_DayMovementYear_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayMovementYear_Summary)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // The block closes the database before the application object goes away; a database that
        // failed to open ends the program with 1 and nothing is measured.
        YearDatabase database;
        if (!database.ok)
            return 1;
        g_year = &database;
        bench::RatioReporter reporter(
            std::vector<std::pair<std::string, std::string>>{{"BM_DayMovementYear_Summary", "BM_DayMovementYear_Bare"}});
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_year = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
