#include "ReportCells.h"

#include "core/tools/DelphiFormat.h"
#include "core/tools/StoredMoment.h"

#include <QDateTime>

namespace quellix {

namespace {

// A stored moment (or a moment value's own "yyyy-MM-ddTHH:mm:ss"), or its
// day alone at midnight, as the clock shows it: a long sheet shows a date on
// every row. Invalid when the text is not one.
QDateTime storedMoment(QStringView text)
{
    const QDate day = StoredDay(text);
    if (!day.isValid())
        return {};
    const QTime time = text.size() >= 19 && (text[10] == u' ' || text[10] == u'T') ? StoredTime(text, 11) : QTime();
    return QDateTime(day, time.isValid() ? time : QTime(0, 0), Qt::UTC);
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
