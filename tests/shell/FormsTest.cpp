/*
 * Drives the shell's windows: closing the program, the main window's start and end, the user
 * editor, the authorisation prompt and the lock. Most tests act on a window's own fields and
 * buttons, then read the result from the database, from sys or from the messages shown. Modal
 * windows block their caller, so a handler or a scripted choice has to be in place before the call
 * that opens them. CloseChoice stands in for the close dialog, and its number steers
 * MainFormCloseQuery.
 */
#include "ShellFixture.h"
#include "FailWrite.h"

#include "core/common/TDMSysUpgrade.h"
#include "core/tools/Exceptions.h"
#include "shell/TPasswordDlg.h"
#include "shell/TfrmClose.h"
#include "shell/TfrmInputPSW.h"
#include "tests/testmain/FormDriving.h"
#include "shell/TfrmMDIMain.h"
#include "shell/TfrmSysUserEdit.h"
#include "core/sys/TDBHelper.h"
#include "shell/UUserEdit.h"
#include "core/gui/WindowPlacement.h"

#include <QComboBox>
#include <QLayout>
#include <QDir>
#include <QScreen>
#include <QLabel>
#include <QToolBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTableWidget>

namespace quellix::test {

// Choice gives the number of the marked button only after OK. The second dialog has the first
// option marked and still answers 0, because it was cancelled.
TEST(CloseDialog, DefaultIsUploadAndBackupAndReturnGivesNoChoice)
{
    TfrmClose dialog;
    dialog.show();
    EXPECT_TRUE(dialog.rb4->isChecked());
    dialog.btnOK->click();
    EXPECT_EQ(dialog.Choice(), 4);
    TfrmClose again;
    again.show();
    again.rb1->setChecked(true);
    again.btnCancel->click();
    EXPECT_EQ(again.Choice(), 0);
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

// 0 means stay: the query returns false and nothing has been queued or stopped by then.
TEST_F(ShellHome, ReturningFromTheCloseDialogKeepsWorkersRunning)
{
    systemWin->CloseChoice = [](QWidget *) { return 0; };
    EXPECT_FALSE(systemWin->MainFormCloseQuery(nullptr));
    EXPECT_TRUE(queueRuns.isEmpty());
}

TEST_F(ShellHome, ClosingDirectlyRunsTheQueueOnce)
{
    systemWin->CloseChoice = [](QWidget *) { return 1; };
    EXPECT_TRUE(systemWin->MainFormCloseQuery(nullptr));
    // A close queues 2, where a function run from the menu queues 1.
    EXPECT_EQ(queueRuns, QList<int>{2});
    EXPECT_TRUE(shown().isEmpty());
}

// Choice 4 does two things, the upload and the backup. Neither can be done here, each says so
// once, and the close still goes ahead: a missing part must not keep the program open.
TEST_F(ShellHome, UploadAndBackupCloseEvenWhileNotBuilt)
{
    logInAs(11);
    // The upload that answers as a module not built yet, and the backup
    // declared without its opener.
    neighbours.manualUpload = [](QWidget *) { throw NotYetProvided(); };
    // Declared with caption and place but no opener, so running it gives the not-yet-provided
    // message.
    systemWin->Declare(FunctionEntry(706, QStringLiteral("数据备份"), 700, 40, true));
    systemWin->CloseChoice = [](QWidget *) { return 4; };
    EXPECT_TRUE(systemWin->MainFormCloseQuery(nullptr));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("功能尚未提供"), QStringLiteral("功能尚未提供")}));
}

// A new user has no right to 706, so the opener is not called. Unlike a click on a bound button,
// the refusal is not shown, and the close is not held up by it.
TEST_F(ShellHome, RefusedBackupClosesSilently)
{
    logInAs(addUser(QStringLiteral("甲"), QStringLiteral("pw")));
    int backups = 0;
    // Counts the call and returns true in one expression.
    systemWin->RegisterFunction(706, [&](FunctionCall &) { return ++backups > 0; });
    systemWin->CloseChoice = [](QWidget *) { return 3; };
    EXPECT_TRUE(systemWin->MainFormCloseQuery(nullptr));
    EXPECT_EQ(backups, 0);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(QLatin1Char('|')).toStdString();
}

