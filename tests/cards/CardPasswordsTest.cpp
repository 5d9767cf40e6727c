/*
 * Drives the password side of the card forms against the test server: the guard that counts wrong
 * entries, the password page, the protection code, and the reset by identity. Attempts go through
 * a form or the reset object, and the outcome's message is compared with the expected text. The
 * guard works per card, so its count outlives a form and is shared by wrong passwords and wrong
 * codes. A wrong entry also starts a wait on the test's clock, which is why tests move the clock
 * between attempts unless the wait itself is being tested. Counting the CheckMemberCardPW calls
 * shows whether a refusal was made before the server was asked.
 */
#include "CardOperationsFixture.h"

#include "cards/MemberCardPSWReSet.h"

#include <gtest/gtest.h>

using namespace quellix;
using test::CardOperations;
using test::u;

TEST(CardPasswordGuard, FiveWrongEntriesInARowLockTheCardUntilTheAdministratorLiftsIt)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    m.card(QStringLiteral("8002"), m.moneyType);
    // Loads a card through a new form each time, so the run of failures cannot be held by the
    // form. The wait is passed after the attempt, so that the next answer is about the password or
    // the lock.
    const auto load = [&](const QString &no, const QString &password) {
        const MemberCardManage::Outcome o = m.form(MemberCardManage::pgLoss)->LoadCardByNO(no, password);
        m.passPasswordWait();
        return o;
    };
    // A right entry ends a run of wrong ones.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(load(QStringLiteral("8001"), QStringLiteral("bad")).message, u("会员卡密码输入不正确,请重试."));
    // Four failures stand at this point. If the right entry did not clear them, the first wrong
    // one below would be the fifth and would lock the card too early.
    EXPECT_TRUE(load(QStringLiteral("8001"), QStringLiteral("111")).ok);
    for (int i = 1; i < CardPasswordGuard::MaxTries; ++i)
        EXPECT_EQ(load(QStringLiteral("8001"), QStringLiteral("bad")).message, u("会员卡密码输入不正确,请重试."));
    EXPECT_EQ(load(QStringLiteral("8001"), QStringLiteral("bad")).message, CardPasswordGuard::LockedText());
    // Locked: even the right password is not asked of the server any more,
    // however long one waits.
    const int checks = m.main->received(QStringLiteral("CheckMemberCardPW")).size();
    // Two days are far beyond the wait, so a refusal after them shows that time does not lift the
    // lock.
    m.clock = m.clock.addDays(2);
    EXPECT_EQ(load(QStringLiteral("8001"), QStringLiteral("111")).message, CardPasswordGuard::LockedText());
    EXPECT_EQ(m.main->received(QStringLiteral("CheckMemberCardPW")).size(), checks);
    // Another card is not touched.
    EXPECT_TRUE(load(QStringLiteral("8002"), QStringLiteral("111")).ok);
    // Every failure is logged, never with what was typed.
    EXPECT_EQ(m.guardLog.size(), 4 + 5 + 1);
    // The log may name the card but must not hold the typed password, since a near miss would give
    // the real one away.
    for (const QString &line : m.guardLog)
        EXPECT_FALSE(line.contains(QStringLiteral("bad"))) << line.toStdString();
    EXPECT_TRUE(m.guardLog.last().contains(QString::number(card)));
    // The password page's "解除密码锁定" lifts it, and the card opens again.
    auto page = m.form(MemberCardManage::pgPassword);
    // The order matters: the first call lifts the lock, the second finds nothing left to lift, and
    // an unknown number gets its own answer.
    EXPECT_EQ(page->UnlockPassword(QStringLiteral("8001")).message, u("会员卡密码锁定已解除"));
    // The unlocking is logged with the name of the user who did it.
    EXPECT_TRUE(m.guardLog.last().contains(u("店长"))) << m.guardLog.last().toStdString();
    EXPECT_EQ(page->UnlockPassword(QStringLiteral("8001")).message, u("该卡密码没有被锁定"));
    EXPECT_EQ(page->UnlockPassword(QStringLiteral("9999")).message, u("会员卡号不正确"));
    EXPECT_TRUE(load(QStringLiteral("8001"), QStringLiteral("111")).ok);
}

