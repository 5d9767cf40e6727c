// What the back-calculation exchanges with the server: the extra-pay-mode
// figures of the day (uploaded whatever the figures' own upload switch says),
// the hand-over of the day tables to the upload queue, and the check of the
// server's card-operation results against the local bills.
#include "Tdm_BackCalc.h"

#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/tools/FailureLog.h"
#include "core/tools/TDateTime.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_UploadRecords.h"

#include <QDomDocument>
#include <QSet>

namespace quellix {

namespace {

// Payments of sale bills per day and pay mode, with 100 added to the pay mode, so mode 2 becomes
// category 102. Bills that are backed out or not settled are left out, and so is a bill that other
// bills name as their parent.
const char *const kSalePayModes =
    "select strftime('%Y-%m-%d 00:00:00',b.dtmFillDate) as d, 100+pd.intPayMode as cate, sum(ifnull(pd.decPayMoney,0)) as v"
    " from Sale_BillPayDetails pd join Sale_Bill b on b.intID=pd.intBillID"
    " where pd.intType=1 and b.dtmFillDate>=? and b.dtmFillDate<? and b.intBackOut=0 and ifnull(b.intIsAccount,0)<>0"
    " and not exists (select 1 from Sale_Bill c where c.intParentBillID=b.intID) group by d, cate";
// Deposit payments get categories from 200 up (pay mode 2 gives 202), which keeps them apart from
// sales and repayments in the one pay-mode mapping. The day is cut to midnight text, so bare dates
// and full moments fall into the same group.
const char *const kDepositPayModes =
    "select strftime('%Y-%m-%d 00:00:00',m.dtmBillDate) as d, 200+pd.intPayMode as cate, sum(ifnull(pd.decPayMoney,0)) as v"
    " from Sale_BillPayDetails pd join SaveMoneyBill m on m.intID=pd.intBillID"
    " where pd.intType=2 and m.dtmBillDate>=? and m.dtmBillDate<? group by d, cate";
// Repayment payments use categories from 300 up. The three statements share the same output
// columns d, cate and v and the same two bound values, so GenerateDayBusinessTotal can put any of
// them into one outer select.
const char *const kRepayPayModes =
    "select strftime('%Y-%m-%d 00:00:00',r.dtmBillDate) as d, 300+pd.intPayMode as cate, sum(ifnull(pd.decPayMoney,0)) as v"
    " from Sale_BillPayDetails pd join Member_CreditAccountBackMoneyRecords r on r.intID=pd.intBillID"
    " where pd.intType=3 and r.dtmBillDate>=? and r.dtmBillDate<? group by d, cate";

struct PayModeFigures
{
    // Both ends are inclusive, as they are bound to a "between".
    int low, high;
};

// The block of Business_Day item numbers a mode owns. Rows in this block that a run does not
// produce are deleted, so the blocks of two modes must not overlap.
PayModeFigures payModeFiguresOf(int mode)
{
    switch (mode) {
    case 1: return {100, 109};
    case 2: return {110, 119};
    case 3: return {120, 129};
    default: return {190, 199};
    }
}

} // namespace

// Brings the stored figures of one mode in line with the payments of [start, end): changed values
// are updated, new ones inserted and vanished ones deleted in one transaction. Only rows that
// really changed are queued for upload, after the commit.
void Tdm_BackCalc::GenerateDayBusinessTotal(int mode, const QDateTime &start, const QDateTime &end)
{
    // An unknown mode must stop here: further down it would read the repayments and take the
    // default block 190 to 199, deleting the totals of mode 10.
    if (mode != 1 && mode != 2 && mode != 3 && mode != 10)
        return;
    // Deposit and repayment bills keep their business day as a bare date.
    const QString s = DbDate::toBoundText(start), e = DbDate::toBoundText(end);
    DbConnection &db = calcDb();
    QString sql;
    if (mode == 10) {
        // Mode 10 adds up the figures the other three modes have stored, by their last digit: 103,
        // 113 and 123 of a day together give 193. It reads Business_Day and not the payments, so
        // modes 1 to 3 have to be run first for the totals to be current.
        sql = QStringLiteral("select dtmDate, 190+((intItemID-100)%10), sum(ifnull(decValue,0)) from Business_Day "
                             "where dtmDate>=? and dtmDate<? and intItemID between 100 and 129 "
                             "group by dtmDate, (intItemID-100)%10");
    } else {
        const char *part = mode == 1 ? kSalePayModes : mode == 2 ? kDepositPayModes : kRepayPayModes;
        // The inner join drops payments whose category has no entry in the mapping; they give no
        // figure at all.
        sql = QStringLiteral("select x.d, m.intItemID, x.v from (%1) x join (%2) m on m.intCate=x.cate")
                  .arg(QString::fromUtf8(part), m_payModeMapping);
    }
    const PayModeFigures range = payModeFiguresOf(mode);
    // The day and figure pairs this run produced, kept even when the value was unchanged; the
    // clean-up below spares exactly these.
    QSet<QPair<QString, int>> met;
    try {
        DbTransaction tx(db);
        QList<std::tuple<QString, int, double>> rows;
        {
            // The rows are read to the end before anything is written, because in mode 10 the
            // select reads the same table the loop changes.
            QSqlQuery q = db.query(sql, {s, e});
            while (q.next())
                rows.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toDouble()});
        }
        QList<int> changed;
        for (const auto &[day, figure, value] : rows) {
            met.insert({day, figure});
            QSqlQuery q = db.query(QStringLiteral("select intID, decValue from Business_Day where dtmDate=? and intItemID=?"),
                                   {day, figure});
            if (q.next()) {
                const int id = q.value(0).toInt();
                // A stored null counts as different, so it is replaced even by 0. An equal value
                // is skipped, which spares both the write and a needless upload.
                const bool same = !q.value(1).isNull() && qAbs(q.value(1).toDouble() - value) < 1e-9;
                // Assigning an empty query lets go of the open select before the same table is
                // written.
                q = QSqlQuery();
                if (same)
                    continue;
                db.exec(QStringLiteral("update Business_Day set decValue=? where intID=?"), {value, id});
                changed.append(id);
            } else {
                q = QSqlQuery();
                db.exec(QStringLiteral("insert into Business_Day(dtmDate,intItemID,decValue) values(?,?,?)"),
                        {day, figure, value});
                // The new row's ID has to be taken before another insert on this connection
                // replaces it.
                changed.append(int(db.lastInsertId()));
            }
        }
        // The figures of the mode that no payment produces any more go.
        QList<int> gone;
        {
            // When no payment is left in the range, met is empty and every figure of the mode's
            // block in the range goes.
            QSqlQuery q = db.query(QStringLiteral("select intID, dtmDate, intItemID from Business_Day where dtmDate>=? and "
                                                  "dtmDate<? and intItemID between ? and ? order by intID desc"),
                                   {s, e, range.low, range.high});
            while (q.next())
                if (!met.contains({q.value(1).toString(), q.value(2).toInt()}))
                    gone.append(q.value(0).toInt());
        }
        for (int id : gone)
            db.exec(QStringLiteral("delete from Business_Day where intID=?"), {id});
        tx.commit();
        // Queued only after the commit, so a run that fails while writing announces no row to the
        // server.
        if (m_upload) {
            for (int id : changed)
                m_upload->Enqueue(QStringLiteral("business_day"), QString(), id, 1, false);
            // The server drops the figures no payment produces any more too.
            for (int id : gone)
                m_upload->Enqueue(QStringLiteral("business_day"), QString(), id, 2, false);
        }
    } catch (const std::exception &) {
        // The rows written so far stay; whoever refreshed the day is told.
        logFailure(QStringLiteral("生成营业日支付方式汇总失败 Mode: %1").arg(mode));
        throw;
    }
}

