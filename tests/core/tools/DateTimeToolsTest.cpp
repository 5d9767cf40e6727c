/*
 * Checks the date tools against fixed answers: elapsed time, joining a date with a time, strict
 * parsing, and the solar to lunar conversion. Several tests pass the same moment as a Qt value and
 * as a TDateTime, so the two overloads cannot drift apart. The lunar part is held from three
 * sides: hand-picked edges, a table of new years and leap months, and a day-by-day walk that shows
 * no gap between those points.
 */
#include "core/tools/EConvertError.h"
#include "core/tools/Tvx_DateTimeTools.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

QDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Holds the four results of SolarToLunar for one comparison. The leap flag takes part: month 6 and
// leap month 6 of 2017 are different months.
struct LunarDate
{
    int year;
    int month;
    int day;
    bool leap;
    bool operator==(const LunarDate &) const = default;
};

LunarDate lunarOf(const QDate &d)
{
    // Zeroed first, which is also the answer for a day outside the table. That the call itself
    // writes those zeros is checked in the packed test, which starts from other values.
    LunarDate r{};
    Tvx_DateTimeTools::SolarToLunar(d, r.year, r.month, r.day, r.leap);
    return r;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LunarDate; elsewhere a failed comparison would print raw bytes.
void PrintTo(const LunarDate &d, std::ostream *os)
{
    *os << d.year << "-" << (d.leap ? "leap " : "") << d.month << "-" << d.day;
}

} // namespace

TEST(ElapsedText, DaysHoursMinutesWithBordersAsWritten)
{
    // A unit appears when strictly more than one of it has passed, and parts that come to zero are
    // left out: one hour is 60分, but two hours are 2时 with no 0分.
    struct Case
    {
        QDateTime earlier, later;
        const char16_t *text;
    } cases[] = {
        {dt(2020, 5, 1, 8, 0), dt(2020, 5, 3, 11, 15), u"2日3时15分"},
        {dt(2020, 5, 1, 8, 0), dt(2020, 5, 1, 9, 0), u"60分"},      // exactly one hour is not above it
        {dt(2020, 5, 1, 8, 0), dt(2020, 5, 2, 8, 0), u"24时"},      // same time of day: one day less
        {dt(2020, 5, 1, 8, 0), dt(2020, 5, 3, 8, 0), u"1日24时"},
        {dt(2020, 5, 1, 8, 0), dt(2020, 5, 1, 8, 0, 59), u""},      // seconds are not shown
        {dt(2020, 5, 1, 8, 0), dt(2020, 5, 1, 8, 1), u""},          // exactly a minute is not above it
        {dt(2020, 5, 1, 8, 0), dt(2020, 5, 1, 8, 1, 1), u"1分"},
        {dt(2020, 5, 1, 8, 0), dt(2020, 5, 1, 9, 0, 30), u"1时"},
        {dt(2020, 5, 1, 23, 0), dt(2020, 5, 2, 1, 0), u"2时"},      // over midnight
        {dt(2020, 5, 1, 8, 0), dt(2020, 5, 1, 8, 0), u""},          // not after
        {dt(2020, 5, 2, 8, 0), dt(2020, 5, 1, 8, 0), u""},          // before
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Tvx_DateTimeTools::ElapsedText(c.earlier, c.later), QString::fromUtf16(c.text))
            << c.earlier.toString().toStdString() << " -> " << c.later.toString().toStdString();
        // The same pair as day numbers. A minute is 1/1440 of a day, which a double cannot hold
        // exactly, so the border cases also show that no stray fraction tips a value over the
        // border.
        EXPECT_EQ(Tvx_DateTimeTools::ElapsedText(TDateTime::fromQDateTime(c.earlier),
                                                 TDateTime::fromQDateTime(c.later)),
                  QString::fromUtf16(c.text));
    }
}

