#include "ChainScope.h"

#include "CardNumbers.h"
#include "ServerNames.h"

#include "GuessLimiter.h"

#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopDataHooks.h"
#include "ShopSession.h"
#include "SoapFaultError.h"
#include "StandInServer.h"

#include "core/tools/InputLimits.h"
#include "core/tools/Tvx_StrTools.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDomDocument>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <mutex>

namespace quellix {

namespace {

struct Entry
{
    ChainScope::Reach reach = ChainScope::Reach::Rows;
    QList<ChainScope::Ref> refs;
};

struct Declarations
{
    std::mutex mutex;
    QHash<QString, Entry> entries;
};

Declarations &declarations()
{
    static Declarations d;
    return d;
}

QString keyOf(const QString &service, const QString &operation)
{
    return service.toLower() + QLatin1Char('/') + operation.toLower();
}

void declare(const char *service, const char *operation, Entry entry)
{
    std::lock_guard lock(declarations().mutex);
    declarations().entries.insert(keyOf(QString::fromLatin1(service), QString::fromLatin1(operation)), std::move(entry));
}

// The chain of the web account in the column (an SQL expression): the head
// shop it names, else the account itself, as chainOfAccount says.
QString chainOfAccountSql(const QString &userColumn)
{
    return QStringLiteral("ifnull(nullif(trim((SELECT v.vhrValue FROM ServerValues v WHERE v.vhrKey='Shop.' || %1"
                          " || '.HeadShop')), ''), %1)")
        .arg(userColumn);
}

// The statement giving the shop number of one row of each kind.
QString shopOfRowSql(ChainScope::Kind kind)
{
    using K = ChainScope::Kind;
    switch (kind) {
    case K::Shop:
    case K::ChainShop:
        return QString();
    case K::Card:
        return QStringLiteral("SELECT ShopID FROM SvrCards WHERE ID=?");
    case K::CardNo:
        return QStringLiteral("SELECT c.ShopID FROM SvrCards c JOIN SvrShopAccounts a ON a.ShopID=c.ShopID WHERE c.CardKey=?"
                              " AND ") + chainOfAccountSql(QStringLiteral("a.UserName")) + QStringLiteral("=? COLLATE NOCASE");
    case K::Member:
        return QStringLiteral("SELECT ShopID FROM SvrMembers WHERE ID=?");
    case K::CardType:
        return QStringLiteral("SELECT ShopID FROM SvrCardTypes WHERE ID=?");
    case K::CardAccount:
        return QStringLiteral("SELECT c.ShopID FROM SvrCardAccounts a JOIN SvrCards c ON c.ID=a.CardID WHERE a.ID=?");
    case K::AccountDetail:
        return QStringLiteral("SELECT c.ShopID FROM SvrAccountDetails d JOIN SvrCards c ON c.ID=d.CardID WHERE d.ID=?");
    case K::CardAccountDetail:
        return QStringLiteral("SELECT c.ShopID FROM SvrCardAccountDetails d JOIN SvrCards c ON c.ID=d.CardID WHERE d.ID=?");
    case K::CentDetail:
        return QStringLiteral("SELECT c.ShopID FROM SvrCentDetails d JOIN SvrCards c ON c.ID=d.CardID WHERE d.ID=?");
    case K::CreditDetail:
        return QStringLiteral("SELECT m.ShopID FROM SvrCreditDetails d JOIN SvrMembers m ON m.ID=d.MemberID WHERE d.ID=?");
    case K::MemberLog:
        return QStringLiteral("SELECT ShopID FROM SvrMemberLogs WHERE ID=?");
    case K::MemberRemind:
        return QStringLiteral("SELECT intShopID FROM SvrMemberReminds WHERE intID=?");
    case K::Enroll:
        return QStringLiteral("SELECT ShopID FROM SvrEnrolls WHERE ID=?");
    case K::CardPackage:
        return QStringLiteral("SELECT c.ShopID FROM SvrCardPackages p JOIN SvrCards c ON c.ID=p.CardID WHERE p.ID=?");
    case K::ServiceChargeFail:
        return QStringLiteral("SELECT c.ShopID FROM SvrServiceChargeFails f JOIN SvrCards c ON c.ID=f.CardID WHERE f.ID=?");
    case K::FundMode:
        return QStringLiteral("SELECT t.ShopID FROM SvrFundModes f JOIN SvrCardTypes t ON t.ID=f.CardTypeID WHERE f.ID=?");
    }
    return QString();
}

[[noreturn]] void refuse()
{
    throw SoapFaultError(ChainScope::refusalText());
}

// Whether a number nobody has is recorded for the account naming it (a
// test server of one chain, see StandInServer::Options); off on every
// server of chains.
thread_local bool t_shopNumbersOnFirstUse = false;

// The shop number is the chain's because the records of the chain's web
// accounts give it to one of them; nobody takes a number by naming it.
// 0 names the caller's whole chain.
void requireShop(const QSqlDatabase &db, const QString &chain, qint64 shopId, const QString &user = QString())
{
    if (shopId == 0)
        return;
    if (shopId < 0)
        refuse();
    QString owner = ChainScope::chainOfShop(db, shopId);
    // The chain is its head shop's account: a number reached with no
    // account of the caller's at hand (a row's) is recorded for that one.
    if (owner.isEmpty() && t_shopNumbersOnFirstUse && !chain.isEmpty()) {
        MemberServiceData::exec(db, QStringLiteral("INSERT OR IGNORE INTO SvrShopAccounts (ShopID, UserName) VALUES (?, ?)"),
                                {shopId, user.isEmpty() ? chain : user});
        owner = ChainScope::chainOfShop(db, shopId);
        if (ServerNames::sameKept(owner, chain))
            MemberServiceData::exec(db, QStringLiteral("INSERT OR IGNORE INTO temp.CallerShops (ShopID) VALUES (?)"), {shopId});
    }
    if (owner.isEmpty() || !ServerNames::sameKept(owner, chain)) {
        // A shop whose own number the operator has not recorded yet (a
        // chain's first day, a file of an older server) is told so, whatever
        // number it named: that says nothing of other chains' numbers.
        if (!user.isEmpty() && ChainScope::shopsOfAccount(db, user).isEmpty())
            throw SoapFaultError(ChainScope::unrecordedShopText());
        refuse();
    }
}

// Runs f with the store's choice of recording unknown shop numbers.
template <class F>
auto withFirstUse(const ServerStore &store, F &&f)
{
    const bool previous = t_shopNumbersOnFirstUse;
    t_shopNumbersOnFirstUse = store.shopNumbersOnFirstUse();
    struct Restore
    {
        bool value;
        ~Restore() { t_shopNumbersOnFirstUse = value; }
    } restore{previous};
    return f();
}

// A shop the call acts for: one the session's own web account has. Another
// shop of the same chain is not the caller's to act for.
void requireOwnShop(const QSqlDatabase &db, const QString &chain, const QString &user, qint64 shopId)
{
    requireShop(db, chain, shopId, user);
    if (shopId != 0 && !ChainScope::shopsOfAccount(db, user).contains(shopId))
        throw SoapFaultError(ChainScope::otherShopText());
}

// A row of another chain is refused; a row the store does not hold is left
// to the verb, which answers it as its own "not found". A row kept without a
// shop number belongs to no chain.
void requireRow(const QSqlDatabase &db, const QString &chain, const QString &user, ChainScope::Kind kind,
                const QVariant &value)
{
    if (kind == ChainScope::Kind::Shop || kind == ChainScope::Kind::ChainShop) {
        bool ok = false;
        const qint64 shop = value.toString().trimmed().isEmpty() ? 0 : value.toString().trimmed().toLongLong(&ok);
        if (!ok && !value.toString().trimmed().isEmpty())
            refuse();
        if (kind == ChainScope::Kind::Shop)
            requireOwnShop(db, chain, user, shop);
        else
            requireShop(db, chain, shop);
        return;
    }
    QSqlQuery q(db);
    q.prepare(shopOfRowSql(kind));
    // A card number comes as its key, made before the store's lock.
    q.addBindValue(kind == ChainScope::Kind::CardNo ? value : QVariant(value.toString().trimmed().toLongLong()));
    // A card number is the chain's own: another chain's card of that number
    // is not the one the caller names.
    if (kind == ChainScope::Kind::CardNo)
        q.addBindValue(chain);
    // A table not made yet holds no row.
    if (!q.exec() || !q.next())
        return;
    const qint64 shop = q.value(0).toLongLong();
    if (shop <= 0)
        refuse();
    requireShop(db, chain, shop, user);
}

QStringList valuesOf(const SoapCall &call, const ChainScope::Ref &ref)
{
    using F = ChainScope::From;
    const QString name = QString::fromLatin1(ref.name);
    const QString args = call.arg(QStringLiteral("sArgs"));
    switch (ref.from) {
    case F::Arg:
        return {call.arg(name)};
    case F::Param:
        return {Tvx_StrTools::GetParamValue(args, name)};
    case F::ParamList: {
        QStringList out;
        for (const QString &part : Tvx_StrTools::GetParamValue(args, name).split(QLatin1Char(','), Qt::SkipEmptyParts))
            out << part.trimmed();
        return out;
    }
    case F::ArgRecord:
    case F::ArgRowRecordSet: {
        const QString xml = call.arg(name);
        if (xml.trimmed().isEmpty())
            return {};
        // The operation's own parser: what it refuses, the check refuses.
        const QHash<QString, QString> record = ref.from == F::ArgRecord ? MemberServiceData::readRecord(xml)
                                                                        : MemberServiceData::readRowRecordSet(xml);
        const QString field = QString::fromLatin1(ref.field);
        return record.contains(field) ? QStringList{record.value(field)} : QStringList{};
    }
    case F::DataElement: {
        QDomDocument doc;
        if (!InputLimits::setContent(doc, Tvx_StrTools::GetParamValue(args, name)))
            return {};
        QStringList out;
        const QDomNodeList found = doc.elementsByTagName(QString::fromLatin1(ref.field));
        for (int i = 0; i < found.size(); ++i)
            out << found.item(i).toElement().text();
        return out;
    }
    case F::DataAttribute: {
        QDomDocument doc;
        if (!InputLimits::setContent(doc, Tvx_StrTools::GetParamValue(args, name)))
            return {};
        QStringList out;
        const QString attr = QString::fromLatin1(ref.field);
        QList<QDomElement> stack{doc.documentElement()};
        while (!stack.isEmpty()) {
            const QDomElement e = stack.takeLast();
            if (e.hasAttribute(attr))
                out << e.attribute(attr);
            for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
                stack << c;
        }
        return out;
    }
    }
    return {};
}

thread_local QString t_currentChain;

} // namespace

ChainScope::Declaration::Declaration(const char *service, const char *operation, std::initializer_list<Ref> refs,
                                     const DoorBounds::Takes &takes)
{
    declare(service, operation, {Reach::Rows, QList<Ref>(refs)});
    DoorBounds::declare(service, operation, takes);
}

ChainScope::Declaration::Declaration(const char *service, const char *operation, Reach reach, const DoorBounds::Takes &takes)
{
    declare(service, operation, {reach, {}});
    DoorBounds::declare(service, operation, takes);
}

void ChainScope::ensureTables(const QSqlDatabase &db)
{
    // Which web account each shop number is: the operator's records. (The
    // shop numbers older servers handed to whichever chain named them first
    // are not read: they were nobody's records.)
    MemberServiceData::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SvrShopAccounts (ShopID INTEGER PRIMARY KEY,"
                                               " UserName TEXT NOT NULL COLLATE NOCASE)"));
    // The shop numbers of the request this connection serves: each worker
    // thread has a connection of its own and serves one request at a time.
    MemberServiceData::exec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS CallerShops (ShopID INTEGER PRIMARY KEY)"));
}

