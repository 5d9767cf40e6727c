/*
 * Keeps the balances of member cards, their accounts and the members' credit, and writes a detail
 * row for each movement. A request enters through run, which makes the tables, opens a transaction
 * and turns a thrown Refusal into the refusal document, or through read, which works on a
 * snapshot. Inside, the param and attr readers check the input, book and creditConsume move a
 * balance and insert the detail, and cancel and creditCancel undo it. Booking keys and bill keys,
 * stored beside the details, tell a repeated request from a new one, so they are looked up before
 * anything is booked.
 */
#include "CardLedger.h"

#include "ChainScope.h"
#include "MemberServiceData.h"
#include "MirrorChangeStamp.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapFaultError.h"

#include "core/tools/Tvx_StrTools.h"
#include "core/tools/InputLimits.h"
#include "core/tools/Money.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <QUuid>

#include <cmath>

namespace quellix {

namespace {

using D = MemberServiceData;

// Balances are money at cents and uses at four places: a sum that drifts
// below that never counts as below zero.
constexpr double kMoneyEps = 0.004;
// Uses are added up without rounding, so this margin alone absorbs the drift: a remainder of
// -0.00001 still counts as zero, while -0.0001 is a shortage.
constexpr double kTimeEps = 0.00004;

// Rounds to the nearest cent, with halves going away from zero on both sides. New balances pass
// through here before they are stored, so binary remainders do not pile up from one booking to the
// next.
double cents(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// Each booking of a settlement carries the key its run made, so that the
// run finds and cancels its own booking whatever else stands under the same
// bill code or detail id (a copied shop file, a server restored from an
// older backup that hands out ids again). Rows booked before keys existed
// keep none: no key is made up for them. A batch's reply is kept under the
// batch's key, so a request sent again answers what the first one booked.
void ensureBookingKeys(const QSqlDatabase &db)
{
    // The column has to exist before the index that names it. The index leaves out NULL, so many
    // rows may go without a key, but an empty text is not NULL and could stand only once; keepKey
    // therefore writes nothing for an empty key.
    D::ensureColumn(db, "SvrAccountDetails", "BookingKey TEXT");
    D::exec(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_SvrAccountDetails_BookingKey ON SvrAccountDetails"
                               " (BookingKey) WHERE BookingKey IS NOT NULL"));
    // The credit table is not made here, so a store that does not have it yet is passed over
    // instead of failing on the missing table.
    if (db.tables().contains(QStringLiteral("SvrCreditDetails"))) {
        D::ensureColumn(db, "SvrCreditDetails", "BookingKey TEXT");
        D::exec(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_SvrCreditDetails_BookingKey ON SvrCreditDetails"
                                   " (BookingKey) WHERE BookingKey IS NOT NULL"));
    }
    // The key is the primary key, so one batch key can hold one reply. lookUpKey asks this table
    // first and treats a key found here as taken.
    D::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SvrBatchPayReplies (BookingKey TEXT PRIMARY KEY, GUID TEXT,"
                               " Reply TEXT, CreateTime TEXT, ShopUser TEXT DEFAULT '')"));
    D::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_SvrBatchPayDetails_GUID ON SvrBatchPayDetails (GUID)"));
    // Keys a shop asked after that held no booking: closed for good.
    D::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SvrClosedBookingKeys (BookingKey TEXT PRIMARY KEY, ShopUser TEXT,"
                               " CreateTime TEXT)"));
    // The bill a keyed booking pays, in its one form: rows booked before
    // keep none, and none is made up for them.
    for (const char *table : {"SvrAccountDetails", "SvrCreditDetails", "SvrCardAccountDetails", "SvrCentDetails"}) {
        // Two of these tables belong to other verbs and the credit table is optional, so each one
        // is checked before its column and index are added.
        if (!db.tables().contains(QLatin1String(table)))
            continue;
        D::ensureColumn(db, table, "BillKey TEXT");
        D::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_BillKey ON %1 (BillKey) WHERE BillKey IS NOT NULL")
                        .arg(QLatin1String(table)));
    }
}

// Can run again on a store that already has the tables, since each step creates only what is
// absent. The order matters: tables first, then the added column, then the indexes, and the
// booking keys at the end.
void makeTables(const QSqlDatabase &db)
{
    for (const char *sql : {
             "CREATE TABLE IF NOT EXISTS SvrCardAccounts (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardID INTEGER,"
             " AccountCate INTEGER, ItemID INTEGER DEFAULT 0, PackageID INTEGER DEFAULT 0, ACateID INTEGER DEFAULT 0,"
             " GUID TEXT, Status INTEGER DEFAULT 0, MoneySurplus REAL DEFAULT 0, FundSurplus REAL DEFAULT 0,"
             " TimeSurplus REAL DEFAULT 0, CreateTime TEXT, LifeLimitDate TEXT DEFAULT '')",
             "CREATE TABLE IF NOT EXISTS SvrCardPackages (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardID INTEGER,"
             " PackageItemID INTEGER, Status INTEGER DEFAULT 0, BillCode TEXT, CreateTime TEXT,"
             " LifeLimitDate TEXT DEFAULT '')",
             "CREATE TABLE IF NOT EXISTS SvrAccountDetails (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardID INTEGER,"
             " AccountID INTEGER DEFAULT 0, AccountCate INTEGER, Kind INTEGER, Money REAL DEFAULT 0,"
             " Fund REAL DEFAULT 0, Times REAL DEFAULT 0, BillCode TEXT, GUID TEXT DEFAULT '',"
             " Cancelled INTEGER DEFAULT 0, CreateTime TEXT)",
             // The batches a bill's GUID paid: a second batch of a GUID whose
             // bookings still stand is a double payment.
             "CREATE TABLE IF NOT EXISTS SvrBatchPayDetails (GUID TEXT COLLATE NOCASE, Kind INTEGER, DetailID INTEGER)",
             "CREATE TABLE IF NOT EXISTS SvrExtraAccountCates (ID INTEGER PRIMARY KEY AUTOINCREMENT, Code TEXT,"
             " Name TEXT)",
             "CREATE TABLE IF NOT EXISTS SvrFundModes (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardTypeID INTEGER,"
             " Code TEXT, Name TEXT, IsDefault INTEGER DEFAULT 0, TotalFundMoney REAL DEFAULT 0,"
             " OpenCardPresentMoney REAL DEFAULT 0, AlonePresent INTEGER)",
             "CREATE TABLE IF NOT EXISTS SvrFundModeDetails (ID INTEGER PRIMARY KEY AUTOINCREMENT, FundModeID INTEGER,"
             " AccountCate INTEGER, ItemID INTEGER DEFAULT 0, ACateID INTEGER DEFAULT 0, FundTime REAL DEFAULT 0,"
             " AccountMoney REAL DEFAULT 0, FundMoney REAL DEFAULT 0, AlonePresent INTEGER DEFAULT 0)"})
        D::exec(db, QString::fromLatin1(sql));
    // Each booking names the shop that made it: bill codes are only unique
    // within a shop.
    D::ensureColumn(db, "SvrAccountDetails", "ShopUser TEXT DEFAULT ''");
    // A card's accounts, packages and bookings are read by the card (the
    // card's money and points by the card, an account's by the account):
    // the history of other cards is never walked.
    for (const char *sql : {"CREATE INDEX IF NOT EXISTS ix_SvrAccountDetails_Account ON SvrAccountDetails"
                            " (AccountID, CardID, AccountCate)",
                            "CREATE INDEX IF NOT EXISTS ix_SvrCardAccounts_Card ON SvrCardAccounts (CardID, AccountCate)",
                            "CREATE INDEX IF NOT EXISTS ix_SvrCardPackages_Card ON SvrCardPackages (CardID)"})
        D::exec(db, QString::fromLatin1(sql));
    MirrorChangeStamp::ensure(db);
    // Comes last because it alters SvrAccountDetails and indexes SvrBatchPayDetails, which the
    // statements above create.
    ensureBookingKeys(db);
}

