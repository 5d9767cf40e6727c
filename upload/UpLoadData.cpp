/*
 * Notes which rows of a sale bill the next upload pass must send, and thins out those notes once
 * they are sent. Bills go through AddRow, which stores only a table name, a row id and a column
 * list; the contents are read from the source row when the document is written. Pay-time details
 * and package contents bypass UpLoadData and go to the record upload queue. The purge runs its
 * first step directly and any further ones from the event loop.
 */
#include "UpLoadData.h"

#include "TDM_Model_TableUpdateRecord.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/IUploadQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QTimer>

namespace quellix {
namespace {

// Written to the document as DataType: 1 for a first listing, 2 for a bill listed again after its
// upload.
constexpr int kNewRow = 1;
constexpr int kChangedRow = 2;

// The first column of the statement must be the id. The list is complete before the caller starts
// inserting rows.
QList<int> idsOf(DbConnection &db, const QString &sql, const QVariantList &params)
{
    QList<int> ids;
    for (const QSqlRecord &r : db.records(sql, params))
        ids << r.value(0).toInt();
    return ids;
}

// Empty or differently formatted text gives an invalid QDateTime, which Qt orders before every
// valid one.
QDateTime stamp(const QVariant &value)
{
    return QDateTime::fromString(value.toString().trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// Keep intBillID here: WriteUploadXml finds the bill's GUID through the selected columns and would
// send an empty SaleBillGUID without it. Each name must be a real column of Sale_BillEntry, or the
// listed row is deleted from UpLoadData instead of sent.
const QString UpLoadData::kBillEntryColumns = QStringLiteral(
    "intID,intBillID,intItemType,intItemID,vhrItemCode,vhrItemName,vhrItemType,vhrSpec,vhrModel,intUnit,vhrUnitName,"
    "decAmount,decPrice,decTotal,decDiscount,decDiscountTotal,vhrEmployeeName,decOrgPrice");

const QStringList &UpLoadData::ListedTables()
{
    // This spelling becomes the element name in the document, whatever case the listed row used.
    static const QStringList tables{QStringLiteral("Sale_Bill"), QStringLiteral("Sale_BillPayDetails"),
                                    QStringLiteral("Sale_BillEntry"), QStringLiteral("Sale_EntryEmployee")};
    return tables;
}

// The queue is held by reference and must outlive this object.
UpLoadData::UpLoadData(DbSettings settings, IUploadQueue &queue) : m_settings(std::move(settings)), m_queue(queue) {}

bool UpLoadData::AddRow(int shopId, int dataType, const QString &columns, int dataId, const QString &table)
{
    // The pass reads the listed table and columns back as names of a
    // statement, so only our own tables are ever listed.
    if (!ListedTables().contains(table, Qt::CaseInsensitive))
        return false;
    DbConnection &db = DbConnection::forCurrentThread(m_settings);
    // Nothing here looks for an earlier listing, so a second call with the same row inserts again.
    // An empty column list stands for all columns when the row is read back.
    return db.exec(QStringLiteral("insert into UpLoadData (intShopID, intDataType, vhrDataName, intDataID, vhrDataCol) "
                                  "values (?,?,?,?,?)"),
                   {shopId, dataType, table, dataId, columns})
           == 1;
}

void UpLoadData::startBackground(int mode)
{
    // Does nothing for mode 1 or when no slot was set; calling an empty std::function would throw.
    if (mode == 2 && m_startBackground)
        m_startBackground();
}

bool UpLoadData::QueueSaleBill(int shopId, int billId, int mode)
{
    if (mode < 1)
        return false;
    DbConnection &db = DbConnection::forCurrentThread(m_settings);
    bool added = AddRow(shopId, kNewRow, QString(), billId, QStringLiteral("Sale_Bill"));
    if (!added)
        return false;
    // The type test keeps out payment lines of other kinds of bills, which may carry the same
    // number in intBillID.
    for (int id : idsOf(db, QStringLiteral("select intID from Sale_BillPayDetails where intBillID=? "
                                           "and (intType is null or intType=1) order by intID"),
                        {billId}))
        added = AddRow(shopId, kNewRow, QString(), id, QStringLiteral("Sale_BillPayDetails"));
    for (int id : idsOf(db, QStringLiteral("select intID from Sale_BillEntry where intBillID=? order by intID"), {billId}))
        added = AddRow(shopId, kNewRow, kBillEntryColumns, id, QStringLiteral("Sale_BillEntry"));
    if (!added)
        return false;
    for (int id : idsOf(db, QStringLiteral("select intID from Sale_EntryEmployee where intSaleBillID=? order by intID"),
                        {billId}))
        added = AddRow(shopId, kNewRow, QString(), id, QStringLiteral("Sale_EntryEmployee"));
    startBackground(mode);
    return added;
}

// Lists the bill row alone, not its payment lines or entries. False also means that nothing needed
// listing, and mode 2 asks for a background pass even then.
bool UpLoadData::RequeueSaleBill(int shopId, int billId, int mode)
{
    if (mode < 1)
        return false;
    DbConnection &db = DbConnection::forCurrentThread(m_settings);
    bool listed = false;
    QSqlQuery listing = db.query(QStringLiteral("select bitIsUpLoad,dtmUpLoadTime from UpLoadData where vhrDataName=? "
                                                "and intDataID=? order by intID limit 1"),
                                 {QStringLiteral("Sale_Bill"), billId});
    // A bill listed but still waiting matches neither branch: its contents are read when the pass
    // writes the document, so the latest state goes out anyway.
    if (!listing.next()) {
        listed = AddRow(shopId, kNewRow, QString(), billId, QStringLiteral("Sale_Bill"));
    } else if (listing.value(0).toInt() != 0) {
        // Uploaded at 10:00:00 and settled at 10:05:00 lists the bill again; equal times count as
        // up to date. An empty settling time sorts before the upload and forces nothing, while an
        // unreadable upload time always does.
        const QDateTime uploaded = stamp(listing.value(1));
        QSqlQuery bill = db.query(QStringLiteral("select dtmFillDate,dtmAccountTime,intBackOut from Sale_Bill where intID=?"),
                                  {billId});
        if (bill.next()) {
            // A bill voided after its upload, or changed after it, goes again.
            const bool upToDate = uploaded.isValid() && uploaded >= stamp(bill.value(0))
                                  && uploaded >= stamp(bill.value(1)) && bill.value(2).toInt() != 1;
            if (!upToDate)
                listed = AddRow(shopId, kChangedRow, QString(), billId, QStringLiteral("Sale_Bill"));
        }
    }
    startBackground(mode);
    return listed;
}

void UpLoadData::QueuePayItemTimeDetails(int billId)
{
    DbConnection &db = DbConnection::forCurrentThread(m_settings);
    // The details hold only their payment line's id, so the bill is reached through the join, with
    // the same type test as in QueueSaleBill.
    for (int id : idsOf(db, QStringLiteral("select a.intID from Sale_PayItemTimeDetails a inner join Sale_BillPayDetails b "
                                           "on a.intPayDetailID=b.intID where b.intBillID=? "
                                           "and (b.intType is null or b.intType=1) order by a.intID"),
                        {billId}))
        m_queue.Enqueue(QStringLiteral("sale_payitemtimedetails"), QString(), id, 1, false);
}

void UpLoadData::QueuePackageInnerItems(int shopId, int billId)
{
    DbConnection &db = DbConnection::forCurrentThread(m_settings);
    // The inner items are found through the bill line they belong to.
    for (int id : idsOf(db, QStringLiteral("select a.intID from Sale_PackageInnerItems a inner join Sale_BillEntry b "
                                           "on a.intSaleEntryID=b.intID where b.intBillID=? order by a.intID"),
                        {billId}))
        m_queue.Enqueue(QStringLiteral("sale_packageinneritems"), QString(), id, 1, false);
}

UpLoadData::~UpLoadData() = default;

// With uploaded ids 1 to 30000, the offset of 4999 finds 25001 as the oldest kept row. The first
// step deletes 1 to 20000 and returns true because 20001 to 25000 remain; the second deletes those
// and returns false.
bool UpLoadData::purgeStep(bool &deleted)
{
    deleted = false;
    DbConnection &db = DbConnection::forCurrentThread(m_settings);
    // The oldest kept row, found from the newest end of the key: a count of
    // every uploaded row would read them all at each start.
    const int oldestKept = db.scalar(QStringLiteral("select intID from UpLoadData where bitIsUpLoad<>0 "
                                                    "order by intID desc limit 1 offset ?"),
                                     {kKeepUploaded - 1}, 0)
                               .toInt();
    // Fewer than 5000 uploaded rows leave nothing at that offset, so there is nothing to purge.
    if (oldestKept <= 0)
        return false;
    // The oldest uploaded rows first, a step's worth at most.
    const int last = db.scalar(QStringLiteral("select max(intID) from (select intID from UpLoadData where intID<? "
                                              "and bitIsUpLoad<>0 order by intID limit ?) z"),
                               {oldestKept, kPurgeStep}, 0)
                         .toInt();
    if (last <= 0)
        return false;
    // Waiting rows can lie between the uploaded ones, so the flag is tested here again and not
    // just the id.
    db.exec(QStringLiteral("delete from UpLoadData where intID<=? and bitIsUpLoad<>0"), {last});
    deleted = true;
    return db.scalar(QStringLiteral("select 1 from UpLoadData where intID<? and intID>? and bitIsUpLoad<>0 limit 1"),
                     {oldestKept, last}, 0)
               .toInt()
        != 0;
}

void UpLoadData::schedulePurge()
{
    // Without an application object there is no event loop to run a further step.
    if (!QCoreApplication::instance())
        return;
    if (!m_purgeTurns)
        m_purgeTurns = std::make_unique<QObject>();
    // The context object ties the step to this listing: once it is destroyed Qt drops the call, so
    // the captured this is not used after its end.
    QTimer::singleShot(0, m_purgeTurns.get(), [this] {
        bool deleted = false;
        try {
            if (purgeStep(deleted))
                schedulePurge();
        } catch (const Exception &) {
            // Left for the next start, as a failed first step is.
        }
    });
}

bool UpLoadData::PurgeUploaded()
{
    bool deleted = false;
    // An exception in this first step reaches the caller; those in later steps are swallowed in
    // schedulePurge.
    if (purgeStep(deleted))
        schedulePurge();
    return deleted;
}

// Both ends are included, and a first id above the last finds no bills. The result counts the
// settled bills found, not the rows listed.
int UpLoadData::RelistSettledBills(int shopId, int firstBillId, int lastBillId)
{
    DbConnection &db = DbConnection::forCurrentThread(m_settings);
    const QList<int> bills = idsOf(db, QStringLiteral("select intID from Sale_Bill where intIsAccount=1 "
                                                      "and intID between ? and ? order by intID"),
                                   {firstBillId, lastBillId});
    for (int id : bills)
        QueueSaleBill(shopId, id, 2);
    return int(bills.size());
}

std::unique_ptr<TDM_Model_TableUpdateRecord> UpLoadData::MakeBusinessDayUpdateRecords() const
{
    // The settings are copied but the queue is shared by reference, so the result may outlive this
    // listing but not the queue.
    return std::make_unique<TDM_Model_TableUpdateRecord>(m_settings, m_queue, QStringLiteral("Business_Day"), false);
}

} // namespace quellix
