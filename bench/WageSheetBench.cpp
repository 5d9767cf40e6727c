// What the monthly wage sheet of a shop of 200 employees costs: opening
// the month (its columns from the wage items and every row) and computing
// every row (names, base pay, card and item commission, turnover
// commission, check-work attendance, wage items and total), each beside
// bare SQL that reads the same rows and sums the same sources.
#include "BenchDatabase.h"
#include "BenchSaleStubs.h"
#include "BenchSize.h"
#include "commission/CommissionCalc.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "data_access/Tdm_DAO.h"
#include "staff/TDM_Employee.h"
#include "staff/wages/EmployeeWageSheet.h"
#include "tests/testmain/FakeLineGainSettings.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quellix;

namespace {

// With 200 employees the fill writes 8,205 rows: 5 wage items, 200 employees and 20 commission and
// 20 attendance rows for each of them. With 20 employees it is 825.
const int kEmployees = bench::Sized(200, 20);
constexpr int kItems = 5;
constexpr int kYear = 2026;
constexpr int kPeriod = 3;
// These bounds must enclose the dates that the fill writes, the 1st to the 20th of March 2026, or
// the calculation benchmarks would sum nothing.
const QDateTime kBegin(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime kEnd(QDate(2026, 3, 31), QTime(23, 59, 59));

// The fixture of all four benchmarks. Members are destroyed in reverse order, so the order here
// matters: the sheet goes before the objects it was built from, and the temporary folder is
// removed last, after the database in it is released.
struct WageDatabase
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    bench::BenchCommon common;
    bench::NoQueue uploads;
    std::unique_ptr<Tdm_DAO> dao;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> profile;
    std::unique_ptr<TDM_Employee> employee;
    test::FakeLineGainSettings shop;
    std::unique_ptr<CommissionCalc> commission;
    std::unique_ptr<EmployeeWageSheet> sheet;
    bool ok = false;

    WageDatabase()
    {
        db = bench::OpenBenchDatabase(dir.path());
        if (!db)
            return;
        // The rows go in before the settings are loaded and before EnsureWageRows runs. The fill
        // itself writes nothing to Employee_Wage, the table that the bare open query reads.
        fill();
        dao = std::make_unique<Tdm_DAO>(*db, common, uploads);
        dao->LoadTurnoverGainSections();
        profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*db);
        employee = std::make_unique<TDM_Employee>(*db, *profile, *dao, TDM_Employee::Context{});
        employee->LoadSettings();
        commission = std::make_unique<CommissionCalc>(*dao, shop);
        sheet = std::make_unique<EmployeeWageSheet>(*db, *dao, *employee, *commission);
        sheet->EnsureWageRows(kYear, kPeriod, {});
        // Reached only when the database opened; main ends with 1 while this is still false.
        ok = true;
    }

    void fill()
    {
        // One transaction holds all the inserts; otherwise SQLite would commit each statement on
        // its own and the setup would take far longer.
        DbTransaction tx(*db);
        // Odd items add and even ones subtract: 10 - 20 + 30 - 40 + 50 gives a net 30 per
        // employee. The name is also the key by which the bare calculation looks an item up, so
        // both texts must stay alike.
        for (int i = 1; i <= kItems; ++i)
            db->exec(QStringLiteral("insert into WageItem (vhrCode, vhrName, intIsAdd, decMoney, intShowNO, vhrKey) "
                                    "values (?, ?, ?, ?, ?, ?)"),
                     {QString::number(i), QStringLiteral("工资项目%1").arg(i), i % 2 ? 1 : -1, 10.0 * i, i,
                      QStringLiteral("Item%1").arg(i)});
        for (int e = 1; e <= kEmployees; ++e) {
            // The code is padded to four digits, 7 becoming 0007, so that sorting it as text gives
            // the numeric order. Base pay runs from 2001 upwards and differs for each employee.
            db->exec(QStringLiteral("insert into Employee (intID, vhrCode, vhrName, decBasePay, intStatus) "
                                    "values (?, ?, ?, ?, 1)"),
                     {e, QStringLiteral("%1").arg(e, 4, 10, QLatin1Char('0')), QStringLiteral("员工%1").arg(e),
                      2000 + e});
            for (int d = 1; d <= 20; ++d) {
                // The time is literal text in the format: a QDate format has no letters for hours,
                // and digits and colons pass through, so day 5 gives 2026-03-05 10:00:00.
                const QString day = QDate(2026, 3, d).toString(QStringLiteral("yyyy-MM-dd 10:00:00"));
                // Twenty rows of 1.5 make 30 per employee. bitValid must not be 0, or the bare
                // query would skip them.
                db->exec(QStringLiteral("insert into Member_CardOperateGainDetails (intEmployeeID, intGainType, "
                                        "decGainMoney, dtmTime, bitValid) values (?, 1, ?, ?, 1)"),
                         {e, 1.5, day});
                // The bare query multiplies intProperty by the amount, so -1 makes these rows
                // deductions; it reads only rows with intAuditing 1.
                db->exec(QStringLiteral("insert into CheckWorkLog (intEmployeeID, intProperty, decCWMoney, "
                                        "dtmFactTime, intAuditing) values (?, -1, 2, ?, 1)"),
                         {e, day});
            }
        }
        tx.commit();
        // Runs after the commit so that SQLite's planner statistics describe the filled tables and
        // not empty ones.
        db->exec(QStringLiteral("analyze"));
    }
};