QString refusedDocument(const QString &cause)
{
    return ShopSession::resultDocument(false, cause);
}

// Leaves the work by exception, so nothing after the call runs and no caller needs a return behind
// it. run and read catch the Refusal and answer with its cause; in run the commit is skipped as
// well.
[[noreturn]] void refuse(const char *cause)
{
    throw CardLedger::Refusal{QString::fromUtf8(cause)};
}

// An amount is a size: the verb says which way it goes, so a negative one
// would turn a deduction into an addition.
double nonNegative(double v, const char *name)
{
    if (v < 0)
        throw CardLedger::Refusal{QStringLiteral("参数%1不能为负数").arg(QString::fromLatin1(name))};
    return v;
}

} // namespace

// Makes the same tables for callers that hold a database but do not come through run or read,
// which do it themselves through ensureOnce.
void CardLedger::ensureTables(const QSqlDatabase &db)
{
    makeTables(db);
}

const QString CardLedger::kSettledBefore = QStringLiteral("该账单已经结算过，不能重复结算");

// Brings the spellings of one GUID to a single form, so that they can be compared as plain text: "
// {AB-12} " and "ab-12" both become "ab-12". One pair of braces is taken off, and only when both
// are there. An empty result means that no bill was named, and the callers then skip their bill
// check.
QString CardLedger::billKey(const QString &guid)
{
    QString key = guid.trimmed();
    if (key.startsWith(QLatin1Char('{')) && key.endsWith(QLatin1Char('}')))
        key = key.mid(1, key.size() - 2).trimmed();
    return key.toLower();
}

// Asks whether a booking of this bill still stands that the given run did not make. One query goes
// over the four booking tables and the older batches, and a single row is enough for a yes.
// Cancelled bookings do not count, so a bill whose bookings were all taken back can be settled
// again.
bool CardLedger::otherRunStands(const QSqlDatabase &db, const QString &guid, const QString &key)
{
    const QString bill = billKey(guid);
    if (bill.isEmpty())
        return false;
    // A key is "<run>.<place>[.<index>]": the run's own bookings begin so.
    // Without a key every standing booking of the bill is another's. Only
    // the calling shop's bookings count (a copy or a backup of its file is
    // the same shop): a GUID another chain's shop sends never stops this
    // one's bill. Rows of an older file that name no shop count for any.
    const QString run = key.isEmpty() ? QString() : key.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.');
    const QString shop = D::requestShop();
    QStringList parts;
    QVariantList values;
    for (const char *table : {"SvrAccountDetails", "SvrCreditDetails", "SvrCardAccountDetails", "SvrCentDetails"}) {
        // The run is compared by substr and its length, not by LIKE, so a % or _ in a key has no
        // special meaning. With the key "r7.2.1" the run is "r7."; the dot at its end keeps
        // "r70.1" from passing as the same run.
        parts << QStringLiteral("SELECT 1 FROM %1 WHERE BillKey=? AND Cancelled=0 AND ifnull(ShopUser, '') IN ('', ?)"
                                " AND (? = '' OR BookingKey IS NULL OR substr(BookingKey, 1, ?) <> ?)")
                     .arg(QLatin1String(table));
        // The values follow the question marks of the text above, the run three times: to see
        // whether it is empty, for its length, and for the comparison. Adding a condition there
        // means adding its value at the same place here.
        values << bill << shop << run << run.size() << run;
    }
    // A batch booked before its bookings kept the bill: known by the batch.
    parts << QStringLiteral("SELECT 1 FROM SvrBatchPayDetails b"
                            " LEFT JOIN SvrAccountDetails a ON b.Kind=1 AND a.ID=b.DetailID"
                            " LEFT JOIN SvrCreditDetails c ON b.Kind=2 AND c.ID=b.DetailID"
                            " WHERE b.GUID IN (?, ?, ?) AND ifnull(a.Cancelled, ifnull(c.Cancelled, 1))=0"
                            " AND ifnull(a.BillKey, c.BillKey) IS NULL AND ifnull(a.ShopUser, ifnull(c.ShopUser, '')) IN ('', ?)");
    // The older rows kept the GUID as it was sent, so it is looked for as given, bare and in
    // braces; letter case is covered by the column's NOCASE. A batch row whose detail no longer
    // exists counts as cancelled through the inner default of 1.
    values << guid.trimmed() << bill << QStringLiteral("{%1}").arg(bill) << shop;
    return D::exec(db, parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" LIMIT 1"), values).next();
}

const QString CardLedger::kKeyTaken = QStringLiteral("记账标识已被其他记账使用，本次结算未记账");
const QString CardLedger::kNotBooked = QStringLiteral("服务器上没有该笔记账，本次操作未记账");

