#pragma once

#include "data_access/PickList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace quellix {

// What the payment dialogs use of the rest of the program, filled by
// start-up (or a test) so the dialogs build over whatever graph is at hand.
struct PayFormServices
{
    // ---- member credit ------------------------------------------------------
    // The member's credit account changes as the member service records them.
    std::function<QString(int member)> CreditAccountDetails;
    // Books a repayment on the server and locally: the local repayment bill.
    std::function<int(int member, const QString &billCode, const QString &payModes, int payMode, double money,
                      const QDate &billDate)>
        CreditBackMoney;
    // Makes sure the member's local credit account exists.
    std::function<void(int member)> EnsureCreditAccount;
    std::function<QString()> NewRepayBillCode;
    std::function<void(PickList &list, bool alipayWhole, bool weChatWhole)> RepayPayModes;

    // ---- members on the member service --------------------------------------------
    std::function<int(const QString &lookUp)> MemberTotal;
    std::function<QString(const QString &lookUp, int firstRow, int rows)> MemberPage;
    std::function<bool()> HasFingerprintDriver;
    std::function<int(QWidget *parent)> MemberByFingerprint;

    // ---- Alipay and WeChat Pay trades (kind 1 / 2) --------------------------------
    // The trade dialog: the trade id, 0 when nothing was charged.
    std::function<int(int kind, double money, double beforePreferent, bool coupons, QWidget *parent)> ChargeTrade;
    std::function<void(int tradeId, int kind, QWidget *parent)> RefundTrade;
    std::function<void(int tradeId, int billKind, int billId)> LinkTrade;

    // ---- common services ------------------------------------------------------------
    std::function<QString(const QString &name, const QString &defaultValue)> RunParam;
    std::function<QDate()> BusinessToday;
    std::function<QDateTime()> Now;
    std::function<QString(const QString &key)> SysInfo;
};

} // namespace quellix