TEST_F(ShellHome, UpgraderBusyClosesWithoutDialog)
{
    neighbours.upgraderBusy = true;
    bool asked = false;
    // The answer 0 would keep the program open, so the true result also shows the choice was not
    // consulted.
    systemWin->CloseChoice = [&](QWidget *) { asked = true; return 0; };
    EXPECT_TRUE(systemWin->MainFormCloseQuery(nullptr));
    EXPECT_FALSE(asked);
}

TEST_F(ShellHome, MainWindowRefusesToShrinkBelow1024x768FramedYetFitsTheScreen)
{
    // Not shown: the first show starts the log-in.
    TfrmMDIMain window(*sys, *systemWin, *shell);
    const QRect area = window.screen()->availableGeometry();
    // minimumSize leaves out the title bar and borders, so they are added before comparing with
    // the outer size. On a screen with 1920 x 1040 free the result is 1024 x 768; with 800 x 560
    // free it is 800 x 560.
    const QSize framed = window.minimumSize().grownBy(WindowPlacement::FrameOf(&window));
    // 1024 x 768 with the frame, unless the screen is smaller: then the screen.
    EXPECT_EQ(framed, QSize(std::min(1024, area.width()), std::min(768, area.height())));
    // The contents lay out in that size. The window's own status bar stays
    // hidden (the page's bar takes its place), yet it must fit when shown.
    window.statusBar()->show();
    window.resize(window.minimumSize());
    // Lays the contents out at once, without waiting for the event loop, so the sizes read below
    // are current.
    window.layout()->activate();
    EXPECT_LE(window.layout()->minimumSize().height(), window.minimumSize().height());
    EXPECT_LE(window.layout()->minimumSize().width(), window.minimumSize().width());
    // bottom() is the last row inside the rectangle, so in a window 700 high the lowest it may be
    // is 699.
    EXPECT_LE(window.statusBar()->geometry().bottom(), window.height() - 1);
}

// A shop number of 0 stops the start before the log-in: one error message naming the column and
// the backup folder, and no work begun.
TEST_F(ShellHome, DatabaseWithoutShopNumberSaysSoAndEnds)
{
    db().exec(QStringLiteral("update UseCompany set intShopID=0"));
    TfrmMDIMain window(*sys, *systemWin, *shell);
    ASSERT_EQ(sys->ShopID(), 0);
    window.StartWork();
    // Must hold before first() is called on the list.
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first(), TDBHelper::NoShopNumberText());
    EXPECT_TRUE(shown().first().contains(QStringLiteral("intShopID")));
    EXPECT_TRUE(shown().first().contains(QDir::toNativeSeparators(TDBHelper::GetBackupPath())));
    EXPECT_EQ(messages->shown().first().kind, MessageService::Kind::Error);
    // The clock timer runs once work has started, so here and below it shows whether the start
    // went through.
    EXPECT_FALSE(window.tmrNowTime.isActive());
}

TEST_F(ShellHome, RealCloseDialogAnswersTheChosenWay)
{
    // The close choice other tests script, through the dialog itself.
    onNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmClose *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->rb1->setChecked(true);
        dialog->btnOK->click();
    });
    EXPECT_TRUE(systemWin->MainFormCloseQuery(nullptr));
    EXPECT_EQ(queueRuns, QList<int>{2});
    // The same query with the dialog cancelled, which must come out as the choice 0.
    onNextModal([](QWidget *w) { qobject_cast<TfrmClose *>(w)->btnCancel->click(); });
    EXPECT_FALSE(systemWin->MainFormCloseQuery(nullptr));
}

