#pragma once

#include "CentConvertGiftExchange.h"
#include "MemberCardManage.h"
#include "commission/IGainMoneyCalculator.h"

#include <QString>

#include <functional>

class QPagedPaintDevice;
class QWidget;

namespace quellix {

class CardStores;
class GiftCatalogue;
class PickList;

// The pay modes the card-operation windows offer and name.
class ICardPayModes
{
public:
    virtual ~ICardPayModes() = default;

    virtual void DepositPayModes(PickList &list) = 0; // with "[混合方式]"
    virtual void BillPayModes(PickList &list) = 0;    // without it
    virtual QString PayModeName(int payMode) = 0;
};

// The shop's settings and the user's rights the card-operation windows go
// by.
class ICardOperationSettings
{
public:
    virtual ~ICardOperationSettings() = default;

    virtual bool HasRight(int functionId) = 0;
    virtual int SaveMoneyPrintMode() = 0;         // setting 915
    virtual int WithdrawalPrintMode() = 0;        // setting 923
    virtual bool CanGiveJF() = 0;                 // setting 605
    virtual bool NeedPSWSafe() = 0;               // setting 609
    virtual QString DefaultCardPassword() = 0;    // setting 601
    // Setting 258: cost and performance of a deposit's commission split
    // may be adjusted too.
    virtual bool GainCanChangeTurnover() = 0;
};

// What the card-operation window opens of its neighbours: the package
// card's balance and time-item adjustment, the card list in pick mode
// ("选　择": CardID, CardNO, SaleType ... of the chosen card, empty when
// none) and "会员指纹" (shown with [Enroll] EnrollEnabled, usable when the
// reader is; the member whose finger was laid on it, 0 none).
class ICardOperationScreens
{
public:
    virtual ~ICardOperationScreens() = default;

    virtual void ShowPackageBalance(int cardId, QWidget *parent) = 0;
    virtual QString PickCard(QWidget *parent) = 0;
    virtual bool EnrollEnabled() = 0;
    virtual bool CanUseEnroll() = 0;
    virtual int FindMemberByFingerprint(QWidget *parent) = 0;
};

// Prints a deposit bill (intID) or a withdrawal record on the default
// printer, or paints it on the given device (a preview's).
class ICardBillPrinter
{
public:
    virtual ~ICardBillPrinter() = default;

    virtual void PrintSaveMoneyBill(int billId, QPagedPaintDevice *device) = 0;
    virtual void PrintWithdrawalBill(int recordId, QPagedPaintDevice *device) = 0;
};

// The shop's rule look-up switches of the deposit's commission split
// (setting 258 and the rights 207 and 208 come through the settings; the
// money through the cashier's calculator). Start-up implements it.
class ICardOperateGainRules
{
public:
    struct GainLookUp
    {
        bool distMember = false;
        bool distCostMember = false;
        bool hasDefault = false;
        bool turnoverFromOperate = false;
    };

    virtual ~ICardOperateGainRules() = default;

    virtual GainLookUp LookUp() = 0;
};

// What the card-operation windows (the card-operation window, its operation
// log, the password reset and the two bill lists) use besides the rules'
// own neighbours; start-up fills it, tests give their own.
struct CardOperationServices
{
    MemberCardManageServices manage;
    CardStores *stores = nullptr;
    ICardPayModes *payModes = nullptr;
    ICardOperationSettings *settings = nullptr;
    ICardOperationScreens *screens = nullptr;
    ICardBillPrinter *printer = nullptr;
    // The deposit's commission split: its money calculator and the shop's
    // rule look-up switches.
    const IGainMoneyCalculator *gainCalculator = nullptr;
    ICardOperateGainRules *gains = nullptr;
    // The points page's exchange of points for gifts, over the gift
    // catalogue it lists.
    CentConvertGiftExchange *gifts = nullptr;
    GiftCatalogue *catalogue = nullptr;

    // The pay modes' names as the bill lists look them up; none without
    // pay modes.
    std::function<QString(int payMode)> PayModeNames() const
    {
        if (!payModes)
            return {};
        return [p = payModes](int payMode) { return p->PayModeName(payMode); };
    }

    // The right that adds a deposit bill without a booking: editing the
    // business day's deposits and withdrawals.
    static constexpr int AddDepositBillRight = 336;
    // The right that lifts a card's password lock: resetting card
    // passwords (function 314).
    static constexpr int UnlockCardPasswordRight = 314;
};

} // namespace quellix
