/*
 * Sends changed and deleted rows of the local database to a server through a persistent queue
 * table. Enqueue records a change, and one worker thread takes the queue a row at a time, reads
 * the current source row with the catalogue's query, wraps it in XML and uploads it. Ids that come
 * back go into the source row, the local/global key map, or both. UploadNow takes the same sending
 * path without a queue row. Start has to run before Enqueue stores anything. m_queueLock guards
 * the queue table and m_sendLock the server call; they are separate, so a slow upload does not
 * block code that queues changes.
 */
#include "Tdm_UploadRecords.h"

#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_DataSetTools.h"
#include "core/data/Tvx_XMLTools.h"

#include <QHash>
#include <QSqlQuery>
#include <QTimer>

#include <chrono>

namespace quellix {
namespace {

// Compared as a whole with the text of a caught exception, so it must match the thrown text
// exactly. With one character changed, an unreachable server would count as a failure of the row
// and push it back in the queue.
const QString kServiceCannotAccess = QStringLiteral("#Service cannot access#");
// Written to vhrFailCause of a row that is marked as sent without a transfer, so text in that
// column does not by itself mean a failure; intStatus has to be read with it.
const QString kSkippedMark = QStringLiteral("isVRU");

// The rows as the server wants them: a column whose name begins with "_"
// carries the uGUID of the row itself or of the row it refers to, from which
// the server finds its own keys.
const QList<Tdm_UploadRecords::UploadTable> &catalogue()
{
    using T = Tdm_UploadRecords::UploadTable;
    // The repeat check applies to the tables given key fields.
    const auto t = [](const char *tag, const char *real, const char *sql, int mapId, const char *feedBack, int number,
                      const char *keyFields = "") {
        // The tag must be given in lower case, because FindTable lowers its argument before the
        // lookup. The number ends up in intTableID of sent queue rows and keeps tags apart that
        // share a real table, so it must be unique. Naming key fields is what switches the repeat
        // check on; there is no separate flag to set.
        T e;
        e.sTableName = QString::fromLatin1(tag);
        e.sTableName_Real = QString::fromLatin1(real);
        e.sSQL = QString::fromLatin1(sql);
        e.nTableID = mapId;
        e.vhrSGField = QString::fromLatin1(feedBack);
        e.nID = number;
        e.sKeyVerifyFields = QString::fromLatin1(keyFields);
        e.bAvodRepertUpload = !e.sKeyVerifyFields.isEmpty();
        return e;
    };
    // Every query takes exactly one parameter, the local intID. Several tags may read one table:
    // sale_billpaydetails, savemoneybill_paydetails and membercreditbackmoney_paydetails all
    // select from the payment details but join a different parent bill, so the writer that queues
    // a row must pick the tag that fits its parent. With the wrong tag the left join finds no
    // parent or an unrelated one, and the uGUID columns are wrong.
    static const QList<T> tables{
        t("sale_bill", "sale_bill",
         "select a.*,a.uGUID as _intID,b.uGUID as _intParentBillID from sale_bill a left join sale_bill b on a.intParentBillID=b.intID where a.intID=?",
         0, "", 1),
        t("sale_billentry", "sale_entry",
         "select a.*,b.uGUID as _intID,b.uGUID as _intBillID from sale_billentry a left outer join sale_bill b on a.intBillID=b.intID where a.intID=?",
         0, "", 2),
        t("sale_entryemployee", "sale_entryemployee",
         "select a.*,c.uGUID as _intID,c.uGUID as _intSaleBillID,c.uGUID as _intSaleEntryID from (sale_entryemployee a left outer join "
         "sale_billentry b on a.intSaleEntryID=b.intID) left outer join sale_bill c on b.intBillID=c.intID where a.intID=?",
         0, "", 3),
        t("sale_billpaydetails", "sale_billpaydetails",
         "select a.*,b.uGUID as _intID,b.uGUID as _intBillID from sale_billpaydetails a left outer join sale_bill b on a.intBillID=b.intID where a.intID=?",
         0, "", 4),
        t("savemoneybill", "savemoneybill", "select *,uGUID as _intID from SaveMoneyBill where intID=?", 0, "", 5),
        t("savemoneybill_paydetails", "sale_billpaydetails",
         "select a.*,b.uGUID as _intID,b.uGUID as _intBillID from sale_billpaydetails a left outer join SaveMoneyBill b on a.intBillID=b.intID where a.intID=?",
         0, "", 6),
        t("member_creditaccountbackmoneyrecords", "Member_CreditAccountBackMoneyRecords",
         "select *,uGUID as _intID from Member_CreditAccountBackMoneyRecords where intID=?", 0, "", 7),
        t("membercreditbackmoney_paydetails", "sale_billpaydetails",
         "select a.*,b.uGUID as _intID,b.uGUID as _intBillID from sale_billpaydetails a left outer join Member_CreditAccountBackMoneyRecords b "
         "on a.intBillID=b.intID where a.intID=?",
         0, "", 8),
        t("productitem", "productitem",
         "select b.intID as intProItemType,a.*,a.uGUID as _intID,b.uGUID as _intProItemType,c.vhrName as vhrUnit,d.vhrName as vhrUnitUp "
         "from ((ProductItem a left join BaseData b on a.intProItemType=b.intID) left join BaseData c on a.intUnit=c.intID) "
         "left join BaseData d on a.intUnitUp=d.intID where a.intID=?",
         46, "", 9),
        t("expense_bill", "expense_bill", "select *,a.uGUID as _intID from Expense_Bill a where a.intID=?", 0, "", 10),
        t("expense_billentry", "expense_billentry",
         "select a.*,b.uGUID as _intID,b.uGUID as _intBillID from Expense_BillEntry a left outer join Expense_Bill b on a.intBillID=b.intID where a.intID=?",
         0, "", 11),
        t("item_category", "BaseData", "select *,uGUID as _intID,uGUID from BaseData where intID=?", 47, "", 12),
        t("card_withdrawalrecords", "Card_WithdrawalRecords", "select *,uGUID as _intID from Card_WithdrawalRecords where intID=?", 0, "", 13),
        t("sale_payitemtimedetails", "Sale_PayItemTimeDetails",
         "select a.*,c.uGUID as _intID,c.uGUID as _intPayDetailID,c.uGUID as _intSaleEntryID from ((Sale_PayItemTimeDetails a "
         "left join Sale_BillPayDetails b on a.intPayDetailID=b.intID) left join sale_bill c on b.intBillID=c.intID) "
         "left join Sale_BillEntry d on a.intSaleEntryID=d.intID where a.intID=?",
         0, "", 14),
        t("product_shopstock", "ProductItem",
         "select b.intGlobalKey as intID,b.intGlobalKey as intProductID,b.intGlobalKey as intProductID2,a.decTotalAmount as decAmount,"
         "a.decTotalMoney as decCostTotal,'0' as _intID,'0' as _intProductID2 from ProductItem a left join (select intLocalKey,intGlobalKey "
         "from Sys_GlobalKeyCorrRecords where intTableID=46) b on a.intID=b.intLocalKey where a.intID=?",
         46, "", 15),
        t("business_day", "Business_Day", "select * from Business_Day where intID=?", 0, "", 16, "dtmDate,intItemID"),
        t("employee", "Employee",
         "select a.*,a.uGUID as _intID,b.uGUID as _intJobID from Employee a left join BaseData b on a.intJobID=b.intID where a.intID=?",
         63, "", 17),
        t("empl_category", "BaseData", "select *,uGUID as _intID,uGUID from BaseData where intID=?", 64, "", 18),
        t("material_inout_category_day", "Material_InOut_Category_Day", "select * from Material_InOut_Category_Day where intID=?", 0, "", 19),
        t("empl_dayitemturnover", "Empl_DayItemTurnover",
         "select intEmployeeID_S as intEmployeeID,intItemID_S as intItemID,* from Empl_DayItemTurnover where intID=?", 0, "intUploadID", 20,
         "dtmDate,intEmployeeID,intItemID"),
        t("item_priceset", "Item_PriceSet",
         "select b.intGlobalKey as intItemID,a.* from Item_PriceSet a inner join Sys_GlobalKeyCorrRecords b on a.intItemID=b.intLocalKey "
         "where (b.intTableID=46) and (a.intID=?)",
         0, "intSGID", 21),
        t("sale_packageinneritems", "Sale_PackageInnerItems",
         "select a.*,c.uGUID from (Sale_PackageInnerItems a inner join Sale_BillEntry b on a.intSaleEntryID=b.intID) "
         "inner join Sale_Bill c on b.intBillID=c.intID where a.intID=?",
         0, "", 22),
        // A package's item is looked up among the items' key pairs only,
        // through their index, not among every table's.
        t("item_packageinneritems", "item_packageinneritems",
         "select b.intGlobalKey as intParentItemID,iif(a.intType<>1,a.intItemID,c.intGlobalKey) as intItemID,d.uGUID,a.*,a.intID as intID_0 "
         "from ((item_packageinneritems a left join Sys_GlobalKeyCorrRecords b on a.intParentItemID=b.intLocalKey) "
         "left join Sys_GlobalKeyCorrRecords c on c.intTableID=46 and a.intItemID=c.intLocalKey) left join ProductItem d "
         "on a.intParentItemID=d.intID where (a.intID=?) and (b.intTableID=46) and ((a.intType<>1) or (c.intID is not null))",
         0, "intUploadID", 23),
        t("empl_dayturnovertotal", "empl_dayturnovertotal",
         "select intEmployeeID_S as intEmployeeID,* from empl_dayturnovertotal where intID=?", 0, "intUploadID", 24,
         "dtmDate,intEmployeeID"),
        t("sale_itempaydetails", "Sale_ItemPayDetails",
         "select a.*,c.uGUID from (Sale_ItemPayDetails a left join Sale_BillEntry b on a.intSaleEntryID=b.intID) "
         "left join Sale_Bill c on b.intBillID=c.intID where a.intID=?",
         0, "intUploadID", 25),
        t("item_dayturnover", "Item_DayTurnover", "select intItemID_S as intItemID,* from Item_DayTurnover where intID=?", 0,
         "intUploadID", 26, "dtmDate,intItemID"),
    };
    return tables;
}

// Maps a tag to its position in the catalogue. Both are function-local statics, built once on
// first use even when several threads arrive together, and only read afterwards, so lookups need
// no lock. Of two entries with the same tag the later one would hide the earlier.
const QHash<QString, int> &catalogueIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < catalogue().size(); ++i)
            h.insert(catalogue().at(i).sTableName, i);
        return h;
    }();
    return index;
}

