#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

class ServerStore;

// The one-time tokens the server hands to callers before they prove a
// secret (the log-in's, the protection password's, the SMS log-in's). Each
// is given to one holder (a session, or none) at one network address, serves
// once, and is gone when its life is over, used or not; an address keeps at
// most MaxPerCaller of a kind, its oldest dropped first, so nobody makes the
// server keep more by asking more often.
class OneTimeTokens
{
public:
    OneTimeTokens() = delete;

    static constexpr int LifeSec = 120;
    static constexpr int MaxPerCaller = 16;

    // A new token; a holder keeps only its newest.
    static QString issue(ServerStore &store, const QString &kind, const QString &holder, const QString &peer);
    // Whether the token was given to this holder at this address and is
    // fresh; it is used up either way.
    static bool take(ServerStore &store, const QString &kind, const QString &token, const QString &holder,
                     const QString &peer);
    // The holder's fresh token, used up now ('' when none).
    static QString takeHeld(ServerStore &store, const QString &kind, const QString &holder);
    // The fresh tokens of an address not used yet, newest first.
    static QStringList unused(ServerStore &store, const QString &kind, const QString &peer);
    // How many tokens the server keeps, of every kind.
    static int kept(ServerStore &store);
};

} // namespace quellix
