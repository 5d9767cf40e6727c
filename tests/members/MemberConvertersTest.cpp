/*
 * Checks the conversion between member tables and the XML documents exchanged with the services,
 * in both directions. Small builders make a document, a converter of the data module fills a
 * MemTable from it, and the test reads single fields; the other way round, a filled table is
 * written to XML and parsed again. Much of the code is about values that are missing, empty or
 * unreadable, since these give null, a default, zero or an exception depending on the field.
 * Tables must be posted before they are written out, and loading replaces the rows of an earlier
 * load.
 */
#include "MemberFixture.h"
#include "tests/remote/RaisedText.h"

#include "core/tools/EConvertError.h"
#include "core/data/Tvx_XMLTools.h"

#include <gtest/gtest.h>

using namespace quellix;
using test::MemberModule;
using test::setFields;

namespace {

// The converters need no server: a module that was never started.
struct Converters : MemberModule
{
    Converters() : MemberModule(false) {}
};

// Builds one member row with all its usual elements, then alters it: leaveOut drops elements by
// name, changed replaces values, and extra is put in behind the rest. Values are inserted without
// XML escaping, so a quote or an ampersand would make the document unreadable.
QString memberRow(const QString &extra, const QStringList &leaveOut = {},
                  const QList<QPair<QString, QString>> &changed = {})
{
    const QList<QPair<QString, QString>> fields{
        {"ID", "7"},         {"ShopID", "12"},      {"Code", "0007"},      {"Name", "张三"},      {"Sex", "女"},
        {"CardID", ""},      {"Address", "长街1号"}, {"PostCode", ""},      {"Tel", "0571-1"},     {"MobilePhone", "1380"},
        {"Introducer", ""},  {"Remark", ""},        {"CreateMan", "王"},    {"EditMan", ""},       {"Birthday", "1990-03-05"},
        {"CreateTime", "2025-01-02 09:00:00"},      {"EditTime", "2025-02-03 10:00:00"}};
    QString xml = QStringLiteral("<Row>");
    // Each pair is copied, so a replaced value affects this row only. If changed names a field
    // twice, the later entry wins.
    for (auto f : fields) {
        for (const auto &c : changed)
            if (c.first == f.first)
                f.second = c.second;
        if (!leaveOut.contains(f.first))
            xml += QStringLiteral("<%1 Value=\"%2\"/>").arg(f.first, f.second);
    }
    return xml + extra + QStringLiteral("</Row>");
}

// The second argument lands beside Rows and not inside it, which is where a document carries its
// Enroll part.
QString document(const QString &rows, const QString &after = QString())
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Data><Rows>") + rows + QStringLiteral("</Rows>")
        + after + QStringLiteral("</Data>");
}

// Reads the first row's element from either document style: the Value attribute if there is one,
// otherwise the element's text. A missing element also gives an empty string, so an empty result
// does not prove that the element exists.
QString valueIn(const QString &xml, const QString &field)
{
    const QDomDocument doc = Tvx_XMLTools::ParseXml(xml);
    const QDomElement e = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/Rows/Row/") + field, false);
    return e.hasAttribute(QStringLiteral("Value")) ? e.attribute(QStringLiteral("Value")) : e.text();
}

