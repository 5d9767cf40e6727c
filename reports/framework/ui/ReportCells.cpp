#include "ReportCells.h"

#include "core/tools/DelphiFormat.h"

#include <QDateTime>

namespace quellix {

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
        QDateTime moment = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
