/*
 * Checks how tables are written to record set XML and read back. A record is one text of cells,
 * each in the form index,length,value; where the index points into the Fields list and the length
 * tells where the value ends. Most tests build a small table, save it into a document and compare
 * the text, or load it into a second table with the same fields. The rest cover the document
 * helpers around this: encodings, the Succeed and Cause answer, and finding or making nodes by
 * path.
 */
#include "core/tools/EConvertError.h"
#include "core/tools/GbkCodec.h"
#include "core/data/MemTable.h"
#include "core/data/RecordSetCells.h"
#include "core/data/Tvx_XMLTools.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace quellix;

namespace {

void makeTable(MemTable &t)
{
    t.addField("intID", FieldType::Integer);
    t.addField("vhrName", FieldType::WideString);
    t.open();
}

// Returns the raw cell text before any reading. A missing element gives a null node and in the end
// an empty string, so a wrong structure shows up as a failed comparison rather than a crash.
QString firstRecordText(const QDomElement &rs)
{
    return rs.firstChildElement("Records").firstChildElement("Record").text();
}

} // namespace

TEST(RecordSetXml, AttributeOrderAndCellFormat)
{
    MemTable t;
    makeTable(t);
    t.appendRecord({7, QStringLiteral("剪发")});
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument("Data", "utf-8");
    Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), t);
    const QString xml = QString::fromUtf8(Tvx_XMLTools::XmlToBytes(doc));
    // The whole text is compared, so attribute order, quote style and self-closing tags are all
    // part of the format. Lengths count characters, not bytes: the two Chinese characters have
    // length 2.
    EXPECT_EQ(xml, QStringLiteral("<?xml version='1.0' encoding='utf-8'?><Data><RecordSet version=\"1.1\" "
                                  "Source=\"delphi-dataset\" Records=\"1\" Fields=\"2\"><Fields>"
                                  "<Field Index=\"0\" Name=\"intID\" Type=\"TIntegerField\"/>"
                                  "<Field Index=\"1\" Name=\"vhrName\" Type=\"TWideStringField\"/></Fields>"
                                  "<Records><Record>0,1,7;1,2,剪发;</Record></Records></RecordSet></Data>"))
        << xml.toStdString();
}

TEST(RecordSetXml, StreamWriterMatchesTheDomWriter)
{
    MemTable t;
    makeTable(t);
    t.appendRecord({7, QStringLiteral("剪发")});
    const QByteArray bytes = Tvx_XMLTools::SaveToXmlBytes(t);
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument("Data", "utf-8");
    Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), t);
    // Two separate writers produce the same format, so a change to one has to be made in the
    // other, down to the byte.
    EXPECT_EQ(bytes, Tvx_XMLTools::XmlToBytes(doc));
}

TEST(RecordSetXml, NullMarkersRoundTrip)
{
    MemTable t;
    makeTable(t);
    t.appendRecord({7, QVariant()});
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument("Data", "utf-8");
    // The arguments after the field map are null markers, current row only, first row and row
    // count. A count of 0 does not mean no rows: the record is still written.
    QDomElement rs = Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), t, {}, true, false, 0, 0);
    // A null is written as length -1 with no text, which sets it apart from an empty string of
    // length 0 and lets the loader restore it.
    EXPECT_EQ(firstRecordText(rs), "0,1,7;1,-1,;");
    MemTable back;
    makeTable(back);
    Tvx_XMLTools::LoadDataSetFromXml(rs, back);
    back.first();
    EXPECT_EQ(back.asInteger("intID"), 7);
    EXPECT_TRUE(back.isNull("vhrName"));
}

TEST(RecordSetXml, WithoutMarkersNullsAreEmptyAndDatesZero)
{
    MemTable t;
    t.addField("vhrName", FieldType::String);
    t.addField("dtmDate", FieldType::DateTime);
    t.open();
    t.appendRecord({QStringLiteral("  a b \t"), QVariant()});
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument("Data", "utf-8");
    QDomElement rs = Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), t);
    // Text is trimmed at both ends, leaving "a b" with length 3. Without markers a null date is
    // written as the zero date, 19 characters long, so the null cannot be told from a real zero
    // date on reading.
    EXPECT_EQ(firstRecordText(rs), "0,3,a b;1,19,1899-12-30 00:00:00;");
}

