#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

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
        ProtectTextAsk,   // "<serial>|<phone or email>": asks to send its protection password
        ShopKey,          // a shop number: its key for sale data and pictures
        SmsKey,           // a web account: its shops' checks of the server's SMS log-in key
    };
    static constexpr int FreeTries = 9;
    static constexpr int LockAfter = 10;
    static constexpr int MaxDelaySec = 300;

    // One count a try goes through. Without lockApplies only the wait holds.
    struct Counter
    {
        Kind kind;
        QString key;
        bool lockApplies = true;
        // Without it the try is counted here but not held by this count's wait.
        bool waitApplies = true;
    };
    enum class Verdict { Refused, Wrong, Right };
    struct Outcome
    {
        Verdict verdict = Verdict::Refused;
        QString why; // the refusal, for Verdict::Refused
    };
    // The one door to every secret: the try is judged against its counts and
    // counted in one step under the store's lock, so tries sent side by side
    // are counted one after the other; `compare` (which must call
    // noteCompared) then says whether the secret is right. A slow compare
    // (a memory-hard hash) runs outside the lock, and its failure is stamped
    // when it is judged, so a wait starts when the answer is known. A right
    // try clears the counts it went through.
    static Outcome check(ServerStore &store, const QList<Counter> &counters, const std::function<bool()> &compare,
                         bool slowCompare = false);

    // Called by every comparison of a stored secret. A comparison outside
    // check() is recorded on the thread's watch, so a test walking every
    // operation finds one that compares a secret without counting it.
    static void noteCompared(Kind kind);
    struct Comparison
    {
        Kind kind;
        bool counted;
        bool right = false; // the secret was right
    };
    // The comparisons made on this thread since the last call (cleared).
    static QList<Comparison> takeComparisons();

    // The operations that check a secret declare which (SecretDeclarations.cpp);
    // service "" is the generic call.
    struct Declaration
    {
        Declaration(const char *service, const char *operation, std::initializer_list<Kind> kinds);
    };
    static QList<Kind> declaredSecrets(const QString &service, const QString &operation);

    // The one name a secret is read and counted under: the name's one form
    // (ServerNames::canonical), so a name that differs from a kept one only
    // in case (beyond ASCII too), width, compatibility characters or
    // invisible characters is that secret, counted there, and never a
    // secret of its own. A key made of a name and more ("<account>|<address>")
    // has its form made alike (ServerNames::keyForm); one past
    // ServerNames::MaxKeyChars has none.
    static QString nameKey(const QString &sent);
    // A machine serial's one name: its name key without any space and in
    // capitals, so every spelling an operator or a shop may type of one
    // serial is that serial, for its records and its secrets alike. A
    // serial holding '.' or '|' (the separators of the store's keys) has
    // no form ('').
    static QString serialKey(const QString &sent);

    // The time the counts, the one-time tokens and the SMS sessions are
    // judged by: the clock, or the one a test pinned (an invalid time unpins it).
    static QDateTime now();
    static void pinClock(const QDateTime &at);

    // '' when a try may be checked now; otherwise why not (the try is not
    // checked and not counted). Without lockApplies only the wait holds.
    static QString refusal(ServerStore &store, Kind kind, const QString &key, bool lockApplies = true);
    static void failed(ServerStore &store, Kind kind, const QString &key);
    // A good try clears its own count only.
    static void succeeded(ServerStore &store, Kind kind, const QString &key);
    // The same with a key already made by nameKey (made before the store's
    // lock is taken, so nothing is normalised under it).
    static QString refusalKeyed(ServerStore &store, Kind kind, const QString &key, bool lockApplies = true);
    static void failedKeyed(ServerStore &store, Kind kind, const QString &key);
    static void succeededKeyed(ServerStore &store, Kind kind, const QString &key);
    // Lifting Kind::WebAccount lifts every count of the account.
    static void lift(ServerStore &store, Kind kind, const QString &key);
    static int failures(ServerStore &store, Kind kind, const QString &key);
    // What a workstation that never logged in is told while it waits out the
    // failures other callers made at the account: why, and for how long
    // (whole seconds, rounded up, so it is never told less than is left).
    // A caller that has no failure of its own at the account is held to that
    // time: when it comes back then (within TicketSec) its next try is let
    // past the others' wait once (takeStrangersWaitTicket), so strangers
    // failing on from any number of addresses do not keep a new workstation
    // of the chain out.
    static QString strangersWaitText(ServerStore &store, const QString &account, const QString &peer);
    static bool takeStrangersWaitTicket(ServerStore &store, const QString &account, const QString &peer);
    static constexpr int TicketSec = 120;
    // The wait after that many failures in a row.
    static int delaySec(int failures);
    // The wait a count holds: the failures all strangers made at an account
    // together make them wait at most a minute, so a workstation told to
    // wait is in within two.
    static int delaySec(Kind kind, int failures);
    static constexpr int StrangersMaxDelaySec = 60;

    // The log-in cookies an account's shops were given, kept as digests (the
    // last few per account), so a shop that logged in before is told apart
    // from a stranger when it logs in again.
    // A workstation that named its previous cookie keeps one place: the
    // previous one is forgotten, so the kept cookies are the chain's
    // workstations, not its log-ins.
    static void rememberShop(ServerStore &store, const QString &account, const QString &loginCookie,
                             const QString &previousCookie = QString());
    static bool knownShop(ServerStore &store, const QString &account, const QString &loginCookie);
    // The same for a key shopKey made (before the store's lock, so the
    // cookie is hashed outside it); false for ''.
    static bool knownShopKey(ServerStore &store, const QString &shopKey);
    static QString shopKey(const QString &account, const QString &loginCookie);
    static constexpr int KeptShopCookies = 200;
    // A log-in's counts are kept alike whether its name is an account or
    // not, so neither the answer nor the work tells them apart: a count is
    // forgotten once a day has passed since its last failure, unless it
    // locked (then the operator's --unlock-account lifts it). So nobody
    // grows the counts by inventing names, an address that failed at
    // NamesPerAddress names within that day is refused any further name
    // (namesRefusal), an account or not, until its oldest is forgotten.
    static void forgetOldNames(ServerStore &store);
    // The refusal of a log-in under `name` from `peer` that would be one
    // name too many ('' when it is none).
    static QString namesRefusal(ServerStore &store, const QString &name, const QString &peer);
    static constexpr int NamesPerAddress = 16;
    // The most protection-password counts kept for serials with no password.
    static constexpr int MaxUnkeptSerialCounts = 10000;
    static constexpr int NameCountDays = 1;
};

} // namespace quellix
