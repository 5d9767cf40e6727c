// Whether a shop holds the server's SMS log-in key, asked by the shop's
// account entry before it keeps the key: its SMS log-in needs a serial the
// operator gave to its chain, which a shop being set up has not yet, so the
// key is checked on its own. Only a shop logged in with its web account
// asks (its session), the answer proves the key against a one-time token of
// the caller's SMS session (core/tools/SmsKeyProof.h) and the key never
// crosses the wire; wrong answers are counted per account and only make it
// wait, as a made key is beyond guessing. Nothing is logged in or kept.
#include "GuessLimiter.h"
#include "OneTimeTokens.h"
#include "SMSServiceStore.h"
#include "ServerLog.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"
#include "core/tools/SmsKeyProof.h"

namespace quellix {
namespace {
namespace file_SMSOperate_CheckLoginKey {

SoapResult smsCheckLoginKey(const SoapCall &call)
{
    ServerStore &store = call.server->store();
    const QString user = store.sessionUser(ShopSession::idOf(call));
    if (user.isEmpty())
        throw SoapFaultError(QStringLiteral("店铺未登录或登录已失效"));
    const QString token =
        OneTimeTokens::takeHeld(store, SMSServiceStore::tokenKind(), call.cookieValue(SMSServiceStore::cookieName()));
    // What the shop asks its operator about is in the operator's log.
    const auto refused = [&](const QString &why) {
        call.server->log().refusal(
            call.peer, QStringLiteral("refused %1 account %2 %3/%4: %5").arg(call.peer, user, call.service, call.operation, why));
    };
    const QString key = store.value(SMSServiceStore::loginKeyKey());
    if (key.isEmpty()) {
        refused(QStringLiteral("no SMS log-in key; the operator makes it with --make-sms-key"));
        return SoapResult::text(SMSServiceStore::result(false, QStringLiteral("Err_No_Login_Key")));
    }
    if (token.isEmpty())
        return SoapResult::text(SMSServiceStore::result(false, QStringLiteral("Err_Invalid_Token")));
    const GuessLimiter::Outcome outcome =
        GuessLimiter::check(store, {{GuessLimiter::Kind::SmsKey, user, false}}, [&] {
            GuessLimiter::noteCompared(GuessLimiter::Kind::SmsKey);
            return SmsKeyProof::Matches(key, token, call.arg(QStringLiteral("sResult")));
        });
    if (outcome.verdict == GuessLimiter::Verdict::Refused)
        return SoapResult::text(SMSServiceStore::result(false, outcome.why));
    if (outcome.verdict == GuessLimiter::Verdict::Wrong) {
        refused(QStringLiteral("not the server's SMS log-in key"));
        return SoapResult::text(SMSServiceStore::result(false, QStringLiteral("Err_Invalid_Login_Key")));
    }
    return SoapResult::text(SMSServiceStore::result(true, QString()));
}

const SoapOperationRegistry::Registration registration(SMSServiceStore::Service, "CheckLoginKey", smsCheckLoginKey);

} // namespace file_SMSOperate_CheckLoginKey
} // namespace
} // namespace quellix
