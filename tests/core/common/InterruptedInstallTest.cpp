/*
 * Kills a helper process part-way through an installation and checks that a later repair leaves
 * the program folder either wholly old or wholly new. InstallCase builds the package and the two
 * file sets, `before` and `after`, that a folder may end as; runHelper starts the helper to
 * install or recover, and filesBelow reads the result back for comparison. An uninterrupted run
 * has to come first, because the number of steps it prints bounds the places where later runs are
 * killed. Each run starts from reset(), so nothing carries over from the run before.
 */
#include "core/common/OnlineUpgrader.h"
#include "core/common/UpgradeJournal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <random>

using namespace quellix;

namespace {

using Files = QMap<QString, QByteArray>;

// Every file below `root`, by its relative name.
Files filesBelow(const QString &root)
{
    Files files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A file that cannot be opened is entered as "?" rather than left out, so it still shows
        // up as a difference when two sets are compared.
        files.insert(QDir(root).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return files;
}

void writeFiles(const QString &root, const Files &files)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = root + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed assertion here returns from this function only; the test that called it goes
        // on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
}

void writeZip(const QString &path, const Files &files)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (auto it = files.begin(); it != files.end(); ++it) {
        // With the last argument 0, libzip neither copies nor frees the bytes: it reads them at
        // zip_close, so `files` must stay alive and unchanged until then.
        zip_source_t *s = zip_source_buffer(z, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        zip_file_add(z, it.key().toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    ASSERT_EQ(zip_close(z), 0);
}

struct HelperRun
{
    // Stays false, with exit code -1, when the helper did not finish, so such a run passes neither
    // for a killed one nor for a successful one.
    bool killed = false;
    int exitCode = -1;
    QString output;
};

HelperRun runHelper(const QStringList &args)
{
    QProcess helper;
    helper.start(QStringLiteral(QUELLIX_INSTALL_HELPER), args);
    HelperRun run;
    // Also false when the helper could not be started at all, which then reads "did not finish"
    // too.
    if (!helper.waitForFinished(120000)) {
        helper.kill();
        helper.waitForFinished();
        run.output = QStringLiteral("did not finish");
        return run;
    }
    run.killed = helper.exitStatus() == QProcess::CrashExit;
    run.exitCode = helper.exitCode();
    run.output = QString::fromLocal8Bit(helper.readAllStandardOutput() + helper.readAllStandardError()).trimmed();
    return run;
}

// 200 files: 190 replace old ones (some in subfolders), 10 are new; one old
// file the package does not name stays as it is.
struct InstallCase
{
    // Must stay the first member: the paths below are initialised from it, in the order of
    // declaration.
    QTemporaryDir work;
    QString package = work.filePath(QStringLiteral("package.zip"));
    QString install = work.filePath(QStringLiteral("program"));
    // Lies beside the program folder, not in it, so the kept old files do not appear in
    // filesBelow(install).
    QString rollback = work.filePath(QStringLiteral("UpgradeBackup/5.2.0.17"));
    Files before;
    Files after;

    InstallCase()
    {
        Files packaged;
        for (int i = 0; i < 190; ++i) {
            const QString name = (i % 3 == 0 ? QStringLiteral("lib/") : QString()) + QStringLiteral("file%1").arg(i, 3, 10, QLatin1Char('0'));
            // The new content differs in length as well as in text: file000 gets no padding,
            // file189 gets 189 * 7 = 1323 bytes.
            before.insert(name, "old " + QByteArray::number(i));
            packaged.insert(name, "new " + QByteArray::number(i) + QByteArray(i * 7, 'n'));
        }
        for (int i = 0; i < 10; ++i)
            packaged.insert(QStringLiteral("templates/added%1").arg(i), "added " + QByteArray::number(i));
        before.insert(QStringLiteral("config.ini"), "not in the package");
        // Starting from the old set keeps config.ini in the expected result; inserting the
        // packaged files then replaces 190 entries and adds 10, so 191 files become 201.
        after = before;
        for (auto it = packaged.begin(); it != packaged.end(); ++it)
            after.insert(it.key(), it.value());
        writeZip(package, packaged);
    }
    void reset()
    {
        // The rollback folder goes as well, so that no run can be repaired from files an earlier
        // run had kept.
        QDir(install).removeRecursively();
        QDir(work.filePath(QStringLiteral("UpgradeBackup"))).removeRecursively();
        writeFiles(install, before);
    }
    QStringList installArgs(long killAfter) const
    {
        // A `killAfter` of 0 lets the helper run to its end.
        return {QStringLiteral("install"), package, install, rollback, QString::number(killAfter)};
    }
    QStringList recoverArgs(long killAfter) const
    {
        return {QStringLiteral("recover"), install, QString::number(killAfter)};
    }
};

long stepsOf(const HelperRun &run)
{
    // Takes the last "steps " in the output, so "steps 812" at its end gives 812. Without it the
    // result is -1, which fails the check for a plausible count.
    const qsizetype at = run.output.lastIndexOf(QStringLiteral("steps "));
    return at < 0 ? -1 : run.output.mid(at + 6).toLong();
}

} // namespace

TEST(InterruptedInstall, KilledAnywhereEndsAllOldOrAllNewAfterTheNextStart)
{
    InstallCase c;
    // A run without a kill: all new, no journal, and how many changes it makes.
    c.reset();
    const HelperRun whole = runHelper(c.installArgs(0));
    ASSERT_EQ(whole.exitCode, 0) << whole.output.toStdString();
    const long steps = stepsOf(whole);
    // More than two changes for each of the 200 packaged files; a smaller count would mean that
    // the kills cannot reach every stage.
    ASSERT_GT(steps, 400);
    EXPECT_EQ(filesBelow(c.install), c.after);

    std::random_device device;
    const unsigned seed = device();
    // A failure prints the seed, so the same kill positions can be drawn again by using it in
    // place of the random one.
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> anyStep(1, steps);
    int endedOld = 0;
    int endedNew = 0;
    for (int run = 0; run < 25; ++run) {
        // The first and last changes always, the others at random.
        const long killAt = run == 0 ? 1 : run == 1 ? steps : anyStep(random);
        SCOPED_TRACE(testing::Message() << "killed after change " << killAt << " of " << steps);
        c.reset();
        const HelperRun killed = runHelper(c.installArgs(killAt));
        ASSERT_TRUE(killed.killed) << killed.output.toStdString();
        // Every third repair is itself killed part-way, then run again.
        if (run % 3 == 2) {
            // Killed after 1 to 40 changes. A repair with less to do ends before its kill, so a
            // normal exit with code 0 is accepted as well.
            const HelperRun repairKilled = runHelper(c.recoverArgs(1 + long(random() % 40)));
            ASSERT_TRUE(repairKilled.killed || repairKilled.exitCode == 0) << repairKilled.output.toStdString();
        }
        const HelperRun repaired = runHelper(c.recoverArgs(0));
        ASSERT_EQ(repaired.exitCode, 0) << repaired.output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(UpgradeJournal::FileFor(c.install)));
        const Files now = filesBelow(c.install);
        if (now == c.before)
            ++endedOld;
        else if (now == c.after)
            ++endedNew;
        else {
            // Sorts the files for the message only. A file alike in both sets, such as config.ini,
            // counts as neither old nor new, and a missing file is not counted.
            int oldFiles = 0, newFiles = 0;
            QStringList strays;
            for (auto it = now.begin(); it != now.end(); ++it) {
                if (c.before.value(it.key()) == it.value() && c.after.value(it.key()) != it.value())
                    ++oldFiles;
                else if (c.after.value(it.key()) == it.value() && c.before.value(it.key()) != it.value())
                    ++newFiles;
                else if (!c.before.contains(it.key()) && !c.after.contains(it.key()))
                    strays << it.key();
            }
            ADD_FAILURE() << "mixed: " << oldFiles << " old, " << newFiles << " new, strays "
                          << strays.mid(0, 5).join(QLatin1Char(' ')).toStdString();
        }
    }
    // Kills during the writing of the new files take the installation back,
    // kills after it finish it: both happen among the runs.
    EXPECT_GT(endedOld, 0);
    EXPECT_GT(endedNew, 0);
}

TEST(InterruptedInstall, FinishedInstallationCanStillBeRolledBack)
{
    InstallCase c;
    c.reset();
    const HelperRun whole = runHelper(c.installArgs(0));
    const long steps = stepsOf(whole);
    // Killed after the last new file took its name, before the journal went.
    c.reset();
    // One change short of the end, so the repair has to finish the installation, not take it back.
    ASSERT_TRUE(runHelper(c.installArgs(steps - 1)).killed);
    ASSERT_EQ(runHelper(c.recoverArgs(0)).exitCode, 0);
    EXPECT_EQ(filesBelow(c.install), c.after);
    OnlineUpgrader::Rollback(c.rollback, c.install);
    Files back = filesBelow(c.install);
    // Equality also demands that the 10 files the package added are gone, not just that the 190
    // replaced ones have their old bytes.
    EXPECT_EQ(back, c.before);
}

TEST(InterruptedInstall, StartWithoutJournalChangesNothing)
{
    InstallCase c;
    c.reset();
    // Called in the test's own process, since nothing is to be killed here.
    EXPECT_EQ(OnlineUpgrader::RecoverInterruptedInstall(c.install), OnlineUpgrader::Recovery::Nothing);
    EXPECT_EQ(filesBelow(c.install), c.before);
}