// ---- the day-table upload ---------------------------------------------------

namespace {

// One day table's way into the upload queue. Every select must give the same five columns in this
// order: row ID, employee, employee's server key, item, item's server key, with 0 for a side the
// table does not have.
struct HandOver
{
    const char *tag;
    const char *key;
    const char *select;
    // Which server keys a row needs before it may be queued.
    bool employee, item;
};

// The order must match kTableOf, as handOverTable uses one index for both. Rows with a null upload
// mark, which the rebuilds write while a table's upload is off, do not match intUploadMark=0. The
// limit spreads a backlog over several cycles: 250 waiting rows take three.
const HandOver kHandOvers[] = {
    {"ReadyUpload_DayEmployeeItemTurnover", "empl_dayitemturnover",
     "select a.intID, a.intEmployeeID, a.intEmployeeID_S, a.intItemID, a.intItemID_S from Empl_DayItemTurnover a "
     "where a.intUploadMark=0 and a.intEmployeeID>0 and a.intItemID>0 and exists (select 1 from Employee e where "
     "e.intID=a.intEmployeeID) and exists (select 1 from ProductItem p where p.intID=a.intItemID) limit 100",
     true, true},
    {"ReadyUpload_DayEmployeeTurnoverTotal", "empl_dayturnovertotal",
     "select a.intID, a.intEmployeeID, a.intEmployeeID_S, 0, 0 from Empl_DayTurnoverTotal a where a.intUploadMark=0 and "
     "a.intEmployeeID>0 and exists (select 1 from Employee e where e.intID=a.intEmployeeID) limit 100",
     true, false},
    {"ReadyUpload_DayItemTurnover", "item_dayturnover",
     "select a.intID, 0, 0, a.intItemID, a.intItemID_S from Item_DayTurnover a where a.intUploadMark=0 and "
     "a.intItemID>0 and exists (select 1 from ProductItem p where p.intID=a.intItemID) limit 100",
     false, true},
};

const char *const kTableOf[] = {"Empl_DayItemTurnover", "Empl_DayTurnoverTotal", "Item_DayTurnover"};

} // namespace

