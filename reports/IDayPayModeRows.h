#pragma once

#include <QDateTime>

namespace quellix {

// The extra-pay-mode rows of the daily figures over [start, end): mode 1
// sales, 2 deposits, 3 repayments, 10 the day's sums. The back-calculation
// writes them; the daily figures ask for them after each group they save.
class IDayPayModeRows
{
public:
    virtual ~IDayPayModeRows() = default;
    virtual void GenerateDayBusinessTotal(int mode, const QDateTime &start, const QDateTime &end) = 0;
};

} // namespace quellix
