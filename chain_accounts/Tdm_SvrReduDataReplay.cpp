// The replay of locally answered bookings to the server, the completion of
// the bills that hold their negative detail ids, the undoing of a bill whose
// booking the server refused, and the watch over server outages.
#include "Tdm_SvrReduData.h"

#include "CountCardUses.h"
#include "SvrReduDataRows.h"
#include "core/sys/DbLock.h"
#include "core/sys/OwnerLockFile.h"
#include "core/tools/Exceptions.h"
#include "data_access/IUploadQueue.h"
#include "members/DepositCreditKey.h"
#include "remote/Tdm_RemoteSvr.h"
#include "core/tools/Money.h"

#include <QElapsedTimer>
#include <QSet>
#include <QFileInfo>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <functional>

namespace quellix {

using namespace mirror;

namespace {

QString replayText(const char *text) { return QString::fromUtf8(text); }

// The call of a batch got no answer: the batch waits for the next pass.
struct ReplayCallFailed
{
};

struct QueuedUpload
{
    QString tag;
    QString guid;
    int keyId;
    int action;
};

const char *payLineTag(int billType)
{
    switch (billType) {
    case 2: return "savemoneybill_paydetails";
    case 3: return "membercreditbackmoney_paydetails";
    default: return "sale_billpaydetails";
    }
}

// What a queued call moved in the mirror, moved back: the call is taken
// out of the queue without reaching the server.
void giveBackInMirror(DbConnection &c, const QVariantMap &row)
{
    std::optional<MirrorAccount> a = accountById(c, row.value(QStringLiteral("intAccountID")).toInt());
    if (!a)
        return;
    Tdm_SvrReduData::MoveByCall(c, *a, row, -1);
    saveAccount(c, *a);
}

// The calls of a refused sale that may still land (another workstation's
// replay carries them) or that landed already for this settlement (the
// server's ids on its pay lines): each is marked to be taken back on the
// server once it has landed, with the sale it belongs to. Counts them.
int markTakeBack(DbConnection &c, int billId, const QString &billCode, const QSet<int> &refused)
{
    QList<int> queued;
    QList<QPair<qint64, QString>> landed;
    {
        QSqlQuery q = c.query(QStringLiteral("select ifnull(intCardDetailID,0), ifnull(intAddCentDetailID,0) from"
                                             " Sale_BillPayDetails where intBillID=? and ifnull(intType,1)=1"),
                              {billId});
        while (q.next()) {
            for (int i = 0; i < 2; ++i) {
                const qint64 id = q.value(i).toLongLong();
                if (id < 0)
                    queued << int(-id);
                else if (id > 0)
                    landed.append({id, i == 0 ? QStringLiteral("1,5,6,7") : QStringLiteral("4,9")});
            }
        }
        QSqlQuery t = c.query(QStringLiteral("select ifnull(t.intAccountDetailID,0) from Sale_PayItemTimeDetails t join"
                                             " Sale_BillPayDetails p on p.intID=t.intPayDetailID where p.intBillID=?"
                                             " and ifnull(p.intType,1)=1"),
                              {billId});
        while (t.next()) {
            const qint64 id = t.value(0).toLongLong();
            if (id < 0)
                queued << int(-id);
            else if (id > 0)
                landed.append({id, QStringLiteral("8")});
        }
    }
    int marked = 0;
    for (const int id : std::as_const(queued)) {
        if (refused.contains(id))
            continue;
        marked += c.exec(QStringLiteral("update su_LocalReduCallRecords set intTakeBack=1, intTakeBackBillID=? where intID=?"
                                        " and dtmCompleteTime is null and ifnull(intLock,0)<>0 and ifnull(intTakeBack,0)=0"),
                         {billId, id});
    }
    for (const auto &[detail, actions] : std::as_const(landed))
        marked += c.exec(QStringLiteral("update su_LocalReduCallRecords set intTakeBack=1, intTakeBackBillID=? where"
                                        " intDetailID=? and vhrBillCode=? and dtmCompleteTime is not null and"
                                        " ifnull(intTakeBack,0)=0 and intAction in (%1)")
                             .arg(actions),
                         {billId, detail, billCode});
    return marked;
}

// The calls a sale's settlement queued, each named by its own record (the
// sale's pay lines and count items hold minus the record's id): deposits,
// and other workstations' and shops' bills, number their bills alike, so a
// bill code names none of them.
QSet<int> queuedCallsOfSale(DbConnection &c, int billId)
{
    QSet<int> calls;
    QSqlQuery q = c.query(QStringLiteral("select ifnull(intCardDetailID,0), ifnull(intAddCentDetailID,0) from"
                                         " Sale_BillPayDetails where intBillID=? and ifnull(intType,1)=1"),
                          {billId});
    while (q.next())
        for (int i = 0; i < 2; ++i)
            if (q.value(i).toLongLong() < 0)
                calls << int(-q.value(i).toLongLong());
    QSqlQuery t = c.query(QStringLiteral("select ifnull(t.intAccountDetailID,0) from Sale_PayItemTimeDetails t join"
                                         " Sale_BillPayDetails p on p.intID=t.intPayDetailID where p.intBillID=?"
                                         " and ifnull(p.intType,1)=1"),
                          {billId});
    while (t.next())
        if (t.value(0).toLongLong() < 0)
            calls << int(-t.value(0).toLongLong());
    return calls;
}

// A sale bill whose card payment the server refused loses its other calls
// still queued (its earned points, its other card lines): they leave the
// queue and the mirror. They are the calls its lines name (`named` adds
// those of lines the refusal dropped already) and the rest of a refused
// batch. A call another replay is sending is left to land, and is taken
// back then when it was marked so (markTakeBack).
void dropQueuedCalls(DbConnection &c, int billId, const QString &billCode, const QList<QVariantMap> &refused,
                     const QSet<int> &named, QStringList &accounts, const std::function<void(const QString &)> &log)
{
    QSet<int> refusedIds, batches;
    for (const QVariantMap &r : refused) {
        refusedIds << r.value(QStringLiteral("intID")).toInt();
        if (const int batch = r.value(QStringLiteral("intBatchID")).toInt(); batch != 0)
            batches << batch;
    }
    QSet<int> own = named + queuedCallsOfSale(c, billId);
    for (const int batch : std::as_const(batches)) {
        QSqlQuery q = c.query(QStringLiteral("select intID from su_LocalReduCallRecords where intBatchID=?"
                                             " and dtmCompleteTime is null"),
                              {batch});
        while (q.next())
            own << q.value(0).toInt();
    }
    QList<int> ids(own.begin(), own.end());
    std::sort(ids.begin(), ids.end());
    QList<QVariantMap> others;
    for (const int id : std::as_const(ids)) {
        QSqlQuery q = c.query(QStringLiteral("select intID, intAction, intAccountID, decMoney, decTime, decFundMoney,"
                                             " ifnull(intLock,0), ifnull(intTakeBack,0) from su_LocalReduCallRecords"
                                             " where intID=? and dtmCompleteTime is null"),
                              {id});
        while (q.next()) {
            if (refusedIds.contains(q.value(0).toInt()))
                continue;
            if (q.value(6).toInt() != 0) {
                // On its way: the server may book it, so it is not taken back here.
                if (q.value(7).toInt() == 0)
                    log(replayText("单号[%1]的账单未结，其离线记账 ID=%2 正在回放，未能撤销").arg(billCode).arg(q.value(0).toInt()));
                continue;
            }
            QVariantMap row;
            for (int i = 0; i < 6; ++i)
                row.insert(q.record().fieldName(i), q.value(i));
            others << row;
        }
    }
    for (const QVariantMap &r : std::as_const(others)) {
        giveBackInMirror(c, r);
        if (r.value(QStringLiteral("intAccountID")).toInt() > 0)
            accounts << QString::number(r.value(QStringLiteral("intAccountID")).toInt());
        c.exec(QStringLiteral("delete from su_LocalReduCallRecords where intID=? and ifnull(intLock,0)=0"
                              " and dtmCompleteTime is null"),
               {r.value(QStringLiteral("intID"))});
        // The sale's lines no longer name a call that never reaches the
        // server: a sale held settled meanwhile is voided without it.
        const int gone = -r.value(QStringLiteral("intID")).toInt();
        c.exec(QStringLiteral("update Sale_BillPayDetails set intCardDetailID=0 where intCardDetailID=? and intBillID=?"
                              " and ifnull(intType,1)=1"),
               {gone, billId});
        c.exec(QStringLiteral("update Sale_BillPayDetails set intAddCentDetailID=0 where intAddCentDetailID=? and intBillID=?"
                              " and ifnull(intType,1)=1"),
               {gone, billId});
        c.exec(QStringLiteral("update Sale_PayItemTimeDetails set intAccountDetailID=0 where intAccountDetailID=?"), {gone});
    }
}

// The refused sale goes back to what it was before it was settled: its pay
// lines go, and its stock bill is listed to be revoked by the cashier's side
// (RevokeRefusedStock), claimed by this program (`me`). A pay line holding a
// booking the server still has (not one taken back here) stays, with a log
// line: only a void takes that back.
void dropPayLines(DbConnection &c, int billId, const QString &billCode, const QString &me, QList<QueuedUpload> &uploads,
                  const std::function<void(const QString &)> &log)
{
    QSet<qint64> takenBack;
    {
        QSqlQuery q = c.query(QStringLiteral("select intDetailID from su_LocalReduCallRecords where intTakeBackBillID=?"
                                             " and intTakeBack=2"),
                              {billId});
        while (q.next())
            takenBack << q.value(0).toLongLong();
    }
    const auto standing = [&](const QVariant &v) { return v.toLongLong() > 0 && !takenBack.contains(v.toLongLong()); };
    QSqlQuery lines = c.query(QStringLiteral("select intID, vhrGUID, ifnull(intCardDetailID,0), ifnull(intAddCentDetailID,0)"
                                             " from Sale_BillPayDetails where intBillID=? and ifnull(intType,1)=1"),
                              {billId});
    QList<int> dropped;
    while (lines.next()) {
        if (standing(lines.value(2)) || standing(lines.value(3))) {
            log(replayText("单号[%1]的账单未结，结算明细 ID=%2 的会员卡记账已在服务器上，需作废处理")
                    .arg(billCode)
                    .arg(lines.value(0).toInt()));
            continue;
        }
        dropped << lines.value(0).toInt();
        uploads << QueuedUpload{QLatin1String(payLineTag(1)), lines.value(1).toString(), lines.value(0).toInt(), 2};
    }
    lines.finish();
    for (const int line : std::as_const(dropped)) {
        c.exec(QStringLiteral("delete from Sale_PayItemTimeDetails where intPayDetailID=?"), {line});
        c.exec(QStringLiteral("delete from Sale_BillPayDetails where intID=?"), {line});
    }
    c.exec(QStringLiteral("insert or ignore into su_LocalReduRefusedBills (vhrBillCode, intBillID, vhrClaimOwner)"
                          " values (?,?,?)"),
           {billCode, billId, me});
}

QString unsettledNotice(const QString &billCode)
{
    return replayText("单号[%1]的账单，结算扣款在服务器上执行失败，该账单已被设置为未结，请重新结算").arg(billCode);
}

} // namespace

void Tdm_SvrReduData::MoveByCall(DbConnection &c, MirrorAccount &a, const QVariantMap &row, int direction)
{
    const double money = row.value(QStringLiteral("decMoney")).toDouble();
    const double times = row.value(QStringLiteral("decTime")).toDouble();
    const double paid = row.value(QStringLiteral("decFundMoney")).toDouble();
    // The paid share in proportion to the account as it stands (before a
    // booking, after it when it is given back); an empty account gives back
    // the whole part as paid, as a batch cancel does.
    const auto share = [&](double part, double whole) {
        if (whole != 0)
            return part * a.fund / whole;
        return direction > 0 ? 0.0 : part;
    };
    switch (row.value(QStringLiteral("intAction")).toInt()) {
    case lraConsume:
        // Its record keeps the paid share it took.
        if (money > 0)
            a.money -= direction * money;
        else
            a.times -= direction * qint64(std::llround(times));
        a.fund -= direction * paid;
        break;
    case lraBatchMoney:
        a.fund -= direction * share(money, a.money);
        a.money -= direction * money;
        break;
    case lraBatchCent:
    case lraBatchCredit:
        a.money -= direction * money;
        break;
    case lraBatchTimeItem:
        a.fund -= direction * (times > 0 ? share(times, a.timeLeft) : share(money, a.money));
        a.money -= direction * money;
        a.timeLeft -= direction * times;
        break;
    case lraAddCent:
    case lraBatchAddCent:
        a.money += direction * money;
        break;
    case lraSufficient: {
        // As the deposit's answer booked it: a money card's money, a count
        // card's uses, nothing on other kinds.
        QSqlQuery card = c.query(QStringLiteral("select ifnull(intSaleType,0), ifnull(decTimeRate,0), ifnull(decTimeMoney,0)"
                                                " from su_member_CardInfo where intID=?"),
                                 {a.cardId});
        const int kind = card.next() ? card.value(0).toInt() : 1;
        if (kind == 1)
            a.money += direction * money;
        else if (kind == 2)
            a.times += direction * CountCardUses::ForMoney(money, card.value(1).toDouble(), card.value(2).toDouble()).value_or(0);
        if (kind == 1 || kind == 2)
            a.fund += direction * paid;
        break;
    }
    case lraMoneyFund:
        a.money += direction * money;
        a.fund += direction * paid;
        break;
    case lraConsumeCancel:
        if (money > 0)
            a.money += direction * money;
        else
            a.times += direction * qint64(std::llround(times));
        break;
    default:
        break;
    }
}

bool Tdm_SvrReduData::SleepFor(std::stop_token stop, int msec)
{
    std::unique_lock lock(m_sleepMutex);
    // A void waiting on a batch wakes the loop early; only the end of the
    // module ends it.
    m_sleepWake.wait_for(lock, stop, std::chrono::milliseconds(msec),
                         [this] { return !m_alive.load() || std::exchange(m_replayWake, false); });
    return m_alive.load() && !stop.stop_requested();
}

void Tdm_SvrReduData::ReplayLoop(std::stop_token stop)
{
    if (!SleepFor(stop, m_timings.startDelayMSec))
        return;
    Log(replayText("远程调用异步执行监视启动"), 1);
    try {
        // A batch a killed program was sending stays locked: its call may
        // have landed, so it is never freed for a void to take back; each
        // pass sends such a batch again (TakeOverGoneBatches).
        DbLockGuard guard(m_ctx.dbLock, replayText("本地冗余 清除历史处理记录"));
        // A consumption or earned points the replay booked is in the
        // server's ledger, not among the single verbs' bookings of the same
        // numbers: only its row tells a later void so, and it stays.
        db().exec(QStringLiteral("delete from su_LocalReduCallRecords where (dtmCompleteTime is not null) and"
                                 " (dtmCompleteTime<?) and ifnull(intRefreshPending,0)=0 and ifnull(intTakeBack,0)<>1"
                                 " and intAction not in (?,?)"),
                  {Now().addDays(-10), int(lraConsume), int(lraAddCent)});
    } catch (const std::exception &e) {
        // The replay runs without the clean-up; old rows wait for the next start.
        Log(replayText("本地冗余 清除历史处理记录失败：%1").arg(QString::fromUtf8(e.what())), 2);
    }
    try {
        SweepReplayMarks();
    } catch (const std::exception &) {
        // The marks of ended programs wait for the next start or take-over.
    }
    QElapsedTimer outage;
    bool proposalMade = false;
    while (m_alive && !stop.stop_requested()) {
        // This program's mark, if somebody removed it, is made again at each
        // turn, even while the server is out of reach: the other workstations
        // leave its batches alone only for a while without one.
        try {
            OwnReplayName();
        } catch (const std::exception &) {
            // Said by the pass that needs the name.
        }
        if (!RemoteReachable()) {
            if (!outage.isValid())
                outage.start();
            if (outage.elapsed() > m_timings.outageProposeMSec && !proposalMade
                && !(m_ctx.remote && m_ctx.remote->LocalReduStatus() == 1) && CanSwitchHalfOffline(false)) {
                proposalMade = true;
                QMetaObject::invokeMethod(this, [this] { Timer_ProposeSwitchHalfOffline.start(); }, Qt::QueuedConnection);
            }
            if (!SleepFor(stop, m_timings.idlePauseMSec))
                break;
            continue;
        }
        outage.invalidate();
        proposalMade = false;
        int pause = m_timings.busyPauseMSec;
        try {
            if (!ReplayOnce())
                pause = m_timings.idlePauseMSec;
        } catch (const ReplayCallFailed &) {
            pause = m_timings.failedCallPauseMSec;
        } catch (const std::exception &e) {
            Log(replayText("本地冗余调用回放出错：%1").arg(QString::fromUtf8(e.what())), 1);
            pause = m_timings.errorPauseMSec;
        }
        if (!SleepFor(stop, pause))
            break;
    }
}

bool Tdm_SvrReduData::ReplayOnce()
{
    DbConnection &c = db();
    RefreshPendingAccounts();
    m_pendingCallCount = c.scalar(QStringLiteral("select count(*) as intCount from su_LocalReduCallRecords"
                                                 " where dtmCompleteTime is null"),
                                  {}, 0)
                             .toInt();
    const QString me = OwnReplayName();
    TakeOverGoneBatches(me);
    // What refused sales wait for: their landed calls taken back, then the
    // sales set back to unsettled.
    TakeBackLanded();
    ReleaseHeldBills();
    // A batch this program holds (its call got no answer, or a gone
    // program's batch it took over) is sent again before anything new: its
    // call may have landed, and only the server's answer frees it. The head
    // of a batch; a row whose batch head is no longer pending (the server's
    // answer did not name it) is sent on its own.
    const QString headOf = QStringLiteral(
        "select min(r.intID) as intID from su_LocalReduCallRecords r where (r.dtmCompleteTime is null) and %1 and"
        " (r.intBatchID=0 or not exists (select 1 from su_LocalReduCallRecords h"
        " where h.intID=r.intBatchID and h.dtmCompleteTime is null))");
    int head = c.scalar(headOf.arg(QStringLiteral("ifnull(r.intLock,0)<>0 and r.vhrLockOwner=?")), {me}, 0).toInt();
    if (head <= 0) {
        head = c.scalar(headOf.arg(QStringLiteral("ifnull(r.intLock,0)=0")), {}, 0).toInt();
        if (head <= 0)
            return false;
        // Taken only while free: a second workstation that picked the same
        // head in between finds it locked and sends nothing of it.
        c.exec(QStringLiteral("update su_LocalReduCallRecords set intLock=1, vhrLockOwner=? where dtmCompleteTime is null"
                              " and ifnull(intLock,0)=0 and (intID=? or (intBatchID=? and exists (select 1 from"
                              " su_LocalReduCallRecords h where h.intID=? and h.intBatchID=0)))"),
               {me, head, head, head});
    }
    const char *select = "select intID, intCardID, intAccountID, intAction, decMoney, decTime, decFundMoney, vhrBillCode,"
                         " intBatchID, intDetailID from su_LocalReduCallRecords where intLock=1 and dtmCompleteTime is null"
                         " and vhrLockOwner=? and (intID=? or intBatchID=?) order by intID";
    QList<QVariantMap> rows;
    {
        QSqlQuery q = c.query(QLatin1String(select), {me, head, head});
        while (q.next()) {
            QVariantMap row;
            for (int i = 0; i < q.record().count(); ++i)
                row.insert(q.record().fieldName(i), q.value(i));
            rows << row;
        }
    }
    if (rows.isEmpty())
        return true;
    QString params;
    {
        QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("LocalReduCall"), QStringLiteral("GB2312"));
        // Each row goes with its key (none for a row an earlier version
        // queued: the server knows it by its number, as it did then).
        QSqlQuery q = c.query(QStringLiteral("select intID, intCardID, intAccountID, intAction, decMoney, decTime,"
                                             " decFundMoney, vhrBillCode, vhrBookingKey from su_LocalReduCallRecords"
                                             " where intLock=1"
                                             " and dtmCompleteTime is null and vhrLockOwner=? and (intID=? or intBatchID=?)"
                                             " order by intID"),
                              {me, head, head});
        MemTable table;
        table.fillFromQuery(q, true);
        RecordSetWriteOptions options;
        options.nullMarkers = true;
        Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), table, options);
        Tvx_StrTools::SetParamValue(params, QStringLiteral("LocalReduCall"), documentText(doc));
    }
    QDomDocument reply;
    try {
        reply = m_ctx.remote->CommonRemoteCallSync(QStringLiteral("localredu_remotecall"), params, false);
    } catch (const std::exception &) {
        // No answer is not "not booked": the call may still land. The batch
        // stays locked by this program and is sent again at the next pass;
        // the server answers a row it booked from what it booked.
        throw ReplayCallFailed{};
    }
    QString cause;
    if (Tvx_XMLTools::CheckResult(reply, cause))
        CompleteBatch(rows, reply);
    else
        RefuseBatch(rows);
    TakeBackLanded();
    ReleaseHeldBills();
    emit BatchReplayed();
    m_pendingCallCount = c.scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where dtmCompleteTime is null"),
                                  {}, 0)
                             .toInt();
    return true;
}

