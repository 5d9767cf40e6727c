// The transfer verbs of the generic call: transfer bills between the shops
// of a chain, the warehouse's transfers to a shop, the requests a shop sends
// to its head shop and the transfer prices. Every change is one transaction
// of the server's file; a bill or request is read back only by the shops on
// its two sides.
#include "StoreTransfers.h"

#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopDataHooks.h"
#include "ShopItemTables.h"
#include "ShopSession.h"
#include "SoapFaultError.h"
#include "StandInServer.h"

#include "core/tools/Money.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QSqlQuery>
#include <QThread>

#include <optional>


namespace quellix {
namespace {

using D = MemberServiceData;

// Creates whatever tables and columns are not there yet, so it can run again before each use of
// the file. A bill's intCompleteStatus is 3 while it waits for the receiver, 1 once confirmed and
// 2 once cancelled; its intKind is 1 between shops and 2 from the warehouse. A request's intStatus
// is 1 while waiting, 2 when cancelled, 3 when turned into a bill and 4 when sent back.
void ensureTables(const QSqlDatabase &db)
{
    // vhrChain holds the user name of the head shop in each of these tables. In StoreAllotPrices
    // intShopID 0 stands for the price of the whole chain, and the primary key leaves one price
    // per shop and product.
    for (const char *sql : {
             "CREATE TABLE IF NOT EXISTS StoreShops (intID INTEGER PRIMARY KEY AUTOINCREMENT, vhrUserName TEXT UNIQUE,"
             " vhrShopName TEXT, vhrChain TEXT)",
             "CREATE TABLE IF NOT EXISTS StoreAllotBills (intID INTEGER PRIMARY KEY AUTOINCREMENT, intKind INTEGER,"
             " vhrBillCode TEXT, vhrAnnexCode TEXT DEFAULT '', dtmBillDate TEXT, dtmCreateTime TEXT, dtmCompleteTime TEXT,"
             " intSourShopID INTEGER, intDestShopID INTEGER, vhrNote TEXT DEFAULT '', decTotalMoney REAL DEFAULT 0,"
             " intCompleteStatus INTEGER)",
             "CREATE TABLE IF NOT EXISTS StoreAllotBillItems (intID INTEGER PRIMARY KEY AUTOINCREMENT, intBillID INTEGER,"
             " intItemID INTEGER, vhrUnit TEXT DEFAULT '', decAmount REAL, decPrice REAL, decMoney REAL,"
             " decUnitChangeRate REAL DEFAULT 1)",
             "CREATE TABLE IF NOT EXISTS StoreAllotRequests (intID INTEGER PRIMARY KEY AUTOINCREMENT, vhrBillCode TEXT,"
             " intShopID INTEGER, intSourShopID INTEGER, dtmCreateTime TEXT, dtmCompleteTime TEXT, intStatus INTEGER,"
             " vhrAnnexCode TEXT DEFAULT '', vhrBackCause TEXT DEFAULT '')",
             "CREATE TABLE IF NOT EXISTS StoreAllotRequestItems (intID INTEGER PRIMARY KEY AUTOINCREMENT,"
             " intRequestID INTEGER, intItemID INTEGER, decAmount REAL, decPrice REAL, decApproveAmount REAL)",
             "CREATE TABLE IF NOT EXISTS StoreAllotPrices (vhrChain TEXT, intShopID INTEGER, intItemID INTEGER,"
             " decPrice REAL, PRIMARY KEY (vhrChain, intShopID, intItemID))",
             "CREATE TABLE IF NOT EXISTS StoreWarehouseStock (vhrChain TEXT, intItemID INTEGER, decAmount REAL,"
             " decPrice REAL, PRIMARY KEY (vhrChain, intItemID))"})
        D::exec(db, QString::fromLatin1(sql));
    // A line names its product by the public code and name besides the
    // sending shop's key: each shop keeps its own product rows, so only the
    // code finds the product in the receiving shop.
    for (const char *column : {"vhrGlobalCode TEXT DEFAULT ''", "vhrItemName TEXT DEFAULT ''"})
        D::ensureColumn(db, "StoreAllotBillItems", column);
    // The queries below look products up in ShopItems, so that table has to exist as well before
    // one of them runs.
    ShopItemTables::ensure(db);
}

// Local time of the server as text with the largest unit first, so comparing two such texts also
// compares the times.
QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString param(const QString &args, const char *name) { return Tvx_StrTools::GetParamValue(args, QLatin1String(name)); }
// A missing parameter or one that is no whole number comes out as 0. The verbs build on that:
// BillID 0 means a new bill or request, ShopID 0 the price of the whole chain and RelateShopID 0
// no filter.
qint64 intParam(const QString &args, const char *name) { return param(args, name).trimmed().toLongLong(); }
// An amount as the card verbs take one: within the bounds of any amount,
// and given when the bill cannot do without it (an empty one is no 0).
double moneyParam(const QString &args, const char *name, bool required = false)
{
    // A missing parameter reads as empty text here, so a required amount is refused before it is
    // parsed, and the caller is told which parameter it was.
    const QString text = param(args, name);
    if (required && text.trimmed().isEmpty())
        throw SoapFaultError(QStringLiteral("参数%1不能为空").arg(QLatin1String(name)));
    const auto value = Money::parse(text);
    if (!value)
        throw SoapFaultError(QStringLiteral("参数%1有误").arg(QLatin1String(name)));
    return *value;
}

// The calling shop as the transfers know it.
struct Shop
{
    // The key of the shop's StoreShops row. Bills and requests name their two sides by it, while
    // ShopItems is keyed by the user name, which is why both are carried along.
    qint64 id = 0;
    QString user;
    // The user name of the head shop. For the head shop itself it equals user, and that comparison
    // is how the verbs tell a head shop from a branch.
    QString chain;
};

// The shop's row, made on its first transfer call: its name and head shop
// come from the store values the demo and the tests set.
// Raised by a read that finds a shop of the caller's chain without its row.
struct ShopRowsToMake
{
};

// Finds the shop's row by user name and creates it when it is missing and `make` allows it. Once
// the row exists its stored chain is what counts; the HeadShop value in the store is not looked at
// again here.
Shop shopRow(const QSqlDatabase &db, const ServerStore &store, const QString &user, bool make = true)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT intID, vhrChain FROM StoreShops WHERE vhrUserName=?"), {user});
    if (q.next())
        return {q.value(0).toLongLong(), user, q.value(1).toString()};
    // A snapshot read cannot insert, so it gives up at this point and run() makes the rows in a
    // write transaction before it tries again.
    if (!make)
        throw ShopRowsToMake{};
    // A shop without a HeadShop value heads its own chain. With HeadShop "main" set for "b1", both
    // "b1" and "main" get the chain "main".
    const QString head = store.value(QStringLiteral("Shop.") + user + QStringLiteral(".HeadShop"));
    const QString chain = head.isEmpty() ? user : head;
    const QString name = store.value(QStringLiteral("Shop.") + user + QStringLiteral(".Name"), user);
    D::exec(db, QStringLiteral("INSERT INTO StoreShops (vhrUserName, vhrShopName, vhrChain) VALUES (?, ?, ?)"),
            {user, name, chain});
    // Has to follow the insert directly on the same connection, since any further insert would
    // change the id it returns.
    QSqlQuery id = D::exec(db, QStringLiteral("SELECT last_insert_rowid()"));
    id.next();
    return {id.value(0).toLongLong(), user, chain};
}

// `make` false: only reads, and raises ShopRowsToMake when a row is missing.
Shop callerOf(const SoapCall &call, const QSqlDatabase &db, bool make = true)
{
    // The shop is taken from the call itself and not from the verb's arguments, so a caller cannot
    // pick another shop by a parameter.
    const QString user = ShopDataHooks::shopOf(call);
    if (user.isEmpty())
        throw SoapFaultError(QStringLiteral("店铺尚未登录"));
    // The caller's own row comes first because its chain decides which other rows are needed
    // below.
    const Shop shop = shopRow(db, call.server->store(), user, make);
    // The head shop and every branch that names it are shops of the chain
    // before they ever call.
    shopRow(db, call.server->store(), shop.chain, make);
    // A branch is an account whose HeadShop value names this chain, compared without regard to
    // ASCII case. Store keys have the form Shop.<user>.HeadShop, so the join rebuilds that key
    // from the account's user name.
    QSqlQuery branches = D::exec(db, QStringLiteral("SELECT a.vhrUserName FROM ShopAccounts a JOIN ServerValues v"
                                                    " ON v.vhrKey='Shop.' || a.vhrUserName || '.HeadShop'"
                                                    " WHERE v.vhrValue=? COLLATE NOCASE ORDER BY a.vhrUserName"),
                                 {shop.chain});
    // The names are collected before a row is made, so that no insert runs while this select is
    // still being stepped through.
    QStringList users;
    while (branches.next())
        users << branches.value(0).toString();
    // With `make` false one branch without a row is enough to raise ShopRowsToMake, even when the
    // caller's own row is there. Otherwise a read could answer with a list of shops that lacks
    // that branch.
    for (const QString &user : std::as_const(users))
        shopRow(db, call.server->store(), user, make);
    return shop;
}

// Works because a chain is named by its head shop's user name. It calls shopRow with `make` left
// true, which may insert, so it belongs in verbs that run with write access.
qint64 headShopId(const QSqlDatabase &db, StandInServer &server, const QString &chain)
{
    return shopRow(db, server.store(), chain).id;
}

// Guards shop ids that arrive as parameters. An unknown id, 0 included, finds no row and counts as
// outside the chain, just as a shop of another chain does.
bool inChain(const QSqlDatabase &db, qint64 shopId, const QString &chain)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT 1 FROM StoreShops WHERE intID=? AND vhrChain=?"), {shopId, chain});
    return q.next();
}

