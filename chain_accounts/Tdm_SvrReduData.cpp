/*
 * Fills the shop's su_ tables from the server's shop_downloadincrsyncdata reply and judges from
 * two stored time stamps how far those tables can be relied on. A download first claims the
 * syncing flag, then parks its reply in m_syncDocument, where the loader takes it out and applies
 * deletions before updates. Full and incremental replies are loaded on a thread of their own,
 * while a table-set download loads on its caller's thread. The flag stays claimed across the
 * thread change and is given back by the loader, or by the step that failed before it. A stamp is
 * written after the tables have loaded, so a failed load leaves the old one for the next request
 * and for the age checks.
 */
#include "Tdm_SvrReduData.h"

#include "SvrReduDataRows.h"
#include "core/data/RecordSetCells.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"
#include "remote/Tdm_RemoteSvr.h"
#include "core/tools/CardSecretHash.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <QSqlError>

#include <vector>

namespace quellix {

namespace {

// The tables a download fills, in the order they are loaded, with the lock
// tag and the progress line of each.
struct MirrorTableStep
{
    // Name of the element under SyncData/UpdateTables that holds the rows. It is looked up
    // separately from the table name, since the two are spelled differently.
    const char *recordSet;
    const char *table;
    const char *lockTag;
    // The %1 takes the Records attribute of the record set, which is the count the server states
    // and not a count of rows written.
    const char *reportLine;
};

const MirrorTableStep kMirrorLoadSteps[] = {
    {"Member_CardType", "su_member_CardType", "本地冗余 同步会员卡数据", "载入会员卡类型信息 %1 个"},
    {"Card_ExtraAccountCate", "su_Card_ExtraAccountCate", "本地冗余 同步会员卡数据", "载入会员卡附加账户种类信息 %1 个"},
    {"Member_Info", "su_member_Info", "本地冗余 同步会员数据", "载入会员信息 %1 个"},
    {"Member_CardInfo", "su_member_CardInfo", "本地冗余 同步会员卡数据", "载入会员卡信息 %1 个"},
    {"Card_Package", "su_Card_Package", "本地冗余 同步会员卡数据", "载入会员卡套餐信息 %1 个"},
    {"Member_Account", "su_member_Account", "本地冗余 同步卡账户数据", "载入会员卡账户信息 %1 个"},
    {"Card_AccountSet", "su_Card_AccountSet", "本地冗余 同步卡账户集数据", "载入会员卡账户集信息 %1 个"},
};

// Server table numbers of the mirror tables (the delete list and table sets).
const char *mirrorTableOfNumber(int number)
{
    // A number without a mirror table gives nullptr, and LoadTables then skips that deletion. A
    // table added to kMirrorLoadSteps needs its number here as well, or rows deleted on the server
    // would stay in the mirror after an incremental load.
    switch (number) {
    case 9: return "su_member_Info";
    case 10: return "su_member_CardType";
    case 12: return "su_member_CardInfo";
    case 15: return "su_member_Account";
    case 41: return "su_Card_AccountSet";
    case 67: return "su_Card_Package";
    case 69: return "su_Card_ExtraAccountCate";
    default: return nullptr;
    }
}

QString utf8Text(const char *text) { return QString::fromUtf8(text); }

const QString kSyncBusyText = QStringLiteral("当前有数据同步正在处理，稍后再试");
// The server's answer while its download places are taken.
const QString kServerBusyText = QStringLiteral("服务端忙，请稍后再试");

} // namespace

// The 10 ms single-shot timers serve to bring work onto this object's thread: other code arms them
// and the slot runs from the event loop. The heartbeat signal is connected directly, so its
// handler runs on whichever thread emits it and must not touch a timer itself.
Tdm_SvrReduData::Tdm_SvrReduData(Context context, QObject *parent) : QObject(parent), m_ctx(std::move(context))
{
    m_unknownClock.start();
    Timer_DownloadIncrSyncData.setInterval(10);
    Timer_DownloadIncrSyncData.setSingleShot(true);
    connect(&Timer_DownloadIncrSyncData, &QTimer::timeout, this, &Tdm_SvrReduData::Timer_DownloadIncrSyncDataTimer);
    Timer_LocalReduNotify.setInterval(10);
    Timer_LocalReduNotify.setSingleShot(true);
    connect(&Timer_LocalReduNotify, &QTimer::timeout, this, [this] {
        QString text;
        {
            // The swap empties the text under the lock and the prompts come after the lock is
            // released, so a thread that wants to add a notice does not wait until the user has
            // closed one.
            std::lock_guard lock(m_noticeMutex);
            text = std::exchange(m_replayNoticeText, QString());
        }
        // Runs even when no notice is waiting, because StartReplayMonitor fires this timer just to
        // get leftover stock revoked at start-up.
        RevokeRefusedStock();
        if (m_prompts)
            for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                m_prompts->ReplayNotice(line);
    });
    connect(&Timer_RevokeRefusedStock, &QTimer::timeout, this, &Tdm_SvrReduData::RevokeRefusedStock);
    Timer_ProposeSwitchHalfOffline.setInterval(10);
    Timer_ProposeSwitchHalfOffline.setSingleShot(true);
    connect(&Timer_ProposeSwitchHalfOffline, &QTimer::timeout, this,
            &Tdm_SvrReduData::Timer_ProposeSwitchHalfOfflineTimer);
    // The heartbeat's data-update time arms the incremental download.
    if (m_ctx.remote)
        connect(m_ctx.remote, &Tdm_RemoteSvr::DataUpdateTimeStampArrived, this,
                [this](const QDateTime &stamp) { OnSvrDataUpdateTimeStamp(stamp); }, Qt::DirectConnection);
}

Tdm_SvrReduData::~Tdm_SvrReduData()
{
    Stop();
}

// Ends the background work in a fixed order: m_alive goes first so that a failed full download is
// not asked for again, then both threads are told to stop and sleepers are woken, and then they
// are joined. The loader does not look at its stop token, so a load under way is waited for to its
// end. A second call, such as the destructor's, finds nothing joinable and passes through.
void Tdm_SvrReduData::Stop()
{
    m_alive = false;
    Timer_DownloadIncrSyncData.stop();
    Timer_LocalReduNotify.stop();
    Timer_RevokeRefusedStock.stop();
    Timer_ProposeSwitchHalfOffline.stop();
    m_replay.request_stop();
    m_loader.request_stop();
    m_sleepWake.notify_all();
    if (m_replay.joinable())
        m_replay.join();
    // StartLoaderThread replaces m_loader under the same mutex, so joining here cannot cross with
    // a new loader being assigned. The loader itself does not take this mutex, so holding it
    // during the join does not block the load.
    std::lock_guard lock(m_loaderMutex);
    if (m_loader.joinable())
        m_loader.join();
}

DbConnection &Tdm_SvrReduData::db() const
{
    return DbConnection::forCurrentThread(m_ctx.settings);
}

void Tdm_SvrReduData::Log(const QString &text, int level) const
{
    m_ctx.host.Log(text, level);
}

QDateTime Tdm_SvrReduData::Now() const
{
    return m_ctx.host.Now();
}

bool Tdm_SvrReduData::RemoteReachable() const
{
    return m_ctx.host.CanRemoteCall();
}

void Tdm_SvrReduData::ReportProgress(const QString &text)
{
    // Progress lines are dropped while the full-sync dialog is closed; they are not kept for a
    // dialog opened later.
    if (m_dialogOpen)
        emit ProgressLine(text);
}

void Tdm_SvrReduData::SetDialogState(bool open, bool busy)
{
    m_dialogOpen = open;
    m_dialogBusy = busy;
}

bool Tdm_SvrReduData::TrySetSyncing()
{
    bool expected = false;
    // Testing and setting are one atomic step, so of two threads that ask at the same moment one
    // gets true and the other false. Whoever gets true owes a ClearSyncing on every way out, or no
    // further download can start.
    return m_syncing.compare_exchange_strong(expected, true);
}

void Tdm_SvrReduData::ClearSyncing()
{
    // m_fullRunning must fall before m_syncing. As soon as m_syncing is false another thread may
    // claim it and set m_fullRunning for its own download, and clearing that flag afterwards would
    // wipe the new owner's mark.
    m_fullRunning = false;
    m_syncing = false;
    m_sleepWake.notify_all();
}

void Tdm_SvrReduData::SetSyncDocument(QDomDocument doc)
{
    std::lock_guard lock(m_docMutex);
    m_syncDocument = std::move(doc);
}

QString Tdm_SvrReduData::SysInfo(const QString &name)
{
    // A name that has no row gives an empty string, the same as an empty value, and callers read
    // both as "never downloaded".
    return db().scalar(QStringLiteral("select sValue from SysInfo where sName=?"), {name}, QString()).toString().trimmed();
}

void Tdm_SvrReduData::WriteSysInfo(const QString &name, const QString &value)
{
    // The upsert relies on sName being unique in SysInfo; without that constraint the statement
    // fails.
    db().exec(QStringLiteral("insert into SysInfo (sName, sValue) values (?, ?)"
                             " on conflict(sName) do update set sValue=excluded.sValue"),
              {name, value});
}

QDateTime Tdm_SvrReduData::StampTime(const QString &stamp)
{
    const QString t = stamp.trimmed();
    if (t.isEmpty())
        return QDateTime();
    // A format must match the whole text, so the order does not lead to a partial match:
    // "2024-05-01 08:30" fails the first three formats and is read by the fourth, and "2024-05-01"
    // becomes midnight of that day. Text that fits none gives an invalid time.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"),
                                  QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                                  QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime at = QDateTime::fromString(t, format);
        if (at.isValid())
            return at;
    }
    return QDateTime();
}