// A batch being sent carries the name of the program sending it: a lock
// file beside the shop file that the program holds while it runs, so the
// other workstations of the shop know when it is gone.
QString Tdm_SvrReduData::OwnReplayName() const
{
    return OwnerLockFile::ownName(QFileInfo(m_ctx.settings.databaseFile).absolutePath(), QStringLiteral("LocalReduReplay-"),
                                  replayText("离线记账回放的工作站标记无法建立：%1"));
}

bool Tdm_SvrReduData::ReplayOwnerAlive(const QString &name) const
{
    return OwnerLockFile::life(QFileInfo(m_ctx.settings.databaseFile).absolutePath(), QStringLiteral("LocalReduReplay-"), name)
           == OwnerLockFile::Alive;
}

bool Tdm_SvrReduData::ReplayOwnerMayRun(const QString &name)
{
    const OwnerLockFile::Life life
        = OwnerLockFile::life(QFileInfo(m_ctx.settings.databaseFile).absolutePath(), QStringLiteral("LocalReduReplay-"), name);
    std::lock_guard guard(m_unknownMutex);
    if (life != OwnerLockFile::Unknown) {
        // A mark made again starts the wait afresh should it go once more.
        m_unknownSince.remove(name);
        return life == OwnerLockFile::Alive;
    }
    // No mark to look at: an earlier version's batch (no name) or one whose
    // mark was removed while its program may be sending it right now. It
    // counts as gone only once this program has seen it so for longer than
    // a live program takes to make its mark again.
    const auto it = m_unknownSince.constFind(name);
    if (it == m_unknownSince.constEnd()) {
        m_unknownSince.insert(name, m_unknownClock.elapsed());
        return m_timings.unknownOwnerWaitMSec > 0;
    }
    return m_unknownClock.elapsed() - *it < m_timings.unknownOwnerWaitMSec;
}

