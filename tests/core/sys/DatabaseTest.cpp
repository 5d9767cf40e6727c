/*
 * Follows the database connection from start-up to its loss: proving the file, running the upgrade
 * script, one connection per thread, nested transactions and kept statements. The start-up tests
 * spoil or remove the file first and then call TDBHelper or sys(), since that is when the
 * connection is opened. The later tests take the running connection from sys().ADOConnSQL(), and
 * several put a second DbConnection on the same file to see what has really been committed or is
 * still locked.
 */
#include "SysFixture.h"
#include "TestHome.h"

#include "core/sys/DbError.h"
#include "core/sys/TAccessDB.h"
#include "core/sys/TDBHelper.h"

#include <QDir>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <optional>
#include <thread>

using namespace quellix;
using namespace quellix::test;

namespace {

class DatabaseTest : public SysHome
{
};

// Sets only the file and leaves the other settings at their defaults. It serves connections a test
// builds and opens itself, apart from the ones kept per thread.
DbSettings settingsOf(const QString &file)
{
    DbSettings s;
    s.databaseFile = file;
    return s;
}

} // namespace

TEST_F(DatabaseTest, MissingFileIsRefusedAndNothingIsCreated)
{
    // SQLite creates a missing file when it opens one, so the refusal has to come before that. An
    // empty new database in place of the lost one would look like a valid start.
    QFile::remove(dbFile());
    EXPECT_FALSE(TDBHelper::TestConnection());
    EXPECT_THROW(sys(), DbError);
    EXPECT_FALSE(QFile::exists(dbFile()));
}

TEST_F(DatabaseTest, MissingFolderIsRefusedAndNotCreated)
{
    // The folder goes as well, so creating the path on the way to the file would be noticed.
    QDir(m_home + QStringLiteral("Data")).removeRecursively();
    QString reason;
    EXPECT_FALSE(TDBHelper::TestConnection(&reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(QDir(m_home + QStringLiteral("Data")).exists());
}

TEST_F(DatabaseTest, FileThatIsNotADatabaseIsRefusedAndLeftAlone)
{
    static const char kNotDb[] = "Standard Jet DB\0\0\0 this is not sqlite at all";
    const QByteArray notDb(kNotDb, sizeof kNotDb - 1); // the embedded zeros included, the final one not
    writeBytes(dbFile(), notDb);
    EXPECT_FALSE(TDBHelper::TestConnection());
    EXPECT_THROW(sys(), DbError);
    // Not a byte may change, as the file may be something the user still needs.
    EXPECT_EQ(readBytes(dbFile()), notDb);
}

TEST_F(DatabaseTest, StartUpFailureSaysWhichFileWhatIsWrongAndHowToRecover)
{
    static const char kNotDb[] = "this file is no database, it only sits where one should be";
    struct Case
    {
        const char *name;
        // Runs just before the check. It reaches the fixture by reference, which holds because the
        // table does not outlive the test.
        std::function<void()> spoil;
        // The words the finished message must contain for this cause.
        QString cause;
    } cases[] = {
        {"missing", [&] { QFile::remove(dbFile()); }, QStringLiteral("数据库文件不存在")},
        // SQLite's "file is not a database", in the program's words.
        {"not a database", [&] { writeBytes(dbFile(), QByteArray(kNotDb, sizeof kNotDb - 1)); },
         QStringLiteral("数据库文件已经损坏")},
    };
    for (const Case &c : cases) {
        c.spoil();
        QString reason;
        ASSERT_FALSE(TDBHelper::TestConnection(&reason)) << c.name;
        // The reason from TestConnection() is only one part of the message. The text also has to
        // name the file, the backup folder and the extension of the backups; paths are compared
        // with native separators, the way the user sees them.
        const QString text = TDBHelper::ConnectionFailureText(reason);
        EXPECT_TRUE(text.startsWith(QStringLiteral("数据库连接失败"))) << c.name;
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(dbFile()))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.cause)) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(TDBHelper::GetBackupPath()))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(".mdbbkz"))) << text.toStdString();
    }
}

