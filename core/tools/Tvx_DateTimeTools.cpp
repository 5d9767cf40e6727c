#include "Tvx_DateTimeTools.h"

#include "EConvertError.h"

#include <QRegularExpression>

#include <cmath>

namespace quellix {
namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kMsPerHour = 3600000;
constexpr qint64 kMsPerMinute = 60000;

// One entry per lunar year 1990..2050. Bits 0-11: bit (m-1) set when month m
// has 30 days. Bits 12-15: 0 no leap month; 1..12 the month followed by a
// leap month of 29 days; 13..15 the month (code AND 7) followed by a leap
// month of 30 days, that month itself then being a day shorter than its bit.
// Every month start is checked against computed new moons (Beijing time)
// by scripts/check-lunar.
constexpr quint16 kLunarYears[] = {
    0x5F52, 0x0E92, 0x0D26, 0x352E, 0x0A57, 0x8AD6, 0x035A, 0x06D5,
    0x5B69, 0x0749, 0x0693, 0x4A9B, 0x052B, 0x0A5B, 0x2AAE, 0x056A,
    0x7DD5, 0x0BA4, 0x0B49, 0x5D53, 0x0A95, 0x052D, 0x455D, 0x0AB5,
    0x9BAA, 0x05D2, 0x0DA5, 0xEEAA, 0x0D4A, 0x0C95, 0x4A9E, 0x0556,
    0x0AB5, 0x2ADA, 0x06D2, 0x6765, 0x0725, 0x064B, 0x5657, 0x0CAB,
    0x055A, 0x356E, 0x0B69, 0xBF52, 0x0B52, 0x0B25, 0xED2B, 0x0A4B,
    0x04AB, 0x52BB, 0x05AD, 0x0B6A, 0x2DAA, 0x0D92, 0x7EA5, 0x0D25,
    0x0A55, 0xDA5D, 0x04B6, 0x05B5, 0x36D6};
constexpr int kFirstLunarYear = 1990;
constexpr int kLunarYearCount = int(sizeof(kLunarYears) / sizeof(kLunarYears[0]));
static_assert(kLunarYearCount == 61);
// 1990-01-27, the first day of lunar 1990, as a day number since 1899-12-30.
constexpr qint64 kLunarBaseDay = 32900;
// Days from the base to 2051-02-10, the last day the table covers.
constexpr qint64 kLunarLastOffset = 22295;
constexpr qint32 kLeapFlag = 2097152;

// The four code bits cannot say "a 30-day leap month after month 3", which
// is what the calendar has in 2050 (the leap month begins on 2050-04-21).
// Those years keep the entry that the code bits allow and are listed here,
// so their leap month is read as 30 days and the month before it as a day
// shorter than its bit, as the codes 13..15 do for months 5 to 7.
constexpr int kLongLeapYears[] = {2050};

struct LunarYear
{
    int monthDays[13] = {}; // [1..12]
    int leapAfter = 0;      // 0: no leap month
    int leapDays = 0;
};

bool isLongLeapYear(int year)
{
    for (int y : kLongLeapYears)
        if (y == year)
            return true;
    return false;
}

LunarYear decodeYear(int index)
{
    const quint16 entry = kLunarYears[index];
    const int code = entry >> 12;
    LunarYear y;
    bool longLeap = false;
    if (code >= 13) {
        y.leapAfter = code & 7;
        longLeap = true;
    } else {
        y.leapAfter = code;
        longLeap = code != 0 && isLongLeapYear(kFirstLunarYear + index);
    }
    y.leapDays = y.leapAfter ? (longLeap ? 30 : 29) : 0;
    for (int m = 1; m <= 12; ++m) {
        y.monthDays[m] = (entry >> (m - 1)) & 1 ? 30 : 29;
        if (longLeap && m == y.leapAfter)
            --y.monthDays[m];
    }
    return y;
}

qint32 lunarPackedOfDay(qint64 dayNumber)
{
    qint64 c = dayNumber - kLunarBaseDay;
    if (c < 0 || c > kLunarLastOffset)
        return 0;
    for (int i = 0; i < kLunarYearCount; ++i) {
        const LunarYear y = decodeYear(i);
        const qint32 year = kFirstLunarYear + i;
        for (int m = 1; m <= 12; ++m) {
            if (c < y.monthDays[m])
                return year * 512 + m * 32 + qint32(c) + 1;
            c -= y.monthDays[m];
            if (m == y.leapAfter) {
                if (c < y.leapDays)
                    return year * 512 + m * 32 + qint32(c) + 1 + kLeapFlag;
                c -= y.leapDays;
            }
        }
    }
    return 0;
}

qint64 dayNumberOf(TDateTime x)
{
    return qint64(std::trunc(x.value()));
}

qint64 dayNumberOf(const QDate &d)
{
    return QDate(1899, 12, 30).daysTo(d);
}

void unpack(qint32 packed, int &year, int &month, int &day, bool &isLeapMonth)
{
    if (packed == 0) {
        year = month = day = 0;
        isLeapMonth = false;
        return;
    }
    isLeapMonth = (packed & kLeapFlag) != 0;
    day = packed & 31;
    month = (packed >> 5) & 15;
    year = (packed >> 9) & 4095;
}

QDateTime toDateTime(TDateTime x)
{
    return x.toQDateTime();
}

} // namespace

