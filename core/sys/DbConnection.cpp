#include "DbConnection.h"

#include "DbError.h"
#include "DbErrorText.h"
#include "core/tools/FailureLog.h"
#include "core/tools/TDateTime.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>

namespace quellix {

namespace {

std::atomic<quint64> g_connectionSerial{0};
std::atomic<int> g_abandonedTransactions{0};

// SQLite's primary result codes that mean the file itself is gone or broken,
// as opposed to a faulty statement.
bool isConnectionLost(int primaryCode)
{
    return primaryCode == 10 /*IOERR*/ || primaryCode == 14 /*CANTOPEN*/ || primaryCode == 26 /*NOTADB*/;
}

int primaryCodeOf(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : 0;
}

QString driverText(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text;
}

// What the user reads: SQLite's failures of the disk and of locking in the
// system's words, with SQLite's English kept in the log.
QString errorText(const QSqlError &error)
{
    const QString english = driverText(error);
    const int code = primaryCodeOf(error);
    if (DbErrorText::ForCode(code).isEmpty())
        return english;
    FailureLog::Write(QStringLiteral("数据库"), english);
    return DbErrorText::Explain(english, code);
}

// errorText, where SQLite's "disk I/O error" or "readonly" covers a full
// disk and a read-only one alike: what the system told SQLite (on the
// connection `db`, while it is open) says which.
QString diskErrorText(const QSqlError &error, const QSqlDatabase &db, const QString &databaseFile)
{
    int systemError = 0;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        if (sqlite3 *open = *static_cast<sqlite3 *const *>(handle.constData()))
            systemError = sqlite3_system_errno(open);
    const QString own = errorText(error);
    const QString cause = DbErrorText::DiskCause(primaryCodeOf(error), systemError, databaseFile);
    return cause.isEmpty() ? own : cause;
}

// Values as query() and exec() bind them: a text that was never set is
// still a text, only QVariant() is NULL.
QVariant toBindValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QStringLiteral(""));
    return DbConnection::toDbValue(value);
}

// The first word of a statement, blanks and comments before it skipped.
QStringView firstWord(const QString &sql)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql[i] == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (sql[i] == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && sql[j].isLetter())
        ++j;
    return QStringView(sql).mid(i, j - i);
}

// Statements that read or write rows are kept prepared; anything else
// (schema changes, pragmas, transaction control, attach) runs afresh and
// drops what was kept, since what it changes may be what they were
// prepared against.
bool isRowStatement(const QString &sql)
{
    const QStringView word = firstWord(sql);
    for (const char *keyword : {"select", "insert", "update", "delete", "replace", "with"}) {
        if (word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The pointer inside a driver handle (sqlite3_stmt*); null once finalised.
bool isPrepared(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    const QSqlDriver *driver = query.driver();
    if (!result || !driver || !driver->isOpen())
        return false;
    const QVariant handle = result->handle();
    if (!handle.isValid() || handle.isNull())
        return false;
    return *static_cast<void *const *>(handle.constData()) != nullptr;
}

// The connections of one thread, closed when the thread ends.
struct ThreadConnections
{
    std::map<QString, std::unique_ptr<DbConnection>> byFile;
};

ThreadConnections &threadConnections()
{
    thread_local ThreadConnections connections;
    return connections;
}

} // namespace

DbConnection::DbConnection(DbSettings settings, QString connectionName)
    : m_settings(std::move(settings)), m_name(std::move(connectionName))
{
    if (m_name.isEmpty())
        m_name = QStringLiteral("quellix-%1").arg(++g_connectionSerial);
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
}

DbConnection::~DbConnection()
{
    clearStatementCache();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

DbConnection &DbConnection::forCurrentThread(const DbSettings &settings)
{
    auto &connections = threadConnections().byFile;
    auto it = connections.find(settings.databaseFile);
    if (it == connections.end() || !(it->second->settings() == settings)) {
        const QString name = QStringLiteral("quellix-%1-%2")
                                 .arg(quintptr(QThread::currentThreadId()))
                                 .arg(++g_connectionSerial);
        auto connection = std::make_unique<DbConnection>(settings, name);
        it = connections.insert_or_assign(settings.databaseFile, std::move(connection)).first;
    }
    DbConnection &db = *it->second;
    if (!db.isOpen())
        db.open();
    return db;
}

void DbConnection::dropForCurrentThread(const QString &databaseFile)
{
    threadConnections().byFile.erase(databaseFile);
}

QSqlDatabase DbConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool DbConnection::isOpen() const
{
    return database().isOpen();
}

void DbConnection::setBusyTimeout(int ms)
{
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("pragma busy_timeout=%1").arg(ms))) {
        const QSqlError e = q.lastError();
        throw DbError(errorText(e), {}, primaryCodeOf(e));
    }
    m_settings.busyTimeoutMs = ms;
}

bool DbConnection::tryOpen(QString *error)
{
    try {
        open();
        return true;
    } catch (const Exception &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

void DbConnection::open()
{
    if (isOpen())
        return;
    m_depth = 0;
    m_rollbackOnly = false;
    const QFileInfo info(m_settings.databaseFile);
    if (m_settings.databaseFile.isEmpty() || !info.exists() || !info.isFile())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(m_settings.databaseFile)), {}, 14);

    QSqlDatabase db = database();
    // mode=rw: SQLite must never create a file that is not there.
    QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw");
    db.setDatabaseName(uri);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_settings.busyTimeoutMs));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        throw DbError(diskErrorText(e, db, m_settings.databaseFile), {}, primaryCodeOf(e));
    }
    // Opening is lazy in SQLite; the first read tells a database from any
    // other file.
    {
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            const QSqlError e = probe.lastError();
            const QString text = diskErrorText(e, db, m_settings.databaseFile);
            probe = QSqlQuery();
            db.close();
            throw DbError(text, {}, primaryCodeOf(e));
        }
    }
    {
        // WAL lets workers read while the cashier writes. A read-only file or
        // folder keeps its journal mode; reading still works then.
        QSqlQuery wal(db);
        wal.exec(QStringLiteral("pragma journal_mode=WAL"));
    }
}

