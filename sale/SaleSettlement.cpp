// Settlement and void of a cashier bill.
//
// Order of a settlement, and why:
//   1. a journal row for the bill; then the payment books its card effects
//      on the server, each written to the journal before it is sent and
//      marked with its detail id when the answer comes. Nothing local is
//      held meanwhile: a slow server stalls no other writer;
//   2. one short local transaction under the database lock: the stock, the
//      pay rows, the settled mark, the upload listing and the merged bills;
//   3. the journal row goes.
// A failure of step 2 (a product short in stock among them) takes the
// bookings back on the server. A process
// killed anywhere leaves either the committed settlement (a journal row
// left beside it is only dropped) or an unsettled bill with a journal row
// that lists the bookings to take back at the next start.
//
// A void runs the other way round: the stock is tried, every cancel the
// stored payment needs is planned in the journal (card, account, amount,
// detail) before the first is sent, the server cancels, then the local
// back-out in one transaction. A void cut short after its first server call
// is finished at the next start.
#include "SaleSettlement.h"

#include "sale/ISaleHost.h"
#include "sale/Tdm_Arrange.h"
#include "SaleSettleTexts.h"

#include "ISaleStock.h"
#include "TDM_Sale.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbError.h"
#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"
#include "payment/BillMultiPay.h"
#include "payment/PayParams.h"
#include "payment/PayTexts.h"
#include "remote/TRemoteSvrException.h"
#include "remote/TServerRefusalException.h"

#include <QScopeGuard>

