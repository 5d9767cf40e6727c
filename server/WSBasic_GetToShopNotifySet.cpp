// GetToShopNotifySet: the notifications waiting for the workstation. Those
// that ask for no confirmation are done once sent; the others are sent again
// until the workstation confirms them.
#include "ChainScope.h"
#include "ShopPushData.h"
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {
namespace file_WSBasic_GetToShopNotifySet {

SoapResult getToShopNotifySet(const SoapCall &call)
{
    ShopSession::requireLogin(call);
    const int station = int(call.argInt(QStringLiteral("nStationID")));
    return SoapResult::text(ShopPushData::takeToShopNotifySet(call.server->store(), station, ChainScope::current()));
}

const SoapOperationRegistry::Registration registration("WSBasic", "GetToShopNotifySet", getToShopNotifySet);

} // namespace file_WSBasic_GetToShopNotifySet
} // namespace
} // namespace quellix
