#include "ServerStore.h"

#include "ServerNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QThread>

#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace quellix {
namespace {

void dropSession(const QSqlDatabase &db, const QString &cookie);

thread_local quint64 t_commits = 0;
// The pages of the write-ahead log after this thread's last commit.
thread_local int t_logPages = 0;

// A log of this many pages is written back to the file (SQLite's own mark).
constexpr int kCheckpointPages = 1000;
// A log this long has not started over since: reads and writes pause once
// for it (about 8 MB, so with what comes while they stop it stays well
// within the 16 MB it is cut back to).
constexpr int kPauseLogPages = 2000;

// Called by SQLite once a commit is in the write-ahead log, so only a write
// that stands is counted. Taking this hook replaces SQLite's own automatic
// checkpoint, which would run here, under the store's lock: the write turn
// does it once the lock is let go (ServerStore::checkpointLog).
int onCommitWritten(void *, sqlite3 *, const char *, int pages)
{
    ++t_commits;
    t_logPages = pages;
    return SQLITE_OK;
}

sqlite3 *handleOf(const QSqlDatabase &d)
{
    const QVariant handle = d.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.data());
    return nullptr;
}

// How deep this thread is in the reads and write turns of a store: one
// begun inside another never waits for the log's pause, which waits for it.
thread_local int t_activeDepth = 0;

void exec(QSqlQuery &q)
{
    if (!ServerStore::run(q))
        throw std::runtime_error(q.lastError().text().toStdString());
}

// SQLite's own code for a statement whose tables changed under it.
bool tablesChanged(const QSqlQuery &q)
{
    return q.lastError().nativeErrorCode() == QString::number(SQLITE_SCHEMA);
}

// quellix_name_key(name): a name's one form (ServerNames::canonical) in SQL,
// so a row written by any statement on the store's connections is keyed by
// the same function as the code's look-ups are; NULL stays NULL. It runs
// inside the store (the card triggers key a card written without its key),
// so under the store's lock: a text longer than a name is no name and is
// answered '' by its length alone, before it is copied or normalised, so no
// call costs more than the form of ServerNames::MaxNameChars letters.
void nameKey(sqlite3_context *context, int, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(values[0]));
    const qsizetype units = sqlite3_value_bytes16(values[0]) / 2;
    if (units > ServerNames::MaxNameChars) {
        sqlite3_result_text16(context, u"", 0, SQLITE_STATIC);
        return;
    }
    const QString name = QString::fromUtf16(text, units);
    const QString key = ServerNames::canonical(name);
    sqlite3_result_text16(context, key.utf16(), int(key.size() * 2), SQLITE_TRANSIENT);
}

// How deep this thread is in the store's lock: only the outermost turn syncs.
thread_local int t_turnDepth = 0;

