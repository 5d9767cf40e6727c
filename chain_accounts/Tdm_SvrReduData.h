#pragma once

#include "IMirrorContext.h"
#include "IMirrorTableDownload.h"
#include "core/sys/DbSettings.h"
#include "remote/ILocalReduCall.h"

#include <QDateTime>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>

namespace quellix {

class DbConnection;
class DbLock;
class IUploadQueue;
class Tdm_RemoteSvr;

// The shop's mirror of the chain server's card data (the su_ tables): its
// downloads (full, incremental, by table set) and the loader that applies
// them, the two age stamps, the local answers the remote module asks while
// the shop works semi-offline, the record of every booking answered locally
// and the thread that replays those bookings to the server once it answers
// again. Every thread works on a connection of its own to the shop file.
namespace mirror {
struct MirrorAccount;
}

class Tdm_SvrReduData : public QObject, public ILocalReduCall, public IMirrorTableDownload
{
    Q_OBJECT

public:
    // Kinds of a locally answered booking (su_LocalReduCallRecords.intAction).
    enum TLocalReduAction {
        lraConsume = 1, lraConsumeCancel = 2, lraSufficient = 3, lraAddCent = 4, lraBatchMoney = 5,
        lraBatchCent = 6, lraBatchCredit = 7, lraBatchTimeItem = 8, lraBatchAddCent = 9, lraMoneyFund = 10
    };

    struct Context
    {
        DbSettings settings;               // the shop file; each thread opens its own connection
        DbLock &dbLock;
        Tdm_RemoteSvr *remote = nullptr;
        IUploadQueue *uploads = nullptr;
        IMirrorContext &host;
        // Salt of the card-password hashes (secrets.ini); never shown.
        QByteArray passwordSalt;
    };

    // The waits of the replay thread and the refresh after a refusal.
    struct ReplayTimings
    {
        int startDelayMSec = 20000;
        int busyPauseMSec = 1000;
        int idlePauseMSec = 10000;
        int failedCallPauseMSec = 30000;
        int errorPauseMSec = 60000;
        int outageProposeMSec = 60000;
        int refreshAttempts = 10;
        int refreshPauseMSec = 10000;
        int cancelLockWaitMSec = 1000;
        // How long a batch whose owner left no mark to look at (an earlier
        // version's, or a mark somebody removed) is left alone after this
        // program first sees it: its program may still be sending it. As
        // long as a settlement's run without a mark waits.
        int unknownOwnerWaitMSec = 30 * 60 * 1000;
        // How often a running workstation looks for refused sales whose
        // stock is still to be revoked (its own, or a gone workstation's).
        int refusedStockPauseMSec = 60000;
        // A full download the server could not give (busy with other
        // shops' downloads, or the answer cut off on a poor line) is asked
        // for again after this pause, up to this many times in all.
        int fullRetryPauseMSec = 15000;
        int fullDownloadTries = 20;
    };

    explicit Tdm_SvrReduData(Context context, QObject *parent = nullptr);
    ~Tdm_SvrReduData() override;
    Tdm_SvrReduData(const Tdm_SvrReduData &) = delete;
    Tdm_SvrReduData &operator=(const Tdm_SvrReduData &) = delete;

    // Who shows the mirror's notices and questions; start-up sets it, and
    // takes it back before the listener goes.
    void SetPrompts(IMirrorPrompts *prompts) { m_prompts = prompts; }
    // Revokes the stock bills of a sale (by its bill code) on the GUI
    // thread; false when they could not be revoked. A sale whose card
    // payment the server refused at the replay is unsettled, its stock
    // taken back through this.
    // Moves on the account what the queued call `row` (its su_LocalReduCallRecords
    // columns) moved: direction 1 books it, -1 gives it back.
    static void MoveByCall(DbConnection &db, mirror::MirrorAccount &account, const QVariantMap &row, int direction);
    void SetStockRevoker(std::function<bool(const QString &billCode)> revoke) { m_revokeStock = std::move(revoke); }

    // Mirror age limits (days).
    static constexpr int PromptSyncDays = 7;
    static constexpr int HalfOfflineMaxAgeDays = 3;
    static constexpr int EnsureCopyMaxAgeDays = 5;

    void SetReplayTimings(const ReplayTimings &timings) { m_timings = timings; }
    bool HalfOfflineAllowed() const { return m_halfOfflineAllowed; }
    bool Syncing() const { return m_syncing; }
    bool FullSyncDoneThisRun() const { return m_fullSyncDoneThisRun; }
    // A full download is on its way (asked by the start-up question or the
    // full-sync dialog); a second asker waits for it instead of asking again.
    bool FullDownloadRunning() const { return m_fullRunning; }
    int PendingCallCount() const { return m_pendingCallCount; }
    bool Alive() const { return m_alive; }

    // Ends the replay and loader threads (waiting for them) before the
    // modules they call go away; the destructor does it too.
    void Stop();