namespace {

// The booking tables a key may be held in, with the columns that say whose
// booking it is and of how much.
struct KeyedTable
{
    const char *table;
    const char *owner;
    const char *amount;
};
// lookUpKey walks this list in order and answers from the first table that holds the key. The
// names go straight into SQL text, so they have to stay constants of this code and not come from a
// request.
constexpr KeyedTable kKeyedTables[] = {{"SvrAccountDetails", "CardID", "Money"},
                                       {"SvrCreditDetails", "MemberID", "Money"},
                                       {"SvrCardAccountDetails", "CardID", "Money"},
                                       {"SvrCentDetails", "CardID", "Amount"}};

// Whether the store's replayed calls keep their keys yet (a store no
// replay reached since it was upgraded has the earlier table, or none).
bool replayKeysKept(const QSqlDatabase &db)
{
    // Must be asked before a query names BookingKey in SvrLocalReduCalls: both the table and the
    // column may be absent, and the query would then fail.
    return db.tables().contains(QStringLiteral("SvrLocalReduCalls"))
           && D::exec(db, QStringLiteral("SELECT 1 FROM pragma_table_info('SvrLocalReduCalls') WHERE name='BookingKey'")).next();
}

// The key and shop a replayed call booked detail `id` of `table` under: the
// replay keeps the shop's key of the call with its own record of it, not on
// the booking (an empty key for a call an earlier version queued). None for
// a detail no replayed call made.
struct ReplayedKey
{
    QString key, shop;
    // Whether the call says whose it is: a keyless call an older store kept
    // without its shop does not.
    bool known() const { return !key.isEmpty() || !shop.isEmpty(); }
};
// Detail ids are counted per table, so id 12 may exist in the ledger and in the credit table
// alike. The comparison of (Action=7) with 1 or 0 picks the call that belongs to the table asked
// for. The other two booking tables give no result.
std::optional<ReplayedKey> replayedKey(const QSqlDatabase &db, const char *table, qint64 id)
{
    const bool credit = qstrcmp(table, "SvrCreditDetails") == 0;
    if ((!credit && qstrcmp(table, "SvrAccountDetails") != 0) || !replayKeysKept(db))
        return std::nullopt;
    // The member's credit (action 7) is in its own table, every other
    // action in the ledger's.
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ifnull(BookingKey, ''), ifnull(ShopUser, '') FROM SvrLocalReduCalls"
                                             " WHERE DetailID=? AND (Action=7)=?"),
                          {id, credit ? 1 : 0});
    if (!q.next())
        return std::nullopt;
    return ReplayedKey{q.value(0).toString(), q.value(1).toString()};
}

} // namespace

// Finds who holds a key: batch replies first, then replayed calls, closed keys, and at last the
// bookings themselves. The id is 0 when the holder is not a booking. Ours means that the found
// booking is the very one the request describes, so its id can be given out as the answer; Taken
// means the key stands for something else.
CardLedger::KeyLookUp CardLedger::lookUpKey(const QSqlDatabase &db, const QString &key, const KeyedRequest &request)
{
    KeyLookUp found;
    if (key.isEmpty())
        return found;
    const QStringList tables = db.tables();
    if (tables.contains(QStringLiteral("SvrBatchPayReplies"))
        && D::exec(db, QStringLiteral("SELECT 1 FROM SvrBatchPayReplies WHERE BookingKey=?"), {key}).next())
        return {KeyHolder::Taken, 0};
    // A replayed call's key is the replay's: no other door books under it.
    if (replayKeysKept(db) && D::exec(db, QStringLiteral("SELECT 1 FROM SvrLocalReduCalls WHERE BookingKey=?"), {key}).next())
        return {KeyHolder::Taken, 0};
    if (tables.contains(QStringLiteral("SvrClosedBookingKeys"))) {
        // Only the shop that closed the key sees it as Closed. For another shop it is Taken, so
        // that shop learns no more than that the key cannot be used.
        QSqlQuery c = D::exec(db, QStringLiteral("SELECT ifnull(ShopUser, '') FROM SvrClosedBookingKeys WHERE BookingKey=?"), {key});
        if (c.next())
            return {c.value(0).toString() == D::requestShop() ? KeyHolder::Closed : KeyHolder::Taken, 0};
    }
    for (const KeyedTable &t : kKeyedTables) {
        if (!tables.contains(QLatin1String(t.table)))
            continue;
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT ID, ifnull(ShopUser, ''), %1, %2, ifnull(BillCode, ''), ifnull(BillKey, '')"
                                                 " FROM %3 WHERE BookingKey=?")
                                      .arg(QLatin1String(t.owner), QLatin1String(t.amount), QLatin1String(t.table)),
                              {key});
        if (!q.next())
            continue;
        // Table, shop and owner must agree. The amount is compared with its sign and within half a
        // cent, so a deduction of 12.50 has to be asked for as -12.50, as it was booked. Bill code
        // and bill key can only speak against a match when both the request and the row have one,
        // because older rows may lack them.
        const bool ours = qstrcmp(t.table, request.table) == 0 && q.value(1).toString() == D::requestShop()
                          && q.value(2).toLongLong() == request.owner
                          && (!request.amount || std::abs(q.value(3).toDouble() - *request.amount) < 0.005)
                          && (request.billCode.isEmpty() || q.value(4).toString().isEmpty()
                              || q.value(4).toString().compare(request.billCode, Qt::CaseInsensitive) == 0)
                          && (billKey(request.guid).isEmpty() || q.value(5).toString().isEmpty()
                              || q.value(5).toString() == billKey(request.guid));
        return {ours ? KeyHolder::Ours : KeyHolder::Taken, q.value(0).toLongLong()};
    }
    return found;
}

// Once closed, the key can no longer be booked under by whoever asks lookUpKey first. Closing it
// again changes nothing: OR IGNORE keeps the first row with its shop and time.
void CardLedger::closeKey(const QSqlDatabase &db, const QString &key)
{
    D::exec(db, QStringLiteral("INSERT OR IGNORE INTO SvrClosedBookingKeys (BookingKey, ShopUser, CreateTime) VALUES (?,?,?)"),
            {key, D::requestShop(), bookingTime()});
}

// The request is left empty because the difference between Ours and Taken does not matter here; a
// closed key counts as held too.
bool CardLedger::keyHeld(const QSqlDatabase &db, const QString &key)
{
    return lookUpKey(db, key, {}).holder != KeyHolder::Free;
}

