// The shops' extra-record categories, their fields and their records. A
// category belongs to one shop and one owner kind; a chain-wide one is also
// offered to the other shops of the chain, which may read but not change it.
// Record values are kept one row per field, as text.
#include "ChainScope.h"
#include "ServerNames.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopDataHooks.h"
#include "ShopSession.h"
#include "SoapFaultError.h"

#include "core/tools/Tvx_StrTools.h"
#include "core/tools/InputLimits.h"

#include <QDateTime>
#include <QDomDocument>
#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_ExtraRecords {

using D = MemberServiceData;
using Row = QHash<QString, QString>;

// Each statement does nothing when its table or index already exists, so this can run again and
// again: withExtraTables calls it before each piece of work, while readExtraTables leaves it to
// ensureOnce.
void ensureExtraTables(const QSqlDatabase &db)
{
    D::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS ExtraRecordCates (intID INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "vhrShop TEXT, intKind INTEGER, vhrCode TEXT, vhrName TEXT, dtmCreateTime TEXT, "
                               "intFormWidth INTEGER, intFormHeight INTEGER, intColNumber INTEGER, intIsGlobal INTEGER)"));
    D::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS ExtraRecordFields (intID INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "intCateID INTEGER, intIndex INTEGER, intDataType INTEGER, vhrName TEXT, vhrLabelName TEXT, "
                               "vhrItems TEXT, intKeyMax INTEGER, intListWidth INTEGER, bitListShow INTEGER, vhrUnit TEXT, "
                               "intImageWidth INTEGER, intImageHeight INTEGER)"));
    D::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS ExtraRecords (intID INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "vhrShop TEXT, intCateID INTEGER, intOwnerID INTEGER, dtmCreateTime TEXT)"));
    // An owner's records of a category are read by their own index, not
    // among every owner's.
    D::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_ExtraRecords_Owner ON ExtraRecords (intCateID, intOwnerID, vhrShop)"));
    // The key is the pair of record and field, which is what lets saveRecord use INSERT OR
    // REPLACE: a second value for the same pair overwrites the first instead of adding a row.
    D::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS ExtraRecordValues (intRecordID INTEGER, intFieldID INTEGER, "
                               "vhrValue TEXT, PRIMARY KEY (intRecordID, intFieldID))"));
}

// The same for a verb that only reads: a snapshot beside the writes,
// without the store's lock (the tables are made once per run).
template <typename F>
auto readExtraTables(const SoapCall &call, F &&work)
{
    ServerStore &store = D::open(call);
    // Must come before the snapshot, because the work's queries name these tables and would fail
    // on a store that does not have them yet.
    store.ensureOnce("ExtraRecords", ensureExtraTables);
    return store.withSnapshot([&](const QSqlDatabase &db) { return work(db); }, ChainScope::copyCallerShops);
}

template <typename F>
auto withExtraTables(const SoapCall &call, F &&work)
{
    // The tables are ensured and the work is done on the same connection within one withDatabase
    // call, and the work's reply is passed back. Verbs that write go through here.
    return D::open(call).withDatabase([&](const QSqlDatabase &db) {
        ensureExtraTables(db);
        return work(db);
    });
}

// Gives the raw text of one parameter. Callers convert it with toInt or toLongLong, which yield 0
// for empty or non-numeric text, so a missing id reads as 0.
QString param(const QString &args, const char *name)
{
    return Tvx_StrTools::GetParamValue(args, QString::fromLatin1(name));
}

