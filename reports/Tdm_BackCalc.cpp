#include "Tdm_BackCalc.h"

#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/sys/IRunContext.h"
#include "core/tools/FailureLog.h"

#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <chrono>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quellix {

namespace {

const QString kDateTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime dayOf(const QDateTime &t) { return QDateTime(t.date(), QTime(0, 0)); }

// "true"/"false" in any case, or a number where 0 is false; anything else
// answers the default and says so.
bool boolText(const QString &text, bool defaultValue, bool &ok)
{
    const QString t = text.trimmed().toLower();
    ok = true;
    if (t == QLatin1String("true"))
        return true;
    if (t == QLatin1String("false"))
        return false;
    bool isNumber = false;
    const int n = t.toInt(&isNumber);
    if (isNumber)
        return n != 0;
    ok = false;
    return defaultValue;
}

} // namespace

Tdm_BackCalc::Tdm_BackCalc(DbSettings settings, DbLock &lock, IRunContext &run, IShopLinks &links)
    : m_settings(std::move(settings)), m_lock(lock), m_run(run), m_links(links)
{
#ifdef __GLIBC__
    // A rebuild runs a few statements a day of its range, each sorting and
    // grouping in scratch memory it frees at its end. With the C library's
    // default, every such free at the top of a thread's heap hands the pages
    // back to the kernel and the next statement faults them in again, which
    // cost a year's rebuild more than its reading. Freed memory up to a few
    // megabytes stays with the process instead (set once, for the process).
    static const bool kept = ::mallopt(M_TRIM_THRESHOLD, 8 << 20) != 0;
    (void)kept;
#endif
    DefineCardResultFields(m_results);
    m_results.open();
    DefineCardResultFields(m_mismatches);
    m_mismatches.open();
}

Tdm_BackCalc::~Tdm_BackCalc() { Stop(); }

void Tdm_BackCalc::Stop()
{
    m_running = false;
    m_wake.notify_all();
    for (std::jthread *t : {&m_queueThread, &m_uploadThread, &m_forcedThread, &m_checkThread}) {
        if (t->joinable()) {
            t->request_stop();
            t->join();
        }
    }
}

void Tdm_BackCalc::DefineCardResultFields(MemTable &table)
{
    table.addField(QStringLiteral("intID"), FieldType::Integer);
    table.addField(QStringLiteral("intType"), FieldType::Integer);
    table.addField(QStringLiteral("intDetailID"), FieldType::Integer);
    table.addField(QStringLiteral("vhrCardNo"), FieldType::String, 50);
    table.addField(QStringLiteral("vhrBillCode"), FieldType::String, 50);
    table.addField(QStringLiteral("vhrItemName"), FieldType::String, 50);
    table.addField(QStringLiteral("decMoney"), FieldType::Float);
    table.addField(QStringLiteral("decTime"), FieldType::Float);
    table.addField(QStringLiteral("dtmTime"), FieldType::DateTime);
}

DbConnection &Tdm_BackCalc::calcDb() { return DbConnection::forCurrentThread(m_settings); }

DbConnection &Tdm_BackCalc::workerDb()
{
    DbConnection &db = calcDb();
    db.exec(QStringLiteral("pragma synchronous=NORMAL"));
    return db;
}

void Tdm_BackCalc::log(const QString &text) const
{
    m_run.Log(text, 1);
}

void Tdm_BackCalc::logFailure(const QString &where) const noexcept
{
    const QString text = where + QStringLiteral("：") + FailureLog::CurrentText();
    try {
        m_run.Log(text, 2);
    } catch (const std::exception &) {
        FailureLog::Write(QStringLiteral("后台计算"), text);
    }
}

QDateTime Tdm_BackCalc::now() const { return m_run.GetNow(); }

