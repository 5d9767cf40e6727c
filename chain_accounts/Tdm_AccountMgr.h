#pragma once

#include "IMirrorTableDownload.h"
#include "core/data/MemTable.h"

#include <functional>
#include <QDate>
#include <QDomDocument>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <list>
#include <memory>
#include <optional>
#include <thread>

namespace quellix {

class ILocalReduCall;
class Tdm_DAO;
class Tdm_RemoteSvr;

// The client of the card accounts the chain's server keeps (money, time
// items, packages, extra money, points, present money, member credit). It
// binds the one card the cashier works with and answers later questions about
// it from memory, caches money-account and member-credit summaries for the
// life of a bill, and sends every booking as a server verb. Money crosses two
// databases here, so every booking whose shop-side record fails is voided on
// the server, or kept in Card_AccountRepairRecords when that cannot be done.
class Tdm_AccountMgr
{
public:
    // Categories of a card account.
    enum TCardAccountCate { Money = 1, Cate2 = 2, TimeItem = 3, Extra = 4, Points = 5, Present = 6 };

    // The server's id of a booking made offline (minus its queued call)
    // once the replay sent it; 0 while it waits in the queue.
    int ReplayedDetailOf(int offlineId);

    // Old-style time items of the bound card: one parameter string per item,
    // with the local item id of each line beside it.
    struct TimeItemList
    {
        QStringList lines;
        QList<int> itemIds;
    };

    Tdm_AccountMgr(Tdm_RemoteSvr &remote, Tdm_DAO &dao, IMirrorTableDownload &mirror);
    ~Tdm_AccountMgr();
    Tdm_AccountMgr(const Tdm_AccountMgr &) = delete;
    Tdm_AccountMgr &operator=(const Tdm_AccountMgr &) = delete;

    // Settings row 618 CanCardOperateClientAffirm, copied at start-up.
    void SetClientAffirm(bool on) { m_clientAffirm = on; }
    bool ClientAffirm() const { return m_clientAffirm; }
    // The run parameter EnableACNewStyle, read at each use.
    bool NewStyle() const;
    // How long GetExtraAccountCateSet waits for the mirror's download.
    void SetCateDownloadWaitMSec(int msec) { m_cateWaitMSec = msec; }

    // ---- the bound card ----------------------------------------------------
    void BindCard(int cardId);
    void ReleaseBoundCard(int cardId);
    void ClearCache();
    int BoundCardID() const { return m_boundCardId; }
    QDomDocument GetPackageTimeItemsXML(int cardId, int packageId);
    QDomDocument GetBoundCardPackageSet(int cardId);
    QDomDocument GetBoundCardExtraAccounts(int cardId);
    bool IsBoundTimeItem(int itemId) const;
    std::optional<TimeItemList> CopyBoundTimeItems() const;
    MemTable &CurrCardAccountInfoSet() { return m_currCardAccounts; }

    // ---- queries -------------------------------------------------------------
    QString GetMoneyAccountInfo(int cardId);
    bool CanFund(int cardId, QString &cause);
    bool CanWithdrawal(int cardId, QString &cause);
    bool CanBackCard(int cardId);
    int GetCardTypeIDByCardID(int cardId);
    QDomDocument GetAccountCateInfoSet(int cardId);
    // Replaces the content of the document that owns `node` with the reply.
    void GetAccountDetails(int accountId, QDomNode node);
    void MoneyCardToAvailableCard(int cardId, int newCardTypeId, bool canPresentMoneyAlone, bool copyCardTypeAttr);
    QDomDocument GetExtraAccountCateSet();

    // ---- deposit modes of a card type -----------------------------------------
    // Lines "vhrCode:vhrName" with the mode ids beside them (appended).
    void GetCardTypeFundModes(QStringList &modes, QList<int> &modeIds, int cardTypeId);
    void GetFundModeDetails(int fundModeId, QStringList &fundLines, double &fundTotal, double &accountTotal);
    void GetDefaultFundModeDetails(int cardTypeId, QStringList &fundLines, double &presentCent, double &presentMoney,
                                   double &fundTotal, double &accountTotal);

