/*
 * Checks how rows of a query grid become an SQL condition, its bound parameters and a readable
 * sentence. Each test fills the grid, has the condition built from it and the column list, and
 * usually runs the result against the Bill table to compare the ids found. Checking ids as well as
 * text shows that the SQL is accepted by the database and selects the right bills.
 */
#include "QueryFixture.h"

#include "core/widgets/QueryCondition.h"

#include <QSqlQuery>

namespace quellix::test {
namespace {

// One grid row as literals, in the order in which fill() appends the cells. The name cell holds a
// column's number, such as "3", and not its caption.
struct Row
{
    const char *lg, *name, *compare, *value, *keyValue;
};

class QueryConditionTest : public QueryDb
{
protected:
    void SetUp() override
    {
        QueryDb::SetUp();
        // The grid needs its fields before fill() can append records to it.
        QueryCondition::DefineRows(rows);
        symbols = source->Symbols();
        columns = {
            {0, QStringLiteral("vhrCode"), QStringLiteral("单号"), TQueryDataType::Text, {}, {}},
            {1, QStringLiteral("decMoney"), QStringLiteral("金额"), TQueryDataType::Number, {}, {}},
            {2, QStringLiteral("dtmDate"), QStringLiteral("日期"), TQueryDataType::Date, {}, {}},
            {3, QStringLiteral("intKind"), QStringLiteral("类别"), TQueryDataType::Number,
             {QStringLiteral("现金"), QStringLiteral("刷卡")}, {QStringLiteral("1"), QStringLiteral("2")}},
            {4, QStringLiteral("vhrNote"), QStringLiteral("备注"), TQueryDataType::Text, {}, {}},
        };
    }

    void fill(std::initializer_list<Row> list)
    {
        for (const Row &r : list)
            rows.appendRecord({QString::fromUtf8(r.lg), QString::fromUtf8(r.name), QString::fromUtf8(r.compare),
                               QString::fromUtf8(r.value), QString::fromUtf8(r.keyValue)});
    }

    TQueryCondition build() { return QueryCondition::Build(rows, columns, symbols, readable); }

    QList<int> ids(const TQueryCondition &c)
    {
        QList<int> out;
        // The condition is used as the whole where clause, so an empty one would leave invalid
        // SQL; tests expecting no condition check isEmpty() instead.
        QSqlQuery q = db->query(QStringLiteral("select intID from (select * from Bill) a where ") + c.sql
                                    + QStringLiteral(" order by intID"),
                                c.params);
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }

