/*
 * Drives the in-memory table through its life: fields are defined, the table is opened, and rows
 * are appended, edited, sorted, filtered, copied and removed. Values can be set only between
 * append, insert or edit and the post or cancel that ends it, and several tests check the state or
 * the current row after such a step. One test fills a table from a SQL query, and the last reads a
 * table through its item model to check how dates are displayed.
 */
#include "core/data/MemTable.h"
#include "core/tools/Exceptions.h"
#include "core/data/MemTableModel.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace quellix;

namespace {

// The rows are added with intID 3, 1, 2 and prices 30, 15.5, 200, so append order, id order and
// price order all differ and a sort cannot pass by accident. Tests that use a row index rely on
// this append order.
void makeItems(MemTable &t)
{
    t.addField(QStringLiteral("intID"), FieldType::Integer);
    t.addField(QStringLiteral("vhrName"), FieldType::WideString);
    t.addField(QStringLiteral("decPrice"), FieldType::Float);
    t.open();
    t.appendRecord({3, QStringLiteral("剪发"), 30.0});
    t.appendRecord({1, QStringLiteral("洗发"), 15.5});
    t.appendRecord({2, QStringLiteral("烫发"), 200.0});
}

} // namespace

TEST(MemTable, AppendPostKeepsTypedValuesInFieldOrder)
{
    MemTable t;
    makeItems(t);
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.fieldNames(), (QStringList{"intID", "vhrName", "decPrice"}));
    t.first();
    // Field names match without regard to case, and the value keeps its integer type rather than
    // becoming text.
    EXPECT_EQ(t.value("intid").typeId(), QMetaType::Int);
    EXPECT_EQ(t.asInteger("intID"), 3);
    EXPECT_EQ(t.asString("decPrice"), "30");
    t.next();
    EXPECT_EQ(t.asString("decPrice"), "15.5");
}

TEST(MemTable, SetValueOutsideEditStateIsRefused)
{
    MemTable t;
    makeItems(t);
    EXPECT_THROW(t.setValue("intID", 9), Exception);
}

TEST(MemTable, BeforePostRefusalKeepsTheRowPending)
{
    MemTable t;
    makeItems(t);
    // The hook runs inside post, before the row is stored, and refuses by throwing. The table then
    // stays in Insert state, so the missing name can be filled in and the same row posted again.
    t.beforePost = [](MemTable &m) {
        if (m.asString("vhrName").isEmpty())
            throw Exception(QStringLiteral("名称不能为空"));
    };
    t.append();
    t.setValue("intID", 4);
    EXPECT_THROW(t.post(), Exception);
    EXPECT_EQ(t.state(), MemTable::State::Insert);
    t.setValue("vhrName", QStringLiteral("染发"));
    t.post();
    EXPECT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.state(), MemTable::State::Browse);
}

TEST(MemTable, CancelDropsTheEdit)
{
    MemTable t;
    makeItems(t);
    t.first();
    t.edit();
    t.setValue("vhrName", QStringLiteral("改"));
    t.cancel();
    EXPECT_EQ(t.asString("vhrName"), QStringLiteral("剪发"));
}

TEST(MemTable, InsertGoesBeforeTheCurrentRow)
{
    MemTable t;
    makeItems(t);
    t.moveTo(1);
    t.insert();
    t.setValue("intID", 9);
    t.post();
    // The new row takes index 1 and stays current; the row that was there, with intID 1, moves to
    // index 2.
    EXPECT_EQ(t.currentRow(), 1);
    EXPECT_EQ(t.valueAt(1, 0).toInt(), 9);
    EXPECT_EQ(t.valueAt(2, 0).toInt(), 1);
}

TEST(MemTable, EofAndBofFollowTheLoop)
{
    MemTable t;
    makeItems(t);
    int seen = 0;
    for (t.first(); !t.eof(); t.next())
        ++seen;
    EXPECT_EQ(seen, 3);
    MemTable empty;
    empty.addField("a", FieldType::Integer);
    empty.open();
    // With no rows, first() raises nothing: eof is true at once, so the usual loop body does not
    // run, and the current row is -1.
    empty.first();
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.currentRow(), -1);
}

TEST(MemTable, SortKeepsCurrentRowAndPlacesNewRows)
{
    MemTable t;
    makeItems(t);
    t.locate("intID", 2);
    // The current record is followed, not its index: intID 2 was at row 2 and is at row 1 once
    // sorted.
    t.setSort("intID");
    EXPECT_EQ(t.asInteger("intID"), 2);
    EXPECT_EQ(t.currentRow(), 1);
    t.append();
    t.setValue("intID", 0);
    // The sort stays in force, so posting moves the appended row from the end to the front, and it
    // remains current.
    t.post();
    EXPECT_EQ(t.currentRow(), 0);
    t.setSort("decPrice DESC");
    EXPECT_EQ(t.valueAt(0, 0).toInt(), 2);
    EXPECT_THROW(t.setSort("nope"), Exception);
}

TEST(MemTable, FilterHidesRowsAndBookmarksSurvive)
{
    MemTable t;
    makeItems(t);
    t.locate("intID", 1);
    const qint64 bm = t.bookmark();
    t.setFilter([](const MemRow &r) { return r.value("decPrice").toDouble() > 20; });
    EXPECT_EQ(t.rowCount(), 2);
    // The row with price 15.5 is hidden by the filter, so its bookmark is invalid for now. It
    // works again once the filter is cleared, since a bookmark stands for the row and not for a
    // position.
    EXPECT_FALSE(t.bookmarkValid(bm));
    t.setFilter({});
    EXPECT_TRUE(t.gotoBookmark(bm));
    EXPECT_EQ(t.asInteger("intID"), 1);
}