// Runs step inside one immediate transaction on d: what it wrote is
// committed when it returns, and undone whole when it throws, so a start
// that fails half-way leaves the store as it found it.
template <class Step>
void inOneTransaction(const QSqlDatabase &d, Step &&step)
{
    QSqlQuery q(d);
    q.prepare(QStringLiteral("BEGIN IMMEDIATE"));
    exec(q);
    try {
        step();
        q.prepare(QStringLiteral("COMMIT"));
        exec(q);
    } catch (...) {
        QSqlQuery(d).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace

void ServerStore::inSavepoint(const QSqlDatabase &d, const QString &name, const std::function<void()> &work)
{
    QSqlQuery q(d);
    q.prepare(QStringLiteral("SAVEPOINT ") + name);
    exec(q);
    try {
        work();
        q.prepare(QStringLiteral("RELEASE ") + name);
        exec(q);
    } catch (...) {
        // The fault raised is the work's: the undo's own is not asked.
        QSqlQuery undo(d);
        undo.exec(QStringLiteral("ROLLBACK TO ") + name);
        undo.exec(QStringLiteral("RELEASE ") + name);
        throw;
    }
}

void ServerStore::keyAgainInSavepoint(const QSqlDatabase &d, const QString &name, const QString &formKey,
                                      const std::function<void()> &work)
{
    inSavepoint(d, name, [&] {
        work();
        QSqlQuery q(d);
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES (?, ?)"));
        q.addBindValue(formKey);
        q.addBindValue(QString::fromLatin1(ServerNames::FormMark));
        exec(q);
    });
}

void ServerStore::enterLog() const
{
    std::unique_lock lock(m_pauseMutex);
    // Bounded: a read that another thread's turn waits for is let through.
    if (t_activeDepth == 0 && m_paused)
        m_pauseChanged.wait_for(lock, std::chrono::seconds(1), [&] { return !m_paused; });
    ++m_active;
    ++t_activeDepth;
}

void ServerStore::leaveLog() const
{
    std::lock_guard lock(m_pauseMutex);
    --t_activeDepth;
    if (--m_active == 0)
        m_pauseChanged.notify_all();
}

void ServerStore::checkpointLog() const
{
    // One thread at a time; another one's checkpoint does this one's work.
    std::unique_lock one(m_checkpointMutex, std::try_to_lock);
    if (!one.owns_lock())
        return;
    sqlite3 *h = handleOf(db());
    if (!h)
        return;
    // The bulk is written back beside the reads and writes: a passive
    // checkpoint takes no lock they wait for, and writes back what no
    // read still needs.
    int logPages = 0, written = 0;
    sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &written);
    if (logPages < kPauseLogPages)
        return;
    // The log only starts over when a write begins with all of it written
    // back and no read in it; reads back to back (shops downloading at full
    // speed) or writes back to back never leave it so. New reads and write
    // turns wait a moment while those under way end and the little rest is
    // written back; the next write then starts the log over and cuts it to
    // the journal size limit. The store's lock is held by none meanwhile.
    {
        std::unique_lock lock(m_pauseMutex);
        m_paused = true;
        m_pauseChanged.wait_for(lock, std::chrono::seconds(2), [&] { return m_active == 0; });
    }
    sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    {
        std::lock_guard lock(m_pauseMutex);
        m_paused = false;
    }
    m_pauseChanged.notify_all();
}

ServerStore::WriteTurn::WriteTurn(const ServerStore &store) : m_store(store)
{
    m_store.enterLog();
    m_store.m_mutex.lock();
    m_outermost = t_turnDepth++ == 0;
    if (!m_outermost)
        return;
    try {
        m_changesBefore = m_store.changesOfConnection();
    } catch (...) {
        // No turn was taken: nothing is left locked.
        --t_turnDepth;
        m_store.m_mutex.unlock();
        m_store.leaveLog();
        throw;
    }
}

ServerStore::WriteTurn::~WriteTurn()
{
    if (!m_done)
        release(false);
}

void ServerStore::WriteTurn::finish()
{
    release(true);
}

void ServerStore::WriteTurn::release(bool raise)
{
    m_done = true;
    bool wrote = false;
    if (m_outermost) {
        try {
            wrote = m_store.changesOfConnection() != m_changesBefore;
        } catch (const std::exception &) {
            // Not knowing, sync.
            wrote = true;
        }
    }
    --t_turnDepth;
    m_store.m_mutex.unlock();
    m_store.leaveLog();
    if (t_activeDepth == 0 && t_logPages >= kCheckpointPages) {
        t_logPages = 0;
        m_store.checkpointLog();
    }
    if (!wrote)
        return;
    try {
        m_store.syncLog();
    } catch (const std::exception &) {
        // On the way out of a failure the failure is what the caller hears.
        if (raise)
            throw;
    }
}

bool ServerStore::ensured(const char *tables) const
{
    std::lock_guard lock(m_connectionsMutex);
    return m_ensured.count(tables) != 0;
}

void ServerStore::noteEnsured(const char *tables) const
{
    std::lock_guard lock(m_connectionsMutex);
    m_ensured.insert(tables);
}

qint64 ServerStore::changesOfConnection() const
{
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("SELECT total_changes()")) || !q.next())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q.value(0).toLongLong();
}

void ServerStore::syncLog() const
{
    // Every connection commits without waiting for the disk (synchronous
    // NORMAL); a commit is in the log file when it returns, and one sync of
    // that file puts every commit so far on the disk. Requests that wrote at
    // the same time share the disk's wait instead of queueing for it one
    // behind the other under the lock.
    const QByteArray log = QFile::encodeName(m_file + QStringLiteral("-wal"));
    const int fd = ::open(log.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No log: the file is not in WAL mode, and SQLite synced the commit.
        if (errno == ENOENT)
            return;
        throw std::runtime_error("disk I/O error: the store's log cannot be opened to be synced");
    }
    ++m_diskWaits;
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    // Said as a disk error, never as a full disk: the commit is made.
    if (!synced)
        throw std::runtime_error("disk I/O error: the store's log could not be synced");
}