void ChainScope::ensureRequestTables(const ServerStore &store)
{
    store.ensureOnce("ChainScope", [](const QSqlDatabase &db) { ensureTables(db); });
    // This connection's own temporary table, made on each connection.
    store.withOwnConnection([](const QSqlDatabase &db) {
        return MemberServiceData::exec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS CallerShops (ShopID INTEGER PRIMARY KEY)"));
    });
}

void ChainScope::enter(const SoapCall &call, const QString &chain)
{
    // The request's verbs and the ledger check its rows on this thread.
    ServerStore &store = call.server->store();
    t_shopNumbersOnFirstUse = store.shopNumbersOnFirstUse();
    // Only this thread's temporary table is written, from a read: no lock.
    ensureRequestTables(store);
    store.withOwnConnection([&](const QSqlDatabase &db) {
        MemberServiceData::exec(db, QStringLiteral("DELETE FROM temp.CallerShops"));
        if (!chain.isEmpty())
            MemberServiceData::exec(db, QStringLiteral("INSERT INTO temp.CallerShops (ShopID) SELECT a.ShopID FROM"
                                                       " SvrShopAccounts a WHERE ")
                                            + chainOfAccountSql(QStringLiteral("a.UserName"))
                                            + QStringLiteral("=? COLLATE NOCASE"),
                                    {chain});
        return 0;
    });
}

