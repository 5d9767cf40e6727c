/*
 * Keeps the server's tables of members, cards, card types, credit and enrolments in SQLite, and
 * converts between query results, request records and XML. The read helpers go through open(),
 * which requires a login, notes the caller's shop for the thread and has the tables made once;
 * their queries then run in a store snapshot. exec() turns an SQL failure into a SOAP fault. Two
 * XML shapes are used: Rows with a Value attribute per field, and RecordSet, whose cells carry
 * their own length. The cell writer and readRecordSet() must keep to the same cell format.
 */
#include "MemberServiceData.h"

#include "CardNumbers.h"
#include "CardSpecialOperations.h"
#include "ChainScope.h"
#include "MirrorChangeStamp.h"
#include "ServerStore.h"
#include "ShopDataHooks.h"
#include "ShopSession.h"
#include "SoapFaultError.h"
#include "StandInServer.h"

#include <QDomDocument>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include "core/tools/Tvx_StrTools.h"
#include "core/tools/InputLimits.h"

namespace quellix {

namespace {
// A worker thread serves one request at a time, and every request that books
// on a card passes open() first.
thread_local QString t_requestShop;

// A card number is unique within its chain only, which the card operations
// see to under the store's lock. A store made when the table kept every
// number unique across the server is made again without that, its cards,
// ids and id sequence kept (no rename, so the triggers of other tables that
// name the table keep naming it).
void dropServerWideCardNumbers(const QSqlDatabase &db)
{
    // SQLite keeps a table's CREATE statement as text, so the old form is recognized by these
    // exact words. After the rebuild they are gone, and the next call returns early.
    const QString unique = QStringLiteral("CardNO TEXT NOT NULL UNIQUE COLLATE NOCASE");
    QSqlQuery schema = MemberServiceData::exec(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name='SvrCards'"));
    if (!schema.next() || !schema.value(0).toString().contains(unique))
        return;
    // The stored statement also holds the columns added by ALTER TABLE, in their order, so the
    // SELECT * copies below match the new table position by position.
    const QString made = schema.value(0).toString().replace(unique, QStringLiteral("CardNO TEXT NOT NULL COLLATE NOCASE"));
    schema.finish();
    // Dropping a table also removes its row in sqlite_sequence, so the last id is read beforehand.
    // Suppose id 9 was given out and its card deleted, leaving 8 as the highest: the copied rows
    // alone would bring the sequence to 8 and the next card would get 9 again. With max(8, 9) it
    // gets 10.
    QSqlQuery seq = MemberServiceData::exec(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name='SvrCards'"));
    const QVariant lastId = seq.next() ? seq.value(0) : QVariant(0);
    // A statement still reading the schema keeps the table from being dropped.
    seq.finish();
    // Between the DROP and the copy back, the cards exist only in the temporary table, so all the
    // steps belong to one savepoint.
    ServerStore::inSavepoint(db, QStringLiteral("CardNumbersPerChain"), [&] {
        for (const QString &sql : {QStringLiteral("CREATE TEMP TABLE SvrCardsKept AS SELECT * FROM main.SvrCards"),
                                   QStringLiteral("DROP TABLE main.SvrCards"), made,
                                   QStringLiteral("INSERT INTO main.SvrCards SELECT * FROM temp.SvrCardsKept"),
                                   QStringLiteral("DROP TABLE temp.SvrCardsKept")})
            MemberServiceData::exec(db, sql);
        // An update that touches no row means the new table has no sequence entry yet, so one is
        // inserted.
        if (MemberServiceData::exec(db, QStringLiteral("UPDATE sqlite_sequence SET seq=max(seq, ?) WHERE name='SvrCards'"), {lastId})
                .numRowsAffected()
            == 0)
            MemberServiceData::exec(db, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('SvrCards', ?)"), {lastId});
    });
}
} // namespace

// Gives the shop noted by the latest open() on this same thread. Work handed to another thread
// sees that thread's own value, which is empty until open() has run there.
QString MemberServiceData::requestShop()
{
    return t_requestShop;
}

// The login check comes first, before the shop is noted and the tables are made. The store
// returned belongs to the server; the caller only borrows it.
ServerStore &MemberServiceData::open(const SoapCall &call)
{
    ShopSession::requireLogin(call);
    t_requestShop = ShopDataHooks::shopOf(call);
    ServerStore &store = call.server->store();
    store.ensureOnce("MemberServiceData", [](const QSqlDatabase &db) { ensureTables(db); });
    return store;
}

// Runs on new and on old stores alike, so each step must be harmless when its result is already
// there. The order counts: tables first, then the rebuild of SvrCards, then the added columns,
// then the indexes that use those columns.
void MemberServiceData::ensureTables(const QSqlDatabase &db)
{
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a column written into one
    // of these statements would not reach older stores. New columns of these tables go into the
    // list further down.
    for (const char *sql : {
             "CREATE TABLE IF NOT EXISTS SvrMembers (ID INTEGER PRIMARY KEY AUTOINCREMENT, ShopID INTEGER,"
             " Code TEXT COLLATE NOCASE, Name TEXT COLLATE NOCASE, MobilePhone TEXT DEFAULT '',"
             " PYCode TEXT DEFAULT '', Birthday TEXT DEFAULT '')",
             "CREATE TABLE IF NOT EXISTS SvrMemberNotes (ID INTEGER PRIMARY KEY AUTOINCREMENT, Kind TEXT,"
             " ShopID INTEGER, MemberID INTEGER, RDate TEXT DEFAULT '', Content TEXT DEFAULT '')",
             "CREATE TABLE IF NOT EXISTS SvrCards (ID INTEGER PRIMARY KEY AUTOINCREMENT, ShopID INTEGER,"
             " CardNO TEXT NOT NULL COLLATE NOCASE, MemberID INTEGER DEFAULT 0, CardTypeID INTEGER DEFAULT 0,"
             " Password TEXT DEFAULT '', SafeKey TEXT DEFAULT '', State INTEGER DEFAULT 0,"
             " AccountSurplus REAL DEFAULT 0, FundSurplus REAL DEFAULT 0, TimeSurplus INTEGER DEFAULT 0,"
             " Cent REAL DEFAULT 0)",
             "CREATE TABLE IF NOT EXISTS SvrCardAccountDetails (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
             " CardID INTEGER, Money REAL, SubFund REAL, Times INTEGER, BillCode TEXT, Cancelled INTEGER DEFAULT 0)",
             "CREATE TABLE IF NOT EXISTS SvrCardTypes (ID INTEGER PRIMARY KEY AUTOINCREMENT, ShopID INTEGER,"
             " Code TEXT COLLATE NOCASE, Name TEXT COLLATE NOCASE, SaleType INTEGER DEFAULT 1,"
             " IsStop INTEGER DEFAULT 0)",
             "CREATE TABLE IF NOT EXISTS SvrCreditAccounts (MemberID INTEGER PRIMARY KEY, MemberCode TEXT,"
             " MemberName TEXT, AccountSurplus REAL DEFAULT 0, CreditLimitMoney REAL DEFAULT 0)",
             "CREATE TABLE IF NOT EXISTS SvrCreditDetails (ID INTEGER PRIMARY KEY AUTOINCREMENT, MemberID INTEGER,"
             " Money REAL, BillCode TEXT, OptKind INTEGER, Cancelled INTEGER DEFAULT 0, OptTime TEXT)",
             "CREATE TABLE IF NOT EXISTS SvrCentDetails (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardID INTEGER,"
             " Amount REAL, BillCode TEXT, Cancelled INTEGER DEFAULT 0)",
             "CREATE TABLE IF NOT EXISTS SvrEnrolls (ID INTEGER PRIMARY KEY AUTOINCREMENT, ShopID INTEGER,"
             " Type INTEGER, IdentityID INTEGER DEFAULT 0, EnrollData TEXT, EnrollImage TEXT,"
             " CheckWord INTEGER DEFAULT 0)"})
        exec(db, QString::fromLatin1(sql));
    // This must come before the index on CardNO, because dropping the old table takes its indexes
    // with it.
    dropServerWideCardNumbers(db);
    // The UNIQUE constraint used to bring an index of its own; this one keeps searches by number
    // fast without it. It takes over the column's NOCASE collation, so A12 and a12 are found
    // alike.
    exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS SvrCardsByNumber ON SvrCards (CardNO)"));
    // The members' and card types' whole records, and the members'
    // fingerprints and reminders, added to stores made before they were kept.
    static const std::pair<const char *, const char *> columns[] = {
        {"SvrMembers", "Sex TEXT DEFAULT ''"},          {"SvrMembers", "CardID TEXT DEFAULT ''"},
        {"SvrMembers", "Address TEXT DEFAULT ''"},      {"SvrMembers", "PostCode TEXT DEFAULT ''"},
        {"SvrMembers", "Birth TEXT DEFAULT ''"},        {"SvrMembers", "IsCNBirth INTEGER DEFAULT 0"},
        {"SvrMembers", "Tel TEXT DEFAULT ''"},          {"SvrMembers", "Introducer TEXT DEFAULT ''"},
        {"SvrMembers", "Remark TEXT DEFAULT ''"},       {"SvrMembers", "CreateMan TEXT DEFAULT ''"},
        {"SvrMembers", "CreateTime TEXT DEFAULT ''"},   {"SvrMembers", "EditMan TEXT DEFAULT ''"},
        {"SvrMembers", "EditTime TEXT DEFAULT ''"},     {"SvrMembers", "SketchImage TEXT DEFAULT ''"},
        {"SvrMembers", "MainImage TEXT DEFAULT ''"},
        {"SvrCards", "Remark TEXT DEFAULT ''"},         {"SvrCards", "CreateMan TEXT DEFAULT ''"},
        {"SvrCards", "CreateTime TEXT DEFAULT ''"},     {"SvrCards", "EditMan TEXT DEFAULT ''"},
        {"SvrCards", "EditTime TEXT DEFAULT ''"},       {"SvrCards", "LiftTerminateTime TEXT DEFAULT ''"},
        {"SvrCards", "CanDeductSCharge INTEGER DEFAULT 1"}, {"SvrCards", "CanSendNotifySMS INTEGER DEFAULT 1"},
        {"SvrCards", "ParentCardID INTEGER DEFAULT 0"},
        // The shop (its web account) that issued a card or made a booking.
        {"SvrCards", "ShopUser TEXT DEFAULT ''"},       {"SvrCardAccountDetails", "ShopUser TEXT DEFAULT ''"},
        {"SvrCentDetails", "ShopUser TEXT DEFAULT ''"}, {"SvrCreditDetails", "ShopUser TEXT DEFAULT ''"},
        // The key of the settlement run that booked a credit consumption
        // (none for rows booked before keys existed).
        {"SvrCreditDetails", "BookingKey TEXT"},
        // The same key on a payment or points booked one at a time.
        {"SvrCardAccountDetails", "BookingKey TEXT"},   {"SvrCentDetails", "BookingKey TEXT"},
        {"SvrCardAccountDetails", "CreateTime TEXT DEFAULT ''"},
        {"SvrCardTypes", "TimeMoney REAL DEFAULT 0"},   {"SvrCardTypes", "TimeRate REAL DEFAULT 0"},
        {"SvrCardTypes", "Discount REAL DEFAULT 1"},    {"SvrCardTypes", "JFRate REAL DEFAULT 0"},
        {"SvrCardTypes", "ShowNO INTEGER DEFAULT 0"},   {"SvrCardTypes", "Remark TEXT DEFAULT ''"},
        {"SvrCardTypes", "BaseValue REAL"},             {"SvrCardTypes", "IsGlobal INTEGER DEFAULT 0"},
        {"SvrCardTypes", "LifeDays INTEGER DEFAULT 0"}, {"SvrCardTypes", "GainMoneyRote REAL"},
        {"SvrCardTypes", "AccountMinimumMoney REAL"},   {"SvrCardTypes", "ServiceChargeCycle INTEGER DEFAULT 0"},
        {"SvrCardTypes", "ServiceChargePrice REAL"},    {"SvrCardTypes", "AddCentToParentCard INTEGER DEFAULT 0"},
        {"SvrCardTypes", "DeductSChargeMode INTEGER DEFAULT 0"}, {"SvrCardTypes", "CanFundAgain INTEGER DEFAULT 1"}};
    // Rows already there take the column's default. BookingKey has none, so they get NULL, which
    // the unique indexes below leave out. SQLite sets limits on added columns: an entry can't be
    // UNIQUE or PRIMARY KEY, and NOT NULL needs a default that isn't null.
    for (const auto &[table, column] : columns)
        ensureColumn(db, table, column);
    // A key names one booking: the server never gives it to a second one.
    // Rows booked before keys existed keep none.
    for (const char *table : {"SvrCardAccountDetails", "SvrCentDetails"})
        exec(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_%1_BookingKey ON %1 (BookingKey)"
                                " WHERE BookingKey IS NOT NULL")
                     .arg(QLatin1String(table)));
    // A card's or a member's history is read by its own rows: what other
    // cards, shops and chains booked is never walked.
    for (const char *sql : {"CREATE INDEX IF NOT EXISTS ix_SvrCardAccountDetails_Card ON SvrCardAccountDetails (CardID)",
                            "CREATE INDEX IF NOT EXISTS ix_SvrCentDetails_Card ON SvrCentDetails (CardID)",
                            "CREATE INDEX IF NOT EXISTS ix_SvrCreditDetails_Member ON SvrCreditDetails (MemberID)"})
        exec(db, QString::fromLatin1(sql));
    CardNumbers::ensure(db);
    // These tables are made after the column list has been worked through. A later column for one
    // of them needs its ensureColumn() call after this loop, since on a new store ALTER TABLE
    // would not find the table yet and the call would throw.
    for (const char *sql : {
             "CREATE TABLE IF NOT EXISTS SvrMemberEnrolls (ID INTEGER PRIMARY KEY AUTOINCREMENT, MemberID INTEGER,"
             " EnrollID INTEGER, EnrollNO INTEGER)",
             "CREATE TABLE IF NOT EXISTS SvrMemberLogs (ID INTEGER PRIMARY KEY AUTOINCREMENT, Kind TEXT, ShopID INTEGER,"
             " MemberID INTEGER, MemberName TEXT, RegDate TEXT, Item TEXT, ItemMoney REAL, AddProduct TEXT,"
             " Employee TEXT, FeedBack TEXT, CreateMan TEXT, CreateTime TEXT, EditMan TEXT, EditTime TEXT,"
             " HasImage INTEGER, MainImage TEXT, SketchImage TEXT, ImageRemark TEXT)",
             "CREATE TABLE IF NOT EXISTS SvrMemberReminds (intID INTEGER PRIMARY KEY AUTOINCREMENT, intShopID INTEGER,"
             " intMemberID INTEGER, intRemindType INTEGER DEFAULT 0, dtmOneOffTime TEXT, intRemindDay INTEGER,"
             " vhrRemindContent TEXT DEFAULT '', dtmCreateTime TEXT)"})
        exec(db, QString::fromLatin1(sql));
    CardSpecialOperations::ensureRecording(db);
    MirrorChangeStamp::ensure(db);
}

// Binds the values to the question marks in order and returns the executed query, placed before
// its first row. A failure leaves as a SoapFaultError with the database's error text, so callers
// need not check for one.
QSqlQuery MemberServiceData::exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!ServerStore::run(q))
        throw SoapFaultError(q.lastError().text());
    return q;
}

// SQLite has no IF NOT EXISTS for ADD COLUMN, and adding a column twice is an error, so the table
// is asked first. Table and column are pasted into the statement, as names can't be bound; pass
// only constants from the code.
void MemberServiceData::ensureColumn(const QSqlDatabase &db, const char *table, const char *column)
{
    // The first word of the declaration is the column's name: "Discount REAL DEFAULT 1" gives
    // "Discount". The comparison minds upper and lower case, so the spelling must match the stored
    // one.
    const QString name = QString::fromLatin1(column).section(QLatin1Char(' '), 0, 0);
    QSqlQuery info = exec(db, QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name=?"), {QString::fromLatin1(table), name});
    if (!info.next())
        exec(db, QStringLiteral("ALTER TABLE ") + QLatin1String(table) + QStringLiteral(" ADD COLUMN ") + QLatin1String(column));
}

// The reads below run side by side on their own snapshots, beside the
// writes, without the store's lock.
QString MemberServiceData::read(const SoapCall &call, const std::function<QString(const QSqlDatabase &)> &work)
{
    return open(call).withSnapshot(work, ChainScope::copyCallerShops);
}

qint64 MemberServiceData::readNumber(const SoapCall &call, const std::function<qint64(const QSqlDatabase &)> &work)
{
    return open(call).withSnapshot(work, ChainScope::copyCallerShops);
}

// Returns the first column of the first row. No row, a NULL and a real zero all come back as 0, so
// use it where they mean the same, as with counts.
int MemberServiceData::scalar(const SoapCall &call, const QString &sql, const QVariantList &values)
{
    return open(call).withSnapshot(
        [&](const QSqlDatabase &db) {
            QSqlQuery q = exec(db, sql, values);
            return q.next() ? q.value(0).toInt() : 0;
        },
        ChainScope::copyCallerShops);
}

QString MemberServiceData::rows(const SoapCall &call, const QString &sql, const QVariantList &values)
{
    // The query hands out its rows while they are being read, so the document is built inside the
    // snapshot and only the finished text leaves it.
    return open(call).withSnapshot(
        [&](const QSqlDatabase &db) {
            QSqlQuery q = exec(db, sql, values);
            return rowsDocument(q);
        },
        ChainScope::copyCallerShops);
}

// Each column becomes an element named after it, so an expression such as COUNT(*) needs an alias
// that is a valid XML name. A row with ID 7 and Name Ann gives a Row holding an ID element with
// Value 7 and a Name element with Value Ann.
QString MemberServiceData::rowsDocument(QSqlQuery &query)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Data"));
    QDomElement rows = doc.createElement(QStringLiteral("Rows"));
    // appendChild returns the node it added, so this chain puts Rows inside Data and not beside
    // it.
    doc.appendChild(root).appendChild(rows);
    while (query.next()) {
        QDomElement row = doc.createElement(QStringLiteral("Row"));
        // The record is taken anew for each row because it carries that row's values as well as
        // the column names.
        const QSqlRecord rec = query.record();
        for (int i = 0; i < rec.count(); ++i) {
            QDomElement field = doc.createElement(rec.fieldName(i));
            const QVariant v = rec.value(i);
            field.setAttribute(QStringLiteral("Value"),
                               v.typeId() == QMetaType::Double ? number(v.toDouble()) : v.toString());
            row.appendChild(field);
        }
        rows.appendChild(row);
    }
    // An indent of -1 writes the document without line breaks or spaces between elements.
    return doc.toString(-1);
}

// Accepts three shapes: a Row as the root, a root holding Rows with a single Row, and a root
// without Rows whose children are the fields themselves. The result maps field names to text; a
// name that was not sent is simply missing from it.
QHash<QString, QString> MemberServiceData::readRecord(const QString &xml)
{
    QDomDocument doc;
    if (!InputLimits::setContent(doc, xml))
        throw SoapFaultError(QStringLiteral("记录内容不是XML"));
    // malformed() leaves by throwing, so the code after each check can rely on what was checked.
    const auto malformed = [] { throw SoapFaultError(QStringLiteral("记录内容有误")); };
    QDomElement record = doc.documentElement();
    // Taken with or without the Rows/Row wrapping of the replies, but only as
    // the one row: the check of a request's rows and the operation read the
    // same fields, so nothing else may pass for the record.
    if (record.tagName() != QLatin1String("Row")) {
        const QDomElement rows = record.firstChildElement(QStringLiteral("Rows"));
        if (!rows.isNull()) {
            record = rows.firstChildElement();
            // An empty Rows is refused here too: its first child is a null element, whose tag name
            // is empty and so not Row.
            if (!rows.nextSiblingElement(QStringLiteral("Rows")).isNull() || record.tagName() != QLatin1String("Row")
                || !record.nextSiblingElement().isNull())
                malformed();
        }
    }
    QHash<QString, QString> fields;
    // Names are compared with upper and lower case apart, so Name and name count as two fields and
    // not as a repeat.
    for (QDomElement e = record.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // A field is a value, never a record of its own, and comes once.
        if (!e.firstChildElement().isNull() || fields.contains(e.tagName()))
            malformed();
        // Records come with their values as attributes or, for the logs, as
        // element text.
        fields.insert(e.tagName(), e.hasAttribute(QStringLiteral("Value")) ? e.attribute(QStringLiteral("Value")) : e.text());
    }
    return fields;
}

// Stricter than readRecord(): the path must be Rows, Row, RecordSet, with no second Rows, nothing
// beside the Row and nothing beside the RecordSet, and the set must hold exactly one record.
QHash<QString, QString> MemberServiceData::readRowRecordSet(const QString &xml)
{
    QDomDocument doc;
    if (!InputLimits::setContent(doc, xml))
        throw SoapFaultError(QStringLiteral("记录内容不是XML"));
    const auto malformed = [] { throw SoapFaultError(QStringLiteral("记录内容有误")); };
    const QDomElement rows = doc.documentElement().firstChildElement(QStringLiteral("Rows"));
    const QDomElement row = rows.firstChildElement();
    const QDomElement set = row.firstChildElement();
    // A missing element needs no check of its own. Asking a null element for a child or sibling
    // gives another null one, and its empty tag name fails the comparisons.
    if (row.tagName() != QLatin1String("Row") || !row.nextSiblingElement().isNull()
        || !rows.nextSiblingElement(QStringLiteral("Rows")).isNull() || set.tagName() != QLatin1String("RecordSet")
        || !set.nextSiblingElement().isNull())
        malformed();
    bool ok = false;
    // A damaged cell still yields the records read so far, so ok is checked as well as the count.
    const QList<QHash<QString, QString>> records = readRecordSet(set, &ok);
    if (!ok || records.size() != 1)
        malformed();
    return records.first();
}

// The values stand directly under Rows, with no Row between, in the order of the list. Each first
// member becomes an element name and must be valid as one.
QString MemberServiceData::valueRows(const QList<QPair<QString, QString>> &values)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement rows = doc.createElement(QStringLiteral("Rows"));
    doc.appendChild(doc.createElement(QStringLiteral("Result"))).appendChild(rows);
    for (const auto &v : values) {
        QDomElement e = doc.createElement(v.first);
        e.setAttribute(QStringLiteral("Value"), v.second);
        rows.appendChild(e);
    }
    return doc.toString(-1);
}

