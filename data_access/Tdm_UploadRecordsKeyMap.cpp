// The key-map half of the upload module: pairs of local and server keys,
// their check against the server's copy, the rebuild, and the uploads of the
// master rows whose keys the map holds.
#include "Tdm_UploadRecords.h"

#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"
#include "core/data/MemTable.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/data/Tvx_XMLTools.h"

#include <QHash>
#include <QSqlQuery>
#include <QTimer>

#include <chrono>
#include <thread>

namespace quellix {

// How one kind of master row reaches the server: the row with its parent
// category and whether the server knows the category, the tags of both, and
// the parents the category must sit under.
struct Tdm_UploadRecords::MasterKind
{
    QString table;          // the local table of the rows
    // The first "?" takes categoryTableId and the second the row's id. UploadMaster reads the four
    // columns by position, so their order must stay.
    QString rowSql;         // uGUID, the category's uGUID and id, the category's map entry
    QString categoryTag;
    QString rowTag;
    // These parent ids must agree with the ones localListOf uses for the same category table, or
    // the rebuild would look for the categories elsewhere than the upload does.
    QString categoryParents; // our own list, spliced as digits only
    int tableId = 0;
    int categoryTableId = 0;
    QString allSql;
    QString activeSql;
};

namespace {

const Tdm_UploadRecords::MasterKind &itemKind()
{
    // The values fill the struct by position, and two swapped strings would still compile. In the
    // query the table id is filtered inside the joined subselect, so an item whose category has no
    // map entry still returns a row, with intLocalKey null.
    static const Tdm_UploadRecords::MasterKind kind{
        QStringLiteral("ProductItem"),
        QStringLiteral("select a.uGUID, b.uGUID as uGUID2, b.intID as intItemCate, c.intLocalKey from (ProductItem a "
                       "left join BaseData b on a.intProItemType=b.intID) left join (select intLocalKey from "
                       "Sys_GlobalKeyCorrRecords where intTableID=?) c on c.intLocalKey=b.intID where a.intID=?"),
        QStringLiteral("item_category"),
        QStringLiteral("productitem"),
        QStringLiteral("3,4"),
        Tdm_UploadRecords::kItemTableID,
        Tdm_UploadRecords::kItemCategoryTableID,
        QStringLiteral("select intID from ProductItem order by intID"),
        QStringLiteral("select intID from ProductItem where bitIsStop=0 order by intID"),
    };
    return kind;
}

const Tdm_UploadRecords::MasterKind &employeeKind()
{
    // Here the category is the employee's job, a BaseData row under parent 2, and the active rows
    // are those with bitIsDel=0.
    static const Tdm_UploadRecords::MasterKind kind{
        QStringLiteral("Employee"),
        QStringLiteral("select a.uGUID, b.uGUID as uGUID2, b.intID as intJobID, c.intLocalKey from (Employee a "
                       "left join BaseData b on a.intJobID=b.intID) left join (select intLocalKey from "
                       "Sys_GlobalKeyCorrRecords where intTableID=?) c on c.intLocalKey=b.intID where a.intID=?"),
        QStringLiteral("empl_category"),
        QStringLiteral("employee"),
        QStringLiteral("2"),
        Tdm_UploadRecords::kEmployeeTableID,
        Tdm_UploadRecords::kJobTableID,
        QStringLiteral("select intID from Employee order by intID"),
        QStringLiteral("select intID from Employee where bitIsDel=0 order by intID"),
    };
    return kind;
}

// The local rows a server key set of one table id is matched against.
QString localListOf(int tableId)
{
    // The item categories and the jobs share BaseData and are told apart by their parent alone.
    // The empty string for any other id is what makes readKeySet skip that set.
    switch (tableId) {
    case Tdm_UploadRecords::kItemTableID:
        return QStringLiteral("select intID,uGUID from productitem");
    case Tdm_UploadRecords::kItemCategoryTableID:
        return QStringLiteral("select intID,uGUID from BaseData where intParentID in (3,4)");
    case Tdm_UploadRecords::kEmployeeTableID:
        return QStringLiteral("select intID,uGUID from employee");
    case Tdm_UploadRecords::kJobTableID:
        return QStringLiteral("select intID,uGUID from BaseData where intParentID in (2)");
    default:
        return QString();
    }
}

struct ServerPair
{
    int globalKey = 0;
    // Trimmed, but in the server's own letter case; RebuildKeyCorr ignores case when it matches.
    QString guid;
};

struct ServerKeySet
{
    int tableId = 0;
    QList<ServerPair> pairs;
};

// The CorrSet of the server's reply, read whole before the map is touched.
QList<ServerKeySet> readKeySet(const QDomDocument &reply)
{
    // A reply without a CorrSet gives an empty list, because a null QDomElement only yields
    // further null elements.
    QList<ServerKeySet> sets;
    const QDomElement corrSet = reply.documentElement().firstChildElement(QStringLiteral("CorrSet"));
    for (QDomElement child = corrSet.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        ServerKeySet set;
        set.tableId = child.attribute(QStringLiteral("TableID")).trimmed().toInt();
        // A missing or unreadable TableID becomes 0, which has no local list either, so the set is
        // dropped here.
        if (localListOf(set.tableId).isEmpty())
            continue;
        // The fields are read back by position below: 0 is the server's key, 1 the uGUID. A set
        // without a RecordSet is still appended, with no pairs.
        MemTable rows;
        rows.addField(QStringLiteral("intID"), FieldType::Integer);
        rows.addField(QStringLiteral("uGUID"), FieldType::String, 16);
        rows.open();
        const QDomElement recordSet = child.firstChildElement(QStringLiteral("RecordSet"));
        if (!recordSet.isNull())
            Tvx_XMLTools::LoadDataSetFromXmlEx(recordSet, rows, {}, QString(), true);
        for (rows.first(); !rows.eof(); rows.next())
            set.pairs.append({rows.value(0).toInt(), rows.value(1).toString().trimmed()});
        sets.append(set);
    }
    return sets;
}

} // namespace

void Tdm_UploadRecords::SetKeyCorrWaits(int checkRetryMSec, int reportDelayMSec)
{
    m_checkRetryMSec = checkRetryMSec;
    m_reportDelayMSec = reportDelayMSec;
    // This touches the timer directly, not through its event loop as ArmReport does, so the call
    // belongs on the timer's own thread.
    m_reportTimer->setInterval(reportDelayMSec);
}

// PurgeStaleKeyCorr splices the result into SQL as a table name, so only fixed names may be
// returned. Empty means that pairs of this id have no local table.
QString Tdm_UploadRecords::TableNameOfKeyTable(int tableId)
{
    switch (tableId) {
    case kItemTableID:
        return QStringLiteral("ProductItem");
    case kItemCategoryTableID:
    case kJobTableID:
        return QStringLiteral("BaseData");
    case kEmployeeTableID:
        return QStringLiteral("Employee");
    default:
        return QString();
    }
}

void Tdm_UploadRecords::ArmReport()
{
    // Pairs recorded while a report waits ride on it; the timer belongs to
    // the thread that made the module, so a worker arms it through that
    // thread's event loop.
    bool expected = false;
    // When several threads record pairs at once, the exchange lets just one of them turn the flag
    // from false to true and start the timer; the others return.
    if (!m_reportArmed.compare_exchange_strong(expected, true))
        return;
    // With the timer as context object, the call runs at once on the timer's thread and is posted
    // to that thread's event loop from any other.
    QMetaObject::invokeMethod(m_reportTimer.get(), [t = m_reportTimer.get()] { t->start(); });
}

// The pair is handed to the server object and nothing is written to the map here. The report is
// armed even without a server.
void Tdm_UploadRecords::AddGlobalKeyCorr(int tableId, int globalKey, const QString &guid)
{
    if (m_server)
        m_server->StoreGlobalKey(tableId, globalKey, guid);
    ArmReport();
}

void Tdm_UploadRecords::StoreGlobalKey(const QString &tag, int localKey, int uploadId)
{
    const auto table = FindTable(tag);
    // Tags outside the catalogue, and tables with key-map id 0, have no pairs to record.
    if (!table || table->nTableID <= 0)
        return;
    QString guid;
    bool found = false;
    {
        // The catalogue's row query delivers the uGUID under the column name _intID. The block
        // ends the query before the pair is recorded, and a row that no longer exists records
        // nothing.
        QSqlQuery q = db().query(table->sSQL, {localKey});
        if (q.next()) {
            found = true;
            guid = q.value(QStringLiteral("_intID")).toString();
        }
    }
    if (found)
        AddGlobalKeyCorr(table->nTableID, uploadId, guid);
}

void Tdm_UploadRecords::GetKeyCorrCheckData(int &count, int &checkWord)
{
    std::uint32_t word = 0;
    int rows = 0;
    // Exclusive-or does not depend on order, so the rows need no sorting. The pairs (3,10) and
    // (4,12) give 3^10=9 and 4^12=8, then 9^8=1, so the count is 2 and the check word 1.
    QSqlQuery q = db().query(QStringLiteral("select intLocalKey,intGlobalKey from Sys_GlobalKeyCorrRecords"));
    while (q.next()) {
        word ^= std::uint32_t(q.value(0).toLongLong());
        word ^= std::uint32_t(q.value(1).toLongLong());
        ++rows;
    }
    count = rows;
    // The same 32 bits read as signed, so a word with its top bit set comes out negative; it is
    // only compared for equality.
    checkWord = int(word);
}

void Tdm_UploadRecords::ReportKeyCorrCheckData()
{
    // Nothing derived from std::exception leaves this method, so a failed report cannot make a
    // finished RebuildKeyCorr look failed to its caller.
    try {
        int count = 0;
        int word = 0;
        GetKeyCorrCheckData(count, word);
        if (m_server)
            m_server->ReportKeyCheck(count, word);
    } catch (const std::exception &e) {
        // The next recorded pair or rebuild reports again.
        log(QStringLiteral("UploadRecords ReportKeyCorrCheckData Error: ") + QString::fromUtf8(e.what()));
    }
}

bool Tdm_UploadRecords::PurgeStaleKeyCorr()
{
    DbConnection &c = db();
    // The guard is declared before the transaction and therefore destroyed after it, so the
    // transaction has ended by the time the lock is released.
    DbLockGuard guard(m_dbLock, QStringLiteral("PurgeStaleKeyCorr"));
    DbTransaction tx(c);
    // The ids are collected first and deleted once the reading query is closed, so the table is
    // not changed while it is being walked.
    QList<int> stale;
    {
        QSqlQuery q = c.query(QStringLiteral("select intID,intTableID,intLocalKey,uGUID from Sys_GlobalKeyCorrRecords order by intID"));
        while (q.next()) {
            // A pair stays only if its local table has a row with both the same intID and the same
            // uGUID. A pair for item 12 goes when item 12 is gone, and also when another uGUID now
            // sits under that id.
            const int tableId = q.value(1).toInt();
            const int localKey = q.value(2).toInt();
            const QString table = TableNameOfKeyTable(tableId);
            // A pair of an id this program does not map names no local row.
            if (tableId <= 0 || localKey <= 0 || table.isEmpty()) {
                stale << q.value(0).toInt();
                continue;
            }
            // The table name comes from our own list; key and uGUID are bound.
            const QVariant there = c.scalar(QStringLiteral("select intID from %1 where (intID=?) and (uGUID=?) limit 1").arg(table),
                                            {localKey, q.value(3)});
            if (!there.isValid() || there.isNull())
                stale << q.value(0).toInt();
        }
    }
    for (int id : stale)
        c.exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords where intID=?"), {id});
    tx.commit();
    return !stale.isEmpty();
}

bool Tdm_UploadRecords::Sleep(std::stop_token stop, int msec)
{
    // A default-made token, as in a call of VerifyKeyCorrWithServer without arguments, can never
    // be stopped, so a plain sleep will do. Otherwise Wait decides, and false tells the caller to
    // give up.
    if (!stop.stop_possible()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(msec));
        return true;
    }
    return Wait(stop, msec);
}