namespace quellix {

namespace {

const QString kPayShareLockTag = QStringLiteral("账单生成项目结算明细");
const QString kStockFailed = QStringLiteral("结算失败,出库未完成!");
const QString kSettleFailed = QStringLiteral("结算失败: ");

QString settleCause(const std::exception &e)
{
    // SQLite's own text is English; a full disk is said in the cashier's words.
    if (const auto *db = dynamic_cast<const DbError *>(&e); db && db->nativeCode() == 13)
        return settletext::diskFull();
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

// Journals the calls of the run in progress; none outside a run.
class SaleSettlement::ActiveRun
{
public:
    ActiveRun(SaleSettlement &owner, qint64 journal) : m_owner(owner)
    {
        m_owner.m_journalId = journal;
        m_owner.m_batchPlace = 0;
    }
    ~ActiveRun() { m_owner.m_journalId = 0; }
    ActiveRun(const ActiveRun &) = delete;
    ActiveRun &operator=(const ActiveRun &) = delete;

private:
    SaleSettlement &m_owner;
};

SaleSettlement::SaleSettlement(Context context) : m_ctx(std::move(context))
{
    m_clock.start();
}

SaleSettlement::~SaleSettlement() = default;

SaleSettleJournal &SaleSettlement::journal()
{
    if (!m_journal)
        m_journal = std::make_unique<SaleSettleJournal>(m_ctx.db.settings().databaseFile);
    return *m_journal;
}

void SaleSettlement::log(const QString &line) const
{
    if (m_ctx.host)
        m_ctx.host->Log(line);
}

QString SaleSettlement::userName() const
{
    return m_ctx.host ? m_ctx.host->UserName() : QString();
}

QDateTime SaleSettlement::now() const
{
    return m_ctx.host ? m_ctx.host->Now() : QDateTime::currentDateTime();
}

int SaleSettlement::accountCateOf(int kind)
{
    switch (kind) {
    case CardPay:
        return Tdm_AccountMgr::Money;
    case PointsPay:
    case PointsEarned:
        return Tdm_AccountMgr::Points;
    default:
        return 0;
    }
}

// ---- settlement ----------------------------------------------------------------------

SaleSettlement::Outcome SaleSettlement::Settle(const BillRef &bill, BillMultiPay &pay)
{
    JournalBookings(pay);
    Outcome outcome;
    outcome.settled = SettleCore(bill, pay);
    outcome.warnings = TakeWarnings();
    if (!outcome.settled)
        return outcome;
    // The bill is settled: a step below that fails is told and the others
    // still run, so the day's figures are always recalculated.
    m_ctx.sale.ShowBillSettled(bill.billId);
    try {
        RebuildItemPayShares(bill.billId);
    } catch (const std::exception &e) {
        outcome.warnings << settleCause(e);
    }
    if (bill.fundPackages) {
        try {
            FundPackages(bill.billId);
        } catch (const std::exception &e) {
            outcome.packagesFailure = settleCause(e);
        }
    }
    QueueRecalc(bill.billId);
    return outcome;
}

QString SaleSettlement::BillContent(int billId)
{
    QStringList parts;
    QSqlQuery q = m_ctx.db.query(QStringLiteral("select b.intID, ifnull(e.intID,0), ifnull(e.intItemType,0), ifnull(e.intItemID,0),"
                                                 " ifnull(e.decAmount,0), ifnull(e.decDiscountTotal,0) from Sale_Bill b"
                                                 " left join Sale_BillEntry e on e.intBillID=b.intID"
                                                 " where b.intID=? or b.intParentBillID=? order by b.intID, e.intID"),
                                  {billId, billId});
    while (q.next())
        parts << QStringLiteral("%1:%2:%3:%4:%5:%6")
                     .arg(q.value(0).toInt())
                     .arg(q.value(1).toInt())
                     .arg(q.value(2).toInt())
                     .arg(q.value(3).toInt())
                     .arg(q.value(4).toDouble(), 0, 'f', 4)
                     .arg(q.value(5).toDouble(), 0, 'f', 2);
    return parts.join(QLatin1Char('|'));
}

bool SaleSettlement::SettleCore(const BillRef &bill, BillMultiPay &pay)
{
    if (bill.billCode.isEmpty())
        return false;
    // Settled meanwhile, on this workstation or another: refused before
    // anything is booked.
    if (m_ctx.sale.IsBillAccounted(bill.billId))
        throw Exception(settletext::alreadySettled());
    DbConnection &db = m_ctx.db;
    log(QStringLiteral("收银结算=8"));
    qint64 run = 0;
    try {
        run = claimBill(SaleSettleJournal::Settle, bill);
    } catch (const DbError &e) {
        // Nothing was booked: the journal could not be written (a full disk).
        throw Exception(settleFailure(settleCause(e)));
    }
    // Settled by a run that ended between the check above and the claim, or
    // merged into another bill meanwhile (a merge claims its bills in the
    // journal too, so none can happen from here on).
    if (m_ctx.sale.IsBillAccounted(bill.billId)) {
        journal().drop(run);
        throw Exception(settletext::alreadySettled());
    }
    if (QString parent; m_ctx.sale.GetParentBill(bill.billId, parent) > 0) {
        journal().drop(run);
        throw Exception(settletext::settleRefusedMerged(parent));
    }
    // A merge or a change saved while the cashier was still in the pay
    // window or a prompt: the payment was made for other lines, and would
    // settle a bill merged in since unpaid. The claim keeps both out from
    // here on.
    if (!bill.content.isEmpty() && BillContent(bill.billId) != bill.content) {
        journal().drop(run);
        throw Exception(settletext::changedDuringSettlement());
    }
    {
        ActiveRun active(*this, run);
        try {
            pay.BookPayments(bill.billId, bill.billCode);
        } catch (const std::exception &e) {
            // The payment took back its own bookings; what it could not is
            // taken back from the journal, or kept for the next start.
            const QString cause = settleFailure(settleCause(e));
            throw Exception(cause + undoRun(run, bill));
        }
        log(QStringLiteral("收银结算=9"));
        QString refusal;
        try {
            DbLockGuard guard(m_ctx.lock, settletext::settleLockTag());
            DbTransaction tx(db);
            // The bill is claimed first: another workstation that settled it
            // since the check above makes this run take its bookings back.
            if (!m_ctx.sale.AccountBill(bill.billId)) {
                QString parent;
                if (m_ctx.sale.IsBillAccounted(bill.billId))
                    refusal = settletext::alreadySettled();
                else if (m_ctx.sale.GetParentBill(bill.billId, parent) > 0)
                    refusal = settletext::settleRefusedMerged(parent);
                throw Exception(refusal.isEmpty() ? QStringLiteral("账单设置已结失败") : refusal);
            }
            if (!m_ctx.stock.BookSaleBill(bill.billId, bill.billGuid))
                throw Exception(kStockFailed);
            pay.WriteBookedPayments(bill.billId);
            // The packages the bill buys are sent once it is settled, under
            // a key of this run written with the settled mark: place 0 of
            // the run's keys, which no card payment takes.
            if (bill.fundPackages)
                if (const QString runKey = journal().runKey(run); !runKey.isEmpty())
                    m_ctx.dao.KeyBillPackages(bill.billId, runKey + QStringLiteral(".0"));
            // Listed for upload and the merged bills with the settled mark,
            // so no settled bill is ever left unlisted.
            m_ctx.sale.QueueBillUpload(bill.billId, 2, bill.fillDate);
            m_ctx.sale.AccountUnionBills(bill.billId);
            tx.commit();
        } catch (const std::exception &e) {
            // Rolled back and the lock released: the bookings go back on the
            // server, without holding anything here.
            const QString raised = settleCause(e);
            // A refusal of the bill itself is said as it is.
            const bool refused = raised == settletext::alreadySettled() || (!refusal.isEmpty() && raised == refusal);
            QString cause = refused ? raised : settleFailure(raised);
            if (!pay.TakeBackBookedPayments())
                cause += QLatin1Char('\n') + paytext::tradeNotGivenBack();
            throw Exception(cause + undoRun(run, bill));
        }
    }
    journal().drop(run);
    // The bill is settled; a dispatch that cannot be completed is told to
    // the window and does not undo that.
    if (bill.completeDispatches && m_ctx.arrange) {
        try {
            m_ctx.arrange->CompleteBillArranges(bill.billId);
        } catch (const std::exception &e) {
            m_warnings << settleCause(e);
        }
    }
    log(QStringLiteral("收银结算=9B"));
    return true;
}

// The call that takes one journaled booking back on the server, or sends
// one planned cancel of a void.
void SaleSettlement::undoBooking(const SaleSettleJournal::Booking &b, const QString &billCode)
{
    Tdm_AccountMgr &a = m_ctx.accounts;
    if (b.action == SaleSettleJournal::Cancel && !journalParam(b.items, "Mode").isEmpty()) {
        // A void's cancel the payment sends in its batch.
        a.BatchPayCancel({b.items}, billCode);
        return;
    }
    // A booking its run sent under a key is taken back under it: the server
    // cancels nothing but that run's own booking.
    const QString key = journalParam(b.items, "BookingKey");
    switch (b.kind) {
    case CardPay:
        a.CardAccountConsumeCancel(b.detailId, billCode, key);
        break;
    case PointsPay:
        a.DescCentCancel(b.detailId, key);
        break;
    case CreditPay:
        a.MemberCreditConsumeCancel(b.detailId, key);
        break;
    case PointsEarned:
        a.AddCentCancel(b.detailId, billCode, key);
        break;
    case CountSettleRow:
        // A stored count-settle row: its items are found by its own id.
        a.LocalPayItemTimeCancel(b.detailId);
        break;
    case BatchPay: {
        // The batch's replies as the payment's own cancel sends them. A row
        // of one item found on the server carries its detail in the row.
        QStringList cancel;
        const QStringList lines = b.items.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString item : lines) {
            const QString mode = journalParam(item, "Mode");
            if (lines.size() == 1 && b.detailId != 0)
                Tvx_StrTools::SetParamValue(item, mode == QLatin1String("2") ? QStringLiteral("AddCentDetailID")
                                                                             : QStringLiteral("DetailID"),
                                            QString::number(b.detailId));
            QString undo;
            if (mode == QLatin1String("1") && journalParam(item, "PayMode").toInt() == pmCountSettle) {
                if (journalParam(item, "DetailID").toInt() == 0)
                    continue;
                QString time;
                Tvx_StrTools::SetParamValue(time, QStringLiteral("DetailID"), journalParam(item, "DetailID"));
                if (!journalParam(item, "BookingKey").isEmpty())
                    Tvx_StrTools::SetParamValue(time, QStringLiteral("BookingKey"), journalParam(item, "BookingKey"));
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("Mode"), QStringLiteral("1"));
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("PayMode"), QString::number(pmCountSettle));
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("PayTimeSet"), payparam::joinLines({time}));
            } else if (mode == QLatin1String("1") && journalParam(item, "DetailID").toInt() != 0) {
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("Mode"), QStringLiteral("1"));
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("PayMode"), journalParam(item, "PayMode"));
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("CardDetailID"), journalParam(item, "DetailID"));
            } else if (mode == QLatin1String("2") && journalParam(item, "AddCentDetailID").toInt() != 0) {
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("Mode"), QStringLiteral("2"));
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("PayMode"), journalParam(item, "PayMode"));
                Tvx_StrTools::SetParamValue(undo, QStringLiteral("AddCentDetailID"), journalParam(item, "AddCentDetailID"));
            } else {
                continue;
            }
            // The cancel names the booking's key: the server takes back
            // nothing but this run's own booking.
            if (mode != QLatin1String("1") || journalParam(item, "PayMode").toInt() != pmCountSettle)
                if (const QString key = journalParam(item, "BookingKey"); !key.isEmpty())
                    Tvx_StrTools::SetParamValue(undo, QStringLiteral("BookingKey"), key);
            cancel << undo;
        }
        if (!cancel.isEmpty())
            a.BatchPayCancel(cancel, billCode);
        break;
    }
    default:
        // Items paid inside a package card are found by the bill's stored
        // rows, which were never written for an unsettled bill.
        throw Exception(QStringLiteral("套餐卡项目扣次(明细 %1)需手工核对").arg(b.detailId));
    }
}

