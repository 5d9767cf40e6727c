/*
 * Pins down how an ADO-style connection string is parsed and becomes a Qt SQL connection. Four
 * tests stay with the parsed object: text goes through parse() and an accessor's answer is
 * compared. The other two call open() under a connection name of their own, expect it to fail, and
 * remove that name at the end so that nothing stays registered for later tests.
 */
#include "fyndel/AdoConnectionString.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

using namespace quellix::fyndel;
using Driver = AdoConnectionString::Driver;

TEST(AdoConnectionString, KeysAreCaseAndSpaceBlind)
{
    // The doubled space in "DATA  SOURCE" counts as one, and the spaces around "=" belong to
    // neither key nor value.
    const auto cs = AdoConnectionString::parse(QStringLiteral(" provider = X ;DATA  SOURCE=/tmp/a.db; User ID=u"));
    EXPECT_EQ(cs.value({"Provider"}), QStringLiteral("X"));
    EXPECT_EQ(cs.value({"Data Source"}), QStringLiteral("/tmp/a.db"));
    // value() takes alternative spellings of a key; the string has no UID, so the answer comes
    // from the second name.
    EXPECT_EQ(cs.value({"UID", "user id"}), QStringLiteral("u"));
    EXPECT_FALSE(cs.has("Password"));
}

TEST(AdoConnectionString, QuotedValuesKeepSemicolonsAndDoubledQuotes)
{
    // A semicolon inside quotes does not end the value, and a doubled quote stands for one.
    // Unquoted values are trimmed, the last of two equal keys wins, and "Password=;" reads as
    // empty without swallowing the User ID after it.
    struct Case { const char *text; const char *password; } cases[] = {
        {"Password=\"a;b\";User ID=x", "a;b"},
        {"Password='it''s';User ID=x", "it's"},
        {"Password=\"say \"\"hi\"\"\"", "say \"hi\""},
        {"Password=  spaced out  ;", "spaced out"},
        {"Password=first;Password=second", "second"},
        {"Password=;;User ID=x", ""},
    };
    for (const auto &c : cases) {
        const auto cs = AdoConnectionString::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(cs.value({"Password"}), QString::fromUtf8(c.password)) << c.text;
    }
}

TEST(AdoConnectionString, ProviderPicksTheDriver)
{
    // A string with neither Provider nor Driver means SQLite. MSDASQL says nothing by itself, so
    // its Driver key decides; the last row shows that a Driver without a Provider is judged too,
    // not defaulted to SQLite.
    struct Case { const char *text; Driver driver; } cases[] = {
        {"Data Source=a.db", Driver::Sqlite},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.db", Driver::Sqlite},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=a.db", Driver::Sqlite},
        {"Provider=SQLite;Data Source=a.db", Driver::Sqlite},
        {"Provider=PostgreSQL OLE DB Provider;Data Source=h;Location=d", Driver::Postgres},
        {"Provider=PostgreSQL.1;Data Source=h", Driver::Postgres},
        {"Provider=PGNP.1;Data Source=h", Driver::Postgres},
        {"Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=h", Driver::Postgres},
        {"Provider=SQLOLEDB;Data Source=h", Driver::None},
        {"Driver={SQL Server};Server=h", Driver::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AdoConnectionString::parse(QString::fromUtf8(c.text)).driver(), c.driver) << c.text;
}

TEST(AdoConnectionString, MissingSqliteFileIsAnErrorNotANewDatabase)
{
    const QString name = QStringLiteral("fyndel-test-missing");
    QString error;
    // SQLite by default creates a file it cannot find, so the exact message is compared to show
    // that open() refused.
    const QString path = QStringLiteral("/tmp/fyndel-no-such-dir/none.db");
    EXPECT_FALSE(AdoConnectionString::parse(QStringLiteral("Data Source=") + path).open(name, &error));
    EXPECT_EQ(error, QStringLiteral("数据库文件不存在：") + path);
    QSqlDatabase::removeDatabase(name);
}

TEST(AdoConnectionString, PostgresAccountAndServerReachTheDriver)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        GTEST_SKIP() << "QPSQL driver not installed";
    const QString name = QStringLiteral("fyndel-test-pg");
    QString error;
    // Port 1 on loopback refuses at once: the failure carries the server's
    // message, which proves the string reached the PostgreSQL driver.
    const auto cs = AdoConnectionString::parse(
        QStringLiteral("Provider=PostgreSQL OLE DB Provider;Data Source=127.0.0.1:1;Location=shop;User ID=clerk;Password=pw"));
    EXPECT_FALSE(cs.open(name, &error));
    {
        // The handle lives in its own block because removeDatabase() needs every copy gone first;
        // false stops database() from trying to open the connection again.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        EXPECT_EQ(db.driverName(), QStringLiteral("QPSQL"));
        EXPECT_EQ(db.hostName(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(db.port(), 1);
        EXPECT_EQ(db.databaseName(), QStringLiteral("shop"));
        EXPECT_EQ(db.userName(), QStringLiteral("clerk"));
        EXPECT_EQ(db.password(), QStringLiteral("pw"));
    }
    EXPECT_FALSE(error.isEmpty());
    QSqlDatabase::removeDatabase(name);
}

TEST(AdoConnectionString, ConnectTimeoutIsTheStringsOrAFewSeconds)
{
    // Both spellings of the key count, but only a positive number is used: 12 and 3 pass through,
    // while 0, -4 and "soon" fall back to 5.
    struct Case { const char *text; int seconds; } cases[] = {
        {"Data Source=h", 5},
        {"Data Source=h;Connect Timeout=12", 12},
        {"Data Source=h;connection timeout = 3", 3},
        {"Data Source=h;Connect Timeout=0", 5}, // "for ever" is not passed on
        {"Data Source=h;Connect Timeout=-4", 5},
        {"Data Source=h;Connect Timeout=soon", 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AdoConnectionString::parse(QString::fromUtf8(c.text)).connectTimeoutSeconds(), c.seconds) << c.text;
}
