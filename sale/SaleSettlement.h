#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quellix {

class BillMultiPay;
class DbConnection;
class DbLock;
class ISaleStock;
class TDM_Sale;
class Tdm_AccountMgr;
class Tdm_DAO;

// The data side of ending a bill at the cashier: settlement and void.
//
// A settlement touches three places: the stock (local), the card accounts
// on the chain's server and the bill with its pay lines (local). The two
// local parts share one transaction, so they land together or not at all.
// The server's bookings cannot join that transaction, so before anything is
// sent a journal row names the bill (committed on its own); the row is
// removed by the very transaction that marks the bill settled. A row found
// at the next start therefore means bookings may stand on the server for a
// bill that is not settled here; RepairInterrupted takes them back or says
// what is left for the administrator.
//
// It shows nothing: the window asks, checks rights and shows the texts of
// the exceptions raised here.
class SaleSettlement
{
public:
    struct Context
    {
        DbConnection *db = nullptr;
        TDM_Sale *sale = nullptr;
        ISaleStock *stock = nullptr;
        DbLock *lock = nullptr;
        Tdm_DAO *dao = nullptr;
        Tdm_AccountMgr *accounts = nullptr;
        // Completes the open dispatches of the bill's lines
        // (Tdm_Arrange::CompleteBillArranges).
        std::function<void(int billId)> CompleteDispatches;
        std::function<QDateTime()> Now;   // the business clock
        std::function<QString()> UserName;
        std::function<void(const QString &line)> Log;
    };
    struct BillRef
    {
        int billId = 0;
        QString billCode;
        QString billGuid;
        QDate fillDate;
        bool completeDispatches = false;   // dispatch enabled in the cashier and set to complete on settle
    };
    // The payment frame's apply (BillMultiPay::ApplyPayments).
    using ApplyPayments = std::function<void(int billId, const QString &billCode, bool reverse)>;

    explicit SaleSettlement(Context context);
    ~SaleSettlement();
    SaleSettlement(const SaleSettlement &) = delete;
    SaleSettlement &operator=(const SaleSettlement &) = delete;

    // After the window's own checks (count-card times, bound card, card
    // password): books the stock, applies the payment and marks the bill
    // settled under the lock "前台收银 保存结算明细设置账单已结", queues its
    // upload, settles its merged bills and completes its dispatches. Raises
    // "结算失败,出库未完成!" or "结算失败: " + cause; true when the bill was
    // marked settled.
    bool SettleCore(const BillRef &bill, const ApplyPayments &apply);
    // The data steps after a settlement.
    void RebuildItemPayShares(int billId);   // under the lock "账单生成项目结算明细"
    void FundPackages(int billId);           // raises the cause (the window asks whether to void)
    void QueueRecalc(int billId);            // day recalculation, mode 1
    // Void, after the window's checks and prompts: the bill's packages
    // blanked out ("作废账单失败，撤销该单充的套餐时出现错误：%s"), payments
    // reversed, merged children voided, the bill backed out with upload
    // mode 2. The stock is checked revocable before any payment is reversed.
    void VoidBill(const BillRef &bill, const ApplyPayments &apply);
    // Start-up: settlements cut short are repaired or reported (one text per
    // bill); empty when there were none.
    QStringList RepairInterrupted();

    // Call once after the payment's card hooks are connected: every card
    // booking the payment makes while SettleCore or VoidBill runs is then
    // written to the journal before it is sent and again with its detail id
    // when the server answers, so a run cut short can be repaired.
    void JournalBookings(BillMultiPay &pay);
    // What went wrong after the bill was already settled (completing its
    // dispatches): the window shows these texts. Emptied by the call.
    QStringList TakeWarnings();

private:
    class Journal;
    class ActiveRun;
    struct JournalBooking;
    struct JournalRun;
    // What a journaled booking was, so it can be taken back.
    enum BookingKind { CardPay = 1, PointsPay = 2, CreditPay = 3, PointsEarned = 4, BatchPay = 5, PackageItems = 6 };

    void require() const;
    Journal &journal();
    void log(const QString &line) const;
    QString userName() const;
    QDateTime now() const;
    QString undoRun(qint64 run, const BillRef &bill);
    void undoBooking(const JournalBooking &booking);
    QString keepVoidCancels(qint64 run, const BillRef &bill, const QString &cause);
    void keepRepair(const QString &operation, const BillRef &bill, const JournalBooking &booking, const QString &cause);
    QString repairSettle(const JournalRun &run);
    QString repairVoid(const JournalRun &run);
    static int undoKindOf(int payMode);
    template <class Call>
    int journaled(int kind, int payMode, int card, double money, Call &&call);
    template <class Call>
    void journaledItems(int kind, int payMode, int card, const QStringList &items, Call &&call);
    void noteUndone(int kind, int payMode, int detailId);

    Context m_ctx;
    std::unique_ptr<Journal> m_journal;
    qint64 m_journalId = 0;
    QStringList m_warnings;
};

} // namespace quellix
