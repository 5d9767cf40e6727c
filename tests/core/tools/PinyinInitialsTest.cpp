#include "core/tools/PYIndexUnit.h"

#include <gtest/gtest.h>

using namespace quellix;

namespace {

QString cell(const char *hexPair, bool firstOnly)
{
    const QByteArray b = QByteArray::fromHex(hexPair);
    return PYIndexUnit::GetCharPYIndex(uchar(b[0]), uchar(b[1]), firstOnly);
}

} // namespace

TEST(PinyinInitials, OneInitialPerChineseCharacterOthersKept)
{
    struct Case
    {
        const char16_t *text;
        const char *code;
    } cases[] = {
        {u"美发店", "mfd"},
        {u"张三", "zs"},
        {u"Mary2024", "Mary2024"},          // Latin letters and digits come back unchanged
        {u"", ""},
        {u"王小丫VIP-01", "wxyVIP-01"},
        {u"阿", "a"},                        // two readings: only the first initial here
        {u"银行", "yx"},                     // the customary reading of 行 comes first
        {u"张，三", "z?s"},                  // a full-width comma is not a Chinese character
        {u"丂", "k"},                        // GBK area 3
        {u"癅", "l"},                        // GBK area 4
        {u"€", "?"},                         // the code page's one-byte euro sign is no Chinese character
        {u"w\U00020000\U0002A6A5", "w"},      // name characters outside GBK give no letter
        {u"王\U0001F600丫?", "wy?"},          // an emoji neither; a typed '?' stays
    };
    for (const Case &c : cases)
        EXPECT_EQ(PYIndexUnit::GetPYIndexStr(QString::fromUtf16(c.text)), QString::fromLatin1(c.code))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(PinyinInitials, CellOfEachTableFollowsTheCodeOrder)
{
    struct Case
    {
        const char *pair;
        const char *all;
    } cases[] = {
        {"B0A1", "a"},   // 啊: GB2312 level 1 starts here
        {"B0A2", "ae"},  // 阿: read a or e
        {"D7F9", "z"},   // 座: last character of level 1
        {"D8A1", "c"},   // 亍: level 2 starts here
        {"F7FE", "z"},   // 齄: last cell of level 2
        {"8140", "k"},   // 丂: area 3 lower half starts here
        {"8180", "y"},   // 亐: the trail range closes up over 0x7F
        {"81A0", "c"},   // 仩: last trail of the lower half
        {"81A1", "r"},   // 仭: area 3 upper half starts here
        {"A0FE", "b"},   // 狛: last cell of area 3
        {"B040", "l"},   // 癅: area 4 starts here
        {"FD9B", "y"},   // 龥
        {"FDA0", "l"},   // 隣: compatibility ideograph, read as its unified form
        {"D0D0", "xh"},  // 行
        {"B5A5", "dcs"}, // 单: three initials at most
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cell(c.pair, false), QString::fromLatin1(c.all)) << c.pair;
        EXPECT_EQ(cell(c.pair, true), QString(QLatin1Char(c.all[0]))) << c.pair;
    }
}

TEST(PinyinInitials, PairsOutsideTheTablesGiveQuestionMark)
{
    const char *pairs[] = {
        "A3AC", // full-width comma
        "A1A1", // symbol rows 0xA1..0xAF
        "A9A4",
        "AA40", // symbol-row leads with a low trail are not covered either
        "AFA1", // user-defined area
        "F8A1", // leads 0xF8..0xFE with a trail above 0xA0
        "FEFE",
        "FE50", // lead 0xFE has no table
        "817F", // 0x7F is never a trail byte
        "81FF",
        "B0FF",
        "8030", // 0x80 with any byte
        "D7FA", // code without a character in level 1
    };
    for (const char *p : pairs) {
        EXPECT_EQ(cell(p, false), QStringLiteral("?")) << p;
        EXPECT_EQ(cell(p, true), QStringLiteral("?")) << p;
    }
}

TEST(PinyinInitials, BytesWalkPairsAndALoneLeadByteAtTheEnd)
{
    struct Case
    {
        QByteArray gbk;
        QByteArray code;
    } cases[] = {
        {QByteArray("AB\xB0", 3), "AB?"},                  // lone lead byte at the end
        {QByteArray("\xC3\xC0\xB7\xA2\xB5\xEA", 6), "mfd"},
        {QByteArray("\xB0\xA2x", 3), "ax"},
        {QByteArray("\x80" "A1", 3), "?1"},                // any byte from 0x80 takes the next one with it
        {QByteArray("\xA3\xAC", 2), "?"},
        {QByteArray("a\xB0\xA1" "b\xFF", 5), "aab?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PYIndexUnit::GetPYIndexStr(c.gbk), c.code) << c.gbk.toHex().toStdString();
}

TEST(PinyinInitials, EveryCharacterOfGb2312HasALetter)
{
    // The commonly used characters must all give a search letter; only the
    // five codes past the end of level 1 are empty.
    int missing = 0;
    for (int lead = 0xB0; lead <= 0xF7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const QString c = PYIndexUnit::GetCharPYIndex(uchar(lead), uchar(trail), true);
            ASSERT_EQ(c.size(), 1);
            if (c == QStringLiteral("?"))
                ++missing;
            else
                ASSERT_TRUE(c[0] >= QLatin1Char('a') && c[0] <= QLatin1Char('z')) << lead << " " << trail;
        }
    EXPECT_EQ(missing, 5);
}
