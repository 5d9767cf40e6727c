// What the data access object costs per look-up the cashier makes for every
// bill line (item price by category and card type, calculation mode, key
// map), against the same single-row SELECT through a bare prepared QSqlQuery.
// The database is made by the upgrade script beside the program and holds
// 20,000 items and 100,000 key-map rows.
#include "BenchDatabase.h"
#include "BenchSaleStubs.h"
#include "core/sys/DbConnection.h"
#include "core/data/MemTable.h"
#include "data_access/Tdm_DAO.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace quellix;

namespace {

const int kItems = bench::Sized(20000, 200);
// Must be at least twice kItems, because the look-ups by global key go up to 500000 + 2 * kItems:
// 540000 at full size, which is row 40,000 of the 100,000, and 500400 in the small run, which is
// row 400 of 1,000.
const int kKeyMapRows = bench::Sized(100000, 1000);
constexpr int kCategories = 50;
constexpr int kModes = 10;

// Owns the filled database and the data access object under test. The member order matters:
// members are destroyed in reverse, so dao goes before the connection, common and uploads it was
// built with, and the connection goes before the temporary folder that holds its file.
struct BenchDatabase
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    bench::BenchCommon common;
    bench::NoQueue uploads;
    std::unique_ptr<Tdm_DAO> dao;
    // Stays false when the database could not be opened; db and dao are then null, so main checks
    // this before it sets g_db.
    bool ok = false;

    BenchDatabase()
    {
        db = bench::OpenBenchDatabase(dir.path());
        if (!db)
            return;
        // The key map's own schema may not be written yet; the look-up indexes
        // are what the map needs either way.
        db->exec(QStringLiteral("create table if not exists Sys_GlobalKeyCorrRecords (intID integer primary key "
                                "autoincrement, intTableID integer, uGUID text, intLocalKey integer, intGlobalKey integer)"));
        db->exec(QStringLiteral("create index if not exists ix_bench_keymap_local on Sys_GlobalKeyCorrRecords "
                                "(intTableID, intLocalKey)"));
        db->exec(QStringLiteral("create index if not exists ix_bench_keymap_global on Sys_GlobalKeyCorrRecords "
                                "(intTableID, intGlobalKey)"));
        fill();
        dao = std::make_unique<Tdm_DAO>(*db, common, uploads);
        ok = true;
    }

    // Fills the tables so that each look-up the benchmarks make finds a row; a miss would cost a
    // different amount of work and blur the comparison.
    void fill()
    {
        // One transaction around roughly 150,000 inserts; without it SQLite would commit each
        // statement on its own and the setup would take far longer.
        DbTransaction tx(*db);
        for (int m = 1; m <= kModes; ++m)
            db->exec(QStringLiteral("insert into Empl_ItemGainCalcMode (intID, vhrCode, vhrName, intCalcGainCate) "
                                    "values (?, ?, ?, 1)"),
                     {m, QString::number(m).rightJustified(3, QLatin1Char('0')), QStringLiteral("M%1").arg(m)});
        // Categories 1001 to 1050 get a mode, while items use 1000 to 1049. Category 1000
        // therefore has none, which does no harm: its items are the multiples of 50, all even, and
        // even items get a mode of their own below.
        for (int c = 1; c <= kCategories; ++c)
            db->exec(QStringLiteral("insert into ItemCate_GainCalcMode (intItemCateID, intItemGainCalcModeID) values (?, ?)"),
                     {1000 + c, 1 + c % kModes});
        for (int i = 1; i <= kItems; ++i) {
            db->exec(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intDataType, intProItemType, "
                                    "decOutPrice, uGUID) values (?, ?, ?, 0, ?, ?, ?)"),
                     {i, QString::number(i).rightJustified(6, QLatin1Char('0')), QStringLiteral("项目%1").arg(i),
                      1000 + i % kCategories, 50 + i % 100, QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0'))});
            // Half the items have their own mode and the odd ones fall back to their category's,
            // so both branches of the mode look-up are used. Item 7 has no row here and takes mode
            // 1 + 7 % 10 = 8 from category 1007.
            if (i % 2 == 0)
                db->exec(QStringLiteral("insert into Item_GainCalcMode (intItemID, intItemGainCalcModeID) values (?, ?)"),
                         {i, 1 + i % kModes});
            // Five price rows per item. For price category 1 and card type 7 the look-up finds 40,
            // 35 and 30; the rows for card type 8 and category 2 are there to be filtered out.
            db->exec(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, intCardTypeID, decPrice) "
                                    "values (?, 1, 1, 0, 40), (?, 1, 2, 0, 35), (?, 1, 3, 7, 30), (?, 1, 3, 8, 28), "
                                    "(?, 2, 1, 0, 45)"),
                     {i, i, i, i, i});
        }
        for (int k = 1; k <= kKeyMapRows; ++k) {
            // The first kItems rows belong to table 46 and the rest to table 63. Local keys run on
            // across both, so table 63 starts at local key kItems + 1.
            const int table = k <= kItems ? 46 : 63;
            db->exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, uGUID, intLocalKey, intGlobalKey) "
                                    "values (?, ?, ?, ?)"),
                     {table, QStringLiteral("%1").arg(k, 16, 16, QLatin1Char('0')), k, 500000 + k});
        }
        tx.commit();
    }
};

