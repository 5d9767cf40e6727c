// What the commission look-ups cost for a month of bill lines: the per-line
// rule look-up (commission and performance of one serving employee) and the
// band commission of a turnover, each for 10,000 lines, against bare
// prepared QSqlQuery statements that read the rows the program reads
// (target: 2x or better).
#include "BenchDatabase.h"
#include "commission/TurnoverBandGains.h"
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
#include <vector>

using namespace quellix;

namespace {

// The smaller size is a multiple of the 200 employees too, so a short run still gives every
// employee a line.
const int kLines = bench::Sized(10000, 200);
constexpr int kJobs = 20;
constexpr int kEmployees = 200;
// Keep both sizes multiples of ten: the wrap-around in the line generator then leaves the item's
// last digit alone, and the share of lines that meet an override depends on that digit.
const int kItems = bench::Sized(2000, 50);
constexpr int kBands = 10;
// Jobs sit under the seeded top rows of the code tree, whose ids start at 1.
constexpr int kJobBase = 100;

// One serving employee of one bill line.
struct Line
{
    // job is the BaseData id, such as 119, not the number from 1 to 20. It must agree with the
    // employee's own row, because the bare statement searches by job while the program is given
    // the employee.
    int employee, job, item, billKind, cardType;
    double turnover;
};

// Members are destroyed in reverse order: dao goes before the connection and the two stubs it was
// built from, and the temporary directory goes last, after the connection into it has closed.
struct CommissionDatabase
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    bench::BenchCommon common;
    bench::NoQueue uploads;
    std::unique_ptr<Tdm_DAO> dao;
    std::vector<Line> lines;
    bool ok = false;

    CommissionDatabase()
    {
        db = bench::OpenBenchDatabase(dir.path());
        // ok stays false and dao stays null, and main then ends with code 1 before a benchmark can
        // use either.
        if (!db)
            return;
        // The rows must be committed before the sections are loaded, so this call stays ahead of
        // the two dao lines.
        fillRules();
        dao = std::make_unique<Tdm_DAO>(*db, common, uploads);
        dao->LoadTurnoverGainSections();
        ok = true;
    }

    // Every job has a rule for every item (bill kinds 1 and 2); one employee
    // in ten overrides a tenth of the items; whole-turnover bands per job.
    void fillRules()
    {
        // At full size the loops below run more than 60,000 inserts; one transaction replaces a
        // commit per statement.
        DbTransaction tx(*db);
        for (int j = 1; j <= kJobs; ++j)
            db->exec(QStringLiteral("insert into BaseData (intID, intParentID, vhrCode, vhrName) values (?, 2, ?, ?)"),
                     {kJobBase + j, QString::number(j).rightJustified(2, QLatin1Char('0')), QStringLiteral("工种%1").arg(j)});
        // Jobs are dealt out in turn: employee 20 gets 101, employee 1 gets 102 and employee 38
        // gets 119. The line generator below repeats this formula, so change both together.
        for (int e = 1; e <= kEmployees; ++e)
            db->exec(QStringLiteral("insert into Employee (intID, vhrCode, vhrName, intJobID) values (?, ?, ?, ?)"),
                     {e, QString::number(e), QStringLiteral("员工%1").arg(e), kJobBase + 1 + e % kJobs});
        for (int i = 1; i <= kItems; ++i) {
            db->exec(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intGainType, decGainValue) "
                                    "values (?, ?, ?, 19, 5)"),
                     {i, QString::number(i), QStringLiteral("项目%1").arg(i)});
            // One statement writes two rows, for bill kinds 1 and 2, which is why job and item are
            // bound twice. Both rows have card type 0.
            for (int j = 1; j <= kJobs; ++j)
                db->exec(QStringLiteral("insert into GainItemJob (intJobID, intItemID, intBillKind, intCardTypeID, "
                                        "intGainType, decGainValue, intGainType_A, decGainValue_A, decCost, "
                                        "bitCostPercent) values (?, ?, 1, 0, 19, 10, 19, 15, 5, 1), "
                                        "(?, ?, 2, 0, 19, 12, 19, 18, 5, 1)"),
                         {kJobBase + j, i, kJobBase + j, i});
            // The step of two gives turnover rows to jobs 101, 103 and so on up to 119. The other
            // ten have none, so the look-up is also timed when it comes back empty.
            for (int j = 1; j <= kJobs; j += 2)
                db->exec(QStringLiteral("insert into Item_JobTurnover (intJobID, intItemID, intItemOperateID, "
                                        "intItemOperateID2, intBillKind, intCardTypeID, intSpecifyMode, "
                                        "decTurnoverRate) values (?, ?, 0, 0, 1, 0, 1, 100)"),
                         {kJobBase + j, i});
        }
        // Employees 1, 11 up to 191 get rows for items 1, 11, 21 and so on. The generated lines
        // meet such a row exactly when n is a multiple of ten: n = 10 gives employee 171, item
        // 1191 and bill kind 1.
        for (int e = 1; e <= kEmployees; e += 10)
            for (int i = 1; i <= kItems; i += 10)
                db->exec(QStringLiteral("insert into GainItem (intEmployeeID, intItemID, intBillKind, intCardTypeID, "
                                        "intGainType, decGainValue) values (?, ?, 1, 0, 20, 8)"),
                         {e, i});
        // Ten adjoining bands cover 0 to 10,000: the first pays 5, the second 6, the last 14.
        // Mode, bill kind and category are not written, and the bare band query has to allow for
        // that.
        for (int j = 1; j <= kJobs; ++j)
            for (int b = 0; b < kBands; ++b)
                db->exec(QStringLiteral("insert into GainTurnoverByAreaJob (intJobID, decBeginTurnover, decEndTurnover, "
                                        "intGainType, decGainValue, decCostRate) values (?, ?, ?, 19, ?, 0)"),
                         {kJobBase + j, b * 1000, (b + 1) * 1000, 5 + b});
        tx.commit();
        // The lines are computed, not random, so both sides of a comparison and repeated runs
        // price the same work.
        for (int n = 0; n < kLines; ++n) {
            const int employee = 1 + (n * 37) % kEmployees;
            // For n = 1 this gives employee 38, job 119, item 1920, bill kind 2, card type 7 and
            // turnover 131. The turnover stays below kBands * 1000, so one of the job's bands
            // holds it.
            lines.push_back({employee, kJobBase + 1 + employee % kJobs, 1 + (n * 7919) % kItems, 1 + n % 2, n % 2 ? 7 : 0,
                             double((n * 131) % (kBands * 1000))});
        }
    }
};

