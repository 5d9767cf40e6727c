#pragma once

#include <QStringView>

namespace quellix {

// Numbers read from the texts of record sets and query results, one per
// cell. Each function answers exactly what QStringView's own conversion
// answers, but reads the plain forms (digits with an optional minus sign,
// a plain decimal or exponent) directly and leaves only the rest to Qt's
// locale-aware parser.
class NumberText
{
public:
    NumberText() = delete;

    static int toInt(QStringView text, bool *ok);
    static qlonglong toLongLong(QStringView text, bool *ok);
    static double toDouble(QStringView text, bool *ok);
};

} // namespace quellix
