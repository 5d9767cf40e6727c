// A list read on a thread of its own comes into the window's table as it is
// read: the reader never runs far ahead of what the table took, so a large
// list is held once, and the values and the failure are those of a plain fill.
#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbQuerySource.h"
#include "core/tools/Exceptions.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>

using namespace quellix;

namespace {

// Counts the rows the statement produced, on whichever connection reads it.
std::atomic<qint64> g_produced{0};

void countRow(sqlite3_context *context, int, sqlite3_value **argv)
{
    ++g_produced;
    sqlite3_result_value(context, argv[0]);
}

int addCounter(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    return sqlite3_create_function_v2(db, "counted", 1, SQLITE_UTF8, nullptr, countRow, nullptr, nullptr, nullptr);
}

struct ListDatabase
{
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<DbConnection> db;
    ListDatabase()
    {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(addCounter));
        file = dir.path() + QStringLiteral("/Data/QuellixDB.db");
        DbConnection::createDatabaseFile(file);
        db = std::make_unique<DbConnection>(DbSettings{file}, QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128));
        db->open();
    }
    ~ListDatabase()
    {
        db->close();
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(addCounter));
    }
};

void listFields(MemTable &rows)
{
    rows.setFields({{QStringLiteral("intNo"), FieldType::Integer}, {QStringLiteral("vhrName"), FieldType::WideString},
                    {QStringLiteral("decMoney"), FieldType::Float}});
    rows.open();
}

TEST(WatchedRows, TheReaderStaysAFewBatchesAheadOfTheTableAndEveryRowArrives)
{
    ListDatabase d;
    constexpr int kRows = 120000;
    DbQuerySource source(*d.db);
    MemTable rows;
    listFields(rows);
    g_produced = 0;
    qint64 ahead = 0;
    int ticks = 0;
    source.FillRowsWatched(
        QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<?)"
                       " select counted(i) as intNo, 'N' || i as VHRNAME, i / 4.0 as decMoney, 0 as intOther from n"),
        {kRows}, rows, [&] {
            ++ticks;
            ahead = std::max(ahead, g_produced.load() - qint64(rows.rowCount()));
        });
    ASSERT_EQ(rows.rowCount(), kRows);
    EXPECT_GT(ticks, 0);
    // A handful of batches of a few thousand rows, never the whole list.
    EXPECT_LT(ahead, kRows / 3) << "the reader ran " << ahead << " rows ahead";
    rows.first();
    EXPECT_EQ(rows.value(0).toInt(), 1);
    EXPECT_EQ(rows.value(1).toString(), QStringLiteral("N1"));
    rows.last();
    EXPECT_EQ(rows.value(0).toInt(), kRows);
    EXPECT_DOUBLE_EQ(rows.value(2).toDouble(), kRows / 4.0);
}

TEST(WatchedRows, AFailingStatementIsSaidAndTheTableTakesNothing)
{
    ListDatabase d;
    DbQuerySource source(*d.db);
    MemTable rows;
    listFields(rows);
    EXPECT_THROW(source.FillRowsWatched(QStringLiteral("select intNo from NoSuchTable"), {}, rows, [] {}), Exception);
    EXPECT_EQ(rows.rowCount(), 0);
}

} // namespace