// Writes the fewest digits that read back as the same double: 0.1 gives "0.1" and 12.50 gives
// "12.5". The decimal sign is a point whatever the locale, and a very large value comes with an
// exponent, such as 1e+20.
QString MemberServiceData::number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

namespace {

// Only doubles and the two integer types get a numeric type; whatever else a column holds is
// announced as text. DOM and stream writers both ask here, so their field lists agree.
QString recordSetFieldType(const QSqlRecord &shape, int i)
{
    const QMetaType::Type type = QMetaType::Type(shape.field(i).metaType().id());
    return type == QMetaType::Double                                    ? QStringLiteral("TFloatField")
           : (type == QMetaType::Int || type == QMetaType::LongLong) ? QStringLiteral("TIntegerField")
                                                                     : QStringLiteral("TWideStringField");
}

// Writes the current row as "index,length,value;" for each column. With 7 in column 0 and "a,b;"
// in column 1 the text is "0,1,7;1,4,a,b;;". The length counts QString's UTF-16 units, just as
// readRecordSet() does when it cuts the value out again, not bytes.
QString recordSetCells(const QSqlQuery &query, int fields)
{
    QString cells;
    for (int i = 0; i < fields; ++i) {
        const QVariant v = query.value(i);
        const QString text = v.typeId() == QMetaType::Double ? MemberServiceData::number(v.toDouble()) : v.toString();
        // The value is filled in last, so a "%1" inside it is not taken for a placeholder.
        cells += QStringLiteral("%1,%2,%3;").arg(i).arg(text.size()).arg(text);
    }
    return cells;
}

} // namespace

