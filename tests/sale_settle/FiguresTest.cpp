// The figures of a settled bill that its notices tell: the payment summary
// and the settlement SMS from the cashier's templates.
#include "SettleFixture.h"

#include "sale/SaleSettings.h"
#include "sale/SaleSettleFigures.h"

namespace quellix::test {
namespace {

// The tests write pay lines straight into the table and build the figures from them without
// running a settlement, so each expected number can be traced to the rows.
class SettleFigures : public SettleTest
{
protected:
    // Repeated calls add lines to the same bill; figures left out are stored as 0.
    void payLine(int mode, double money, int cardId, double addCent = 0, int times = 0, int timesLeft = 0,
                 double moneyLeft = 0)
    {
        insert(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intCardID, decAddCent,"
                              " intPayTime, intTimeCardSurplus, decMoneyCardSurplus) values (1, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {billId, mode, money, cardId, addCent, times, timesLeft, moneyLeft});
    }
    SaleNotices::SMSInput input(int cardId, const QString &telephone = QStringLiteral("13900000000"))
    {
        return {billId, cardId, false, settleNow(), telephone, u("张三"), QStringLiteral("C1")};
    }
};

TEST_F(SettleFigures, WalkInCashGetsTheCashTemplate)
{
    // The amount brings its own unit: 50 fills %1:s as 50元.
    graph->sale->SetText(SaleSettings::AfterAccountSMS_SendContent, u("%0:s 消费%1:s"));
    payLine(1, 50, 0);
    SaleSettleFigures figures(*m_db, *graph->sale);
    EXPECT_EQ(figures.BuildSettleSMS(input(0), u("一号店"), 0).text, u("26-12-14 消费50元"));
    // A telephone of spaces alone yields no text, though template and pay line are unchanged.
    EXPECT_TRUE(figures.BuildSettleSMS(input(0, QStringLiteral("  ")), u("一号店"), 0).text.isEmpty());
}

TEST_F(SettleFigures, CardPaymentReadsTheOldCardTemplateAsTheNewOne)
{
    graph->sale->SaveSMSContent(u("%3:s你好,你的会员卡%4:s本次消费%1:s,剩余%2:s,%0:s"));
    payLine(2, 30, int(card), 3, 0, 0, 70);
    payLine(4, 0, int(card), 0, 2, 8);
    payLine(1, 10, 0, 1);
    SaleSettleFigures figures(*m_db, *graph->sale);
    const SaleNotices::SettleSMS sms = figures.BuildSettleSMS(input(int(card)), u("一号店"), 0);
    // The saved wording 消费 is expected as 扣款, and the shop's name follows the date.
    EXPECT_EQ(sms.text, u("张三你好,你的会员卡C1本次扣款30元 2次,剩余70元 8次,26-12-14 一号店"));
    // The 10 paid without a card stays out.
    EXPECT_DOUBLE_EQ(sms.cardPaid, 30);
    EXPECT_DOUBLE_EQ(sms.timesPaid, 2);

    const SaleNotices::PaySummary summary = figures.GetBillPaySummary(billId);
    EXPECT_DOUBLE_EQ(summary.cardPaid, 30);
    // Points add up over lines with and without a card: 3 + 0 + 1.
    EXPECT_DOUBLE_EQ(summary.points, 4);
    EXPECT_DOUBLE_EQ(summary.timesPaid, 2);
    EXPECT_DOUBLE_EQ(summary.timesLeft, 8);
    // The zero balances on the two later lines must not replace the 70.
    EXPECT_DOUBLE_EQ(summary.balance, 70);
}

} // namespace
} // namespace quellix::test