void Tdm_UploadRecords::VerifyKeyCorrWithServer(std::stop_token stop)
{
    constexpr int kAttempts = 5;
    // An exception from the server's figures, the local count or the rebuild uses up one attempt.
    // The first attempt that gets through ends the loop, and without a server there is none.
    for (int attempt = 1; attempt <= kAttempts && m_server; ++attempt) {
        try {
            int serverCount = 0;
            int serverWord = 0;
            m_server->KeyCheckData(serverCount, serverWord);
            int count = 0;
            int word = 0;
            GetKeyCorrCheckData(count, word);
            // Either figure is enough: the same count with another check word means that some key
            // differs. The figures are not compared again after the rebuild.
            if (count != serverCount || word != serverWord)
                RebuildKeyCorr();
            return;
        } catch (const std::exception &e) {
            log(QStringLiteral("UploadRecords VerifyKeyCorr Error: ") + QString::fromUtf8(e.what()));
        }
        // There is no pause after the last attempt, so five failures wait four times, 40 s in all
        // at the default of 10000 ms. A stop during a pause ends the check.
        if (attempt < kAttempts && !Sleep(stop, m_checkRetryMSec))
            return;
    }
}

void Tdm_UploadRecords::RebuildKeyCorr()
{
    // The server's set is fetched and read before the map is touched, so a
    // failed fetch leaves the old map instead of an empty one.
    QList<ServerKeySet> sets;
    if (m_server) {
        const QDomDocument reply = m_server->KeySet();
        QString cause;
        // A reply that arrives but reports an error is raised here, still ahead of the delete
        // below.
        if (!Tvx_XMLTools::CheckResult(reply, cause))
            throw Exception(cause);
        sets = readKeySet(reply);
    }
    {
        DbConnection &c = db();
        DbLockGuard guard(m_dbLock, QStringLiteral("RebuildKeyCorr"));
        DbTransaction tx(c);
        // The delete and the inserts share one transaction, so an exception on the way never
        // commits a half-filled map.
        c.exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords"));
        for (const ServerKeySet &set : sets) {
            // Maps the upper-cased uGUID to the local intID. Empty uGUIDs are left out, and of
            // duplicates the first row read wins.
            QHash<QString, int> local;
            {
                QSqlQuery q = c.query(localListOf(set.tableId));
                while (q.next()) {
                    const QString guid = q.value(1).toString().trimmed().toUpper();
                    if (!guid.isEmpty() && !local.contains(guid))
                        local.insert(guid, q.value(0).toInt());
                }
            }
            for (const ServerPair &pair : set.pairs) {
                // Both sides are upper-cased for the match, but the pair is stored with the
                // server's spelling. If local item 12 has uGUID "ab1" and the server sends "Ab1"
                // with key 900, the new row is (46, "Ab1", 12, 900). Pairs without a local row are
                // skipped.
                const auto it = local.constFind(pair.guid.toUpper());
                if (pair.guid.isEmpty() || it == local.constEnd())
                    continue;
                c.exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID,uGUID,intLocalKey,intGlobalKey) "
                                      "values (?,?,?,?)"),
                       {set.tableId, pair.guid, *it, pair.globalKey});
            }
        }
        tx.commit();
    }
    // Runs after the block, with the lock released and the new map committed, so the figures
    // describe the new content and the server call holds up no other user of the lock.
    ReportKeyCorrCheckData();
}