ServerStore::ServerStore(const QString &dataDir)
{
    QDir().mkpath(dataDir);
    m_file = QDir(dataDir).filePath(QStringLiteral("QuellixServer.db"));
    m_prefix = QStringLiteral("quellix-server-%1-").arg(reinterpret_cast<quintptr>(this));
    std::lock_guard lock(m_mutex);
    QSqlDatabase d = db();
    QSqlQuery q(d);
    for (const char *sql : {
             "PRAGMA journal_mode=WAL",
             "CREATE TABLE IF NOT EXISTS ServerValues (vhrKey TEXT PRIMARY KEY COLLATE NOCASE, vhrValue TEXT)",
             "CREATE TABLE IF NOT EXISTS ShopAccounts (vhrUserName TEXT PRIMARY KEY COLLATE NOCASE,"
             " vhrShopUrl1 TEXT DEFAULT '', vhrShopUrl2 TEXT DEFAULT '',"
             " vhrBackUpUrl1 TEXT DEFAULT '', vhrBackUpUrl2 TEXT DEFAULT '')",
             "CREATE TABLE IF NOT EXISTS Sessions (vhrCookie TEXT PRIMARY KEY, vhrUserName TEXT,"
             " dtmLogin TEXT, dtmLogout TEXT, dtmLastCall TEXT)"}) {
        q.prepare(QString::fromLatin1(sql));
        exec(q);
    }
    // A file kept before sessions ended by themselves gets their last call.
    q.prepare(QStringLiteral("SELECT 1 FROM pragma_table_info('Sessions') WHERE name='dtmLastCall'"));
    exec(q);
    if (!q.next()) {
        q.prepare(QStringLiteral("ALTER TABLE Sessions ADD COLUMN dtmLastCall TEXT"));
        exec(q);
    }
    keyAccountNames(d);
}

