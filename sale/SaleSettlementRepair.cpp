// What happens to a settlement or a void the journal still holds: taken
// back right after a failure, and at the next start finished (a void) or
// taken back (a settlement). Where the journal cannot know whether a call
// reached the server, the server's own list of the card's bookings says.
#include "SaleSettlement.h"

#include "SaleSettleTexts.h"

#include "TDM_Sale.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbError.h"
#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "payment/BillMultiPay.h"
#include "remote/TRemoteSvrException.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QDomDocument>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QScopeGuard>
#include <QSqlQuery>

#include <algorithm>

namespace quellix {

namespace {

QString repairCause(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e); db && db->nativeCode() == 13)
        return settletext::diskFull();
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

// Each row of a record set, through a table made of its own fields.
template <class Visit>
void eachRow(const QDomElement &recordSet, Visit visit)
{
    if (recordSet.isNull())
        return;
    MemTable t;
    Tvx_XMLTools::DefineFieldsFromXml(recordSet, t);
    Tvx_XMLTools::LoadDataSetFromXmlEx(recordSet, t, {}, QString(), true);
    for (t.first(); !t.eof(); t.next())
        visit(t);
}

// The server's refusal of a cancel it already made: an earlier try got there
// (its answer was lost, or the program was cut short before it wrote the
// answer down), so the cancel is done.
bool cancelledBefore(const std::exception &e)
{
    return repairCause(e).contains(QStringLiteral("已经撤销"));
}

// A detail as the card's lists name it: the ledger (1) and the single
// verbs' own tables (2) number their rows apart, and so do the accounts.
qint64 detailKey(int accountCate, int source, int id)
{
    return ((qint64(accountCate) * 4 + source) << 32) | quint32(id);
}

// A booking of a run as it is counted: by the key its run sent it under,
// else by its journal row.
QString countedKey(const SaleSettleJournal::Booking &b)
{
    const QString key = Tvx_StrTools::GetParamValue(b.items, QStringLiteral("BookingKey"));
    return key.isEmpty() ? QStringLiteral("#%1").arg(b.row) : key;
}

} // namespace

// The server's bookings of a card's money and points accounts, read through
// the account history's verbs (the account set, then the details of one
// account). Raises when the server cannot be asked.
class SaleSettlement::ServerDetails
{
public:
    // `shop`: the account this shop's bookings are made under (empty: not
    // told apart by shop).
    ServerDetails(Tdm_AccountMgr &accounts, const QString &shop) : m_accounts(accounts), m_shop(shop) {}

    struct Detail
    {
        int id = 0;
        double money = 0;
        QString billCode;
        bool cancelled = false;
        int source = 1;
        double times = 0; // the uses a booking of a count moved
        QString shop;     // the shop that made it, as the server names it
        int own = -1;     // 1 when the server says this shop made it, 0 when another; -1 not told
        QString key;      // the key of the run that made it; empty when made without one
    };

    // The server's id of the card's account of that category; 0 when the
    // card has none.
    int accountOf(int card, int cate)
    {
        const qint64 key = qint64(card) * 10 + cate;
        if (m_accountIds.contains(key))
            return m_accountIds.value(key);
        const QDomDocument doc = m_accounts.GetAccountCateInfoSet(card);
        eachRow(doc.documentElement().firstChildElement(QStringLiteral("AccountSet")).firstChildElement(QStringLiteral("RecordSet")),
                [&](const MemTable &t) {
                    const int type = t.asInteger(QStringLiteral("intType"));
                    const int account = t.asInteger(QStringLiteral("intAccountID"));
                    const qint64 present = qint64(card) * 10 + Tdm_AccountMgr::Present;
                    if (type == 1)
                        m_accountIds.insert(qint64(card) * 10 + Tdm_AccountMgr::Money, account);
                    else if (type == 2)
                        m_accountIds.insert(qint64(card) * 10 + Tdm_AccountMgr::Points, account);
                    else if (type == 3 && !m_accountIds.contains(present))
                        m_accountIds.insert(present, account);
                });
        if (!m_accountIds.contains(key))
            m_accountIds.insert(key, 0);
        return m_accountIds.value(key);
    }

    // The server account a booking moved: a time item names its own, the
    // others are the card's account of the booking's kind; 0 when unknown.
    int bookingAccount(const SaleSettleJournal::Booking &b)
    {
        return b.accountCate == Tdm_AccountMgr::TimeItem
                   ? Tvx_StrTools::GetParamValue(b.items, QStringLiteral("AccountID")).toInt()
                   : accountOf(b.card, b.accountCate);
    }

