// The typed row store of sheets: every cell reads back as the value put in
// (type, nullness and value), numbers are read without a QVariant, texts are
// kept once, and copies, reorders and row edits leave other rows alone.
#include "core/data/SheetRows.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace quellix;

namespace {

struct Case
{
    const char *name;
    QVariant value;
};

// The list separates cases that are easily merged: an invalid value, a null that still has a type,
// a valid value holding a null string, and an empty string. The long long -5 would fit an int but
// has to come back as a long long, and the byte array has a zero inside, so its length is given.
const std::vector<Case> &cases()
{
    static const std::vector<Case> all{
        {"empty", QVariant()},
        {"int", QVariant(-7)},
        {"int max", QVariant(std::numeric_limits<int>::max())},
        {"long long", QVariant(qlonglong(1) << 40)},
        {"negative long long", QVariant(qlonglong(-5))},
        {"double", QVariant(12.345)},
        {"negative zero", QVariant(-0.0)},
        {"text", QVariant(QStringLiteral("前台"))},
        {"empty text", QVariant(QStringLiteral(""))},
        {"null text", QVariant(QString())},
        {"number text", QVariant(QStringLiteral("3.5"))},
        {"typed null", QVariant(QMetaType::fromType<QString>())},
        {"typed null int", QVariant(QMetaType::fromType<int>())},
        {"date", QVariant(QDate(2026, 3, 9))},
        {"bool", QVariant(true)},
        {"bytes", QVariant(QByteArray("a\0b", 3))},
    };
    return all;
}

} // namespace

TEST(SheetRowStore, EveryCellReadsBackAsThePutValue)
{
    SheetRowStore store;
    QVariantList row;
    for (const Case &c : cases())
        row << c.value;
    store.push_back(row);
    // The same row is stored twice, so reading must also work for a row whose texts are already
    // kept.
    store.push_back(row);
    ASSERT_EQ(store.size(), 2u);
    ASSERT_EQ(store.width(), int(cases().size()));
    for (std::size_t r = 0; r < 2; ++r)
        for (int i = 0; i < int(cases().size()); ++i) {
            const QVariant &want = cases()[std::size_t(i)].value;
            const QVariant got = store.value(r, i);
            const char *name = cases()[std::size_t(i)].name;
            EXPECT_EQ(got.typeId(), want.typeId()) << name;
            EXPECT_EQ(got.isNull(), want.isNull()) << name;
            EXPECT_EQ(got, want) << name;
            // A null string and an empty one compare equal in Qt, so the comparison above cannot
            // tell them apart and this check is needed.
            EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << name;
            EXPECT_EQ(store.isNull(r, i), want.isNull()) << name;
            // The number read directly must match what QVariant would give, including 3.5 for the
            // text "3.5".
            EXPECT_EQ(store.number(r, i), want.toDouble()) << name;
            EXPECT_EQ(store[r].at(i), want) << name;
        }
    // Outside the rows or the row: an empty value, as QList::value gives.
    EXPECT_FALSE(store.value(2, 0).isValid());
    EXPECT_FALSE(store.value(0, int(cases().size())).isValid());
    EXPECT_FALSE(store[0].value(-1).isValid());
    EXPECT_EQ(store[1].toList(), row);
}

TEST(SheetRowStore, ATextRepeatedDownAColumnIsKeptOnce)
{
    SheetRowStore store;
    for (int i = 0; i < 1000; ++i)
        store.push_back({QStringLiteral("员工%1").arg(i / 100), i, QStringLiteral("前台")});
    // The first column has ten different names, i / 100 running from 0 to 9, and the last column
    // has one text; the integers are not counted.
    EXPECT_EQ(store.keptTexts(), 11u);
    EXPECT_EQ(store.value(999, 0).toString(), QStringLiteral("员工9"));
    EXPECT_EQ(store.value(950, 2).toString(), QStringLiteral("前台"));
    EXPECT_EQ(store.value(100, 0).toString(), QStringLiteral("员工1"));
}

