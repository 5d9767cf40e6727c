/*
 * Exercises the template cache at two levels. The first tests drive TemplateCache directly with
 * small makers that write a few bytes and count their calls, so what is kept, shared or removed
 * shows without any database. The later ones go through keptUpgradedDatabase with tiny upgrade
 * scripts and open the resulting SQLite files to see which tables they hold. Each test works in a
 * temporary folder of its own, so no kept file carries over from one to the next.
 */
#include "tests/testmain/TemplateCache.h"
#include "tests/testmain/UpgradedDatabase.h"

#include "core/sys/DbConnection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace quellix::test {
namespace {

// Answers in the way a Maker does, empty on success, so a maker can return its result directly.
QString writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QStringLiteral("cannot write ") + file;
    return QString();
}

// A file that cannot be opened reads as empty, which fails the comparisons with expected content
// below.
QByteArray readBytes(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

TEST(TemplateCache, MakesAFileOnceAndServesItAfterwards)
{
    QTemporaryDir dir;
    // The program counts as built a minute ago, so files made during the test are newer than it
    // and survive the removal of older ones.
    const TemplateCache cache(dir.path(), QStringLiteral("prog"), QDateTime::currentDateTime().addSecs(-60));
    int made = 0;
    const auto make = [&made](const QString &file) {
        ++made;
        return writeBytes(file, "made");
    };
    QString failure;
    const QString first = cache.fileFor("key", make, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // The file exists by now, so the maker must not run again and the count stays at 1.
    const QString second = cache.fileFor("key", make, &failure);
    EXPECT_EQ(first, second);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(readBytes(first), QByteArray("made"));
    // Another key is another file.
    EXPECT_NE(cache.fileFor("other key", make, &failure), first);
    EXPECT_EQ(made, 2);
}

TEST(TemplateCache, KeepsNoFileWhoseMakingFailed)
{
    QTemporaryDir dir;
    const TemplateCache cache(dir.path(), QStringLiteral("prog"), QDateTime::currentDateTime().addSecs(-60));
    QString failure;
    // The maker leaves a half-written file behind and then reports an error; fileFor has to delete
    // that file and hand the maker's message on unchanged.
    const QString broken = cache.fileFor("key", [](const QString &file) {
        writeBytes(file, "half");
        return QStringLiteral("the script broke");
    }, &failure);
    EXPECT_TRUE(broken.isEmpty());
    EXPECT_EQ(failure, QStringLiteral("the script broke"));
    // The pattern also matches a leftover partial file and its -wal or -shm companions, as their
    // names contain ".db"; a lock file does not match.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.db*")}, QDir::Files).isEmpty());
    // The next process makes it afresh.
    const QString made = cache.fileFor("key", [](const QString &file) { return writeBytes(file, "whole"); }, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(readBytes(made), QByteArray("whole"));
}

// The callers are threads of one process and so share the process id that names the partial file.
// The lock, and the second look for the file once it is held, are what bring the count down to
// one.
TEST(TemplateCache, ParallelCallersShareOneMaking)
{
    QTemporaryDir dir;
    const TemplateCache cache(dir.path(), QStringLiteral("prog"), QDateTime::currentDateTime().addSecs(-60));
    std::atomic<int> made{0};
    // Both vectors have their full size before the threads start, and each thread writes only its
    // own element, so they need no mutex.
    std::vector<QString> files(6);
    std::vector<QString> failures(6);
    {
        // The jthreads join when this scope ends, so the checks below read finished results.
        std::vector<std::jthread> callers;
        for (size_t i = 0; i < files.size(); ++i)
            callers.emplace_back([&, i] {
                files[i] = cache.fileFor("key", [&made](const QString &file) {
                    ++made;
                    return writeBytes(file, "made");
                }, &failures[i]);
            });
    }
    EXPECT_EQ(made.load(), 1);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(failures[i].isEmpty()) << failures[i].toStdString();
        EXPECT_EQ(files[i], files[0]);
    }
    EXPECT_EQ(readBytes(files[0]), QByteArray("made"));
}

TEST(TemplateCache, RemovesTheFilesOfAnEarlierBuildOfTheProgram)
{
    QTemporaryDir dir;
    const QDateTime built = QDateTime::currentDateTime().addSecs(-60);
    // Writes a file and dates it one hour before the build. The time is set after the bytes are
    // written, as a later write would make the file new again.
    const auto old = [&](const QString &name) {
        const QString file = dir.path() + QLatin1Char('/') + name;
        writeBytes(file, "old");
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(built.addSecs(-3600), QFileDevice::FileModificationTime);
        return file;
    };
    const QString earlier = old(QStringLiteral("prog-0123.db"));
    // The removal pattern is "prog-*.db", and here an underscore follows "prog", so this equally
    // old file must stay.
    const QString otherProgram = old(QStringLiteral("prog_two-0123.db"));
    const TemplateCache cache(dir.path(), QStringLiteral("prog"), built);
    QString failure;
    // Old files are removed after a new one has been made and renamed; a call that merely finds
    // its file would remove nothing.
    const QString made = cache.fileFor("key", [](const QString &file) { return writeBytes(file, "new"); }, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(QFile::exists(made));
    EXPECT_FALSE(QFile::exists(earlier));
    EXPECT_TRUE(QFile::exists(otherProgram));
}

bool hasTable(const QString &file, const QString &table)
{
    bool found = false;
    {
        // The inner scope destroys the QSqlDatabase handle before removeDatabase, which warns
        // about a connection still in use while a handle to it exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("template-check"));
        db.setDatabaseName(file);
        if (db.open())
            found = db.tables().contains(table, Qt::CaseInsensitive);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("template-check"));
    return found;
}

// The opening block of both scripts below: a header line in braces, a statement, and a closing go.
const QByteArray kSysInfo = "{UpgradeDate=2010-01-01 00:00:00;DataBaseTypes=1}\n"
                            "CREATE TABLE IF NOT EXISTS SysInfo (sName TEXT NOT NULL COLLATE NOCASE PRIMARY KEY, sValue TEXT)\n"
                            "go\n";

TEST(KeptUpgradedDatabase, AChangedScriptNeverGetsTheOlderDatabase)
{
    QTemporaryDir dir;
    const QString script = dir.path() + QStringLiteral("/UpgradeDataBase.bas");
    // This folder does not exist yet; the cache creates it on the first call.
    const QString kept = dir.path() + QStringLiteral("/kept");
    ASSERT_TRUE(writeBytes(script, kSysInfo + "{UpgradeDate=2011-01-01 00:00:00;DataBaseTypes=1}\n"
                                              "CREATE TABLE First (intID INTEGER)\ngo\n").isEmpty());
    QString failure;
    const QString before = keptUpgradedDatabase(kept, script, {}, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(hasTable(before, QStringLiteral("First")));
    // Same script bytes, same program and no extra statements give the same key, hence the same
    // path.
    EXPECT_EQ(keptUpgradedDatabase(kept, script, {}, &failure), before);

    // The earlier blocks are repeated byte for byte and one is added, so the new block alone
    // changes the key.
    ASSERT_TRUE(writeBytes(script, kSysInfo + "{UpgradeDate=2011-01-01 00:00:00;DataBaseTypes=1}\n"
                                              "CREATE TABLE First (intID INTEGER)\ngo\n"
                                              "{UpgradeDate=2012-01-01 00:00:00;DataBaseTypes=1}\n"
                                              "CREATE TABLE Second (intID INTEGER)\ngo\n").isEmpty());
    const QString after = keptUpgradedDatabase(kept, script, {}, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_NE(after, before);
    EXPECT_TRUE(hasTable(after, QStringLiteral("Second")));

    // The suite's own statements are part of what the file is made of.
    const QString extended =
        keptUpgradedDatabase(kept, script, {QStringLiteral("CREATE TABLE Third (intID INTEGER)")}, &failure);
    // The extra statement's text goes into the key, so the suite gets a file of its own and the
    // plain database stays without Third.
    EXPECT_NE(extended, after);
    EXPECT_TRUE(hasTable(extended, QStringLiteral("Third")));
    EXPECT_FALSE(hasTable(after, QStringLiteral("Third")));
}

TEST(KeptUpgradedDatabase, AMissingScriptIsReportedAndNothingKept)
{
    QTemporaryDir dir;
    QString failure;
    // The script is opened before the cache is consulted, so a missing one ends the call before a
    // maker can run.
    EXPECT_TRUE(keptUpgradedDatabase(dir.path(), dir.path() + QStringLiteral("/none.bas"), {}, &failure).isEmpty());
    EXPECT_TRUE(failure.startsWith(QStringLiteral("no upgrade script at "))) << failure.toStdString();
}

} // namespace
} // namespace quellix::test
