#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace quellix {

// Texts the rule grids share: values in "#.##" and two-line column titles.
class RuleGridText
{
public:
    RuleGridText() = delete;

    // Up to two decimals without trailing zeros; blank for 0, as "#.##" shows it.
    static QString HashDecimals(double value)
    {
        QString text = QString::number(value, 'f', 2);
        while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
            text.chop(1);
        if (text.startsWith(QLatin1String("0")) && text.size() > 1)
            text.remove(0, 1);
        return text == QLatin1String("0") ? QString() : text;
    }

    static QStringList Titles(std::span<const char *const> titles)
    {
        QStringList list;
        for (const char *t : titles)
            list << QString::fromUtf8(t);
        return list;
    }
};

} // namespace quellix
