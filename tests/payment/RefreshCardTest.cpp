/*
 * Drives the card dialog through its stages: a number typed as key presses and ended with Return,
 * then the password, then the confirmed card with its holder and figures. RefreshCardLookUp
 * answers the dialog's questions from four fixed cards, and the first constructor argument selects
 * whether a money card (1) or a count card (2) is wanted. MessageService::Script collects the
 * messages, so a test can check exactly what the cashier was told. The last test runs the dialog
 * modally with a card device to see that the device's handler is restored.
 */
#include "core/gui/MessageService.h"
#include "devices/Tdm_CardDevice.h"
#include "FakeCardBookings.h"
#include "payment/ui/Tfm_RefreshCard.h"
#include "tests/devices/FakeDeviceHost.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/TestText.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace quellix::test {
namespace {

// Every card has the password "88". Card 1 is a money card, card 2 a count card with one
// count item, card 3 a package bill's card (neither flag set by the money
// accounts), card 4 a number whose card cannot be read.
std::optional<PayCardInfo> refreshCardInfo(int card)
{
    PayCardInfo info;
    switch (card) {
    case 1:
        info = payCard(QStringLiteral("A1"), 100, 0, u("张三"));
        info.moneyCard = true;
        // The total of 120 differs from the 100 passed to payCard, so the figures test can tell
        // the two balances apart on the screen.
        info.surplusMoney = 120;
        info.creditMoney = 50;
        info.centSurplus = 12.5;
        info.cardTypeName = u("储值卡");
        break;
    case 2:
        info = payCard(QStringLiteral("B2"), 0, 0, u("李四"));
        info.timeCard = true;
        break;
    case 3:
        info = payCard(QStringLiteral("C3"), 300, 0, u("王五"));
        break;
    default:
        // Card 4 has a number that is found but no record, which separates "number unknown" from
        // "card cannot be read".
        return std::nullopt;
    }
    info.cardID = card;
    return info;
}

class RefreshCardLookUp : public FakePayCardLookUp
{
public:
    RefreshCardLookUp()
    {
        findCardByNumber = [](const QString &no) {
            const QStringList numbers{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3"), QStringLiteral("D4")};
            // indexOf gives -1 for an unknown number, so adding 1 turns it into 0, meaning no
            // card, and A1 to D4 into 1 to 4. The comparison is case-sensitive, so a typed "b2" is
            // found only because the dialog raises it to capitals.
            return int(numbers.indexOf(no)) + 1;
        };
        cardInfo = refreshCardInfo;
        checkCardPassword = [](int, const QString &password) { return password == QLatin1String("88"); };
        packageTimeItems = [](int card) {
            CardTimeItem item;
            item.payItem = u("洗发");
            item.surplusTime = 6;
            item.validSurplusTime = 4;
            // Only card 2 has a count item; its 6 left and 4 valid differ so that swapped columns
            // would show.
            return card == 2 ? QList<CardTimeItem>{item} : QList<CardTimeItem>();
        };
    }
};

TEST(RefreshCard, LookUpRefusals)
{
    struct Case
    {
        int kind;
        const char *typed;
        const char *message;
    };
    RefreshCardLookUp cards;
    // "zz" fails at the number and "d4" at the record, but both give the same message. C3 is
    // refused as a count card because its timeCard flag is not set.
    for (const Case &c : {Case{1, "b2", "该卡不是储值卡"}, Case{2, "a1", "该卡不是次卡"}, Case{1, "zz", "该卡在本系统中不存在"},
                          Case{2, "c3", "该卡不是次卡"}, Case{1, "d4", "该卡在本系统中不存在"}}) {
        // A new script for each case keeps the messages of earlier cases out of the comparison
        // below.
        MessageService::Script script;
        Tfm_RefreshCard dialog(c.kind, &cards, nullptr);
        QTest::keyClicks(&dialog, QString::fromLatin1(c.typed));
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(script.texts(), QStringList{u(c.message)}) << c.typed;
        // A refusal clears the typed number and stays at the swipe stage, so the next card can be
        // read at once.
        EXPECT_EQ(dialog.Number(), QString()) << c.typed;
        EXPECT_EQ(dialog.CurrentStage(), Tfm_RefreshCard::Swipe) << c.typed;
    }
}

TEST(RefreshCard, PasswordThenConfirmedAndSwipeAgainAsksAgain)
{
    MessageService::Script script;
    RefreshCardLookUp cards;
    Tfm_RefreshCard dialog(1, &cards, nullptr);
    QTest::keyClicks(&dialog, QStringLiteral("a1!"));
    // The small letter is raised and the "!" is dropped, leaving A1.
    EXPECT_EQ(dialog.Number(), QStringLiteral("A1"));
    QTest::keyClick(&dialog, Qt::Key_Return);
    ASSERT_EQ(dialog.CurrentStage(), Tfm_RefreshCard::Password);
    dialog.PasswordEdit()->setText(QStringLiteral("11"));
    dialog.CheckPassword();
    EXPECT_EQ(script.texts(), QStringList{u("未通过密码验证，请重新输入密码")});
    // A wrong password is wiped from the box, but the card is kept, so the right one can be
    // entered without another swipe.
    EXPECT_EQ(dialog.PasswordEdit()->text(), QString());
    dialog.PasswordEdit()->setText(QStringLiteral("88"));
    dialog.CheckPassword();
    EXPECT_EQ(dialog.CurrentStage(), Tfm_RefreshCard::Confirmed);
    EXPECT_EQ(dialog.Holder()->text(), u("张三"));
    dialog.show();
    shot(dialog, "Tfm_RefreshCard");
    dialog.SwipeAgain();
    EXPECT_EQ(dialog.CurrentStage(), Tfm_RefreshCard::Swipe);
    // Swiping again must also drop the confirmed card, or its number would still be answered for
    // the next one.
    EXPECT_EQ(dialog.CardID(), 0);
}

// The card's figures come from its record: the money card's balances, the
// count card's count items in the list.
TEST(RefreshCard, ConfirmedCardShowsItsFiguresAndCountItems)
{
    MessageService::Script script;
    RefreshCardLookUp cards;
    // The order matters: Return looks the card up and opens the password stage, and only then can
    // CheckPassword confirm it.
    const auto confirm = [](Tfm_RefreshCard &dialog, const char *number) {
        QTest::keyClicks(&dialog, QString::fromLatin1(number));
        QTest::keyClick(&dialog, Qt::Key_Return);
        dialog.PasswordEdit()->setText(QStringLiteral("88"));
        dialog.CheckPassword();
    };
    Tfm_RefreshCard money(1, &cards, nullptr);
    confirm(money, "a1");
    ASSERT_EQ(money.CurrentStage(), Tfm_RefreshCard::Confirmed);
    // The figures are searched for among the texts of all labels, so the test does not depend on
    // where each one stands.
    QStringList shown;
    for (const QLabel *label : money.findChildren<QLabel *>())
        shown << label->text();
    for (const QString &figure : {u("储值卡"), QStringLiteral("120.00"), QStringLiteral("100.00"), QStringLiteral("50.00"),
                                  QStringLiteral("12.5")})
        EXPECT_TRUE(shown.contains(figure)) << figure.toStdString();
    // A money card has no count items to list, so the table stays hidden.
    EXPECT_TRUE(money.TimeItems()->isHidden());

    Tfm_RefreshCard count(2, &cards, nullptr);
    confirm(count, "b2");
    ASSERT_EQ(count.CurrentStage(), Tfm_RefreshCard::Confirmed);
    EXPECT_EQ(count.CardID(), 2);
    EXPECT_EQ(count.Holder()->text(), u("李四"));
    ASSERT_EQ(count.TimeItems()->rowCount(), 1);
    EXPECT_EQ(count.TimeItems()->item(0, 1)->text(), u("洗发"));
    EXPECT_EQ(count.TimeItems()->item(0, 2)->text(), QStringLiteral("6"));
    EXPECT_EQ(count.TimeItems()->item(0, 3)->text(), QStringLiteral("4"));
    count.show();
    shot(count, "Tfm_RefreshCard_count");
    // Neither card may raise a message on the way to being confirmed.
    EXPECT_TRUE(script.texts().isEmpty());
}

// On a package bill the money accounts name the card: it pays a money line
// like a stored-value card (it is no count card).
TEST(RefreshCard, PackageBillCardPaysAMoneyLine)
{
    MessageService::Script script;
    RefreshCardLookUp cards;
    Tfm_RefreshCard dialog(1, &cards, nullptr);
    QTest::keyClicks(&dialog, QStringLiteral("c3"));
    QTest::keyClick(&dialog, Qt::Key_Return);
    // C3 lacks the moneyCard flag and still passes, while B2 is refused for the same kind: what
    // rules a card out here is being a count card, not the absence of that flag.
    EXPECT_EQ(dialog.CurrentStage(), Tfm_RefreshCard::Password);
    EXPECT_TRUE(script.texts().isEmpty());
    dialog.PasswordEdit()->setText(QStringLiteral("88"));
    dialog.CheckPassword();
    EXPECT_EQ(dialog.CurrentStage(), Tfm_RefreshCard::Confirmed);
    EXPECT_EQ(dialog.CardID(), 3);
}

// The window owns the card events while it is open and gives them back.
TEST(RefreshCard, EscAnswersNothingAndGivesTheCardEventsBack)
{
    Tdm_CardDevice device{scriptedPwdPrompt()};
    int earlier = 0;
    // This handler is set before the dialog opens, so it is the one that has to be back in place
    // afterwards.
    device.OnCardStatusChanged = [&earlier] { ++earlier; };
    // The steps are queued before Execute because that call does not return until the dialog
    // closes.
    onNextModal<Tfm_RefreshCard>([](Tfm_RefreshCard *d) {
        QTest::keyClicks(d, QStringLiteral("A1"));
        QTest::keyClick(d, Qt::Key_Return);
        // Escape comes at the password stage, with A1 already looked up; Execute must still answer
        // 0, since the card was not confirmed.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    RefreshCardLookUp cards;
    EXPECT_EQ(Tfm_RefreshCard::Execute(1, &cards, &device), 0);
    // Calling the handler by hand shows whose it is now. A count of exactly 1 also proves that the
    // dialog did not call the earlier handler while it was open.
    device.OnCardStatusChanged();
    EXPECT_EQ(earlier, 1);
}

} // namespace
} // namespace quellix::test
