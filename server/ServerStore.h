#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

namespace quellix {

// The stand-in server's own SQLite file (QuellixServer.db in its data
// folder): the shops' web accounts with the URLs the server announces, the
// values its heartbeat replies carry, and the log-in sessions. Each request
// thread gets its own connection for writes, which one lock serialises, and
// one for long reads (a mirror's download), which read a snapshot of their
// own beside the writes (the file is in WAL mode) and hold no lock. A write
// is on the disk before its caller goes on, but the disk is waited for
// after the lock is let go, so the writes of many requests share one wait.
// Every connection knows quellix_name_key(name), a name's one form
// (ServerNames::canonical), so the file's own triggers key what they keep
// by the same function as the code does.
class ServerStore
{
public:
    struct ShopAccount
    {
        QString userName;
        QString shopUrl1, shopUrl2;
        QString backUpUrl1, backUpUrl2;
    };

    explicit ServerStore(const QString &dataDir);
    ~ServerStore();
    ServerStore(const ServerStore &) = delete;
    ServerStore &operator=(const ServerStore &) = delete;

    QString filePath() const { return m_file; }

    QString value(const QString &key, const QString &defaultValue = QString()) const;
    void setValue(const QString &key, const QString &value);

    // The account whose name has the given name's one form
    // (ServerNames::canonical), with its name as the store keeps it.
    std::optional<ShopAccount> shopAccount(const QString &userName) const;
    // The accounts an older file held under names that are one once folded
    // (see keyAccountNames), as lines for the operator; none normally.
    QStringList heldAccounts() const;
    // The held account whose name has the given name's form ('' when none).
    QString heldAccountNamed(const QString &userName) const;
    // The held accounts as they are kept: a name --list shows is one of them
    // exactly (two held accounts share a form, so it is the spelling that
    // tells them apart).
    QStringList heldAccountNames() const;
    // The operator settles a held account (one of heldAccountNames()): kept,
    // it becomes the account of its name's form (none may have it yet);
    // dropped, it goes with its password, its counts' values and sessions.
    void keepHeldAccount(const QString &heldName);
    void dropHeldAccount(const QString &heldName);
    // Makes the account when no account has the name's form (a held one
    // has it too: refused) and sets its addresses.
    void setShopUrls(const QString &userName, const QString &url1, const QString &url2);
    void setBackUpUrls(const QString &userName, const QString &url1, const QString &url2);

    void openSession(const QString &cookie, const QString &userName);
    // The web account of an open session ('' when none). A session with no
    // call for longer than the idle time is ended here; any other is kept
    // alive by being asked for.
    QString sessionUser(const QString &cookie) const;
    bool sessionOpen(const QString &cookie) const { return !sessionUser(cookie).isEmpty(); }
    // false when no open session had the cookie.
    bool closeSession(const QString &cookie);
    // How long a session lasts without calls (seconds, above 0).
    void setSessionIdleSeconds(int seconds);
    int sessionIdleSeconds() const;
    // Every call asks for its session, so a session whose last call was
    // noted this recently (a tenth of the idle time, at most a minute) is
    // read beside the writes and not noted again: it ends at most that
    // much early.
    qint64 sessionNotedFreshMs() const { return std::min<qint64>(60000, qint64(sessionIdleSeconds()) * 100); }
    static constexpr int DefaultSessionIdleSeconds = 2 * 60 * 60;
    // What the write-ahead log is cut back to after it starts over.
    static constexpr qint64 JournalSizeLimitBytes = 16 * 1024 * 1024;
    // Whether a shop number no web account has becomes the account's that
    // names it first (see StandInServer::Options::shopNumbersOnFirstUse).
    void setShopNumbersOnFirstUse(bool on) { m_shopNumbersOnFirstUse = on; }
    bool shopNumbersOnFirstUse() const { return m_shopNumbersOnFirstUse; }

    // Runs the prepared statement q. One refused because another connection
    // on the file (the server beside an operator's command) changed its
    // tables meanwhile did nothing: it is prepared and run again, up to a
    // bound. False with q's error otherwise.
    static bool run(QSqlQuery &q);

    // Runs work inside the savepoint `name` on d, within whatever
    // transaction d has open: what it wrote stands when it returns, and is
    // undone whole when it throws, which is raised again.
    static void inSavepoint(const QSqlDatabase &d, const QString &name, const std::function<void()> &work);
    // The same for names a store keeps made again by today's one form
    // (ServerNames::canonical): `formKey` in ServerValues is stamped with the
    // form's mark in the same savepoint, so a store is keyed again whole and
    // once, or not at all and again at its next start.
    static void keyAgainInSavepoint(const QSqlDatabase &d, const QString &name, const QString &formKey,
                                    const std::function<void()> &work);

    // Runs f with this thread's connection under the store's lock, so an
    // operation that keeps tables of its own in the same file reads and
    // writes them as one step. What f committed is on the disk when this
    // returns; the wait for the disk comes after the lock is let go.
    template <class F>
    auto withDatabase(F &&f) const
    {
        WriteTurn turn(*this);
        if constexpr (std::is_void_v<std::invoke_result_t<F &, QSqlDatabase>>) {
            f(db());
            turn.finish();
        } else {
            auto result = f(db());
            turn.finish();
            return result;
        }
    }