// ---- after a settlement -----------------------------------------------------------------

void SaleSettlement::RebuildItemPayShares(int billId)
{
    DbLockGuard guard(m_ctx.lock, kPayShareLockTag);
    m_ctx.dao.RebuildItemPayDetails(billId);
}

void SaleSettlement::FundPackages(int billId)
{
    // A repair that runs while the call waits leaves this bill's packages
    // to it.
    m_fundingBill = billId;
    const auto done = qScopeGuard([this] { m_fundingBill = 0; });
    m_ctx.accounts.FundBillPackages(billId);
}

void SaleSettlement::QueueRecalc(int billId)
{
    m_ctx.sale.QueueBillRecalc(billId, 1);
}

// ---- void -----------------------------------------------------------------------------------

// Every cancel the stored payment of the bill needs, with the card, the
// account and the amount, as the journal keeps them; one the payment sends
// in its batch cancel keeps that item, so the next start sends it the same way.
QList<SaleSettleJournal::Booking> SaleSettlement::planVoidCancels(BillMultiPay &pay, int billId)
{
    QList<SaleSettleJournal::Booking> plan;
    for (const BillMultiPay::StoredCancel &c : pay.StoredCancels(billId)) {
        SaleSettleJournal::Booking b;
        b.action = SaleSettleJournal::Cancel;
        b.kind = c.earned ? PointsEarned : c.payMode == pmCountSettle ? CountSettleRow : undoKindOf(c.payMode);
        b.payMode = c.payMode;
        b.card = c.card;
        // Present money is an account of its own, not in the money list.
        b.accountCate = c.payMode == pmPresentMoney ? 0 : accountCateOf(b.kind);
        b.money = c.amount;
        b.detailId = c.detailId;
        b.items = c.batchItem;
        // A booking made alone under its run's key is cancelled, and looked
        // for on the server, under that key.
        if (b.items.isEmpty() && !c.bookingKey.isEmpty())
            Tvx_StrTools::SetParamValue(b.items, QStringLiteral("BookingKey"), c.bookingKey);
        plan << b;
    }
    return plan;
}