// Benchmark functions receive nothing but their state, so the fixture reaches them through this
// pointer. It is not owned here; main sets it just before the run and clears it before the fixture
// is destroyed.
WageDatabase *g_db = nullptr;

// Columns and CalcEmployee both take their switches from here, so the columns are built under the
// same settings as the values computed for them.
EmployeeWageSheet::Switches switches()
{
    EmployeeWageSheet::Switches s;
    s.shiftAttendance = false;
    return s;
}

// The month opened: the columns from the wage items, every row read.
void BM_SheetOpen(benchmark::State &state)
{
    for (auto _ : state) {
        const auto columns = g_db->sheet->Columns(kYear, kPeriod, switches());
        const auto rows = g_db->sheet->LoadRows(kYear, kPeriod, {});
        // Using both sizes keeps the compiler from dropping the loads as unused work.
        benchmark::DoNotOptimize(columns.size() + rows.size());
    }
}

void BM_SheetOpen_Bare(benchmark::State &state)
{
    // Both statements are prepared outside the timed loop, so a pass measures only running them
    // and reading their rows.
    QSqlQuery items = bench::PreparedQuery(*g_db->db, "select vhrKey, vhrName, bitIsStop from WageItem "
                                                      "order by intShowNO, vhrCode");
    QSqlQuery rows = bench::PreparedQuery(*g_db->db, "select w.*, e.vhrCode from Employee_Wage w left join Employee e "
                                                     "on e.intID = w.intEmployeeID where w.intAccountYear=? and "
                                                     "w.intAccountPeriod=? order by w.vhrEmployeeCode");
    for (auto _ : state) {
        items.exec();
        int n = 0;
        while (items.next())
            n += items.value(0).toString().size();
        rows.bindValue(0, kYear);
        rows.bindValue(1, kPeriod);
        rows.exec();
        const int columns = rows.record().count();
        double sum = 0;
        // Each cell is fetched and converted, so no column is left unread; text that is no number
        // adds 0 but still costs its conversion.
        while (rows.next())
            for (int c = 0; c < columns; ++c)
                sum += rows.value(c).toDouble();
        benchmark::DoNotOptimize(sum + n);
    }
}

// Every row computed from its sources.
void BM_SheetCalc(benchmark::State &state)
{
    // Columns and rows are loaded once, before timing starts, so that the loop measures the
    // calculation alone. Each pass computes the same row set again.
    const auto columns = g_db->sheet->Columns(kYear, kPeriod, switches());
    auto rows = g_db->sheet->LoadRows(kYear, kPeriod, {});
    for (auto _ : state) {
        g_db->sheet->CalcEmployee(rows, columns, -1, kBegin, kEnd, switches());
        benchmark::DoNotOptimize(rows.size());
    }
}