// The cause column holds 255 bytes of GBK; a double-byte character is never split.
QString cutCause(const QString &cause)
{
    // Cuts from the end, so the start of the message survives. A cause of 200 Chinese characters
    // takes 400 bytes and is shortened to 127 characters, 254 bytes, since 128 would need 256.
    QString cut = cause;
    while (GbkCodec::byteLength(cut) > 255)
        cut.chop(1);
    return cut;
}

// Widens the check word before it is bound, so a word with its top bit set stays positive:
// 0xFFFFFFFF is stored as 4294967295, not -1. FindEqualUpload compares in the same width, so both
// sides have to go through here.
qint64 wordValue(std::uint32_t word) { return qint64(word); }

// Returns the text unaltered, with no prefix, because UploadPass and UploadNow compare it with
// kServiceCannotAccess.
QString messageOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

} // namespace

Tdm_UploadRecords::Tdm_UploadRecords(DbSettings settings, DbLock &dbLock)
    : m_settings(std::move(settings)), m_dbLock(dbLock), m_reportTimer(std::make_unique<QTimer>())
{
    // This only prepares the timer; nothing here starts it. It belongs to the thread that
    // constructs this object, so the report runs there and needs that thread's event loop.
    m_reportTimer->setSingleShot(true);
    m_reportTimer->setInterval(m_reportDelayMSec);
    QObject::connect(m_reportTimer.get(), &QTimer::timeout, [this] {
        m_reportArmed = false;
        ReportKeyCorrCheckData();
    });
}