TEST_F(DatabaseTest, TestConnectionAnswersTrueForADatabase)
{
    // The home is used as the fixture leaves it, so the refusals in the other tests come from what
    // they spoiled.
    EXPECT_TRUE(TDBHelper::TestConnection());
}

// Start-up opens the connection once: the system module takes over the one
// that proved the database, rather than reading the schema in again.
TEST_F(DatabaseTest, TheSystemModuleTakesOverTheConnectionStartUpOpened)
{
    ASSERT_TRUE(TDBHelper::OpenMainConnection());
    // With the same settings and on the same thread this hands out the connection that was just
    // opened. The reference is kept so that its address can be compared with the one the system
    // module uses.
    DbConnection &first = DbConnection::forCurrentThread(TDBHelper::MainConnectionSettings());
    const QString name = first.database().connectionName();
    EXPECT_TRUE(first.isOpen());
    // Proved with the test connection's short wait, then kept with the
    // system module's own.
    EXPECT_EQ(first.settings(), TDBHelper::MainConnectionSettings());
    // Asks SQLite itself for the waiting time in force, as the settings object alone would not
    // show whether it was applied.
    QSqlQuery wait(first.database());
    ASSERT_TRUE(wait.exec(QStringLiteral("pragma busy_timeout")) && wait.next());
    EXPECT_EQ(wait.value(0).toInt(), TDBHelper::MainConnectionSettings().busyTimeoutMs);
    // Ends the statement, so that no open query is left on the connection when the system module
    // takes it over.
    wait = QSqlQuery();
    TDMSys &s = sys();
    EXPECT_EQ(&s.ADOConnSQL(), &first);
    EXPECT_EQ(s.ADOConnSQL().database().connectionName(), name);
    EXPECT_TRUE(s.UpgradeScriptDone());
    // The takeover counts as the first connect, and the upgrade script has still been run on it.
    EXPECT_EQ(s.ConnectCount(), 1);
}

TEST_F(DatabaseTest, AFailedFirstConnectionKeepsNothingOpenAndCreatesNothing)
{
    struct Case
    {
        const char *name;
        std::function<void()> spoil;
    } cases[] = {
        {"missing", [&] { QFile::remove(dbFile()); }},
        {"not a database", [&] { writeBytes(dbFile(), QByteArray("no database at all, only some words here")); }},
    };
    // Qt keeps its connections in a list for the whole process, so the names are compared with
    // this state rather than with an empty list.
    const QStringList connections = QSqlDatabase::connectionNames();
    for (const Case &c : cases) {
        c.spoil();
        // Empty when the file is missing. The check of exists() below builds on that: no bytes
        // before means no file afterwards, some bytes mean the file is still there.
        const QByteArray before = readBytes(dbFile());
        QString reason;
        EXPECT_FALSE(TDBHelper::OpenMainConnection(&reason)) << c.name;
        EXPECT_FALSE(reason.isEmpty()) << c.name;
        EXPECT_EQ(readBytes(dbFile()), before) << c.name;
        EXPECT_EQ(QFile::exists(dbFile()), !before.isEmpty()) << c.name;
        // Nothing of the failed attempt is left for the system module.
        EXPECT_EQ(QSqlDatabase::connectionNames(), connections) << c.name;
    }
}

