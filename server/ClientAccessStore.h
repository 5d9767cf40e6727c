#pragma once

#include "OneTimeTokens.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace quellix {

class ServerStore;
struct SoapCall;

// The client-access service's own state in the stand-in's SQLite file: the
// messages published for clients, the backups kept in cloud storage (their
// bytes lie under cloud/ in the data folder), and per client serial number
// the protection password with the bound phone and mailbox. Tests fill and
// read it through the same names.
class ClientAccessStore
{
public:
    ClientAccessStore() = delete;

    static constexpr const char *Service = "WebService_ClientAccess";
    // Store values: the cloud quota per client (default 10), the server time
    // answered instead of the clock ("yyyy-MM-dd HH:mm:ss"), and the byte
    // after which a cloud download is cut off (a broken connection).
    static QString maxFilesKey() { return QStringLiteral("ClientAccess.CloudStorageMaxFiles"); }
    static QString serviceNowKey() { return QStringLiteral("ClientAccess.ServiceNow"); }
    static QString cutDownloadKey() { return QStringLiteral("ClientAccess.CutDownloadAt"); }
    // Kept under the serial's one name (GuessLimiter::nameKey), as its count is.
    static QString protectKey(const QString &serialNumber, const char *what);

    // A token for scrambling the protection password with, given to one
    // caller (its network address): it serves that caller once, within
    // OneTimeTokens::LifeSec. Every token a caller was given and has not used
    // serves its check, so two programs behind one address do not spoil
    // each other's.
    static constexpr const char *TokenKind = "ClientAccess";
    static constexpr int TokenLifeSec = OneTimeTokens::LifeSec;
    static QString issueToken(ServerStore &store, const QString &caller);
    // '' when the caller proved it owns the serial: it sends the serial's
    // protection password scrambled with one of the given tokens, which is
    // used up then; otherwise why not. Failures are counted per serial: the
    // caller waits, and after too many the serial is locked for everybody
    // but the shop logged in with it, whose right password lifts the lock.
    static QString ownerRefusal(const SoapCall &call, const QString &serial, const QStringList &tokens, const QString &scrambled);
    // The same for a request carrying its proof in its parameters (sArgs:
    // OperateToken and ProtectPassword), as the cloud requests and the bound
    // details do.
    static QString ownerRefusal(const SoapCall &call, const QString &serial);
    // The same with any unused token of the caller's address.
    static QString callerRefusal(const SoapCall &call, const QString &serial, const QString &scrambled);
    // The one counted door to a serial's protection password: '' when
    // `proves` holds for it, else why not (its count's wait or lock, or
    // notOwnerText()). Every service checking the password comes here.
    static QString provePassword(const SoapCall &call, const QString &serial,
                                 const std::function<bool(const QString &password)> &proves);
    static bool hasPassword(const ServerStore &store, const QString &serial);
    // Any stranger may ask a text for any serial, so the times kept of asks
    // for serials with nothing bound (`bound`: "Phone" or "Email"; `counter`
    // "SentToPhone" or "SentToEmail") are kept to
    // GuessLimiter::MaxUnkeptSerialCounts, the oldest going first; a bound
    // serial's stay. Run under the store's lock.
    static void forgetUnboundAsks(ServerStore &store, const char *bound, const char *counter);
    static QString notOwnerText() { return QStringLiteral("在线保护密码不正确"); }

    // The serial's owner (the last log-in of the chain the serial belongs
    // to: its session, or a request naming no session from the address it
    // logged in from, while the session is open) is the only one that sets
    // the serial's first protection password and is not locked by the count.
    static bool loggedInOwner(ServerStore &store, const SoapCall &call, const QString &serial);
    // The refusal of a request that did not prove it.
    static QString notOwnerResult() { return result(false, notOwnerText()); }
    // The key a stored file's address names (32 hex digits).
    static QString newFileKey();

    // Makes sure the tables exist; every operation calls it first.
    static void ensureTables(const QSqlDatabase &db);
    // Where the bytes of one stored backup are kept.
    static QString cloudFile(const QString &dataDir, qint64 uploadId);
    // "<?xml ...?><Result Succeed=.. Cause=..>" with extra root attributes.
    static QString result(bool succeed, const QString &cause, const QList<QPair<QString, QString>> &attributes = {});
};

} // namespace quellix
