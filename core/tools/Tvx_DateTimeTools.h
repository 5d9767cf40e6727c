#pragma once

#include "TDateTime.h"

#include <QDateTime>
#include <QString>

namespace quellix {

// Stateless date helpers of the tool library: joining a date with a time,
// elapsed times, the fixed "yyyy-MM-dd HH:mm:ss" reading that ignores the
// computer's regional settings, and the Chinese lunar calendar 1990-2050
// that members' lunar birthdays are kept in.
class Tvx_DateTimeTools
{
public:
    Tvx_DateTimeTools() = delete;

    // The date of datePart at the time of day of timePart.
    static TDateTime CombineDateTime(TDateTime datePart, TDateTime timePart);
    static QDateTime CombineDateTime(const QDateTime &datePart, const QDateTime &timePart);

    // The moment at 00:00 of its day.
    static TDateTime DateOf(TDateTime x);
    static QDateTime DateOf(const QDateTime &x);

    // Days, hours and minutes from earlier to later, e.g. "2日3时15分"; ''
    // unless later is after earlier. Seconds are not shown.
    static QString ElapsedText(TDateTime earlier, TDateTime later);
    static QString ElapsedText(const QDateTime &earlier, const QDateTime &later);

    // Milliseconds from earlier to later; 0 unless later is after earlier.
    static qint64 ElapsedMSec(TDateTime earlier, TDateTime later);
    static qint64 ElapsedMSec(const QDateTime &earlier, const QDateTime &later);

    // Reads "yyyy-MM-dd" with an optional "HH:mm[:ss[.zzz]]" whatever the
    // computer's settings. Raises EConvertError when the text does not fit.
    static QDateTime StrToDateTimeStd(const QString &text);
    // A date typed into a grid cell: "yyyy-MM-dd", or "yy-MM-dd" as the
    // cells show it (years 2000-2099). Invalid when it is neither.
    static QDate GridCellDate(const QString &text);

    // The lunar date packed as year*512 + month*32 + day, plus 2097152 in a
    // leap month; 0 outside lunar 1990-01-01 .. 2050-12-29 (1990-01-27 ..
    // 2051-02-10).
    static qint32 SolarToLunarPacked(TDateTime x);
    static qint32 SolarToLunarPacked(const QDate &x);
    // The packed date unpacked; all zero and false outside the table.
    static void SolarToLunar(TDateTime x, int &year, int &month, int &day, bool &isLeapMonth);
    static void SolarToLunar(const QDate &x, int &year, int &month, int &day, bool &isLeapMonth);

    // The number of the lunar month that a 1st of a Gregorian month of the
    // year falls into when that month is a leap month; 0 when none does.
    // The birthday reminders ask it for lunar birthdays.
    static int GetLeapMonthOfYear(int year);
};

} // namespace quellix