// A home the program never ran in gets its database at the first start; a
// home that holds secrets.ini (its database went) gets none.
TEST_F(DatabaseTest, ANewHomeGetsItsDatabaseAtTheFirstStartAndNoOtherHomeDoes)
{
    ASSERT_TRUE(QDir(m_home + QStringLiteral("Data")).removeRecursively());
    // This file marks a home that has been in use. With it present, a missing database is a loss
    // to report and not a reason to start with an empty one.
    writeBytes(m_home + QStringLiteral("secrets.ini"), "[Secrets]\r\nWebUserName=salon2\r\n");
    QString reason;
    EXPECT_FALSE(TDBHelper::OpenMainConnection(&reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(QFile::exists(dbFile()));

    ASSERT_TRUE(QFile::remove(m_home + QStringLiteral("secrets.ini")));
    // Only secrets.ini has changed since the refusal above. The database is now created, together
    // with its Data folder.
    ASSERT_TRUE(TDBHelper::OpenMainConnection(&reason)) << reason.toStdString();
    EXPECT_TRUE(QFile::exists(dbFile()));
    TDMSys &s = sys();
    EXPECT_TRUE(s.UpgradeScriptDone());
    // The new database has its tables but no company yet, hence a shop number of 0.
    EXPECT_EQ(s.ADOConnSQL().scalar(QStringLiteral("select count(*) from UseCompany")).toInt(), 0);
    EXPECT_EQ(s.ShopID(), 0);
}

TEST_F(DatabaseTest, AStartThatEndsEarlyClosesTheFirstConnection)
{
    const QStringList connections = QSqlDatabase::connectionNames();
    ASSERT_TRUE(TDBHelper::OpenMainConnection());
    // Exactly one connection is added; closing it has to restore the list as it was.
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), connections.size() + 1);
    TDBHelper::CloseMainConnection();
    EXPECT_EQ(QSqlDatabase::connectionNames(), connections);
}

TEST_F(DatabaseTest, UpgradeScriptRunsOnlyOnTheFirstConnect)
{
    TDMSys &s = sys();
    EXPECT_TRUE(s.UpgradeScriptDone());
    EXPECT_EQ(s.ConnectCount(), 1);
    // The tables of the script exist.
    EXPECT_NO_THROW(s.ADOConnSQL().scalar(QStringLiteral("select count(*) from BasicData_SysUser")));
    // A block added later does not run on a reconnect of the same process.
    writeBytes(m_home + QStringLiteral("UpgradeDataBase.bas"),
               "{UpgradeDate=2099-01-01 00:00:00}\r\ncreate table LaterTable (x integer)\r\ngo\r\n");
    // The reconnect succeeds and the count goes from 1 to 2, so LaterTable is missing because the
    // script was not run again and not because the connection failed.
    ASSERT_TRUE(s.Reconnect());
    EXPECT_EQ(s.ConnectCount(), 2);
    EXPECT_THROW(s.ADOConnSQL().scalar(QStringLiteral("select count(*) from LaterTable")), DbError);
}

TEST_F(DatabaseTest, MissingUpgradeScriptIsNoError)
{
    QFile::remove(m_home + QStringLiteral("UpgradeDataBase.bas"));
    ASSERT_NO_THROW(sys());
    // Without the script the start goes on and merely says that it was not done; the settings can
    // still be read.
    EXPECT_FALSE(sys().UpgradeScriptDone());
    EXPECT_EQ(sys().ShopID(), 0);
}

TEST_F(DatabaseTest, EveryThreadHasItsOwnConnection)
{
    DbConnection &mine = sys().ADOConnSQL();
    QString workerName;
    // Stays at -1 if the worker never gets its answer, which the check for more than 0 would
    // catch.
    int workerRows = -1;
    std::thread worker([&] {
        // A Qt database connection may only be used by the thread that created it, so the worker
        // asks for its own instead of using "mine".
        DbConnection &db = DbConnection::forCurrentThread(sys().ConnectionSettings());
        workerName = db.connectionName();
        workerRows = db.scalar(QStringLiteral("select count(*) from BasicData_SystemProfile")).toInt();
        // Has to be called on the worker itself and before it ends, as it drops the connection of
        // the calling thread.
        DbConnection::dropForCurrentThread(sys().ConnectionSettings().databaseFile);
    });
    // The worker writes to local variables of this test; they may be read only after the join.
    worker.join();
    EXPECT_NE(workerName, mine.connectionName());
    EXPECT_GT(workerRows, 0);
    EXPECT_EQ(&DbConnection::forCurrentThread(sys().ConnectionSettings()), &mine);
    // In WAL mode readers go on while another connection writes, which the test of nested
    // transactions relies on.
    EXPECT_EQ(mine.scalar(QStringLiteral("pragma journal_mode")).toString().toLower(), QStringLiteral("wal"));
}

