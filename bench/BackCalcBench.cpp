// Back-calculating the day tables of a year of 300 bills a day, beside bare
// SQL aggregates over the same rows (the report ends with the ratio of the
// rebuild over them, and of the rebuild's own aggregates read alone); and
// settling a bill while that year is
// being rebuilt on the back-calculation's own connection, beside settling it
// on an idle database.
#include "BenchDatabase.h"
#include "core/sys/DbError.h"
#include "core/sys/DbLock.h"
#include "core/sys/IRunContext.h"
#include "reports/Tdm_BackCalc.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace quellix;
using namespace quellix::bench;

namespace {

// A pinned clock, no log and no run parameters, extra pay modes or server.
struct QuietShop : IRunContext, Tdm_BackCalc::IShopLinks
{
    QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    void SetRunParam(const QString &, const QString &) override {}
    void Log(const QString &, int) override {}
    QDateTime GetNow() override { return QDateTime(QDate(2026, 1, 1), QTime(12, 0)); }
    QList<Tdm_BackCalc::ExtraPayMode> ExtraPayModes() override { return {}; }
    void SendFeedback(const QString &, const QString &) override {}
    void RefreshBusinessGroup(int, const QDate &) override {}
};

struct Year
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    DbLock lock;
    QuietShop shop;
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
        backCalc = std::make_unique<Tdm_BackCalc>(db->settings(), lock, shop, shop);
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

