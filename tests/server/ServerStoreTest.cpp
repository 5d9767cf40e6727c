// The server's store under a write held long: what every request reads
// before it is let in (a session, a server value, a web account) is read
// beside the write and never waits for it, or one slow write would hold
// every shop's call.
#include "server/MemberServiceData.h"
#include "server/ServerNames.h"
#include "server/ServerStore.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace quellix;

namespace {

struct PlainRead
{
    const char *name;
    std::function<QString(const ServerStore &)> read;
    QString expected;
};

TEST(ServerStore, PlainReadsAreAnsweredWhileAnotherThreadHoldsAWrite)
{
    QTemporaryDir dir;
    ServerStore store(dir.filePath(QStringLiteral("server")));
    store.setValue(QStringLiteral("Shop.shop1.HeadShop"), QStringLiteral("head"));
    store.setShopUrls(QStringLiteral("shop1"), QStringLiteral("http://a"), QStringLiteral("http://b"));
    store.openSession(QStringLiteral("cookie1"), QStringLiteral("shop1"));
    const PlainRead reads[] = {
        {"a server value", [](const ServerStore &s) { return s.value(QStringLiteral("Shop.shop1.HeadShop")); },
         QStringLiteral("head")},
        {"a web account", [](const ServerStore &s) { return s.shopAccount(QStringLiteral("shop1"))->shopUrl2; },
         QStringLiteral("http://b")},
        {"a fresh session", [](const ServerStore &s) { return s.sessionUser(QStringLiteral("cookie1")); },
         QStringLiteral("shop1")},
        {"a row on the thread's own connection",
         [](const ServerStore &s) {
             return s.withOwnConnection([](const QSqlDatabase &db) {
                 QSqlQuery q(db);
                 q.exec(QStringLiteral("SELECT vhrUserName FROM Sessions WHERE vhrCookie='cookie1'"));
                 return q.next() ? q.value(0).toString() : QString();
             });
         },
         QStringLiteral("shop1")},
    };

    // A write that holds the store's lock (its transaction open) until let go.
    std::promise<void> holding, letGo;
    std::shared_future<void> released = letGo.get_future().share();
    std::thread writer([&] {
        store.withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            q.exec(QStringLiteral("INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES ('held', '1')"));
            holding.set_value();
            released.wait();
            q.exec(QStringLiteral("COMMIT"));
            return 0;
        });
    });
    holding.get_future().wait();
    // One reader thread: the store keeps a connection per thread.
    QStringList answers;
    std::promise<void> read;
    std::thread reader([&] {
        for (const PlainRead &r : reads) {
            try {
                answers << r.read(store);
            } catch (const std::exception &e) {
                answers << QString::fromUtf8(e.what());
            }
        }
        read.set_value();
    });
    // Far more than the reads take; reads that waited for the write would
    // only come once it is let go.
    const bool came = read.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(came);
    letGo.set_value();
    writer.join();
    reader.join();
    for (qsizetype i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers.at(i), reads[i].expected) << reads[i].name;
    EXPECT_EQ(store.value(QStringLiteral("held")), QStringLiteral("1"));
}

// What a verb keeps is made the first time it is asked for, once.
TEST(ServerStore, TablesAreMadeOnceWhateverTheThread)
{
    QTemporaryDir dir;
    ServerStore store(dir.filePath(QStringLiteral("server")));
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i)
                store.ensureOnce("Kept", [&](const QSqlDatabase &db) {
                    ++made;
                    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Kept (ID INTEGER PRIMARY KEY)"));
                });
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(made.load(), 1);
    EXPECT_TRUE(store.withOwnConnection([](const QSqlDatabase &db) {
        return QSqlQuery(db).exec(QStringLiteral("SELECT count(*) FROM Kept"));
    }));
}

} // namespace

// The server makes a verb's tables at its first call while an operator's
// command works on the same file, or the other way round: a statement
// naming a table the other side has just made, while that side goes on
// changing the file's tables, is run, never refused because the tables
// changed meanwhile.
TEST(ServerStore, AStatementRunsWhileAnotherConnectionChangesTheTables)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ServerStore reader(dir.path());
    std::atomic<int> newest{-1};
    std::atomic<bool> done{false};
    constexpr int kTables = 600;
    std::thread maker([&] {
        ServerStore other(dir.path());
        for (int i = 0; i < kTables; ++i) {
            other.withDatabase([&](const QSqlDatabase &db) {
                MemberServiceData::exec(db, QStringLiteral("CREATE TABLE Made%1 (a, b, c, d, e, f)").arg(i));
            });
            newest = i;
            // Each index its own commit: the file's tables change again and again.
            for (const char *column : {"a", "b", "c", "d", "e", "f"})
                other.withDatabase([&](const QSqlDatabase &db) {
                    MemberServiceData::exec(db, QStringLiteral("CREATE INDEX Made%1_%2 ON Made%1 (%2)").arg(i).arg(QLatin1String(column)));
                });
        }
        done = true;
    });
    QStringList failures;
    int runs = 0;
    while (!done) {
        const int table = newest;
        if (table < 0)
            continue;
        try {
            reader.withDatabase([&](const QSqlDatabase &db) {
                QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT count(*) FROM Made%1 WHERE a=?").arg(table), {1});
                return q.next();
            });
        } catch (const std::exception &e) {
            failures << QString::fromUtf8(e.what());
        }
        ++runs;
    }
    maker.join();
    // How many reads fall among the changes is the machine's; each must run.
    EXPECT_GT(runs, 0);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << runs << " runs refused, the first: "
                                    << failures.value(0).toStdString();
}