void SaleSettlement::VoidBill(const BillRef &bill, BillMultiPay &pay)
{
    JournalBookings(pay);
    if (journal().exists() && finishOpenVoid(bill))
        return;
    DbConnection &db = m_ctx.db;
    // Whether the stock can be given back is tried in a transaction that is
    // always rolled back: a bill that cannot be backed out keeps its payment
    // and its packages.
    {
        DbTransaction trial(db);
        bool revocable = false;
        try {
            revocable = m_ctx.stock.RevokeBillsByOPKey(bill.billCode);
        } catch (const std::exception &e) {
            trial.rollback();
            throw Exception(QStringLiteral("产品作废失败！") + settleCause(e));
        }
        trial.rollback();
        if (!revocable)
            throw Exception(QStringLiteral("产品作废失败！"));
    }
    qint64 run = 0;
    try {
        run = claimBill(SaleSettleJournal::Void, bill);
    } catch (const DbError &e) {
        throw Exception(QStringLiteral("作废失败：") + settleCause(e));
    }
    // A merged bill goes with the bill it was merged into, never alone. A
    // merge claims its bills in the journal as well, so none changes the
    // bill while this run holds it.
    if (QString parent; m_ctx.sale.GetParentBill(bill.billId, parent) > 0) {
        journal().drop(run);
        throw Exception(settletext::voidRefusedMerged(parent));
    }
    {
        ActiveRun active(*this, run);
        SaleSettleJournal::Booking blankOut;
        blankOut.action = SaleSettleJournal::Cancel;
        blankOut.kind = PackagesBlankOut;
        QList<SaleSettleJournal::Booking> plan = planVoidCancels(pay, bill.billId);
        plan.prepend(blankOut);
        const qint64 blankOutRow = journal().plan(run, plan).first();
        try {
            m_ctx.accounts.BlankOutBillPackages(bill.billId);
        } catch (const std::exception &e) {
            // Nothing was given back yet: the bill simply stays settled.
            journal().drop(run);
            throw Exception(QStringLiteral("作废账单失败，撤销该单充的套餐时出现错误：%1").arg(settleCause(e)));
        }
        journal().setUndone(blankOutRow);
        try {
            pay.CancelStoredPayment(bill.billId);
        } catch (const std::exception &e) {
            // A cancel without an answer may have gone through: the server
            // says what it holds under the bill, and what is left is sent
            // again. Only when that settles every cancel does the void go on.
            const QString cause = settleCause(e);
            int toCheck = 0;
            const QStringList left = finishVoidCancels(run, bill, cause, toCheck);
            if (!left.isEmpty()) {
                journal().note(run, left.join(QStringLiteral("; ")));
                log(QStringLiteral("账单【%1】作废未完成: ").arg(bill.billCode) + left.join(QStringLiteral("; ")));
                throw Exception(cause + voidPendingText(run));
            }
            log(QStringLiteral("账单【%1】作废时撤销未完成(%2)，已向服务端核对并补齐").arg(bill.billCode, cause));
        }
        try {
            DbLockGuard guard(m_ctx.lock, settletext::settleLockTag());
            DbTransaction tx(db);
            m_ctx.sale.BackOutUnionChildren(bill.billId);
            if (!m_ctx.sale.BackOutBill(bill.billId, 2))
                throw Exception(QStringLiteral("单据回滚失败！"));
            pay.DeleteStoredPayment(bill.billId);
            tx.commit();
        } catch (const std::exception &e) {
            // The server gave everything back: the run stays in the journal
            // and the next void of the bill or the next start finishes the
            // local part, so both books agree without anyone editing data.
            const QString cause = settleCause(e);
            journalWrite([&] { journal().note(run, cause); });
            log(QStringLiteral("账单【%1】作废未完成: ").arg(bill.billCode) + cause);
            throw Exception(cause + voidLeftText(run));
        }
    }
    journal().drop(run);
}

