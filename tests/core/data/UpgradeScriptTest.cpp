/*
 * Runs Tvx_DataBaseUpgradeTools on small upgrade scripts against an in-memory SQLite database and
 * checks which blocks ran, what was reported and which date was recorded. A fixture passes script
 * bytes to the tools, then inspects the tables with plain SQL. State travels from one run to the
 * next through the SysInfo table, whose UpgradeDate row decides which dated blocks are still due,
 * so the order of run() and setRecorded() calls within a test matters. Failing statements arrive
 * through OnError and pile up in m_errors, while malformed headers are thrown as Exception.
 */
#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "core/data/Tvx_DataBaseUpgradeTools.h"

#include <QBuffer>
#include <QSqlDatabase>
#include <QCryptographicHash>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace quellix;

namespace {

// Prefix that creates the table holding the recorded date and its row. Its plain "create table"
// would fail on a second run, but once a date after 2010 is recorded both blocks are too old to
// run, so tests may put it in front of every script they run again.
const char *kSysInfo = "{UpgradeDate=2010-01-01 00:00:00}\n"
                       "create table SysInfo (sName text collate nocase primary key, sValue text)\ngo\n"
                       "{UpgradeDate=2010-01-01 00:00:00}\n"
                       "insert into SysInfo values ('UpgradeDate', '')\ngo\n";

class UpgradeScript : public ::testing::Test
{
protected:
    // Qt keeps connections in a global registry by name, so the static counter gives each test its
    // own. An in-memory database lives only as long as its connection, so each test starts without
    // tables.
    void SetUp() override
    {
        static int n = 0;
        m_name = QStringLiteral("upgrade_%1").arg(++n);
        m_db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        m_db.setDatabaseName(":memory:");
        ASSERT_TRUE(m_db.open());
        m_tools.OnError = [this](const QString &e) { m_errors << e; };
    }
    void TearDown() override
    {
        m_db.close();
        // The member handle has to let go of the connection before removeDatabase, or Qt warns
        // that it is still in use. Queries made inside a test body are already destroyed by then.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Feeds the script to Execute from its first byte. The kind is matched as a bit against a
    // block's DataBaseTypes, and blocks without that header run for the default kind 1.
    void run(const QByteArray &script, int kind = 1)
    {
        QBuffer buf;
        buf.setData(script);
        buf.open(QIODevice::ReadOnly);
        m_tools.Execute(m_db, buf, kind);
    }
    QString recorded()
    {
        QSqlQuery q(m_db);
        q.exec("select sValue from SysInfo where sName='UpgradeDate'");
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    // Needs the row that kSysInfo inserts: without it the update changes nothing and no failure is
    // seen here.
    void setRecorded(const QString &v)
    {
        QSqlQuery q(m_db);
        q.prepare("update SysInfo set sValue=? where sName='UpgradeDate'");
        q.addBindValue(v);
        q.exec();
    }
    // Tells a missing table (-1) from an existing empty one (0), which is how the tests see
    // whether a "create table" block ran or was rolled back.
    int count(const QString &table)
    {
        QSqlQuery q(m_db);
        if (!q.exec("select count(*) from " + table) || !q.next())
            return -1;
        return q.value(0).toInt();
    }
    // Joins the lines of each block with '|' so that a whole script compares as one list. Headers
    // are appended in the same order, so headers[i] belongs to blocks[i].
    QStringList parse(const QByteArray &script, QStringList *headers = nullptr)
    {
        QBuffer buf;
        buf.setData(script);
        buf.open(QIODevice::ReadOnly);
        QStringList blocks;
        for (const auto &b : m_tools.ReadAllBlocks(buf)) {
            blocks << b.lines.join('|');
            if (headers)
                *headers << b.header;
        }
        return blocks;
    }

    QString m_name;
    QSqlDatabase m_db;
    Tvx_DataBaseUpgradeTools m_tools;
    // Collects over all runs of a test; clear it before a run whose errors are to be counted
    // alone.
    QStringList m_errors;
};

} // namespace

TEST_F(UpgradeScript, LinesBlocksHeadersAndComments)
{
    // Two header lines in a row merge into one header joined by "; ", comment lines vanish and
    // statement lines are trimmed. "GO" in any case and "<->" both close a block, an empty block
    // is kept, and the last one needs no separator.
    QStringList headers;
    const QStringList blocks = parse("// comment\r\n{UpgradeDate=2012-01-01}\r\n{DataBaseTypes=1}\r\n  select 1  \r\n"
                                     "select 2\r\nGO\r\n{}\n<->\nselect 3",
                                     &headers);
    EXPECT_EQ(blocks, (QStringList{"select 1|select 2", "", "select 3"}));
    EXPECT_EQ(headers, (QStringList{"UpgradeDate=2012-01-01; DataBaseTypes=1", "", ""}));
    EXPECT_TRUE(parse("").isEmpty());
    EXPECT_EQ(parse("a\rXb"), (QStringList{"a|b"})); // the byte after CR is skipped unread
}

TEST_F(UpgradeScript, DateRulesAndKindMask)
{
    // With kind 1, C's mask gives 2 & 1 = 0 and is passed over, while D's gives 3 & 1 = 1 and
    // runs. B is dated before A yet stands after it and still runs, so blocks need not be written
    // in date order.
    run(QByteArray(kSysInfo) +
        "{UpgradeDate=2012-01-01 00:00:00}\ncreate table A (x)\ngo\n"
        "{UpgradeDate=2011-01-01 00:00:00}\ncreate table B (x)\ngo\n"
        "{UpgradeDate=2011-06-01;DataBaseTypes=2}\ncreate table C (x)\ngo\n"
        "{UpgradeDate=2011-06-02;DataBaseTypes=3}\ncreate table D (x)\ngo\n"
        "create table E (x)\ngo\n");
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("\n").toStdString();
    EXPECT_EQ(count("A"), 0);
    EXPECT_EQ(count("B"), 0);
    EXPECT_EQ(count("C"), -1);
    EXPECT_EQ(count("D"), 0);
    EXPECT_EQ(count("E"), -1); // undated: 1900-01-01 is never later than the recorded date
    // The latest date that ran is recorded, not the last one in the script, and a midnight time is
    // left off.
    EXPECT_EQ(recorded(), "2012-01-01");
}

TEST_F(UpgradeScript, EqualDateDoesNotRunOneSecondLaterDoes)
{
    run(kSysInfo);
    // A block must be strictly later than the recorded date, compared to the second; a time other
    // than midnight is kept when recording.
    setRecorded("2012-01-01 10:00:00");
    run("{UpgradeDate=2012-01-01 10:00:00}\ncreate table A (x)\ngo\n");
    EXPECT_EQ(count("A"), -1);
    run("{UpgradeDate=2012-01-01 10:00:01}\ncreate table A (x)\ngo\n");
    EXPECT_EQ(count("A"), 0);
    EXPECT_EQ(recorded(), "2012-01-01 10:00:01");
}

TEST_F(UpgradeScript, SlashDatesAreRead)
{
    run(kSysInfo);
    setRecorded("2012/01/01 10:00:00");
    run("{UpgradeDate=2012-01-01 09:00:00}\ncreate table A (x)\ngo\n");
    EXPECT_EQ(count("A"), -1);
    // No error shows that the slash form was understood; an unreadable date would also have been
    // reported.
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(UpgradeScript, UnreadableRecordedDateRunsEverythingAndReports)
{
    run(kSysInfo);
    setRecorded("garbage");
    // kSysInfo is left out here: with every block counting as new, it would try to create SysInfo
    // a second time and add an error of its own.
    run("{UpgradeDate=2012-01-01}\ncreate table A (x)\ngo\n");
    EXPECT_EQ(count("A"), 0);
    EXPECT_EQ(m_errors.size(), 1);
}

TEST_F(UpgradeScript, FailingDateIsRolledBackReportedAndRunsAgain)
{
    // Blocks sharing a date succeed or fail together. The run stops at the first failing date, and
    // the recorded date stays at the last one that completed.
    const QByteArray script = QByteArray(kSysInfo) +
                              "{UpgradeDate=2012-01-01}\ncreate table A (x)\ngo\n"
                              "{UpgradeDate=2012-02-01}\ncreate table B (x)\ngo\n"
                              "{UpgradeDate=2012-02-01}\ninsert into Missing values (1)\ngo\n"
                              "{UpgradeDate=2012-03-01}\ncreate table C (x)\ngo\n";
    run(script);
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].startsWith("(line: 15)")) << m_errors[0].toStdString();
    EXPECT_EQ(count("A"), 0);
    EXPECT_EQ(count("B"), -1); // same date as the failure: rolled back with it
    EXPECT_EQ(count("C"), -1); // after the failure: waits for the next run
    EXPECT_EQ(recorded(), "2012-01-01");