// Queues up to 100 waiting rows of one table, first filling in the server keys they lack. A row
// that cannot be finished keeps mark 0 and is selected again in a later cycle. Needs m_upload to
// be set, which HandOverDayTables checks.
void Tdm_BackCalc::handOverTable(DbConnection &db, int table)
{
    const HandOver &h = kHandOvers[table];
    const QString name = QString::fromLatin1(kTableOf[table]);
    DbLockGuard guard(m_lock, QString::fromLatin1(h.tag));
    struct Row
    {
        int id, employee, employeeKey, item, itemKey;
    };
    QList<Row> rows;
    {
        // Copied out first, since the loop below updates the table this select reads.
        QSqlQuery q = db.query(QString::fromLatin1(h.select));
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()});
    }
    // Looks for a key already recorded locally and only then has the employee or item uploaded to
    // get one. A result of 0 or less means there is still no key.
    const auto serverKey = [&](int tableId, int local) {
        int key = db.scalar(QStringLiteral("select intGlobalKey from Sys_GlobalKeyCorrRecords where intTableID=? and "
                                           "intLocalKey=? limit 1"),
                            {tableId, local}, 0)
                      .toInt();
        if (key <= 0)
            key = tableId == Tdm_UploadRecords::kEmployeeTableID ? m_upload->UploadEmployee(local, true)
                                                                 : m_upload->UploadItem(local, true);
        return key;
    };
    for (const Row &r : rows) {
        try {
            if (h.employee && r.employeeKey <= 0) {
                const int key = serverKey(Tdm_UploadRecords::kEmployeeTableID, r.employee);
                if (key <= 0)
                    continue;
                db.exec(QStringLiteral("update %1 set intEmployeeID_S=? where intID=?").arg(name), {key, r.id});
            }
            // If the employee's key was found but the item's is not, the employee's key is already
            // stored in the row, so the next attempt only has to find the item's.
            if (h.item && r.itemKey <= 0) {
                const int key = serverKey(Tdm_UploadRecords::kItemTableID, r.item);
                if (key <= 0)
                    continue;
                db.exec(QStringLiteral("update %1 set intItemID_S=? where intID=?").arg(name), {key, r.id});
            }
            // Queue first, mark second: if queueing throws, the mark stays 0 and the row is tried
            // again. Marked first, it would never be selected again.
            m_upload->Enqueue(QString::fromLatin1(h.key), QString(), r.id, 1, false);
            db.exec(QStringLiteral("update %1 set intUploadMark=1 where intID=?").arg(name), {r.id});
        } catch (const std::exception &) {
            // The row stays waiting for the next cycle.
            logFailure(QStringLiteral("上传营业数据失败 %1 ID: %2").arg(name).arg(r.id));
        }
    }
}

void Tdm_BackCalc::HandOverDayTables()
{
    if (!m_upload)
        return;
    DbConnection &db = calcDb();
    for (int table = 0; table < 3; ++table)
        handOverTable(db, table);
}

