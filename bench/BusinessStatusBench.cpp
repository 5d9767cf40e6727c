// The business status sheet of a whole year of 300 bills a day (with the
// year's deposits, withdrawals, repayments and daily figures), beside bare
// SQL aggregates over the same rows: takings by pay mode, bills with guests
// and receivable, lines by kind, deposits by pay mode, withdrawals,
// repayments and the daily figures, each summed once.
#include "BenchDatabase.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "members/TDM_Model_Member.h"
#include "reports/IBusinessDaySources.h"
#include "reports/business/IBusinessSheetShop.h"
#include "reports/business/SaleStatusSheet.h"

#include <QTemporaryDir>

using namespace quellix;
using namespace quellix::bench;

namespace {

// The member figures through the member model's own statements; the shop's
// income and expense and customer returns are none in this shop.
class Sources : public IBusinessDaySources
{
public:
    // Keeps a reference and does not own the model, so the model must outlive this object; Year
    // declares `member` before `sources` and resets them in the opposite order.
    explicit Sources(TDM_Model_Member &member) : m_member(member) {}
    MemberTotals MemberMoneyTotals(const QDate &first, const QDate &last) override
    {
        const auto s = m_member.GetSaveMoneyTotals(QString(), first, last);
        MemberTotals t;
        t.paid = s.paid;
        t.cash = s.cash;
        t.bankCard = s.bankCard;
        t.withdrawals = m_member.GetWithdrawalTotal(QString(), first, last);
        t.serviceCharges = m_member.GetServiceChargeTotal(first, last);
        return t;
    }
    void CreditRepaymentTotals(const QDate &first, const QDate &last, double &cash, double &bankCard, double &free) override
    {
        m_member.GetCreditRepaymentTotals(first, last, cash, bankCard, free);
    }
    // Both results are written even though they are zero, so the caller never reads an unset
    // total.
    void IncomeExpenseTotals(const QDate &, const QDate &, double &expense, double &income) override { expense = income = 0; }
    double CustomerReturnTotal(const QDate &, const QDate &) override { return 0; }

private:
    TDM_Model_Member &m_member;
};

// Fixed answers in place of a live shop, so that each run reads the sheet under the same settings.
// Pay mode 22 has to be listed here because addBill books part of every seventh bill on it. The
// business date, 1 January 2026, is the day after the last day of a full run.
class Shop : public IBusinessSheetShop
{
public:
    QList<ExtraPayMode> ExtraPayModes() override { return {{22, QStringLiteral("支付宝"), true, true, true, true, true}}; }
    QString ShopName() override { return QStringLiteral("店"); }
    QString BossMobile() override { return QString(); }
    bool NewAccountStyle() override { return true; }
    QDate BusinessDate() override { return QDate(2026, 1, 1); }
    QDateTime Now() override { return QDateTime(QDate(2026, 1, 1), QTime(12, 0)); }
    bool HasRight(int) override { return true; }
    int UserID() override { return 1; }
};

// The generated shop and the objects that read it, shared by both benchmarks. Members are
// destroyed in reverse order of declaration, so `dir` stands first: its folder is removed only
// after the connection held in `db` is gone.
struct Year
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> profile;
    std::unique_ptr<TDM_Model_Member> member;
    std::unique_ptr<Sources> sources;
    Shop shop;
    std::unique_ptr<SaleStatusSheet> sheet;
    QDate first{2025, 1, 1};
    // 2025 has 365 days, so a full run covers 1 January to 31 December: 365 x 300 = 109,500 bills.
    // The tiny run has 2 x 5 = 10.
    int days = Sized(365, 2);
    int billsPerDay = Sized(300, 5);
    // Runs on across the days and is raised before use, so bill codes go "1", "2", "3" and no two
    // bills share one.
    int nextBill = 0;