// Decides whether a cancel request means the booking that stands under this id. Three cases are
// told apart: a booking of a replayed call goes by the call's key and shop, a keyed booking by its
// own key and shop, and one without a key by its id and card.
bool CardLedger::cancelMatches(const QSqlDatabase &db, const char *table, qint64 id, const QString &key, qint64 cardId)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ifnull(BookingKey, ''), ifnull(ShopUser, '') FROM %1 WHERE ID=?")
                                  .arg(QLatin1String(table)),
                          {id});
    // There is nothing to compare with, so the answer is left to the cancel itself: detail and
    // creditCancel refuse an id they do not find.
    if (!q.next())
        return true;
    // A cardId of 0 or less leaves the card unchecked. The query names a CardID column, so for a
    // table that has none the caller must pass such a value.
    const auto onCard = [&] {
        return cardId <= 0
               || D::exec(db, QStringLiteral("SELECT 1 FROM %1 WHERE ID=? AND CardID=?").arg(QLatin1String(table)), {id, cardId})
                      .next();
    };
    // A replayed call's booking goes back only from the shop that replayed
    // it and under the call's key: its id alone may be another booking's.
    // A call an earlier version queued has no key and goes by its id, from
    // that shop alone (from any, when an older store kept no shop for it).
    if (q.value(0).toString().isEmpty())
        if (const std::optional<ReplayedKey> replayed = replayedKey(db, table, id); replayed && replayed->known())
            return replayed->shop == D::requestShop() && key == replayed->key && onCard();
    // Also refuses when only one side has a key: a request without a key cannot take back a keyed
    // booking, nor a keyed request one that holds none.
    if (q.value(0).toString() != key)
        return false;
    if (!key.isEmpty())
        return q.value(1).toString() == D::requestShop();
    return onCard();
}

const QString CardLedger::kNotThisBooking = QStringLiteral("账户明细不是本单的记账，不能撤销");

// Answers a request whose key is already known; an empty result means that the caller should go on
// and book. The card should be loaded with usable false, because card would otherwise refuse a
// lost or returned card before the key is looked up. For an empty key findOnly has no effect, and
// just the card's state is checked.
std::optional<QString> CardLedger::keyedBooking(const QSqlDatabase &db, const QString &key, const Card &c, double amount,
                                                const QString &billCode, bool findOnly)
{
    if (!key.isEmpty()) {
        // The amount must carry the sign it is booked with. The GUID is left empty, so the bill
        // key plays no part in this comparison.
        const KeyLookUp k = lookUpKey(db, key, {"SvrAccountDetails", c.id, amount, billCode, {}});
        // The same request sent again gets the id of the first booking and moves no money a second
        // time.
        if (k.holder == KeyHolder::Ours)
            return ShopSession::resultDocument(true, QString(), {{QStringLiteral("DetailID"), QString::number(k.id)}});
        // The shop is told that nothing was booked, so the key is closed first: if the delayed
        // original request still arrives, it finds the key closed and is refused. The refusal is
        // returned and not thrown, because a throw inside run would undo the closing as well.
        if (findOnly && (k.holder == KeyHolder::Free || k.holder == KeyHolder::Closed)) {
            closeKey(db, key);
            return refusedDocument(kNotBooked);
        }
        if (k.holder != KeyHolder::Free)
            return refusedDocument(kKeyTaken);
    }
    // A card taken out of use meanwhile did not hide what its key holds.
    if (c.state != 0)
        refuse("会员卡已挂失或已退卡");
    return std::nullopt;
}

bool CardLedger::findOnly(const QString &args)
{
    const QString v = param(args, "FindOnly").trimmed();
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// book does not write the key, so this has to follow it in the same transaction. An empty key
// leaves the column NULL, outside the unique index.
void CardLedger::keepKey(const QSqlDatabase &db, qint64 id, const QString &key)
{
    if (!key.isEmpty())
        D::exec(db, QStringLiteral("UPDATE SvrAccountDetails SET BookingKey=? WHERE ID=?"), {key, id});
}

bool CardLedger::cancelMatchesRun(const QSqlDatabase &db, qint64 id, const QString &key)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ifnull(BookingKey, ''), ifnull(ShopUser, '') FROM SvrAccountDetails WHERE ID=?"),
                          {id});
    if (!q.next())
        return true;
    const QString held = q.value(0).toString();
    if (held.isEmpty())
        if (const std::optional<ReplayedKey> replayed = replayedKey(db, "SvrAccountDetails", id); replayed && replayed->known())
            return replayed->shop == D::requestShop() && key == replayed->key;
    // When either side has no key, both must lack one. Without this an empty key would go on to
    // the prefix test below.
    if (held.isEmpty() || key.isEmpty())
        return held.isEmpty() && key.isEmpty();
    if (q.value(1).toString() != D::requestShop())
        return false;
    if (held == key)
        return true;
    // A line of the run: "<key>.<n>".
    if (!held.startsWith(key + QLatin1Char('.')))
        return false;
    bool number = false;
    held.mid(key.size() + 1).toInt(&number);
    return number;
}

// Stores the bill in the form otherRunStands compares with. A booking that is not marked keeps
// NULL there and is not found by its bill, so this belongs in the same transaction as the booking.
void CardLedger::markBill(const QSqlDatabase &db, const char *table, qint64 id, const QString &guid)
{
    const QString bill = billKey(guid);
    if (bill.isEmpty())
        return;
    D::exec(db, QStringLiteral("UPDATE %1 SET BillKey=? WHERE ID=?").arg(QLatin1String(table)), {bill, id});
}

// The frame for work that writes. The commit is reached only when work returns and has left the
// flag true. A Refusal becomes an ordinary reply with its cause, while other exceptions, such as
// the SoapFaultError of countCardTimes, pass on to the caller.
QString CardLedger::run(const SoapCall &call, const std::function<QString(const QSqlDatabase &, bool &)> &work)
{
    ServerStore &store = D::open(call);
    store.ensureOnce("CardLedger", makeTables);
    return store.withDatabase([&](const QSqlDatabase &db) {
        D::Transaction tx(db);
        // Work can set this to false to have its reply sent without keeping what it wrote, for
        // instance to try a booking and report whether it would go through.
        bool commit = true;
        try {
            QString reply = work(db, commit);
            if (commit)
                tx.commit();
            return reply;
        } catch (const Refusal &r) {
            return refusedDocument(r.cause);
        }
    });
}

