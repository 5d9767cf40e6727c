#pragma once

namespace quellix {

class DbConnection;

// Where the desk's reminder counts come from. Each count runs on the
// reminder worker with the worker's own connection; one that raises ends
// that run and the counters keep their earlier values. Start-up answers it
// over the member and stock modules.
class IDeskReminderCounts
{
public:
    virtual ~IDeskReminderCounts() = default;

    // ---- the members
    virtual int BirthdayMemberCount(DbConnection &db) = 0;
    virtual int TodayRemindCount(DbConnection &db) = 0;
    // Cards of a kind (1 money, 2 times) below the limit.
    virtual int LowBalanceCardCount(DbConnection &db, int kind, double limit) = 0;
    virtual int NoSaleMemberCount(DbConnection &db) = 0;
    virtual int CreditMemberCount(DbConnection &db) = 0;
    // The limits of the low-balance counts; -1 while unset.
    virtual double RemindMinBalance() = 0;
    virtual int RemindMinTime() = 0;

    // ---- the stock
    virtual int CountBelowAlert(DbConnection &db) = 0;
};

} // namespace quellix
