/*
 * Drives the log-in windows of the shell against a test database and checks what the user sees,
 * what is stored and whether the program is told to end. A typical test adds a user, selects that
 * user in a Tloginfrm, enters a password and calls the OK handler, then reads the dialog result,
 * the current user in sys and the database row. The fixture's terminated, loginWaits and shown()
 * record what happened, and tick moves the clock that the waits are measured against. Handlers for
 * modal dialogs are registered with onNextModal before the call that opens the dialog. Later tests
 * cover the LoginThrottle, whose failure count for a user outlives the form that caused it.
 */
#include "ShellFixture.h"

#include "core/tools/GbkCodec.h"
#include "shell/LoginThrottle.h"
#include "shell/ShellRegistry.h"
#include "shell/TDM_Model_SysUser.h"
#include "shell/TfrmPswPrompt.h"
#include "shell/TfrmSetPassword.h"
#include "shell/Tloginfrm.h"
#include "shell/Ulogin.h"

#include <QComboBox>
#include <QFile>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <sys/stat.h>

namespace quellix::test {

namespace {
// Answers the set-password dialog with this password.
void setPasswordInNextDialog(const QString &password)
{
    onNextModal([password](QWidget *w) {
        // A failed assertion returns from this lambda only: it keeps the null pointer from being
        // used, but the test that registered the handler goes on.
        auto *dialog = qobject_cast<TfrmSetPassword *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->EdtNewPsw->setText(password);
        dialog->EdtConfirmPsw->setText(password);
        dialog->btnOK->click();
    });
}
} // namespace

TEST_F(ShellHome, ThreeFailedAttemptsEndTheProgram)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("right"));
    Tloginfrm login(*sys, *shell);
    login.SelectUser(user);
    // The password is typed anew for each try, so the loop does not depend on whether the form
    // clears the field after a failure.
    for (int i = 0; i < 3; ++i) {
        login.EdtPsw->setText(QStringLiteral("wrong"));
        login.ImgOKClick();
    }
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(shown().count(QStringLiteral("密码错误,请重新输入...")), 3);
    // The third failure shows its own wrong-password message first and then this closing one, so
    // the count above is 3 and this text comes last.
    EXPECT_EQ(shown().last(), QStringLiteral("您已经登陆失败三次,程序将关闭!"));
    EXPECT_TRUE(sys->User().ID().isEmpty());
}

TEST_F(ShellHome, RightPasswordLogsInAndRemembersTheUser)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("right"));
    Tloginfrm login(*sys, *shell);
    login.SelectUser(user);
    // One wrong try comes first to show that a failure below the limit of three leaves the form
    // usable.
    login.EdtPsw->setText(QStringLiteral("wrong"));
    login.ImgOKClick();
    login.EdtPsw->setText(QStringLiteral("right"));
    login.ImgOKClick();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(sys->User().ID(), QString::number(user));
    EXPECT_EQ(sys->User().Name(), QStringLiteral("张三"));
    EXPECT_TRUE(TDMSys::IsPasswordHash(sys->User().StoredPassword()));
    // The log-in must also be written to the user's row, not just kept in sys.
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrUserState from BasicData_SysUser where intID=?"), {user}).toString(),
              QStringLiteral("登陆"));
    EXPECT_EQ(ShellRegistry::LastLoginUser(), QStringLiteral("张三"));
    EXPECT_EQ(terminated, 0);
}