// How many card bookings the void's run got back from the server. A
// booking answered offline (minus its call) counts once the replay had
// booked it on the server, whose cancel then gave it back; one still queued
// was only taken out of the queue.
int SaleSettlement::cancelsGiven(qint64 run)
{
    int given = 0;
    for (const SaleSettleJournal::Booking &b : journal().bookings(run))
        if (b.action == SaleSettleJournal::Cancel && b.kind != PackagesBlankOut && b.undone
            && (b.detailId > 0 || (b.detailId < 0 && m_ctx.accounts.ReplayedDetailOf(int(b.detailId)) > 0)))
            ++given;
    return given;
}

// What a void whose local part failed says: how many card bookings the
// server gave back, and that the void is finished later.
QString SaleSettlement::voidLeftText(qint64 run)
{
    return QStringLiteral("\n服务器上已退回本单的 %1 笔会员卡记账，但账单未作废，已记入结算日志，"
                          "再次作废本单或下次启动时将完成作废。")
        .arg(cancelsGiven(run));
}

// What a void whose cancels could not all be settled with the server says:
// the bill stays settled for now and the void is finished later.
QString SaleSettlement::voidPendingText(qint64 run)
{
    return QStringLiteral("\n服务器上已退回本单的 %1 笔会员卡记账，其余撤销结果暂时无法确认，账单未作废，已记入结算日志，"
                          "再次作废本单或下次启动时将完成作废。")
        .arg(cancelsGiven(run));
}

// A void of this bill left half done (the server gave back, the bill stayed
// settled) is finished before anything else: nothing is sent twice.
bool SaleSettlement::finishOpenVoid(const BillRef &bill)
{
    for (SaleSettleJournal::Run run : journal().openRuns()) {
        if (run.kind != SaleSettleJournal::Void || run.billId != bill.billId)
            continue;
        const bool ownVoid = run.owner == journal().ownName();
        // Another workstation is voiding it right now: its void goes on.
        if (!journal().claim(run))
            throw Exception(busyText(run, settletext::voidingElsewhere()));
        const QString text = repairVoid(run, !ownVoid);
        if (!m_ctx.sale.IsBillBackOut(bill.billId)) {
            // A void that never sent anything was only dropped: this one goes on.
            if (text.isEmpty())
                return false;
            throw Exception(text);
        }
        log(text);
        return true;
    }
    return false;
}

// Why a run of another program keeps the bill: that program is at it, or
// nobody can tell whether one is and the bill waits out its time.
QString SaleSettlement::busyText(const SaleSettleJournal::Run &run, const QString &busy)
{
    const qint64 left = journal().unknownOwnerLeftMSec(run);
    return left < 0 ? busy : settletext::waitingForUnknownOwner(left);
}

// One run settles or voids a bill: the run is opened only while no other
// run of the bill is in the journal. Another workstation's run going on
// refuses this one before it books anything; a run whose program is gone
// is repaired first (by this program alone: the repair claims it), and
// only a bill it leaves free is opened.
qint64 SaleSettlement::claimBill(SaleSettleJournal::RunKind kind, const BillRef &bill)
{
    QString left;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const qint64 run = journal().open(kind, bill.billId, bill.billCode, bill.billGuid, bill.fillDate, userName(), now());
        if (run > 0)
            return run;
        for (SaleSettleJournal::Run other : journal().openRuns()) {
            if (other.billId != bill.billId)
                continue;
            const QString busy = other.kind == SaleSettleJournal::Void ? settletext::voidingElsewhere()
                                                                       : settletext::settlingElsewhere();
            // A run of this program going on (a wait of its server call lets
            // this in) is as busy as another workstation's.
            if (m_journalId > 0 || m_repairing)
                throw Exception(busy);
            if (!journal().claim(other))
                throw Exception(busyText(other, busy));
            if (other.kind == SaleSettleJournal::Merge) {
                journal().drop(other.id);
                continue;
            }
            m_repairing = true;
            const auto done = qScopeGuard([this] { m_repairing = false; });
            left = other.kind == SaleSettleJournal::Void ? repairVoid(other) : repairSettle(other);
            if (!left.isEmpty())
                log(left);
        }
    }
    throw Exception(left.isEmpty() ? settletext::settlingElsewhere() : left);
}

void SaleSettlement::keepRepair(const QString &operation, const BillRef &bill, const SaleSettleJournal::Booking &b,
                                const QString &cause)
{
    QString data;
    Tvx_StrTools::SetParamValue(data, QStringLiteral("Kind"), QString::number(b.kind));
    Tvx_StrTools::SetParamValue(data, QStringLiteral("PayMode"), QString::number(b.payMode));
    Tvx_StrTools::SetParamValue(data, QStringLiteral("AccountCate"), QString::number(b.accountCate));
    Tvx_StrTools::SetParamValue(data, QStringLiteral("DetailID"), QString::number(b.detailId));
    if (!b.items.isEmpty())
        Tvx_StrTools::SetParamValue(data, QStringLiteral("Items"), b.items);
    try {
        const bool member = b.kind == CreditPay || (b.kind == BatchPay && b.payMode == pmMemberCredit);
        m_ctx.accounts.AddRepairRecord(operation, bill.billCode, bill.billGuid, member ? 0 : b.card,
                                       member ? b.card : 0, b.money, data, cause);
    } catch (const std::exception &e) {
        log(QStringLiteral("卡账户待处理记录写入失败: ") + settleCause(e) + QLatin1Char(' ') + data);
    }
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
        return CountSettleRow;
    default:
        return CardPay;
    }
}

