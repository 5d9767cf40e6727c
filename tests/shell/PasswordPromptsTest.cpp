// The authorisation prompt and the screen lock ask a user's password as the
// log-in does: through its counts and waits in SysUser_LoginFailure, which
// outlive a restart, and never on an empty stored password.
#include "ShellFixture.h"

#include "shell/TPasswordDlg.h"
#include "shell/TfrmInputPSW.h"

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

} // namespace quellix::test