// The upload thread's loop: after a start delay it hands over waiting rows once per cycle. An
// interrupted sleep ends the thread, so a stop need not wait for a full cycle.
void Tdm_BackCalc::uploadWorker(std::stop_token stop)
{
    if (!sleepFor(stop, m_waits.uploadStart))
        return;
    while (m_running.load() && !stop.stop_requested()) {
        int wait = m_waits.uploadCycle;
        try {
            // With 100 or more uploads pending the cycle is skipped, so the queue can drain. One
            // pass takes at most 300 rows, 100 per table.
            if (m_upload && m_upload->PendingCount() < 100)
                HandOverDayTables();
        } catch (...) {
            // The upload thread's edge: it waits longer and tries again.
            logFailure(QStringLiteral("上传营业数据失败"));
            // Failures of single rows are caught in handOverTable; the longer wait is for those
            // outside its row loop, such as a failed select.
            wait = m_waits.uploadAfterError;
        }
        if (!sleepFor(stop, wait))
            return;
    }
}

// ---- the card-result check ----------------------------------------------------

void Tdm_BackCalc::StartCardResultAffirm(MemTable &heartbeatResults)
{
    // Results that come while a check runs stay where the heartbeat put them:
    // the server sends them again until they are confirmed.
    if (m_checking.load())
        return;
    // The previous check has cleared m_checking, but its thread may still be posting its feedback;
    // this waits for it to end.
    if (m_checkThread.joinable())
        m_checkThread.join();
    {
        // Held only while copying and released before the thread starts, because CheckCardResults
        // takes the same mutex.
        std::lock_guard lock(m_checkMutex);
        m_results.emptyTable();
        if (heartbeatResults.isActive()) {
            heartbeatResults.first();
            while (!heartbeatResults.eof()) {
                QVariantList values;
                // Values are fetched by field name in the order of m_results, so the heartbeat's
                // table may order its columns differently.
                for (int i = 0; i < m_results.fieldCount(); ++i)
                    values.append(heartbeatResults.value(m_results.field(i).name));
                m_results.appendRecord(values);
                heartbeatResults.next();
            }
            heartbeatResults.emptyTable();
        }
    }
    // Set before the thread exists, so a heartbeat arriving before the thread gets going already
    // sees a check under way.
    m_checking = true;
    m_checkThread = std::jthread([this] {
        CheckCardResults();
        // The feedback is sent from the thread m_guiContext lives in, not from this one; the
        // queued call does not hold up the check thread.
        if (!PendingFeedback().isEmpty())
            QMetaObject::invokeMethod(&m_guiContext, [this] { SendCardResultFeedback(); }, Qt::QueuedConnection);
    });
}

// Returns at once when no check was started. Feedback the check has posted may still be waiting in
// the event loop afterwards.
void Tdm_BackCalc::WaitCardResultCheck()
{
    if (m_checkThread.joinable())
        m_checkThread.join();
}

// Tells whether local data proves a card operation the server reported. Each type looks in the
// place where that operation leaves its trace.
bool Tdm_BackCalc::isConfirmed(DbConnection &db, int type, int detailId)
{
    const auto any = [&](const char *sql, const QVariantList &values) {
        return db.scalar(QString::fromLatin1(sql), values, 0).toInt() > 0;
    };
    // A recorded operation result is proof enough for every type, including those the switch does
    // not know.
    if (any("select count(*) from Card_AccountOperateResultDetails where intDetailID=?", {detailId}))
        return true;
    switch (type) {
    case 1: case 15: case 19:
        return any("select count(*) from Sale_BillPayDetails pd join Sale_Bill b on b.intID=pd.intBillID "
                   "where pd.intType=1 and pd.intCardDetailID=?", {detailId});
    case 2:
        return any("select count(*) from Sale_BillPayDetails pd join SaveMoneyBill m on m.intID=pd.intBillID "
                   "where pd.intType=2 and pd.intExtraID=?", {detailId});
    // For these types the payment alone proves nothing: its bill must also be backed out.
    case 4: case 6: case 16:
        return any("select count(*) from Sale_BillPayDetails pd join Sale_Bill b on b.intID=pd.intBillID "
                   "where pd.intType=1 and pd.intCardDetailID=? and b.intBackOut=1", {detailId});
    // Either a sale bill or a deposit bill may carry the payment, so both are tried.
    case 5:
        return any("select count(*) from Sale_BillPayDetails pd join Sale_Bill b on b.intID=pd.intBillID "
                   "where pd.intType=1 and pd.intCardDetailID=?", {detailId})
            || any("select count(*) from Sale_BillPayDetails pd join SaveMoneyBill m on m.intID=pd.intBillID "
                   "where pd.intType=2 and pd.intCardDetailID=?", {detailId});
    case 7:
        return any("select count(*) from Sale_BillPayDetails pd join Member_CreditAccountBackMoneyRecords r on "
                   "r.intID=pd.intBillID where pd.intType=3 and pd.intExtraID=?", {detailId});
    case 13:
        return any("select count(*) from Sale_PayItemTimeDetails t join Sale_BillPayDetails pd on pd.intID=t.intPayDetailID "
                   "join Sale_Bill b on b.intID=pd.intBillID where t.intAccountDetailID=? and pd.intType=1", {detailId});
    case 17:
        return any("select count(*) from Card_AccountOperateResultDetails where intType=1 and intDetailID=?", {detailId});
    default:
        // A kind this shop does not know is shown to the user rather than
        // confirmed: nothing local proves it.
        return false;
    }
}

