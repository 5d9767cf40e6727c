/*
 * Checks the data helpers against small in-memory tables, a SQLite database in memory and plain
 * strings. A check word folds text, taken as GBK bytes, into 32 bits, and the record version joins
 * field texts with commas before doing the same. The copy tests watch row counts and the current
 * row as well as the values, because callers share the table's cursor. The database test has to
 * release its objects in a fixed order before the connection can be removed.
 */
#include "core/tools/Exceptions.h"
#include "core/data/MemTable.h"
#include "core/data/TDBTableEx.h"
#include "core/data/Tvx_ADOTools.h"
#include "core/data/Tvx_DataSetTools.h"
#include "core/data/Tvx_DataTools.h"
#include "core/data/Tvx_WebTools.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace quellix;

TEST(CheckWord, KnownValues)
{
    // The bytes form the little-endian word 0x00636261; xor with the length 3 gives 0x00636262.
    // Its low five bits are 2, so it is rotated right by 2 to 0x8018D898, and xor with the
    // unrotated word gives 0x807BBAFA, which is 2155592442.
    EXPECT_EQ(Tvx_DataTools::CheckWord("abc"), 2155592442u);
    EXPECT_EQ(Tvx_DataTools::CheckWord(""), 0u);
    // One byte: only that byte of the last word; 0x61 ^ 1 = 0x60, K = 0.
    EXPECT_EQ(Tvx_DataTools::CheckWord("a"), 0x60u);
    // Four bytes are exactly one word: 0x64636261 ^ 4, rotated by K = 5.
    const std::uint32_t v = 0x64636261u ^ 4u;
    const unsigned k = v & 31u;
    EXPECT_EQ(Tvx_DataTools::CheckWord("abcd"), v ^ ((v >> k) | (v << (32 - k))));
    // Chinese text counts its GBK bytes.
    const QByteArray gbk("\xbc\xf4\xb7\xa2", 4);
    EXPECT_EQ(Tvx_DataTools::CheckWord(QStringLiteral("剪发")), Tvx_DataTools::CheckWordBytes(gbk));
}

TEST(CheckWord, XorWordsTail)
{
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
    // The first four bytes make one little-endian word and the two left over make 0x0605. The
    // third argument is the starting value, which is why no bytes at all give back 7.
    EXPECT_EQ(Tvx_DataTools::XorWords(bytes, 6, 0), 0x04030201u ^ 0x0605u);
    EXPECT_EQ(Tvx_DataTools::XorWords(bytes, 0, 7), 7u);
}

TEST(DataSetTools, FieldsCheckWordTakesIncludedOrNotExcludedNonNullFields)
{
    MemTable t;
    t.addField("intID", FieldType::Integer);
    t.addField("vhrName", FieldType::WideString);
    t.addField("vhrNote", FieldType::WideString);
    t.addField("decMoney", FieldType::Float);
    t.open();
    t.appendRecord({5, QStringLiteral("剪发"), QVariant(), 12.5});
    int len = 0;
    // An empty include list means all fields but the excluded ones, matched without regard to
    // case. The null vhrNote adds neither text nor comma, and the length 9 counts GBK bytes: 4 for
    // the name, 1 for the comma, 4 for 12.5.
    EXPECT_EQ(Tvx_DataSetTools::FieldsCheckWord(t, "", "intid", len),
              Tvx_DataTools::CheckWord(QStringLiteral("剪发,12.5")));
    EXPECT_EQ(len, 9);
    // With an include list the exclude list has no effect, and the values are joined in the
    // table's field order, not the list's.
    EXPECT_EQ(Tvx_DataSetTools::FieldsCheckWord(t, "VHRNAME, intID", "intID", len),
              Tvx_DataTools::CheckWord(QStringLiteral("5,剪发")));
    EXPECT_EQ(Tvx_DataSetTools::FieldsCheckWord(t, "vhrNote", "", len), 0u);
    EXPECT_EQ(len, 0);
}

TEST(DataSetTools, FillRecordFromParamsSkipsEmptyValues)
{
    MemTable t;
    t.addField("intID", FieldType::Integer);
    t.addField("vhrName", FieldType::WideString);
    t.open();
    t.append();
    t.setValue("vhrName", "keep");
    Tvx_DataSetTools::FillRecordFromParams("intid=7;vhrname=", t);
    t.post();
    EXPECT_EQ(t.asInteger("intID"), 7);
    EXPECT_EQ(t.asString("vhrName"), "keep");
}

