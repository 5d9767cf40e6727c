#pragma once

#include "IMemberCardReader.h"
#include "IMemberProgress.h"
#include "IMemberSession.h"
#include "core/data/MemTable.h"

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace quellix {

class CardPasswordGuard;
class DbConnection;
class IMemberBillHeader;
class IMemberCardBooking;
class IMemberPoints;
class IMemberRecalcQueue;
class IMemberShopDay;
class IUploadQueue;
class TDM_Model_BasicData_SystemProfile;
class Tdm_DAO;
class Tdm_RemoteSvr;

// The one way the program reaches members, their logs and reminders, member
// cards, card types and card accounts: none of them lives in the local
// database, they are held by the member web services. The module keeps the
// last replies in in-memory tables that grids and editors bind to and turns
// those tables into the services' documents and back. Every call runs on the
// GUI thread behind the wait window and raises the remote client's failures.
class TDM_Member
{
public:
    // The local side of deposits, withdrawals and the member settings: the
    // main connection, the data access object, the upload queue, the card
    // bookings beyond the plain deposit, and the neighbours the settlement
    // tells. Start-up hands it in once after the modules exist. A deposit
    // checks every part before it books anything; any other operation
    // refuses at the part it lacks. Either way the refusal names the part
    // ("会员模块缺少所需的模块：..."), never a null pointer.
    struct LocalData
    {
        DbConnection *db = nullptr;
        Tdm_DAO *dao = nullptr;
        IUploadQueue *uploads = nullptr;
        IMemberCardBooking *booking = nullptr;
        TDM_Model_BasicData_SystemProfile *settings = nullptr;
        // The user, workstation and business day a bill is written in.
        IMemberShopDay *day = nullptr;
        // What the figures a booking changed are counted again through.
        IMemberRecalcQueue *recalc = nullptr;
        // Points given on a card (the member facade's points operation).
        IMemberPoints *points = nullptr;
        // The shop and pay-mode names on the printed bills.
        IMemberBillHeader *billHeader = nullptr;
    };

    // `session` and `progress` are the rest of the system as the module sees
    // it; start-up hands in the program's, tests their own. `guard` counts
    // every wrong card password, protection code and holder check.
    TDM_Member(Tdm_RemoteSvr &remote, IMemberSession &session, IMemberProgress &progress, CardPasswordGuard &guard);
    TDM_Member(const TDM_Member &) = delete;
    TDM_Member &operator=(const TDM_Member &) = delete;

    // The card reader whose made card stands for the member's password;
    // none while no card device is set up.
    void SetCardReader(IMemberCardReader *reader) { m_cardReader = reader; }
    IMemberProgress &Progress() { return m_progress; }

    // ---- in-memory tables ------------------------------------------------
    MemTable dxMD_Member;
    MemTable dxMD_JoinMember;
    MemTable dxMD_MemberLog;
    MemTable dxMD_MemberCardType;
    MemTable dxMD_MemberCard;
    MemTable dxMD_MemberCard2;

    // The record shapes, for the screens' own tables (picture logs,
    // reminders, fingerprints) and for tests. Each begins with its own
    // record number; the rest follows the order the screens copy by.
    static QList<MemField> MemberFields();
    static QList<MemField> JoinMemberFields();
    static QList<MemField> MemberLogFields();
    static QList<MemField> MemberImageLogFields();
    static QList<MemField> MemberRemindFields();
    static QList<MemField> MemberEnrollFields();
    static QList<MemField> CardTypeFields();
    // `second`: the working card of dxMD_MemberCard2, else a list row.
    static QList<MemField> CardFields(bool second);
    // The names of a card type's service-charge cycles (ServiceChargeCycle 0
    // to 3) and of its first charge dates (DeductSChargeMode 0 to 2).
    static QStringList ServiceChargeCycleNames();
    static QStringList DeductSChargeModeNames();
    // The mass-SMS query over the picked members and the mirror's copy.
    static QString SelMemberSql();

    // ---- converters ------------------------------------------------------
    void XmlToMember(MemTable &dataset, const QString &memberXml);
    void MemberToXml(MemTable &member, MemTable *enroll, QString &out);
    void XmlToMemberEnroll(MemTable &dataset, const QString &memberXml);
    void MemberEnrollToXml(MemTable *enroll, QDomDocument &doc);
    void MemberLogToXml(MemTable &log, QString &out);
    void MemberImageLogToXml(MemTable &log, QString &out);
    void XmlToCardType(MemTable &dataset, const QString &cardTypeXml);
    void CardTypeToXml(MemTable &cardType, QString &out);
    void MemberCardToXml(MemTable &card, QString &out);
    // A record-set reply (root, its first child, a RecordSet in it) into a
    // reopened dataset; an empty reply leaves it empty.
    void ReadRecordSetReply(MemTable &dataset, const QString &reply);
    // The member credit balances of rows read from the services, each as
    // MemberCreditBalance reads it.
    static void ReadCreditBalances(MemTable &dataset);

    // ---- members -----------------------------------------------------------
    int GetMemberTotalRecordsByLookUp(const QString &lookUp);
    void GetMemberByLookUp(const QString &lookUp, int firstRow, int pageSize);
    void GetMemberByLookUpTo(const QString &lookUp, int firstRow, int pageSize, MemTable &dataset);
    void LoadMember(int memberId, MemTable &dataset);
    void LoadMemberWithEnroll(int memberId, MemTable &member, MemTable &enroll);
    QString GetMemberMobilePhone(int memberId);
    void GetMemberMaxCode(QString &code);
    void NewMemberCode(QString &code) { GetMemberMaxCode(code); }
    int InsertMember(MemTable &member, MemTable *enroll);
    bool UpdateMember(MemTable &member, MemTable *enroll);
    bool DeleteMember(int memberId);
    bool CheckDeleteMember(int memberId);
    bool CheckMemberSameCode(int memberId, const QString &code);
    bool CheckMemberSameName(int memberId, const QString &name);
    void LoadJoinMemberList();
    void GetBirthdayMobilePhones(QStringList &list, const QDate &date);
    static void MakeCreditLookUp(QString &out, double lower, double upper);
    int GetCreditMemberCount(double lower, double upper);
    void GetCreditMembers(int firstRow, int pageSize, MemTable &dataset, double lower, double upper);

    // ---- consumption and picture logs, reminders -------------------------
    void LoadMemberLog(int memberId, int firstRow, int pageSize);
    int GetMemberLogCount(int memberId);
    int InsertMemberLog();
    bool UpdateMemberLog();
    bool DeleteMemberLog();
    void LoadMemberImageLog(MemTable &dataset, int memberId, int firstRow, int pageSize);
    int GetMemberImageLogCount(int memberId);
    int InsertMemberImageLog(MemTable &dataset);
    bool UpdateMemberImageLog(MemTable &dataset);
    bool DeleteMemberImageLog(int logId);
    // The minimum date (0100-01-01) loads the reminders of every date.
    void LoadMemberRemind(int memberId, MemTable &dataset, const QDate &date);
    int GetMemberRemindCount(const QDate &date);
    int SaveMemberRemind(MemTable &dataset);
    int DeleteMemberRemind(int remindId);
    static QDate MinDate() { return QDate(100, 1, 1); }

    // ---- card types --------------------------------------------------------
    void LoadCardTypeList();
    void LoadCardType(int cardTypeId);
    void LoadCardTypeTo(int cardTypeId, MemTable &dataset);
    void GetCardTypeName(int cardTypeId, QString &name);
    // Stop filter 0 or 1 keeps the types with that IsStop; a sale kind above
    // 0 keeps the types of that kind.
    void GetCardTypeItems(int stopFilter, int saleType, QStringList &ids, QStringList &names);
    void GetCardTypeMaxCode(QString &code);
    int InsertCardType();
    bool UpdateCardType();
    bool DeleteCardType();
    bool StopCardType();
    bool CheckCardTypeSameCode(int cardTypeId, const QString &code);
    bool CheckCardTypeSameName(int cardTypeId, const QString &name);
    void GetCardTypeInfoSet(MemTable &dataset);

    // ---- member cards ------------------------------------------------------
    int GetMemberCardTotalRecordsByLookUp(const QString &lookUp);
    int GetMemberCardCount(int memberId);
    void GetMemberCardByLookUp(const QString &lookUp, int firstRow, int pageSize);
    void GetMemberCardByLookUpTo(const QString &lookUp, int firstRow, int pageSize, MemTable &dataset);
    void LoadMemberCardsTo(int memberId, int firstRow, int pageSize, MemTable &dataset);
    void LoadMemberCardsPage(int memberId, int firstRow, int pageSize, MemTable &dataset)
    {
        LoadMemberCardsTo(memberId, firstRow, pageSize, dataset);
    }
    void LoadCardByID(int cardId, MemTable &dataset);
    void LoadCard2ByID(int cardId) { LoadCardByID(cardId, dxMD_MemberCard2); }
    QString GetCardMobilePhone(int cardId);
    void LoadCardByCardNO(const QString &cardNo, MemTable &dataset);
    void LoadCard2ByCardNO(const QString &cardNo) { LoadCardByCardNO(cardNo, dxMD_MemberCard2); }
    void LoadCardForPSWReSet(const QString &cardNo) { LoadCardByCardNO(cardNo, dxMD_MemberCard2); }
    bool CheckSameCardNO(int cardId, const QString &cardNo);
    // The one check of a card's own password, for every screen: a card
    // locked or still waiting after wrong entries is not asked (the check
    // raises why), a wrong entry is counted and logged with `where`, the
    // entry that locks the card raises the lock's text. An empty entry is
    // checked (a card without a password passes) but never counted.
    bool CheckCardPassword(int cardId, const QString &password, const QString &where = QStringLiteral("会员卡密码"));
    // The same where the shared card password is also taken: it is tested
    // here first, and a text that is the shared password never goes on to
    // the card service's check, right or no right.
    bool CheckCardPasswordOrCommon(int cardId, const QString &password,
                                   const QString &where = QStringLiteral("会员卡操作"));
    // Counts every wrong card password, protection code and holder check in
    // the shop's database: the guard the module was made with, or the one
    // that took its place (a guard over a connection opened again).
    void SetPasswordGuard(CardPasswordGuard &guard) { m_passwordGuard = &guard; }
    CardPasswordGuard &PasswordGuard() { return *m_passwordGuard; }
    // Lifts a card's password lock and forgets its wrong entries, logged
    // with the user's name; false when there was nothing to lift.
    bool UnlockCardPassword(int cardId);
    // True when the protection code is the card's. The card's password is
    // never handed back: after a right code the owner sets a new one.
    bool CheckCardSafeKey(const QString &cardNo, const QString &safeKey);
    // Any proof of a card other than its password (the protection code, the
    // holder's data), counted, delayed and locked with the card's wrong
    // passwords: a card refused is not asked (raises why), a wrong proof is
    // counted and logged with `where`, the one that locks the card raises
    // the lock's text.
    bool CheckCardProof(int cardId, const QString &where, const std::function<bool()> &proof);
    bool CardNeedsPassword(const QString &cardNo);
    static QString EmptyCardPasswordText() { return QStringLiteral("请输入密码"); }
    // `where` names the page the password was typed on, for the log. An
    // empty entry refused says EmptyCardPasswordText.
    bool LoadCardForSaveMoney(const QString &cardNo, const QString &password, bool checkPassword, int &cardId,
                              QString &message, const QString &where);
    bool CanWithdraw() const { return true; }
    int InsertMemberCard(MemTable &card, double accountMoney, double paidMoney);
    bool UpdateMemberCard(MemTable &card);
    bool UpdateCardPassword(int cardId, const QString &password);
    bool UpdateCardSafeKey(int cardId, const QString &safeKey);
    bool SetCardSafeKey(int cardId, const QString &safeKey) { return UpdateCardSafeKey(cardId, safeKey); }
    bool LossCard(int cardId);
    bool ActiveCard(int cardId);
    bool ChangeCard(int cardId, const QString &newCardNo, const QString &newPassword);
    bool BackCard(int cardId);
    void SetParentCard(int cardId, int &parentCardId, const QString &parentCardNo);
    void ClearParentCard(int cardId);
    void CheckParentCard(int cardTypeId, int &parentCardId, const QString &parentCardNo);

    // ---- card accounts -----------------------------------------------------
    // The deposit's account-detail id (0 when refused, with the cause); the
    // balances are written only when the reply carries them.
    // A deposit carries the key its run made (bookingKey): sent again under
    // it, the server answers with the first booking. `findOnly` books
    // nothing: the answer is the key's booking, or 0 and the key is closed.
    int AccountSufficient(int cardId, const QString &billCode, double accountMoney, double paidMoney,
                          const QString &signGuid, double &moneyBalance, int &timesLeft, double &paidBalance,
                          QString &cause, const QString &bookingKey = QString(), bool findOnly = false);
    int CardAccountSaveMoney(int cardId, const QString &billCode, double accountMoney, double paidMoney,
                             const QString &signGuid, double &moneyBalance, int &timesLeft, double &paidBalance,
                             QString &cause, const QString &bookingKey = QString())
    {
        return AccountSufficient(cardId, billCode, accountMoney, paidMoney, signGuid, moneyBalance, timesLeft,
                                 paidBalance, cause, bookingKey);
    }
    int AccountWithdrawal(int cardId, const QString &billCode, double amount, const QString &signGuid, QString &cause,
                          const QString &bookingKey = QString(), bool findOnly = false);
    // A real consumption goes under the caller's run key (`bookingKey`,
    // journalled by the caller; empty: none): sent again under it, it is
    // answered with its first booking. Its cancel names the same key.
    int AccountConsume(int cardId, int times, double money, const QString &billCode, const QString &signGuid,
                       bool testOnly, double &paidPart, QString &cause, const QString &bookingKey = QString());
    int AccountConsumeCancel(int cardId, int accountDetailId, const QString &billCode, const QString &signGuid,
                             const QString &bookingKey = QString());
    void InitializeCardCent(int cardId);
    void InitializeShopCent();
    int LocalCardConsume(int cardId, const QString &billKey, int times, double amount, double &outAmount);

    // ---- deposit bills and withdrawal records --------------------------------
    void SetLocalData(LocalData local) { m_local = std::move(local); }
    const LocalData &Local() const { return m_local; }

    // The card record a deposit is made for.
    struct DepositCard
    {
        int ID = 0;
        int MemberID = 0;
        QString CardNO;
        QString CardTypeName;
        QString MemberName;
        int SaleType = 0;
        double JF = 0;          // points balance
    };
    // Reads ID, MemberID, CardNO, CardTypeName, MemberName, SaleType and JF
    // of the current row.
    static DepositCard DepositCardOf(const MemTable &card);

    static constexpr int kBillCodeWidth = 6;
    void GetMaxSaveMoneyBillCode(QString &code);
    // The next numbers; raise ECodeOverflow after 999999 and a conversion
    // error when the highest stored number is not a number.
    void NewSaveMoneyBillCode(QString &code);
    void NewWithdrawalBillCode(QString &code);
    int AppendSaveMoneyBill(const QString &guid, const QDateTime &createTime, const QString &creatorName,
                            int creatorId, double presentPoints, double presentMoney, int timesLeft,
                            double moneyBalance, double paidBalance, int times, double accountMoney, double paidMoney,
                            int saleType, const QString &memberName, const QString &cardTypeName,
                            const QString &cardNo, int cardId, const QString &billCode);
    // The whole deposit. `packageLines` null: none passed. False with the
    // message when the server refused or the local bill could not be
    // written; see TDM_MemberDeposits.cpp for the order of the steps.
    bool SaveMoneySettle(const DepositCard &card, int times, double accountMoney, double paidMoney, int payMode,
                         double presentPoints, double presentMoney, QStringList *packageLines,
                         const QString &payModeText, int &billId, QString &message);
    bool AddToSaveMoneyBill(const DepositCard &card, const QString &guid, const QString &billCode,
                            const QDateTime &billTime, int accountDetailId, double accountMoney, double paidMoney,
                            double moneyBalance, double paidBalance, int times, int timesLeft, int payMode,
                            double presentPoints, int &billId, QString &message, int creditDetailId = 0,
                            const QString &payModeText = QString(), const QList<int> &packageDetails = {},
                            int *mirrorCall = nullptr, int journalId = 0);
    int AppendWithdrawalRecord(const QString &params);
    // Whether the card booking of the last SaveMoneySettle that did not
    // end well may stand on the server (its outcome is unknown, or it was
    // booked and its bill could not be written): the customer's payment is
    // then not handed back, and the cashier is not told the card has none.
    bool LastDepositMayStand() const { return m_depositMayStand; }
    // A withdrawal's number and the key it is sent under, held by a journal
    // row written before it is sent (raises when the row cannot be
    // written, before anything is booked). A withdrawal of the same card
    // and amount whose outcome on the server is unknown is taken up again
    // under its own number and key: the server answers what it booked.
    // The record written for it removes the row.
    struct WithdrawalRun
    {
        QString billCode, bookingKey;
        bool resumed = false;
    };
    WithdrawalRun OpenWithdrawal(int cardId, double amount);
    // The server refused the withdrawal: nothing stands, the row goes.
    void DropWithdrawal(const QString &billCode);
    // The cashier's words for a withdrawal whose answer never came.
    static QString UnknownWithdrawalText(const QString &billCode, const QString &why);
    // Whether a withdrawal of this card and amount was left open with its
    // key (its outcome on the server unknown, or its record not written):
    // the same withdrawal again is asked after under that key, before any
    // look at what the card holds now, which its own booking may have
    // lowered already.
    bool WithdrawalLeftOpen(int cardId, double amount);
    // Whether the journal row of withdrawal `billCode` still holds its key.
    bool WithdrawalHeld(const QString &billCode);
    // The cashier's words for a withdrawal the server booked whose record
    // could not be written: its row keeps the key for the retry or the
    // next start, which write the record once.
    static QString UnwrittenWithdrawalText(const QString &billCode, const QString &why);
    // Held while a withdrawal's run waits for its answer: the start-up look
    // leaves its row to it.
    class RunningWithdrawal
    {
    public:
        explicit RunningWithdrawal(const QString &key);
        ~RunningWithdrawal();
        RunningWithdrawal(const RunningWithdrawal &) = delete;
        RunningWithdrawal &operator=(const RunningWithdrawal &) = delete;
        static bool isRunning(const QString &key);

    private:
        QString m_key;
    };
    // Asks the server after each withdrawal a former run left open, under
    // its key and booking nothing: one that stands gets its record (with
    // the card's balances as the server holds them now), and a key that
    // holds none is closed, so that a request still on its way books
    // nothing, and the row goes. The cashier's texts of what it found; a
    // withdrawal the server cannot answer for now stays for the next start.
    QStringList ResolveOpenWithdrawals();
    // The settlements that stopped with money booked on the server and no
    // local bill, oldest first: one parameter string each (intID, uGUID,
    // vhrBillCode, intCardID, vhrCardNO, intState, vhrNote ...).
    QStringList OpenSettleJournal();
    // Asks the server after each journalled deposit whose card booking may
    // stand without a bill, under its key: writes the bill of one that
    // stands, drops the row of one that does not. The cashier's texts of
    // what it found; a deposit the server cannot answer for now stays.
    QStringList ResolveOpenDeposits();
    // The same for the last SaveMoneySettle whose card booking may stand,
    // asked at once: a customer's face-to-face payment is handed back only
    // when the server says it booked nothing, and a booking that stands
    // gets its bill (billId). `text` tells what was found.
    enum class DepositOutcome { Unknown, Booked, NotBooked };
    DepositOutcome ResolveLastDeposit(int &billId, QString &text);

    // The journal states of a settlement.
    enum SettleState {
        ssStarted = 0,        // nothing booked yet, or the card booking's outcome unknown
        ssCardBooked = 1,     // the card booking is on the server
        ssCreditBooked = 2,   // the card booking and the member credit are on the server
        ssCardCancelFailed = 3, // the credit was refused and taking the card booking back failed
        ssLocalFailed = 4,    // both on the server, the local bill could not be written: finished as ssCreditBooked
        ssCreditUnknown = 5,  // the card booking (the mirror's) taken back; the credit part's outcome unknown
    };

    // ---- print fields ------------------------------------------------------
    // Open the print source of one bill by its intID; true when it holds it.
    bool OpenSaveMoneyBillPrint(int billId);
    bool OpenWithdrawalPrint(int billId);
    void FillSaveMoneyBillPrintField(const QString &name, QVariant &value);
    void FillWithdrawalPrintField(const QString &name, QVariant &value);
    void CloseSaveMoneyBillPrint();
    void CloseWithdrawalPrint();

    // ---- member settings 601-611 -------------------------------------------
    void LoadSettings();
    QString GetDefaultCardPassword();
    bool GetAutoMakeCardNO();
    bool GetNeedCardPwdOfEnroll();
    bool GetCanGiveJFForSaveMoney();
    bool GetNeedVerifyMemberCredit();
    QString GetLastMemberFindItem();
    QString GetLastMemberCardFindItem();
    bool GetNeedCardPSWSafe();
    bool GetNeedCardPwdOfSaveMoney();
    bool GetNeedCardPwdOfAccount();
    void SetDefaultCardPassword(const QString &value);
    void SetAutoMakeCardNO(bool value);
    void SetNeedCardPwdOfEnroll(bool value);
    void SetCanGiveJFForSaveMoney(bool value);
    void SetNeedVerifyMemberCredit(bool value);
    void SetLastMemberFindItem(const QString &value);
    void SetLastMemberCardFindItem(const QString &value);
    void SetNeedCardPSWSafe(bool value);
    void SetNeedCardPwdOfSaveMoney(bool value);
    void SetNeedCardPwdOfAccount(bool value);
    // The cached values LoadSettings and the getters filled.
    struct SettingsCache
    {
        QString DefaultCardPassword;
        bool AutoMakeCardNO = false;
        bool NeedCardPwdOfEnroll = true;
        bool CanGiveJFForSaveMoney = false;
        bool NeedVerifyMemberCredit = false;
        QString LastMemberFindItem;
        QString LastMemberCardFindItem;
        bool NeedCardPSWSafe = false;
        bool NeedCardPwdOfSaveMoney = true;
        bool NeedCardPwdOfAccount = true;
    };
    const SettingsCache &Settings() const { return m_settings; }

    // A free card number made of the business time ("yymmddhhnnss"); a
    // taken number moves on a second at a time until one is free.
    void MakeAutoCardNO(QString &cardNo);

    // The wait texts of the families the operations show.
    struct WaitTexts
    {
        static QString PrepareDownload() { return QStringLiteral("准备下载数据，请稍等... ..."); }
        static QString StartDownload() { return QStringLiteral("开始下载数据，请稍等... ..."); }
        static QString Downloaded() { return QStringLiteral("数据下载成功！"); }
        static QString StartParse() { return QStringLiteral("开始解析数据，请稍等... ..."); }
        static QString Parsed() { return QStringLiteral("数据解析成功。"); }
        static QString PrepareSubmit() { return QStringLiteral("准备提交数据，请稍等... ..."); }
        static QString Organise() { return QStringLiteral("正在组织数据，请稍等... ..."); }
        static QString StartSubmit() { return QStringLiteral("开始提交数据，请稍等... ..."); }
        static QString Submitted() { return QStringLiteral("数据提交成功！"); }
        static QString ParseReturned() { return QStringLiteral("解析返回数据！"); }
        static QString PrepareDelete() { return QStringLiteral("准备删除数据，请稍等... ..."); }
        static QString StartDelete() { return QStringLiteral("开始删除数据，请稍等... ..."); }
        static QString Deleted() { return QStringLiteral("数据删除成功！"); }
        static QString PrepareProcess() { return QStringLiteral("准备处理数据，请稍等... ..."); }
        static QString StartProcess() { return QStringLiteral("开始处理数据，请稍等... ..."); }
        static QString Processed() { return QStringLiteral("数据处理成功！"); }
    };

    // The wait window of one operation: shown with the family's first
    // text, closed when the operation ends, also by an exception.
    class Wait
    {
    public:
        Wait(TDM_Member &module, const QString &firstText);
        ~Wait();
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;
        void text(const QString &text);
        void close();

    private:
        TDM_Member &m_module;
        bool m_closed = false;
    };


private:
    // Empties a table for a new reply (pending edits dropped), with the sort
    // orders the screens expect to be cleared.
    void reopen(MemTable &dataset);

    int shopId() const;
    QString userName() const;
    QDateTime now() const;
    void showMessage(const QString &text, const QString &caption = QString());
    // The parsed reply; raises when it is no XML or lacks its declaration.
    static QDomDocument parseReply(const QString &reply);
    void loadCardList(const QString &lookUp, int firstRow, int pageSize, MemTable &dataset, bool cancelEdits);
    int insertLogReply(const QString &reply);
    bool textReplyOk(const QString &reply);
    void loadPage(MemTable &dataset, const std::function<QString()> &call);
    int submitLog(const std::function<void(QString &)> &build, const std::function<QString(const QString &)> &call);
    bool changeLog(const std::function<void(QString &)> &build, const std::function<QString(const QString &)> &call);
    bool deleteLog(const std::function<QString()> &call);
    // A generic verb whose refusal is shown, not raised; false when refused.
    bool callShownVerb(const QString &verb, const QString &args, const QString &firstText,
                       const std::function<void(const QDomDocument &)> &read, const QString &doneText = QString());

    // The local side's parts; each refuses, naming itself, when start-up
    // did not hand it in.
    DbConnection &localDb() const;
    TDM_Model_BasicData_SystemProfile &settingsStore() const;
    template <class T>
    T &required(T *part, const char *name) const
    {
        if (!part)
            refuseMissing(QStringList{QString::fromLatin1(name)});
        return *part;
    }
    [[noreturn]] static void refuseMissing(const QStringList &parts);
    // Every part a deposit uses, checked before it books anything.
    void requireDepositSide() const;
    QString nextCode(const QString &maxSql, const QString &extraMaxSql = QString());
    int localUserId() const;
    // The settlement's journal row, written at once (outside any transaction).
    void journalState(int journalId, int state, const QString &note);
    bool bookDepositOnCard(const DepositCard &card, const QString &billCode, const QString &guid,
                           const QString &bookingKey, double accountMoney, double paidMoney, QStringList *packageLines,
                           QList<int> &cardDetails, int &accountDetailId, double &moneyBalance, int &timesLeft,
                           double &paidBalance, QString &message);
    void cancelCardBooking(const DepositCard &card, const QString &billCode, const QString &guid,
                           const QString &bookingKey, const QList<int> &cardDetails, bool package);
    struct ResumedDeposit
    {
        int journalId = 0;
        QString guid, billCode, bookingKey;
    };
    ResumedDeposit resumableDeposit(const DepositCard &card, int times, double accountMoney, double paidMoney,
                                    int payMode, double creditPart);
    static QString unknownDepositText(const QString &billCode, const QString &why);

    bool m_depositMayStand = false;
    int m_lastJournalId = 0;
    QStringList resolveDeposits(int onlyJournalId, DepositOutcome *outcome, int *billOut = nullptr);
    // A package card's deposit asked after under its key, booking nothing:
    // its money account's detail, or its lines' details in `lineDetails`;
    // neither, with the server's cause, when none stands (the key is closed
    // then). Raises when the server cannot say.
    int findPackageDeposit(int cardId, const QString &billCode, double accountMoney, double paidMoney,
                           const QString &bookingKey, QList<int> &lineDetails, QString &cause);
    QStringList resolveCreditsLeft(int onlyJournalId);
    Tdm_RemoteSvr &m_remote;
    IMemberSession &m_session;
    IMemberProgress &m_progress;
    IMemberCardReader *m_cardReader = nullptr;
    // Never null: made with the module, replaced only by another.
    CardPasswordGuard *m_passwordGuard;
    LocalData m_local;
    SettingsCache m_settings;
    // The rows the print sources hold; empty when closed.
    QVariantMap m_saveMoneyPrint;
    QVariantMap m_withdrawalPrint;
};

} // namespace quellix
