#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

// Who books a stock or income-expense bill, when, at which shop and
// workstation, and the rule that numbers the bills. Start-up answers from the
// system module; tests give their own.
class IStockOperator
{
public:
    virtual ~IStockOperator() = default;
    // The business clock.
    virtual QDateTime Now() = 0;
    virtual int UserID() = 0;
    virtual QString UserName() = 0;
    virtual QString ShopName() = 0;
    virtual int StationID() = 0;
    // The next code of `kind` after what `maxCodeSql` answers; empty: the
    // module's own first number.
    virtual QString MakeNewCode(const QString &maxCodeSql, const QString &kind) = 0;
};

} // namespace quellix