    // Read afresh each time: a repair cancels between two looks.
    QList<Detail> details(int account)
    {
        QDomDocument doc;
        doc.setContent(QStringLiteral("<Data/>"));
        m_accounts.GetAccountDetails(account, doc);
        QList<Detail> list;
        eachRow(doc.documentElement().firstChildElement(QStringLiteral("RecordSet")), [&](const MemTable &t) {
            list.append({t.asInteger(QStringLiteral("intID")), t.asFloat(QStringLiteral("decMoney")),
                         t.asString(QStringLiteral("vhrBillCode")), t.asInteger(QStringLiteral("intCancelled")) != 0,
                         t.hasField(QStringLiteral("intSource")) ? t.asInteger(QStringLiteral("intSource")) : 1,
                         t.hasField(QStringLiteral("decTime")) ? t.asFloat(QStringLiteral("decTime")) : 0.0,
                         t.hasField(QStringLiteral("vhrShopName")) ? t.asString(QStringLiteral("vhrShopName")) : QString(),
                         t.hasField(QStringLiteral("intOwnShop")) ? t.asInteger(QStringLiteral("intOwnShop")) : -1,
                         t.hasField(QStringLiteral("vhrBookingKey")) ? t.asString(QStringLiteral("vhrBookingKey")) : QString()});
        });
        return list;
    }

    // The detail a booking sent without an answer made on the server: its
    // id; 0 when the server holds none (the booking never landed); -1 when
    // no list of the server shows bookings of that kind.
    // Only a booking this shop made counts: every shop of a chain numbers
    // its bills from 000001, so a bill code alone names bookings of several
    // shops on a card they share. `foundKey` gets the detail's key;
    // `cancelledOut`, whether the same list shows the booking's key on a
    // cancelled detail only (taken back already). Both come from one read:
    // a second look could find the booking landed since and take it for
    // the cancelled one.
    int standing(const SaleSettleJournal::Booking &b, const QString &billCode, QSet<qint64> &known,
                 qint64 *foundKeyOut = nullptr, bool *cancelledOut = nullptr)
    {
        if (cancelledOut)
            *cancelledOut = false;
        // The credit list shows standing credit only.
        if (isCredit(b))
            return creditStanding(b, known, foundKeyOut);
        if (b.accountCate == 0 || b.card <= 0)
            return -1;
        const int account = bookingAccount(b);
        if (account == 0)
            return -1;
        const bool earned =
            b.kind == PointsEarned
            || (b.kind == BatchPay && Tvx_StrTools::GetParamValue(b.items, QStringLiteral("Mode")).trimmed() == QLatin1String("2"));
        // A booking of a count (a time item, a count card's uses) may move no
        // money at all: its uses say which it is.
        const double uses = Tvx_StrTools::GetParamValue(b.items, QStringLiteral("Time")).toDouble();
        int found = 0;
        qint64 foundKey = 0;
        const QList<Detail> all = details(account);
        // A booking sent with its run's key is that detail and no other:
        // neither a bill code, an amount nor a shop's name decides it.
        if (const QString key = Tvx_StrTools::GetParamValue(b.items, QStringLiteral("BookingKey")); !key.isEmpty()) {
            bool cancelled = false;
            for (const Detail &d : all) {
                if (d.key != key)
                    continue;
                if (d.cancelled) {
                    cancelled = true;
                    continue;
                }
                found = d.id;
                foundKey = detailKey(b.accountCate, d.source, d.id);
                break;
            }
            if (found > 0)
                known.insert(foundKey);
            if (foundKeyOut)
                *foundKeyOut = foundKey;
            if (cancelledOut)
                *cancelledOut = found == 0 && cancelled;
            return found;
        }
        // The server says which bookings this shop's web account made, by
        // its session: a name the chain gives the shop on the server is shown
        // instead of the account, and two shops may be shown alike. A server
        // that does not say is asked by name: the shop's account, and
        // whatever name it shows on a booking this shop knows as its own.
        QSet<QString> ownNames;
        if (!m_shop.isEmpty()) {
            ownNames << m_shop;
            for (const Detail &d : all)
                if (known.contains(detailKey(b.accountCate, d.source, d.id)) && !d.shop.isEmpty())
                    ownNames << d.shop;
        }
        // A booking sent without a key (before keys existed) is looked for
        // as it always was, among the bookings that carry none: a keyed one
        // is some run's own.
        for (const Detail &d : all) {
            if (d.cancelled || !d.key.isEmpty() || known.contains(detailKey(b.accountCate, d.source, d.id))
                || d.billCode.compare(billCode, Qt::CaseInsensitive) != 0)
                continue;
            if (d.own >= 0 ? d.own == 0 : (!ownNames.isEmpty() && !ownNames.contains(d.shop)))
                continue;
            if (uses > 0) {
                if (d.times >= 0 || qAbs(qAbs(d.times) - uses) > 0.00005 || qAbs(qAbs(d.money) - qAbs(b.money)) > 0.005)
                    continue;
                found = d.id;
                foundKey = detailKey(b.accountCate, d.source, d.id);
                continue;
            }
            // Earned points are worked out by the payment from the money,
            // so only their direction is compared.
            if (earned ? d.money <= 0 : d.money >= 0)
                continue;
            if (!earned && qAbs(qAbs(d.money) - qAbs(b.money)) > 0.005)
                continue;
            found = d.id;
            foundKey = detailKey(b.accountCate, d.source, d.id);
        }
        if (found > 0)
            known.insert(foundKey);
        if (foundKeyOut)
            *foundKeyOut = foundKey;
        return found;
    }

