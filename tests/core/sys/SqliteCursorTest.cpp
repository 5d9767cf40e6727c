// Reading a statement straight from the SQLite handle gives the very rows
// and values a query through the connection gives, binds values as the
// connection binds them, and fails as the connection's statements fail.
#include "SysFixture.h"
#include "TestHome.h"

#include "core/sys/DbError.h"
#include "core/sys/SqliteCursor.h"

#include <QDate>

using namespace quellix;
using namespace quellix::test;

namespace {

class SqliteCursorTest : public SysHome
{
protected:
    DbConnection &db() { return sys().ADOConnSQL(); }

    // The same statement through query() and through a cursor: the same
    // fields, and every cell of the same type and value.
    void expectSameAsQuery(const QString &sql, const QVariantList &params = {})
    {
        // The query's rows are read to the end and serve as the standard; the cursor then runs the
        // same text with the same values.
        QSqlQuery q = db().query(sql, params);
        const SheetRows want = SheetRows::Read(q);
        SqliteCursor cursor(db(), sql, params);
        const SheetRows got = cursor.readAll();
        EXPECT_EQ(got.fields, want.fields);
        // The loop goes by the wanted rows, so a different count has to stop here before cells are
        // compared. This ends the helper alone, and the calling test goes on.
        ASSERT_EQ(got.rows.size(), want.rows.size());
        for (std::size_t r = 0; r < want.rows.size(); ++r)
            for (int c = 0; c < int(want.fields.size()); ++c) {
                const QVariant w = want.rows.value(r, c), g = got.rows.value(r, c);
                // Type and null are compared on their own because QVariant's == can call an
                // integer and a real of the same number equal.
                EXPECT_EQ(g.typeId(), w.typeId()) << "row " << r << " column " << c;
                EXPECT_EQ(g.isNull(), w.isNull()) << "row " << r << " column " << c;
                EXPECT_EQ(g, w) << "row " << r << " column " << c;
            }
    }
};

} // namespace

TEST_F(SqliteCursorTest, ReadsTheSameCellsAsAQuery)
{
    // The numeric column converts what it is given: the text "12" is stored as a number, while
    // "abc" stays text. With the rows below, one column thus holds integers, a real, a text and a
    // null. The other columns bring a number beyond 32 bits, an empty text beside a null one, and
    // a blob with a zero byte inside, for which the length 3 is given.
    db().exec(QStringLiteral("create table T (id integer primary key, n integer, x real, s text, b blob, d numeric)"));
    const QVariantList rows[] = {
        {1, 5, 1.25, QStringLiteral("前台"), QByteArray("\x01\x00\x02", 3), 10},
        {2, QVariant(), QVariant(), QVariant(), QVariant(), 2.5},
        {3, qlonglong(1) << 42, -0.0, QStringLiteral(""), QByteArray(), QStringLiteral("abc")},
        {4, -1, 1e300, QStringLiteral("前台"), QVariant(), QStringLiteral("12")},
        {5, 0, 0.1, QStringLiteral("a\"b"), QVariant(), QVariant()},
    };
    for (const QVariantList &row : rows)
        db().exec(QStringLiteral("insert into T values (?,?,?,?,?,?)"), row);
    expectSameAsQuery(QStringLiteral("select * from T order by id"));
    // Sums that stay whole or not, filtered sums, texts made by the
    // statement, a quoted column name and a day.
    expectSameAsQuery(QStringLiteral("select s, sum(n) as total, ifnull(sum(x) filter (where n > 0), 0) as \"pos sum\", "
                                     "s || ':小计', date('2026-03-09'), count(*) from T group by s order by s"));
    // Three rows come back, 3, 4 and 5. Row 2 drops out because comparing its null text gives
    // null, not true; the empty text of row 3 does differ from 'x'.
    expectSameAsQuery(QStringLiteral("select * from T where id > ? and s <> ? order by id"), {1, QStringLiteral("x")});

    // A text repeated on many rows is converted and kept once.
    SqliteCursor cursor(db(), QStringLiteral("select T.s from T, T as U where T.s = '前台'"));
    // Two rows of T hold the text, and each is paired with all five rows of U: ten rows, one kept
    // text.
    const SheetRows many = cursor.readAll();
    EXPECT_EQ(many.rows.size(), 10u);
    EXPECT_EQ(many.rows.keptTexts(), 1u);
}

