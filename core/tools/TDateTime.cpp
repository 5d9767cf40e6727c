/*
 * Converts between Qt dates and a day count with a fraction, reads and writes the database's date
 * texts, and formats moments by Delphi patterns. A negative day count keeps its fraction as a
 * positive time of day, so the conversions split the value with trunc and fabs and never with
 * floor. Formatting walks the pattern once: the loop picks a token, the writer appends its text to
 * one shared buffer and answers how many pattern characters it used, and the loop moves on by that
 * number.
 */
#include "TDateTime.h"

#include <cmath>

namespace quellix {
namespace {

// Day 0 of the scale, so 1900-01-01 is 2.0.
const QDate kEpoch(1899, 12, 30);
constexpr double kMillisecondsPerDay = 86400000.0;

const char16_t *const kMonthNames[12] = {u"一月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                        u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};
// Sunday comes first, so Qt's day of the week (1 Monday to 7 Sunday) modulo 7 is the index.
const char16_t *const kDayNames[7] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                      u"星期四", u"星期五", u"星期六"};

// A value longer than `width` is written whole, not cut.
QString pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

// An invalid date gives 0.0, since daysTo answers 0 for it; encodeDate(2023, 2, 30) therefore ends
// on the zero date.
TDateTime TDateTime::fromDate(const QDate &date)
{
    return TDateTime(double(kEpoch.daysTo(date)));
}

TDateTime TDateTime::encodeDate(int year, int month, int day)
{
    return fromDate(QDate(year, month, day));
}

TDateTime TDateTime::encodeTime(int hour, int minute, int second, int msec)
{
    // 06:00 is 21600000 ms of 86400000, so 0.25. Parts are not range-checked: hour 24 gives 1.0, a
    // whole day.
    return TDateTime((((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMillisecondsPerDay);
}

TDateTime TDateTime::fromQDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return TDateTime(0.0);
    const double days = double(kEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
    // Delphi keeps the time of day positive even before the epoch: -1.25 is
    // 1899-12-29 06:00.
    return TDateTime(days >= 0 ? days + frac : days - frac);
}

TDateTime TDateTime::datePart() const
{
    return TDateTime(std::trunc(m_value));
}

TDateTime TDateTime::timePart() const
{
    // The sign is dropped because the fraction counts forward from midnight on both sides of the
    // epoch: -1.25 gives 0.25, which is 06:00.
    return TDateTime(std::fabs(m_value - std::trunc(m_value)));
}

QDate TDateTime::date() const
{
    // Cut towards zero: -1.25 is day -1, 1899-12-29, where floor would give the day before.
    return kEpoch.addDays(qint64(std::trunc(m_value)));
}

QTime TDateTime::time() const
{
    qint64 ms = qint64(std::llround(timePart().value() * kMillisecondsPerDay));
    // Rounding can reach 86400000, which is no valid QTime. There is no day to carry into here, so
    // the last millisecond of the day is given instead.
    if (ms >= qint64(kMillisecondsPerDay))
        ms = qint64(kMillisecondsPerDay) - 1;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime TDateTime::toQDateTime() const
{
    // Round to the millisecond first so 0.99999999 does not become 23:59:59.999
    // of the wrong day.
    const double whole = std::trunc(m_value);
    qint64 ms = qint64(std::llround(std::fabs(m_value - whole) * kMillisecondsPerDay));
    qint64 days = qint64(whole);
    // The rounded time filled the day, so it carries: 1.999999999 rounds to 86400000 ms and
    // becomes day 2 at 00:00.
    if (ms >= qint64(kMillisecondsPerDay)) {
        ms -= qint64(kMillisecondsPerDay);
        days += m_value >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

int TDateTime::dayOfWeek() const
{
    // Sunday is 7 in Qt and gives 1; Saturday is 6 and gives 7.
    return date().dayOfWeek() % 7 + 1;
}

QString DbDate::toText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString DbDate::toDateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DbDate::toBoundText(const QDateTime &dt)
{
    // Only an exact midnight is shortened; 00:00:00.500 is written as a full moment, its
    // milliseconds cut.
    return dt.time() == QTime(0, 0) ? toDateText(dt.date()) : toText(dt);
}

QDateTime DbDate::fromText(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    // Each pattern has to fit the whole text, so a text without seconds or without a time falls
    // through to a later one; a bare day is read as its midnight.
    for (const char *fmt : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QString FormatDateTime(const QString &format, TDateTime dt)
{
    return FormatDateTime(format, dt.toQDateTime());
}

namespace {

// Writes a Delphi date-time format piece by piece. Each write takes the
// token at position i and answers how many characters of the format it used.
class DelphiDateTimeWriter
{
public:
    DelphiDateTimeWriter(const QString &format, const QDateTime &dt)
        : m_format(format), m_upper(format.toUpper()), m_d(dt.date()), m_t(dt.time())
    {
        // AM/PM present anywhere switches "h" to the 12-hour clock.
        m_twelveHour = m_upper.contains(QLatin1String("AM/PM")) || m_upper.contains(QLatin1String("A/P"))
                       || m_upper.contains(QLatin1String("AMPM"));
    }

    // The caller appends literal characters to the same buffer, which keeps them in order with the
    // written tokens.
    QString &out() { return m_out; }

    // y, m, d and c: the date's parts.
    qsizetype writeDate(QChar token, qsizetype i)
    {
        switch (token.unicode()) {
        case 'Y': {
            const qsizetype c = runLength(i, QLatin1Char('Y'));
            // 2024 is "24" for one or two letters and "2024" for three or more.
            m_out += c <= 2 ? pad(m_d.year() % 100, 2) : pad(m_d.year(), 4);
            return c;
        }
        case 'M': {
            // One letter gives 5, two give 05, three or more the month's name.
            const qsizetype c = runLength(i, QLatin1Char('M'));
            if (c == 1)
                m_out += QString::number(m_d.month());
            else if (c == 2)
                m_out += pad(m_d.month(), 2);
            else
                m_out += QString::fromUtf16(kMonthNames[m_d.month() - 1]);
            return c;
        }
        case 'D': {
            // One or two letters give the number, three or four the weekday's name, five or more
            // the whole date.
            const qsizetype c = runLength(i, QLatin1Char('D'));
            if (c == 1)
                m_out += QString::number(m_d.day());
            else if (c == 2)
                m_out += pad(m_d.day(), 2);
            else if (c <= 4)
                m_out += QString::fromUtf16(kDayNames[m_d.dayOfWeek() % 7]);
            else
                m_out += m_d.toString(QStringLiteral("yyyy-MM-dd"));
            return c;
        }
        default: // 'C'
            m_out += m_d.toString(QStringLiteral("yyyy-MM-dd"));
            // At midnight the date stands alone, without a time.
            if (m_t.msecsSinceStartOfDay() != 0)
                m_out += QLatin1Char(' ') + m_t.toString(QStringLiteral("HH:mm:ss"));
            return 1;
        }
    }

    // n (or m after an hour), h, s, z and t: the time's parts.
    qsizetype writeTime(QChar token, QChar spelled, qsizetype i)
    {
        switch (token.unicode()) {
        case 'N': {
            // Counts the letter as it stands in the format: in "hh:mm" the token is N but the run
            // is of M. Counting N would give 0, and the caller's loop would never move on.
            const qsizetype c = runLength(i, spelled);
            m_out += c == 1 ? QString::number(m_t.minute()) : pad(m_t.minute(), 2);
            return c;
        }
        case 'H': {
            const qsizetype c = runLength(i, QLatin1Char('H'));
            int h = m_t.hour();
            if (m_twelveHour) {
                // 0 and 12 both show as 12, and 13 as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            m_out += c == 1 ? QString::number(h) : pad(h, 2);
            return c;
        }
        case 'S': {
            const qsizetype c = runLength(i, QLatin1Char('S'));
            m_out += c == 1 ? QString::number(m_t.second()) : pad(m_t.second(), 2);
            return c;
        }
        case 'Z': {
            // A single letter writes 7 ms as "7"; two or more write "007".
            const qsizetype c = runLength(i, QLatin1Char('Z'));
            m_out += c == 1 ? QString::number(m_t.msec()) : pad(m_t.msec(), 3);
            return c;
        }
        default: { // 'T'
            const qsizetype c = runLength(i, QLatin1Char('T'));
            // Written on the 24-hour clock even when the format holds an am/pm mark.
            m_out += m_t.toString(c == 1 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
            return c;
        }
        }
    }

    // am/pm, a/p and ampm; any other "a" is itself.
    qsizetype writeAmPm(QChar ch, qsizetype i)
    {
        const QString rest = m_upper.mid(i);
        const bool pm = m_t.hour() >= 12;
        if (rest.startsWith(QLatin1String("AM/PM"))) {
            m_out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
            // Only an all-lower-case mark gives lower-case letters; "Am/Pm" gives capitals.
            if (m_format.mid(i, 5) == QLatin1String("am/pm"))
                m_out.back() = m_out.back().toLower(), m_out[m_out.size() - 2] = m_out[m_out.size() - 2].toLower();
            return 5;
        }
        if (rest.startsWith(QLatin1String("A/P"))) {
            m_out += pm ? QStringLiteral("P") : QStringLiteral("A");
            return 3;
        }
        if (rest.startsWith(QLatin1String("AMPM"))) {
            m_out += pm ? QStringLiteral("下午") : QStringLiteral("上午");
            return 4;
        }
        m_out += ch;
        return 1;
    }

    // Text between quotes is copied as it stands; an open quote runs to the end.
    qsizetype writeQuoted(QChar quote, qsizetype i)
    {
        const qsizetype end = m_format.indexOf(quote, i + 1);
        if (end < 0) {
            m_out += m_format.mid(i + 1);
            return m_format.size() - i;
        }
        m_out += m_format.mid(i + 1, end - i - 1);
        // Counts both quotes: 'at' uses 4 characters and writes 2, and an empty pair uses 2 and
        // writes nothing.
        return end + 1 - i;
    }

private:
    // `c` must be a capital, as the format's characters are raised before the comparison.
    qsizetype runLength(qsizetype i, QChar c) const
    {
        qsizetype j = i;
        while (j < m_format.size() && m_format[j].toUpper() == c)
            ++j;
        return j - i;
    }

    // Held by reference, so the format must outlive the writer.
    const QString &m_format;
    const QString m_upper;
    const QDate m_d;
    const QTime m_t;
    bool m_twelveHour = false;
    QString m_out;
};

} // namespace

QString FormatDateTime(const QString &format, const QDateTime &dt)
{
    DelphiDateTimeWriter writer(format, dt);
    QString &out = writer.out();
    const qsizetype n = format.size();
    QChar lastToken;
    qsizetype i = 0;
    // Each pass uses at least one character, which is what ends the loop.
    while (i < n) {
        const QChar ch = format[i];
        QChar token = ch.toUpper();
        // Only ASCII letters are remembered, so the ':' in "hh:mm" leaves H as the last token and
        // mm means minutes; in "hh:ss mm" the last is S and mm is the month. Quoted letters are
        // skipped whole and change nothing.
        if (token.isLetter() && token.unicode() < 128) {
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
            lastToken = token;
        }
        switch (token.unicode()) {
        case 'Y':
        case 'M':
        case 'D':
        case 'C':
            i += writer.writeDate(token, i);
            break;
        case 'N':
        case 'H':
        case 'S':
        case 'Z':
        case 'T':
            i += writer.writeTime(token, ch.toUpper(), i);
            break;
        case 'A':
            i += writer.writeAmPm(ch, i);
            break;
        case '/':
            // The separator is fixed, so "yyyy/mm/dd" gives 2024-05-01 whatever the system's
            // locale.
            out += QLatin1Char('-');
            ++i;
            break;
        case '\'':
        case '"':
            i += writer.writeQuoted(ch, i);
            break;
        default: // ':' and anything else stand for themselves
            out += ch;
            ++i;
            break;
        }
    }
    return out;
}

} // namespace quellix
