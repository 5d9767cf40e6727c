/*
 * Collects marks for changed keys in TableUpdateRecords and turns them into entries of the upload
 * queue. MarkChanged writes a mark; while uploading is on, a timer starts a sweep on a separate
 * thread, where UploadMarked queues each key and then deletes its mark. The m_sweeping flag keeps
 * background sweeps from overlapping.
 */
#include "TDM_Model_TableUpdateRecord.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/IUploadQueue.h"

#include <QSqlQuery>

#include <chrono>

namespace quellix {

const QStringList &TDM_Model_TableUpdateRecord::AllowedTables()
{
    static const QStringList tables{QStringLiteral("Business_Day"), QStringLiteral("Material_InOut_Category_Day")};
    return tables;
}

TDM_Model_TableUpdateRecord::TDM_Model_TableUpdateRecord(DbSettings settings, IUploadQueue &queue, QString tableName,
                                                         bool uploadOn, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_queue(queue), m_tableName(std::move(tableName))
{
    m_timer.setInterval(30000);
    connect(&m_timer, &QTimer::timeout, this, &TDM_Model_TableUpdateRecord::TimerFired);
    SetUploadEnabled(uploadOn);
}

TDM_Model_TableUpdateRecord::~TDM_Model_TableUpdateRecord()
{
    // The sweep uses this object and the queue held by reference, so both must outlive the wait.
    m_timer.stop();
    WaitSweep();
}

// The constructor takes any name; MarkChanged and UploadMarked throw for one not listed. Case
// counts, so "business_day" is refused.
bool TDM_Model_TableUpdateRecord::IsValidTable() const { return AllowedTables().contains(m_tableName); }

// Returns the new mark's id, or 0 when the key is marked already. A key changed ten times between
// two sweeps thus has one mark.
int TDM_Model_TableUpdateRecord::MarkChanged(int key)
{
    if (!IsValidTable())
        throw Exception(QStringLiteral("无效的表名"));
    DbConnection &db = DbConnection::forCurrentThread(m_settings);
    DbTransaction tx(db);
    const QVariant there = db.scalar(QStringLiteral("select intID from TableUpdateRecords where vhrTableName=? and intKeyID=? limit 1"),
                                     {m_tableName, key});
    if (there.isValid() && !there.isNull()) {
        tx.commit();
        return 0;
    }
    db.exec(QStringLiteral("insert into TableUpdateRecords (vhrTableName, intKeyID) values (?,?)"), {m_tableName, key});
    const int id = int(db.lastInsertId());
    tx.commit();
    return id;
}

bool TDM_Model_TableUpdateRecord::UploadMarked()
{
    if (!IsValidTable())
        throw Exception(QStringLiteral("无效的表名"));
    m_found = 0;
    m_queued = 0;
    if (m_beforeSweep) {
        m_beforeSweep(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(m_beforeSweepWaitMSec));
    }
    DbConnection &db = DbConnection::forCurrentThread(m_settings);
    struct Mark
    {
        int id;
        QString table;
        int key;
    };
    // Read in full first, so no query is open while marks are deleted; marks added later wait for
    // the next sweep.
    QList<Mark> marks;
    {
        QSqlQuery q = db.query(QStringLiteral("select intID,vhrTableName,intKeyID from TableUpdateRecords where vhrTableName=? "
                                              "order by intID"),
                               {m_tableName});
        while (q.next())
            marks.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    }
    m_found = int(marks.size());
    for (const Mark &mark : marks) {
        // A mark goes only once its key is queued; an error leaves the rest
        // for the next sweep.
        m_queue.Enqueue(mark.table.toLower(), QString(), mark.key, 1, false);
        ++m_queued;
        if (m_rowQueued)
            m_rowQueued(mark.key);
        // Should this delete fail, the mark stays and its key is queued again by the next sweep.
        db.exec(QStringLiteral("delete from TableUpdateRecords where intID=?"), {mark.id});
    }
    // Finding no marks gives false, so true means that something was queued.
    return m_found.load() >= 1 && m_found.load() == m_queued.load();
}

void TDM_Model_TableUpdateRecord::SetUploadEnabledLater(bool on)
{
    // A QTimer may be started and stopped only in its own thread; the queued call moves the switch
    // there.
    QMetaObject::invokeMethod(this, [this, on] { SetUploadEnabled(on); }, Qt::QueuedConnection);
}

void TDM_Model_TableUpdateRecord::SetUploadEnabled(bool on)
{
    m_uploadOn = on;
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

void TDM_Model_TableUpdateRecord::TimerFired()
{
    // Restarted after the sweep is launched, so the 30 seconds count from then.
    m_timer.stop();
    SweepInBackground();
    if (m_uploadOn)
        m_timer.start();
}

void TDM_Model_TableUpdateRecord::SweepInBackground()
{
    bool expected = false;
    // A tick during a running sweep is dropped; its marks wait for a later one.
    if (!m_sweeping.compare_exchange_strong(expected, true))
        return;
    std::lock_guard lock(m_threadLock);
    if (m_sweep.joinable())
        m_sweep.join();
    m_sweep = std::jthread([this] {
        try {
            UploadMarked();
        } catch (const std::exception &e) {
            // An exception leaving the thread would end the program. The log function is called on
            // the sweep's thread.
            if (m_log)
                m_log(QStringLiteral("TableUpdateRecord Upload Error: ") + QString::fromUtf8(e.what()));
        }
        DbConnection::dropForCurrentThread(m_settings.databaseFile);
        m_sweeping = false;
    });
}

void TDM_Model_TableUpdateRecord::WaitSweep()
{
    std::lock_guard lock(m_threadLock);
    if (m_sweep.joinable())
        m_sweep.join();
}

} // namespace quellix
