/*
 * Checks how a typed shop number is read and how full-width digits are turned into plain ones.
 */
#include "core/tools/ShopNumberText.h"

#include <gtest/gtest.h>

using namespace quellix;

// A shop number reads one way wherever it is typed: the shop's account
// entry and the server's operator commands.
TEST(ShopNumberText, ReadsTheNumberAsTheOperatorsCommandsDo)
{
    // Zero is the answer for refused input, so it cannot be a shop number itself. 2147483647 is
    // the largest accepted; one more gives 0. A zero-width space between digits is dropped, but an
    // ordinary space there refuses the text.
    const struct
    {
        const char16_t *given;
        qint64 number;
    } cases[] = {
        {u"20", 20},           {u"+020", 20},       {u"２０", 20},         {u" 13\u3000", 13},
        {u"1\u200b3", 13},     {u"2147483647", 2147483647}, {u"2147483648", 0}, {u"0", 0},
        {u"-5", 0},            {u"1e2", 0},         {u"0x0c", 0},         {u"12.0", 0},
        {u"", 0},              {u"+", 0},           {u"1 3", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShopNumberText::Parse(QString::fromUtf16(c.given)), c.number) << QString::fromUtf16(c.given).toStdString();
}

TEST(ShopNumberText, FullWidthDigitsAreWrittenAsTheirDigits)
{
    EXPECT_EQ(ShopNumberText::PlainDigits(QStringLiteral("１３")), QStringLiteral("13"));
    // Characters other than full-width digits pass through unchanged, so this does not validate.
    EXPECT_EQ(ShopNumberText::PlainDigits(QStringLiteral("1３x")), QStringLiteral("13x"));
    EXPECT_EQ(ShopNumberText::PlainDigits(QStringLiteral("店")), QStringLiteral("店"));
}
