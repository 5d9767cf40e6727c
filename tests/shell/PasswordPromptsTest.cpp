// The authorisation prompt and the screen lock ask a user's password as the
// log-in does: through its counts and waits in SysUser_LoginFailure, which
// outlive a restart, and never on an empty stored password.
#include "ShellFixture.h"

#include "shell/TPasswordDlg.h"
#include "shell/TfrmInputPSW.h"
#include "shell/TfrmPswPrompt.h"
#include "shell/TfrmSetPassword.h"
#include "shell/Tloginfrm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace quellix::test {

namespace {

int failures(DbConnection &db, int userId)
{
    return db.scalar(QStringLiteral("select intFailCount from SysUser_LoginFailure where intUserID=?"), {userId}, 0)
        .toInt();
}

} // namespace

class PasswordPrompts : public ShellHome
{
protected:
    // Types into the prompt as a person does and presses its OK button.
    static void type(TfrmInputPSW &prompt, const QString &text)
    {
        prompt.edtPassword->clear();
        QTest::keyClicks(prompt.edtPassword, text);
        QTest::mouseClick(prompt.btnOK, Qt::LeftButton);
    }
    // The program started again: the users' module made anew over the
    // same database, nothing carried over in memory.
    void restart()
    {
        sysUser = std::make_unique<TDM_Model_SysUser>(sys->ADOConnSQL());
        remakeShell(*sysUser, fingerprint);
    }
    // A user whose password question is "宠物", answered "xiaobai".
    int addUserWithHint(const QString &name, const QString &password)
    {
        const int user = addUser(name, password);
        sysUser->UpdateOwnData(user, name, QStringLiteral("宠物"), QString(), QStringLiteral("xiaobai"));
        return user;
    }
    // Opens the password hint from the log-in window's button and gives it
    // these answers, as a person types them.
    void answerHintAtLogIn(int user, const QStringList &answers)
    {
        Tloginfrm login(*sys, *shell);
        login.SelectUser(user);
        bool opened = false;
        onNextModal([&](QWidget *w) {
            auto *hint = qobject_cast<TfrmPswPrompt *>(w);
            ASSERT_NE(hint, nullptr);
            opened = true;
            for (const QString &answer : answers) {
                hint->EdtPswPrompt->clear();
                QTest::keyClicks(hint->EdtPswPrompt, answer);
                QTest::mouseClick(hint->BitBtnGetPsw, Qt::LeftButton);
            }
            if (hint->isVisible())
                hint->reject();
        });
        QTest::mouseClick(login.ImgHint, Qt::LeftButton);
        EXPECT_TRUE(opened);
    }
    auto userCheck()
    {
        return [this](int id, const QString &pw) { return sys->CheckUserPassword(QString::number(id), pw); };
    }
};

TEST_F(PasswordPrompts, WrongPasswordsAtTheRightsPromptCountLikeLogInsAcrossARestart)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("userpw"));
    setRight(1003, user, 1, 1, 0);
    {
        TfrmInputPSW prompt(1, 0, userCheck(), user, QStringLiteral("管理员密码"), QStringLiteral("验证会员挂账"), *shell);
        prompt.show();
        ASSERT_EQ(prompt.cboUser->currentData().toInt(), user);
        for (int i = 0; i < 3; ++i) {
            type(prompt, QStringLiteral("guess%1").arg(i));
            EXPECT_EQ(prompt.lblMessage->text(), QStringLiteral("密码错误!"));
            EXPECT_TRUE(prompt.isVisible());
        }
    }
    EXPECT_EQ(failures(db(), user), 3);
    EXPECT_EQ(loginWaits, (QList<int>{1000, 2000, 3000}));
    const QString log = logText(m_home);
    EXPECT_TRUE(log.contains(QStringLiteral("用户“甲”(%1)授权确认失败：密码错误，连续第3次").arg(user))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("guess")));

    restart();
    TfrmInputPSW prompt(1, 0, userCheck(), user, QStringLiteral("管理员密码"), QStringLiteral("验证会员挂账"), *shell);
    prompt.show();
    type(prompt, QStringLiteral("guess3"));
    // The count went on where it was: the fourth wrong one waits longer.
    EXPECT_EQ(loginWaits.last(), 4000);
    EXPECT_EQ(failures(db(), user), 4);
    type(prompt, QStringLiteral("userpw"));
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(failures(db(), user), 0);
}

