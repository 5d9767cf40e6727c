// The shell's maintenance functions over the common *shell: the backup of
// the close dialog, the automatic backup on close, the data clearing behind
// its right and the compaction.
#include "ShellFixture.h"

#include "core/common/AutoBackupLog.h"
#include "core/tools/Exceptions.h"
#include "core/sys/TDBHelper.h"
#include "core/commonui/TfrmClearData.h"
#include "core/commonui/UBackupDatabase.h"
#include "core/common/Tdm_Common.h"
#include "shell/TfrmMDIMain.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace quellix::test {

namespace {

// Rows of BasicData_SysUser in a database file, opened on its own.
int userRowsIn(const QString &file)
{
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backup-check"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from BasicData_SysUser")) && q.next())
                rows = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("backup-check"));
    return rows;
}

} // namespace

class ShellWiring : public ShellHome
{
protected:
    void SetUp() override
    {
        ShellHome::SetUp();
        logInAs(addUser(QStringLiteral("店长甲"), QStringLiteral("pw")));
        UBackupDatabase::WaitWindowDelayMSec = 0;
        // The save dialog answers what the test chose, and notes where it started.
        commonFunctions->ChooseBackupFile = [this](QWidget *, const QString &, const QString &folder,
                                             const QString &proposed, const QString &,
                                             const QString &) -> std::optional<QString> {
            startFolder = folder;
            proposedName = proposed;
            if (!chosenFile)
                return std::nullopt;
            return chosenFile->isNull() ? QDir(folder).filePath(proposed) : *chosenFile;
        };
    }

    int userId() const { return sys->User().ID().toInt(); }

    // Null text: take the proposal in the start folder; nothing: cancel.
    std::optional<QString> chosenFile = QString();
    QString startFolder;
    QString proposedName;
};

TEST_F(ShellWiring, CloseDialogBackupWritesAPlainCopyIntoDataBack)
{
    setRight(706, userId(), 1, 1, 0);
    common->SetRunParam(QStringLiteral("BackupPackageZip"), QStringLiteral("1"), QStringLiteral("0"));
    systemWin->CloseChoice = [](QWidget *) { return 3; };

    EXPECT_TRUE(systemWin->MainFormCloseQuery(nullptr));

    EXPECT_EQ(QDir(startFolder).canonicalPath(), QDir(TDBHelper::GetBackupPath()).canonicalPath());
    EXPECT_EQ(proposedName, QStringLiteral("20261214 1000_10001.mdbbak"));
    const QString made = QDir(TDBHelper::GetBackupPath()).filePath(proposedName);
    ASSERT_TRUE(QFileInfo::exists(made));
    EXPECT_EQ(userRowsIn(made), db().scalar(QStringLiteral("select count(*) from BasicData_SysUser")).toInt());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("数据备份成功!")});
    // The next backup opens where this one went, and the connection is back.
    EXPECT_EQ(QDir(TDMSys::ReadIniValue(sys->GetConfigFileName(), QStringLiteral("DBBackUp"),
                                        QStringLiteral("BackUpPath"), QString()))
                  .canonicalPath(),
              QDir(TDBHelper::GetBackupPath()).canonicalPath());
    EXPECT_GT(db().scalar(QStringLiteral("select count(*) from BasicData_SysUser")).toInt(), 0);
}

