/*
 * Tests the look-up on SQLite files: one statement at a time, no writes, filtering by displayed
 * text, GBK-limited return values, and cancelling from the loader and from the dialog. Each
 * database test builds its own file with makeShop() and opens it through a TDMSys or ListLoader
 * made from sqliteString(). Where a write is tried, visits() counts the rows afterwards over a
 * separate connection. The endless query gives the cancel tests something that cannot finish by
 * itself.
 */
#include "tests/testmain/TestHome.h"
#include "core/tools/Exceptions.h"
#include "fyndel/ListLoader.h"
#include "fyndel/LookUpTable.h"
#include "fyndel/TDMSys.h"
#include "fyndel/TfrmFyndel.h"

#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::fyndel;

namespace {

// Three visits with a date each, and codes GBK can and cannot carry.
QString makeShop(const QString &file, bool wal = false)
{
    const QString path = test::homeDir() + u'/' + file;
    // A file left by an earlier run would make CREATE TABLE fail.
    QFile::remove(path);
    {
        // db and q live in this block so that both are gone before removeDatabase(), which must
        // not run while a connection is in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shop-fixture"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // SQLite records WAL mode in the file itself, so it still holds when the look-up opens the
        // database later.
        if (wal)
            EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE Visit(vhrCode TEXT, dtmDate DATE, intAmount INTEGER)")));
        EXPECT_TRUE(q.exec(QString::fromUtf8("INSERT INTO Visit VALUES('A1','2024-03-05',10),('€5','2024-11-20',20),"
                                             "('X😀한국ñ€','2025-01-02',30)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("shop-fixture"));
    return path;
}

// Gives -1 when the table cannot be counted, so a damaged or missing file never passes for one
// with three rows.
int visits(const QString &path)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shop-check"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT count(*) FROM Visit")) && q.next())
            n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("shop-check"));
    return n;
}

QString sqliteString(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
}

// A statement that never ends by itself: only a cancel stops it.
const QString kEndless = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT max(x) AS n FROM c");

} // namespace

TEST(ReadOnlyLookUp, SeveralStatementsAreRefusedAndNoneRuns)
{
    const QString path = makeShop(QStringLiteral("several.db"));
    // The write comes once after and once before the SELECT, so a check that looked only at the
    // first statement, or ran it before refusing, would be noticed.
    for (const char *sql : {"SELECT vhrCode FROM Visit; DELETE FROM Visit", "DELETE FROM Visit;SELECT 1;"}) {
        TDMSys dm(QStringLiteral("t"), sqliteString(path), QString::fromUtf8(sql), QStringLiteral("vhrCode"));
        QStringList errors;
        dm.OpenList([&](const QString &m) { errors << m; });
        EXPECT_EQ(errors, QStringList{QStringLiteral("查询只能是一条语句，不能用“;”连接多条语句")}) << sql;
        EXPECT_FALSE(dm.isListOpen());
    }
    EXPECT_EQ(visits(path), 3);

    // A closing semicolon alone does not make a second statement, so this query has to load all
    // three rows.
    TDMSys trailing(QStringLiteral("t"), sqliteString(path), QStringLiteral("SELECT vhrCode FROM Visit;"),
                    QStringLiteral("vhrCode"));
    trailing.OpenList({});
    EXPECT_EQ(trailing.totalCount(), 3);
}

TEST(ReadOnlyLookUp, NoStatementCanWrite)
{
    const QString path = makeShop(QStringLiteral("writes.db"));
    const QString copy = test::homeDir() + QStringLiteral("/copy.db");
    const QString attached = test::homeDir() + QStringLiteral("/attached.db");
    const QString statements[] = {
        QStringLiteral("DELETE FROM Visit"),
        QStringLiteral("DELETE FROM Visit RETURNING vhrCode"),
        QStringLiteral("UPDATE Visit SET intAmount = 0 RETURNING vhrCode"),
        QStringLiteral("CREATE TABLE Other(a)"),
        QStringLiteral("VACUUM INTO '%1'").arg(copy),
        QStringLiteral("ATTACH '%1' AS other").arg(attached),
        QStringLiteral("PRAGMA user_version = 7"),
    };
    for (const QString &sql : statements) {
        TDMSys dm(QStringLiteral("t"), sqliteString(path), sql, QStringLiteral("vhrCode"));
        QStringList errors;
        dm.OpenList([&](const QString &m) { errors << m; });
        EXPECT_EQ(errors.size(), 1) << sql.toStdString();
        EXPECT_FALSE(dm.isListOpen()) << sql.toStdString();
    }
    EXPECT_EQ(visits(path), 3);
    EXPECT_FALSE(QFile::exists(copy));
    TDMSys version(QStringLiteral("t"), sqliteString(path), QStringLiteral("PRAGMA user_version"), QStringLiteral("user_version"));
    version.OpenList({});
    EXPECT_EQ(version.returnFieldText(0), QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(attached));
}

TEST(ReadOnlyLookUp, AWalDatabaseIsReadToo)
{
    // Reading a WAL database normally involves the -wal and -shm files beside it, so a read-only
    // look-up can fail here while it works on an ordinary file.
    const QString path = makeShop(QStringLiteral("wal.db"), true);
    TDMSys dm(QStringLiteral("t"), sqliteString(path), QStringLiteral("SELECT * FROM Visit"), QStringLiteral("vhrCode"));
    QStringList errors;
    dm.OpenList([&](const QString &m) { errors << m; });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(dm.totalCount(), 3);
}

