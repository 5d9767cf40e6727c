// GetUrlOfBackUpService2: the main server tells a shop's web account the two
// base URLs of its backup server.
#include "core/tools/Tvx_StrTools.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {
namespace file_WSBasic_GetUrlOfBackUpService2 {

SoapResult getUrlOfBackUpService(const SoapCall &call)
{
    const auto account = call.server->store().shopAccount(call.arg(QStringLiteral("strParam")));
    if (!account)
        throw SoapFaultError(QStringLiteral("用户名不存在"));
    QString reply;
    Tvx_StrTools::SetParamValue(reply, QStringLiteral("URL_1"), account->backUpUrl1);
    Tvx_StrTools::SetParamValue(reply, QStringLiteral("URL_2"), account->backUpUrl2);
    return SoapResult::text(reply);
}

const SoapOperationRegistry::Registration registration("WSBasic", "GetUrlOfBackUpService2", getUrlOfBackUpService);

} // namespace file_WSBasic_GetUrlOfBackUpService2
} // namespace
} // namespace quellix
