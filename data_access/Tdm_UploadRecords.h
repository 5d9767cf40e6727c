#pragma once

#include "DbSettings.h"
#include "IUploadQueue.h"

#include <QDomDocument>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace quellix {

class DbConnection;
class DbLock;

// The record upload queue: single local rows queued by table tag and key in
// sys_UploadRecordsQueue and sent one at a time, oldest first, by a worker
// thread; the server's id of each row is written back into the row's
// feed-back column or into the local-to-server key map. Rows that fail fall
// behind the others, so one bad row never blocks the queue.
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

    // (tag, action, document, in/out upload id, out error text): true when
    // the server took the row. A negative id asks for no id back. Raises
    // "#Service cannot access#" when no server can be used.
    using UploadHandler = std::function<bool(const QString &, int, const QDomDocument &, int &, QString &)>;
    // (key-map table id, server id, row GUID).
    using StoreGlobalKeyHandler = std::function<void(int, int, const QString &)>;
    using LogSink = std::function<void(const QString &)>;

    static constexpr int kMaxPendingOrder = 100;
    static constexpr int kGiveUpOrder = 10000;

    Tdm_UploadRecords(DbSettings settings, DbLock &dbLock);
    ~Tdm_UploadRecords() override;
    Tdm_UploadRecords(const Tdm_UploadRecords &) = delete;
    Tdm_UploadRecords &operator=(const Tdm_UploadRecords &) = delete;

    void SetUploadHandler(UploadHandler handler) { m_upload = std::move(handler); }
    void SetStoreGlobalKey(StoreGlobalKeyHandler handler) { m_storeGlobalKey = std::move(handler); }
    // The key-map purge and check the worker runs once before its first pass.
    void SetKeyMapCheck(std::function<void()> handler) { m_keyMapCheck = std::move(handler); }
    void SetLog(LogSink log) { m_log = std::move(log); }
    // The worker's pause before its first pass and after a pass that sent
    // nothing (10 s each in the program).
    void SetWaits(int startPauseMSec, int idleWaitMSec);

    // Accepts queueing from now on; with the upload switch on, clears the
    // finished rows and starts the worker.
    void Start(bool startUploadQueue);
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

private:
    DbConnection &db();
    void UploadThread(std::stop_token stop);
    bool Wait(std::stop_token stop, int msec);
    void FeedBack(const UploadTable &table, int uploadId, int keyId);
    void log(const QString &text) const;

    DbSettings m_settings;
    DbLock &m_dbLock;
    UploadHandler m_upload;
    StoreGlobalKeyHandler m_storeGlobalKey;
    std::function<void()> m_keyMapCheck;
    LogSink m_log;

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
