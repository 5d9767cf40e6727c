#pragma once

#include <QString>

namespace quellix {

// A shop number as a person or an operator writes it, read one way by the
// shop's account entry and by the chain server's commands: made plain
// (NFKC, so full-width digits are digits), without control or format
// characters and without the spaces around it; decimal digits with an
// optional '+' and leading zeros, 1 to 2147483647.
class ShopNumberText
{
public:
    ShopNumberText() = delete;
    // The number; 0 for anything else (a fraction, an exponent, hex, a
    // minus, more than the number holds, nothing).
    static qint64 Parse(const QString &given);
    // The text with every character that is a digit in its plain form
    // written as that digit, anything else kept: what an entry shows of a
    // number typed in full-width digits.
    static QString PlainDigits(const QString &given);
};

} // namespace quellix