// Builds the success document as text and parses it back, so that the verbs can append record sets
// to its root. The attributes given end up in the result document along with the success mark.
QDomDocument resultDoc(const QList<QPair<QString, QString>> &attributes = {})
{
    QDomDocument doc;
    doc.setContent(ShopSession::resultDocument(true, QString(), attributes));
    return doc;
}

// Creates one nested element per step of the path and puts the records into the innermost. The
// elements are made before a row is read, so a query without rows still leaves its named element
// in the answer. The query is read to fill the set and should not have been stepped before.
void appendSet(QDomDocument &doc, const QString &path, QSqlQuery &q)
{
    QDomElement parent = doc.documentElement();
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QDomElement child = doc.createElement(step);
        parent.appendChild(child);
        parent = child;
    }
    D::appendRecordSet(parent, q);
}

// The records of the record set in a document the shop sent as a parameter.
QList<QHash<QString, QString>> embeddedRecords(const QString &text)
{
    // The name of the root element does not matter; the records are read from its first RecordSet
    // child. Empty text, broken XML and a set that cannot be read are all refused with the same
    // message.
    QDomDocument doc;
    if (text.trimmed().isEmpty() || !doc.setContent(text))
        throw SoapFaultError(QStringLiteral("明细数据有误"));
    bool ok = true;
    const auto records = D::readRecordSet(doc.documentElement().firstChildElement(QStringLiteral("RecordSet")), &ok);
    if (!ok)
        throw SoapFaultError(QStringLiteral("明细数据有误"));
    return records;
}

// The counterpart of moneyParam for one field of a record. A field that is not in the record reads
// as empty text, so `required` catches a missing field as well as a blank one.
double numberOf(const QHash<QString, QString> &r, const char *name, bool required = false)
{
    const QString text = r.value(QLatin1String(name));
    if (required && text.trimmed().isEmpty())
        throw SoapFaultError(QStringLiteral("调拨明细的%1不能为空").arg(QLatin1String(name)));
    const auto v = Money::parse(text);
    if (!v)
        throw SoapFaultError(QStringLiteral("明细数据有误"));
    return *v;
}

// A scripted failure of the verb's next call, taken once.
QString takeFailure(const SoapCall &call, const char *verb)
{
    // The verb is put in lower case, so the failure for Store_ProductAllotShopConfirm is stored
    // under Transfers.Fail.store_productallotshopconfirm. Emptying the value at once lets the
    // following call of the same verb go through normally.
    const QString key = QStringLiteral("Transfers.Fail.") + QLatin1String(verb).toString().toLower();
    const QString how = call.server->store().value(key);
    if (!how.isEmpty())
        call.server->store().setValue(key, QString());
    return how;
}

using Work = std::function<QString(const QSqlDatabase &db, const Shop &shop)>;

// Runs one verb: the caller's shop, one transaction, the scripted failures
// around it, a refusal (a SoapFaultError raised inside) as a result document.
enum class Access { Writes, Reads };

// The frame around every verb here. The work gets an open database and the caller's shop and
// returns the reply text; to refuse, it throws a SoapFaultError. Work passed with Access::Reads
// must not write, as it runs on a snapshot and may run a second time after the shop rows were
// made.
QString run(const SoapCall &call, const char *verb, const QString &, const Work &work, Access access = Access::Writes)
{
    ShopSession::requireLogin(call);
    // Taken after the login check, so a call that is turned away there does not use up the
    // scripted failure meant for the next real one.
    const QString failure = takeFailure(call, verb);
    if (failure == QLatin1String("refuse"))
        return ShopSession::resultDocument(false, QStringLiteral("服务端拒绝了请求"));
    if (failure == QLatin1String("fault"))
        throw SoapFaultError(QStringLiteral("服务端暂时不能处理请求"));
    ServerStore &store = call.server->store();
    // Makes the missing rows of the caller's chain in a short write transaction of its own, with
    // none of the verb's work in it.
    const auto makeRows = [&] {
        store.withDatabase([&](const QSqlDatabase &db) {
            D::Transaction tx(db);
            callerOf(call, db);
            tx.commit();
            return 0;
        });
    };
    // A read answers from a snapshot beside the writes, without the lock;
    // the chain's shop rows, made once, are the only thing it may wait for.
    const auto read = [&](const QSqlDatabase &db) -> std::optional<QString> {
        // The missing row is turned into an empty answer inside the snapshot, so the snapshot is
        // finished before makeRows starts to write.
        try {
            return work(db, callerOf(call, db, false));
        } catch (const ShopRowsToMake &) {
            return std::nullopt;
        }
    };
    QString reply;
    try {
        if (access == Access::Reads) {
            // The tables must exist before the snapshot is taken, because the read inside it does
            // not create them.
            store.ensureOnce("StoreTransfers", ensureTables);
            std::optional<QString> answer = store.withSnapshot(read);
            if (!answer) {
                // The first snapshot cannot see rows made after it was taken, so the read is
                // repeated on a fresh one.
                makeRows();
                answer = store.withSnapshot(read);
            }
            // Rows can be missing again if another branch was added between the two steps. There
            // is no third try. The error is thrown inside this try block, so the caller gets it as
            // a refusal document and not as a fault.
            if (!answer)
                throw SoapFaultError(QStringLiteral("服务端暂时不能处理请求"));
            reply = *answer;
        } else {
            // Tables are ensured before the transaction begins. The shop rows, the verb's checks
            // and its changes then share that one transaction, so what a verb has checked still
            // holds when it writes.
            reply = store.withDatabase([&](const QSqlDatabase &db) {
                ensureTables(db);
                D::Transaction tx(db);
                const Shop shop = callerOf(call, db);
                QString text = work(db, shop);
                // Reached only when the work returned normally. A refusal leaves the block before
                // the commit, so changes made ahead of the failed check are dropped, along with
                // shop rows that callerOf had just made; the next call makes those again.
                tx.commit();
                return text;
            });
        }
    } catch (const SoapFaultError &e) {
        // A refusal returns from here, so the scripted "lost" and "slow" failures below apply only
        // to calls that succeeded.
        return ShopSession::resultDocument(false, e.cause());
    }
    // Comes after the commit on purpose of the case it plays: the change is stored, yet the caller
    // sees a fault. A shop that then sends its bill again meets the lookup by code in billCommit.
    if (failure == QLatin1String("lost"))
        throw SoapFaultError(QStringLiteral("服务端暂时不能处理请求"));
    // The number after the prefix is the delay in milliseconds, so "slow:250" waits a quarter of a
    // second; text that is no number waits 0. By now the database work is over, so the delay holds
    // up this reply and not the transaction.
    if (failure.startsWith(QLatin1String("slow:")))
        QThread::msleep(failure.mid(5).toULong());
    return reply;
}