QString Tdm_UploadRecords::EnsureGuid(const QString &table, int id)
{
    // The table comes from our own list. Only a row without one gets a
    // uGUID, so a row the server already knows keeps its name.
    DbConnection &c = db();
    const QString current = c.scalar(QStringLiteral("select uGUID from %1 where intID=?").arg(table), {id}).toString();
    if (!current.isEmpty())
        return current;
    const QString guid = Tvx_StrTools::NewGuidHexStr();
    // The null test keeps a uGUID that another writer has set since the first read. The value is
    // then read again, so the caller gets the one stored and not necessarily the one made here.
    c.exec(QStringLiteral("update %1 set uGUID=? where intID=? and uGUID is null").arg(table), {guid, id});
    return c.scalar(QStringLiteral("select uGUID from %1 where intID=?").arg(table), {id}).toString();
}

// Sends or queues the category first when it has no map entry, then the row itself. The result is
// the row's upload id, or 0 when it was queued or does not exist; exceptions from UploadNow pass
// through to the caller.
int Tdm_UploadRecords::UploadMaster(const MasterKind &kind, int id, bool atOnce)
{
    QString guid;
    QString categoryGuid;
    int categoryId = 0;
    bool categoryMapped = false;
    {
        // The block closes the query before EnsureGuid and the uploads use the database.
        QSqlQuery q = db().query(kind.rowSql, {kind.categoryTableId, id});
        if (!q.next())
            return 0;
        guid = q.value(0).toString();
        categoryGuid = q.value(1).toString();
        categoryId = q.value(2).toInt();
        categoryMapped = !q.value(3).isNull();
    }
    if (guid.isEmpty())
        guid = EnsureGuid(kind.table, id);

    // A row without a category gives a null id, read as 0, and skips this part. A category already
    // in the map is not sent again.
    if (categoryId > 0 && !categoryMapped) {
        bool send = true;
        // The parent check is made only for a category that has no uGUID yet, and it comes before
        // EnsureGuid so that a foreign BaseData row is not given one.
        if (categoryGuid.isEmpty()) {
            // Only a category under its own parents is sent; another row
            // the item points at stays behind while the item itself goes.
            const QVariant under = db().scalar(
                QStringLiteral("select intID from BaseData where (intParentID in (%1)) and (intID=?)").arg(kind.categoryParents),
                {categoryId});
            send = under.isValid() && !under.isNull();
            if (send)
                categoryGuid = EnsureGuid(QStringLiteral("BaseData"), categoryId);
        }
        if (send) {
            // Category and row take the same way, so their order holds: at once the category's
            // send returns before the row's begins, and in the queue it is entered first.
            if (atOnce) {
                int categoryUploadId = 0;
                UploadNow(kind.categoryTag, categoryGuid, categoryUploadId, uaUpdate, categoryId);
            } else {
                Enqueue(kind.categoryTag, categoryGuid, categoryId, uaUpdate, true);
            }
        }
    }

    if (!atOnce) {
        Enqueue(kind.rowTag, guid, id, uaUpdate, true);
        return 0;
    }
    int uploadId = 0;
    UploadNow(kind.rowTag, guid, uploadId, uaUpdate, id);
    return uploadId;
}