    // Once the missing table exists the failed date and the later one run.
    QSqlQuery(m_db).exec("create table Missing (x)");
    m_errors.clear();
    // Only dates after 2012-01-01 are due now. Creating B succeeds because the rollback had
    // removed the first B.
    run(script);
    EXPECT_TRUE(m_errors.isEmpty());
    EXPECT_EQ(count("B"), 0);
    EXPECT_EQ(count("Missing"), 1);
    EXPECT_EQ(count("C"), 0);
    EXPECT_EQ(recorded(), "2012-03-01");
}

// A database whose recorded date was put back runs its later blocks again: a
// column they add that is there already is that step done, while any other
// failure of the same kind of statement still stops the run.
TEST_F(UpgradeScript, AColumnAddedAgainIsDoneAndOtherFailuresStillCount)
{
    // SQLite has no "if not exists" for added columns, so these statements really fail when
    // repeated. The second is written with capitals, a double blank and no "column", and must be
    // recognised all the same.
    const QByteArray script = QByteArray(kSysInfo) +
                              "{UpgradeDate=2012-01-01}\ncreate table if not exists A (x)\ngo\n"
                              "{UpgradeDate=2012-02-01}\nalter table A add column y text;\ngo\n"
                              "{UpgradeDate=2012-03-01}\nALTER  TABLE A ADD z integer;\ngo\n";
    run(script);
    ASSERT_TRUE(m_errors.isEmpty()) << m_errors.join(' ').toStdString();
    // Earlier than all three blocks, so each runs again: the first does nothing, the other two
    // meet columns that are already there.
    setRecorded("2011-06-01");
    run(script);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(' ').toStdString();
    EXPECT_EQ(recorded(), "2012-03-01");

    setRecorded("2012-02-15");
    m_errors.clear();
    // Altering a table that does not exist is a true failure. Creating A again would fail too, so
    // a single error also shows that the later date was not tried.
    run(QByteArray(kSysInfo) + "{UpgradeDate=2012-04-01}\nalter table Missing add column y text;\ngo\n"
                               "{UpgradeDate=2012-05-01}\ncreate table A (x)\ngo\n");
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_EQ(recorded(), "2012-02-15");
}

TEST_F(UpgradeScript, MalformedHeaderStopsBeforeAnythingRuns)
{
    run(kSysInfo);
    // The bad header is in the second block and yet A is not created: all headers are read before
    // the first statement runs.
    EXPECT_THROW(run("{UpgradeDate=2012-01-01}\ncreate table A (x)\ngo\n{UpgradeDate=soon}\nselect 1\ngo\n"),
                 Exception);
    EXPECT_EQ(count("A"), -1);
    EXPECT_THROW(run("{UpgradeDate=2012-01-01;DataBaseTypes=x}\nselect 1\n"), Exception);
}

TEST_F(UpgradeScript, WholeFileWithoutGoIsOneBlockOfStatements)
{
    // Statements inside a block are split at semicolons, but not at one within quotes: 'a;b' stays
    // whole, giving two rows. The last statement needs neither a semicolon nor a line break.
    run(QByteArray(kSysInfo) + "{UpgradeDate=2012-01-01}\ncreate table A (x);\ninsert into A values ('a;b');\n"
                               "insert into A values (2)");
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("\n").toStdString();
    EXPECT_EQ(count("A"), 2);
}

TEST_F(UpgradeScript, GbkTextInBlocks)
{
    // Scripts are read as GBK. The prefix is plain ASCII, which has the same bytes in GBK, so the
    // two parts can be joined.
    run(QByteArray(kSysInfo) +
        GbkCodec::encode(QStringLiteral("{UpgradeDate=2012-01-01}\ncreate table A (x)\ngo\n"
                                        "{UpgradeDate=2012-01-01}\ninsert into A values ('剪发')\ngo\n")));
    QSqlQuery q(m_db);
    q.exec("select x from A");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("剪发"));
}