// The parent is passed by value, but a QDomElement is only a handle, so the set ends up in the
// caller's document. The query must have been executed and not yet stepped, as rows already passed
// would be missing.
void MemberServiceData::appendRecordSet(QDomElement parent, QSqlQuery &query)
{
    QDomDocument doc = parent.ownerDocument();
    QDomElement set = doc.createElement(QStringLiteral("RecordSet"));
    QDomElement fields = doc.createElement(QStringLiteral("Fields"));
    QDomElement records = doc.createElement(QStringLiteral("Records"));
    // Before the first next() this record gives the names and types of the columns, enough for
    // Fields even when no row follows.
    const QSqlRecord shape = query.record();
    for (int i = 0; i < shape.count(); ++i) {
        QDomElement f = doc.createElement(QStringLiteral("Field"));
        f.setAttribute(QStringLiteral("Index"), i);
        f.setAttribute(QStringLiteral("Name"), shape.fieldName(i));
        f.setAttribute(QStringLiteral("Type"), recordSetFieldType(shape, i));
        fields.appendChild(f);
    }
    int count = 0;
    while (query.next()) {
        QDomElement r = doc.createElement(QStringLiteral("Record"));
        r.appendChild(doc.createTextNode(recordSetCells(query, shape.count())));
        records.appendChild(r);
        ++count;
    }
    set.setAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    set.setAttribute(QStringLiteral("Source"), QStringLiteral("delphi-dataset"));
    // The count is known only after the last row. In a DOM tree the attribute can still be set
    // then, which the stream writers below can't do.
    set.setAttribute(QStringLiteral("Records"), count);
    set.setAttribute(QStringLiteral("Fields"), shape.count());
    set.appendChild(fields);
    set.appendChild(records);
    parent.appendChild(set);
}

