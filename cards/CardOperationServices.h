#pragma once

#include "MemberCardManage.h"

#include <QString>

#include <functional>

class QPagedPaintDevice;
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
    // Prints a deposit bill or a withdrawal record on the device, or on the
    // default printer when it is null; raises the printer's trouble.
    std::function<void(int billId, bool deposit, QPagedPaintDevice *device)> printBill;
    std::function<bool()> canGiveJF;                       // setting 605
    std::function<bool()> needPSWSafe;                     // setting 609
    std::function<QString()> defaultCardPassword;          // setting 601
    std::function<void(const QString &text)> log;          // the program's log

    // The right that adds a deposit bill without a booking: editing the
    // business day's deposits and withdrawals.
    static constexpr int AddDepositBillRight = 336;
};

} // namespace quellix
