// Forms show no date and the zero date of the record sets as empty.
#include "core/tools/ShownDate.h"

#include <gtest/gtest.h>

using namespace quellix;

TEST(ShownDate, NoDateAndTheZeroDateShowEmpty)
{
    const struct
    {
        QDateTime value;
        const char *shown;
    } cases[] = {
        {QDateTime(), ""},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), ""},
        {QDateTime(QDate(1899, 12, 31), QTime(0, 0)), "1899-12-31 00:00"},
        {QDateTime(QDate(2026, 12, 15), QTime(9, 5)), "2026-12-15 09:05"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ShownDateTime(c.value, QStringLiteral("yyyy-MM-dd HH:mm")), QString::fromLatin1(c.shown)) << c.shown;
        EXPECT_EQ(IsEmptyDate(c.value), *c.shown == '\0') << c.shown;
    }
}