    Year()
    {
        db = OpenBenchDatabase(dir.path());
        // One transaction around all the inserts; without it SQLite would commit each of several
        // hundred thousand statements by itself.
        DbTransaction tx(*db);
        for (int d = 0; d < days; ++d) {
            const QDate day = first.addDays(d);
            for (int i = 0; i < billsPerDay; ++i)
                addBill(day, i);
            addCardDay(day);
        }
        tx.commit();
        // Gathers the planner's statistics, which has to wait until the rows are in. Both
        // benchmarks then query the same analyzed tables.
        db->exec(QStringLiteral("analyze"));
        profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*db);
        member = std::make_unique<TDM_Model_Member>(*db, *profile);
        sources = std::make_unique<Sources>(*member);
        sheet = std::make_unique<SaleStatusSheet>(*db, *sources, shop);
        // Called once during the build, so its cost stays out of the timed loops.
        sheet->ReadNewAccountStyle();
    }
    // The sheet, the sources and the models go first, users before what they use, because the
    // connection they were built on is dropped in this body, while members left alone would be
    // destroyed only after it. The drop concerns the current thread's connection, so the Year must
    // be destroyed on the thread that built it.
    ~Year()
    {
        sheet.reset();
        sources.reset();
        member.reset();
        profile.reset();
        DbConnection::dropForCurrentThread(db->settings().databaseFile);
    }

    // A settled bill: header, a line, one or two payment lines; one in fifty voided.
    void addBill(const QDate &day, int i)
    {
        const QString at = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
        // The remainders of `i` choose the mix. Bill 149, for example, gives 149 % 3 = 2, so buyer
        // type 3 with card 7, and 149 % 50 = 49, so it is voided. The five bills a day of a tiny
        // run never reach 49, so none is voided there.
        db->exec(QStringLiteral("insert into Sale_Bill(vhrBillCode,dtmFillDate,intBuyerSex,intBuyerType,intCardID,intIsAccount,"
                                "dtmAccountTime,intBackOut,decAccountReceivable,decPreferentialMoney) values(?,?,?,?,?,1,?,?,50,10)"),
                 {QString::number(++nextBill), at, 1 + i % 2, 1 + i % 3, i % 3 == 2 ? 7 : 0, at, i % 50 == 49 ? 1 : 0});
        // Read before the next insert, which would replace it; the line and the payments below all
        // hang on this id.
        const qint64 bill = db->lastInsertId();
        db->exec(QStringLiteral("insert into Sale_BillEntry(intBillID,intItemType,intItemID,decAmount,decTotal,decDiscountTotal) "
                                "values(?,?,?,1,60,50)"),
                 {bill, 1 + i % 2, 1 + i % 2});
        // The card test comes first: bill 5 is paid by mode 2 although it divides by five, while
        // bill 10 (10 % 3 = 1) takes mode 6. Every seventh bill pays only 30 here and the other 20
        // on mode 22 below, so the payments still add up to the receivable 50.
        db->exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney,intCardID,decAddCent) "
                                "values(1,?,?,?,?,1)"),
                 {bill, i % 3 == 2 ? 2 : (i % 5 == 0 ? 6 : 1), i % 7 == 0 ? 30 : 50, i % 3 == 2 ? 7 : 0});
        if (i % 7 == 0)
            db->exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney) values(1,?,22,20)"),
                     {bill});
    }
    // Ten deposits, two withdrawals and a repayment a day, and the day's figures.
    void addCardDay(const QDate &day)
    {
        const QString at = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00");
        for (int i = 0; i < 10; ++i) {
            db->exec(QStringLiteral("insert into SaveMoneyBill(dtmBillDate,dtmCreateTime,intCardID,decAccountMoney,decFUNDMoney) "
                                    "values(?,?,7,100,100)"),
                     {at, at});
            // Payments of bills, deposits and repayments share this table, and their ids come from
            // separate tables and can coincide. Only intType (1, 2 or 3) tells them apart, so a
            // query must filter on it as well as on intBillID.
            db->exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney) values(2,?,?,100)"),
                     {db->lastInsertId(), i % 2 ? 1 : 6});
        }
        for (int i = 0; i < 2; ++i)
            db->exec(QStringLiteral("insert into Card_WithdrawalRecords(dtmTime,dtmBillDate,intCardID,decMoney) values(?,?,7,20)"),
                     {at, at});
        db->exec(QStringLiteral("insert into Member_CreditAccountBackMoneyRecords(dtmBillDate,dtmCreateTime) values(?,?)"), {at, at});
        // The id is that of the repayment inserted just above; no other insert may come between
        // the two.
        db->exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney) values(3,?,1,30)"),
                 {db->lastInsertId()});
        const QString d = day.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        // With the two figures below, 50 rows a day, or 18,250 in a full year.
        for (int figure = 1; figure <= 48; ++figure)
            db->exec(QStringLiteral("insert into Business_Day(dtmDate,intItemID,decValue) values(?,?,1)"), {d, figure});
        for (int figure : {101, 191})
            db->exec(QStringLiteral("insert into Business_Day(dtmDate,intItemID,decValue) values(?,?,20)"), {d, figure});
    }

    // The same rows read by plain aggregates, each summed once.
    double bare(const QDate &last)
    {
        const QString s = first.toString(QStringLiteral("yyyy-MM-dd"));
        // The end is exclusive and one day later, since the stored times carry an hour: with 31
        // December as the last day, "2025-12-31 10:00:00" still sorts before "2026-01-01".
        const QString e = last.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        double sum = 0;
        // The number beside each statement is its count of placeholders, bound below as start and
        // end pairs. A statement with a second date range would carry 4.
        const QList<QPair<const char *, int>> statements = {
            {"select p.intPayMode, sum(p.decPayMoney), sum(p.decAddCent) from Sale_BillPayDetails p join Sale_Bill b on "
             "b.intID=p.intBillID where b.dtmFillDate>=? and b.dtmFillDate<? and b.intBackOut<>1 and b.intIsAccount=1 and "
             "p.intType=1 group by p.intPayMode",
             2},
            {"select count(*), sum(decAccountReceivable), sum(decPreferentialMoney), sum(intBuyerSex=1), sum(intBuyerType=3) "
             "from Sale_Bill where dtmFillDate>=? and dtmFillDate<? and intBackOut<>1 and intIsAccount=1",
             2},
            {"select l.intItemType, sum(l.decDiscountTotal) from Sale_BillEntry l join Sale_Bill b on b.intID=l.intBillID where "
             "b.dtmFillDate>=? and b.dtmFillDate<? and b.intBackOut<>1 and b.intIsAccount=1 group by l.intItemType",
             2},
            {"select p.intPayMode, sum(p.decPayMoney) from SaveMoneyBill a join Sale_BillPayDetails p on p.intBillID=a.intID and "
             "p.intType=2 where a.dtmBillDate>=? and a.dtmBillDate<? group by p.intPayMode",
             2},
            {"select sum(decMoney) from Card_WithdrawalRecords where dtmBillDate>=? and dtmBillDate<?", 2},
            {"select p.intPayMode, sum(p.decPayMoney) from Member_CreditAccountBackMoneyRecords a join Sale_BillPayDetails p on "
             "p.intBillID=a.intID and p.intType=3 where a.dtmBillDate>=? and a.dtmBillDate<? group by p.intPayMode",
             2},
            {"select intItemID, sum(decValue) from Business_Day where dtmDate>=? and dtmDate<? group by intItemID", 2},
        };
        for (const auto &[sql, n] : statements) {
            QVariantList values;
            for (int i = 0; i < n; i += 2)
                values << s << e;
            for (const QSqlRecord &r : db->records(QString::fromLatin1(sql), values))
                sum += r.value(1).toDouble();
        }
        // Takings, deposits and daily figures are mixed in this total, so it means nothing as a
        // business figure; it gives the benchmark a result to hold on to.
        return sum;
    }
};