    // Whether the detail a cancel names was cancelled on the server: 1 yes,
    // 0 no, -1 when no list of the server shows it.
    int cancelled(const SaleSettleJournal::Booking &b, const QString &billCode)
    {
        if (b.accountCate == 0 || b.card <= 0 || b.detailId <= 0)
            return -1;
        const int account = bookingAccount(b);
        if (account == 0)
            return -1;
        // A keyed booking is known by its key alone: on a server restored
        // from an older backup its detail id may be another bill's.
        const QString key = Tvx_StrTools::GetParamValue(b.items, QStringLiteral("BookingKey"));
        for (const Detail &d : details(account))
            if (key.isEmpty() ? d.id == b.detailId && d.key.isEmpty() && d.billCode.compare(billCode, Qt::CaseInsensitive) == 0
                              : d.key == key)
                return d.cancelled ? 1 : 0;
        return -1;
    }

    // Whether the server holds a keyed booking at all, cancelled or not: 1
    // yes, 0 when the lists of its account show no booking under its key
    // (the server's file was restored from a copy older than the booking),
    // -1 when that cannot be told (no key, no list of that kind).
    int held(const SaleSettleJournal::Booking &b)
    {
        const QString key = Tvx_StrTools::GetParamValue(b.items, QStringLiteral("BookingKey"));
        // The credit list shows standing credit only: one cancelled before
        // was told so by its cancel.
        if (isCredit(b) && !key.isEmpty() && b.card > 0) {
            QSet<qint64> none;
            return creditStanding(b, none, nullptr) > 0 ? 1 : 0;
        }
        if (key.isEmpty() || b.accountCate == 0 || b.card <= 0)
            return -1;
        const int account = bookingAccount(b);
        if (account == 0)
            return -1;
        const QList<Detail> all = details(account);
        return std::any_of(all.begin(), all.end(), [&](const Detail &d) { return d.key == key; }) ? 1 : 0;
    }

private:
    // A member's credit booked by a run: alone, or as an item of its batch.
    static bool isCredit(const SaleSettleJournal::Booking &b)
    {
        return b.payMode == pmMemberCredit && (b.kind == CreditPay || b.kind == BatchPay);
    }
    // The member's credit the run booked under the booking's key (the
    // journal names the member where a card's booking names the card): its
    // detail id, 0 when the server's list shows none standing, -1 for a
    // booking made without a key, which no list tells apart.
    int creditStanding(const SaleSettleJournal::Booking &b, QSet<qint64> &known, qint64 *foundKeyOut)
    {
        const QString key = Tvx_StrTools::GetParamValue(b.items, QStringLiteral("BookingKey"));
        if (key.isEmpty() || b.card <= 0)
            return -1;
        int found = 0;
        const QDomDocument doc = m_accounts.MemberCreditDetails(b.card);
        eachRow(doc.documentElement().firstChildElement(QStringLiteral("Details")).firstChildElement(QStringLiteral("RecordSet")),
                [&](const MemTable &t) {
                    if (!found && t.hasField(QStringLiteral("vhrBookingKey")) && t.asString(QStringLiteral("vhrBookingKey")) == key)
                        found = t.asInteger(QStringLiteral("intID"));
                });
        const qint64 foundKey = found > 0 ? detailKey(0, 3, found) : 0;
        if (found > 0)
            known.insert(foundKey);
        if (foundKeyOut)
            *foundKeyOut = foundKey;
        return found;
    }

    Tdm_AccountMgr &m_accounts;
    QString m_shop;
    QHash<qint64, int> m_accountIds;
};

// ---- taking a settlement back -------------------------------------------------------------

QString SaleSettlement::shopAccount() const
{
    return m_ctx.remote ? m_ctx.remote->WebUserName() : QString();
}