void Tdm_SvrReduData::SweepReplayMarks()
{
    DbConnection &c = db();
    OwnerLockFile::sweep(QFileInfo(m_ctx.settings.databaseFile).absolutePath(), QStringLiteral("LocalReduReplay-"),
                         [&c](const QString &name) {
                             return c.scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where"
                                                            " dtmCompleteTime is null and ifnull(intLock,0)<>0"
                                                            " and vhrLockOwner=?"),
                                             {name}, 0)
                                        .toInt()
                                        > 0
                                    || c.scalar(QStringLiteral("select count(*) from su_LocalReduRefusedBills"
                                                               " where vhrClaimOwner=?"),
                                                {name}, 0)
                                               .toInt()
                                           > 0;
                         });
}

// A batch whose program is gone (killed while sending it) is taken over by
// this one, which sends it again: a call that landed is answered from what
// the server booked, one that did not is booked now. Taken under the gone
// owner's name only, so two workstations never both take it.
void Tdm_SvrReduData::TakeOverGoneBatches(const QString &me)
{
    DbConnection &c = db();
    QStringList owners;
    {
        QSqlQuery q = c.query(QStringLiteral("select distinct ifnull(vhrLockOwner,'') from su_LocalReduCallRecords"
                                             " where dtmCompleteTime is null and ifnull(intLock,0)<>0"
                                             " and ifnull(vhrLockOwner,'')<>?"),
                              {me});
        while (q.next())
            owners << q.value(0).toString();
    }
    bool tookAny = false;
    for (const QString &owner : std::as_const(owners)) {
        if (ReplayOwnerMayRun(owner))
            continue;
        const int taken = c.exec(QStringLiteral("update su_LocalReduCallRecords set vhrLockOwner=? where dtmCompleteTime"
                                                " is null and ifnull(intLock,0)<>0 and ifnull(vhrLockOwner,'')=?"),
                                 {me, owner});
        if (taken > 0) {
            tookAny = true;
            Log(replayText("本地冗余 接手已退出工作站未完成的回放，%1 条记录").arg(taken), 1);
        }
    }
    // The gone program's mark is no longer named by any batch.
    if (tookAny)
        SweepReplayMarks();
}

