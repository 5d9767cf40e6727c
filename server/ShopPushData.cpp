/*
 * Stores in SQLite what the server has to tell its shops and reads it back for the answers. Named
 * settings and notice lines are simple replaceable tables. A notification is a row that starts
 * with Delivered=0, can be listed by pendingToShopNotify, and is written out as XML by
 * takeToShopNotifySet. That call itself marks rows with ShouldCheck=0 as delivered, while the
 * others stay pending, and are sent again, until confirmToShopNotify names their handle. Methods
 * that use these tables call ensureTables first; the notice edition lives apart, in ServerValues.
 */
#include "ShopPushData.h"

#include "MemberServiceData.h"
#include "ServerStore.h"
#include "SoapFaultError.h"

#include <QDomDocument>
#include <QSqlQuery>

namespace quellix {
namespace {

using D = MemberServiceData;

} // namespace

void ShopPushData::ensureTables(ServerStore &store)
{
    // Made once per run: the reads below then take no turn of the lock.
    store.ensureOnce("ShopPushData", [](const QSqlDatabase &db) {
        // IF NOT EXISTS leaves a table from an earlier run exactly as it is, so a column added to
        // these statements would not reach existing files. That is why the later columns are added
        // one by one below.
        for (const char *sql :
             {"CREATE TABLE IF NOT EXISTS SvrShopBasicAttrs (Name TEXT PRIMARY KEY, Value TEXT)",
              "CREATE TABLE IF NOT EXISTS SvrShopNotices (ID INTEGER PRIMARY KEY AUTOINCREMENT, Line TEXT)",
              "CREATE TABLE IF NOT EXISTS SvrToShopNotify (Handle INTEGER PRIMARY KEY AUTOINCREMENT,"
              " StationID INTEGER, Cate INTEGER, NotifyData TEXT, ShouldCheck INTEGER, Delivered INTEGER DEFAULT 0)"})
            D::exec(db, QString::fromLatin1(sql));
        // Files made before echoed and delayed notifications existed.
        QStringList columns;
        QSqlQuery info = D::exec(db, QStringLiteral("PRAGMA table_info(SvrToShopNotify)"));
        while (info.next())
            columns << info.value(1).toString();
        // SQLite refuses to add a column that is already there, so each ALTER runs only when the
        // name was not listed.
        if (!columns.contains(QStringLiteral("EchoHandle")))
            D::exec(db, QStringLiteral("ALTER TABLE SvrToShopNotify ADD COLUMN EchoHandle INTEGER"));
        if (!columns.contains(QStringLiteral("NotBefore")))
            D::exec(db, QStringLiteral("ALTER TABLE SvrToShopNotify ADD COLUMN NotBefore TEXT"));
        // NOCASE on the column makes the test Chain=? in kOfChain ignore ASCII case. The default
        // '' puts rows inserted without a chain among those addressed to none.
        D::ensureColumn(db, "SvrToShopNotify", "Chain TEXT COLLATE NOCASE DEFAULT ''");
    });
}

namespace {

// Notifications whose time has come.
const char *const kDue = " AND (NotBefore IS NULL OR NotBefore<=?)";
// Notifications of the reader's chain or of none.
const char *const kOfChain = " AND (ifnull(Chain, '')='' OR Chain=?)";

QString dueNow()
{
    // Has to be the same format addEchoNotify writes, because NotBefore is compared as text. The
    // fields have fixed width and run from year to millisecond, so text order is time order:
    // "09:05:00.000" sorts before "10:00:00.000" on the same day.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

void ShopPushData::setBasicAttr(ServerStore &store, const QString &name, const QString &value)
{
    ensureTables(store);
    store.withDatabase([&](const QSqlDatabase &db) {
        // Name is the primary key, so setting a name again replaces its value instead of adding a
        // second row.
        D::exec(db, QStringLiteral("INSERT OR REPLACE INTO SvrShopBasicAttrs (Name, Value) VALUES (?, ?)"), {name, value});
    });
}

QList<QPair<QString, QString>> ShopPushData::basicAttrs(ServerStore &store)
{
    ensureTables(store);
    return store.withSnapshot([](const QSqlDatabase &db) {
        QList<QPair<QString, QString>> attrs;
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT Name, Value FROM SvrShopBasicAttrs ORDER BY Name"));
        while (q.next())
            attrs.append({q.value(0).toString(), q.value(1).toString()});
        return attrs;
    });
}

void ShopPushData::setShopNotices(ServerStore &store, int edition, const QStringList &lines)
{
    ensureTables(store);
    store.withDatabase([&](const QSqlDatabase &db) {
        // Old lines, new lines and edition change in one transaction, so a failure halfway does
        // not leave the new edition number beside the old notices.
        MemberServiceData::Transaction t(db);
        // AUTOINCREMENT does not reuse IDs after the delete, so the new lines get rising IDs in
        // list order, which is the order shopNotices reads them in.
        D::exec(db, QStringLiteral("DELETE FROM SvrShopNotices"));
        for (const QString &line : lines)
            D::exec(db, QStringLiteral("INSERT INTO SvrShopNotices (Line) VALUES (?)"), {line});
        D::exec(db, QStringLiteral("INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES (?, ?)"),
                {QStringLiteral("BasicInfo.NoticeEdition"), QString::number(edition)});
        t.commit();
    });
}

int ShopPushData::shopNoticeEdition(ServerStore &store)
{
    // Needs no ensureTables, since the edition is a plain store value and not in this class's
    // tables. It is 0 until notices are first set.
    return store.value(QStringLiteral("BasicInfo.NoticeEdition"), QStringLiteral("0")).toInt();
}

QStringList ShopPushData::shopNotices(ServerStore &store)
{
    ensureTables(store);
    return store.withSnapshot([](const QSqlDatabase &db) {
        QStringList lines;
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT Line FROM SvrShopNotices ORDER BY ID"));
        while (q.next())
            lines << q.value(0).toString();
        return lines;
    });
}

int ShopPushData::addToShopNotify(ServerStore &store, int stationId, int cate, const QString &data, bool shouldCheck)
{
    ensureTables(store);
    return store.withDatabase([&](const QSqlDatabase &db) {
        // NotBefore stays NULL and Chain takes its default, so the row is due at once and visible
        // to readers of every chain. Handle is the table's integer primary key, which is why
        // lastInsertId returns it.
        return D::exec(db,
                       QStringLiteral("INSERT INTO SvrToShopNotify (StationID, Cate, NotifyData, ShouldCheck)"
                                      " VALUES (?, ?, ?, ?)"),
                       {stationId, cate, data, shouldCheck ? 1 : 0})
            .lastInsertId()
            .toInt();
    });
}

void ShopPushData::addEchoNotify(ServerStore &store, int stationId, int cate, const QString &data, int echoHandle,
                                 const QDateTime &notBefore, const QString &chain)
{
    ensureTables(store);
    store.withDatabase([&](const QSqlDatabase &db) {
        // ShouldCheck is fixed at 0, so the first take that sends the row also closes it. The time
        // is written without a zone and compared with the server's local clock, so notBefore must
        // be a local time.
        D::exec(db,
                QStringLiteral("INSERT INTO SvrToShopNotify (StationID, Cate, NotifyData, ShouldCheck, EchoHandle, NotBefore,"
                               " Chain) VALUES (?, ?, ?, 0, ?, ?, ?)"),
                {stationId, cate, data, echoHandle, notBefore.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), chain});
    });
}

QList<int> ShopPushData::pendingToShopNotify(ServerStore &store, int stationId, const QString &chain)
{
    ensureTables(store);
    return store.withSnapshot([&](const QSqlDatabase &db) {
        QList<int> handles;
        // The ? marks are bound by position: station first, then the time of kDue, then the chain
        // of kOfChain. Changing the order of the joined pieces means changing the order of the
        // values too. The query only reads, so listing leaves the delivery state alone.
        QSqlQuery q = D::exec(db,
                              QStringLiteral("SELECT Handle FROM SvrToShopNotify WHERE Delivered=0"
                                             " AND (StationID=? OR StationID=0)")
                                  + QLatin1String(kDue) + QLatin1String(kOfChain) + QStringLiteral(" ORDER BY Handle"),
                              {stationId, dueNow(), chain});
        while (q.next())
            handles << q.value(0).toInt();
        return handles;
    });
}

QString ShopPushData::takeToShopNotifySet(ServerStore &store, int stationId, const QString &chain)
{
    ensureTables(store);
    return store.withDatabase([&](const QSqlDatabase &db) {
        // Reading and marking share one transaction, so the rows marked delivered are the rows put
        // into the document.
        MemberServiceData::Transaction t(db);
        QDomDocument doc;
        doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                        QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
        QDomElement root = doc.createElement(QStringLiteral("ToShopNotifySet"));
        doc.appendChild(root);
        // Taken once and used by both statements. With a second clock reading, a row falling due
        // between SELECT and UPDATE would be marked delivered without having been sent.
        const QString now = dueNow();
        // An echo row goes out under the handle of the shop's request, other rows under their own:
        // Handle 12 with EchoHandle 5 is sent as NotifyHandle 5. Sorting still uses the row's own
        // Handle, so notifications leave in the order they were added.
        QSqlQuery q = D::exec(db,
                              QStringLiteral("SELECT ifnull(EchoHandle, Handle), Cate, NotifyData, ShouldCheck"
                                             " FROM SvrToShopNotify WHERE Delivered=0 AND (StationID=? OR StationID=0)")
                                  + QLatin1String(kDue) + QLatin1String(kOfChain) + QStringLiteral(" ORDER BY Handle"),
                              {stationId, now, chain});
        while (q.next()) {
            QDomElement n = doc.createElement(QStringLiteral("Notify"));
            n.setAttribute(QStringLiteral("Cate"), q.value(1).toInt());
            n.setAttribute(QStringLiteral("NotifyHandle"), q.value(0).toInt());
            n.setAttribute(QStringLiteral("NotifyData"), q.value(2).toString());
            n.setAttribute(QStringLiteral("ShouldCheck"), q.value(3).toInt());
            root.appendChild(n);
        }
        // The conditions must stay the same as in the SELECT above, apart from ShouldCheck=0. Rows
        // that want a confirmation keep Delivered=0 and appear again in the next take.
        D::exec(db,
                QStringLiteral("UPDATE SvrToShopNotify SET Delivered=1 WHERE Delivered=0 AND ShouldCheck=0"
                               " AND (StationID=? OR StationID=0)")
                    + QLatin1String(kDue) + QLatin1String(kOfChain),
                {stationId, now, chain});
        t.commit();
        // An indent of -1 writes the XML without added line breaks or spaces. With nothing pending
        // the root element is simply empty.
        return doc.toString(-1);
    });
}

int ShopPushData::confirmToShopNotify(ServerStore &store, int stationId, const QString &handles, const QString &chain)
{
    ensureTables(store);
    int marked = 0;
    // Empty parts are skipped, so "17,,18" gives two handles and an empty string gives none and
    // returns 0.
    for (const QString &h : handles.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Trimmed first, so "17, 18" is accepted; a part that is no integer raises the fault
        // instead of being passed over.
        const int handle = h.trimmed().toInt(&ok);
        if (!ok)
            throw SoapFaultError(QStringLiteral("通知句柄有误: ") + h);
        // Handle is unique, so each update adds 0 or 1. If 17 is the caller's and 18 belongs to
        // another chain, "17,18" marks one row and returns 1.
        marked += store.withDatabase([&](const QSqlDatabase &db) {
            return D::exec(db,
                           QStringLiteral("UPDATE SvrToShopNotify SET Delivered=1 WHERE Handle=?"
                                          " AND (StationID=? OR StationID=0)")
                               + QLatin1String(kOfChain),
                           {handle, stationId, chain})
                .numRowsAffected();
        });
    }
    return marked;
}

} // namespace quellix
