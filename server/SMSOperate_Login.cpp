// The SMS service's log-in: a one-time token, the shop's answer scrambled
// under the shared key from its serial number, the token and its online
// protection password, and whether the shop is logged in. All three belong
// to the caller's SMS session (a cookie the token request opens), so one
// shop's log-in lets nobody else send. Only a serial the server knows (one a
// shop's log-in reported) logs in, and the session sends on its chain's
// balance.
#include "ClientAccessStore.h"
#include "SMSServiceStore.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"
#include "core/tools/Tvx_StrTools.h"

#include <QRandomGenerator>
#include <QUuid>

namespace quellix {
namespace {
namespace file_SMSOperate_Login {

SoapResult smsGetOperateToken(const SoapCall &call)
{
    QString session = call.cookieValue(SMSServiceStore::cookieName());
    if (session.isEmpty())
        session = QUuid::createUuid().toString(QUuid::Id128);
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16).toUpper();
    call.server->store().setValue(SMSServiceStore::sessionKey(session, "Token"), token);
    SoapResult result = SoapResult::text(token);
    result.withSetCookie(SMSServiceStore::cookieName() + QLatin1Char('=') + session);
    return result;
}

SoapResult smsIsLogined(const SoapCall &call) { return SoapResult::boolean(SMSServiceStore::loggedIn(call)); }

// The token is used once, so a replayed answer does not log in.
SoapResult smsOperateLogin(const SoapCall &call)
{
    ServerStore &store = call.server->store();
    const QString session = call.cookieValue(SMSServiceStore::cookieName());
    if (session.isEmpty())
        return SoapResult::boolean(false);
    const QString token = store.value(SMSServiceStore::sessionKey(session, "Token"));
    store.setValue(SMSServiceStore::sessionKey(session, "Token"), QString());
    const QString serial = call.arg(QStringLiteral("sSerialNumber"));
    QString clientSerial = serial;
    if (clientSerial.startsWith(QStringLiteral("2;")))
        clientSerial.remove(0, 2);
    const QString password = store.value(ClientAccessStore::protectKey(clientSerial, "Password"));
    const QString key = store.value(SMSServiceStore::loginKeyKey(), SMSServiceStore::defaultLoginKey());
    const QString chain = ShopSession::chainOfSerial(store, clientSerial);
    const bool ok = !token.isEmpty() && !chain.isEmpty() &&
                    Tvx_StrTools::UnscrambleFromHex(call.arg(QStringLiteral("sResult")), key) == serial + token + password;
    store.setValue(SMSServiceStore::sessionKey(session, "Serial"), ok ? serial : QString());
    store.setValue(SMSServiceStore::sessionKey(session, "Chain"), ok ? chain : QString());
    return SoapResult::boolean(ok);
}

using R = SoapOperationRegistry::Registration;
const R smsToken(SMSServiceStore::Service, "GetOperateToken", smsGetOperateToken);
const R smsLogined(SMSServiceStore::Service, "IsLogined", smsIsLogined);
const R smsLogin(SMSServiceStore::Service, "OperateLogin", smsOperateLogin);

} // namespace file_SMSOperate_Login
} // namespace
} // namespace quellix
