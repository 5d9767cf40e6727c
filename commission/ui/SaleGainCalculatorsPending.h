#pragma once

#include "commission/MultiPersGainRoles.h"
#include "core/tools/Exceptions.h"

namespace quellix {

// The cashier's commission and performance money calculators, which turn a
// split's rates into money, are not built yet: a split that would be saved
// with them answers "功能尚未提供" rather than writing rows without money.
class SaleGainCalculatorsPending
{
public:
    SaleGainCalculatorsPending() = delete;
    static QList<double> CalcGainMoney(const MultiPersGainRoles::CalcInput &)
    {
        throw Exception(QStringLiteral("功能尚未提供"));
    }
    static QList<double> CalcTurnoverMoney(const MultiPersGainRoles::CalcInput &)
    {
        throw Exception(QStringLiteral("功能尚未提供"));
    }
};

} // namespace quellix
