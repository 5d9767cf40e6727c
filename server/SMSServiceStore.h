#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

namespace quellix {

class ServerStore;
struct SoapCall;

// The SMS service's own state in the stand-in's SQLite file: the callers'
// SMS sessions with their log-in tokens, the account (messages left, word
// limits, state, notices) and every number a text was sent to, with the
// account's day-by-day changes counted from those sends. Tests fill and read
// it through the same names.
class SMSServiceStore
{
public:
    SMSServiceStore() = delete;

    static constexpr const char *Service = "WebService_SMSOperate";
    // The key the shop's log-in answer is scrambled with (the client's
    // secrets.ini holds the same one). The server has none until its
    // operator makes it, and refuses every SMS log-in until then.
    static QString loginKeyKey() { return QStringLiteral("SMS.LoginKey"); }
    // Makes the server's key at random, keeps it in place of any earlier
    // one and returns it: the operator's --make-sms-key.
    static QString makeLoginKey(ServerStore &store);
    // The SMS session a caller holds (its cookie): the server makes every id
    // (at the log-in token, and anew at the log-in), and a logged-in session
    // keeps the serial it logged in with and its chain until it is idle for
    // the server's session idle time (its calls are noted as a shop
    // session's are: ServerStore::sessionNotedFreshMs).
    static QString cookieName() { return QStringLiteral("QuellixSMSSession"); }
    static QString sessionKey(const QString &session, const char *what)
    {
        return QStringLiteral("SMS.Session.%1.%2").arg(session, QLatin1String(what));
    }
    // Account values; an empty nMaxWords_Org leaves the attribute out. Each
    // chain has a balance of its own ("SMS.Surplus.<chain>"), which starts at
    // the server's "SMS.Surplus" (default 1000).
    static QString surplusKey() { return QStringLiteral("SMS.Surplus"); }
    static QString surplusKey(const QString &chain) { return QStringLiteral("SMS.Surplus.") + chain; }
    static int surplus(const ServerStore &store, const QString &chain);
    static QString maxWordsKey() { return QStringLiteral("SMS.MaxWords"); }         // default 70
    static QString maxWordsOrgKey() { return QStringLiteral("SMS.MaxWordsOrg"); }   // default none
    static QString accountStatusKey() { return QStringLiteral("SMS.AccountStatus"); } // default 1
    static QString notifyKey() { return QStringLiteral("SMS.SvrNotify"); }
    static QString warningKey() { return QStringLiteral("SMS.SvrWarning"); }

    static void ensureTables(const QSqlDatabase &db);
    // Whether the caller's own SMS session is logged in; the log-in of one
    // shop never lets another caller send.
    static bool loggedIn(const SoapCall &call);
    // The chain of the serial the caller's SMS session logged in with.
    static QString chainOf(const SoapCall &call);
    // Raises the service's fault when the caller is not logged in.
    static void requireLogin(const SoapCall &call);
    // A logged-in session of the serial's chain: its new id.
    static QString openSession(ServerStore &store, const QString &serial, const QString &chain);
    static void endSession(ServerStore &store, const QString &session);
    // The OneTimeTokens kind of the SMS log-in's token.
    static QString tokenKind() { return QStringLiteral("SMS"); }
    // Forgets every SMS session (a restart of the makers' service).
    static void forgetSessions(ServerStore &store);
    // The "<AccountStatus .../>" element of the replies.
    static QString accountStatusElement(ServerStore &store, const QString &chain);
    // "<Result Succeed=.. Cause=..>" + inner elements + "</Result>".
    static QString result(bool succeed, const QString &cause, const QString &inner = QString());

    // What was sent: one row per number, oldest first.
    struct Sent
    {
        QString number;
        QString content;
        QString context;
        int points = 0;
    };
    static QList<Sent> sent(ServerStore &store);
};

} // namespace quellix