TEST_F(ShellWiring, ManualBackupIsZippedByDefaultAndCancellingMakesNothing)
{
    setRight(706, userId(), 1, 1, 0);
    chosenFile.reset();
    QString message;
    EXPECT_TRUE(systemWin->RunFunction(706, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(proposedName.endsWith(QStringLiteral(".mdbbkz")));
    EXPECT_TRUE(QDir(TDBHelper::GetBackupPath()).entryList(QDir::Files).isEmpty());

    chosenFile = QString();
    EXPECT_TRUE(systemWin->RunFunction(706, message));
    EXPECT_EQ(message, QStringLiteral("数据备份成功!"));
    EXPECT_TRUE(QFileInfo::exists(QDir(TDBHelper::GetBackupPath()).filePath(proposedName)));
}

TEST_F(ShellWiring, AnEmptyBackupNameStopsTheClosingWithItsText)
{
    setRight(706, userId(), 1, 1, 0);
    chosenFile = QStringLiteral(" ");
    systemWin->CloseChoice = [](QWidget *) { return 3; };
    try {
        systemWin->MainFormCloseQuery(nullptr);
        FAIL() << "closing went on";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据备份文件不能为空"));
    }
}

TEST_F(ShellWiring, AutomaticBackupOnCloseKeepsAZippedCopyAndItsLog)
{
    // A folder that cannot exist (its parent is a file) makes no backup.
    QFile blocker(m_home + QStringLiteral("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    sys->SetAutoBackUpPath(m_home + QStringLiteral("blocker/sub"));
    EXPECT_FALSE(systemWin->AutoBackupOnClose());
    EXPECT_FALSE(QFileInfo::exists(AutoBackupLog::LogFileName()));

    const QString folder = m_home + QStringLiteral("DataBack");
    QDir().mkpath(folder);
    sys->SetAutoBackUpPath(folder);
    EXPECT_TRUE(systemWin->AutoBackupOnClose());
    // Named by the business time (the test's clock stands at 10:00).
    const QStringList made = QDir(folder).entryList({QStringLiteral("d20261214_1000*.mdbbkz")}, QDir::Files);
    ASSERT_EQ(made.size(), 1);
    EXPECT_GT(QFileInfo(QDir(folder).filePath(made.first())).size(), 0);
    QFile log(AutoBackupLog::LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(made.first().section(QLatin1Char('.'), 0, 0).toUtf8()));
    // The connection is open again afterwards.
    EXPECT_GT(db().scalar(QStringLiteral("select count(*) from BasicData_SysUser")).toInt(), 0);
}

TEST_F(ShellWiring, DataClearingOpensOnlyWithinTheRight)
{
    setRight(713, userId(), 0, 0, 1);
    bool opened = false;
    // Were the refused form opened anyway, this closes it so the test ends.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            opened = true;
            static_cast<QDialog *>(w)->reject();
        }
    });
    guard.start(5);
    QString message;
    EXPECT_FALSE(systemWin->RunFunction(713, message));
    guard.stop();
    EXPECT_FALSE(opened);
    EXPECT_EQ(message, QStringLiteral("没有操作权限"));

    setRight(713, userId(), 1, 1, 0);
    QString title, path;
    onNextModal([&](QWidget *w) {
        opened = true;
        title = w->windowTitle();
        if (auto *form = qobject_cast<TfrmClearData *>(w))
            path = form->C_Path->text();
        static_cast<QDialog *>(w)->reject();
    });
    EXPECT_TRUE(systemWin->RunFunction(713, message)) << message.toStdString();
    EXPECT_TRUE(opened);
    EXPECT_EQ(title, QStringLiteral("数据截断"));
    // The proposal lies in the home's backup folder, compressed by default.
    EXPECT_EQ(path, TDBHelper::GetBackupPath() + QStringLiteral("Cut_20261214_1000.mdbbkz"));
}

TEST_F(ShellWiring, CompactionAsksFirstAndReportsBothSizes)
{
    setRight(712, userId(), 1, 1, 0);
    QString message;
    answerNext(MessageService::Answer::Cancel);
    EXPECT_TRUE(systemWin->RunFunction(712, message));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("确定要压缩数据吗?")});

    messages->clear();
    EXPECT_TRUE(systemWin->RunFunction(712, message));
    ASSERT_EQ(shown().size(), 2);
    EXPECT_TRUE(shown().at(1).startsWith(QStringLiteral("数据压缩完成!\r\n压缩前大小: "))) << shown().at(1).toStdString();
    EXPECT_GT(db().scalar(QStringLiteral("select count(*) from BasicData_SysUser")).toInt(), 0);
}