// The next code of the day among the chain's own transfer bills or
// requests: one past the highest it was given, so that a chain learns
// nothing of how many another chain made, and a code given while codes
// counted every chain's bills is not given again.
QString newCode(const QSqlDatabase &db, const char *prefix, const char *table, const QString &chain)
{
    // The prefix and an eight-digit day make a stem of ten characters for "DB". SQLite's substr
    // counts from 1, so the running number starts at position 11, which is the stem's length plus
    // one.
    const QString stem = QLatin1String(prefix) + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const bool bills = QLatin1String(table) == QLatin1String("StoreAllotBills");
    // A bill belongs to the chain if either of its sides does, which also covers a warehouse
    // transfer whose source is 0. A request is counted by the shop that made it.
    const QString ofChain = bills ? QStringLiteral("(intSourShopID IN (SELECT intID FROM StoreShops WHERE vhrChain=?)"
                                                   " OR intDestShopID IN (SELECT intID FROM StoreShops WHERE vhrChain=?))")
                                  : QStringLiteral("intShopID IN (SELECT intID FROM StoreShops WHERE vhrChain=?)");
    // The values are bound by position: the start for substr, the LIKE pattern, then the chain
    // once for requests and twice for bills. A change to the statement has to keep this order.
    QVariantList values{int(stem.size()) + 1, stem + QLatin1Char('%'), chain};
    if (bills)
        values << chain;
    // The suffix is compared as a number and not as text, so 10000 ranks above 9999. A suffix that
    // does not begin with digits casts to 0 and does not disturb the count.
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ifnull(max(CAST(substr(vhrBillCode, ?) AS INTEGER)), 0) FROM ")
                                  + QLatin1String(table) + QStringLiteral(" WHERE vhrBillCode LIKE ? AND ") + ofChain,
                          values);
    const int n = q.next() ? q.value(0).toInt() : 0;
    // Padded to at least four digits: a highest number of 12 gives 0013, and 9999 gives 10000
    // without being cut. This function only reads; a number counts as used once a bill or request
    // with that code has been inserted.
    return stem + QStringLiteral("%1").arg(n + 1, 4, 10, QLatin1Char('0'));
}

// The possible partners of a transfer. The caller is left out because billCommit refuses a bill a
// shop addresses to itself.
QSqlQuery otherShops(const QSqlDatabase &db, const Shop &shop)
{
    return D::exec(db, QStringLiteral("SELECT intID, vhrShopName AS vhrWarehouseName FROM StoreShops"
                                      " WHERE vhrChain=? AND intID<>? ORDER BY intID"),
                   {shop.chain, shop.id});
}

// ---- transfer bills --------------------------------------------------------------

// A line's product under the key the reading shop (the first bound value)
// keeps it by: found by its public code among that shop's products, else
// the key the line was sent with, which a shop that took its products from
// the same head shop knows.
QString itemKeyFor()
{
    // An SQL expression for a query that has the bill lines under the alias i. Its one placeholder
    // must be bound first when the expression stands at the front of the select list. A line sent
    // with key 7 and code "A1" reads as 42 in a shop whose own "A1" has key 42, and as 7 in a shop
    // without that code. An empty code never matches, and of several matches the lowest key is
    // taken.
    return QStringLiteral("ifnull((SELECT k.intID FROM ShopItems k WHERE k.vhrShop=? AND ifnull(i.vhrGlobalCode, '')<>''"
                          " AND k.vhrGlobalCode=i.vhrGlobalCode ORDER BY k.intID LIMIT 1), i.intItemID)");
}

// The chain warehouse keeps a product under its head shop's key; a shop
// reads it under its own product of the same public code (the first bound
// value: the reading shop, the second: the head shop), else under the head
// shop's key. `key` is the column holding the head shop's key.
QString warehouseKeyFor(const QString &key)
{
    // The column name goes in at both places marked %1, once to find the head shop's product and
    // once as the fallback. The two placeholders are bound ahead of those that follow in the
    // statement. If the head shop's product 7 and the reader's product 42 share a code, the reader
    // sees 42.
    return QStringLiteral("ifnull((SELECT k.intID FROM ShopItems h JOIN ShopItems k ON k.vhrShop=? AND k.vhrGlobalCode=h.vhrGlobalCode"
                          " WHERE h.vhrShop=? AND h.intID=%1 AND ifnull(h.vhrGlobalCode, '')<>'' ORDER BY k.intID LIMIT 1), %1)")
        .arg(key);
}

// The head shop's key of a product a shop of its chain names by its own
// key: the head shop's product of the same public code, else the key as
// named (a shop that took the head shop's keys names them as they are).
qint64 warehouseKeyOf(const QSqlDatabase &db, const Shop &shop, qint64 key)
{
    // The way back from warehouseKeyFor, used when a request is stored: a branch's 42 becomes the
    // head shop's 7. A product without a public code, or with one the head shop does not have,
    // keeps the key it was named by.
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT h.intID FROM ShopItems b JOIN ShopItems h ON h.vhrShop=? AND h.vhrGlobalCode=b.vhrGlobalCode"
                                             " WHERE b.vhrShop=? AND b.intID=? AND ifnull(b.vhrGlobalCode, '')<>'' ORDER BY h.intID LIMIT 1"),
                          {shop.chain, shop.user, key});
    return q.next() ? q.value(0).toLongLong() : key;
}

QString billDetails(const SoapCall &call, const QString &args)
{
    return run(call, "store_getproductallotbilldetails", args, [&](const QSqlDatabase &db, const Shop &shop) {
        const qint64 billId = intParam(args, "BillID");
        // BillID 0 asks for what an empty form needs: a proposed code, the price mode and the
        // shops that can receive. Nothing is stored, so the proposed code is not reserved.
        if (billId == 0) {
            QDomDocument doc = resultDoc(
                {{QStringLiteral("NewBillCode"), newCode(db, "DB", "StoreAllotBills", shop.chain)},
                 {QStringLiteral("AllotPriceInheritedMode"),
                  call.server->store().value(QStringLiteral("Transfers.") + shop.chain + QStringLiteral(".PriceMode"),
                                             QStringLiteral("0"))}});
            QSqlQuery dest = otherShops(db, shop);
            appendSet(doc, QStringLiteral("DestShopSet"), dest);
            return doc.toString(-1);
        }
        // The two flags follow the rules of billCancel and billConfirm: the sender may cancel a
        // waiting bill of kind 1, the receiver may confirm a waiting bill of either kind. Left
        // joins keep the bill when a side has no shop row. The first two ids bound are for the
        // flags, the last two for the check that the caller is on one of the sides.
        QSqlQuery head = D::exec(
            db,
            QStringLiteral("SELECT b.intID, b.vhrBillCode, b.vhrAnnexCode, b.dtmBillDate, b.intSourShopID,"
                           " s.vhrShopName AS vhrSourShopName, b.intDestShopID, d.vhrShopName AS vhrDestShopName, b.vhrNote, b.decTotalMoney,"
                           " b.intCompleteStatus, (b.intCompleteStatus=3 AND b.intSourShopID=? AND b.intKind=1) AS intCanCancel,"
                           " (b.intCompleteStatus=3 AND b.intDestShopID=?) AS intCanAllotConfirm"
                           " FROM StoreAllotBills b LEFT JOIN StoreShops s ON s.intID=b.intSourShopID"
                           " LEFT JOIN StoreShops d ON d.intID=b.intDestShopID WHERE b.intID=? AND (b.intSourShopID=? OR b.intDestShopID=?)"),
            {shop.id, shop.id, billId, shop.id, shop.id});
        // Existence is tested by a separate query so that `head` stays unread for appendSet. A
        // bill between two other shops gets the same answer as one that does not exist.
        QSqlQuery found = D::exec(db, QStringLiteral("SELECT 1 FROM StoreAllotBills WHERE intID=? AND (intSourShopID=? OR intDestShopID=?)"),
                                  {billId, shop.id, shop.id});
        if (!found.next())
            throw SoapFaultError(QStringLiteral("调拨单不存在"));
        QDomDocument doc = resultDoc();
        appendSet(doc, QStringLiteral("BillBasicInfo"), head);
        // The reading shop is bound first because itemKeyFor stands in the select list, ahead of
        // the bill id in the WHERE clause. Sender and receiver may therefore see different keys
        // for the same line.
        QSqlQuery items = D::exec(db,
                                  QStringLiteral("SELECT i.intID, %1 AS intItemID, i.vhrUnit, i.decAmount, i.decMoney,"
                                                 " i.decUnitChangeRate, i.vhrGlobalCode, i.vhrItemName AS vhrProductName"
                                                 " FROM StoreAllotBillItems i WHERE i.intBillID=? ORDER BY i.intID")
                                      .arg(itemKeyFor()),
                                  {shop.user, billId});
        appendSet(doc, QStringLiteral("AllotItemSet"), items);
        return doc.toString(-1);
    }, Access::Reads);
}

// Looks for the shop's own price first and then for the chain's, kept under shop 0. With 10 for
// the chain and 8 for shop 5, shop 5 gets 8 and the others get 10. The result is -1 when neither
// is set, since 0 is a valid price.
double allotPrice(const QSqlDatabase &db, const QString &chain, qint64 shopId, qint64 itemId)
{
    for (const qint64 s : {shopId, qint64(0)}) {
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT decPrice FROM StoreAllotPrices WHERE vhrChain=? AND intShopID=? AND intItemID=?"),
                              {chain, s, itemId});
        if (q.next())
            return q.value(0).toDouble();
    }
    return -1;
}

