/*
 * Runs the look-up and its loader against a real PostgreSQL server: date filtering, refused
 * writes, cancelling and the connect timeout. Tests that need a server share the one from
 * PostgresServer::instance() and skip with its reason when it is null. The two tests that read
 * visit rebuild that table first, so neither depends on what ran before. The timeout test needs
 * only the driver, as it talks to a silent socket.
 */
#include "PostgresServer.h"
#include "fyndel/ListLoader.h"
#include "fyndel/TDMSys.h"

#include <QSqlDatabase>
#include <QTest>
#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::fyndel;

namespace {

// Gives the shared server with visit rebuilt to the same three rows, or null when no server can
// run. The drop is needed because the cluster outlives a single test.
test::PostgresServer *serverWithVisits()
{
    test::PostgresServer *server = test::PostgresServer::instance();
    if (!server)
        return nullptr;
    server->exec(QStringLiteral("DROP TABLE IF EXISTS visit"));
    server->exec(QStringLiteral("CREATE TABLE visit(code text, visited date, amount integer)"));
    server->exec(QStringLiteral("INSERT INTO visit VALUES ('A1','2024-03-05',10),('B2','2024-11-20',20),"
                                "('C3','2025-01-02',30)"));
    return server;
}

} // namespace

TEST(PostgresLookUp, DatesAreFilteredAsTheirText)
{
    test::PostgresServer *server = serverWithVisits();
    if (!server)
        GTEST_SKIP() << test::PostgresServer::skipReason().toStdString();
    TDMSys dm(QStringLiteral("t"), server->connectionString(),
              QStringLiteral("SELECT code, visited, amount FROM visit ORDER BY code"), QStringLiteral("visited"));
    QStringList errors;
    dm.OpenList([&](const QString &m) { errors << m; });
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The filter looks at the visited column alone: "2024-" finds A1 and B2, while "30" finds
    // nothing although C3 has the amount 30.
    struct Case { const char *text; int rows; } cases[] = {{"2024-", 2}, {"-11-20", 1}, {"2025-01-02", 1}, {"30", 0}};
    for (const auto &c : cases) {
        dm.SetListFilter(QString::fromUtf8(c.text));
        EXPECT_EQ(dm.visibleCount(), c.rows) << c.text;
    }
    // Only B2 stays visible, so row 0 is counted among the filtered rows; without the filter it
    // would be A1 with 2024-03-05.
    dm.SetListFilter(QStringLiteral("11-20"));
    EXPECT_EQ(dm.returnFieldText(0), QStringLiteral("2024-11-20"));
}

TEST(PostgresLookUp, NothingIsWrittenAndOnlyOneStatementRuns)
{
    test::PostgresServer *server = serverWithVisits();
    if (!server)
        GTEST_SKIP() << test::PostgresServer::skipReason().toStdString();
    // Joined statements are refused with a message of their own, the rest by the server's
    // read-only transaction. RETURNING makes a write yield rows as a query does, and FOR UPDATE is
    // refused too because it locks rows.
    struct Case { const char *sql; const char *message; } cases[] = {
        {"SELECT code FROM visit; DELETE FROM visit", "查询只能是一条语句"},
        {"DELETE FROM visit RETURNING code", "read-only transaction"},
        {"UPDATE visit SET amount = 0 RETURNING code", "read-only transaction"},
        {"CREATE TABLE other(a int)", "read-only transaction"},
        {"SELECT code FROM visit FOR UPDATE", "read-only transaction"},
    };
    for (const auto &c : cases) {
        TDMSys dm(QStringLiteral("t"), server->connectionString(), QString::fromUtf8(c.sql), QStringLiteral("code"));
        QStringList errors;
        dm.OpenList([&](const QString &m) { errors << m; });
        ASSERT_EQ(errors.size(), 1) << c.sql;
        EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.message))) << c.sql << ": " << errors[0].toStdString();
        EXPECT_FALSE(dm.isListOpen());
    }
    // Counting amounts above 0 covers both writes: a DELETE would lose rows, and the UPDATE would
    // leave none above 0.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT count(*) FROM visit WHERE amount > 0")), QStringLiteral("3"));
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 'other'")),
              QStringLiteral("0"));
}

TEST(PostgresLookUp, ASleepingQueryIsCancelled)
{
    test::PostgresServer *server = test::PostgresServer::instance();
    if (!server)
        GTEST_SKIP() << test::PostgresServer::skipReason().toStdString();
    ListLoader loader(server->connectionString(), QStringLiteral("SELECT pg_sleep(100) AS slept"));
    loader.start();
    // Cancel once the server is really running it; a cancel that failed
    // would end after 100 s with the rows and no error.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The probe's own text starts with SELECT count, so the LIKE pattern passes over it
            // and 1 means the sleeping query.
            return server->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' "
                                                 "AND query LIKE 'SELECT pg_sleep(100)%'"))
                == u"1";
        },
        60000));
    loader.cancel();
    loader.wait();
    EXPECT_TRUE(loader.wasCancelled());
    // These words come from the server, which shows that it ended the statement itself.
    EXPECT_TRUE(loader.error().contains(QStringLiteral("canceling statement"))) << loader.error().toStdString();
}

TEST(PostgresLookUp, AServerThatNeverAnswersEndsInTheConnectTimeout)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        GTEST_SKIP() << "the QPSQL driver is not installed";
    // Must stay alive until OpenList() returns: with the socket closed, the connection would be
    // refused at once instead of timing out.
    test::SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    TDMSys dm(QStringLiteral("t"),
              QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:%1;Location=shop;User ID=u;Connect Timeout=2")
                  .arg(silent.port()),
              QStringLiteral("SELECT 1"), QStringLiteral("x"));
    QStringList errors;
    dm.OpenList([&](const QString &m) { errors << m; });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("timeout"))) << errors[0].toStdString();
    EXPECT_FALSE(dm.isListOpen());
}
