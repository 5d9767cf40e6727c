#pragma once

#include "core/common/ITableUpdateRecords.h"
#include "core/sys/DbSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace quellix {

class IUploadQueue;

// Marks of summary rows rewritten many times a day ("Business_Day",
// "Material_InOut_Category_Day"), of which only the last state matters to
// the server: a changed row is marked once in TableUpdateRecords, and every
// 30 s a sweep off the GUI thread puts the marked keys on the record upload
// queue and removes the marks. One instance serves one table.
class TDM_Model_TableUpdateRecord : public QObject, public ITableUpdateRecords
{
    Q_OBJECT

public:
    static const QStringList &AllowedTables();

    TDM_Model_TableUpdateRecord(DbSettings settings, IUploadQueue &queue, QString tableName, bool uploadOn,
                                QObject *parent = nullptr);
    // Waits for a running sweep.
    ~TDM_Model_TableUpdateRecord() override;

    const QString &TableName() const { return m_tableName; }
    bool IsValidTable() const;
    // The new mark's id, or 0 when the key is marked already. Raises
    // "无效的表名" for a table outside the list.
    int MarkChanged(int key) override;
    // Queues every mark of the table and removes it; true when at least one
    // mark existed and all were queued. Raises "无效的表名".
    bool UploadMarked();
    int FoundCount() const { return m_found.load(); }
    int QueuedCount() const { return m_queued.load(); }

    void SetUploadEnabled(bool on) override;
    void SetUploadEnabledLater(bool on) override;
    bool UploadEnabled() const override { return m_uploadOn; }
    QTimer &Timer_Upload() { return m_timer; }

    // Called with 0 before the marks are read (then the sweep waits), and
    // with each key after it was queued; both on the sweeping thread.
    void SetBeforeSweep(Handler handler) override { m_beforeSweep = std::move(handler); }
    void SetRowQueued(Handler handler) override { m_rowQueued = std::move(handler); }
    // The wait after the before-sweep handler (2000 ms).
    void SetBeforeSweepWaitMSec(int msec) { m_beforeSweepWaitMSec = msec; }
    void SetLog(std::function<void(const QString &)> log) override { m_log = std::move(log); }

    // What the timer does: one sweep on a thread of its own, none while the
    // last still runs; its errors are logged and its marks stay for the next.
    void SweepInBackground();
    void WaitSweep();

private:
    void TimerFired();

    DbSettings m_settings;
    IUploadQueue &m_queue;
    QString m_tableName;
    bool m_uploadOn = false;
    QTimer m_timer;
    Handler m_beforeSweep;
    Handler m_rowQueued;
    std::function<void(const QString &)> m_log;
    int m_beforeSweepWaitMSec = 2000;
    std::atomic<int> m_found{0};
    std::atomic<int> m_queued{0};
    std::atomic<bool> m_sweeping{false};
    std::mutex m_threadLock;
    std::jthread m_sweep;
};

} // namespace quellix
