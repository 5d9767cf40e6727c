#include "PayFixture.h"

#include "payment/PayTexts.h"

namespace quellix::test {
namespace {

// A bill of 88 paid as a whole by one wallet line, the bound money card 7
// earning points on it; the wallet side records what it was asked.
class WholeBillTrade : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        // The points start at 0, the value they must return to after a failed settlement.
        accounts.balances = {{QStringLiteral("points:7"), 0}};
        accounts.wire(*pay);
        pay->settings().alipayWhole = true;
        pay->settings().weChatWhole = true;
        pay->totals().shouldPayMoney = 88;
        // Differs from the 88 due so that the recorded charge, such as charge 1 88 100, shows both
        // sums arriving in their own places.
        pay->totals().beforePreferentMoney = 100;
        pay->totals().boundMoneyCard = 7;
        pay->SetTrades(&trades);
    }

    // The wallet side: records what it was asked.
    struct Trades final : IBillTrades
    {
        explicit Trades(WholeBillTrade &t) : t(t) {}
        int Charge(int kind, double money, double before) override
        {
            t.calls << QStringLiteral("charge %1 %2 %3").arg(kind).arg(money).arg(before);
            // The trade's id, or 0 when nothing was charged. A line of mode 22 arrives here as
            // kind 1 and one of mode 23 as kind 2.
            return t.chargeAnswer;
        }
        void GiveBack(int tradeId, int kind) override
        {
            // Recorded before the throw, so an attempt that fails still shows in the list; Link
            // does the same.
            t.calls << QStringLiteral("give back %1 %2").arg(tradeId).arg(kind);
            if (t.giveBackFails)
                throw Exception(u("退款失败"));
        }
        bool Confirm(const QString &question) override
        {
            t.calls << question;
            return t.answerYes;
        }
        int PaidTrade(int billId, int &kind) override
        {
            // The kind is 2 for whatever bill is asked about, and only bill 5 has a trade. This
            // look-up is not recorded in the calls.
            kind = 2;
            return billId == 5 ? 61 : 0;
        }
        void Link(int tradeId, int billId) override
        {
            t.calls << QStringLiteral("link %1 %2").arg(tradeId).arg(billId);
            if (t.linkFails)
                throw Exception(u("指定结算明细未找到"));
        }
        QString NotChargedText(int kind) override
        {
            return kind == 2 ? u("‘微信支付’未进行扣款或扣款未成功") : u("‘支付宝’未进行扣款或扣款未成功");
        }
        QString VoidQuestion(int kind) override { return QStringLiteral("void question %1").arg(kind); }
        WholeBillTrade &t;
    };

    void wholeLine(int mode) { typedLine(mode, 88); }

    StandInAccounts accounts;
    QStringList calls;
    // The same id PaidTrade gives for bill 5, so a settlement and its reversal speak of one trade.
    int chargeAnswer = 61;
    bool giveBackFails = false;
    bool linkFails = false;
    bool answerYes = true;
    Trades trades{*this};
};

TEST_F(WholeBillTrade, ChargesOnceAndKeepsTheTradeWithTheBill)
{
    wholeLine(22);
    pay->ApplyPayments(5, QStringLiteral("XS0005"), false);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("charge 1 88 100"), QStringLiteral("link 61 5")}));
    EXPECT_EQ(storedRows(5), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select intPayMode from Sale_BillPayDetails where intBillID=5")).toInt(), 22);
}

TEST_F(WholeBillTrade, NothingChargedStopsBeforeAnythingIsWritten)
{
    for (const int mode : {22, 23}) {
        SCOPED_TRACE(mode);
        // The payment object is kept between the rounds, so the line of the round before has to go
        // first.
        pay->lines().clear();
        wholeLine(mode);
        chargeAnswer = 0;
        EXPECT_EQ(raisedText([this] { pay->ApplyPayments(5, QStringLiteral("XS0005"), false); }),
                  mode == 22 ? u("‘支付宝’未进行扣款或扣款未成功") : u("‘微信支付’未进行扣款或扣款未成功"));
        EXPECT_EQ(storedRows(5), 0);
        EXPECT_EQ(accounts.bookings, 0);
    }
}

TEST_F(WholeBillTrade, WithTheWholeBillSwitchOffTheLineIsAnOrdinaryLine)
{
    pay->settings().weChatWhole = false;
    wholeLine(23);
    pay->ApplyPayments(5, QStringLiteral("XS0005"), false);
    // No wallet call at all, yet the row is stored like that of any other mode.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(storedRows(5), 1);
}

// A failure after the charge: the trade goes back, the card effects are
// undone and no row stays; when even the give-back fails the cashier hears
// that the money is still taken.
TEST_F(WholeBillTrade, AFailureAfterTheChargeGivesTheTradeBack)
{
    // A failed points booking comes before the link, so no link shows in those rows. In the last
    // row the give-back throws too: its own text does not appear, and the first error is kept with
    // a further line saying the money was not refunded.
    const struct
    {
        bool pointsFail, linkFails, giveBackFails;
        const char *message;
        QStringList calls;
    } cases[] = {
        {true, false, false, "结算失败: 卡账户扣款失败", {QStringLiteral("charge 2 88 100"), QStringLiteral("give back 61 2")}},
        {false, true, false, "指定结算明细未找到",
         {QStringLiteral("charge 2 88 100"), QStringLiteral("link 61 5"), QStringLiteral("give back 61 2")}},
        {true, false, true, "结算失败: 卡账户扣款失败\n本次交易未能退款，请在交易记录中核对本次交易并退款",
         {QStringLiteral("charge 2 88 100"), QStringLiteral("give back 61 2")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        pay->lines().clear();
        wholeLine(23);
        calls.clear();
        // The count carries over between the rounds, and the failure is set by its number: 1 fails
        // the first booking, 0 none.
        accounts.bookings = 0;
        accounts.failAtBooking = c.pointsFail ? 1 : 0;
        linkFails = c.linkFails;
        giveBackFails = c.giveBackFails;
        EXPECT_EQ(raisedText([this] { pay->ApplyPayments(5, QStringLiteral("XS0005"), false); }), u(c.message));
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(storedRows(5), 0);
        EXPECT_DOUBLE_EQ(accounts.balances.value(QStringLiteral("points:7")), 0);
    }
}

TEST_F(WholeBillTrade, ReversalOffersTheRefundAndGoesOnWhateverTheAnswer)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        pay->lines().clear();
        wholeLine(22);
        pay->ApplyPayments(5, QStringLiteral("XS0005"), false);
        // Drops the charge and link of the settlement, leaving only what the reversal does.
        calls.clear();
        answerYes = yes;
        giveBackFails = yes; // a refused give-back does not stop the void
        pay->ApplyPayments(5, QStringLiteral("XS0005"), true);
        // The question names kind 2 although the line of mode 22 was charged as kind 1: the
        // reversal goes by the trade found for the bill, not by the line.
        QStringList expected{QStringLiteral("void question 2")};
        if (yes)
            expected << QStringLiteral("give back 61 2");
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(storedRows(5), 0);
    }
    // A bill no trade paid asks nothing.
    calls.clear();
    // PaidTrade answers 0 for bill 6, so there is nothing to offer a refund for.
    pay->ApplyPayments(6, QStringLiteral("XS0006"), true);
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace
} // namespace quellix::test