TEST_F(ShellHome, MainWindowStartsWorkAfterLogInAndAsksAboutAutoBackupOnClose)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("pw"));
    // With the two seeded users stopped, only the new one is left to log in, so the handler needs
    // to enter no more than a password.
    db().exec(QStringLiteral("update BasicData_SysUser set bitIsStoped=1 where intID in (1, 11)"));
    (void)user;
    TfrmMDIMain window(*sys, *systemWin, *shell);
    // StartWork opens the log-in modally, so this is set first. The window is found by its parts:
    // the first line edit is the password, and the button is known by its caption.
    onNextModal([](QWidget *w) {
        auto *login = qobject_cast<QDialog *>(w);
        login->findChild<QLineEdit *>()->setText(QStringLiteral("pw"));
        for (QPushButton *b : login->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("登录"))
                b->click();
    });
    window.StartWork();
    EXPECT_EQ(sys->User().Name(), QStringLiteral("张三"));
    EXPECT_TRUE(window.tmrNowTime.isActive());
    EXPECT_FALSE(window.FmMenu1->actions().isEmpty());
    systemWin->CloseChoice = [](QWidget *) { return 1; };
    // Goes through the window's close event, so the whole of the closing work runs, including the
    // log-off checked below.
    window.close();
    EXPECT_EQ(sys->GetAutoBackUp(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrUserState from BasicData_SysUser where vhrName=?"),
                          {QStringLiteral("张三")}).toString(),
              QStringLiteral("未登陆"));
}

// A start whose step after the log-in fails (config.ini refused by a full
// disk) says why and offers the log-in again; with space freed the second
// log-in starts the work, menus and all. Answered no, the program ends.
TEST_F(ShellHome, AFailedStepOfTheStartOffersTheLogInAgainOrTheEnd)
{
    QUELLIX_UNDER_FAILWRITE();
    addUser(QStringLiteral("张三"), QStringLiteral("pw"));
    db().exec(QStringLiteral("update BasicData_SysUser set bitIsStoped=1 where intID in (1, 11)"));
    const auto logIn = [](QWidget *w) {
        w->findChild<QLineEdit *>()->setText(QStringLiteral("pw"));
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("登录"))
                b->click();
    };
    for (const bool again : {true, false}) {
        SCOPED_TRACE(again);
        // Each pass starts without the file the pass before may have left.
        QFile::remove(m_home + QStringLiteral("config.ini"));
        messages->clear();
        TfrmMDIMain window(*sys, *systemWin, *shell);
        // Held by pointer so that the message handler can end the failure while StartWork is still
        // running. The pattern also matches names that only contain config.ini, such as a
        // temporary file beside it.
        auto full = std::make_unique<failwrite::Scope>(m_home + QStringLiteral("*config.ini*"));
        full->nth(1).arm();
        int asked = 0;
        // Acts on the question about the unfinished start alone; for another message it returns no
        // answer.
        messages->answerBy([&](const MessageService::Shown &m) -> std::optional<MessageService::Answer> {
            if (!m.text.startsWith(QStringLiteral("程序没有启动完成")))
                return std::nullopt;
            ++asked;
            // Space is freed before the answer is given, so the second log-in can write its
            // settings.
            full.reset();
            if (!again)
                return MessageService::Answer::No;
            // Set before answering Yes, because the new log-in window opens as soon as the answer
            // is back.
            onNextModal(logIn);
            return MessageService::Answer::Yes;
        });
        onNextModal(logIn);
        window.StartWork();
        // One question in each pass: after Yes the second start succeeds, after No there is no
        // further try.
        ASSERT_EQ(asked, 1) << shown().join(QLatin1Char('|')).toStdString();
        QString said;
        for (const QString &text : shown())
            if (text.startsWith(QStringLiteral("程序没有启动完成")))
                said = text;
        EXPECT_TRUE(said.contains(QStringLiteral("磁盘空间不足"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("是否重新登录"))) << said.toStdString();
        if (again) {
            EXPECT_TRUE(window.tmrNowTime.isActive());
            EXPECT_FALSE(window.FmMenu1->actions().isEmpty());
        }
        // The handler holds references to this pass's variables, so it must be gone before they
        // are.
        messages->answerBy(nullptr);
    }
}