TEST_F(SqliteCursorTest, BindsValuesAsTheConnectionBindsThem)
{
    // Has a null, numbers of several widths, an empty text, a bool, a day, a time and bytes,
    // because the class under which SQLite stores each one depends on how it is bound.
    const QVariantList values{QVariant(), 7, qlonglong(1) << 40, 2.5, QStringLiteral("文本"), QString(), true,
                              QDate(2026, 3, 9), QDateTime(QDate(2026, 3, 9), QTime(10, 5, 1)), QByteArray("ab")};
    // Builds "? as v0, typeof(?) as t0, ? as v1, ..." with a comma before every pair but the
    // first. The typeof column shows the storage class SQLite saw, which the value read back might
    // hide.
    QString sql = QStringLiteral("select ");
    for (int i = 0; i < values.size(); ++i)
        sql += QStringLiteral("%1? as v%2, typeof(?) as t%2").arg(i ? QStringLiteral(", ") : QString()).arg(i);
    // Each value stands behind two placeholders, so it goes in twice, in the same order: ten
    // values make twenty parameters.
    QVariantList twice;
    for (const QVariant &v : values)
        twice << v << v;
    expectSameAsQuery(sql, twice);
}

TEST_F(SqliteCursorTest, ReadsNumbersAndStopsAfterTheLastRow)
{
    SqliteCursor cursor(db(), QStringLiteral("select 3, 2.5, null union all select 4, 1, 'x'"));
    ASSERT_EQ(cursor.columnCount(), 3);
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.int64(0), 3);
    EXPECT_EQ(cursor.real(1), 2.5);
    EXPECT_TRUE(cursor.isNull(2));
    ASSERT_TRUE(cursor.next());
    EXPECT_FALSE(cursor.isNull(2));
    EXPECT_EQ(cursor.value(2), QVariant(QStringLiteral("x")));
    // SQLite starts a finished statement over when it is stepped again. The cursor has to remember
    // the end, or the second call would deliver the row with 3 once more.
    EXPECT_FALSE(cursor.next());
    // Not run again.
    EXPECT_FALSE(cursor.next());
}

TEST_F(SqliteCursorTest, RefusesWritesWrongValueCountsAndBadStatements)
{
    db().exec(QStringLiteral("create table T (id integer)"));
    EXPECT_THROW(SqliteCursor(db(), QStringLiteral("insert into T values (1)")), DbError);
    // Shows that the insert was refused before it ran, not reported after it had written its row.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T")).toInt(), 0);
    // One placeholder with no value, then one with two: both are errors. SQLite itself would read
    // an unbound placeholder as null and find no row, without a word.
    EXPECT_THROW(SqliteCursor(db(), QStringLiteral("select * from T where id = ?")), DbError);
    EXPECT_THROW(SqliteCursor(db(), QStringLiteral("select * from T where id = ?"), {1, 2}), DbError);
    // SQLite compiles the first statement and hands back the rest of the text, so without this
    // refusal the delete would be dropped silently.
    EXPECT_THROW(SqliteCursor(db(), QStringLiteral("select * from T; delete from T")), DbError);
    // A statement's own closing semicolon is no second statement.
    EXPECT_NO_THROW(SqliteCursor(db(), QStringLiteral("select * from T; \n")));
    try {
        SqliteCursor(db(), QStringLiteral("select * from Missing"));
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table"))) << e.message().toStdString();
        // 1 is SQLite's general error code, SQLITE_ERROR, which it gives for a missing table.
        EXPECT_EQ(e.nativeCode(), 1);
    }
}

TEST_F(SqliteCursorTest, ALostFileTakesTheConnectionsWay)
{
    QStringList asked;
    // Answers yes to the question whether to leave the program; the empty terminate below keeps
    // that answer from ending anything.
    prompts.askQuestion = [&](const QString &q) {
        asked << q;
        return true;
    };
    prompts.terminate = [] {};
    sys().CloseConnections();
    // The side files belong to the old database. Left in place, the write-ahead log could supply
    // its pages in place of the bytes written below.
    QFile::remove(dbFile() + QStringLiteral("-wal"));
    QFile::remove(dbFile() + QStringLiteral("-shm"));
    // Eight kilobytes without SQLite's header are no database. SQLite looks at the content when a
    // statement first needs it, so the failure shows at the cursor and not at open().
    writeBytes(dbFile(), QByteArray(8192, 'x'));
    sys().ADOConnSQL().database().open();
    EXPECT_THROW(SqliteCursor(db(), QStringLiteral("select count(*) from BasicData_SystemProfile")), DbError);
    // The whole list is compared: the question comes once, even though the cursor does not go
    // through the connection's own query().
    EXPECT_EQ(asked, QStringList{QStringLiteral("数据库连接已经断开,需要退出系统吗?")});
}