// The worker uses members of this object, so it has to be joined before any of them is destroyed.
Tdm_UploadRecords::~Tdm_UploadRecords() { Stop(); }

// The start pause is read once, when the worker begins, so it has to be set before Start. The idle
// wait is read again each time the worker goes idle.
void Tdm_UploadRecords::SetWaits(int startPauseMSec, int idleWaitMSec)
{
    m_startPauseMSec = startPauseMSec;
    m_idleWaitMSec = idleWaitMSec;
}

DbConnection &Tdm_UploadRecords::db() { return DbConnection::forCurrentThread(m_settings); }

void Tdm_UploadRecords::log(const QString &text) const
{
    if (m_log)
        m_log(text);
}

std::optional<Tdm_UploadRecords::UploadTable> Tdm_UploadRecords::FindTable(const QString &tag)
{
    // A copy: the catalogue is shared by every thread and never moves.
    const auto it = catalogueIndex().constFind(tag.trimmed().toLower());
    if (it == catalogueIndex().constEnd())
        return std::nullopt;
    return catalogue().at(*it);
}

// Without startUploadQueue the object still accepts rows through Enqueue, but no worker sends
// them. A second call while the worker runs does not start another. Rows already sent are deleted
// before the worker starts, so the repeat check compares only with uploads made since then.
void Tdm_UploadRecords::Start(bool startUploadQueue)
{
    if (startUploadQueue && !m_running.load()) {
        {
            std::lock_guard lock(m_queueLock);
            db().exec(QStringLiteral("delete from sys_UploadRecordsQueue where intStatus=1"));
        }
        // Must be set before the thread is created, because the worker's loop ends as soon as it
        // reads false here.
        m_running = true;
        m_worker = std::jthread([this](std::stop_token stop) { UploadThread(stop); });
    }
    m_started = true;
}

