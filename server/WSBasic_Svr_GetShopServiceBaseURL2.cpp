// Svr_GetShopServiceBaseURL2: the directory service tells a shop's web
// account which two base URLs its main server answers on.
#include "core/tools/Tvx_StrTools.h"
#include "GuessLimiter.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {
namespace file_WSBasic_Svr_GetShopServiceBaseURL2 {

// Asked before any log-in, so a name that is no account is answered as an
// account whose addresses are not set: nobody learns which accounts exist
// (the shop keeps its own addresses when none come).
SoapResult getShopServiceBaseUrl(const SoapCall &call)
{
    const auto account = call.server->store().shopAccount(GuessLimiter::nameKey(call.arg(QStringLiteral("sUserName"))));
    QString reply;
    Tvx_StrTools::SetParamValue(reply, QStringLiteral("URL_1"), account ? account->shopUrl1 : QString());
    Tvx_StrTools::SetParamValue(reply, QStringLiteral("URL_2"), account ? account->shopUrl2 : QString());
    return SoapResult::text(reply);
}

const SoapOperationRegistry::Registration registration("WSBasic", "Svr_GetShopServiceBaseURL2", getShopServiceBaseUrl, SoapOperationRegistry::Reads{});

} // namespace file_WSBasic_Svr_GetShopServiceBaseURL2
} // namespace
} // namespace quellix