int Tdm_UploadRecords::UploadItem(int itemId, bool atOnce) { return UploadMaster(itemKind(), itemId, atOnce); }

int Tdm_UploadRecords::UploadEmployee(int employeeId, bool atOnce)
{
    return UploadMaster(employeeKind(), employeeId, atOnce);
}

void Tdm_UploadRecords::QueueCategory(const QString &tag, int id)
{
    // Only the row's existence is checked, neither its parent nor the map, so a category the
    // server already knows is queued again.
    const QVariant there = db().scalar(QStringLiteral("select intID from BaseData where intID=? limit 1"), {id});
    if (!there.isValid() || there.isNull())
        return;
    Enqueue(tag, EnsureGuid(QStringLiteral("BaseData"), id), id, uaUpdate, true);
}

void Tdm_UploadRecords::QueueItemCategory(int categoryId) { QueueCategory(QStringLiteral("item_category"), categoryId); }

void Tdm_UploadRecords::QueueJobCategory(int jobId) { QueueCategory(QStringLiteral("empl_category"), jobId); }

void Tdm_UploadRecords::UploadAll(const MasterKind &kind, bool asynchronous, bool skip)
{
    // The entries come back only as the uploads succeed.
    QList<int> ids;
    {
        // Categories and rows lose their pairs together. UploadMaster then finds no category
        // mapped and sends the categories too, again for each further row until the category's
        // pair is back.
        DbConnection &c = db();
        DbTransaction tx(c);
        c.exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords where (intTableID=?) and (intLocalKey in "
                              "(select intID from BaseData where intParentID in (%1)))")
                   .arg(kind.categoryParents),
               {kind.categoryTableId});
        c.exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords where (intTableID=?) and (intLocalKey in "
                              "(select intID from %1))")
                   .arg(kind.table),
               {kind.tableId});
        tx.commit();
        // The skip flag only narrows the rows to be sent; the pairs of stopped or deleted rows
        // were removed above as well.
        QSqlQuery q = c.query(skip ? kind.activeSql : kind.allSql);
        while (q.next())
            ids << q.value(0).toInt();
    }
    // The ids were read in full beforehand, as each upload runs queries and may write to the same
    // tables.
    for (int id : ids) {
        try {
            UploadMaster(kind, id, !asynchronous);
        } catch (const std::exception &e) {
            // One row that cannot go does not hold back the others.
            log(QStringLiteral("UploadRecords Upload %1 %2 Error: ").arg(kind.rowTag).arg(id) + QString::fromUtf8(e.what()));
        }
    }
}

