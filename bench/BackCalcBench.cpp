// Back-calculating the day tables of a year of 300 bills a day, beside bare
// SQL aggregates over the same rows; and settling a bill while that year is
// being rebuilt on the back-calculation's own connection, beside settling it
// on an idle database.
#include "BenchDatabase.h"
#include "core/sys/DbLock.h"
#include "reports/Tdm_BackCalc.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace quellix;
using namespace quellix::bench;

namespace {

struct Year
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    DbLock lock;
    std::unique_ptr<Tdm_BackCalc> backCalc;
    QDate first{2025, 1, 1};
    int days = Sized(365, 2);
    int billsPerDay = Sized(300, 5);
    int nextBill = 0;

    Year()
    {
        db = OpenBenchDatabase(dir.path());
        db->exec(QStringLiteral("insert into ProductItem(intID,intDataType,vhrName) values(1,0,'S'),(2,1,'P')"));
        db->exec(QStringLiteral("insert into Employee(intID,vhrCode,vhrName,bitIsDel,intStatus) values(1,'1','A',0,1),(2,'2','B',0,1),"
                                "(3,'3','C',0,1)"));
        DbTransaction tx(*db);
        for (int d = 0; d < days; ++d)
            for (int i = 0; i < billsPerDay; ++i)
                addBill(first.addDays(d), i);
        tx.commit();
        Tdm_BackCalc::Context c;
        c.Now = [] { return QDateTime(QDate(2026, 1, 1), QTime(12, 0)); };
        backCalc = std::make_unique<Tdm_BackCalc>(db->settings(), lock, c);
    }
    ~Year()
    {
        backCalc.reset();
        DbConnection::dropForCurrentThread(db->settings().databaseFile);
    }

    // One settled bill as the cashier writes it: header, line, serving
    // employee, payment and the settlement mark.
    void addBill(const QDate &day, int i)
    {
        const QString at = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
        db->exec(QStringLiteral("insert into Sale_Bill(vhrBillCode,dtmFillDate,intBuyerSex,intBuyerType,intCardID,intIsAccount,"
                                "dtmAccountTime,intBackOut,decAccountReceivable) values(?,?,?,?,?,0,null,0,50)"),
                 {QString::number(++nextBill), at, 1 + i % 2, 1 + i % 3, i % 3 == 2 ? 7 : 0});
        const qint64 bill = db->lastInsertId();
        db->exec(QStringLiteral("insert into Sale_BillEntry(intBillID,intItemType,intItemID,decAmount,decTotal,decDiscountTotal) "
                                "values(?,?,?,1,60,50)"),
                 {bill, 1 + i % 2, 1 + i % 2});
        const qint64 line = db->lastInsertId();
        db->exec(QStringLiteral("insert into Sale_EntryEmployee(intSaleBillID,intSaleEntryID,intEmployeeID,bitIsAssigner,"
                                "decTurnoverMoney,decGainMoney) values(?,?,?,?,50,5)"),
                 {bill, line, 1 + i % 3, i % 2});
        db->exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney,intCardID) values(1,?,?,50,?)"),
                 {bill, i % 3 == 2 ? 2 : 1, i % 3 == 2 ? 7 : 0});
        db->exec(QStringLiteral("update Sale_Bill set intIsAccount=1, dtmAccountTime=dtmFillDate where intID=?"), {bill});
    }

    void rebuildDay(const QDate &day, DbConnection *on)
    {
        const QDateTime s(day, QTime(0, 0)), e(day.addDays(1), QTime(0, 0));
        backCalc->CalcEmployeeTurnoverTotal(on, s, e);
        backCalc->CalcItemTurnover(on, s, e);
        backCalc->CalcEmployeeItemTurnover(on, s, e);
        backCalc->CalcCardOperateHistory(0, on, s, e);
    }

    // The same figures read by plain aggregates, nothing written.
    double bareDay(const QDate &day)
    {
        const QString s = day.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        const QString e = day.addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        double sum = 0;
        // Each starts from the day's bills, as the rebuilds do, so the
        // baseline is the best plain SQL can do over the same rows.
        for (const char *sql : {
                 "select e.intEmployeeID, sum(e.decTurnoverMoney), sum(e.decGainMoney), count(distinct b.intID) from Sale_Bill b "
                 "cross join Sale_BillEntry l on l.intBillID=b.intID cross join Sale_EntryEmployee e on e.intSaleEntryID=l.intID "
                 "where b.intBackOut=0 and b.intIsAccount<>0 and b.dtmFillDate>=? and b.dtmFillDate<? group by e.intEmployeeID",
                 "select l.intItemID, sum(l.decAmount), sum(l.decTotal), sum(l.decDiscountTotal) from Sale_Bill b cross join "
                 "Sale_BillEntry l on l.intBillID=b.intID where b.intBackOut=0 and b.intIsAccount<>0 and b.dtmFillDate>=? and "
                 "b.dtmFillDate<? group by l.intItemID",
                 "select e.intEmployeeID, l.intItemID, sum(e.decTurnoverMoney), sum(e.decGainMoney) from Sale_Bill b cross join "
                 "Sale_BillEntry l on l.intBillID=b.intID cross join Sale_EntryEmployee e on e.intSaleEntryID=l.intID where "
                 "b.intBackOut=0 and b.intIsAccount<>0 and b.dtmFillDate>=? and b.dtmFillDate<? group by e.intEmployeeID, l.intItemID",
                 "select p.intCardID, sum(p.decPayMoney) from Sale_Bill b cross join Sale_BillPayDetails p on p.intBillID=b.intID "
                 "where p.intType=1 and p.intPayMode=2 and b.intBackOut=0 and b.dtmFillDate>=? and b.dtmFillDate<? group by p.intCardID",
             }) {
            QSqlQuery q = db->query(QString::fromLatin1(sql), {s, e});
            while (q.next())
                sum += q.value(1).toDouble();
        }
        return sum;
    }
};

