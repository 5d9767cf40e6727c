#pragma once

#include "core/sys/DbConnection.h"
#include "platform/FingerprintReader.h"
#include "core/tools/ProgramHome.h"
#include "core/common/CommonWiring.h"
#include "core/gui/MessageService.h"
#include "shell/ShellFunctions.h"
#include "ShellStandIns.h"
#include "core/tools/GbkCodec.h"
#include "shell/IShellClosingNeighbours.h"
#include "shell/IShellSessionNeighbours.h"
#include "shell/ShellServices.h"
#include "shell/settings/RuntimeParamServices.h"
#include "core/commonui/CommonUiFunctions.h"
#include "shell/TDMBasicDataPurview.h"
#include "TDMSys.h"
#include "shell/TDM_Model_SysUser.h"
#include "core/tools/TLog.h"
#include "core/common/Tdm_Common.h"
#include "shell/TdmSystemWin.h"
#include "shell/desk/DeskServices.h"
#include "shell/desk/IShopQRCode.h"
#include "shell/desk/TDM_Thread.h"
#include "tests/testmain/ScriptedSystemPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace quellix::test {

// The lines of Log.txt in the home (the log of level 2).
inline QString logText(const QString &home)
{
    QFile file(home + QStringLiteral("Log.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return GbkCodec::decode(file.readAll());
}

// Runs `action` on the next modal dialog that opens (polling the event loop).
inline void onNextModal(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}

// The remote module's generic call as the shell's tests stand it in: no
// server answers.
struct UnansweredRemoteCall : ICommonRemoteCall
{
    QDomDocument CommonRemoteCall(const QString &, const QString &, const QString &) override
    {
        QDomDocument doc;
        doc.setContent(reply);
        return doc;
    }
    // What the server answers; nothing unless a test sets it.
    QString reply;
};

// A fresh home and database per test with the seed rows, a shop number, the
// shell's modules and the common services published, messages recorded and
// answered with their default button (yes, OK) unless a test queues answers.
class ShellHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.path() + QStringLiteral("/");
        ProgramHome::setOverride(m_dir.path());
        DbConnection::createDatabaseFile(m_home + QStringLiteral("Data/QuellixDB.db"));
        QByteArray script;
        for (const QString &path : QStringLiteral(QUELLIX_SCHEMA_FILES).split(QLatin1Char('|'))) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            // The joined script is GBK, like the build writes it.
            script += f.readAll();
            script += "\r\n";
        }
        QFile out(m_home + QStringLiteral("UpgradeDataBase.bas"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(toGbk(script));
        out.close();

        TDMSysOptions options;
        options.localNow = [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); };
        // The business clock moves only when a test lets time pass.
        options.tick = [this] { return tick; };
        sys = std::make_unique<TDMSys>(options);
        sys->ADOConnSQL().exec(QStringLiteral("insert into UseCompany (vhrName, intShopID) values (?, ?)"),
                               {QStringLiteral("测试店"), 10001});
        sys->LoadShopIdentity();
        sys->Start();
        common = std::make_unique<Tdm_Common>(sys.get());
        CommonWiring::wireCommonToSys(*sys, *common);
        purview = std::make_unique<TDMBasicDataPurview>(*sys);
        sysUser = std::make_unique<TDM_Model_SysUser>(sys->ADOConnSQL());
        // The desk's workers and neighbours the main window is built with.
        deskThread = std::make_unique<TDM_Thread>(sys->ADOConnSQL().settings(), sys->DBLock(), neighbours, neighbours,
                                                  [this] { return sys->GetNow(); },
                                                  [this](const QString &text) { sys->WriteLog(text); });
        deskServices = std::make_unique<DeskServices>(DeskServices{neighbours, neighbours, neighbours, neighbours});
        upgrader = std::make_unique<TDMSysUpgrade>(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("http://127.0.0.1:1"),
                                                   QStringLiteral("1.0.0.1"), m_home + QStringLiteral("install"),
                                                   m_home + QStringLiteral("rollback"));
        remakeShell(*sysUser, fingerprint);
        systemWin = std::make_unique<TdmSystemWin>(*sys, *purview, *shell);
        commonFunctions = std::make_unique<CommonUiFunctions>(*sys, *common, nullptr);
        if (const auto &declare = DeclareFunctions())
            declare(*systemWin, *sys, *shell, *commonFunctions, remoteCall);
        else {
            // The shell's and the common services' numbers only.
            commonFunctions->Register(*systemWin);
            ShellFunctions::Register(*systemWin, *shell, remoteCall);
        }
        // No save dialog ever waits for a person: the backup is cancelled
        // unless a test chooses a file.
        commonFunctions->ChooseBackupFile = [](QWidget *, const QString &, const QString &, const QString &,
                                               const QString &, const QString &) { return std::optional<QString>(); };
        systemPrompts.driverAttached = [this] { return fingerprint.HasDriver(); };
        systemPrompts.showMessage = [](const QString &text) { MessageService::information(text); };
        sys->Prompts = &systemPrompts;
        sys->Neighbours = &systemPrompts;
        messages = std::make_unique<MessageService::Script>();
    }

    void TearDown() override
    {
        messages.reset();
        systemWin.reset();
        commonFunctions.reset();
        deskThread.reset();
        shell.reset();
        retiredShells.clear();
        deskServices.reset();
        upgrader.reset();
        sysUser.reset();
        purview.reset();
        common.reset();
        sys.reset();
        TLog::CloseAll();
        ProgramHome::setOverride(QString());
    }

    static QByteArray toGbk(const QByteArray &utf8) { return GbkCodec::encode(QString::fromUtf8(utf8)); }

public:
    // A test program that links every folder declares all their numbers
    // here, as the program does (see ShellFixture.cpp of the shell's tests).
    using Declaration =
        std::function<void(TdmSystemWin &, TDMSys &, ShellServices &, CommonUiFunctions &, ICommonRemoteCall &)>;
    static Declaration &DeclareFunctions()
    {
        static Declaration declare;
        return declare;
    }

protected:

    // The shell's services anew over these users and this reader, as after
    // a restart; the services made before stay for whoever holds them.
    void remakeShell(TDM_Model_SysUser &users, FingerprintReader &reader)
    {
        if (shell)
            retiredShells.push_back(std::move(shell));
        shell = std::make_unique<ShellServices>(ShellServices{.sys = *sys,
                                                              .purview = *purview,
                                                              .sysUser = users,
                                                              .fingerprint = reader,
                                                              .common = *common,
                                                              .upgrade = *upgrader,
                                                              .settings = neighbours,
                                                              .thread = *deskThread,
                                                              .desk = *deskServices,
                                                              .userEnrollment = neighbours,
                                                              .clientAccess = neighbours,
                                                              .session = neighbours,
                                                              .closing = neighbours});
        shell->Terminate = [this] { ++terminated; };
        shell->ServerTimeFirstWaitMs = 0;
        shell->ServerTimeSecondWaitMs = 0;
        // A failed log-in's wait is noted and passes on the clock at once.
        shell->LoginFailureWait = [this](int ms) {
            loginWaits << ms;
            tick += ms;
        };
    }

    DbConnection &db() { return sys->ADOConnSQL(); }
    QStringList shown() const { return messages->texts(); }
    // The next message box is answered with this button.
    void answerNext(MessageService::Answer answer) { messages->answer(answer); }
    void setRight(int functionId, int userId, int read, int write, int refuse)
    {
        db().exec(QStringLiteral("insert or replace into BasicData_UserPurview (intPurviewID, intUserID, bitRead, bitWrite, "
                                 "bitRefuse, bitWorkDesk) values (?, ?, ?, ?, ?, 0)"),
                  {functionId, userId, read, write, refuse});
    }
    int addUser(const QString &name, const QString &password)
    {
        db().exec(QStringLiteral("insert into BasicData_SysUser (vhrCode, vhrName, vhrPassword, bitIsStoped) values (?, ?, ?, 0)"),
                  {name, name, TDMSys::MakePasswordHash(password)});
        return static_cast<int>(db().lastInsertId());
    }
    QVariantList rightRow(int functionId, int userId)
    {
        QSqlQuery q = db().query(QStringLiteral("select bitRead, bitWrite, bitRefuse from BasicData_UserPurview "
                                                "where intPurviewID=? and intUserID=?"),
                                 {functionId, userId});
        if (!q.next())
            return {};
        return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    }
    void logInAs(int userId)
    {
        CurrentUser::Account account;
        account.id = QString::number(userId);
        account.password = db().scalar(QStringLiteral("select vhrPassword from BasicData_SysUser where intID=?"),
                                       {userId}, QString()).toString();
        account.name = db().scalar(QStringLiteral("select vhrName from BasicData_SysUser where intID=?"), {userId},
                                   QString()).toString();
        sys->User().LogOn(account);
    }

    QTemporaryDir m_dir;
    QString m_home;
    std::unique_ptr<TDMSys> sys;
    std::unique_ptr<Tdm_Common> common;
    std::unique_ptr<TDMBasicDataPurview> purview;
    std::unique_ptr<TDM_Model_SysUser> sysUser;
    std::unique_ptr<TDMSysUpgrade> upgrader;
    std::unique_ptr<DeskServices> deskServices;
    std::unique_ptr<ShellServices> shell;
    std::vector<std::unique_ptr<ShellServices>> retiredShells;
    std::unique_ptr<TdmSystemWin> systemWin;
    std::unique_ptr<CommonUiFunctions> commonFunctions;
    FakeFingerprint fingerprint;
    int terminated = 0;
    qint64 tick = 0;
    QList<int> loginWaits;
    ScriptedShellNeighbours neighbours;
    UnansweredRemoteCall remoteCall;
    ScriptedSystemPrompts systemPrompts;
    std::unique_ptr<TDM_Thread> deskThread;
    QList<int> &queueRuns = neighbours.queueRuns;
    std::unique_ptr<MessageService::Script> messages;
};

} // namespace quellix::test
