#include "core/data/NumberText.h"

#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace quellix;

namespace {

// Texts a record set or a hand-edited file may carry, the plain ones and
// every form Qt reads by rules of its own.
const char *const kTexts[] = {
    "0", "7", "-7", "-0", "007", "123456", "2147483647", "2147483648", "-2147483648", "-2147483649",
    "9223372036854775807", "9223372036854775808", "-9223372036854775808", "999999999999999999",
    "1000000000000000000", "+5", " 5", "5 ", "\t5", "5\r\n", "", "-", "+", "--5", "5-", "1-2", "1,000", "1_000",
    "0x1F", "1e3", "1E3", "1e+3", "1e-3", "1e", "1e+", ".5", "-.5", "5.", ".", "-.", "35.5", "0.1", "-0.0",
    "3.14159265358979323846", "123456789012345678901234567890", "1e308", "1e309", "-1e309", "1e-320", "1e-400",
    "inf", "-inf", "infinity", "nan", "NaN", "1.5e5.5", "1..5", "１２", "12a", "a12", "0.000001", "4.35",
    "1.7976931348623157e308", "2.2250738585072014e-308", "00000000000000000000000001"};

} // namespace

// Every text reads as Qt's own conversion reads it: the same answer to
// whether it is a number, and then the same number.
template <typename Ours, typename Qts>
void expectSameIntegers(Ours ours, Qts qts)
{
    for (const char *raw : kTexts) {
        const QString text = QString::fromUtf8(raw);
        bool qtOk = false, ok = false;
        const auto expected = qts(QStringView(text), &qtOk);
        const auto got = ours(QStringView(text), &ok);
        EXPECT_EQ(ok, qtOk) << raw;
        if (qtOk)
            EXPECT_EQ(got, expected) << raw;
    }
}

TEST(NumberText, IntegersReadAsQtReadsThem)
{
    expectSameIntegers(NumberText::toInt, [](QStringView t, bool *ok) { return t.toInt(ok); });
    expectSameIntegers(NumberText::toLongLong, [](QStringView t, bool *ok) { return t.toLongLong(ok); });
}

TEST(NumberText, DecimalsReadAsQtReadsThemToTheLastBit)
{
    for (const char *raw : kTexts) {
        const QString text = QString::fromUtf8(raw);
        bool qtOk = false, ok = false;
        const double expected = QStringView(text).toDouble(&qtOk);
        const double got = NumberText::toDouble(text, &ok);
        EXPECT_EQ(ok, qtOk) << raw;
        if (!qtOk)
            continue;
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << raw;
            continue;
        }
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << raw << ": " << got << " vs " << expected;
    }
}