// A close on a full disk: config.ini takes no write, yet the user is logged
// off and the closing backup is made, and what failed is told.
TEST_F(ShellHome, EachStepOfTheCloseRunsOnAFullDiskAndItsFailureIsTold)
{
    QUELLIX_UNDER_FAILWRITE();
    addUser(QStringLiteral("张三"), QStringLiteral("pw"));
    db().exec(QStringLiteral("update BasicData_SysUser set bitIsStoped=1 where intID in (1, 11)"));
    const QString folder = m_home + QStringLiteral("DataBack");
    QDir().mkpath(folder);
    sys->SetAutoBackUp(1);
    sys->SetAutoBackUpPath(folder);
    sys->SetAutoBackUpCount(30);
    TfrmMDIMain window(*sys, *systemWin, *shell);
    onNextModal([](QWidget *w) {
        w->findChild<QLineEdit *>()->setText(QStringLiteral("pw"));
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("登录"))
                b->click();
    });
    // The start runs before the failure is armed, so it completes and only the close meets the
    // full disk.
    window.StartWork();
    ASSERT_EQ(sys->User().Name(), QStringLiteral("张三"));
    // The close records the time of this use.
    sys->SetLastSysteTime(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    // From here on the list holds only what the close says.
    messages->clear();
    systemWin->CloseChoice = [](QWidget *) { return 1; };
    {
        // Limited to the close itself; the checks after the block run with writing restored.
        failwrite::Scope full(m_home + QStringLiteral("*config.ini*"));
        full.nth(1).arm();
        window.close();
        // Shows that a write was really refused; without this the test could pass with no failure
        // at all.
        EXPECT_TRUE(full.failed());
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrUserState from BasicData_SysUser where vhrName=?"),
                          {QStringLiteral("张三")}).toString(),
              QStringLiteral("未登陆"));
    // Exactly one backup file, made although the settings could not be written.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.mdbbkz")}, QDir::Files).size(), 1);
    const QString told = shown().join(QLatin1Char('|'));
    EXPECT_TRUE(told.contains(QStringLiteral("没有记录"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("磁盘空间不足"))) << told.toStdString();
}

TEST_F(ShellHome, ClockTurnedBackEndsTheProgramAfterLogIn)
{
    addUser(QStringLiteral("张三"), QStringLiteral("pw"));
    db().exec(QStringLiteral("update BasicData_SysUser set bitIsStoped=1 where intID in (1, 11)"));
    sys->SetLessLastSysteTime(1);
    // Has to lie ahead of the machine's clock, for that is what makes the clock look turned back.
    sys->SetLastSysteTime(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    // Called after both settings are stored, so that the start works with them.
    sys->Start();
    TfrmMDIMain window(*sys, *systemWin, *shell);
    onNextModal([](QWidget *w) {
        w->findChild<QLineEdit *>()->setText(QStringLiteral("pw"));
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("登录"))
                b->click();
    });
    // The log-in is still offered and answered; the clock stops the program after it, with the
    // timer left idle.
    window.StartWork();
    EXPECT_TRUE(shown().contains(QStringLiteral("系统时间不能小于最后使用时间")));
    EXPECT_FALSE(window.tmrNowTime.isActive());
}

// ----- users and rights

TEST_F(ShellHome, RightsEditorKeepsUntouchedReadOnlyRights)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    setRight(409, user, 1, 0, 0);   // read-only
    TfrmSysUserEdit editor(*sys, *purview, *sysUser, TfrmSysUserEdit::ViewUser, user);
    int row101 = -1;
    // The fourth column holds the function number; the row is searched for, so the test does not
    // depend on the order of the lines.
    for (int r = 0; r < editor.grdPurview->rowCount(); ++r)
        if (editor.grdPurview->item(r, 3)->text() == QLatin1String("101"))
            row101 = r;
    ASSERT_GE(row101, 0);
    editor.ToggleRight(row101);
    editor.btnOKClick();
    EXPECT_EQ(rightRow(409, user), (QVariantList{1, 0, 0}));
    // Toggling a line that had no row gives the full right, not the read-only one.
    EXPECT_EQ(rightRow(101, user), (QVariantList{1, 1, 0}));
    // Lines nobody touched get no row.
    EXPECT_TRUE(rightRow(102, user).isEmpty());
    EXPECT_EQ(sys->CheckPurview(QStringLiteral("409"), QString::number(user)), plReadOnly);
}

