#pragma once

#include "core/sys/DbSettings.h"
#include "IUploadQueue.h"
#include "IUploadServer.h"

#include <QDomDocument>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QTimer;

namespace quellix {

class DbConnection;
class DbLock;

// The record upload queue: single local rows queued by table tag and key in
// sys_UploadRecordsQueue and sent one at a time, oldest first, by a worker
// thread; the server's id of each row is written back into the row's
// feed-back column or into the local-to-server key map. Rows that fail fall
// behind the others, so one bad row never blocks the queue.
//
// Its second half keeps the key map (Sys_GlobalKeyCorrRecords) in step with
// the server's copy: the pairs the server returns, a count and check word
// compared with the server's at the worker's start, a rebuild from the
// server's key set when they differ, and the uploads of the master rows
// (items, categories, employees, jobs, product stock) that feed the map.
class Tdm_UploadRecords : public IUploadQueue
{
public:
    enum TUploadAction { uaUpdate = 1, uaDelete = 2 };

    // One entry of the upload-table catalogue (built in, read-only).
    struct UploadTable
    {
        QString sTableName;        // tag, lower case, as the server knows it
        QString sTableName_Real;   // the local table the feed-back goes to
        QString sSQL;              // the row query, one "?" for the key
        int nTableID = 0;          // key-map table id, 0 when none
        QString vhrSGField;        // feed-back column, empty when none
        int nID = 0;               // catalogue number
        bool bAvodRepertUpload = false;
        QString sKeyVerifyFields;  // key fields of the repeat check
    };

    using LogSink = std::function<void(const QString &)>;

    // Key-map table ids.
    static constexpr int kItemTableID = 46;
    static constexpr int kItemCategoryTableID = 47;
    static constexpr int kEmployeeTableID = 63;
    static constexpr int kJobTableID = 64;

    static constexpr int kMaxPendingOrder = 100;
    static constexpr int kGiveUpOrder = 10000;

    Tdm_UploadRecords(DbSettings settings, DbLock &dbLock);
    ~Tdm_UploadRecords() override;
    Tdm_UploadRecords(const Tdm_UploadRecords &) = delete;
    Tdm_UploadRecords &operator=(const Tdm_UploadRecords &) = delete;

    // The chain server the rows go to, set once before Start. Without one
    // nothing is sent, no pair is recorded and the map is never compared.
    void SetServer(IUploadServer *server) { m_server = server; }
    IUploadServer *Server() const { return m_server; }
    void SetLog(LogSink log) { m_log = std::move(log); }
    // The worker's pause before its first pass and after a pass that sent
    // nothing (10 s each in the program).
    void SetWaits(int startPauseMSec, int idleWaitMSec);
    // The pause between the attempts of the check against the server (10 s)
    // and the delay of the report after a recorded pair (20 s).
    void SetKeyCorrWaits(int checkRetryMSec, int reportDelayMSec);

    // Accepts queueing from now on; with the upload switch on, clears the
    // finished rows and starts the worker.
    void Start(bool startUploadQueue);
    // Before its first pass the worker purges the key map and checks it
    // against the server's figures.
    // Ends the worker after its current send; pending rows stay for the next run.
    void Stop();
    bool Running() const { return m_running.load(); }

    void Enqueue(const QString &tag, const QString &guid, int keyId, int action, bool updateKeyMap) override;
    // Sends one row at once on the caller's thread, outside the queue.
    // Raises "当前服务端无法访问" when no server can be used.
    void UploadNow(const QString &tag, const QString &guid, int &uploadId, int action, int keyId);
    // Pending rows; a call made while another runs, or one that fails,
    // answers the last count.
    int PendingCount();

