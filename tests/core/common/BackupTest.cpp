/*
 * Exercises the database backup and the log of automatic backups against real files. The first
 * half makes plain and zipped copies, unpacks them where needed and opens them with bare SQLite to
 * check integrity and row count; it also covers failing sources, a concurrent writer, and a child
 * process that is killed or held in the middle of a backup. The child is this same test program,
 * started with a filter and steered by environment variables and marker files. The second half
 * drives the automatic backup mostly with a fake backup function and fixed times, so that entry
 * names and the rotation of old files can be predicted.
 */
#include "CommonFixture.h"

#include "core/common/AutoBackupLog.h"
#include "core/common/DatabaseBackup.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "tests/testmain/TestText.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <sqlite3.h>
#include <zip.h>

#include <atomic>
#include <thread>

using namespace quellix;
using quellix::test::TempDatabase;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so callers compare
// with content that is known not to be empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. ASSERT_TRUE needs a void function and returns only from this
// helper, so a failed open is recorded while the calling test goes on. The file is closed on
// return, so its bytes can be read at once.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Unpacks the single database of a zipped backup to `out`.
bool unzipBackup(const QString &archive, const QString &out)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!z)
        return false;
    bool ok = zip_get_num_entries(z, 0) == 1;
    // The entry name is fixed and does not follow the name of the archive. With a wrong number of
    // entries f stays null, which carries the failure into the next check.
    zip_file_t *f = ok ? zip_fopen(z, "QuellixDB.db", 0) : nullptr;
    QFile target(out);
    ok = f && target.open(QIODevice::WriteOnly);
    char buffer[65536];
    zip_int64_t n = 0;
    while (ok && (n = zip_fread(f, buffer, sizeof buffer)) > 0)
        target.write(buffer, n);
    if (f)
        zip_fclose(f);
    zip_close(z);
    // zip_fread ends with 0 at the end of the entry and with -1 on an error, so an archive that
    // breaks off while being read is not taken for a complete one.
    return ok && n == 0;
}

// Opens a restored copy on its own and answers quick_check and the row count
// of table t.
std::pair<QString, int> inspect(const QString &file)
{
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database that
    // would pass quick_check.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite may hand out a handle even when opening fails, and it still has to be closed.
        sqlite3_close(db);
        return {QStringLiteral("cannot open"), -1};
    }
    QString check;
    int rows = -1;
    sqlite3_stmt *st = nullptr;
    // A step that fails leaves check empty and rows at -1, so the pair can never equal the
    // expected result by accident. Finalizing is harmless then, as a failed prepare sets the
    // statement to null.
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        check = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "select count(*) from t", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        rows = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return {check, rows};
}

// A source database whose table t holds two rows, and the path of a backup folder beside it. The
// folder is only named here: tests that write into it first call mkpath, while the others leave
// its creation to the backup.
struct BackupFixture : ::testing::Test
{
    TempDatabase tdb;
    QString dir;
    BackupFixture()
    {
        dir = tdb.dir.path() + QStringLiteral("/back");
        tdb.db->exec(QStringLiteral("create table t (a integer, b text)"));
        tdb.db->exec(QStringLiteral("insert into t values (1, 'x'), (2, 'y')"));
    }
};

} // namespace

TEST(BackupKind, ExtensionDecidesWithoutRegardToCase)
{
    EXPECT_EQ(DatabaseBackup::KindOf(QStringLiteral("a.mdbbak")), DatabaseBackup::Kind::Plain);
    EXPECT_EQ(DatabaseBackup::KindOf(QStringLiteral("a.MDBBAK")), DatabaseBackup::Kind::Plain);
    EXPECT_EQ(DatabaseBackup::KindOf(QStringLiteral("a.MdbBkz")), DatabaseBackup::Kind::Zipped);
    // The kind depends on the extension alone, so even .zip is unknown although the zipped backup
    // is a zip archive.
    EXPECT_EQ(DatabaseBackup::KindOf(QStringLiteral("a.zip")), DatabaseBackup::Kind::Unknown);
}

