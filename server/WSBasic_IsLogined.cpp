// IsLogined: whether the request's session is logged in.
#include "ShopSession.h"
#include "SoapOperationRegistry.h"

namespace quellix {
namespace {
namespace file_WSBasic_IsLogined {

SoapResult isLogined(const SoapCall &call)
{
    return SoapResult::boolean(ShopSession::loggedIn(call));
}

const SoapOperationRegistry::Registration registration("WSBasic", "IsLogined", isLogined, SoapOperationRegistry::Reads{});

} // namespace file_WSBasic_IsLogined
} // namespace
} // namespace quellix