TEST_F(ShellWiring, RunParametersComeFromTheCommonServices)
{
    common->SetRunParam(QStringLiteral("OnlyMainFacePopupMsg"), QStringLiteral("1"), QStringLiteral("0"));
    EXPECT_EQ(shell->RunParam(QStringLiteral("OnlyMainFacePopupMsg"), QStringLiteral("1")),
              QStringLiteral("0"));
}

} // namespace quellix::test

namespace quellix::test {

// A read-only right on a command runs it with every message it has; the
// close dialog's backup shows its success the same way.
TEST_F(ShellWiring, ReadOnlyRightRunsTheMaintenanceCommandsWithTheirMessages)
{
    common->SetRunParam(QStringLiteral("BackupPackageZip"), QStringLiteral("1"), QStringLiteral("0"));
    for (int level : {1, 2}) {
        const bool readOnly = level == 2;
        setRight(706, userId(), 1, readOnly ? 0 : 1, 0);
        setRight(712, userId(), 1, readOnly ? 0 : 1, 0);
        ASSERT_EQ(sys->GetPurview(706), level);
        messages->clear();
        QString message;
        EXPECT_TRUE(systemWin->RunFunction(706, message));
        EXPECT_EQ(message, QStringLiteral("数据备份成功!")) << level;

        systemWin->CloseChoice = [](QWidget *) { return 3; };
        EXPECT_TRUE(systemWin->MainFormCloseQuery(nullptr));
        EXPECT_EQ(shown(), QStringList{QStringLiteral("数据备份成功!")}) << level;

        messages->clear();
        EXPECT_TRUE(systemWin->RunFunction(712, message));
        ASSERT_EQ(shown().size(), 2) << level;
        EXPECT_TRUE(shown().at(1).startsWith(QStringLiteral("数据压缩完成!"))) << level;
    }
}

TEST_F(ShellWiring, ReadOnlyRightOpensTheDataClearingWithNothingToPress)
{
    setRight(713, userId(), 1, 0, 0);
    bool okEnabled = true, pathEnabled = true;
    onNextModal([&](QWidget *w) {
        auto *form = qobject_cast<TfrmClearData *>(w);
        if (form) {
            okEnabled = form->btnOK->isEnabled();
            pathEnabled = form->btnPath->isEnabled();
            form->btnOKClick();
        }
        static_cast<QDialog *>(w)->reject();
    });
    QString message;
    EXPECT_TRUE(systemWin->RunFunction(713, message));
    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(pathEnabled);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(QLatin1Char('|')).toStdString();
}

TEST_F(ShellWiring, DataClearingWithoutItsPartsIsRefusedBeforeAnyBackup)
{
    setRight(713, userId(), 1, 1, 0);
    QString path;
    onNextModal([&](QWidget *w) {
        if (auto *form = qobject_cast<TfrmClearData *>(w)) {
            path = form->C_Path->text();
            form->btnOKClick();
        }
        static_cast<QDialog *>(w)->reject();
    });
    QString message;
    EXPECT_TRUE(systemWin->RunFunction(713, message));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("前台收银数据和进 销 存数据的截断功能尚未提供，不能截断数据，数据没有任何改变。")});
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(TDBHelper::GetBackupPath()).entryList(QDir::Files).isEmpty());
}

