// Settlement and void of a cashier bill.
//
// Order of a settlement, and why:
//   1. a journal row for the bill, committed in the journal's own file;
//   2. one local transaction (it holds the write lock from its start):
//      the stock first, so a shortage ends the settlement before any money
//      moves; then the payment, whose card bookings go to the server and are
//      journaled one by one in the journal's file (before the call and again
//      with the detail id); then the settled mark, the upload listing and
//      the merged bills;
//   3. the commit, after which the journal row goes.
// Any failure before the commit rolls the stock, the pay rows and the marks
// back with the transaction, and the bookings already made are taken back on
// the server. A process killed anywhere leaves either the committed
// settlement (a journal row left beside it is only dropped) or a rolled-back
// database with a journal row that lists the bookings to take back at the
// next start. The journal lives in a file of its own because SQLite lets one
// writer at a time into a file: rows written to the main database while the
// settlement's transaction is open would be rolled back with it by the very
// crash they are meant to survive.
#include "SaleSettlement.h"

#include "ISaleStock.h"
#include "TDM_Sale.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"
#include "payment/BillMultiPay.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <optional>

namespace quellix {

namespace {

const QString kSettleLockTag = QStringLiteral("前台收银 保存结算明细设置账单已结");
const QString kPayShareLockTag = QStringLiteral("账单生成项目结算明细");
const QString kStockFailed = QStringLiteral("结算失败,出库未完成!");
const QString kSettleFailed = QStringLiteral("结算失败: ");
const QString kJournalFile = QStringLiteral("SaleSettleJournal.db");
const QString kRepairOperation = QStringLiteral("前台收银结算");
const QString kVoidRepairOperation = QStringLiteral("前台收银作废");

QString settleCause(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

QString settleFailure(const QString &cause)
{
    return cause.startsWith(kSettleFailed) ? cause : kSettleFailed + cause;
}

QString journalParam(const QString &line, const char *name)
{
    return Tvx_StrTools::GetParamValue(line, QString::fromLatin1(name));
}

} // namespace

struct SaleSettlement::JournalBooking
{
    qint64 row = 0;
    int kind = 0, payMode = 0, card = 0, detailId = 0;
    double money = 0;
    QString items;
    bool undone = false;
};

struct SaleSettlement::JournalRun
{
    qint64 id = 0;
    int kind = 0;
    BillRef bill;
    int state = 0;
};

// The journal: one row per settlement or void in progress, and one row per
// card booking (or, for a void, per booking taken back) made under it.
class SaleSettlement::Journal
{
public:
    enum RunKind { Settle = 1, Void = 2 };
    enum State { Started = 1 };

    explicit Journal(const QString &mainDatabaseFile)
        : m_file(QFileInfo(mainDatabaseFile).absoluteDir().filePath(kJournalFile))
    {
    }

    DbConnection &db()
    {
        if (!m_db) {
            if (!QFileInfo::exists(m_file))
                DbConnection::createDatabaseFile(m_file);
            auto db = std::make_unique<DbConnection>(DbSettings{m_file, 5000},
                                                     QStringLiteral("sale-settle-journal-%1").arg(quintptr(this)));
            db->open();
            // Written at every booking, so not flushed to the disk each time:
            // a killed program leaves every row in the system's cache, only a
            // power cut can lose the last of them.
            db->exec(QStringLiteral("pragma synchronous=NORMAL"));
            db->exec(QStringLiteral("create table if not exists SettleJournal (intID integer primary key autoincrement,"
                                    " intKind integer, intBillID integer, vhrBillCode text, uGUID text, dtmFillDate text,"
                                    " intState integer, vhrNote text, vhrCreateMan text, dtmCreateTime text)"));
            db->exec(QStringLiteral("create table if not exists SettleJournalBookings (intID integer primary key"
                                    " autoincrement, intJournalID integer, intKind integer, intPayMode integer,"
                                    " intCardID integer, decMoney real, intDetailID integer default 0, vhrItems text,"
                                    " intUndone integer default 0)"));
            m_db = std::move(db);
        }
        return *m_db;
    }
    bool exists() const { return m_db || QFileInfo::exists(m_file); }

