#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

// A date or date-time field as a form or a list shows it. Record sets and
// the old database carry an empty date as the zero date 1899-12-30, which a
// cashier must never read as a date: no date and the zero date both show
// empty. Not for time-of-day fields, which sit on the zero date by design.
inline bool IsEmptyDate(const QDateTime &t) { return !t.isValid() || t.date() == QDate(1899, 12, 30); }

// The value in the Qt `format`, or empty for an empty date.
inline QString ShownDateTime(const QDateTime &t, const QString &format)
{
    return IsEmptyDate(t) ? QString() : t.toString(format);
}

} // namespace quellix