TEST(MemTable, CopyByNameAndByPosition)
{
    MemTable a;
    makeItems(a);
    MemTable b;
    b.addField("no", FieldType::AutoInc);
    b.addField("vhrName", FieldType::WideString);
    b.addField("intID", FieldType::Integer);
    b.open();
    a.first();
    b.append();
    // decPrice has no namesake in b and is dropped, while no has none in a and gets its own
    // number.
    b.copyRecordFrom(a, MemTable::CopyBy::Name);
    b.post();
    EXPECT_EQ(b.asInteger("intID"), 3);
    EXPECT_EQ(b.asInteger("no"), 1);
    b.append();
    // Copying starts at position 1 on both sides, so the names differ: vhrName goes to vhrName,
    // but decPrice, third in a, lands in intID, third in b, as 30. Starting at 1 also leaves the
    // counter in no alone.
    b.copyRecordFrom(a, MemTable::CopyBy::Position, 1);
    b.post();
    EXPECT_EQ(b.asString("vhrName"), QStringLiteral("剪发"));
    EXPECT_EQ(b.asString("intID"), "30");
    EXPECT_EQ(b.asInteger("no"), 2);
}

TEST(MemTable, TextAssignmentConvertsOrRefuses)
{
    MemTable t;
    t.addField("i", FieldType::Integer);
    t.addField("d", FieldType::DateTime);
    t.addField("b", FieldType::Boolean);
    t.open();
    t.append();
    t.setAsString("i", " 42");
    t.setAsString("d", "2024-02-29 13:05:09");
    t.setAsString("b", "true");
    EXPECT_THROW(t.setAsString("i", "4x"), Exception);
    // Empty text sets the field to null instead of being refused as a bad number.
    t.setAsString("i", "");
    t.post();
    EXPECT_TRUE(t.isNull("i"));
    EXPECT_EQ(t.asDateTime("d"), QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)));
    EXPECT_EQ(t.asString("b"), "True");
}

TEST(MemTable, TextFormsOfValues)
{
    EXPECT_EQ(MemTable::textOf(FieldType::Float, 0.1), "0.1");
    // Large numbers use a capital E with no plus sign, and a date-time at midnight drops its time
    // part.
    EXPECT_EQ(MemTable::textOf(FieldType::Float, 1e20), "1E20");
    EXPECT_EQ(MemTable::textOf(FieldType::DateTime, QDateTime(QDate(2020, 1, 2), QTime(0, 0))), "2020-01-02");
    EXPECT_EQ(MemTable::textOf(FieldType::DateTime, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))),
              "2020-01-02 03:04:05");
    EXPECT_EQ(MemTable::textOf(FieldType::Integer, QVariant()), "");
}

TEST(MemTable, RemoveMovesToTheNextRow)
{
    MemTable t;
    makeItems(t);
    t.moveTo(1);
    // The row after the removed one becomes current. When the last row is removed there is none
    // after it, so the new last row, intID 3, is taken.
    t.remove();
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.asInteger("intID"), 2);
    t.last();
    t.remove();
    EXPECT_EQ(t.asInteger("intID"), 3);
}

TEST(MemTable, FillFromQueryTakesColumnsAndRows)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "memtable_fill");
    db.setDatabaseName(":memory:");
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("create table t (intID integer, vhrName text, decMoney real)"));
    ASSERT_TRUE(q.exec("insert into t values (1, 'a', 1.5), (2, null, 2.25)"));
    ASSERT_TRUE(q.exec("select * from t order by intID"));
    {
        MemTable m;
        m.fillFromQuery(q);
        EXPECT_EQ(m.rowCount(), 2);
        // Only the kind of type is checked, as a driver may report an integer column as a 32-bit
        // or a 64-bit one.
        EXPECT_TRUE(MemTable::isIntegerType(m.field(0).type));
        m.last();
        EXPECT_TRUE(m.isNull("vhrName"));
        EXPECT_DOUBLE_EQ(m.asFloat("decMoney"), 2.25);
    }
    // The query is emptied before the connection goes, because it holds on to the database just as
    // the handle does.
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("memtable_fill");
}

// A list shows no date where the row has none, whether it is missing or
// stored as the zero date; a time of day on the zero date still shows.
TEST(MemTableModelDates, TheZeroDateShowsEmptyAndATimeOfDayShows)
{
    quellix::MemTable t;
    t.setFields({{QStringLiteral("dtmBirthday"), quellix::FieldType::Date},
                 {QStringLiteral("dtmTime"), quellix::FieldType::DateTime},
                 {QStringLiteral("tmStart"), quellix::FieldType::Time}});
    t.open();
    // 1899-12-30 is day zero of Delphi's date type, so it stands for no date.
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    t.appendRecord({zero, zero, QDateTime(QDate(1899, 12, 30), QTime(9, 30))});
    t.appendRecord({QVariant(), QDateTime(QDate(2026, 3, 9), QTime(8, 50)), QVariant()});
    quellix::MemTableModel model(&t);
    struct Case
    {
        int row, column;
        const char *text;
    };
    // Row 0 holds zero dates and a bare time, which shows without its date; row 1 holds a missing
    // date and a real date-time.
    const Case cases[] = {{0, 0, ""}, {0, 1, ""}, {0, 2, "09:30:00"}, {1, 0, ""}, {1, 1, "2026-03-09 08:50:00"}};
    for (const Case &c : cases)
        EXPECT_EQ(model.data(model.index(c.row, c.column), Qt::DisplayRole).toString().toStdString(), c.text)
            << c.row << "," << c.column;
}