TDateTime Tvx_DateTimeTools::CombineDateTime(TDateTime datePart, TDateTime timePart)
{
    return TDateTime::fromQDateTime(CombineDateTime(toDateTime(datePart), toDateTime(timePart)));
}

QDateTime Tvx_DateTimeTools::CombineDateTime(const QDateTime &datePart, const QDateTime &timePart)
{
    return QDateTime(datePart.date(), timePart.time());
}

TDateTime Tvx_DateTimeTools::DateOf(TDateTime x)
{
    return x.datePart();
}

QDateTime Tvx_DateTimeTools::DateOf(const QDateTime &x)
{
    return QDateTime(x.date(), QTime(0, 0));
}

QString Tvx_DateTimeTools::ElapsedText(TDateTime earlier, TDateTime later)
{
    return ElapsedText(toDateTime(earlier), toDateTime(later));
}

QString Tvx_DateTimeTools::ElapsedText(const QDateTime &earlier, const QDateTime &later)
{
    if (!(later > earlier))
        return QString();
    const qint64 days = earlier.date().daysTo(later.date());
    const qint64 t1 = earlier.time().msecsSinceStartOfDay();
    const qint64 t2 = later.time().msecsSinceStartOfDay();
    qint64 d = days;
    qint64 r = t2 - t1;
    if (t1 >= t2) {
        d = days - 1;
        r = t2 + kMsPerDay - t1;
    }
    QString text;
    if (d > 0)
        text += QString::number(d) + QChar(u'日');
    if (r > kMsPerHour) {
        text += QString::number(r / kMsPerHour) + QChar(u'时');
        r %= kMsPerHour;
    }
    if (r > kMsPerMinute)
        text += QString::number(r / kMsPerMinute) + QChar(u'分');
    return text;
}

qint64 Tvx_DateTimeTools::ElapsedMSec(TDateTime earlier, TDateTime later)
{
    return ElapsedMSec(toDateTime(earlier), toDateTime(later));
}

qint64 Tvx_DateTimeTools::ElapsedMSec(const QDateTime &earlier, const QDateTime &later)
{
    if (!(later > earlier))
        return 0;
    return earlier.date().daysTo(later.date()) * kMsPerDay
        + (later.time().msecsSinceStartOfDay() - earlier.time().msecsSinceStartOfDay());
}

QDate Tvx_DateTimeTools::GridCellDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) {
        d = QDate::fromString(t, QStringLiteral("yy-MM-dd"));
        if (d.isValid() && d.year() < 2000)
            d = d.addYears(100);
    }
    return d;
}

QDateTime Tvx_DateTimeTools::StrToDateTimeStd(const QString &text)
{
    // The database and the upgrade script write dates this one way; reading
    // them must not depend on how the computer is set to show dates.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})"
        "(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    const auto fail = [&text]() {
        return EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    };
    if (!m.hasMatch())
        throw fail();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        throw fail();
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        int msec = 0;
        if (m.hasCaptured(7))
            msec = m.captured(7).leftJustified(3, QLatin1Char('0')).toInt();
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0, msec);
        if (!time.isValid())
            throw fail();
    }
    return QDateTime(date, time);
}

qint32 Tvx_DateTimeTools::SolarToLunarPacked(TDateTime x)
{
    return lunarPackedOfDay(dayNumberOf(x));
}

qint32 Tvx_DateTimeTools::SolarToLunarPacked(const QDate &x)
{
    if (!x.isValid())
        return 0;
    return lunarPackedOfDay(dayNumberOf(x));
}

void Tvx_DateTimeTools::SolarToLunar(TDateTime x, int &year, int &month, int &day, bool &isLeapMonth)
{
    unpack(SolarToLunarPacked(x), year, month, day, isLeapMonth);
}

void Tvx_DateTimeTools::SolarToLunar(const QDate &x, int &year, int &month, int &day, bool &isLeapMonth)
{
    unpack(SolarToLunarPacked(x), year, month, day, isLeapMonth);
}

int Tvx_DateTimeTools::GetLeapMonthOfYear(int year)
{
    // Read from the lunar year itself: probing the 1st of each Gregorian
    // month would credit lunar 2033's leap eleventh month (which spans
    // 2034-01-01) to 2034 and give 2033 none.
    const int index = year - kFirstLunarYear;
    if (index < 0 || index >= kLunarYearCount)
        return 0;
    return decodeYear(index).leapAfter;
}

} // namespace quellix