// Can be called repeatedly, since a joined worker is no longer joinable. It blocks until the
// worker has finished the upload it is in, and it must not be called from the worker itself, which
// it joins. m_started stays set, so changes are still queued afterwards and wait for the next
// Start.
void Tdm_UploadRecords::Stop()
{
    m_running = false;
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_wake.notify_all();
        m_worker.join();
    }
}

// Sleeps for the given time and returns true, or returns false as soon as a stop is requested. The
// predicate is constantly false, so a spurious wake-up goes back to sleep instead of cutting the
// wait short.
bool Tdm_UploadRecords::Wait(std::stop_token stop, int msec)
{
    std::unique_lock lock(m_waitMutex);
    m_wake.wait_for(lock, stop, std::chrono::milliseconds(msec), [] { return false; });
    return !stop.stop_requested();
}

void Tdm_UploadRecords::Enqueue(const QString &tag, const QString &guid, int keyId, int action, bool updateKeyMap)
{
    if (!m_started.load())
        return;
    const QString table = tag.trimmed().toLower();
    const auto entry = FindTable(table);
    // Held from the duplicate check to the insert. Otherwise two threads could both count zero and
    // queue the same row twice.
    std::lock_guard lock(m_queueLock);
    DbConnection &c = db();
    // A pending row of the same key sends the row's state when its turn
    // comes, so a second add changes nothing. Only rows of the same action
    // are compared: a delete of a table with a feed-back column is keyed by
    // the server's id, an add by the local id, and equal numbers of the two
    // are different rows. A delete of a table keyed locally replaces the add.
    const int same = c.scalar(QStringLiteral("select count(*) from sys_UploadRecordsQueue where vhrTable=? and intKeyID=? "
                                             "and intAction=? and ((intStatus=0) or (intStatus is null)) and (intOrder<?)"),
                              {table, keyId, action, kMaxPendingOrder}, 0)
                         .toInt();
    // Rows that have reached kMaxPendingOrder failures were not counted, so a fresh change still
    // gets a row of its own beside such an old one.
    if (same > 0)
        return;
    // With an update of local key 12 pending, a delete of key 12 removes that update and only the
    // delete goes out. For a table with a feed-back column, 12 would be the server's id and the
    // update with the same number could belong to another row, so it is left alone.
    if (action == uaDelete && entry && entry->vhrSGField.isEmpty())
        c.exec(QStringLiteral("delete from sys_UploadRecordsQueue where vhrTable=? and intKeyID=? and intAction=? "
                              "and ((intStatus=0) or (intStatus is null)) and (intOrder<?)"),
               {table, keyId, int(uaUpdate), kMaxPendingOrder});
    c.exec(QStringLiteral("insert into sys_UploadRecordsQueue(vhrTable,vhrGUID,intKeyID,intAction,bitUpdateLocalGlobalCorr) "
                          "values(?,?,?,?,?)"),
           {table, guid, keyId, action, updateKeyMap ? 1 : 0});
}