void Tdm_SvrReduData::WakeReplay()
{
    {
        std::lock_guard lock(m_sleepMutex);
        m_replayWake = true;
    }
    m_sleepWake.notify_all();
}

void Tdm_SvrReduData::CompleteBatch(const QList<QVariantMap> &rows, const QDomDocument &reply)
{
    DbConnection &c = db();
    QList<QueuedUpload> uploads;
    {
        DbLockGuard guard(m_ctx.dbLock, replayText("本地冗余 冗余指令调用成功后处理"));
        DbTransaction tx(c);
        for (QDomElement e = reply.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const int id = e.attribute(QStringLiteral("ID")).toInt();
            const QVariantMap *row = nullptr;
            for (const QVariantMap &r : rows)
                if (r.value(QStringLiteral("intID")).toInt() == id)
                    row = &r;
            if (!row || id <= 0)
                continue;
            const int detailId = e.attribute(QStringLiteral("DetailID")).toInt();
            const double subFund = Money::fromText(e.attribute(QStringLiteral("SubFundMoney")));
            const int action = row->value(QStringLiteral("intAction")).toInt();
            const auto payLine = [&](const char *column) {
                QSqlQuery q = c.query(QStringLiteral("select intID, ifnull(intType,1), vhrGUID from Sale_BillPayDetails"
                                                     " where %1=? order by intID limit 1")
                                          .arg(QLatin1String(column)),
                                      {-id});
                return q.next() ? std::optional<QueuedUpload>(QueuedUpload{
                                      QLatin1String(payLineTag(q.value(1).toInt())), q.value(2).toString(), q.value(0).toInt(), 1})
                                : std::nullopt;
            };
            const auto missing = [&](const char *text) { Log(replayText(text).arg(id), 1); };
            // A call of a sale refused meanwhile is taken back once landed
            // (TakeBackLanded): no pay line is left to hold it.
            const bool takenBack = c.scalar(QStringLiteral("select ifnull(intTakeBack,0) from su_LocalReduCallRecords"
                                                           " where intID=?"),
                                            {id}, 0)
                                       .toInt()
                                   != 0;
            // The key the server booked the call under goes on the line with
            // its detail, so a void names it once the queue's old rows went
            // (none for a call an earlier version queued).
            const QString callKey = c.scalar(QStringLiteral("select ifnull(vhrBookingKey,'') from su_LocalReduCallRecords"
                                                            " where intID=?"),
                                             {id}, QString())
                                        .toString();
            const QVariant lineKey = callKey.isEmpty() ? QVariant() : QVariant(callKey);
            if (takenBack) {
                // Nothing of the bill's lines to change.
            } else if (action == lraConsume || action == lraBatchMoney || action == lraBatchCent || action == lraBatchCredit) {
                if (auto line = payLine("intCardDetailID")) {
                    c.exec(QStringLiteral("update Sale_BillPayDetails set intCardDetailID=?, decRealMoney=?, vhrBookingKey=?"
                                          " where intID=?"),
                           {detailId, subFund, lineKey, line->keyId});
                    uploads << *line;
                } else {
                    missing("本地冗余调用对应的扣款结算明细没找到，ID=%1");
                }
            } else if (action == lraSufficient || action == lraMoneyFund) {
                // Every line of a deposit paid several ways names its one
                // call: each takes the server's detail, so a void finds it
                // whichever line it reads.
                QList<QueuedUpload> lines;
                {
                    QSqlQuery q = c.query(QStringLiteral("select intID, ifnull(intType,1), vhrGUID from Sale_BillPayDetails"
                                                         " where intExtraID=? order by intID"),
                                          {-id});
                    while (q.next())
                        lines << QueuedUpload{QLatin1String(payLineTag(q.value(1).toInt())), q.value(2).toString(),
                                              q.value(0).toInt(), 1};
                }
                for (const QueuedUpload &line : std::as_const(lines))
                    c.exec(QStringLiteral("update Sale_BillPayDetails set intExtraID=? where intID=?"), {detailId, line.keyId});
                uploads << lines;
                if (lines.isEmpty())
                    missing("本地冗余调用对应的存款结算明细没找到，ID=%1");
            } else if (action == lraBatchTimeItem) {
                QSqlQuery t = c.query(QStringLiteral("select t.intID, t.intPayDetailID, p.vhrGUID, ifnull(p.intType,1)"
                                                     " from Sale_PayItemTimeDetails t left join Sale_BillPayDetails p"
                                                     " on p.intID=t.intPayDetailID where t.intAccountDetailID=?"
                                                     " order by t.intID limit 1"),
                                      {-id});
                if (t.next()) {
                    const int timeRow = t.value(0).toInt();
                    c.exec(QStringLiteral("update Sale_PayItemTimeDetails set intAccountDetailID=?, decFundMoney=?,"
                                          " decAccountMoney=?, vhrBookingKey=? where intID=?"),
                           {detailId, subFund, Money::fromText(e.attribute(QStringLiteral("AccountMoney"))), lineKey,
                            timeRow});
                    uploads << QueuedUpload{QStringLiteral("sale_payitemtimedetails"), QString(), timeRow, 1};
                    if (!t.value(1).isNull())
                        uploads << QueuedUpload{QLatin1String(payLineTag(t.value(3).toInt())), t.value(2).toString(),
                                                t.value(1).toInt(), 1};
                } else {
                    missing("本地冗余调用对应的计次结算明细没找到，ID=%1");
                }
            } else if (action == lraAddCent || action == lraBatchAddCent) {
                if (auto line = payLine("intAddCentDetailID")) {
                    c.exec(QStringLiteral("update Sale_BillPayDetails set intAddCentDetailID=?, vhrAddCentBookingKey=?"
                                          " where intID=?"),
                           {detailId, lineKey, line->keyId});
                    uploads << *line;
                } else if (c.scalar(QStringLiteral("select count(*) from Card_AccountOperateResultDetails where intType=3"
                                                   " and intDetailID=?"),
                                    {-id}, 0)
                               .toInt()
                           > 0) {
                    // Points presented with a deposit: no pay line holds them.
                } else {
                    missing("本地冗余调用对应的积分记录结算明细没找到，ID=%1");
                }
            }
            c.exec(QStringLiteral("update su_LocalReduCallRecords set dtmCompleteTime=?, intDetailID=?, decFundMoney=?,"
                                  " intLock=0 where intID=?"),
                   {Now(), detailId, subFund, id});
        }
        // Rows the answer did not name go back into the queue.
        for (const QVariantMap &r : rows)
            c.exec(QStringLiteral("update su_LocalReduCallRecords set intLock=0 where intID=? and dtmCompleteTime is null"),
                   {r.value(QStringLiteral("intID"))});
        // The changed rows are listed for upload with the completion, so a
        // run cut short after the commit loses none of them. The queue works
        // on this thread's connection to the shop file: the same
        // transaction.
        if (m_ctx.uploads)
            for (const QueuedUpload &u : uploads)
                m_ctx.uploads->Enqueue(u.tag, u.guid, u.keyId, u.action, false);
        // The server splits paid and given money by its own rule: the
        // accounts take its balances next, and until they have, the batch
        // is marked as waiting for them, so a run cut short here still
        // takes them at its next start.
        for (const QVariantMap &r : rows)
            c.exec(QStringLiteral("update su_LocalReduCallRecords set intRefreshPending=1 where intID=? and"
                                  " dtmCompleteTime is not null and ifnull(intAccountID,0)>0"),
                   {r.value(QStringLiteral("intID"))});
        tx.commit();
    }
    RefreshPendingAccounts();
}

