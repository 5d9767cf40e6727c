#include "TDateTime.h"

#include <cmath>

namespace quellix {
namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

const char16_t *const kMonthNames[12] = {u"一月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                        u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};
const char16_t *const kDayNames[7] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                      u"星期四", u"星期五", u"星期六"};

QString pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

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
    return TDateTime((((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsPerDay);
}

TDateTime TDateTime::fromQDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return TDateTime(0.0);
    const double days = double(kEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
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
    return TDateTime(std::fabs(m_value - std::trunc(m_value)));
}

QDate TDateTime::date() const
{
    return kEpoch.addDays(qint64(std::trunc(m_value)));
}

QTime TDateTime::time() const
{
    qint64 ms = qint64(std::llround(timePart().value() * kMsPerDay));
    if (ms >= qint64(kMsPerDay))
        ms = qint64(kMsPerDay) - 1;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime TDateTime::toQDateTime() const
{
    // Round to the millisecond first so 0.99999999 does not become 23:59:59.999
    // of the wrong day.
    const double whole = std::trunc(m_value);
    qint64 ms = qint64(std::llround(std::fabs(m_value - whole) * kMsPerDay));
    qint64 days = qint64(whole);
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        days += m_value >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

int TDateTime::dayOfWeek() const
{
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

QDateTime DbDate::fromText(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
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

QString FormatDateTime(const QString &format, const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    const qsizetype n = format.size();
    QChar lastToken;
    // AM/PM present anywhere switches "h" to the 12-hour clock.
    const QString upper = format.toUpper();
    const bool twelveHour = upper.contains(QLatin1String("AM/PM")) || upper.contains(QLatin1String("A/P"))
                            || upper.contains(QLatin1String("AMPM"));
    auto runLength = [&](qsizetype i, QChar c) {
        qsizetype j = i;
        while (j < n && format[j].toUpper() == c)
            ++j;
        return j - i;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = format[i];
        QChar token = ch.toUpper();
        if (token.isLetter() && token.unicode() < 128) {
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
            lastToken = token;
        }
        switch (token.unicode()) {
        case 'Y': {
            const qsizetype c = runLength(i, QLatin1Char('Y'));
            out += c <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            i += c;
            break;
        }
        case 'M': {
            const qsizetype c = runLength(i, QLatin1Char('M'));
            if (c == 1)
                out += QString::number(d.month());
            else if (c == 2)
                out += pad(d.month(), 2);
            else
                out += QString::fromUtf16(kMonthNames[d.month() - 1]);
            i += c;
            break;
        }
        case 'N': { // minutes, spelled "n" or "m" after an hour
            const QChar orig = ch.toUpper();
            const qsizetype c = runLength(i, orig);
            out += c == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            i += c;
            break;
        }
        case 'D': {
            const qsizetype c = runLength(i, QLatin1Char('D'));
            if (c == 1)
                out += QString::number(d.day());
            else if (c == 2)
                out += pad(d.day(), 2);
            else if (c <= 4)
                out += QString::fromUtf16(kDayNames[d.dayOfWeek() % 7]);
            else
                out += d.toString(QStringLiteral("yyyy-MM-dd"));
            i += c;
            break;
        }
        case 'H': {
            const qsizetype c = runLength(i, QLatin1Char('H'));
            int h = t.hour();
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += c == 1 ? QString::number(h) : pad(h, 2);
            i += c;
            break;
        }
        case 'S': {
            const qsizetype c = runLength(i, QLatin1Char('S'));
            out += c == 1 ? QString::number(t.second()) : pad(t.second(), 2);
            i += c;
            break;
        }
        case 'Z': {
            const qsizetype c = runLength(i, QLatin1Char('Z'));
            out += c == 1 ? QString::number(t.msec()) : pad(t.msec(), 3);
            i += c;
            break;
        }
        case 'T': {
            const qsizetype c = runLength(i, QLatin1Char('T'));
            out += t.toString(c == 1 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
            i += c;
            break;
        }
        case 'C':
            out += d.toString(QStringLiteral("yyyy-MM-dd"));
            if (t.msecsSinceStartOfDay() != 0)
                out += QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
            ++i;
            break;
        case 'A': {
            const QString rest = upper.mid(i);
            const bool pm = t.hour() >= 12;
            if (rest.startsWith(QLatin1String("AM/PM"))) {
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
                if (format.mid(i, 5) == QLatin1String("am/pm"))
                    out.back() = out.back().toLower(), out[out.size() - 2] = out[out.size() - 2].toLower();
                i += 5;
            } else if (rest.startsWith(QLatin1String("A/P"))) {
                out += pm ? QStringLiteral("P") : QStringLiteral("A");
                i += 3;
            } else if (rest.startsWith(QLatin1String("AMPM"))) {
                out += pm ? QStringLiteral("下午") : QStringLiteral("上午");
                i += 4;
            } else {
                out += ch;
                ++i;
            }
            break;
        }
        case '/':
            out += QLatin1Char('-');
            ++i;
            break;
        case ':':
            out += QLatin1Char(':');
            ++i;
            break;
        case '\'':
        case '"': {
            const qsizetype end = format.indexOf(ch, i + 1);
            if (end < 0) {
                out += format.mid(i + 1);
                i = n;
            } else {
                out += format.mid(i + 1, end - i - 1);
                i = end + 1;
            }
            break;
        }
        default:
            out += ch;
            ++i;
            break;
        }
    }
    return out;
}

} // namespace quellix