// For a new user the save writes a refusing row for each line, unlike an edit of an existing user,
// where untouched lines get none.
TEST_F(ShellHome, NewUserWithNothingMarkedGetsEveryLineRefused)
{
    TfrmSysUserEdit editor(*sys, *purview, *sysUser, TfrmSysUserEdit::NewUser, 0);
    EXPECT_EQ(editor.edtCode->text(), QStringLiteral("002"));
    editor.edtName->setText(QStringLiteral("新人"));
    // Queued before the save, so that a question it asks is answered and the save can go on.
    answerNext(MessageService::Answer::No);
    editor.btnOKClick();
    const int id = editor.UserId();
    ASSERT_GT(id, 11);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BasicData_UserPurview where intUserID=? and bitRefuse=1"), {id}).toInt(),
              editor.grdPurview->rowCount());
    EXPECT_EQ(db().scalar(QStringLiteral("select intUserRoleID from BasicData_SysUser where intID=?"), {id}).toInt(), 3);
}

TEST_F(ShellHome, EditorRefusesATakenCodeAndMismatchedPasswords)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    TfrmSysUserEdit editor(*sys, *purview, *sysUser, TfrmSysUserEdit::ViewUser, user);
    // The blanks around the code must not hide that 001 is taken.
    editor.edtCode->setText(QStringLiteral(" 001 "));
    EXPECT_FALSE(editor.CheckInput());
    EXPECT_EQ(shown().last(), QStringLiteral("编码已被使用，请重新输入未使用的编码！"));
    // A free code, so that the check gets past the first rule and reaches the passwords.
    editor.edtCode->setText(QStringLiteral("甲"));
    editor.edtPassword->setText(QStringLiteral("a"));
    editor.edtConfirm->setText(QStringLiteral("b"));
    EXPECT_FALSE(editor.CheckInput());
    EXPECT_EQ(shown().last(), QStringLiteral("密码未被确认，请确保密码和确认密码完全相符！"));
}

// In this mode a user edits his own data. The password may change, the rights may not: the single
// row for 409 is still the only one afterwards, with its values unchanged.
TEST_F(ShellHome, OwnDataNeverWritesRightsAndApplyChecksLikeOk)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("old"));
    setRight(409, user, 1, 0, 0);
    logInAs(user);
    const QString before = sys->User().StoredPassword();
    TfrmSysUserEdit editor(*sys, *purview, *sysUser, TfrmSysUserEdit::OwnData, user);
    editor.edtPassword->setText(QStringLiteral("new"));
    editor.edtConfirm->setText(QStringLiteral("typo"));
    editor.btnApplyClick();
    EXPECT_EQ(shown().last(), QStringLiteral("密码未被确认，请确保密码和确认密码完全相符！"));
    // The mismatch stops the save completely, so the old password still opens the account.
    EXPECT_TRUE(sys->CheckUserPassword(QString::number(user), QStringLiteral("old")));
    editor.edtConfirm->setText(QStringLiteral("new"));
    editor.btnApplyClick();
    EXPECT_TRUE(sys->CheckUserPassword(QString::number(user), QStringLiteral("new")));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BasicData_UserPurview where intUserID=?"), {user}).toInt(), 1);
    EXPECT_EQ(rightRow(409, user), (QVariantList{1, 0, 0}));
    EXPECT_EQ(sys->User().StoredPassword(), before);   // UUserEdit refreshes it after a save
}

TEST_F(ShellHome, UsersWithPurviewFallBackToTheAdministrator)
{
    QList<TDM_Model_SysUser::UserEntry> list;
    // With nobody left holding the right, the list would be empty; the administrator is given so
    // that someone can always confirm.
    db().exec(QStringLiteral("delete from BasicData_UserPurview where intUserID=11"));
    sysUser->GetUsersWithPurview(list, QStringLiteral("验证会员挂账"));
    EXPECT_EQ(list, (QList<TDM_Model_SysUser::UserEntry>{{QStringLiteral("管理员"), 11}}));
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    // The row for 1003 makes this user a holder of the named right, and the administrator then
    // drops out of the list.
    setRight(1003, user, 1, 1, 0);
    sysUser->GetUsersWithPurview(list, QStringLiteral("验证会员挂账"));
    EXPECT_EQ(list, (QList<TDM_Model_SysUser::UserEntry>{{QStringLiteral("甲"), user}}));
    // An entry is put in beforehand to show that GetActiveUsers appends, where GetUsersWithPurview
    // replaces what the list held.
    QList<TDM_Model_SysUser::UserEntry> active{{QStringLiteral("x"), 99}};
    sysUser->GetActiveUsers(active);
    EXPECT_EQ(active.first().id, 99);
    EXPECT_EQ(active.last(), TDM_Model_SysUser::UserEntry{});
    // The entry already there, three active users (the two seeded and the new one), and an empty
    // entry at the end: 5.
    EXPECT_EQ(active.size(), 1 + 3 + 1);
}

