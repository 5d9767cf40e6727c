// GetUrlOfBackUpService2: the main server tells a shop's logged-in web
// account the two base URLs of its backup server.
#include "core/tools/Tvx_StrTools.h"
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {
namespace file_WSBasic_GetUrlOfBackUpService2 {

// The URLs go only to a session logged in as the account it names; anybody
// else, and a name that is no account, gets the same answer as an account
// without a backup server, so nobody learns which accounts exist.
SoapResult getUrlOfBackUpService(const SoapCall &call)
{
    ServerStore &store = call.server->store();
    const QString named = call.arg(QStringLiteral("strParam"));
    const QString own = store.sessionUser(ShopSession::idOf(call));
    const auto account = !own.isEmpty() && own.compare(named, Qt::CaseInsensitive) == 0 ? store.shopAccount(named)
                                                                                         : std::nullopt;
    QString reply;
    Tvx_StrTools::SetParamValue(reply, QStringLiteral("URL_1"), account ? account->backUpUrl1 : QString());
    Tvx_StrTools::SetParamValue(reply, QStringLiteral("URL_2"), account ? account->backUpUrl2 : QString());
    return SoapResult::text(reply);
}

const SoapOperationRegistry::Registration registration("WSBasic", "GetUrlOfBackUpService2", getUrlOfBackUpService);

} // namespace file_WSBasic_GetUrlOfBackUpService2
} // namespace
} // namespace quellix
