#pragma once

#include "DoorBounds.h"
#include "SoapCall.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <initializer_list>

namespace quellix {

class ServerStore;

// Which chain a request may touch. One server holds the members, cards and
// ledgers of every chain that has a web account on it; a shop number belongs
// to the chain because the operator's records give it to one of the chain's
// web accounts (a branch's account names its head shop), never because a
// chain named it, and a row belongs to the chain of its shop number. The
// shop a call acts for is one of its session's own account: an argument may
// narrow the caller's reach to it, never widen it to another shop. Every operation and every generic verb the server answers
// declares what it reaches: rows named by its arguments, each of which must
// be of the caller's chain (taken from its session) before it runs; only
// what the caller's own session holds; or nothing of any chain. Whatever
// declares nothing is refused, so a new verb cannot leak by being forgotten.
class ChainScope
{
public:
    ChainScope() = delete;

    // What an argument names.
    enum class Kind
    {
        Shop,              // the shop the call acts for: one of the session's own account (0: the caller's chain)
        ChainShop,         // a shop number of the caller's chain
        Card,              // SvrCards.ID
        CardNo,            // SvrCards.CardNO
        Member,            // SvrMembers.ID
        CardType,          // SvrCardTypes.ID
        CardAccount,       // SvrCardAccounts.ID
        AccountDetail,     // SvrAccountDetails.ID
        CardAccountDetail, // SvrCardAccountDetails.ID
        CentDetail,        // SvrCentDetails.ID
        CreditDetail,      // SvrCreditDetails.ID
        MemberLog,         // SvrMemberLogs.ID
        MemberRemind,      // SvrMemberReminds.intID
        Enroll,            // SvrEnrolls.ID
        FundMode,          // SvrFundModes.ID
        CardPackage,       // SvrCardPackages.ID
        ServiceChargeFail, // SvrServiceChargeFails.ID
    };
    // Where the value is found: an argument of the SOAP call, a value of the
    // generic call's parameter string, a field of the record (XML) in an
    // argument, read by the parser the operation reads it with (a record it
    // refuses is refused here), or every attribute of that name anywhere in
    // the document in the parameter Data, or the text of every element of
    // that name there; a list value is separated by commas.
    enum class From
    {
        Arg,
        Param,
        ArgRecord,      // the one record MemberServiceData::readRecord reads
        ArgRowRecordSet, // the one record of MemberServiceData::readRowRecordSet
        DataAttribute,
        DataElement,
        ParamList,
    };
    struct Ref
    {
        From from;
        const char *name;   // argument or parameter
        const char *field;  // record field or attribute (nullptr for Arg/Param)
        Kind kind;
    };

    // What an operation reaches besides the rows its arguments name.
    enum class Reach
    {
        Rows,   // the rows its Refs name (and, for a verb, its shop nShopID); needs a session
        Own,    // only what belongs to the caller's own session or chain, chosen by the operation
        Open,   // nothing of any chain (log-in, addresses), or a guard of its own (SMS, protection password)
    };
    struct Declaration
    {
        // service "" is the generic call; operation is its verb. Each door
        // declares what it takes beside what it reaches (DoorBounds).
        Declaration(const char *service, const char *operation, std::initializer_list<Ref> refs,
                    const DoorBounds::Takes &takes);
        Declaration(const char *service, const char *operation, Reach reach, const DoorBounds::Takes &takes);
    };

    // The caller's chain: the head shop its web account names, else the
    // account itself; raises "店铺未登录或登录已失效" without a session.
    static QString chainOf(const SoapCall &call);
    static QString chainOfAccount(const ServerStore &store, const QString &userName);
    // Checks a call before it runs: refuses an undeclared operation or verb,
    // one that needs a session without one, and one that names a row of
    // another chain; claims an unclaimed shop number for the caller's chain.
    // verb: the generic call's verb, '' otherwise.
    static void check(const SoapCall &call, const QString &verb = QString());
    static bool declared(const QString &service, const QString &operation);