// Counts rows not yet sent, including those UploadPass no longer picks because they reached
// kGiveUpOrder, so the number can stay above zero while the worker is idle. A caller that arrives
// during another's count gets the last known number instead of waiting. A database error is logged
// and also leaves that number standing.
int Tdm_UploadRecords::PendingCount()
{
    bool expected = false;
    if (!m_counting.compare_exchange_strong(expected, true))
        return m_pendingCount.load();
    try {
        std::lock_guard lock(m_queueLock);
        m_pendingCount = db().scalar(QStringLiteral("select count(*) as intCount from sys_UploadRecordsQueue "
                                                    "where (intStatus is null) or (intStatus=0)"),
                                     {}, 0)
                             .toInt();
    } catch (const std::exception &e) {
        log(QStringLiteral("UploadRecords PendingCount Error: ") + messageOf(e));
    }
    m_counting = false;
    return m_pendingCount.load();
}

// Stores the two check words with the row, which makes it the one FindEqualUpload compares later
// uploads with. An uploadId of 0 or -1 means that no id came back and is stored as null.
void Tdm_UploadRecords::MarkUploaded(int queueId, int tableId, int length, bool skipped, int uploadId,
                                     std::uint32_t fullWord, std::uint32_t keyWord)
{
    std::lock_guard lock(m_queueLock);
    db().exec(QStringLiteral("update sys_UploadRecordsQueue set intStatus=1,intTableID=?,intLong=?,intKeyVerifyWord=?,"
                             "intVerifyWord=?,intUploadID=?,vhrFailCause=? where intID=?"),
              {tableId, length, wordValue(keyWord), wordValue(fullWord), uploadId > 0 ? QVariant(uploadId) : QVariant(),
               skipped ? QVariant(kSkippedMark) : QVariant(), queueId});
}

// Leaves intStatus alone, so the row stays pending. intOrder is both the count of failures and the
// first sort key of UploadPass, so each failure moves the row behind those that failed less often.
void Tdm_UploadRecords::MarkFailed(int queueId, const QString &cause)
{
    std::lock_guard lock(m_queueLock);
    db().exec(QStringLiteral("update sys_UploadRecordsQueue set intOrder=ifnull(intOrder,0)+1,vhrFailCause=? where intID=?"),
              {cutCause(cause), queueId});
}

// Looks only at the newest sent row with the same key word, not at any older one. If a record went
// out as A and then as B and is now A again, the newest is B, the words differ and A is sent.
// Accepting any earlier match would leave the server with B.
bool Tdm_UploadRecords::FindEqualUpload(int tableId, std::uint32_t keyWord, std::uint32_t fullWord, int &uploadId)
{
    std::lock_guard lock(m_queueLock);
    QSqlQuery q = db().query(QStringLiteral("select intID,intVerifyWord,intUploadID from sys_UploadRecordsQueue "
                                            "where (intTableID=?) and (intStatus=1) and (intKeyVerifyWord=?) "
                                            "order by intID desc limit 1"),
                             {tableId, wordValue(keyWord)});
    if (!q.next() || q.value(1).toLongLong() != wordValue(fullWord))
        return false;
    uploadId = q.value(2).toInt();
    return true;
}

