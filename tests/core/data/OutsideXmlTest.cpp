// Documents from outside pass the shared limits before the DOM sees them,
// documents of ours are written without recursion however deep they are,
// and a table never takes "nan" or "inf" for a number.
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quellix;

// The elements are never closed, so the input is also malformed, but the depth limit must be what
// stops it: the message names 128 levels. The second input carries a GB2312 declaration, so the
// transcoded form meets the same limit.
TEST(OutsideXml, ParseXmlRefusesDocumentsPastTheLimits)
{
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (const QByteArray &xml : {deep, QByteArray("<?xml version='1.0' encoding='GB2312'?>") + deep}) {
        try {
            Tvx_XMLTools::ParseXml(xml);
            ADD_FAILURE();
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("XML: 层次超过 128 层"));
        }
    }
    MemTable table;
    // Loading straight into a table must refuse such input as well, not only the DOM parser.
    EXPECT_THROW(Tvx_XMLTools::LoadFromXmlBytes("<r>" + deep, table, {}, QString(), true, true), Exception);
}

TEST(OutsideXml, DeepDocumentsAreWrittenWithoutRecursion)
{
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("UploadRecord"), QStringLiteral("utf-8"));
    QDomElement at = doc.documentElement();
    // The tree is built node by node, so the parser's limit of 128 levels does not apply. A writer
    // calling itself once per level would use stack in step with this depth.
    const int depth = 3000;
    for (int i = 0; i < depth; ++i) {
        QDomElement child = doc.createElement(QStringLiteral("e"));
        child.setAttribute(QStringLiteral("Name"), QString::number(i));
        at.appendChild(child);
        at.appendChild(doc.createTextNode(QStringLiteral("t")));
        at = child;
    }
    const QString text = QString::fromUtf8(Tvx_XMLTools::XmlToBytes(doc));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version='1.0' encoding='utf-8'?><UploadRecord><e Name=\"0\"><e Name=\"1\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<e Name=\"2998\"><e Name=\"2999\"/>t</e>t</e>")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("t</e>t</e>t</UploadRecord>")));
    // The innermost element has no children and is written as a self-closing tag, so 3000 elements
    // give 2999 closing tags.
    EXPECT_EQ(text.count(QStringLiteral("</e>")), depth - 1);
    // Siblings and mixed content come out in order.
    QDomDocument flat;
    ASSERT_TRUE(flat.setContent(QStringLiteral("<r><a x=\"1\">p<b/>q</a><!--c--><c><![CDATA[<z>]]></c></r>")));
    // CDATA and comments keep their form, and no declaration is added where the source had none.
    EXPECT_EQ(Tvx_XMLTools::XmlToBytes(flat), QByteArray("<r><a x=\"1\">p<b/>q</a><!--c--><c><![CDATA[<z>]]></c></r>"));
}

TEST(OutsideXml, NumbersThatAreNotFiniteAreRefused)
{
    MemTable table;
    table.addField(QStringLiteral("decMoney"), FieldType::Currency);
    table.addField(QStringLiteral("decRate"), FieldType::Float);
    table.open();
    table.append();
    // The values come both as text and as floating-point numbers, since either way could bring
    // them into a money or rate field.
    for (const QVariant &bad : {QVariant(QStringLiteral("nan")), QVariant(QStringLiteral("inf")), QVariant(std::nan("")),
                                QVariant(INFINITY)}) {
        EXPECT_THROW(table.setValue(QStringLiteral("decMoney"), bad), Exception) << bad.toString().toStdString();
        EXPECT_THROW(table.setValue(QStringLiteral("decRate"), bad), Exception) << bad.toString().toStdString();
    }
    // The refusals leave the row open for editing, and it still takes an ordinary number.
    table.setValue(QStringLiteral("decMoney"), 12.5);
    EXPECT_EQ(table.value(0).toDouble(), 12.5);
}
