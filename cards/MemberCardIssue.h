#pragma once

#include "core/data/MemTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quellix {

class DbConnection;
class ICardFaceToFacePay;
class TDM_Member;
class Tdm_DAO;

// The program around a card's issue; start-up implements it, tests give
// their own.
class ICardIssueContext
{
public:
    virtual ~ICardIssueContext() = default;

    virtual QDateTime Now() = 0; // the business clock
    virtual QDate BusinessDate(const QDateTime &moment) = 0;
    virtual QString UserName() = 0;
    virtual int ShopID() = 0;
    // The administrator's consent for a named right ("验证会员挂账").
    virtual bool Authorise(const QString &rightName) = 0;
    virtual void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) = 0;
    // The deposit notice of a bill; an empty text when nothing is to be shown.
    virtual QString SendDepositNotice(int billId) = 0;
};

// Issues a new member card with its first deposit: the card is created empty
// on the member services, the deposit is settled through the member data
// layer, and only a deposit that went through earns the local card-operation
// record its bill and the employees their commission. It holds no widget;
// the card dialog collects the input and shows the outcome.
class MemberCardIssue
{
public:
    enum SaleKind { MoneyCard = 1, CountCard = 2, PackageCard = 3 };
    enum GainKind { GainCardIssue = 1, GainDeposit = 2 };
    static constexpr int kCreditPayMode = 10;
    static constexpr int kAlipayPayMode = 22;
    static constexpr int kWeChatPayMode = 23;

    // What the issue asks of the rest of the program: the business clock
    // and day, the user and shop, a consent, the recalculation queue, the
    // face-to-face payment and the deposit notice. Every module is
    // required (a set without one does not compile); the owning frame
    // writes the commission rows of a card's operation record on a base
    // (the number written; none: no rows).
    struct Services
    {
        ICardIssueContext &context;
        ICardFaceToFacePay &wallet;
        std::function<int(int recordId, int cardId, double base)> WriteGains{};
    };

    // The settings the issue reads.
    struct Settings
    {
        bool AmountsMayDiffer = true;        // run parameter CardFundCanRMoneyAMoneyNTS
        bool NeedVerifyMemberCredit = false; // row 606
        bool AlipayUsable = false;
        bool WeChatUsable = false;
        bool CreateCardGainBaseOFV = false;  // employee row 113
        bool NeedAdminPSWForModifyCardType = false; // row 612
    };

    // One new card as the dialog filled it.
    struct Request
    {
        int SaleType = MoneyCard;
        int MemberID = 0;
        QString MemberName;
        QString CardNO;
        QString Password;
        QString PasswordConfirm;
        QString SafeKey;
        int CardTypeID = 0;
        QString CardTypeCode;
        QString CardTypeName;
        double Discount = 1;
        double TimeMoney = 0;
        double TimeRate = 0;
        double BaseValue = 0;
        double Credit = 0;
        QDateTime LiftTerminateTime; // invalid: no end
        QString Remark;
        bool CanSendNotifySMS = true;
        bool CanDeductSCharge = true;
        int ParentCardID = 0;        // a master card checked before saving
        // The first deposit; an empty amount is none.
        std::optional<double> PaidMoney;
        std::optional<double> AccountMoney;
        int PayMode = 1;
        QString MixedPayText;
        std::optional<double> Points;
        // Package cards: the split of the deposit mode.
        QStringList FundLines;
        double PresentMoney = 0;
        double PresentCent = 0;
        int GainKind = GainCardIssue;
        std::optional<double> GainBase; // empty: the commission base rule
    };

    struct Result
    {
        int CardID = 0;
        int BillID = 0;
        int RecordID = 0;
        int GainRows = 0;
        bool Deposited = false;
        // The card was issued but its first deposit did not go through.
        bool DepositFailed = false;
        QString Message;
    };

    MemberCardIssue(TDM_Member &member, Tdm_DAO &dao, DbConnection &db, Services services, Settings settings);
    // The same on the data access object's own connection, for the card
    // dialog, which holds none.
    MemberCardIssue(TDM_Member &member, Tdm_DAO &dao, Services services, Settings settings);

    // Takes over a card type of the request's kind: its code, name,
    // discount, validity and count ratio, and its base value as the first
    // paid and credited amount. False for an unknown or stopped type.
    bool ApplyCardType(Request &request, int cardTypeId);
    // The commission base: the card type's base value for a card issue of a
    // money or count card when the shop fixes it so, else the paid amount.
    double GainBaseOf(const Request &request) const;
    bool GainBaseFixed(const Request &request) const;
    // The input checks, in the order the user meets them; raises the first
    // failure. A count card's credited amount becomes its paid amount.
    void Validate(Request &request);
    // Uses bought for a count card's paid amount, fraction dropped.
    static int CountTimes(double timeRate, double paidMoney, double timeMoney);
    // Creates the card and settles its first deposit. Raises on a refused
    // check or a failed card creation (nothing written then).
    Result Issue(Request &request);

    // An existing card is edited only by the shop that issued it, or by any
    // shop when it is shared; raises "该会员卡不是本店卡,并且没有共享".
    static void CheckCardOfShop(bool ownShop, bool shared);
    // Saves an existing card's editable fields into its loaded record (card
    // type, discount, credit, validity, remark, protection code, options)
    // and on the server. A changed card type may need the administrator.
    void SaveExisting(MemTable &card, const Request &edits, int loadedCardTypeId);

    // The empty new card record of a request.
    static void FillCardRecord(const Request &request, MemTable &card, const QString &userName, const QDateTime &now,
                               int shopId);

private:
    void checkAmounts(const Request &request, double paid, double account) const;
    int writeOperation(const Request &request, int cardId, int billId, double money, bool withGains, int &gainRows);
    void queueRecalc(int cardId, bool gainsWritten);

    TDM_Member &m_member;
    Tdm_DAO &m_dao;
    DbConnection &m_db;
    Services m_services;
    Settings m_settings;
};

} // namespace quellix
