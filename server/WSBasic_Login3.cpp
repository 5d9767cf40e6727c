// Login3: logs a shop's web account in on this session. The password comes
// as the MD5 digest of the account's password bytes (GBK) followed by the
// session's token, 32 lower-case hex digits; a token serves one log-in. The
// reply is a result document; a success carries the log-in cookie, a new
// session id the server made at this log-in (also set as the cookie), so no
// id known before the log-in is ever logged in.
#include "core/tools/GbkCodec.h"
#include "GuessLimiter.h"
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

#include <QCryptographicHash>

namespace quellix {
namespace {
namespace file_WSBasic_Login3 {

SoapResult login3(const SoapCall &call)
{
    ServerStore &store = call.server->store();
    const QString id = ShopSession::idOf(call);
    const QString tokenKey = QStringLiteral("Session.") + id + QStringLiteral(".Token");
    const QString token = id.isEmpty() ? QString() : store.value(tokenKey);
    if (token.isEmpty())
        return SoapResult::text(ShopSession::resultDocument(false, QStringLiteral("Err_No_Token")));
    store.setValue(tokenKey, QString());

    const QString user = call.arg(QStringLiteral("user"));
    if (!store.shopAccount(user))
        return SoapResult::text(ShopSession::resultDocument(false, QStringLiteral("Err_Invalid_Shop_Identity")));
    // A shop that logged in before names the cookie it was given then and
    // is counted on its own, so a stranger's failures neither wait nor lock
    // it out. Any other caller waits out the failures of every such caller
    // of the account and is locked on its own address only.
    const bool known = GuessLimiter::knownShop(store, user, call.arg(QStringLiteral("sLoginCookie")));
    const QString ownKey = known ? GuessLimiter::shopKey(user, call.arg(QStringLiteral("sLoginCookie")))
                                 : user + QLatin1Char('|') + call.peer;
    const GuessLimiter::Kind ownKind = known ? GuessLimiter::Kind::WebAccountShop : GuessLimiter::Kind::WebAccountCaller;
    // The wait, the comparison and its count are one step, so digests sent
    // side by side queue behind each other's count; while the account waits
    // out its failures, no digest is even compared.
    const QString refused = store.withDatabase([&](const QSqlDatabase &) {
        if (const QString why = GuessLimiter::refusal(store, ownKind, ownKey); !why.isEmpty())
            return why;
        if (!known) {
            if (const QString why = GuessLimiter::refusal(store, GuessLimiter::Kind::WebAccount, user, false); !why.isEmpty())
                return why;
        }
        const QByteArray expected =
            QCryptographicHash::hash(GbkCodec::encode(ShopSession::passwordOf(store, user)) + GbkCodec::encode(token),
                                     QCryptographicHash::Md5)
                .toHex();
        if (call.arg(QStringLiteral("password")).toLatin1() != expected) {
            GuessLimiter::failed(store, ownKind, ownKey);
            if (!known)
                GuessLimiter::failed(store, GuessLimiter::Kind::WebAccount, user);
            return QStringLiteral("Err_Invalid_Password");
        }
        GuessLimiter::succeeded(store, ownKind, ownKey);
        if (!known)
            GuessLimiter::succeeded(store, GuessLimiter::Kind::WebAccount, user);
        return QString();
    });
    if (!refused.isEmpty())
        return SoapResult::text(ShopSession::resultDocument(false, refused));

    const QString session = ShopSession::newId();
    store.openSession(session, user);
    store.setValue(QStringLiteral("Session.") + session + QStringLiteral(".Context"), call.arg(QStringLiteral("sContext")));
    ShopSession::noteSerial(call, user, session);
    GuessLimiter::rememberShop(store, user, session);
    return SoapResult::text(ShopSession::resultDocument(true, QString(), {{QStringLiteral("ShopLoginCookie"), session}}))
        .withSetCookie(ShopSession::cookieName() + QLatin1Char('=') + session);
}

const SoapOperationRegistry::Registration registration("WSBasic", "Login3", login3);

} // namespace file_WSBasic_Login3
} // namespace
} // namespace quellix
