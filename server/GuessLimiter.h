#pragma once

#include <QString>

namespace quellix {

class ServerStore;

// Slows and then stops guessing at a secret: a card's password and a web
// account's log-in. Failures are counted per card or per account in the
// server's own file, so a restart does not forget them. After a few free
// tries each further try must wait longer (doubling, up to five minutes);
// after LockAfter failures in a row the card or account is locked until its
// shop lifts the lock (a new card password, or the server's --unlock-account
// for a web account). A good try clears the count.
class GuessLimiter
{
public:
    GuessLimiter() = delete;

    enum class Kind
    {
        CardPassword,
        WebAccount,
    };
    static constexpr int FreeTries = 9;
    static constexpr int LockAfter = 10;
    static constexpr int MaxDelaySec = 300;

    // '' when a try may be checked now; otherwise why not (the try is not
    // checked and not counted).
    static QString refusal(ServerStore &store, Kind kind, const QString &key);
    static void failed(ServerStore &store, Kind kind, const QString &key);
    static void succeeded(ServerStore &store, Kind kind, const QString &key) { lift(store, kind, key); }
    static void lift(ServerStore &store, Kind kind, const QString &key);
    static int failures(ServerStore &store, Kind kind, const QString &key);
    // The wait after that many failures in a row.
    static int delaySec(int failures);
};

} // namespace quellix