TEST_F(UpgradeScript, WithoutTheRowNothingIsRecorded)
{
    // Without SysInfo there is no date to compare with, so the block runs, and the tools do not
    // create the table themselves.
    run("{UpgradeDate=2012-01-01}\ncreate table A (x)\ngo\n");
    EXPECT_EQ(count("A"), 0);
    EXPECT_EQ(recorded(), "<none>");
}

// A script that already went through whole is not read again; anything that
// could make it do something runs it again.
TEST_F(UpgradeScript, UnchangedScriptIsSkippedUntilSomethingChanges)
{
    const QByteArray script = QByteArray(kSysInfo) +
                              "{UpgradeDate=2012-01-01}\ncreate table if not exists A (x)\ngo\n"
                              "{UpgradeDate=2012-02-01}\ninsert into A values (1)\ngo\n";
    // The answer says whether the script was run, not whether it changed anything.
    EXPECT_TRUE(m_tools.ExecuteWhenChanged(m_db, script, 1));
    EXPECT_EQ(count("A"), 1);
    EXPECT_FALSE(m_tools.ExecuteWhenChanged(m_db, script, 1));
    EXPECT_TRUE(m_tools.ExecuteWhenChanged(m_db, script, 2)); // another kind of database
    // One fingerprint is kept, for the last kind only, so going back to kind 1 below runs the
    // script again.
    EXPECT_FALSE(m_tools.ExecuteWhenChanged(m_db, script, 2));

    // The recorded date set back (a restored database): the later block runs again.
    EXPECT_TRUE(m_tools.ExecuteWhenChanged(m_db, script, 1));
    // Falls between the two dated blocks, so only the insert repeats and the count goes from 1 to
    // 2. That also shows the reruns for the other kind inserted nothing.
    setRecorded("2012-01-15");
    EXPECT_TRUE(m_tools.ExecuteWhenChanged(m_db, script, 1));
    EXPECT_EQ(count("A"), 2);
    EXPECT_EQ(recorded(), "2012-02-01");

    // A new version of the script: its new block runs.
    const QByteArray next = script + "{UpgradeDate=2012-03-01}\ninsert into A values (2)\ngo\n";
    EXPECT_TRUE(m_tools.ExecuteWhenChanged(m_db, next, 1));
    EXPECT_EQ(count("A"), 3);
    EXPECT_FALSE(m_tools.ExecuteWhenChanged(m_db, next, 1));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("\n").toStdString();
}