TEST_F(BackupFixture, UpperCasePlainExtensionMakesAStandaloneCopy)
{
    const QString target = dir + QStringLiteral("/x.MDBBAK");
    ASSERT_TRUE(DatabaseBackup::Backup(tdb.file, target));
    EXPECT_EQ(inspect(target), std::make_pair(QStringLiteral("ok"), 2));
    // The copy has to be complete in its one file; committed rows left in a -wal file would be
    // lost as soon as the backup is moved elsewhere.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(BackupFixture, ZippedBackupHoldsExactlyTheDatabase)
{
    const QString target = dir + QStringLiteral("/x.mdbbkz");
    QList<int> progress;
    ASSERT_TRUE(DatabaseBackup::Backup(tdb.file, target, [&](int p) { progress.append(p); }));
    const QString restored = tdb.dir.path() + QStringLiteral("/restored.db");
    ASSERT_TRUE(unzipBackup(target, restored));
    EXPECT_EQ(inspect(restored), std::make_pair(QStringLiteral("ok"), 2));
    // Must be fatal, because last() on an empty list is not allowed. The order check below accepts
    // repeated percentages but no step backwards.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(BackupFixture, MissingDatabaseOrUnknownExtensionAnswersFalse)
{
    // A missing source answers false for both kinds, whereas a source that exists but is no
    // database makes the zipped kind throw, as the next test shows.
    EXPECT_FALSE(DatabaseBackup::Backup(tdb.dir.path() + QStringLiteral("/none.db"), dir + QStringLiteral("/x.mdbbak")));
    EXPECT_FALSE(DatabaseBackup::Backup(tdb.dir.path() + QStringLiteral("/none.db"), dir + QStringLiteral("/x.mdbbkz")));
    EXPECT_FALSE(DatabaseBackup::Backup(tdb.file, dir + QStringLiteral("/x.bak")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/x.bak")));
}

TEST_F(BackupFixture, FailedPlainBackupKeepsTheOldFile)
{
    QDir().mkpath(dir);
    const QString target = dir + QStringLiteral("/old.mdbbak");
    writeAll(target, "the old backup");
    // A database file that is not a database cannot be copied.
    const QString broken = tdb.dir.path() + QStringLiteral("/broken.db");
    // 4096 bytes of 'z' lack the header every SQLite file begins with, so the file exists and can
    // be opened but is refused as a database.
    writeAll(broken, QByteArray(4096, 'z'));
    EXPECT_FALSE(DatabaseBackup::Backup(broken, target));
    EXPECT_EQ(readAll(target), QByteArray("the old backup"));
    // Hidden files are listed too, since the temporaries begin with a dot. The count of 1 is the
    // old backup itself.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A zipped one raises, and also keeps the old file.
    const QString zipped = dir + QStringLiteral("/old.mdbbkz");
    writeAll(zipped, "older zip");
    EXPECT_THROW(DatabaseBackup::Backup(broken, zipped), Exception);
    EXPECT_EQ(readAll(zipped), QByteArray("older zip"));
}

// Takes two plain and two zipped backups while a second thread keeps committing. The table starts
// with 2 rows and each transaction adds 2, so every consistent state has an even count; 51
// committed pairs, for example, make 104 rows.
TEST_F(BackupFixture, BackupWhileAnotherThreadWritesRestoresToAConsistentDatabase)
{
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    const DbSettings settings{tdb.file};
    std::thread writer([&] {
        // The writer asks for the connection inside its own thread, so it does not share the one
        // the fixture uses.
        DbConnection &db = DbConnection::forCurrentThread(settings);
        while (!stop) {
            // Rows always arrive in pairs: a copy with an odd count is torn.
            DbTransaction tx(db);
            db.exec(QStringLiteral("insert into t values (?, ?)"), {written.load(), QString(200, QLatin1Char('p'))});
            db.exec(QStringLiteral("insert into t values (?, ?)"), {written.load(), QString(200, QLatin1Char('q'))});
            tx.commit();
            // Counted after the commit, so written never includes a pair that a backup could not
            // see yet.
            ++written;
        }
    });
    // The backups run while the writer is well under way.
    const bool underWay = test::waitFor([&] { return written >= 50; });
    // The assertion below returns from the test, and destroying a std::thread that is still
    // joinable ends the whole program. The writer is therefore stopped and joined first.
    if (!underWay) {
        stop = true;
        writer.join();
    }
    ASSERT_TRUE(underWay) << written.load();
    for (int i = 0; i < 4; ++i) {
        const bool zipped = i % 2 == 1;
        const QString target = dir + QStringLiteral("/live%1").arg(i) + (zipped ? QStringLiteral(".mdbbkz") : QStringLiteral(".mdbbak"));
        ASSERT_TRUE(DatabaseBackup::Backup(tdb.file, target));
        QString restored = target;
        if (zipped) {
            // The unpacked copy gets a name of its own beside the archive, while a plain backup
            // can be inspected directly.
            restored = target + QStringLiteral(".db");
            ASSERT_TRUE(unzipBackup(target, restored));
        }
        const auto [check, rows] = inspect(restored);
        EXPECT_EQ(check, QStringLiteral("ok"));
        EXPECT_GE(rows, 2);
        EXPECT_EQ(rows % 2, 0) << rows;
    }
    stop = true;
    writer.join();
    EXPECT_GT(written.load(), 50);
}

// The child half of the kill test: a zipped backup that stops in the middle
// of writing its archive until it is killed, or, given a file to wait for,
// until that file is there, and then ends its backup.
TEST(BackupChild, SlowBackupUntilKilled)
{
    const QString db = qEnvironmentVariable("QUELLIX_BACKUP_CHILD_DB");
    // In an ordinary run of the whole suite the variable is not set, so this test skips itself
    // instead of idling.
    if (db.isEmpty())
        GTEST_SKIP() << "runs only as the child of BackupKill";
    const QString target = qEnvironmentVariable("QUELLIX_BACKUP_CHILD_TARGET");
    const QString resume = qEnvironmentVariable("QUELLIX_BACKUP_CHILD_RESUME");
    // The marker tells the parent that the archive is begun but not finished. It is derived from
    // the target, so runs with different targets do not see each other's markers.
    const QString marker = target + QStringLiteral(".started");
    bool done = false;
    try {
        done = DatabaseBackup::Backup(db, target, [&](int percent) {
            // Progress is reported repeatedly, but the marker exists after the first stop, so the
            // backup is held once. Later calls pass straight through and let the archive be
            // finished.
            if (percent > 20 && !QFileInfo::exists(marker)) {
                QFile(marker).open(QIODevice::WriteOnly);
                // Idles here, mid-archive, until the parent kills this
                // process (it waits for the marker, then kills at once) or
                // lets it go on.
                static_cast<void>(QTest::qWaitFor([&] { return !resume.isEmpty() && QFileInfo::exists(resume); }, 60000));
            }
        });
    } catch (const Exception &e) {
        // The message goes to the child's output, which the parent prints when something went
        // wrong, and the failure turns the child's exit code away from 0.
        ADD_FAILURE() << e.message().toStdString();
    }
    EXPECT_TRUE(done);
}

TEST_F(BackupFixture, ProcessKilledDuringBackupLeavesNoFileUnderTheFinalName)
{
    // Enough data for the archive to take a moment.
    tdb.db->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<3000)"
                                " insert into t select i, hex(randomblob(200)) from n"));
    QDir().mkpath(dir);
    // Runs once with no file under the final name and once with an earlier backup there: the first
    // must end with no file, the second with the old bytes. Different names keep the marker of the
    // first round from being mistaken for that of the second.
    for (const bool withOld : {false, true}) {
        const QString target = dir + (withOld ? QStringLiteral("/kill-old.mdbbkz") : QStringLiteral("/kill.mdbbkz"));
        if (withOld)
            writeAll(target, "an earlier backup");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELLIX_BACKUP_CHILD_DB"), tdb.file);
        env.insert(QStringLiteral("QUELLIX_BACKUP_CHILD_TARGET"), target);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BackupChild.*")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Killing before the marker appears could hit the child before it has begun to write, and
        // the test would then prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(target + QStringLiteral(".started")); }, 30000))
            << child.readAll().toStdString();
        // A kill gives the child no chance to run destructors or other cleanup, so its temporary
        // files stay on disk for the check after the loop.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        if (withOld)
            EXPECT_EQ(readAll(target), QByteArray("an earlier backup"));
        else
            EXPECT_FALSE(QFileInfo::exists(target));
    }
    // The killed runs left their temporaries; the next backup removes them.
    auto temporaries = [&] { return QDir(dir).entryList({QStringLiteral(".*.tmp*")}, QDir::Files | QDir::Hidden); };
    EXPECT_FALSE(temporaries().isEmpty());
    ASSERT_TRUE(DatabaseBackup::Backup(tdb.file, dir + QStringLiteral("/next.mdbbkz")));
    EXPECT_EQ(temporaries(), QStringList());
}

// Two backups into one folder (two workstations of the shop, or a backup
// while another runs): each keeps the other's temporaries, and both end with
// their backup whole.
TEST_F(BackupFixture, ABackupLeavesTheTemporariesOfAnotherRunningBackup)
{
    tdb.db->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<3000)"
                                " insert into t select i, hex(randomblob(200)) from n"));
    QDir().mkpath(dir);
    const QString target = dir + QStringLiteral("/other.mdbbkz");
    // Lies outside the backup folder, so it cannot be mixed up with the files there.
    const QString resume = dir + QStringLiteral("/../resume");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELLIX_BACKUP_CHILD_DB"), tdb.file);
    env.insert(QStringLiteral("QUELLIX_BACKUP_CHILD_TARGET"), target);
    env.insert(QStringLiteral("QUELLIX_BACKUP_CHILD_RESUME"), resume);
    child.setProcessEnvironment(env);
    // Joins error output to standard output, so that readAll below shows both.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BackupChild.*")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(target + QStringLiteral(".started")); }, 30000))
        << child.readAll().toStdString();
    auto temporaries = [&] { return QDir(dir).entryList({QStringLiteral(".*.tmp*")}, QDir::Files | QDir::Hidden); };
    // Taken while the child is held in mid-archive, so these names belong to a backup that is
    // still running.
    const QStringList others = temporaries();
    ASSERT_FALSE(others.isEmpty());

    ASSERT_TRUE(DatabaseBackup::Backup(tdb.file, dir + QStringLiteral("/mine.mdbbkz")));
    EXPECT_EQ(DatabaseBackup::RemoveStaleTemporaries(dir), 0);
    // The list must be the same as before: the child's temporaries are still there and this backup
    // has left none of its own.
    EXPECT_EQ(temporaries(), others);

    // Lets the child go on. An exit code of 0 then means its own check of the backup's result has
    // passed, and its temporaries must be gone as well.
    writeAll(resume, "go");
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    EXPECT_EQ(temporaries(), QStringList());
    for (const QString &made : {target, dir + QStringLiteral("/mine.mdbbkz")}) {
        const QString out = dir + QStringLiteral("/../unpacked.db");
        // Both archives are unpacked to the same path, so the copy of the previous round is
        // removed to keep it from being counted again.
        QFile::remove(out);
        ASSERT_TRUE(unzipBackup(made, out)) << made.toStdString();
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("two-runs"));
        check.setDatabaseName(out);
        ASSERT_TRUE(check.open());
        QSqlQuery q(check);
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from t")) && q.next());
        // The fixture's 2 rows and the 3000 added ones make 3002 in either backup.
        EXPECT_GE(q.value(0).toInt(), 3000);
        // The query and the database handle must let go of the connection before it is removed;
        // otherwise Qt warns that it is still in use. The removal frees the name for the next
        // round.
        q = QSqlQuery();
        check.close();
        check = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("two-runs"));
    }
}