    MemTable rows;
    QList<TQuerySymbol> symbols;
    QList<TQueryColumn> columns;
    QString readable;
};

TEST_F(QueryConditionTest, ReadingStopsAtTheFirstIncompleteRow)
{
    // The third row is blank and ends the reading, so the complete fourth row is ignored. Its "2"
    // would have joined it with Or, which is why the SQL is checked for that word.
    fill({{"", "0", "Like", "A", ""}, {"1", "1", ">", "5", ""}, {"", "", "", "", ""}, {"2", "0", "=", "B001", ""}});
    const TQueryCondition c = build();
    // The number column binds its value as the double 5.0, while Like binds text.
    EXPECT_EQ(c.params, (QVariantList{QStringLiteral("%A%"), 5.0}));
    EXPECT_FALSE(c.sql.contains(QStringLiteral(" Or ")));
    EXPECT_EQ(ids(c), (QList<int>{1, 2}));
    EXPECT_EQ(readable, QStringLiteral("单号 包含 A 并且 金额 大于 5 "));
}

TEST_F(QueryConditionTest, ABlankFirstRowGivesNoCondition)
{
    fill({{"", "", "", "", ""}, {"1", "0", "=", "A001", ""}});
    EXPECT_TRUE(build().isEmpty());
    EXPECT_TRUE(readable.isEmpty());
}

// Every comparison of a date column compares the day, written as a range on
// the stamp itself so that the column's index can serve it.
TEST_F(QueryConditionTest, DateColumnsCompareTheirDay)
{
    struct Case
    {
        const char *compare;
        QList<int> ids;
    };
    const Case cases[] = {
        {"=", {1, 3}}, {"<>", {2, 4}}, {">", {2, 4}}, {">=", {1, 2, 3, 4}}, {"<", {}}, {"<=", {1, 3}},
    };
    for (const Case &k : cases) {
        // The grid is shared by all passes; without emptying it, the first pass's row would stay
        // in front and be tested again.
        rows.emptyTable();
        fill({{"", "2", k.compare, "2024/01/31", ""}});
        const TQueryCondition c = build();
        EXPECT_FALSE(c.sql.contains(QStringLiteral("date(\"dtmDate\")"))) << k.compare << c.sql.toStdString();
        // The slashes become dashes, and the first parameter is the entered day for each of the
        // six comparisons.
        EXPECT_EQ(c.params.value(0), QVariant(QStringLiteral("2024-01-31"))) << k.compare;
        // Bills 1 and 3 fall on the day, 2 and 4 after it. A stamp later the same day is greater
        // than the bare date, so ">" has to leave out 1 and 3 while "<=" has to keep them.
        EXPECT_EQ(ids(c), k.ids) << k.compare;
    }
}

TEST_F(QueryConditionTest, LikeWrapsTheValueInPercentSigns)
{
    fill({{"", "4", "Like", "ab", ""}});
    const TQueryCondition c = build();
    // The percent signs belong to the bound value, so the SQL itself ends in a plain placeholder.
    EXPECT_TRUE(c.sql.trimmed().endsWith(QStringLiteral("Like ?")));
    EXPECT_EQ(c.params, QVariantList{QStringLiteral("%ab%")});
    EXPECT_EQ(ids(c), (QList<int>{1, 3}));
}

TEST_F(QueryConditionTest, AListValueIsWrittenWithItsKey)
{
    fill({{"", "3", "=", "刷卡", "2"}});
    const TQueryCondition c = build();
    // The key "2" is bound as a number, while the readable sentence keeps the caption 刷卡.
    EXPECT_EQ(c.params, QVariantList{2.0});
    EXPECT_EQ(readable, QStringLiteral("类别 等于 刷卡 "));
    EXPECT_EQ(ids(c), (QList<int>{2, 4}));
}

TEST_F(QueryConditionTest, AQuoteInTheValueFindsItsRow)
{
    // The value is bound and not written into the SQL, so its apostrophe cannot end a string
    // literal.
    fill({{"", "4", "=", "O'Brien", ""}});
    EXPECT_EQ(ids(build()), QList<int>{2});
}

TEST_F(QueryConditionTest, OnlyComparisonsOfTheTableReachTheSql)
{
    // The comparison becomes part of the SQL text, so one that is not among the known symbols must
    // drop the row.
    fill({{"", "0", "= 1 or 1", "x", ""}});
    EXPECT_TRUE(build().isEmpty());
    rows.emptyTable();
    // The columns are numbered 0 to 4, so 9 matches none and the row gives no condition.
    fill({{"", "9", "=", "x", ""}});
    EXPECT_TRUE(build().isEmpty());
}

TEST_F(QueryConditionTest, OrJoinsRowsAndQuotedNamesStayNames)
{
    fill({{"", "0", "=", "A001", ""}, {"2", "0", "=", "B001", ""}});
    const TQueryCondition c = build();
    EXPECT_TRUE(c.sql.contains(QStringLiteral(" Or ")));
    EXPECT_EQ(ids(c), (QList<int>{1, 3}));
    // The name is split at the dot and each part quoted separately; quoted as a whole it would
    // name a single column containing a dot.
    EXPECT_EQ(QueryCondition::QuoteField(QStringLiteral("a.vhrCode")), QStringLiteral("\"a\".\"vhrCode\""));
    // The square brackets are removed, and the quote inside is doubled so that it does not end the
    // name.
    EXPECT_EQ(QueryCondition::QuoteField(QStringLiteral("[x\"y]")), QStringLiteral("\"x\"\"y\""));
}

TEST(QueryDataType, SmallIntegersAndMoneyAreText)
{
    EXPECT_EQ(QueryCondition::DataTypeOf(FieldType::Integer), TQueryDataType::Number);
    EXPECT_EQ(QueryCondition::DataTypeOf(FieldType::Float), TQueryDataType::Number);
    EXPECT_EQ(QueryCondition::DataTypeOf(FieldType::LargeInt), TQueryDataType::Number);
    EXPECT_EQ(QueryCondition::DataTypeOf(FieldType::DateTime), TQueryDataType::Date);
    EXPECT_EQ(QueryCondition::DataTypeOf(FieldType::Date), TQueryDataType::Date);
    // These three types fall outside the number group, although small integers and money hold
    // numbers.
    EXPECT_EQ(QueryCondition::DataTypeOf(FieldType::SmallInt), TQueryDataType::Text);
    EXPECT_EQ(QueryCondition::DataTypeOf(FieldType::Currency), TQueryDataType::Text);
    EXPECT_EQ(QueryCondition::DataTypeOf(FieldType::Boolean), TQueryDataType::Text);
}

} // namespace
} // namespace quellix::test
