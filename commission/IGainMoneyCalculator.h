#pragma once

#include "MultiPersGainRoles.h"

#include <QList>

namespace quellix {

// The money of a commission split: the cashier's module computes each row's
// performance and commission from the rates and amounts the split frame
// collects. A split is never written without it, so the screens that split
// a card operation's commission take it when they are made.
class IGainMoneyCalculator
{
public:
    virtual ~IGainMoneyCalculator() = default;

    // One amount per row of the split.
    virtual QList<double> CalcGainMoney(const MultiPersGainRoles::CalcInput &in) const = 0;
    virtual QList<double> CalcTurnoverMoney(const MultiPersGainRoles::CalcInput &in) const = 0;
};

} // namespace quellix
