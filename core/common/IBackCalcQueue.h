#pragma once

#include <QDateTime>

namespace quellix {

// The queue that keeps the day tables and the day's business figures true:
// the cashier, the card screens, the commission review and the stock and
// income-expense bills queue what they changed here, and the dispatcher asks
// for the queued work to run when an operation window closes or the program
// ends. Implemented by the back-calculation of the reports; handed out once
// by start-up.
class IBackCalcQueue
{
public:
    // Task types: 1 employee day totals, 2-7 business figure groups 1-6,
    // 10 card day history (data: the card, 0 all), 11 item day turnover,
    // 12 employee item day turnover.
    enum TaskType {
        EmployeeTurnoverTotal = 1,
        BusinessGroupBase = 1,   // group g is task BusinessGroupBase + g
        CardOperateHistory = 10,
        ItemTurnover = 11,
        EmployeeItemTurnover = 12,
    };
    // Why a bill is queued: 1 settled, 2 voided, 3 changed by the bill audit.
    enum BillReason { BillSettled = 1, BillVoided = 2, BillAudited = 3 };
    // Why the queue runs now: 1 an operation window closed, 2 the program closes.
    enum RunReason { WindowClosed = 1, ProgramClosing = 2 };

    virtual ~IBackCalcQueue() = default;

    // Queues one task over [start, end) unless an equal one waits; never raises.
    virtual void AddQueueTask(int type, int data, const QDateTime &start, const QDateTime &end) = 0;
    // Queues what one sale bill needs recalculated on its business day.
    virtual void QueueBillRecalc(int billId, int reason) = 0;
    // Runs the whole queue at once when the shop's mode asks for it.
    virtual void RunQueueNow(int reason) = 0;

    // The day [day, day + 1) of a task.
    void AddDayTask(int type, int data, const QDate &day)
    {
        AddQueueTask(type, data, QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)));
    }
};

} // namespace quellix