// Leaves RecordSet and Records open: the caller writes the Record elements, then ends both. The
// count goes out before any row, so it must be known beforehand. A fields value below the number
// of columns leaves the last ones out of the set, which lets a query carry extra columns for the
// caller's own use.
void MemberServiceData::writeRecordSetHead(QXmlStreamWriter &w, const QSqlRecord &shape, int fields, qint64 count)
{
    w.writeStartElement(QStringLiteral("RecordSet"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    w.writeAttribute(QStringLiteral("Source"), QStringLiteral("delphi-dataset"));
    w.writeAttribute(QStringLiteral("Records"), QString::number(count));
    w.writeAttribute(QStringLiteral("Fields"), QString::number(fields));
    w.writeStartElement(QStringLiteral("Fields"));
    for (int i = 0; i < fields; ++i) {
        w.writeEmptyElement(QStringLiteral("Field"));
        w.writeAttribute(QStringLiteral("Index"), QString::number(i));
        w.writeAttribute(QStringLiteral("Name"), shape.fieldName(i));
        w.writeAttribute(QStringLiteral("Type"), recordSetFieldType(shape, i));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Records"));
}

// For callers that write their records themselves after writeRecordSetHead(). Pass the same number
// of fields to both, or the cells will not fit the announced Fields.
QString MemberServiceData::recordCells(const QSqlQuery &query, int fields)
{
    return recordSetCells(query, fields);
}

// Streams the whole set without holding it in memory. The count is written as given and not
// compared with the rows, so it must come from the same state of the data. afterRecord runs after
// each record and must be callable, as an empty std::function throws when called.
bool MemberServiceData::writeRecordSet(QXmlStreamWriter &w, QSqlQuery &query, qint64 count,
                                       const std::function<bool()> &afterRecord)
{
    const QSqlRecord shape = query.record();
    w.writeStartElement(QStringLiteral("RecordSet"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    w.writeAttribute(QStringLiteral("Source"), QStringLiteral("delphi-dataset"));
    w.writeAttribute(QStringLiteral("Records"), QString::number(count));
    w.writeAttribute(QStringLiteral("Fields"), QString::number(shape.count()));
    w.writeStartElement(QStringLiteral("Fields"));
    for (int i = 0; i < shape.count(); ++i) {
        w.writeEmptyElement(QStringLiteral("Field"));
        w.writeAttribute(QStringLiteral("Index"), QString::number(i));
        w.writeAttribute(QStringLiteral("Name"), shape.fieldName(i));
        w.writeAttribute(QStringLiteral("Type"), recordSetFieldType(shape, i));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Records"));
    while (query.next()) {
        w.writeTextElement(QStringLiteral("Record"), recordSetCells(query, shape.count()));
        // Stopping here leaves Records and RecordSet open, so after a false the output is not a
        // complete document.
        if (!afterRecord())
            return false;
    }
    // The first end closes Records, the second RecordSet.
    w.writeEndElement();
    w.writeEndElement();
    return true;
}

// Turns each Record into a map from field name to value. On a damaged cell it stops, sets ok to
// false and returns what it has, the unfinished record included; a caller that passes no ok can't
// tell this from a full result.
QList<QHash<QString, QString>> MemberServiceData::readRecordSet(const QDomElement &set, bool *ok)
{
    if (ok)
        *ok = true;
    QHash<int, QString> names;
    // Names are kept by their Index attribute, not by position, so the Field elements may come in
    // any order. If two share an index, the later name counts.
    for (QDomElement f = set.firstChildElement(QStringLiteral("Fields")).firstChildElement(QStringLiteral("Field"));
         !f.isNull(); f = f.nextSiblingElement(QStringLiteral("Field")))
        names.insert(f.attribute(QStringLiteral("Index")).toInt(), f.attribute(QStringLiteral("Name")));
    QList<QHash<QString, QString>> out;
    for (QDomElement r = set.firstChildElement(QStringLiteral("Records")).firstChildElement(QStringLiteral("Record"));
         !r.isNull(); r = r.nextSiblingElement(QStringLiteral("Record"))) {
        const QString cells = r.text();
        QHash<QString, QString> record;
        // Cells are "index,length,value;" one after the other; the length says
        // where a value ends, so commas and semicolons inside it are fine.
        qsizetype at = 0;
        while (at < cells.size()) {
            // For "0,1,7;1,4,a,b;;" the first round finds commas at 1 and 3, takes "7" from
            // position 4 and moves on to 6. The second finds commas at 7 and 9, takes the four
            // characters "a,b;" from position 10 and moves on to 15, the end of the text.
            const qsizetype c1 = cells.indexOf(QLatin1Char(','), at);
            const qsizetype c2 = c1 < 0 ? -1 : cells.indexOf(QLatin1Char(','), c1 + 1);
            bool okIndex = false;
            bool okLength = false;
            const int index = c2 < 0 ? 0 : cells.mid(at, c1 - at).toInt(&okIndex);
            const int length = c2 < 0 ? 0 : cells.mid(c1 + 1, c2 - c1 - 1).toInt(&okLength);
            // Catches a missing comma, an index or length that is no number, and a length that
            // runs past the text: "0,5,ab;" would need 3 + 1 + 5 = 9 characters but has 7.
            if (!okIndex || !okLength || c2 + 1 + qMax(length, 0) > cells.size()) {
                if (ok)
                    *ok = false;
                out << record;
                return out;
            }
            // A null cell ("index,-1,;") leaves the field out.
            const QString name = names.value(index);
            // A cell whose index has no Field is passed over, and of two cells with the same name
            // the first one stays.
            if (length >= 0 && !name.isEmpty() && !record.contains(name))
                record.insert(name, cells.mid(c2 + 1, length));
            // Steps over the value and its closing semicolon. A null cell counts as length 0: in
            // "0,-1,;1,2,ab;" the second comma is at 4, so the next cell starts at 4 + 1 + 0 + 1 =
            // 6.
            at = c2 + 1 + qMax(length, 0) + 1;
        }
        // A Record without text still adds an empty map, so an undamaged set gives as many maps as
        // it has Record elements.
        out << record;
    }
    return out;
}

QString MemberServiceData::recordSetReply(const SoapCall &call, const QString &sql, const QVariantList &values)
{
    return open(call).withSnapshot(
        [&](const QSqlDatabase &db) {
            QSqlQuery q = exec(db, sql, values);
            return recordSetDocument(q);
        },
        ChainScope::copyCallerShops);
}

// Wraps the set in Data and Result. It reads the query to its end, so it has to be called while
// the query's connection is still in use, as recordSetReply() does inside its snapshot.
QString MemberServiceData::recordSetDocument(QSqlQuery &query)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Data"));
    QDomElement result = doc.createElement(QStringLiteral("Result"));
    doc.appendChild(root).appendChild(result);
    appendRecordSet(result, query);
    return doc.toString(-1);
}

QString MemberServiceData::lookUpValue(const QString &lookUp, const QString &name)
{
    return Tvx_StrTools::GetParamValue(lookUp, name);
}

} // namespace quellix
