#pragma once

#include "SoapCall.h"

#include <QString>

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
    // The session the request names ('' when none).
    static QString idOf(const SoapCall &call);
    static QString newId();
    // Raises the service's fault when the request's session is not logged in.
    static void requireLogin(const SoapCall &call);
    static bool loggedIn(const SoapCall &call);

    // The client serial number a shop's log-in reports (UKeySerialNumber of
    // its context) becomes known to the server as a serial of the shop's
    // chain; the first chain to report a serial keeps it. A log-in of that
    // chain also makes its session (and the address it came from) the
    // serial's owner; another chain naming the serial changes nothing.
    static void noteSerial(const SoapCall &call, const QString &userName, const QString &session);
    // The chain a known serial belongs to ('' for a serial no shop reported).
    static QString chainOfSerial(const ServerStore &store, const QString &serial);
    struct SerialOwner
    {
        QString peer;
        QString session;
    };
    // The last log-in of the serial's own chain that reported it.
    static SerialOwner ownerOfSerial(const ServerStore &store, const QString &serial);

    // A shop's web account and its password (what the digest is checked against).
    static void addAccount(ServerStore &store, const QString &userName, const QString &password);
    static QString passwordOf(const ServerStore &store, const QString &userName);

    // A shop's name as its chain set it (store value "Shop.<user>.Name"),
    // else its web account, as an SQL expression over the column holding the
    // web account ('' for a row that names none).
    static QString nameSql(const QString &userColumn);

    // "<Result Succeed=... Cause=... name=value .../>" as the services answer.
    static QString resultDocument(bool succeed, const QString &cause,
                                  const QList<QPair<QString, QString>> &attributes = {});
};

} // namespace quellix
