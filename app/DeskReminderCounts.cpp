/*
 * Gathers the desk's reminder figures from the member controller, the member lists' statements,
 * the stock module and the system module. Counts that leave their connection unnamed go through
 * the controller, which needs the member modules to exist.
 */
#include "DeskReminderCounts.h"
#include "MemberModules.h"

#include "core/sys/TDMSys.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "members/MemberReminderLists.h"
#include "members/TMemberController.h"
#include "stock/TDM_Material.h"

namespace quellix {

// m_members refers to the owner's pointer, so it is followed afresh on each call and may still be
// empty when this object is made.
TMemberController &DeskReminderCounts::controller() const { return m_members->controller(); }

int DeskReminderCounts::BirthdayMemberCount(DbConnection &)
{
    const QDate day = controller().GetBirthRemindDate().date();
    return controller().GetBirthdayMemberCount(day, day);
}

int DeskReminderCounts::TodayRemindCount(DbConnection &) { return controller().GetTodayRemindCount(); }

int DeskReminderCounts::LowBalanceCardCount(DbConnection &db, int kind, double limit)
{
    // For kind 2 the caller's limit is dropped for setting 912, so a passed 50 has no effect;
    // other kinds keep theirs.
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
    return controller().GetCreditMemberCount(controller().GetRemindMemberCreditBegin(), controller().GetRemindMemberCreditEnd());
}

double DeskReminderCounts::RemindMinBalance() { return m_sys.GetRemindMinBalance(); }

// The times limit is read from setting 912 with the count itself.
int DeskReminderCounts::RemindMinTime() { return -1; }

int DeskReminderCounts::CountBelowAlert(DbConnection &db) { return TDM_Material::CountBelowAlert(db); }

} // namespace quellix
