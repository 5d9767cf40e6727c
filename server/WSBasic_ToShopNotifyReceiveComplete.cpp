// ToShopNotifyReceiveComplete: the workstation confirms the notifications it
// took ("17,18"); the answer is how many were marked done.
#include "ChainScope.h"
#include "ShopPushData.h"
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {
namespace file_WSBasic_ToShopNotifyReceiveComplete {

SoapResult toShopNotifyReceiveComplete(const SoapCall &call)
{
    ShopSession::requireLogin(call);
    const int station = int(call.argInt(QStringLiteral("nStationID")));
    const int marked = ShopPushData::confirmToShopNotify(call.server->store(), station, call.arg(QStringLiteral("sData")),
                                                        ChainScope::current());
    return SoapResult::text(QString::number(marked));
}

const SoapOperationRegistry::Registration registration("WSBasic", "ToShopNotifyReceiveComplete",
                                                       toShopNotifyReceiveComplete);

} // namespace file_WSBasic_ToShopNotifyReceiveComplete
} // namespace
} // namespace quellix
