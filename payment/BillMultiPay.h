#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quellix {

class DbConnection;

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
};

// What the bill asks for and the card bound to it.
struct PayTotals
{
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
// card effect goes through a hook the cashier connects, so a failed booking
// can be undone here before the cashier sees the error.
class BillMultiPay
{
public:
    using Clock = std::function<QDateTime()>;

    BillMultiPay(DbConnection &db, Clock now);
    BillMultiPay(const BillMultiPay &) = delete;
    BillMultiPay &operator=(const BillMultiPay &) = delete;

    // ---- hooks into the card accounts (trial flag first) -------------------
    std::function<int(bool trial, int card, double money, double &realMoney)> OnPayByMoneyCard;
    std::function<int(bool trial, int card, double points)> OnPayByPoints;
    std::function<int(bool trial, int card, double money, int times, double &realMoney)> OnPayByTimeCard;
    std::function<int(bool trial, int member, double money, double &realMoney)> OnPayByMemberCredit;
    // Points a line earns; answers the points detail id (0 on a trial).
    std::function<int(bool trial, int payMode, int card, double payMoney, double realMoney, double &points)>
        OnAddPayPoints;
    std::function<void(int payMode, int detailId, double payMoney, int payTime)> OnUndoCardPay;
    std::function<void(int detailId, double points)> OnUndoPayPoints;
    // One list for the whole bill; the replies come back in the same items.
    std::function<void(bool trial, QStringList &items)> OnBatchCardPay;
    std::function<void(const QStringList &items)> OnBatchCardPayCancel;
    // Parameter string of the card: sMemberName, sCardNo, fValidSurplusMoney,
    // fValidCreditMoney, fCentSurplus.
    std::function<QString(int card)> OnGetCardInfo;

    // ---- the bill and its lines ----------------------------------------------
    PayTotals &totals() { return m_totals; }
    const PayTotals &totals() const { return m_totals; }
    QList<PayLine> &lines() { return m_lines; }
    const QList<PayLine> &lines() const { return m_lines; }
    // A new empty line at the end; answers its index.
    int AddLine(int payMode);
    void ResetLines();

    // Money due less the lines' money, to 4 decimals, exactly 0 below half
    // a cent either way.
    double NonPayMoney() const;
    int NonPayTimeOld() const;
    // Most the line may settle: the unpaid money plus what it settles now.
    double LineMaxPayMoney(int index) const;
    bool IsFullyPaid() const;
    bool HasBoundCard() const;
    bool IsCardUsedForMode(int index, int payMode, int card) const;
    // Extra modes whose typed amount is a face value before discount.
    void SetBeforeDiscountModes(const QList<int> &modes) { m_beforeDiscountModes = modes; }
    bool IsBeforeDiscountPayMode(int payMode) const;
    static double TruncMoney(double value);

    // ---- typing rules ----------------------------------------------------------
    // The cashier typed an amount into the line.
    PayTyping TypeAmount(int index, double typed);
    // The cashier typed times on an old count-card line.
    PayTyping TypeTimes(int index, int typed);
    // Puts a money card on the line and loads its balances; with auto-fill
    // the line's amount follows from them.
    void SetLineMoneyCard(int index, int card, bool autoFill);

    // ---- apply and reverse -------------------------------------------------------
    // Apply: writes the lines as the bill's pay rows and books every card
    // effect; a booking that fails undoes every booking made before it.
    // Reverse: undoes the card effects of the stored rows and removes them.
    void ApplyPayments(int billId, const QString &billCode, bool reverse);
    // The code of the bill being applied, for hooks that book under it.
    const QString &CurrentBillCode() const { return m_billCode; }

private:
    struct UndoEntry
    {
        int payMode = 0;
        int cardDetailID = 0;
        double payMoney = 0;
        int payTime = 0;
        int addCentDetailID = 0;
        double addCent = 0;
    };
    struct StoredRow
    {
        PayLine line;
        int addCentDetailID = 0;
        double bandCardSurplus = 0;
        bool hasBandCardSurplus = false;
        bool realEmpty = false;
    };

    void PostLine(PayLine &line);
    void RemoveStoredPayment(int billId);
    void BookLine(StoredRow &row, const QString &billCode, QStringList &batch, QList<UndoEntry> &undo);
    void UndoBookings(const QList<UndoEntry> &undo) noexcept;
    void CancelBatch(const QStringList &batch) noexcept;
    void ReadBatchReplies(const QStringList &batch, QList<StoredRow> &rows);
    void WriteRows(int billId, QList<StoredRow> &rows);

    DbConnection &m_db;
    Clock m_now;
    PayTotals m_totals;
    QList<PayLine> m_lines;
    QList<int> m_beforeDiscountModes;
    int m_nextLineId = 1;
    QString m_billCode;
};

} // namespace quellix