// The same sources summed per employee by bare statements.
void BM_SheetCalc_Bare(benchmark::State &state)
{
    QSqlQuery employees = bench::PreparedQuery(*g_db->db, "select intID, vhrName, decBasePay from Employee");
    QSqlQuery card = bench::PreparedQuery(*g_db->db, "select sum(decGainMoney) from Member_CardOperateGainDetails "
                                                     "where intEmployeeID=? and bitValid<>0 and datetime(dtmTime)>=? "
                                                     "and datetime(dtmTime)<?");
    QSqlQuery item = bench::PreparedQuery(*g_db->db,
                                          "select sum(c.decGainMoney) from (Sale_Bill a inner join Sale_BillEntry b "
                                          "on a.intID=b.intBillID) inner join Sale_EntryEmployee c on "
                                          "b.intID=c.intSaleEntryID where c.intEmployeeID=? and date(a.dtmFillDate) "
                                          "between ? and ? and a.intIsAccount=1 and a.intBackOut<>1");
    QSqlQuery turnover = bench::PreparedQuery(*g_db->db,
                                              "select sum(c.decTurnoverMoney) from Sale_Bill a inner join "
                                              "Sale_EntryEmployee c on a.intID=c.intSaleBillID where "
                                              "c.intEmployeeID=? and a.dtmFillDate>=? and a.dtmFillDate<?");
    // Grouped by employee, this runs once per pass and covers everyone, unlike the other sums,
    // which run once for each employee.
    QSqlQuery attendance = bench::PreparedQuery(*g_db->db, "select intEmployeeID, sum(intProperty * \"考勤金额\") from "
                                                           "V_CheckWorkLog where intAuditing=1 and date(\"登记时间\") "
                                                           "between ? and ? group by intEmployeeID");
    QSqlQuery wage = bench::PreparedQuery(*g_db->db, "select intIsAdd * decMoney from WageItem where vhrName=? and "
                                                     "bitIsStop=0");
    // Year-first text of fixed width compares in time order, so the bounds can be bound as
    // strings.
    const QString b = kBegin.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString e = kEnd.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (auto _ : state) {
        double sum = 0;
        employees.exec();
        while (employees.next()) {
            const int id = employees.value(0).toInt();
            sum += employees.value(2).toDouble();
            // The three statements take employee, begin and end at the same positions, which lets
            // one loop bind them all. A new statement here must keep that order.
            for (QSqlQuery *q : {&card, &item, &turnover}) {
                q->bindValue(0, id);
                q->bindValue(1, b);
                q->bindValue(2, e);
                q->exec();
                // An aggregate without grouping returns one row even when nothing matches; its
                // null sum then becomes 0.
                if (q->next())
                    sum += q->value(0).toDouble();
            }
            // Looked up again for each employee: with 200 employees and 5 items that is 1,000
            // executions a pass, beside 600 for the three sums.
            for (int i = 1; i <= kItems; ++i) {
                wage.bindValue(0, QStringLiteral("工资项目%1").arg(i));
                wage.exec();
                if (wage.next())
                    sum += wage.value(0).toDouble();
            }
        }
        // date() yields the day alone, so the bounds are cut to ten characters, 2026-03-01 and
        // 2026-03-31; between includes both days.
        attendance.bindValue(0, b.left(10));
        attendance.bindValue(1, e.left(10));
        attendance.exec();
        while (attendance.next())
            sum += attendance.value(1).toDouble();
        benchmark::DoNotOptimize(sum);
    }
}

// The registered names are the strings by which main pairs each benchmark with its bare
// counterpart, so a renamed function must be renamed there too.
BENCHMARK(BM_SheetOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetOpen_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetCalc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetCalc_Bare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt loads its SQL drivers as plugins and needs an application object first, so this precedes
    // the database and outlives it.
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // The inner block destroys the fixture, and with it the temporary folder, before the
        // benchmark library shuts down and the application object goes.
        WageDatabase database;
        if (!database.ok)
            return 1;
        g_db = &database;
        bench::RatioReporter reporter({{"BM_SheetOpen", "BM_SheetOpen_Bare"}, {"BM_SheetCalc", "BM_SheetCalc_Bare"}});
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_db = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
