#pragma once

#include "core/tools/EConvertError.h"
#include "core/tools/Money.h"

#include <QString>

namespace quellix {

// The strict readings of the member services' values: a text that is not the
// number asked for raises the conversion error the caller shows.
class MemberReplyValues
{
public:
    MemberReplyValues() = delete;

    static int toInt(const QString &value)
    {
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        return n;
    }

    static double toFloat(const QString &value)
    {
        bool ok = false;
        const double n = value.trimmed().toDouble(&ok);
        // "nan" and "inf" read as numbers, yet no amount, rate or count is one.
        if (!ok || !Money::isValidAmount(n))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value));
        return n;
    }
};

} // namespace quellix
