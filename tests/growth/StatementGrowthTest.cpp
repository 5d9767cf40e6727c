// Whether a statement's work grows with the shop's history. The manager's
// sheets and the cashier's bill list run through the program's own modules on two shops of the scale
// generator, 10,000 and 100,000 sale bills (the same 300 bills a day and
// the same employees, so the large one holds ten times the history), over
// the same length of period. SQLite counts, for each statement, the
// machine steps it ran, the rows it stepped through a full scan and the
// sorts it made; the counts are exact, so this is no timing. A statement
// whose count on the large shop is more than half as much again as on the
// small one reads history outside its period: it fails unless listed below
// as meant, with its reason.
#include "bench/ScaleManagerShop.h"
#include "core/tools/Exceptions.h"
#include "sale/SaleBillList.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QRegularExpression>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>

using namespace quellix;
using namespace quellix::bench::scale;

namespace {

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;
// A statement this cheap at the large size is left alone whatever its
// ratio: a handful of rows of the shop's size (settings, employees).
constexpr qint64 kFloor = 2000;
constexpr double kMostGrowth = 1.5;

QString dataFolder()
{
    const QString set = qEnvironmentVariable("QUELLIX_GROWTH_SCALE_DIR");
    return set.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../growth-scale") : set;
}

// Statements whose growth is meant, by the start of their text.
const std::map<QString, QString> &meantGrowth()
{
    static const std::map<QString, QString> meant = {};
    return meant;
}

struct Counts
{
    qint64 steps = 0;
    qint64 fullScanSteps = 0;
    qint64 sorts = 0;
    int runs = 0;
};
using Tally = std::map<QString, Counts>;

QString normalised(const char *sql)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString::fromUtf8(sql).replace(blanks, QStringLiteral(" ")).trimmed();
}

// SQLite's own counts of every statement run on one connection, read when
// the statement ends a run (and, for one still open, when taken).
class StatementCounts
{
public:
    explicit StatementCounts(DbConnection &db)
    {
        const QVariant handle = db.database().driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3 *const *>(handle.constData());
        if (m_handle)
            sqlite3_trace_v2(m_handle, SQLITE_TRACE_PROFILE, &StatementCounts::profiled, this);
    }
    ~StatementCounts()
    {
        if (m_handle)
            sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
    }
    StatementCounts(const StatementCounts &) = delete;
    StatementCounts &operator=(const StatementCounts &) = delete;

    bool ok() const { return m_handle != nullptr; }
    Tally take()
    {
        for (sqlite3_stmt *s = sqlite3_next_stmt(m_handle, nullptr); s; s = sqlite3_next_stmt(m_handle, s))
            add(s);
        Tally t;
        t.swap(m_tally);
        return t;
    }

private:
    static int profiled(unsigned, void *self, void *statement, void *)
    {
        static_cast<StatementCounts *>(self)->add(static_cast<sqlite3_stmt *>(statement));
        return 0;
    }
    void add(sqlite3_stmt *s)
    {
        const int steps = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
        const int scans = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        const int sorts = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_SORT, 1);
        if (steps == 0 && scans == 0 && sorts == 0)
            return;
        Counts &c = m_tally[normalised(sqlite3_sql(s))];
        c.steps += steps;
        c.fullScanSteps += scans;
        c.sorts += sorts;
        ++c.runs;
    }

    sqlite3 *m_handle = nullptr;
    Tally m_tally;
};

// The cashier's bill list of the last day: its open bills, its settled
// bills and its voided ones, each counted and listed, and a bill found by
// its whole additional number.
struct CashierOperation
{
    const char *name;
    SaleBillList::Filter (*filter)(const QDate &day);
};
SaleBillList::Filter ofDay(const QDate &day, SaleBillList::State state, bool voided)
{
    SaleBillList::Filter f;
    f.from = f.to = day;
    f.state = state;
    f.voided = voided;
    return f;
}
const CashierOperation kCashierOperations[] = {
    {"CashierOpenBills", [](const QDate &day) { return ofDay(day, SaleBillList::Open, false); }},
    {"CashierSettledBills", [](const QDate &day) { return ofDay(day, SaleBillList::Settled, false); }},
    {"CashierVoidedBills", [](const QDate &day) { return ofDay(day, SaleBillList::Settled, true); }},
    {"CashierBillByAddCode",
     [](const QDate &day) {
         SaleBillList::Filter f;
         f.kind = SaleBillList::Filter::AddCode;
         f.text = day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
         return f;
     }},
};
constexpr std::size_t kOperationCount = std::size(kCashierOperations);