TEST_F(DatabaseTest, NestedTransactionsCommitOnlyAtTheOutermostLevel)
{
    DbConnection &db = sys().ADOConnSQL();
    db.exec(QStringLiteral("create table T (x integer)"));
    db.begin();
    db.begin();
    db.exec(QStringLiteral("insert into T values (?)"), {1});
    db.commit();
    // Two begins give depth 2 and the inner commit takes it to 1. Nothing has been committed to
    // the file so far.
    EXPECT_EQ(db.transactionDepth(), 1);
    // Another connection does not see it before the outer commit.
    DbConnection other(settingsOf(dbFile()), {});
    other.open();
    EXPECT_EQ(other.scalar(QStringLiteral("select count(*) from T")).toInt(), 0);
    // Depth 1 becomes 0 and the row is committed; the other connection, which counted 0 before,
    // now counts 1.
    db.commit();
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_EQ(other.scalar(QStringLiteral("select count(*) from T")).toInt(), 1);
}

TEST_F(DatabaseTest, InnerRollbackUndoesTheWholeTransaction)
{
    DbConnection &db = sys().ADOConnSQL();
    db.exec(QStringLiteral("create table T (x integer)"));
    db.begin();
    db.exec(QStringLiteral("insert into T values (1)"));
    db.begin();
    db.exec(QStringLiteral("insert into T values (2)"));
    // An inner level cannot be undone on its own: row 1 of the outer level is lost together with
    // row 2. The outer commit must then raise, or its owner would believe that row 1 was stored.
    db.rollback();
    EXPECT_THROW(db.commit(), DbError);
    // The failed commit still ends the transaction, so the next begin starts afresh.
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from T")).toInt(), 0);
}

