#pragma once

#include <QString>

namespace quellix {

class ServerStore;

// Slows and then stops guessing at a secret: a card's password and safe key,
// a client's protection password and a web account's log-in. Failures are
// counted per card, serial or account in the server's own file, so a restart
// does not forget them. After a few free tries each further try must wait
// longer (doubling, up to five minutes); after LockAfter failures in a row
// the secret is locked until its owner lifts the lock (a new card password
// or safe key, the right protection password from the shop logged in with
// the serial, the server's --unlock-account for a web account). A good try
// clears the count.
//
// A web account's log-ins are counted three ways, so that a stranger can
// neither guess it nor lock its shops out: a shop that logged in before
// (it names its last log-in cookie) has a count of its own; any other
// caller has one per network address that locks that caller; and all those
// other callers together have one per account that only makes them wait.
class GuessLimiter
{
public:
    GuessLimiter() = delete;

    enum class Kind
    {
        CardPassword,
        WebAccount,       // the account, for callers that never logged in: waits, no lock
        CardSafeKey,
        ProtectPassword,  // per client serial
        WebAccountCaller, // "<account>|<network address>"
        WebAccountShop,   // "<account>|<digest of a log-in cookie it was given>"
    };
    static constexpr int FreeTries = 9;
    static constexpr int LockAfter = 10;
    static constexpr int MaxDelaySec = 300;

    // '' when a try may be checked now; otherwise why not (the try is not
    // checked and not counted). Without lockApplies only the wait holds.
    static QString refusal(ServerStore &store, Kind kind, const QString &key, bool lockApplies = true);
    static void failed(ServerStore &store, Kind kind, const QString &key);
    // A good try clears its own count only.
    static void succeeded(ServerStore &store, Kind kind, const QString &key);
    // Lifting Kind::WebAccount lifts every count of the account.
    static void lift(ServerStore &store, Kind kind, const QString &key);
    static int failures(ServerStore &store, Kind kind, const QString &key);
    // The wait after that many failures in a row.
    static int delaySec(int failures);

    // The log-in cookies an account's shops were given, kept as digests (the
    // last few per account), so a shop that logged in before is told apart
    // from a stranger when it logs in again.
    static void rememberShop(ServerStore &store, const QString &account, const QString &loginCookie);
    static bool knownShop(ServerStore &store, const QString &account, const QString &loginCookie);
    static QString shopKey(const QString &account, const QString &loginCookie);
    static constexpr int KeptShopCookies = 20;
};

} // namespace quellix