TEST_F(BackupFixture, StaleTemporariesOfEarlierRunsAreRemovedAndNothingElse)
{
    QDir().mkpath(dir);
    // All four begin with a dot and carry a backup extension, in either case, ahead of the hex
    // part and .tmp. Anything after .tmp, such as -journal, does not protect them.
    const QStringList stale{
        QStringLiteral(".QuellixDB_20240501.mdbbkz.0123456789ab.tmp"),            // an older version's copy
        QStringLiteral(".QuellixDB_20240501.mdbbkz.89abcdef-0123456789ab.tmp"),   // another run's copy
        QStringLiteral(".QuellixDB_20240501.mdbbkz.89abcdef-0123456789ab.tmp.Xy12Ab"), // its half-written zip
        QStringLiteral(".x.MDBBAK.89abcdef-0123456789ab.tmp-journal"),
    };
    // This run's temporary (another thread's backup in progress) and files
    // that only look alike stay.
    const QString mine = QFileInfo(DatabaseBackup::TemporaryNameFor(dir + QStringLiteral("/busy.mdbbkz"))).fileName();
    // The look-alikes each miss one feature: .notes.txt has no backup extension, and the QuellixDB
    // name has no leading dot. The first name is one this process would give its own temporary, so
    // it counts as in use.
    const QStringList kept{mine, QStringLiteral(".hidden"), QStringLiteral(".notes.txt.0123456789ab.tmp"),
                           QStringLiteral("QuellixDB.mdbbkz.0123456789ab.tmp"), QStringLiteral("old.mdbbak")};
    for (const QString &name : stale + kept)
        writeAll(dir + QLatin1Char('/') + name, "x");
    EXPECT_EQ(DatabaseBackup::RemoveStaleTemporaries(dir), stale.size());
    // The direct call has just deleted these files, so they are written again to show that a
    // backup does the same cleaning by itself.
    for (const QString &name : stale)
        writeAll(dir + QLatin1Char('/') + name, "x");
    ASSERT_TRUE(DatabaseBackup::Backup(tdb.file, dir + QStringLiteral("/new.mdbbkz")));
    QStringList expected = kept;
    expected << QStringLiteral("new.mdbbkz");
    // Both lists are sorted by the same QString comparison, because the order of entryList need
    // not agree with it.
    expected.sort();
    QStringList present = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    present.sort();
    EXPECT_EQ(present, expected);
}

