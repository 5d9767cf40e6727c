#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

// Comma-delimited lists of "name=value" items (the list text that settings
// and hand-overs carry) and splitting at a delimiter text. Keeps no state.
class TStrTools
{
public:
    // Appends name=value to the list text.
    static void AddValue(QString &listText, const QString &name, const QString &value);
    // The value of the first name=value item whose name matches without case.
    static QString GetValue(const QString &listText, const QString &name);
    static bool HasWildcard(const QString &text);
    // Splits at every position where `delim` begins (overlapping ones too);
    // the text after the last delimiter is always added.
    static QStringList SplitByWideDelimiter(const QString &text, const QString &delim);

    // The list text <-> items, quoting an item that holds a blank, a control
    // character, "," or a double quote.
    static QStringList ReadDelimited(const QString &listText);
    static QString WriteDelimited(const QStringList &items);
};

} // namespace quellix