// The accounts of completed calls that still wait for the server's
// balances, taken once no local call still waits on them (an account with
// calls pending keeps the local balance those calls rely on).
void Tdm_SvrReduData::RefreshPendingAccounts()
{
    DbConnection &c = db();
    QStringList accounts;
    {
        QSqlQuery q = c.query(QStringLiteral("select distinct r.intAccountID from su_LocalReduCallRecords r"
                                             " where ifnull(r.intRefreshPending,0)<>0 and r.dtmCompleteTime is not null"
                                             " and not exists (select 1 from su_LocalReduCallRecords p where"
                                             " p.intAccountID=r.intAccountID and p.dtmCompleteTime is null)"
                                             " order by r.intAccountID"));
        while (q.next())
            accounts << QString::number(q.value(0).toLongLong());
    }
    if (accounts.isEmpty() || !RefreshAccounts(m_replay.get_stop_token(), accounts.join(QLatin1Char(','))))
        return;
    DbTransaction tx(c);
    for (const QString &account : std::as_const(accounts))
        c.exec(QStringLiteral("update su_LocalReduCallRecords set intRefreshPending=0 where intAccountID=? and"
                              " dtmCompleteTime is not null"),
               {account.toLongLong()});
    tx.commit();
}

void Tdm_SvrReduData::RefuseBatch(const QList<QVariantMap> &rows)
{
    DbConnection &c = db();
    QStringList accounts;
    QList<QueuedUpload> uploads;
    QStringList notices;
    {
        DbLockGuard guard(m_ctx.dbLock, replayText("本地冗余 冗余指令调用失败回滚处理"));
        DbTransaction tx(c);
        for (const QVariantMap &r : rows)
            if (r.value(QStringLiteral("intAccountID")).toInt() > 0)
                accounts << QString::number(r.value(QStringLiteral("intAccountID")).toInt());
        QSet<int> refusedIds;
        for (const QVariantMap &r : rows)
            refusedIds << r.value(QStringLiteral("intID")).toInt();
        // A call taken back for a sale refused before: its refusal only
        // means it never landed, which is all that sale waits for.
        const bool ofRefusedSale = !rows.isEmpty()
                                   && c.scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where intID=?"
                                                              " and ifnull(intTakeBack,0)<>0"),
                                               {rows.first().value(QStringLiteral("intID"))}, 0)
                                              .toInt()
                                          > 0;
        int unsettledBill = 0;
        QString unsettledCode;
        // Calls of the sale another replay carries, or that landed already,
        // are taken back once landed; until then the sale stays settled, so
        // it is not settled again while its first settlement may still land.
        int takeBack = 0;
        bool held = false;
        const auto markBill = [&](int billId) {
            const QString code = c.scalar(QStringLiteral("select vhrBillCode from Sale_Bill where intID=?"), {billId}).toString();
            takeBack += markTakeBack(c, billId, code, refusedIds);
        };
        const auto unsettle = [&](int billId) {
            QSqlQuery b = c.query(QStringLiteral("select vhrBillCode, uGUID from Sale_Bill where intID=?"), {billId});
            if (!b.next())
                return;
            unsettledBill = billId;
            unsettledCode = b.value(0).toString();
            if (takeBack > 0) {
                held = true;
                c.exec(QStringLiteral("insert or ignore into su_LocalReduHeldBills (intBillID, vhrBillCode) values (?,?)"),
                       {billId, unsettledCode});
                Log(replayText("单号[%1]的账单结算扣款在服务器上执行失败，其余 %2 笔离线记账落账后撤销，之后该账单设为未结")
                        .arg(unsettledCode)
                        .arg(takeBack),
                    1);
                return;
            }
            c.exec(QStringLiteral("update Sale_Bill set intIsAccount=0, dtmAccountTime=null, intAccountManID=null,"
                                  " vhrAccountMan=null where intID=?"),
                   {billId});
            notices << unsettledNotice(unsettledCode);
            uploads << QueuedUpload{QStringLiteral("sale_bill"), b.value(1).toString(), billId, 1};
        };
        // A call the refused deposit made besides the refused one: still
        // queued, it leaves the queue and the mirror; on its way with another
        // replay or landed, it is taken back on the server once landed.
        const auto dropOrTakeBack = [&](int callId) {
            if (refusedIds.contains(callId))
                return;
            QSqlQuery q = c.query(QStringLiteral("select intID, intAction, intAccountID, decMoney, decTime, decFundMoney,"
                                                 " ifnull(intLock,0), dtmCompleteTime from su_LocalReduCallRecords where intID=?"),
                                  {callId});
            if (!q.next())
                return;
            if (q.value(6).toInt() == 0 && q.value(7).isNull()) {
                QVariantMap row;
                for (int i = 0; i < 6; ++i)
                    row.insert(q.record().fieldName(i), q.value(i));
                q.finish();
                giveBackInMirror(c, row);
                if (row.value(QStringLiteral("intAccountID")).toInt() > 0)
                    accounts << QString::number(row.value(QStringLiteral("intAccountID")).toInt());
                c.exec(QStringLiteral("delete from su_LocalReduCallRecords where intID=?"), {callId});
                return;
            }
            q.finish();
            c.exec(QStringLiteral("update su_LocalReduCallRecords set intTakeBack=1, intTakeBackBillID=0 where intID=?"
                                  " and ifnull(intTakeBack,0)=0"),
                   {callId});
        };
        // The member-credit part the server booked at once (the mirror does
        // not answer it): a landed call to take back, as a refused sale's.
        // Booked under the credit key of the deposit's run, it is taken
        // back under that key.
        const auto takeBackCredit = [&](qint64 detail, double money, const QString &code, const QString &depositKey) {
            const QString key = DepositCreditKey(depositKey);
            c.exec(QStringLiteral("insert into su_LocalReduCallRecords (dtmRequestTime, intAction, intCardID, intAccountID,"
                                  " decMoney, decTime, decFundMoney, vhrBillCode, intBatchID, intLock, intDetailID,"
                                  " dtmCompleteTime, intTakeBack, intTakeBackBillID, vhrBookingKey)"
                                  " values (?,?,0,0,?,0,0,?,0,0,?,?,1,0,?)"),
                   {Now(), int(lraBatchCredit), money, code, detail, Now(), key.isEmpty() ? QVariant() : QVariant(key)});
        };
        const auto revoke = [&](int billId) {
            QSqlQuery b = c.query(QStringLiteral("select vhrCode, vhrMemberCardNO, uGUID from SaveMoneyBill where intID=?"),
                                  {billId});
            if (!b.next())
                return;
            // The whole bill goes: every pay line of it (a mixed payment has
            // several), then the bill, each deletion queued for the server.
            // What else the deposit booked goes with it: its member-credit
            // part and the points presented with it.
            QList<int> lines;
            {
                QSqlQuery l = c.query(QStringLiteral("select intID, vhrGUID, ifnull(intPayMode,0), ifnull(intCardDetailID,0),"
                                                     " ifnull(decPayMoney,0), ifnull(intExtraID,0), ifnull(vhrBookingKey,'')"
                                                     " from Sale_BillPayDetails where intBillID=? and intType=2 order by intID"),
                                      {billId});
                while (l.next()) {
                    lines << l.value(0).toInt();
                    uploads << QueuedUpload{QLatin1String(payLineTag(2)), l.value(1).toString(), l.value(0).toInt(), 2};
                    const qint64 credit = l.value(3).toLongLong();
                    if (l.value(2).toInt() == 10 && credit > 0)
                        takeBackCredit(credit, l.value(4).toDouble(), b.value(0).toString(), l.value(6).toString());
                    else if (l.value(2).toInt() == 10 && credit < 0)
                        dropOrTakeBack(int(-credit));
                    if (l.value(5).toLongLong() < 0)
                        dropOrTakeBack(int(-l.value(5).toLongLong()));
                }
                QSqlQuery p = c.query(QStringLiteral("select intDetailID from Card_AccountOperateResultDetails where intBillID=?"
                                                     " and intType=3 and intDetailID<0"),
                                      {billId});
                while (p.next())
                    dropOrTakeBack(int(-p.value(0).toLongLong()));
            }
            c.exec(QStringLiteral("delete from Card_AccountOperateResultDetails where intBillID=? and intType=3"), {billId});
            for (const int line : std::as_const(lines))
                c.exec(QStringLiteral("delete from Sale_BillPayDetails where intID=?"), {line});
            uploads << QueuedUpload{QStringLiteral("savemoneybill"), b.value(2).toString(), billId, 2};
            const QString notice = replayText("单号[%1]的存款，在服务器上进行存款时失败，原存款单已撤销，卡号[%2]，请重新操作存款")
                                       .arg(b.value(0).toString(), b.value(1).toString());
            notices << notice;
            Log(notice, 1);
            c.exec(QStringLiteral("delete from SaveMoneyBill where intID=?"), {billId});
        };
        QSet<int> droppedLineCalls;
        // The pay line holding the detail: deleted (its deletion queued for
        // the server); its bill id and kind.
        const auto dropPayLine = [&](const char *column, const QVariant &value, int &billId, int &billType) {
            QSqlQuery q = c.query(QStringLiteral("select intID, ifnull(intType,1), intBillID, vhrGUID, ifnull(intCardDetailID,0),"
                                                 " ifnull(intAddCentDetailID,0) from Sale_BillPayDetails"
                                                 " where %1=? order by intID limit 1")
                                      .arg(QLatin1String(column)),
                                  {value});
            if (!q.next())
                return false;
            billType = q.value(1).toInt();
            billId = q.value(2).toInt();
            // The calls the line names go with its sale (dropQueuedCalls).
            if (billType == 1)
                for (const int i : {4, 5})
                    if (q.value(i).toLongLong() < 0)
                        droppedLineCalls << int(-q.value(i).toLongLong());
            if (billType == 1)
                markBill(billId);
            uploads << QueuedUpload{QLatin1String(payLineTag(billType)), q.value(3).toString(), q.value(0).toInt(), 2};
            c.exec(QStringLiteral("delete from Sale_BillPayDetails where intID=?"), {q.value(0)});
            return true;
        };
        const QVariantMap *first = nullptr;
        for (const QVariantMap &r : rows)
            if (r.value(QStringLiteral("intBatchID")).toInt() == 0 && !first)
                first = &r;
        if (!first && !rows.isEmpty())
            first = &rows.first();
        if (first && !ofRefusedSale) {
            const int id = first->value(QStringLiteral("intID")).toInt();
            int billId = 0, billType = 0;
            switch (first->value(QStringLiteral("intAction")).toInt()) {
            case lraConsume:
            case lraBatchMoney:
            case lraBatchCent:
                if (dropPayLine("intCardDetailID", -id, billId, billType))
                    unsettle(billId);
                break;
            case lraConsumeCancel: {
                QSqlQuery q = c.query(QStringLiteral("select intBillID from Sale_BillPayDetails where intCardDetailID=?"
                                                     " and ifnull(intType,1)=1 order by intID limit 1"),
                                      {first->value(QStringLiteral("intDetailID"))});
                if (q.next()) {
                    billId = q.value(0).toInt();
                    QSqlQuery b = c.query(QStringLiteral("select vhrBillCode, uGUID from Sale_Bill where intID=?"), {billId});
                    if (b.next()) {
                        c.exec(QStringLiteral("update Sale_Bill set intBackOut=0, vhrBackOutMan=null where intID=?"), {billId});
                        notices << replayText("单号[%1]的账单，结算扣款在服务器上执行失败，该账单已被设置为未结，请重新结算")
                                       .arg(b.value(0).toString());
                        uploads << QueuedUpload{QStringLiteral("sale_bill"), b.value(1).toString(), billId, 1};
                    }
                }
                break;
            }
            case lraSufficient:
            case lraMoneyFund: {
                // Every line of a mixed payment carries the deposit: the
                // revocation takes them all, each with what it booked.
                QSqlQuery q = c.query(QStringLiteral("select intBillID from Sale_BillPayDetails where intExtraID=? and intType=2"
                                                     " order by intID limit 1"),
                                      {-id});
                if (q.next()) {
                    billId = q.value(0).toInt();
                    q.finish();
                    revoke(billId);
                }
                break;
            }
            case lraBatchCredit:
                if (dropPayLine("intCardDetailID", -id, billId, billType)) {
                    if (billType == 1)
                        unsettle(billId);
                    else if (billType == 2)
                        revoke(billId);
                }
                break;
            case lraBatchTimeItem: {
                QSqlQuery q = c.query(QStringLiteral("select p.intBillID from Sale_PayItemTimeDetails t join"
                                                     " Sale_BillPayDetails p on p.intID=t.intPayDetailID"
                                                     " where t.intAccountDetailID=? order by t.intID limit 1"),
                                      {-id});
                if (q.next()) {
                    markBill(q.value(0).toInt());
                    unsettle(q.value(0).toInt());
                }
                break;
            }
            case lraAddCent: {
                // Points refused on their own undo no bill, but they were never
                // given: the line (or the deposit's link) stops naming them,
                // so a void later does not look for a call that is gone.
                QSqlQuery q = c.query(QStringLiteral("select intID, ifnull(intType,1), vhrGUID from Sale_BillPayDetails"
                                                     " where intAddCentDetailID=? order by intID limit 1"),
                                      {-id});
                if (q.next()) {
                    c.exec(QStringLiteral("update Sale_BillPayDetails set intAddCentDetailID=0 where intID=?"), {q.value(0)});
                    uploads << QueuedUpload{QLatin1String(payLineTag(q.value(1).toInt())), q.value(2).toString(),
                                            q.value(0).toInt(), 1};
                }
                q.finish();
                c.exec(QStringLiteral("delete from Card_AccountOperateResultDetails where intType=3 and intDetailID=?"), {-id});
                Log(replayText("本地冗余调用的积分记录在服务器上执行失败，未记入积分，ID=%1").arg(id), 1);
                break;
            }
            default:
                break;
            }
        }
        // The refused calls never happened: the mirror takes back what
        // they moved (an account with other calls queued keeps its local
        // balance through the refresh below).
        for (const QVariantMap &r : rows)
            giveBackInMirror(c, r);
        if (unsettledBill > 0) {
            const auto log = [this](const QString &text) { Log(text, 1); };
            dropQueuedCalls(c, unsettledBill, unsettledCode, rows, droppedLineCalls, accounts, log);
            if (!held)
                dropPayLines(c, unsettledBill, unsettledCode, OwnReplayName(), uploads, log);
        }
        for (const QVariantMap &r : rows)
            c.exec(QStringLiteral("delete from su_LocalReduCallRecords where intID=?"), {r.value(QStringLiteral("intID"))});
        // Listed with the undoing itself, as a completion's are.
        if (m_ctx.uploads)
            for (const QueuedUpload &u : uploads)
                m_ctx.uploads->Enqueue(u.tag, u.guid, u.keyId, u.action, false);
        tx.commit();
    }
    for (const QString &text : notices)
        NotifyReplayFailure(text);
    accounts.removeDuplicates();
    if (!accounts.isEmpty())
        RefreshAccounts(m_replay.get_stop_token(), accounts.join(QLatin1Char(',')));
}