// A booking is journaled with its card, account and amount before it is
// sent. A call that got no answer may still have booked: its row stays
// without a detail id, and the take-back asks the server about it.
template <class Call>
int SaleSettlement::journaled(int kind, int payMode, int card, double money, Call &&call, const double *points,
                              const QString &items)
{
    const qint64 run = m_journalId;
    m_lastBookingKey.clear();
    if (run <= 0)
        return call();
    SaleSettleJournal::Booking b;
    b.kind = kind;
    b.payMode = payMode;
    b.card = card;
    b.accountCate = accountCateOf(kind);
    b.money = money;
    b.items = items;
    // A payment or points booked alone carry the run's key with the
    // booking's place in the run, as a batch's bookings do: the server
    // answers the request sent again with the first booking, and the
    // take-back, the late watch and the void find and cancel it by the key
    // alone. The bill's GUID goes with it: the server books a bill for no
    // second run while the bookings of another stand.
    QString key;
    if (kind == CardPay || kind == PointsPay || kind == PointsEarned || kind == CreditPay)
        if (const QString runKey = journal().runKey(run); !runKey.isEmpty()) {
            key = runKey + QLatin1Char('.') + QString::number(++m_batchPlace);
            Tvx_StrTools::SetParamValue(b.items, QStringLiteral("BookingKey"), key);
        }
    const qint64 row = journal().intent(run, b);
    int id = 0;
    try {
        Tdm_AccountMgr::BookingKey keyed(m_ctx.accounts, key, journal().runBillGuid(run));
        id = call();
    } catch (const TRemoteSvrException &) {
        // No answer: the row stays, its outcome is asked of the server.
        throw;
    } catch (...) {
        // The server answered and refused: nothing was booked.
        journal().forget(row);
        throw;
    }
    // A booking the shop's mirror answered offline is minus its queued call;
    // its replay books it with no key, so none is kept for it.
    QString kept = b.items;
    if (points)
        Tvx_StrTools::SetParamValue(kept, QStringLiteral("Points"), QString::number(*points));
    if (id < 0 && !key.isEmpty())
        Tvx_StrTools::SetParamValue(kept, QStringLiteral("BookingKey"), QString());
    if (id > 0)
        m_lastBookingKey = key;
    if (id != 0)
        journal().booked(row, id, kept);
    else
        journal().forget(row);
    return id;
}

// A booking of listed items answers no detail id: the list itself is what a
// later start takes back.
template <class Call>
bool SaleSettlement::journaledItems(int kind, int payMode, int card, const QStringList &items, Call &&call)
{
    SaleSettleJournal::Booking b;
    b.kind = kind;
    b.payMode = payMode;
    b.card = card;
    b.items = items.join(QLatin1Char('\n'));
    const qint64 row = journal().intent(m_journalId, b);
    // A card side that books no such list alone has sent nothing.
    if (!call()) {
        journal().forget(row);
        return false;
    }
    journal().booked(row, 1, items.join(QLatin1Char('\n')));
    return true;
}

QList<SaleSettleJournal::Booking> SaleSettlement::batchBookings(const QStringList &items, bool answered)
{
    QList<SaleSettleJournal::Booking> list;
    const auto add = [&](int payMode, int card, int accountCate, double money, const QString &item, const char *idKey) {
        SaleSettleJournal::Booking b;
        b.kind = BatchPay;
        b.payMode = payMode;
        b.card = card;
        b.accountCate = accountCate;
        b.money = money;
        b.items = item;
        b.detailId = answered ? journalParam(item, idKey).toInt() : 0;
        // Answered without a detail: the server booked nothing for it.
        if (!answered || b.detailId != 0)
            list << b;
    };
    for (const QString &item : items) {
        const QString mode = journalParam(item, "Mode").trimmed();
        const int payMode = journalParam(item, "PayMode").trimmed().toInt();
        const int card = journalParam(item, "CardID").toInt();
        if (mode == QLatin1String("2")) {
            add(payMode, card, Tdm_AccountMgr::Points, journalParam(item, "PayMoney").toDouble(), item, "AddCentDetailID");
            continue;
        }
        if (mode != QLatin1String("1"))
            continue;
        switch (payMode) {
        case pmMoneyCard:
            add(payMode, card, Tdm_AccountMgr::Money, journalParam(item, "PayMoney").toDouble(), item, "DetailID");
            break;
        case pmPoints:
            add(payMode, card, Tdm_AccountMgr::Points, journalParam(item, "CentDesc").toDouble(), item, "DetailID");
            break;
        case pmPresentMoney:
            add(payMode, card, Tdm_AccountMgr::Present, journalParam(item, "PayMoney").toDouble(), item, "DetailID");
            break;
        case pmMemberCredit:
            // The member's credit account: no list of the card shows it.
            add(payMode, journalParam(item, "MemberID").toInt(), 0, journalParam(item, "PayMoney").toDouble(), item,
                "DetailID");
            break;
        case pmCountSettle: {
            // One row per time item: each is a booking of its own account.
            for (const QString &t : payparam::splitLines(journalParam(item, "PayTimeSet"))) {
                QString one;
                for (const char *key : {"Mode", "PayMode", "CardID"})
                    Tvx_StrTools::SetParamValue(one, QLatin1String(key), journalParam(item, key));
                for (const char *key : {"AccountID", "Time", "Money", "DetailID", "BookingKey"})
                    Tvx_StrTools::SetParamValue(one, QLatin1String(key), journalParam(t, key));
                add(payMode, card, Tdm_AccountMgr::TimeItem, journalParam(t, "Money").toDouble(), one, "DetailID");
            }
            break;
        }
        default:
            break;
        }
    }
    return list;
}

