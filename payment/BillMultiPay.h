#pragma once

#include "data_access/PickList.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include "core/tools/Hook.h"

namespace quellix {

class DbConnection;

// The wallet side of a whole-bill Alipay / WeChat Pay line (kind 1 / 2),
// which opens dialogs and so is implemented outside the payment.
class IBillTrades
{
public:
    virtual ~IBillTrades() = default;
    // The trade dialog: the kept trade's id, 0 when nothing was charged.
    virtual int Charge(int kind, double money, double beforePreferent) = 0;
    // The give-back dialog of a kept trade; it shows its own failures.
    virtual void GiveBack(int tradeId, int kind) = 0;
    // A Yes/No question to the cashier.
    virtual bool Confirm(const QString &question) = 0;
    // The trade still paid that paid one of the bill's rows, 0 when none.
    virtual int PaidTrade(int billId, int &kind) = 0;
    // Keeps the trade with the bill's row of its pay mode.
    virtual void Link(int tradeId, int billId) = 0;
    virtual QString NotChargedText(int kind) = 0;
    virtual QString VoidQuestion(int kind) = 0;
};

// The card accounts as the payment books on them. Every method with a
// trial flag only asks on a trial and changes no account. Bookings answer the
// account detail id they made (0 on a trial); the payment keeps it to take
// the booking back when a later step fails.
class ICardBookings
{
public:
    virtual ~ICardBookings() = default;

    // ---- bookings, line by line ---------------------------------------------
    virtual int PayByMoneyCard(bool trial, int card, double money, double &realMoney) = 0;
    virtual int PayByPoints(bool trial, int card, double points) = 0;
    virtual int PayByTimeCard(bool trial, int card, double money, int times, double &realMoney) = 0;
    virtual int PayByMemberCredit(bool trial, int member, double money, double &realMoney) = 0;
    // Whether a payment earns points on the bound card at all.
    virtual bool BooksPoints() = 0;
    // Points a line earns; answers the points detail id (0 on a trial).
    virtual int AddPayPoints(bool trial, int payMode, int card, double payMoney, double realMoney,
                             double &points) = 0;
    // The key the last booking of a line was sent under, when the server
    // made it; empty for one made without a key or answered offline. Its
    // cancel names it.
    virtual QString LastBookingKey() { return QString(); }
    // Count settle: the paid items' list (ID, AccountID, Time, Money), the
    // card side writes DetailID, AccountCate, FundMoney, AccountMoney,
    // TimeSurplus, MoneySurplus and InBalance back into it. False when the
    // card side books a count settle only inside the bill's batch.
    virtual bool PayPackageItems(bool trial, int card, const QString &billCode, QStringList &items) = 0;

    // ---- the whole bill as one list ---------------------------------------------
    // Whether the card side takes the bill's bookings and their cancels as
    // one list; else line by line.
    virtual bool BooksByBatch() = 0;
    // The replies come back in the same items.
    virtual void BatchCardPay(bool trial, QStringList &items) = 0;
    virtual void BatchCardPayCancel(const QStringList &items) = 0;