TEST_F(DatabaseTest, TransactionGuardRollsBackWhenAStepRaises)
{
    DbConnection &db = sys().ADOConnSQL();
    db.exec(QStringLiteral("create table T (x integer not null)"));
    try {
        DbTransaction tx(db);
        db.exec(QStringLiteral("insert into T values (1)"));
        // The null breaks the "not null" of the column and exec() raises. The guard is destroyed
        // on the way to the handler and takes back the row inserted before it.
        db.exec(QStringLiteral("insert into T values (?)"), {QVariant()});
        tx.commit();
        FAIL() << "the null insert must raise";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from T")).toInt(), 0);
}

TEST_F(DatabaseTest, AGuardLeftWithoutCommitOrRollbackIsCaughtButAnExceptionIsNot)
{
    DbConnection &db = sys().ADOConnSQL();
    db.exec(QStringLiteral("create table T (x integer)"));
    // The counter is shared by the whole process and may not be 0 here, so only differences are
    // checked.
    const int before = DbConnection::abandonedTransactions();
    // Unwinding an exception is the guard's own rollback: nothing to report.
    try {
        DbTransaction tx(db);
        throw Exception(QStringLiteral("步骤失败"));
    } catch (const Exception &) {
    }
    EXPECT_EQ(DbConnection::abandonedTransactions(), before);
    // Nor is a guard its owner drops while handling the failure.
    {
        // The optional allows the guard to be destroyed inside the handler. There the exception
        // already counts as caught and std::uncaught_exceptions() is back at its old value, so the
        // guard cannot tell this case by unwinding alone.
        std::optional<DbTransaction> tx(std::in_place, db);
        try {
            throw Exception(QStringLiteral("步骤失败"));
        } catch (const Exception &) {
            tx.reset();
        }
    }
    EXPECT_EQ(DbConnection::abandonedTransactions(), before);
    // An inner owner that returns without ending its transaction is a fault:
    // it is counted (and logged), and the outer commit fails.
    expectAbandonedTransactions();
    // The outer transaction inserts a row, and the inner guard then ends with neither commit nor
    // rollback. That spoils the whole, just as an explicit inner rollback does, so the row is not
    // kept.
    db.begin();
    db.exec(QStringLiteral("insert into T values (1)"));
    {
        DbTransaction inner(db);
    }
    EXPECT_EQ(DbConnection::abandonedTransactions(), before + 1);
    EXPECT_THROW(db.commit(), DbError);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from T")).toInt(), 0);
}

TEST_F(DatabaseTest, ValuesAreBoundNeverSpliced)
{
    DbConnection &db = sys().ADOConnSQL();
    db.exec(QStringLiteral("create table T (s text)"));
    // Spliced into the statement, this text would close the literal and drop the table. It comes
    // back unchanged because it travelled as a value.
    const QString hostile = QStringLiteral("x'); drop table T; --");
    db.exec(QStringLiteral("insert into T values (?)"), {hostile});
    EXPECT_EQ(db.scalar(QStringLiteral("select s from T")).toString(), hostile);
}

TEST_F(DatabaseTest, DatesAreStoredAsText)
{
    DbConnection &db = sys().ADOConnSQL();
    db.exec(QStringLiteral("create table T (d text)"));
    // The hour, minute and second are stored with two digits, 5 as "05", and a space instead of a
    // "T" follows the date. In this form, texts sort in the order of time.
    db.exec(QStringLiteral("insert into T values (?)"), {QDateTime(QDate(2015, 12, 23), QTime(14, 5, 9))});
    EXPECT_EQ(db.scalar(QStringLiteral("select d from T")).toString(), QStringLiteral("2015-12-23 14:05:09"));
}

TEST_F(DatabaseTest, CompactionWorksAndRefusesWhileAnotherConnectionWrites)
{
    // The program's own connections have to be closed first, as compaction needs the file to
    // itself.
    sys().CloseConnections();
    EXPECT_TRUE(TAccessDB::CompactDatabase(dbFile(), sys().GetDBPasswordOfHelper()));
    DbConnection other(settingsOf(dbFile()), {});
    other.open();
    // The insert is not committed, so this connection holds the write lock while the compaction
    // below is tried. It has to answer false and leave the file as it is.
    other.begin();
    other.exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrValue) values (9999, 'x')"));
    const QByteArray before = readBytes(dbFile());
    EXPECT_FALSE(TAccessDB::CompactDatabase(dbFile()));
    EXPECT_EQ(readBytes(dbFile()), before);
    // Releases the lock, so the next refusal is due to the missing file alone. That file must not
    // be created either.
    other.rollback();
    EXPECT_FALSE(TAccessDB::CompactDatabase(m_home + QStringLiteral("Data/none.db")));
    EXPECT_FALSE(QFile::exists(m_home + QStringLiteral("Data/none.db")));
    // Opened again to show that the data came through the compaction and the refused attempt.
    sys().OpenConnections();
    EXPECT_GT(sys().ADOConnSQL().scalar(QStringLiteral("select count(*) from BasicData_SystemProfile")).toInt(), 0);
}

TEST_F(DatabaseTest, ClosedConnectionRaisesInsteadOfCrashing)
{
    sys().CloseConnections();
    // The connection object can still be reached after closing; using it raises an error the
    // caller can handle, and OpenConnections() makes it usable again.
    EXPECT_THROW(sys().ADOConnSQL().scalar(QStringLiteral("select 1")), DbError);
    sys().OpenConnections();
    EXPECT_EQ(sys().ADOConnSQL().scalar(QStringLiteral("select 1")).toInt(), 1);
}

