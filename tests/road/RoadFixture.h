#pragma once

// The program as scripts/run ships it, for the roads a user walks: the demo
// home as quellix-demo-home makes it, the stand-in server as a process of
// its own on a free port, the program's modules created, wired and started
// as main() does, the demo's administrator logged in.
#include "app/ProgramModules.h"
#include "core/gui/MessageService.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/TLog.h"
#include "remote/SoapTransport.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/ui/TfrmSaleBill.h"
#include "shell/TfrmInputPSW.h"
#include "tests/testmain/FormDriving.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

inline int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

inline bool portAnswers(int port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(port));
    return s.waitForConnected(200);
}

// The stand-in server as scripts/run starts it, in a process of its own.
class ServerProcess
{
public:
    ServerProcess(QString dataDir, int port) : m_dataDir(std::move(dataDir)), m_port(port) {}
    ~ServerProcess() { stop(); }

    bool start()
    {
        m_process.setProgram(QStringLiteral(QUELLIX_SERVER));
        m_process.setArguments({QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--data"), m_dataDir});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([this] { return portAnswers(m_port); }, 15000);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QString m_dataDir;
    int m_port;
    QProcess m_process;
};

// A window nobody answers would hang the road: one left open for long is
// named as a failure and closed.
class StuckWindowWatch
{
public:
    StuckWindowWatch()
    {
        m_timer.setInterval(500);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || qobject_cast<TfrmSaleBill *>(w)) {
                m_seen = nullptr;
                return;
            }
            // The demo's card and administrator have no password: the
            // cashier confirms the prompt as it is.
            if (auto *prompt = qobject_cast<TfrmInputPSW *>(w); prompt && prompt->isVisible()) {
                prompts << prompt->windowTitle();
                prompt->edtPassword->clear();
                prompt->btnOK->click();
                return;
            }
            if (w != m_seen) {
                m_seen = w;
                m_since.restart();
                return;
            }
            if (m_since.elapsed() < 15000)
                return;
            ADD_FAILURE() << "a window was left waiting: " << w->metaObject()->className() << " \""
                          << w->windowTitle().toStdString() << "\"";
            shot(*w, "stuck-window");
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
            else
                w->close();
            m_seen = nullptr;
        });
        m_timer.start();
    }

    QStringList prompts;

private:
    QTimer m_timer;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
};

class ProgramRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.path() + QStringLiteral("/");
        m_port = freePort();
        ASSERT_GT(m_port, 0);
        // The demo home exactly as scripts/run makes it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELLIX_UPGRADE_SCRIPT), m_home + QStringLiteral("UpgradeDataBase.bas")));
        QProcess demo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELLIX_HOME"), m_dir.path());
        env.insert(QStringLiteral("QUELLIX_SERVER_PORT"), QString::number(m_port));
        demo.setProcessEnvironment(env);
        demo.setProcessChannelMode(QProcess::MergedChannels);
        demo.start(QStringLiteral(QUELLIX_DEMO_HOME), {});
        ASSERT_TRUE(demo.waitForFinished(60000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAll().toStdString();
        server = std::make_unique<ServerProcess>(m_home + QStringLiteral("server"), m_port);
        ASSERT_TRUE(server->start());

        ProgramHome::setOverride(m_dir.path());
        // The shop has semi-offline work allowed, as one that wants the mirror does.
        TDMSys::WriteIniValue(m_home + QStringLiteral("config.ini"), QStringLiteral("Online"), QStringLiteral("HalfOfflineEnabeld"),
                              QStringLiteral("1"));
        modules.CreateModules();
        // The log-in window's work: the administrator of the demo.
        modules.sys->User().LogOn({QStringLiteral("11"), QStringLiteral("管理员")});
        modules.CreateMainWindow();
        modules.WireAndStart();
        ASSERT_TRUE(QTest::qWaitFor([&] { return modules.remote->MainSvrCanAccess(); }, 30000));
    }

    void TearDown() override
    {
        modules.Shutdown();
        SoapTransport::releaseForCurrentThread();
        server.reset();
        TLog::CloseAll();
        ProgramHome::setOverride(QString());
    }

    DbConnection &db() { return modules.sys->ADOConnSQL(); }
    QVariant local(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values); }
    QTemporaryDir m_dir;
    QString m_home;
    int m_port = 0;
    std::unique_ptr<ServerProcess> server;
    ProgramModules modules;
    StuckWindowWatch watch;
};

} // namespace quellix::test