    // ---- taking bookings back ------------------------------------------------------
    virtual void UndoCardPay(int payMode, int detailId, double payMoney, int payTime, const QString &bookingKey) = 0;
    virtual void UndoPayPoints(int detailId, double points, const QString &bookingKey) = 0;
    // Takes back the account details (DetailID) of a count-settle list.
    virtual void UndoPackageItems(const QStringList &items) = 0;
};

// A member card as a pay line and the card dialogs read it.
struct PayCardInfo
{
    int cardID = 0;
    int memberID = 0;
    QString memberName;
    QString cardNo;
    QString cardTypeName;
    bool moneyCard = false; // a stored-value card (sale kind 1)
    bool timeCard = false;  // a count card: the card dialog lists its time items
    double surplusMoney = 0;
    double validSurplusMoney = 0; // what a line may take from it
    double creditMoney = 0;
    double validCreditMoney = 0;
    double centSurplus = 0; // points
    int surplusTime = 0;
    int validSurplusTime = 0; // old count card: times a line may take
    double totalAccountSurplus = 0; // package card: every account together
};

// A member's credit account as a credit pay line reads it.
struct MemberCreditAccount
{
    int accountID = 0; // 0: the member keeps no credit account
    double accountSurplus = 0; // below 0 by what the member owes
    double limitMoney = 0;     // below 0: the member may owe without limit
    bool canUsed = false;
    QString cause; // why it cannot be used
    QString memberName;
};

// One count item of a card: what it pays and the times left on it.
struct CardTimeItem
{
    int accountID = 0;
    int timeCardPayItemID = 0; // the item it pays
    QString payItem;
    double surplusTime = 0;
    double validSurplusTime = 0;
};

// The member cards and credit accounts as the payment and its card dialogs
// look them up.
class IPayCardLookUp
{
public:
    virtual ~IPayCardLookUp() = default;
    // None: the card is not known.
    virtual std::optional<PayCardInfo> CardInfo(int card) = 0;
    // None: the member's credit account cannot be had.
    virtual std::optional<MemberCreditAccount> MemberCreditInfo(int member) = 0;
    // The card of a number; 0: none.
    virtual int FindCardByNumber(const QString &cardNo) = 0;
    virtual bool CheckCardPassword(int card, const QString &password) = 0;
    // The count items of a card; empty: none.
    virtual QList<CardTimeItem> PackageTimeItems(int card) = 0;
};

// Pay modes of a payment line (intPayMode); 21 to 30 are the extra modes.
enum TPayMode {
    pmCash = 1,
    pmMoneyCard = 2,
    pmPoints = 3,
    pmOldCountCard = 4,
    pmCoupon = 5,
    pmBankCard = 6,
    pmCountSettle = 7,
    pmFreeOfCharge = 8,
    pmPrepaid = 9,
    pmMemberCredit = 10,
    pmPresentMoney = 11,
    pmMixed = 10000
};

// Bill kinds of a stored pay line (intType of Sale_BillPayDetails).
enum TBillCate { bcSaleBill = 1, bcDepositBill = 2, bcCreditRepay = 3 };

// One pay line the cashier builds: its mode, what was typed, what it settles
// and the card, points or credit account behind it.
struct PayLine
{
    int id = 0;
    int payMode = 0;
    double cashMoney = 0;    // the amount typed
    double payMoney = 0;     // what the line settles
    double payTime = 0;
    int payTimeOld = 0;      // old count card: times settled
    int corrItemID = 0;
    double centDesc = 0;     // points deducted
    int moneyCardID = 0;
    int availableCardID = 0; // package card
    int timeCardID = 0;
    int creditMemberID = 0;
    QString cardNo;
    QString memberName;
    double cardSurplusMoney = 0;
    double moneyCardCreditMoney = 0;
    double centSurplus = 0;
    int cardSurplusTime = 0; // old count card: times left before payment
    double creditSurplus = 0;
    std::optional<double> creditLimit; // empty: no limit
    double realMoney = 0;
    double accountMoney = 0;
    double addCent = 0;
    double moneyCardSurplusAfter = 0;
    double centSurplusAfter = 0;
    int timeCardSurplusAfter = 0;
    int cardDetailID = 0;
    bool payComplete = false;
    bool shouldCheckAuthor = false; // credit: the administrator consents before settling
    QString afterPayTimeCardSurplus;
};

// A bill item paid inside the bound package card under a count-settle line:
// by times of a time account, or by money only.
struct PaidItem
{
    int id = 0;
    int payDetailID = 0;  // the paying line
    int itemDetailID = 0; // the bill item; below 0 while it is not stored
    int itemID = 0;
    int accountID = 0;
    double payMoney = 0;
    double payTime = 0;
    double fundMoney = 0;
    double accountMoney = 0;
    double timeSurplus = 0;
    double moneySurplus = 0;
    int accountDetailID = 0;
    int accountCate = 0;
    QString bookingKey;   // the settling run's key of its account detail
    bool timePayOnly() const { return payMoney == 0; }
};

// A bill item a card may pay by count (old style), offered to the count-card
// item dialog; a line id in payDetailID means a line pays it.
struct PayableItem
{
    int id = 0;
    int itemID = 0;
    int itemDetailID = 0;
    int payDetailID = 0;
    QString itemName;
    int payItemID = 0;
    QString payItemName;
    double payMoney = 0;
    double rate = 0;
    double amount = 0;
    double shouldPayTime = 0;
    bool shouldPay = true;
    int cardID = 0;
    bool currCardCanPay = false;
    int accountID = 0;
    double cardPayItemSurplus = 0;
    bool payed() const { return payDetailID > 0; }
};

// A bill item the bill marked paid inside the bound package card (new
// style): by times of a time account (consumeCate 1) or by money only (2);
// any other kind is no card pay.
struct ItemCardPay
{
    int consumeCate = 0;
    int payBandAccountID = 0;
    int itemID = 0;
    int itemDetailID = 0;
    double amount = 0;
    double timeSurplus = 0;
    double payMoney = 0;
};

// The bill's items as the payment sees them. The sale bill implements it;
// the payment never reaches a window through it.
class IPayBillItems
{
public:
    virtual ~IPayBillItems() = default;
    // New style: the bill items marked paid inside the card.
    virtual QList<ItemCardPay> ItemCardPays() = 0;
    // Old style: the bill items a count card may pay (no id, no paying line).
    virtual QList<PayableItem> PayableItems() = 0;
    // The stored entry of a bill item; none when the bill keeps no stored
    // entries (then no item rows are written).
    virtual std::optional<int> ResolveEntryID(int itemDetailId) = 0;
    // The paid items changed.
    virtual void ItemPaysChanged() = 0;
    // The items settled inside the card: each names its bill item
    // (itemDetailID) and the card account that pays it (accountID).
    virtual void MarkItemsCardPaid(const QList<PaidItem> &items) = 0;
    // The lines' real money was asked of the card side again; the bill's
    // commission coefficient follows it.
    virtual void RealMoneyCalculated(double realMoney) = 0;
};

// What the bill asks for and the card bound to it.
struct PayTotals
{
    int shouldItemTimePayItems = 0; // bill items payable by count inside a package card
    double shouldPayMoney = 0;
    double beforePreferentMoney = 0;
    double afterDiscountMoney = 0;
    double shouldPayQuantity = 0;
    int shouldPayTimeOld = 0;
    int boundMoneyCard = 0;
    int boundCountCard = 0;
    int boundPackageCard = 0;
    double bandCardMoney = 0;             // the package card's total balance
    double bandCardMoneyAccountMoney = 0; // its money accounts
    double centRate = 1;                  // money value of one point
};

// The outcome of a typed amount or typed times: posted, or refused with the
// message the frame shows (the line is then left as it was, or restored).
struct PayTyping
{
    bool posted = false;
    QString message;
};

// The payment of the sale bill being edited, without any widget: the pay
// lines, what is still unpaid, the typing rules of every mode, and the one
// place where a payment reaches the card accounts and the database. Every
// card effect goes through the card bookings the cashier connects, so a failed booking
// can be undone here before the cashier sees the error.
class BillMultiPay
{
public:
    using Clock = std::function<QDateTime()>;