QString CardLedger::run(const SoapCall &call, const std::function<QString(const QSqlDatabase &)> &work)
{
    // The lambda takes two arguments, which selects the other overload; with one argument this
    // call would end up in itself. The flag is ignored, so work that returns is committed.
    return run(call, [&](const QSqlDatabase &db, bool &) { return work(db); });
}

// The frame for work that only reads. The tables are made before the snapshot is taken, so the
// queries find them even on a new store. Refusals are answered in the same way as in run.
QString CardLedger::read(const SoapCall &call, const std::function<QString(const QSqlDatabase &)> &work)
{
    ServerStore &store = D::open(call);
    store.ensureOnce("CardLedger", makeTables);
    return store.withSnapshot(
        [&](const QSqlDatabase &db) {
            try {
                return work(db);
            } catch (const Refusal &r) {
                return refusedDocument(r.cause);
            }
        },
        ChainScope::copyCallerShops);
}

QString CardLedger::param(const QString &args, const char *name)
{
    return Tvx_StrTools::GetParamValue(args, QString::fromLatin1(name));
}

// The whole text must be an integer: an empty value, "12.0" or "12a" is refused with the
// parameter's name instead of being read as 0.
qint64 CardLedger::paramInt(const QString &args, const char *name)
{
    bool ok = false;
    const qint64 v = param(args, name).trimmed().toLongLong(&ok);
    if (!ok)
        throw Refusal{QStringLiteral("参数%1有误").arg(QString::fromLatin1(name))};
    return v;
}

// Validity is tested before the sign, so a text that is no number is reported as a faulty
// parameter and a proper negative number as a negative one. The decimal sign is a point, whatever
// the server's locale.
double CardLedger::paramNumber(const QString &args, const char *name)
{
    bool ok = false;
    const double v = param(args, name).trimmed().toDouble(&ok);
    if (!ok || !Money::isValidAmount(v))
        throw Refusal{QStringLiteral("参数%1有误").arg(QString::fromLatin1(name))};
    return nonNegative(v, name);
}

QDomDocument CardLedger::dataDocument(const QString &args)
{
    QDomDocument doc;
    if (!InputLimits::setContent(doc, param(args, "Data")))
        refuse("数据格式有误");
    return doc;
}

// A missing attribute reads as an empty text and is therefore refused, so an attribute that may be
// left out must be checked by the caller first.
qint64 CardLedger::attrInt(const QDomElement &e, const char *name)
{
    bool ok = false;
    const qint64 v = e.attribute(QString::fromLatin1(name)).trimmed().toLongLong(&ok);
    if (!ok)
        throw Refusal{QStringLiteral("参数%1有误").arg(QString::fromLatin1(name))};
    return v;
}

// Lets negative numbers through, unlike attrAmount, so it suits values whose sign has a meaning.
double CardLedger::attrNumber(const QDomElement &e, const char *name)
{
    bool ok = false;
    const double v = e.attribute(QString::fromLatin1(name)).trimmed().toDouble(&ok);
    if (!ok || !Money::isValidAmount(v))
        throw Refusal{QStringLiteral("参数%1有误").arg(QString::fromLatin1(name))};
    return v;
}

double CardLedger::attrAmount(const QDomElement &e, const char *name)
{
    return nonNegative(attrNumber(e, name), name);
}

// Tells how much of a payment comes out of the fund; the rest of the balance is spent first. With
// a balance of 100 and a fund of 60, 40 is not fund: paying 70 takes 30 from the fund, paying 30
// takes nothing from it. The result is never more than the fund itself.
double CardLedger::fundPart(double balance, double fund, double money)
{
    return cents(std::max(0.0, std::min(fund, money - (balance - fund))));
}

// The call counts as successful either way; whether the action is possible stands in Can, and the
// reason against it in Cause2. An empty reason means yes.
QString CardLedger::canReply(const QString &whyNot)
{
    if (whyNot.isEmpty())
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("Can"), QStringLiteral("True")}});
    return ShopSession::resultDocument(true, QString(), {{QStringLiteral("Can"), QStringLiteral("False")},
                                                         {QStringLiteral("Cause2"), whyNot}});
}

// Parses the result text back into a tree, so that a caller can append record sets to it before it
// is sent.
QDomDocument CardLedger::okDocument()
{
    QDomDocument doc;
    doc.setContent(ShopSession::resultDocument(true, QString()));
    return doc;
}

// Writes the shortest text that reads back as the same double, so 0.1 is sent as 0.1 and not with
// the digits of its binary value.
QString CardLedger::number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString CardLedger::now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Only the fund part of a card can be taken out. With a balance of 100 and a fund of 30, taking 50
// is refused although the balance would cover it. The smaller value is returned because the checks
// leave a small margin: 30.003 asked from a fund of 30 gives 30.
double CardLedger::withdrawableFund(const Card &card, double money)
{
    if (money > card.money + kMoneyEps)
        refuse("卡内余额不足");
    if (money > card.fund + kMoneyEps)
        refuse("可取金额不足");
    return std::min(money, card.fund);
}

// Has milliseconds, unlike now, because the history sorts bookings by this text. The fixed width
// makes the order of the texts the order in time, in the server's local time.
QString CardLedger::bookingTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Refuses an unknown card and asks ChainScope about it before any of its values are handed on.
// With usable false a lost or returned card is given back too, and the caller has to look at state
// itself.
CardLedger::Card CardLedger::card(const QSqlDatabase &db, qint64 cardId, bool usable)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ID, State, MemberID, CardTypeID, CardNO, AccountSurplus, FundSurplus,"
                                             " Cent FROM SvrCards WHERE ID=?"),
                          {cardId});
    if (!q.next())
        refuse("会员卡账户不存在");
    ChainScope::requireOwn(db, ChainScope::Kind::Card, cardId);
    Card c{q.value(0).toLongLong(), q.value(1).toInt(),    q.value(2).toLongLong(), q.value(3).toLongLong(),
           q.value(4).toString(),   q.value(5).toDouble(), q.value(6).toDouble(),   q.value(7).toDouble()};
    if (usable && c.state != 0)
        refuse("会员卡已挂失或已退卡");
    return c;
}

