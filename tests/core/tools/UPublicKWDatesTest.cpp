/*
 * Checks the date helpers of UPublicKW by running tables of inputs through them. The two validity
 * tests cover stored values and partly blank text, the last one the clock. None of them needs a
 * database or shared state, so they run in any order.
 */
#include "core/tools/UPublicKW.h"

#include <gtest/gtest.h>

using namespace quellix;

TEST(IsValidDateValue, YearsFrom1900OnNullNever)
{
    // The year limit applies to text: "1899-12-31" fails, while a QDate of 1800 passes because it
    // is already a date. With withTime set the time is optional, so "2024-02-01" alone still
    // passes.
    struct Case
    {
        QVariant value;
        bool withTime;
        bool valid;
    } cases[] = {
        {QVariant(), false, false},
        {QVariant(QMetaType(QMetaType::QString)), false, false}, // null text
        {QStringLiteral("1899-12-31"), false, false},
        {QStringLiteral("1900-01-01"), false, true},
        {QStringLiteral("0999-05-01"), false, false},
        {QStringLiteral("2024-02-29"), false, true},
        {QStringLiteral("2023-02-29"), false, false},
        {QStringLiteral("2024/02/01"), false, false},
        {QStringLiteral(""), false, false},
        {QStringLiteral("    -  -  "), false, false},
        {QStringLiteral("2024-02-01 10:30:00"), false, false}, // a date alone takes no time
        {QStringLiteral("2024-02-01 10:30:00"), true, true},
        {QStringLiteral("2024-02-01"), true, true},
        {QStringLiteral("1899-12-31 10:00"), true, false},
        {QVariant(QDate(1800, 1, 1)), false, true},             // already a date
        {QVariant(QDateTime(QDate(2020, 1, 1), QTime(8, 0))), true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UPublicKW::IsValidDateValue(c.value, c.withTime), c.valid)
            << c.value.toString().toStdString() << " withTime=" << c.withTime;
}

TEST(IsValidMonthDay, MonthAfterTheFirstDashDayAtTheEnd)
{
    // Text keeps its ten-character shape when the year is left blank, so "    -12-31" passes.
    // Month and day are checked each on its own, 1 to 12 and 1 to 31.
    struct Case
    {
        const char *text;
        bool valid;
    } cases[] = {
        {"    -02-30", true},   // year blank; the day is not checked against the month
        {"1990-02-30", true},
        {"    -13-01", false},
        {"    -00-10", false},
        {"    -12-31", true},
        {"    -12-32", false},
        {"    -01-00", false},
        {"    -  -  ", false},
        {"", false},
        {"          ", false},
        {"19900230", false},
        {"    -1a-10", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UPublicKW::IsValidMonthDay(QString::fromLatin1(c.text)), c.valid) << '"' << c.text << '"';
}

TEST(NowOrDate, DateOnlyIsMidnightOfToday)
{
    // Two clock readings bracket the calls, so the date check also holds when midnight passes
    // between them.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime d = UPublicKW::NowOrDate(true);
    const QDateTime n = UPublicKW::NowOrDate(false);
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_EQ(d.time(), QTime(0, 0));
    EXPECT_TRUE(d.date() == before.date() || d.date() == after.date());
    EXPECT_LE(before, n);
    EXPECT_LE(n, after);
}