// ------------------------------------------------------------- automatic backup

namespace {

// Tests of the automatic backup keep their backup files in a folder of their own, but the log lies
// at one fixed place outside it. It is therefore deleted before and after each test, or entries of
// one test would count towards the next.
struct AutoFixture : ::testing::Test
{
    QTemporaryDir folder;
    QStringList made;
    AutoFixture() { QFile::remove(AutoBackupLog::LogFileName()); }
    ~AutoFixture() override { QFile::remove(AutoBackupLog::LogFileName()); }
    AutoBackupLog::BackupFunction fake(bool ok = true)
    {
        return [this, ok](const QString &target) {
            if (!ok)
                return false;
            made << target;
            QFile f(target);
            f.open(QIODevice::WriteOnly);
            f.write("backup");
            return true;
        };
    }
    QString base() const { return folder.path() + QLatin1Char('/'); }
    // Answers the tag names in document order, which is how the tests check that the oldest entry
    // comes first. An unreadable log gives a text that cannot be a tag name, so it is not mistaken
    // for a log without entries.
    QStringList entries() const
    {
        QFile f(AutoBackupLog::LogFileName());
        QDomDocument doc;
        if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
            return {QStringLiteral("<unreadable>")};
        QStringList names;
        for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            names << e.tagName();
        return names;
    }
    // Times lie in May 2024, at 10:00:00 unless told otherwise, so day 1 gives the entry
    // d20240501_100000.
    static QDateTime at(int day, int h = 10, int m = 0, int s = 0) { return QDateTime(QDate(2024, 5, day), QTime(h, m, s)); }
};

} // namespace

