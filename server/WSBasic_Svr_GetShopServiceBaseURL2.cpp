// Svr_GetShopServiceBaseURL2: the directory service tells a shop's web
// account which two base URLs its main server answers on.
#include "core/tools/Tvx_StrTools.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {
namespace file_WSBasic_Svr_GetShopServiceBaseURL2 {

SoapResult getShopServiceBaseUrl(const SoapCall &call)
{
    const auto account = call.server->store().shopAccount(call.arg(QStringLiteral("sUserName")));
    if (!account)
        throw SoapFaultError(QStringLiteral("用户名不存在"));
    QString reply;
    Tvx_StrTools::SetParamValue(reply, QStringLiteral("URL_1"), account->shopUrl1);
    Tvx_StrTools::SetParamValue(reply, QStringLiteral("URL_2"), account->shopUrl2);
    return SoapResult::text(reply);
}

const SoapOperationRegistry::Registration registration("WSBasic", "Svr_GetShopServiceBaseURL2", getShopServiceBaseUrl);

} // namespace file_WSBasic_Svr_GetShopServiceBaseURL2
} // namespace
} // namespace quellix
