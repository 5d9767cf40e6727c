#include "core/gui/MessageService.h"
#include "devices/Tdm_CardDevice.h"
#include "payment/ui/Tfm_RefreshCard.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/TestText.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quellix::test {
namespace {

// Card 1 is a money card with password "88", card 2 a count card.
Tfm_RefreshCard::Hooks refreshHooks()
{
    Tfm_RefreshCard::Hooks hooks;
    hooks.findCard = [](const QString &no) { return no == QLatin1String("A1") ? 1 : no == QLatin1String("B2") ? 2 : 0; };
    hooks.cardInfo = [](int card) {
        return card == 1 ? u("nCardID=1;sCardNo=A1;sMemberName=张三;bIsMoneyCard=True;bTimeCard=False;fSurplusMoney=120")
                         : u("nCardID=2;sCardNo=B2;sMemberName=李四;bIsMoneyCard=False;bTimeCard=True");
    };
    hooks.checkPassword = [](int card, const QString &password) { return card == 1 && password == QLatin1String("88"); };
    return hooks;
}

TEST(RefreshCard, LookUpRefusals)
{
    struct Case
    {
        int kind;
        const char *typed;
        const char *message;
    };
    for (const Case &c : {Case{1, "b2", "该卡不是储值卡"}, Case{2, "a1", "该卡不是次卡"}, Case{1, "zz", "该卡在本系统中不存在"}}) {
        MessageService::Script script;
        Tfm_RefreshCard dialog(c.kind, refreshHooks(), nullptr);
        QTest::keyClicks(&dialog, QString::fromLatin1(c.typed));
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(script.texts(), QStringList{u(c.message)}) << c.typed;
        EXPECT_EQ(dialog.Number(), QString()) << c.typed;
        EXPECT_EQ(dialog.CurrentStage(), Tfm_RefreshCard::Swipe) << c.typed;
    }
}

TEST(RefreshCard, PasswordThenConfirmedAndSwipeAgainAsksAgain)
{
    MessageService::Script script;
    Tfm_RefreshCard dialog(1, refreshHooks(), nullptr);
    QTest::keyClicks(&dialog, QStringLiteral("a1!"));
    EXPECT_EQ(dialog.Number(), QStringLiteral("A1"));
    QTest::keyClick(&dialog, Qt::Key_Return);
    ASSERT_EQ(dialog.CurrentStage(), Tfm_RefreshCard::Password);
    dialog.PasswordEdit()->setText(QStringLiteral("11"));
    dialog.CheckPassword();
    EXPECT_EQ(script.texts(), QStringList{u("未通过密码验证，请重新输入密码")});
    EXPECT_EQ(dialog.PasswordEdit()->text(), QString());
    dialog.PasswordEdit()->setText(QStringLiteral("88"));
    dialog.CheckPassword();
    EXPECT_EQ(dialog.CurrentStage(), Tfm_RefreshCard::Confirmed);
    EXPECT_EQ(dialog.Holder()->text(), u("张三"));
    dialog.show();
    shot(dialog, "Tfm_RefreshCard");
    dialog.SwipeAgain();
    EXPECT_EQ(dialog.CurrentStage(), Tfm_RefreshCard::Swipe);
    EXPECT_EQ(dialog.CardID(), 0);
}

// The window owns the card events while it is open and gives them back.
TEST(RefreshCard, EscAnswersNothingAndGivesTheCardEventsBack)
{
    Tdm_CardDevice device;
    int earlier = 0;
    device.OnCardStatusChanged = [&earlier] { ++earlier; };
    onNextModal<Tfm_RefreshCard>([](Tfm_RefreshCard *d) {
        QTest::keyClicks(d, QStringLiteral("A1"));
        QTest::keyClick(d, Qt::Key_Return);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(Tfm_RefreshCard::Execute(1, refreshHooks(), &device), 0);
    device.OnCardStatusChanged();
    EXPECT_EQ(earlier, 1);
}

} // namespace
} // namespace quellix::test
