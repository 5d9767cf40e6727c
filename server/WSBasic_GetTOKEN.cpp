// GetTOKEN: a one-time token for the next log-in of this session. A request
// that names no session the server opened gets a new one (its cookie set):
// the server alone makes session ids, never taking one a client offers. The
// token lives as OneTimeTokens says, so a cookie-less caller asking again and
// again leaves the server nothing to keep once the tokens' time is over.
#include "OneTimeTokens.h"
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {
namespace file_WSBasic_GetTOKEN {

SoapResult getToken(const SoapCall &call)
{
    QString id = ShopSession::idOf(call);
    if (!call.server->store().sessionOpen(id))
        id = ShopSession::newId();
    const QString token = OneTimeTokens::issue(call.server->store(), ShopSession::tokenKind(), id, call.peer);
    return SoapResult::text(token).withSetCookie(ShopSession::cookieName() + QLatin1Char('=') + id);
}

const SoapOperationRegistry::Registration registration("WSBasic", "GetTOKEN", getToken);

} // namespace file_WSBasic_GetTOKEN
} // namespace
} // namespace quellix