void ChainScope::copyCallerShops(const QSqlDatabase &from, const QSqlDatabase &to)
{
    // Only this thread's own temporary tables are touched: no lock is needed.
    for (const QSqlDatabase &db : {from, to})
        MemberServiceData::exec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS CallerShops (ShopID INTEGER PRIMARY KEY)"));
    QVariantList shops;
    for (QSqlQuery q = MemberServiceData::exec(from, QStringLiteral("SELECT ShopID FROM temp.CallerShops")); q.next();)
        shops << q.value(0);
    MemberServiceData::exec(to, QStringLiteral("DELETE FROM temp.CallerShops"));
    for (const QVariant &shop : std::as_const(shops))
        MemberServiceData::exec(to, QStringLiteral("INSERT INTO temp.CallerShops (ShopID) VALUES (?)"), {shop});
}

QString ChainScope::callerShopsSql()
{
    return QStringLiteral(" IN (SELECT ShopID FROM temp.CallerShops)");
}

// The chain of a web account: the head shop it names, else the account itself.
QString ChainScope::chainOfAccount(const ServerStore &store, const QString &userName)
{
    const QString head = store.value(QStringLiteral("Shop.") + userName + QStringLiteral(".HeadShop")).trimmed();
    return head.isEmpty() ? userName : head;
}

