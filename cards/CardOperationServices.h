#pragma once

#include "CentConvertGiftExchange.h"
#include "MemberCardManage.h"
#include "commission/MultiPersGainRoles.h"

#include <QString>

#include <functional>

class QPagedPaintDevice;
class QWidget;

namespace quellix {

class CardStores;
class PickList;

// What the card-operation windows (the card-operation window, its operation
// log, the password reset and the two bill lists) use besides the rules'
// own neighbours; start-up fills it, tests give their own.
struct CardOperationServices
{
    MemberCardManageServices manage;
    CardStores *stores = nullptr;
    std::function<void(PickList &list)> depositPayModes;   // with "[混合方式]"
    std::function<void(PickList &list)> billPayModes;      // without it
    // The package card's balance and time-item adjustment.
    std::function<void(int cardId, QWidget *parent)> showPackageBalance;
    std::function<QString(int payMode)> payModeName;
    std::function<bool(int functionId)> hasRight;
    std::function<int()> saveMoneyPrintMode;               // setting 915
    std::function<int()> withdrawalPrintMode;              // setting 923
    // A deposit bill (intID) or a withdrawal record printed on the default
    // printer, or painted on the given device (a preview's).
    std::function<void(int billId, QPagedPaintDevice *device)> printSaveMoneyBill;
    std::function<void(int recordId, QPagedPaintDevice *device)> printWithdrawalBill;
    std::function<bool()> canGiveJF;                       // setting 605
    std::function<bool()> needPSWSafe;                     // setting 609
    std::function<QString()> defaultCardPassword;          // setting 601
    std::function<void(const QString &text)> log;          // the program's log

    // The deposit's commission split: its money calculators, setting 258
    // (cost and performance may be adjusted too) and the shop's rule look-up
    // switches; the rights 207 and 208 come through hasRight.
    std::function<QList<double>(const MultiPersGainRoles::CalcInput &)> calcGainMoney;
    std::function<QList<double>(const MultiPersGainRoles::CalcInput &)> calcTurnoverMoney;
    std::function<bool()> gainCanChangeTurnover;
    struct GainLookUp
    {
        bool distMember = false;
        bool distCostMember = false;
        bool hasDefault = false;
        bool turnoverFromOperate = false;
    };
    std::function<GainLookUp()> gainLookUp;
    // "选　择": the card list in pick mode; CardID, CardNO, SaleType ... of
    // the chosen card, empty when none.
    std::function<QString(QWidget *parent)> pickCard;
    // "会员指纹": shown with [Enroll] EnrollEnabled, usable when the reader
    // is; the member whose finger was laid on it (0 none).
    std::function<bool()> enrollEnabled;
    std::function<bool()> canUseEnroll;
    std::function<int(QWidget *parent)> findMemberByFingerprint;
    // The points page's exchange of points for gifts.
    CentConvertGiftExchange::Services gifts;

    // The right that adds a deposit bill without a booking: editing the
    // business day's deposits and withdrawals.
    static constexpr int AddDepositBillRight = 336;
};

} // namespace quellix
