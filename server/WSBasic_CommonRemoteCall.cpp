// CommonRemoteCall: the generic verb call of a logged-in shop. The stand-in
// answers each verb with the reply stored under "CommonRemoteCall.<verb>"
// (verb lower-cased) in its values, so tests and demos decide what a verb
// gives back; without one, a verb some file registered runs its own logic;
// any other verb is refused in a result document.
#include "ChainScope.h"
#include "CommonVerbRegistry.h"
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {
namespace file_WSBasic_CommonRemoteCall {

SoapResult commonRemoteCall(const SoapCall &call)
{
    ShopSession::requireLogin(call);
    const QString verb = call.arg(QStringLiteral("sCallName"));
    const QString stored = call.server->store().value(QStringLiteral("CommonRemoteCall.") + verb.toLower());
    if (!stored.isEmpty())
        return SoapResult::text(stored);
    if (const CommonVerbRegistry::StreamHandler streamed = CommonVerbRegistry::instance().findStreamed(verb)) {
        ChainScope::check(call, verb);
        return SoapResult::streamed(streamed(call, call.arg(QStringLiteral("sArgs"))));
    }
    if (const CommonVerbRegistry::Handler handler = CommonVerbRegistry::instance().find(verb)) {
        ChainScope::check(call, verb);
        return SoapResult::text(handler(call, call.arg(QStringLiteral("sArgs"))));
    }
    return SoapResult::text(ShopSession::resultDocument(false, QStringLiteral("服务端不支持此调用: ") + verb.left(64)));
}

const SoapOperationRegistry::Registration registration("WSBasic", "CommonRemoteCall", commonRemoteCall);

} // namespace file_WSBasic_CommonRemoteCall
} // namespace
} // namespace quellix
