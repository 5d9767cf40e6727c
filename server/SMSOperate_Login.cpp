// The SMS service's log-in: a one-time token, the shop's answer scrambled
// under the shared key from its serial number, the token and its online
// protection password, and whether the shop is logged in. All three belong
// to the caller's SMS session (a cookie the token request opens), so one
// shop's log-in lets nobody else send. Only a serial the server's records
// give a chain logs in, and the session sends on that chain's balance.
#include "ClientAccessStore.h"
#include "GuessLimiter.h"
#include "OneTimeTokens.h"
#include "SMSServiceStore.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"
#include "core/tools/Tvx_StrTools.h"

#include <QUuid>

namespace quellix {
namespace {
namespace file_SMSOperate_Login {

// The token's holder is an SMS session id the server makes now: an id the
// client offers is never taken. A logged-in session asking again keeps its id.
SoapResult smsGetOperateToken(const SoapCall &call)
{
    ServerStore &store = call.server->store();
    QString session = call.cookieValue(SMSServiceStore::cookieName());
    if (!SMSServiceStore::loggedIn(call))
        session = QUuid::createUuid().toString(QUuid::Id128);
    const QString token = OneTimeTokens::issue(store, SMSServiceStore::tokenKind(), session, call.peer);
    SoapResult result = SoapResult::text(token);
    result.withSetCookie(SMSServiceStore::cookieName() + QLatin1Char('=') + session);
    return result;
}

SoapResult smsIsLogined(const SoapCall &call) { return SoapResult::boolean(SMSServiceStore::loggedIn(call)); }

// The answer proves the serial's protection password, so it goes through the
// password's one count, with the same waits and lock as the client-access
// service. A serial without a protection password proves nothing by its
// serial alone: it logs in only for the shop logged in to this server with
// it (its session or its address), as only that shop sets the first
// password. The token is used once, so a replayed answer does not log in;
// a log-in opens a new session, with an id the server made.
SoapResult smsOperateLogin(const SoapCall &call)
{
    ServerStore &store = call.server->store();
    const QString offered = call.cookieValue(SMSServiceStore::cookieName());
    const QString token = OneTimeTokens::takeHeld(store, SMSServiceStore::tokenKind(), offered);
    SMSServiceStore::endSession(store, offered);
    // No key is built into the server: until the operator makes one, no
    // answer proves anything, and the operator's log says what to do.
    const QString key = store.value(SMSServiceStore::loginKeyKey());
    if (key.isEmpty()) {
        call.server->log().refusal(call.peer, QStringLiteral("refused %1 account (none) %2/%3: no SMS log-in key; the operator"
                                                             " makes it with --make-sms-key")
                                                  .arg(call.peer, call.service, call.operation));
        return SoapResult::boolean(false);
    }
    const QString serial = call.arg(QStringLiteral("sSerialNumber"));
    QString clientSerial = serial;
    if (clientSerial.startsWith(QStringLiteral("2;")))
        clientSerial.remove(0, 2);
    clientSerial = GuessLimiter::serialKey(clientSerial);
    if (token.isEmpty() || clientSerial.isEmpty())
        return SoapResult::boolean(false);
    // A serial given to no chain, one without a password and one that is
    // nobody's go through the same count and work as one with a password
    // (provePassword opens none of them), so neither the answer, the count
    // nor the time tells them apart.
    const QString chain = ShopSession::chainOfSerial(store, clientSerial);
    const QString answer = Tvx_StrTools::UnscrambleFromHex(call.arg(QStringLiteral("sResult")), key);
    const QString why = ClientAccessStore::provePassword(
        call, clientSerial, [&](const QString &password) { return answer == serial + token + password; });
    if (!why.isEmpty() || chain.isEmpty())
        return SoapResult::boolean(false);
    const QString session = SMSServiceStore::openSession(store, serial, chain);
    return SoapResult::boolean(true).withSetCookie(SMSServiceStore::cookieName() + QLatin1Char('=') + session);
}

using R = SoapOperationRegistry::Registration;
const R smsToken(SMSServiceStore::Service, "GetOperateToken", smsGetOperateToken);
const R smsLogined(SMSServiceStore::Service, "IsLogined", smsIsLogined, SoapOperationRegistry::Reads{});
const R smsLogin(SMSServiceStore::Service, "OperateLogin", smsOperateLogin);

} // namespace file_SMSOperate_Login
} // namespace
} // namespace quellix