QString billPrice(const SoapCall &call, const QString &args)
{
    // The lookup stays within the caller's chain. A ShopID from another chain has no price of its
    // own there, as setPrice refuses such an id, so it falls back to the chain's price. A product
    // without a price is answered with -1.
    return run(call, "store_getproductallotprice", args, [&](const QSqlDatabase &db, const Shop &shop) {
        const double price = allotPrice(db, shop.chain, intParam(args, "ShopID"), intParam(args, "ItemID"));
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("AllotPrice"), D::number(price)}});
    }, Access::Reads);
}

// Writes the header in the waiting state 3 and then its lines, and returns the bill's id. It
// checks the lines while it inserts them and throws on the first bad one, so the caller must hold
// an open transaction and commit only after it returns.
qint64 insertBill(const QSqlDatabase &db, int kind, const QString &code, const QString &annex, const QString &billDate,
                  qint64 source, qint64 dest, const QString &note, double total,
                  const QList<QHash<QString, QString>> &items)
{
    D::exec(db, QStringLiteral("INSERT INTO StoreAllotBills (intKind, vhrBillCode, vhrAnnexCode, dtmBillDate, dtmCreateTime,"
                               " intSourShopID, intDestShopID, vhrNote, decTotalMoney, intCompleteStatus)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 3)"),
            {kind, code, annex, billDate, now(), source, dest, note, total});
    // Read before the lines are inserted, because each line would replace the last id with its
    // own.
    QSqlQuery id = D::exec(db, QStringLiteral("SELECT last_insert_rowid()"));
    id.next();
    const qint64 billId = id.value(0).toLongLong();
    // ShopItems is keyed by user name while the bill names its source by id, hence this lookup. A
    // source without a shop row gives an empty name.
    QSqlQuery sender = D::exec(db, QStringLiteral("SELECT vhrUserName FROM StoreShops WHERE intID=?"), {source});
    const QString senderUser = sender.next() ? sender.value(0).toString() : QString();
    for (const auto &r : items) {
        const qint64 itemId = r.value(QStringLiteral("intItemID")).toLongLong();
        const double amount = numberOf(r, "decAmount", true), price = numberOf(r, "decPrice", true),
                     money = numberOf(r, "decMoney", true);
        // Written as a negated comparison so that a value that is not a number is refused too; a
        // plain test for zero or less would let it through.
        if (!(amount > 0))
            throw SoapFaultError(QStringLiteral("调拨的产品数量必须大于零"));
        if (price < 0 || money < 0)
            throw SoapFaultError(QStringLiteral("调拨的产品单价和金额不能为负数"));
        // What the sending shop keeps of the product names it where the
        // line itself does not.
        QString code = r.value(QStringLiteral("vhrGlobalCode")).trimmed();
        QString name = r.value(QStringLiteral("vhrProductName")).trimmed();
        QSqlQuery kept = D::exec(db, QStringLiteral("SELECT ifnull(vhrGlobalCode, ''), ifnull(vhrName, '') FROM ShopItems"
                                                    " WHERE vhrShop=? AND intID=?"),
                                 {senderUser, itemId});
        // The line's own code and name win, and the sender's product fills in just what is blank.
        // Storing both with the line lets itemKeyFor match the product in the receiving shop
        // later, and keeps the name readable there.
        if (kept.next()) {
            code = code.isEmpty() ? kept.value(0).toString() : code;
            name = name.isEmpty() ? kept.value(1).toString() : name;
        }
        // A line without a decUnitChangeRate field is stored with a rate of 1, the same as the
        // column's default. A field that is present is parsed and refused when it is no amount.
        D::exec(db, QStringLiteral("INSERT INTO StoreAllotBillItems (intBillID, intItemID, vhrUnit, decAmount, decPrice, decMoney,"
                                   " decUnitChangeRate, vhrGlobalCode, vhrItemName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {billId, itemId, r.value(QStringLiteral("vhrUnit")), amount, price, money,
                 r.contains(QStringLiteral("decUnitChangeRate")) ? numberOf(r, "decUnitChangeRate") : 1.0, code, name});
    }
    // Checked after the lines have been written, which works because the throw keeps the caller
    // from reaching its commit.
    if (!(total >= 0))
        throw SoapFaultError(QStringLiteral("调拨单金额不能为负数"));
    return billId;
}

QString billCommit(const SoapCall &call, const QString &args)
{
    return run(call, "store_allotbillcommit", args, [&](const QSqlDatabase &db, const Shop &shop) {
        const QString code = param(args, "BillCode").trimmed();
        if (code.isEmpty())
            throw SoapFaultError(QStringLiteral("调拨单号不能为空"));
        // A bill sent again under its code is the same bill: a shop that
        // lost the first answer never makes two.
        QSqlQuery known = D::exec(db, QStringLiteral("SELECT intID FROM StoreAllotBills WHERE vhrBillCode=? AND intSourShopID=?"),
                                  {code, shop.id});
        if (known.next())
            return ShopSession::resultDocument(true, QString(), {{QStringLiteral("BillID"), known.value(0).toString()}});
        const qint64 dest = intParam(args, "DestShopID");
        // A missing DestShopID reads as 0 and fails the chain check, so it gets the same refusal
        // as the caller's own id or a shop of another chain.
        if (dest == shop.id || !inChain(db, dest, shop.chain))
            throw SoapFaultError(QStringLiteral("调拨目的店铺有误"));
        const auto items = embeddedRecords(param(args, "ItemDetails"));
        if (items.isEmpty())
            throw SoapFaultError(QStringLiteral("调拨单没有产品"));
        const qint64 id = insertBill(db, 1, code, param(args, "AnnexCode"), param(args, "BillDate"), shop.id, dest,
                                     param(args, "Note"), moneyParam(args, "TotalMoney", true), items);
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("BillID"), QString::number(id)}});
    });
}

QString billCancel(const SoapCall &call, const QString &args)
{
    return run(call, "store_allotbillcancel", args, [&](const QSqlDatabase &db, const Shop &shop) {
        // Only the sender can cancel, and only kind 1: a transfer from the warehouse is reported
        // as not existing, even to the head shop it names as source.
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT intCompleteStatus FROM StoreAllotBills WHERE intID=? AND intSourShopID=? AND intKind=1"),
                              {intParam(args, "BillID"), shop.id});
        if (!q.next())
            throw SoapFaultError(QStringLiteral("调拨单不存在"));
        // State 3 is the only one a bill can leave. Check and update share the transaction of
        // run(), so a bill confirmed earlier cannot be cancelled afterwards.
        if (q.value(0).toInt() != 3)
            throw SoapFaultError(QStringLiteral("调拨单已不能撤销"));
        D::exec(db, QStringLiteral("UPDATE StoreAllotBills SET intCompleteStatus=2, dtmCompleteTime=? WHERE intID=?"),
                {now(), intParam(args, "BillID")});
        return ShopSession::resultDocument(true, QString());
    });
}

QString billConfirm(const SoapCall &call, const QString &args)
{
    return run(call, "Store_ProductAllotShopConfirm", args, [&](const QSqlDatabase &db, const Shop &shop) {
        const qint64 id = intParam(args, "WHOptID");
        // Open to the receiver alone, but for both kinds of bill. WHOptID is the bill's id, the
        // value warehouseTransfers hands out as intWHOptID with each line.
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT intCompleteStatus FROM StoreAllotBills WHERE intID=? AND intDestShopID=?"),
                              {id, shop.id});
        if (!q.next())
            throw SoapFaultError(QStringLiteral("调拨单不存在"));
        if (q.value(0).toInt() != 3)
            throw SoapFaultError(QStringLiteral("调拨单已不能确认"));
        // Confirming changes the state and the completion time of the bill and nothing else; no
        // stock or product row is written here.
        D::exec(db, QStringLiteral("UPDATE StoreAllotBills SET intCompleteStatus=1, dtmCompleteTime=? WHERE intID=?"), {now(), id});
        return ShopSession::resultDocument(true, QString());
    });
}

