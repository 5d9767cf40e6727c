// The card password dialog of the card-password prompt: a change with the
// old password, the forgotten password through the protection code, the
// protection code itself, and the dialog driven as a person would.
#include "CardOperationsFixture.h"

#include "cards/CardPasswordChange.h"
#include "cards/ui/TfrmMemberCardPSW_WS.h"
#include "core/gui/MessageService.h"
#include "members/TDM_Member.h"
#include "tests/testmain/FormDriving.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;
using test::CardOperations;
using test::u;

namespace {

// Gives a change object that has found no card yet. What CheckCard and Forgot establish is used by
// later calls on the same object, so a test that relies on it keeps one object instead of asking
// for a new one.
CardPasswordChange changer(CardOperations &m)
{
    return CardPasswordChange(*m.dm, m.context);
}

// What the dialog is opened with.
CardOperationServices dialogServices(CardOperations &m)
{
    CardOperationServices s{m.services()};
    // The services hold the address of the fixture's settings, not a copy, so a test may still
    // change m.settings after this call; m must outlive the returned services.
    s.settings = &m.settings;
    return s;
}

} // namespace

TEST(CardPasswordDialog, TheChangeChecksInOrderAndNeedsTheOldPassword)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    const int lost = m.card(QStringLiteral("8002"), m.moneyType);
    // State 1 is what makes 8002 answer as a disabled card. Its row below gives the right old
    // password and two equal new ones, so nothing but the state can refuse it.
    m.svrExec(QStringLiteral("UPDATE SvrCards SET State=1 WHERE ID=?"), {lost});
    const struct
    {
        const char *card, *old, *password, *confirmation, *message;
    } cases[] = {
        {"9999", "111", "222", "222", "会员卡号不正确"},
        {"8001", "bad", "222", "222", "会员卡密码输入不正确,请重试."},
        {"8001", "111", "", "", "新密码不能为空！"},
        {"8001", "111", "222", "223", "新密码两次输入不一致！请重新输入"},
        {"8002", "111", "222", "222", "会员卡已经禁用！"},
        {"8001", "111", "222", "222", "会员卡密码修改成功！"},
    };
    // The successful row has to stay last: it turns the password of 8001 from 111 into 222, and a
    // row after it that still gives 111 would fail on the old password.
    for (const auto &c : cases) {
        // A new object for each row, so that a card found by one row cannot help the next.
        CardPasswordChange change = changer(m);
        EXPECT_EQ(change.Confirm(u(c.card), u(c.old), u(c.password), u(c.confirmation)).message, u(c.message))
            << c.message;
        // The row with "bad" starts the guard's wait on 8001. Without moving past it, the
        // following row would be answered with the wait and not with its own message.
        m.passPasswordWait();
    }
    EXPECT_TRUE(m.passwordIs(card, QStringLiteral("222")));
    EXPECT_TRUE(m.passwordIs(lost, QStringLiteral("111")));
}

TEST(CardPasswordDialog, FiveWrongOldPasswordsLockTheCard)
{
    CardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType);
    CardPasswordChange change = changer(m);
    // Starts at 1, so with five tries allowed this makes four wrong entries; the fifth, after the
    // loop, is the one answered with the lock.
    for (int i = 1; i < CardPasswordGuard::MaxTries; ++i) {
        EXPECT_EQ(change.CheckCard(QStringLiteral("8001"), QStringLiteral("bad")).message, u("会员卡密码输入不正确,请重试."));
        m.passPasswordWait();
    }
    EXPECT_EQ(change.CheckCard(QStringLiteral("8001"), QStringLiteral("bad")).message, CardPasswordGuard::LockedText());
    m.passPasswordWait();
    // The wait has already been passed here, so the refusal of the right password comes from the
    // lock alone.
    EXPECT_EQ(change.CheckCard(QStringLiteral("8001"), QStringLiteral("111")).message, CardPasswordGuard::LockedText());
    EXPECT_FALSE(change.HasCard());
}

TEST(CardPasswordDialog, ARightProtectionCodeLetsTheHolderSetANewPasswordWithoutTheOld)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    ASSERT_TRUE(m.dm->UpdateCardSafeKey(card, QStringLiteral("K9")));
    CardPasswordChange change = changer(m);
    EXPECT_EQ(change.Forgot(QString(), QStringLiteral("K9")).message, u("请输入会员卡卡号！"));
    EXPECT_EQ(change.Forgot(QStringLiteral("8001"), QString()).message, u("识别码不能为空！"));
    EXPECT_EQ(change.Forgot(QStringLiteral("9999"), QStringLiteral("K9")).message, u("会员卡号输入不正确！，请重试"));
    // Only this refusal is a wrong code for an existing card. The three before it need no wait
    // between them, but the right code below does need one after K8.
    EXPECT_EQ(change.Forgot(QStringLiteral("8001"), QStringLiteral("K8")).message, u("识别码错误，请重试！"));
    EXPECT_TRUE(m.passwordIs(card, QStringLiteral("111")));
    m.passPasswordWait();
    const CardPasswordChange::Outcome right = change.Forgot(QStringLiteral("8001"), QStringLiteral("K9"));
    EXPECT_EQ(right.message, u("识别码正确，请修改会员卡密码！"));
    EXPECT_EQ(right.focus, CardPasswordChange::fcNewPassword);
    // The old password is left empty on purpose: the right code given to the same object just
    // before stands in for it.
    EXPECT_EQ(change.Confirm(QStringLiteral("8001"), QString(), QStringLiteral("333"), QStringLiteral("333")).message,
              u("会员卡密码修改成功！"));
    EXPECT_TRUE(m.passwordIs(card, QStringLiteral("333")));
    // The proof served one change: the next one needs the password again.
    EXPECT_EQ(change.Confirm(QStringLiteral("8001"), QString(), QStringLiteral("444"), QStringLiteral("444")).message,
              u("会员卡密码输入不正确,请重试."));
}