TEST(SheetRowStore, RowsOfOtherLengthsReadAsListsDo)
{
    SheetRowStore store{{1, QStringLiteral("a")}, {2}};
    // A shorter row's missing cells are empty.
    EXPECT_FALSE(store.value(1, 1).isValid());
    // A longer row widens the rows before it with empty cells.
    store.push_back({3, QStringLiteral("c"), 4.5});
    EXPECT_EQ(store.width(), 3);
    EXPECT_FALSE(store.value(0, 2).isValid());
    EXPECT_EQ(store.value(0, 1), QVariant(QStringLiteral("a")));
    EXPECT_EQ(store.value(2, 2), QVariant(4.5));
}

TEST(SheetRowStore, CopiesKeepTheirOwnCellsOnceChanged)
{
    SheetRows a;
    a.fields = QStringList{QStringLiteral("n"), QStringLiteral("t")};
    a.rows = {{1, QStringLiteral("x")}, {2, QStringLiteral("y")}, {3, QStringLiteral("z")}};
    SheetRows b = a;
    b.rows.set(0, 1, QStringLiteral("changed"));
    // The list holds old row numbers in their new order, and rows it leaves out are dropped. Old
    // row 2 comes first, old row 0 second, and row 1 is gone from b while a keeps all three.
    b.rows.reorder({2, 0});
    EXPECT_EQ(a.rows.size(), 3u);
    EXPECT_EQ(a.value(0, QStringLiteral("t")), QVariant(QStringLiteral("x")));
    ASSERT_EQ(b.rows.size(), 2u);
    EXPECT_EQ(b.value(0, QStringLiteral("n")), QVariant(3));
    EXPECT_EQ(b.value(1, QStringLiteral("t")), QVariant(QStringLiteral("changed")));
    {
        // The edit works on a list copy of the row and writes it back when it goes out of scope,
        // so the block has to end before the checks. The added third cell widens the store, and
        // the other rows read as empty there.
        SheetRowStore::RowEdit edit(a.rows, 1);
        edit.list[0] = 20;
        edit.list << QStringLiteral("new column");
    }
    EXPECT_EQ(a.value(1, QStringLiteral("n")), QVariant(20));
    EXPECT_EQ(a.rows.value(1, 2), QVariant(QStringLiteral("new column")));
    EXPECT_FALSE(a.rows.value(0, 2).isValid());
    // A store moved from is empty and still takes rows.
    SheetRowStore moved = std::move(a.rows);
    EXPECT_EQ(moved.size(), 3u);
    EXPECT_TRUE(a.rows.empty());
    a.rows.push_back({1});
    EXPECT_EQ(a.rows.size(), 1u);
}

TEST(SheetRowStore, TypedRowsAreAddedCellByCell)
{
    SheetRowStore store;
    // The width is set before rows are added from plain arrays, which here hold exactly three
    // cells each.
    store.setWidth(3);
    // A text cell refers to text kept in the store that made it, so it belongs with that store.
    // Using it in two rows still keeps the text once.
    const SheetCell text = store.addText(QStringLiteral("小计"));
    const SheetCell row[] = {SheetCell::OfInt(-1), SheetCell::OfDouble(0.1 + 0.2), text};
    store.appendRow(row);
    store.appendRow(row);
    EXPECT_EQ(store.value(1, 0), QVariant(-1));
    EXPECT_EQ(store.value(1, 0).typeId(), QMetaType::Int);
    EXPECT_EQ(store.value(1, 1), QVariant(0.1 + 0.2));
    EXPECT_EQ(store.value(1, 2), QVariant(QStringLiteral("小计")));
    // Up to 2 to the power 53 a double holds whole numbers exactly, so nothing may be lost here.
    EXPECT_EQ(store.numberOf(SheetCell::OfLongLong(qlonglong(1) << 53)), double(qlonglong(1) << 53));
    EXPECT_EQ(store.keptTexts(), 1u);
}

