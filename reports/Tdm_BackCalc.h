#pragma once

#include "IDayPayModeRows.h"
#include "core/common/IBackCalcQueue.h"
#include "core/data/MemTable.h"
#include "core/sys/DbSettings.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quellix {

class DbConnection;
class DbLock;
class IRunContext;
class Tdm_UploadRecords;

// Keeps the day tables behind every turnover sheet true: an in-memory queue
// of recalculation tasks worked off by its own thread on its own connection
// (or all at once when an operation window closes), the rebuilds of the four
// day tables, the extra-pay-mode rows of the daily figures, the hand-over of
// the day tables to the upload queue and the check of the server's card
// operations against the local bills. Shows nothing itself.
class Tdm_BackCalc : public IBackCalcQueue, public IDayPayModeRows
{
public:
    struct ExtraPayMode
    {
        int payMode = 0;   // 21-30
        bool show = false, canSale = false, canFund = false, canBack = false;
    };

    // What the module takes from the rest of the shop beyond its tables and
    // the run context: the extra pay modes its daily figures break out, the
    // server its card-result confirmations go back to, and the daily figures
    // a queued group task refreshes. Start-up implements it once.
    class IShopLinks
    {
    public:
        virtual ~IShopLinks() = default;
        virtual QList<ExtraPayMode> ExtraPayModes() = 0;
        // Sends the card-result confirmations (verb, parameter string); the
        // reply is not looked at.
        virtual void SendFeedback(const QString &verb, const QString &params) = 0;
        // Refreshes one group of the daily figures of a day.
        virtual void RefreshBusinessGroup(int group, const QDate &day) = 0;
    };

    // The wait shown while a forced run takes longer than a second; it must
    // close itself once `finished` answers true, or after 30 seconds.
    class IWaitWindow
    {
    public:
        virtual ~IWaitWindow() = default;
        virtual void ShowWaiting(int startSeconds, const std::function<bool()> &finished) = 0;
    };

    // The pauses of the workers, in milliseconds (tests shorten them).
    struct Waits
    {
        int queueStart = 30000, queueCycle = 60000;
        int uploadStart = 40000, uploadCycle = 20000, uploadAfterError = 60000;
        int forcedShowAfter = 1000;
        int cycleBudgetSecs = 2;
    };

    // The run context gives the business clock, the log and the run parameters.
    Tdm_BackCalc(DbSettings settings, DbLock &lock, IRunContext &run, IShopLinks &links);
    ~Tdm_BackCalc() override;
    Tdm_BackCalc(const Tdm_BackCalc &) = delete;
    Tdm_BackCalc &operator=(const Tdm_BackCalc &) = delete;

    void SetWaits(const Waits &waits) { m_waits = waits; }
    void SetWaitWindow(IWaitWindow *window) { m_waitWindow = window; }
    void SetUploadQueue(Tdm_UploadRecords *queue) { m_upload = queue; }

    // Reads the settings, builds the pay-mode statement and starts the
    // workers (the queue worker only in mode 1).
    void Start();
    // Stops and joins the workers (also done by the destructor).
    void Stop();

    // ---- the queue --------------------------------------------------------
    void AddQueueTask(int type, int data, const QDateTime &start, const QDateTime &end) override;
    void QueueBillRecalc(int billId, int reason) override;
    void RunQueueNow(int reason) override;
    // One cycle over the queue: pass 1 runs the due tasks within the cycle's
    // budget, pass 2 every task.
    void RunDueTasks(int pass);

    struct Task
    {
        int recId = 0;
        int type = 0;
        QDateTime start, end;
        int data = 0;
        QDateTime createTime, refTime;
        int journalId = 0;   // its row in Sys_BackCalcQueue, 0 when none
    };
    QList<Task> QueuedTasks() const;
    int QueueCount() const;

    int QueueMode() const { return m_queueMode; }
    int QueueDelayMinutes() const { return m_queueDelayMinutes; }
    int ThirdValue() const { return m_thirdValue; }
    bool Running() const { return m_running.load(); }
    bool QueueRunFinished() const { return m_queueRunFinished.load(); }
    bool UploadEmployeeTurnover() const { return m_uploadEmployeeTurnover; }
    bool UploadItemTurnover() const { return m_uploadItemTurnover; }
    void SetUploadEmployeeItemTurnover(bool on) { m_uploadEmployeeItemTurnover = on; }
    bool UploadEmployeeItemTurnover() const { return m_uploadEmployeeItemTurnover.load(); }