TEST(ElapsedMSec, ZeroUnlessLaterAndExactOverDays)
{
    const QDateTime a = dt(2019, 12, 31, 23, 59, 59, 500);
    EXPECT_EQ(Tvx_DateTimeTools::ElapsedMSec(a, a), 0);
    EXPECT_EQ(Tvx_DateTimeTools::ElapsedMSec(a, a.addDays(1)), 86400000);
    EXPECT_EQ(Tvx_DateTimeTools::ElapsedMSec(a.addDays(1), a), 0);
    EXPECT_EQ(Tvx_DateTimeTools::ElapsedMSec(a, dt(2020, 1, 1, 0, 0, 0, 250)), 750);
    // Far beyond 32 bits: 60 days.
    EXPECT_EQ(Tvx_DateTimeTools::ElapsedMSec(a, a.addDays(60)), qint64(60) * 86400000);
    EXPECT_EQ(Tvx_DateTimeTools::ElapsedMSec(TDateTime::fromQDateTime(a), TDateTime::fromQDateTime(a) + 1.0),
              86400000);
}

TEST(CombineDateTime, DateOfOneTimeOfTheOther)
{
    const QDateTime d = dt(2012, 3, 1, 22, 10, 0);
    const QDateTime t = dt(1999, 7, 9, 5, 6, 7);
    // The first argument gives the date and the second the time; 22:10 and the day in 1999 are
    // dropped.
    EXPECT_EQ(Tvx_DateTimeTools::CombineDateTime(d, t), dt(2012, 3, 1, 5, 6, 7));
    EXPECT_EQ(Tvx_DateTimeTools::CombineDateTime(TDateTime::fromQDateTime(d), TDateTime::fromQDateTime(t))
                  .toQDateTime(),
              dt(2012, 3, 1, 5, 6, 7));
    EXPECT_EQ(Tvx_DateTimeTools::DateOf(d), dt(2012, 3, 1));
    EXPECT_EQ(Tvx_DateTimeTools::DateOf(TDateTime::fromQDateTime(d)).toQDateTime(), dt(2012, 3, 1));
}

TEST(StrToDateTimeStd, ReadsTheFixedFormWhateverTheLocale)
{
    // A default-built QLocale copies the default in force now, so it must be taken before the
    // first setDefault. The default is shared by the whole process; left changed, it would reach
    // tests that run later.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Tvx_DateTimeTools::StrToDateTimeStd(QStringLiteral("2012-03-01 05:06:07")), dt(2012, 3, 1, 5, 6, 7));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(Tvx_DateTimeTools::StrToDateTimeStd(QStringLiteral("2012-03-01 05:06:07")), dt(2012, 3, 1, 5, 6, 7));
    QLocale::setDefault(saved);

    // Missing seconds or a missing time count as zero, one-digit parts and outer blanks are
    // accepted, and digits after the point are a fraction: .25 is 250 ms, not 25.
    struct Case
    {
        const char *text;
        QDateTime value;
    } good[] = {
        {"2012-03-01", dt(2012, 3, 1)},
        {"2012-3-1 5:06", dt(2012, 3, 1, 5, 6)},
        {" 2012-03-01 05:06:07 ", dt(2012, 3, 1, 5, 6, 7)},
        {"2012-03-01 05:06:07.25", dt(2012, 3, 1, 5, 6, 7, 250)},
        {"2000-02-29 23:59:59", dt(2000, 2, 29, 23, 59, 59)},
    };
    for (const Case &c : good)
        EXPECT_EQ(Tvx_DateTimeTools::StrToDateTimeStd(QString::fromLatin1(c.text)), c.value) << c.text;

    // Wrong shapes and impossible values both raise, such as month 13, 29 February in a common
    // year or hour 24. Empty text raises too, unlike GridCellDate, which answers an invalid date.
    const char *bad[] = {"01/03/2012", "", "2012-13-01", "2001-02-29", "2012-03-01 24:00:00",
                         "2012-03-01 05:60", "2012-03-01T05:06:07", "20120301", "2012-03-01 x"};
    for (const char *text : bad)
        EXPECT_THROW(Tvx_DateTimeTools::StrToDateTimeStd(QString::fromLatin1(text)), EConvertError) << text;
}

