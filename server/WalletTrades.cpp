/*
 * Keeps wallet trades in a store table and gives paid ones back. The trade verbs call in here for
 * the table, the statements, the argument reading and the scripted answer, which is queued as a
 * notification due later. The immediate reply therefore tells only whether a request was accepted,
 * and the wallet's outcome travels separately under the request's handle. Rows are looked up by
 * chain, so ensureTables must have run before either statement.
 */
#include "WalletTrades.h"

#include "ChainScope.h"

#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopPushData.h"
#include "ShopSession.h"

#include "core/tools/Tvx_StrTools.h"

#include <QDomDocument>
#include <QSqlQuery>

namespace quellix {

using D = MemberServiceData;

void WalletTrades::ensureTables(const QSqlDatabase &db)
{
    D::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SvrWalletTrades (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "TradeNo TEXT, PayKind INTEGER, Money REAL, ReceiptMoney REAL, BuyerLogonID TEXT, "
                               "Status INTEGER, TradeTime TEXT, RefundTime TEXT)"));
    // A chain sees and gives back its own trades only.
    D::ensureColumn(db, "SvrWalletTrades", "Chain TEXT DEFAULT ''");
    // Comes after ensureColumn: a table made earlier is left as it is by CREATE TABLE IF NOT
    // EXISTS, and this index would fail without its Chain column.
    D::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS SvrWalletTradesByWallet ON SvrWalletTrades (Chain, PayKind)"));
    D::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS SvrWalletTradesByNumber ON SvrWalletTrades (TradeNo)"));
}

QString WalletTrades::listStatement()
{
    return QStringLiteral("SELECT ID AS intID, TradeNo AS vhrTradeNo, Money AS decMoney, BuyerLogonID AS vhrBuyerLogonID, "
                          "Status AS intStatus, TradeTime AS dtmTradeTime, RefundTime AS dtmRefundTime, ReceiptMoney AS "
                          "decReceiptMoney, PayKind AS intPayKind FROM SvrWalletTrades WHERE PayKind=? AND Status IN (1, 2) "
                          "AND Chain=? ORDER BY ID DESC LIMIT ?");
}

QString WalletTrades::byNumberStatement()
{
    // giveBack reads these columns by position: 0 is the ID, 1 the Status.
    return QStringLiteral("SELECT ID, Status FROM SvrWalletTrades WHERE TradeNo=? AND Chain=?");
}

QString WalletTrades::param(const QString &args, const char *name)
{
    return Tvx_StrTools::GetParamValue(args, QString::fromLatin1(name)).trimmed();
}

QDateTime WalletTrades::dueTime(const ServerStore &store)
{
    // Text that is no number becomes 0 and a negative delay is raised to 0, so "-50" makes the
    // notification due at once.
    const int delay = store.value(QStringLiteral("Wallet.DelayMSec"), QStringLiteral("300")).toInt();
    return QDateTime::currentDateTime().addMSecs(qMax(0, delay));
}

QString WalletTrades::resultData(bool succeed, const QString &cause, const QList<QPair<QString, QString>> &attributes)
{
    return ShopSession::resultDocument(succeed, cause, attributes);
}

void WalletTrades::notify(ServerStore &store, int handle, const QString &data)
{
    ShopPushData::addEchoNotify(store, 0, 1, data, handle, dueTime(store), ChainScope::current());
}

QString WalletTrades::giveBack(const SoapCall &call, const QString &args)
{
    ServerStore &store = D::open(call);
    const QString tradeNo = param(args, "tradeno");
    const int handle = param(args, "NotifyHandle").toInt();
    const QString outcome = store.value(QStringLiteral("Wallet.CancelOutcome"), QStringLiteral("succeed"));
    QString refused;
    store.withDatabase([&](const QSqlDatabase &db) {
        ensureTables(db);
        QSqlQuery q = D::exec(db, byNumberStatement(), {tradeNo, ChainScope::current()});
        // An empty number is refused just like one the chain doesn't hold.
        if (tradeNo.isEmpty() || !q.next()) {
            refused = QStringLiteral("交易不存在");
            return;
        }
        // A trade already given back is Refunded, so a repeated request is refused and queues no
        // second notification.
        if (q.value(1).toInt() != Paid) {
            refused = QStringLiteral("交易已退款或未付款");
            return;
        }
        // With any other outcome the row stays Paid, and the same trade can be given back again
        // later.
        if (outcome == QLatin1String("succeed"))
            D::exec(db, QStringLiteral("UPDATE SvrWalletTrades SET Status=?, RefundTime=? WHERE ID=?"),
                    {int(Refunded), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     q.value(0)});
    });
    if (!refused.isEmpty())
        return ShopSession::resultDocument(false, refused);
    // Runs after the database work has ended. An outcome other than these two, such as "never",
    // queues nothing, yet the request is still answered as accepted.
    if (outcome == QLatin1String("succeed"))
        notify(store, handle, resultData(true, QString()));
    else if (outcome == QLatin1String("fail"))
        notify(store, handle, resultData(false, store.value(QStringLiteral("Wallet.FailCause"), QStringLiteral("撤销失败"))));
    return ShopSession::resultDocument(true, QString());
}

} // namespace quellix