void SaleSettlement::keyBatch(QStringList &items, const QString &batchKey)
{
    for (int i = 0; i < items.size(); ++i) {
        QString &item = items[i];
        const QString key = batchKey + QLatin1Char('.') + QString::number(i);
        const QString mode = journalParam(item, "Mode").trimmed();
        if (mode == QLatin1String("2")) {
            Tvx_StrTools::SetParamValue(item, QStringLiteral("BookingKey"), key);
            continue;
        }
        if (mode != QLatin1String("1"))
            continue;
        const int payMode = journalParam(item, "PayMode").trimmed().toInt();
        if (payMode == pmCountSettle) {
            QStringList times = payparam::splitLines(journalParam(item, "PayTimeSet"));
            for (int j = 0; j < times.size(); ++j)
                Tvx_StrTools::SetParamValue(times[j], QStringLiteral("BookingKey"), key + QLatin1Char('.') + QString::number(j));
            Tvx_StrTools::SetParamValue(item, QStringLiteral("PayTimeSet"), payparam::joinLines(times));
        } else if (payMode == pmMoneyCard || payMode == pmPoints || payMode == pmPresentMoney || payMode == pmMemberCredit) {
            Tvx_StrTools::SetParamValue(item, QStringLiteral("BookingKey"), key);
        }
    }
}

void SaleSettlement::journaledBatch(QStringList &items, const std::function<void()> &call)
{
    const qint64 run = m_journalId;
    // Each booking carries a key made of the run's own (journaled when the
    // run opened) and its place in the run: the server keeps it, answers a
    // batch sent again with what it booked, and refuses a cancel naming
    // another; a repair finds the run's bookings by it alone.
    QString batchKey;
    if (const QString runKey = journal().runKey(run); !runKey.isEmpty()) {
        batchKey = runKey + QLatin1Char('.') + QString::number(++m_batchPlace);
        keyBatch(items, batchKey);
    }
    // Every item that may book is written, with its card, amount and key,
    // before the batch goes out.
    const QList<qint64> rows = journal().plan(run, batchBookings(items, false));
    // No answer: the rows stay, and the take-back asks the server what it
    // holds under the bill; it alone keeps a record, for what it could not
    // settle.
    try {
        Tdm_AccountMgr::JournaledByCaller journaled(m_ctx.accounts);
        Tdm_AccountMgr::BatchKey key(m_ctx.accounts, batchKey, journal().runBillGuid(run));
        call();
    } catch (const TServerRefusalException &) {
        // The server answered and refused the batch (over the member's
        // credit limit, a card short): it books all of a batch or none, so
        // nothing stands and there is nothing to look up or take back.
        journal().replace(run, rows, {});
        throw;
    }
    journal().replace(run, rows, batchBookings(items, true));
}

// A take-back the payment made is noted; a note that cannot be written
// (a full disk) leaves the booking listed, and a later repair finds it
// cancelled already.
void SaleSettlement::markBatchUndone(int detailId)
{
    if (m_journalId > 0)
        journalWrite([&] { journal().markUndone(m_journalId, BatchPay, detailId); });
}

void SaleSettlement::noteUndone(int kind, int payMode, int detailId)
{
    if (m_journalId > 0)
        journalWrite([&] { journal().undone(m_journalId, kind, payMode, detailId); });
}

bool SaleSettlement::journalWrite(const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const std::exception &e) {
        m_journalFailed = true;
        log(QStringLiteral("结算日志写入失败：") + settleCause(e));
        return false;
    }
}

// The card bookings of a payment as the journal sees them: every booking
// and cancel made while a run is open is written down around the call it
// hands on; trials and calls outside a run go straight through.
class SaleSettlement::JournaledBookings : public ICardBookings
{
public:
    JournaledBookings(SaleSettlement &owner, ICardBookings &inner) : m_owner(owner), m_inner(inner) {}