    BillMultiPay(DbConnection &db, Clock now);
    BillMultiPay(const BillMultiPay &) = delete;
    BillMultiPay &operator=(const BillMultiPay &) = delete;

    // ---- the card accounts ----------------------------------------------------
    // None: the payment books nothing on a card (a card line cannot be
    // applied, "功能尚未提供").
    void SetCardBookings(ICardBookings *bookings) { m_bookings = bookings; }
    ICardBookings *CardBookings() const { return m_bookings; }
    // None: a card put on a line keeps the balances the line has, and no
    // member's credit can be used.
    void SetCardLookUp(IPayCardLookUp *lookUp) { m_lookUp = lookUp; }
    IPayCardLookUp *CardLookUp() const { return m_lookUp; }
    // The bill's items; none: the payment marks no items and keeps no
    // item rows.
    void SetBillItems(IPayBillItems *items) { m_itemFrame = items; }
    IPayBillItems *BillItems() const { return m_itemFrame; }
    // Called after each line post while a pay-line dialog is open.
    Hook<void()> OnLinePosted{"BillMultiPay::OnLinePosted", HookUse::Listener};
    // The operation log: a booking that could not be taken back after a
    // failed settlement is written there with its card and amount (the
    // settlement's journal keeps it for the repair at the next start).
    Hook<void(const QString &text)> OnLog{"BillMultiPay::OnLog"};

