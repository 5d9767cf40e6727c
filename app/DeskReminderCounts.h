#pragma once

#include "shell/desk/IDeskReminderCounts.h"

#include <memory>

namespace quellix {

class MemberModules;
class TDMSys;
class TMemberController;

// The desk's reminder counts: birthdays, reminders and debtors from the
// member service; low balances and long absences counted on the worker's
// own connection by the statements of their lists, with the limits read
// there too (settings 912 and 913; the money limit is the system module's);
// the low-stock figure by the stock module's statement. The shell makes it
// before the member modules; the worker counts only once start-up has made
// them and started it, and has ended before they go.
class DeskReminderCounts : public IDeskReminderCounts
{
public:
    DeskReminderCounts(TDMSys &sys, const std::unique_ptr<MemberModules> &members) : m_sys(sys), m_members(members) {}

    int BirthdayMemberCount(DbConnection &db) override;
    int TodayRemindCount(DbConnection &db) override;
    int LowBalanceCardCount(DbConnection &db, int kind, double limit) override;
    int NoSaleMemberCount(DbConnection &db) override;
    int CreditMemberCount(DbConnection &db) override;
    double RemindMinBalance() override;
    int RemindMinTime() override;
    int CountBelowAlert(DbConnection &db) override;

private:
    TDMSys &m_sys;
    TMemberController &controller() const;

    const std::unique_ptr<MemberModules> &m_members;
};

} // namespace quellix
