#pragma once

#include "stock/IStockOperator.h"

#include <QStringList>

#include <functional>

namespace quellix::test {

// The operator of a test's stock and income-expense bills: a clock, a user,
// a shop and workstation, and the code rule when given (none: each module's
// own first number).
struct FakeStockOperator : IStockOperator
{
    QDateTime Now() override { return clock ? clock() : now; }
    int UserID() override { return userId; }
    QString UserName() override { return userName; }
    QString ShopName() override { return shopName; }
    int StationID() override { return stationId; }
    QString MakeNewCode(const QString &maxCodeSql, const QString &kind) override
    {
        return makeNewCode ? makeNewCode(maxCodeSql, kind) : QString();
    }

    QDateTime now;
    // When set, the clock asks it instead of reading `now`.
    std::function<QDateTime()> clock;
    int userId = 0;
    QString userName;
    QString shopName;
    int stationId = 0;
    std::function<QString(const QString &maxCodeSql, const QString &kind)> makeNewCode;
};

} // namespace quellix::test
