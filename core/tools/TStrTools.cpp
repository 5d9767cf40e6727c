/*
 * Converts comma-delimited list text to items and back, with name=value lookup and append built on
 * that pair. Both parse the whole text through ReadDelimited; an append then rebuilds it with
 * WriteDelimited, whose quoting lets commas, blanks and quotes inside an item survive the next
 * read. Splitting at a delimiter text is separate and knows no quotes.
 */
#include "TStrTools.h"

namespace quellix {
namespace {

bool needsQuotes(const QString &item)
{
    for (QChar c : item)
        if (c.unicode() <= 0x20 || c == QLatin1Char('"') || c == QLatin1Char(','))
            return true;
    return false;
}

QString quoted(const QString &item)
{
    QString q = item;
    // Inner quotes are doubled, so a"b becomes "a""b", which ReadDelimited folds back into one
    // quote.
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 0x20;
}

} // namespace

QStringList TStrTools::ReadDelimited(const QString &listText)
{
    QStringList items;
    const qsizetype n = listText.size();
    qsizetype i = 0;
    while (i < n && isBlank(listText[i]))
        ++i;
    while (i < n) {
        QString item;
        if (listText[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (listText[i] == QLatin1Char('"')) {
                    if (i + 1 < n && listText[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += listText[i++];
            }
        } else {
            const qsizetype start = i;
            // Outside quotes a blank ends an item just as a comma does: a b,c reads as a, b and c.
            while (i < n && listText[i].unicode() > 0x20 && listText[i] != QLatin1Char(','))
                ++i;
            item = listText.mid(start, i - start);
        }
        items.append(item);
        while (i < n && isBlank(listText[i]))
            ++i;
        if (i < n && listText[i] == QLatin1Char(',')) {
            // A comma as the very last character opens one more, empty item: "a," gives a and an
            // empty text.
            if (i + 1 == n)
                items.append(QString());
            do
                ++i;
            while (i < n && isBlank(listText[i]));
        }
    }
    return items;
}

QString TStrTools::WriteDelimited(const QStringList &items)
{
    // Joined plainly, a lone empty item would give empty text, which reads back as no items.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(items.size());
    for (const QString &item : items)
        parts.append(needsQuotes(item) ? quoted(item) : item);
    return parts.join(QLatin1Char(','));
}

void TStrTools::AddValue(QString &listText, const QString &name, const QString &value)
{
    QStringList items = ReadDelimited(listText);
    // An earlier item of the same name stays in place, and GetValue goes on returning that first
    // one.
    items.append(name + QLatin1Char('=') + value);
    listText = WriteDelimited(items);
}

QString TStrTools::GetValue(const QString &listText, const QString &name)
{
    for (const QString &item : ReadDelimited(listText)) {
        // Cutting at the first "=" keeps later ones in the value: x=a=b yields a=b.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (QStringView(item).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return QString();
}

bool TStrTools::HasWildcard(const QString &text)
{
    return text.contains(QLatin1Char('?'));
}

QStringList TStrTools::SplitByWideDelimiter(const QString &text, const QString &delim)
{
    QStringList items;
    if (delim.isEmpty()) {
        items.append(text);
        return items;
    }
    qsizetype from = 0; // end of the previous delimiter
    // The scan moves on by one even after a match, so "aaa" split at "aa" matches at 0 and 1 and
    // gives three empty items.
    for (qsizetype i = 0; i + delim.size() <= text.size(); ++i) {
        if (QStringView(text).mid(i, delim.size()) == delim) {
            items.append(i > from ? text.mid(from, i - from) : QString());
            from = i + delim.size();
        }
    }
    items.append(from < text.size() ? text.mid(from) : QString());
    return items;
}

} // namespace quellix
