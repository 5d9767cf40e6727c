// ShopLogout: ends the session of a log-in cookie. Logging out twice, or with
// a cookie the server never issued, is harmless: the shop is gone either way.
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {
namespace file_WSBasic_ShopLogout {

SoapResult shopLogout(const SoapCall &call)
{
    call.server->store().closeSession(call.arg(QStringLiteral("sLoginCookie")));
    return SoapResult::none();
}

const SoapOperationRegistry::Registration registration("WSBasic", "ShopLogout", shopLogout);

} // namespace file_WSBasic_ShopLogout
} // namespace
} // namespace quellix
