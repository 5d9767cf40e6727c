#pragma once

#include "MemberCardManage.h"

#include <QString>

#include <functional>

class QWidget;

namespace quellix {

class DbConnection;
class PickList;

// What the card-operation windows (the card-operation window, its operation
// log, the password reset and the two bill lists) use besides the rules'
// own neighbours; start-up fills it, tests give their own.
struct CardOperationServices
{
    MemberCardManageServices manage;
    DbConnection *db = nullptr;
    std::function<void(PickList &list)> depositPayModes;   // with "[混合方式]"
    std::function<void(PickList &list)> billPayModes;      // without it
    // The package card's balance and time-item adjustment.
    std::function<void(int cardId, QWidget *parent)> showPackageBalance;
    std::function<QString(int payMode)> payModeName;
    std::function<bool(int functionId)> hasRight;
    std::function<int()> saveMoneyPrintMode;               // setting 915
    std::function<int()> withdrawalPrintMode;              // setting 923
    std::function<bool()> canGiveJF;                       // setting 605
    std::function<bool()> needPSWSafe;                     // setting 609
    std::function<QString()> defaultCardPassword;          // setting 601
    std::function<void(const QString &text)> log;          // the program's log

    // The right that adds a deposit bill without a booking: editing the
    // business day's deposits and withdrawals.
    static constexpr int AddDepositBillRight = 336;
};

} // namespace quellix