// What a lost answer cannot be: a detail a run of the journal (this one, or
// another run of the same bill) or the bill's stored rows already name. A
// batch books in the ledger, the single verbs in their own tables.
QSet<qint64> SaleSettlement::knownDetails(int billId)
{
    QSet<qint64> known;
    for (const SaleSettleJournal::Run &r : journal().openRuns())
        for (const SaleSettleJournal::Booking &b : journal().bookings(r.id))
            if (b.detailId > 0)
                known.insert(detailKey(b.accountCate, b.kind == BatchPay ? 1 : 2, b.detailId));
    QSqlQuery q = m_ctx.db.query(QStringLiteral("select ifnull(intPayMode,0), ifnull(intCardDetailID,0),"
                                                 " ifnull(intAddCentDetailID,0) from Sale_BillPayDetails where intBillID=?"),
                                  {billId});
    while (q.next()) {
        const int cate = q.value(0).toInt() == pmPoints ? Tdm_AccountMgr::Points : Tdm_AccountMgr::Money;
        for (const int source : {1, 2}) {
            known << detailKey(cate, source, q.value(1).toInt());
            known << detailKey(Tdm_AccountMgr::Points, source, q.value(2).toInt());
        }
    }
    return known;
}

SaleSettlement::TakeBack SaleSettlement::takeBackRun(const SaleSettleJournal::Run &run)
{
    TakeBack t;
    const BillRef bill{run.billId, run.billCode, run.billGuid, run.fillDate, false};
    const QList<SaleSettleJournal::Booking> bookings = journal().bookings(run.id);
    QSet<qint64> known = knownDetails(bill.billId);
    ServerDetails server(m_ctx.accounts, shopAccount());
    for (SaleSettleJournal::Booking b : bookings) {
        // Taken back already (by the payment itself, or an earlier try whose
        // note was written): counted with what this take-back finds.
        if (b.action == SaleSettleJournal::Book && b.undone)
            t.takenBack << countedKey(b);
        if (b.action != SaleSettleJournal::Book || b.undone)
            continue;
        if (b.detailId == 0) {
            int found = 0;
            // Whether the same look showed the booking's key on a cancelled
            // detail only: the server holds it taken back.
            bool keptCancelled = false;
            try {
                found = server.standing(b, bill.billCode, known, nullptr, &keptCancelled);
            } catch (const std::exception &e) {
                t.unchecked << repairCause(e);
                continue;
            }
            if (found < 0) {
                // No list of the server shows it: the administrator checks.
                keepRepair(settletext::settleOperation(), bill, b, QStringLiteral("结算中断，记账结果未知"));
                ++t.unknown;
                journalWrite([&] { journal().forget(b.row); });
                continue;
            }
            if (found == 0 && keptCancelled) {
                // Taken back already, by the failed run itself whose note
                // of it was lost: counted as the cashier was told it.
                journalWrite([&] { journal().setUndone(b.row); });
                ++t.undone;
                t.takenBack << countedKey(b);
                continue;
            }
            if (found == 0) {
                // Not there yet, which is not never: its request may still
                // be on its way. It is watched until it can no longer land;
                // a watch that cannot be written leaves the row for the next
                // repair to ask about again.
                if (!journalWrite([&] { journal().watchLate(b.row, run, b); }))
                    t.unchecked << settletext::diskFull();
                ++t.untouched;
                continue;
            }
            b.detailId = found;
            journalWrite([&] { journal().booked(b.row, found); });
        }
        // Each write below that fails leaves the booking listed as
        // standing: the next repair finds it cancelled already ("已经撤销").
        try {
            undoBooking(b, bill.billCode);
            journalWrite([&] { journal().setUndone(b.row); });
            ++t.undone;
            t.takenBack << countedKey(b);
        } catch (const std::exception &e) {
            // Cancelled already: by an earlier try whose answer, or whose
            // note of it, was lost.
            if (cancelledBefore(e)) {
                journalWrite([&] { journal().setUndone(b.row); });
                ++t.undone;
                t.takenBack << countedKey(b);
                continue;
            }
            // A keyed booking the server no longer holds under any id was
            // lost with its file (restored from an older copy, whose ids
            // may name other bills' bookings now): nothing of it stands.
            int held = -1;
            try {
                held = server.held(b);
            } catch (const std::exception &) {
                held = -1;
            }
            if (held == 0) {
                log(QStringLiteral("账单【%1】服务器上已没有本单的这笔会员卡记账（服务器数据可能已从备份恢复），无需撤销。")
                        .arg(bill.billCode));
                journalWrite([&] { journal().setUndone(b.row); });
                continue;
            }
            t.failed << repairCause(e);
        }
    }
    return t;
}