    // Sets the switch and starts the replay thread when `start`.
    void StartReplayMonitor(bool allowed, bool start);
    // The heartbeat's data-update time (any thread): arms the incremental
    // download when it is newer than both stamps.
    void OnSvrDataUpdateTimeStamp(const QDateTime &stamp);
    // Revokes the stock of refused sales this program claims or takes over
    // from a gone workstation (GUI thread; its timer runs it).
    void RevokeRefusedStock();
    // The incremental download (GUI thread, armed by the heartbeat).
    void Timer_DownloadIncrSyncDataTimer();
    // Starts a full download without waiting; the loader runs on a thread
    // of its own when the reply arrives.
    void StartFullDownload();
    void OnFullDownloadDone(bool ok, const QString &errorText, const QString &reply);
    // How many times the running full download asked the server.
    int FullDownloadTries() const { return m_fullTries; }
    // Blocking table-set download and load on the caller's thread; errors
    // are swallowed.
    void DownloadTables(const std::set<int> &tables);
    void DownloadTableSet(int tableSetId) override;
    // Applies a downloaded reply to the mirror (the module's SyncDocument).
    void LoadSyncDataToMirror();
    // Holds a reply for the loader (tests and benchmarks load prepared replies).
    void SetSyncDocument(QDomDocument doc);

    // Checks and questions that depend on the mirror's age.
    bool EnsureLocalCopy();
    void PromptIntegrateSync();
    // A home set up at this start has no mirror yet: its first download is
    // offered once, with its progress in the full-sync dialog, whether or
    // not semi-offline work is allowed (the mass-SMS member filter reads the
    // mirror, and semi-offline work cannot be switched on without it).
    // Nothing when the mirror was downloaded before or it was offered once.
    void OfferFirstDownload();
    bool CanSwitchHalfOffline(bool raiseError);
    // Mirrored card types as "code:name" with their ids, of one sale kind (0 all).
    void GetMirrorCardTypeList(QStringList &texts, QList<int> &ids, int saleKind);
    // A time stamp of SysInfo ("DASTimeStamp" / "DISTimeStamp"), '' for never.
    QString SysInfo(const QString &name);

    // The business clock.
    QDateTime Now() const;

    // What the full-sync dialog tells the module (any thread reads them).
    void SetDialogState(bool open, bool busy);
    bool CanStop() const { return m_canStop; }

    // ---- local answers ----------------------------------------------------
    QString GetMemberCardByCardNO(int shopId, const QString &cardNo) override;
    bool CheckMemberCardPW(int shopId, int cardId, const QString &password) override;
    QString GetMemberCardTypeListXMLString(int shopId) override;
    int GetMemberTotalRecordsByLookUp(int shopId, const QString &lookUp) override;
    QString GetMemberByLookUp(int shopId, const QString &lookUp, int firstRow, int maxRows) override;
    int GetMemberCardTotalRecordsByLookUp(int shopId, const QString &lookUp) override;
    QString GetMemberCardByLookUp(int shopId, const QString &lookUp, int firstRow, int maxRows) override;
    QString GetMemberCardXMLString(int shopId, int cardId) override;
    QString Member_AccountConsume(int shopId, int cardId, double money, int times, const QString &billCode,
                                  const QString &operatorName, const QString &signGuid, bool testOnly) override;
    QString Member_AccountConsumeCancel(int shopId, int cardId, int accountDetailId, const QString &billCode,
                                        const QString &operatorName, const QString &signGuid) override;
    QString Member_AccountSufficient(int shopId, int cardId, double money, double fundMoney, const QString &billCode,
                                     const QString &operatorName, const QString &signGuid) override;
    int CardCent_GenerateAddCentDetail(int cardId, double amount, const QString &billCode) override;
    QString MemberCredit_GetInfo(int memberId) override;
    QDomDocument Card_BatchPay(const QString &args) override;
    QDomDocument Card_BatchPayCancel(const QString &args) override;
    QDomDocument Card_GetTimeItemAccountInfoSet(const QString &args) override;
    QDomDocument Card_CanFund(const QString &args) override;
    QDomDocument Card_MoneyAccountFund(const QString &args) override;