    // Builds and sends one row's document; queueId 0 for a row outside the queue.
    bool UploadQueuedRecord(int queueId, const QString &tag, int &uploadId, bool retried, const QString &guid,
                            int action, int keyId);
    void MarkUploaded(int queueId, int tableId, int length, bool skipped, int uploadId, std::uint32_t fullWord,
                      std::uint32_t keyWord);
    void MarkFailed(int queueId, const QString &cause);
    bool FindEqualUpload(int tableId, std::uint32_t keyWord, std::uint32_t fullWord, int &uploadId);

    // One pass of the worker: true when a row was handled and the next may
    // follow at once, false when the worker should wait.
    bool UploadPass();

    static std::optional<UploadTable> FindTable(const QString &tag);

    // ---- the key map ------------------------------------------------------
    // "ProductItem", "BaseData", "Employee", "BaseData"; empty for another id.
    static QString TableNameOfKeyTable(int tableId);
    // Records one pair and arms the delayed report of the check data.
    void AddGlobalKeyCorr(int tableId, int globalKey, const QString &guid);
    // After an upload: the pair of the row the tag and local key name.
    void StoreGlobalKey(const QString &tag, int localKey, int uploadId);
    // The count of map rows and the exclusive-or of all their keys.
    void GetKeyCorrCheckData(int &count, int &checkWord);
    // Hands the check data to the report handler; failures are logged only.
    void ReportKeyCorrCheckData();
    bool ReportPending() const { return m_reportArmed.load(); }
    // Drops the pairs whose local row is gone or carries another uGUID.
    bool PurgeStaleKeyCorr();
    // Up to five attempts to compare with the server's figures; a
    // difference rebuilds the map.
    void VerifyKeyCorrWithServer(std::stop_token stop = {});
    // Fetches the server's key set, then replaces the map by the pairs whose
    // uGUID has a local row, in one transaction; raises when the fetch fails
    // (the map then stays as it was).
    void RebuildKeyCorr();

    // ---- master rows --------------------------------------------------------
    // How one kind of master row (items, employees) is read and tagged.
    struct MasterKind;
    // At once: the upload id of the item (its category first when the server
    // does not know it); else queued, 0.
    int UploadItem(int itemId, bool atOnce);
    void QueueItem(int itemId) { UploadItem(itemId, false); }
    void QueueItemCategory(int categoryId);
    void QueueJobCategory(int jobId);
    void UploadAllItems(bool asynchronous, bool skipStopped);
    int UploadEmployee(int employeeId, bool atOnce);
    void QueueEmployee(int employeeId) { UploadEmployee(employeeId, false); }
    void UploadAllEmployees(bool asynchronous, bool skipDeleted);
    void QueueProductShopStock(int productId);
    void QueueAllProductShopStock();

private:
    DbConnection &db();
    void UploadThread(std::stop_token stop);
    bool Wait(std::stop_token stop, int msec);
    void FeedBack(const UploadTable &table, int uploadId, int keyId);
    void log(const QString &text) const;
    bool Sleep(std::stop_token stop, int msec);
    void ArmReport();
    QString EnsureGuid(const QString &table, int id);
    int UploadMaster(const MasterKind &kind, int id, bool atOnce);
    void QueueCategory(const QString &tag, int id);
    void UploadAll(const MasterKind &kind, bool asynchronous, bool skip);

    DbSettings m_settings;
    DbLock &m_dbLock;
    IUploadServer *m_server = nullptr;
    LogSink m_log;
    int m_checkRetryMSec = 10000;
    int m_reportDelayMSec = 20000;
    // Lives on the thread that made the module, where the report delay runs.
    std::unique_ptr<QTimer> m_reportTimer;
    std::atomic<bool> m_reportArmed{false};

    std::recursive_mutex m_queueLock;
    std::mutex m_sendLock;
    std::mutex m_waitMutex;
    std::condition_variable_any m_wake;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_counting{false};
    std::atomic<int> m_pendingCount{0};
    int m_highestOrder = 0;
    int m_startPauseMSec = 10000;
    int m_idleWaitMSec = 10000;
    std::jthread m_worker;
};

} // namespace quellix