// ----- authorisation prompt and lock

TEST_F(ShellHome, PromptTestsTheDefaultIdWhenTheAdministratorIsNotListed)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("userpw"));
    setRight(1003, user, 1, 1, 0);
    // Takes the administrator off the list. The fallback does not bring him back, since another
    // user holds the right.
    db().exec(QStringLiteral("delete from BasicData_UserPurview where intUserID=11"));
    sysUser->SetPassword(11, QStringLiteral("adminpw"));
    QList<int> tested;
    // Notes which id the prompt asks about, then checks the password for real.
    auto check = [&](int id, const QString &pw) {
        tested << id;
        return sys->CheckUserPassword(QString::number(id), pw);
    };
    TfrmInputPSW prompt(1, 11, check, 11, QStringLiteral("管理员密码"), QStringLiteral("验证会员挂账"), *shell);
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("请输入 管理员密码"));
    EXPECT_EQ(prompt.cboUser->count(), 1);
    // The default id 11 is not in the list, so nothing is selected.
    EXPECT_EQ(prompt.cboUser->currentIndex(), -1);
    EXPECT_EQ(fingerprint.verifyOwner, 11);
    prompt.edtPassword->setText(QStringLiteral("userpw"));
    prompt.btnOKClick();
    EXPECT_EQ(prompt.lblMessage->text(), QStringLiteral("密码错误!"));
    // With no selection the prompt falls back to the default id, so the listed user's correct
    // password is tried against user 11 and fails.
    EXPECT_EQ(tested, QList<int>{11});
    // From now on the selected user's id is tested, and the same password is accepted.
    prompt.cboUser->setCurrentIndex(0);
    prompt.edtPassword->setText(QStringLiteral("userpw"));
    prompt.btnOKClick();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(tested.last(), user);
}

// A check that raises is not a wrong password: the prompt does not stay open for another try, and
// the exception goes on to the caller.
TEST_F(ShellHome, APromptWhoseCheckRaisesClosesUnconfirmed)
{
    int checks = 0;
    TfrmInputPSW prompt(
        3, 0,
        [&checks](int, const QString &) -> bool {
            ++checks;
            throw Exception(QStringLiteral("该卡已被锁定"));
        },
        42, QString(), QString(), *shell);
    prompt.show();
    prompt.edtPassword->setText(QStringLiteral("123"));
    EXPECT_THROW(prompt.btnOKClick(), Exception);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(prompt.result(), QDialog::Rejected);
    // Needed beside the result, because a dialog that was never closed also has the result
    // Rejected.
    EXPECT_FALSE(prompt.isVisible());
    // The typed password must not stay behind in the closed window.
    EXPECT_TRUE(prompt.edtPassword->text().isEmpty());
}

// The prompt as the program shows it: what its check raises when OK is
// pressed (the entry that locks a card) closes it and is raised to the one
// who asked, not handed to the handler of the unexpected, which would log
// it as unhandled and show it as a mere notice.
TEST_F(ShellHome, TheShownPromptRaisesWhatItsCheckRaisedToItsCaller)
{
    // The log is kept as it stands, so that only what is added after this point is searched.
    const QString before = logText(m_home);
    onNextModal<TfrmInputPSW>([](TfrmInputPSW *prompt) {
        prompt->edtPassword->setText(QStringLiteral("123"));
        // A real click inside the modal loop, unlike the direct call above: the exception has to
        // be carried out of the event handling before Execute can raise it.
        prompt->btnOK->click();
    });
    MessageService::Script script;
    QString raised;
    try {
        TfrmInputPSW::Execute(*shell, 3, 0, [](int, const QString &) -> bool { throw Exception(QStringLiteral("该卡已被锁定")); },
                              42, QStringLiteral("会员卡密码"), QString());
    } catch (const Exception &e) {
        raised = e.message();
    }
    EXPECT_EQ(raised, QStringLiteral("该卡已被锁定"));
    EXPECT_TRUE(script.shown().isEmpty()) << script.texts().join('|').toStdString();
    EXPECT_FALSE(logText(m_home).mid(before.size()).contains(QStringLiteral("未处理异常")));
}

