#pragma once

#include <QByteArray>
#include <QString>

namespace quellix {

// The short search code of a Chinese name: one pinyin initial per Chinese
// character ("美发店" gives "mfd"), so the cashier finds members, employees
// and items by typing a few Latin letters. Works on the GBK bytes of a text.
class PYIndexUnit
{
public:
    PYIndexUnit() = delete;

    // The initials of one double-byte GBK character: the first only, or
    // every distinct initial of its readings (at most three). "?" for a pair
    // that is not a Chinese character of the tables (symbols, user areas).
    static QString GetCharPYIndex(uchar lead, uchar trail, bool firstOnly);

    // Bytes below 0x80 are copied; every byte from 0x80 up is taken with the
    // next one and replaced by its first initial (or "?"), a lone lead byte
    // at the end included.
    static QByteArray GetPYIndexStr(const QByteArray &gbkText);
    // The same over the GBK form of a text; a character GBK lacks gives no
    // letter.
    static QString GetPYIndexStr(const QString &text);
};

} // namespace quellix