// Sends one record and settles its queue row; a queueId of 0 means there is none, and then nothing
// is marked and no repeat check is made. True means the caller may go on at once, which includes
// cases where nothing was sent: a missing source row or a repeat. Exceptions pass to the caller,
// which decides whether they count against the row.
bool Tdm_UploadRecords::UploadQueuedRecord(int queueId, const QString &tag, int &uploadId, bool retried,
                                           const QString &guid, int action, int keyId)
{
    const QString name = tag.trimmed().toLower();
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("UploadRecord"), QStringLiteral("GB2312"));
    QDomElement root = doc.documentElement();
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));

    const auto table = FindTable(name);
    if (!table) {
        // No writer of this program queues a foreign tag; should one appear,
        // it falls behind the others with its cause instead of being met
        // again on every pass.
        if (queueId > 0)
            MarkFailed(queueId, QStringLiteral("未知的上传表：") + name);
        return false;
    }

    int length = 0;
    std::uint32_t fullWord = 0;
    std::uint32_t keyWord = 0;
    if (action == uaUpdate) {
        // The query lives in its own block, so it is closed before the server call and the later
        // transaction on the same connection; the row is worked on from the copy in memory.
        MemTable row;
        {
            QSqlQuery q = db().query(table->sSQL, {keyId});
            row.fillFromQuery(q);
        }
        // Empty means that the row is gone or that the query's join found no partner, as for
        // item_priceset while its item has no pair in the key map. The first tries leave time for
        // that pair to appear. UploadPass sets retried once the order is above 5, so orders 0 to 5
        // count as failures and the seventh attempt closes the row as sent with length 0.
        if (row.isEmpty()) {
            if (queueId > 0) {
                if (retried)
                    MarkUploaded(queueId, table->nID, 0, false, 0, 0, 0);
                else
                    MarkFailed(queueId, QStringLiteral("本地记录不存在"));
            }
            return true;
        }
        if (table->bAvodRepertUpload) {
            int keyLength = 0;
            if (!table->sKeyVerifyFields.isEmpty())
                keyWord = Tvx_DataSetTools::FieldsCheckWord(row, table->sKeyVerifyFields, QString(), keyLength);
            // Covers the row's content, while keyWord covers only the key fields: the key word
            // finds the earlier upload, the full word tells whether anything changed. For
            // business_day the key is dtmDate and intItemID. A zero word or length counts as no
            // result, and the row is then sent.
            fullWord = Tvx_DataSetTools::FieldsCheckWord(row, QString(), QStringLiteral("intID"), length);
            int earlier = 0;
            if (length > 0 && keyWord != 0 && fullWord != 0 && queueId > 0
                && FindEqualUpload(table->nID, keyWord, fullWord, earlier)) {
                // Hands the earlier id to the caller, so UploadPass can still record the key pair
                // although nothing was sent.
                uploadId = earlier;
                MarkUploaded(queueId, table->nID, length, true, earlier, fullWord, keyWord);
                return true;
            }
        }
        Tvx_XMLTools::WriteOptions options;
        options.nullMarkers = true;
        options.currentOnly = true;
        Tvx_XMLTools::SaveDataSetToXml(root, row, options);
    } else if (table->vhrSGField.isEmpty()) {
        // A delete reads no source row and carries identifiers only. Without a feed-back column
        // these are the GUID and the local key; otherwise keyId already is the server's id and
        // goes out as SGID.
        root.setAttribute(QStringLiteral("GUID"), guid);
        root.setAttribute(QStringLiteral("PKeyID"), QString::number(keyId));
    } else {
        root.setAttribute(QStringLiteral("SGID"), QString::number(keyId));
    }

    // Without a server object the queue row is left untouched, so waiting for one does not count
    // as a failure.
    if (!m_server)
        return false;
    QString errorText;
    bool taken = false;
    {
        // The worker and UploadNow share one upload client on the server side.
        std::lock_guard send(m_sendLock);
        taken = m_server->Upload(name, action, doc, uploadId, errorText);
    }
    if (queueId <= 0)
        return taken;
    if (!taken) {
        MarkFailed(queueId, errorText);
        return false;
    }
    // The server's id goes into the source row in the same transaction that
    // marks the queue row, so a crash between the two can neither lose the
    // id nor leave a row that will never be sent again without it.
    DbTransaction tx(db());
    // Deletes are left out because their keyId is the server's id for these tables, and the update
    // in FeedBack would hit whichever local row has that number. If a step here throws, the commit
    // is not reached and UploadPass counts a failure, so the row is sent again.
    if (action == uaUpdate && uploadId > 0 && !table->vhrSGField.isEmpty()) {
        DbLockGuard guard(m_dbLock, QStringLiteral("UpdateUploadFeedBackID"));
        FeedBack(*table, uploadId, keyId);
    }
    MarkUploaded(queueId, table->nID, length, false, uploadId, fullWord, keyWord);
    tx.commit();
    return true;
}

