#pragma once

// quellix-server in a process of its own, started the way scripts/run starts
// it. The first start asks it for port 0: it binds a free port itself and
// names it on its "serving" line. A port only probed free and handed to it
// could be taken by another program in between. A later start (the server
// coming back after an outage) binds the port it had, which the shop knows;
// a program that holds the port for a moment (an outgoing connection's own
// end) makes it try again until the port is free. Everything the server says
// goes to a file, read to its last line when it ends: a sanitizer report, a
// crash or a bad exit code fails the test that started it.
#include "ChildProgramEnd.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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
    // that does not is killed. A server that served and then ended badly
    // (see badEnd) fails the current test.
    bool stop()
    {
        bool ended = true;
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000)) {
                m_killed = true;
                m_process.kill();
                m_process.waitForFinished(5000);
                ended = false;
            }
        }
        judgeEnd();
        return ended;
    }
    // Everything the server said since its last start.
    QByteArray said() const
    {
        QFile file(m_outputFile);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_outputStart))
            return {};
        return file.readAll();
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

    // Once a started server has ended: a sanitizer report fails the test
    // whenever it came; a crash or a bad exit only of a server that said it
    // serves and ended by itself or on the stop request (one that could not
    // listen ends with 1, and start says so; one that had to be killed,
    // stop says so).
    void judgeEnd()
    {
        if (m_judged || m_process.state() != QProcess::NotRunning)
            return;
        m_judged = true;
        const QByteArray output = said();
        QString why = sanitizerReport(output);
        if (!why.isEmpty())
            why = QStringLiteral("it reported:\n") + why;
        else if (m_serving && !m_killed)
            why = badEnd(output, m_process.exitStatus(), m_process.exitCode());
        if (!why.isEmpty())
            ADD_FAILURE() << "the server " << m_program.toStdString() << " ended badly: " << why.toStdString();
    }

    bool startOnce(int msec)
    {
        m_said.clear();
        m_serving = false;
        m_judged = false;
        m_killed = false;
        if (m_outputFile.isEmpty())
            m_outputFile = m_outputDir.filePath(QStringLiteral("server-output.txt"));
        m_outputStart = QFile(m_outputFile).size();
        m_process.setProgram(m_program);
        // A test's server starts on a folder of its own, new or not, as an
        // operator starting a new chain's server says so.
        QStringList args{QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--data"), m_dataDir};
        if (!QFileInfo(m_dataDir).isDir())
            args << QStringLiteral("--new-data");
        m_process.setArguments(args + m_extraArgs);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // A file never fills as a pipe nobody reads does, and it keeps what
        // the server says after its serving line.
        m_process.setStandardOutputFile(m_outputFile, QIODevice::Append);
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            m_failure = QStringLiteral("the server did not start: ") + m_process.errorString();
            return false;
        }
        static const QRegularExpression serving(QStringLiteral("quellix-server: serving http://127\\.0\\.0\\.1:(\\d+)"));
        QRegularExpressionMatch match;
        const bool ended = QTest::qWaitFor(
            [&] {
                m_said = said();
                match = serving.match(QString::fromLocal8Bit(m_said));
                return match.hasMatch() || m_process.state() == QProcess::NotRunning;
            },
            std::max(msec, 1000));
        if (ended && match.hasMatch()) {
            m_port = match.captured(1).toInt();
            m_serving = true;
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
    QTemporaryDir m_outputDir;
    QString m_outputFile;
    qint64 m_outputStart = 0;
    bool m_serving = false;
    bool m_judged = true;
    bool m_killed = false;
    QProcess m_process;
};

} // namespace quellix::test
