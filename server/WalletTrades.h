#pragma once

#include "SoapCall.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace quellix {

class ServerStore;

// The stand-in's face-to-face wallet trades (Alipay and WeChat Pay). The
// wallet's answer to a charge or a cancellation comes to the shop later as a
// to-shop notification of category 1 carrying the request's handle. Tests
// and the demo script the answer through the store's values:
//   Wallet.Outcome        succeed (default), fail, or never (the wallet
//                         takes the money but no notification comes)
//   Wallet.CancelOutcome  succeed (default), fail or never
//   Wallet.DelayMSec      delay of the notification (default 300)
//   Wallet.ReceiptMoney   what the wallet reports as received (default: the
//                         amount asked)
//   Wallet.FailCause      the reason of a failure
// Payment codes are used for the charge only and never stored.
class WalletTrades
{
public:
    WalletTrades() = delete;

    enum Status { Paying = 0, Paid = 1, Refunded = 2, Failed = 3 };

    // The table, and on stores made before, the chain's column and the
    // indexes the statements below read by.
    static void ensureTables(const QSqlDatabase &db);
    // The chain's newest trades of one wallet, paid or refunded (values: the
    // wallet, the chain, how many), and a chain's trade by its number
    // (values: the number, the chain). Each reads through an index: the list
    // of a wallet the chain seldom uses reads neither the other chains'
    // trades nor the chain's other wallet back to the first trade.
    static QString listStatement();
    static QString byNumberStatement();
    static QString param(const QString &args, const char *name);
    // When the scripted notification is due.
    static QDateTime dueTime(const ServerStore &store);
    // The notification's data: a result document.
    static QString resultData(bool succeed, const QString &cause, const QList<QPair<QString, QString>> &attributes = {});
    // Queues the notification for every workstation of the shop's chain.
    static void notify(ServerStore &store, int handle, const QString &data);
    // alipay_cancel and alipay_refund: both give the whole trade back.
    static QString giveBack(const SoapCall &call, const QString &args);
};

} // namespace quellix
