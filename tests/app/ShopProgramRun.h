#pragma once
// The shop program started as a process on a home of its own, as the
// process tests of its start run it.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace quellix::test {

inline QProcessEnvironment homeEnvironment(const QString &home, const QStringList &extra = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELLIX_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No server answers on this port: the shop works alone.
    env.insert(QStringLiteral("QUELLIX_SERVER_PORT"), QStringLiteral("8739"));
    for (const QString &pair : extra) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        env.insert(pair.left(eq), pair.mid(eq + 1));
    }
    return env;
}

struct ProgramRun
{
    int exitCode = -1;
    QString said;
};

// The program itself, ending once its first window is up (its log-in, or
// the box of a start that cannot go on, closed as its button would); or its
// start-up build, which runs the program's own start and, where the program
// would show a message box, ends with code 3 and the message on its error
// output.
inline ProgramRun startProgram(const QString &home, const QStringList &extra = {}, bool showingMessages = false)
{
    QProcess p;
    QStringList environment = extra;
    if (!showingMessages)
        environment << QStringLiteral("QUELLIX_QUIT_WHEN_SHOWN=1");
    p.setProcessEnvironment(homeEnvironment(home, environment));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(showingMessages ? QStringLiteral(QUELLIX_BENCH_START_PROGRAM) : QStringLiteral(QUELLIX_SHOP_PROGRAM), {});
    ProgramRun run;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    run.said = QString::fromLocal8Bit(p.readAll());
    return run;
}

// A demo shop made in `home` by quellix-demo-home, as ./scripts/run makes
// one; what it said when it failed.
inline QString makeDemoHome(const QString &home)
{
    if (!QFile::copy(QStringLiteral(QUELLIX_UPGRADE_SCRIPT), home + QStringLiteral("/UpgradeDataBase.bas")))
        return QStringLiteral("the upgrade script could not be copied");
    QProcess made;
    made.setProcessEnvironment(homeEnvironment(home));
    made.start(QStringLiteral(QUELLIX_DEMO_HOME), {});
    if (!made.waitForFinished(120000))
        return QStringLiteral("quellix-demo-home did not end");
    return made.exitCode() == 0 ? QString() : QString::fromLocal8Bit(made.readAllStandardError());
}

} // namespace quellix::test