QString SaleSettlement::undoRun(qint64 runId, const BillRef &bill)
{
    // Every booking still standing is taken back; a run whose bookings are
    // all settled one way or the other is forgotten, any other stays for
    // the next start.
    SaleSettleJournal::Run run;
    run.id = runId;
    run.kind = SaleSettleJournal::Settle;
    run.billId = bill.billId;
    run.billCode = bill.billCode;
    run.billGuid = bill.billGuid;
    run.fillDate = bill.fillDate;
    m_journalFailed = false;
    TakeBack t;
    try {
        t = takeBackRun(run);
    } catch (const std::exception &e) {
        // The journal could not even be read: what it lists stays for the
        // repair that runs every three minutes.
        log(QStringLiteral("账单【%1】撤销会员卡记账时出错：").arg(bill.billCode) + repairCause(e));
        return QStringLiteral("\n服务器上本单的会员卡记账未能全部撤销，已记入结算日志，稍后将再次撤销。");
    }
    if (!t.left()) {
        journalWrite([&] { journal().drop(runId); });
        QString text;
        // With a full disk the cashier is told what the server holds: the
        // journal may still list bookings, which the next repair finds
        // taken back.
        if (m_journalFailed)
            text += QStringLiteral("\n服务器上本单的 %1 笔会员卡记账已撤销，账单未结算。").arg(t.taken());
        if (t.unknown > 0)
            text += QStringLiteral("\n另有 %1 笔会员卡记账结果未知，已记入程序日志（Log.txt），请联系管理员与服务器核对。").arg(t.unknown);
        return text;
    }
    const QString note = QStringLiteral("会员卡记账未能全部撤销: ") + (t.failed + t.unchecked).join(QStringLiteral("; "));
    journalWrite([&] { journal().note(runId, note); });
    log(QStringLiteral("账单【%1】").arg(bill.billCode) + note);
    return QStringLiteral("\n服务器上本单的会员卡记账未能全部撤销，已记入结算日志，稍后将再次撤销。");
}

// ---- start-up -------------------------------------------------------------------------------

bool SaleSettlement::OwnRunsLeft()
{
    if (!journal().exists())
        return false;
    const QString own = journal().ownName();
    const QList<SaleSettleJournal::Run> runs = journal().openRuns();
    return std::any_of(runs.begin(), runs.end(), [&](const SaleSettleJournal::Run &r) { return r.owner == own; });
}

QStringList SaleSettlement::RepairInterrupted()
{
    QStringList texts;
    // A run of this program is going on (a wait of its server call lets
    // this in): it is its own to finish, and its bookings are not yet where
    // a repair looks for them.
    if (!journal().exists() || m_journalId > 0 || m_repairing)
        return texts;
    m_repairing = true;
    const auto done = qScopeGuard([this] { m_repairing = false; });
    // This program's mark, made again if somebody removed it, before the
    // marks of programs that are gone are cleared.
    journal().ownName();
    journal().sweepOwners();
    const QList<SaleSettleJournal::Run> runs = journal().openRuns();
    // Each run is claimed in a copy: the list keeps the owners as read, so a
    // run this start repaired never passes for another workstation's.
    for (SaleSettleJournal::Run run : runs) {
        // A run of the same bill that still goes on elsewhere may have sent a
        // booking whose answer it has not written yet; this one waits, so its
        // look at the server cannot take that booking for its own.
        const bool billBusy = std::any_of(runs.cbegin(), runs.cend(), [&](const SaleSettleJournal::Run &other) {
            return other.id != run.id && other.billId == run.billId && other.owner != run.owner
                   && journal().ownerAlive(other);
        });
        const bool ownVoid = run.owner == journal().ownName();
        if (billBusy || !journal().claim(run))
            continue;
        // A merge cut short booked nothing: its claim only goes.
        if (run.kind == SaleSettleJournal::Merge) {
            journal().drop(run.id);
            continue;
        }
        try {
            const QString text = run.kind == SaleSettleJournal::Void ? repairVoid(run, !ownVoid) : repairSettle(run);
            if (!text.isEmpty()) {
                log(text);
                texts << text;
            }
        } catch (const std::exception &e) {
            const QString text = QStringLiteral("账单【%1】上次结算中断，检查时出错：%2").arg(run.billCode, repairCause(e));
            log(text);
            texts << text;
        }
    }
    texts << checkLateBookings();
    // The packages of a settled bill whose answer was lost: sent again
    // under the bill's key, unless a run of the bill (its void) or this
    // program's own sending has them.
    QSet<int> busy;
    for (const SaleSettleJournal::Run &run : journal().openRuns())
        busy.insert(run.billId);
    if (m_fundingBill > 0)
        busy.insert(m_fundingBill);
    for (const QString &text : m_ctx.accounts.ResolveOpenBillPackages([&](int billId) { return busy.contains(billId); })) {
        log(text);
        texts << text;
    }
    return texts;
}

