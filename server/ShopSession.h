#pragma once

#include "SoapCall.h"

#include <QString>
#include <QStringList>

namespace quellix {

class ServerStore;

// The log-in session the services keep for a shop program: an HTTP cookie
// names it, GetTOKEN hands a one-time token to it, Login3 opens it with the
// web account's digest, and the operations that need a logged-in shop refuse
// a request whose session is not open. The log-in cookie a shop gets back is
// the session's name, so ShopLogout and a later log-in refer to the same one.
class ShopSession
{
public:
    ShopSession() = delete;

    static QString cookieName() { return QStringLiteral("QuellixSession"); }
    // The OneTimeTokens kind of the log-in's token.
    static QString tokenKind() { return QStringLiteral("Login"); }
    // The session the request names ('' when none).
    static QString idOf(const SoapCall &call);
    static QString newId();
    // Raises the service's fault when the request's session is not logged in.
    static void requireLogin(const SoapCall &call);
    static bool loggedIn(const SoapCall &call);

    // A machine's serial belongs to a chain only by the server's records:
    // the operator gives it (assignSerial, `quellix-server --assign-serial`),
    // never the first chain to name it. The serial a shop's log-in reports
    // (UKeySerialNumber of its context) is kept in that chain's own record,
    // with the session and the address it logged in from; a record of one
    // chain never changes another's.
    static void noteSerial(const SoapCall &call, const QString &userName, const QString &session);
    // A serial as the server keeps it: compatibility forms folded (full-width
    // letters and digits are the plain ones), spaces and control characters
    // dropped, upper case; so "ser2", " SER2" and "ＳＥＲ２" are one serial.
    static QString serialName(const QString &given);
    enum class SerialGiven
    {
        Given,          // now the chain's
        AlreadyTheChains,
        HeldByAnother,  // given to another chain, and this was not a move
        NoAccount,
        NoSerial,
    };
    // Gives the serial to the chain of the account. A serial given to another
    // chain is taken from it only when `move` says so; `heldBy` receives the
    // chain that held it.
    static SerialGiven giveSerial(ServerStore &store, const QString &serial, const QString &userName, bool move,
                                  QString *heldBy = nullptr);
    // giveSerial without a move: false when the account does not exist or
    // another chain holds the serial.
    static bool assignSerial(ServerStore &store, const QString &serial, const QString &userName);
    // The chain a serial was given to ('' for one the operator gave to none).
    static QString chainOfSerial(const ServerStore &store, const QString &serial);
    struct SerialOwner
    {
        QString peer;
        QString session;
    };
    // The last log-in of the serial's own chain that reported it (none for a
    // serial given to no chain).
    static SerialOwner ownerOfSerial(const ServerStore &store, const QString &serial);

    // A shop's web account and its password (what the digest is checked against).
    static void addAccount(ServerStore &store, const QString &userName, const QString &password);
    static QString passwordOf(const ServerStore &store, const QString &userName);
    // Whether the log-in digest (MD5 of the password's GBK bytes and the
    // token, lower-case hex) is the account's; only through GuessLimiter::check.
    static bool digestMatches(const ServerStore &store, const QString &userName, const QString &token, const QString &digest);

    // A shop's name as its chain set it (store value "Shop.<user>.Name"),
    // else its web account, as an SQL expression over the column holding the
    // web account ('' for a row that names none).
    static QString nameSql(const QString &userColumn);

    // A shop's details as the operator set them for its web account, each a
    // store value "Shop.<user>.<field>" of the fields below (its name,
    // contact person, telephone and address), each at most
    // ShopDetailChars long, as the shop's record holds them. The name is
    // the one nameSql reads.
    static constexpr qsizetype ShopDetailChars = 20;
    static const QStringList &shopDetailFields();
    static QString shopDetailKey(const QString &userName, const QString &field);

    // "<Result Succeed=... Cause=... name=value .../>" as the services answer.
    static QString resultDocument(bool succeed, const QString &cause,
                                  const QList<QPair<QString, QString>> &attributes = {});
};

} // namespace quellix