// Each account is found by its name's one form, kept beside it and unique,
// so no second account can be made whose name is the first's in another
// case (beyond ASCII, which NOCASE alone folds), width or spelling. A file
// of an older server kept names only under NOCASE: an account it holds is
// given its form here unless another account has the same form, in which
// case none of them is trusted to be that name: they are held (no log-in
// or command reaches them, their sessions end) and the operator is told.
// Runs at every start for accounts without a form, which only an older
// program can have made.
void ServerStore::keyAccountNames(const QSqlDatabase &d)
{
    QSqlQuery q(d);
    q.prepare(QStringLiteral("SELECT 1 FROM pragma_table_info('ShopAccounts') WHERE name='vhrNameKey'"));
    exec(q);
    if (!q.next()) {
        q.prepare(QStringLiteral("ALTER TABLE ShopAccounts ADD COLUMN vhrNameKey TEXT"));
        exec(q);
    }
    reformAccountKeys(d);
    q.prepare(QStringLiteral("SELECT vhrUserName, vhrNameKey FROM ShopAccounts"));
    exec(q);
    QHash<QString, QStringList> named;
    QStringList unkeyed;
    QSet<QString> keyed;
    while (q.next()) {
        const QString user = q.value(0).toString();
        named[ServerNames::canonical(user)] << user;
        if (q.value(1).isNull())
            unkeyed << user;
        else
            keyed.insert(q.value(1).toString());
    }
    q.finish();
    if (unkeyed.isEmpty()) {
        q.prepare(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ShopAccountsByNameKey ON ShopAccounts (vhrNameKey)"));
        exec(q);
        return;
    }
    inOneTransaction(d, [&] {
        for (const QString &user : std::as_const(unkeyed)) {
            const QString key = ServerNames::canonical(user);
            QStringList others = named.value(key);
            others.removeOne(user);
            if (others.isEmpty() && !key.isEmpty() && !keyed.contains(key)) {
                q.prepare(QStringLiteral("UPDATE ShopAccounts SET vhrNameKey=? WHERE vhrUserName=?"));
                q.addBindValue(key);
                q.addBindValue(user);
                exec(q);
                q.prepare(QStringLiteral("DELETE FROM ServerValues WHERE vhrKey=?"));
                q.addBindValue(heldKey(user));
                exec(q);
                continue;
            }
            q.prepare(QStringLiteral("INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES (?, ?)"));
            q.addBindValue(heldKey(user));
            q.addBindValue(others.join(QStringLiteral(", ")));
            exec(q);
            q.prepare(QStringLiteral("UPDATE Sessions SET dtmLogout=? WHERE vhrUserName=? COLLATE NOCASE AND dtmLogout IS NULL"));
            q.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            q.addBindValue(user);
            exec(q);
        }
        q.prepare(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ShopAccountsByNameKey ON ShopAccounts (vhrNameKey)"));
        exec(q);
    });
}

// The accounts' keys as an older server made them (case folded simply,
// invisible letters kept) are made again by today's form, never trusted:
// where two accounts are now one name, the one made first keeps it and the
// later one loses its key, so the step below holds it and names it to the
// operator beside the first. Runs once per store, which is then marked.
void ServerStore::reformAccountKeys(const QSqlDatabase &d)
{
    QSqlQuery q(d);
    q.prepare(QStringLiteral("SELECT vhrValue FROM ServerValues WHERE vhrKey=?"));
    q.addBindValue(formMarkKey());
    exec(q);
    if (q.next() && q.value(0).toString() == QLatin1String(ServerNames::FormMark))
        return;
    q.finish();
    q.prepare(QStringLiteral("SELECT vhrUserName FROM ShopAccounts WHERE vhrNameKey IS NOT NULL ORDER BY rowid"));
    exec(q);
    QSet<QString> taken;
    QList<QPair<QString, QString>> kept;
    while (q.next()) {
        const QString user = q.value(0).toString();
        const QString key = ServerNames::canonical(user);
        if (key.isEmpty() || taken.contains(key))
            continue;
        taken.insert(key);
        kept << qMakePair(user, key);
    }
    q.finish();
    inOneTransaction(d, [&] {
        // All keys go first: a key made again may be another's old one.
        q.prepare(QStringLiteral("UPDATE ShopAccounts SET vhrNameKey=NULL WHERE vhrNameKey IS NOT NULL"));
        exec(q);
        for (const auto &[user, key] : std::as_const(kept)) {
            q.prepare(QStringLiteral("UPDATE ShopAccounts SET vhrNameKey=? WHERE vhrUserName=? COLLATE BINARY"));
            q.addBindValue(key);
            q.addBindValue(user);
            exec(q);
        }
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES (?, ?)"));
        q.addBindValue(formMarkKey());
        q.addBindValue(QLatin1String(ServerNames::FormMark));
        exec(q);
    });
}

QString ServerStore::formMarkKey()
{
    return QStringLiteral("Store.NameForm.Accounts");
}

QString ServerStore::heldKey(const QString &userName)
{
    return QStringLiteral("Account.") + userName + QStringLiteral(".HeldForName");
}

QString ServerStore::heldAccountNamed(const QString &userName) const
{
    const QString key = ServerNames::canonical(userName);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT vhrUserName FROM ShopAccounts WHERE vhrNameKey IS NULL"));
    exec(q);
    while (q.next())
        if (ServerNames::canonical(q.value(0).toString()) == key)
            return q.value(0).toString();
    return QString();
}

QStringList ServerStore::heldAccountNames() const
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT vhrUserName FROM ShopAccounts WHERE vhrNameKey IS NULL ORDER BY vhrUserName"));
    exec(q);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

void ServerStore::keepHeldAccount(const QString &heldName)
{
    WriteTurn turn(*this);
    QSqlQuery q(db());
    // The unique key refuses a form another account has taken meanwhile.
    q.prepare(QStringLiteral("UPDATE ShopAccounts SET vhrNameKey=? WHERE vhrUserName=? COLLATE BINARY AND vhrNameKey IS NULL"));
    q.addBindValue(ServerNames::canonical(heldName));
    q.addBindValue(heldName);
    exec(q);
    q.prepare(QStringLiteral("DELETE FROM ServerValues WHERE vhrKey=? COLLATE BINARY"));
    q.addBindValue(heldKey(heldName));
    exec(q);
    turn.finish();
}

void ServerStore::dropHeldAccount(const QString &heldName)
{
    WriteTurn turn(*this);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM ShopAccounts WHERE vhrUserName=? COLLATE BINARY AND vhrNameKey IS NULL"));
    q.addBindValue(heldName);
    exec(q);
    // Its values: "Account.<name>." up to "Account.<name>/" ('/' follows '.').
    q.prepare(QStringLiteral("DELETE FROM ServerValues WHERE vhrKey>=? COLLATE BINARY AND vhrKey<? COLLATE BINARY"));
    q.addBindValue(QStringLiteral("Account.") + heldName + QLatin1Char('.'));
    q.addBindValue(QStringLiteral("Account.") + heldName + QLatin1Char('/'));
    exec(q);
    q.prepare(QStringLiteral("SELECT vhrCookie FROM Sessions WHERE vhrUserName=? COLLATE BINARY"));
    q.addBindValue(heldName);
    exec(q);
    QStringList cookies;
    while (q.next())
        cookies << q.value(0).toString();
    q.finish();
    for (const QString &cookie : std::as_const(cookies))
        dropSession(db(), cookie);
    turn.finish();
}

QStringList ServerStore::heldAccounts() const
{
    // The accounts each is one with, as the store holds them now (the
    // operator may have kept or dropped one of them since).
    const QStringList held = heldAccountNames();
    QStringList lines;
    for (const QString &user : held) {
        const QString key = ServerNames::canonical(user);
        QStringList others;
        if (const auto account = shopAccount(user))
            others << account->userName;
        for (const QString &other : held)
            if (other != user && ServerNames::canonical(other) == key)
                others << other;
        lines << QStringLiteral("quellix-server: account %1 is held: its name is one with account %2 once case and width are"
                                " folded, so neither is taken for the other; no log-in or command reaches it"
                                " (--keep-held-account or --drop-held-account settles it)")
                     .arg(user, others.join(QStringLiteral(", ")));
    }
    return lines;
}

quint64 ServerStore::CommitsOnThisThread()
{
    return t_commits;
}

ServerStore::Uncounted::~Uncounted()
{
    t_commits = m_commits;
}

ServerStore::~ServerStore()
{
    std::lock_guard lock(m_mutex);
    std::lock_guard connections(m_connectionsMutex);
    // The request threads that opened these are gone; removing a connection
    // closes it without touching it from this thread.
    for (const QString &name : std::as_const(m_connections))
        QSqlDatabase::removeDatabase(name);
}

QSqlDatabase ServerStore::db() const
{
    return connection(QStringLiteral("w"));
}

QSqlDatabase ServerStore::readDb() const
{
    return connection(QStringLiteral("r"));
}

QSqlDatabase ServerStore::connection(const QString &kind) const
{
    // Named by a number no later thread is given again: a system thread id
    // comes back once its thread has ended, and Qt refuses a connection to a
    // thread other than the one that opened it.
    static std::atomic<quint64> s_threads{0};
    thread_local const quint64 t_thread = ++s_threads;
    const QString name = m_prefix + kind + QString::number(t_thread);
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    d.setDatabaseName(m_file);
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!d.open())
        throw std::runtime_error(d.lastError().text().toStdString());
    // The write lock's turn ends with a sync of the log (WriteTurn), out of
    // the lock; SQLite's own sync at each commit would hold the lock over it.
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        throw std::runtime_error(q.lastError().text().toStdString());
    // The log starts over once a checkpoint has put it all in the file and
    // no read still needs it (reads are short: a download reads page by
    // page); a log grown past this by a burst of writes is cut back to it
    // then, so it never keeps the size of its busiest moment.
    if (!q.exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(JournalSizeLimitBytes)))
        throw std::runtime_error(q.lastError().text().toStdString());
    if (auto *sqlite = handleOf(d)) {
        sqlite3_wal_hook(sqlite, onCommitWritten, nullptr);
        if (sqlite3_create_function_v2(sqlite, "quellix_name_key", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, nameKey, nullptr,
                                       nullptr, nullptr)
            != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(sqlite));
    }
    std::lock_guard lock(m_connectionsMutex);
    m_connections << name;
    return d;
}