TEST_F(UpgradeScript, AFingerprintKeptByAnOlderProgramRunsTheScriptOnceMore)
{
    const QByteArray script = QByteArray(kSysInfo) + "{UpgradeDate=2012-01-01}\ninsert into A values (1)\ngo\n";
    QSqlQuery(m_db).exec("create table A (x)");
    EXPECT_TRUE(m_tools.ExecuteWhenChanged(m_db, script, 1));
    // What an older program kept: the script's SHA-256, the kind and the date.
    QSqlQuery q(m_db);
    // The fingerprint lives in SysInfo beside the date. The update needs the row written by the
    // successful run above, hence the check for one affected row.
    q.prepare("update SysInfo set sValue=? where sName='UpgradeScriptHash'");
    q.addBindValue(QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha256).toHex())
                   + ";1;" + recorded());
    ASSERT_TRUE(q.exec());
    ASSERT_EQ(q.numRowsAffected(), 1);
    EXPECT_TRUE(m_tools.ExecuteWhenChanged(m_db, script, 1));
    EXPECT_FALSE(m_tools.ExecuteWhenChanged(m_db, script, 1));
    EXPECT_EQ(count("A"), 1); // the dated block ran once; the rerun finds nothing newer
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("\n").toStdString();
}

TEST_F(UpgradeScript, AFailedRunIsTriedAgainAtTheNextCall)
{
    const QByteArray script = QByteArray(kSysInfo) + "{UpgradeDate=2012-01-01}\ninsert into Missing values (1)\ngo\n";
    // True although the block failed: the script was run, but no fingerprint is kept, so the next
    // call tries again.
    EXPECT_TRUE(m_tools.ExecuteWhenChanged(m_db, script, 1));
    EXPECT_EQ(m_errors.size(), 1);
    QSqlQuery(m_db).exec("create table Missing (x)");
    EXPECT_TRUE(m_tools.ExecuteWhenChanged(m_db, script, 1));
    EXPECT_EQ(count("Missing"), 1);
    EXPECT_EQ(m_errors.size(), 1);
    EXPECT_FALSE(m_tools.ExecuteWhenChanged(m_db, script, 1));

    // A malformed header raises every time, before anything runs.
    const QByteArray bad = script + "{UpgradeDate=soon}\nselect 1\ngo\n";
    EXPECT_THROW(m_tools.ExecuteWhenChanged(m_db, bad, 1), Exception);
    EXPECT_THROW(m_tools.ExecuteWhenChanged(m_db, bad, 1), Exception);
    m_errors.clear();
    m_tools.OnError(QStringLiteral("still reported"));
    EXPECT_EQ(m_errors.size(), 1); // the caller's handler is back after a raise
}