    // ---- forwarders to the typed services ---------------------------------------
    int CardAccountConsume(int cardId, int times, double money, const QString &billCode, bool doTest, double &fundPart);
    // The cancels take the code of the bill the booking was made for: a
    // booking the replay sent from the offline queue is known by it. A
    // booking the server made under a key (BookingKey) is cancelled under
    // it; one the mirror answered, or made without, under none.
    void CardAccountConsumeCancel(int detailId, const QString &billCode, const QString &bookingKey = QString());
    int AddCentDetail(int cardId, double amount, const QString &billCode, bool doTest);
    int DescCentDetail(int cardId, bool doTest, double amount, const QString &billCode);
    void AddCentCancel(int detailId, const QString &billCode, const QString &bookingKey = QString());
    void DescCentCancel(int detailId, const QString &bookingKey = QString());
    QString GetMemberCreditInfo(int memberId);
    // The member's standing credit details as the server lists them (a
    // record set under Details), each with the key it was booked under.
    QDomDocument MemberCreditDetails(int memberId);
    // The member's credit as the server has it now, kept for later look-ups:
    // a member chosen for a pay line meets the limit the operator set last.
    QString ReadMemberCreditInfo(int memberId);
    int MemberCreditConsume(int memberId, const QString &billCode, double money, bool doTest, double &fundMoney);
    void MemberCreditConsumeCancel(int detailId, const QString &bookingKey = QString());
    void LocalPayItemTimeCancel(int payDetailId);

    // ---- batch card pay ------------------------------------------------------
    void BatchPay(bool doTest, const QString &billCode, const QString &guid, bool addCentByRealMoney,
                  double addCentRate, QStringList &payItems);
    // A booking the offline replay made (queued as a mirror's call) goes
    // back under the key of the queued call, which the server books it
    // under; `billCode`, the bill the cancels are of, tells its call from
    // another bill's of the same detail id.
    void BatchPayCancel(const QStringList &cancelItems, const QString &billCode = QString());
    // Takes back the account details (DetailID) of package items paid for a
    // count-settle row that was never stored.
    void PackageItemsCancel(const QStringList &items);
    // The parameter string of Card_BatchPay for a pay-item list; raises on a
    // line whose Mode or PayMode is not a number.
    static QString BatchPayRequest(bool doTest, const QString &billCode, const QString &guid, bool addCentByRealMoney,
                                   double addCentRate, bool clientAffirm, const QStringList &payItems);
    // The request with the key of the batch when one is set (BatchKey).
    QString KeyedBatchRequest(const QString &params) const;
    // The cashier's check before a real batch (run parameter
    // CanCheckPABalanceGreaterMC): the member's credit balance must not
    // exceed the card's money balance after the last stored-value payment.
    void CheckCreditAgainstCardBalance(bool doTest, int memberId, const QStringList &payItems);