TEST(RecordSetXml, SeparatorsInsideValuesSurvive)
{
    MemTable t;
    makeTable(t);
    // The value contains what looks like the start of another cell. Only its length of 8 tells the
    // reader to go past those semicolons to the real end.
    t.appendRecord({1, QStringLiteral("a;1,2;b,")});
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument("Data", "utf-8");
    QDomElement rs = Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), t);
    MemTable back;
    makeTable(back);
    Tvx_XMLTools::LoadDataSetFromXml(rs, back);
    back.first();
    EXPECT_EQ(back.asString("vhrName"), QStringLiteral("a;1,2;b,"));
}

TEST(RecordSetXml, WrongLengthsFallBackToTheNextMarker)
{
    struct Case
    {
        const char *text;
        int lastIndex;
        QStringList values;
    } cases[] = {
        {"0,4,剪发;1,1,x;", 1, {QStringLiteral("剪发"), "x"}},      // length in bytes
        {"0,1,7;1,9,剪发;", 1, {"7", QStringLiteral("剪发")}},      // last field: up to the final ;
        {"0,1,7;1,-1,;", 1, {"7", ""}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // The last index tells the reader which cell has no successor. For that one there is no
        // next marker to search for, so a wrong length falls back to the final semicolon.
        RecordSetCells::Reader r(text, c.lastIndex);
        RecordSetCells::Cell cell;
        QStringList got;
        while (r.next(cell))
            got << cell.value.toString();
        EXPECT_EQ(got, c.values) << c.text;
    }
}

TEST(RecordSetXml, BadIndexRaisesAndCancelsTheRecord)
{
    const QString xml = QStringLiteral(
        "<Data><RecordSet><Fields><Field Index=\"0\" Name=\"intID\"/><Field Index=\"1\" Name=\"vhrName\"/></Fields>"
        "<Records><Record>0,1,1;1,1,a;</Record><Record>0,1,2;x,1,b;</Record></Records></RecordSet></Data>");
    QDomDocument doc = Tvx_XMLTools::ParseXml(xml);
    MemTable t;
    makeTable(t);
    EXPECT_THROW(Tvx_XMLTools::LoadDataSetFromXml(doc.documentElement().firstChildElement("RecordSet"), t),
                 EConvertError);
    // The second record already had a good first cell when the index x failed, so its pending row
    // must be cancelled. The first record was posted before that and stays, as loading is not
    // undone as a whole.
    EXPECT_EQ(t.state(), MemTable::State::Browse);
    EXPECT_EQ(t.rowCount(), 1);
}

TEST(RecordSetXml, MergeByKeyEditsInsertsAndKeepsKey)
{
    MemTable t;
    makeTable(t);
    t.appendRecord({1, "old"});
    t.appendRecord({2, "two"});
    const QString xml = QStringLiteral(
        "<RecordSet><Fields><Field Index=\"0\" Name=\"ID\"/><Field Index=\"1\" Name=\"Name\"/></Fields><Records>"
        "<Record>0,1,1;1,3,new;</Record><Record>0,1,5;1,4,five;</Record><Record>0,0,;1,5,blank;</Record>"
        "</Records></RecordSet>");
    QDomDocument doc = Tvx_XMLTools::ParseXml(xml);
    // On loading, the map reads document name = table field, and the key is given by its document
    // name. Key 1 is found and edited, 5 is not found and inserted, and a blank key is inserted
    // with a null intID. The row with key 2 is not in the document and stays, so 2 + 2 rows make
    // 4.
    Tvx_XMLTools::LoadDataSetFromXmlEx(doc.documentElement(), t, {"id=intID", "name=vhrName"}, "ID", false);
    EXPECT_EQ(t.rowCount(), 4);
    ASSERT_TRUE(t.locate("intID", 1));
    EXPECT_EQ(t.asString("vhrName"), "new");
    ASSERT_TRUE(t.locate("intID", 5));
    EXPECT_EQ(t.asString("vhrName"), "five");
    ASSERT_TRUE(t.locate("vhrName", "blank"));
    EXPECT_TRUE(t.isNull("intID"));
}

TEST(RecordSetXml, WithoutFieldsNothingIsRead)
{
    QDomDocument doc = Tvx_XMLTools::ParseXml(
        QStringLiteral("<RecordSet><Records><Record>0,1,1;</Record></Records></RecordSet>"));
    MemTable t;
    makeTable(t);
    // Cell indexes mean nothing without the Fields list, so the records are passed over and no
    // exception is raised.
    Tvx_XMLTools::LoadDataSetFromXml(doc.documentElement(), t);
    EXPECT_EQ(t.rowCount(), 0);
}

TEST(RecordSetXml, FieldMapSelectsAndRenamesOnWrite)
{
    MemTable t;
    makeTable(t);
    t.appendRecord({7, "x"});
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument("Data", "utf-8");
    // On saving, the map goes the other way, table field = document name, and only the listed
    // fields are written. Indexes count the written fields: vhrName is field 1 of the table but
    // cell 0 here.
    QDomElement rs = Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), t, {"VHRNAME=Name"}, false, false, 0, 0);
    EXPECT_EQ(rs.attribute("Fields"), "1");
    EXPECT_EQ(rs.firstChildElement("Fields").firstChildElement("Field").attribute("Name"), "Name");
    EXPECT_EQ(firstRecordText(rs), "0,1,x;");
}

