/*
 * Cuts typed text at separators and keeps the trimmed, non-empty parts in order, duplicates
 * included: "138， ;139" gives "138" and "139".
 */
#include "MobileNumberText.h"

#include <QRegularExpression>

namespace quellix {

QStringList MobileNumberText::Split(const QString &typed)
{
    static const QRegularExpression separators(QStringLiteral("[,;，；、]"));
    QStringList numbers;
    for (const QString &part : typed.split(separators)) {
        const QString number = part.trimmed();
        if (!number.isEmpty())
            numbers << number;
    }
    return numbers;
}

} // namespace quellix
