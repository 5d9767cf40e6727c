/*
 * Checks how the counts on a package card are matched to the items of a bill, and how the choice
 * made in the dialog reaches the payment. The fixture puts the bill's items and the card's counts
 * behind stubs and loads them into the payment object, and the tests open the dialog on its first
 * line. Complete writes the result to that line and to the payable items; TakePayableItems then
 * turns the assigned items into paid items.
 */
#include "PayFixture.h"

#include "core/gui/MessageService.h"
#include "payment/ui/Tfm_TimeCardPayOperate.h"
#include "tests/testmain/FormDriving.h"

#include <QTableWidget>

namespace quellix::test {
namespace {

// Builds one bill entry whose quantity equals the counts it needs. The money is for the whole
// entry, not per count: the wash needs 2 counts and is settled with 50 in all.
PayableItem payableEntry(int detail, int payItem, const char *name, double times, double money)
{
    PayableItem item;
    item.itemDetailID = detail;
    item.itemID = 100 + payItem;
    item.itemName = u(name);
    item.payItemID = payItem;
    item.payItemName = u(name);
    item.shouldPayTime = times;
    item.amount = times;
    item.payMoney = money;
    return item;
}

// The valid and the total surplus are set alike, so no count is left over that cannot be used. The
// account is what a payable item carries once this card item pays for it.
CardTimeItem cardItem(int payItem, const char *name, double valid, int account)
{
    CardTimeItem item;
    item.timeCardPayItemID = payItem;
    item.payItem = u(name);
    item.validSurplusTime = valid;
    item.surplusTime = valid;
    item.accountID = account;
    return item;
}

// A package card (4) whose wash item has 3 counts and whose cut item 0.5;
// the bill has a wash needing 2 counts, a cut needing 1 and a dye the card
// does not hold.
class TimeCardPay : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        frame.payable = QList<PayableItem>{payableEntry(-1, 501, "洗发", 2, 50), payableEntry(-2, 502, "剪发", 1, 30),
                                    payableEntry(-3, 503, "染发", 1, 90)};
        pay->SetBillItems(&frame);
        cardLookUp.packageTimeItems = [](int) {
            return QList<CardTimeItem>{cardItem(501, "洗发", 3, 31), cardItem(502, "剪发", 0.5, 32),
                                       cardItem(509, "护理", 4, 33)};
        };
        // The look-ups ignore the card number they are asked for, so whichever card is used gets
        // the same counts and the number K9.
        cardLookUp.cardInfo = [](int) { return std::optional<PayCardInfo>(payCard(QStringLiteral("K9"), 0, 0, u("王五"))); };
        pay->SetAvailableCard(4);
        // The figures match the three entries above: 3 items, 2 + 1 + 1 = 4 counts and 50 + 30 +
        // 90 = 170 money.
        pay->SetShouldPay(3, 4, 170, 170, 170);
        pay->lines()[0].payMode = pmCountSettle;
        pay->LoadPayableItems();
    }
    ItemFrameStub frame;
    FakePayCardLookUp cardLookUp;
};

TEST_F(TimeCardPay, MatchesTicksAndSettlesTheLine)
{
    MessageService::Script script;
    Tfm_TimeCardPayOperate dialog(4, *pay, 0, &cardLookUp);
    // The item the bill does not need is not listed; the wash is ticked
    // because the card holds enough, the cut is not.
    ASSERT_EQ(dialog.CardItems().size(), 2);
    EXPECT_TRUE(dialog.CardItems().at(0).payed);
    EXPECT_FALSE(dialog.CardItems().at(1).payed);
    EXPECT_FALSE(pay->payableItems().at(2).shouldPay);

    // The cut needs 1 count and the card has 0.5; the dye is not on the card at all. Each refusal
    // is returned and also shown as a message, which the script collects.
    EXPECT_EQ(dialog.TickCardItem(1, true), u("该计次项目余额不足"));
    EXPECT_EQ(dialog.TickPayable(2, true), u("当前卡不能用于支付该项目"));
    EXPECT_EQ(script.texts(), (QStringList{u("该计次项目余额不足"), u("当前卡不能用于支付该项目")}));
    dialog.show();
    shot(dialog, "Tfm_TimeCardPayOperate");

    // An empty text means the dialog settled the line. Only the wash was ticked, so the line gets
    // its 50, and the card keeps 3 - 2 = 1 count of it.
    EXPECT_EQ(dialog.Complete(), QString());
    const PayLine &line = pay->lines().first();
    EXPECT_DOUBLE_EQ(line.payMoney, 50);
    EXPECT_EQ(line.cardNo, QStringLiteral("K9"));
    EXPECT_EQ(line.afterPayTimeCardSurplus, u("洗发,1.00"));
    EXPECT_EQ(pay->payableItems().at(0).payDetailID, line.id);
    EXPECT_EQ(pay->payableItems().at(0).accountID, 31);

    ASSERT_TRUE(pay->TakePayableItems(0));
    ASSERT_EQ(pay->paidItems().size(), 1);
    EXPECT_EQ(pay->paidItems().first().accountID, 31);
    EXPECT_DOUBLE_EQ(pay->paidItems().first().payTime, 2);
    EXPECT_TRUE(pay->IsItemPaidByCard(-1));
}

TEST_F(TimeCardPay, NothingAssignedKeepsTheDialogOpenAndCancelKeepsTheMoney)
{
    MessageService::Script script;
    Tfm_TimeCardPayOperate dialog(4, *pay, 0, &cardLookUp);
    // The wash was the only item ticked on opening, so unticking it leaves the line with nothing
    // to settle.
    dialog.TickCardItem(0, false);
    EXPECT_EQ(dialog.Complete(), u("未选择当前次卡结算计次项目为支付"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // Opened without a card and cancelled: the line keeps its money.
    pay->lines()[0].payMoney = 12;
    onNextModal<Tfm_TimeCardPayOperate>([](Tfm_TimeCardPayOperate *d) { d->reject(); });
    EXPECT_FALSE(Tfm_TimeCardPayOperate::Execute(0, *pay, 0, &cardLookUp));
    EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, 12);
}

} // namespace
} // namespace quellix::test