// Benchmarks are plain functions without a context argument, so they reach the data through this
// pointer. main sets it for the time the database exists.
CommissionDatabase *g_db = nullptr;

QSqlQuery prepared(const char *sql)
{
    return bench::PreparedQuery(*g_db->db, sql);
}

// The rule rows a line needs when its job holds them, read straight.
void BM_LineLookup_Bare(benchmark::State &state)
{
    // Both statements are prepared before the timed loop, so preparation is not part of the
    // measured cost.
    QSqlQuery gain = prepared("select intGainType, decGainValue, intGainType_A, decGainValue_A, decCost, bitCostPercent "
                              "from GainItemJob where intJobID=? and intItemID=? and intBillKind=? and intCardTypeID=0 "
                              "order by intID limit 1");
    QSqlQuery turnover = prepared("select decTurnoverRate, decTurnoverValue from Item_JobTurnover where intJobID=? and "
                                  "intItemID=? and intItemOperateID=0 and intItemOperateID2=0 and intBillKind=1 and "
                                  "intCardTypeID=0 and intSpecifyMode=1 order by intID limit 1");
    for (auto _ : state) {
        double sum = 0;
        for (const Line &line : g_db->lines) {
            gain.bindValue(0, line.job);
            gain.bindValue(1, line.item);
            gain.bindValue(2, line.billKind);
            gain.exec();
            // A bill kind 1 rule adds 10 + 15 + 5 = 30 and a bill kind 2 rule 12 + 18 + 5 = 35.
            if (gain.next())
                sum += gain.value(1).toDouble() + gain.value(3).toDouble() + gain.value(4).toDouble();
            // Just one row is fetched, so the statement is still active here; finish() releases it
            // before the next line binds and runs it again.
            gain.finish();
            turnover.bindValue(0, line.job);
            turnover.bindValue(1, line.item);
            turnover.exec();
            if (turnover.next())
                sum += turnover.value(0).toDouble();
            turnover.finish();
        }
        // Without a visible use of sum the compiler could drop the additions that feed it.
        benchmark::DoNotOptimize(sum);
    }
    // Reports throughput in bill lines, since one iteration walks the whole list.
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_LineLookup_Dao(benchmark::State &state)
{
    for (auto _ : state) {
        double sum = 0;
        for (const Line &line : g_db->lines) {
            double r[6];
            // Passes the employee, not the job, together with the line's own card type, which is 7
            // on odd lines although the job rules are stored under 0.
            g_db->dao->GetItemGainSettings(line.employee, line.item, 0, 0, line.billKind, line.cardType, true, true,
                                           true, true, r[0], r[1], r[2], r[3], r[4], r[5]);
            double rate = 0, value = 0;
            g_db->dao->GetItemTurnoverSettings(line.item, 0, 0, line.employee, line.billKind, line.cardType, false,
                                               false, true, rate, value);
            sum += r[0] + r[1] + r[2] + r[3] + r[4] + r[5] + rate + value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The floor reads what the program reads for each turnover: the four kinds
// of band rule that may apply (the employee's and the job's, by category and
// for the whole turnover) in one statement prepared once, then takes the
// first band that holds the turnover.
void BM_BandGain_Bare(benchmark::State &state)
{
    // The text starts with a comma because it follows "select 1" to "select 4". That leading
    // number is column 0, so the begin and end limits are columns 2 and 3, the gain value 5 and
    // the cost rate 8.
    const QString columns = QStringLiteral(
        ", z.intID, z.decBeginTurnover, z.decEndTurnover, z.intGainType, z.decGainValue, z.intGainType_A, "
        "z.decGainValue_A, z.decCostRate from ");
    // A band without a mode counts as mode 1 when :dist is 0. With any other :dist it becomes
    // null, which equals nothing, and the row drops out. The bands filled above rely on the first
    // case.
    const QString mode = QStringLiteral("(iif(z.intTurnoverMode is null,iif(:dist<>0,null,1),z.intTurnoverMode)=:mode)");
    const QString category = QStringLiteral("((:kind=0) or (z.intItemKind=:kind)) and ((:cate=0) or (z.intTurnoverCate=:cate)) "
                                            "and (ifnull(z.intBillKind,1)=:bill) and ");
    const QString general = QStringLiteral("(ifnull(z.intItemKind,0)=0) and (ifnull(z.intTurnoverCate,0)=0) and ");
    const QString employee = QStringLiteral("GainTurnoverByArea z where (z.intEmployeeID=:emp) and ");
    // The job is found through the employee, so :emp is enough for all four branches.
    const QString job = QStringLiteral("GainTurnoverByAreaJob z where (z.intJobID in (select e.intJobID from Employee e "
                                       "where e.intID=:emp)) and ");
    // Ordering by branch number and then by id sets the precedence: employee by category, job by
    // category, employee in general, job in general.
    const QString sql = QStringLiteral("select 1") + columns + employee + category + mode + QStringLiteral(" union all select 2")
        + columns + job + category + mode + QStringLiteral(" union all select 3") + columns + employee + general + mode
        + QStringLiteral(" union all select 4") + columns + job + general + mode + QStringLiteral(" order by 1, 2");
    QSqlQuery band = prepared(sql.toUtf8().constData());
    for (auto _ : state) {
        double sum = 0;
        for (const Line &line : g_db->lines) {
            band.bindValue(QStringLiteral(":emp"), line.employee);
            band.bindValue(QStringLiteral(":dist"), 0);
            band.bindValue(QStringLiteral(":mode"), 1);
            band.bindValue(QStringLiteral(":kind"), 0);
            // Zero would switch the category test off; -1 keeps it on, so the first two branches
            // accept just rows marked -1. The filled bands come from the fourth branch.
            band.bindValue(QStringLiteral(":cate"), -1);
            band.bindValue(QStringLiteral(":bill"), 1);
            band.exec();
            bool found = false;
            // Rows are still fetched after the match, so the cost covers the full set of rules.
            while (band.next()) {
                // The lower limit belongs to the band and the upper one does not: a turnover of
                // 1000 falls in the second band.
                if (!found && band.value(2).toDouble() <= line.turnover && band.value(3).toDouble() > line.turnover) {
                    // Gain value and cost rate are both percentages, hence the 10000. A turnover
                    // of 1310 falls in the band paying 6: 1310 * 6 * 100 / 10000 = 78.6.
                    sum += line.turnover * band.value(5).toDouble() * (100 - band.value(8).toDouble()) / 10000;
                    found = true;
                }
            }
            band.finish();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// Shared body of the two benchmarks below, which differ in the last argument alone. The calculator
// is built anew for each line, so its construction is timed too.
void bandGain(benchmark::State &state, bool bandByBand)
{
    for (auto _ : state) {
        double sum = 0;
        for (const Line &line : g_db->lines)
            sum += TurnoverBandGains(*g_db->dao).CalcBandGain(line.employee, false, 0, 0, 1, line.turnover, false, bandByBand);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_BandGain_DaoWhole(benchmark::State &state)
{
    bandGain(state, false);
}

// Measured against the same bare statement as the whole-turnover variant, although that one prices
// a line with a single band.
void BM_BandGain_DaoBandByBand(benchmark::State &state)
{
    bandGain(state, true);
}

} // namespace

BENCHMARK(BM_LineLookup_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineLookup_Dao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandGain_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandGain_DaoWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandGain_DaoBandByBand)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must run before the check below, which rejects whatever arguments are left over.
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        CommissionDatabase database;
        if (!database.ok)
            return 1;
        g_db = &database;
        // Each pair names the measured benchmark and then its bare counterpart. The names are
        // those of the registered functions, so renaming one means changing it here too.
        bench::RatioReporter reporter({{"BM_LineLookup_Dao", "BM_LineLookup_Bare"},
                                       {"BM_BandGain_DaoWhole", "BM_BandGain_Bare"},
                                       {"BM_BandGain_DaoBandByBand", "BM_BandGain_Bare"}});
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_db = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