void Tdm_BackCalc::Start()
{
    // A malformed run parameter must not end the start-up: each part falls
    // back to its default and the log says which.
    const QString modeText = m_run.GetRunParam(QStringLiteral("RefreshDayTurnoverMode"), QStringLiteral("2;3;1"));
    const QStringList parts = modeText.split(QLatin1Char(';'));
    const int defaults[] = {2, 3, 1};
    int values[] = {2, 3, 1};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = i < parts.size() ? parts.at(i).trimmed().toInt(&ok) : 0;
        values[i] = ok ? v : defaults[i];
        if (!ok)
            log(QStringLiteral("RefreshDayTurnoverMode 第%1项\"%2\"不是整数，使用默认值 %3")
                    .arg(i + 1)
                    .arg(i < parts.size() ? parts.at(i) : QString())
                    .arg(defaults[i]));
    }
    m_queueMode = values[0];
    m_queueDelayMinutes = values[1];
    m_thirdValue = values[2];
    for (auto [key, target] : {std::pair{QStringLiteral("AutoUploadECTurnoverToSvr"), &m_uploadEmployeeTurnover},
                               std::pair{QStringLiteral("AutoUploadItemTurnoverToSvr"), &m_uploadItemTurnover}}) {
        const QString text = m_run.GetRunParam(key, QStringLiteral("false"));
        bool ok = true;
        *target = boolText(text, false, ok);
        if (!ok)
            log(QStringLiteral("%1 \"%2\"不是布尔值，使用默认值 false").arg(key, text));
    }

    // The pay-mode statement's mapping: one line per usable extra pay mode.
    m_payModeMapping = QStringLiteral("select 0 as intCate,0 as intItemID");
    for (const ExtraPayMode &m : m_links.ExtraPayModes()) {
        if (!m.show || m.payMode < 21 || m.payMode > 30)
            continue;
        const int p = m.payMode, k = m.payMode - 21;
        if (m.canSale)
            m_payModeMapping += QStringLiteral(" union select %1,%2").arg(100 + p).arg(100 + k);
        if (m.canFund)
            m_payModeMapping += QStringLiteral(" union select %1,%2").arg(200 + p).arg(110 + k);
        if (m.canBack)
            m_payModeMapping += QStringLiteral(" union select %1,%2").arg(300 + p).arg(120 + k);
    }

    if (m_queueMode != 0)
        loadJournal();
    m_running = true;
    if (m_queueMode == 1)
        m_queueThread = std::jthread([this](std::stop_token stop) { queueWorker(stop); });
    m_uploadThread = std::jthread([this](std::stop_token stop) { uploadWorker(stop); });
}

void Tdm_BackCalc::loadJournal()
{
    try {
        DbConnection &db = calcDb();
        QSqlQuery q = db.query(QStringLiteral("select intID, intType, dtmSDate, dtmEDate, intData, dtmCreateTime "
                                              "from Sys_BackCalcQueue order by intID"));
        std::lock_guard lock(m_queueLock);
        while (q.next()) {
            Task t;
            t.journalId = q.value(0).toInt();
            t.type = q.value(1).toInt();
            t.start = QDateTime::fromString(q.value(2).toString(), kDateTimeText);
            t.end = QDateTime::fromString(q.value(3).toString(), kDateTimeText);
            t.data = q.value(4).toInt();
            t.createTime = QDateTime::fromString(q.value(5).toString(), kDateTimeText);
            t.refTime = t.createTime.addSecs(qint64(m_queueDelayMinutes) * 60);
            const bool queued = std::any_of(m_queue.begin(), m_queue.end(), [&t](const Task &o) {
                return o.journalId == t.journalId;
            });
            if (queued || !t.start.isValid())
                continue;
            t.recId = ++m_nextRecId;
            m_queue.push_back(t);
        }
    } catch (const std::exception &) {
        // Without the journal the queue starts empty, as it always did.
        logFailure(QStringLiteral("读取后台计算队列失败"));
    }
}

bool Tdm_BackCalc::sleepFor(std::stop_token stop, int msec)
{
    std::unique_lock lock(m_wakeMutex);
    m_wake.wait_for(lock, stop, std::chrono::milliseconds(msec), [this] { return !m_running.load(); });
    return !stop.stop_requested() && m_running.load();
}

