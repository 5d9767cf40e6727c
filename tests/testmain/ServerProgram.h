#pragma once

// quellix-server in a process of its own, started the way scripts/run starts
// it. The first start asks it for port 0: it binds a free port itself and
// names it on its "serving" line. A port only probed free and handed to it
// could be taken by another program in between. A later start (the server
// coming back after an outage) binds the port it had, which the shop knows;
// a program that holds the port for a moment (an outgoing connection's own
// end) makes it try again until the port is free.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTest>

#include <algorithm>

namespace quellix::test {

class ServerProgram
{
public:
    ServerProgram(QString program, QString dataDir, QStringList extraArgs = {})
        : m_program(std::move(program)), m_dataDir(std::move(dataDir)), m_extraArgs(std::move(extraArgs))
    {
    }
    ~ServerProgram() { stop(); }
    ServerProgram(const ServerProgram &) = delete;
    ServerProgram &operator=(const ServerProgram &) = delete;

    // True once the server says it serves; `failure()` says why not.
    bool start(int msec = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!startOnce(msec - int(clock.elapsed()))) {
            if (m_port == 0 || !m_said.contains("cannot listen"))
                return false;
            if (!QTest::qWaitFor([&] { return portFree(); }, msec - int(clock.elapsed())))
                return false;
        }
        return true;
    }
    // True when the server ended on the stop request (or had ended); one
    // that does not is killed.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.terminate();
        if (m_process.waitForFinished(10000))
            return true;
        m_process.kill();
        m_process.waitForFinished(5000);
        return false;
    }

    // Ends the server at once (SIGKILL), as a power cut would: nothing of
    // its own is cleaned up. `start()` brings it back on the same port.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    bool running() const { return m_process.state() == QProcess::Running; }

    int port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString failure() const { return m_failure; }

private:
    bool portFree() const
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, quint16(m_port));
    }

    bool startOnce(int msec)
    {
        m_said.clear();
        m_process.setProgram(m_program);
        m_process.setArguments(QStringList{QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--data"), m_dataDir}
                               + m_extraArgs);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            m_failure = QStringLiteral("the server did not start: ") + m_process.errorString();
            return false;
        }
        static const QRegularExpression serving(QStringLiteral("quellix-server: serving http://127\\.0\\.0\\.1:(\\d+)"));
        QRegularExpressionMatch match;
        const bool ended = QTest::qWaitFor(
            [&] {
                m_said += m_process.readAllStandardOutput() + m_process.readAllStandardError();
                match = serving.match(QString::fromLocal8Bit(m_said));
                return match.hasMatch() || m_process.state() == QProcess::NotRunning;
            },
            std::max(msec, 1000));
        if (ended && match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
        m_failure = QStringLiteral("the server did not say it serves: ") + QString::fromLocal8Bit(m_said);
        stop();
        return false;
    }

    QString m_program;
    QString m_dataDir;
    QStringList m_extraArgs;
    int m_port = 0;
    QByteArray m_said;
    QString m_failure;
    QProcess m_process;
};

} // namespace quellix::test
