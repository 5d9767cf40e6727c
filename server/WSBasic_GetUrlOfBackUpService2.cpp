// GetUrlOfBackUpService2: the main server tells a shop's web account the two
// base URLs of its backup server.
#include "core/tools/Tvx_StrTools.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {
namespace file_WSBasic_GetUrlOfBackUpService2 {

// The backup's address is announced before any log-in (the heartbeat asks
// for it), so a name that is no account is answered exactly as an account
// without a backup server, not with a fault of its own: a stranger learns
// nothing of which accounts exist.
SoapResult getUrlOfBackUpService(const SoapCall &call)
{
    const auto account = call.server->store().shopAccount(call.arg(QStringLiteral("strParam")));
    QString reply;
    Tvx_StrTools::SetParamValue(reply, QStringLiteral("URL_1"), account ? account->backUpUrl1 : QString());
    Tvx_StrTools::SetParamValue(reply, QStringLiteral("URL_2"), account ? account->backUpUrl2 : QString());
    return SoapResult::text(reply);
}

const SoapOperationRegistry::Registration registration("WSBasic", "GetUrlOfBackUpService2", getUrlOfBackUpService, SoapOperationRegistry::Reads{});

} // namespace file_WSBasic_GetUrlOfBackUpService2
} // namespace
} // namespace quellix