    qint64 open(RunKind kind, const BillRef &bill, const QString &man, const QDateTime &now)
    {
        DbConnection &j = db();
        j.exec(QStringLiteral("insert into SettleJournal (intKind, intBillID, vhrBillCode, uGUID, dtmFillDate, intState,"
                              " vhrCreateMan, dtmCreateTime) values (?,?,?,?,?,?,?,?)"),
               {int(kind), bill.billId, bill.billCode, bill.billGuid, bill.fillDate, int(Started), man, now});
        return j.lastInsertId();
    }
    void setState(qint64 id, State state, const QString &note = QString())
    {
        db().exec(QStringLiteral("update SettleJournal set intState=?, vhrNote=? where intID=?"), {int(state), note, id});
    }
    void drop(qint64 id)
    {
        DbConnection &j = db();
        DbTransaction tx(j);
        j.exec(QStringLiteral("delete from SettleJournalBookings where intJournalID=?"), {id});
        j.exec(QStringLiteral("delete from SettleJournal where intID=?"), {id});
        tx.commit();
    }
    // A booking about to be sent; its detail id follows when it is known.
    qint64 intent(qint64 journal, int kind, int payMode, int card, double money, const QString &items = QString())
    {
        DbConnection &j = db();
        j.exec(QStringLiteral("insert into SettleJournalBookings (intJournalID, intKind, intPayMode, intCardID, decMoney,"
                              " vhrItems) values (?,?,?,?,?,?)"),
               {journal, kind, payMode, card, money, items});
        return j.lastInsertId();
    }
    void booked(qint64 row, int detailId, const QString &items = QString())
    {
        if (items.isNull())
            db().exec(QStringLiteral("update SettleJournalBookings set intDetailID=? where intID=?"), {detailId, row});
        else
            db().exec(QStringLiteral("update SettleJournalBookings set intDetailID=?, vhrItems=? where intID=?"),
                      {detailId, items, row});
    }
    void forget(qint64 row) { db().exec(QStringLiteral("delete from SettleJournalBookings where intID=?"), {row}); }
    // A booking taken back: the row that booked it is marked, or (a void
    // taking back an earlier settlement's booking) a row says so.
    void undone(qint64 journal, int kind, int payMode, int detailId)
    {
        DbConnection &j = db();
        const int marked = detailId > 0
                               ? j.exec(QStringLiteral("update SettleJournalBookings set intUndone=1 where intJournalID=?"
                                                       " and intKind=? and intDetailID=?"),
                                        {journal, kind, detailId})
                               : j.exec(QStringLiteral("update SettleJournalBookings set intUndone=1 where intJournalID=?"
                                                       " and intKind=? and intDetailID<>0"),
                                        {journal, kind});
        if (marked == 0)
            j.exec(QStringLiteral("insert into SettleJournalBookings (intJournalID, intKind, intPayMode, intDetailID,"
                                  " intUndone) values (?,?,?,?,1)"),
                   {journal, kind, payMode, detailId});
    }

    QList<JournalBooking> bookings(qint64 journal)
    {
        QList<JournalBooking> list;
        QSqlQuery q = db().query(QStringLiteral("select intID, intKind, ifnull(intPayMode,0), ifnull(intCardID,0),"
                                                " ifnull(intDetailID,0), ifnull(decMoney,0), ifnull(vhrItems,''),"
                                                " ifnull(intUndone,0) from SettleJournalBookings where intJournalID=?"
                                                " order by intID"),
                                 {journal});
        while (q.next())
            list.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                         q.value(4).toInt(), q.value(5).toDouble(), q.value(6).toString(), q.value(7).toInt() != 0});
        return list;
    }