    // The rows the rebuilds read, read by plain aggregates with nothing
    // written: the same bills (settled, not voided, merged bills settled by
    // their parent), lines, serving rows, item kinds, payments, card operations,
    // deposits and withdrawals, joined and filtered as the rebuilds do, but
    // summed once per employee, item or card instead of split by sex,
    // designation and buyer kind. So the floor is the best plain SQL can do
    // over the same rows, not over fewer.
    double bareDay(const QDate &day)
    {
        const QString s = day.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        const QString e = day.addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        double sum = 0;
        for (const auto &[sql, n] : std::initializer_list<std::pair<const char *, int>>{
                 // Serving rows of the day's bills and of bills merged into them.
                 {"with bills as materialized (select b.intID from Sale_Bill b where b.dtmFillDate>=? and b.dtmFillDate<? and b.intBackOut=0 "
                  "and ifnull(b.intIsAccount,0)<>0 and ifnull(case when b.intParentBillID is null then b.dtmAccountTime else "
                  "ifnull((select ifnull(p.dtmAccountTime,'') from Sale_Bill p where p.intID=b.intParentBillID), b.dtmAccountTime) end,'')"
                  "<>'') "
                  "select e.intEmployeeID, l.intItemID, sum(e.decTurnoverMoney), sum(e.decGainMoney), sum(p.intDataType) from bills x "
                  "cross join Sale_BillEntry l on l.intBillID=x.intID cross join Sale_EntryEmployee e on e.intSaleEntryID=l.intID left join "
                  "ProductItem p on p.intID=l.intItemID where e.intEmployeeID>0 group by e.intEmployeeID, l.intItemID",
                  2},
                 // The day's lines with their counted / specified payments and designation.
                 {"select l.intItemID, sum(l.decAmount), sum(l.decDiscountTotal), sum(exists(select 1 from Sale_PayItemTimeDetails t "
                  "join Sale_BillPayDetails pd on pd.intID=t.intPayDetailID where t.intSaleEntryID=l.intID and pd.intBillID=b.intID "
                  "and pd.intType=1)), sum(exists(select 1 from Sale_EntryEmployee e where e.intSaleEntryID=l.intID and "
                  "ifnull(e.bitIsAssigner,0)<>0)) from Sale_BillEntry l join Sale_Bill b on b.intID=l.intBillID where b.intBackOut=0 "
                  "and ifnull(b.intIsAccount,0)<>0 and b.dtmFillDate>=? and b.dtmFillDate<? group by l.intItemID",
                  2},
                 // Card-operation commissions, deposits and new cards of the day.
                 {"select g.intEmployeeID, sum(g.decGainMoney), sum(g.decTurnoverMoney) from Card_OperateRecords r join "
                  "Member_CardOperateGainDetails g on g.intCORID=r.intID where (r.dtmBillDate>=? and r.dtmBillDate<?) or "
                  "(ifnull(r.dtmBillDate,'')='' and r.dtmTime>=? and r.dtmTime<?) group by g.intEmployeeID union all "
                  "select g.intEmployeeID, count(*), 0 from SaveMoneyBill m join Card_OperateRecords r on r.intBillID=m.intID join "
                  "Member_CardOperateGainDetails g on g.intCORID=r.intID where m.dtmBillDate>=? and m.dtmBillDate<? "
                  "group by g.intEmployeeID",
                  6},
                 // Card money of the day: card payments, packages, counted
                 // settlements, deposits, withdrawals.
                 {"with b as (select intID, intCardID from Sale_Bill where intBackOut=0 and dtmFillDate>=? and dtmFillDate<?) "
                  "select pd.intCardID, sum(pd.decPayMoney) from Sale_BillPayDetails pd join b on b.intID=pd.intBillID where "
                  "pd.intType=1 and pd.intPayMode=2 group by pd.intCardID union all select b.intCardID, sum(i.decMoney) from "
                  "Sale_PackageInnerItems i join Sale_BillEntry l on l.intID=i.intSaleEntryID join b on b.intID=l.intBillID "
                  "group by b.intCardID union all select b.intCardID, sum(t.decPayMoney) from Sale_PayItemTimeDetails t join "
                  "Sale_BillPayDetails pd on pd.intID=t.intPayDetailID join b on b.intID=pd.intBillID where pd.intType=1 and "
                  "pd.intPayMode=7 group by b.intCardID union all select intMemberCardID, sum(decAccountMoney) from SaveMoneyBill "
                  "where dtmBillDate>=? and dtmBillDate<? group by intMemberCardID union all select intCardID, sum(decMoney) from "
                  "Card_WithdrawalRecords where dtmBillDate>=? and dtmBillDate<? group by intCardID",
                  6},
             }) {
            QVariantList values;
            for (int i = 0; i < n; i += 2)
                values << s << e;
            const auto rows = db->records(QString::fromLatin1(sql), values);
            for (const QSqlRecord &r : rows)
                sum += r.value(2).toDouble();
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
    std::atomic<int> rebuilt{0}, refused{0};
    std::thread worker([&] {
        DbConnection::forCurrentThread(y.db->settings()).exec(QStringLiteral("pragma synchronous=NORMAL"));
        while (!stop.load())
            for (int d = 0; d < y.days && !stop.load(); ++d) {
                // Settling back to back keeps the write lock nearly all the
                // time, so a rebuild can wait out its busy time-out; it is
                // counted and the next day goes on, as the queue would.
                try {
                    y.rebuildDay(y.first.addDays(d), nullptr);
                    ++rebuilt;
                } catch (const DbError &) {
                    ++refused;
                }
            }
        DbConnection::dropForCurrentThread(y.db->settings().databaseFile);
    });
    for (auto _ : state)
        settleOne(y);
    stop = true;
    worker.join();
    state.counters["days_rebuilt"] = rebuilt.load();
    state.counters["rebuilds_timed_out"] = refused.load();
}

} // namespace

// The CPU column counts every thread of the process (the year is rebuilt on
// the module's own thread), so the ratios can be read from it on a loaded
// machine too, where the wall-clock column moves with the other work.
BENCHMARK(BM_BackCalcYear)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_BareAggregatesYear)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_SameAggregatesYear)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_SettleIdle)->Unit(benchmark::kMicrosecond)->MinTime(MinTime(2.0));
BENCHMARK(BM_SettleWhileAYearIsRebuilt)->Unit(benchmark::kMicrosecond)->MinTime(MinTime(2.0));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    // The rebuild of the year is held to bare SQL aggregates over the same
    // rows (target: 2x), not to its own aggregates read again.
    RatioReporter reporter({{"BM_BackCalcYear/iterations:1/process_time", "BM_BareAggregatesYear/iterations:1/process_time"},
                            {"BM_SameAggregatesYear/iterations:1/process_time",
                             "BM_BareAggregatesYear/iterations:1/process_time"}},
                           true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The database goes before the application object.
    g_year.reset();
    return 0;
}