QString ChainScope::chainOf(const SoapCall &call)
{
    const QString user = ShopDataHooks::shopOf(call);
    if (user.isEmpty())
        throw SoapFaultError(QStringLiteral("店铺未登录或登录已失效"));
    return chainOfAccount(call.server->store(), user);
}

bool ChainScope::declared(const QString &service, const QString &operation)
{
    std::lock_guard lock(declarations().mutex);
    return declarations().entries.contains(keyOf(service, operation));
}

void ChainScope::check(const SoapCall &call, const QString &verb)
{
    const bool isVerb = !verb.isEmpty();
    const QString service = isVerb ? QString() : call.service;
    const QString operation = isVerb ? verb : call.operation;
    Entry entry;
    {
        std::lock_guard lock(declarations().mutex);
        const auto it = declarations().entries.constFind(keyOf(service, operation));
        if (it == declarations().entries.constEnd())
            throw SoapFaultError(QStringLiteral("该操作未声明其访问范围: ") + operation);
        entry = *it;
    }
    if (entry.reach == Reach::Open)
        return;
    // chainOf refuses a caller without a session.
    const QString chain = chainOf(call);
    if (entry.reach == Reach::Own)
        return;
    // Every generic verb on rows names its shop in the call itself.
    if (isVerb)
        entry.refs.prepend({From::Arg, "nShopID", nullptr, Kind::Shop});
    const QString user = ShopDataHooks::shopOf(call);
    ServerStore &store = call.server->store();
    // What the call names, a card number by its key: the forms are made
    // here, before the store's lock the check may take.
    QList<QPair<Kind, QVariant>> named;
    for (const Ref &ref : std::as_const(entry.refs))
        for (const QString &value : valuesOf(call, ref))
            if (!value.trimmed().isEmpty())
                named << qMakePair(ref.kind, ref.kind == Kind::CardNo ? QVariant(CardNumbers::key(value)) : QVariant(value));
    const auto requireRows = [&](const QSqlDatabase &db) {
        for (const auto &[kind, value] : std::as_const(named))
            requireRow(db, chain, user, kind, value);
        return 0;
    };
    // What the check writes (its tables, a shop number recorded on its
    // first use) is no part of the request's work: a request the full disk
    // cuts short after it has stored nothing of its own is answered so.
    const ServerStore::Uncounted uncounted;
    ensureRequestTables(store);
    // Only reads, unless shop numbers are recorded on first use: every
    // request checks, and bookings must not queue behind the checks.
    withFirstUse(store, [&] {
        return store.shopNumbersOnFirstUse() ? store.withDatabase(requireRows) : store.withOwnConnection(requireRows);
    });
}