void DbConnection::close()
{
    clearStatementCache();
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    m_depth = 0;
    m_rollbackOnly = false;
}

QVariant DbConnection::toDbValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.isNull() ? QVariant() : QVariant(DbDate::toText(value.toDateTime()));
    case QMetaType::QDate:
        return value.isNull() ? QVariant() : QVariant(DbDate::toDateText(value.toDate()));
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

void DbConnection::raiseFor(const QSqlError &error, const QString &sql)
{
    const int code = primaryCodeOf(error);
    const QString text = diskErrorText(error, database(), m_settings.databaseFile);
    if (isConnectionLost(code) && m_onLost) {
        // The handler may reconnect; it must not see its own failures again.
        auto handler = std::move(m_onLost);
        try {
            handler(*this, text);
        } catch (...) {
            m_onLost = std::move(handler);
            throw;
        }
        m_onLost = std::move(handler);
    }
    throw DbError(text, sql, code);
}

QSqlQuery DbConnection::prepareAndRun(const QString &sql, const QVariantList &params)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库连接已经断开"), sql);
    if (!isRowStatement(sql))
        clearStatementCache();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        raiseFor(q.lastError(), sql);
    for (const QVariant &value : params)
        q.addBindValue(toBindValue(value));
    if (!q.exec())
        raiseFor(q.lastError(), sql);
    return q;
}

template <typename Read>
auto DbConnection::runCached(const QString &sql, const QVariantList &params, Read read)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库连接已经断开"), sql);
    CacheKey key{sql, params.size()};
    // Taken out while it runs, so a call made from inside this one (the
    // connection-lost handler reopening the file) never finds it half used.
    StatementCache::node_type kept = m_cache.extract(key);
    if (!kept.empty() && !isPrepared(kept.mapped()))
        kept = {};
    std::optional<QSqlQuery> fresh;
    if (kept.empty()) {
        fresh.emplace(db);
        fresh->setForwardOnly(true);
        if (!fresh->prepare(sql))
            raiseFor(fresh->lastError(), sql);
    }
    QSqlQuery &q = kept.empty() ? *fresh : kept.mapped();
    for (qsizetype i = 0; i < params.size(); ++i)
        q.bindValue(int(i), toBindValue(params[i]));
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        kept = {};
        fresh.reset();
        raiseFor(e, sql);
    }
    auto answer = read(q);
    // Reset now: a kept statement must not hold a read of the file open.
    q.finish();
    if (!kept.empty()) {
        m_cache.insert(std::move(kept));
    } else {
        if (m_cache.size() >= kStatementCacheSize)
            m_cache.erase(m_cache.begin());
        m_cache.emplace(std::move(key), std::move(*fresh));
    }
    return answer;
}

void DbConnection::clearStatementCache()
{
    m_cache.clear();
}