TEST_F(ShellHome, PromptAcceptsTheOwnersFingerprint)
{
    // The password check refuses everything, so the acceptance can only come from the fingerprint.
    TfrmInputPSW prompt(1, 11, [](int, const QString &) { return false; }, 11, QString(), QStringLiteral("验证会员挂账"),
                        *shell);
    // Creating the prompt has to connect this callback; calling it while empty would throw.
    ASSERT_TRUE(fingerprint.OnVerifyResult);
    // A failed finger leaves the prompt open with a note, and the next result still counts.
    fingerprint.OnVerifyResult(false);
    EXPECT_EQ(prompt.lblMessage->text(), QStringLiteral("指纹验证失败,请重试..."));
    fingerprint.OnVerifyResult(true);
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
}

// Here 42 is the card's id, and it must arrive unchanged in the call that changes the password.
TEST_F(ShellHome, TheCardPromptOpensThePasswordDialogOfItsCard)
{
    QList<int> opened;
    neighbours.changeCardPassword = [&opened](int cardId, QWidget *) { opened << cardId; };
    TfrmInputPSW prompt(3, 0, [](int, const QString &) { return false; }, 42, QString(), QString(), *shell);
    // The prompt is not shown, so the button's own hidden flag is tested, not isVisible.
    ASSERT_FALSE(prompt.btnChangePsw->isHidden());
    QTest::mouseClick(prompt.btnChangePsw, Qt::LeftButton);
    EXPECT_EQ(opened, QList<int>{42});
}

// Escape and the window's close button end in reject and close; both must leave the lock standing,
// otherwise anyone could pass it.
TEST_F(ShellHome, LockCannotBeDismissedWithoutThePassword)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    logInAs(user);
    TPasswordDlg lock(*sys, *shell, TPasswordDlg::LockUse);
    lock.show();
    EXPECT_TRUE(lock.Label->text().contains(QStringLiteral("甲")));
    lock.reject();
    EXPECT_TRUE(lock.isVisible());
    EXPECT_FALSE(lock.close());
    // Differs from the password only in case, which must count as wrong.
    lock.Password->setText(QStringLiteral("PW"));
    lock.OKBtnClick();
    EXPECT_TRUE(lock.isVisible());
    EXPECT_EQ(shown().last(), QStringLiteral("密码不正确，请检查Caps Lock是否被按下，再重新输入！"));
    lock.Password->setText(QStringLiteral("pw"));
    lock.OKBtnClick();
    EXPECT_EQ(lock.result(), QDialog::Accepted);
}

// Leaving through the exit button needs no password, but it ends the program and does not unlock
// it, and the user is logged off first in the database.
TEST_F(ShellHome, LockExitLogsOffAndEndsTheProgram)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    logInAs(user);
    TPasswordDlg lock(*sys, *shell, TPasswordDlg::LockUse);
    lock.show();
    lock.ExitBtnClick();
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrUserState from BasicData_SysUser where intID=?"), {user}).toString(),
              QStringLiteral("未登陆"));
}

} // namespace quellix::test

