// shop_getshopdetails: the calling shop's own details as the operator set
// them for its web account (name, contact person, telephone, address), which
// the shop copies into its own record; no row while none is set.
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopDataHooks.h"
#include "ShopSession.h"
#include "StandInServer.h"

#include <QDomDocument>
#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_shop_getshopdetails {

using D = MemberServiceData;

QString getShopDetails(const SoapCall &call, const QString &)
{
    const QString user = ShopDataHooks::shopOf(call);
    if (user.isEmpty())
        return ShopSession::resultDocument(false, QStringLiteral("店铺尚未登录"));
    const QStringList &fields = ShopSession::shopDetailFields();
    // Only reads: a snapshot beside the writes, without the store's lock.
    return call.server->store().withSnapshot([&](const QSqlDatabase &db) {
        QSqlQuery q = D::exec(db,
                              QStringLiteral("SELECT n.vhrValue AS vhrShopName, ifnull(m.vhrValue, '') AS vhrRelaMan,"
                                             " ifnull(p.vhrValue, '') AS vhrRelaPhone, ifnull(a.vhrValue, '') AS vhrRelaAddress"
                                             " FROM ServerValues n"
                                             " LEFT JOIN ServerValues m ON m.vhrKey=?"
                                             " LEFT JOIN ServerValues p ON p.vhrKey=?"
                                             " LEFT JOIN ServerValues a ON a.vhrKey=?"
                                             " WHERE n.vhrKey=? AND n.vhrValue<>''"),
                              {ShopSession::shopDetailKey(user, fields.at(1)), ShopSession::shopDetailKey(user, fields.at(2)),
                               ShopSession::shopDetailKey(user, fields.at(3)), ShopSession::shopDetailKey(user, fields.at(0))});
        QDomDocument doc;
        doc.setContent(ShopSession::resultDocument(true, QString()));
        QDomElement rows = doc.createElement(QStringLiteral("Rows"));
        doc.documentElement().appendChild(rows);
        D::appendRecordSet(rows, q);
        return doc.toString(-1);
    });
}

const CommonVerbRegistry::Registration registration("shop_getshopdetails", getShopDetails, CommonVerbRegistry::Reads{});

} // namespace file_shop_getshopdetails
} // namespace
} // namespace quellix