// Every record of a record set, field name -> text; null cells are left out.
QList<Row> extraRows(const QDomElement &set)
{
    // Cells refer to their field by number, so the numbers are mapped to names first.
    QHash<int, QString> names;
    for (QDomElement f = set.firstChildElement(QStringLiteral("Fields")).firstChildElement(QStringLiteral("Field"));
         !f.isNull(); f = f.nextSiblingElement(QStringLiteral("Field")))
        names.insert(f.attribute(QStringLiteral("Index")).toInt(), f.attribute(QStringLiteral("Name")));
    QList<Row> rows;
    for (QDomElement r = set.firstChildElement(QStringLiteral("Records")).firstChildElement(QStringLiteral("Record"));
         !r.isNull(); r = r.nextSiblingElement(QStringLiteral("Record"))) {
        const QString cells = r.text();
        Row row;
        qsizetype at = 0;
        // Each cell is "index,length,value;" and is cut by its length, so a value may itself hold
        // commas or semicolons. In "0,1,7;2,3,a,b;" the first cell has its second comma at 3,
        // takes "7" and moves on to 3+1+1+1=6; the next takes the three characters "a,b".
        while (at < cells.size()) {
            const qsizetype c1 = cells.indexOf(QLatin1Char(','), at);
            const qsizetype c2 = c1 < 0 ? -1 : cells.indexOf(QLatin1Char(','), c1 + 1);
            // Without two more commas there is no complete cell head left; the cells read so far
            // are kept.
            if (c2 < 0)
                break;
            const int index = cells.mid(at, c1 - at).toInt();
            const int length = cells.mid(c1 + 1, c2 - c1 - 1).toInt();
            // A negative length marks a null cell, which has no value text. For "1,-1,;" the
            // second comma is at 4 and the semicolon at 5, so the next cell starts at 4+2=6. The
            // row gets no entry, and value() on it later gives an empty string.
            if (length < 0) {
                at = c2 + 2;
                continue;
            }
            row.insert(names.value(index), cells.mid(c2 + 1, length));
            at = c2 + 1 + length + 1;
        }
        rows << row;
    }
    return rows;
}

// A shop without a head shop counts as its own head. The tests for head == shop in getCateSet and
// saveCate rely on this.
QString headShopFor(const SoapCall &call, const QString &shop)
{
    const QString head = ShopDataHooks::headShopOf(call, shop);
    return head.isEmpty() ? shop : head;
}

// Starts from the standard success document, lets fill append its elements to the root, and only
// then turns it into text. The indent of -1 keeps the serialiser from adding whitespace. A fill
// that reads a query must run while that query's connection is still usable, so callers invoke
// this inside their database callback.
QString replyWith(const QList<QPair<QString, QString>> &attributes, const std::function<void(QDomDocument &)> &fill = {})
{
    QDomDocument doc;
    doc.setContent(ShopSession::resultDocument(true, QString(), attributes));
    if (fill)
        fill(doc);
    return doc.toString(-1);
}

// Lists the shop's own categories of one kind plus those its head shop offers to the chain. For
// shop S2 under head S1, that is all of S2's and the ones of S1 with intIsGlobal set; S1's others
// stay hidden. For a head shop the second condition adds nothing new.
QString getCateSet(const SoapCall &call, const QString &args)
{
    const QString shop = ShopDataHooks::shopOf(call);
    const QString head = headShopFor(call, shop);
    return readExtraTables(call, [&](const QSqlDatabase &db) {
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT intID, vhrCode, vhrName, intIsGlobal FROM ExtraRecordCates WHERE intKind=? "
                                                 "AND (vhrShop=? OR (vhrShop=? AND intIsGlobal<>0)) ORDER BY vhrCode, intID"),
                              {param(args, "Kind").toInt(), shop, head});
        // Also "1" for a shop that has no head, since headShopFor then returns the shop itself.
        return replyWith({{QStringLiteral("IsHeadShop"), head == shop ? QStringLiteral("1") : QStringLiteral("0")}},
                         [&](QDomDocument &doc) {
                             D::appendRecordSet(doc.documentElement().appendChild(doc.createElement(QStringLiteral("CateSet")))
                                                    .toElement(),
                                                q);
                         });
    });
}