std::unique_ptr<Year> g_year;

Year &year()
{
    if (!g_year)
        g_year = std::make_unique<Year>();
    return *g_year;
}

// The year's four day tables queued, then worked off as an operation
// window's close runs them: on the module's own thread and connection.
void BM_BackCalcYear(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state) {
        state.PauseTiming();
        for (int d = 0; d < y.days; ++d)
            for (int type : {1, 11, 12, 10})
                y.backCalc->AddDayTask(type, 0, y.first.addDays(d));
        state.ResumeTiming();
        y.backCalc->RunQueueNow(1);
    }
    state.counters["bills"] = double(y.days) * y.billsPerDay;
}

void BM_BareAggregatesYear(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state)
        for (int d = 0; d < y.days; ++d)
            benchmark::DoNotOptimize(y.bareDay(y.first.addDays(d)));
}

// The rebuilds' own aggregates over the same rows, read with nothing written.
void BM_SameAggregatesYear(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state)
        for (int d = 0; d < y.days; ++d)
            benchmark::DoNotOptimize(Tdm_BackCalc::ReadDayFigures(*y.db, QDateTime(y.first.addDays(d), QTime(0, 0)),
                                                                  QDateTime(y.first.addDays(d + 1), QTime(0, 0))));
}

// One bill settled in one transaction, as the cashier does it.
void settleOne(Year &y)
{
    DbTransaction tx(*y.db);
    y.addBill(QDate(2026, 1, 1), y.nextBill);
    tx.commit();
}

void BM_SettleIdle(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state)
        settleOne(y);
}

void BM_SettleWhileAYearIsRebuilt(benchmark::State &state)
{
    Year &y = year();
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        DbConnection::forCurrentThread(y.db->settings()).exec(QStringLiteral("pragma synchronous=NORMAL"));
        while (!stop.load())
            for (int d = 0; d < y.days && !stop.load(); ++d)
                y.rebuildDay(y.first.addDays(d), nullptr);
        DbConnection::dropForCurrentThread(y.db->settings().databaseFile);
    });
    for (auto _ : state)
        settleOne(y);
    stop = true;
    worker.join();
}

} // namespace

BENCHMARK(BM_BackCalcYear)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareAggregatesYear)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SameAggregatesYear)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SettleIdle)->Unit(benchmark::kMicrosecond)->MinTime(MinTime(2.0));
BENCHMARK(BM_SettleWhileAYearIsRebuilt)->Unit(benchmark::kMicrosecond)->MinTime(MinTime(2.0));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The database goes before the application object.
    g_year.reset();
    return 0;
}
