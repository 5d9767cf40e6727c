#pragma once

#include "sale/ISaleHost.h"

#include <QStringList>

#include <functional>

namespace quellix::test {

// The cashier's view of the program as a test sets it: a clock, a user with
// the rights listed, one shop and workstation, the code rule when given, and
// the recalculations and log lines kept.
struct FakeSaleHost : ISaleHost
{
    QDateTime Now() override { return clock ? clock() : now; }
    int UserID() override { return userId; }
    QString UserName() override { return userName; }
    bool HasRight(const QString &right) override { return rights.contains(right); }
    int ShopID() override { return shopId; }
    int StationID() override { return stationId; }
    QString MakeNewCode(const QString &maxCodeSql, const QString &kind) override
    {
        return makeNewCode ? makeNewCode(maxCodeSql, kind) : QString();
    }
    void SetBusinessDayRule(const BusinessDayRule &r) override { rule = r; }
    void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) override
    {
        if (onRecalc)
            onRecalc(type, data, start, end);
    }
    void Log(const QString &text) override
    {
        logged << text;
        if (onLog)
            onLog(text);
    }

    QDateTime now;
    // When set, the clock asks it instead of reading `now`.
    std::function<QDateTime()> clock;
    int userId = 1;
    QString userName;
    QStringList rights;
    int shopId = 12;
    int stationId = 1;
    std::function<QString(const QString &maxCodeSql, const QString &kind)> makeNewCode;
    std::function<void(int type, int data, const QDateTime &start, const QDateTime &end)> onRecalc;
    BusinessDayRule rule;
    QStringList logged;
    std::function<void(const QString &text)> onLog;
};

} // namespace quellix::test
