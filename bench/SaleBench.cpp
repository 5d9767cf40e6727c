// What the cashier's data module costs: the commission of 10,000 bill lines
// through TDM_Sale::CalcLineGains against a bare loop that reads the same
// rows per line through statements prepared once and does the same
// arithmetic (target: 2x or better), and saving a bill of
// ten lines through TDM_Sale::SaveBill (numbering, header, lines in one
// transaction) against a bare transaction writing the same rows with
// prepared statements. Target for the save: 3x the bare transaction or better.
#include "tests/testmain/FakeSaleHost.h"
#include "BenchDatabase.h"
#include "BenchSaleStubs.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "data_access/IUploadQueue.h"
#include "data_access/Tdm_DAO.h"
#include "sale/ISaleStock.h"
#include "sale/TDM_Sale.h"
#include "upload/UpLoadData.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace quellix;

namespace {

// Times two jobs twice each over one temporary database, once as direct SQL and once through the
// sale module, and reports the module's time against the direct one. main builds the SaleDatabase,
// points g_db at it, runs the registered functions and clears the pointer before the database is
// destroyed. The commission pair walks the same ready-made list of lines and sums the money. The
// saving pair shares writeLines and its insert text, and the bills it commits stay in the database
// for whatever runs next.
const int kLines = bench::Sized(10000, 200);
constexpr int kBillLines = 10;

// Three serving employees per line, a mode of each kind.
struct GainLine
{
    // Row id in Empl_ItemGainCalcMode, or 0 for a line without a mode, which sends the bare loop
    // to the settings query.
    int modeId;
    SaleLineGains::Line line;
    std::vector<SaleLineGains::Employee> employees;
};

// Member order matters: destruction runs backwards, so the sale module goes before the modules and
// the connection it was built on, and the temporary folder goes last.
struct SaleDatabase
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    bench::BenchCommon common;
    std::unique_ptr<Tdm_DAO> dao;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> profile;
    DbLock lock;
    bench::NoStock stock;
    bench::NoQueue queue;
    std::unique_ptr<UpLoadData> upload;
    test::FakeSaleHost saleHost;
    std::unique_ptr<TDM_Sale> sale;
    std::vector<GainLine> lines;
    bool ok = false;

    SaleDatabase()
    {
        db = bench::OpenBenchDatabase(dir.path());
        // Leaves ok false and the module pointers null, so a caller must test ok before using any
        // of them.
        if (!db)
            return;
        dao = std::make_unique<Tdm_DAO>(*db, common, queue);
        profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*db);
        upload = std::make_unique<UpLoadData>(db->settings(), queue);
        saleHost.now = QDateTime(QDate(2026, 1, 1), QTime(10, 0));
        saleHost.userName = QStringLiteral("管理员");
        saleHost.shopId = 10001;
        // The lambda copies this plain pointer, so it stays usable after the constructor returns;
        // db is declared before saleHost and outlives it.
        DbConnection *d = db.get();
        // The code rule's arithmetic: the highest number plus one, six digits.
        saleHost.makeNewCode = [d](const QString &sql, const QString &) {
            // A result that is no number converts to 0 and gives 000001; 41 gives 000042. Six
            // digits is a minimum width, so longer numbers are not cut.
            return QStringLiteral("%1").arg(d->scalar(sql).toLongLong() + 1, 6, 10, QLatin1Char('0'));
        };
        sale = std::make_unique<TDM_Sale>(*db, *profile, lock, *dao, stock, *upload, saleHost);
        sale->LoadSettings();
        const int perEmployee = insertMode(1);
        const int poolMode = insertMode(2);
        lines.reserve(kLines);
        for (int i = 0; i < kLines; ++i) {
            GainLine g;
            // Lines cycle through no mode, kind 1 and kind 2. With 10,000 lines that is 3,334,
            // 3,333 and 3,333.
            g.modeId = i % 3 == 0 ? 0 : (i % 3 == 1 ? perEmployee : poolMode);
            g.line.total = 100 + i % 50;
            g.line.discount = i % 7;
            // The amount follows the same cycle as the mode: 1 without a mode, 2 for kind 1 and 3
            // for kind 2.
            g.line.amount = 1 + i % 3;
            g.line.coefficient = 0.8;
            for (int e = 0; e < 3; ++e) {
                SaleLineGains::Employee emp;
                // The three operate rates add up to 100, while the gain rates are 10, 20 and 30.
                // The second employee alone has a cost rate, and the third has a fixed value of 3
                // on every fifth line.
                emp.operateRate = 100.0 / 3;
                emp.gainRate = 10 + e * 10;
                emp.costRate = e == 1 ? 5 : 0;
                emp.gainValue = e == 2 && i % 5 == 0 ? 3 : 0;
                g.employees.push_back(emp);
            }
            lines.push_back(std::move(g));
        }
        ok = true;
    }

    // Returns the new row's id, which must be read before another insert on this connection
    // replaces it. Columns not named here take the table's defaults.
    int insertMode(int kind)
    {
        db->exec(QStringLiteral("insert into Empl_ItemGainCalcMode (vhrName, intCalcGainCate, intGainFactorMode, "
                                "intGainCalcBaseMode, intCostCalcBaseMode, intTurnoverCalcBaseMode) values ('m', ?, 1, 1, 1, 1)"),
                 {kind});
        return int(db->lastInsertId());
    }
};