    // ---- deposits, withdrawals and package accounts ------------------------------
    // `bookingKey`: the key of the run that books (empty: none); the server
    // answers the same request sent again under it with its first booking,
    // and refuses another request under it. `findOnly` asks after the
    // key's booking and books nothing: none there, the key is closed and
    // the refusal says so (CardLedger's "服务器上没有该笔记账").
    void AccountsFund(int cardId, const QString &billCode, QStringList &fundLines, const QString &bookingKey = QString(),
                      bool findOnly = false);
    int MoneyAccountFund(int cardId, const QString &billCode, double accountMoney, double fundMoney,
                         const QString &bookingKey = QString(), bool findOnly = false);
    int MoneyAccountWithdrawal(int cardId, const QString &billCode, double money, const QString &bookingKey = QString(),
                               bool findOnly = false);
    // `bookingKey`: the key of the run that moves the uses (empty: none);
    // the server answers the same move sent again under it as the first.
    // `findOnly` asks after the key's move and moves nothing: the server
    // refuses with "服务器上没有该笔记账" when none was made, and closes the key.
    void TimeItemsTimeChange(int cardId, const QStringList &changeLines, const QString &bookingKey = QString(),
                             bool findOnly = false);
    // A move of the card's uses under its run's key, journalled with the
    // card and the lines before it is sent (Card_TimeItemsChangeJournal): a
    // move without an answer is said to be unknown and its row stays; the
    // same move of that card again goes under its key, so the server moves
    // it once.
    void MoveTimeItems(int cardId, const QStringList &changeLines);
    // Asks the server after each journalled move under its key, as the
    // program starts: the row of one it made or did not make goes (the key
    // of one not made is closed). What was found, in the program's words.
    QStringList ResolveOpenTimeItemMoves();
    // `bookingKey`: the key of the withdrawal's run, journalled by the
    // caller with its number (empty: none, an unknown outcome is kept as a
    // repair row); the server answers the pair sent again under it with
    // what it booked the first time. A call without an answer raises
    // TRemoteSvrException then.
    void WithdrawalAndCreditBack(int cardId, const QString &withdrawalBillCode, double money, double &fundBalance,
                                 double &moneyBalance, int &withdrawalId, const QString &bookingKey = QString());
    // Takes back the packages voided bill `saleBillId` bought. Sent under
    // the bill's key, the void names it, and what the key holds is taken
    // back even when its answer never came (asked after, the key is closed
    // when it holds nothing); a void whose answer was lost counts as done.
    void BlankOutBillPackages(int saleBillId);
    // A repayment of the member's credit, journalled with its number and
    // its run's key before it is sent (Member_CreditRepayJournal): a
    // repayment of the same member, amount and pay mode whose outcome is
    // unknown is sent again under its key and number, and the server
    // answers what it booked. The bill's id.
    int MemberCreditBackMoney(int memberId, const QString &billCode, const QString &payText, int posOperateId,
                              int payMode, double money, const QDate &billDate);
    // Asks the server after each journalled repayment under its key, as the
    // program starts: the bill of one it booked is written, one it did not
    // is dropped and its key closed. What was found, in the program's words.
    QStringList ResolveOpenRepayments();
    // Gives back the account details of voided deposit bill `billId` on the
    // server (a negative id is the member credit it was paid with): the
    // ledger's details in one call, a money or count card's deposit booked
    // by the single deposit verb by that verb's cancel. Details the server
    // holds cancelled already (the answer of an earlier void was lost, or
    // its program was killed before the bill went) count as given back.
    void CancelDepositDetails(int billId, const QList<int> &details);
    // A change to member credit goes under a key of its own, written on
    // the deposit's pay line before the credit is sent; the same change
    // after a lost answer goes under it again.
    void ChangeDepositPayMode(int payLineId, int oldPayMode, int newPayMode, double money, int oldCardDetailId,
                              int memberId, const QString &billCode);
    // Asks the server, as the program starts, after each change to member
    // credit whose answer never came, under its key: one it booked is
    // written here, one it did not is dropped (its key closed). What was
    // found, in the program's words.
    QStringList ResolveOpenDepositCreditChanges();
    // Sends the packages settled bill `saleBillId` buys. A bill settled
    // under a key sends them under it, the same each time: a lost answer
    // (said so) or a failed write-back here leaves the key for the next
    // start or the bill's void; a refusal drops it.
    void FundBillPackages(int saleBillId);
    // Sends again, as the program starts, the packages of each settled
    // bill whose outcome is unknown, under its key; `busy` names a bill
    // another run is working on. What was found, in the program's words.
    QStringList ResolveOpenBillPackages(const std::function<bool(int billId)> &busy = {});
    // Voids deposit details on the server (a deposit whose shop-side bill
    // could not be written); raises when the server refuses.
    // A keyed deposit's details are named with the key of its run.
    void VoidFundDetails(const QList<int> &detailIds, const QString &bookingKey = QString());

    // Writes a line to the operation log; never raises.
    void LogText(const QString &text) noexcept;

    // A booking that stands on the server without the shop's record, kept for
    // whoever settles it by hand.
    void AddRepairRecord(const QString &operation, const QString &billCode, const QString &guid, int cardId,
                         int memberId, double money, const QString &serverData, const QString &cause);

    // While one lives, a booking whose outcome is unknown is left to the
    // caller's journal, which asks the server afterwards: the card accounts
    // keep no record of their own for it (it would stay when the answer
    // only came late and everything was settled).
    class JournaledByCaller
    {
    public:
        explicit JournaledByCaller(Tdm_AccountMgr &accounts) : m_accounts(accounts) { ++m_accounts.m_journaledByCaller; }
        ~JournaledByCaller() { --m_accounts.m_journaledByCaller; }
        JournaledByCaller(const JournaledByCaller &) = delete;
        JournaledByCaller &operator=(const JournaledByCaller &) = delete;

    private:
        Tdm_AccountMgr &m_accounts;
    };

    // While one lives, what is sent carries its key (the settling run's
    // own, with the booking's place in the run) and the GUID of the run's
    // bill (billGuid), whoever hands it on: the server knows a bill by that
    // GUID, and answers a request sent again under its key with what the
    // first one booked. `BatchKey` keys the batches, `BookingKey` a payment
    // or points booked one at a time; the shop's mirror, answering
    // offline, keeps none.
    template <QString Tdm_AccountMgr::*Slot>
    class KeyScope
    {
    public:
        KeyScope(Tdm_AccountMgr &accounts, const QString &key, const QString &billGuid = QString())
            : m_accounts(accounts)
        {
            m_accounts.*Slot = key;
            m_accounts.m_bookingBill = key.isEmpty() ? QString() : billGuid;
        }
        ~KeyScope()
        {
            (m_accounts.*Slot).clear();
            m_accounts.m_bookingBill.clear();
        }
        KeyScope(const KeyScope &) = delete;
        KeyScope &operator=(const KeyScope &) = delete;