// Hands the status on without testing it, so a caller that needs an open account must check it.
CardLedger::Account CardLedger::account(const QSqlDatabase &db, qint64 accountId)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ID, CardID, AccountCate, ItemID, PackageID, ACateID, GUID, Status,"
                                             " MoneySurplus, FundSurplus, TimeSurplus FROM SvrCardAccounts WHERE ID=?"),
                          {accountId});
    if (!q.next())
        refuse("会员卡账户不存在");
    ChainScope::requireOwn(db, ChainScope::Kind::CardAccount, accountId);
    return Account{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toInt(),    q.value(3).toLongLong(),
                   q.value(4).toLongLong(), q.value(5).toLongLong(), q.value(6).toString(), q.value(7).toInt(),
                   q.value(8).toDouble(),   q.value(9).toDouble(),   q.value(10).toDouble()};
}

// Finds or makes the account for one combination of card, category, item, package and account
// category. Of several open ones the oldest is taken. The life limit is not part of the search: it
// is stored with a new account, while one that is found keeps its own date.
qint64 CardLedger::accountFor(const QSqlDatabase &db, qint64 cardId, int cate, qint64 itemId, qint64 packageId,
                              qint64 aCateId, const QString &lifeLimit)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ID FROM SvrCardAccounts WHERE CardID=? AND AccountCate=? AND ItemID=?"
                                             " AND PackageID=? AND ACateID=? AND Status=0 ORDER BY ID LIMIT 1"),
                          {cardId, cate, itemId, packageId, aCateId});
    if (q.next())
        return q.value(0).toLongLong();
    // The account's own key travels as a 16-character GUID text.
    const QString guid = QUuid::createUuid().toString(QUuid::Id128).left(16).toUpper();
    return D::exec(db, QStringLiteral("INSERT INTO SvrCardAccounts (CardID, AccountCate, ItemID, PackageID, ACateID, GUID,"
                                      " CreateTime, LifeLimitDate) VALUES (?,?,?,?,?,?,?,?)"),
                   {cardId, cate, itemId, packageId, aCateId, guid, now(), lifeLimitText(lifeLimit)})
        .lastInsertId()
        .toLongLong();
}

// Moves one balance and records the movement. The amounts are signed, positive for what comes in
// and negative for what goes out. It must run inside a transaction, since a refusal may come after
// a balance has been written. The key and the bill are added afterwards by keepKey and markBill.
qint64 CardLedger::book(const QSqlDatabase &db, const Booking &b)
{
    // NaN makes each comparison below false and would slip through all the balance checks into the
    // stored balance, so it is stopped first.
    if (!std::isfinite(b.money) || !std::isfinite(b.fund) || !std::isfinite(b.times))
        refuse("金额有误");
    if (b.cate == Money) {
        const Card c = card(db, b.cardId);
        // The card's fund must stay between zero and its money. From 100 with a fund of 60, taking
        // 70 with a fund part of 30 leaves 30 and 30; with a fund part of 0 it would leave 30 and
        // 60 and be refused. fundPart gives a share that fits.
        const double money = cents(c.money + b.money), fund = cents(c.fund + b.fund);
        if (money < -kMoneyEps)
            refuse("卡内余额不足");
        if (fund < -kMoneyEps || fund > money + kMoneyEps)
            refuse("卡内储值金额有误");
        D::exec(db, QStringLiteral("UPDATE SvrCards SET AccountSurplus=?, FundSurplus=? WHERE ID=?"),
                {money, fund, b.cardId});
        // A count card keeps its uses on the card: a booking that moves
        // them records them, so its cancel gives them back.
        if (b.times != 0) {
            QSqlQuery t = D::exec(db, QStringLiteral("SELECT TimeSurplus FROM SvrCards WHERE ID=?"), {b.cardId});
            // The card's money is already written at this point, so a refusal here relies on the
            // transaction not being committed.
            if ((t.next() ? t.value(0).toDouble() : 0) + b.times < -kTimeEps)
                refuse("卡内剩余次数不足");
            D::exec(db, QStringLiteral("UPDATE SvrCards SET TimeSurplus=TimeSurplus+? WHERE ID=?"), {b.times, b.cardId});
        }
    } else if (b.cate == Points) {
        // For points the booking's money field carries the number of points; fund and times do not
        // change the card and are merely recorded.
        const Card c = card(db, b.cardId);
        const double cent = cents(c.cent + b.money);
        if (cent < -kMoneyEps)
            refuse("卡内积分不足");
        D::exec(db, QStringLiteral("UPDATE SvrCards SET Cent=? WHERE ID=?"), {cent, b.cardId});
    } else {
        const Account a = account(db, b.accountId);
        // The account id and the card id come in separately, so they are checked against each
        // other: otherwise one card's booking could move another card's account.
        if (a.cardId != b.cardId)
            refuse("会员卡账户不存在");
        // Money and fund are rounded to cents, but uses are not, as they may have more than two
        // places.
        const double money = cents(a.money + b.money), fund = cents(a.fund + b.fund), times = a.times + b.times;
        if (money < -kMoneyEps)
            refuse(a.cate == Present ? "卡赠送账户余额不足" : "卡账户余额不足");
        if (times < -kTimeEps)
            refuse("卡内剩余次数不足");
        if (fund < -kMoneyEps)
            refuse("卡内储值金额有误");
        // The fund is capped at the money that is left, whereas the card's own row refuses such a
        // booking: with 20 left and a fund of 35 the account keeps 20 as its fund.
        D::exec(db, QStringLiteral("UPDATE SvrCardAccounts SET MoneySurplus=?, FundSurplus=?, TimeSurplus=? WHERE ID=?"),
                {money, std::min(fund, std::max(money, 0.0)), times, b.accountId});
    }
    // Stores the signed amounts as they came in, which is what cancel later turns round. For money
    // and points the account id has to be 0, because the history reads those rows by AccountID=0
    // together with card and category.
    return D::exec(db, QStringLiteral("INSERT INTO SvrAccountDetails (CardID, AccountID, AccountCate, Kind, Money, Fund,"
                                      " Times, BillCode, GUID, CreateTime, ShopUser) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                   {b.cardId, b.accountId, b.cate, b.kind, b.money, b.fund, b.times, b.billCode, b.guid, bookingTime(),
                    D::requestShop()})
        .lastInsertId()
        .toLongLong();
}