namespace {

// A landed call of a refused bill, to be taken back on the server.
struct LandedCall
{
    int id, action;
    qint64 detail;
    QString billCode;
    // The key the server booked it under (the call's own, or a deposit's
    // credit part's): it is taken back only under it. None for a call an
    // earlier version queued.
    QString takeBackKey;
};

// The verb and parameters that take a landed call back, as a void cancels
// what the replay booked.
void takeBackRequest(const LandedCall &l, QString &verb, QString &params)
{
    using enum Tdm_SvrReduData::TLocalReduAction;
    if (l.action == lraSufficient || l.action == lraMoneyFund) {
        verb = QStringLiteral("card_accountdetailbatchcancel");
        Tvx_StrTools::SetParamValue(params, QStringLiteral("DetailIDSet"), QString::number(l.detail));
        // The deposit the replay booked under the call's key goes back only
        // under it, and only for this shop.
        if (!l.takeBackKey.isEmpty())
            Tvx_StrTools::SetParamValue(params, QStringLiteral("BookingKeySet"), l.takeBackKey);
    } else {
        verb = QStringLiteral("Card_BatchPayCancel");
        QDomDocument doc;
        QDomElement data = doc.createElement(QStringLiteral("Data"));
        doc.appendChild(data);
        QDomElement items = doc.createElement(QStringLiteral("PayItems"));
        data.appendChild(items);
        QDomElement item = doc.createElement(QStringLiteral("PayItem"));
        items.appendChild(item);
        const auto payItem = [&](int mode, int payMode) {
            item.setAttribute(QStringLiteral("Mode"), QString::number(mode));
            item.setAttribute(QStringLiteral("PayMode"), QString::number(payMode));
            item.setAttribute(QStringLiteral("DetailID"), QString::number(l.detail));
            // A booking the server made under a key goes back only under it.
            if (!l.takeBackKey.isEmpty())
                item.setAttribute(QStringLiteral("BookingKey"), l.takeBackKey);
        };
        switch (l.action) {
        case lraAddCent:
        case lraBatchAddCent: payItem(2, 0); break;
        case lraBatchCent: payItem(1, 3); break;
        case lraBatchCredit: payItem(1, 10); break;
        case lraBatchTimeItem: {
            item.setAttribute(QStringLiteral("Mode"), QStringLiteral("1"));
            item.setAttribute(QStringLiteral("PayMode"), QStringLiteral("7"));
            QDomElement times = doc.createElement(QStringLiteral("TimeItems"));
            item.appendChild(times);
            QDomElement time = doc.createElement(QStringLiteral("TimeItem"));
            time.setAttribute(QStringLiteral("DetailID"), QString::number(l.detail));
            if (!l.takeBackKey.isEmpty())
                time.setAttribute(QStringLiteral("BookingKey"), l.takeBackKey);
            times.appendChild(time);
            break;
        }
        default: payItem(1, 2); break;
        }
        // Declared as the card client declares its batch documents.
        Tvx_StrTools::SetParamValue(params, QStringLiteral("Data"),
                                    QStringLiteral("<?xml version='1.0' encoding='GB2312'?>") + doc.toString(-1));
    }
}

} // namespace