TEST(CardPasswordDialog, TheProtectionCodeIsSetOnceOnAFoundCard)
{
    CardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType);
    CardPasswordChange change = changer(m);
    // Setting a code needs a card found by CheckCard first, so the order of these steps is the
    // point of the test: no card, found card, code set, second code refused.
    EXPECT_EQ(change.SetSafeKeyCheck().message, u("没有找到会员卡信息，请先[查找]出会员卡信息！"));
    ASSERT_TRUE(change.CheckCard(QStringLiteral("8001"), QStringLiteral("111")).ok);
    EXPECT_TRUE(change.SetSafeKey(QStringLiteral("K9")).ok);
    EXPECT_EQ(change.SetSafeKeyCheck().message, u("该会员卡已经申请了密码保护！"));
    EXPECT_TRUE(m.dm->CheckCardSafeKey(QStringLiteral("8001"), QStringLiteral("K9")));
}

TEST(CardPasswordDialog, ThePersonTypesNumberPasswordsAndConfirms)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    CardOperationServices s = dialogServices(m);
    // Changed after the services were made but before the dialog is built; the settings pointer in
    // s carries the values over.
    m.settings.needPSWSafe = true;
    m.settings.defaultCardPassword = QStringLiteral("470351");
    TfrmMemberCardPSW_WS dialog(s, QString());
    EXPECT_EQ(dialog.windowTitle(), u("会员卡密码修改"));
    dialog.show();
    dialog.activateWindow();
    // A widget reports hasFocus only in the active window, so the focus checks below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Collects the message texts from here on. The check after btnOKClick expects exactly one,
    // which also shows that typing and Return raised no message of their own.
    MessageService::Script script;
    QTest::keyClicks(dialog.CardNOEdit(), QStringLiteral("8001"));
    QTest::keyClick(dialog.CardNOEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.OldPasswordEdit()->hasFocus());
    QTest::keyClicks(dialog.OldPasswordEdit(), QStringLiteral("111"));
    // Return in the old password field looks the card up: the state text appears and the focus
    // moves on to the new password.
    QTest::keyClick(dialog.OldPasswordEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.StateLabel()->text(), u("启用"));
    EXPECT_TRUE(dialog.SafeKeyButton()->isEnabled());
    EXPECT_TRUE(dialog.NewPasswordEdit()->hasFocus());
    QTest::keyClicks(dialog.NewPasswordEdit(), QStringLiteral("555"));
    QTest::keyClicks(dialog.ConfirmEdit(), QStringLiteral("555"));
    // The picture has to be taken before the confirmation, because a successful change empties the
    // fields.
    test::shot(dialog, "card-password-change");
    dialog.btnOKClick();
    EXPECT_EQ(script.texts(), QStringList{u("会员卡密码修改成功！")});
    EXPECT_TRUE(m.passwordIs(card, QStringLiteral("555")));
    EXPECT_TRUE(dialog.CardNOEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.NewPasswordEdit()->text().isEmpty());
}

// Guessing a card's old password in the dialog as a person would, with the
// program started again half-way: the count goes on where it was.
TEST(CardPasswordDialog, GuessingGoesOnCountingAcrossARestart)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    CardOperationServices s = dialogServices(m);
    // Plays a number of complete attempts and returns the messages shown. Each attempt builds its
    // own dialog, so a count kept in the dialog would start from zero every time and the lock
    // would never come.
    const auto guess = [&](int times, const QString &password) {
        QStringList shown;
        for (int i = 0; i < times; ++i) {
            TfrmMemberCardPSW_WS dialog(s, QString());
            dialog.show();
            MessageService::Script script;
            QTest::keyClicks(dialog.CardNOEdit(), QStringLiteral("8001"));
            QTest::keyClicks(dialog.OldPasswordEdit(), password);
            // The new password and its confirmation are valid and equal, so the message can only
            // be about the old password or the lock.
            QTest::keyClicks(dialog.NewPasswordEdit(), QStringLiteral("555"));
            QTest::keyClicks(dialog.ConfirmEdit(), QStringLiteral("555"));
            dialog.btnOKClick();
            shown << script.texts();
            m.passPasswordWait();
        }
        return shown;
    };
    EXPECT_EQ(guess(3, QStringLiteral("bad")), QStringList(3, u("会员卡密码输入不正确,请重试.")));
    // Reopening the guard plays the restart. The three failures must be found again: 3 before, 1
    // after makes 4, still an ordinary refusal, and the next one is the fifth and locks.
    m.openGuard();
    EXPECT_EQ(m.guard->Failures(card), 3);
    EXPECT_EQ(guess(1, QStringLiteral("bad")), QStringList{u("会员卡密码输入不正确,请重试.")});
    EXPECT_EQ(guess(1, QStringLiteral("bad")), QStringList{CardPasswordGuard::LockedText()});
    m.openGuard();
    const int checks = m.main->receivedCount(QStringLiteral("CheckMemberCardPW"));
    EXPECT_EQ(guess(1, QStringLiteral("111")), QStringList{CardPasswordGuard::LockedText()});
    // An equal count of server calls proves that the right password was refused locally, from the
    // lock kept across the second reopening.
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("CheckMemberCardPW")), checks);
    EXPECT_TRUE(m.passwordIs(card, QStringLiteral("111")));
}