void Tdm_UploadRecords::UploadAllItems(bool asynchronous, bool skipStopped)
{
    UploadAll(itemKind(), asynchronous, skipStopped);
    // The package contents are queued even when the items were sent at once, and after them, so
    // the queue holds the items first. Contents of stopped items are left out whatever skipStopped
    // says. They carry no uGUID and ask for no key-map update.
    QList<int> contents;
    {
        QSqlQuery q = db().query(QStringLiteral("select a.intID from Item_PackageInnerItems a inner join ProductItem b "
                                                "on a.intParentItemID=b.intID where b.bitIsStop=0 order by a.intID"));
        while (q.next())
            contents << q.value(0).toInt();
    }
    for (int id : contents)
        Enqueue(QStringLiteral("item_packageinneritems"), QString(), id, uaUpdate, false);
}

void Tdm_UploadRecords::UploadAllEmployees(bool asynchronous, bool skipDeleted)
{
    UploadAll(employeeKind(), asynchronous, skipDeleted);
}

void Tdm_UploadRecords::QueueProductShopStock(int productId)
{
    // The server books stock only on products it knows.
    const QVariant globalKey = db().scalar(QStringLiteral("select intGlobalKey from Sys_GlobalKeyCorrRecords where "
                                                          "(intTableID=?) and (intLocalKey=?) limit 1"),
                                           {kItemTableID, productId});
    // No map entry gives an invalid QVariant, which converts to 0 and returns here. Right after
    // UploadAllItems has cleared the pairs, stock is therefore skipped until the items' pairs are
    // back.
    if (globalKey.toInt() <= 0)
        return;
    Enqueue(QStringLiteral("Product_ShopStock"), QString(), productId, uaUpdate, false);
}

void Tdm_UploadRecords::QueueAllProductShopStock()
{
    QList<int> ids;
    {
        QSqlQuery q = db().query(QStringLiteral("select intID from ProductItem where (intDataType=1) and (bitIsStop=0) order by intID"));
        while (q.next())
            ids << q.value(0).toInt();
    }
    // Each product passes the map check on its own, so unmapped ones drop out without stopping the
    // rest.
    for (int id : ids)
        QueueProductShopStock(id);
}

} // namespace quellix