// Benchmark functions receive only their State, so the database reaches them through this pointer.
// It is set in main just before the run and cleared before the database is destroyed.
BenchDatabase *g_db = nullptr;

// The same statements the data access object prepares, run through a bare
// prepared QSqlQuery with positional values.
const char *const kPriceSql =
    "select a.decOutPrice as decPrice, "
    "(select decPrice from Item_PriceSet where (intItemID=a.intID) and (intPriceCate=?) and (intPriceType=1) limit 1), "
    "(select decPrice from Item_PriceSet where (intItemID=a.intID) and (intPriceCate=?) and (intPriceType=2) limit 1), "
    "(select decPrice from Item_PriceSet where (intItemID=a.intID) and (intPriceCate=?) and (intPriceType=3) "
    "and (intCardTypeID=?) limit 1) from ProductItem a where a.intID=?";
// The item's own mode wins over its category's. The inner join then drops a mode that
// Empl_ItemGainCalcMode does not hold, so such an item gives no row, which the caller reads as 0.
const char *const kModeSql =
    "select a.intItemGainCalcModeID from (select iif(b.intItemGainCalcModeID is not null,"
    "b.intItemGainCalcModeID,c.intItemGainCalcModeID) as intItemGainCalcModeID "
    "from ProductItem a left join Item_GainCalcMode b on b.intItemID=a.intID "
    "left join ItemCate_GainCalcMode c on a.intProItemType=c.intItemCateID where a.intID=?"
    ") a inner join Empl_ItemGainCalcMode b on a.intItemGainCalcModeID=b.intID limit 1";
const char *const kGlobalSql =
    "select intGlobalKey from Sys_GlobalKeyCorrRecords where (intTableID=?) and (intLocalKey=?) limit 1";
const char *const kLocalSql =
    "select intLocalKey from Sys_GlobalKeyCorrRecords where (intTableID=?) and (intGlobalKey=?) limit 1";

QSqlQuery prepared(const char *sql)
{
    return bench::PreparedQuery(*g_db->db, sql);
}

// Spreads the look-ups over the table instead of walking neighbouring rows. 7919 shares no factor
// with 20000 or 200, so kItems calls in a row visit every item once: n = 1, 2, 3 give 7920, 15839,
// 3758. The product is taken in 64 bits because an int would overflow after about 271,000
// iterations.
int itemOf(qint64 n)
{
    return int(1 + (n * 7919) % kItems);
}

void BM_ItemPrice_Bare(benchmark::State &state)
{
    QSqlQuery q = prepared(kPriceSql);
    qint64 n = 0;
    for (auto _ : state) {
        // Positions follow the question marks in kPriceSql: the price category three times, then
        // the card type, then the item.
        q.bindValue(0, 1);
        q.bindValue(1, 1);
        q.bindValue(2, 1);
        q.bindValue(3, 7);
        q.bindValue(4, itemOf(++n));
        q.exec();
        q.next();
        // The outer select returns the item's row even when a price is not set, leaving NULL in
        // that column. A missing base price falls back to decOutPrice; a missing member or card
        // price becomes -1.
        double base = q.isNull(1) ? q.value(0).toDouble() : q.value(1).toDouble();
        double member = q.isNull(2) ? -1.0 : q.value(2).toDouble();
        double card = q.isNull(3) ? -1.0 : q.value(3).toDouble();
        // Ends the read so that the prepared statement can be bound and run again, without
        // preparing it anew.
        q.finish();
        benchmark::DoNotOptimize(base + member + card);
    }
}

