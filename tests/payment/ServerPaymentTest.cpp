// The payment applied through the card-account client against the stand-in
// server's card ledger: what the server holds after a settlement, a failed
// settlement and a reversal.
#include "AccountFixture.h"
#include "FakeCardBookings.h"
#include "ItemFrameStub.h"

#include "payment/BillMultiPay.h"
#include "payment/CardAccountHooks.h"
#include "payment/PayTexts.h"

namespace quellix::test {
namespace {

// Four card lines on a bill with money card A bound (which earns 10 points
// per 100): A's money, A's points, member M's credit and money card B. The
// credit line is the one the test makes the server refuse.
class ServerPayment : public AccountTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        m = member(text("赵六"), 0, 100);
        a = card(cardType(1), m, 500, 500, 80);
        b = card(cardType(1), 0, 200, 200, 0);
        pay = std::make_unique<BillMultiPay>(*m_db, [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
        CardAccountHooks::Settings settings;
        settings.pointsRatio = [this](int card) { return card == int(a) ? 10.0 : 0.0; };
        bookings = std::make_unique<CardAccountHooks>(*pay, *mgr, settings);
        bookings->Connect();
        if (!GetParam()) {
            lineByLine = std::make_unique<FakeCardBookings>(bookings.get());
            lineByLine->byBatch = false;
            pay->SetCardBookings(lineByLine.get());
        }
        cards.memberCreditInfo = [this](int member) { return CardAccountHooks::MemberCreditInfo(*mgr, member); };
        pay->SetCardLookUp(&cards);
        cards.cardInfo = [this](int card) {
            PayCardInfo info = payCard(QStringLiteral("C%1").arg(card), cardMoney(card));
            info.centSurplus = cardCent(card);
            return std::optional<PayCardInfo>(info);
        };
        pay->totals().shouldPayQuantity = 1;
        pay->totals().centRate = 1;
        before = balances();
    }
    void fourLines(double credit)
    {
        pay->SetMoneyCard(int(a));
        pay->ResetLines();
        pay->totals().shouldPayMoney = 100 + credit;
        const int money = pay->AddLine(pmMoneyCard);
        pay->SetLineMoneyCard(money, int(a), false);
        ASSERT_TRUE(pay->TypeAmount(money, 40).posted);
        const int points = pay->AddLine(pmPoints);
        pay->SetLineMoneyCard(points, int(a), false);
        ASSERT_TRUE(pay->TypeAmount(points, 20).posted);
        const int owed = pay->AddLine(pmMemberCredit);
        pay->SetLineCreditMember(owed, int(m), false);
        pay->TypeAmount(owed, credit);
        const int other = pay->AddLine(pmMoneyCard);
        pay->SetLineMoneyCard(other, int(b), false);
        ASSERT_TRUE(pay->TypeAmount(other, 40).posted);
        ASSERT_TRUE(pay->IsFullyPaid());
    }
    QList<double> balances()
    {
        return {cardMoney(a), cardFund(a), cardCent(a), credit(m), cardMoney(b), cardFund(b)};
    }
    int rows() { return count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=5 and intType=1")); }

    qint64 m = 0, a = 0, b = 0;
    std::unique_ptr<BillMultiPay> pay;
    std::unique_ptr<CardAccountHooks> bookings;
    // Else the bill goes as one batch.
    std::unique_ptr<FakeCardBookings> lineByLine;
    FakePayCardLookUp cards;
    QList<double> before;
};

// Another station used up the member's credit after the line was typed, so
// the server refuses the credit line: every booking made before it, money
// and points alike, is taken back.
TEST_P(ServerPayment, RefusalAtTheThirdOfFourCardLinesLeavesEveryAccountAsBefore)
{
    fourLines(30);
    svrExec(QStringLiteral("UPDATE SvrCreditAccounts SET CreditLimitMoney=20 WHERE MemberID=?"), {m});
    const QString message = raised([&] { pay->ApplyPayments(5, QStringLiteral("S0005"), false); });
    EXPECT_TRUE(message.contains(text("超出会员挂账额度"))) << message.toStdString();
    EXPECT_EQ(balances(), before);
    EXPECT_EQ(liveDetails(), 0);
    EXPECT_EQ(rows(), 0);
}

TEST_P(ServerPayment, SettledThenReversedLeavesEveryAccountAsBefore)
{
    fourLines(30);
    pay->ApplyPayments(5, QStringLiteral("S0005"), false);
    EXPECT_EQ(rows(), 4);
    EXPECT_DOUBLE_EQ(cardMoney(a), 460);
    EXPECT_DOUBLE_EQ(credit(m), -30);
    EXPECT_DOUBLE_EQ(cardMoney(b), 160);
    // The bound card A earns 10 points per 100 of every money, credit and
    // card line, and gives up the 20 it paid with.
    EXPECT_DOUBLE_EQ(cardCent(a), 80 - 20 + 4 + 3 + 4);

    pay->ApplyPayments(5, QStringLiteral("S0005"), true);
    EXPECT_EQ(balances(), before);
    EXPECT_EQ(liveDetails(), 0);
    EXPECT_EQ(rows(), 0);
}

// The count settle was booked on the server but its rows could not be
// stored: the items' account details are taken back by themselves, as no
// stored row exists to find them by.
TEST_P(ServerPayment, CountSettleBookedButNotStoredGivesTheCountsBack)
{
    const qint64 packageCard = card(cardType(3), m, 0, 0, 0);
    const qint64 times = account(packageCard, 3, 501, 0, 100, 90, 4);
    pay->ResetLines();
    const int index = pay->AddLine(pmCountSettle);
    PayLine &settle = pay->lines()[index];
    settle.availableCardID = int(packageCard);
    settle.payMoney = 25;
    PaidItem item;
    item.id = 1;
    item.payDetailID = settle.id;
    item.itemDetailID = 31;
    item.accountID = int(times);
    item.payTime = 1;
    item.payMoney = 25;
    pay->paidItems().append(item);
    pay->totals().shouldPayMoney = 25;
    ItemFrameStub frame;
    frame.resolve = [](int detail) { return detail; };
    pay->SetBillItems(&frame);
    ASSERT_TRUE(pay->IsFullyPaid());
    m_db->exec(QStringLiteral("drop table Sale_PayItemTimeDetails"));

    const QString message = raised([&] { pay->ApplyPayments(5, QStringLiteral("S0005"), false); });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_DOUBLE_EQ(accountTimes(times), 4);
    EXPECT_EQ(liveDetails(), 0);
    EXPECT_EQ(rows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, ServerPayment, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Batch" : "LineByLine"; });

} // namespace
} // namespace quellix::test