TEST_F(PasswordPrompts, ALogInsWaitIsServedBeforeThePromptTriesThePassword)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("userpw"));
    setRight(1003, user, 1, 1, 0);
    // Two failed log-ins just now, the last at this very moment.
    sysUser->Throttle().RecordFailure(user, sys->GetNow());
    sysUser->Throttle().RecordFailure(user, sys->GetNow());
    TfrmInputPSW prompt(1, 0, userCheck(), user, QString(), QStringLiteral("验证会员挂账"), *shell);
    prompt.show();
    type(prompt, QStringLiteral("userpw"));
    EXPECT_EQ(loginWaits, QList<int>{2000});
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
}

TEST_F(PasswordPrompts, AUserWithoutAPasswordConfirmsNothingAndIsToldToSetOne)
{
    // The seed's administrator has no password yet.
    ASSERT_TRUE(sysUser->StoredPassword(11).isEmpty());
    int checks = 0;
    TfrmInputPSW prompt(
        1, 0,
        [&](int id, const QString &pw) {
            ++checks;
            return sys->CheckUserPassword(QString::number(id), pw);
        },
        11, QStringLiteral("管理员密码"), QStringLiteral("作废前台收银单据"), *shell);
    prompt.show();
    ASSERT_EQ(prompt.cboUser->currentData().toInt(), 11);
    type(prompt, QString());
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_EQ(prompt.lblMessage->text(), QStringLiteral("用户“管理员”还没有登录密码，请先登录并设置密码"));
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(failures(db(), 11), 0);
    // Nor does the check itself take an empty password for an empty one.
    EXPECT_FALSE(sys->CheckUserPassword(QStringLiteral("11"), QString()));
    // Once he has set one, it confirms.
    sysUser->SetPassword(11, QStringLiteral("adminpw"));
    type(prompt, QStringLiteral("adminpw"));
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
}

TEST_F(PasswordPrompts, WrongPasswordsAtTheScreenLockCountLikeLogInsAcrossARestart)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    logInAs(user);
    {
        TPasswordDlg lock(*sys, *shell, TPasswordDlg::LockUse);
        lock.show();
        for (int i = 0; i < 2; ++i) {
            QTest::keyClicks(lock.Password, QStringLiteral("PW%1").arg(i));
            QTest::mouseClick(lock.OKBtn, Qt::LeftButton);
            EXPECT_TRUE(lock.isVisible());
        }
    }
    EXPECT_EQ(failures(db(), user), 2);
    EXPECT_EQ(loginWaits, (QList<int>{1000, 2000}));
    EXPECT_TRUE(logText(m_home).contains(QStringLiteral("用户“甲”(%1)解锁失败：密码错误，连续第2次").arg(user)));
    EXPECT_FALSE(logText(m_home).contains(QStringLiteral("PW0")));
    restart();
    TPasswordDlg lock(*sys, *shell, TPasswordDlg::LockUse);
    lock.show();
    QTest::keyClicks(lock.Password, QStringLiteral("PW2"));
    QTest::mouseClick(lock.OKBtn, Qt::LeftButton);
    EXPECT_EQ(loginWaits.last(), 3000);
    QTest::keyClicks(lock.Password, QStringLiteral("pw"));
    QTest::mouseClick(lock.OKBtn, Qt::LeftButton);
    EXPECT_EQ(lock.result(), QDialog::Accepted);
    EXPECT_EQ(failures(db(), user), 0);
}