    QList<JournalRun> openRuns()
    {
        QList<JournalRun> runs;
        QSqlQuery q = db().query(QStringLiteral("select intID, intKind, intBillID, vhrBillCode, uGUID, dtmFillDate, intState"
                                                " from SettleJournal order by intID"));
        while (q.next()) {
            JournalRun r;
            r.id = q.value(0).toLongLong();
            r.kind = q.value(1).toInt();
            r.bill.billId = q.value(2).toInt();
            r.bill.billCode = q.value(3).toString();
            r.bill.billGuid = q.value(4).toString();
            r.bill.fillDate = QDate::fromString(q.value(5).toString(), QStringLiteral("yyyy-MM-dd"));
            r.state = q.value(6).toInt();
            runs.append(r);
        }
        return runs;
    }

private:
    QString m_file;
    std::unique_ptr<DbConnection> m_db;
};

// Journals the bookings of the run in progress; none outside a run.
class SaleSettlement::ActiveRun
{
public:
    ActiveRun(SaleSettlement &owner, qint64 journal) : m_owner(owner) { m_owner.m_journalId = journal; }
    ~ActiveRun() { m_owner.m_journalId = 0; }
    ActiveRun(const ActiveRun &) = delete;
    ActiveRun &operator=(const ActiveRun &) = delete;

private:
    SaleSettlement &m_owner;
};

SaleSettlement::SaleSettlement(Context context) : m_ctx(std::move(context)) {}

SaleSettlement::~SaleSettlement() = default;

void SaleSettlement::require() const
{
    if (!m_ctx.db || !m_ctx.sale || !m_ctx.stock || !m_ctx.lock)
        throw NotYetProvided();
}

SaleSettlement::Journal &SaleSettlement::journal()
{
    if (!m_journal)
        m_journal = std::make_unique<Journal>(m_ctx.db->settings().databaseFile);
    return *m_journal;
}

void SaleSettlement::log(const QString &line) const
{
    if (m_ctx.Log)
        m_ctx.Log(line);
}

QString SaleSettlement::userName() const
{
    return m_ctx.UserName ? m_ctx.UserName() : QString();
}

QDateTime SaleSettlement::now() const
{
    return m_ctx.Now ? m_ctx.Now() : QDateTime::currentDateTime();
}

// ---- settlement ----------------------------------------------------------------------

bool SaleSettlement::SettleCore(const BillRef &bill, const ApplyPayments &apply)
{
    if (bill.billCode.isEmpty())
        return false;
    require();
    DbConnection &db = *m_ctx.db;
    log(QStringLiteral("收银结算=8"));
    DbLockGuard guard(*m_ctx.lock, kSettleLockTag);
    const qint64 run = journal().open(Journal::Settle, bill, userName(), now());
    {
        ActiveRun active(*this, run);
        std::optional<DbTransaction> tx(std::in_place, db);
        try {
            if (!m_ctx.stock->BookSaleBill(bill.billId, bill.billGuid))
                throw Exception(kStockFailed);
        } catch (...) {
            tx.reset();
            journal().drop(run);
            throw;
        }
        try {
            apply(bill.billId, bill.billCode, false);
        } catch (const std::exception &e) {
            // The payment took back its own bookings; what it could not is
            // taken back from the journal, or kept for the next start.
            tx.reset();
            const QString cause = settleFailure(settleCause(e));
            throw Exception(cause + undoRun(run, bill));
        }
        log(QStringLiteral("收银结算=9"));
        try {
            if (!m_ctx.sale->AccountBill(bill.billId))
                throw Exception(QStringLiteral("账单设置已结失败"));
            // Listed for upload and the merged bills with the settled mark,
            // so no settled bill is ever left unlisted.
            m_ctx.sale->QueueBillUpload(bill.billId, 2, bill.fillDate);
            m_ctx.sale->AccountUnionBills(bill.billId);
            tx->commit();
        } catch (const std::exception &e) {
            const QString cause = settleFailure(settleCause(e));
            // While the transaction is still open the payment can reverse
            // itself from its stored rows; after a failed commit the journal
            // alone knows the bookings.
            if (db.transactionDepth() > 0) {
                try {
                    apply(bill.billId, bill.billCode, true);
                } catch (const std::exception &undo) {
                    log(QStringLiteral("结算失败后撤销付款出错: ") + settleCause(undo));
                }
            }
            tx.reset();
            throw Exception(cause + undoRun(run, bill));
        }
    }
    journal().drop(run);
    // The bill is settled; a dispatch that cannot be completed is told to
    // the window and does not undo that.
    if (bill.completeDispatches && m_ctx.CompleteDispatches) {
        try {
            m_ctx.CompleteDispatches(bill.billId);
        } catch (const std::exception &e) {
            m_warnings << settleCause(e);
        }
    }
    log(QStringLiteral("收银结算=9B"));
    return true;
}