QSqlQuery DbConnection::query(const QString &sql, const QVariantList &params)
{
    return prepareAndRun(sql, params);
}

QList<QSqlRecord> DbConnection::records(const QString &sql, const QVariantList &params)
{
    const auto readAll = [](QSqlQuery &q) {
        QList<QSqlRecord> rows;
        while (q.next())
            rows.append(q.record());
        return rows;
    };
    if (!isRowStatement(sql)) {
        QSqlQuery q = prepareAndRun(sql, params);
        return readAll(q);
    }
    return runCached(sql, params, readAll);
}

int DbConnection::exec(const QString &sql, const QVariantList &params)
{
    if (!isRowStatement(sql)) {
        QSqlQuery q = prepareAndRun(sql, params);
        return q.numRowsAffected();
    }
    return runCached(sql, params, [](QSqlQuery &q) { return q.numRowsAffected(); });
}

QVariant DbConnection::scalar(const QString &sql, const QVariantList &params, const QVariant &whenNoRow)
{
    if (!isRowStatement(sql)) {
        QSqlQuery q = prepareAndRun(sql, params);
        return q.next() ? q.value(0) : whenNoRow;
    }
    return runCached(sql, params, [&whenNoRow](QSqlQuery &q) { return q.next() ? q.value(0) : whenNoRow; });
}

qint64 DbConnection::lastInsertId()
{
    return scalar(QStringLiteral("select last_insert_rowid()")).toLongLong();
}

void DbConnection::execRaw(const QString &sql)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库连接已经断开"), sql);
    QSqlQuery q(db);
    if (!q.exec(sql))
        raiseFor(q.lastError(), sql);
}

void DbConnection::begin()
{
    if (m_depth == 0) {
        // IMMEDIATE takes the write lock at once: two writers then wait on
        // the busy time-out instead of failing when a read turns into a write.
        execRaw(QStringLiteral("begin immediate"));
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void DbConnection::commit()
{
    if (m_depth <= 0)
        throw DbError(QStringLiteral("没有可提交的事务"));
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    if (m_rollbackOnly) {
        m_depth = 0;
        m_rollbackOnly = false;
        try {
            execRaw(QStringLiteral("rollback"));
        } catch (const Exception &) {
            FailureLog::WriteCurrent(QStringLiteral("事务回滚失败"));
        }
        throw DbError(QStringLiteral("事务中的一步已经失败，全部修改已撤销"));
    }
    try {
        execRaw(QStringLiteral("commit"));
    } catch (const Exception &) {
        // A commit that failed (busy, disk full) leaves SQLite inside the
        // transaction; end it so the connection stays usable.
        m_depth = 0;
        try {
            execRaw(QStringLiteral("rollback"));
        } catch (const Exception &) {
            FailureLog::WriteCurrent(QStringLiteral("事务回滚失败"));
        }
        throw;
    }
    m_depth = 0;
}

void DbConnection::rollback()
{
    if (m_depth <= 0)
        return;
    if (m_depth > 1) {
        --m_depth;
        m_rollbackOnly = true;
        return;
    }
    m_depth = 0;
    m_rollbackOnly = false;
    execRaw(QStringLiteral("rollback"));
}

void DbConnection::noteAbandonedTransaction(const QString &connectionName)
{
    // A guard dropped while its owner handles a failure (reset in a catch
    // block) is that failure's rollback, not a forgotten transaction.
    if (std::current_exception())
        return;
    ++g_abandonedTransactions;
    FailureLog::Write(QStringLiteral("事务既未提交也未回滚"), connectionName);
    Q_ASSERT_X(false, "DbTransaction", "a transaction was left without commit or rollback");
}

int DbConnection::abandonedTransactions()
{
    return g_abandonedTransactions.load();
}

void DbConnection::createDatabaseFile(const QString &path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DbError(QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(info.absolutePath())));
    const QString name = QStringLiteral("quellix-create-%1").arg(++g_connectionSerial);
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(info.absoluteFilePath());
        if (!db.open()) {
            failure = diskErrorText(db.lastError(), db, info.absoluteFilePath());
        } else {
            QSqlQuery q(db);
            // Writing the journal mode makes SQLite write the header, so the
            // new file is a database and not an empty file.
            if (!q.exec(QStringLiteral("pragma journal_mode=WAL")))
                failure = diskErrorText(q.lastError(), db, info.absoluteFilePath());
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw DbError(failure);
}

} // namespace quellix