TEST(RecordSetXml, PagingAndCurrentOnly)
{
    MemTable t;
    makeTable(t);
    for (int i = 0; i < 5; ++i)
        t.appendRecord({i, "r"});
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument("Data", "utf-8");
    // Starting at row 3 with room for 10, only rows 3 and 4 exist, so the Records attribute gives
    // the 2 written, not the limit. Saving walks the table and leaves it at the end.
    QDomElement rs = Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), t, {}, false, false, 3, 10);
    EXPECT_EQ(rs.attribute("Records"), "2");
    EXPECT_TRUE(t.eof());
    t.moveTo(1);
    // Saving the current row alone does not move the table, unlike the paged save above.
    rs = Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), t, {}, false, true, 0, 0);
    EXPECT_EQ(firstRecordText(rs), "0,1,1;1,1,r;");
    EXPECT_EQ(t.currentRow(), 1);
}

TEST(RecordSetXml, TypeNamesOfFields)
{
    const std::pair<FieldType, const char *> cases[] = {
        {FieldType::Integer, "TIntegerField"},   {FieldType::String, "TStringField"},
        {FieldType::WideString, "TWideStringField"}, {FieldType::Float, "TFloatField"},
        {FieldType::DateTime, "TDateTimeField"}, {FieldType::Boolean, "TBooleanField"},
        {FieldType::AutoInc, "TAutoIncField"},   {FieldType::Memo, "TMemoField"},
    };
    for (const auto &[type, name] : cases) {
        // The names are stored in documents and mapped back on loading, so both directions have to
        // agree.
        EXPECT_EQ(fieldTypeClassName(type), name);
        EXPECT_EQ(fieldTypeFromClassName(name), type);
    }
}

TEST(RecordSetXml, StreamRoundTripOfEveryType)
{
    MemTable t;
    t.addField("i", FieldType::Integer);
    t.addField("f", FieldType::Float);
    t.addField("d", FieldType::DateTime);
    t.addField("b", FieldType::Boolean);
    t.addField("s", FieldType::WideString);
    t.open();
    t.appendRecord({-3, 0.1, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), true, QStringLiteral("<&>\"")});
    const QByteArray bytes = Tvx_XMLTools::SaveToXmlBytes(t);
    MemTable back;
    // The target table has no fields and is not open; the loader sets it up from the field list in
    // the stream, using the type names there.
    ASSERT_TRUE(Tvx_XMLTools::LoadFromXmlBytes(bytes, back, {}, {}, true, true));
    back.first();
    EXPECT_EQ(back.asInteger("i"), -3);
    EXPECT_DOUBLE_EQ(back.asFloat("f"), 0.1);
    EXPECT_EQ(back.asDateTime("d"), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_TRUE(back.asBoolean("b"));
    EXPECT_EQ(back.asString("s"), QStringLiteral("<&>\""));
}