QString historyPage(const SoapCall &call, const QString &args)
{
    return run(call, "store_getshopproductallotinfopage", args, [&](const QSqlDatabase &db, const Shop &shop) {
        const int cate = int(intParam(args, "AllotCate"));
        const qint64 relate = intParam(args, "RelateShopID");
        // Keeps a page between 1 and 500 rows, so a missing PageLines gives pages of one row and a
        // huge one cannot pull the whole table.
        const int lines = std::clamp(int(intParam(args, "PageLines")), 1, 500);
        const int page = std::max(0, int(intParam(args, "PageIndex")));
        // AllotCate 1 lists incoming bills, 2 outgoing ones and other values both. Warehouse
        // transfers appear for the receiver only. The date range takes in SDate and stops before
        // EDate, so a single day needs the following day as EDate, and an empty EDate matches
        // nothing. RelateShopID 0 switches the partner filter off.
        const QString where = QStringLiteral(
            " FROM StoreAllotBills b LEFT JOIN StoreShops s ON s.intID=b.intSourShopID"
            " LEFT JOIN StoreShops d ON d.intID=b.intDestShopID"
            " WHERE ((?<>2 AND b.intDestShopID=?) OR (?<>1 AND b.intSourShopID=? AND b.intKind=1))"
            " AND substr(b.dtmBillDate, 1, 10)>=? AND substr(b.dtmBillDate, 1, 10)<?"
            " AND (?=0 OR (b.intDestShopID=? AND b.intSourShopID=?) OR (b.intSourShopID=? AND b.intDestShopID=?))");
        // One value per placeholder, in the order of the text above; the partner filter alone
        // takes five. The same list serves the count and the page, so RecordCount matches the rows
        // that can be paged through.
        const QVariantList values{cate, shop.id, cate, shop.id, param(args, "SDate"), param(args, "EDate"),
                                  relate, shop.id, relate, shop.id, relate};
        QSqlQuery count = D::exec(db, QStringLiteral("SELECT count(*)") + where, values);
        count.next();
        QDomDocument doc = resultDoc({{QStringLiteral("RecordCount"), count.value(0).toString()}});
        // The partner list and the CanRequestAllotSource mark, which is 1 for the head shop and 0
        // for a branch, are sent only on demand.
        if (param(args, "RequestWarehouseSet") == QLatin1String("1")) {
            doc.documentElement().setAttribute(QStringLiteral("CanRequestAllotSource"),
                                               shop.user == shop.chain ? QStringLiteral("1") : QStringLiteral("0"));
            QSqlQuery shops = otherShops(db, shop);
            appendSet(doc, QStringLiteral("WarehouseSet"), shops);
        }
        // The three CASE expressions of the select list stand before the shared WHERE text, so
        // their shop ids are bound ahead of the common values.
        QVariantList pageValues{shop.id, shop.id, shop.id};
        pageValues += values;
        // PageIndex counts from 0: page 2 with 50 lines skips 100 rows.
        pageValues << lines << page * lines;
        // The type and the two money columns are seen from the caller's side, so the same bill is
        // incoming money for one shop and outgoing for the other. A warehouse transfer counts as
        // incoming for its receiver. The newest bill comes first.
        QSqlQuery rows = D::exec(
            db,
            QStringLiteral("SELECT b.intID, b.dtmCreateTime, b.vhrBillCode, b.vhrAnnexCode, b.dtmBillDate,"
                           " CASE WHEN b.intKind=2 THEN '仓库调入' WHEN b.intDestShopID=? THEN '调入' ELSE '调出' END AS vhrType,"
                           " b.intCompleteStatus, s.vhrShopName AS vhrSourShopName, d.vhrShopName AS vhrDestShopName,"
                           " CASE WHEN b.intDestShopID=? THEN b.decTotalMoney ELSE 0 END AS decInMoney,"
                           " CASE WHEN b.intSourShopID=? AND b.intKind=1 THEN b.decTotalMoney ELSE 0 END AS decOutMoney") +
                where + QStringLiteral(" ORDER BY b.intID DESC LIMIT ? OFFSET ?"),
            pageValues);
        appendSet(doc, QStringLiteral("AllotInfoPage"), rows);
        return doc.toString(-1);
    }, Access::Reads);
}

QString warehouseTransfers(const SoapCall &call, const QString &args)
{
    return run(call, "Store_GetShopAllotProductOperateSet", args, [&](const QSqlDatabase &db, const Shop &shop) {
        QDomDocument doc = resultDoc();
        // Lists what the shop still has to confirm. A transfer drops out once billConfirm has
        // moved it from state 3 to 1.
        QSqlQuery bills = D::exec(db,
                                  QStringLiteral("SELECT b.intID, b.vhrBillCode, b.vhrAnnexCode, b.dtmBillDate, b.decTotalMoney,"
                                                 " (SELECT count(*) FROM StoreAllotBillItems i WHERE i.intBillID=b.intID) AS intProductCount"
                                                 " FROM StoreAllotBills b WHERE b.intKind=2 AND b.intDestShopID=? AND b.intCompleteStatus=3"
                                                 " ORDER BY b.intID"),
                                  {shop.id});
        appendSet(doc, QStringLiteral("AllotOperateSet"), bills);
        // The lines of all waiting transfers come as one flat set, and intWHOptID ties each to its
        // bill. The filter is the same as for the bills above and both read one snapshot, so no
        // line arrives without its header.
        QSqlQuery items = D::exec(db,
                                  QStringLiteral("SELECT i.intID, i.intBillID AS intWHOptID, %1 AS intItemID, i.decAmount,"
                                                 " i.decMoney, i.vhrUnit, i.decUnitChangeRate, i.vhrGlobalCode,"
                                                 " i.vhrItemName AS vhrProductName FROM StoreAllotBillItems i JOIN StoreAllotBills b"
                                                 " ON b.intID=i.intBillID WHERE b.intKind=2 AND b.intDestShopID=?"
                                                 " AND b.intCompleteStatus=3 ORDER BY i.intID")
                                      .arg(itemKeyFor()),
                                  {shop.user, shop.id});
        appendSet(doc, QStringLiteral("AllotProductSet"), items);
        return doc.toString(-1);
    }, Access::Reads);
}

// ---- requests ---------------------------------------------------------------------

QString requestReady(const SoapCall &call, const QString &args)
{
    // Runs with write access, since headShopId goes through shopRow, which is able to insert a
    // row. The proposed code is counted over the requests of the whole chain and not just those of
    // this shop.
    return run(call, "store_shopallotrequestbillcreateready", args, [&](const QSqlDatabase &db, const Shop &shop) {
        QDomDocument doc = resultDoc({{QStringLiteral("BillCode"), newCode(db, "SQ", "StoreAllotRequests", shop.chain)}});
        // The attribute is added only when the setting is exactly "1"; in other cases the answer
        // does not carry it.
        const QString hidden = call.server->store().value(QStringLiteral("Transfers.") + shop.chain + QStringLiteral(".HideHeadStock"));
        if (hidden == QLatin1String("1"))
            doc.documentElement().setAttribute(QStringLiteral("SubShopCanShowHeadStock"), QStringLiteral("0"));
        // Next to the stock stands the amount that waiting requests already ask for. With 100 in
        // stock and waiting requests for 30 and 20, the row shows 100 as surplus and 50 as locked;
        // the two are not offset here. Keys are compared as the head shop's and turned into the
        // reader's on output. The first two values bound belong to that translation.
        QSqlQuery items = D::exec(
            db,
            QStringLiteral("SELECT %1 AS intItemID, w.decAmount AS decStoreAmountSurplus,"
                           " ifnull((SELECT sum(i.decAmount) FROM StoreAllotRequestItems i JOIN StoreAllotRequests r"
                           " ON r.intID=i.intRequestID WHERE r.intStatus=1 AND i.intItemID=w.intItemID"
                           " AND r.intSourShopID=?), 0) AS decAllotLockAmount, w.decPrice AS decAllotPrice"
                           " FROM StoreWarehouseStock w WHERE w.vhrChain=? ORDER BY w.intItemID")
                .arg(warehouseKeyFor(QStringLiteral("w.intItemID"))),
            {shop.user, shop.chain, headShopId(db, *call.server, shop.chain), shop.chain});
        appendSet(doc, QStringLiteral("AllotVolidItemSet"), items);
        return doc.toString(-1);
    });
}