TEST(LookUpTable, ValuesReadAsTheGridShowsThem)
{
    // A date with a time is joined by a space, not by the ISO "T"; bytes are read as UTF-8, and a
    // null string becomes empty text.
    struct Case { QVariant value; const char *text; } cases[] = {
        {QVariant(QDate(2024, 3, 5)), "2024-03-05"},
        {QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10))), "2024-03-05 08:09:10"},
        {QVariant(QTime(23, 0, 1)), "23:00:01"},
        {QVariant(QByteArray("张三")), "张三"},
        {QVariant(QMetaType::fromType<QString>()), ""},
        {QVariant(42), "42"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LookUpTable::displayText(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(ReadOnlyLookUp, DatesAreFilteredAsTheirText)
{
    const QString path = makeShop(QStringLiteral("dates.db"));
    TDMSys dm(QStringLiteral("t"), sqliteString(path), QStringLiteral("SELECT vhrCode, dtmDate, intAmount FROM Visit"),
              QStringLiteral("dtmDate"));
    dm.OpenList({});
    // "20" finds all three rows because every date starts with it; matching the amounts would find
    // only the row with 20.
    struct Case { const char *text; int rows; } cases[] = {{"2024-", 2}, {"-11-20", 1}, {"2025-01-02", 1}, {"20", 3}};
    for (const auto &c : cases) {
        dm.SetListFilter(QString::fromUtf8(c.text));
        EXPECT_EQ(dm.visibleCount(), c.rows) << c.text;
    }
    dm.SetListFilter(QStringLiteral("11-20"));
    EXPECT_EQ(dm.returnFieldText(0), QStringLiteral("2024-11-20"));
}

TEST(ReadOnlyLookUp, AValueGbkCannotCarryIsRefusedNotDamaged)
{
    const QString path = makeShop(QStringLiteral("gbk.db"));
    TDMSys dm(QStringLiteral("t"), sqliteString(path), QStringLiteral("SELECT vhrCode FROM Visit ORDER BY intAmount"),
              QStringLiteral("vhrCode"));
    dm.OpenList({});
    // Rows are ordered by amount, so row 1 is the one with 20 and row 2 the one with 30, whose
    // emoji and Korean letters GBK lacks.
    EXPECT_EQ(dm.returnFieldText(1), QStringLiteral("€5")); // '€' has a GBK form
    try {
        // The refusal comes on returning the value, not on loading the list: row 1 of the same
        // list was returned just before.
        dm.returnFieldText(2);
        FAIL() << "a value with characters GBK lacks came back";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("“vhrCode”的值含有 GBK 编码无法表示的字符，不能返回"));
    }
}

// max(x) has to see every row of the endless recursion before it can give one, so the loader
// cannot end early with a result.
TEST(ListLoader, AnEndlessStatementStopsOnCancel)
{
    const QString path = makeShop(QStringLiteral("endless.db"));
    ListLoader loader(sqliteString(path), kEndless);
    loader.start();
    // qWaitFor() gives false when the 300 ms run out with the loader still running, which is the
    // expected outcome here.
    EXPECT_FALSE(QTest::qWaitFor([&] { return !loader.isRunning(); }, 300)); // still counting
    loader.cancel();
    loader.wait();
    EXPECT_TRUE(loader.wasCancelled());
    EXPECT_FALSE(loader.isRunning());
}

TEST(TfrmFyndel, ShowsAtOnceAndTheWaitCanBeCancelled)
{
    const QString path = makeShop(QStringLiteral("wait.db"));
    TDMSys dm(QStringLiteral("慢查询"), sqliteString(path), kEndless, QStringLiteral("n"));
    {
        // The form works on dm by reference, so it is destroyed at the end of this block, before
        // dm is closed.
        TfrmFyndel form(dm);
        // exec() below blocks, so the checks are queued beforehand and run inside its event loop
        // while the dialog is open.
        QTimer::singleShot(0, &form, [&] {
            auto *wait = form.findChild<QWidget *>(QStringLiteral("waitPanel"));
            if (!QTest::qWaitFor([&] { return dm.isLoading() && wait->isVisible(); }, 15000)) {
                ADD_FAILURE() << "no wait was shown";
                // Without this exec() would never return, because the query does not end and
                // nobody else closes the dialog.
                form.reject();
                return;
            }
            EXPECT_TRUE(form.isLoading());
            EXPECT_EQ(form.windowTitle(), QStringLiteral("慢查询"));
            // Typing while waiting reaches no filter and no button.
            EXPECT_FALSE(form.findChild<QGroupBox *>()->isEnabled());
            form.findChild<QPushButton *>(QStringLiteral("sbtnCancel"))->click();
        });
        EXPECT_EQ(form.exec(), QDialog::Rejected);
    }
    // After the cancel no load may still be running and no value may count as chosen.
    dm.Close();
    EXPECT_FALSE(dm.isLoading());
    EXPECT_FALSE(dm.result().has_value());
}