    // ---- whole-bill Alipay / WeChat Pay trades ----------------------------------
    // Start-up publishes the wallet every new payment takes; none: a
    // whole-bill line cannot be charged ("功能尚未提供") and a void offers
    // no refund.
    static void SetDefaultTrades(IBillTrades *trades);
    void SetTrades(IBillTrades *trades) { m_trades = trades; }

    // ---- settings the cashier sets ------------------------------------------
    struct Settings
    {
        bool newStyle = false;    // package-card new features (EnableACNewStyle)
        bool alipayWhole = false; // Alipay_CanRealPay above 0
        bool weChatWhole = false; // WeiXin_CanRealPay above 0
    };
    Settings &settings() { return m_settings; }
    const Settings &settings() const { return m_settings; }
    // The cashier's pay-mode list (name, mode) in its order.
    void SetPayModeList(const PickList &modes) { m_payModes = modes; }
    const PickList &PayModeList() const { return m_payModes; }

    // ---- the bill and its lines ----------------------------------------------
    PayTotals &totals() { return m_totals; }
    const PayTotals &totals() const { return m_totals; }
    QList<PayLine> &lines() { return m_lines; }
    const QList<PayLine> &lines() const { return m_lines; }
    QList<PayableItem> &payableItems() { return m_payableItems; }
    // Old style: the bill's items from the item frame (nothing with the
    // new features on).
    void LoadPayableItems();
    // Old style: the count-card items the dialog assigned to the line settle
    // on it; false when the line pays none.
    bool TakePayableItems(int index);
    QList<PaidItem> &paidItems() { return m_paidItems; }
    const QList<PaidItem> &paidItems() const { return m_paidItems; }
    // A new empty line at the end; answers its index.
    int AddLine(int payMode);
    // Removes a line (never the first).
    void RemoveLine(int index);
    // One new empty line; the paid items go with the old lines.
    void ResetLines();

    // ---- what the bill asks for and the bound card ---------------------------
    // Each returns whether the lines were reset.
    bool SetShouldPay(int itemsByCount, double quantity, double money, double beforePreferent, double afterDiscount);
    bool SetShouldPayTime(int times);
    void SetMoneyCard(int card);
    void SetTimeCard(int card);
    void SetAvailableCard(int card);
    void SetBoundMemberID(int member) { m_boundMemberId = member; }
    int BoundMemberID() const { return m_boundMemberId; }
    // 1 money card, 2 count card, 3 package card, 0 none.
    int BoundCardKind() const;
    bool HasAvailableCard() const { return m_totals.boundPackageCard > 0; }
    bool IsPackageNewStyle() const { return m_settings.newStyle && HasAvailableCard(); }
    // The pay modes the bill can be paid by now, named as the frame shows them.
    PickList PayModeChoices() const;
    // The first line takes the mode (a money card that pays nothing falls
    // back to cash); answers the message of a refused line rule, if any.
    QString SelectPayMode(int payMode);
    // The combo's own choice: the lines start again with that mode, its
    // amount filled in. "初始结算" starts them again without filling: the
    // line takes the mode and the bound card and waits for the cashier, so
    // a bill a card would pay whole can be paid partly in points or another
    // way.
    QString ChoosePayMode(int payMode, bool autoFill = true);
    bool IsStoredBillView() const { return m_storedView; }
    int BandCardTime() const { return m_bandCardTime; }
    // Shows a stored bill's payment (0: a new bill).
    void LoadBill(int billId);

    // Money due less the lines' money, to 4 decimals, exactly 0 below half
    // a cent either way.
    double NonPayMoney() const;
    int NonPayTimeOld() const;
    // Most the line may settle: the unpaid money plus what it settles now.
    double LineMaxPayMoney(int index) const;
    bool IsFullyPaid() const;
    bool HasBoundCard() const;
    bool BoundCardUsed() const;
    bool HasMemberCredit() const;
    double GetShouldPayMoney() const { return m_totals.shouldPayMoney; }
    double GetRealMoney() const;
    double PaidMoney() const;
    double FirstPayMoney() const { return m_lines.isEmpty() ? 0 : m_lines.first().payMoney; }
    double OtherPayMoney() const { return PaidMoney() - FirstPayMoney(); }
    double NonPayBeforePreferentMoney() const;
    static double CashBackMoney(const PayLine &line);
    bool IsCardUsedForMode(int index, int payMode, int card) const;
    bool IsMemberCredited(int index, int member) const;
    bool HasOtherNonCountSettleLine(int index) const;
    // Extra modes whose typed amount is a face value before discount.
    void SetBeforeDiscountModes(const QList<int> &modes) { m_beforeDiscountModes = modes; }
    bool IsBeforeDiscountPayMode(int payMode) const;
    static double TruncMoney(double value);

