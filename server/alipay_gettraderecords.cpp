// alipay_gettraderecords: the chain's last paid or refunded trades of one
// wallet, newest first.
#include "ChainScope.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "WalletTrades.h"

#include <QDomDocument>
#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_alipay_gettraderecords {

using D = MemberServiceData;
using W = WalletTrades;

QString getTradeRecords(const SoapCall &call, const QString &args)
{
    const int lines = qBound(1, W::param(args, "Lines").toInt(), 300);
    const int payKind = W::param(args, "PayKind").toInt() == 2 ? 2 : 1;
    // Only reads: a snapshot beside the writes, without the store's lock.
    ServerStore &store = D::open(call);
    store.ensureOnce("WalletTrades", W::ensureTables);
    return store.withSnapshot([&](const QSqlDatabase &db) {
        QSqlQuery q = D::exec(db, W::listStatement(), {payKind, ChainScope::current(), lines});
        QDomDocument doc;
        doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                        QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
        QDomElement root = doc.createElement(QStringLiteral("Result"));
        root.setAttribute(QStringLiteral("Succeed"), QStringLiteral("True"));
        doc.appendChild(root);
        D::appendRecordSet(root, q);
        return doc.toString(-1);
    });
}

const CommonVerbRegistry::Registration registration("alipay_gettraderecords", getTradeRecords, CommonVerbRegistry::Reads{});

} // namespace file_alipay_gettraderecords
} // namespace
} // namespace quellix
