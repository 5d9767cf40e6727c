/*
 * Pins the answers of small value helpers: GBK text, amounts in cents, day-number dates,
 * Delphi-style date formats and stored date text. Each test compares literals with literals and
 * shares no state, so the order of the tests does not matter.
 */
#include "core/tools/GbkCodec.h"
#include "core/tools/Money.h"
#include "core/tools/TDateTime.h"

#include <gtest/gtest.h>

using namespace quellix;

TEST(GbkCodec, RoundTripsChineseAndAscii)
{
    const QString text = QStringLiteral("会员卡 ABC 123");
    const QByteArray bytes = GbkCodec::encode(text);
    EXPECT_EQ(bytes.size(), 3 * 2 + 8);
    EXPECT_EQ(bytes.left(2), QByteArray("\xbb\xe1"));
    EXPECT_EQ(GbkCodec::decode(bytes), text);
}

TEST(GbkCodec, UnmappableCharactersBecomeQuestionMarks)
{
    // The emoji is two UTF-16 units in a QString, yet it must give one question mark, not two.
    EXPECT_EQ(GbkCodec::encode(QStringLiteral("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(GbkCodec::decode(QByteArray("a\xff")), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(GbkCodec::byteLength(QStringLiteral("店铺a")), 5);
}

TEST(Money, RoundsHalvesToEvenCents)
{
    // 0.125 is an exact tie and goes to the even 0.12. 2.675 is stored just below its half, so it
    // goes to 2.67 where a true tie would give 2.68.
    struct Case { double in, out; } cases[] = {
        {0.125, 0.12}, {0.135, 0.14}, {1.005, 1.00}, {2.675, 2.67}, {-0.125, -0.12}, {10.0, 10.0}, {-0.001, 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Money::round(c.in), c.out) << c.in;
}

TEST(Money, TruncCutsToCentsWithTolerance)
{
    // 1.15 * 100 comes out just under 115 in binary; without the tolerance the cut would give
    // 1.14.
    EXPECT_DOUBLE_EQ(Money::trunc(1.15), 1.15);
    EXPECT_DOUBLE_EQ(Money::trunc(1.999), 1.99);
    EXPECT_DOUBLE_EQ(Money::trunc(-1.999), -1.99);
}

TEST(Money, CompareAnswersOneTwoThree)
{
    // 1 means equal to within less than half a cent, 2 that the first is smaller, 3 that it is
    // larger.
    EXPECT_EQ(Money::compare(1.005, 1.00), 1);
    EXPECT_EQ(Money::compare(1.00, 1.01), 2);
    EXPECT_EQ(Money::compare(1.02, 1.01), 3);
    EXPECT_TRUE(Money::isZero(0.0049));
    EXPECT_FALSE(Money::isZero(0.005));
}

TEST(TDateTime, CountsDaysFrom18991230)
{
    EXPECT_DOUBLE_EQ(TDateTime::encodeDate(1899, 12, 30).value(), 0.0);
    EXPECT_DOUBLE_EQ(TDateTime::encodeDate(2000, 1, 1).value(), 36526.0);
    const QDateTime dt(QDate(2026, 12, 14), QTime(6, 0));
    EXPECT_EQ(TDateTime::fromQDateTime(dt).toQDateTime(), dt);
    // Before day 0 the fraction still counts forward from midnight: day -1 plus a quarter day is
    // written -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(TDateTime::fromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))).value(), -1.25);
    EXPECT_EQ(TDateTime(-1.25).toQDateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(TDateTime::encodeDate(2026, 12, 13).dayOfWeek(), 1);
}

TEST(FormatDateTime, TranslatesDelphiFormats)
{
    const QDateTime dt(QDate(2026, 3, 5), QTime(14, 7, 9, 45));
    // mm means minutes right after hh and the month elsewhere; am/pm turns hour 14 into 2.
    struct Case { const char *fmt; const char *out; } cases[] = {
        {"yyyymmdd_HHNNSS", "20260305_140709"},
        {"YY-MM-DD hh:NN:SS", "26-03-05 14:07:09"},
        {"yyyy-mm-dd hh:mm:ss", "2026-03-05 14:07:09"},
        {"yyyy/m/d", "2026-3-5"},
        {"hh:nn:ss.zzz", "14:07:09.045"},
        {"yyyy'年'mm'月'", "2026年03月"},
        {"h:nn am/pm", "2:07 pm"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), dt), QString::fromUtf8(c.out)) << c.fmt;
}

TEST(DbDate, ParsesStoredForms)
{
    EXPECT_EQ(DbDate::fromText("2026-12-14 08:05:06"), QDateTime(QDate(2026, 12, 14), QTime(8, 5, 6)));
    EXPECT_EQ(DbDate::fromText("2026-12-14"), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_FALSE(DbDate::fromText("14/12/2026").isValid());
    EXPECT_EQ(DbDate::toText(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), "2026-01-02 03:04:05");
}