// Returns a standing booking in the form book takes. A cancelled one is refused here, which keeps
// cancel from giving the same amounts back twice.
CardLedger::Booking CardLedger::detail(const QSqlDatabase &db, qint64 detailId)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT CardID, AccountCate, AccountID, Money, Fund, Times, Kind, BillCode,"
                                             " GUID, Cancelled FROM SvrAccountDetails WHERE ID=?"),
                          {detailId});
    if (!q.next())
        refuse("账户明细不存在");
    ChainScope::requireOwn(db, ChainScope::Kind::AccountDetail, detailId);
    if (q.value(9).toInt() != 0)
        refuse("该账户明细已经撤销");
    return Booking{q.value(0).toLongLong(), q.value(1).toInt(),    q.value(2).toLongLong(),
                   q.value(3).toDouble(),   q.value(4).toDouble(), q.value(5).toDouble(),
                   q.value(6).toInt(),      q.value(7).toString(), q.value(8).toString()};
}

// Books the opposite amounts: a payment of -70 with a fund part of -30 comes back as 70 and 30.
// Since book checks the balance again, a deposit that has been spent meanwhile cannot be taken
// back. All steps belong in one transaction.
void CardLedger::cancel(const QSqlDatabase &db, qint64 detailId)
{
    Booking back = detail(db, detailId);
    back.money = -back.money;
    back.fund = -back.fund;
    back.times = -back.times;
    // The reversal changes the balances under the same checks; its own
    // detail row is dropped, the cancelled mark is the record.
    const qint64 reversal = book(db, back);
    D::exec(db, QStringLiteral("DELETE FROM SvrAccountDetails WHERE ID=?"), {reversal});
    D::exec(db, QStringLiteral("UPDATE SvrAccountDetails SET Cancelled=1 WHERE ID=?"), {detailId});
}

QString CardLedger::lifeLimitText(const QString &date)
{
    // A bound null text is stored as NULL, which no comparison with a date
    // lets through; the unlimited account is stored as ''.
    const QString trimmed = date.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("") : trimmed;
}

// Builds a condition for a WHERE or an iif; the alias "a" gives a.Status and so on. The limit is
// compared as text and so has to start with yyyy-MM-dd. The last day still counts as usable, and
// today is the server's local date.
QString CardLedger::usableToday(const QString &alias)
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("(%1Status=0 AND (ifnull(%1LifeLimitDate, '')='' OR %1LifeLimitDate>=date('now','localtime')))")
        .arg(a);
}

// Lists the card's money under item id -1, its points under 0, and then its accounts. The columns
// ending in 2 repeat the balances as far as they can be used: they are 0 when the card is not in
// use or, for an account, when it is closed or past its date.
void CardLedger::appendAccountInfoSet(const QSqlDatabase &db, QDomElement parent, qint64 cardId)
{
    const QString avail = usableToday(QStringLiteral("a"));
    // The first SELECT names the columns for the whole union, so the later parts have to keep its
    // order and number. The bound values go in pairs of a label and the card id, one pair for each
    // part.
    QSqlQuery q = D::exec(
        db,
        QStringLiteral("SELECT -1 AS intItemID, AccountSurplus AS decMoneySurplus, 0.0 AS decTimeSurplus,"
                       " FundSurplus AS decFundSurplus, iif(State=0, AccountSurplus, 0.0) AS decMoneySurplus2,"
                       " 0.0 AS decTimeSurplus2, iif(State=0, FundSurplus, 0.0) AS decFundSurplus2, '' AS uGUID,"
                       " 0 AS intAccountID, 1 AS intAccountCate, '' AS vhrAccountCateCode, ? AS vhrAccountCateName,"
                       " State AS intStatus, 0 AS intACateID, CreateTime AS dtmCreateTime, '' AS dtmLifeLimitDate,"
                       " 0 AS intPackageID FROM SvrCards WHERE ID=?"
                       " UNION ALL SELECT 0, Cent, 0.0, 0.0, iif(State=0, Cent, 0.0), 0.0, 0.0, '', 0, 5, '01', ?, State, -1,"
                       " CreateTime, '', 0 FROM SvrCards WHERE ID=?"
                       " UNION ALL SELECT a.ItemID, a.MoneySurplus, a.TimeSurplus, a.FundSurplus,"
                       " iif(%1, a.MoneySurplus, 0.0), iif(%1, a.TimeSurplus, 0.0), iif(%1, a.FundSurplus, 0.0), a.GUID,"
                       " a.ID, a.AccountCate, iif(a.AccountCate=6, '02', ifnull(x.Code, '')),"
                       " iif(a.AccountCate=6, ?, ifnull(x.Name, '')), a.Status, a.ACateID, a.CreateTime, a.LifeLimitDate,"
                       " a.PackageID FROM SvrCardAccounts a LEFT JOIN SvrExtraAccountCates x ON a.AccountCate=4 AND"
                       " x.ID=a.ACateID WHERE a.CardID=?")
            .arg(avail),
        {QStringLiteral("卡金账户"), cardId, QStringLiteral("[卡积分账户]"), cardId, QStringLiteral("[卡赠送账户]"), cardId});
    D::appendRecordSet(parent, q);
}

// Lists the packages whatever their status or date, so the receiver has to judge by intStatus and
// dtmLifeLimitDate.
void CardLedger::appendPackageSet(const QSqlDatabase &db, QDomElement parent, qint64 cardId)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ID AS intPackageID, PackageItemID AS intPackageItemID, Status AS intStatus,"
                                             " BillCode AS vhrBillCode, CreateTime AS dtmCreateTime,"
                                             " LifeLimitDate AS dtmLifeLimitDate FROM SvrCardPackages WHERE CardID=?"
                                             " ORDER BY ID"),
                          {cardId});
    D::appendRecordSet(parent, q);
}