QString SaleSettlement::undoRun(qint64 run, const BillRef &bill)
{
    // Every booking still standing is taken back; a run whose bookings are
    // all back is forgotten, any other stays for the next start.
    QStringList left;
    int inFlight = 0;
    for (const JournalBooking &b : journal().bookings(run)) {
        if (b.undone)
            continue;
        if (b.detailId == 0) {
            ++inFlight;
            continue;
        }
        try {
            undoBooking(b);
            journal().undone(run, b.kind, b.payMode, b.detailId);
        } catch (const std::exception &e) {
            left << settleCause(e);
        }
    }
    if (left.isEmpty() && inFlight == 0) {
        journal().drop(run);
        return QString();
    }
    const QString note = QStringLiteral("会员卡记账未能全部撤销: ") + left.join(QStringLiteral("; "));
    journal().setState(run, Journal::Started, note);
    log(QStringLiteral("账单【%1】").arg(bill.billCode) + note);
    return QStringLiteral("\n服务器上本单的会员卡记账未能全部撤销，已记入结算日志，下次启动时将再次撤销。");
}

void SaleSettlement::undoBooking(const JournalBooking &b)
{
    if (!m_ctx.accounts)
        throw NotYetProvided();
    Tdm_AccountMgr &a = *m_ctx.accounts;
    switch (b.kind) {
    case CardPay:
        a.CardAccountConsumeCancel(b.detailId);
        break;
    case PointsPay:
        a.DescCentCancel(b.detailId);
        break;
    case CreditPay:
        a.MemberCreditConsumeCancel(b.detailId);
        break;
    case PointsEarned:
        a.AddCentCancel(b.detailId);
        break;
    case BatchPay: {
        // The batch's replies as the payment's own cancel sends them.
        QStringList cancel;
        for (const QString &item : b.items.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString mode = journalParam(item, "Mode");
            QString undo;
            if (mode == QLatin1String("1") && journalParam(item, "DetailID").toInt() > 0) {
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("Mode"), QStringLiteral("1"));
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("PayMode"), journalParam(item, "PayMode"));
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("CardDetailID"), journalParam(item, "DetailID"));
            } else if (mode == QLatin1String("2") && journalParam(item, "AddCentDetailID").toInt() > 0) {
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("Mode"), QStringLiteral("2"));
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("PayMode"), journalParam(item, "PayMode"));
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("AddCentDetailID"), journalParam(item, "AddCentDetailID"));
            } else {
                continue;
            }
            cancel << undo;
        }
        if (!cancel.isEmpty())
            a.BatchPayCancel(cancel);
        break;
    }
    default:
        // Items paid inside a package card are found by the bill's stored
        // rows, which are gone with the rolled-back settlement.
        throw Exception(QStringLiteral("套餐卡项目扣次(明细 %1)需手工核对").arg(b.detailId));
    }
}

// ---- after a settlement -----------------------------------------------------------------

void SaleSettlement::RebuildItemPayShares(int billId)
{
    if (!m_ctx.dao || !m_ctx.lock)
        throw NotYetProvided();
    DbLockGuard guard(*m_ctx.lock, kPayShareLockTag);
    m_ctx.dao->RebuildItemPayDetails(billId);
}

void SaleSettlement::FundPackages(int billId)
{
    if (!m_ctx.accounts)
        throw NotYetProvided();
    m_ctx.accounts->FundBillPackages(billId);
}

void SaleSettlement::QueueRecalc(int billId)
{
    if (!m_ctx.sale)
        throw NotYetProvided();
    m_ctx.sale->QueueBillRecalc(billId, 1);
}

// ---- void -----------------------------------------------------------------------------------