QString ChainScope::chainOfShop(const QSqlDatabase &db, qint64 shopId)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ") + chainOfAccountSql(QStringLiteral("a.UserName"))
              + QStringLiteral(" FROM SvrShopAccounts a WHERE a.ShopID=?"));
    q.addBindValue(shopId);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

QList<qint64> ChainScope::shopsOfAccount(const QSqlDatabase &db, const QString &userName)
{
    QList<qint64> out;
    if (userName.isEmpty())
        return out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ShopID FROM SvrShopAccounts WHERE UserName=? ORDER BY ShopID"));
    q.addBindValue(userName);
    if (q.exec())
        while (q.next())
            out << q.value(0).toLongLong();
    return out;
}

QList<qint64> ChainScope::shopsOfChain(const QSqlDatabase &db, const QString &chain)
{
    QList<qint64> out;
    if (chain.isEmpty())
        return out;
    QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT a.ShopID FROM SvrShopAccounts a WHERE ")
                                                  + chainOfAccountSql(QStringLiteral("a.UserName"))
                                                  + QStringLiteral("=? COLLATE NOCASE ORDER BY a.ShopID"),
                                          {chain});
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

qint64 ChainScope::actingShop(const SoapCall &call, qint64 named)
{
    const QString user = ShopDataHooks::shopOf(call);
    if (user.isEmpty())
        throw SoapFaultError(QStringLiteral("店铺未登录或登录已失效"));
    // Only a read: the tables are made once, and the shops are read beside
    // the writes, without the store's lock.
    const ServerStore &store = call.server->store();
    ensureRequestTables(store);
    const QList<qint64> own = store.withOwnConnection([&](const QSqlDatabase &db) { return shopsOfAccount(db, user); });
    if (named <= 0)
        return own.isEmpty() ? 0 : own.first();
    if (!own.contains(named))
        throw SoapFaultError(otherShopText());
    return named;
}

QString ChainScope::sessionOfCookie(const QString &cookieHeader)
{
    SoapCall call;
    call.cookie = cookieHeader;
    return call.cookieValue(ShopSession::cookieName());
}

bool ChainScope::sessionMayPostFor(ServerStore &store, const QString &session, qint64 shopId)
{
    if (session.isEmpty() || shopId <= 0)
        return false;
    const QString user = store.sessionUser(session);
    if (user.isEmpty())
        return false;
    return withFirstUse(store, [&] {
        return store.withDatabase([&](const QSqlDatabase &db) {
            ensureTables(db);
            try {
                requireOwnShop(db, chainOfAccount(store, user), user, shopId);
            } catch (const SoapFaultError &) {
                return false;
            }
            return true;
        });
    });
}

