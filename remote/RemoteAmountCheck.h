#pragma once

#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"
#include "core/tools/Tvx_StrTools.h"

#include <QString>
#include <QStringList>

namespace quellix {

// An amount the program is about to send to the chain server: every verb
// says itself which way an amount goes, so it is a size, never negative,
// never "nan" or "inf", never beyond any sum a salon handles. Refused here,
// before the server is asked.
inline void RequireSendableAmount(const QString &name, double value)
{
    if (!Money::isValidAmount(value))
        throw Exception(QStringLiteral("金额有误：%1=%2").arg(name, QString::number(value)));
    if (value < 0)
        throw Exception(QStringLiteral("金额不能为负数：%1=%2").arg(name, QString::number(value)));
}

// The same for an amount inside a generic call's parameter string.
inline void RequireSendableAmounts(const QString &args, const QStringList &names)
{
    for (const QString &name : names) {
        const QString text = Tvx_StrTools::GetParamValue(args, name).trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok)
            throw Exception(QStringLiteral("金额有误：%1=%2").arg(name, text.left(40)));
        RequireSendableAmount(name, value);
    }
}

} // namespace quellix