void BM_ItemPrice_Dao(benchmark::State &state)
{
    qint64 n = 0;
    double base = 0, member = 0, card = 0;
    for (auto _ : state) {
        // Price category 1, card type 7 and the same sequence of items as the bare query, since n
        // starts at 0 in both.
        g_db->dao->GetItemPrice(1, itemOf(++n), 3, 7, base, member, card);
        benchmark::DoNotOptimize(base + member + card);
    }
}

void BM_CalcMode_Bare(benchmark::State &state)
{
    QSqlQuery q = prepared(kModeSql);
    qint64 n = 0;
    for (auto _ : state) {
        q.bindValue(0, itemOf(++n));
        q.exec();
        const int mode = q.next() ? q.value(0).toInt() : 0;
        q.finish();
        benchmark::DoNotOptimize(mode);
    }
}

void BM_CalcMode_Dao(benchmark::State &state)
{
    qint64 n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(g_db->dao->GetItemGainCalcModeId(itemOf(++n)));
}

void BM_GlobalKeyOfLocal_Bare(benchmark::State &state)
{
    QSqlQuery q = prepared(kGlobalSql);
    qint64 n = 0;
    for (auto _ : state) {
        q.bindValue(0, 46);
        // Table 46 holds local keys 1 to kItems, exactly the range of itemOf, so each look-up
        // hits: 7920 gives 507920.
        q.bindValue(1, itemOf(++n));
        q.exec();
        const int key = q.next() ? q.value(0).toInt() : 0;
        q.finish();
        benchmark::DoNotOptimize(key);
    }
}

void BM_GlobalKeyOfLocal_Dao(benchmark::State &state)
{
    qint64 n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(g_db->dao->GlobalKeyOfLocal(46, itemOf(++n)));
}

void BM_LocalKeyOfGlobal_Bare(benchmark::State &state)
{
    QSqlQuery q = prepared(kLocalSql);
    qint64 n = 0;
    for (auto _ : state) {
        q.bindValue(0, 63);
        // Skips the kItems rows of table 46 to land in table 63. At full size the first look-up
        // asks for 527920 and finds local key 27920.
        q.bindValue(1, 500000 + kItems + itemOf(++n));
        q.exec();
        const int key = q.next() ? q.value(0).toInt() : 0;
        q.finish();
        benchmark::DoNotOptimize(key);
    }
}

void BM_LocalKeyOfGlobal_Dao(benchmark::State &state)
{
    qint64 n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(g_db->dao->LocalKeyOfGlobal(63, 500000 + kItems + itemOf(++n)));
}

} // namespace

// The names matter: main builds its pairs from the part between "BM_" and "_Bare" or "_Dao", so a
// new pair must also be added to the list there.
BENCHMARK(BM_ItemPrice_Bare);
BENCHMARK(BM_ItemPrice_Dao);
BENCHMARK(BM_CalcMode_Bare);
BENCHMARK(BM_CalcMode_Dao);
BENCHMARK(BM_GlobalKeyOfLocal_Bare);
BENCHMARK(BM_GlobalKeyOfLocal_Dao);
BENCHMARK(BM_LocalKeyOfGlobal_Bare);
BENCHMARK(BM_LocalKeyOfGlobal_Dao);

int main(int argc, char **argv)
{
    // Created before the database is opened, because Qt's SQL drivers need an application object.
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // Built only after the arguments are accepted, so a mistyped option fails at once instead
        // of after the fill. The block destroys the database while the application object still
        // exists.
        BenchDatabase database;
        if (!database.ok)
            return 1;
        g_db = &database;
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const char *name : {"ItemPrice", "CalcMode", "GlobalKeyOfLocal", "LocalKeyOfGlobal"})
            pairs.emplace_back(std::string("BM_") + name + "_Dao", std::string("BM_") + name + "_Bare");
        bench::RatioReporter reporter(std::move(pairs));
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_db = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
