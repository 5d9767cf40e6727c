#pragma once

#include "SaleSettleJournal.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quellix {

class Tdm_RemoteSvr;

class BillMultiPay;
class DbConnection;
class DbLock;
class ISaleHost;
class ISaleStock;
class TDM_Sale;
class Tdm_AccountMgr;
class Tdm_Arrange;
class Tdm_DAO;

// The data side of ending a bill at the cashier: settlement and void.
//
// A settlement touches three places: the stock (local), the card accounts
// on the chain's server and the bill with its pay lines (local). The server
// is slow next to the database, so its calls are made while nothing local is
// held: no open transaction, no database lock, so other writers go on. The
// local parts follow as one short transaction. Every server call is written
// to the settlement journal (SaleSettleJournal) before it is sent; a run cut
// short is finished or taken back at the next start (RepairInterrupted),
// asking the server where the journal cannot know the outcome.
//
// It shows nothing: the window asks, checks rights and shows the texts of
// the exceptions raised here.
class SaleSettlement
{
public:
    // What a settlement works over; the references are what every
    // settlement needs, so a graph that lacks one does not compile.
    struct Context
    {
        DbConnection &db;
        TDM_Sale &sale;
        ISaleStock &stock;
        DbLock &lock;
        // The item pay shares are rebuilt through the data access object, the
        // cards booked and the packages funded through the card accounts.
        Tdm_DAO &dao;
        Tdm_AccountMgr &accounts;
        // Completes the open dispatches of the bill's lines; none in a
        // test's settlement.
        Tdm_Arrange *arrange = nullptr;
        // The business clock, the cashier's name and the log; without it (a
        // test's settlement) the wall clock, no name and no log lines.
        ISaleHost *host = nullptr;
        // The shop's account on the chain's server: the server names the
        // shop that made each booking by it, so a repair never mistakes a
        // booking of another shop (which numbers its bills alike) for its
        // own. Without it (a test's settlement) the bookings are not told
        // apart by shop.
        const Tdm_RemoteSvr *remote = nullptr;
    };
    struct BillRef
    {
        int billId = 0;
        QString billCode;
        QString billGuid;
        QDate fillDate;
        bool completeDispatches = false;   // dispatch enabled in the cashier and set to complete on settle
        bool fundPackages = false;         // the package-card new features are on: the bill's packages are funded
        // The lines and merged bills the payment was made for (BillContent
        // when the cashier's settlement began); empty: not compared.
        QString content = QString();
    };
    // What a settlement came to. Once `settled`, nothing that fails after
    // takes the settlement back: it is told instead.
    struct Outcome
    {
        bool settled = false;
        // Failures after the bill was settled (its dispatches, its item pay
        // shares), one text each.
        QStringList warnings;
        // Why the bill's packages could not be funded; empty when they were
        // (the window asks whether to void the bill).
        QString packagesFailure;
    };

    explicit SaleSettlement(Context context);
    ~SaleSettlement();
    SaleSettlement(const SaleSettlement &) = delete;
    SaleSettlement &operator=(const SaleSettlement &) = delete;

    // The whole settlement, after the window's checks and prompts: the
    // payment's bookings journaled, SettleCore, the bill on screen marked
    // settled, its item pay shares rebuilt, its packages funded and the
    // day's recalculation queued. Raises what SettleCore raises; everything
    // after the bill is settled is reported in the outcome.
    Outcome Settle(const BillRef &bill, BillMultiPay &pay);
    // After the window's own checks (count-card times, bound card, card
    // password): books the payment's card effects on the server, then
    // books the stock, writes the pay rows and marks the bill
    // settled in one transaction under the lock "前台收银 保存结算明细设置账单已结",
    // with its upload listing and its merged bills; completes its
    // dispatches. Raises "结算失败,出库未完成!" or "结算失败: " + cause; true
    // when the bill was marked settled.
    bool SettleCore(const BillRef &bill, BillMultiPay &pay);
    // The bill's lines and those of the bills merged into it, as stored: a
    // settlement whose bill no longer holds what its payment was made for
    // (a merge or a change saved during the cashier's prompts) is refused
    // before anything is booked.
    QString BillContent(int billId);
    // The data steps after a settlement.
    void RebuildItemPayShares(int billId);   // under the lock "账单生成项目结算明细"
    void FundPackages(int billId);           // raises the cause (the window asks whether to void)
    void QueueRecalc(int billId);            // day recalculation, mode 1
    // Void, after the window's checks and prompts: the stock is tried
    // first; then on the server the bill's packages are blanked out
    // ("作废账单失败，撤销该单充的套餐时出现错误：%s") and the payment's card
    // effects cancelled; then, in one transaction, the merged children
    // voided, the bill backed out with upload mode 2 and its pay rows removed.
    // A cancel that fails or gets no answer is checked against what the
    // server holds under the bill (one already cancelled is done) and sent
    // again; what still cannot be settled keeps the void in the journal for
    // the next void of the bill or the next start, and the bill settled.
    void VoidBill(const BillRef &bill, BillMultiPay &pay);
    // Start-up: settlements and voids cut short are finished, taken back or
    // reported (one text per bill); empty when there were none.
    // Only runs whose program is gone are taken (each by one workstation),
    // and bookings that reached the server after their run was given up are
    // taken back; called again later, it does the same for what came since.
    QStringList RepairInterrupted();
    // Whether runs this program took for repair are still in the journal:
    // the server did not let their bookings be finished or taken back yet.
    bool OwnRunsLeft();
    // How long a booking request that got no answer may still reach the
    // server: until then a run given up keeps looking for it.
    // The window is this program's own time since it first saw the watch:
    // the sender's clock is never compared with this one.
    void SetLateBookingWindow(int seconds) { m_lateWindowSec = seconds; }
    // How long a run without an owner's mark (an earlier version's, or one
    // whose mark was removed) is left alone after this program first sees it.
    void SetUnknownOwnerWait(int seconds) { journal().setUnknownOwnerWait(seconds); }