// Whether the settled bill is this run's settlement: a run that booked
// finds its bookings among the bill's stored rows; one that finds none there
// lost the bill to another run (another workstation settled it), and its
// own bookings stand beside that settlement.
bool SaleSettlement::settledByRun(const SaleSettleJournal::Run &run)
{
    QSet<int> stored;
    QSqlQuery q = m_ctx.db.query(QStringLiteral("select ifnull(intCardDetailID,0), ifnull(intAddCentDetailID,0)"
                                                 " from Sale_BillPayDetails where intBillID=?"),
                                  {run.billId});
    while (q.next())
        stored << q.value(0).toInt() << q.value(1).toInt();
    stored.remove(0);
    bool booked = false;
    for (const SaleSettleJournal::Booking &b : journal().bookings(run.id)) {
        if (b.action != SaleSettleJournal::Book || b.undone || b.kind == PackageItems)
            continue;
        // A committed run wrote every answer before its commit: one booking
        // without its answer says this run never got that far.
        if (b.detailId == 0)
            return false;
        if (b.detailId < 0)
            continue;
        booked = true;
        if (stored.contains(b.detailId))
            return true;
        // A batch item keeps its details in its reply.
        for (const char *key : {"DetailID", "AddCentDetailID"})
            if (stored.contains(Tvx_StrTools::GetParamValue(b.items, QString::fromLatin1(key)).toInt()))
                return true;
    }
    return !booked;
}

QString SaleSettlement::repairSettle(const SaleSettleJournal::Run &run)
{
    const BillRef bill{run.billId, run.billCode, run.billGuid, run.fillDate, false};
    if (m_ctx.sale.IsBillAccounted(bill.billId) && settledByRun(run)) {
        // Committed: the settlement is whole, only its journal row was left.
        journal().drop(run.id);
        return QString();
    }
    // Never committed here: every booking the server holds is taken back.
    const TakeBack t = takeBackRun(run);
    if (!t.left() && m_ctx.sale.IsBillAccounted(bill.billId)) {
        // Another run settled the bill: this one's bookings went back.
        journal().drop(run.id);
        if (t.taken() == 0 && t.unknown == 0)
            return QString();
        return QStringLiteral("账单【%1】已由另一次结算完成；上次中断的结算已撤销服务器上的 %2 笔会员卡记账。")
                   .arg(bill.billCode)
                   .arg(t.taken())
               + (t.unknown > 0 ? QStringLiteral("另有 %1 笔记账结果未知，已记入程序日志（Log.txt），请联系管理员与服务器核对。").arg(t.unknown)
                                : QString());
    }
    if (t.left()) {
        journal().note(run.id, (t.failed + t.unchecked).join(QStringLiteral("; ")));
        // Only what is known to stand is said to stand: a booking the server
        // could not be asked about may never have landed.
        if (t.failed.isEmpty())
            return QStringLiteral("账单【%1】上次结算时程序中断，账单未结算；%2 笔会员卡记账暂时无法向服务器核对（%3），稍后将再次核对并撤销。")
                .arg(bill.billCode)
                .arg(t.unchecked.size())
                .arg(t.unchecked.join(QStringLiteral("; ")));
        return QStringLiteral("账单【%1】上次结算时程序中断，账单未结算；服务器上有 %2 笔会员卡记账暂时无法撤销（%3），稍后将再次撤销。")
            .arg(bill.billCode)
            .arg(t.failed.size())
            .arg(t.failed.join(QStringLiteral("; ")));
    }
    journal().drop(run.id);
    if (t.unknown > 0)
        return QStringLiteral("账单【%1】上次结算时程序中断，账单未结算；已撤销 %2 笔会员卡记账，另有 %3 笔记账结果未知，已记入程序日志（Log.txt），请联系管理员与服务器核对。")
            .arg(bill.billCode)
            .arg(t.taken())
            .arg(t.unknown);
    if (t.taken() > 0)
        return QStringLiteral("账单【%1】上次结算时程序中断，账单未结算，已撤销服务器上的 %2 笔会员卡记账。").arg(bill.billCode).arg(t.taken());
    return QStringLiteral("账单【%1】上次结算时程序中断，账单未结算，请重新结算。").arg(bill.billCode);
}

// ---- bookings that land late ----------------------------------------------------------------