void SaleSettlement::VoidBill(const BillRef &bill, const ApplyPayments &apply)
{
    require();
    if (!m_ctx.accounts)
        throw NotYetProvided();
    DbConnection &db = *m_ctx.db;
    // Whether the stock can be given back is tried in a transaction that is
    // always rolled back: a bill that cannot be backed out keeps its payment
    // and its packages.
    {
        DbTransaction trial(db);
        bool revocable = false;
        try {
            revocable = m_ctx.stock->RevokeBillsByOPKey(bill.billCode);
        } catch (const std::exception &e) {
            trial.rollback();
            throw Exception(QStringLiteral("产品作废失败！") + settleCause(e));
        }
        trial.rollback();
        if (!revocable)
            throw Exception(QStringLiteral("产品作废失败！"));
    }
    try {
        m_ctx.accounts->BlankOutBillPackages(bill.billId);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("作废账单失败，撤销该单充的套餐时出现错误：%1").arg(settleCause(e)));
    }

    DbLockGuard guard(*m_ctx.lock, kSettleLockTag);
    const qint64 run = journal().open(Journal::Void, bill, userName(), now());
    {
        ActiveRun active(*this, run);
        // The local back-out goes first inside the transaction: it can still
        // be rolled back, the payments given back on the server cannot.
        DbTransaction tx(db);
        try {
            m_ctx.sale->BackOutUnionChildren(bill.billId);
            if (!m_ctx.sale->BackOutBill(bill.billId, 2))
                throw Exception(QStringLiteral("单据回滚失败！"));
            apply(bill.billId, bill.billCode, true);
            tx.commit();
        } catch (const std::exception &e) {
            const QString cause = settleCause(e);
            tx.rollback();
            const QString kept = keepVoidCancels(run, bill, cause);
            throw Exception(cause + kept);
        }
    }
    journal().drop(run);
}

QString SaleSettlement::keepVoidCancels(qint64 run, const BillRef &bill, const QString &cause)
{
    int given = 0;
    for (const JournalBooking &b : journal().bookings(run))
        if (b.undone)
            ++given;
    if (given == 0) {
        journal().drop(run);
        return QString();
    }
    // Money given back on the server for a bill that stays settled here:
    // nothing the program can redo, so the administrator is told.
    for (const JournalBooking &b : journal().bookings(run))
        keepRepair(kVoidRepairOperation, bill, b, cause);
    journal().drop(run);
    return QStringLiteral("\n服务器上已退回本单的 %1 笔会员卡记账，但账单未作废，已记入卡账户待处理记录，请联系管理员核对。").arg(given);
}

void SaleSettlement::keepRepair(const QString &operation, const BillRef &bill, const JournalBooking &b,
                                const QString &cause)
{
    QString data;
    Tvx_StrTools::SetParamValue(data, QStringLiteral("Kind"), QString::number(b.kind));
    Tvx_StrTools::SetParamValue(data, QStringLiteral("PayMode"), QString::number(b.payMode));
    Tvx_StrTools::SetParamValue(data, QStringLiteral("DetailID"), QString::number(b.detailId));
    if (!b.items.isEmpty())
        Tvx_StrTools::SetParamValue(data, QStringLiteral("Items"), b.items);
    try {
        if (m_ctx.accounts)
            m_ctx.accounts->AddRepairRecord(operation, bill.billCode, bill.billGuid, b.kind == CreditPay ? 0 : b.card,
                                            b.kind == CreditPay ? b.card : 0, b.money, data, cause);
    } catch (const std::exception &e) {
        log(QStringLiteral("卡账户待处理记录写入失败: ") + settleCause(e) + QLatin1Char(' ') + data);
    }
}

// ---- start-up -------------------------------------------------------------------------------

QStringList SaleSettlement::RepairInterrupted()
{
    QStringList texts;
    if (!m_ctx.db || !m_ctx.sale)
        return texts;
    if (!journal().exists())
        return texts;
    for (const JournalRun &run : journal().openRuns()) {
        try {
            const QString text = run.kind == Journal::Void ? repairVoid(run) : repairSettle(run);
            if (!text.isEmpty()) {
                log(text);
                texts << text;
            }
        } catch (const std::exception &e) {
            const QString text = QStringLiteral("账单【%1】上次结算中断，检查时出错：%2").arg(run.bill.billCode, settleCause(e));
            log(text);
            texts << text;
        }
    }
    return texts;
}

