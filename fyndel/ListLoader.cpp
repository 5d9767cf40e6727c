#include "ListLoader.h"

#include "AdoConnectionString.h"
#include "SqlStatementScan.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace quellix::fyndel {
namespace {

// How often a wait repeats a cancel that may have reached the database just
// before its statement started.
constexpr int kCancelRepeatMs = 200;

QString messageOf(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (!db.isEmpty())
        return db;
    return driver.isEmpty() ? error.text() : driver;
}

// The driver's own handle, when `handle` holds one of the names its type
// goes by (a typedef'd struct may be registered under the struct's name).
template<typename T>
T *handleOf(const QVariant &handle, std::initializer_list<const char *> typeNames)
{
    if (!handle.isValid())
        return nullptr;
    for (const char *name : typeNames)
        if (qstrcmp(handle.typeName(), name) == 0)
            return *static_cast<T *const *>(handle.constData());
    return nullptr;
}

} // namespace

ListLoader::ListLoader(QString connectionString, QString sql)
    : m_connectionString(std::move(connectionString))
    , m_sql(std::move(sql))
{
}

ListLoader::~ListLoader()
{
    cancel();
    wait();
}

void ListLoader::start()
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

void ListLoader::run()
{
    const QString name = QStringLiteral("fyndel-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    load(name);
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    emit finished();
}

void ListLoader::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    interruptLocked();
}

void ListLoader::wait()
{
    if (!m_thread)
        return;
    while (!m_thread->wait(QDeadlineTimer(kCancelRepeatMs))) {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            interruptLocked();
    }
}

bool ListLoader::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

bool ListLoader::wasCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void ListLoader::interruptLocked()
{
    if (m_sqlite)
        sqlite3_interrupt(m_sqlite);
    if (m_pgCancel) {
        char reason[256];
        PQcancel(m_pgCancel, reason, sizeof reason);
    }
}

void ListLoader::watch(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    std::lock_guard lock(m_mutex);
    m_sqlite = handleOf<sqlite3>(handle, {"sqlite3*"});
    if (PGconn *pg = handleOf<PGconn>(handle, {"PGconn*", "pg_conn*"}))
        m_pgCancel = PQgetCancel(pg);
}

void ListLoader::unwatch()
{
    std::lock_guard lock(m_mutex);
    m_sqlite = nullptr;
    if (m_pgCancel)
        PQfreeCancel(m_pgCancel);
    m_pgCancel = nullptr;
}

void ListLoader::load(const QString &connectionName)
{
    // PostgreSQL runs every statement of a text it is handed; a look-up runs
    // one, so a second statement is refused before anything is sent.
    if (SqlStatementScan::statementCount(m_sql) > 1) {
        m_error = QStringLiteral("查询只能是一条语句，不能用“;”连接多条语句");
        return;
    }
    if (wasCancelled())
        return;
    if (!AdoConnectionString::parse(m_connectionString).open(connectionName, &m_error))
        return;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    watch(db);
    if (!wasCancelled()) {
        // The session is read-only by default already; the list's own
        // transaction says so too, and is never committed.
        const bool postgres = db.driverName() == u"QPSQL";
        QSqlQuery query(db);
        if (postgres && (!db.transaction() || !query.exec(QStringLiteral("SET TRANSACTION READ ONLY"))))
            m_error = messageOf(query.lastError().isValid() ? query.lastError() : db.lastError());
        else
            readRows(query);
        query.finish();
        if (postgres)
            db.rollback();
    }
    unwatch();
    db.close();
}

void ListLoader::readRows(QSqlQuery &query)
{
    query.setForwardOnly(true);
    bool ran = false;
    if (query.driver()->dbmsType() == QSqlDriver::SQLite) {
        // SQLite's read-only and query-only modes still let VACUUM INTO
        // write a new file; the prepared statement tells whether it writes
        // before it runs.
        if (query.prepare(m_sql)) {
            auto *statement = handleOf<sqlite3_stmt>(query.result()->handle(), {"sqlite3_stmt*"});
            if (statement && !sqlite3_stmt_readonly(statement)) {
                m_error = QStringLiteral("只能执行只读的查询语句");
                return;
            }
            ran = query.exec();
        }
    } else {
        ran = query.exec(m_sql);
    }
    if (!ran) {
        m_error = messageOf(query.lastError());
        return;
    }
    if (!query.isSelect()) {
        m_error = QStringLiteral("查询没有返回记录集");
        return;
    }
    LookUpTable::Content content;
    content.fields = query.record();
    const int columns = content.fields.count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << query.value(i);
        content.rows << std::move(row);
        if ((content.rows.size() & 0x3ff) == 0 && wasCancelled())
            return;
    }
    if (query.lastError().isValid()) {
        m_error = messageOf(query.lastError());
        return;
    }
    m_content = std::move(content);
}

} // namespace quellix::fyndel