// Proposes the next free number among the shop's codes of one kind. The codes are text, so they
// are cast to numbers before max: "009" and "012" give 13, where SQLite reads a code with no
// leading digits as 0. With no categories max is null, ifnull makes it 0, and the proposal is 1.
// Nothing is stored here; a code is kept only once saveCate writes it.
QString newCateCode(const SoapCall &call, const QString &args)
{
    const QString shop = ShopDataHooks::shopOf(call);
    return readExtraTables(call, [&](const QSqlDatabase &db) {
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT ifnull(max(CAST(vhrCode AS INTEGER)), 0) + 1 FROM ExtraRecordCates "
                                                 "WHERE vhrShop=? AND intKind=?"),
                              {shop, param(args, "Kind").toInt()});
        const int next = q.next() ? q.value(0).toInt() : 1;
        return replyWith({{QStringLiteral("NewCode"), Tvx_StrTools::IntToZeroPadStr(next, 3)}});
    });
}

// The shop that owns a category; '' when there is none.
QString ownerOfCate(const QSqlDatabase &db, qint64 cateId)
{
    // The empty result matters to the callers: requireOwnChainCate lets it pass, while saveCate
    // and deleteCate compare it with the calling shop and refuse when they differ.
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT vhrShop FROM ExtraRecordCates WHERE intID=?"), {cateId});
    return q.next() ? q.value(0).toString() : QString();
}

// Refuses a category a shop of another chain owns: its fields, records and
// values are that chain's. One the server does not keep is left to the verb.
void requireOwnChainCate(const SoapCall &call, const QSqlDatabase &db, qint64 cateId)
{
    // Compares chains rather than shops, so a shop may read categories owned elsewhere in its own
    // chain. It throws instead of returning a reply, so it has to run before any data is read or
    // written; loadCate, pageInfo and saveRecord call it first in their callbacks.
    const QString owner = ownerOfCate(db, cateId);
    if (!owner.isEmpty()
        && !ServerNames::sameKept(ChainScope::chainOfAccount(call.server->store(), owner), ChainScope::chainOf(call)))
        throw SoapFaultError(ChainScope::refusalText());
}

// Returns a category's own row and its field rows as two record sets. An id that is not stored
// still gets a success reply, with both sets empty.
QString loadCate(const SoapCall &call, const QString &args)
{
    const QString shop = ShopDataHooks::shopOf(call);
    const qint64 cateId = param(args, "CateID").toLongLong();
    return readExtraTables(call, [&](const QSqlDatabase &db) {
        requireOwnChainCate(call, db, cateId);
        // intCanModify is worked out for the calling shop: 1 for the owner, 0 for another shop of
        // the chain. It only informs the client; saveCate checks ownership again for itself.
        QSqlQuery base = D::exec(db, QStringLiteral("SELECT intID, vhrCode, vhrName, dtmCreateTime, intFormWidth, intFormHeight, "
                                                    "intColNumber, intIsGlobal, CASE WHEN vhrShop=? THEN 1 ELSE 0 END AS "
                                                    "intCanModify FROM ExtraRecordCates WHERE intID=?"),
                                 {shop, cateId});
        QSqlQuery fields = D::exec(db, QStringLiteral("SELECT intID, intIndex, intDataType, vhrName, vhrLabelName, vhrItems, "
                                                      "intKeyMax, intListWidth, bitListShow, vhrUnit, intImageWidth, "
                                                      "intImageHeight FROM ExtraRecordFields WHERE intCateID=? ORDER BY intIndex"),
                                   {cateId});
        return replyWith({}, [&](QDomDocument &doc) {
            QDomElement info = doc.documentElement().appendChild(doc.createElement(QStringLiteral("CateInfo"))).toElement();
            D::appendRecordSet(info.appendChild(doc.createElement(QStringLiteral("Base"))).toElement(), base);
            D::appendRecordSet(info.appendChild(doc.createElement(QStringLiteral("FieldSet"))).toElement(), fields);
        });
    });
}

