/*
 * Opens each reminder screen by passing the shared form services to that screen's static entry
 * function. The object keeps no state of its own between calls; what varies comes from the
 * arguments or, for the debtors, from the controller.
 */
#include "MemberReminderScreens.h"

#include "MemberFormServices.h"
#include "TfrmMemberByCredit.h"
#include "TfrmMemberCardBalanceRemind.h"
#include "TfrmMemberNoSaleRemind.h"
#include "TfrmMemberRankinglist.h"
#include "TfrmMemberRemindList.h"
#include "members/TMemberController.h"

namespace quellix {

// `forms` must not be null, as each method dereferences it. The services are kept alive by the
// shared pointer, but the controller is only referenced and must outlive this object.
MemberReminderScreens::MemberReminderScreens(std::shared_ptr<const MemberFormServices> forms,
                                             const TMemberController &controller)
    : m_forms(std::move(forms)), m_controller(controller)
{
}

// The desk's list is every member's reminders of the day.
void MemberReminderScreens::ShowMemberRemindList(int, const QDateTime &at, QWidget *parent)
{
    // The mode argument is unused, and only the date of `at` is passed on.
    TfrmMemberRemindList::Execute(*m_forms, 0, at.date(), parent);
}

void MemberReminderScreens::ShowBalanceRemind(int kind, QWidget *parent)
{
    TfrmMemberCardBalanceRemind::ShowBalanceRemind(*m_forms, kind, parent);
}

void MemberReminderScreens::ShowNoSaleRemind(QWidget *parent) { TfrmMemberNoSaleRemind::ShowNoSaleRemind(*m_forms, parent); }

void MemberReminderScreens::ShowMemberRankinglist(QWidget *parent)
{
    TfrmMemberRankinglist::ShowMemberRankinglist(*m_forms, parent);
}

// The debtors of the reminder's own range.
void MemberReminderScreens::ShowMemberByCredit(QWidget *parent)
{
    // The range is read at each opening, so a changed setting applies the next time.
    TfrmMemberByCredit::Execute(*m_forms, m_controller.GetRemindMemberCreditBegin(),
                                m_controller.GetRemindMemberCreditEnd(), parent);
}

} // namespace quellix