QString SaleSettlement::repairSettle(const JournalRun &run)
{
    const BillRef &bill = run.bill;
    if (m_ctx.sale->IsBillAccounted(bill.billId)) {
        // Committed: the settlement is whole, only its journal row was left.
        journal().drop(run.id);
        return QString();
    }
    // Rolled back here: every booking the journal names is taken back.
    int undone = 0, failed = 0, unknown = 0;
    QStringList causes;
    for (const JournalBooking &b : journal().bookings(run.id)) {
        if (b.undone)
            continue;
        if (b.detailId == 0) {
            // Sent, but the answer never came: the server may hold it.
            keepRepair(kRepairOperation, bill, b, QStringLiteral("结算中断，记账结果未知"));
            journal().forget(b.row);
            ++unknown;
            continue;
        }
        try {
            undoBooking(b);
            journal().undone(run.id, b.kind, b.payMode, b.detailId);
            ++undone;
        } catch (const std::exception &e) {
            ++failed;
            causes << settleCause(e);
        }
    }
    if (failed > 0) {
        journal().setState(run.id, Journal::Started, causes.join(QStringLiteral("; ")));
        return QStringLiteral("账单【%1】上次结算时程序中断，账单未结算；服务器上有 %2 笔会员卡记账暂时无法撤销（%3），下次启动时将再次撤销。")
            .arg(bill.billCode)
            .arg(failed)
            .arg(causes.join(QStringLiteral("; ")));
    }
    journal().drop(run.id);
    if (unknown > 0)
        return QStringLiteral("账单【%1】上次结算时程序中断，账单未结算；已撤销 %2 笔会员卡记账，另有 %3 笔记账结果未知，已记入卡账户待处理记录，请联系管理员核对。")
            .arg(bill.billCode)
            .arg(undone)
            .arg(unknown);
    if (undone > 0)
        return QStringLiteral("账单【%1】上次结算时程序中断，账单未结算，已撤销服务器上的 %2 笔会员卡记账。").arg(bill.billCode).arg(undone);
    return QStringLiteral("账单【%1】上次结算时程序中断，账单未结算，请重新结算。").arg(bill.billCode);
}

QString SaleSettlement::repairVoid(const JournalRun &run)
{
    if (m_ctx.sale->IsBillBackOut(run.bill.billId)) {
        journal().drop(run.id);
        return QString();
    }
    const QString kept = keepVoidCancels(run.id, run.bill, QStringLiteral("作废中断"));
    if (kept.isEmpty())
        return QStringLiteral("账单【%1】上次作废时程序中断，账单未作废。").arg(run.bill.billCode);
    return QStringLiteral("账单【%1】上次作废时程序中断。").arg(run.bill.billCode) + kept;
}

// ---- the payment's bookings ------------------------------------------------------------------

int SaleSettlement::undoKindOf(int payMode)
{
    switch (payMode) {
    case pmPoints:
        return PointsPay;
    case pmMemberCredit:
        return CreditPay;
    case pmCountSettle:
        return PackageItems;
    default:
        return CardPay;
    }
}

template <class Call>
int SaleSettlement::journaled(int kind, int payMode, int card, double money, Call &&call)
{
    const qint64 run = m_journalId;
    if (run <= 0)
        return call();
    const qint64 row = journal().intent(run, kind, payMode, card, money);
    int id = 0;
    try {
        id = call();
    } catch (...) {
        // The call answered with a failure: the card-account client keeps
        // its own record of a booking whose outcome it could not learn.
        journal().forget(row);
        throw;
    }
    if (id > 0)
        journal().booked(row, id);
    else
        journal().forget(row);
    return id;
}