namespace {

QString shopKeyDigestKey(qint64 shopId)
{
    return QStringLiteral("UpLoad.KeyDigest.") + QString::number(shopId);
}

// The digests of the keys made for a shop before its current one, newest
// first, and when a key of them was last sent.
QString oldKeyDigestsKey(qint64 shopId)
{
    return QStringLiteral("UpLoad.OldKeyDigests.") + QString::number(shopId);
}

QString oldKeySeenKey(qint64 shopId)
{
    return QStringLiteral("UpLoad.OldKeySeen.") + QString::number(shopId);
}

QString digestOfShopKey(const QString &key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.trimmed().toLower().toLatin1(), QCryptographicHash::Sha256).toHex());
}

} // namespace

bool ChainScope::mayActForShop(ServerStore &store, qint64 shopId, const QString &key, const QString &session,
                               const QString &peer)
{
    if (shopId <= 0)
        return false;
    // Only a key the server made counts: a text set by hand, or one key for
    // the whole server, acts for nobody.
    const QString expected = store.value(shopKeyDigestKey(shopId));
    if (!key.isEmpty() && !expected.isEmpty()) {
        // Waits only, for the caller that failed: a stranger's wrong keys
        // must not hold the shop's own posts, and a made key is beyond
        // guessing.
        const GuessLimiter::Outcome outcome = GuessLimiter::check(
            store, {{GuessLimiter::Kind::ShopKey, QString::number(shopId) + QLatin1Char('|') + peer, false}}, [&] {
                GuessLimiter::noteCompared(GuessLimiter::Kind::ShopKey);
                return digestOfShopKey(key) == expected;
            });
        if (outcome.verdict == GuessLimiter::Verdict::Right) {
            if (!store.value(oldKeySeenKey(shopId)).isEmpty())
                store.setValue(oldKeySeenKey(shopId), QString());
            return true;
        }
        // A key the server made for the shop before its current one: the
        // shop was not told of its new key, which the operator's list says.
        if (store.value(oldKeyDigestsKey(shopId)).split(QLatin1Char(','), Qt::SkipEmptyParts).contains(digestOfShopKey(key)))
            store.setValue(oldKeySeenKey(shopId), QDateTime::currentDateTime().toString(Qt::ISODate));
    }
    return sessionMayPostFor(store, session, shopId);
}

QStringList ChainScope::oldKeyLines(ServerStore &store)
{
    return store.withDatabase([](const QSqlDatabase &db) {
        QStringList out;
        QSqlQuery q = MemberServiceData::exec(
            db, QStringLiteral("SELECT substr(vhrKey, 19), vhrValue FROM ServerValues WHERE vhrKey LIKE 'UpLoad.OldKeySeen.%'"
                               " AND vhrValue<>'' ORDER BY CAST(substr(vhrKey, 19) AS INTEGER)"));
        while (q.next())
            out << QStringLiteral("shop %1: still sends a key made before its current one (last at %2); the shop enters"
                                  " the key --make-shop-key showed last")
                       .arg(q.value(0).toString(), q.value(1).toString());
        return out;
    });
}

QString ChainScope::whyNotForShop(ServerStore &store, qint64 shopId, const QString &key, const QString &session,
                                  QString &account)
{
    const QString user = session.isEmpty() ? QString() : store.sessionUser(session);
    account = !user.isEmpty() ? user : QStringLiteral("(key of shop %1)").arg(shopId);
    if (shopId <= 0)
        return refusalText();
    if (!user.isEmpty()) {
        return withFirstUse(store, [&] {
            return store.withDatabase([&](const QSqlDatabase &db) {
                ensureTables(db);
                try {
                    requireOwnShop(db, chainOfAccount(store, user), user, shopId);
                } catch (const SoapFaultError &e) {
                    return e.cause();
                }
                return refusalText();
            });
        });
    }
    if (!isRecordedShop(store, shopId))
        return unrecordedShopText();
    if (key.isEmpty())
        return QStringLiteral("店铺未登录或登录已失效");
    return store.value(shopKeyDigestKey(shopId)).isEmpty() ? noShopKeyText() : wrongShopKeyText();
}

