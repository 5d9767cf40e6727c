// Every reader of outside XML refuses what is deeper or longer than any peer
// of ours sends, before a parser builds anything of it; amounts from outside
// are finite numbers in range.
#include "core/tools/InputLimits.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>

using namespace quellix;

namespace {

QByteArray nested(int depth, const QByteArray &inner = "x")
{
    QByteArray out;
    for (int i = 0; i < depth; ++i)
        out += "<a k=\"1\">";
    out += inner;
    for (int i = 0; i < depth; ++i)
        out += "</a>";
    return out;
}

} // namespace

TEST(InputLimits, DepthIsCountedOverEveryKindOfMarkup)
{
    const QByteArray deep = nested(InputLimits::MaxXmlDepth + 1);
    const struct
    {
        QByteArray xml;
        bool refused;
    } cases[] = {
        {nested(InputLimits::MaxXmlDepth), false},
        {deep, true},
        // Empty elements, comments, CDATA and quoted ">" add no depth.
        {"<r>" + QByteArray("<e/>").repeated(10000) + "</r>", false},
        {"<r><!-- <a><a><a> --><![CDATA[<a><a>]]><e v=\"a>b/c\"/><e v='<x>'/></r>", false},
        {"<?xml version='1.0' encoding='GB2312'?>" + deep, true},
        // Siblings close what they open.
        {"<r>" + QByteArray("<a><b/></a>").repeated(5000) + "</r>", false},
        // An inline declaration part could grow a small text into a huge one.
        {"<!DOCTYPE r [<!ENTITY e \"<a><a>\">]><r>&e;</r>", true},
        {"<!DOCTYPE r SYSTEM \"r.dtd\"><r/>", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(!InputLimits::xmlProblem(c.xml).isEmpty(), c.refused) << c.xml.left(60).toStdString();
        EXPECT_EQ(!InputLimits::xmlProblem(QString::fromUtf8(c.xml)).isEmpty(), c.refused);
    }
    EXPECT_EQ(InputLimits::xmlProblem(deep), QStringLiteral("层次超过 128 层"));
}

TEST(InputLimits, DeepDocumentsAreRefusedBeforeTheDomSeesThem)
{
    // Deep enough to have overflowed the stack of a recursive reader.
    const QByteArray hostile = nested(200000);
    QDomDocument doc;
    QString error;
    EXPECT_FALSE(InputLimits::setContent(doc, hostile, &error));
    EXPECT_EQ(error, QStringLiteral("层次超过 128 层"));
    EXPECT_TRUE(doc.documentElement().isNull());
    try {
        InputLimits::requireXml(hostile);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("XML: 层次超过 128 层"));
    }
    EXPECT_TRUE(InputLimits::setContent(doc, nested(20), &error));
}

TEST(InputLimits, LongDocumentsAreRefused)
{
    const QByteArray big = "<r>" + QByteArray(InputLimits::MaxXmlSize, 'x') + "</r>";
    EXPECT_EQ(InputLimits::xmlProblem(big), QStringLiteral("长度超过 %1 字节").arg(InputLimits::MaxXmlSize));
}

TEST(InputLimits, ElementTextIsReadWithoutRecursion)
{
    QXmlStreamReader reader("<r><a>1<b>2<c>3</c></b>4</a><z/></r>");
    reader.readNextStartElement();
    reader.readNextStartElement();
    EXPECT_EQ(InputLimits::readElementText(reader), QStringLiteral("1234"));
    EXPECT_TRUE(reader.isEndElement());
    EXPECT_EQ(reader.name(), QStringLiteral("a"));

    // Past the depth the reader stops with an error instead of going on.
    QXmlStreamReader deep(nested(100000));
    deep.readNextStartElement();
    InputLimits::readElementText(deep);
    EXPECT_TRUE(deep.hasError());
}

TEST(Money, AmountsFromOutsideAreFiniteNumbersInRange)
{
    const struct
    {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"12.5", 12.5},      {" -3 ", -3.0},      {"", 0.0},          {"  ", 0.0},      {"1e12", 1e12},
        {"nan", std::nullopt}, {"NaN", std::nullopt}, {"inf", std::nullopt}, {"-inf", std::nullopt},
        {"1e13", std::nullopt}, {"abc", std::nullopt}, {"12abc", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Money::parse(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_FALSE(Money::isValidAmount(std::nan("")));
    EXPECT_FALSE(Money::isValidAmount(INFINITY));
    EXPECT_THROW(Money::fromText(QStringLiteral("nan")), Exception);
    EXPECT_EQ(Money::fromText(QStringLiteral("7.25")), 7.25);
}