TEST(XmlDocument, Gb2312PayloadIsTranscoded)
{
    // GB2312 is the declared name, but the bytes are made with the GBK codec, on reading as well
    // as on writing below.
    const QByteArray bytes = GbkCodec::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>"
                                                             "<Result Succeed=\"False\" Cause=\"会员卡不存在\"/>"));
    QDomDocument doc = Tvx_XMLTools::ParseXml(bytes);
    QString cause;
    EXPECT_FALSE(Tvx_XMLTools::CheckResult(doc, cause));
    EXPECT_EQ(cause, QStringLiteral("会员卡不存在"));
    QDomDocument out = Tvx_XMLTools::NewXmlDocument("Data", "GB2312");
    out.documentElement().setAttribute("n", QStringLiteral("剪发"));
    EXPECT_EQ(Tvx_XMLTools::XmlToBytes(out),
              GbkCodec::encode(QStringLiteral("<?xml version='1.0' encoding='GB2312'?><Data n=\"剪发\"/>")));
}

TEST(XmlDocument, CheckResultWords)
{
    struct Case
    {
        const char *xml;
        bool ok;
        const char *cause;
    } cases[] = {
        {"<R Succeed=\"true\" Cause=\"x\"/>", true, ""},
        {"<R Succeed=\"TRUE\"/>", true, ""},
        {"<R Succeed=\"0\" Cause=\"不行\"/>", false, "不行"},
        {"<R Succeed=\"2\"/>", true, ""},
        {"<R Succeed=\"False\"/>", false, ""},
    };
    for (const Case &c : cases) {
        // The cause starts with leftover text to show that it is overwritten each time: success
        // clears it even when the answer has a Cause attribute.
        QString cause = "junk";
        EXPECT_EQ(Tvx_XMLTools::CheckResult(Tvx_XMLTools::ParseXml(QString::fromUtf8(c.xml)), cause), c.ok) << c.xml;
        EXPECT_EQ(cause, QString::fromUtf8(c.cause));
    }
    QString cause;
    // An answer with no Succeed attribute, or with a word that is neither true nor false nor a
    // number, raises an exception instead of passing for a failure.
    EXPECT_THROW(Tvx_XMLTools::CheckResult(Tvx_XMLTools::ParseXml(QStringLiteral("<R/>")), cause), EConvertError);
    EXPECT_THROW(Tvx_XMLTools::CheckResult(Tvx_XMLTools::ParseXml(QStringLiteral("<R Succeed=\"yes\"/>")), cause),
                 EConvertError);
}

TEST(XmlDocument, GetNodeByPath)
{
    QDomDocument doc = Tvx_XMLTools::ParseXml(QStringLiteral("<Data><A><RecordSet/></A><RecordSet id=\"top\"/></Data>"));
    const QDomElement deep = doc.documentElement().firstChildElement("A").firstChildElement("RecordSet");
    // A leading slash starts below the document element, whichever node is passed in. The search
    // therefore finds the RecordSet directly under Data and not the nested one it was called on.
    EXPECT_EQ(Tvx_XMLTools::GetNodeByPath(deep, "/RecordSet", false).attribute("id"), "top");
    EXPECT_TRUE(Tvx_XMLTools::GetNodeByPath(deep, "/Nope/RecordSet", false).isNull());
    // The empty step between two slashes is skipped, and an empty path returns the node itself.
    EXPECT_EQ(Tvx_XMLTools::GetNodeByPath(doc.documentElement(), "A//RecordSet", false), deep);
    EXPECT_EQ(Tvx_XMLTools::GetNodeByPath(deep, "", false), deep);
    // With the last argument true, the missing steps are created. Given the document itself, X
    // still goes under the existing document element, since a document can have only one root.
    const QDomElement made = Tvx_XMLTools::GetNodeByPath(doc, "/X/Y", true);
    EXPECT_EQ(made.tagName(), "Y");
    EXPECT_EQ(made.parentNode().parentNode(), doc.documentElement());
}
