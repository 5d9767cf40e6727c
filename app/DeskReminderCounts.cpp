#include "DeskReminderCounts.h"

#include "core/sys/TDMSys.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "members/MemberReminderLists.h"
#include "members/TMemberController.h"
#include "stock/TDM_Material.h"

namespace quellix {

int DeskReminderCounts::BirthdayMemberCount(DbConnection &)
{
    const QDate day = m_members.GetBirthRemindDate().date();
    return m_members.GetBirthdayMemberCount(day, day);
}

int DeskReminderCounts::TodayRemindCount(DbConnection &) { return m_members.GetTodayRemindCount(); }

int DeskReminderCounts::LowBalanceCardCount(DbConnection &db, int kind, double limit)
{
    if (kind == 2)
        limit = TDM_Model_BasicData_SystemProfile(db).GetInt(912, -1);
    return MemberReminderLists::LowBalanceCardCount(db, kind, limit);
}

int DeskReminderCounts::NoSaleMemberCount(DbConnection &db)
{
    const int days = TDM_Model_BasicData_SystemProfile(db).GetInt(913, -1);
    return MemberReminderLists::NoSaleMemberCount(db, m_sys.GetBusinessDate(), days);
}

int DeskReminderCounts::CreditMemberCount(DbConnection &)
{
    return m_members.GetCreditMemberCount(m_members.GetRemindMemberCreditBegin(), m_members.GetRemindMemberCreditEnd());
}

double DeskReminderCounts::RemindMinBalance() { return m_sys.GetRemindMinBalance(); }

// The times limit is read from setting 912 with the count itself.
int DeskReminderCounts::RemindMinTime() { return -1; }

int DeskReminderCounts::CountBelowAlert(DbConnection &db) { return TDM_Material::CountBelowAlert(db); }

} // namespace quellix