void Tdm_BackCalc::queueWorker(std::stop_token stop)
{
    try {
        workerDb();
    } catch (...) {
        // The thread's edge: the cycles report what fails after this.
        logFailure(QStringLiteral("后台计算线程连接数据库失败"));
    }
    if (!sleepFor(stop, m_waits.queueStart))
        return;
    while (m_running.load() && !stop.stop_requested()) {
        RunDueTasks(1);
        if (!sleepFor(stop, m_waits.queueCycle))
            return;
    }
}

// ---- the queue --------------------------------------------------------------

void Tdm_BackCalc::AddQueueTask(int type, int data, const QDateTime &start, const QDateTime &end)
{
    try {
        if (!start.isValid() || start.date() <= QDate(1899, 12, 30)) {
            log(QStringLiteral("!加入计算队列的任务的刷新日期有误! Type: %1").arg(type));
            return;
        }
        const QDateTime s = dayOf(start), e = dayOf(end);
        std::lock_guard lock(m_queueLock);
        for (const Task &t : m_queue)
            if (t.type == type && t.start == s && t.end == e && t.data == data)
                return;
        Task t;
        t.recId = ++m_nextRecId;
        t.type = type;
        t.start = s;
        t.end = e;
        t.data = data;
        t.createTime = now();
        t.refTime = t.createTime.addSecs(qint64(m_queueDelayMinutes) * 60);
        if (m_queueMode != 0) {
            // Kept on disk too, so a run cut short is finished after the next start.
            try {
                DbConnection &db = calcDb();
                db.exec(QStringLiteral("insert into Sys_BackCalcQueue(intType,dtmSDate,dtmEDate,intData,dtmCreateTime) "
                                       "values(?,?,?,?,?)"),
                        {type, s.toString(kDateTimeText), e.toString(kDateTimeText), data, t.createTime.toString(kDateTimeText)});
                t.journalId = int(db.lastInsertId());
            } catch (const std::exception &) {
                // Kept in memory only: a run cut short loses it.
                logFailure(QStringLiteral("后台计算队列记录失败"));
                t.journalId = 0;
            }
        }
        m_queue.push_back(t);
        log(QStringLiteral("加入后台计算队列 ID:%1 Type: %2 SDate: %3 EDate: %4 Data: %5")
                .arg(t.recId)
                .arg(type)
                .arg(s.toString(kDateTimeText), e.toString(kDateTimeText))
                .arg(data));
    } catch (...) {
        // The edge of every producer's callback (a bill saved, a deposit
        // made): none of them must fail for the queue's sake.
        logFailure(QStringLiteral("加入后台计算队列失败 Type: %1").arg(type));
    }
}