    int PayByMoneyCard(bool trial, int card, double money, double &real) override
    {
        if (trial)
            return m_inner.PayByMoneyCard(trial, card, money, real);
        return m_owner.journaled(CardPay, pmMoneyCard, card, money,
                                 [&] { return m_inner.PayByMoneyCard(trial, card, money, real); });
    }
    int PayByTimeCard(bool trial, int card, double money, int times, double &real) override
    {
        if (trial)
            return m_inner.PayByTimeCard(trial, card, money, times, real);
        // The uses are what a count card's booking moves: the take-back
        // finds the booking by them.
        QString uses;
        Tvx_StrTools::SetParamValue(uses, QStringLiteral("Time"), QString::number(times));
        return m_owner.journaled(
            CardPay, pmOldCountCard, card, money, [&] { return m_inner.PayByTimeCard(trial, card, money, times, real); },
            nullptr, uses);
    }
    int PayByPoints(bool trial, int card, double points) override
    {
        if (trial)
            return m_inner.PayByPoints(trial, card, points);
        return m_owner.journaled(PointsPay, pmPoints, card, points,
                                 [&] { return m_inner.PayByPoints(trial, card, points); });
    }
    int PayByMemberCredit(bool trial, int member, double money, double &real) override
    {
        if (trial)
            return m_inner.PayByMemberCredit(trial, member, money, real);
        return m_owner.journaled(CreditPay, pmMemberCredit, member, money,
                                 [&] { return m_inner.PayByMemberCredit(trial, member, money, real); });
    }
    bool BooksPoints() override { return m_inner.BooksPoints(); }
    int AddPayPoints(bool trial, int payMode, int card, double payMoney, double realMoney, double &points) override
    {
        if (trial)
            return m_inner.AddPayPoints(trial, payMode, card, payMoney, realMoney, points);
        // The points are known only from the answer: the row is written
        // with the money they are earned on and completed afterwards.
        return m_owner.journaled(
            PointsEarned, payMode, card, payMoney,
            [&] { return m_inner.AddPayPoints(trial, payMode, card, payMoney, realMoney, points); }, &points);
    }
    bool PayPackageItems(bool trial, int card, const QString &billCode, QStringList &items) override
    {
        if (trial || m_owner.m_journalId <= 0)
            return m_inner.PayPackageItems(trial, card, billCode, items);
        return m_owner.journaledItems(PackageItems, pmCountSettle, card, items,
                                      [&] { return m_inner.PayPackageItems(trial, card, billCode, items); });
    }
    bool BooksByBatch() override { return m_inner.BooksByBatch(); }
    void BatchCardPay(bool trial, QStringList &items) override
    {
        if (trial || m_owner.m_journalId <= 0)
            return m_inner.BatchCardPay(trial, items);
        m_owner.journaledBatch(items, [&] { m_inner.BatchCardPay(trial, items); });
    }
    QString LastBookingKey() override { return m_owner.m_lastBookingKey; }
    void UndoCardPay(int payMode, int detailId, double money, int times, const QString &bookingKey) override
    {
        m_inner.UndoCardPay(payMode, detailId, money, times, bookingKey);
        m_owner.noteUndone(undoKindOf(payMode), payMode, detailId);
    }
    void UndoPayPoints(int detailId, double points, const QString &bookingKey) override
    {
        m_inner.UndoPayPoints(detailId, points, bookingKey);
        m_owner.noteUndone(PointsEarned, 0, detailId);
    }
    void BatchCardPayCancel(const QStringList &items) override
    {
        m_inner.BatchCardPayCancel(items);
        if (m_owner.m_journalId <= 0)
            return;
        // A void's planned cancels are marked one by one; a settlement's
        // batch row as a whole.
        for (const QString &item : items) {
            if (journalParam(item, "Mode") == QLatin1String("2")) {
                m_owner.noteUndone(PointsEarned, 0, journalParam(item, "AddCentDetailID").toInt());
                m_owner.markBatchUndone(journalParam(item, "AddCentDetailID").toInt());
            } else if (const int row = journalParam(item, "PayDetailID").toInt(); row > 0) {
                m_owner.noteUndone(CountSettleRow, pmCountSettle, row);
            } else if (const int detail = journalParam(item, "CardDetailID").toInt(); detail != 0) {
                m_owner.noteUndone(undoKindOf(journalParam(item, "PayMode").toInt()),
                                   journalParam(item, "PayMode").toInt(), detail);
                m_owner.markBatchUndone(detail);
            }
        }
    }
    void UndoPackageItems(const QStringList &items) override
    {
        m_inner.UndoPackageItems(items);
        m_owner.noteUndone(PackageItems, pmCountSettle, 0);
        // Time items a batch booked are taken back this way too.
        for (const QString &line : items)
            m_owner.markBatchUndone(journalParam(line, "DetailID").toInt());
    }

private:
    SaleSettlement &m_owner;
    ICardBookings &m_inner;
};

void SaleSettlement::JournalBookings(BillMultiPay &pay)
{
    // Wrapped twice, every booking would be journaled twice.
    if (pay.BookingsJournaled())
        return;
    ICardBookings *inner = pay.CardBookings();
    pay.SetBookingsJournaled(inner ? std::make_unique<JournaledBookings>(*this, *inner) : nullptr);
}

QStringList SaleSettlement::TakeWarnings()
{
    QStringList taken;
    taken.swap(m_warnings);
    return taken;
}

} // namespace quellix