void Tdm_SvrReduData::StartReplayMonitor(bool allowed, bool start)
{
    // The switch is updated on each call, while the thread is started once: a joinable m_replay
    // means it was started before. Calling with start false does not end a running replay.
    m_halfOfflineAllowed = allowed;
    if (start && !m_replay.joinable()) {
        m_replay = std::jthread([this](std::stop_token stop) { ReplayLoop(stop); });
        // Stock a program cut short did not get to revoke, at once and then
        // at each turn of the timer: a workstation killed after a refusal
        // leaves its bills to the running ones.
        QMetaObject::invokeMethod(this, [this] {
            // Qt timers must be started on the thread they live in, so both starts are queued to
            // this object's thread. The first run comes after 10 ms, the repeated ones at
            // refusedStockPauseMSec.
            Timer_LocalReduNotify.start();
            Timer_RevokeRefusedStock.start(m_timings.refusedStockPauseMSec);
        }, Qt::QueuedConnection);
    }
}

// ---- downloads ----------------------------------------------------------------

void Tdm_SvrReduData::OnSvrDataUpdateTimeStamp(const QDateTime &stamp)
{
    if (!m_halfOfflineAllowed || !stamp.isValid())
        return;
    // One second of slack keeps a stamp stored without its fraction from looking old: with
    // 10:00:00 stored, 10:00:01 is not newer and 10:00:02 is. A stamp that was never stored counts
    // as older than anything.
    const auto newer = [&stamp](const QDateTime &stored) { return !stored.isValid() || stamp > stored.addSecs(1); };
    // Either stamp being recent enough is a reason not to download, since a full load also brings
    // the mirror up to date. The start is queued because this may run on the heartbeat's thread.
    if (newer(StampTime(SysInfo(QStringLiteral("DISTimeStamp")))) && newer(StampTime(SysInfo(QStringLiteral("DASTimeStamp")))))
        QMetaObject::invokeMethod(this, [this] { Timer_DownloadIncrSyncData.start(); }, Qt::QueuedConnection);
}

