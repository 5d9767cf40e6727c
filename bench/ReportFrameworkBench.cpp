// The reports over a year of 300 bills a day (with their lines, serving
// employees and payments), the attendance of twenty employees, income and
// expense bills and points exchanges: each report the database keeps,
// through the runner (conditions bound, read-only guard, rows copied), beside
// the same statement run bare; each coded report over the whole year; and
// every coded report searched in its window, the grid shown and painted.
// "Time" is the wall time, "CPU" this thread's.
#include "BenchDatabase.h"
#include "reports/framework/IReportContext.h"
#include "reports/framework/IReportMemberMoney.h"
#include "reports/framework/TDM_CodedReports.h"
#include "reports/framework/TDM_StoredReports.h"

#include "reports/framework/ui/ReportCells.h"
#include "reports/framework/ui/TfrmCodedReport.h"
#include "core/widgets/SheetGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>

using namespace quellix;
using namespace quellix::bench;

namespace {

class BenchSystem : public IReportContext, public IReportMemberMoney
{
public:
    QDateTime Now() override { return QDateTime(QDate(2026, 1, 1), QTime(12, 0)); }
    QString ShopName() override { return QStringLiteral("shop"); }
    QString UserName() override { return QStringLiteral("user"); }
    void NeedPurview(int) override {}
    QList<QPair<int, QString>> SaleExtraPayModes() override { return {{22, QStringLiteral("A")}, {23, QStringLiteral("W")}}; }
    bool BusinessDayWindow(const QDate &, const QDate &, QDateTime &, QDateTime &) override { return false; }
    SheetRows SaveMoneyBills(const QDateTime &, const QDateTime &, int) override { return {}; }
    SheetRows SaveMoneyDays(const QDateTime &, const QDateTime &, int) override { return {}; }
    SheetRows Withdrawals(const QDateTime &, const QDateTime &, int) override { return {}; }
    SheetRows WithdrawalDays(const QDateTime &, const QDateTime &, int) override { return {}; }
};

struct Year
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    BenchSystem system;
    std::unique_ptr<TDM_StoredReports> stored;
    std::unique_ptr<TDM_CodedReports> coded;
    QDate first{2025, 1, 1};
    int days = Sized(365, 2);
    int billsPerDay = Sized(300, 5);

    Year()
    {
        db = OpenBenchDatabase(dir.path());
        for (int e = 1; e <= 20; ++e)
            db->exec(QStringLiteral("insert into Employee(intID,vhrCode,vhrName,bitIsDel) values(?,?,?,0)"),
                     {e, QStringLiteral("%1").arg(e, 2, 10, QLatin1Char('0')), QString::fromUtf8("员工%1").arg(e)});
        db->exec(QStringLiteral("insert into Gift(intID,vhrName) values(1,'G1'),(2,'G2')"));
        DbTransaction tx(*db);
        for (int d = 0; d < days; ++d) {
            const QDate day = first.addDays(d);
            for (int i = 0; i < billsPerDay; ++i)
                addBill(day, i);
            addDay(day);
        }
        tx.commit();
        db->exec(QStringLiteral("analyze"));
        stored = std::make_unique<TDM_StoredReports>(*db, system);
        coded = std::make_unique<TDM_CodedReports>(*db, system, system);
    }
    ~Year()
    {
        coded.reset();
        stored.reset();
        DbConnection::dropForCurrentThread(db->settings().databaseFile);
    }

    // The customer of a bill, by name: one of 1,500 members or a walk-in.
    static QVariant buyer(const QDate &day, int i)
    {
        if (i % 3 == 0)
            return QString::fromUtf8("散客");
        return QString::fromUtf8("会员顾客%1").arg((day.dayOfYear() * 7 + i) % 1500);
    }

