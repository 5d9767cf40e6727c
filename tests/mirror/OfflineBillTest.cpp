// A bill paid by money card while the server was out of reach, through the
// cashier's payment: its pay row keeps the mirror's booking (minus the
// queued call), the replay writes the server's id into it, and a void
// refunds the card on the server exactly once, before the replay or after.
#include "MirrorFixture.h"

#include "payment/BillMultiPay.h"
#include "payment/CardAccountHooks.h"
#include "tests/payment/FakeCardBookings.h"

using namespace quellix;
using namespace quellix::test;

namespace {

class OfflineBillTest : public MirrorTest
{
protected:
    void SetUp() override
    {
        MirrorTest::SetUp();
        m_common.now = QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0));
        fullLoad();
        reachable = false;
        semiOffline(true);
        pay = std::make_unique<BillMultiPay>(*m_db, [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
        CardAccountHooks::Settings settings;
        settings.pointsRatio = [](int) { return 10.0; };
        hooks = std::make_unique<CardAccountHooks>(*pay, *mgr, settings);
        hooks->Connect();
        cards.cardInfo = [](int card) { return std::optional<PayCardInfo>(payCard(QStringLiteral("C%1").arg(card), 10000)); };
        pay->SetCardLookUp(&cards);
        pay->totals().shouldPayQuantity = 1;
        pay->totals().centRate = 1;
    }
    void TearDown() override
    {
        hooks.reset();
        pay.reset();
        MirrorTest::TearDown();
    }

    // Bill S1 paid 50 from the money card, booked and stored offline.
    void sellOffline()
    {
        billId = int(m_db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, intIsAccount, intCardID)"
                                               " values ('S1', '{B1}', 1, ?)"),
                                {moneyCard})
                         ? m_db->lastInsertId()
                         : 0);
        pay->SetMoneyCard(int(moneyCard));
        pay->ResetLines();
        pay->totals().shouldPayMoney = 50;
        const int line = pay->AddLine(pmMoneyCard);
        pay->SetLineMoneyCard(line, int(moneyCard), false);
        ASSERT_TRUE(pay->TypeAmount(line, 50).posted);
        ASSERT_TRUE(pay->IsFullyPaid());
        pay->BookPayments(billId, QStringLiteral("S1"));
        pay->WriteBookedPayments(billId);
    }
    int cardDetail()
    {
        return local(QStringLiteral("select ifnull(intCardDetailID,0) from Sale_BillPayDetails where intBillID=?"), {billId})
            .toInt();
    }
    void replay()
    {
        reachable = true;
        semiOffline(false);
        mirror->StartReplayMonitor(true, true);
        ASSERT_TRUE(waitFor([&] { return pending() == 0; }, 60000));
    }

    std::unique_ptr<BillMultiPay> pay;
    std::unique_ptr<CardAccountHooks> hooks;
    FakePayCardLookUp cards;
    int billId = 0;
};

TEST_F(OfflineBillTest, AReplayedBillIsVoidedWithOneRefundOnTheServer)
{
    sellOffline();
    ASSERT_LT(cardDetail(), 0);
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 300);
    replay();
    // Booked once, and the pay row names the server's booking now.
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 250);
    EXPECT_GT(cardDetail(), 0);
    EXPECT_TRUE(logged().filter(u("没找到")).isEmpty()) << logged().join(QLatin1Char('\n')).toStdString();

    pay->CancelStoredPayment(billId);
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 300);
    EXPECT_DOUBLE_EQ(cardCent(moneyCard), 40);
}

TEST_F(OfflineBillTest, ABillVoidedBeforeItsReplayIsNeverSent)
{
    sellOffline();
    ASSERT_LT(cardDetail(), 0);
    ASSERT_GT(pending(), 0);
    // Back online, the queue not sent yet: the void takes the calls out.
    reachable = true;
    semiOffline(false);
    pay->CancelStoredPayment(billId);
    EXPECT_EQ(pending(), 0);
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 300);

    replay();
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 300);
    EXPECT_DOUBLE_EQ(cardCent(moneyCard), 40);
    EXPECT_EQ(sentCount(QStringLiteral("localredu_remotecall")), 0);
}

} // namespace
