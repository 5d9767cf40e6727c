#pragma once

#include "LookUpTable.h"

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>

class QSqlDatabase;
class QSqlQuery;
class QThread;
struct sqlite3;
struct pg_cancel;

namespace quellix::fyndel {

// Reads the caller's query into memory over a read-only connection of its
// own, on a thread of its own, so the dialog stays responsive while a slow
// server answers and the user can give up. The connection exists only while
// the rows are read; a cancel interrupts the running statement.
class ListLoader : public QObject
{
    Q_OBJECT
public:
    ListLoader(QString connectionString, QString sql);
    ~ListLoader() override;
    ListLoader(const ListLoader &) = delete;
    ListLoader &operator=(const ListLoader &) = delete;

    // Loads on a new thread; finished() arrives on this object's thread.
    void start();
    // Loads on the calling thread and returns when done.
    void run();
    // Stops the load as soon as the database lets it; safe from any thread.
    void cancel();
    // Returns once the loading thread has ended (at once if none was started).
    void wait();
    bool isRunning() const;

    bool wasCancelled() const;
    // The data layer's message when the load failed, else empty.
    const QString &error() const { return m_error; }
    LookUpTable::Content takeContent() { return std::move(m_content); }

signals:
    void finished();

private:
    void load(const QString &connectionName);
    void readRows(QSqlQuery &query);
    void watch(const QSqlDatabase &db);
    void unwatch();
    void interruptLocked();

    const QString m_connectionString;
    const QString m_sql;
    QString m_error;
    LookUpTable::Content m_content;
    std::unique_ptr<QThread> m_thread;

    mutable std::mutex m_mutex; // guards the three below against cancel()
    bool m_cancelled = false;
    sqlite3 *m_sqlite = nullptr;
    pg_cancel *m_pgCancel = nullptr;
};

} // namespace quellix::fyndel
