#pragma once

#include "DbSettings.h"
#include "core/tools/FailureLog.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <exception>
#include <functional>
#include <initializer_list>
#include <unordered_map>

namespace quellix {

// One named SQLite connection of one thread, and the only way data modules
// reach the database: statements take values as bound parameters only, and
// transactions nest by a depth count so a module can wrap its own steps in a
// transaction whether or not its caller already opened one.
//
// Use:
//   DbConnection &db = DbConnection::forCurrentThread(settings);
//   DbTransaction tx(db);
//   db.exec("update Sale_Bill set bitSettled=1 where intID=?", {billId});
//   auto q = db.query("select vhrName from UseCompany");
//   while (q.next()) ...
//   tx.commit();               // an exception before this rolls back
//
// Nesting: only the outermost begin/commit reach SQLite. A rollback at an
// inner level marks the whole transaction failed; the outermost commit then
// rolls everything back and raises, so a failed inner step never half-saves.
class DbConnection
{
public:
    // Called when a statement fails in a way that means the file went away
    // (I/O error, file no longer a database); the main connection uses it to
    // reconnect once and to ask the user.
    using ConnectionLostHandler = std::function<void(DbConnection &, const QString &error)>;

    // A connection of the calling thread; it is not opened yet.
    DbConnection(DbSettings settings, QString connectionName);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // The connection of the calling thread for these settings, opened on
    // first use and closed when the thread ends. Raises DbError when the
    // database cannot be opened.
    static DbConnection &forCurrentThread(const DbSettings &settings);
    // Drops the calling thread's connection for this file (before the file
    // is replaced by a restore, or in tests).
    static void dropForCurrentThread(const QString &databaseFile);

    // Opens the existing file: a missing folder or file is never created,
    // and a file that is not an SQLite database is refused. WAL journal and
    // the busy time-out are set here. Raises DbError on failure.
    void open();
    // The same, answering false (and the reason) instead of raising.
    bool tryOpen(QString *error = nullptr);
    // Closes; an open transaction is rolled back by SQLite.
    void close();
    bool isOpen() const;

    const DbSettings &settings() const { return m_settings; }
    // Changes how long a statement of this open connection waits for
    // another writer, and the settings it reopens with. Raises DbError.
    void setBusyTimeout(int ms);
    const QString &connectionName() const { return m_name; }
    QSqlDatabase database() const;

    // Runs a statement with its values bound by position ("?") and answers
    // the executed query, positioned before its first row. Raises DbError.
    // Binding: QVariant() is NULL; a QString (even a null one) is a text;
    // QDateTime and QDate become "yyyy-MM-dd HH:mm:ss" / "yyyy-MM-dd"; bool 1/0.
    QSqlQuery query(const QString &sql, const QVariantList &params = {});
    // Every row a statement answers, read at once: the statement is kept
    // prepared like exec()'s and scalar()'s (query() leaves its cursor to
    // the caller, so it prepares anew each time). Raises DbError.
    QList<QSqlRecord> records(const QString &sql, const QVariantList &params = {});
    // Runs a statement that returns no rows; answers the rows affected.
    int exec(const QString &sql, const QVariantList &params = {});
    // First column of the first row; `whenNoRow` when there is none.
    QVariant scalar(const QString &sql, const QVariantList &params = {}, const QVariant &whenNoRow = {});
    // exec() and scalar() keep up to this many statements prepared per
    // connection, so a statement run for every line or every bill is parsed
    // once. Each run binds all its values afresh; the kept statements are
    // dropped when the connection closes or a statement changes the schema.
    static constexpr std::size_t kStatementCacheSize = 128;
    std::size_t cachedStatementCount() const { return m_cache.size(); }
    // The key of the last row inserted on this connection.
    qint64 lastInsertId();

    // Nested transactions by depth count (see the class comment).
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    void setConnectionLostHandler(ConnectionLostHandler handler) { m_onLost = std::move(handler); }

    // A DbTransaction its owner left on a plain return, neither committed nor
    // rolled back: it still rolls back (and so fails the outer transaction),
    // but that is always a fault of the owner, so it is logged, asserted in
    // debug builds and counted for the tests, never left to show up later as
    // a failed settlement nobody can explain.
    static void noteAbandonedTransaction(const QString &connectionName);
    // How many transactions were abandoned in this process so far.
    static int abandonedTransactions();

    // Raises DbError for a statement that failed on this connection, after
    // the connection-lost handler when the failure means the file went away.
    // For code that prepares and runs its own statements on database(), so
    // its failures take the same reconnect path as query() and exec().
    [[noreturn]] void raiseFor(const QSqlError &error, const QString &sql);
    // A value as the database keeps it: QDateTime and QDate as text, bool as
    // 1/0, anything else as given (a null QString stays NULL here; query()
    // and exec() bind it as an empty text).
    static QVariant toDbValue(const QVariant &value);

    // Creates an empty database file (data initialisation and tests); the
    // folder is created when missing. Raises DbError.
    static void createDatabaseFile(const QString &path);

private:
    QSqlQuery prepareAndRun(const QString &sql, const QVariantList &params);
    void execRaw(const QString &sql);

    // A kept statement is only reused with as many values as it first ran
    // with, so a call with too few or too many still fails as a fresh one.
    struct CacheKey
    {
        QString sql;
        qsizetype paramCount;
        bool operator==(const CacheKey &) const = default;
    };
    struct CacheKeyHash
    {
        std::size_t operator()(const CacheKey &key) const noexcept
        {
            return qHash(key.sql, std::size_t(key.paramCount));
        }
    };
    using StatementCache = std::unordered_map<CacheKey, QSqlQuery, CacheKeyHash>;
    // Runs through a kept statement; `read` takes what the caller answers
    // before the statement is reset and put back.
    template <typename Read>
    auto runCached(const QString &sql, const QVariantList &params, Read read);
    void clearStatementCache();

    DbSettings m_settings;
    QString m_name;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    ConnectionLostHandler m_onLost;
    StatementCache m_cache;
};

// Begins on construction; rolls back on destruction unless committed, so an
// exception between the two never leaves half a write behind.
class DbTransaction
{
public:
    explicit DbTransaction(DbConnection &db) : m_db(db), m_unwinding(std::uncaught_exceptions()) { m_db.begin(); }
    ~DbTransaction()
    {
        if (!m_done) {
            // Unwinding an exception is the rollback this guard is for; a
            // plain return without commit or rollback is not.
            if (std::uncaught_exceptions() <= m_unwinding)
                DbConnection::noteAbandonedTransaction(m_db.connectionName());
            try {
                m_db.rollback();
            } catch (...) {
                // A destructor must not raise (it may run while another
                // exception unwinds); the failed rollback is logged.
                FailureLog::WriteCurrent(QStringLiteral("事务回滚失败"));
            }
        }
    }
    void commit()
    {
        m_done = true;
        m_db.commit();
    }
    void rollback()
    {
        m_done = true;
        m_db.rollback();
    }
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

private:
    DbConnection &m_db;
    int m_unwinding;
    bool m_done = false;
};

} // namespace quellix