QString requestCommit(const SoapCall &call, const QString &args)
{
    return run(call, "Store_AllotReuqestBillCommit", args, [&](const QSqlDatabase &db, const Shop &shop) {
        // BillID 0 makes a new request; another id changes one that the head shop has sent back.
        const qint64 id = intParam(args, "BillID");
        const auto items = embeddedRecords(param(args, "AllotItemSet"));
        if (items.isEmpty())
            throw SoapFaultError(QStringLiteral("未设置申请调拨的产品项目"));
        qint64 requestId = id;
        if (id == 0) {
            // The source is not a parameter: a request goes to the head shop of the caller's
            // chain, and starts in state 1, waiting.
            D::exec(db, QStringLiteral("INSERT INTO StoreAllotRequests (vhrBillCode, intShopID, intSourShopID, dtmCreateTime,"
                                       " intStatus) VALUES (?, ?, ?, ?, 1)"),
                    {param(args, "BillCode"), shop.id, headShopId(db, *call.server, shop.chain), now()});
            QSqlQuery last = D::exec(db, QStringLiteral("SELECT last_insert_rowid()"));
            last.next();
            requestId = last.value(0).toLongLong();
        } else {
            QSqlQuery q = D::exec(db, QStringLiteral("SELECT intStatus FROM StoreAllotRequests WHERE intID=? AND intShopID=?"),
                                  {id, shop.id});
            if (!q.next())
                throw SoapFaultError(QStringLiteral("调拨申请单不存在"));
            // State 4, sent back, is the only one that may be edited. While a request waits, the
            // head shop may be deciding on it, so its lines have to stay as they are.
            if (q.value(0).toInt() != 4)
                throw SoapFaultError(QStringLiteral("调拨申请单已不能修改"));
            // Puts the request back in the head shop's queue under its old id, and clears the
            // cause for which it was sent back.
            D::exec(db, QStringLiteral("UPDATE StoreAllotRequests SET intStatus=1, vhrBillCode=?, vhrBackCause='',"
                                       " dtmCreateTime=? WHERE intID=?"),
                    {param(args, "BillCode"), now(), id});
            // The new set replaces the old lines completely, so a product left out of it is gone
            // from the request. Approved amounts go with the old lines, and the new ones start
            // without any.
            D::exec(db, QStringLiteral("DELETE FROM StoreAllotRequestItems WHERE intRequestID=?"), {id});
        }
        // Lines are stored under the head shop's keys. The locked amount in requestReady and the
        // bill made by requestToBill both rely on that, and requestDetails translates the keys
        // back for the asking shop. A bad number throws here, which also undoes the header and the
        // deletion above.
        for (const auto &r : items)
            D::exec(db, QStringLiteral("INSERT INTO StoreAllotRequestItems (intRequestID, intItemID, decAmount, decPrice)"
                                       " VALUES (?, ?, ?, ?)"),
                    {requestId, warehouseKeyOf(db, shop, r.value(QStringLiteral("intItemID")).toLongLong()), numberOf(r, "decAmount"),
                     numberOf(r, "decPrice")});
        return ShopSession::resultDocument(true, QString());
    });
}

QString requestCancel(const SoapCall &call, const QString &args)
{
    return run(call, "Store_AllotRequestBillCancel", args, [&](const QSqlDatabase &db, const Shop &shop) {
        // Looks among the caller's own requests only, so the head shop cannot cancel one on this
        // path; it sends a request back instead.
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT intStatus FROM StoreAllotRequests WHERE intID=? AND intShopID=?"),
                              {intParam(args, "BillID"), shop.id});
        if (!q.next())
            throw SoapFaultError(QStringLiteral("调拨申请单不存在"));
        // Both a waiting request (1) and one sent back (4) can be withdrawn. One already turned
        // into a bill (3) or cancelled (2) cannot.
        if (q.value(0).toInt() != 1 && q.value(0).toInt() != 4)
            throw SoapFaultError(QStringLiteral("调拨申请单已不能作废"));
        D::exec(db, QStringLiteral("UPDATE StoreAllotRequests SET intStatus=2, dtmCompleteTime=? WHERE intID=?"),
                {now(), intParam(args, "BillID")});
        return ShopSession::resultDocument(true, QString());
    });
}

// Two select columns for a query whose outer table has the alias r. The text starts with a space
// and has no comma at the end, so the statement around it must supply the commas. The money is
// taken from the requested amounts, not the approved ones: 2 at 5 and 3 at 4 give 22. The ifnull
// turns the empty sum of a request without lines into 0.
const char *kRequestTotals = " (SELECT count(*) FROM StoreAllotRequestItems i WHERE i.intRequestID=r.intID) AS intItemCount,"
                             " ifnull((SELECT sum(i.decAmount*i.decPrice) FROM StoreAllotRequestItems i"
                             " WHERE i.intRequestID=r.intID), 0) AS decMoney";

QString requestSheetPage(const SoapCall &call, const QString &args)
{
    return run(call, "Store_GetShopProductAllotReuqestBillSheetPage", args, [&](const QSqlDatabase &db, const Shop &shop) {
        const int status = int(intParam(args, "Status"));
        const int lines = std::clamp(int(intParam(args, "PageLines")), 1, 500);
        // Status 0 lists requests in every state, which is also what a missing parameter gives.
        // The count uses the same condition as the page below.
        QSqlQuery count = D::exec(db, QStringLiteral("SELECT count(*) FROM StoreAllotRequests WHERE intShopID=? AND (?=0 OR intStatus=?)"),
                                  {shop.id, status, status});
        count.next();
        QDomDocument doc = resultDoc();
        // StartIndex is the number of rows to skip and not a page number, unlike PageIndex in
        // historyPage; a negative one is treated as 0.
        QSqlQuery rows = D::exec(db,
                                 QStringLiteral("SELECT r.intID, r.intID AS intDetailID, r.vhrBillCode, r.dtmCreateTime, r.dtmCompleteTime,") +
                                     QLatin1String(kRequestTotals) +
                                     QStringLiteral(", r.intStatus FROM StoreAllotRequests r WHERE r.intShopID=? AND (?=0 OR r.intStatus=?)"
                                                    " ORDER BY r.intID DESC LIMIT ? OFFSET ?"),
                                 {shop.id, status, status, lines, std::max<qint64>(0, intParam(args, "StartIndex"))});
        appendSet(doc, QStringLiteral("AllotRequestSet"), rows);
        // The total is set on the AllotRequestSet element, so this has to come after appendSet has
        // created it.
        doc.documentElement().firstChildElement(QStringLiteral("AllotRequestSet"))
            .setAttribute(QStringLiteral("RecordCount"), count.value(0).toString());
        return doc.toString(-1);
    }, Access::Reads);
}

QString requestDetails(const SoapCall &call, const QString &args)
{
    return run(call, "Store_GetAllotRequestBillDetails", args, [&](const QSqlDatabase &db, const Shop &shop) {
        // The asking shop's view of its own request. A request that is not finished has no
        // completion time, and the ifnull makes that an empty attribute.
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT vhrBillCode, dtmCreateTime, ifnull(dtmCompleteTime, ''), intStatus, vhrBackCause"
                                                 " FROM StoreAllotRequests WHERE intID=? AND intShopID=?"),
                              {intParam(args, "BillID"), shop.id});
        if (!q.next())
            throw SoapFaultError(QStringLiteral("调拨申请单不存在"));
        QDomDocument doc = resultDoc({{QStringLiteral("vhrBillCode"), q.value(0).toString()},
                                      {QStringLiteral("dtmCreateTime"), q.value(1).toString()},
                                      {QStringLiteral("dtmCompleteTime"), q.value(2).toString()},
                                      {QStringLiteral("intStatus"), q.value(3).toString()},
                                      {QStringLiteral("vhrBackCause"), q.value(4).toString()}});
        // The lines are stored under the head shop's keys and are shown under the reader's. The
        // reader and the head shop are bound first, for the translation in the select list, and
        // the request id last.
        QSqlQuery items = D::exec(db, QStringLiteral("SELECT i.intID, %1 AS intItemID, i.decAmount, i.decPrice FROM StoreAllotRequestItems i"
                                                     " WHERE i.intRequestID=? ORDER BY i.intID")
                                          .arg(warehouseKeyFor(QStringLiteral("i.intItemID"))),
                                  {shop.user, shop.chain, intParam(args, "BillID")});
        appendSet(doc, QStringLiteral("ItemSet"), items);
        return doc.toString(-1);
    }, Access::Reads);
}

QString requestsToDispose(const SoapCall &call, const QString &args)
{
    return run(call, "store_stopallotrequestdisposeinfoset", args, [&](const QSqlDatabase &db, const Shop &shop) {
        QDomDocument doc = resultDoc();
        if (param(args, "GetCanAllotShopSet") == QLatin1String("1")) {
            QSqlQuery shops = otherShops(db, shop);
            appendSet(doc, QStringLiteral("DestShopSet"), shops);
        }
        // The requests waiting at the caller as their source, oldest first. For a shop that no
        // request names as source the set is empty. Sending back, cancelling or billing a request
        // takes it off this list, as each of these changes state 1.
        QSqlQuery rows = D::exec(db,
                                 QStringLiteral("SELECT r.intID, r.dtmCreateTime, r.vhrBillCode, s.vhrShopName, r.intShopID,") +
                                     QLatin1String(kRequestTotals) +
                                     QStringLiteral(" FROM StoreAllotRequests r LEFT JOIN StoreShops s ON s.intID=r.intShopID"
                                                    " WHERE r.intSourShopID=? AND r.intStatus=1 ORDER BY r.intID"),
                                 {shop.id});
        appendSet(doc, QStringLiteral("AllotRequestSet"), rows);
        return doc.toString(-1);
    });
}