TEST(DataSetTools, CopyMemDataRowsByCount)
{
    MemTable src, dst;
    for (MemTable *m : {&src, &dst}) {
        m->addField("no", FieldType::AutoInc);
        m->addField("v", FieldType::Integer);
        m->open();
    }
    for (int i = 1; i <= 5; ++i)
        src.appendRecord({QVariant(), i});
    src.moveTo(3); // second to last
    // Three rows are asked for, but from row 3 only two remain, so two are copied and src returns
    // to row 3. A count of -1 copies the whole table from any position: 2 + 5 = 7.
    Tvx_DataSetTools::CopyMemDataRows(src, dst, 3);
    EXPECT_EQ(dst.rowCount(), 2);
    EXPECT_EQ(src.currentRow(), 3);
    Tvx_DataSetTools::CopyMemDataRows(src, dst, -1);
    EXPECT_EQ(dst.rowCount(), 7);
    dst.first();
    Tvx_DataSetTools::CopyMemDataRows(src, dst, 0);
    EXPECT_EQ(dst.asInteger("v"), 4);
    EXPECT_EQ(dst.asInteger("no"), 1);
    MemTable closed;
    closed.addField("v", FieldType::Integer);
    // A source that was never opened is passed over without an exception, and dst keeps its seven
    // rows.
    Tvx_DataSetTools::CopyMemDataRows(closed, dst, -1);
    EXPECT_EQ(dst.rowCount(), 7);
}

TEST(DataSetTools, CopyQueryToDataSetSkipsTheFirstField)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "copyquery");
    db.setDatabaseName(":memory:");
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        q.exec("create table t (intID integer, vhrName text)");
        q.exec("insert into t values (1, 'a'), (2, 'b')");
        q.exec("select * from t order by intID");
        MemTable m;
        m.addField("intID", FieldType::Integer);
        m.addField("vhrName", FieldType::WideString);
        m.addField("vhrMissing", FieldType::WideString);
        // intID stays null because the first column is left out, and vhrMissing, which the query
        // does not have, is no error. The table ends on its first row.
        Tvx_DataSetTools::CopyQueryToDataSet(q, m);
        EXPECT_EQ(m.rowCount(), 2);
        EXPECT_EQ(m.currentRow(), 0);
        EXPECT_TRUE(m.isNull("intID"));
        EXPECT_EQ(m.asString("vhrName"), "a");

        TDBTableEx keys(db, "t", "intID");
        EXPECT_EQ(keys.GetFirstKey(), 1);
        EXPECT_EQ(keys.GetLastKey(), 2);
        // 0 stands for no further key, as 2 is the last one.
        EXPECT_EQ(keys.GetNextKey(2), 0);
        EXPECT_EQ(keys.GetPriorKey(2), 1);
        EXPECT_THROW(keys.SetTableName("t; drop table t"), Exception);
    }
    db.close();
    // Qt wants no query or handle left on a connection when it is removed: the block above ended
    // the query, and this drops the last handle.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("copyquery");
}

TEST(ADOTools, SetConnStrItem)
{
    QString s = "Provider=X;Data Source=a.mdb";
    Tvx_ADOTools::SetConnStrItem(s, "Data Source", "b.mdb");
    EXPECT_EQ(s, "Provider=X;Data Source=b.mdb");
    // A missing item is appended after "; ", while an existing one is replaced where it stands.
    Tvx_ADOTools::SetConnStrItem(s, "Password", "p");
    EXPECT_EQ(s, "Provider=X;Data Source=b.mdb; Password=p");
    QString e;
    Tvx_ADOTools::SetConnStrItem(e, "A", "1");
    EXPECT_EQ(e, "A=1");
    QString junk = "x;A=1";
    Tvx_ADOTools::SetConnStrItem(junk, "A", "2");
    // A piece without an equals sign loses its text but keeps its semicolon.
    EXPECT_EQ(junk, ";A=2");
}

TEST(WebTools, JoinUrl)
{
    EXPECT_EQ(Tvx_WebTools::JoinUrl("http://h/a/", "/b"), "http://h/a/b");
    EXPECT_EQ(Tvx_WebTools::JoinUrl("http://h", "b"), "http://h/b");
    EXPECT_EQ(Tvx_WebTools::JoinUrl("", "b"), "/b");
}
