// The date routines of UPublicKW; the class's other routines live in
// UPublicKW.cpp.
#include "UPublicKW.h"

#include "EConvertError.h"
#include "TDateTime.h"
#include "Tvx_DateTimeTools.h"

namespace quellix {

QDateTime UPublicKW::NowOrDate(bool dateOnly)
{
    const QDateTime now = QDateTime::currentDateTime();
    return dateOnly ? QDateTime(now.date(), QTime(0, 0)) : now;
}

bool UPublicKW::IsValidDateValue(const QVariant &value, bool withTime)
{
    if (!value.isValid() || value.isNull())
        return false;
    const int type = value.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime)
        return true;
    const QString text = value.toString();
    QDateTime parsed;
    try {
        parsed = Tvx_DateTimeTools::StrToDateTimeStd(text);
    } catch (const EConvertError &) {
        return false;
    }
    // A date alone does not take a time of day.
    if (!withTime && text.contains(QLatin1Char(':')))
        return false;
    // Formatted back in the program's date format, a year before 1900 shows
    // as "18.." or less, and a year below 1000 starts with "0".
    const QString shown = FormatDateTime(QStringLiteral("yyyy-mm-dd"), parsed);
    if (shown.startsWith(QLatin1Char('0')))
        return false;
    bool ok = false;
    const int century = shown.left(2).toInt(&ok);
    return ok && century > 18;
}

bool UPublicKW::IsValidMonthDay(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0 || text.size() < dash + 3)
        return false;
    bool okMonth = false, okDay = false;
    const int month = text.mid(dash + 1, 2).trimmed().toInt(&okMonth);
    const int day = text.right(2).trimmed().toInt(&okDay);
    return okMonth && okDay && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

} // namespace quellix
