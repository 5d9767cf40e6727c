#include "ReportCells.h"

#include "core/tools/DelphiFormat.h"

#include <QDateTime>

namespace quellix {

namespace {

// The number written by `count` digits from `from`, or -1.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    if (text.size() < from + count)
        return -1;
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// A stored moment "yyyy-MM-dd HH:mm:ss" (or a moment value's own
// "yyyy-MM-ddTHH:mm:ss"), or its day alone at midnight, read
// from its digits as the clock shows it: a long sheet shows a date on every
// row, and the general parser (with a time zone look-up each time) costs
// more than the rest of showing the cell. Invalid when the text is not one.
QDateTime storedMoment(QStringView text)
{
    const QDate day(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    if (!day.isValid() || text[4] != u'-' || text[7] != u'-')
        return {};
    if (text.size() >= 19 && (text[10] == u' ' || text[10] == u'T') && text[13] == u':' && text[16] == u':') {
        const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
        if (time.isValid())
            return QDateTime(day, time, Qt::UTC);
    }
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

} // namespace

Qt::Alignment ReportCells::Alignment(int code)
{
    return (code == 1 ? Qt::AlignRight : code == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

QString ReportCells::Text(const QString &format, const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (format.isEmpty())
        return v.toString();
    bool number = false;
    const double d = v.toDouble(&number);
    if (format.startsWith(QLatin1Char('%')))
        return number ? Format(format, {d}) : v.toString();
    if (format.contains(QLatin1String("yy"))) {
        const QString text = v.toString();
        // A zone in the pattern needs the moment in local time.
        QDateTime moment = format.contains(QLatin1Char('t')) ? QDateTime() : storedMoment(text);
        if (!moment.isValid())
            moment = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!moment.isValid())
            moment = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (!moment.isValid())
            return text;
        // Minutes are "nn" in the stored patterns.
        return moment.toString(QString(format).replace(QLatin1String("nn"), QLatin1String("mm")));
    }
    return number ? FormatFloat(format, d) : v.toString();
}

} // namespace quellix