namespace quellix::test {

// In the name fields Left and Right change the field wherever the caret stands. In the code field
// they move the caret and leave only at an end.
TEST_F(ShellHome, UserEditorArrowsWalkTheFieldsAndTheCodeLeavesOnlyFromItsEnds)
{
    TfrmSysUserEdit editor(*sys, *purview, *sysUser, TfrmSysUserEdit::NewUser, 0);
    editor.show();
    editor.activateWindow();
    // Focus can be read reliably only in the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    editor.edtCode->setText(QStringLiteral("123"));
    editor.edtName->setText(QStringLiteral("张三"));
    editor.edtFullName->setText(QStringLiteral("张三丰"));

    // One key press: the field and caret it starts from, and the field that must have the focus
    // after it.
    struct Case
    {
        const char *name;
        QLineEdit *from;
        int caret;
        Qt::Key key;
        QLineEdit *to;
    };
    const Case cases[] = {
        {"CodeRightInside", editor.edtCode, 1, Qt::Key_Right, editor.edtCode},
        {"CodeRightAtEnd", editor.edtCode, 3, Qt::Key_Right, editor.edtName},
        {"CodeLeftInside", editor.edtCode, 2, Qt::Key_Left, editor.edtCode},
        {"NameLeftInside", editor.edtName, 1, Qt::Key_Left, editor.edtCode},
        {"NameRightInside", editor.edtName, 1, Qt::Key_Right, editor.edtFullName},
        {"FullNameLeftAtEnd", editor.edtFullName, 3, Qt::Key_Left, editor.edtName},
    };
    for (const Case &c : cases) {
        c.from->setFocus();
        // Set after the focus, since taking the focus may move the caret. With "123" in the code
        // field, caret 3 is the end and 1 and 2 are inside.
        c.from->setCursorPosition(c.caret);
        QTest::keyClick(c.from, c.key);
        EXPECT_EQ(QApplication::focusWidget(), c.to) << c.name;
    }
    // A selection in the code field keeps the arrow inside it.
    editor.edtCode->setFocus();
    // This selection ends with the caret at 3, the place from which Right left the field above;
    // only the selection makes it stay.
    editor.edtCode->setSelection(0, 3);
    QTest::keyClick(editor.edtCode, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), editor.edtCode);
}

TEST_F(ShellHome, MainWindowHidesItsOwnStatusBarAndQuietsTheUpgrader)
{
    TDMSysUpgrade &upgrade = *upgrader;
    // Turned off first, so that a true afterwards is the work of the window's constructor.
    upgrade.UpgraderQuiet = false;
    TfrmMDIMain window(*sys, *systemWin, *shell);
    EXPECT_TRUE(upgrade.UpgraderQuiet);
    EXPECT_TRUE(window.statusBar()->isHidden());
    // A re-login applies the identity again.
    upgrade.UpgraderQuiet = false;
    window.ApplyIdentity();
    EXPECT_TRUE(upgrade.UpgraderQuiet);
}

} // namespace quellix::test

namespace quellix::test {

// "数据压缩": the checks and the compaction each run under a wait window that
// says what runs, then the sizes are told.
TEST_F(ShellHome, TheCompactionSaysWhatRunsAndTellsTheSizes)
{
    QStringList waits;
    // Collects the text of each wait window in the order they appear.
    commonFunctions->WaitShown = [&waits](const QString &text) { waits << text; };
    MessageService::Script script;
    // Answers the question whether to compact; without a consent there would be nothing to follow.
    script.answer(MessageService::Answer::Ok);
    commonFunctions->CompactDatabase(nullptr);
    // The compaction's wait window shows twice: once while the journal is
    // copied back, before the connections close, and once for the rewrite.
    EXPECT_EQ(waits, (QStringList{QStringLiteral("正在检查数据库，请稍等... ..."), QStringLiteral("正在压缩数据，请稍等... ..."),
                                  QStringLiteral("正在压缩数据，请稍等... ..."), QStringLiteral("正在检查数据库，请稍等... ...")}));
    // Two messages, the question and the result. It must hold before at(1) is read.
    ASSERT_EQ(script.texts().size(), 2) << script.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(script.texts().at(0), QStringLiteral("确定要压缩数据吗?"));
    EXPECT_TRUE(script.texts().at(1).startsWith(QStringLiteral("数据压缩完成!"))) << script.texts().at(1).toStdString();
    // The program works on its connections again.
    EXPECT_GT(sys->ADOConnSQL().scalar(QStringLiteral("select count(*) from UseCompany")).toInt(), 0);
}

} // namespace quellix::test