// The name is written to the machine's settings only when it changes: the
// same cashier's log-in leaves the file as it was.
TEST_F(ShellHome, TheLastUserIsRewrittenOnlyWhenItChanges)
{
    ShellRegistry::SetLastLoginUser(QStringLiteral("张三"));
    // A temporary QSettings with the same two names is built just to learn the path of the file;
    // it writes nothing.
    const QString file = QSettings(QStringLiteral("Ortik"), QStringLiteral("Quellix")).fileName();
    // QSettings normally saves by writing a new file and renaming it over the old one, so an
    // unchanged inode means that no write took place. Comparing modification times could miss two
    // writes close together.
    const auto inode = [&file] {
        struct stat info{};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const ino_t first = inode();
    // The lambda gives 0 when stat fails. Without this check two failed calls would compare equal
    // and the test would pass without a file.
    ASSERT_NE(first, ino_t(0));
    ShellRegistry::SetLastLoginUser(QStringLiteral("张三"));
    EXPECT_EQ(inode(), first);
    ShellRegistry::SetLastLoginUser(QStringLiteral("李四"));
    EXPECT_EQ(ShellRegistry::LastLoginUser(), QStringLiteral("李四"));
    // An empty name is a real change and must replace the stored one, not be ignored.
    ShellRegistry::SetLastLoginUser(QString());
    EXPECT_EQ(ShellRegistry::LastLoginUser(), QString());
}

TEST_F(ShellHome, UserWithoutPasswordMustSetOneFirst)
{
    Tloginfrm login(*sys, *shell);
    login.SelectUser(11);
    // Must come before ImgOKClick, because the set-password dialog opens inside that call and
    // holds it until the dialog is closed.
    setPasswordInNextDialog(QStringLiteral("新密码1"));
    login.ImgOKClick();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(sys->User().ID(), QStringLiteral("11"));
    const QString stored = db().scalar(QStringLiteral("select vhrPassword from BasicData_SysUser where intID=11")).toString();
    // Reads the column itself, since a successful password check alone would not tell a stored
    // hash from plain text.
    EXPECT_TRUE(TDMSys::IsPasswordHash(stored));
    EXPECT_TRUE(sys->CheckUserPassword(QStringLiteral("11"), QStringLiteral("新密码1")));
}

TEST_F(ShellHome, CancelledSetPasswordDoesNotLogIn)
{
    Tloginfrm login(*sys, *shell);
    login.SelectUser(11);
    onNextModal([](QWidget *w) { qobject_cast<TfrmSetPassword *>(w)->btnCancel->click(); });
    login.ImgOKClick();
    EXPECT_NE(login.result(), QDialog::Accepted);
    EXPECT_TRUE(sys->User().ID().isEmpty());
    // Cancelling the dialog is not a wrong password, so it uses up none of the three tries.
    EXPECT_EQ(login.Attempts(), 0);
}

TEST_F(ShellHome, LoneUserWithoutPasswordIsAskedToSetOne)
{
    // Stopping user 1 leaves user 11 as the single active user, which is the case
    // GetSingleUserNoPassword looks for.
    db().exec(QStringLiteral("update BasicData_SysUser set bitIsStoped=1 where intID=1"));
    ASSERT_EQ(sys->GetSingleUserNoPassword(), QStringLiteral("管理员"));
    // The handler accepts nothing but a TfrmSetPassword, so the test also fails if the ordinary
    // log-in form comes up first.
    setPasswordInNextDialog(QStringLiteral("abc"));
    EXPECT_TRUE(Ulogin::StartupLogin(*sys, *shell));
    EXPECT_EQ(sys->User().ID(), QStringLiteral("11"));
    EXPECT_TRUE(sys->CheckUserPassword(QStringLiteral("11"), QStringLiteral("abc")));
}

TEST_F(ShellHome, NoShopNumberRefusesTheLogIn)
{
    // With shop number 0 both ways in must return false. No modal handler is registered, as no
    // form is expected to open.
    sys->SetShopID(0);
    EXPECT_FALSE(Ulogin::StartupLogin(*sys, *shell));
    EXPECT_FALSE(Ulogin::Login(*sys, *shell));
}

TEST_F(ShellHome, FingerprintLogsInItsOwner)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("right"));
    Tloginfrm login(*sys, *shell);
    login.show();
    // Lets the shown form handle its pending events before the test looks for the started
    // fingerprint search.
    QApplication::processEvents();
    EXPECT_EQ(fingerprint.searchType, 1);
    ASSERT_TRUE(fingerprint.OnSearchFound);
    // An id of 0 reports that no owner was found. The form shows a message and stays ready, so the
    // same callback can then deliver a real user id.
    fingerprint.OnSearchFound(0);
    EXPECT_EQ(shown().last(), QStringLiteral("没有找到对应的指纹身份"));
    fingerprint.OnSearchFound(user);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(sys->User().ID(), QString::number(user));
}

TEST_F(ShellHome, ServerTimeMissingEndsTheProgramForUserWithoutRight705)
{
    sys->SetUseServiceTime(true);
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("right"));
    Tloginfrm login(*sys, *shell);
    login.SelectUser(user);
    login.EdtPsw->setText(QStringLiteral("right"));
    login.ImgOKClick();
    EXPECT_EQ(shown().last(), QStringLiteral("读取服务器时间失败"));
    // The password is right, yet the program must end: without right 705 the user is not offered
    // the local clock instead.
    EXPECT_EQ(terminated, 1);
    EXPECT_NE(login.result(), QDialog::Accepted);
}