TEST(SolarToLunar, EdgesOfTheTable)
{
    // The table covers 1990-01-27 to 2051-02-10, both included; a day outside answers all zeros.
    // The year is the lunar one, so 2000-01-01 is still in 1999. A leap month repeats the number
    // before it: in 2017 month 6 ends on 07-22, leap 6 runs from 07-23 to 08-21, and month 7
    // follows.
    struct Case
    {
        QDate solar;
        LunarDate lunar;
    } cases[] = {
        {QDate(1990, 1, 27), {1990, 1, 1, false}},
        {QDate(1990, 1, 26), {0, 0, 0, false}},
        {QDate(2051, 2, 11), {0, 0, 0, false}},
        {QDate(2051, 2, 10), {2050, 12, 29, false}},
        {QDate(2017, 1, 28), {2017, 1, 1, false}},
        {QDate(2017, 7, 23), {2017, 6, 1, true}},
        {QDate(2017, 7, 22), {2017, 6, 29, false}},  // the month before a 30-day leap month is a day short
        {QDate(2017, 8, 21), {2017, 6, 30, true}},
        {QDate(2017, 8, 22), {2017, 7, 1, false}},
        {QDate(2024, 2, 10), {2024, 1, 1, false}},
        {QDate(2000, 1, 1), {1999, 11, 25, false}},
        {QDate(2033, 12, 22), {2033, 11, 1, true}},  // leap eleventh month into the next Gregorian year
        {QDate(2034, 1, 1), {2033, 11, 11, true}},
        {QDate(2050, 4, 20), {2050, 3, 29, false}},
        {QDate(2050, 4, 21), {2050, 3, 1, true}},    // 2050's leap month has 30 days after a 29-day third month
        {QDate(2050, 5, 20), {2050, 3, 30, true}},
        {QDate(2050, 5, 21), {2050, 4, 1, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lunarOf(c.solar), c.lunar) << c.solar.toString(Qt::ISODate).toStdString();
}

TEST(SolarToLunarPacked, PackedLayoutAndDateTimeInput)
{
    // Year * 512 + month * 32 + day: a day up to 30 stays below 32 and a month up to 12 below 16,
    // so the parts do not overlap. 1990-1-1 gives 1018913. The leap mark 2097152 is 4096 * 512,
    // above the years of the table.
    EXPECT_EQ(Tvx_DateTimeTools::SolarToLunarPacked(QDate(1990, 1, 27)), 1990 * 512 + 1 * 32 + 1);
    EXPECT_EQ(Tvx_DateTimeTools::SolarToLunarPacked(QDate(2017, 7, 23)), 2017 * 512 + 6 * 32 + 1 + 2097152);
    EXPECT_EQ(Tvx_DateTimeTools::SolarToLunarPacked(TDateTime(32900.0)), 1990 * 512 + 1 * 32 + 1);
    // The time of day does not move the day.
    EXPECT_EQ(Tvx_DateTimeTools::SolarToLunarPacked(TDateTime(32900.99)), 1990 * 512 + 1 * 32 + 1);
    // Noon of 1990-01-26. The day part is cut, not rounded, or this would fall on the first day of
    // the table.
    EXPECT_EQ(Tvx_DateTimeTools::SolarToLunarPacked(TDateTime(32899.5)), 0);
    EXPECT_EQ(Tvx_DateTimeTools::SolarToLunarPacked(QDate()), 0);
    // Starting values unlike the expected ones, so the zeros must come from the call.
    int y = -1, m = -1, d = -1;
    bool leap = true;
    Tvx_DateTimeTools::SolarToLunar(TDateTime::encodeDate(1980, 1, 1), y, m, d, leap);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(d, 0);
    EXPECT_FALSE(leap);
}

namespace {

// Lunar new years and leap months 1990-2050, verified day by day against an
// independent calendar program and against computed new moons (Beijing time).
struct LunarYearRow
{
    int year;
    QDate newYear;
    // 0 means a year without a leap month; leapStart is then an invalid date and must not be used.
    int leapMonth;
    QDate leapStart;
};

// The 2033 row reads: the year starts on 2033-01-31, and a second eleventh month starts on
// 2033-12-22. Adding or removing a row also means changing the size check in the test below, where
// 2050 - 1990 + 1 = 61.
const LunarYearRow kLunarYears[] = {
    {1990, QDate(1990, 1, 27), 5, QDate(1990, 6, 23)},
    {1991, QDate(1991, 2, 15), 0, QDate()},
    {1992, QDate(1992, 2, 4), 0, QDate()},
    {1993, QDate(1993, 1, 23), 3, QDate(1993, 4, 22)},
    {1994, QDate(1994, 2, 10), 0, QDate()},
    {1995, QDate(1995, 1, 31), 8, QDate(1995, 9, 25)},
    {1996, QDate(1996, 2, 19), 0, QDate()},
    {1997, QDate(1997, 2, 7), 0, QDate()},
    {1998, QDate(1998, 1, 28), 5, QDate(1998, 6, 24)},
    {1999, QDate(1999, 2, 16), 0, QDate()},
    {2000, QDate(2000, 2, 5), 0, QDate()},
    {2001, QDate(2001, 1, 24), 4, QDate(2001, 5, 23)},
    {2002, QDate(2002, 2, 12), 0, QDate()},
    {2003, QDate(2003, 2, 1), 0, QDate()},
    {2004, QDate(2004, 1, 22), 2, QDate(2004, 3, 21)},
    {2005, QDate(2005, 2, 9), 0, QDate()},
    {2006, QDate(2006, 1, 29), 7, QDate(2006, 8, 24)},
    {2007, QDate(2007, 2, 18), 0, QDate()},
    {2008, QDate(2008, 2, 7), 0, QDate()},
    {2009, QDate(2009, 1, 26), 5, QDate(2009, 6, 23)},
    {2010, QDate(2010, 2, 14), 0, QDate()},
    {2011, QDate(2011, 2, 3), 0, QDate()},
    {2012, QDate(2012, 1, 23), 4, QDate(2012, 5, 21)},
    {2013, QDate(2013, 2, 10), 0, QDate()},
    {2014, QDate(2014, 1, 31), 9, QDate(2014, 10, 24)},
    {2015, QDate(2015, 2, 19), 0, QDate()},
    {2016, QDate(2016, 2, 8), 0, QDate()},
    {2017, QDate(2017, 1, 28), 6, QDate(2017, 7, 23)},
    {2018, QDate(2018, 2, 16), 0, QDate()},
    {2019, QDate(2019, 2, 5), 0, QDate()},
    {2020, QDate(2020, 1, 25), 4, QDate(2020, 5, 23)},
    {2021, QDate(2021, 2, 12), 0, QDate()},
    {2022, QDate(2022, 2, 1), 0, QDate()},
    {2023, QDate(2023, 1, 22), 2, QDate(2023, 3, 22)},
    {2024, QDate(2024, 2, 10), 0, QDate()},
    {2025, QDate(2025, 1, 29), 6, QDate(2025, 7, 25)},
    {2026, QDate(2026, 2, 17), 0, QDate()},
    {2027, QDate(2027, 2, 6), 0, QDate()},
    {2028, QDate(2028, 1, 26), 5, QDate(2028, 6, 23)},
    {2029, QDate(2029, 2, 13), 0, QDate()},
    {2030, QDate(2030, 2, 3), 0, QDate()},
    {2031, QDate(2031, 1, 23), 3, QDate(2031, 4, 22)},
    {2032, QDate(2032, 2, 11), 0, QDate()},
    {2033, QDate(2033, 1, 31), 11, QDate(2033, 12, 22)},
    {2034, QDate(2034, 2, 19), 0, QDate()},
    {2035, QDate(2035, 2, 8), 0, QDate()},
    {2036, QDate(2036, 1, 28), 6, QDate(2036, 7, 23)},
    {2037, QDate(2037, 2, 15), 0, QDate()},
    {2038, QDate(2038, 2, 4), 0, QDate()},
    {2039, QDate(2039, 1, 24), 5, QDate(2039, 6, 22)},
    {2040, QDate(2040, 2, 12), 0, QDate()},
    {2041, QDate(2041, 2, 1), 0, QDate()},
    {2042, QDate(2042, 1, 22), 2, QDate(2042, 3, 22)},
    {2043, QDate(2043, 2, 10), 0, QDate()},
    {2044, QDate(2044, 1, 30), 7, QDate(2044, 8, 23)},
    {2045, QDate(2045, 2, 17), 0, QDate()},
    {2046, QDate(2046, 2, 6), 0, QDate()},
    {2047, QDate(2047, 1, 26), 5, QDate(2047, 6, 23)},
    {2048, QDate(2048, 2, 14), 0, QDate()},
    {2049, QDate(2049, 2, 2), 0, QDate()},
    {2050, QDate(2050, 1, 23), 3, QDate(2050, 4, 21)},
};

} // namespace

TEST(SolarToLunar, EveryNewYearAndLeapMonthOfTheTable)
{
    ASSERT_EQ(std::size(kLunarYears), 61u);
    for (const LunarYearRow &r : kLunarYears) {
        EXPECT_EQ(lunarOf(r.newYear), (LunarDate{r.year, 1, 1, false})) << r.year;
        const LunarDate eve = lunarOf(r.newYear.addDays(-1));
        // The eve of the first new year lies before the table and answers zeros, so there is
        // nothing to compare.
        if (r.year > 1990) {
            EXPECT_EQ(eve.year, r.year - 1) << r.year;
            EXPECT_EQ(eve.month, 12) << r.year;
            EXPECT_TRUE(eve.day == 29 || eve.day == 30) << r.year;
        }
        if (r.leapMonth) {
            EXPECT_EQ(lunarOf(r.leapStart), (LunarDate{r.year, r.leapMonth, 1, true})) << r.year;
            // The day before must be in the ordinary month of the same number, which fixes where
            // the leap flag switches on: 2017-07-22 is in month 6, 2017-07-23 in leap month 6.
            const LunarDate before = lunarOf(r.leapStart.addDays(-1));
            EXPECT_EQ(before.month, r.leapMonth) << r.year;
            EXPECT_FALSE(before.leap) << r.year;
        }
        EXPECT_EQ(Tvx_DateTimeTools::GetLeapMonthOfYear(r.year), r.leapMonth) << r.year;
    }
}

TEST(SolarToLunar, DaysRunOnWithoutGapsAcrossTheWholeTable)
{
    LunarDate prev = lunarOf(QDate(1990, 1, 27));
    for (QDate d(1990, 1, 28); d <= QDate(2051, 2, 10); d = d.addDays(1)) {
        const LunarDate cur = lunarOf(d);
        // Within a month the day goes up by one while month and leap flag stand still. ASSERT ends
        // the walk at the first break, where EXPECT could report thousands of days.
        if (cur.day != 1) {
            ASSERT_EQ(cur.day, prev.day + 1) << d.toString(Qt::ISODate).toStdString();
            ASSERT_EQ(cur.month, prev.month);
            ASSERT_EQ(cur.leap, prev.leap);
        } else {
            ASSERT_TRUE(prev.day == 29 || prev.day == 30) << d.toString(Qt::ISODate).toStdString();
        }
        prev = cur;
    }
}

TEST(GetLeapMonthOfYear, TheLeapMonthOfTheLunarYearItself)
{
    EXPECT_EQ(Tvx_DateTimeTools::GetLeapMonthOfYear(2017), 6);
    EXPECT_EQ(Tvx_DateTimeTools::GetLeapMonthOfYear(2020), 4);
    EXPECT_EQ(Tvx_DateTimeTools::GetLeapMonthOfYear(2024), 0);
    // Lunar 2033's leap eleventh month covers 2034-01-01; it still belongs to 2033.
    EXPECT_EQ(Tvx_DateTimeTools::GetLeapMonthOfYear(2033), 11);
    EXPECT_EQ(Tvx_DateTimeTools::GetLeapMonthOfYear(2034), 0);
    EXPECT_EQ(Tvx_DateTimeTools::GetLeapMonthOfYear(2050), 3);
    // A year outside the table also answers 0, the same as a year without a leap month, so the
    // answer alone does not tell them apart.
    EXPECT_EQ(Tvx_DateTimeTools::GetLeapMonthOfYear(1989), 0);
    EXPECT_EQ(Tvx_DateTimeTools::GetLeapMonthOfYear(2051), 0);
}

TEST(GridCellDate, LongAndShortYearsAndNothingElse)
{
    struct Case
    {
        const char *typed;
        QDate expected;
    };
    // Two-digit years are taken as 20yy, so 99 is 2099 and not 1999. Outer blanks are dropped; an
    // impossible day, an empty cell or another order of parts answers an invalid date and raises
    // nothing.
    for (const Case &c : {Case{"2027-01-31", QDate(2027, 1, 31)}, Case{" 27-01-31 ", QDate(2027, 1, 31)},
                          Case{"99-12-31", QDate(2099, 12, 31)}, Case{"27-02-30", QDate()}, Case{"", QDate()},
                          Case{"31/01/2027", QDate()}})
        EXPECT_EQ(Tvx_DateTimeTools::GridCellDate(QString::fromLatin1(c.typed)), c.expected) << c.typed;
}
