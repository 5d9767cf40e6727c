#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace quellix {

// Which business day a moment belongs to. A shop that works past midnight
// books its late bills on the day that began the evening before (mode 1), or
// books its evening on the next day (mode 2); the day switches at the shop's
// begin time. The cashier's settings hand both values in.
struct BusinessDayRule
{
    QTime daySwitchTime = QTime(0, 0);   // only the time of day counts
    int billDateCalcMode = 1;

    QDate GetBusinessDate(const QDateTime &moment) const
    {
        const QDate day = moment.date();
        const QTime switchAt = daySwitchTime.isValid() ? daySwitchTime : QTime(0, 0);
        if (switchAt == QTime(0, 0))
            return day;
        const QTime at = moment.time();
        if (billDateCalcMode == 1)
            return at < switchAt ? day.addDays(-1) : day;
        if (billDateCalcMode == 2)
            return at >= switchAt ? day.addDays(1) : day;
        return day;
    }
};

} // namespace quellix