void Tdm_UploadRecords::FeedBack(const UploadTable &table, int uploadId, int keyId)
{
    // Table and column come from the catalogue, never from outside.
    const int written = db().exec(QStringLiteral("update %1 set %2=? where intID=?").arg(table.sTableName_Real, table.vhrSGField),
                                  {uploadId, keyId});
    // A price or package line deleted while its upload was on the way had
    // no server id to queue its delete with; the server keeps the row under
    // the id that only came back now, so the delete goes out under it.
    if (written == 0 && (table.sTableName == QLatin1String("item_priceset")
                         || table.sTableName == QLatin1String("item_packageinneritems")))
        Enqueue(table.sTableName, QString(), uploadId, uaDelete, false);
}

// Sends one record on the caller's thread, with the result in uploadId: it is cleared first, so a
// value above zero comes from this send. Failures of the send reach the caller as an Exception,
// with the internal mark for an unreachable server replaced by readable text. Nothing is queued
// for a later try.
void Tdm_UploadRecords::UploadNow(const QString &tag, const QString &guid, int &uploadId, int action, int keyId)
{
    uploadId = 0;
    const QString name = tag.trimmed().toLower();
    try {
        UploadQueuedRecord(0, name, uploadId, false, guid, action, keyId);
    } catch (const std::exception &e) {
        const QString text = messageOf(e);
        if (text == kServiceCannotAccess)
            throw Exception(QStringLiteral("当前服务端无法访问"));
        throw Exception(text);
    }
    // A delete has no pair to record, and without an id there is nothing to write back.
    if (action != uaUpdate || uploadId <= 0)
        return;
    const auto table = FindTable(name);
    StoreGlobalKey(name, keyId, uploadId);
    if (table && !table->vhrSGField.isEmpty())
        FeedBack(*table, uploadId, keyId);
}