    // Runs make under the store's lock the first time this store is asked
    // for `tables`, and never again: the tables a verb keeps are made once
    // per run, not on every request.
    template <class F>
    void ensureOnce(const char *tables, F &&make) const
    {
        if (ensured(tables))
            return;
        withDatabase([&](const QSqlDatabase &d) {
            if (!ensured(tables)) {
                make(d);
                noteEnsured(tables);
            }
            return 0;
        });
    }

    // Runs f with this thread's own connection and no lock: for reads that
    // are no part of a write (they see every write that ended before), and
    // for this thread's temporary tables.
    template <class F>
    auto withOwnConnection(F &&f) const
    {
        return f(db());
    }

    // A read transaction on this thread's read connection: everything read
    // through db() sees the file as it was when the snapshot was made, and
    // holds neither the store's lock nor anything a write waits for. Made
    // under withDatabase, it is the state after the writes that finished
    // before. Used and ended on the thread that made it.
    class Snapshot
    {
    public:
        // `before` runs before the snapshot is taken, with this thread's
        // write connection and its read connection (to copy the request's
        // temporary tables).
        using Before = std::function<void(const QSqlDatabase &own, const QSqlDatabase &read)>;
        // `keepCache`: the pages read stay cached when it ends, for a read
        // that goes on in a next snapshot on this thread (a download's pages).
        explicit Snapshot(const ServerStore &store, const Before &before = {}, bool keepCache = false);
        ~Snapshot();
        Snapshot(const Snapshot &) = delete;
        Snapshot &operator=(const Snapshot &) = delete;
        const QSqlDatabase &db() const { return m_db; }

    private:
        const ServerStore &m_store;
        QSqlDatabase m_db;
        bool m_keepCache = false;
    };

    // Runs f with a snapshot's connection (see Snapshot), beside the writes
    // and the other reads: for reads only.
    template <class F>
    auto withSnapshot(F &&f, const Snapshot::Before &before = {}) const
    {
        const Snapshot snapshot(*this, before);
        return f(snapshot.db());
    }
    // The same for one page of a longer read: the pages it cached stay
    // (the read's last page ends with withSnapshot, which gives them back).
    template <class F>
    auto withSnapshotPage(F &&f) const
    {
        const Snapshot snapshot(*this, {}, true);
        return f(snapshot.db());
    }

    // How many times the store has waited for the disk (one per write turn
    // that wrote), for the operator's figures and their tests.
    quint64 diskWaits() const { return m_diskWaits.load(); }

    // How many writes this thread's connections committed to the file so
    // far: a request that fails tells from it whether any of its work
    // already stands.
    static quint64 CommitsOnThisThread();
    // While one lives, the thread's commits are not counted: the writes
    // that keep a session alive are no part of a request's work.
    class Uncounted
    {
    public:
        Uncounted() : m_commits(CommitsOnThisThread()) {}
        ~Uncounted();
        Uncounted(const Uncounted &) = delete;
        Uncounted &operator=(const Uncounted &) = delete;

    private:
        quint64 m_commits;
    };

private:
    // The store's lock for one withDatabase: taken on construction; on the
    // way out, once the outermost turn of the thread lets the lock go, what
    // its connection committed is synced to the disk.
    class WriteTurn
    {
    public:
        explicit WriteTurn(const ServerStore &store);
        ~WriteTurn();
        WriteTurn(const WriteTurn &) = delete;
        WriteTurn &operator=(const WriteTurn &) = delete;
        // Lets the lock go and syncs; a failed sync raises.
        void finish();

    private:
        void release(bool raise);
        const ServerStore &m_store;
        bool m_outermost = false;
        bool m_done = false;
        qint64 m_changesBefore = 0;
    };

    bool ensured(const char *tables) const;
    void noteEnsured(const char *tables) const;
    qint64 changesOfConnection() const;
    // Puts the write-ahead log on the disk (the commits made on every
    // connection so far); raises SQLite's words for a disk error.
    void syncLog() const;

    // A read or write turn begins and ends: one begun while the log is
    // paused (checkpointLog) waits for it a moment.
    void enterLog() const;
    void leaveLog() const;
    // Writes the log back to the file, out of the store's lock, once a
    // commit left it long; when it has not started over for long, pauses
    // new reads and write turns a moment so that it does.
    void checkpointLog() const;

    QSqlDatabase db() const;
    QSqlDatabase readDb() const;
    QSqlDatabase connection(const QString &kind) const;
    QString ensureAccount(const QString &userName);
    void keyAccountNames(const QSqlDatabase &d);
    void reformAccountKeys(const QSqlDatabase &d);
    static QString formMarkKey();
    static QString heldKey(const QString &userName);

    QString m_file;
    QString m_prefix;
    mutable std::recursive_mutex m_mutex;
    std::atomic<bool> m_shopNumbersOnFirstUse{false};
    mutable std::mutex m_connectionsMutex;
    mutable QStringList m_connections;
    mutable std::set<std::string> m_ensured;
    std::atomic<int> m_sessionIdleSeconds{DefaultSessionIdleSeconds};
    mutable std::atomic<quint64> m_diskWaits{0};
    mutable std::mutex m_checkpointMutex;
    mutable std::mutex m_pauseMutex;
    mutable std::condition_variable m_pauseChanged;
    mutable int m_active = 0;
    mutable bool m_paused = false;
};

} // namespace quellix