QString requestInfo(const SoapCall &call, const QString &args)
{
    return run(call, "store_getallotrequestbillinfo", args, [&](const QSqlDatabase &db, const Shop &shop) {
        const qint64 id = intParam(args, "BillID");
        // Unlike requestDetails this does not refuse an unknown id: a request that was not sent to
        // the caller gives a successful answer with two empty sets.
        QSqlQuery head = D::exec(db,
                                 QStringLiteral("SELECT r.intID, r.vhrBillCode, s.vhrShopName, r.dtmCreateTime, r.vhrAnnexCode, r.vhrBackCause"
                                                " FROM StoreAllotRequests r LEFT JOIN StoreShops s ON s.intID=r.intShopID"
                                                " WHERE r.intID=? AND r.intSourShopID=?"),
                                 {id, shop.id});
        QDomDocument doc = resultDoc();
        appendSet(doc, QStringLiteral("BasicInfo"), head);
        // The lines of a request sent to this shop only, as its head.
        QSqlQuery items = D::exec(db, QStringLiteral("SELECT intID, intItemID, decAmount, decPrice, decApproveAmount"
                                                     " FROM StoreAllotRequestItems WHERE intRequestID=? AND intRequestID IN"
                                                     " (SELECT intID FROM StoreAllotRequests WHERE intSourShopID=?)"
                                                     " ORDER BY intID"),
                                  {id, shop.id});
        appendSet(doc, QStringLiteral("ItemSet"), items);
        return doc.toString(-1);
    }, Access::Reads);
}

// The request's state at the source; refuses one that is not waiting.
void requireWaiting(const QSqlDatabase &db, qint64 id, const Shop &shop)
{
    // Called first by requestToBill and requestBack, inside the same transaction as their update,
    // so of two attempts to settle a request the second finds state 3 or 4 and is refused.
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT intStatus FROM StoreAllotRequests WHERE intID=? AND intSourShopID=?"),
                          {id, shop.id});
    if (!q.next())
        throw SoapFaultError(QStringLiteral("调拨申请单不存在"));
    if (q.value(0).toInt() != 1)
        throw SoapFaultError(QStringLiteral("调拨申请单已被处理"));
}

QString requestToBill(const SoapCall &call, const QString &args)
{
    return run(call, "store_allotrequesttransallotbill", args, [&](const QSqlDatabase &db, const Shop &shop) {
        const qint64 id = intParam(args, "BillID");
        requireWaiting(db, id, shop);
        // "line,amount;line,amount": the approved quantities that differ.
        const QStringList approved = param(args, "ApproveAmountSet").split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &entry : approved) {
            const QStringList parts = entry.split(QLatin1Char(','));
            bool okLine = false, okAmount = false;
            const qint64 line = parts.value(0).toLongLong(&okLine);
            const double amount = parts.value(1).toDouble(&okAmount);
            // A missing part reads as empty text and fails to convert, while the size check
            // catches surplus parts. One bad entry refuses the whole call, and approvals written
            // for earlier entries are not committed.
            if (parts.size() != 2 || !okLine || !okAmount || amount < 0)
                throw SoapFaultError(QStringLiteral("参数ApproveAmountSet有误"));
            // The request id in the condition keeps a line id that belongs to another request from
            // being changed; such an entry updates nothing.
            D::exec(db, QStringLiteral("UPDATE StoreAllotRequestItems SET decApproveAmount=? WHERE intID=? AND intRequestID=?"),
                    {amount, line, id});
        }
        // Must run after the loop: it fills only lines still without an approved amount, so an
        // explicit 0 stays 0 and is not reset to the requested quantity.
        D::exec(db, QStringLiteral("UPDATE StoreAllotRequestItems SET decApproveAmount=decAmount"
                                   " WHERE intRequestID=? AND decApproveAmount IS NULL"),
                {id});
        QList<QHash<QString, QString>> items;
        double total = 0;
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT intItemID, decApproveAmount, decPrice FROM StoreAllotRequestItems"
                                                 " WHERE intRequestID=? AND decApproveAmount>0 ORDER BY intID"),
                              {id});
        while (q.next()) {
            // Billed by the approved amount at the price in the request: 5 at 2.5 gives 12.5, and
            // the total adds up these line sums.
            const double money = q.value(1).toDouble() * q.value(2).toDouble();
            total += money;
            // Uses the field names insertBill reads. No code or name is given, so insertBill takes
            // them from the head shop's products; the keys fit, as the head shop is the sender
            // here.
            items.append({{QStringLiteral("intItemID"), q.value(0).toString()},
                          {QStringLiteral("decAmount"), q.value(1).toString()},
                          {QStringLiteral("decPrice"), q.value(2).toString()},
                          {QStringLiteral("decMoney"), D::number(money)}});
        }
        // The shop that asked becomes the destination of the bill, with the caller as its source.
        QSqlQuery r = D::exec(db, QStringLiteral("SELECT intShopID FROM StoreAllotRequests WHERE intID=?"), {id});
        r.next();
        const QString code = newCode(db, "DB", "StoreAllotBills", shop.chain);
        insertBill(db, 1, code, param(args, "AnnexCode"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), shop.id,
                   r.value(0).toLongLong(), QString(), total, items);
        // State 3 closes the request in the same transaction that made the bill, so neither can
        // exist without the other. The annex code is kept on both.
        D::exec(db, QStringLiteral("UPDATE StoreAllotRequests SET intStatus=3, dtmCompleteTime=?, vhrAnnexCode=? WHERE intID=?"),
                {now(), param(args, "AnnexCode"), id});
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("AllotBillCode"), code}});
    });
}

QString requestBack(const SoapCall &call, const QString &args)
{
    return run(call, "store_backallotrequest", args, [&](const QSqlDatabase &db, const Shop &shop) {
        const qint64 id = intParam(args, "BillID");
        requireWaiting(db, id, shop);
        // Moves the request from 1 to 4 and stores the cause. The asking shop may then change and
        // send it again through requestCommit, or withdraw it with requestCancel.
        D::exec(db, QStringLiteral("UPDATE StoreAllotRequests SET intStatus=4, dtmCompleteTime=?, vhrBackCause=? WHERE intID=?"),
                {now(), param(args, "BackCause"), id});
        return ShopSession::resultDocument(true, QString());
    });
}

// ---- prices ---------------------------------------------------------------------

QString priceData(const SoapCall &call, const QString &args)
{
    return run(call, "store_getproductallotpricedata", args, [&](const QSqlDatabase &db, const Shop &shop) {
        QDomDocument doc = resultDoc({{QStringLiteral("AllotPriceInheritedMode"),
                                       call.server->store().value(QStringLiteral("Transfers.") + shop.chain +
                                                                      QStringLiteral(".PriceMode"),
                                                                  QStringLiteral("0"))}});
        // Here the caller is part of the list, unlike in otherShops, since its own transfer price
        // can be set as well.
        QSqlQuery shops = D::exec(db, QStringLiteral("SELECT intID AS intShopID, vhrShopName FROM StoreShops WHERE vhrChain=? ORDER BY intID"),
                                  {shop.chain});
        appendSet(doc, QStringLiteral("ShopSet"), shops);
        // Rows with intShopID 0 are the chain's prices and have no entry in ShopSet. Prices are
        // sent as stored, without working out which one applies to a shop; allotPrice does that.
        QSqlQuery prices = D::exec(db, QStringLiteral("SELECT intShopID, intItemID, decPrice FROM StoreAllotPrices WHERE vhrChain=?"
                                                      " ORDER BY intShopID, intItemID"),
                                   {shop.chain});
        appendSet(doc, QStringLiteral("PriceSet"), prices);
        return doc.toString(-1);
    }, Access::Reads);
}

QString setPrice(const SoapCall &call, const QString &args)
{
    return run(call, "store_setproductallotprice", args, [&](const QSqlDatabase &db, const Shop &shop) {
        if (shop.user != shop.chain)
            throw SoapFaultError(QStringLiteral("只有总店可以设置调拨单价"));
        const qint64 shopId = intParam(args, "ShopID");
        const qint64 item = intParam(args, "ItemID");
        const double price = moneyParam(args, "Price");
        // Shop 0 is let through because it stands for the whole chain and has no row to be checked
        // against.
        if (shopId != 0 && !inChain(db, shopId, shop.chain))
            throw SoapFaultError(QStringLiteral("店铺有误"));
        // A negative price removes the entry. A shop then falls back to the chain's price in
        // allotPrice, and with the chain's price gone too the answer is -1. A price of 0 is stored
        // like any other.
        if (price < 0)
            D::exec(db, QStringLiteral("DELETE FROM StoreAllotPrices WHERE vhrChain=? AND intShopID=? AND intItemID=?"),
                    {shop.chain, shopId, item});
        else
            D::exec(db, QStringLiteral("INSERT OR REPLACE INTO StoreAllotPrices (vhrChain, intShopID, intItemID, decPrice)"
                                       " VALUES (?, ?, ?, ?)"),
                    {shop.chain, shopId, item, price});
        // On request, a change of the chain's price drops the separate prices of this product in
        // all shops, so that they follow the chain's again. Prices of other products stay.
        if (shopId == 0 && param(args, "ClearShopAllotPriceAfterAllotPriceChanged") == QLatin1String("1"))
            D::exec(db, QStringLiteral("DELETE FROM StoreAllotPrices WHERE vhrChain=? AND intShopID<>0 AND intItemID=?"),
                    {shop.chain, item});
        return ShopSession::resultDocument(true, QString());
    });
}