ServerStore::Snapshot::Snapshot(const ServerStore &store, const Before &before, bool keepCache)
    : m_store(store), m_keepCache(keepCache)
{
    m_store.enterLog();
    try {
        m_db = store.readDb();
        if (before)
            before(store.db(), m_db);
        QSqlQuery q(m_db);
        // A deferred transaction takes its snapshot at its first read.
        if (!q.exec(QStringLiteral("BEGIN")) || !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString error = q.lastError().text();
            q.exec(QStringLiteral("ROLLBACK"));
            throw std::runtime_error(error.toStdString());
        }
    } catch (...) {
        m_store.leaveLog();
        throw;
    }
}

ServerStore::Snapshot::~Snapshot()
{
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
    // The pages a long read cached go back: a worker keeps its connection.
    if (!m_keepCache)
        q.exec(QStringLiteral("PRAGMA shrink_memory"));
    m_store.leaveLog();
}

QString ServerStore::value(const QString &key, const QString &defaultValue) const
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT vhrValue FROM ServerValues WHERE vhrKey=?"));
    q.addBindValue(key);
    exec(q);
    return q.next() ? q.value(0).toString() : defaultValue;
}

void ServerStore::setValue(const QString &key, const QString &value)
{
    WriteTurn turn(*this);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES (?, ?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    exec(q);
    turn.finish();
}

std::optional<ServerStore::ShopAccount> ServerStore::shopAccount(const QString &userName) const
{
    QSqlQuery q(db());
    // Found by the name's one form, never by its spelling.
    q.prepare(QStringLiteral("SELECT vhrUserName, vhrShopUrl1, vhrShopUrl2, vhrBackUpUrl1, vhrBackUpUrl2"
                             " FROM ShopAccounts WHERE vhrNameKey=?"));
    q.addBindValue(ServerNames::canonical(userName));
    exec(q);
    if (!q.next())
        return std::nullopt;
    return ShopAccount{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString()};
}

// The account's name as the store keeps it, made as it is written when no
// account has the name's form (a held one blocks its form too).
QString ServerStore::ensureAccount(const QString &userName)
{
    if (const auto account = shopAccount(userName))
        return account->userName;
    const QString key = ServerNames::canonical(userName);
    if (!heldAccountNamed(userName).isEmpty())
        throw std::runtime_error("the name is an account held for the operator");
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO ShopAccounts (vhrUserName, vhrNameKey) VALUES (?, ?)"));
    q.addBindValue(ServerNames::written(userName));
    q.addBindValue(key);
    exec(q);
    return ServerNames::written(userName);
}

void ServerStore::setShopUrls(const QString &userName, const QString &url1, const QString &url2)
{
    WriteTurn turn(*this);
    const QString user = ensureAccount(userName);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE ShopAccounts SET vhrShopUrl1=?, vhrShopUrl2=? WHERE vhrUserName=?"));
    q.addBindValue(url1);
    q.addBindValue(url2);
    q.addBindValue(user);
    exec(q);
    turn.finish();
}

void ServerStore::setBackUpUrls(const QString &userName, const QString &url1, const QString &url2)
{
    WriteTurn turn(*this);
    const QString user = ensureAccount(userName);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE ShopAccounts SET vhrBackUpUrl1=?, vhrBackUpUrl2=? WHERE vhrUserName=?"));
    q.addBindValue(url1);
    q.addBindValue(url2);
    q.addBindValue(user);
    exec(q);
    turn.finish();
}

namespace {

// A session that ended leaves nothing behind: its row and the values kept
// beside it ("Session.<id>.<what>", what its log-in said) go.
void dropSession(const QSqlDatabase &db, const QString &cookie)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM Sessions WHERE vhrCookie=?"));
    q.addBindValue(cookie);
    exec(q);
    // The keys from "Session.<id>." up to "Session.<id>/" ('/' follows '.').
    q.prepare(QStringLiteral("DELETE FROM ServerValues WHERE vhrKey>=? AND vhrKey<?"));
    q.addBindValue(QStringLiteral("Session.") + cookie + QLatin1Char('.'));
    q.addBindValue(QStringLiteral("Session.") + cookie + QLatin1Char('/'));
    exec(q);
}

} // namespace