TEST(StreamTools, ReadLineAtTheEnd)
{
    QBuffer buf;
    buf.setData("ab");
    buf.open(QIODevice::ReadOnly);
    EXPECT_EQ(Tvx_StreamTools::ReadLine(buf), "ab");
    // At the end of the data it throws instead of returning an empty line, so the end cannot be
    // taken for a blank line.
    EXPECT_THROW(Tvx_StreamTools::ReadLine(buf), Exception);
}

namespace {

// Start-up is told how far the upgrade is before each date's blocks, from
// none done to all done; blocks already run count in neither.
TEST_F(UpgradeScript, ProgressCountsTheBlocksStillToRun)
{
    run(QByteArray(kSysInfo) + "{UpgradeDate=2011-01-01}\ncreate table a (x)\ngo\n");
    QList<std::pair<int, int>> told;
    m_tools.OnProgress = [&told](int done, int total) { told.append({done, total}); };
    run(QByteArray(kSysInfo) + "{UpgradeDate=2011-01-01}\ncreate table a (x)\ngo\n"
                               "{UpgradeDate=2012-01-01}\ncreate table b (x)\ngo\n"
                               "{UpgradeDate=2012-01-01}\ncreate table c (x)\ngo\n"
                               "{UpgradeDate=2013-01-01}\ncreate table d (x)\ngo\n");
    // Three blocks are due: b and c share a date, d has its own. So 0 is told before 2012, 2
    // before 2013 and 3 at the end.
    const QList<std::pair<int, int>> expected = {{0, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(told, expected);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
    told.clear();
    // With nothing due there is no call at all, not even one with a total of 0.
    run(QByteArray(kSysInfo) + "{UpgradeDate=2013-01-01}\ncreate table d (x)\ngo\n");
    EXPECT_TRUE(told.isEmpty());
}

} // namespace