// A booking whose request was still on its way when its run was taken back
// lands on the server after that. Each such request is watched: a look at
// the server that finds its booking takes it back; one that cannot land any
// more (sent longer ago than the late window) is let go.
QStringList SaleSettlement::checkLateBookings()
{
    QStringList texts;
    const QList<SaleSettleJournal::LateWatch> watches = journal().lateWatches();
    QSet<qint64> watched;
    for (const SaleSettleJournal::LateWatch &w : watches)
        watched << w.id;
    for (auto it = m_watchSeen.begin(); it != m_watchSeen.end();)
        it = watched.contains(it.key()) ? std::next(it) : m_watchSeen.erase(it);
    if (watches.isEmpty())
        return texts;
    ServerDetails server(m_ctx.accounts, shopAccount());
    for (const SaleSettleJournal::LateWatch &w : watches) {
        // How long it may still land is the programs' own running time since
        // the watch was first seen: the sending workstation's clock may
        // differ from this one by minutes or hours (a wrong time zone), and
        // the request went out before the watch was written. It is kept in
        // the journal, so a program started again goes on from there rather
        // than watching for ever.
        const qint64 seenAt = m_watchSeen.contains(w.id) ? m_watchSeen.value(w.id)
                                                         : m_clock.elapsed() - journal().lateWatchWatched(w.id);
        m_watchSeen.insert(w.id, seenAt);
        // A note that cannot be written (a full disk) only makes the watch
        // last longer.
        journalWrite([&] { journal().noteLateWatchWatched(w.id, m_clock.elapsed() - seenAt); });
        const bool expired = m_clock.elapsed() - seenAt > qint64(m_lateWindowSec) * 1000;
        const auto runOfBill = [&] {
            const QList<SaleSettleJournal::Run> runs = journal().openRuns();
            return std::any_of(runs.cbegin(), runs.cend(), [&](const SaleSettleJournal::Run &r) { return r.billId == w.billId; });
        };
        // A run of the bill going on, or waiting for its repair, books under
        // the same bill code: its bookings are not told apart before it ends.
        if (runOfBill())
            continue;
        SaleSettleJournal::Booking b = w.booking;
        QSet<qint64> known = knownDetails(w.billId);
        int found = 0;
        qint64 foundKey = 0;
        try {
            found = server.standing(b, w.billCode, known, &foundKey);
        } catch (const std::exception &e) {
            // Asked again at the next look.
            log(QStringLiteral("账单【%1】核对迟到的会员卡记账时出错：%2").arg(w.billCode, repairCause(e)));
            continue;
        }
        if (found <= 0) {
            if (expired || found < 0)
                journal().endWatch(w.id);
            continue;
        }
        // Looked at again after the server's list was read: a run of the
        // bill opened meanwhile (on any workstation) may have made what was
        // found, and so may one that settled the bill since. Any run that
        // opened before this look is in the journal now or has ended; one
        // that ended either settled (its bookings are the bill's stored
        // rows) or took its own bookings back.
        if (runOfBill() || knownDetails(w.billId).contains(foundKey))
            continue;
        b.detailId = found;
        try {
            undoBooking(b, w.billCode);
        } catch (const std::exception &e) {
            if (!cancelledBefore(e)) {
                log(QStringLiteral("账单【%1】迟到的会员卡记账暂时无法撤销：%2").arg(w.billCode, repairCause(e)));
                continue;
            }
        }
        journal().endWatch(w.id);
        m_watchSeen.remove(w.id);
        texts << QStringLiteral("账单【%1】结算放弃后到达服务器的 1 笔会员卡记账已撤销。").arg(w.billCode);
    }
    return texts;
}

// ---- finishing a void ----------------------------------------------------------------------

// A cancel an earlier version planned names no key, though the booking it
// takes back was sent under one (a bill settled by this version): the key
// the bill's stored row keeps is the booking's, and the server takes the
// booking back under it alone. Cancels of count settle rows find their keys
// in their own time details when they are sent.
SaleSettleJournal::Booking SaleSettlement::withStoredKey(const SaleSettleJournal::Booking &b, int billId)
{
    const auto param = [&](const char *name) { return Tvx_StrTools::GetParamValue(b.items, QString::fromLatin1(name)); };
    if (b.detailId <= 0 || b.kind == PackagesBlankOut || b.kind == CountSettleRow || !param("BookingKey").isEmpty()
        || param("PayMode").toInt() == pmCountSettle)
        return b;
    const bool earned = b.kind == PointsEarned || param("Mode") == QLatin1String("2");
    const QString key =
        earned ? m_ctx.db
                     .scalar(QStringLiteral("select ifnull(max(vhrAddCentBookingKey),'') from Sale_BillPayDetails"
                                            " where intBillID=? and intType=? and intAddCentDetailID=?"),
                             {billId, int(bcSaleBill), b.detailId})
                     .toString()
               : m_ctx.db
                     .scalar(QStringLiteral("select ifnull(max(vhrBookingKey),'') from Sale_BillPayDetails"
                                            " where intBillID=? and intType=? and intCardDetailID=? and intPayMode=?"),
                             {billId, int(bcSaleBill), b.detailId, b.payMode})
                     .toString();
    SaleSettleJournal::Booking keyed = b;
    if (!key.isEmpty())
        Tvx_StrTools::SetParamValue(keyed.items, QStringLiteral("BookingKey"), key);
    return keyed;
}

