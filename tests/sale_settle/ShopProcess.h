#pragma once

// A workstation of the shop as a process of its own (the settlement helper)
// over the shared shop file: it settles a bill, voids it or runs the
// start-up repair, against the server address it is given (the server's own
// or a proxy's), and can be killed at any moment as a power cut would stop
// it. What it said is read back line by line.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace quellix::test {

class ShopProcess
{
public:
    struct Options
    {
        bool batched = false;
        int callTimeoutMSec = 0;   // 0: the helper's own
        // After "plain", it keeps running (logged in) until closeInput().
        bool stay = false;
        // More of the helper's options ("shop=2", "earlier"...).
        QStringList more;
        // "NAME=value" each, added to this process's environment.
        QStringList environment;
    };

    ShopProcess() = default;
    ~ShopProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    ShopProcess(const ShopProcess &) = delete;
    ShopProcess &operator=(const ShopProcess &) = delete;

    // Starts the helper on `bill` of the shop file with the step (see the
    // helper's usage: "plain", "repair", a kill step...).
    void start(const QString &database, const QString &url, int card, int bill, const QString &step)
    {
        start(database, url, card, bill, step, Options{});
    }
    void start(const QString &database, const QString &url, int card, int bill, const QString &step,
               const Options &options)
    {
        QStringList args{database, url, QString::number(card), QString::number(bill), step};
        if (options.batched)
            args << QStringLiteral("batch");
        if (options.callTimeoutMSec > 0)
            args << QStringLiteral("timeout=%1").arg(options.callTimeoutMSec);
        if (options.stay)
            args << QStringLiteral("stay");
        args << options.more;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &pair : options.environment) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            env.insert(pair.left(eq), pair.mid(eq + 1));
        }
        m_process.setProcessEnvironment(env);
        m_said.clear();
        m_process.start(QStringLiteral(QUELLIX_SALE_SETTLE_HELPER), args);
    }
    // Waits for its end; false when it did not end in time.
    bool finish(int msec = 120000)
    {
        const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(msec);
        read();
        return ended;
    }
    // A process that stays ends once its input is closed.
    void closeInput() { m_process.closeWriteChannel(); }
    // A line on its input (a repair that stays runs again on "repair").
    void tell(const QString &line)
    {
        m_process.write((line + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(10000);
    }
    // Kills it at once (SIGKILL): nothing of it is cleaned up.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
        read();
    }
    // Waits until a line it said starts with `prefix`.
    bool waitToSay(const QString &prefix, int msec = 60000)
    {
        return QTest::qWaitFor(
            [&] {
                read();
                return !linesStarting(prefix).isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            msec)
            && !linesStarting(prefix).isEmpty();
    }

    // Waits until it said `count` lines starting with `prefix`.
    bool waitToSayTimes(const QString &prefix, int count, int msec = 60000)
    {
        return QTest::qWaitFor(
            [&] {
                read();
                return linesStarting(prefix).size() >= count || m_process.state() == QProcess::NotRunning;
            },
            msec)
            && linesStarting(prefix).size() >= count;
    }

    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Its lines starting with `prefix`, the prefix cut off.
    QStringList linesStarting(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : m_said.split(QLatin1Char('\n')))
            if (line.startsWith(prefix))
                found << line.mid(prefix.size());
        return found;
    }
    QString said() const { return m_said + m_errors; }

private:
    void read()
    {
        m_said += QString::fromUtf8(m_process.readAllStandardOutput());
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
    }

    QProcess m_process;
    QString m_said, m_errors;
};

} // namespace quellix::test
