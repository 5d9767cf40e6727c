/*
 * Works out the first and last day, both inclusive, of the period around a reference date, and
 * words that period as a caption. Caption does not compute the dates itself, so Apply has to run
 * first for its spans to be right.
 */
#include "DateRangePeriod.h"

namespace quellix {

void DateRangePeriod::Apply(Choice choice, const QDate &reference, QDate &start, QDate &end)
{
    const QDate r = reference;
    switch (choice) {
    case Year:
        start = QDate(r.year(), 1, 1);
        // The end is the day before the next period starts, which settles leap years and month
        // lengths.
        end = start.addYears(1).addDays(-1);
        break;
    case Quarter:
        // Integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 = 7,
        // so July.
        start = QDate(r.year(), (r.month() - 1) / 3 * 3 + 1, 1);
        end = start.addMonths(3).addDays(-1);
        break;
    case Month:
        start = QDate(r.year(), r.month(), 1);
        end = start.addMonths(1).addDays(-1);
        break;
    case Week:
        // Weeks run Monday to Sunday.
        start = r.addDays(1 - r.dayOfWeek());
        end = start.addDays(6);
        break;
    case Day:
        start = r;
        end = r;
        break;
    case All:
    case Custom:
        break;
    }
}

QString DateRangePeriod::Caption(Choice choice, const QDate &reference, const QDate &start, const QDate &end)
{
    const auto text = [](const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    const auto span = [&](const char *pattern) {
        return QString::fromUtf8(pattern).arg(text(start), text(end));
    };
    switch (choice) {
    case All:
        return QStringLiteral("所有时间");
    case Day:
        return QStringLiteral("(%1)日").arg(text(reference));
    case Week:
        return span("(%1~%2)周");
    case Month:
        return span("(%1~%2)月");
    case Quarter:
        return span("(%1~%2)季");
    case Year:
        return span("(%1~%2)年");
    case Custom:
        return end != start ? span("(%1~%2)时间段") : QStringLiteral("(%1)日").arg(text(start));
    }
    return QString();
}

} // namespace quellix