// Handles at most one queue row. True tells UploadThread to look for the next row at once; false
// makes it wait, because the queue is empty, the row failed or its turn was skipped.
bool Tdm_UploadRecords::UploadPass()
{
    int queueId = 0;
    QString tag;
    QString guid;
    int keyId = 0;
    int action = 0;
    bool updateKeyMap = false;
    int order = 0;
    {
        std::lock_guard lock(m_queueLock);
        // The least failed row comes first, then the oldest: row 9 with no failures goes before
        // row 5 with two. One bad row therefore cannot hold up the queue. From kGiveUpOrder on, a
        // row is no longer picked.
        QSqlQuery q = db().query(QStringLiteral("select intID,vhrTable,vhrGUID,intKeyID,intAction,bitUpdateLocalGlobalCorr,intOrder "
                                                "from sys_UploadRecordsQueue where (ifnull(intStatus,0)=0) and (ifnull(intOrder,0)<?) "
                                                "and (intKeyID>0) order by ifnull(intOrder,0),intID limit 1"),
                                 {kGiveUpOrder});
        if (!q.next())
            return false;
        queueId = q.value(0).toInt();
        tag = q.value(1).toString().toLower();
        guid = q.value(2).toString();
        keyId = q.value(3).toInt();
        action = q.value(4).toInt();
        updateKeyMap = q.value(5).toInt() != 0;
        order = q.value(6).toInt();
    }
    const auto table = FindTable(tag);
    const bool feedBack = action == uaUpdate && table && !table->vhrSGField.isEmpty();

    // A row that failed more than a hundred times goes out only every second
    // pass that meets it, so it does not cost the others a request each time.
    bool taken = false;
    // Say the limit is 100 and a row stands at 101 while m_highestOrder is 100. This pass skips it
    // and raises the mark to 101, and the next pass sends it. If that fails, the order becomes
    // 102, above the mark, and the row is skipped once more. Because of the sort order, such a row
    // is met only when no row with fewer failures is pending.
    if (order <= kMaxPendingOrder || m_highestOrder >= order) {
        // Starts at 0 if the answer's id will be used, for the key map or the source row, and at
        // -1 if not. The later steps test for a value above zero, so neither start value is taken
        // for an id.
        int uploadId = (updateKeyMap || feedBack) ? 0 : -1;
        try {
            taken = UploadQueuedRecord(queueId, tag, uploadId, order > 5, guid, action, keyId);
        } catch (const std::exception &e) {
            // No server at all leaves the row as it is; any other failure of
            // the send is the row's own and puts it behind the others.
            const QString text = messageOf(e);
            if (text != kServiceCannotAccess)
                MarkFailed(queueId, text);
            else
                log(QStringLiteral("UploadRecords: ") + text);
        }
        if (taken) {
            if (updateKeyMap && action == uaUpdate && uploadId > 0 && table) {
                // The row was sent; a failure to record its pair must not
                // send it again. The next start's check repairs the map.
                try {
                    StoreGlobalKey(tag, keyId, uploadId);
                } catch (const std::exception &e) {
                    log(QStringLiteral("UploadRecords StoreGlobalKey Error: ") + messageOf(e));
                }
            }
            return true;
        }
    }
    m_highestOrder = std::max(m_highestOrder, order);
    return false;
}

// Pauses, tidies and checks the key map once, then works through the queue until stopped. The two
// preparatory steps have a try block each, so a failure in one prevents neither the other nor the
// uploads. The early return needs no clean-up, since this thread has not used the database by
// then.
void Tdm_UploadRecords::UploadThread(std::stop_token stop)
{
    if (!Wait(stop, m_startPauseMSec))
        return;
    try {
        PurgeStaleKeyCorr();
    } catch (const std::exception &e) {
        log(QStringLiteral("UploadRecords PurgeStaleKeyCorr Error: ") + messageOf(e));
    }
    try {
        VerifyKeyCorrWithServer(stop);
    } catch (const std::exception &e) {
        log(QStringLiteral("UploadRecords KeyMap Check Error: ") + messageOf(e));
    }
    while (m_running.load() && !stop.stop_requested()) {
        bool next = false;
        try {
            next = UploadPass();
        } catch (const std::exception &e) {
            // A read error (a locked or reopened file) costs a wait and a new
            // connection, not the worker for the rest of the run.
            log(QStringLiteral("UploadRecords Read Queue Error: ") + messageOf(e));
            DbConnection::dropForCurrentThread(m_settings.databaseFile);
        }
        // After a success the next row follows without a pause, so a backlog drains quickly. After
        // anything else the worker sleeps first, which keeps it from hammering a failing server or
        // an empty queue.
        if (!next && !Wait(stop, m_idleWaitMSec))
            break;
    }
    // Connections belong to threads, so the worker has to drop its own before it ends; the thread
    // that calls Stop would reach a different one.
    DbConnection::dropForCurrentThread(m_settings.databaseFile);
}

} // namespace quellix
