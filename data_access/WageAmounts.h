#pragma once

#include <QString>

#include <cmath>

namespace quellix::WageAmounts {

// The one bound of every amount typed into wages: base pay, the wage
// items' amounts and the wage sheet's cells. A box or a cell takes what is
// typed, and an amount past the bound is refused in words rather than cut.
inline constexpr double Max = 99999999.99;

inline bool WithinBound(double amount) { return std::isfinite(amount) && std::fabs(amount) <= Max; }

// "<what>不能大于99999999.99！" (or "不能小于-99999999.99！" below it), empty
// for an amount within the bound.
inline QString Refusal(const QString &what, double amount)
{
    if (WithinBound(amount))
        return QString();
    return what + (amount < 0 ? QStringLiteral("不能小于-99999999.99！") : QStringLiteral("不能大于99999999.99！"));
}

} // namespace quellix::WageAmounts