void Tdm_SvrReduData::Timer_DownloadIncrSyncDataTimer()
{
    Timer_DownloadIncrSyncData.stop();
    // A download already running makes this one give way without a word. The stored stamp has not
    // moved, so a later heartbeat arms the timer again if the mirror is still behind.
    if (!TrySetSyncing())
        return;
    try {
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("IncrSyncTimeStamp"), SysInfo(QStringLiteral("DISTimeStamp")));
        Tvx_StrTools::SetParamValue(params, QStringLiteral("DownloadAllData"), QStringLiteral("0"));
        QDomDocument reply = m_ctx.remote->CommonRemoteCall(QStringLiteral("shop_downloadincrsyncdata"), params);
        if (reply.isNull()) {
            ClearSyncing();
            return;
        }
        // The reply must be parked before the thread starts, because the loader takes it out as
        // its first step. From here the loader owns the syncing flag and clears it.
        SetSyncDocument(reply);
        StartLoaderThread();
    } catch (const std::exception &) {
        // A refused or failed incremental download is silent: the next
        // heartbeat arms it again.
        ClearSyncing();
    }
}

void Tdm_SvrReduData::StartFullDownload()
{
    if (!TrySetSyncing())
        throw Exception(kSyncBusyText);
    m_fullRunning = true;
    // Taken once at the start, because the dialog may open or close while the download runs. A
    // download begun without the dialog therefore cannot be stopped from a dialog opened later.
    m_fullByDialog = m_dialogOpen && m_dialogBusy;
    m_fullTries = 0;
    try {
        SendFullDownload();
    } catch (const std::exception &) {
        ClearSyncing();
        throw Exception(kSyncBusyText);
    }
}

void Tdm_SvrReduData::SendFullDownload()
{
    // Counts the first request as well as the repeated ones, which is how RetryFullDownload
    // compares it with fullDownloadTries.
    ++m_fullTries;
    ReportProgress(utf8Text("从服务端下载重要数据..."));
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("IncrSyncTimeStamp"), QString());
    Tvx_StrTools::SetParamValue(params, QStringLiteral("DownloadAllData"), QStringLiteral("1"));
    {
        m_ctx.remote->CommonRemoteCall(QStringLiteral("shop_downloadincrsyncdata"), params,
                                       [this](bool ok, const QString &error, const QString &reply) {
                                           // StartFullDownload has returned by the time the answer
                                           // comes, so nobody up the call chain could catch a
                                           // refusal; it is shown to the user here instead.
                                           try {
                                               OnFullDownloadDone(ok, error, reply);
                                           } catch (const Exception &e) {
                                               if (m_prompts)
                                                   m_prompts->ShowInfo(e.message());
                                           }
                                       });
    }
}