    // ---- typing rules ----------------------------------------------------------
    // The cashier typed an amount into the line.
    PayTyping TypeAmount(int index, double typed);
    // The cashier typed times on an old count-card line.
    PayTyping TypeTimes(int index, int typed);
    // The line takes a pay mode: the bill's card goes onto it and, with
    // auto-fill, its amount is filled in. Raises the line rule's refusal.
    void SetLinePayMode(int index, int payMode, bool autoFill);
    // Puts a money card on the line and loads its balances; with auto-fill
    // the line's amount follows from them.
    void SetLineMoneyCard(int index, int card, bool autoFill);
    void SetLinePackageCard(int index, int card, bool autoFill);
    void SetLineCountCard(int index, int card, bool autoFill);
    void SetLineCreditMember(int index, int member, bool autoFill);

    // ---- count settle and the trial run -----------------------------------------
    // New style: the items the bill marked paid inside the card become
    // the first line's count settle; false when there were none.
    bool TakeItemPaysFromItemFrame();
    void ApplySpecifiedPay(const QStringList &itemPays);
    bool IsItemPaidByCard(int itemDetailId) const;
    // Old style: the chosen items (PaidItem fields) settle on the line.
    void SetCountSettleItems(int index, const QList<PaidItem> &items);
    // What each line would really cost, asked of the card side with the
    // trial flag; no account changes. The bill is told the new real money.
    void CalcRealMoney();

    // ---- apply and reverse -------------------------------------------------------
    // Apply: writes the lines as the bill's pay rows and books every card
    // effect; a booking that fails undoes every booking made before it.
    // Reverse: undoes the card effects of the stored rows and removes them.
    void ApplyPayments(int billId, const QString &billCode, bool reverse);
    // The same in halves, for a caller that must not hold the database
    // while the server answers. BookPayments gives back the card effects of
    // a payment stored before, charges the whole-bill trade and books every
    // card effect, writing nothing here (a booking that fails takes back
    // those before it); WriteBookedPayments then writes the
    // rows (replacing stored ones) and links the trade in one transaction,
    // which may be the caller's; TakeBackBookedPayments undoes what was
    // booked when that write fails (false: the trade could not be given
    // back). CancelStoredPayment offers the trade's refund and undoes the
    // card effects of the stored rows; DeleteStoredPayment removes them.
    void BookPayments(int billId, const QString &billCode);
    // One card effect of the stored payment and how it is given back: in
    // the batch cancel (batchItem, its parameter string) or by the single
    // hooks. detailId is the card or points detail, or for a count-settle
    // row the row's own id; money is what the hook is given, amount what the
    // account moved (points for a points line).
    struct StoredCancel
    {
        int payMode = 0;
        int detailId = 0;
        bool earned = false; // the points the line earned, else its payment
        int card = 0;         // the member for credit
        double money = 0;
        double amount = 0;
        int payTime = 0;
        QString batchItem;
        QString bookingKey = QString(); // the key the booking was sent under, if any
    };
    // anyRow: whether the bill has stored pay rows at all.
    QList<StoredCancel> StoredCancels(int billId, bool *anyRow = nullptr);
    void WriteBookedPayments(int billId);
    bool TakeBackBookedPayments() noexcept;
    void CancelStoredPayment(int billId);
    void DeleteStoredPayment(int billId);
    // The code of the bill being applied, for hooks that book under it.
    const QString &CurrentBillCode() const { return m_billCode; }
    // Whether the settlement journal already wraps the card bookings.
    bool BookingsJournaled() const { return m_bookingsJournaled; }
    // The journal's wrapper around the card bookings (none when there are
    // no bookings to wrap); the payment keeps it and books through it.
    void SetBookingsJournaled(std::unique_ptr<ICardBookings> journaled)
    {
        m_bookingsJournaled = true;
        if (!journaled)
            return;
        m_journaledBookings = std::move(journaled);
        m_bookings = m_journaledBookings.get();
    }

private:
    // Raises unless the bill is fully paid and every line holds an amount.
    void RefuseUnpayable() const;
    // CalcRealMoney without telling the bill.
    void AskRealMoney();
    struct UndoEntry
    {
        int payMode = 0;
        int cardDetailID = 0;
        double payMoney = 0;
        int payTime = 0;
        int addCentDetailID = 0;
        double addCent = 0;
        QStringList packageItems; // count settle booked line by line
        int card = 0;             // the card charged (the member for credit)
        int pointsCard = 0;       // the card the points went to
        QString bookingKey = QString(), addCentBookingKey = QString(); // the keys the bookings were sent under
    };
    struct StoredRowSums
    {
        double fund = 0, account = 0, inBalance = 0;
    };
    struct StoredRow
    {
        PayLine line;
        int addCentDetailID = 0;
        // The keys the settling run gave the line's card booking and the
        // points it earned: a void names them with the details.
        QString bookingKey = QString(), addCentBookingKey = QString();
        double bandCardSurplus = 0;
        bool hasBandCardSurplus = false;
        // Only a row that charged a card knows the card's money after it;
        // the others keep the column empty, so the receipt's smallest
        // balance is never a cash line's 0.
        bool hasMoneyCardSurplus = false;
        bool realEmpty = false;
    };