void ServerStore::openSession(const QString &cookie, const QString &userName)
{
    WriteTurn turn(*this);
    // Sessions that ended, or went idle past their time and were never
    // asked for again, go with the next log-in, a few at a time, so the
    // table holds the sessions in use and each log-in does little more.
    {
        const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
        QSqlQuery old(db());
        old.prepare(QStringLiteral("SELECT vhrCookie FROM Sessions WHERE dtmLogout IS NOT NULL"
                                   " OR ifnull(dtmLastCall, dtmLogin) < ? LIMIT 16"));
        old.addBindValue(QDateTime::currentDateTime().addSecs(-m_sessionIdleSeconds.load()).toString(stamp));
        exec(old);
        QStringList ended;
        while (old.next())
            ended << old.value(0).toString();
        old.finish();
        for (const QString &gone : std::as_const(ended))
            dropSession(db(), gone);
    }
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO Sessions (vhrCookie, vhrUserName, dtmLogin, dtmLogout, dtmLastCall)"
                             " VALUES (?, ?, ?, NULL, ?)"));
    q.addBindValue(cookie);
    q.addBindValue(userName);
    q.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    exec(q);
    turn.finish();
}

QString ServerStore::sessionUser(const QString &cookie) const
{
    if (cookie.isEmpty())
        return QString();
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    // A session noted lately is read beside the writes (sessionNotedFreshMs).
    const int idle = m_sessionIdleSeconds.load();
    const qint64 fresh = sessionNotedFreshMs();
    QSqlQuery read(readDb());
    read.prepare(QStringLiteral("SELECT vhrUserName FROM Sessions WHERE vhrCookie=? AND dtmLogout IS NULL"
                                " AND ifnull(dtmLastCall, dtmLogin) >= ?"));
    read.addBindValue(cookie);
    read.addBindValue(now.addMSecs(-fresh).toString(stamp));
    exec(read);
    if (read.next())
        return read.value(0).toString();
    read.finish();
    WriteTurn turn(*this);
    // Noting the call keeps the session, it is no part of the request's work.
    const Uncounted uncounted;
    QSqlQuery q(db());
    // A session idle past its time ends here and leaves no row.
    q.prepare(QStringLiteral("SELECT count(*) FROM Sessions WHERE vhrCookie=? AND (dtmLogout IS NOT NULL"
                             " OR ifnull(dtmLastCall, dtmLogin) < ?)"));
    q.addBindValue(cookie);
    q.addBindValue(now.addSecs(-idle).toString(stamp));
    exec(q);
    const bool ended = q.next() && q.value(0).toInt() > 0;
    q.finish();
    if (ended) {
        dropSession(db(), cookie);
        turn.finish();
        return QString();
    }
    q.prepare(QStringLiteral("UPDATE Sessions SET dtmLastCall=? WHERE vhrCookie=? AND dtmLogout IS NULL"));
    q.addBindValue(now.toString(stamp));
    q.addBindValue(cookie);
    exec(q);
    q.prepare(QStringLiteral("SELECT vhrUserName FROM Sessions WHERE vhrCookie=? AND dtmLogout IS NULL"));
    q.addBindValue(cookie);
    exec(q);
    const QString user = q.next() ? q.value(0).toString() : QString();
    q.finish();
    turn.finish();
    return user;
}