// The password hint is no cheaper way in than the log-in: its wrong answers
// count with the user's wrong passwords, wait as they do, and neither closing
// the hint nor a restart starts the count again.
TEST_F(PasswordPrompts, WrongAnswersAtTheHintCountLikeLogInsAcrossReopeningAndARestart)
{
    const int user = addUserWithHint(QStringLiteral("甲"), QStringLiteral("pw"));
    answerHintAtLogIn(user, {QStringLiteral("guess1"), QStringLiteral("guess2"), QStringLiteral("guess3")});
    EXPECT_EQ(failures(db(), user), 3);
    answerHintAtLogIn(user, {QStringLiteral("guess4"), QStringLiteral("guess5")});
    EXPECT_EQ(failures(db(), user), 5);
    EXPECT_EQ(loginWaits, (QList<int>{1000, 2000, 3000, 4000, 5000}));
    EXPECT_EQ(shown().count(QStringLiteral("您的回答不正确，请重新输入后再试！")), 5);
    const QString log = logText(m_home);
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(log.contains(QStringLiteral("用户“甲”(%1)密码提示失败：回答错误，连续第%2次").arg(user).arg(n)))
            << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("guess")));

    restart();
    answerHintAtLogIn(user, {QStringLiteral("guess6")});
    EXPECT_EQ(failures(db(), user), 6);
    EXPECT_EQ(loginWaits.last(), 6000);
    // The log-in goes on with the same count.
    Tloginfrm login(*sys, *shell);
    login.SelectUser(user);
    login.EdtPsw->setText(QStringLiteral("wrong"));
    login.ImgOKClick();
    EXPECT_EQ(failures(db(), user), 7);
    EXPECT_EQ(loginWaits.last(), 7000);
    EXPECT_TRUE(sys->CheckUserPassword(QString::number(user), QStringLiteral("pw")));
}

// While the wait a user's wrong passwords earned runs, the hint checks no
// answer, the right one neither; afterwards the right answer sets a new
// password, and that is logged.
TEST_F(PasswordPrompts, TheHintRefusesWhileTheUsersWaitRunsAndLogsThePasswordItSets)
{
    const int user = addUserWithHint(QStringLiteral("甲"), QStringLiteral("pw"));
    // Two failed log-ins, the last at this very moment.
    sysUser->Throttle().RecordFailure(user, sys->GetNow());
    sysUser->Throttle().RecordFailure(user, sys->GetNow());
    TfrmPswPrompt hint(*shell, user, QStringLiteral("甲"), QStringLiteral("宠物"));
    hint.show();
    QTest::keyClicks(hint.EdtPswPrompt, QStringLiteral("xiaobai"));
    QTest::mouseClick(hint.BitBtnGetPsw, Qt::LeftButton);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("密码或回答错误次数过多，请2秒后再试！")});
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(failures(db(), user), 2);
    EXPECT_TRUE(sys->CheckUserPassword(QString::number(user), QStringLiteral("pw")));

    tick += 2000;
    onNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmSetPassword *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->EdtNewPsw->setText(QStringLiteral("new"));
        dialog->EdtConfirmPsw->setText(QStringLiteral("new"));
        dialog->btnOK->click();
    });
    hint.EdtPswPrompt->clear();
    QTest::keyClicks(hint.EdtPswPrompt, QStringLiteral("xiaobai"));
    QTest::mouseClick(hint.BitBtnGetPsw, Qt::LeftButton);
    EXPECT_EQ(hint.result(), QDialog::Accepted);
    EXPECT_TRUE(sys->CheckUserPassword(QString::number(user), QStringLiteral("new")));
    const QString log = logText(m_home);
    EXPECT_TRUE(log.contains(QStringLiteral("用户“甲”(%1)答对密码提示，重设了登录密码").arg(user))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("xiaobai")));
    EXPECT_FALSE(log.contains(QStringLiteral("new")));
}

} // namespace quellix::test