bool Tdm_SvrReduData::RetryFullDownload(bool transient)
{
    // The user stopped waiting for the dialog's download: nobody wants it.
    const bool stopped = m_fullByDialog && m_dialogOpen && !m_dialogBusy;
    // With the default of 20 tries the first request makes the count 1, and the request that makes
    // it 20 is the last. That is 19 pauses of 15 seconds, so the server has nearly five minutes of
    // pauses in which to become free.
    if (!transient || stopped || !m_alive || m_fullTries >= m_timings.fullDownloadTries)
        return false;
    // Syncing stays set: the pause belongs to this download, which the
    // heartbeat's and the dialog's downloads wait for.
    QTimer::singleShot(m_timings.fullRetryPauseMSec, this, [this] {
        try {
            SendFullDownload();
        } catch (const std::exception &e) {
            // This runs from the event loop, outside the try block of StartFullDownload, so the
            // flag has to be given back here. Left set, it would block later downloads until the
            // program is restarted.
            ClearSyncing();
            const auto *own = dynamic_cast<const Exception *>(&e);
            const QString cause = own ? own->message() : QString::fromUtf8(e.what());
            ReportProgress(utf8Text("从服务端下载数据失败：%1").arg(cause));
            if (m_prompts)
                m_prompts->ShowInfo(cause);
        }
    });
    return true;
}

// Ends in one of three ways: a new request is scheduled and syncing stays set, the failure is
// final and is raised after the flag is cleared, or the reply is handed to the loader, which
// clears the flag.
void Tdm_SvrReduData::OnFullDownloadDone(bool ok, const QString &errorText, const QString &reply)
{
    const QString failed = utf8Text("从服务端下载数据失败：%1");
    if (!ok) {
        ReportProgress(failed.arg(errorText));
        // No answer, or one cut off on its way: asked for again.
        if (RetryFullDownload(true))
            return;
        ClearSyncing();
        throw Exception(errorText);
    }
    ReportProgress(utf8Text("数据已下载到本地"));
    QDomDocument doc;
    QString cause;
    bool succeeded = false;
    try {
        doc = Tvx_XMLTools::ParseXml(reply);
        succeeded = Tvx_XMLTools::CheckResult(doc, cause);
    } catch (const std::exception &e) {
        // A reply that cannot be parsed ends up in the same variable as a refusal by the server.
        // Its text is not the busy answer, so it is not asked for again.
        cause = QString::fromUtf8(e.what());
    }
    if (!succeeded) {
        ReportProgress(failed.arg(cause));
        // The server busy with other shops' downloads gives this one its
        // turn later; any other refusal stands.
        if (RetryFullDownload(cause == kServerBusyText))
            return;
        ClearSyncing();
        throw Exception(cause);
    }
    SetSyncDocument(doc);
    m_fullSyncDoneThisRun = true;
    StartLoaderThread();
}

void Tdm_SvrReduData::StartLoaderThread()
{
    std::lock_guard lock(m_loaderMutex);
    // Loads never overlap (Syncing), so the previous loader has ended or is
    // about to; join it before the next one starts.
    if (m_loader.joinable())
        m_loader.join();
    m_loader = std::jthread([this](std::stop_token) { LoadSyncDataToMirror(); });
}

// Asks for whole tables by number and returns once they are loaded. When another download holds
// the flag it returns at once with nothing fetched, and the caller gets no sign of it.
void Tdm_SvrReduData::DownloadTables(const std::set<int> &tables)
{
    if (!TrySetSyncing())
        return;
    try {
        QStringList numbers;
        for (int n : tables)
            numbers << QString::number(n);
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("IncrSyncTimeStamp"), QString());
        Tvx_StrTools::SetParamValue(params, QStringLiteral("DownloadAllData"), QStringLiteral("1"));
        // The set yields its numbers in ascending order, so {15, 9} is sent as "9,15". With an
        // empty set TableSet is left out and the request has the same parameters as a full
        // download.
        if (!numbers.isEmpty())
            Tvx_StrTools::SetParamValue(params, QStringLiteral("TableSet"), numbers.join(QLatin1Char(',')));
        SetSyncDocument(m_ctx.remote->CommonRemoteCallSync(QStringLiteral("shop_downloadincrsyncdata"), params, true));
        LoadSyncDataToMirror();
    } catch (const std::exception &e) {
        // The tables mirrored so far still answer; the next download tries again.
        Log(utf8Text("下载本地冗余数据失败：%1").arg(QString::fromUtf8(e.what())), 2);
    }
    SetSyncDocument(QDomDocument());
    ClearSyncing();
}

void Tdm_SvrReduData::DownloadTableSet(int tableSetId)
{
    DownloadTables({tableSetId});
}

// ---- the loader -------------------------------------------------------------