TEST(CardPasswordGuard, TheWaitAfterAWrongEntryRefusesWithoutAskingTheServer)
{
    CardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType);
    // One form is kept for all attempts here, and the clock stands still until the test moves it.
    // The second attempt therefore sees the full 1000 ms still to go.
    auto f = m.form(MemberCardManage::pgLoss);
    EXPECT_EQ(f->LoadCardByNO(QStringLiteral("8001"), QStringLiteral("bad")).message, u("会员卡密码输入不正确,请重试."));
    const int checks = m.main->receivedCount(QStringLiteral("CheckMemberCardPW"));
    // At once again, even with the right one: refused, not counted, not sent.
    EXPECT_EQ(f->LoadCardByNO(QStringLiteral("8001"), QStringLiteral("111")).message, CardPasswordGuard::WaitText(1000));
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("CheckMemberCardPW")), checks);
    // Moves the clock by exactly the delay after one failure, not a millisecond more: the wait is
    // over once its full length has passed.
    m.clock = m.clock.addMSecs(CardPasswordGuard::DelayMs(1));
    EXPECT_TRUE(f->LoadCardByNO(QStringLiteral("8001"), QStringLiteral("111")).ok);
}

TEST(CardPasswordPage, ChangingThePasswordChecksStateAndEntries)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    const int lost = m.card(QStringLiteral("8002"), m.moneyType);
    m.svrExec(QStringLiteral("UPDATE SvrCards SET State=1 WHERE ID=?"), {lost});
    // Every row gives the right old password, so no wait builds up between them. The blanks in the
    // second row count as no password, and the successful row is last because it changes the
    // password the others rely on.
    const struct
    {
        const char *card, *password, *confirmation, *message;
    } cases[] = {
        {"8002", "222", "222", "会员卡已经禁用"},
        {"8001", " ", " ", "请输入密码"},
        {"8001", "222", "223", "两次密码输入不一致"},
        {"8001", "222", "222", "操作成功"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m.form(MemberCardManage::pgPassword)
                      ->ChangePasswordClick(u(c.card), QStringLiteral("111"), u(c.password), u(c.confirmation))
                      .message,
                  u(c.message))
            << c.message;
    EXPECT_TRUE(m.passwordIs(card, QStringLiteral("222")));
}

TEST(CardPasswordPage, ARightProtectionCodeLetsTheHolderSetANewPasswordWithoutSeeingTheOld)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    auto f = m.form(MemberCardManage::pgPassword);
    // No code yet: one can be set on the loaded card, once.
    EXPECT_EQ(f->SetSafeKeyCheck().message, u("没有找到会员卡信息，请先查找出会员卡信息！"));
    // Loading the card on the same form is what turns the refusal above into permission to set a
    // code.
    ASSERT_TRUE(f->LoadCardByNO(QStringLiteral("8001"), QStringLiteral("111")).ok);
    EXPECT_FALSE(f->HasSafeKey());
    EXPECT_TRUE(f->SetSafeKey(QStringLiteral("K9")).ok);
    EXPECT_EQ(f->SetSafeKeyCheck().message, u("该会员卡已经申请了密码保护！"));
    // A second form reads the card anew, so HasSafeKey here shows that the code was stored and not
    // merely remembered by the first form.
    auto reloaded = m.form(MemberCardManage::pgPassword);
    ASSERT_TRUE(reloaded->LoadCardByNO(QStringLiteral("8001"), QStringLiteral("111")).ok);
    EXPECT_TRUE(reloaded->HasSafeKey());
    // The loaded card must not show the code in plain text.
    EXPECT_NE(reloaded->cardText(QStringLiteral("SafeKey")), QStringLiteral("K9"));

    // This form never loads the card with its password; the right code alone has to open the
    // change.
    auto forgot = m.form(MemberCardManage::pgPassword);
    const struct
    {
        const char *card, *code, *message;
    } refusals[] = {
        {"", "K9", "请输入会员卡卡号！"},
        {"8001", "", "识别码不能为空！"},
        {"9999", "K9", "会员卡号输入不正确,请重试"},
        {"8001", "K8", "识别码错误,请重试"},
    };
    for (const auto &c : refusals) {
        EXPECT_EQ(forgot->CheckSafeKey(u(c.card), u(c.code), QString()).message, u(c.message)) << c.message;
        // Needed after the K8 row, whose wrong code starts the wait. Without it the right code
        // below would be refused for coming too soon.
        m.passPasswordWait();
    }
    const MemberCardManage::Outcome right = forgot->CheckSafeKey(QStringLiteral("8001"), QStringLiteral("K9"), QString());
    ASSERT_TRUE(right.ok) << right.message.toStdString();
    EXPECT_EQ(right.message, u("识别码正确，请修改会员卡密码！"));
    EXPECT_EQ(right.focus, MemberCardManage::fcNewPassword);
    // The holder may set a new password, but the old one is not handed to the form.
    EXPECT_TRUE(forgot->cardText(QStringLiteral("Password")).isEmpty());
    EXPECT_EQ(forgot->ChangePasswordClick(QStringLiteral("8001"), QString(), QStringLiteral("654321"), QStringLiteral("654321")).message,
              u("操作成功"));
    EXPECT_TRUE(m.passwordIs(card, QStringLiteral("654321")));
    // Wrong codes count as wrong passwords of the card.
    for (int i = 1; i < CardPasswordGuard::MaxTries; ++i) {
        m.passPasswordWait();
        forgot->CheckSafeKey(QStringLiteral("8001"), QStringLiteral("K8"), QString());
    }
    m.passPasswordWait();
    EXPECT_EQ(forgot->CheckSafeKey(QStringLiteral("8001"), QStringLiteral("K8"), QString()).message, CardPasswordGuard::LockedText());
    // No wait is passed before this one: a locked card answers with the lock text, even to the
    // right code.
    EXPECT_EQ(forgot->CheckSafeKey(QStringLiteral("8001"), QStringLiteral("K9"), QString()).message, CardPasswordGuard::LockedText());
}