TEST_F(ShellHome, ServerTimeMissingAsksUserWithRight705)
{
    sys->SetUseServiceTime(true);
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("right"));
    // This right is the one difference in setup from the test before, and it turns the forced end
    // into a question.
    setRight(705, user, 1, 1, 0);
    Tloginfrm login(*sys, *shell);
    login.SelectUser(user);
    login.EdtPsw->setText(QStringLiteral("right"));
    login.ImgOKClick();
    // Only the start of the message is compared, as the text after the bracket is not fixed by the
    // test.
    EXPECT_TRUE(shown().last().startsWith(QStringLiteral("读取服务器时间失败，是否使用本机时间【")));
    EXPECT_EQ(login.result(), QDialog::Accepted);
}

TEST_F(ShellHome, HintSetsANewPasswordAfterTheRightAnswer)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("old"));
    db().exec(QStringLiteral("update BasicData_SysUser set vhrQuestion=?, vhrPrompt=? where intID=?"),
              {QStringLiteral("宠物"), QStringLiteral("小白"), user});   // an answer stored before hashing
    TfrmPswPrompt prompt(*shell, user, QStringLiteral("张三"), QStringLiteral("宠物"));
    prompt.show();
    prompt.EdtPswPrompt->setText(QStringLiteral("小黑"));
    prompt.BitBtnGetPsw->click();
    EXPECT_EQ(shown().last(), QStringLiteral("您的回答不正确，请重新输入后再试！"));
    // Registered after the wrong answer, since only the right one opens the set-password dialog.
    setPasswordInNextDialog(QStringLiteral("new"));
    prompt.EdtPswPrompt->setText(QStringLiteral("小白"));
    prompt.BitBtnGetPsw->click();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_TRUE(sys->CheckUserPassword(QString::number(user), QStringLiteral("new")));
    // The answer was put in as plain text and had to match as such. Once it has been used, the row
    // must hold a hash in its place.
    EXPECT_TRUE(TDMSys::IsPasswordHash(
        db().scalar(QStringLiteral("select vhrPrompt from BasicData_SysUser where intID=?"), {user}).toString()));
}

TEST_F(ShellHome, HintClosesAfterThreeWrongAnswers)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("old"));
    db().exec(QStringLiteral("update BasicData_SysUser set vhrQuestion=?, vhrPrompt=? where intID=?"),
              {QStringLiteral("宠物"), QStringLiteral("小白"), user});
    TfrmPswPrompt prompt(*shell, user, QStringLiteral("张三"), QStringLiteral("宠物"));
    prompt.show();
    for (int i = 0; i < 3; ++i) {
        prompt.EdtPswPrompt->setText(QStringLiteral("错"));
        prompt.BitBtnGetPsw->click();
    }
    EXPECT_EQ(prompt.result(), QDialog::Rejected);
    // A QDialog's result is 0, the same as Rejected, before it is ever closed, so the check above
    // proves little without this one.
    EXPECT_FALSE(prompt.isVisible());
    // Running out of answers must leave the old password in force.
    EXPECT_TRUE(sys->CheckUserPassword(QString::number(user), QStringLiteral("old")));
}

TEST_F(ShellHome, DuplicateNamesAreListedWithTheirId)
{
    const int a = addUser(QStringLiteral("王五"), QStringLiteral("a"));
    const int b = addUser(QStringLiteral("王五"), QStringLiteral("b"));
    Tloginfrm login(*sys, *shell);
    login.SelectUser(b);
    // The first user of a name is listed bare and a later one gets its id added, so b appears as
    // the name followed by b's id in brackets.
    EXPECT_EQ(login.CboUser->currentText(), QStringLiteral("王五(%1)").arg(b));
    login.EdtPsw->setText(QStringLiteral("b"));
    login.ImgOKClick();
    EXPECT_EQ(sys->User().ID(), QString::number(b));
    (void)a;
}

} // namespace quellix::test