void Tdm_SvrReduData::LoadSyncDataToMirror()
{
    QDomDocument doc;
    {
        std::lock_guard lock(m_docMutex);
        // The document is moved out under the lock, leaving an empty one, so one reply is not
        // applied twice and the lock is free during the long load.
        doc = std::exchange(m_syncDocument, QDomDocument());
    }
    const QDomElement root = doc.documentElement();
    const bool full = root.attribute(QStringLiteral("AllData")).trimmed().toInt() != 0;
    // Non-zero marks a reply limited to some tables. It still carries AllData, so its tables are
    // replaced whole, but it must not count as a full download of the mirror.
    const int specify = root.attribute(QStringLiteral("SpecifyTables")).trimmed().toInt();
    try {
        if (full) {
            // A table-set reply is nobody's stopped download: it always loads.
            if (specify == 0 && m_fullByDialog && m_dialogOpen && !m_dialogBusy) {
                // The user stopped waiting for the download the dialog
                // started; one the start-up question asked for always loads.
                ClearSyncing();
                return;
            }
            ReportProgress(utf8Text("将数据加载到本地数据库开始..."));
            m_canStop = false;
            emit CanStopChanged(false);
        }
        // Loading comes before the stamps. If it throws, neither stamp moves and the next
        // incremental request asks again from the old time, so no changes are passed over.
        LoadTables(root, full);
        // A reply without a stamp (the refresh of some accounts) says nothing
        // of the mirror's age and leaves both stamps as they are.
        const QString stamp = root.attribute(QStringLiteral("IncrSyncTimeStamp"));
        if (root.hasAttribute(QStringLiteral("IncrSyncTimeStamp")) && !stamp.trimmed().isEmpty()) {
            // A complete reply dates DASTimeStamp and an incremental one DISTimeStamp. A table-set
            // reply moves neither, since the tables it did not carry are as old as before.
            if (full && specify == 0)
                WriteSysInfo(QStringLiteral("DASTimeStamp"), stamp);
            else if (!full)
                WriteSysInfo(QStringLiteral("DISTimeStamp"), stamp);
        }
        if (full) {
            ReportProgress(utf8Text("将数据加载到本地数据库完成"));
            m_canStop = true;
            emit CanStopChanged(true);
        }
        // The flag is given back before the end is announced, so a listener that starts another
        // download on that signal does not find this one still in the way.
        ClearSyncing();
        if (full) {
            ReportProgress(utf8Text("从服务端下载重要数据完成"));
            emit FullSyncFinished(QString());
            Log(utf8Text("从服务端完整同步重要数据"), 1);
        }
    } catch (const std::exception &e) {
        ClearSyncing();
        const auto *own = dynamic_cast<const Exception *>(&e);
        const QString cause = own ? own->message() : QString::fromUtf8(e.what());
        // An incremental load that fails is retried with the same stamp, so
        // it would fail unseen for ever: the log keeps why.
        Log(utf8Text(full ? "从服务端完整同步重要数据失败：%1" : "从服务端增量同步数据载入失败：%1").arg(cause), 1);
        ReportProgress(utf8Text("将数据加载到本地失败：%1").arg(cause));
        m_canStop = true;
        emit CanStopChanged(true);
        emit FullSyncFinished(cause);
    }
}

// Applies a reply in separate steps, each with its own lock and transaction, so other users of the
// shop file get a turn between tables. The price is that a failure in one table leaves the earlier
// ones already committed; the unmoved stamp then has the same changes sent again. Deletions come
// first, so a row that is both deleted and sent again is present afterwards.
void Tdm_SvrReduData::LoadTables(const QDomElement &root, bool full)
{
    DbConnection &c = db();
    const QDomElement deletes = Tvx_XMLTools::GetNodeByPath(root, QStringLiteral("SyncData/DeleteRecords/RecordSet"), false);
    if (!deletes.isNull()) {
        DbLockGuard guard(m_ctx.dbLock, utf8Text("本地冗余 同步前清除冗余数据"));
        MemTable rows;
        rows.addField(QStringLiteral("intID"), FieldType::Integer);
        rows.addField(QStringLiteral("intType"), FieldType::Integer);
        rows.addField(QStringLiteral("intKeyID"), FieldType::Integer);
        rows.open();
        Tvx_XMLTools::LoadDataSetFromXmlEx(deletes, rows, {}, QString(), true);
        // Declared after the lock guard and so destroyed before it: the transaction has ended by
        // the time the lock is released, also when an exception leaves the block.
        DbTransaction tx(c);
        for (rows.first(); !rows.eof(); rows.next()) {
            // intType picks the table and intKeyID the row: type 12 with key 305 deletes row 305
            // of su_member_CardInfo. The intID of the delete record itself is not used.
            if (const char *table = mirrorTableOfNumber(rows.value(QStringLiteral("intType")).toInt()))
                c.exec(QStringLiteral("delete from %1 where intID=?").arg(QLatin1String(table)),
                       {rows.value(QStringLiteral("intKeyID")).toLongLong()});
        }
        tx.commit();
    }
    for (const MirrorTableStep &step : kMirrorLoadSteps) {
        const QDomElement recordSet = Tvx_XMLTools::GetNodeByPath(
            root, QStringLiteral("SyncData/UpdateTables/%1/RecordSet").arg(QLatin1String(step.recordSet)), false);
        // A table the reply does not carry is left untouched, even by a full load; the emptying is
        // done in LoadOneTable, which is not reached for it.
        if (recordSet.isNull())
            continue;
        DbLockGuard guard(m_ctx.dbLock, utf8Text(step.lockTag));
        LoadOneTable(recordSet, QLatin1String(step.table), full);
        ReportProgress(utf8Text(step.reportLine).arg(recordSet.attribute(QStringLiteral("Records"))));
    }
}