bool ChainScope::isRecordedShop(ServerStore &store, qint64 shopId)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTables(db);
        return !chainOfShop(db, shopId).isEmpty();
    });
}

QString ChainScope::makeShopKey(ServerStore &store, qint64 shopId)
{
    if (shopId <= 0)
        return QString();
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QString key = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
    if (const QString before = store.value(shopKeyDigestKey(shopId)); !before.isEmpty()) {
        QStringList old = store.value(oldKeyDigestsKey(shopId)).split(QLatin1Char(','), Qt::SkipEmptyParts);
        old.prepend(before);
        store.setValue(oldKeyDigestsKey(shopId), old.mid(0, 3).join(QLatin1Char(',')));
    }
    store.setValue(oldKeySeenKey(shopId), QString());
    store.setValue(shopKeyDigestKey(shopId), digestOfShopKey(key));
    store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM SvrGuessCounts WHERE intKind=? AND vhrKey LIKE ? || '|%'"));
        q.addBindValue(int(GuessLimiter::Kind::ShopKey));
        q.addBindValue(QString::number(shopId));
        return q.exec();
    });
    return key;
}

QStringList ChainScope::shopHoldings(ServerStore &store, qint64 shopId)
{
    QStringList held = store.withDatabase([&](const QSqlDatabase &db) {
        QStringList found;
        QList<std::pair<QString, QString>> columns;
        QSqlQuery tables = MemberServiceData::exec(
            db, QStringLiteral("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p"
                               " WHERE m.type='table' AND lower(p.name) IN ('shopid', 'intshopid') AND m.name<>'SvrShopAccounts'"));
        while (tables.next())
            columns.append({tables.value(0).toString(), tables.value(1).toString()});
        for (const auto &[table, column] : columns) {
            QSqlQuery count = MemberServiceData::exec(
                db, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\"=?").arg(table, column), {shopId});
            if (count.next() && count.value(0).toLongLong() > 0)
                found << QStringLiteral("%1 (%2)").arg(table).arg(count.value(0).toLongLong());
        }
        return found;
    });
    for (const QString &value : {QStringLiteral("UpLoad.Count.%1").arg(shopId)})
        if (store.value(value).toLongLong() > 0)
            held << value;
    return held;
}

void ChainScope::forgetShop(ServerStore &store, qint64 shopId)
{
    store.withDatabase([&](const QSqlDatabase &db) {
        ensureTables(db);
        return MemberServiceData::exec(db, QStringLiteral("DELETE FROM SvrShopAccounts WHERE ShopID=?"), {shopId}).isActive();
    });
    store.setValue(shopKeyDigestKey(shopId), QString());
    store.setValue(oldKeyDigestsKey(shopId), QString());
    store.setValue(oldKeySeenKey(shopId), QString());
}

bool ChainScope::assignShop(ServerStore &store, qint64 shopId, const QString &userName)
{
    if (shopId <= 0 || userName.trimmed().isEmpty())
        return false;
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTables(db);
        MemberServiceData::exec(db, QStringLiteral("INSERT OR IGNORE INTO SvrShopAccounts (ShopID, UserName) VALUES (?, ?)"),
                                {shopId, userName.trimmed()});
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT UserName FROM SvrShopAccounts WHERE ShopID=?"), {shopId});
        return q.next() && ServerNames::sameKept(q.value(0).toString(), userName.trimmed());
    });
}

QString ChainScope::current()
{
    return t_currentChain;
}

ChainScope::Current::Current(QString chain) : m_previous(std::move(t_currentChain))
{
    t_currentChain = std::move(chain);
}

ChainScope::Current::~Current()
{
    t_currentChain = std::move(m_previous);
}

void ChainScope::requireOwn(const QSqlDatabase &db, Kind kind, qint64 id)
{
    if (t_currentChain.isEmpty() || kind == Kind::Shop)
        return;
    requireRow(db, t_currentChain, QString(), kind, id);
}

} // namespace quellix