SaleDatabase *g_db = nullptr;

// The floor reads per line what the program reads per line: the line's
// calculation mode, or for a line without one the five commission settings,
// each through a statement prepared once; then the same arithmetic.
void BM_LineGains_Bare(benchmark::State &state)
{
    // Prepared outside the timed loop, so an iteration pays for binding, running and reading but
    // not for parsing the SQL.
    QSqlQuery mode = bench::PreparedQuery(
        *g_db->db, "select intCalcGainCate, intGainFactorMode, intBeforeCostGainInCost, intUseItemOperateRate, "
                   "intCalcTurnoverHasItemCost, intFixGainBeforeCost, intFixGainNotMultiAmount, intGainCalcBaseMode, "
                   "intCostCalcBaseMode, intTurnoverCalcBaseMode from Empl_ItemGainCalcMode where intID=? limit 1");
    QSqlQuery settings = bench::PreparedQuery(
        *g_db->db, "select intID, vhrValue from BasicData_SystemProfile where intID in (104, 121, 122, 907, 908)");
    for (auto _ : state) {
        double sum = 0;
        for (const GainLine &g : g_db->lines) {
            SaleLineGains::Params p;
            if (g.modeId > 0) {
                mode.bindValue(0, g.modeId);
                mode.exec();
                if (mode.next()) {
                    // The indexes follow the select's column order; 4 and 9, the turnover columns,
                    // are fetched but not used. If no row is found, p keeps its defaults.
                    p.kind = mode.value(0).toInt();
                    p.factorMode = mode.value(1).toInt();
                    p.beforeCostGainInCost = mode.value(2).toInt() != 0;
                    p.useOperateRate = mode.value(3).toInt() != 0;
                    p.fixBeforeCost = mode.value(5).toInt() != 0;
                    p.fixNotMultiAmount = mode.value(6).toInt() != 0;
                    p.gainBase = mode.value(7).toInt();
                    p.costBase = mode.value(8).toInt();
                }
                // Ends the read so the statement can be bound and run again for the next line.
                mode.finish();
            } else {
                settings.exec();
                // The values are read for their cost alone: DoNotOptimize keeps the conversion
                // from being dropped, and the parameters below are fixed.
                while (settings.next())
                    benchmark::DoNotOptimize(settings.value(1).toString());
                settings.finish();
                p.kind = 1;
                p.factorMode = 1;
                p.costBase = 1;
                p.gainBase = 1;
            }
            const auto out = SaleLineGains::Calc(p, g.line, g.employees);
            for (const auto &o : out)
                sum += o.money;
        }
        // One iteration is a pass over all lines, so 50 ms for 10,000 lines would mean 5
        // microseconds a line.
        benchmark::DoNotOptimize(sum);
    }
}