// Writes one record set within one transaction while the caller holds the database lock. Field
// numbers are first matched to the table's own columns, then each record is inserted or merged,
// and at the end accounts with queued calls get their balances corrected. A full load replaces the
// table's content, an incremental one merges by intID.
void Tdm_SvrReduData::LoadOneTable(const QDomElement &recordSet, const QString &table, bool full)
{
    DbConnection &c = db();
    // Only the mirror table's own columns are written, whatever the server sends.
    QHash<QString, int> ownColumns;
    {
        QSqlQuery info = c.query(QStringLiteral("select name from pragma_table_info(?)"), {table});
        while (info.next())
            ownColumns.insert(info.value(0).toString().toLower(), 0);
    }
    struct Column
    {
        QString name;
        bool secret = false;
    };
    // Indexed by the server's field number. An empty entry is a field the mirror has no column
    // for, and its cells are skipped.
    std::vector<std::optional<Column>> byIndex;
    int keyIndex = -1;
    int lastIndex = -1;
    const QDomElement fields = recordSet.firstChildElement(QStringLiteral("Fields"));
    for (QDomElement f = fields.firstChildElement(QStringLiteral("Field")); !f.isNull();
         f = f.nextSiblingElement(QStringLiteral("Field"))) {
        const int index = f.attribute(QStringLiteral("Index")).toInt();
        const QString name = f.attribute(QStringLiteral("Name")).trimmed();
        // The bound keeps a wrong number in the reply from growing the vector without limit; it
        // ends at 4097 entries.
        if (index < 0 || index > 4096)
            continue;
        // Taken before unknown columns are skipped, so it covers fields the mirror lacks; their
        // cells still stand in the record text.
        lastIndex = std::max(lastIndex, index);
        if (int(byIndex.size()) <= index)
            byIndex.resize(index + 1);
        if (!ownColumns.contains(name.toLower()))
            continue;
        const bool secret = table == QLatin1String("su_member_CardInfo")
                            && (name.compare(QLatin1String("vhrPassword"), Qt::CaseInsensitive) == 0
                                || name.compare(QLatin1String("vhrSafeKey"), Qt::CaseInsensitive) == 0);
        byIndex[index] = Column{name, secret};
        if (name.compare(QLatin1String("intID"), Qt::CaseInsensitive) == 0)
            keyIndex = index;
    }
    // The merge and the balance correction both find rows by intID, so a record set without that
    // column is refused before anything is deleted.
    if (keyIndex < 0)
        throw Exception(utf8Text("同步数据缺少主键字段 intID：%1").arg(table));

    DbTransaction tx(c);
    // An account with queued calls keeps what those calls moved: the
    // server does not know them yet, and its balance alone would let the
    // same money be spent twice. Its balance is the server's with the
    // queued calls booked on it, so a change the server made meanwhile
    // (another shop) counts as well.
    const bool accounts = table.compare(QLatin1String("su_member_Account"), Qt::CaseInsensitive) == 0;
    QList<mirror::MirrorAccount> kept;
    QSet<qint64> written;
    if (accounts) {
        // Must be read before the delete below, which on a full load removes these very rows.
        QSqlQuery q = c.query(QStringLiteral("select %1 from su_member_Account where intID in (select intAccountID from"
                                             " su_LocalReduCallRecords where dtmCompleteTime is null)")
                                  .arg(QLatin1String(mirror::accountColumns())));
        while (q.next())
            kept << mirror::accountFrom(q);
    }
    // Deleting and refilling share one transaction, so other connections do not see the emptied
    // table.
    if (full)
        c.exec(QStringLiteral("delete from ") + table);
    // One prepared statement per set of written columns; a full load has
    // one set, so one statement.
    QHash<QString, QSqlQuery> statements;
    // These are views and not copies, so they are good just while the record's text and reader
    // live. The vector is not cleared between records; given tells which entries belong to the
    // current one.
    std::vector<QStringView> values(byIndex.size());
    std::vector<bool> given(byIndex.size());
    const QDomElement records = recordSet.firstChildElement(QStringLiteral("Records"));
    for (QDomElement r = records.firstChildElement(QStringLiteral("Record")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("Record"))) {
        const QString text = r.text();
        std::fill(given.begin(), given.end(), false);
        RecordSetCells::Reader reader(text, lastIndex);
        RecordSetCells::Cell cell;
        while (reader.next(cell)) {
            // An empty cell counts as not sent. In an incremental load the column then keeps its
            // old value, and in a full load it gets the table's default.
            if (cell.index < 0 || cell.index >= int(byIndex.size()) || !byIndex[cell.index] || cell.value.isEmpty())
                continue;
            values[cell.index] = cell.value;
            given[cell.index] = true;
        }
        if (!given[keyIndex])
            continue;
        QString mask;
        QStringList names;
        for (size_t i = 0; i < byIndex.size(); ++i)
            if (given[i]) {
                // The key of the statement cache: a record with fields 0, 2 and 5 gives "0,2,5,".
                // The comma is needed to tell fields 1 and 12 from 11 and 2.
                mask += QString::number(i) + QLatin1Char(',');
                names << byIndex[i]->name;
            }
        auto it = statements.find(mask);
        if (it == statements.end()) {
            QStringList marks, updates;
            for (const QString &n : names) {
                marks << QStringLiteral("?");
                if (n.compare(QLatin1String("intID"), Qt::CaseInsensitive) != 0)
                    updates << n + QStringLiteral("=excluded.") + n;
            }
            QString sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QLatin1Char(',')),
                                                                              marks.join(QLatin1Char(',')));
            // A full load inserts plainly into the emptied table, so the same intID twice in a
            // reply fails the load. An incremental record updates just the columns it brought, and
            // one that brought nothing but its intID leaves an existing row as it is.
            if (!full)
                sql += updates.isEmpty() ? QStringLiteral(" on conflict(intID) do nothing")
                                         : QStringLiteral(" on conflict(intID) do update set ") + updates.join(QLatin1Char(','));
            QSqlQuery q(c.database());
            if (!q.prepare(sql))
                c.raiseFor(q.lastError(), sql);
            it = statements.insert(mask, q);
        }
        QSqlQuery &q = it.value();
        int position = 0;
        // Walks the fields in the same ascending order in which names was built, so the n-th bound
        // value meets the n-th placeholder.
        for (size_t i = 0; i < byIndex.size(); ++i) {
            if (!given[i])
                continue;
            // A secret the server already keeps hashed is kept in that form.
            if (byIndex[i]->secret && CardSecretHash::IsHash(values[i].toString()))
                q.bindValue(position++, values[i].toString());
            else if (byIndex[i]->secret)
                q.bindValue(position++, CardSecretHash::Make(values[i].toString()));
            else
                q.bindValue(position++, values[i].toString());
        }
        if (!q.exec())
            c.raiseFor(q.lastError(), q.lastQuery());
        if (accounts)
            written.insert(values[keyIndex].toString().toLongLong());
    }
    statements.clear();
    // Settles the accounts that had queued calls. One the server did not send keeps its local
    // balance, and after a full load, which emptied the table, this also brings its row back.
    for (mirror::MirrorAccount a : std::as_const(kept)) {
        // A call being replayed right now may be in the server's balance or
        // not: neither its balance with the call booked again (below the
        // truth once it landed) nor without it is sure, so the account keeps
        // its own balance until the replay's answer brings the server's.
        const bool inFlight = c.scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where intAccountID=?"
                                                      " and dtmCompleteTime is null and ifnull(intLock,0)<>0"),
                                       {a.id}, 0)
                                  .toInt()
                              > 0;
        // The server's row when it sent one, else the one kept.
        if (std::optional<mirror::MirrorAccount> loaded = mirror::accountById(c, a.id);
            !inFlight && loaded && written.contains(a.id)) {
            // Example: the server had 100 and a queued payment of 30 left 70 here. Another shop
            // then adds 50, the server sends 150, and booking the queued call on it gives 120.
            // Keeping 70 would lose the deposit, and taking 150 would allow the 30 to be spent
            // again.
            a = *loaded;
            QSqlQuery q = c.query(QStringLiteral("select intID, intAction, intAccountID, decMoney, decTime, decFundMoney"
                                                 " from su_LocalReduCallRecords where intAccountID=? and dtmCompleteTime"
                                                 " is null order by intID"),
                                  {a.id});
            while (q.next()) {
                QVariantMap row;
                for (int i = 0; i < q.record().count(); ++i)
                    row.insert(q.record().fieldName(i), q.value(i));
                MoveByCall(c, a, row, 1);
            }
        }
        // When the row is present only the four balances are overwritten, so its card and type
        // stay as loaded. The insert part serves rows the full load removed.
        c.exec(QStringLiteral("insert into su_member_Account (intID, intCardID, intType, decMoneySurplus, decFundSurplus,"
                              " intTimeSurplus, decTimeSurplus) values (?,?,?,?,?,?,?) on conflict(intID) do update set"
                              " decMoneySurplus=excluded.decMoneySurplus, decFundSurplus=excluded.decFundSurplus,"
                              " intTimeSurplus=excluded.intTimeSurplus, decTimeSurplus=excluded.decTimeSurplus"),
               {a.id, a.cardId, a.type, a.money, a.fund, a.times, a.timeLeft});
    }
    // Committing after the correction means no other connection sees a server balance without its
    // queued calls.
    tx.commit();
}