    static QString keyOfBooking(const QString &item, int detailId);
    void PostLine(PayLine &line);
    void ApplyCardInfo(PayLine &line, const PayCardInfo &info);
    QStringList CountSettleItems(int lineId) const;
    void ReadCountSettleReplies(StoredRowSums &sums, const QStringList &items, bool updatePaidItems);
    void WriteItemRows(int payDetailId, int lineId);
    // What BookPayments booked, until it is written or taken back.
    struct Booked
    {
        QList<StoredRow> rows;
        QStringList batch;
        QList<UndoEntry> undo;
        int tradeId = 0;
        int tradeKind = 0;
        bool hadStored = false; // rows of an earlier payment to replace
    };
    void RemoveStoredPayment(int billId);
    // False when the bill had no stored pay rows.
    bool CancelStoredBookings(int billId);
    void DeleteStoredRows(int billId);
    void BookAll(const QString &billCode, Booked &booked);
    void BookLine(StoredRow &row, const QString &billCode, QStringList &batch, QList<UndoEntry> &undo);
    void UndoBookings(const QList<UndoEntry> &undo) noexcept;
    void CancelBatch(const QStringList &batch) noexcept;
    // Writes an undo that failed to the log; never raises.
    void logUndoFailed(const QString &what, int card, double amount, int detailId,
                       const std::exception_ptr &failure) noexcept;
    void ReadBatchReplies(const QStringList &batch, QList<StoredRow> &rows);
    void WriteRows(int billId, QList<StoredRow> &rows);
    // The whole-bill wallet line charged before anything is written: the
    // trade id (0 when the bill has no such line) and its kind.
    int ChargeWholeBill(int &kind);
    void OfferTradeRefund(int billId);
    // False when the trade could not be given back (it stays paid).
    bool GiveBackTrade(int tradeId, int kind) noexcept;

    DbConnection &m_db;
    Clock m_now;
    PayTotals m_totals;
    QList<PayLine> m_lines;
    QList<int> m_beforeDiscountModes;
    QList<PaidItem> m_paidItems;
    QList<PayableItem> m_payableItems;
    Settings m_settings;
    IBillTrades *m_trades = nullptr;
    IPayBillItems *m_itemFrame = nullptr;
    ICardBookings *m_bookings = nullptr;
    IPayCardLookUp *m_lookUp = nullptr;
    std::unique_ptr<ICardBookings> m_journaledBookings;
    PickList m_payModes;
    int m_boundMemberId = 0;
    int m_billId = 0;
    bool m_storedView = false;
    bool m_recalculateNext = false;
    bool m_itemChoice = false;
    bool m_takingItemPays = false;
    bool m_bookingsJournaled = false;
    int m_bandCardTime = 0;
    int m_nextLineId = 1;
    int m_nextPaidItemId = 1;
    QString m_billCode;
    std::optional<Booked> m_booked;
};

} // namespace quellix