// Sorts the received results into confirmed ones, whose IDs go into the reply for the server, and
// the rest, which are kept in m_mismatches for the user prompt.
void Tdm_BackCalc::CheckCardResults()
{
    m_checking = true;
    try {
        DbConnection &db = calcDb();
        DbLockGuard guard(m_lock, QStringLiteral("卡操作结果本地确认处理"));
        // Taken after m_lock and held for the whole check, so PendingFeedback waits until it is
        // done.
        std::lock_guard lock(m_checkMutex);
        m_mismatches.emptyTable();
        QDomDocument doc;
        doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
        QDomElement root = doc.createElement(QStringLiteral("Result"));
        doc.appendChild(root);
        m_results.first();
        while (!m_results.eof()) {
            if (isConfirmed(db, m_results.value(QStringLiteral("intType")).toInt(),
                            m_results.value(QStringLiteral("intDetailID")).toInt())) {
                QDomElement record = doc.createElement(QStringLiteral("Record"));
                record.setAttribute(QStringLiteral("ID"), m_results.value(QStringLiteral("intID")).toInt());
                root.appendChild(record);
            } else {
                QVariantList values;
                for (int i = 0; i < m_results.fieldCount(); ++i)
                    values.append(m_results.value(i));
                m_mismatches.appendRecord(values);
            }
            m_results.next();
        }
        // With nothing confirmed, m_feedback is left alone, so an earlier reply not yet sent is
        // kept.
        if (root.hasChildNodes()) {
            QString params;
            Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("Result"), doc.toString(-1));
            m_feedback = params;
        }
        m_results.emptyTable();
    } catch (const std::exception &e) {
        log(QStringLiteral("卡操作结果本地确认处理失败：%1").arg(QString::fromUtf8(e.what())));
    }
    // Reached after a logged failure too; otherwise StartCardResultAffirm would turn away every
    // later batch.
    m_checking = false;
}

QString Tdm_BackCalc::PendingFeedback() const
{
    std::lock_guard lock(m_checkMutex);
    return m_feedback;
}

void Tdm_BackCalc::SendCardResultFeedback()
{
    QString params;
    {
        std::lock_guard lock(m_checkMutex);
        // The swap takes the reply and leaves an empty one, so a second call sends nothing, and
        // the mutex is free again before the server is contacted.
        params.swap(m_feedback);
    }
    if (params.isEmpty())
        return;
    try {
        m_links.SendFeedback(QStringLiteral("shop_cardoperateresultaffirmfeedback_hasrecord"), params);
    } catch (const std::exception &) {
        // The reply is not looked at; the server asks again for what it misses.
        logFailure(QStringLiteral("卡操作结果确认反馈失败"));
    }
}

bool Tdm_BackCalc::ShouldPromptMismatches() const
{
    // m_checking is looked at before the mutex, so that during a check the caller gets an answer
    // instead of waiting for it to finish.
    if (!ClientAffirmEnabled || !PromptCardResultMismatch || m_checking.load())
        return false;
    std::lock_guard lock(m_checkMutex);
    return m_mismatches.rowCount() > 0;
}

} // namespace quellix