// Every cancel of a void run not yet marked done is settled with the
// server: one the server holds cancelled already (its answer was lost on
// the way, or an earlier void sent it) is done; any other is sent. A keyed
// booking the server still holds is never let go of; a cancel no list of
// the server shows, refused, goes to the administrator; one the
// server could not be asked about or did not answer stays for a later try.
// Answers the causes of what stays; `toCheck` counts the records.
QStringList SaleSettlement::finishVoidCancels(qint64 run, const BillRef &bill, const QString &checkCause, int &toCheck)
{
    QStringList failed;
    ServerDetails server(m_ctx.accounts, shopAccount());
    for (const SaleSettleJournal::Booking &planned : journal().bookings(run)) {
        if (planned.action != SaleSettleJournal::Cancel || planned.undone)
            continue;
        const SaleSettleJournal::Booking b = withStoredKey(planned, bill.billId);
        if (b.kind == PackagesBlankOut) {
            try {
                m_ctx.accounts.BlankOutBillPackages(bill.billId);
                journal().setUndone(b.row);
            } catch (const std::exception &e) {
                failed << repairCause(e);
            }
            continue;
        }
        int seen = -1;
        try {
            seen = server.cancelled(b, bill.billCode);
        } catch (const std::exception &e) {
            failed << repairCause(e);
            continue;
        }
        if (seen == 1) {
            journal().setUndone(b.row);
            continue;
        }
        try {
            undoBooking(b, bill.billCode);
            journal().setUndone(b.row);
        } catch (const TRemoteSvrException &e) {
            failed << repairCause(e);
        } catch (const std::exception &e) {
            if (cancelledBefore(e)) {
                journal().setUndone(b.row);
                continue;
            }
            // A booking still queued in the shop's mirror (minus its call)
            // is cancelled there once the replay lets go of it.
            if (seen == 0 || b.detailId < 0) {
                failed << repairCause(e);
                continue;
            }
            // A keyed booking the server still holds stands, whatever its
            // refusal says: the bill stays settled until it goes back.
            // Only one the server no longer holds under its key (its file
            // restored from an older copy) lets the void go on.
            if (!Tvx_StrTools::GetParamValue(b.items, QStringLiteral("BookingKey")).isEmpty()) {
                int held = -1;
                try {
                    held = server.held(b);
                } catch (const std::exception &) {
                    held = -1;
                }
                if (held != 0) {
                    failed << repairCause(e);
                    continue;
                }
            }
            // No list shows whether an earlier try already sent it: the
            // refusal may mean just that, so the administrator checks.
            keepRepair(settletext::voidOperation(), bill, b, checkCause + repairCause(e));
            journal().setUndone(b.row);
            ++toCheck;
        }
    }
    return failed;
}

void SaleSettlement::backOutLocally(const BillRef &bill)
{
    DbLockGuard guard(m_ctx.lock, settletext::settleLockTag());
    DbConnection &db = m_ctx.db;
    DbTransaction tx(db);
    m_ctx.sale.BackOutUnionChildren(bill.billId);
    if (!m_ctx.sale.BackOutBill(bill.billId, 2))
        throw Exception(QStringLiteral("单据回滚失败！"));
    BillMultiPay(db, [this] { return now(); }).DeleteStoredPayment(bill.billId);
    tx.commit();
}

// A void is journaled only once the cashier and the administrator agreed to
// it and its stock was found revocable, right before its first server call:
// whatever it got to, the next start finishes it.
QString SaleSettlement::repairVoid(const SaleSettleJournal::Run &run, bool interrupted)
{
    const BillRef bill{run.billId, run.billCode, run.billGuid, run.fillDate, false};
    if (m_ctx.sale.IsBillBackOut(bill.billId)) {
        journal().drop(run.id);
        return QString();
    }
    // Its plan (written in one go before the first call) never made it to
    // the journal (cut short, or a full disk): nothing was sent, and the bill
    // simply stays settled.
    if (journal().bookings(run.id).isEmpty()) {
        journal().drop(run.id);
        return QString();
    }
    int toCheck = 0;
    const QStringList failed = finishVoidCancels(run.id, bill, QStringLiteral("作废中断，撤销结果需核对："), toCheck);
    if (!failed.isEmpty()) {
        journal().note(run.id, failed.join(QStringLiteral("; ")));
        return QStringLiteral("账单【%1】上次作废时程序中断，服务器上的撤销未能全部完成（%2），下次启动时将继续作废。")
            .arg(bill.billCode, failed.join(QStringLiteral("; ")));
    }
    try {
        backOutLocally(bill);
    } catch (const std::exception &e) {
        // The server's side is done: the run stays, so a later start or a
        // second void of the bill finishes it.
        const QString cause = repairCause(e);
        journal().note(run.id, cause);
        return QStringLiteral("账单【%1】上次作废未完成，本地作废失败：%2").arg(bill.billCode, cause)
               + voidLeftText(run.id);
    }
    journal().drop(run.id);
    // This program's own void that waited for the server is simply done.
    QString text = interrupted ? QStringLiteral("账单【%1】上次作废时程序中断，已在本次启动时完成作废。").arg(bill.billCode)
                               : QStringLiteral("账单【%1】单据作废成功！").arg(bill.billCode);
    if (toCheck > 0)
        text += QStringLiteral("其中 %1 笔会员卡记账的撤销结果未知，已记入程序日志（Log.txt），请联系管理员与服务器核对。").arg(toCheck);
    return text;
}

} // namespace quellix
