#pragma once

#include "core/tools/Tvx_StrTools.h"

#include <QString>
#include <QStringList>

namespace quellix::payparam {

// Numbers go into the card lists as plain decimal text.
inline QString number(double value) { return QString::number(value, 'g', 15); }
inline QString number(int value) { return QString::number(value); }

inline QString get(const QString &params, const QString &name) { return Tvx_StrTools::GetParamValue(params, name); }
inline double getNumber(const QString &params, const QString &name) { return get(params, name).toDouble(); }
inline void set(QString &params, const QString &name, const QString &value)
{
    Tvx_StrTools::SetParamValue(params, name, value);
}

inline bool isExtraMode(int mode) { return mode >= 21 && mode <= 30; }

// A list carried as one text value (a count-settle line's items): one
// parameter string per text line.
inline QStringList splitLines(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    QStringList lines = t.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}
inline QString joinLines(const QStringList &lines)
{
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace quellix::payparam