    // ---- the rebuilds (null: the module's own connection) -----------------
    void CalcEmployeeItemTurnover(DbConnection *db, const QDateTime &start, const QDateTime &end);
    void CalcEmployeeTurnoverTotal(DbConnection *db, const QDateTime &start, const QDateTime &end);
    void CalcItemTurnover(DbConnection *db, const QDateTime &start, const QDateTime &end);
    void CalcCardOperateHistory(int cardId, DbConnection *db, const QDateTime &start, const QDateTime &end);
    // The rebuilds' own aggregates over [start, end), read and dropped with
    // nothing written: what a rebuild costs beyond its reading.
    static int ReadDayFigures(DbConnection &db, const QDateTime &start, const QDateTime &end);
    // The extra-pay-mode figures (mode 1 sales, 2 deposits, 3 repayments,
    // 10 day sums) of Business_Day over [start, end).
    void GenerateDayBusinessTotal(int mode, const QDateTime &start, const QDateTime &end) override;
    // The mapping lines the pay-mode statement was extended with at Start.
    QString PayModeMapping() const { return m_payModeMapping; }

    // ---- the day-table upload ---------------------------------------------
    // One hand-over of the three tables (at most 100 rows each) on the
    // calling thread's connection; the upload worker calls it.
    void HandOverDayTables();

    // ---- the card-result check --------------------------------------------
    // Copies the heartbeat's results (and empties them) and checks them on a
    // thread of their own; results that arrive while a check runs wait for it.
    void StartCardResultAffirm(MemTable &heartbeatResults);
    // The check itself, on the calling thread (the worker calls it).
    void CheckCardResults();
    // Waits until no check runs (tests, shut-down).
    void WaitCardResultCheck();
    MemTable &CardResultMismatches() { return m_mismatches; }
    // Sends the waiting confirmations (the feedback timer calls it).
    void SendCardResultFeedback();
    QString PendingFeedback() const;
    bool CardResultChecking() const { return m_checking.load(); }

    // Whether the 60-second prompt should open the mismatch dialog now.
    bool ShouldPromptMismatches() const;
    bool CardResultUserRight = false;
    bool PromptCardResultMismatch = true;
    bool ClientAffirmEnabled = true;
    bool ServiceChargePrompt = false;
    bool CardResultDlgOpen = false;

    static void DefineCardResultFields(MemTable &table);

private:
    DbConnection &calcDb();
    // The connection of one of this module's own threads: the day tables
    // are derived and the queue's journal repeats a lost rebuild, so their
    // commits need not wait for the disk.
    DbConnection &workerDb();
    void log(const QString &text) const;
    // Inside a catch block: "<where>：<the failure's text>" on record whatever
    // the log switch says; never raises.
    void logFailure(const QString &where) const noexcept;
    QDateTime now() const;
    void runTask(const Task &task);
    void loadJournal();
    void queueWorker(std::stop_token stop);
    void uploadWorker(std::stop_token stop);
    bool sleepFor(std::stop_token stop, int msec);
    // Deletes and rewrites the range of uploadable tables (categories 1 to 3,
    // ascending), each in its own transaction, read from one walk over the
    // range's lines. A failure goes to the caller, or, when
    // `failures` is given, is kept there by category and the others go on.
    void rebuildUploadables(DbConnection *db, const std::vector<int> &categories, const QDateTime &start, const QDateTime &end,
                            std::vector<std::exception_ptr> *failures = nullptr);
    // Tasks of the same range for different sale bills' tables, run as one
    // rebuild of their tables.
    void runSaleTasks(const std::vector<Task> &tasks);
    void handOverTable(DbConnection &db, int table);
    bool isConfirmed(DbConnection &db, int type, int detailId);

    DbSettings m_settings;
    DbLock &m_lock;
    IRunContext &m_run;
    IShopLinks &m_links;
    Waits m_waits;
    IWaitWindow *m_waitWindow = nullptr;
    Tdm_UploadRecords *m_upload = nullptr;

    int m_queueMode = 2;
    int m_queueDelayMinutes = 3;
    int m_thirdValue = 1;
    bool m_uploadEmployeeTurnover = false;
    bool m_uploadItemTurnover = false;
    std::atomic<bool> m_uploadEmployeeItemTurnover{false};
    QString m_payModeMapping;

    mutable std::recursive_mutex m_queueLock;
    std::vector<Task> m_queue;
    int m_nextRecId = 0;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_queueRunFinished{true};
    // One lock per day table, so a direct rebuild never runs beside a queued
    // rebuild of the same table.
    std::mutex m_tableLocks[4];

    std::mutex m_wakeMutex;
    std::condition_variable_any m_wake;
    std::jthread m_queueThread;
    std::jthread m_uploadThread;
    std::jthread m_forcedThread;

    MemTable m_results;      // the copy of the heartbeat's results being checked
    MemTable m_mismatches;
    mutable std::mutex m_checkMutex;
    std::atomic<bool> m_checking{false};
    std::jthread m_checkThread;
    QString m_feedback;
    // Where the feedback is sent from on the GUI thread; queued calls die with it.
    QObject m_guiContext;
};

} // namespace quellix
