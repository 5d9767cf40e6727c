#include "FailWrite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quellix;

namespace {

QByteArray demoHomeFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A shop key the server makes is random: any run that makes one writes a
// value of its own, whole as 32 hex digits.
bool madeShopKeyLine(const QByteArray &line)
{
    static const QRegularExpression made(QStringLiteral("^UpLoadKey=[0-9a-f]{32}$"));
    return made.match(QString::fromLatin1(line)).hasMatch();
}

// Each line of `now` is a line of `before` or of `after`, or a shop key made
// whole, and it has as many lines as `before`: every key is there, old or
// new, none cut.
bool keyByKeyOldOrNew(const QByteArray &now, const QByteArray &before, const QByteArray &after)
{
    const QList<QByteArray> lines = now.split('\n');
    if (lines.size() != before.split('\n').size())
        return false;
    const QList<QByteArray> old = before.split('\n');
    const QList<QByteArray> fresh = after.split('\n');
    for (const QByteArray &line : lines)
        if (!old.contains(line) && !fresh.contains(line) && !madeShopKeyLine(line))
            return false;
    return true;
}

struct DemoRun
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString said;
};

DemoRun runDemoHome(const QString &home, int port, const QStringList &extra)
{
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELLIX_HOME"), home);
    env.insert(QStringLiteral("QUELLIX_SERVER_PORT"), QString::number(port));
    for (const QString &pair : extra) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        env.insert(pair.left(eq), pair.mid(eq + 1));
    }
    demo.setProcessEnvironment(env);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(QStringLiteral(QUELLIX_DEMO_HOME), {});
    DemoRun run;
    if (!demo.waitForFinished(120000))
        return run;
    run.exitCode = demo.exitCode();
    run.status = demo.exitStatus();
    run.said = QString::fromLocal8Bit(demo.readAll());
    return run;
}

} // namespace

// quellix-demo-home, which every ./scripts/run starts, meets a full disk at
// each write, sync, close or rename it makes in the home: it ends without a
// crash and says what failed; config.ini is as it was or as the run makes
// it, never some addresses new and others old; secrets.ini keeps every key,
// each as it was or as the run makes it, never cut.
TEST(DemoHomeFullDisk, AFullDiskAtAnyWriteIsToldAndCutsNoFile)
{
    QTemporaryDir dir;
    const QString home = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELLIX_UPGRADE_SCRIPT), home + QStringLiteral("UpgradeDataBase.bas")));
    const DemoRun made = runDemoHome(dir.path(), 8731, {});
    ASSERT_EQ(made.exitCode, 0) << made.said.toStdString();
    const QString config = home + QStringLiteral("config.ini");
    const QString secrets = home + QStringLiteral("secrets.ini");

    // Another port: the run rewrites config.ini.
    const QString trace = dir.filePath(QStringLiteral("trace.txt"));
    failwrite::Scope count(home + QStringLiteral("*"));
    count.trace(trace);
    const QByteArray configBefore = demoHomeFile(config);
    const QByteArray secretsBefore = demoHomeFile(secrets);
    const DemoRun counted = runDemoHome(dir.path(), 8732, failwrite::ChildEnvironment(count));
    ASSERT_EQ(counted.exitCode, 0) << counted.said.toStdString();
    const QByteArray configAfter = demoHomeFile(config);
    const QByteArray secretsAfter = demoHomeFile(secrets);
    ASSERT_NE(configAfter, configBefore);
    const QStringList calls = failwrite::ReadTrace(trace);
    ASSERT_FALSE(calls.isEmpty());
    QFile::remove(trace);

    // Every call on the two ini files, and a spread of the others (the
    // server store's and the upgrade files'), to keep the run short.
    const qsizetype stride = std::max<qsizetype>(1, calls.size() / 30);
    for (qsizetype n = 1; n <= calls.size(); ++n) {
        SCOPED_TRACE(calls[n - 1].toStdString());
        const QStringList call = calls[n - 1].split(QLatin1Char(' '));
        if (call.size() >= 3 && QFileInfo(call[2]).isDir())
            continue;   // the folder's sync comes after the rename
        const bool iniFile = calls[n - 1].contains(QLatin1String("config.ini")) || calls[n - 1].contains(QLatin1String("secrets.ini"));
        if (!iniFile && n % stride != 0)
            continue;
        // Back to the state before the counted run.
        {
            QFile c(config);
            ASSERT_TRUE(c.open(QIODevice::WriteOnly | QIODevice::Truncate));
            c.write(configBefore);
            QFile k(secrets);
            ASSERT_TRUE(k.open(QIODevice::WriteOnly | QIODevice::Truncate));
            k.write(secretsBefore);
        }
        failwrite::Scope scope(home + QStringLiteral("*"));
        scope.nth(long(n));
        const DemoRun run = runDemoHome(dir.path(), 8732, failwrite::ChildEnvironment(scope));
        ASSERT_EQ(run.status, QProcess::NormalExit) << run.said.toStdString();
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << run.said.toStdString();
        if (run.exitCode != 0)
            EXPECT_TRUE(run.said.contains(QStringLiteral("quellix-demo-home: "))) << run.said.toStdString();
        const QByteArray configNow = demoHomeFile(config);
        EXPECT_TRUE(configNow == configBefore || configNow == configAfter) << configNow.toStdString();
        const QByteArray secretsNow = demoHomeFile(secrets);
        EXPECT_TRUE(keyByKeyOldOrNew(secretsNow, secretsBefore, secretsAfter)) << secretsNow.size() << " bytes";
        if (run.exitCode == 0)
            EXPECT_EQ(configNow, configAfter) << "a run that said nothing failed left the old address";
    }
}
