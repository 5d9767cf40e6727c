// CommonRemoteCall: the generic verb call of a logged-in shop. The stand-in
// answers each verb with the reply stored under "CommonRemoteCall.<verb>"
// (verb lower-cased) in its values, so tests and demos decide what a verb
// gives back; a verb with no stored reply is refused in a result document.
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {

SoapResult commonRemoteCall(const SoapCall &call)
{
    ShopSession::requireLogin(call);
    const QString verb = call.arg(QStringLiteral("sCallName"));
    const QString stored = call.server->store().value(QStringLiteral("CommonRemoteCall.") + verb.toLower());
    if (stored.isEmpty())
        return SoapResult::text(ShopSession::resultDocument(false, QStringLiteral("Unknown call: ") + verb));
    return SoapResult::text(stored);
}

const SoapOperationRegistry::Registration registration("WSBasic", "CommonRemoteCall", commonRemoteCall);

} // namespace
} // namespace quellix