TEST_F(DatabaseTest, ReadOnlyHomeNeitherCrashesNorLosesAnything)
{
    // Starts once while the folders can still be written, so the database is set up before it is
    // compared. The reset then closes it, so that nothing writes to it later.
    sys();
    m_sys.reset();
    // Holds only [Log], so the defaults of the other settings would normally be written back,
    // which the locked folder prevents.
    setConfig("[Log]\r\nIsLog=1\r\n");
    const QByteArray configBefore = readBytes(configFile());
    const QByteArray dbBefore = readBytes(dbFile());
    ReadOnlyFolder data(m_home + QStringLiteral("Data"));
    ReadOnlyFolder home(m_dir.path());
    if (!home.active || !data.active)
        GTEST_SKIP() << "cannot make a folder read-only here";
    // Both outcomes are accepted: the start gets through with default settings, or it stops with
    // an exception that carries a message. Unchanged files are required either way.
    try {
        // Built as a local object instead of through sys(), so it is destroyed before the files
        // are compared.
        TDMSys s(m_clock.options());
        // When start-up gets through, the settings read as their defaults.
        EXPECT_EQ(s.GetComBaudRate(), 19200);
    } catch (const Exception &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(readBytes(configFile()), configBefore);
    EXPECT_EQ(readBytes(dbFile()), dbBefore);
}

TEST_F(DatabaseTest, LostDatabaseAsksWhetherToQuit)
{
    QStringList asked;
    bool ended = false;
    // Records the question and answers yes; terminate is replaced below by a flag, as really
    // ending the program would end the test run.
    prompts.askQuestion = [&](const QString &q) {
        asked << q;
        return true;
    };
    prompts.terminate = [&] { ended = true; };
    sys().CloseConnections();
    // The file is replaced by something that is no database.
    QFile::remove(dbFile() + QStringLiteral("-wal"));
    // The side files of WAL mode go too, so that SQLite cannot bring back pages of the old
    // database from them.
    QFile::remove(dbFile() + QStringLiteral("-shm"));
    writeBytes(dbFile(), QByteArray(8192, 'x'));
    // Opens the Qt connection directly, without the checks made at start-up. SQLite does not look
    // into the file on opening, so the failure comes only with the query below, as it would in a
    // running program.
    sys().ADOConnSQL().database().open();
    EXPECT_THROW(sys().ADOConnSQL().scalar(QStringLiteral("select count(*) from BasicData_SystemProfile")), DbError);
    // The whole list is compared: the question is asked exactly once.
    EXPECT_EQ(asked, QStringList{QStringLiteral("数据库连接已经断开,需要退出系统吗?")});
    EXPECT_TRUE(ended);
    EXPECT_TRUE(logText().contains(QStringLiteral("数据库连接中断")));
}

TEST_F(DatabaseTest, KeptStatementsRunWithTheValuesOfEachCall)
{
    DbConnection &db = sys().ADOConnSQL();
    db.exec(QStringLiteral("create table T (x integer not null, s text)"));
    // The same text is passed to each call, which allows the statement prepared first to be used
    // again.
    const QString insert = QStringLiteral("insert into T values (?, ?)");
    const QString find = QStringLiteral("select s from T where x=?");
    for (int x = 1; x <= 3; ++x)
        EXPECT_EQ(db.exec(insert, {x, QStringLiteral("v%1").arg(x)}), 1);
    const std::size_t kept = db.cachedStatementCount();
    for (int x = 1; x <= 3; ++x)
        EXPECT_EQ(db.scalar(find, {x}).toString(), QStringLiteral("v%1").arg(x));
    // A value a call leaves out is not taken from the call before it.
    EXPECT_EQ(db.scalar(find, {4}, QStringLiteral("none")).toString(), QStringLiteral("none"));
    // The four searches with different values have added a single kept statement.
    EXPECT_EQ(db.cachedStatementCount(), kept + 1);

    // Too few or too many values fail as they do on a fresh statement, before
    // and after the statement is kept; a failed run leaves it usable.
    for (const QVariantList &wrong : {QVariantList{5}, QVariantList{5, QStringLiteral("a"), 6}})
        EXPECT_THROW(db.exec(insert, wrong), DbError) << wrong.size();
    EXPECT_THROW(db.exec(insert, {QVariant(), QStringLiteral("null x")}), DbError);
    // Runs the same text that has just failed three times, and it has to work normally.
    EXPECT_EQ(db.exec(insert, {5, QStringLiteral("v5")}), 1);
    // Rows 1 to 3 and row 5 make 4; none of the failed calls left a row.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from T")).toInt(), 4);
}

TEST_F(DatabaseTest, KeptStatementsHoldNoReadOpenAndEndWithTheConnectionOrASchemaChange)
{
    DbConnection &db = sys().ADOConnSQL();
    db.exec(QStringLiteral("create table T (x integer)"));
    const QString count = QStringLiteral("select count(*) from T");
    EXPECT_EQ(db.scalar(count).toInt(), 0);
    EXPECT_GT(db.cachedStatementCount(), 0u);

    // Another connection's write is seen: the kept statement was reset and
    // holds no snapshot of the file.
    DbConnection other(settingsOf(dbFile()), {});
    other.open();
    other.exec(QStringLiteral("insert into T values (1)"));
    EXPECT_EQ(db.scalar(count).toInt(), 1);

    // Kept statements were prepared for a table with one column, so a change of the schema drops
    // them all.
    db.exec(QStringLiteral("alter table T add column y integer"));
    EXPECT_EQ(db.cachedStatementCount(), 0u);
    db.exec(QStringLiteral("insert into T values (?, ?)"), {2, 3});
    EXPECT_EQ(db.scalar(QStringLiteral("select sum(y) from T")).toInt(), 3);

    sys().CloseConnections();
    // The reference stays valid after closing, but no prepared statement may outlast the
    // connection it belongs to.
    EXPECT_EQ(db.cachedStatementCount(), 0u);
    sys().OpenConnections();
    // Two rows: the one from the other connection and the one with y = 3. The text kept before the
    // closing is prepared anew.
    EXPECT_EQ(sys().ADOConnSQL().scalar(count).toInt(), 2);
}

// records() answers every row with its column names through a kept
// statement, and leaves no read of the file open behind it.
TEST_F(DatabaseTest, RecordsAreReadThroughAKeptStatement)
{
    DbConnection &db = sys().ADOConnSQL();
    db.exec(QStringLiteral("create table T (x integer, s text)"));
    for (int x = 1; x <= 3; ++x)
        db.exec(QStringLiteral("insert into T values (?, ?)"), {x, QStringLiteral("v%1").arg(x)});
    const QString find = QStringLiteral("select x, s from T where x>=? order by x");
    const std::size_t kept = db.cachedStatementCount();
    // Of the rows 1, 2 and 3 the last two match. The "order by" makes it certain that v2 comes
    // first, and columns can be read by name as well as by position.
    const QList<QSqlRecord> rows = db.records(find, {2});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).value(QStringLiteral("s")).toString(), QStringLiteral("v2"));
    EXPECT_EQ(rows.at(1).value(0).toInt(), 3);
    // No match gives an empty list, not an error, and the same text adds no second kept statement.
    EXPECT_TRUE(db.records(find, {9}).isEmpty());
    EXPECT_EQ(db.cachedStatementCount(), kept + 1);

    DbConnection other(settingsOf(dbFile()), {});
    other.open();
    other.exec(QStringLiteral("insert into T values (4, 'v4')"));
    // Now 2, 3 and 4 match. The row from the other connection is seen because the earlier calls
    // left no read open on an older state.
    EXPECT_EQ(db.records(find, {2}).size(), 3);
    // An unknown column raises, so an empty list can be relied on to mean that no row matched.
    EXPECT_THROW(db.records(QStringLiteral("select nothing from T")), DbError);
}

TEST_F(DatabaseTest, KeptStatementsAreBounded)
{
    DbConnection &db = sys().ADOConnSQL();
    // 20 more texts than can be kept, so the limit is certain to be reached.
    const int distinct = int(DbConnection::kStatementCacheSize) + 20;
    // The number is put into the text itself, which makes each statement a different one. With i =
    // 7 the text is "select 7 + ?" and the answer 8, so results are also checked after the limit
    // has been passed.
    for (int i = 0; i < distinct; ++i)
        EXPECT_EQ(db.scalar(QStringLiteral("select %1 + ?").arg(i), {1}).toInt(), i + 1);
    EXPECT_LE(db.cachedStatementCount(), DbConnection::kStatementCacheSize);
}