QString Tdm_SvrReduData::SecretHash(qint64 cardId, const QString &secret) const
{
    if (secret.isEmpty())
        return QString();
    // The card's id salts each hash besides the installation's own salt, so
    // equal passwords of two cards never look alike.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(m_ctx.passwordSalt);
    hash.addData(QByteArray::number(cardId));
    // The separator keeps id and secret apart: without it card 1 with "23" and card 12 with "3"
    // would both feed "123". The order and form of these parts must stay as they are, or hashes
    // already stored no longer match.
    hash.addData(QByteArrayView(":"));
    hash.addData(secret.toUtf8());
    return QStringLiteral("h1$") + QString::fromLatin1(hash.result().toHex());
}

// ---- age checks -------------------------------------------------------------

bool Tdm_SvrReduData::EnsureLocalCopy()
{
    // Asks but does not hold the caller back: the result is true whatever the user answers. A copy
    // stamped on 1 May at 10:00 brings the question from 6 May at 10:00 on.
    const QString stamp = SysInfo(QStringLiteral("DASTimeStamp"));
    QString question;
    if (stamp.isEmpty())
        question = utf8Text("您尚未从服务器将重要数据同步到本地，是否立即进行同步 ?");
    else if (Now() >= StampTime(stamp).addDays(EnsureCopyMaxAgeDays))
        question = utf8Text("您从服务器同步到本地的会员数据已经有至少 5 天没更新了，是否立即进行同步 ?");
    if (!question.isEmpty() && m_prompts && m_prompts->AskYesNo(question))
        m_prompts->ShowFullSyncDialog();
    return true;
}