// The element is made by doc but not attached to it; the caller has to append it. An unknown mode
// is not refused: it gives zero totals and an empty record set.
QDomElement CardLedger::fundDetails(const QSqlDatabase &db, QDomDocument &doc, qint64 fundModeId)
{
    QDomElement e = doc.createElement(QStringLiteral("FundDetails"));
    QSqlQuery m = D::exec(db, QStringLiteral("SELECT TotalFundMoney, OpenCardPresentMoney, AlonePresent FROM SvrFundModes"
                                             " WHERE ID=?"),
                          {fundModeId});
    const bool found = m.next();
    e.setAttribute(QStringLiteral("TotalFundMoney"), number(found ? m.value(0).toDouble() : 0));
    e.setAttribute(QStringLiteral("OpenCardPresentMoney"), number(found ? m.value(1).toDouble() : 0));
    // Left out when the mode has no value for it, so the receiver can tell not set from 0.
    if (found && !m.value(2).isNull())
        e.setAttribute(QStringLiteral("AlonePresent"), QString::number(m.value(2).toInt()));
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ID AS intID, ItemID AS intItemID, FundTime AS decFundTime,"
                                             " AccountMoney AS decAccountMoney, FundMoney AS decFundMoney,"
                                             " AccountCate AS intAccountCate, ACateID AS intACateID,"
                                             " AlonePresent AS intAlonePresent FROM SvrFundModeDetails WHERE FundModeID=?"
                                             " ORDER BY ID"),
                          {fundModeId});
    D::appendRecordSet(e, q);
    return e;
}

// Gives the uses that a payment buys on a card type with SaleType 2, and 0 for other types or when
// no money is paid. The rate is applied before rounding down: 100 at 40 per use with a rate of 2
// gives 5, not 4. The tiny addition saves whole results that fall just short, as 0.3 / 0.1 does.
int CardLedger::countCardTimes(const QSqlDatabase &db, qint64 cardTypeId, double money)
{
    QSqlQuery t = D::exec(db, QStringLiteral("SELECT SaleType, TimeMoney, TimeRate FROM SvrCardTypes WHERE ID=?"), {cardTypeId});
    if (!t.next() || t.value(0).toInt() != 2 || !(money > 0))
        return 0;
    const double timeMoney = t.value(1).toDouble();
    // Thrown as a fault and not as a Refusal, so run does not turn it into a normal reply. It also
    // prevents the division by zero below.
    if (!(timeMoney > 0))
        throw SoapFaultError(QStringLiteral("计次卡每次金额必须大于0"));
    // Whole uses only: the part of a use the money does not pay is not given.
    return int(std::floor(money / timeMoney * t.value(2).toDouble() + 1e-9));
}

// A limit of zero or less means no limit. Otherwise the account may go down to minus the limit:
// with a limit of 100 and a surplus of 20, spending 120 ends at -100 and passes, while 120.01 does
// not.
bool CardLedger::creditWithinLimit(double surplusAfter, double keptLimit)
{
    return !(keptLimit > 0) || cents(surplusAfter) >= -keptLimit - kMoneyEps;
}

QString CardLedger::creditLimitAnswer(double keptLimit)
{
    return keptLimit > 0 ? number(keptLimit) : QStringLiteral("-1");
}

// Charges the member's credit account, which may go below zero as far as its limit allows. prepaid
// tells how much was covered by money already there: 50 for a charge of 80 on a surplus of 50, and
// 0 when the account was already negative. It is set only once the checks have passed.
qint64 CardLedger::creditConsume(const QSqlDatabase &db, qint64 memberId, double money, const QString &billCode,
                                 double &prepaid)
{
    QSqlQuery a = D::exec(db, QStringLiteral("SELECT AccountSurplus, CreditLimitMoney FROM SvrCreditAccounts WHERE MemberID=?"),
                          {memberId});
    if (!a.next())
        refuse("会员挂账账户不存在");
    ChainScope::requireOwn(db, ChainScope::Kind::Member, memberId);
    if (!(money > 0))
        refuse("金额有误");
    const double surplus = a.value(0).toDouble();
    if (!creditWithinLimit(surplus - money, a.value(1).toDouble()))
        refuse("超出会员挂账额度");
    D::exec(db, QStringLiteral("UPDATE SvrCreditAccounts SET AccountSurplus=? WHERE MemberID=?"),
            {cents(surplus - money), memberId});
    prepaid = std::max(0.0, std::min(surplus, money));
    // Stored as a negative amount with OptKind 1, which is the kind creditCancel looks for.
    return D::exec(db, QStringLiteral("INSERT INTO SvrCreditDetails (MemberID, Money, BillCode, OptKind, OptTime, ShopUser)"
                                      " VALUES (?,?,?,1,?,?)"),
                   {memberId, -money, billCode, now(), D::requestShop()})
        .lastInsertId()
        .toLongLong();
}

// Puts money back on the credit account as a booking of its own, with OptKind 2 and a positive
// amount. No earlier charge is marked as cancelled, and creditCancel does not find such a row.
qint64 CardLedger::creditBack(const QSqlDatabase &db, qint64 memberId, double money, const QString &billCode)
{
    QSqlQuery a = D::exec(db, QStringLiteral("SELECT AccountSurplus FROM SvrCreditAccounts WHERE MemberID=?"), {memberId});
    if (!a.next())
        refuse("会员挂账账户不存在");
    ChainScope::requireOwn(db, ChainScope::Kind::Member, memberId);
    if (!(money > 0))
        refuse("金额有误");
    D::exec(db, QStringLiteral("UPDATE SvrCreditAccounts SET AccountSurplus=? WHERE MemberID=?"),
            {cents(a.value(0).toDouble() + money), memberId});
    return D::exec(db, QStringLiteral("INSERT INTO SvrCreditDetails (MemberID, Money, BillCode, OptKind, OptTime)"
                                      " VALUES (?,?,?,2,?)"),
                   {memberId, money, billCode, now()})
        .lastInsertId()
        .toLongLong();
}

// Takes back one charge and keeps its row, marked as cancelled. Both updates belong in one
// transaction: the balance without the mark would let the same charge be returned again.
void CardLedger::creditCancel(const QSqlDatabase &db, qint64 detailId)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT MemberID, Money, Cancelled FROM SvrCreditDetails WHERE ID=? AND OptKind=1"),
                          {detailId});
    if (!q.next())
        refuse("挂账明细不存在");
    ChainScope::requireOwn(db, ChainScope::Kind::CreditDetail, detailId);
    if (q.value(2).toInt() != 0)
        refuse("该挂账明细已经撤销");
    // The charge was stored as a negative amount, so subtracting it adds it back: for -80 the
    // surplus rises by 80.
    D::exec(db, QStringLiteral("UPDATE SvrCreditAccounts SET AccountSurplus=AccountSurplus-? WHERE MemberID=?"),
            {q.value(1), q.value(0)});
    D::exec(db, QStringLiteral("UPDATE SvrCreditDetails SET Cancelled=1 WHERE ID=?"), {detailId});
}

} // namespace quellix