// Calls of refused sales that landed are taken back on the server, each the
// way a void cancels what the replay booked. A take-back the server says is
// done already (another workstation sent it, or its answer was lost) is
// done; one it refuses (the card returned for now) or leaves unanswered is
// sent again at the next pass, and its sale waits meanwhile. The accounts
// then take the server's balances.
void Tdm_SvrReduData::TakeBackLanded()
{
    DbConnection &c = db();
    QList<LandedCall> landed;
    {
        QSqlQuery q = c.query(QStringLiteral("select intID, intAction, ifnull(intDetailID,0), ifnull(vhrBillCode,''),"
                                             " ifnull(vhrBookingKey,'') from su_LocalReduCallRecords where intTakeBack=1"
                                             " and dtmCompleteTime is not null order by intID"));
        while (q.next())
            landed.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toLongLong(), q.value(3).toString(),
                           q.value(4).toString()});
    }
    for (const LandedCall &l : std::as_const(landed)) {
        QString verb, params;
        takeBackRequest(l, verb, params);
        try {
            const QDomDocument reply = m_ctx.remote->CommonRemoteCallSync(verb, params, false);
            QString cause;
            if (!Tvx_XMLTools::CheckResult(reply, cause) && !cause.contains(replayText("已经撤销"))) {
                // Said once for each new cause, not at every pass.
                if (m_takeBackCauses.value(l.id) != cause) {
                    m_takeBackCauses.insert(l.id, cause);
                    Log(replayText("单号[%1]的账单结算扣款在服务器上执行失败，其离线记账 ID=%2 暂时无法在服务器上撤销(%3)，稍后重试")
                            .arg(l.billCode)
                            .arg(l.id)
                            .arg(cause),
                        1);
                }
                continue;
            }
        } catch (const std::exception &) {
            // No answer: whether it was taken back is asked again next pass.
            return;
        }
        m_takeBackCauses.remove(l.id);
        DbLockGuard guard(m_ctx.dbLock, replayText("本地冗余 撤销未结账单已落账的记账"));
        c.exec(QStringLiteral("update su_LocalReduCallRecords set intTakeBack=2, intRefreshPending="
                              "iif(ifnull(intAccountID,0)>0, 1, intRefreshPending) where intID=? and intTakeBack=1"),
               {l.id});
    }
}