void Tdm_BackCalc::QueueBillRecalc(int billId, int reason)
{
    QDate day;
    bool served = false, cardPaid = false;
    try {
        DbConnection &db = calcDb();
        QSqlQuery q = db.query(QStringLiteral("select dtmFillDate from Sale_Bill where intID=?"), {billId});
        if (q.next())
            day = QDateTime::fromString(q.value(0).toString().left(19), kDateTimeText).date();
        if (!day.isValid() && q.isValid())
            day = QDate::fromString(q.value(0).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        q = QSqlQuery();
        served = db.scalar(QStringLiteral("select count(*) from Sale_EntryEmployee where intSaleBillID=?"), {billId}, 0)
                     .toInt()
            > 0;
        cardPaid = db.scalar(QStringLiteral("select count(*) from Sale_BillPayDetails where intBillID=? and "
                                            "intPayMode in (2,3,4,7,11)"),
                             {billId}, 0)
                       .toInt()
            > 0;
    } catch (const std::exception &) {
        // A bill that cannot be read queues nothing but the date check's line.
        logFailure(QStringLiteral("读取单据失败 ID: %1").arg(billId));
    }
    const QDateTime start = day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
    const QDateTime end = day.isValid() ? start.addDays(1) : QDateTime();
    AddQueueTask(ItemTurnover, 0, start, end);
    if (reason == BillAudited || served) {
        AddQueueTask(EmployeeTurnoverTotal, 0, start, end);
        AddQueueTask(EmployeeItemTurnover, 0, start, end);
    }
    if (cardPaid)
        AddQueueTask(CardOperateHistory, 0, start, end);
}

QList<Tdm_BackCalc::Task> Tdm_BackCalc::QueuedTasks() const
{
    std::lock_guard lock(m_queueLock);
    return QList<Task>(m_queue.begin(), m_queue.end());
}

int Tdm_BackCalc::QueueCount() const
{
    std::lock_guard lock(m_queueLock);
    return int(m_queue.size());
}

namespace {

// The log line of a task of the type that failed, "%1" its error.
QString failTextOf(int type)
{
    switch (type) {
    case IBackCalcQueue::EmployeeTurnoverTotal:
        return QStringLiteral("后台队列刷新时间段员工综合业绩失败：%1");
    case IBackCalcQueue::CardOperateHistory:
        return QStringLiteral("后台队列刷新时间段卡操作历史失败：%1");
    case IBackCalcQueue::ItemTurnover:
        return QStringLiteral("后台队列刷新时间段项目业绩失败：%1");
    case IBackCalcQueue::EmployeeItemTurnover:
        return QStringLiteral("后台队列刷新时间段员工项目业绩失败：%1");
    default:
        return QStringLiteral("后台队列刷新时间段经营状况失败：%1");
    }
}

// The category (1 to 3) of the sale bills' table a task type rebuilds, 0 for
// the others.
int saleTableOf(int type)
{
    switch (type) {
    case IBackCalcQueue::EmployeeItemTurnover: return 1;
    case IBackCalcQueue::EmployeeTurnoverTotal: return 2;
    case IBackCalcQueue::ItemTurnover: return 3;
    default: return 0;
    }
}

} // namespace

void Tdm_BackCalc::runTask(const Task &t)
{
    try {
        switch (t.type) {
        case EmployeeTurnoverTotal:
            CalcEmployeeTurnoverTotal(nullptr, t.start, t.end);
            break;
        case 2: case 3: case 4: case 5: case 6: case 7:
            m_links.RefreshBusinessGroup(t.type - BusinessGroupBase, t.start.date());
            break;
        case CardOperateHistory:
            CalcCardOperateHistory(t.data, nullptr, t.start, t.end);
            break;
        case ItemTurnover:
            CalcItemTurnover(nullptr, t.start, t.end);
            break;
        case EmployeeItemTurnover:
            CalcEmployeeItemTurnover(nullptr, t.start, t.end);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        log(failTextOf(t.type).arg(QString::fromUtf8(e.what())));
    } catch (...) {
        // The edge of the queue's thread for one task: the next task follows.
        log(failTextOf(t.type).arg(FailureLog::CurrentText()));
    }
}

void Tdm_BackCalc::runSaleTasks(const std::vector<Task> &tasks)
{
    std::vector<int> categories;
    for (const Task &t : tasks)
        categories.push_back(saleTableOf(t.type));
    std::sort(categories.begin(), categories.end());
    std::vector<std::exception_ptr> failures(categories.size());
    try {
        rebuildUploadables(nullptr, categories, tasks.front().start, tasks.front().end, &failures);
    } catch (...) {
        // No connection: every task failed alike.
        std::fill(failures.begin(), failures.end(), std::current_exception());
    }
    for (const Task &t : tasks) {
        const auto at = std::find(categories.begin(), categories.end(), saleTableOf(t.type)) - categories.begin();
        const std::exception_ptr &failure = failures[std::size_t(at)];
        if (!failure)
            continue;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            log(failTextOf(t.type).arg(QString::fromUtf8(e.what())));
        } catch (...) {
            // The edge of the queue's thread for one task: the next task follows.
            log(failTextOf(t.type).arg(FailureLog::CurrentText()));
        }
    }
}

void Tdm_BackCalc::RunDueTasks(int pass)
{
    try {
        const QDateTime cycleStart = now();
        std::lock_guard lock(m_queueLock);
        if (m_queue.empty())
            return;
        // Finished tasks leave the journal a batch at a time, in one commit:
        // a crash in between only runs a few finished rebuilds once more.
        std::vector<int> finished;
        const auto forget = [this, &finished] {
            if (finished.empty())
                return;
            try {
                DbConnection &db = calcDb();
                DbTransaction tx(db);
                for (int id : finished)
                    db.exec(QStringLiteral("delete from Sys_BackCalcQueue where intID=?"), {id});
                tx.commit();
            } catch (const std::exception &) {
                // Run once more after the next start: a rebuild may repeat.
                logFailure(QStringLiteral("删除后台计算队列记录失败"));
            }
            finished.clear();
        };
        const auto forgetAtEnd = qScopeGuard(forget);
        // Walk by index: a finished task leaves the vector and the next one
        // takes its place, so nothing is erased under a live iterator.
        std::size_t i = 0;
        while ((m_running.load() || pass == 2) && i < m_queue.size()) {
            const Task t = m_queue[i];
            const bool known = (t.type >= 1 && t.type <= 7) || (t.type >= 10 && t.type <= 12);
            if (pass == 1 && now() <= t.refTime) {
                ++i;
                continue;
            }
            if (!known) {
                ++i;
                continue;
            }
            // The employee totals, the employees' per-item table and the item
            // table of one range read the same lines: the ones queued and due
            // are rebuilt together from one reading, and finished here.
            std::vector<std::size_t> together{i};
            if (saleTableOf(t.type) != 0)
                for (std::size_t j = i + 1; j < m_queue.size(); ++j) {
                    const Task &o = m_queue[j];
                    const bool taken = std::any_of(together.begin(), together.end(), [&](std::size_t k) {
                        return m_queue[k].type == o.type;
                    });
                    if (saleTableOf(o.type) != 0 && !taken && o.start == t.start && o.end == t.end
                        && (pass == 2 || now() > o.refTime))
                        together.push_back(j);
                }
            std::vector<Task> done;
            for (std::size_t k : together)
                done.push_back(m_queue[k]);
            if (done.size() > 1)
                runSaleTasks(done);
            else
                runTask(t);
            // From the back, so the indices still to erase stay valid.
            for (auto k = together.rbegin(); k != together.rend(); ++k)
                m_queue.erase(m_queue.begin() + qsizetype(*k));
            for (const Task &d : done) {
                log(QStringLiteral("后台计算完成 ID:%1 Type: %2 SDate: %3 EDate: %4 Data: %5")
                        .arg(d.recId)
                        .arg(d.type)
                        .arg(d.start.toString(kDateTimeText), d.end.toString(kDateTimeText))
                        .arg(d.data));
                if (d.journalId > 0)
                    finished.push_back(d.journalId);
            }
            if (finished.size() >= 50)
                forget();
            if (pass == 1 && cycleStart.secsTo(now()) > m_waits.cycleBudgetSecs)
                break;
        }
    } catch (...) {
        // The edge of the queue's threads: the next cycle tries again.
        logFailure(QStringLiteral("后台计算队列运行失败"));
    }
}

void Tdm_BackCalc::RunQueueNow(int reason)
{
    if (QueueCount() == 0 || m_queueMode == 0 || (m_queueMode == 1 && reason != ProgramClosing))
        return;
    // The periodic cycles and the uploads go on: the user may still cancel
    // closing, and the program's end stops them anyway.
    log(QStringLiteral("[强制计算任务队列中所有任务开始，当前队列中有 %1 个任务]").arg(QueueCount()));
    if (m_forcedThread.joinable())
        m_forcedThread.join();
    m_queueRunFinished = false;
    m_forcedThread = std::jthread([this] {
        try {
            workerDb();
        } catch (...) {
            // The thread's edge: the run reports what fails after this.
            logFailure(QStringLiteral("后台计算线程连接数据库失败"));
        }
        RunDueTasks(2);
        m_queueRunFinished = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_waits.forcedShowAfter);
    while (!m_queueRunFinished.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!m_queueRunFinished.load()) {
        if (m_waitWindow)
            m_waitWindow->ShowWaiting(1, [this] { return m_queueRunFinished.load(); });
        else
            m_forcedThread.join();
    }
    log(QStringLiteral("[强制计算任务队列中所有任务完成]"));
}

} // namespace quellix
