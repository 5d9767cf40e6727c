#pragma once

#include "data_access/PickList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class QWidget;

namespace quellix {

// What the payment dialogs ask of the rest of the program, one interface per
// module it stands for; start-up implements them over the run's modules, a
// test over what it drives.

// The member credit accounts: the server's record of a member's account and
// the local repayment bills.
class IMemberCreditAccounts
{
public:
    virtual ~IMemberCreditAccounts() = default;
    // The member's credit account changes as the member service records them.
    virtual QString AccountDetails(int member) = 0;
    // Books a repayment on the server and locally: the local repayment bill.
    virtual int BackMoney(int member, const QString &billCode, const QString &payModes, int payMode, double money,
                          const QDate &billDate) = 0;
    // Makes sure the member's local credit account exists.
    virtual void EnsureAccount(int member) = 0;
    virtual QString NewRepayBillCode() = 0;
    virtual void RepayPayModes(PickList &list, bool alipayWhole, bool weChatWhole) = 0;
};

// Members on the member service, by look-up or by fingerprint.
class IPayMemberLookUp
{
public:
    virtual ~IPayMemberLookUp() = default;
    virtual int MemberTotal(const QString &lookUp) = 0;
    virtual QString MemberPage(const QString &lookUp, int firstRow, int rows) = 0;
    // Whether a member can be found by fingerprint here; false: the
    // fingerprint command is hidden.
    virtual bool CanFindByFingerprint() = 0;
    virtual int MemberByFingerprint(QWidget *parent) = 0;
};

// Alipay and WeChat Pay trades (kind 1 / 2).
class IPayWalletTrades
{
public:
    virtual ~IPayWalletTrades() = default;
    // The trade dialog: the trade id, 0 when nothing was charged.
    virtual int Charge(int kind, double money, double beforePreferent, bool coupons, QWidget *parent) = 0;
    virtual void Refund(int tradeId, int kind, QWidget *parent) = 0;
    virtual void Link(int tradeId, int billKind, int billId) = 0;
};

// The system module: run parameters, the business clock and the shop's data.
class IPaySystem
{
public:
    virtual ~IPaySystem() = default;
    virtual QString RunParam(const QString &name, const QString &defaultValue) = 0;
    virtual QDate BusinessToday() = 0;
    virtual QDateTime Now() = 0;
    virtual QString SysInfo(const QString &key) = 0;
};

// What the payment dialogs are built over. The member choice opens the
// credit account's details, which repay through the wallet, so both dialogs
// take every one of them.
struct PayFormServices
{
    IMemberCreditAccounts &credit;
    IPayMemberLookUp &members;
    IPayWalletTrades &trades;
    IPaySystem &system;
};

} // namespace quellix
