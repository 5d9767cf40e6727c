#pragma once

#include <QDate>
#include <QMap>
#include <QString>

namespace quellix {

class DbConnection;

// The business-status totals of the settled bills of a period: takings by
// pay mode, guests, receivable and discounts, the counted-settlement and
// package figures, each under its own name ("现金收入", `BuyerTotalCount`...).
// The daily figures read it for one day and the business status sheet for a
// range, so both count the same bills the same way.
class SaleStatusTotals
{
public:
    SaleStatusTotals() = delete;

    // Every name of the totals, in the order the statement gives them.
    static const QStringList &Names();
    // The totals of the bills filled from `first` to `last`, both days
    // included; an empty sum is 0. A `first` after `last` gives zeros.
    static QMap<QString, double> Compute(DbConnection &db, const QDate &first, const QDate &last);
};

} // namespace quellix
