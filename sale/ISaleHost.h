#pragma once

#include "core/sys/BusinessDayRule.h"

#include <QDateTime>
#include <QString>

namespace quellix {

// What the cashier's data module takes from the rest of the program: the
// business clock, the user and his rights, the shop and workstation, the
// code rule, the business-day rule of the common services, the
// recalculation queue and the log. Start-up implements it; tests give their own.
class ISaleHost
{
public:
    virtual ~ISaleHost() = default;

    virtual QDateTime Now() = 0;
    virtual int UserID() = 0;
    virtual QString UserName() = 0;
    // Whether the logged-in user holds a named right.
    virtual bool HasRight(const QString &right) = 0;
    virtual int ShopID() = 0;
    virtual int StationID() = 0;
    // The next code of `kind` after what `maxCodeSql` answers.
    virtual QString MakeNewCode(const QString &maxCodeSql, const QString &kind) = 0;
    // The common services take the day start and the day-switch mode from here.
    virtual void SetBusinessDayRule(const BusinessDayRule &rule) = 0;
    // Queues a recalculation: task type, data, start and end.
    virtual void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) = 0;
    virtual void Log(const QString &text) = 0;
};

} // namespace quellix