namespace quellix::test {

namespace {
// One complete try through the form, as a user would make it. It does not look at the outcome, so
// callers can use it for right and wrong passwords alike.
void tryPassword(Tloginfrm &login, int user, const QString &password)
{
    login.SelectUser(user);
    login.EdtPsw->setText(password);
    login.ImgOKClick();
}
} // namespace

TEST(LoginThrottleDelay, OneSecondMoreForEachFailureUpToTheCap)
{
    struct Case
    {
        int failures;
        int delayMs;
    };
    // The delay is one second per failure, held at 30 seconds. 29 and 31 sit on either side of the
    // cap, giving 29000 and 30000, and 5000 shows that a very large count stays at 30000 too.
    for (const Case c : {Case{0, 0}, Case{1, 1000}, Case{2, 2000}, Case{3, 3000}, Case{29, 29000}, Case{30, 30000},
                         Case{31, 30000}, Case{5000, 30000}})
        EXPECT_EQ(LoginThrottle::DelayMs(c.failures), c.delayMs) << c.failures;
}

TEST_F(ShellHome, EachWrongPasswordWaitsLongerAndIsLoggedWithoutTheTypedText)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("right"));
    {
        // The inner block destroys this form before the second one is made, which stands for the
        // program being restarted.
        Tloginfrm login(*sys, *shell);
        for (int i = 0; i < 3; ++i)
            tryPassword(login, user, QStringLiteral("猜的密码%1").arg(i));
        EXPECT_EQ(terminated, 1);
    }
    // Each wait is taken after its failure has been counted, so the first one already costs 1000
    // ms.
    EXPECT_EQ(loginWaits, (QList<int>{1000, 2000, 3000}));
    const QString log = logText(m_home);
    // Each failure is logged with the user's name and id, while the three guesses share a prefix
    // so that one search below can rule them all out.
    EXPECT_EQ(log.count(QStringLiteral("用户“张三”(%1)登录失败").arg(user)), 3) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("猜的密码")));

    // A restart gives no fresh start: the count goes on.
    loginWaits.clear();
    Tloginfrm again(*sys, *shell);
    tryPassword(again, user, QStringLiteral("wrong"));
    EXPECT_EQ(loginWaits, QList<int>{4000});
    // A LoginThrottle built afresh on the same database sees the three earlier failures plus this
    // one.
    EXPECT_EQ(LoginThrottle(db()).Failures(user), 4);
}

TEST_F(ShellHome, AWaitCutShortByARestartIsServedBeforeTheNextTry)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("right"));
    LoginThrottle throttle(db());
    // Five failures, the last one just now, and the program killed during its wait.
    for (int i = 0; i < 5; ++i)
        throttle.RecordFailure(user, sys->GetNow());
    // Five failures earn 5000 ms. Moving the clock on by 1500 ms leaves 3500 ms, which is the wait
    // expected below even though the password is right.
    tick += 1500;
    Tloginfrm login(*sys, *shell);
    tryPassword(login, user, QStringLiteral("right"));
    EXPECT_EQ(loginWaits, QList<int>{3500});
    EXPECT_EQ(login.result(), QDialog::Accepted);
    // A good log-in forgets the failures.
    EXPECT_EQ(throttle.Failures(user), 0);
    EXPECT_EQ(throttle.RemainingMs(user, sys->GetNow()), 0);
}

TEST_F(ShellHome, FailuresOfOneUserDoNotSlowAnother)
{
    const int a = addUser(QStringLiteral("甲"), QStringLiteral("a"));
    const int b = addUser(QStringLiteral("乙"), QStringLiteral("b"));
    LoginThrottle throttle(db());
    for (int i = 0; i < 10; ++i)
        throttle.RecordFailure(a, sys->GetNow());
    Tloginfrm login(*sys, *shell);
    tryPassword(login, b, QStringLiteral("b"));
    // The list must be empty, so not even a wait of zero length is recorded for the other user.
    EXPECT_TRUE(loginWaits.isEmpty());
    EXPECT_EQ(login.result(), QDialog::Accepted);
}

TEST_F(ShellHome, AClockSetBackNeverMakesTheWaitLongerThanEarned)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("right"));
    LoginThrottle throttle(db());
    // The failure lies a year ahead of the present clock. Counting simply up to its end would give
    // a wait of over a year, but the result is capped at the 1000 ms that one failure earns.
    throttle.RecordFailure(user, sys->GetNow().addYears(1));
    EXPECT_EQ(throttle.RemainingMs(user, sys->GetNow()), 1000);
}