// Leaving the program with the automatic backup on, through both kinds of
// close (directly, and with the menu backup first): the backups' waits and
// the cloud offer's dialog turn the event loop. A timer of the main window
// that reads the database is due then, and the offer keeps what it chose in
// the run parameters. Neither may meet a shut database ("数据库连接已经断开").
TEST_F(ShellWiring, LeavingWithTheAutomaticBackupMeetsNoShutDatabase)
{
    setRight(706, userId(), 1, 1, 0);
    const QString folder = m_home + QStringLiteral("AutoBack");
    QDir().mkpath(folder);
    sys->SetAutoBackUpPath(folder);
    sys->SetAutoBackUp(1);
    int timerReads = 0;
    neighbours.promptIntegrateSync = [&] {
        ++timerReads;
        db().scalar(QStringLiteral("select count(*) from BasicData_SysUser"));
    };
    QStringList offered;
    UBackupDatabase::OfferCloudUpload = [&](const QString &target) {
        QCoreApplication::processEvents();
        common->SetRunParam(QStringLiteral("bkuploadtocloud_asynpath"), QString(), target);
        offered << target;
    };
    for (const int choice : {3, 1}) {
        SCOPED_TRACE(choice);
        messages->clear();
        offered.clear();
        timerReads = 0;
        TfrmMDIMain window(*sys, *systemWin, *shell);
        window.tmrCheckPromptIntegrateSync.start(0);
        window.tmrNowTime.start(0);
        systemWin->CloseChoice = [choice](QWidget *) { return choice; };
        window.close();
        EXPECT_EQ(timerReads, 0);
        EXPECT_FALSE(window.tmrCheckPromptIntegrateSync.isActive());
        EXPECT_FALSE(window.tmrNowTime.isActive());
        // The automatic backup's offer, and the menu backup's before it.
        EXPECT_EQ(offered.size(), choice == 3 ? 2 : 1);
        const QStringList expected = choice == 3 ? QStringList{QStringLiteral("数据备份成功!")} : QStringList{};
        EXPECT_EQ(shown(), expected) << shown().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(common->GetRunParam(QStringLiteral("bkuploadtocloud_asynpath"), QString()), offered.value(offered.size() - 1));
    }
    UBackupDatabase::OfferCloudUpload = nullptr;
}

// Another module's work that runs while the close's backup waits (here every
// call the backup's worker posts back to the window's thread): it reads and
// saves through the open database, nobody is told of a shut one, and what
// it saved is still there once the program is closed.
TEST_F(ShellWiring, WorkDuringTheClosingBackupReadsAndSavesThroughTheOpenDatabase)
{
    const QString folder = m_home + QStringLiteral("AutoBack");
    QDir().mkpath(folder);
    sys->SetAutoBackUpPath(folder);
    sys->SetAutoBackUp(1);
    UBackupDatabase::OfferCloudUpload = [](const QString &) {};
    int saved = 0;
    QStringList failures;
    struct DuringBackup : QObject
    {
        std::function<void()> work;
        bool closing = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (closing && watched == qApp && event->type() == QEvent::MetaCall)
                work();
            return false;
        }
    } during;
    during.work = [&] {
        try {
            db().scalar(QStringLiteral("select count(*) from BasicData_SysUser"));
            common->SetRunParam(QStringLiteral("closing_backup_work"), QString(), QString::number(saved + 1));
            ++saved;
        } catch (const Exception &e) {
            failures << e.message();
        }
    };
    qApp->installEventFilter(&during);
    {
        TfrmMDIMain window(*sys, *systemWin, *shell);
        systemWin->CloseChoice = [](QWidget *) { return 1; };
        during.closing = true;
        window.close();
        during.closing = false;
    }
    qApp->removeEventFilter(&during);
    UBackupDatabase::OfferCloudUpload = nullptr;
    EXPECT_GT(saved + failures.size(), 0) << "nothing ran while the backup waited";
    EXPECT_EQ(failures, QStringList());
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.mdbbkz")}, QDir::Files).size(), 1);
    EXPECT_EQ(common->GetRunParam(QStringLiteral("closing_backup_work"), QString()), QString::number(saved));
}

TEST_F(ShellWiring, AutomaticBackupOnCloseTakesTheMenuBackupPath)
{
    const QString folder = m_home + QStringLiteral("AutoBack");
    QDir().mkpath(folder);
    sys->SetAutoBackUpPath(folder);
    QStringList offered;
    UBackupDatabase::OfferCloudUpload = [&](const QString &target) { offered << target; };
    const bool made = systemWin->AutoBackupOnClose();
    UBackupDatabase::OfferCloudUpload = nullptr;
    EXPECT_TRUE(made);
    // The compressed backup behind the wait dialog, then the cloud offer.
    ASSERT_EQ(offered.size(), 1);
    EXPECT_TRUE(offered.first().endsWith(QStringLiteral(".mdbbkz")));
    EXPECT_TRUE(QFileInfo::exists(offered.first()));
}

} // namespace quellix::test