// Lists the direct children in document order, so that comparing the list checks order and
// completeness at once. A path that leads nowhere gives an empty list.
QStringList childNames(const QString &xml, const QString &path)
{
    QStringList names;
    const QDomDocument doc = Tvx_XMLTools::ParseXml(xml);
    for (QDomElement e = Tvx_XMLTools::GetNodeByPath(doc, path, false).firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

} // namespace

TEST(MemberRecords, EveryTableBeginsWithItsRecordNumberAndKeepsTheScreensFieldOrder)
{
    Converters m;
    for (MemTable *t : {&m.dm->dxMD_Member, &m.dm->dxMD_JoinMember, &m.dm->dxMD_MemberLog, &m.dm->dxMD_MemberCardType,
                        &m.dm->dxMD_MemberCard, &m.dm->dxMD_MemberCard2})
        EXPECT_EQ(t->field(0).name, QStringLiteral("RecNo"));
    // Starts at 1 to skip the record number at position 0.
    EXPECT_EQ(m.dm->dxMD_Member.fieldNames().mid(1, 4), (QStringList{"ID", "ShopID", "Code", "Name"}));
    EXPECT_EQ(m.dm->dxMD_Member.fieldNames().last(), QStringLiteral("Birthday"));
    EXPECT_EQ(m.dm->dxMD_JoinMember.fieldNames().last(), QStringLiteral("CardCount"));
    // The list row knows its master card; the working card its extra balances.
    EXPECT_TRUE(m.dm->dxMD_MemberCard.hasField(QStringLiteral("vhrParentCardNo")));
    EXPECT_FALSE(m.dm->dxMD_MemberCard2.hasField(QStringLiteral("vhrParentCardNo")));
    EXPECT_TRUE(m.dm->dxMD_MemberCard2.hasField(QStringLiteral("MoneyAccountBalance2")));
    EXPECT_EQ(m.dm->dxMD_MemberCard.fieldNames().last(), QStringLiteral("intCanFundAgain"));
}

TEST(MemberRecords, CardPasswordsAndProtectionCodesAreNeverShownInAGrid)
{
    Converters m;
    // Both card tables are checked because their field lists differ and a column could be made
    // visible in just one of them.
    for (MemTable *t : {&m.dm->dxMD_MemberCard, &m.dm->dxMD_MemberCard2})
        for (const char *name : {"Password", "SafeKey"})
            EXPECT_FALSE(t->field(t->fieldIndex(QString::fromLatin1(name))).visible) << name;
}

TEST(MemberRecords, CardTypeChargeCyclesAndFirstChargeDatesByTheirValues)
{
    // The position in the list is the stored value, so inserting a name in the middle would
    // relabel existing card types. value() returns an empty string for a missing entry, which
    // fails the comparison without stopping the run.
    EXPECT_EQ(TDM_Member::ServiceChargeCycleNames().value(2), QStringLiteral("每季收取"));
    EXPECT_EQ(TDM_Member::DeductSChargeModeNames().value(1), QStringLiteral("新开卡当日为收费基准日"));
}

TEST(MemberRecords, TheMassSmsQueryReadsTheMirrorsCopyOfTheMembers)
{
    const QString sql = TDM_Member::SelMemberSql();
    EXPECT_TRUE(sql.contains(QStringLiteral("su_Member_Info")));
    // The leading blank matters: "su_Member_Info" itself contains "Member_Info", and only a table
    // name without the prefix follows a blank directly.
    EXPECT_FALSE(sql.contains(QStringLiteral(" Member_Info")));
}

TEST(MemberDocuments, EmptyDatesAndOptionalElementsOfAMemberRow)
{
    Converters m;
    MemTable &t = m.dm->dxMD_Member;
    // The services' way of writing no date. Only the edit time turns it into null; creation time
    // and birthday keep it as a real date in year 1.
    const QString empty = QStringLiteral("0001-01-01 0:00:00");
    // Elements that may be absent are expected as a null QVariant and not as 0, so a missing
    // MoneySurplus can be told from a surplus of zero.
    const struct
    {
        const char *name;
        QString row;
        const char *field;
        QVariant expected;
    } cases[] = {
        {"edit time of the empty date is empty", memberRow({}, {}, {{"EditTime", empty}}), "EditTime", QVariant()},
        {"create time of the empty date stays", memberRow({}, {}, {{"CreateTime", empty}}), "CreateTime",
         QDateTime(QDate(1, 1, 1), QTime(0, 0))},
        {"birthday of the empty date stays", memberRow({}, {}, {{"Birthday", empty}}), "Birthday",
         QDateTime(QDate(1, 1, 1), QTime(0, 0))},
        {"a time that is no time", memberRow({}, {}, {{"EditTime", "gestern"}}), "EditTime", QVariant()},
        {"no Birth element", memberRow({}), "Birth", QVariant()},
        {"no IsCNBirth element", memberRow({}), "IsCNBirth", QVariant()},
        {"no MoneySurplus element", memberRow({}), "MoneySurplus", QVariant()},
        {"a MoneySurplus", memberRow(QStringLiteral("<MoneySurplus Value=\"-12.5\"/>")), "MoneySurplus", -12.5},
        {"a lunar birthday", memberRow(QStringLiteral("<Birth Value=\"02-09\"/><IsCNBirth Value=\"1\"/>")), "IsCNBirth", 1},
    };
    for (const auto &c : cases) {
        m.dm->XmlToMember(t, document(c.row));
        // One row after each case shows that loading empties the table first; otherwise the count
        // would grow with the loop.
        ASSERT_EQ(t.rowCount(), 1) << c.name;
        EXPECT_EQ(t.value(QString::fromLatin1(c.field)), c.expected) << c.name;
    }
}

TEST(MemberDocuments, ARowWithoutARequiredElementFailsAndKeepsTheRowsBeforeIt)
{
    Converters m;
    MemTable &t = m.dm->dxMD_Member;
    const QString bad = memberRow({}, {"Tel"});
    // The intact row comes first and the row without Tel second. Loading is not all or nothing:
    // after the exception the first row remains, and the half-filled one must not leave the table
    // in edit mode.
    EXPECT_THROW(m.dm->XmlToMember(t, document(memberRow({}) + bad)), Exception);
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_FALSE(t.isEditing());
    QString notAnId = memberRow({});
    notAnId.replace(QStringLiteral("<ID Value=\"7\"/>"), QStringLiteral("<ID Value=\"x7\"/>"));
    // A value that is present but unreadable raises the narrower EConvertError, so a caller can
    // tell it from other failures.
    EXPECT_THROW(m.dm->XmlToMember(t, document(notAnId)), EConvertError);
    // A reply without its declaration is not one of the services'.
    EXPECT_THROW(m.dm->XmlToMember(t, QStringLiteral("<Data><Rows/></Data>")), Exception);
    EXPECT_THROW(m.dm->XmlToMember(t, QString()), Exception);
}

TEST(MemberDocuments, FingerprintRowsOfAMemberDocument)
{
    Converters m;
    MemTable enroll;
    enroll.setFields(TDM_Member::MemberEnrollFields());
    enroll.open();
    // Fingerprint rows carry their values as element text, unlike the member row beside them,
    // which uses Value attributes.
    m.dm->XmlToMemberEnroll(enroll, document(memberRow({}), QStringLiteral("<Enroll><Row><ID>1</ID><MemberID>7</MemberID>"
                                                                          "<EnrollID>55</EnrollID><EnrollNO>3</EnrollNO></Row></Enroll>")));
    ASSERT_EQ(enroll.rowCount(), 1);
    EXPECT_EQ(enroll.asInteger(QStringLiteral("EnrollID")), 55);
    // A document without an Enroll part has to clear the table; otherwise the fingerprints of the
    // member loaded before would appear under this one.
    m.dm->XmlToMemberEnroll(enroll, document(memberRow({})));
    EXPECT_TRUE(enroll.isEmpty());
}

TEST(MemberDocuments, AMemberIsSentWithItsShopItsCreationTimeAndTheTimeOfSending)
{
    Converters m;
    MemTable &t = m.dm->dxMD_Member;
    t.append();
    // A ShopID of 0 stands for no shop yet and is sent as 12, the module's own shop. The fields
    // not set here still have to appear as elements in the document.
    setFields(t, {{"ID", 7}, {"ShopID", 0}, {"Code", "0007"}, {"Name", "张三"}, {"IsCNBirth", 1},
                  {"CreateTime", QDateTime(QDate(2025, 3, 1), QTime(9, 0))}, {"Birthday", QDateTime(QDate(1990, 3, 5), QTime())}});
    t.post();
    MemTable enroll;
    enroll.setFields(TDM_Member::MemberEnrollFields());
    enroll.open();
    // The state doubles as id and as offset of EnrollID, giving 41, 43 and 40. The row with state
    // 3 is the deleted one, so 41 and 40 remain and the second row sent must be 40.
    for (int state : {1, 3, 0}) {
        enroll.append();
        setFields(enroll, {{"ID", state}, {"MemberID", 7}, {"EnrollID", 40 + state}, {"EnrollNO", 2}, {"State", state}});
        enroll.post();
    }
    QString xml;
    m.dm->MemberToXml(t, &enroll, xml);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    // The whole list is compared, so a new, missing or moved element fails here.
    EXPECT_EQ(childNames(xml, QStringLiteral("/Rows/Row")),
              (QStringList{"ID", "ShopID", "Code", "Name", "Sex", "CardID", "Address", "PostCode", "Birth", "IsCNBirth",
                           "Tel", "MobilePhone", "Introducer", "Remark", "CreateMan", "CreateTime", "EditMan", "EditTime",
                           "SketchImage", "MainImage", "ShortCode", "MemberCreditAccountID", "MoneySurplus"}));
    EXPECT_EQ(valueIn(xml, QStringLiteral("ShopID")), QStringLiteral("12"));
    // An edit keeps the time the member was created; the edit time is now.
    EXPECT_EQ(valueIn(xml, QStringLiteral("CreateTime")), QStringLiteral("2025-03-01 09:00:00"));
    EXPECT_EQ(valueIn(xml, QStringLiteral("EditTime")), QStringLiteral("2026-12-14 10:15:00"));
    // The fingerprint deleted in the editor is not sent.
    const QDomDocument doc = Tvx_XMLTools::ParseXml(xml);
    // The search starts at Enroll because the member itself is also a Row element and would be
    // counted from the root.
    const QDomNodeList rows = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/Enroll"), false).elementsByTagName(QStringLiteral("Row"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).firstChildElement(QStringLiteral("EnrollID")).text(), QStringLiteral("40"));

    // A new member is created now; without fingerprints the part is empty.
    t.edit();
    // A null creation time marks the member as new, so the time of sending is written in its
    // place.
    t.setNull(t.fieldIndex(QStringLiteral("CreateTime")));
    t.post();
    m.dm->MemberToXml(t, nullptr, xml);
    EXPECT_EQ(valueIn(xml, QStringLiteral("CreateTime")), QStringLiteral("2026-12-14 10:15:00"));
    // Both checks are needed: a missing Enroll element has no children either, and only the next
    // line shows that the empty element is there.
    EXPECT_TRUE(Tvx_XMLTools::GetNodeByPath(Tvx_XMLTools::ParseXml(xml), QStringLiteral("/Enroll"), false).hasChildNodes() == false);
    EXPECT_FALSE(Tvx_XMLTools::GetNodeByPath(Tvx_XMLTools::ParseXml(xml), QStringLiteral("/Enroll"), false).isNull());
}

TEST(MemberDocuments, CardsAndCardTypesSendOneForTheirEmptyFlags)
{
    Converters m;
    MemTable card;
    card.setFields(TDM_Member::CardFields(true));
    card.open();
    card.append();
    // Neither of the two flags is set here, yet the document has to carry 1 for both: a card is
    // charged and notified unless it says otherwise.
    setFields(card, {{"ShopID", 0}, {"CardNO", "8001"}, {"CreateTime", QDateTime(QDate(2025, 5, 6), QTime(8, 30))}});
    card.post();
    QString xml;
    m.dm->MemberCardToXml(card, xml);
    EXPECT_EQ(valueIn(xml, QStringLiteral("intCanDeductSCharge")), QStringLiteral("1"));
    EXPECT_EQ(valueIn(xml, QStringLiteral("intCanSendNotifySMS")), QStringLiteral("1"));
    EXPECT_EQ(valueIn(xml, QStringLiteral("ShopID")), QStringLiteral("12"));
    EXPECT_EQ(valueIn(xml, QStringLiteral("CreateTime")), QStringLiteral("2025-05-06 08:30:00"));
    EXPECT_EQ(valueIn(xml, QStringLiteral("EditTime")), QStringLiteral("2026-12-14 10:15:00"));
    // A fixed number of elements, so a field added to or dropped from the card document has to be
    // changed here too.
    EXPECT_EQ(childNames(xml, QStringLiteral("/Rows/Row")).size(), 42);

    MemTable &type = m.dm->dxMD_MemberCardType;
    type.append();
    // A new card type may be topped up again and charges nothing.
    EXPECT_EQ(type.asInteger(QStringLiteral("intCanFundAgain")), 1);
    EXPECT_EQ(type.asInteger(QStringLiteral("ServiceChargeCycle")), 0);
    // append() has already filled in 1, so the field is emptied again to show that the writer
    // supplies the 1 by itself.
    type.setNull(type.fieldIndex(QStringLiteral("intCanFundAgain")));
    type.setValue(QStringLiteral("Discount"), 0.8);
    type.post();
    m.dm->CardTypeToXml(type, xml);
    EXPECT_EQ(valueIn(xml, QStringLiteral("intCanFundAgain")), QStringLiteral("1"));
    EXPECT_EQ(valueIn(xml, QStringLiteral("Discount")), QStringLiteral("0.8"));
    EXPECT_EQ(valueIn(xml, QStringLiteral("ShopID")), QStringLiteral("12"));
}

TEST(MemberDocuments, LogsCarryTheirValuesAsTextAndAConsumptionLogAlwaysThisShop)
{
    Converters m;
    MemTable &log = m.dm->dxMD_MemberLog;
    log.append();
    setFields(log, {{"ShopID", 99}, {"MemberID", 7}, {"Item", "剪发"}, {"ItemMoney", 30.5}});
    log.post();
    QString xml;
    m.dm->MemberLogToXml(log, xml);
    // The row says shop 99, but a consumption log is sent with the module's shop 12; the image log
    // further down keeps its 99.
    EXPECT_EQ(valueIn(xml, QStringLiteral("ShopID")), QStringLiteral("12"));
    EXPECT_EQ(valueIn(xml, QStringLiteral("ItemMoney")), QStringLiteral("30.5"));
    // Log documents use element text only. valueIn hides that difference by falling back to the
    // text, so it is checked separately.
    EXPECT_FALSE(xml.contains(QStringLiteral("Value=")));

    MemTable image;
    image.setFields(TDM_Member::MemberImageLogFields());
    image.open();
    image.append();
    setFields(image, {{"ShopID", 99}, {"MemberID", 7}});
    image.post();
    m.dm->MemberImageLogToXml(image, xml);
    EXPECT_EQ(valueIn(xml, QStringLiteral("ShopID")), QStringLiteral("99"));
}

TEST(MemberDocuments, CardTypeRowsWithMissingOrOddValues)
{
    Converters m;
    // Holds the elements that the tests here always supply; what a case is about comes in through
    // extra.
    const auto row = [](const QString &extra) {
        return QStringLiteral("<Row><ID Value=\"3\"/><ShopID Value=\"12\"/><Code Value=\"01\"/><Name Value=\"金卡\"/>"
                              "<SaleType Value=\"1\"/><TimeMoney Value=\"0\"/><TimeRate Value=\"0\"/><Discount Value=\"0.8\"/>"
                              "<JFRate Value=\"1\"/><ShowNO Value=\"1\"/><Remark Value=\"\"/><IsStop Value=\"0\"/>")
            + extra + QStringLiteral("</Row>");
    };
    MemTable &t = m.dm->dxMD_MemberCardType;
    // Absent, empty and unreadable are different cases. intCanFundAgain is 1 when absent or empty
    // but 0 for "nein"; GainMoneyRote is null when absent but 0 for "abc". Changing one default
    // must not shift the others.
    const struct
    {
        QString extra;
        const char *field;
        QVariant expected;
    } cases[] = {
        {QString(), "intCanFundAgain", 1},
        {QStringLiteral("<intCanFundAgain Value=\"\"/>"), "intCanFundAgain", 1},
        {QStringLiteral("<intCanFundAgain Value=\"nein\"/>"), "intCanFundAgain", 0},
        {QStringLiteral("<intCanFundAgain Value=\"0\"/>"), "intCanFundAgain", 0},
        {QString(), "DeductSChargeMode", 0},
        {QString(), "BaseValue", QVariant()},
        {QStringLiteral("<BaseValue Value=\"500\"/>"), "BaseValue", 500.0},
        {QString(), "IsGlobal", 0},
        {QStringLiteral("<GainMoneyRote Value=\"abc\"/>"), "GainMoneyRote", 0.0},
        {QString(), "GainMoneyRote", QVariant()},
        {QStringLiteral("<ServiceChargeCycle Value=\"x\"/>"), "ServiceChargeCycle", 0},
    };
    for (const auto &c : cases) {
        // A plain second row follows the one under test. The table has to stand on its first row
        // after loading, because value() reads the current row and would otherwise see the
        // defaults of the second.
        m.dm->XmlToCardType(t, document(row(c.extra) + row(QString())));
        ASSERT_EQ(t.rowCount(), 2);
        EXPECT_EQ(t.currentRow(), 0);
        EXPECT_EQ(t.value(QString::fromLatin1(c.field)), c.expected) << c.field << " " << c.extra.toStdString();
    }
    // Removing IsStop altogether raises the general exception, while an empty Discount in the next
    // check is a failed conversion: unlike the optional fields, it gets no default.
    EXPECT_THROW(m.dm->XmlToCardType(t, document(row(QString()).replace(QStringLiteral("<IsStop Value=\"0\"/>"), QString()))),
                 Exception);
    EXPECT_THROW(m.dm->XmlToCardType(t, document(row(QString()).replace(QStringLiteral("\"0.8\""), QStringLiteral("\"\"")))),
                 EConvertError);
}

TEST(MemberDocuments, CardTypeAmountsThatAreNoNumbersAreRefusedOrReadAsNothing)
{
    Converters m;
    // The discount is filled in before extra is appended, so a percent sign in extra could not be
    // taken for a placeholder.
    const auto row = [](const QString &discount, const QString &extra) {
        return QStringLiteral("<Row><ID Value=\"3\"/><ShopID Value=\"12\"/><Code Value=\"01\"/><Name Value=\"金卡\"/>"
                              "<SaleType Value=\"1\"/><TimeMoney Value=\"0\"/><TimeRate Value=\"0\"/><Discount Value=\"%1\"/>"
                              "<JFRate Value=\"1\"/><ShowNO Value=\"1\"/><Remark Value=\"\"/><IsStop Value=\"0\"/>")
                   .arg(discount)
            + extra + QStringLiteral("</Row>");
    };
    MemTable &t = m.dm->dxMD_MemberCardType;
    // Common text-to-number routines accept "nan" and "inf", and 1e400 lies beyond the largest
    // double of about 1.8e308. None of them may reach a money field.
    for (const char *bad : {"nan", "inf", "-inf", "1e400"}) {
        EXPECT_THROW(m.dm->XmlToCardType(t, document(row(QLatin1String(bad), QString()))), EConvertError) << bad;
        // BaseValue may be absent, but once present it is read as strictly as Discount, so being
        // optional does not make a field lenient.
        EXPECT_THROW(m.dm->XmlToCardType(t, document(row(QStringLiteral("1"), QStringLiteral("<BaseValue Value=\"%1\"/>")
                                                                                   .arg(QLatin1String(bad))))),
                     EConvertError)
            << bad;
        // A lenient amount that is no number reads as nothing rather than "nan".
        m.dm->XmlToCardType(t, document(row(QStringLiteral("1"), QStringLiteral("<AccountMinimumMoney Value=\"%1\"/>")
                                                                       .arg(QLatin1String(bad)))));
        // The same texts give 0 in this field and the row is kept, so one odd amount here does not
        // stop the card types from loading.
        EXPECT_EQ(t.value(QStringLiteral("AccountMinimumMoney")), 0.0) << bad;
    }
}