    // Settle and VoidBill call it; once per payment, after its card
    // bookings are connected: every card
    // booking and cancel the payment makes while SettleCore or VoidBill runs
    // is then written to the journal before it is sent and marked when the
    // server answers, so a run cut short can be repaired.
    void JournalBookings(BillMultiPay &pay);
    // What went wrong after the bill was already settled (completing its
    // dispatches): the window shows these texts. Emptied by the call.
    QStringList TakeWarnings();

private:
    class ActiveRun;
    class ServerDetails;
    class JournaledBookings;
    // What a journaled call was, so it can be taken back or checked.
    enum BookingKind {
        CardPay = 1, PointsPay = 2, CreditPay = 3, PointsEarned = 4, BatchPay = 5, PackageItems = 6,
        PackagesBlankOut = 7, CountSettleRow = 8
    };
    // The account of the card a kind books on (the server's categories;
    // 0 for the member's credit account and for lists of items).
    static int accountCateOf(int kind);

    SaleSettleJournal &journal();
    void log(const QString &line) const;
    QString userName() const;
    QDateTime now() const;
    QList<SaleSettleJournal::Booking> planVoidCancels(BillMultiPay &pay, int billId);
    QString undoRun(qint64 run, const BillRef &bill);
    void undoBooking(const SaleSettleJournal::Booking &booking, const QString &billCode);
    QStringList finishVoidCancels(qint64 run, const BillRef &bill, const QString &checkCause, int &toCheck);
    SaleSettleJournal::Booking withStoredKey(const SaleSettleJournal::Booking &booking, int billId);
    QString voidPendingText(qint64 run);
    int cancelsGiven(qint64 run);
    // The administrator's record of a booking: its card (the member for
    // credit), its account (AccountCate in the server data) and its amount.
    void keepRepair(const QString &operation, const BillRef &bill, const SaleSettleJournal::Booking &booking,
                    const QString &cause);
    // What taking a run's bookings back came to.
    struct TakeBack
    {
        int undone = 0, untouched = 0, unknown = 0;
        // The run's bookings the server holds taken back, by their keys:
        // those the payment took back itself and those taken back here, so
        // the failed settlement and a later repair of its run count the same.
        QSet<QString> takenBack;
        int taken() const { return int(takenBack.size()); }
        // Causes of what stays: cancels of bookings known to stand that
        // failed, and bookings the server could not be asked about (which
        // may stand or not).
        QStringList failed, unchecked;
        bool left() const { return !failed.isEmpty() || !unchecked.isEmpty(); }
    };
    TakeBack takeBackRun(const SaleSettleJournal::Run &run);
    QSet<qint64> knownDetails(int billId);
    QString shopAccount() const;
    bool settledByRun(const SaleSettleJournal::Run &run);
    QStringList checkLateBookings();
    void backOutLocally(const BillRef &bill);
    QString voidLeftText(qint64 run);
    bool finishOpenVoid(const BillRef &bill);
    qint64 claimBill(SaleSettleJournal::RunKind kind, const BillRef &bill);
    QString busyText(const SaleSettleJournal::Run &run, const QString &busy);
    QString repairSettle(const SaleSettleJournal::Run &run);
    // `interrupted`: the run's program is gone (a start repairs it), not this
    // one's own void that waited for the server.
    QString repairVoid(const SaleSettleJournal::Run &run, bool interrupted = true);
    static int undoKindOf(int payMode);
    template <class Call>
    int journaled(int kind, int payMode, int card, double money, Call &&call, const double *points = nullptr,
                  const QString &items = QString());
    template <class Call>
    bool journaledItems(int kind, int payMode, int card, const QStringList &items, Call &&call);
    void noteUndone(int kind, int payMode, int detailId);
    // A journal write on a path that takes bookings back: one that fails
    // (a full disk) is logged and the take-back goes on; the journal then
    // still lists what was taken back, which a later repair finds
    // cancelled already.
    bool journalWrite(const std::function<void()> &write);
    void markBatchUndone(int detailId);
    // A batch is journaled item by item, each with its card, account and
    // amount, so that a batch whose answer never came can be looked up on
    // the server and taken back like any single booking.
    void journaledBatch(QStringList &items, const std::function<void()> &call);
    static QList<SaleSettleJournal::Booking> batchBookings(const QStringList &items, bool answered);
    // Gives each booking of the batch its key: the batch's, then its place
    // in the list (and in its count items).
    static void keyBatch(QStringList &items, const QString &batchKey);

    Context m_ctx;
    std::unique_ptr<SaleSettleJournal> m_journal;
    qint64 m_journalId = 0;
    QStringList m_warnings;
    int m_lateWindowSec = 30 * 60;
    // When this program first saw each late watch, on its own steady clock.
    QElapsedTimer m_clock;
    QHash<qint64, qint64> m_watchSeen;
    bool m_repairing = false;
    // The bill whose packages this program is sending (0: none).
    int m_fundingBill = 0;
    // The place of the next batch in the open run: with the run's key it
    // makes the key of each booking the batch sends.
    int m_batchPlace = 0;
    // The key the last single booking of the open run was sent under, when
    // the server made it.
    QString m_lastBookingKey;
    // A journal write of the take-back in progress failed.
    bool m_journalFailed = false;
};

} // namespace quellix