TEST_F(AutoFixture, NamesAndTimeText)
{
    // The name also serves as an XML tag, which may not begin with a digit; the leading d sees to
    // that.
    EXPECT_EQ(AutoBackupLog::EntryName(at(3, 9, 5, 7)), QStringLiteral("d20240503_090507"));
    EXPECT_EQ(AutoBackupLog::TimeText(at(3, 9, 5, 7)), QStringLiteral("2024-05-03 09:05:07"));
    // At exactly midnight the text consists of the date alone, so code that reads it back must
    // accept both forms.
    EXPECT_EQ(AutoBackupLog::TimeText(at(3, 0, 0, 0)), QStringLiteral("2024-05-03"));
}

TEST_F(AutoFixture, KeepCountThreeWithThreeEntriesLeavesThreeAndDeletesTheOldest)
{
    for (int d = 1; d <= 3; ++d)
        ASSERT_TRUE(AutoBackupLog::LogAutoBackup(base(), 3, at(d), fake()));
    // Seen to exist before the fourth backup, so its absence afterwards comes from the rotation.
    // Keeping 3 of the days 1 to 4 leaves 2, 3 and 4.
    EXPECT_TRUE(QFileInfo::exists(base() + QStringLiteral("d20240501_100000.mdbbkz")));
    ASSERT_TRUE(AutoBackupLog::LogAutoBackup(base(), 3, at(4), fake()));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("d20240502_100000"), QStringLiteral("d20240503_100000"),
                                      QStringLiteral("d20240504_100000")}));
    EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral("d20240501_100000.mdbbkz")));
    EXPECT_EQ(made.last(), base() + QStringLiteral("d20240504_100000.mdbbkz"));
    const QByteArray log = readAll(AutoBackupLog::LogFileName());
    EXPECT_TRUE(log.contains("Time=\"2024-05-04 10:00:00\"")) << log.toStdString();
    EXPECT_TRUE(log.contains(QFile::encodeName(base() + QStringLiteral("d20240504_100000.mdbbkz"))));
}

