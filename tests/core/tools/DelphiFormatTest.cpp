/*
 * Pins Delphi-style number and text formatting: Format with its percent specifiers, FormatFloat
 * with its picture strings, and the plain conversions FloatToStr and StrToFloat. The tests are
 * tables of input and exact output. The two formatters round differently: Format goes by the
 * stored binary value, FormatFloat by the value read to 15 digits, so 2.675 gives 2.67 in one and
 * 2.68 in the other.
 */
#include "core/tools/DelphiFormat.h"
#include "core/tools/EConvertError.h"
#include "tests/testmain/TestText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quellix;

namespace {
using test::u;
} // namespace

TEST(DelphiFormat, IntegersAndTexts)
{
    // The type of the argument sets the width of a hex value: -1 as int gives 8 digits, as qint64
    // 16. An index also moves the running position, so in "%1:s %0:s %s" the last one takes
    // argument 1 again. A star takes width or precision from the arguments ahead of the value.
    struct Case { const char *fmt; QVariantList args; const char *out; } cases[] = {
        {"%d", {42}, "42"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%.4d", {42}, "0042"},
        {"%.4d", {-42}, "-0042"},
        {"%d", {qint64(-9000000000LL)}, "-9000000000"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {qint64(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%s", {"abc"}, "abc"},
        {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
        {"%.2s", {"abcdef"}, "ab"},
        {"第%d张单据: %s", {3, u("会员")}, "第3张单据: 会员"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"},
        {"%*d|", {5, 42}, "   42|"},
        {"%-*.*f|", {8, 1, 3.14159}, "3.1     |"},
        {"%D %S", {1, "x"}, "1 x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format(u(c.fmt), c.args), u(c.out)) << c.fmt;
}

TEST(DelphiFormat, Floats)
{
    // For %e and %g the precision counts significant digits, not decimals: %.3e of 1234.5 is
    // 1.23E+003. %g turns to the exponent form when the integer digits exceed the precision, so
    // %.3g of 1234.5 is 1.23E003, or when the value is as small as 0.00001.
    struct Case { const char *fmt; double v; const char *out; } cases[] = {
        {"%f", 1234.5, "1234.50"},
        {"%.2f", 0.125, "0.13"},         // an exact half goes away from zero
        {"%.2f", 2.675, "2.67"},         // stored just below the half
        {"%.2f", -1.255, "-1.25"},
        {"%.0f", 2.5, "3"},
        {"%.0f", -2.5, "-3"},
        {"%.2f", -0.001, "0.00"},        // no "-0.00" on a bill
        {"%.3f", 1e-10, "0.000"},
        {"%8.2f|", 3.14159, "    3.14|"},
        {"%n", 1234567.891, "1,234,567.89"},
        {"%.0n", 1234567.5, "1,234,568"},
        {"%n", -1234.5, "-1,234.50"},
        {"%n", 999.999, "1,000.00"},
        {"%m", 1234.5, "￥1,234.50"},
        {"%m", -5, "￥-5.00"},
        {"%.0m", 12, "￥12"},
        {"%e", 1234.5, "1.23450000000000E+003"},
        {"%.3e", 1234.5, "1.23E+003"},
        {"%.3e", -0.000123456, "-1.23E-004"},
        {"%.2e", 0, "0.0E+000"},
        {"%g", 1234.5, "1234.5"},
        {"%g", 0.1, "0.1"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 0.00001, "1E-005"},
        {"%g", 1e20, "1E020"},
        {"%.3g", 1234.5, "1.23E003"},
        {"%g", 0, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format(u(c.fmt), {c.v}), u(c.out)) << c.fmt << " " << c.v;
    // The reverse is refused: %d raises on 1.5.
    EXPECT_EQ(Format("%.2f", {5}), "5.00"); // an integer where a float is expected
    EXPECT_EQ(Format("%f", {std::numeric_limits<double>::quiet_NaN()}), "NAN");
    EXPECT_EQ(Format("%f", {-std::numeric_limits<double>::infinity()}), "-INF");
}

TEST(DelphiFormat, BadSpecifiersRaise)
{
    // Types are not converted between text and number in either direction, and a star needs a
    // number too. An index past the last argument and a format that ends inside a specifier also
    // raise.
    struct Case { const char *fmt; QVariantList args; } cases[] = {
        {"%d", {1.5}},    // no silent cut of an amount
        {"%d", {}},       // no argument
        {"%s", {5}},
        {"%f", {"1.5"}},
        {"%q", {1}},
        {"abc%", {}},
        {"%2:d", {1}},
        {"%*d", {"x", 1}},
    };
    for (const auto &c : cases)
        EXPECT_THROW(Format(c.fmt, c.args), EConvertError) << c.fmt;
}

TEST(DelphiFormatFloat, Placeholders)
{
    // A 0 forces a digit and a # shows one only where it is needed, so "#" prints nothing for
    // zero. In the exponent forms the digits before the point set the size of the mantissa:
    // "00.0E+0" makes 1234.5 into 12.3E+2. E- writes a sign for negative exponents alone.
    struct Case { const char *fmt; double v; const char *out; } cases[] = {
        {"0.00", 1234.5, "1234.50"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234567.891, "-1,234,567.89"},
        {"#,##0", 123, "123"},
        {"#,##0", 1234567, "1,234,567"},
        {"0,000", 12, "0,012"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 1, "1"},
        {"0.##", 1.005, "1.01"},         // read to 15 digits, so the half shows
        {"0.00", 2.675, "2.68"},
        {"0.0#", 2.5, "2.5"},
        {"0.0#", 2, "2.0"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"000", 7, "007"},
        {"00", 12345, "12345"},           // every integer digit shows
        {"#", 0, ""},
        {"#.##", 0.5, ".5"},
        {".00", 12.5, "12.50"},
        {"0.00", -0.001, "0.00"},
        {"0.00%", 12.5, "12.50%"},
        {"\"￥\"#,##0.00", 1234, "￥1,234.00"},
        {"'No.'000", 5, "No.005"},
        {"0.0E+00", 1234.5, "1.2E+03"},
        {"0.00E-0", 0.00012, "1.20E-4"},
        {"0.00E-0", 12000, "1.20E4"},
        {"00.0E+0", 1234.5, "12.3E+2"},
        {"0.0E+00", 0, "0.0E+00"},
        {"", 12.5, "12.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(u(c.fmt), c.v), u(c.out)) << c.fmt << " " << c.v;
}

TEST(DelphiFormatFloat, Sections)
{
    // The order is positive, negative, zero. A negative section of its own gets no minus sign
    // added, hence (5.00); when the first section stands in for it, the minus is put in front.
    struct Case { const char *fmt; double v; const char *out; } cases[] = {
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;(0.00)", 5, "5.00"},
        {"0.00;;\"zero\"", 0, "zero"},
        {"0.00;;\"zero\"", -3, "-3.00"},   // an empty negative section uses the first
        {"0.00;-0.00;\"Z\"", 0.001, "Z"},  // rounds to zero: the zero section
        {"0.00;(0.00);Z", 0, "Z"},
        {"\"a;b\"0", 1, "a;b1"},           // a quoted ";" does not split
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(u(c.fmt), c.v), u(c.out)) << c.fmt << " " << c.v;
}

TEST(DelphiFormatFloat, FloatToStrIsTheShortestGeneralForm)
{
    // 15 significant digits are kept, which hides the binary tail of 0.1 + 0.2. 123456789012345
    // has 15 digits and stays plain; 1e15 would need 16 and gets an exponent.
    struct Case { double v; const char *out; } cases[] = {
        {12.5, "12.5"}, {1e20, "1E20"}, {1.5e-5, "1.5E-5"}, {0.0001, "0.0001"}, {1e15, "1E15"},
        {123456789012345.0, "123456789012345"}, {0.1 + 0.2, "0.3"}, {-0.0, "0"}, {-7, "-7"}, {100, "100"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.v), u(c.out)) << c.v;
}

TEST(DelphiFormatFloat, StrToFloat)
{
    EXPECT_EQ(StrToFloat("1.5"), 1.5);
    EXPECT_EQ(StrToFloat(" -2e3 "), -2000.0);
    EXPECT_EQ(StrToFloat(".5"), 0.5);
    EXPECT_EQ(StrToFloat("5."), 5.0);
    // A comma is refused as a decimal sign, and an exponent needs digits before it.
    for (const char *bad : {"", "abc", "1,5", "1.5.2", "e5", "--1"})
        EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
}