// A refused sale held settled while calls of it could still land is set
// back to unsettled, and the cashier told, once none can and those that
// landed were taken back. One workstation does it: the one whose change
// takes the sale off the held list.
void Tdm_SvrReduData::ReleaseHeldBills()
{
    DbConnection &c = db();
    QList<QPair<int, QString>> held;
    {
        QSqlQuery q = c.query(QStringLiteral("select intBillID, ifnull(vhrBillCode,'') from su_LocalReduHeldBills order by intBillID"));
        while (q.next())
            held.append({q.value(0).toInt(), q.value(1).toString()});
    }
    for (const auto &[billId, billCode] : std::as_const(held)) {
        QList<QueuedUpload> uploads;
        bool released = false;
        {
            DbLockGuard guard(m_ctx.dbLock, replayText("本地冗余 未结账单撤销完成后处理"));
            DbTransaction tx(c);
            const int waiting = c.scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where intTakeBackBillID=?"
                                                        " and (dtmCompleteTime is null or intTakeBack=1)"),
                                         {billId}, 0)
                                    .toInt();
            if (waiting > 0 || c.exec(QStringLiteral("delete from su_LocalReduHeldBills where intBillID=?"), {billId}) != 1) {
                tx.rollback();
                continue;
            }
            // A sale the cashier voided meanwhile gave back what it still
            // held itself: it only leaves the list.
            QSqlQuery b = c.query(QStringLiteral("select uGUID from Sale_Bill where intID=? and ifnull(intBackOut,0)=0"),
                                  {billId});
            if (b.next()) {
                c.exec(QStringLiteral("update Sale_Bill set intIsAccount=0, dtmAccountTime=null, intAccountManID=null,"
                                      " vhrAccountMan=null where intID=?"),
                       {billId});
                uploads << QueuedUpload{QStringLiteral("sale_bill"), b.value(0).toString(), billId, 1};
                dropPayLines(c, billId, billCode, OwnReplayName(), uploads, [this](const QString &text) { Log(text, 1); });
                released = true;
            }
            b.finish();
            if (m_ctx.uploads)
                for (const QueuedUpload &u : uploads)
                    m_ctx.uploads->Enqueue(u.tag, u.guid, u.keyId, u.action, false);
            tx.commit();
        }
        if (released)
            NotifyReplayFailure(unsettledNotice(billCode));
    }
}

// GUI thread (its timer, the refusal's notice and the start): the stock
// bills of sales the replay set back to unsettled are revoked by the
// cashier's side; a bill settled again meanwhile keeps its stock (its new
// settlement booked it). Each bill is revoked by the workstation that claims
// it: the one that got the refusal, or a running one once that one is surely
// gone. The claim, the revocation and the row's removal are one change, so
// two workstations never both revoke a bill, and a program killed midway
// leaves the claim to be taken over.
void Tdm_SvrReduData::RevokeRefusedStock()
{
    if (!m_revokeStock)
        return;
    DbConnection &c = db();
    QString me;
    struct Refused
    {
        QString code;
        int billId;
        QString owner;
    };
    QList<Refused> bills;
    try {
        me = OwnReplayName();
        QSqlQuery q = c.query(QStringLiteral("select vhrBillCode, intBillID, ifnull(vhrClaimOwner,'')"
                                             " from su_LocalReduRefusedBills order by vhrBillCode"));
        while (q.next())
            bills.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString()});
    } catch (const std::exception &e) {
        Log(replayText("未结账单的出库单撤销失败：%1").arg(QString::fromUtf8(e.what())), 1);
        return;
    }
    for (const Refused &bill : std::as_const(bills)) {
        // Another workstation's claim waits while that one may still run
        // (a claim without a mark to look at, for as long as a batch does).
        if (bill.owner != me && ReplayOwnerMayRun(bill.owner))
            continue;
        try {
            DbTransaction tx(c);
            // Taken only under the owner it was read with: a workstation that
            // took or finished it meanwhile leaves nothing here to take.
            if (c.exec(QStringLiteral("update su_LocalReduRefusedBills set vhrClaimOwner=? where vhrBillCode=?"
                                      " and ifnull(vhrClaimOwner,'')=?"),
                       {me, bill.code, bill.owner})
                != 1) {
                tx.rollback();
                continue;
            }
            const bool stillUnsettled =
                c.scalar(QStringLiteral("select count(*) from Sale_Bill where intID=? and ifnull(intIsAccount,0)=0"),
                         {bill.billId}, 0)
                    .toInt()
                > 0;
            if (stillUnsettled && !m_revokeStock(bill.code)) {
                tx.rollback();
                Log(replayText("单号[%1]的账单未结，出库单撤销失败，稍后重试").arg(bill.code), 1);
                continue;
            }
            c.exec(QStringLiteral("delete from su_LocalReduRefusedBills where vhrBillCode=?"), {bill.code});
            tx.commit();
            if (bill.owner != me)
                Log(replayText("单号[%1]的账单未结，接手已退出工作站未完成的出库单撤销").arg(bill.code), 1);
        } catch (const std::exception &e) {
            Log(replayText("单号[%1]的账单未结，出库单撤销失败：%2").arg(bill.code, QString::fromUtf8(e.what())), 1);
        }
    }
}

bool Tdm_SvrReduData::RefreshAccounts(std::stop_token stop, const QString &accountList)
{
    for (int attempt = 0; attempt < m_timings.refreshAttempts && m_alive; ++attempt) {
        if (TrySetSyncing()) {
            try {
                QString params;
                Tvx_StrTools::SetParamValue(params, QStringLiteral("IncrSyncTimeStamp"), QString());
                Tvx_StrTools::SetParamValue(params, QStringLiteral("DownloadAllData"), QStringLiteral("0"));
                Tvx_StrTools::SetParamValue(params, QStringLiteral("AccountSet"), accountList);
                SetSyncDocument(m_ctx.remote->CommonRemoteCallSync(QStringLiteral("shop_downloadincrsyncdata"), params, true));
            } catch (const std::exception &) {
                ClearSyncing();
                return false;
            }
            LoadSyncDataToMirror();
            return true;
        }
        if (!SleepFor(stop, m_timings.refreshPauseMSec))
            return false;
    }
    return false;
}

void Tdm_SvrReduData::NotifyReplayFailure(const QString &text)
{
    {
        std::lock_guard lock(m_noticeMutex);
        // Several refusals before the notice shows are told together.
        m_replayNoticeText = m_replayNoticeText.isEmpty() ? text : m_replayNoticeText + QLatin1Char('\n') + text;
    }
    QMetaObject::invokeMethod(this, [this] { Timer_LocalReduNotify.start(); }, Qt::QueuedConnection);
}

void Tdm_SvrReduData::Timer_ProposeSwitchHalfOfflineTimer()
{
    Timer_ProposeSwitchHalfOffline.stop();
    if (!m_prompts || !m_prompts->AskYesNo(replayText("现在因为某种原因不能在主服务端执行调用，可以切换到半脱机状态，在这种状态下一些操作"
                                               "暂时可以在不访问服务器的情况下进行，确定要切换到半脱机状态吗 ?")))
        return;
    if (m_ctx.remote)
        m_ctx.remote->SetLocalReduStatus(1);
    Log(replayText("切换到半脱机状态"), 1);
    if (m_prompts)
        m_prompts->ShowInfo(replayText("已切换到半脱机状态"));
}

} // namespace quellix