TEST(CardPasswordReset, TheHolderIsIdentifiedThenSetsSixDigits)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    // One object serves both steps, because Verify remembers the identified card and
    // SetNewPassword, which is given no card, works on it.
    MemberCardPSWReSet reset(*m.dm, m.context);
    // Either the mobile number or the identity number is required, and the table uses the mobile.
    // The last row types the card number in full-width digits and must still find 8001.
    const struct
    {
        const char *card, *mobile, *idCard, *message;
        bool ok;
    } verifications[] = {
        {"", "13800000001", "", "请输入会员卡号!", false},
        {"8001", "", "", "请输入会员正确的【移动电话】或者【身份证号】!", false},
        {"9999", "13800000001", "", "没有找到该卡的相关信息", false},
        {"8001", "13800000002", "", "验证失败", false},
        {"８００１", "13800000001", "", "验证成功，请设置新密码!", true},
    };
    for (const auto &c : verifications) {
        QString message;
        EXPECT_EQ(reset.Verify(u(c.card), u(c.mobile), u(c.idCard), message), c.ok) << c.message;
        EXPECT_EQ(message, u(c.message));
        m.passPasswordWait();
    }
    EXPECT_EQ(reset.IdentifiedCardID(), card);
    // The entries go through the checks one after another: empty, five digits, six characters with
    // a letter, no repetition, a different repetition. Only the last row returns 1 and stores the
    // password.
    const struct
    {
        const char *password, *confirmation, *message;
        int result;
    } entries[] = {
        {"", "", "请输入新密码!", 0},
        {"12345", "12345", "请输入6位数字的新密码!", 0},
        {"12345a", "12345a", "请输入6位数字的新密码!", 0},
        {"123456", "", "请再次重复输入新密码!", 0},
        {"123456", "123457", "两次输入的密码不一致，请重新输入!", 0},
        {"123456", "123456", "恭喜你!新密码设置成功了!", 1},
    };
    for (const auto &c : entries) {
        QString message;
        EXPECT_EQ(reset.SetNewPassword(u(c.password), u(c.confirmation), message), c.result) << c.message;
        EXPECT_EQ(message, u(c.message));
    }
    EXPECT_TRUE(m.passwordIs(card, QStringLiteral("123456")));
    EXPECT_FALSE(MemberCardPSWReSet::AcceptsPasswordChar(QLatin1Char('a')));
}