// A booking of listed items answers no detail id: the list itself is what a
// later start takes back.
template <class Call>
void SaleSettlement::journaledItems(int kind, int payMode, int card, const QStringList &items, Call &&call)
{
    const qint64 row = journal().intent(m_journalId, kind, payMode, card, 0, items.join(QLatin1Char('\n')));
    try {
        call();
    } catch (...) {
        journal().forget(row);
        throw;
    }
    journal().booked(row, 1, items.join(QLatin1Char('\n')));
}

void SaleSettlement::noteUndone(int kind, int payMode, int detailId)
{
    if (m_journalId > 0)
        journal().undone(m_journalId, kind, payMode, detailId);
}

void SaleSettlement::JournalBookings(BillMultiPay &pay)
{
    if (auto prior = pay.OnPayByMoneyCard)
        pay.OnPayByMoneyCard = [this, prior](bool trial, int card, double money, double &real) {
            if (trial)
                return prior(trial, card, money, real);
            return journaled(CardPay, pmMoneyCard, card, money, [&] { return prior(trial, card, money, real); });
        };
    if (auto prior = pay.OnPayByTimeCard)
        pay.OnPayByTimeCard = [this, prior](bool trial, int card, double money, int times, double &real) {
            if (trial)
                return prior(trial, card, money, times, real);
            return journaled(CardPay, pmOldCountCard, card, money, [&] { return prior(trial, card, money, times, real); });
        };
    if (auto prior = pay.OnPayByPoints)
        pay.OnPayByPoints = [this, prior](bool trial, int card, double points) {
            if (trial)
                return prior(trial, card, points);
            return journaled(PointsPay, pmPoints, card, points, [&] { return prior(trial, card, points); });
        };
    if (auto prior = pay.OnPayByMemberCredit)
        pay.OnPayByMemberCredit = [this, prior](bool trial, int member, double money, double &real) {
            if (trial)
                return prior(trial, member, money, real);
            return journaled(CreditPay, pmMemberCredit, member, money, [&] { return prior(trial, member, money, real); });
        };
    if (auto prior = pay.OnAddPayPoints)
        pay.OnAddPayPoints = [this, prior](bool trial, int payMode, int card, double payMoney, double realMoney,
                                           double &points) {
            if (trial)
                return prior(trial, payMode, card, payMoney, realMoney, points);
            return journaled(PointsEarned, payMode, card, payMoney,
                             [&] { return prior(trial, payMode, card, payMoney, realMoney, points); });
        };
    if (auto prior = pay.OnBatchCardPay)
        pay.OnBatchCardPay = [this, prior](bool trial, QStringList &items) {
            if (trial || m_journalId <= 0)
                return prior(trial, items);
            journaledItems(BatchPay, pmMixed, 0, items, [&] { prior(trial, items); });
        };
    if (auto prior = pay.OnPayPackageItems)
        pay.OnPayPackageItems = [this, prior](bool trial, int card, const QString &billCode, QStringList &items) {
            if (trial || m_journalId <= 0)
                return prior(trial, card, billCode, items);
            journaledItems(PackageItems, pmCountSettle, card, items, [&] { prior(trial, card, billCode, items); });
        };
    if (auto prior = pay.OnUndoCardPay)
        pay.OnUndoCardPay = [this, prior](int payMode, int detailId, double money, int times) {
            prior(payMode, detailId, money, times);
            noteUndone(undoKindOf(payMode), payMode, detailId);
        };
    if (auto prior = pay.OnUndoPayPoints)
        pay.OnUndoPayPoints = [this, prior](int detailId, double points) {
            prior(detailId, points);
            noteUndone(PointsEarned, 0, detailId);
        };
    if (auto prior = pay.OnBatchCardPayCancel)
        pay.OnBatchCardPayCancel = [this, prior](const QStringList &items) {
            prior(items);
            noteUndone(BatchPay, pmMixed, 0);
        };
    if (auto prior = pay.OnUndoPackageItems)
        pay.OnUndoPackageItems = [this, prior](const QStringList &items) {
            prior(items);
            noteUndone(PackageItems, pmCountSettle, 0);
        };
}

QStringList SaleSettlement::TakeWarnings()
{
    QStringList taken;
    taken.swap(m_warnings);
    return taken;
}

} // namespace quellix