TEST_F(ShellHome, EscapeNeitherEndsTheLogInNorLogsAnybodyOff)
{
    // A user is already logged in here, so the form acts as a re-login and there is somebody whose
    // state could wrongly be changed.
    logInAs(addUser(QStringLiteral("张三"), QStringLiteral("pw")));
    db().exec(QStringLiteral("update BasicData_SysUser set vhrUserState=? where intID=?"),
              {QStringLiteral("登陆"), sys->User().ID().toInt()});
    Tloginfrm login(*sys, *shell);
    login.show();
    QApplication::processEvents();
    // Escape would by default reject a QDialog. It is sent to the password field and to the form
    // itself, as the key may arrive by either way.
    QTest::keyClick(login.EdtPsw, Qt::Key_Escape);
    QTest::keyClick(&login, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrUserState from BasicData_SysUser where intID=?"),
                          {sys->User().ID().toInt()}).toString(),
              QStringLiteral("登陆"));
}

TEST_F(ShellHome, LeavingAReLoginLogsTheLastUserOffAsExitDoes)
{
    struct Case
    {
        const char *name;
        std::function<void(Tloginfrm *)> leave;
    };
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("pw"));
    const QList<Case> cases = {
        {"Exit", [](Tloginfrm *l) { l->ImgClose->click(); }},
        {"WindowClosed", [](Tloginfrm *l) { l->close(); }},
        {"ThreeFailures", [user](Tloginfrm *l) {
             for (int i = 0; i < 3; ++i)
                 tryPassword(*l, user, QStringLiteral("wrong"));
         }},
    };
    for (const Case &c : cases) {
        logInAs(user);
        db().exec(QStringLiteral("update BasicData_SysUser set vhrUserState=? where intID=?"), {QStringLiteral("登陆"), user});
        // The counter adds up over the cases, so it is cleared for each one to be checked against
        // 1.
        terminated = 0;
        // Capturing c by reference is sound because the handler runs inside the Login call below,
        // within the same turn of the loop.
        onNextModal([&c](QWidget *w) { c.leave(qobject_cast<Tloginfrm *>(w)); });
        EXPECT_FALSE(Ulogin::Login(*sys, *shell)) << c.name;
        EXPECT_EQ(terminated, 1) << c.name;
        EXPECT_EQ(db().scalar(QStringLiteral("select vhrUserState from BasicData_SysUser where intID=?"), {user}).toString(),
                  QStringLiteral("未登陆"))
            << c.name;
        // Clears the failures a case may have left, so that no case starts with waits earned by
        // another, whatever their order in the list.
        LoginThrottle(db()).Reset(user);
    }
}

TEST_F(ShellHome, UserListShowsEveryActiveUserOnceWithRepeatsToldApartInOrder)
{
    const int a = addUser(QStringLiteral("王五"), QStringLiteral("a"));
    const int b = addUser(QStringLiteral("赵六"), QStringLiteral("b"));
    const int c = addUser(QStringLiteral("王五"), QStringLiteral("c"));
    const int d = addUser(QStringLiteral("王五"), QStringLiteral("d"));
    // The stopped user sits between two of the same name, so the list has to skip b without
    // upsetting the order or the naming of the others.
    db().exec(QStringLiteral("update BasicData_SysUser set bitIsStoped=1 where intID=?"), {b});
    Tloginfrm login(*sys, *shell);
    login.SelectUser(a);
    QStringList texts;
    QList<int> ids;
    for (int i = 0; i < login.CboUser->count(); ++i) {
        texts << login.CboUser->itemText(i);
        ids << login.CboUser->itemData(i).toInt();
    }
    // Only the last three entries are compared, because the test data already holds other users
    // ahead of the ones added here.
    EXPECT_EQ(texts.mid(texts.size() - 3),
              (QStringList{QStringLiteral("王五"), QStringLiteral("王五(%1)").arg(c), QStringLiteral("王五(%1)").arg(d)}));
    EXPECT_EQ(ids.mid(ids.size() - 3), (QList<int>{a, c, d}));
    EXPECT_FALSE(ids.contains(b));
    // Selection goes by id: the repeated name alone could not tell a from c or d.
    EXPECT_EQ(login.CboUser->currentData().toInt(), a);
}

} // namespace quellix::test