TEST(SheetRowStore, ALongSheetKeepsEveryRowThroughGrowingReorderingAndWidening)
{
    // Many times the rows kept together (chunks of 16384), and a last part
    // not full.
    const int count = 40000;
    SheetRowStore store;
    store.setWidth(2);
    for (int i = 0; i < count; ++i) {
        const SheetCell row[] = {SheetCell::OfInt(i), store.cellOf(QStringLiteral("T%1").arg(i / 3), 1)};
        store.appendRow(row);
    }
    ASSERT_EQ(store.size(), std::size_t(count));
    // The pairs 16383 and 16384, 32767 and 32768 lie on either side of a chunk edge, where a wrong
    // split of the row number would show.
    for (const int i : {0, 1023, 1024, 16383, 16384, 32767, 32768, count - 1}) {
        EXPECT_EQ(store.value(std::size_t(i), 0), QVariant(i));
        EXPECT_EQ(store.value(std::size_t(i), 1), QVariant(QStringLiteral("T%1").arg(i / 3)));
    }
    // Three rows in a row share a text, so the count is 40000 / 3 rounded up, 13334.
    EXPECT_EQ(store.keptTexts(), std::size_t((count + 2) / 3));
    std::vector<std::size_t> reversed(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        reversed[std::size_t(i)] = std::size_t(count - 1 - i);
    store.reorder(reversed);
    // The third cell widens a store of two columns after its rows were reordered; older rows must
    // read as empty there.
    store.push_back({-1, QStringLiteral("last"), 0.5});
    ASSERT_EQ(store.size(), std::size_t(count + 1));
    double sum = 0;
    for (std::size_t r = 0; r < store.size(); ++r)
        sum += store.number(r, 0);
    // The numbers 0 to 39999 add up to 799980000, and the last row takes away 1. The order does
    // not matter, so a lost or doubled row would change the sum.
    EXPECT_EQ(sum, double(count) * (count - 1) / 2 - 1);
    EXPECT_EQ(store.value(0, 0), QVariant(count - 1));
    EXPECT_EQ(store.value(std::size_t(count - 1), 1), QVariant(QStringLiteral("T0")));
    EXPECT_FALSE(store.value(7, 2).isValid());
    EXPECT_EQ(store.value(std::size_t(count), 2), QVariant(0.5));
    store.set(3000, 2, QStringLiteral("set"));
    EXPECT_EQ(store.value(3000, 2), QVariant(QStringLiteral("set")));
    // After the reversal row 3000 holds 36999, and setting another cell of that row must leave it
    // alone.
    EXPECT_EQ(store.value(3000, 0), QVariant(count - 1 - 3000));
}

TEST(SheetRowStore, TextsReadBackWholeAcrossTheBlocksThatKeepThem)
{
    // Enough texts to fill more than one block of a million characters, a
    // text longer than a block, and empty texts between them.
    SheetRowStore store;
    store.setWidth(1);
    const QString longText(1500000, QLatin1Char('x'));
    std::vector<QString> put;
    for (int i = 0; i < 70000; ++i) {
        // The empty texts are non-null on purpose, as they must not come back as null strings.
        put.push_back(i % 1000 == 7 ? QString(QStringLiteral("")) : i == 40000 ? longText : QStringLiteral("单据号%1-0123456789").arg(i));
        const SheetCell row[] = {store.addText(put.back())};
        store.appendRow(row);
    }
    ASSERT_EQ(store.size(), put.size());
    for (std::size_t i = 0; i < put.size(); ++i) {
        const QVariant v = store.value(i, 0);
        ASSERT_EQ(v.typeId(), QMetaType::QString) << i;
        ASSERT_EQ(v.toString(), put[i]) << i;
        ASSERT_FALSE(v.toString().isNull()) << i;
        ASSERT_EQ(store.textOf(store.cell(i, 0)), put[i]) << i;
    }
    // The 70 empty texts are counted one by one, so addText keeps a text per call and does not
    // look for an equal one, unlike rows added by push_back.
    EXPECT_EQ(store.keptTexts(), put.size());
    // A copy changed apart keeps the texts it shared.
    SheetRowStore copy = store;
    // Only the copy sees the change, and texts kept before it, such as the last row's, still read
    // the same in the copy.
    copy.set(0, 0, QStringLiteral("changed"));
    EXPECT_EQ(store.value(0, 0).toString(), put[0]);
    EXPECT_EQ(copy.value(69999, 0).toString(), put[69999]);
    EXPECT_EQ(copy.value(0, 0).toString(), QStringLiteral("changed"));
}