    // Makes the caller's shop numbers the ones callerShopsSql() lists on this
    // thread's connection (none without a chain).
    static void enter(const SoapCall &call, const QString &chain);
    // " IN (SELECT ...)": the shop numbers of the caller's chain, for a list
    // that must not reach past it.
    static QString callerShopsSql();
    // Gives the read connection `to` the caller's shop numbers that enter()
    // gave this thread's connection `from`, for a read on its own snapshot
    // (a ServerStore::Snapshot's `before`).
    static void copyCallerShops(const QSqlDatabase &from, const QSqlDatabase &to);
    // Records a shop number as the shop of a web account (the server's
    // operator registering a chain's shops); false when another account has it.
    static bool assignShop(ServerStore &store, qint64 shopId, const QString &userName);
    // What the server holds of a shop number beyond its record and its key:
    // the tables (every table with a shop column, found in the schema) and
    // store values that name it, with how many rows; empty when nothing.
    static QStringList shopHoldings(ServerStore &store, qint64 shopId);
    // Takes back the record of a shop number and its key (a slip of the
    // operator's, before the shop kept anything here).
    static void forgetShop(ServerStore &store, qint64 shopId);
    // The chain a shop number belongs to ('' when no account has it).
    static QString chainOfShop(const QSqlDatabase &db, qint64 shopId);
    // The shop numbers recorded for a web account, lowest first.
    static QList<qint64> shopsOfAccount(const QSqlDatabase &db, const QString &userName);
    // The shop numbers of a chain (its head shop's account and its
    // branches'), lowest first.
    static QList<qint64> shopsOfChain(const QSqlDatabase &db, const QString &chain);
    // The shop a call acts for: `named` when it is one of the session's own
    // shops, the session's first shop when `named` is 0 (0 when it has none);
    // any other shop is refused (otherShopText).
    static qint64 actingShop(const SoapCall &call, qint64 named);

    // The chain of the request being served on this thread ('' outside one),
    // so the ledger refuses a card of another chain however a verb reached it.
    static QString current();
    class Current
    {
    public:
        explicit Current(QString chain);
        ~Current();
        Current(const Current &) = delete;
        Current &operator=(const Current &) = delete;

    private:
        QString m_previous;
    };
    // Raises the refusal when the row of that kind is of another chain than
    // the current request's (nothing outside a request or for a missing row).
    static void requireOwn(const QSqlDatabase &db, Kind kind, qint64 id);

    // The session a Cookie header names ('' when none), and whether that
    // session is logged in for the web account the shop number is recorded for.
    static QString sessionOfCookie(const QString &cookieHeader);
    static bool sessionMayPostFor(ServerStore &store, const QString &session, qint64 shopId);
    // Whether a plain HTTP request (sale data, pictures) acts for the shop:
    // it brings the key the server made for that shop, or comes from a
    // logged-in session of the shop's own account. A key acts for its own
    // shop number only; a wrong one is counted as a guess at that shop's
    // key from the caller's address (GuessLimiter::Kind::ShopKey), whose
    // waits hold that caller only, so nobody holds a shop's own posts up.
    static bool mayActForShop(ServerStore &store, qint64 shopId, const QString &key, const QString &session,
                              const QString &peer);
    // Why mayActForShop refused, in the words the log gives the operator,
    // and the account to log: the session's, else the shop the key was
    // sent for.
    static QString whyNotForShop(ServerStore &store, qint64 shopId, const QString &key, const QString &session,
                                 QString &account);
    static QString wrongShopKeyText() { return QStringLiteral("店铺密钥无效"); }
    static QString noShopKeyText() { return QStringLiteral("本店铺尚无服务端生成的密钥，请联系服务端管理员"); }
    // Makes the shop's key for sale data and pictures (128 random bits, 32
    // hex digits) and keeps only its digest, so the key is shown once, to
    // whoever made it; a key made before for the shop acts no more. '' for
    // no shop number.
    static QString makeShopKey(ServerStore &store, qint64 shopId);
    // The operator's list lines of the shops that still send a key made
    // before their current one.
    static QStringList oldKeyLines(ServerStore &store);
    // Whether the operator recorded the shop number for a web account.
    static bool isRecordedShop(ServerStore &store, qint64 shopId);

    static QString refusalText() { return QStringLiteral("无权操作其他连锁的数据"); }
    static QString otherShopText() { return QStringLiteral("无权操作其他店铺的数据"); }
    static QString unrecordedShopText() { return QStringLiteral("本店铺编号尚未在服务端登记，请联系服务端管理员"); }

    static void ensureTables(const QSqlDatabase &db);
    // The tables once per store, and this thread's temporary table of the
    // request's shops.
    static void ensureRequestTables(const ServerStore &store);
};

} // namespace quellix