// ---- the warehouse's stock -----------------------------------------------------------

// The head shop is the chain's warehouse: the stock of a product it uploads
// (each product's stock after a booking, or all of them at once, while the
// shop uploads its stock) is what the chain's requests may take, at the
// product's cost. A branch's own stock is its own, no warehouse's, and a
// product the head shop never uploaded (another shop's key) is kept nowhere:
// the upload is taken and nothing is written, as for any row the server
// does not keep. A quantity that is no amount writes nothing either.
void takeShopStock(const SoapCall &call, const QString &shop, int action, const QDomDocument &record, qint64)
{
    // Called for uploaded stock records. An action of 2 removes the product from the warehouse and
    // others store its stock. Everything that can be decided from the record alone is decided
    // before the database is opened.
    ServerStore &store = call.server->store();
    if (shop.isEmpty() || !store.value(QStringLiteral("Shop.") + shop + QStringLiteral(".HeadShop")).trimmed().isEmpty())
        return;
    const QHash<QString, QString> row = ShopDataHooks::firstRecord(record);
    // The key comes from intProductID, or from intID when the record has no such field. A field
    // that is present but empty does not fall back; it reads as 0 and the record is passed over.
    const qint64 item = row.value(QStringLiteral("intProductID"), row.value(QStringLiteral("intID"))).trimmed().toLongLong();
    if (item <= 0)
        return;
    const auto amount = Money::parse(row.value(QStringLiteral("decAmount")));
    const auto cost = Money::parse(row.value(QStringLiteral("decCostTotal")));
    if (action == 1 && !amount)
        return;
    store.withDatabase([&](const QSqlDatabase &db) {
        ensureTables(db);
        D::Transaction tx(db);
        // Serves two ends: it shows that the head shop keeps this product, and it fetches the
        // product's own cost as a price to fall back on.
        QSqlQuery known = D::exec(db, QStringLiteral("SELECT ifnull(decCost, 0) FROM ShopItems WHERE vhrShop=? AND intID=?"),
                                  {shop, item});
        if (!known.next())
            return 0;
        if (action == 2) {
            D::exec(db, QStringLiteral("DELETE FROM StoreWarehouseStock WHERE vhrChain=? AND intItemID=?"), {shop, item});
        } else {
            // The unit price is the total cost divided by the quantity: 250 for 20 pieces gives
            // 12.5. With no positive quantity, or a cost that does not parse, the cost kept with
            // the product is used, which also avoids dividing by zero.
            const double price = (cost && *amount > 0) ? *cost / *amount : known.value(0).toDouble();
            // The upload states the stock as it is and not a change to it, so the row is replaced
            // and sending the same record twice does no harm. The shop's user name serves as the
            // chain, since only a head shop gets this far.
            D::exec(db, QStringLiteral("INSERT OR REPLACE INTO StoreWarehouseStock (vhrChain, intItemID, decAmount, decPrice)"
                                       " VALUES (?, ?, ?, ?)"),
                    {shop, item, *amount, Money::round(price)});
        }
        tx.commit();
        return 0;
    });
}

// Registers the sink when the program initialises its static objects, so no other code has to call
// it.
const ShopDataHooks::SinkRegistration shopStockSink("product_shopstock", takeShopStock);

// The verb text must be the same as the one the function hands to run(), where it forms the key of
// the scripted failure. The Reads mark goes with the functions that pass Access::Reads; when one
// of the two changes, the other has to change with it.
const CommonVerbRegistry::Registration r1("store_getproductallotbilldetails", billDetails, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration r2("store_getproductallotprice", billPrice, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration r3("store_allotbillcommit", billCommit);
const CommonVerbRegistry::Registration r4("store_allotbillcancel", billCancel);
const CommonVerbRegistry::Registration r5("Store_ProductAllotShopConfirm", billConfirm);
const CommonVerbRegistry::Registration r6("store_getshopproductallotinfopage", historyPage, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration r7("Store_GetShopAllotProductOperateSet", warehouseTransfers, CommonVerbRegistry::Reads{});
// Without the Reads mark, as requestReady runs with write access.
const CommonVerbRegistry::Registration r8("store_shopallotrequestbillcreateready", requestReady);
const CommonVerbRegistry::Registration r9("Store_AllotReuqestBillCommit", requestCommit);
const CommonVerbRegistry::Registration r10("Store_AllotRequestBillCancel", requestCancel);
const CommonVerbRegistry::Registration r11("Store_GetShopProductAllotReuqestBillSheetPage", requestSheetPage, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration r12("Store_GetAllotRequestBillDetails", requestDetails, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration r13("store_stopallotrequestdisposeinfoset", requestsToDispose);
const CommonVerbRegistry::Registration r14("store_getallotrequestbillinfo", requestInfo, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration r15("store_allotrequesttransallotbill", requestToBill);
const CommonVerbRegistry::Registration r16("store_backallotrequest", requestBack);
const CommonVerbRegistry::Registration r17("store_getproductallotpricedata", priceData, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration r18("store_setproductallotprice", setPrice);

} // namespace

void StoreTransfers::SetWarehouseStock(ServerStore &store, const QString &headShop, int itemId, double amount, double price)
{
    // headShop is the user name that names the chain, and itemId is the head shop's own key. The
    // row is written as given, without the product check or the rounding that takeShopStock
    // applies. One statement needs no transaction around it.
    store.withDatabase([&](const QSqlDatabase &db) {
        ensureTables(db);
        D::exec(db, QStringLiteral("INSERT OR REPLACE INTO StoreWarehouseStock (vhrChain, intItemID, decAmount, decPrice) VALUES (?, ?, ?, ?)"),
                {headShop, itemId, amount, price});
        return 0;
    });
}

int StoreTransfers::AddWarehouseTransfer(ServerStore &store, const QString &shop, const QString &billCode, int itemId,
                                         double amount, double money)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTables(db);
        // The shop needs its StoreShops row, which is made by the first transfer call of a shop in
        // its chain. Until then nothing is written and the result is 0.
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT intID, vhrChain FROM StoreShops WHERE vhrUserName=?"), {shop});
        if (!q.next())
            return 0;
        const qint64 dest = q.value(0).toLongLong();
        // The chain's name is the head shop's user name, so this finds the source of the transfer.
        // Without such a row the source is 0, which the reading queries allow for with their left
        // joins.
        QSqlQuery h = D::exec(db, QStringLiteral("SELECT intID FROM StoreShops WHERE vhrUserName=?"), {q.value(1).toString()});
        const qint64 head = h.next() ? h.value(0).toLongLong() : 0;
        // The header and its lines are one write: a refused line leaves no
        // transfer without lines for the shop to confirm.
        D::Transaction tx(db);
        try {
            // Kind 2 marks the transfer as the warehouse's. The unit price is worked out from the
            // total: 60 for 12 pieces gives 5. An amount of 0 gets the price 0 so that nothing is
            // divided by it, and insertBill then refuses the line.
            const qint64 id = insertBill(db, 2, billCode, QString(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                                         head, dest, QString(), money,
                                         {{{QStringLiteral("intItemID"), QString::number(itemId)},
                                           {QStringLiteral("decAmount"), D::number(amount)},
                                           {QStringLiteral("decPrice"), D::number(amount ? money / amount : 0)},
                                           {QStringLiteral("decMoney"), D::number(money)}}});
            tx.commit();
            return int(id);
        } catch (const SoapFaultError &) {
            // A refusal is reported as 0, the same as an unknown shop, and the transaction ends
            // without its commit.
            return 0;
        }
    });
}

int StoreTransfers::BillStatus(ServerStore &store, const QString &billCode)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTables(db);
        // Codes are counted per chain, so two chains can have a bill with the same code; the
        // newest one answers. The result is 3 while waiting, 1 when confirmed, 2 when cancelled
        // and -1 when no bill has the code.
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT intCompleteStatus FROM StoreAllotBills WHERE vhrBillCode=? ORDER BY intID DESC"),
                              {billCode});
        return q.next() ? q.value(0).toInt() : -1;
    });
}

int StoreTransfers::BillCount(ServerStore &store, const QString &billCode)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTables(db);
        // Counts over all chains and all states, so a cancelled bill is included. It can show that
        // a bill sent twice under one code was stored once.
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT count(*) FROM StoreAllotBills WHERE vhrBillCode=?"), {billCode});
        return q.next() ? q.value(0).toInt() : 0;
    });
}

} // namespace quellix