    // ---- local call records and replay ------------------------------------
    // billGuid: the GUID of the bill the call books for (a deposit's), by
    // which the bill's journal finds the call after a kill.
    int RecordLocalCall(int action, int cardId, int accountId, double money, double times, double paidMoney,
                        const QString &billCode, int batchId, const QVariant &detailId = QVariant(),
                        const QString &billGuid = QString());
    // One pass of the replay: sends the oldest pending batch. False when
    // nothing was waiting; raises what went wrong.
    bool ReplayOnce();
    // The statement of the card look-up by number (first value the shop id,
    // second the card number).
    static QString CardViewByNumberSql();
    // The fast salted form the mirror kept of a card's password or safe key
    // before the slow one; still matched, and replaced at a right check.
    QString SecretHash(qint64 cardId, const QString &secret) const;

signals:
    // A line for the open full-sync dialog; whether it may be stopped; the
    // end of a full load, with why it failed (empty when it loaded). Emitted
    // on any thread, delivered queued.
    void ProgressLine(const QString &text);
    void CanStopChanged(bool canStop);
    void FullSyncFinished(const QString &failure);
    // A replayed batch got the server's answer (booked or refused): a void
    // that waited for it can be finished now.
    void BatchReplayed();

private:
    // Asks the server for the full mirror; its answer goes to OnFullDownloadDone.
    void SendFullDownload();
    // Asks again after a pause when the failure may pass; false when this
    // download has ended.
    bool RetryFullDownload(bool transient);
    DbConnection &db() const;
    void ReportProgress(const QString &text);
    void Log(const QString &text, int level = 1) const;
    bool RemoteReachable() const;
    bool TrySetSyncing();
    void ClearSyncing();
    void StartLoaderThread();
    void LoadTables(const QDomElement &root, bool full);
    void LoadOneTable(const QDomElement &recordSet, const QString &table, bool full);
    void WriteSysInfo(const QString &name, const QString &value);
    static QDateTime StampTime(const QString &stamp);

    void ReplayLoop(std::stop_token stop);
    bool SleepFor(std::stop_token stop, int msec);
    void CompleteBatch(const QList<QVariantMap> &rows, const QDomDocument &reply);
    void RefuseBatch(const QList<QVariantMap> &rows);
    void TakeBackLanded();
    void ReleaseHeldBills();
    // True when the server's balances of the accounts were loaded.
    bool RefreshAccounts(std::stop_token stop, const QString &accountList);
    void RefreshPendingAccounts();
    // This program's name on the batches it sends, and whether the program
    // of another name surely still runs (a lock file beside the shop file).
    QString OwnReplayName() const;
    bool ReplayOwnerAlive(const QString &name) const;
    // Whether the program of another name may still be sending its batches:
    // one without a mark counts as sending until this program has seen it
    // so for longer than unknownOwnerWaitMSec.
    bool ReplayOwnerMayRun(const QString &name);
    void TakeOverGoneBatches(const QString &me);
    // Clears the marks programs that ended left, but not those a locked
    // batch still names.
    void SweepReplayMarks();
    // Ends the replay's pause at once (a void waits on a batch).
    void WakeReplay();
    void WakeReplayForGone(DbConnection &db, int recordId);
    void NotifyReplayFailure(const QString &text);
    void Timer_ProposeSwitchHalfOfflineTimer();

    QString CardViewReply(const QString &sql, const QVariantList &params, int firstRow, int maxRows);
    // The rows of a statement run with its values; on the module's own
    // thread (where the cashier's look-ups run) it stays prepared between calls.
    void QueryTable(const QString &sql, const QVariantList &params, class MemTable &rows);
    void GiveBackBatchRow(DbConnection &db, int detailId, bool timeItem, const char *missingAccount);

    Context m_ctx;
    IMirrorPrompts *m_prompts = nullptr;
    std::function<bool(const QString &)> m_revokeStock;
    ReplayTimings m_timings;
    std::atomic<bool> m_halfOfflineAllowed{false};
    bool m_firstDownloadOffered = false;
    std::atomic<bool> m_syncing{false};
    std::atomic<bool> m_fullSyncDoneThisRun{false};
    std::atomic<bool> m_fullRunning{false};
    // Only a download the dialog itself started may be stopped from it.
    std::atomic<bool> m_fullByDialog{false};
    std::atomic<int> m_fullTries{0};
    std::atomic<bool> m_alive{true};
    std::atomic<int> m_pendingCallCount{0};
    std::atomic<bool> m_dialogOpen{false};
    std::atomic<bool> m_dialogBusy{false};
    std::atomic<bool> m_canStop{true};

    QHash<QString, QSqlQuery> m_ownThreadStatements;
    std::mutex m_docMutex;
    QDomDocument m_syncDocument;

    QTimer Timer_DownloadIncrSyncData;
    QTimer Timer_LocalReduNotify;
    QTimer Timer_RevokeRefusedStock;
    QTimer Timer_ProposeSwitchHalfOffline;
    std::mutex m_noticeMutex;
    QString m_replayNoticeText;

    // When this program first saw each batch owner without a mark, on its
    // own steady clock: no other workstation's clock is trusted.
    std::mutex m_unknownMutex;
    QElapsedTimer m_unknownClock;
    QHash<QString, qint64> m_unknownSince;

    // The last refusal logged for each landed call of a refused sale whose
    // take-back waits (replay thread only).
    QHash<int, QString> m_takeBackCauses;
    std::mutex m_sleepMutex;
    std::condition_variable_any m_sleepWake;
    bool m_replayWake = false; // under m_sleepMutex
    std::mutex m_loaderMutex;
    std::jthread m_loader;
    std::jthread m_replay;
};

} // namespace quellix