    private:
        Tdm_AccountMgr &m_accounts;
    };

private:
    QDomDocument Call(const QString &verb, const QString &params);
    // A verb that books: a refusal is raised as it is; any other failure
    // leaves the booking's outcome on the server unknown, so a repair row is
    // kept (real bookings only, none while the caller journals) and the text
    // says so.
    QDomDocument CallBooking(const QString &verb, const QString &params, bool real, const QString &billCode,
                             const QString &guid, int cardId, int memberId, double money);
    // AddRepairRecord that never raises: false (and a log line) when even
    // the repair row could not be written.
    bool KeepRepair(const QString &operation, const QString &billCode, const QString &guid, int cardId, int memberId,
                    double money, const QString &serverData, const QString &cause) noexcept;
    // The repayment bill of a booked repayment and the end of its journal
    // row, in one write.
    int writeRepayBill(int memberId, const QString &code, const QDate &billDate, double money, int payMode, int detailId,
                       int posOperateId, const QString &payText);
    // Sends card_billpackageblankout for the details and packages; raises
    // when the server refuses or cannot be reached.
    // The key of the member credit `creditDetailId` a deposit's pay line
    // is paid with: the change's own, else the deposit run's credit key.
    QString depositLineCreditKey(int billId, int creditDetailId);
    void BlankOut(const QList<int> &detailIds, const QList<int> &packageIds, const QString &bookingKey = QString(),
                  const QList<int> &accountIds = {});
    // Whether the replay answered `detailId` for an offline call of that
    // kind (su_LocalReduCallRecords.intAction) made for the bill: a booking
    // of the ledger. The ledger and the single verbs number their bookings
    // apart, so the id alone may be another bill's booking.
    bool ReplayedIntoLedger(int detailId, int action, const QString &billCode);
    // A call of a sale the server refused that the replay takes back itself
    // (it was on its way or had landed when the refusal came): a void
    // leaves it to the replay, so it is taken back once.
    bool TakenBackByReplay(int detailId, const QString &actions, const QString &billCode);
    // Cancels one card payment (or earned points) through the batch cancel,
    // which finds the ledger's bookings and routes offline ones.
    void CancelAsBatch(bool earnedPoints, int detailId, const QString &billCode, const QString &bookingKey);
    // The key of the queued call the replay booked `detailId` for (minus
    // the call's id for one the mirror answered), of one of the kinds
    // `actions` (su_LocalReduCallRecords.intAction) and bill `billCode`
    // (any bill when empty): none for a booking no replayed call made, or a
    // call an earlier version queued without a key.
    QString ReplayedCallKey(int detailId, const QString &actions, const QString &billCode);
    // The shop's mirror, which keeps the queue of offline calls; raises
    // when there is none.
    std::shared_ptr<ILocalReduCall> QueueOfOfflineCalls();
    QString BatchCancelParams(const QStringList &cancelItems);
    // The time items' account details (DetailID) a count-settle cancel line
    // names: carried in it, or those of its stored row.
    QStringList CountSettleDetails(const QString &cancelLine);
    void RebindAfterBooking(int cardId);
    void LoadOldStyleTimeItems(int cardId);
    static QString Number(double value);

    Tdm_RemoteSvr &m_remote;
    Tdm_DAO &m_dao;
    IMirrorTableDownload &m_mirror;
    bool m_clientAffirm = false;
    std::atomic<int> m_journaledByCaller{0};
    QString m_batchKey;
    QString m_bookingKey;
    QString m_bookingBill;
    int m_cateWaitMSec = 2000;

    int m_boundCardId = 0;
    QDomDocument m_synthesis;
    std::optional<TimeItemList> m_timeItems;
    MemTable m_currCardAccounts;
    MemTable m_cardTimeItemAccounts;
    MemTable m_cardPackageTimeItems;
    MemTable m_fundModeFundDetails;
    QHash<int, QString> m_moneyAccountCache;
    QHash<int, QString> m_memberCreditCache;
    // Downloads of the categories that outlived their wait: joined when done
    // or at the latest when the module goes, so none outlives the mirror.
    struct CateWorker
    {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    std::list<CateWorker> m_cateWorkers;

public:
    using BatchKey = KeyScope<&Tdm_AccountMgr::m_batchKey>;
    using BookingKey = KeyScope<&Tdm_AccountMgr::m_bookingKey>;
};

} // namespace quellix
