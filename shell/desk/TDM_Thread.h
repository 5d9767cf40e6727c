#pragma once

#include "TDM_Remind.h"
#include "core/sys/DbSettings.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include "core/tools/Hook.h"

class QThread;

namespace quellix {

class IDeskReminderCounts;
class IShopQRCode;
class IBackCalcQueue;
class IDayMovementRefresh;

class DbConnection;
class DbLock;

// The shell's background work: the reminder counts of the desk, the
// client-access exchange, the download of the shop's WeChat QR code, and
// one-off jobs of other modules on a pool. Each worker runs at idle
// priority on its own database connection and never touches a widget; its
// completion callback runs on the thread that owns this module (the GUI
// thread). Nothing starts before Start.
class TDM_Thread : public QObject
{
    Q_OBJECT

public:
    // The reminder counts come from `counts`, the shop's WeChat QR code is
    // fetched through `shopQRCode` (both on the worker).
    TDM_Thread(DbSettings settings, DbLock &lock, IDeskReminderCounts &counts, IShopQRCode &shopQRCode,
               std::function<QDateTime()> now, std::function<void(const QString &)> log, QObject *parent = nullptr);
    ~TDM_Thread() override;
    TDM_Thread(const TDM_Thread &) = delete;
    TDM_Thread &operator=(const TDM_Thread &) = delete;

    // Called once at the end of start-up.
    void Start();
    bool Started() const { return m_started; }
    int RemindRunCount() const { return m_remindRunCount.load(); }

    void StartRemind();
    void StartClientAccess(std::function<void()> callback, std::function<void()> exchange);
    void StartWXShopQRCode(std::function<void()> callback);
    // A one-off job on the pool (the daily stock movement per category, the
    // table-update upload); its failure is written to the log.
    void RunPoolJob(const QString &name, std::function<void(DbConnection &db)> job);
    // The daily stock movement rows of these products on that day, on the
    // pool, through the stock module start-up put in DayMovement.
    void RunInOutCategoryDayJob(const QList<int> &products, const QDate &day);
    // Queues one recalculation task over [start, end) when the queue runs.
    void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end);
    // Queues the refresh of one group (1-6) of a day's business figures.
    void QueueBackCalc(int group, const QDate &date);

    // True while a single worker is running.
    bool RemindRunning() const;
    // Waits for every worker and pool job (tests, shut-down).
    bool WaitIdle(int milliseconds);

    TDM_Remind &Remind() { return m_remind; }
    // The recalculation queue while it runs (start-up sets it and takes it
    // away before the queue stops); tasks queued without it are dropped.
    IBackCalcQueue *BackCalcQueue = nullptr;
    // The refresh of the daily stock movement rows (the stock module's).
    IDayMovementRefresh *DayMovement = nullptr;
    // Called on the owning thread when a reminder run has ended, to the desk
    // while it is shown.
    Hook<void()> OnRemindDone{"TDM_Thread::OnRemindDone", HookUse::Listener};

private:
    void RunRemind();
    // `priority` one of ThreadPriority's, applied on the worker's thread.
    QThread *startWorker(QPointer<QThread> &slot, int priority, std::function<void()> work, std::function<void()> done);

    DbSettings m_settings;
    DbLock &m_lock;
    IDeskReminderCounts &m_counts;
    IShopQRCode &m_shopQRCode;
    std::function<QDateTime()> m_now;
    std::function<void(const QString &)> m_log;
    TDM_Remind m_remind;
    bool m_started = false;
    std::atomic<int> m_remindRunCount{0};
    QPointer<QThread> m_remindThread;
    QPointer<QThread> m_clientAccessThread;
    QPointer<QThread> m_qrCodeThread;
    QThreadPool m_pool;
};

} // namespace quellix