void Tdm_SvrReduData::PromptIntegrateSync()
{
    if (!m_halfOfflineAllowed)
        return;
    // Unlike EnsureLocalCopy this starts the download directly, without opening the dialog. If
    // another download is running, the exception from StartFullDownload goes on to the caller.
    const QString stamp = SysInfo(QStringLiteral("DASTimeStamp"));
    QString question;
    if (stamp.isEmpty())
        question = utf8Text("您尚未从服务端下载过完整同步数据，建议您进行下载以便保持这部分数据与服务器上的一致性，您要下载吗 ?");
    else if (Now() > StampTime(stamp).addDays(PromptSyncDays))
        question = utf8Text("您上次从服务端下载过完整同步数据是 %1 建议你再次进行下载以便保持这部分数据和服务器上的一致性，您要下载吗 ?")
                       .arg(StampTime(stamp).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    if (!question.isEmpty() && m_prompts && m_prompts->AskYesNo(question))
        StartFullDownload();
}

void Tdm_SvrReduData::OfferFirstDownload()
{
    if (m_firstDownloadOffered || !SysInfo(QStringLiteral("DASTimeStamp")).isEmpty() || !m_prompts)
        return;
    // Set before the question is asked, so a call arriving while it is on screen does not ask
    // again, and a "no" counts as offered too.
    m_firstDownloadOffered = true;
    if (m_prompts->AskYesNo(
            utf8Text("您尚未从服务端下载过完整同步数据，建议您进行下载以便保持这部分数据与服务器上的一致性，您要下载吗 ?")))
        m_prompts->ShowFullSyncDialog();
}

bool Tdm_SvrReduData::CanSwitchHalfOffline(bool raiseError)
{
    const QString full = SysInfo(QStringLiteral("DASTimeStamp"));
    const QString incr = SysInfo(QStringLiteral("DISTimeStamp"));
    QString refusal;
    const QDateTime now = Now();
    // A full download must have been made at some time, and then one of the two stamps has to be
    // less than three days old. A full copy ten days old with an incremental load from yesterday
    // passes; with exactly three days on both it is refused.
    if (full.isEmpty())
        refusal = utf8Text("从未进行过重要数据的完整同步，本地没有可参考的数据，不能开启半脱机功能");
    else if (now >= StampTime(full).addDays(HalfOfflineMaxAgeDays)
             && (incr.isEmpty() || now >= StampTime(incr).addDays(HalfOfflineMaxAgeDays)))
        refusal = utf8Text("最后一次完整同步或增量同步的时间比较久，本地的参考数据可能与服务器上的数据有较大差别，不宜开启半脱机功能");
    if (refusal.isEmpty())
        return true;
    if (raiseError)
        throw Exception(refusal);
    return false;
}

void Tdm_SvrReduData::GetMirrorCardTypeList(QStringList &texts, QList<int> &ids, int saleKind)
{
    // Adds to the lists without clearing them, one entry to each per row, so texts and ids match
    // by position if they came in with equal length.
    QSqlQuery q = saleKind != 0
                      ? db().query(QStringLiteral("select intID, vhrCode, vhrName from su_Member_CardType"
                                                  " where (intSaleType=?) Order by vhrCode"),
                                   {saleKind})
                      : db().query(QStringLiteral("select intID, vhrCode, vhrName from su_Member_CardType Order by vhrCode"));
    while (q.next()) {
        texts << q.value(1).toString() + QLatin1Char(':') + q.value(2).toString();
        ids << q.value(0).toInt();
    }
}

} // namespace quellix
