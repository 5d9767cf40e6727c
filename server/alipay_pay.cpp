// alipay_pay: charges a customer's wallet payment code; the outcome follows
// as a notification with the request's handle.
#include "ChainScope.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "WalletTrades.h"
#include "core/tools/Money.h"

#include <QDateTime>
#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_alipay_pay {

using D = MemberServiceData;
using W = WalletTrades;

QString alipayPay(const SoapCall &call, const QString &args)
{
    ServerStore &store = D::open(call);
    const QString authCode = W::param(args, "authcode");
    // Anything but 2, including a missing or unreadable value, counts as wallet 1.
    const int payKind = W::param(args, "PayKind").toInt() == 2 ? 2 : 1;
    const int handle = W::param(args, "NotifyHandle").toInt();
    bool ok = false;
    const double money = W::param(args, "money").toDouble(&ok);
    // A missing or unreadable handle reads as 0 and is refused here, since the outcome could not
    // be matched to its request without one.
    if (authCode.isEmpty() || !ok || !Money::isValidAmount(money) || money <= 0 || handle <= 0)
        return ShopSession::resultDocument(false, QStringLiteral("支付参数有误"));
    const QString outcome = store.value(QStringLiteral("Wallet.Outcome"), QStringLiteral("succeed"));
    const QString scriptedReceipt = store.value(QStringLiteral("Wallet.ReceiptMoney"));
    // A scripted receipt changes only what is reported as received; Money keeps the amount asked.
    const double receipt = scriptedReceipt.isEmpty() ? money : scriptedReceipt.toDouble();
    const QString buyer = payKind == 1 ? QStringLiteral("cus***@example.com") : QString();
    // Taken once, so the stored trade time and the date inside the trade number agree even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // "never" is stored as Paid too: the trade is listed and can be given back although the shop
    // hears nothing.
    const W::Status status = outcome == QLatin1String("fail") ? W::Failed : W::Paid;
    const QString tradeNo = store.withDatabase([&](const QSqlDatabase &db) {
        W::ensureTables(db);
        // The trade number contains the row's ID, which exists only after the insert. The
        // transaction joins the insert and the later update, so a trade without its number is not
        // committed.
        D::Transaction tx(db);
        const qint64 id = D::exec(db,
                                  QStringLiteral("INSERT INTO SvrWalletTrades (PayKind, Money, ReceiptMoney, BuyerLogonID, "
                                                 "Status, TradeTime, Chain) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                  {payKind, money, receipt, buyer, int(status),
                                   now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), ChainScope::current()})
                              .lastInsertId()
                              .toLongLong();
        // Day, four digits by wallet, then the ID padded to eight places: ID 57 of wallet 1 gives
        // the day followed by 2200 and 00000057. A longer ID is not cut but makes the number
        // longer.
        const QString number = now.toString(QStringLiteral("yyyyMMdd")) + (payKind == 1 ? QStringLiteral("2200")
                                                                                         : QStringLiteral("4200"))
                               + QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0'));
        D::exec(db, QStringLiteral("UPDATE SvrWalletTrades SET TradeNo=? WHERE ID=?"), {number, id});
        tx.commit();
        return number;
    });
    // The failed charge has its row as well, with status Failed, which the trade list leaves out
    // and giveBack refuses.
    if (outcome == QLatin1String("fail")) {
        W::notify(store, handle,
                  W::resultData(false, store.value(QStringLiteral("Wallet.FailCause"), QStringLiteral("付款码已失效"))));
    } else if (outcome != QLatin1String("never")) {
        // Every outcome except "fail" and "never" lands here, matching the Paid status chosen
        // above. The shop learns the trade number from this notification, not from the direct
        // reply.
        W::notify(store, handle,
                  W::resultData(true, QString(),
                                {{QStringLiteral("TradeNo"), tradeNo},
                                 {QStringLiteral("BuyerLogonID"), buyer},
                                 {QStringLiteral("PayMoney"), D::number(money)},
                                 {QStringLiteral("ReceiptMoney"), D::number(receipt)}}));
    }
    // Success here means the charge was accepted, even when a failure notification has just been
    // queued.
    return ShopSession::resultDocument(true, QString());
}

const CommonVerbRegistry::Registration registration("alipay_pay", alipayPay);

} // namespace file_alipay_pay
} // namespace
} // namespace quellix
