// shop_getonlinequeryautologintoken: a one-time token with which the shop's
// logged-in user reaches the online query platform without typing the web
// account again, and where that platform answers (host, port and path).
#include "CommonVerbRegistry.h"
#include "ShopSession.h"
#include "StandInServer.h"

#include <QUrl>

namespace quellix {
namespace {
namespace file_shop_getonlinequeryautologintoken {

QString onlineQueryToken(const SoapCall &call, const QString &)
{
    const QUrl base(call.server->baseUrl());
    const QString place = base.host() + (base.port() > 0 ? QStringLiteral(":%1").arg(base.port()) : QString())
                          + QStringLiteral("/onlinequery");
    return ShopSession::resultDocument(true, QString(),
                                       {{QStringLiteral("LoginToken"), ShopSession::newId()},
                                        {QStringLiteral("OnlineQueryURL"), place}});
}

const CommonVerbRegistry::Registration registration("shop_getonlinequeryautologintoken", onlineQueryToken);

} // namespace file_shop_getonlinequeryautologintoken
} // namespace
} // namespace quellix
