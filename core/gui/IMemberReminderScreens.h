#pragma once

#include <QDateTime>

class QWidget;

namespace quellix {

// The member module's reminder screens the desk opens from its lines:
// the day's reminders, low balances, long absences, the ranking and the
// debtors. The member screens implement it; start-up hands it to the desk.
class IMemberReminderScreens
{
public:
    virtual ~IMemberReminderScreens() = default;

    // The reminders due at `at` (mode 0: the desk's own list).
    virtual void ShowMemberRemindList(int mode, const QDateTime &at, QWidget *parent) = 0;
    // Low card balances: kind 1 money, 2 times.
    virtual void ShowBalanceRemind(int kind, QWidget *parent) = 0;
    virtual void ShowNoSaleRemind(QWidget *parent) = 0;
    virtual void ShowMemberRankinglist(QWidget *parent) = 0;
    // The debtors of the reminder's own range.
    virtual void ShowMemberByCredit(QWidget *parent) = 0;
};

} // namespace quellix