// Turns a client's boolean text into 0 or 1 for an integer column. "True", " 1 " and "-1" give 1;
// anything else, including empty text and "2", gives 0.
int flagText(const QString &text)
{
    const QString v = text.trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("-1") ? 1 : 0;
}

// Creates or updates a category together with its field list. The XML is parsed before the store
// is opened, so malformed input is refused without touching the database. After that come the
// ownership check, the category row, the fields one by one, and a reply that tells the client
// which id each field received.
QString saveCate(const SoapCall &call, const QString &args)
{
    const QString shop = ShopDataHooks::shopOf(call);
    QDomDocument doc;
    if (!InputLimits::setContent(doc, param(args, "CateInfo")))
        return ShopSession::resultDocument(false, QStringLiteral("种类数据无效"));
    const QDomElement root = doc.documentElement();
    const QList<Row> bases = extraRows(root.firstChildElement(QStringLiteral("Base")).firstChildElement(QStringLiteral("RecordSet")));
    // The first Base record describes the category; without one there is nothing to save.
    if (bases.isEmpty())
        return ShopSession::resultDocument(false, QStringLiteral("种类数据无效"));
    const Row base = bases.first();
    const QList<Row> fields =
        extraRows(root.firstChildElement(QStringLiteral("FieldSet")).firstChildElement(QStringLiteral("RecordSet")));
    const QString head = headShopFor(call, shop);
    return withExtraTables(call, [&](const QSqlDatabase &db) -> QString {
        // A missing or non-numeric intID becomes 0, which means a new category.
        qint64 cateId = base.value(QStringLiteral("intID")).toLongLong();
        // Changing a category takes the owning shop itself; belonging to the same chain is not
        // enough. An id with no stored category has no owner and is refused here too, rather than
        // being inserted.
        if (cateId > 0 && ownerOfCate(db, cateId) != shop)
            return ShopSession::resultDocument(false, QStringLiteral("无权修改该种类"));
        // Only the head shop may offer a category to the whole chain.
        const int isGlobal = head == shop && base.value(QStringLiteral("intIsGlobal")).toInt() != 0 ? 1 : 0;
        // Covers the category and its fields together; the commit comes after the last field.
        D::Transaction tx(db);
        // The order must match the placeholders of both statements below. Each appends its extra
        // values at the end: the id for the update, the shop and kind for the insert. An update
        // therefore leaves the owner and kind as they were.
        const QVariantList values{base.value(QStringLiteral("vhrCode")), base.value(QStringLiteral("vhrName")),
                                  base.value(QStringLiteral("dtmCreateTime")), base.value(QStringLiteral("intFormWidth")).toInt(),
                                  base.value(QStringLiteral("intFormHeight")).toInt(),
                                  base.value(QStringLiteral("intColNumber")).toInt(), isGlobal};
        if (cateId > 0) {
            D::exec(db, QStringLiteral("UPDATE ExtraRecordCates SET vhrCode=?, vhrName=?, dtmCreateTime=?, intFormWidth=?, "
                                       "intFormHeight=?, intColNumber=?, intIsGlobal=? WHERE intID=?"),
                    values + QVariantList{cateId});
        } else {
            D::exec(db, QStringLiteral("INSERT INTO ExtraRecordCates (vhrCode, vhrName, dtmCreateTime, intFormWidth, "
                                       "intFormHeight, intColNumber, intIsGlobal, vhrShop, intKind) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    values + QVariantList{shop, param(args, "Kind").toInt()});
            // Read straight after the insert on the same connection, because the field inserts
            // below change the value. They need this id as their intCateID.
            QSqlQuery id = D::exec(db, QStringLiteral("SELECT last_insert_rowid()"));
            cateId = id.next() ? id.value(0).toLongLong() : 0;
        }
        QList<QPair<QString, qint64>> corr;
        for (const Row &f : fields) {
            qint64 id = f.value(QStringLiteral("intID")).toLongLong();
            // A position of 0 or less asks for the field to be removed. A missing or non-numeric
            // intIndex also converts to 0 and lands here, so a client has to send a positive
            // position for each field it wants to keep.
            if (f.value(QStringLiteral("intIndex")).toInt() <= 0) {
                if (id > 0) {
                    // Only a field of this category takes its values with it.
                    D::exec(db, QStringLiteral("DELETE FROM ExtraRecordValues WHERE intFieldID=? AND intFieldID IN"
                                               " (SELECT intID FROM ExtraRecordFields WHERE intCateID=?)"),
                            {id, cateId});
                    // Has to follow the delete above: that one finds the field through this row,
                    // and with the row already gone it would match nothing and leave the values
                    // behind.
                    D::exec(db, QStringLiteral("DELETE FROM ExtraRecordFields WHERE intID=? AND intCateID=?"), {id, cateId});
                }
                // A removed field is reported with id 0, whether or not it had ever been stored.
                corr << qMakePair(f.value(QStringLiteral("RecId")), qint64(0));
                continue;
            }
            // Shared by the update and the insert, so the order must suit the placeholders of
            // both. Numeric texts are converted here, and unreadable ones become 0.
            const QVariantList fv{f.value(QStringLiteral("intIndex")).toInt(), f.value(QStringLiteral("intDataType")).toInt(),
                                  f.value(QStringLiteral("vhrName")), f.value(QStringLiteral("vhrLabelName")),
                                  f.value(QStringLiteral("vhrItems")), f.value(QStringLiteral("intKeyMax")).toInt(),
                                  f.value(QStringLiteral("intListWidth")).toInt(), flagText(f.value(QStringLiteral("bitListShow"))),
                                  f.value(QStringLiteral("vhrUnit")), f.value(QStringLiteral("intImageWidth")).toInt(),
                                  f.value(QStringLiteral("intImageHeight")).toInt()};
            if (id > 0) {
                // The category in the condition keeps an id that belongs to another category from
                // being changed: no row matches.
                D::exec(db, QStringLiteral("UPDATE ExtraRecordFields SET intIndex=?, intDataType=?, vhrName=?, vhrLabelName=?, "
                                           "vhrItems=?, intKeyMax=?, intListWidth=?, bitListShow=?, vhrUnit=?, intImageWidth=?, "
                                           "intImageHeight=? WHERE intID=? AND intCateID=?"),
                        fv + QVariantList{id, cateId});
            } else {
                D::exec(db, QStringLiteral("INSERT INTO ExtraRecordFields (intIndex, intDataType, vhrName, vhrLabelName, vhrItems, "
                                           "intKeyMax, intListWidth, bitListShow, vhrUnit, intImageWidth, intImageHeight, "
                                           "intCateID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        fv + QVariantList{cateId});
                QSqlQuery q = D::exec(db, QStringLiteral("SELECT last_insert_rowid()"));
                id = q.next() ? q.value(0).toLongLong() : 0;
            }
            // Pairs the client's own RecId with the stored id, so it can match its rows to the
            // database. A new field sent as RecId 3 and stored as 41 comes back as RecId="3"
            // ID="41".
            corr << qMakePair(f.value(QStringLiteral("RecId")), id);
        }
        tx.commit();
        return replyWith({{QStringLiteral("CateID"), QString::number(cateId)}}, [&](QDomDocument &reply) {
            QDomElement list = reply.documentElement().appendChild(reply.createElement(QStringLiteral("FieldCorr"))).toElement();
            for (const auto &c : corr) {
                QDomElement e = reply.createElement(QStringLiteral("Field"));
                e.setAttribute(QStringLiteral("RecId"), c.first);
                e.setAttribute(QStringLiteral("ID"), QString::number(c.second));
                list.appendChild(e);
            }
        });
    });
}

// Removes a category and all that hangs on it, for the owning shop only. The records are chosen by
// category alone, so those other shops of the chain keep under a shared category go as well.
QString deleteCate(const SoapCall &call, const QString &args)
{
    const QString shop = ShopDataHooks::shopOf(call);
    const qint64 cateId = param(args, "CateID").toLongLong();
    return withExtraTables(call, [&](const QSqlDatabase &db) -> QString {
        if (ownerOfCate(db, cateId) != shop)
            return ShopSession::resultDocument(false, QStringLiteral("无权删除该种类"));
        D::Transaction tx(db);
        // Values carry no category of their own and are found through their records, so they must
        // go before the records do.
        D::exec(db, QStringLiteral("DELETE FROM ExtraRecordValues WHERE intRecordID IN (SELECT intID FROM ExtraRecords WHERE "
                                   "intCateID=?)"),
                {cateId});
        D::exec(db, QStringLiteral("DELETE FROM ExtraRecords WHERE intCateID=?"), {cateId});
        D::exec(db, QStringLiteral("DELETE FROM ExtraRecordFields WHERE intCateID=?"), {cateId});
        D::exec(db, QStringLiteral("DELETE FROM ExtraRecordCates WHERE intID=?"), {cateId});
        tx.commit();
        return replyWith({});
    });
}

// The fields of a category in position order: (id, type).
QList<QPair<qint64, int>> cateFields(const QSqlDatabase &db, qint64 cateId)
{
    // Fields with a position of 0 or less are left out, so pageInfo does not show them and
    // saveRecord does not accept values for them.
    QList<QPair<qint64, int>> fields;
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT intID, intDataType FROM ExtraRecordFields WHERE intCateID=? AND intIndex>0 "
                                             "ORDER BY intIndex"),
                          {cateId});
    while (q.next())
        fields << qMakePair(q.value(0).toLongLong(), q.value(1).toInt());
    return fields;
}

// Returns one page of an owner's records as a record set with one column per field of the
// category. Only the calling shop's records are listed, even when the category is shared by the
// chain.
QString pageInfo(const SoapCall &call, const QString &args)
{
    const QString shop = ShopDataHooks::shopOf(call);
    const qint64 cateId = param(args, "CateID").toLongLong();
    const qint64 ownerId = param(args, "OwnerID").toLongLong();
    return readExtraTables(call, [&](const QSqlDatabase &db) {
        requireOwnChainCate(call, db, cateId);
        const auto fields = cateFields(db, cateId);
        // Counts all the matching records, not just the page, so the client can work out how many
        // pages there are. Both queries run in the same snapshot, which keeps count and rows in
        // agreement.
        QSqlQuery count = D::exec(db, QStringLiteral("SELECT count(*) FROM ExtraRecords WHERE vhrShop=? AND intCateID=? AND "
                                                     "intOwnerID=?"),
                                  {shop, cateId, ownerId});
        const int records = count.next() ? count.value(0).toInt() : 0;
        // The fixed order by id keeps pages from overlapping: StartIndex 20 with PageLines 10
        // gives the 21st to 30th records. SQLite takes a negative LIMIT as no limit, so it is
        // raised to 0; a missing PageLines thus yields no rows, though RecordCount is still filled
        // in.
        QSqlQuery rows = D::exec(db, QStringLiteral("SELECT intID, dtmCreateTime FROM ExtraRecords WHERE vhrShop=? AND "
                                                    "intCateID=? AND intOwnerID=? ORDER BY intID LIMIT ? OFFSET ?"),
                                 {shop, cateId, ownerId, qMax(0, param(args, "PageLines").toInt()),
                                  qMax(0, param(args, "StartIndex").toInt())});
        return replyWith({{QStringLiteral("RecordCount"), QString::number(records)}}, [&](QDomDocument &doc) {
            QDomElement set = doc.createElement(QStringLiteral("RecordSet"));
            doc.documentElement().appendChild(doc.createElement(QStringLiteral("PageInfo"))).appendChild(set);
            QDomElement names = set.appendChild(doc.createElement(QStringLiteral("Fields"))).toElement();
            QDomElement list = set.appendChild(doc.createElement(QStringLiteral("Records"))).toElement();
            auto addName = [&](int index, const QString &name, const char *type) {
                QDomElement f = doc.createElement(QStringLiteral("Field"));
                f.setAttribute(QStringLiteral("Index"), index);
                f.setAttribute(QStringLiteral("Name"), name);
                f.setAttribute(QStringLiteral("Type"), QString::fromLatin1(type));
                names.appendChild(f);
            };
            addName(0, QStringLiteral("intID"), "TIntegerField");
            addName(1, QStringLiteral("dtmCreateTime"), "TDateTimeField");
            // Columns 0 and 1 are taken by the id and creation time, so the fields start at 2: a
            // first field with id 17 becomes column 2, named "F17". Types 2 and 3 are declared as
            // float and date, and all others as text.
            for (int i = 0; i < fields.size(); ++i)
                addName(i + 2, QStringLiteral("F") + QString::number(fields[i].first),
                        fields[i].second == 2 ? "TFloatField" : fields[i].second == 3 ? "TDateTimeField" : "TWideStringField");
            int n = 0;
            while (rows.next()) {
                // Keyed by field id because the query returns the values in no set order. A field
                // without a stored value gives an empty cell, and values of fields outside the
                // list are not written.
                QHash<qint64, QString> values;
                QSqlQuery v = D::exec(db, QStringLiteral("SELECT intFieldID, vhrValue FROM ExtraRecordValues WHERE intRecordID=?"),
                                      {rows.value(0)});
                while (v.next())
                    values.insert(v.value(0).toLongLong(), v.value(1).toString());
                // A cell's place in this list must equal the Index declared for its column above:
                // id, creation time, then the fields in the same order.
                QStringList cells{rows.value(0).toString(), rows.value(1).toString()};
                for (const auto &f : fields)
                    cells << values.value(f.first);
                QString text;
                // Writes the cell format that extraRows reads. Empty cells are skipped, but the
                // number still advances: "5", "" and "ab" become "0,1,5;2,2,ab;". The length is in
                // UTF-16 units, the same measure extraRows cuts by.
                for (int i = 0; i < cells.size(); ++i)
                    if (!cells[i].isEmpty())
                        text += QStringLiteral("%1,%2,%3;").arg(i).arg(cells[i].size()).arg(cells[i]);
                list.appendChild(doc.createElement(QStringLiteral("Record"))).appendChild(doc.createTextNode(text));
                ++n;
            }
            set.setAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
            // The number of rows on this page, known only after the loop; the total is in
            // RecordCount.
            set.setAttribute(QStringLiteral("Records"), n);
            set.setAttribute(QStringLiteral("Fields"), int(fields.size()) + 2);
        });
    });
}

// Creates a record or updates the values of an existing one. Only the values sent are written, so
// fields left out of the request keep what they had. An existing record also keeps its category,
// owner and creation time.
QString saveRecord(const SoapCall &call, const QString &args)
{
    const QString shop = ShopDataHooks::shopOf(call);
    const qint64 cateId = param(args, "CateID").toLongLong();
    QDomDocument doc;
    if (!InputLimits::setContent(doc, param(args, "ExtraRecord")))
        return ShopSession::resultDocument(false, QStringLiteral("记录数据无效"));
    return withExtraTables(call, [&](const QSqlDatabase &db) -> QString {
        requireOwnChainCate(call, db, cateId);
        qint64 recordId = param(args, "RecordID").toLongLong();
        // Field ids from the request are checked against this list, so a value for a field of
        // another category is skipped without an error.
        QList<qint64> known;
        for (const auto &f : cateFields(db, cateId))
            known << f.first;
        D::Transaction tx(db);
        if (recordId > 0) {
            // A record can be changed only by the shop that made it. The refusal returns before
            // anything has been written.
            QSqlQuery own = D::exec(db, QStringLiteral("SELECT 1 FROM ExtraRecords WHERE intID=? AND vhrShop=?"), {recordId, shop});
            if (!own.next())
                return ShopSession::resultDocument(false, QStringLiteral("记录不存在"));
        } else {
            D::exec(db, QStringLiteral("INSERT INTO ExtraRecords (vhrShop, intCateID, intOwnerID, dtmCreateTime) VALUES (?, ?, ?, ?)"),
                    {shop, cateId, param(args, "OwnerID").toLongLong(),
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
            QSqlQuery id = D::exec(db, QStringLiteral("SELECT last_insert_rowid()"));
            // The values below are stored under this id, and the reply returns it so the client
            // can address the new record later.
            recordId = id.next() ? id.value(0).toLongLong() : 0;
        }
        // The element names directly under the root do not matter; each one's direct Record
        // children are read. If a field appears twice, the later value replaces the earlier.
        for (QDomElement group = doc.documentElement().firstChildElement(); !group.isNull(); group = group.nextSiblingElement())
            for (QDomElement r = group.firstChildElement(QStringLiteral("Record")); !r.isNull();
                 r = r.nextSiblingElement(QStringLiteral("Record"))) {
                const qint64 fieldId = r.attribute(QStringLiteral("FieldID")).toLongLong();
                if (known.contains(fieldId))
                    D::exec(db, QStringLiteral("INSERT OR REPLACE INTO ExtraRecordValues (intRecordID, intFieldID, vhrValue) "
                                               "VALUES (?, ?, ?)"),
                            {recordId, fieldId, r.attribute(QStringLiteral("Value"))});
            }
        tx.commit();
        return replyWith({{QStringLiteral("RecordID"), QString::number(recordId)}});
    });
}

// Deletes a record if the calling shop owns it. A record that is missing or belongs to another
// shop is left alone and the reply is still a success, so repeating the call does no harm.
QString deleteRecord(const SoapCall &call, const QString &args)
{
    const QString shop = ShopDataHooks::shopOf(call);
    const qint64 recordId = param(args, "RecordID").toLongLong();
    return withExtraTables(call, [&](const QSqlDatabase &db) {
        D::Transaction tx(db);
        QSqlQuery own = D::exec(db, QStringLiteral("SELECT 1 FROM ExtraRecords WHERE intID=? AND vhrShop=?"), {recordId, shop});
        if (own.next()) {
            // Values have no shop column, so the ownership query above is what guards this delete.
            D::exec(db, QStringLiteral("DELETE FROM ExtraRecordValues WHERE intRecordID=?"), {recordId});
            D::exec(db, QStringLiteral("DELETE FROM ExtraRecords WHERE intID=?"), {recordId});
        }
        tx.commit();
        return replyWith({});
    });
}

// These static objects register the verbs as the program starts. Verbs that work through
// readExtraTables carry the Reads mark; those that write through withExtraTables must not, since
// the mark promises that a verb runs on a snapshot. A new verb here has to keep its mark and its
// helper in step.
const CommonVerbRegistry::Registration pageInfoVerb("extrarecord_getpageinfo", pageInfo, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration saveRecordVerb("extrarecord_saverecord", saveRecord);
const CommonVerbRegistry::Registration deleteRecordVerb("extrarecord_deleterecord", deleteRecord);
const CommonVerbRegistry::Registration cateSetVerb("extrarecord_getcateset", getCateSet, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration newCodeVerb("extrarecord_newcatecode", newCateCode, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration loadCateVerb("extrarecord_loadcate", loadCate, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration saveCateVerb("extrarecord_savecate", saveCate);
const CommonVerbRegistry::Registration deleteCateVerb("extrarecord_deletecate", deleteCate);

} // namespace file_ExtraRecords
} // namespace
} // namespace quellix
