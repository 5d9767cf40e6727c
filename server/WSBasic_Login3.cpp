// Login3: logs a shop's web account in on this session. The password comes
// as the MD5 digest of the account's password bytes (GBK) followed by the
// session's token, 32 lower-case hex digits; a token serves one log-in. The
// reply is a result document; a success carries the log-in cookie, a new
// session id the server made at this log-in (also set as the cookie), so no
// id known before the log-in is ever logged in.
#include "GuessLimiter.h"
#include "OneTimeTokens.h"
#include "ServerDiskFull.h"
#include "ServerNames.h"
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_WSBasic_Login3 {

// An account that does not exist is answered as a wrong password, counted
// the same way (for the caller and across callers) and given the same work
// (the known-workstation look-up and the digest), so a stranger learns
// nothing of which accounts there are, neither from the answer, the wait
// nor the time it takes.
// `key`: the name's one form, and `shopKey` the key of the shop's earlier
// log-in it names (the name's form and its cookie's hash, '' without a
// cookie), both made before the store's lock was taken.
SoapResult logIn(const SoapCall &call, ServerStore &store, const QString &key, const QString &shopKey)
{
    const QString token = OneTimeTokens::takeHeld(store, ShopSession::tokenKind(), ShopSession::idOf(call));
    if (token.isEmpty()) {
        // A token the store could not keep or give back for want of space
        // is not the shop's fault: it is told the server refused.
        if (ServerDiskFull::StoreFolderFull(store)) {
            ServerDiskFull::Log(QStringLiteral("Login3"), QStringLiteral("the log-in token could not be read or used"));
            return SoapResult::text(ShopSession::resultDocument(false, ServerDiskFull::RefusalText()));
        }
        return SoapResult::text(ShopSession::resultDocument(false, QStringLiteral("Err_No_Token")));
    }

    // The account is found and counted under its name's one form; its
    // session carries its name as the store keeps it.
    const auto account = key.isEmpty() ? std::nullopt : store.shopAccount(key);
    const bool exists = account.has_value();
    const QString user = exists ? account->userName : key;
    const QString cookie = call.arg(QStringLiteral("sLoginCookie"));
    const QString callerKey = user + QLatin1Char('|') + call.peer;
    // A shop that logged in before names the cookie it was given then and
    // is counted on its own, so a stranger's failures neither wait nor lock
    // it out. Any other caller waits out the failures of every such caller
    // of the account and is locked on its own address only; a workstation
    // that never failed here and came back when it was told is let past
    // the strangers' wait once.
    const bool known = exists && GuessLimiter::knownShopKey(store, shopKey);
    QList<GuessLimiter::Counter> counters;
    if (known) {
        counters.append({GuessLimiter::Kind::WebAccountShop, shopKey});
    } else {
        counters.append({GuessLimiter::Kind::WebAccountCaller, callerKey});
        GuessLimiter::Counter acrossCallers{GuessLimiter::Kind::WebAccount, user, false};
        acrossCallers.waitApplies = !GuessLimiter::takeStrangersWaitTicket(store, user, call.peer);
        counters.append(acrossCallers);
    }
    // An address that failed at too many names is refused another, an
    // account or not, before anything is counted or compared.
    GuessLimiter::forgetOldNames(store);
    if (const QString tooMany = GuessLimiter::namesRefusal(store, user, call.peer); !tooMany.isEmpty() && !known)
        return SoapResult::text(ShopSession::resultDocument(false, tooMany));
    const GuessLimiter::Outcome outcome = GuessLimiter::check(store, counters, [&] {
        const bool matches = ShopSession::digestMatches(store, user, token, call.arg(QStringLiteral("password")));
        return exists && matches;
    });
    if (outcome.verdict == GuessLimiter::Verdict::Refused) {
        // A workstation that never logged in here and waits out the
        // failures others made at the name is told why it waits.
        const bool othersFailed = !known && GuessLimiter::failures(store, GuessLimiter::Kind::WebAccountCaller, callerKey)
                < GuessLimiter::FreeTries;
        return SoapResult::text(ShopSession::resultDocument(
            false, othersFailed ? GuessLimiter::strangersWaitText(store, user, call.peer) : outcome.why));
    }
    if (outcome.verdict == GuessLimiter::Verdict::Wrong)
        return SoapResult::text(ShopSession::resultDocument(false, QStringLiteral("Err_Invalid_Password")));

    const QString session = ShopSession::newId();
    store.openSession(session, user);
    store.setValue(QStringLiteral("Session.") + session + QStringLiteral(".Context"), call.arg(QStringLiteral("sContext")));
    ShopSession::noteSerial(call, user, session);
    GuessLimiter::rememberShop(store, user, session, known ? cookie : QString());
    return SoapResult::text(ShopSession::resultDocument(true, QString(), {{QStringLiteral("ShopLoginCookie"), session}}))
        .withSetCookie(ShopSession::cookieName() + QLatin1Char('=') + session);
}

// The steps of a log-in (the token taken, the tries counted, the session
// opened with what it said) are one transaction in one turn of the store's
// lock: one commit and one wait for the disk, as a booking, however many
// records it touches. What a step wrote stands even when a later one fails,
// as it would have written alone.
class OneCommit
{
public:
    explicit OneCommit(const QSqlDatabase &db) : m_db(db)
    {
        QSqlQuery q(m_db);
        m_open = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~OneCommit()
    {
        if (!m_open)
            return;
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("COMMIT")))
            q.exec(QStringLiteral("ROLLBACK"));
    }
    OneCommit(const OneCommit &) = delete;
    OneCommit &operator=(const OneCommit &) = delete;

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

SoapResult login3(const SoapCall &call)
{
    ServerStore &store = call.server->store();
    // The name is bounded as it came (the envelope refuses a longer one)
    // and its one form made here, before the lock: another chain's calls
    // never wait while a stranger's name is normalised.
    const QString user = call.arg(QStringLiteral("user"));
    const QString key = ServerNames::tooLong(user) ? QString() : GuessLimiter::nameKey(user);
    // The cookie (bounded as a name by the envelope) is hashed here too.
    const QString cookie = call.arg(QStringLiteral("sLoginCookie"));
    const QString shopKey = key.isEmpty() || cookie.isEmpty() ? QString() : GuessLimiter::shopKey(key, cookie);
    return store.withDatabase([&](const QSqlDatabase &db) {
        const OneCommit commit(db);
        return logIn(call, store, key, shopKey);
    });
}

const SoapOperationRegistry::Registration registration("WSBasic", "Login3", login3);

} // namespace file_WSBasic_Login3
} // namespace
} // namespace quellix
