#pragma once

#include "core/gui/IMemberReminderScreens.h"

#include <memory>

namespace quellix {

struct MemberFormServices;
class TMemberController;

// The reminder screens of the member module as the desk opens them, over
// the customer screens' services and the reminder ranges of the member
// controller.
class MemberReminderScreens : public IMemberReminderScreens
{
public:
    MemberReminderScreens(std::shared_ptr<const MemberFormServices> forms, const TMemberController &controller);

    void ShowMemberRemindList(int mode, const QDateTime &at, QWidget *parent) override;
    void ShowBalanceRemind(int kind, QWidget *parent) override;
    void ShowNoSaleRemind(QWidget *parent) override;
    void ShowMemberRankinglist(QWidget *parent) override;
    void ShowMemberByCredit(QWidget *parent) override;

private:
    std::shared_ptr<const MemberFormServices> m_forms;
    const TMemberController &m_controller;
};

} // namespace quellix
