// GetToShopNotifyStatus: "1" while notifications wait for the workstation,
// else "0".
#include "ChainScope.h"
#include "ShopPushData.h"
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {
namespace file_WSBasic_GetToShopNotifyStatus {

// Reduces the station's pending notifications in the current chain to a yes-or-no text; handing
// them over is left to GetToShopNotifySet.
SoapResult getToShopNotifyStatus(const SoapCall &call)
{
    ShopSession::requireLogin(call);
    // Narrowed to int just as GetToShopNotifySet does, so both calls look under the same station
    // number.
    const int station = int(call.argInt(QStringLiteral("nStationID")));
    const bool waiting = !ShopPushData::pendingToShopNotify(call.server->store(), station, ChainScope::current()).isEmpty();
    return SoapResult::text(waiting ? QStringLiteral("1") : QStringLiteral("0"));
}

// Registered with Reads, unlike GetToShopNotifySet, which takes notifications rather than just
// looking.
const SoapOperationRegistry::Registration registration("WSBasic", "GetToShopNotifyStatus", getToShopNotifyStatus, SoapOperationRegistry::Reads{});

} // namespace file_WSBasic_GetToShopNotifyStatus
} // namespace
} // namespace quellix
