/*
 * Works out the card number that follows a given one, keeping its width.
 */
#include "VisualCardNumbering.h"

#include "core/tools/Exceptions.h"

namespace quellix::VisualCardNumbering {

QString IncrementCardNO(const QString &number)
{
    bool ok = false;
    qulonglong value = number.toULongLong(&ok);
    if (!ok)
        value = 0;
    QString next = QString::number(value + 1);
    // For "0099" the sum 100 is one digit short, so it becomes "0100"; "999" simply grows to
    // "1000".
    if (next.size() < number.size())
        next = QString(number.size() - next.size(), QLatin1Char('0')) + next;
    if (next == number)
        throw Exception(QStringLiteral("卡号自动递增错误"));
    return next;
}

} // namespace quellix::VisualCardNumbering
