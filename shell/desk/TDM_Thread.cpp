#include "TDM_Thread.h"

#include "IDeskReminderCounts.h"
#include "IShopQRCode.h"

#include "core/common/IBackCalcQueue.h"
#include "core/common/IDayMovementRefresh.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ThreadPriority.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <QThread>

namespace quellix {

namespace {

const QString kRemindLockTag = QStringLiteral("提取会员相关汇总");

// The worker's own connection: opened on first use, closed when it ends.
DbConnection &workerConnection(const DbSettings &settings) { return DbConnection::forCurrentThread(settings); }

} // namespace

TDM_Thread::TDM_Thread(DbSettings settings, DbLock &lock, IDeskReminderCounts &counts, IShopQRCode &shopQRCode,
                       std::function<QDateTime()> now, std::function<void(const QString &)> log, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_lock(lock), m_counts(counts), m_shopQRCode(shopQRCode),
      m_now(std::move(now)), m_log(std::move(log))
{
    m_pool.setMaxThreadCount(2);
}

TDM_Thread::~TDM_Thread()
{
    m_started = false;
    WaitIdle(30000);
}

void TDM_Thread::Start()
{
    m_started = true;
    m_remindRunCount = 0;
}

bool TDM_Thread::RemindRunning() const { return m_remindThread && m_remindThread->isRunning(); }

QThread *TDM_Thread::startWorker(QPointer<QThread> &slot, int priority, std::function<void()> work, std::function<void()> done)
{
    // One run at a time per worker: a start while it runs is left to the
    // run that is already going.
    if (slot && slot->isRunning())
        return nullptr;
    // The worker's connection is closed before the thread says it finished:
    // left to the thread's own end it would close after wait() returned,
    // possibly while the program is already shutting down.
    QThread *thread = QThread::create([this, priority, work = std::move(work)] {
        ThreadPriority::ApplyToCurrentThread(priority);
        work();
        DbConnection::dropForCurrentThread(m_settings.databaseFile);
    });
    thread->setObjectName(QStringLiteral("TDM_Thread worker"));
    thread->setParent(this);
    connect(thread, &QThread::finished, this, [thread, done = std::move(done)] {
        if (done)
            done();
        thread->deleteLater();
    });
    slot = thread;
    thread->start();
    return thread;
}

void TDM_Thread::StartRemind()
{
    if (!m_started)
        return;
    // The counts are taken under the database lock, which the cashier's own
    // work waits for: a worker the scheduler may leave waiting while other
    // work keeps the processors busy would hold the lock, and the cashier,
    // just as long.
    startWorker(m_remindThread, ThreadPriority::Normal, [this] { RunRemind(); }, [this] {
        if (OnRemindDone)
            OnRemindDone();
    });
}

void TDM_Thread::RunRemind()
{
    if (!m_started)
        return;
    QThread::msleep(500);
    DbLockGuard guard(m_lock, kRemindLockTag);
    ++m_remindRunCount;
    // The log stamps its lines with the business time itself.
    auto stamp = [this](const QString &what) {
        if (m_log)
            m_log(what);
    };
    stamp(QStringLiteral("Thread=1"));
    try {
        DbConnection &db = workerConnection(m_settings);
        IDeskReminderCounts &s = m_counts;
        m_remind.SetCount(1, s.BirthdayMemberCount(db));
        m_remind.SetCount(2, s.TodayRemindCount(db));
        m_remind.SetCount(3, s.LowBalanceCardCount(db, 1, s.RemindMinBalance()));
        m_remind.SetCount(4, s.LowBalanceCardCount(db, 2, s.RemindMinTime()));
        m_remind.SetCount(5, s.NoSaleMemberCount(db));
        m_remind.SetCount(6, s.CountBelowAlert(db));
        m_remind.SetCount(7, s.CreditMemberCount(db));
    } catch (const Exception &e) {
        // This run ends; the counters keep what they showed.
        if (m_log)
            m_log(QStringLiteral("提取会员相关汇总失败:") + e.message());
    } catch (const std::exception &e) {
        if (m_log)
            m_log(QStringLiteral("提取会员相关汇总失败:") + QString::fromUtf8(e.what()));
    }
    stamp(QStringLiteral("Thread=2"));
}

void TDM_Thread::StartClientAccess(std::function<void()> callback, std::function<void()> exchange)
{
    if (!m_started)
        return;
    startWorker(m_clientAccessThread, ThreadPriority::Idle, [this, exchange = std::move(exchange)] {
        QThread::msleep(500);
        try {
            if (exchange)
                exchange();
        } catch (const Exception &e) {
            if (m_log)
                m_log(QStringLiteral("客户端访问失败:") + e.message());
        } catch (const std::exception &e) {
            if (m_log)
                m_log(QStringLiteral("客户端访问失败:") + QString::fromUtf8(e.what()));
        }
    }, std::move(callback));
}

void TDM_Thread::StartWXShopQRCode(std::function<void()> callback)
{
    if (!m_started)
        return;
    startWorker(m_qrCodeThread, ThreadPriority::Idle, [this] {
        try {
            m_shopQRCode.FetchShopQRCode();
        } catch (const Exception &e) {
            // The stream stays empty; the page keeps its picture.
            if (m_log)
                m_log(QStringLiteral("下载店铺二维码失败:") + e.message());
        } catch (const std::exception &e) {
            if (m_log)
                m_log(QStringLiteral("下载店铺二维码失败:") + QString::fromUtf8(e.what()));
        }
    }, std::move(callback));
}

void TDM_Thread::RunPoolJob(const QString &name, std::function<void(DbConnection &db)> job)
{
    if (!m_started || !job)
        return;
    m_pool.start([this, name, job = std::move(job)] {
        // A job writes the shop's tables under the database lock (the daily
        // stock rows, the upload marks) and keeps SQLite's write lock while it
        // does: it runs at the priority of the work that waits for it.
        ThreadPriority::ApplyToCurrentThread(ThreadPriority::Normal);
        try {
            job(workerConnection(m_settings));
        } catch (const Exception &e) {
            if (m_log)
                m_log(name + QLatin1Char(':') + e.message());
        } catch (const std::exception &e) {
            if (m_log)
                m_log(name + QLatin1Char(':') + QString::fromUtf8(e.what()));
        }
        // Pool threads are reused: the connection is not kept between jobs.
        DbConnection::dropForCurrentThread(m_settings.databaseFile);
    });
}

void TDM_Thread::RunInOutCategoryDayJob(const QList<int> &products, const QDate &day)
{
    if (!DayMovement)
        return;
    RunPoolJob(QStringLiteral("刷新库存日上下帐明细"),
               [job = DayMovement, products, day](DbConnection &db) { job->RefreshDay(db, day, products); });
}

void TDM_Thread::AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end)
{
    if (BackCalcQueue)
        BackCalcQueue->AddQueueTask(type, data, start, end);
}

void TDM_Thread::QueueBackCalc(int group, const QDate &date)
{
    AddBackCalcTask(group + 1, 0, QDateTime(date, QTime()), QDateTime(date.addDays(1), QTime()));
}

bool TDM_Thread::WaitIdle(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    for (QThread *t : {m_remindThread.data(), m_clientAccessThread.data(), m_qrCodeThread.data()})
        if (t && !t->wait(deadline))
            return false;
    return m_pool.waitForDone(int(std::max<qint64>(0, deadline.remainingTime())));
}

} // namespace quellix