void ServerStore::setSessionIdleSeconds(int seconds)
{
    m_sessionIdleSeconds = std::max(1, seconds);
}

int ServerStore::sessionIdleSeconds() const
{
    return m_sessionIdleSeconds.load();
}

bool ServerStore::closeSession(const QString &cookie)
{
    WriteTurn turn(*this);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT count(*) FROM Sessions WHERE vhrCookie=? AND dtmLogout IS NULL"));
    q.addBindValue(cookie);
    exec(q);
    const bool closed = q.next() && q.value(0).toInt() > 0;
    q.finish();
    // An ended session leaves no row.
    dropSession(db(), cookie);
    turn.finish();
    return closed;
}

bool ServerStore::run(QSqlQuery &q)
{
    // SQLite prepares such a statement again by itself, but gives up when
    // the tables change once more while it does: a connection making many
    // tables and indexes one commit each gets there.
    constexpr int kTries = 20;
    for (int tries = 1;; ++tries) {
        if (q.exec())
            return true;
        if (!tablesChanged(q) || tries >= kTries)
            return false;
        const QVariantList values = q.boundValues();
        const QString sql = q.lastQuery();
        while (!q.prepare(sql))
            if (!tablesChanged(q) || ++tries >= kTries)
                return false;
        for (qsizetype i = 0; i < values.size(); ++i)
            q.bindValue(int(i), values.at(i));
    }
}

} // namespace quellix