// What each operation's statements counted on a shop of `bills` bills, the
// operation run once before (settings read, statements prepared).
std::map<QString, Tally> countOperations(int bills)
{
    std::map<QString, Tally> byOperation;
    const QString file = ShopFile(dataFolder(), bills);
    if (file.isEmpty())
        return byOperation;
    ManagerShop shop(file, bills);
    StatementCounts counts(shop.db());
    if (!counts.ok())
        return byOperation;
    for (const ManagerShop::Operation &op : ManagerShop::Operations()) {
        (shop.*op.run)();
        counts.take();
        (shop.*op.run)();
        byOperation[QString::fromLatin1(op.name)] = counts.take();
    }
    SaleBillList list(shop.db());
    MemTable rows;
    for (const CashierOperation &op : kCashierOperations) {
        const SaleBillList::Filter filter = op.filter(shop.shopLastDay());
        const auto run = [&] {
            list.Count(filter);
            list.Load(filter, rows);
        };
        run();
        counts.take();
        run();
        byOperation[QString::fromLatin1(op.name)] = counts.take();
    }
    return byOperation;
}

QString meantReason(const QString &sql)
{
    for (const auto &[start, reason] : meantGrowth())
        if (sql.startsWith(start))
            return reason;
    return QString();
}

// Each statement's counts at the two sizes, every one that grows reported
// with its operation.
class StatementGrowth : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_small = new std::map<QString, Tally>;
        s_large = new std::map<QString, Tally>;
        // A failure is the tests' to report (thrown from here it would
        // only skip them).
        try {
            *s_small = countOperations(kSmall);
            *s_large = countOperations(kLarge);
        } catch (const Exception &e) {
            s_error = e.message();
        }
    }
    static void TearDownTestSuite()
    {
        delete s_small;
        delete s_large;
        s_small = s_large = nullptr;
    }
    static std::map<QString, Tally> *s_small;
    static std::map<QString, Tally> *s_large;
    static QString s_error;
};
QString StatementGrowth::s_error;

std::map<QString, Tally> *StatementGrowth::s_small = nullptr;
std::map<QString, Tally> *StatementGrowth::s_large = nullptr;

bool grows(qint64 small, qint64 large) { return large > kFloor && double(large) > kMostGrowth * double(small); }

TEST_F(StatementGrowth, EveryOperationRanItsStatementsAtBothSizes)
{
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    const std::size_t all = ManagerShop::Operations().size() + kOperationCount;
    ASSERT_EQ(s_small->size(), all) << "the small shop could not be made or read";
    ASSERT_EQ(s_large->size(), all) << "the large shop could not be made or read";
    for (const auto &[name, statements] : *s_large) {
        EXPECT_FALSE(statements.empty()) << name.toStdString();
        EXPECT_FALSE(s_small->at(name).empty()) << name.toStdString();
    }
}

TEST_F(StatementGrowth, NoStatementsWorkGrowsWithTheHistory)
{
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    ASSERT_EQ(s_large->size(), ManagerShop::Operations().size() + kOperationCount);
    for (const auto &[operation, statements] : *s_large) {
        const Tally &smallTally = s_small->at(operation);
        for (const auto &[sql, large] : statements) {
            const auto found = smallTally.find(sql);
            const Counts small = found == smallTally.end() ? Counts{} : found->second;
            // Per run: an operation may run a statement once per row it shows.
            const bool stepsGrow = grows(small.steps, large.steps);
            const bool scansGrow = grows(small.fullScanSteps, large.fullScanSteps);
            const bool sortsGrow = large.sorts > small.sorts;
            if (!stepsGrow && !scansGrow && !sortsGrow)
                continue;
            if (!meantReason(sql).isEmpty())
                continue;
            ADD_FAILURE() << operation.toStdString() << ": work grows with the history (steps " << small.steps
                          << " -> " << large.steps << ", full-scan steps " << small.fullScanSteps << " -> "
                          << large.fullScanSteps << ", sorts " << small.sorts << " -> " << large.sorts << ", runs "
                          << small.runs << " -> " << large.runs << "):\n  " << sql.toStdString();
        }
    }
}

// The list of meant growth names only statements the operations run, so a
// reason is not kept after its statement changed.
TEST_F(StatementGrowth, EveryMeantGrowthIsAStatementRun)
{
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    for (const auto &[start, reason] : meantGrowth()) {
        bool seen = false;
        for (const auto &[operation, statements] : *s_large)
            for (const auto &[sql, counts] : statements)
                seen = seen || sql.startsWith(start);
        EXPECT_TRUE(seen) << start.toStdString();
    }
}

} // namespace