TEST_F(AutoFixture, EntryWhoseFileIsGoneIsRemovedWithoutError)
{
    ASSERT_TRUE(AutoBackupLog::LogAutoBackup(base(), 2, at(1), fake()));
    ASSERT_TRUE(AutoBackupLog::LogAutoBackup(base(), 2, at(2), fake()));
    // Takes away the file of the entry that is next to be dropped. With a keep count of 2 the
    // third backup must remove that entry even though there is no file left to delete.
    QFile::remove(base() + QStringLiteral("d20240501_100000.mdbbkz"));
    ASSERT_TRUE(AutoBackupLog::LogAutoBackup(base(), 2, at(3), fake()));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("d20240502_100000"), QStringLiteral("d20240503_100000")}));
}

TEST_F(AutoFixture, TwoBackupsInTheSameSecondReuseEntryAndFile)
{
    ASSERT_TRUE(AutoBackupLog::LogAutoBackup(base(), 5, at(1), fake()));
    ASSERT_TRUE(AutoBackupLog::LogAutoBackup(base(), 5, at(1), fake()));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("d20240501_100000")});
    // The backup function did run twice, but both times with the same target, since names are
    // exact only to the second. The later run replaces the file and the log keeps a single entry.
    EXPECT_EQ(made.size(), 2);
    EXPECT_EQ(made[0], made[1]);
}

TEST_F(AutoFixture, FailedBackupChangesNeitherLogNorOldBackups)
{
    for (int d = 1; d <= 3; ++d)
        ASSERT_TRUE(AutoBackupLog::LogAutoBackup(base(), 3, at(d), fake()));
    const QByteArray before = readAll(AutoBackupLog::LogFileName());
    // Had it succeeded, this fourth backup would have pushed out day 1. The log is compared byte
    // for byte, and the oldest file must still be there.
    EXPECT_FALSE(AutoBackupLog::LogAutoBackup(base(), 3, at(9), fake(false)));
    EXPECT_EQ(readAll(AutoBackupLog::LogFileName()), before);
    EXPECT_TRUE(QFileInfo::exists(base() + QStringLiteral("d20240501_100000.mdbbkz")));
    // An exception of the backup passes through, the log unchanged.
    EXPECT_THROW(AutoBackupLog::LogAutoBackup(base(), 3, at(9),
                                              [](const QString &) -> bool { throw Exception(QStringLiteral("磁盘已满")); }),
                 Exception);
    EXPECT_EQ(readAll(AutoBackupLog::LogFileName()), before);
}

TEST_F(AutoFixture, LogWithAnotherRootStartsOver)
{
    // Well-formed XML, so parsing succeeds and it is the root's name that makes the log start
    // over. The old child d1 must not be carried along.
    writeAll(AutoBackupLog::LogFileName(), "<Other><d1>x</d1></Other>");
    ASSERT_TRUE(AutoBackupLog::LogAutoBackup(base(), 3, at(1), fake()));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("d20240501_100000")});
}

TEST_F(AutoFixture, RealBackupOfTheHomeDatabase)
{
    const QString file = DatabaseBackup::DefaultDatabaseFile();
    // Checked before anything is created, so the test stops if the default path should point
    // outside the program's home.
    ASSERT_TRUE(file.startsWith(ProgramHome::path()));
    DbConnection::createDatabaseFile(file);
    {
        DbConnection db(DbSettings{file}, QStringLiteral("home-db"));
        db.open();
        db.exec(QStringLiteral("create table if not exists t (a integer, b text)"));
        db.close();
    }
    // No backup function is passed here, so the default one makes a real zipped copy.
    ASSERT_TRUE(AutoBackupLog::LogAutoBackup(base(), 3, at(1)));
    const QString restored = folder.path() + QStringLiteral("/r.db");
    ASSERT_TRUE(unzipBackup(base() + QStringLiteral("d20240501_100000.mdbbkz"), restored));
    // Only the integrity result is compared; the number of rows in the home database is of no
    // concern here.
    EXPECT_EQ(inspect(restored).first, QStringLiteral("ok"));
}
