#pragma once

#include <QDateTime>

#include <functional>

class QWidget;

namespace quellix {

// The screens and counts of other folders that the desk and the navigation
// page open: member reminders and lists, the SMS queue, the client-access
// notices and the server status. A new set starts with the stand-ins of
// DeskNeighboursPending; start-up puts a real module's routine in a slot
// once that module exists.
struct DeskServices
{
    DeskServices();

    std::function<void(int mode, const QDateTime &at, QWidget *parent)> ShowMemberRemindList;
    std::function<void(int kind, QWidget *parent)> ShowBalanceRemind;
    std::function<void(QWidget *parent)> ShowNoSaleRemind;
    std::function<void(QWidget *parent)> ShowMemberRankinglist;
    std::function<void(QWidget *parent)> ShowMemberByCredit;
    std::function<void(QWidget *parent)> ShowNeedSMSSendQueue;
    std::function<void(QWidget *parent)> ShowSvrAccessStatus;
    // The notice popup of the client-access exchange.
    std::function<bool()> NoticesShowing;
    std::function<void(int left, int top)> ShowNotices;
    std::function<void()> HideNotices;
    std::function<int()> ClientMessageCount;
    // Reminder SMS not sent yet, and the queue's automatic showing.
    std::function<int()> UnsentSMSCount;
    std::function<void()> ArmSMSAutoShow;
    // The SMS window.
    std::function<void(QWidget *parent)> ShowSMSDialog;
};

} // namespace quellix