void BM_LineGains_Sale(benchmark::State &state)
{
    for (auto _ : state) {
        double sum = 0;
        for (const GainLine &g : g_db->lines) {
            const auto out = g_db->sale->CalcLineGains(g.modeId, g.line, g.employees);
            for (const auto &o : out)
                sum += o.money;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The ten lines the entry frame writes with the header.
void writeLines(QSqlQuery &insertLine, int billId)
{
    // Opens no transaction of its own, so the rows belong to the one the caller has open. Item ids
    // run from 1 to 10.
    for (int i = 0; i < kBillLines; ++i) {
        insertLine.bindValue(0, billId);
        insertLine.bindValue(1, i + 1);
        insertLine.bindValue(2, QStringLiteral("项目"));
        insertLine.bindValue(3, 1.0);
        insertLine.bindValue(4, 88.0);
        insertLine.bindValue(5, 88.0);
        insertLine.exec();
    }
}

// The placeholder order is the bind order in writeLines; change both together.
const char *kInsertLine = "insert into Sale_BillEntry (intBillID, intItemID, vhrItemName, decAmount, decPrice, "
                          "decDiscountTotal) values (?, ?, ?, ?, ?, ?)";

void BM_SaveBill_Bare(benchmark::State &state)
{
    DbConnection &db = *g_db->db;
    QSqlQuery insertBill = bench::PreparedQuery(
        db, "insert into Sale_Bill (vhrBillCode, uGUID, intStationID, dtmCreateTime, intFillManID, vhrFillMan, "
            "decGainMoneyRote, intIsAccount, intBackOut, intInStati) values (?, ?, 1, '2026-01-01 10:00:00', 1, '管理员', 1, 0, 0, 1)");
    QSqlQuery insertLine = bench::PreparedQuery(db, kInsertLine);
    int n = 500000;
    for (auto _ : state) {
        // One commit covers the header and its ten lines; without it each of the eleven inserts
        // would commit by itself.
        db.begin();
        insertBill.bindValue(0, QString::number(++n));
        insertBill.bindValue(1, QUuid::createUuid().toString());
        insertBill.exec();
        // The header's id is taken before the call, since each line inserted replaces the last
        // insert id.
        writeLines(insertLine, insertBill.lastInsertId().toInt());
        db.commit();
    }
}

void BM_SaveBill_Sale(benchmark::State &state)
{
    QSqlQuery insertLine = bench::PreparedQuery(*g_db->db, kInsertLine);
    TDM_Sale::SaveInput input;
    // Ten lines of 88 each, matching what writeLines stores.
    input.saleTotal = 880;
    input.discountTotal = 880;
    // Holds insertLine by reference, so the query must outlive every SaveBill call that uses this
    // input.
    input.saveEntries = [&insertLine](int billId) { writeLines(insertLine, billId); };
    for (auto _ : state) {
        // Inside the timed loop, so starting the bill counts towards the cost of saving it.
        g_db->sale->NewBill();
        g_db->sale->SaveBill(input);
    }
}

} // namespace

BENCHMARK(BM_LineGains_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineGains_Sale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBill_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveBill_Sale)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // The inner block destroys the database while the Qt application object still exists.
        SaleDatabase database;
        if (!database.ok)
            return 1;
        g_db = &database;
        // Each pair names the measured benchmark first and its baseline second, so 12 ms against 8
        // ms is 1.5. The names must match the registered functions.
        bench::RatioReporter reporter(
            {{"BM_LineGains_Sale", "BM_LineGains_Bare"}, {"BM_SaveBill_Sale", "BM_SaveBill_Bare"}});
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_db = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
