#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace quellix {

// Texts the rule grids share: values in "#.##" and banded column titles.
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

    // A banded title "band|title" shows the band on the line above.
    static QString Title(const QString &banded) { return QString(banded).replace(QLatin1Char('|'), QLatin1Char('\n')); }
    static QStringList Titles(std::span<const char *const> titles)
    {
        QStringList list;
        for (const char *t : titles)
            list << Title(QString::fromUtf8(t));
        return list;
    }
};

} // namespace quellix