// Shops downloading at full speed read the store page after page, each page
// in a snapshot of its own and always one or another under way, beside a
// chain's bookings: the write-ahead log still starts over and stays within
// the 20 MB the operator is told, and the reads go on meanwhile: with a few
// shops reading whole mirrors, and with a chain's forty shops downloading,
// as many reading whole mirrors as the server lets read at once (6) and the
// others what changed (a few rows each, never waiting for a place).
TEST(ServerStore, TheLogStaysBoundedWhileReadsFollowEachOtherBesideWrites)
{
    const struct
    {
        int whole, changes;
    } shopsReading[] = {{3, 0}, {6, 34}};
    for (const auto &[whole, changes] : shopsReading) {
        SCOPED_TRACE(testing::Message() << whole << " whole, " << changes << " changes");
        const int readerCount = whole + changes;
        QTemporaryDir dir;
        ServerStore store(dir.path());
        constexpr int kRows = 200;
        store.withDatabase([&](const QSqlDatabase &db) {
            MemberServiceData::exec(db, QStringLiteral("CREATE TABLE Pad (ID INTEGER PRIMARY KEY, Data BLOB)"));
            MemberServiceData::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1)"
                                                       " INSERT INTO Pad SELECT i, randomblob(4000) FROM n")
                                            .arg(kRows));
            return 0;
        });
        std::atomic<bool> stop{false};
        std::atomic<qint64> pagesRead{0};
        // The bookings so far: a shop fetches what changed once it hears of
        // a change (at its next heartbeat), not over and over.
        std::mutex bookingsMutex;
        std::condition_variable booked;
        qint64 bookings = 0;
        std::vector<std::thread> readers;
        for (int i = 0; i < readerCount; ++i)
            readers.emplace_back([&, wholeMirror = i < whole] {
                qint64 heard = 0;
                while (!stop) {
                    if (!wholeMirror) {
                        std::unique_lock lock(bookingsMutex);
                        booked.wait(lock, [&] { return stop || bookings > heard; });
                        heard = bookings;
                    }
                    store.withSnapshotPage([&](const QSqlDatabase &db) {
                        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT sum(length(Data)) FROM Pad WHERE ID<=?"),
                                                              {wholeMirror ? kRows : 5});
                        return q.next() ? q.value(0).toLongLong() : 0;
                    });
                    ++pagesRead;
                }
            });
        const auto waitForReads = [&](qint64 after) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (pagesRead <= after && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            return pagesRead > after;
        };
        EXPECT_TRUE(waitForReads(10));
        const QString log = store.filePath() + QStringLiteral("-wal");
        constexpr qint64 kBound = 20 * 1024 * 1024;
        qint64 largest = 0, written = 0;
        bool reading = true;
        // Three times the bound in bookings of about 0.8 MB each.
        while (written < 3 * kBound && reading) {
            const qint64 before = pagesRead;
            store.withDatabase([&](const QSqlDatabase &db) {
                MemberServiceData::exec(db, QStringLiteral("UPDATE Pad SET Data=randomblob(4000)"));
                return 0;
            });
            written += kRows * 4000;
            {
                std::lock_guard lock(bookingsMutex);
                ++bookings;
            }
            booked.notify_all();
            largest = std::max(largest, QFileInfo(log).size());
            // The reads go on between the bookings, as the downloads do.
            reading = waitForReads(before);
        }
        {
            std::lock_guard lock(bookingsMutex);
            stop = true;
        }
        booked.notify_all();
        for (std::thread &t : readers)
            t.join();
        EXPECT_TRUE(reading) << "the reads stopped";
        EXPECT_LE(largest, kBound) << "the log grew to " << largest << " bytes";
    }
}

// A store's names keyed again by today's form: the work and the form's stamp
// stand together, or, when the work fails half-way, neither does and the
// store is keyed again at its next start; the work's own fault is raised.
TEST(ServerStore, AKeyingAgainStandsWithItsStampOrNotAtAll)
{
    QTemporaryDir dir;
    ServerStore store(dir.filePath(QStringLiteral("server")));
    const QString formKey = QStringLiteral("Store.NameForm.Kept");
    const auto rows = [&] {
        return store.withDatabase([](const QSqlDatabase &db) {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("SELECT count(*) FROM Kept")) && q.next() ? q.value(0).toInt() : -1;
        });
    };
    store.withDatabase([](const QSqlDatabase &db) {
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Kept (ID INTEGER PRIMARY KEY)"));
    });
    for (const bool fails : {true, false}) {
        std::string raised;
        try {
            store.withDatabase([&](const QSqlDatabase &db) {
                ServerStore::keyAgainInSavepoint(db, QStringLiteral("KeptKeyed"), formKey, [&] {
                    QSqlQuery(db).exec(QStringLiteral("INSERT INTO Kept (ID) VALUES (1)"));
                    if (fails)
                        throw std::runtime_error("disk full");
                });
            });
        } catch (const std::runtime_error &e) {
            raised = e.what();
        }
        EXPECT_EQ(raised, fails ? "disk full" : "") << fails;
        EXPECT_EQ(rows(), fails ? 0 : 1) << fails;
        EXPECT_EQ(store.value(formKey), fails ? QString() : QString::fromLatin1(ServerNames::FormMark)) << fails;
    }
}
