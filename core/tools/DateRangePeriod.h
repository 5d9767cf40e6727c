#pragma once

#include <QDate>
#include <QString>

namespace quellix {

// The periods a query window can read, around a reference date: the rules
// behind the date-range panel, kept apart from its widgets so they can be
// checked date by date.
class DateRangePeriod
{
public:
    // In the order the panel shows its choices.
    enum Choice { All, Custom, Year, Quarter, Month, Week, Day };

    DateRangePeriod() = delete;

    // Moves start and end to the period of `reference`; "全部" and "自定义"
    // leave them as they are.
    static void Apply(Choice choice, const QDate &reference, QDate &start, QDate &end);
    // The period's caption for printed titles, dates as yyyy-MM-dd.
    static QString Caption(Choice choice, const QDate &reference, const QDate &start, const QDate &end);
};

} // namespace quellix
