/*
 * Turns typed text into a positive 32-bit shop number, or rewrites just its digits for display.
 * Parsing makes the whole text plain and refuses it at the first foreign character, while the
 * display path goes character by character and keeps the length as typed.
 */
#include "ShopNumberText.h"

#include <limits>

namespace quellix {

namespace {

QString plain(const QString &given)
{
    const QString normal = given.normalized(QString::NormalizationForm_KC);
    QString kept;
    kept.reserve(normal.size());
    for (const QChar c : normal) {
        const QChar::Category category = c.category();
        // Dropped before the trim, so a space hidden behind a zero-width mark at the edge is still
        // trimmed.
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        kept.append(c);
    }
    return kept.trimmed();
}

} // namespace

qint64 ShopNumberText::Parse(const QString &given)
{
    // A shop number is a few digits; a long text is none, and is never
    // normalised (the compatibility form grows with expanding letters).
    if (given.size() > 64)
        return 0;
    const QString text = plain(given);
    qsizetype at = 0;
    if (text.startsWith(QLatin1Char('+')))
        ++at;
    // Empty, or a lone '+'.
    if (at >= text.size())
        return 0;
    qint64 number = 0;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        number = number * 10 + (c.unicode() - '0');
        // Checked after each digit, so the qint64 cannot overflow: 2147483648 is refused at its
        // tenth digit.
        if (number > std::numeric_limits<qint32>::max())
            return 0;
    }
    return number;
}

QString ShopNumberText::PlainDigits(const QString &given)
{
    QString out;
    out.reserve(given.size());
    for (const QChar c : given) {
        const QString one = QString(c).normalized(QString::NormalizationForm_KC);
        // A circled ten has the two-character plain form "10", so it stays as typed.
        if (one.size() == 1 && one.at(0) >= QLatin1Char('0') && one.at(0) <= QLatin1Char('9'))
            out.append(one.at(0));
        else
            out.append(c);
    }
    return out;
}

} // namespace quellix