    void addBill(const QDate &day, int i)
    {
        const QString at = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" %1:%2:00").arg(9 + i / 30, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        db->exec(QStringLiteral("insert into Sale_Bill(vhrBillCode,vhrAddCode,dtmFillDate,intBuyerSex,intIsAccount,intBackOut,"
                                "intAccountManID,decSaleTotal,decDiscountTotal,decPreferentialMoney,vhrFillMan,vhrBuyerName,"
                                "vhrBuyerCardCode) values(?,?,?,?,?,?,11,100,90,10,'M',?,?)"),
                 {QStringLiteral("%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(i, 4, 10, QLatin1Char('0')),
                  QString::number(i), at, 1 + i % 2, i % 50 == 49 ? 0 : 1, i % 100 == 99 ? 1 : 0, buyer(day, i),
                  i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("8%1").arg((day.dayOfYear() * 7 + i) % 1500, 6, 10, QLatin1Char('0')))});
        const qint64 bill = db->lastInsertId();
        // Two or three lines (2.83 a bill), as a shop's year of bills has;
        // every line but half of the third has its serving employee.
        const int lines = i % 6 == 0 ? 2 : 3;
        for (int l = 0; l < lines; ++l) {
            db->exec(QStringLiteral("insert into Sale_BillEntry(intBillID,intItemType,intItemID,vhrItemName,vhrItemType,decAmount,"
                                    "decPrice,decTotal,decDiscount,decDiscountTotal,vhrEmployeeName) values(?,?,?,?,?,1,60,60,1,45,?)"),
                     {bill, 1 + l % 2, 1 + (i + l) % 30, QString::fromUtf8("洗剪吹项目%1").arg((i + l) % 30),
                      QString::fromUtf8("类别%1").arg(i % 5), QString::fromUtf8("员工%1").arg(1 + (i + l) % 20)});
            const qint64 line = db->lastInsertId();
            if (l == 2 && i % 2 == 1)
                continue;
            db->exec(QStringLiteral("insert into Sale_EntryEmployee(intSaleBillID,intSaleEntryID,intEmployeeID,bitIsAssigner,"
                                    "decTurnoverMoney,decGainMoney) values(?,?,?,?,45,5)"),
                     {bill, line, 1 + i % 20, i % 2});
        }
        db->exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney,decCashMoney,decAddCent) "
                                "values(1,?,1,50,60,5)"),
                 {bill});
        db->exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney,decMoneyCardSurplus) "
                                "values(1,?,?,40,100)"),
                 {bill, i % 3 == 0 ? 22 : 2});
    }

    void addDay(const QDate &day)
    {
        const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
        for (int e = 1; e <= 20; ++e)
            for (int io = 1; io <= 2; ++io)
                db->exec(QStringLiteral("insert into CheckWorkLog(intWorkClassID,vhrWorkClass,intEmployeeID,vhrEmployeeCode,"
                                        "vhrEmployeeName,intInOut,intStatusID,vhrStatus,intProperty,decCWMoney,dtmFactTime,"
                                        "intAuditing) values(1,'C',?,?,?,?,1,?,?,?,?,1)"),
                         {e, QStringLiteral("%1").arg(e, 2, 10, QLatin1Char('0')), QStringLiteral("E%1").arg(e), io,
                          e % 4 == 0 ? QStringLiteral("L") : QStringLiteral("N"), e % 4 == 0 ? -1 : 0, 10.0,
                          d + (io == 1 ? QStringLiteral(" 09:00:00") : QStringLiteral(" 18:00:00"))});
        for (int x = 0; x < 3; ++x) {
            db->exec(QStringLiteral("insert into Expense_Bill(vhrBillCode,dtmBillDate,intBillType,dtmAuditTime,intIsDel) "
                                    "values(?,?,?,?,0)"),
                     {d + QString::number(x), d, 1 + x % 2, d});
            db->exec(QStringLiteral("insert into Expense_BillEntry(intBillID,vhrItemName,decPayMoney) values(?,?,25)"),
                     {db->lastInsertId(), QStringLiteral("X%1").arg(x)});
        }
        for (int x = 0; x < 10; ++x)
            db->exec(QStringLiteral("insert into CentConvertGift(vhrMemberCardNO,intGiftID,decAmount,decTotalCent,dtmCreateTime) "
                                    "values(?,?,1,100,?)"),
                     {QString::number(8000 + x), 1 + x % 2, d + QStringLiteral(" 10:00:00")});
    }

    // A stored report's statement with the whole year as its conditions.
    ReportStatement statement(int reportId)
    {
        QList<ReportParam> params = stored->LoadParams(reportId);
        for (ReportParam &p : params) {
            if (p.token.contains(QLatin1String("Begin")))
                p.value = p.dataType == QLatin1String("date") ? QStringLiteral("2025-01-01") : QStringLiteral("2025-01-01 00:00:00");
            if (p.token.contains(QLatin1String("End")))
                p.value = p.dataType == QLatin1String("date") ? QStringLiteral("2025-12-31") : QStringLiteral("2025-12-31 23:59:59");
        }
        ReportStatement st;
        TDM_StoredReports::Bind(stored->ReportSql(reportId), params, st);
        return st;
    }
};

std::unique_ptr<Year> g_year;