// Held by pointer so that main can destroy it at a chosen moment rather than leave it to static
// destruction, after the application object is gone.
std::unique_ptr<Year> g_year;

// Built by whichever benchmark asks first, so a filter that selects neither builds nothing.
// Creation is not guarded against concurrent callers.
Year &year()
{
    if (!g_year)
        g_year = std::make_unique<Year>();
    return *g_year;
}

// Inclusive, hence the minus one: 365 days from 1 January end on 31 December, and the tiny run's
// two end on 2 January.
QDate lastDay(Year &y) { return y.first.addDays(y.days - 1); }

void BM_BusinessStatusYear(benchmark::State &state)
{
    // Fetched before the loop, because timing starts with the loop and filling the database must
    // not count.
    Year &y = year();
    for (auto _ : state)
        benchmark::DoNotOptimize(y.sheet->Load(y.first, lastDay(y)));
    // Counts the bills generated, voided ones included.
    state.counters["bills"] = double(y.days) * y.billsPerDay;
}

void BM_BareAggregatesYear(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state)
        benchmark::DoNotOptimize(y.bare(lastDay(y)));
}

} // namespace

// The minimum time becomes part of the benchmark's reported name, which main has to match. It is
// worked out during static initialization, so QUELLIX_BENCH_TINY must be set before the program
// starts.
BENCHMARK(BM_BusinessStatusYear)->Unit(benchmark::kMillisecond)->MinTime(MinTime(2.0));
BENCHMARK(BM_BareAggregatesYear)->Unit(benchmark::kMillisecond)->MinTime(MinTime(2.0));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    // The library prints the minimum time with three decimals, so the tiny run's 1e-6 appears as
    // 0.000. If the times at the registrations change, these suffixes must follow, or the
    // reporter's names no longer match the runs.
    const std::string suffix = Tiny() ? "/min_time:0.000" : "/min_time:2.000";
    RatioReporter reporter(
        std::vector<std::pair<std::string, std::string>>{{"BM_BusinessStatusYear" + suffix, "BM_BareAggregatesYear" + suffix}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The database goes before the application object.
    g_year.reset();
    return 0;
}