Year &year()
{
    if (!g_year)
        g_year = std::make_unique<Year>();
    return *g_year;
}

void BM_StoredReport(benchmark::State &state)
{
    Year &y = year();
    const ReportStatement st = y.statement(int(state.range(0)));
    std::size_t rows = 0;
    for (auto _ : state)
        rows = y.stored->Run(st).rows.size();
    state.counters["rows"] = double(rows);
}

// The same statement and values, prepared and read forward only, every
// value touched.
void BM_StoredReportBare(benchmark::State &state)
{
    Year &y = year();
    const ReportStatement st = y.statement(int(state.range(0)));
    std::size_t rows = 0;
    for (auto _ : state) {
        QSqlQuery q(y.db->database());
        q.setForwardOnly(true);
        q.prepare(st.sql);
        for (const QVariant &v : st.values)
            q.addBindValue(v);
        q.exec();
        rows = 0;
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

void BM_CodedReport(benchmark::State &state)
{
    Year &y = year();
    ReportChoices c;
    c.begin = QDate(2025, 1, 1);
    c.end = QDate(2025, 12, 31);
    c.itemType = 0;
    // Every employee where the report lets all be chosen; the commission
    // summary is of one.
    c.employeeId = CodedReport(state.range(0)) == CodedReport::EmpGainTotal ? 1 : 0;
    c.workdayWindow = false;
    std::size_t rows = 0;
    for (auto _ : state)
        rows = y.coded->Run(CodedReport(state.range(0)), c).rows.rows.size();
    state.counters["rows"] = double(rows);
}

// A report window searching the whole year: the rows read, the grid filled
// and its first screen painted.
void BM_CodedReportForm(benchmark::State &state)
{
    Year &y = year();
    TfrmCodedReport form(*y.coded, y.system, CodedReport(state.range(0)), nullptr);
    form.resize(1024, 768);
    form.show();
    for (QDateEdit *edit : form.findChildren<QDateEdit *>())
        edit->setDate(edit->objectName() == QStringLiteral("dtBegin") ? QDate(2025, 1, 1) : QDate(2025, 12, 31));
    // Services and products both, as the report runs above: the most rows.
    if (auto *itemType = form.findChild<QComboBox *>(QStringLiteral("cbItemType")))
        itemType->setCurrentIndex(itemType->findData(0));
    QCoreApplication::processEvents();
    int rows = 0;
    for (auto _ : state) {
        form.ExecuteQuery();
        form.Grid()->viewport()->repaint();
        rows = form.Grid()->DataRowCount();
    }
    state.counters["rows"] = double(rows);
}

// The grid of a report window alone: the rows read once, then each time
// the grid filled with them (columns fitted, footer summed) and its first
// screen painted, as the window does after its search.
void BM_CodedReportGrid(benchmark::State &state)
{
    Year &y = year();
    ReportChoices c;
    c.begin = QDate(2025, 1, 1);
    c.end = QDate(2025, 12, 31);
    const CodedReport report = CodedReport(state.range(0));
    const CodedResult result = y.coded->Run(report, c);
    QList<SheetGrid::Column> columns;
    for (const CodedColumn &col : y.coded->Describe(report).columns) {
        SheetGrid::Column g{col.field, col.title};
        const QString format = col.format;
        g.show = [format](const QVariant &v) { return ReportCells::Text(format, v); };
        columns << g;
    }
    SheetGrid grid;
    grid.resize(780, 560);
    grid.SetColumns(columns);
    grid.show();
    std::vector<std::size_t> order(result.rows.rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    QCoreApplication::processEvents();
    for (auto _ : state) {
        grid.FillRows(result.rows, true, order);
        grid.viewport()->repaint();
    }
    state.counters["rows"] = double(grid.DataRowCount());
}

} // namespace

BENCHMARK(BM_StoredReport)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->MinTime(MinTime(1.0));
BENCHMARK(BM_StoredReportBare)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->MinTime(MinTime(1.0));
BENCHMARK(BM_CodedReport)->DenseRange(0, 11)->Unit(benchmark::kMillisecond)->Iterations(Tiny() ? 1 : 3);
// Every report window as it opens (the employee commission details for all
// employees, of services and products).
BENCHMARK(BM_CodedReportForm)->DenseRange(0, 11)->Unit(benchmark::kMillisecond)->Iterations(Tiny() ? 1 : 3);
BENCHMARK(BM_CodedReportGrid)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(Tiny() ? 1 : 3);

int main(int argc, char **argv)
{
    // The report windows are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The database goes before the application object.
    g_year.reset();
    return 0;
}
