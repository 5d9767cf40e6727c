// A bill paid by money card or count items while the server was out of
// reach, through the cashier's payment: its pay row keeps the mirror's
// booking (minus the queued call), the replay writes the server's id into
// it, and a void gives the card back on the server exactly once, before the
// replay or after.
#include "MirrorFixture.h"

#include "payment/BillMultiPay.h"
#include "payment/CardAccountHooks.h"
#include "tests/payment/FakeCardBookings.h"
#include "tests/payment/ItemFrameStub.h"

#include <string>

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
        // An old-style count card with five uses.
        countCard = card(cardType(2), m, 0, 0, 0);
        svrExec(QStringLiteral("UPDATE SvrCards SET TimeSurplus=5 WHERE ID=?"), {countCard});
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

    int newBill(const QString &code, qint64 cardId)
    {
        m_db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, intIsAccount, intCardID) values (?, ?, 1, ?)"),
                   {code, QStringLiteral("{%1}").arg(code), cardId});
        return int(m_db->lastInsertId());
    }
    // Bill `code` paid `money` from the money card (which earns 10 points
    // per 100), booked and stored.
    int sellByMoneyCard(const QString &code, double money)
    {
        const int bill = newBill(code, moneyCard);
        pay->SetMoneyCard(int(moneyCard));
        pay->ResetLines();
        pay->totals().shouldPayMoney = money;
        const int line = pay->AddLine(pmMoneyCard);
        pay->SetLineMoneyCard(line, int(moneyCard), false);
        EXPECT_TRUE(pay->TypeAmount(line, money).posted);
        EXPECT_TRUE(pay->IsFullyPaid());
        pay->BookPayments(bill, code);
        pay->WriteBookedPayments(bill);
        return bill;
    }
    // Bill S1 paid 50 from the money card, booked and stored offline.
    void sellOffline() { billId = sellByMoneyCard(QStringLiteral("S1"), 50); }
    // Bill S1 paid by count: one use of the package card's time item in
    // the bill's batch, or two uses of the old-style count card on their own.
    // Not `stored`: booked only, its rows not written yet.
    void sellCountOffline(bool oldStyle, bool stored = true)
    {
        billId = newBill(QStringLiteral("S1"), oldStyle ? countCard : packageCard);
        pay->ResetLines();
        if (oldStyle) {
            pay->totals().shouldPayMoney = 0;
            pay->totals().boundCountCard = int(countCard);
            pay->totals().shouldPayTimeOld = 2;
            const int line = pay->AddLine(pmOldCountCard);
            pay->lines()[line].timeCardID = int(countCard);
            pay->lines()[line].cardSurplusTime = 5;
            ASSERT_TRUE(pay->TypeTimes(line, 2).posted);
        } else {
            pay->totals().shouldPayMoney = 25;
            const int line = pay->AddLine(pmCountSettle);
            PayLine &settle = pay->lines()[line];
            settle.availableCardID = int(packageCard);
            settle.payMoney = 25;
            PaidItem item;
            item.id = 1;
            item.payDetailID = settle.id;
            item.itemDetailID = 31;
            item.accountID = int(timeItem);
            item.payTime = 1;
            item.payMoney = 25;
            pay->paidItems().append(item);
            frame.resolve = [](int detail) { return detail; };
            pay->SetBillItems(&frame);
        }
        ASSERT_TRUE(pay->IsFullyPaid());
        pay->BookPayments(billId, QStringLiteral("S1"));
        if (stored)
            pay->WriteBookedPayments(billId);
    }
    int cardDetail()
    {
        return local(QStringLiteral("select ifnull(intCardDetailID,0) from Sale_BillPayDetails where intBillID=?"), {billId})
            .toInt();
    }
    // The booking of the count the bill paid: the old style's on its pay
    // row, a time item's on its item row.
    int countDetail(bool oldStyle)
    {
        if (oldStyle)
            return cardDetail();
        return local(QStringLiteral("select ifnull(t.intAccountDetailID,0) from Sale_PayItemTimeDetails t join"
                                    " Sale_BillPayDetails p on p.intID=t.intPayDetailID where p.intBillID=?"),
                     {billId})
            .toInt();
    }
    // The uses left, on the server and in the mirror.
    double serverUses(bool oldStyle)
    {
        return oldStyle ? svrScalar(QStringLiteral("SELECT TimeSurplus FROM SvrCards WHERE ID=?"), {countCard}).toDouble()
                        : accountTimes(timeItem);
    }
    double mirrorUses(bool oldStyle)
    {
        return oldStyle ? local(QStringLiteral("select intTimeSurplus from su_member_Account where intID=?"),
                                {moneyAccountOf(countCard)})
                              .toDouble()
                        : local(QStringLiteral("select decTimeSurplus from su_member_Account where intID=?"), {timeItem})
                              .toDouble();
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
    ItemFrameStub frame;
    qint64 countCard = 0;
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

// The single verbs and the ledger number their bookings apart: bill S2's
// points, earned online, may carry the number the replay's ledger gave bill
// S1's offline points. Voiding S2 takes back S2's points, never S1's.
TEST_F(OfflineBillTest, AnotherBillsBookingOfTheSameNumberIsNotTakenForTheReplayedOne)
{
    sellOffline();
    replay();
    const int replayedPoints =
        local(QStringLiteral("select ifnull(intAddCentDetailID,0) from Sale_BillPayDetails where intBillID=?"), {billId})
            .toInt();
    ASSERT_GT(replayedPoints, 0);
    EXPECT_DOUBLE_EQ(cardCent(moneyCard), 45);
    // The single verb's next points detail gets the same number.
    if (replayedPoints > 1)
        svrExec(QStringLiteral("INSERT INTO SvrCentDetails (ID, CardID, Amount, BillCode, Cancelled) VALUES (?, 0, 0, 'X', 1)"),
                {replayedPoints - 1});
    const int other = sellByMoneyCard(QStringLiteral("S2"), 20);
    ASSERT_EQ(local(QStringLiteral("select ifnull(intAddCentDetailID,0) from Sale_BillPayDetails where intBillID=?"), {other})
                  .toInt(),
              replayedPoints);
    EXPECT_DOUBLE_EQ(cardCent(moneyCard), 47);

    pay->CancelStoredPayment(other);
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 250);
    EXPECT_DOUBLE_EQ(cardCent(moneyCard), 45);
}

// The queue's old rows are cleared at each start; the void of a bill
// replayed long before still finds its points in the server's ledger.
TEST_F(OfflineBillTest, ABillReplayedLongBeforeIsStillVoidedOnTheServer)
{
    sellOffline();
    replay();
    EXPECT_DOUBLE_EQ(cardCent(moneyCard), 45);
    m_db->exec(QStringLiteral("update su_LocalReduCallRecords set dtmCompleteTime=?"), {m_common.now.addDays(-11)});
    // The next start of the replay clears what it may.
    m_remote->svr->SetLocalReduCall(nullptr);
    mirror.reset();
    mirror = makeMirror();
    m_remote->svr->SetLocalReduCall(std::shared_ptr<ILocalReduCall>(mirror.get(), [](ILocalReduCall *) {}));
    const int asked = reachAsked;
    mirror->StartReplayMonitor(true, true);
    ASSERT_TRUE(waitFor([&] { return reachAsked > asked; }, 20000));

    pay->CancelStoredPayment(billId);
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 300);
    EXPECT_DOUBLE_EQ(cardCent(moneyCard), 40);
}

// Count items sold offline: a time item of a package card (in the bill's
// batch) or uses of an old-style count card (booked on their own).
class OfflineCountBill : public OfflineBillTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(OfflineCountBill, VoidedBeforeItsReplayIsNeverSent)
{
    const bool oldStyle = GetParam();
    const double before = serverUses(oldStyle);
    sellCountOffline(oldStyle);
    ASSERT_LT(countDetail(oldStyle), 0);
    ASSERT_GT(pending(), 0);
    EXPECT_DOUBLE_EQ(mirrorUses(oldStyle), before - (oldStyle ? 2 : 1));
    // Back online, the queue not sent yet: the void takes the call out.
    reachable = true;
    semiOffline(false);
    pay->CancelStoredPayment(billId);
    EXPECT_EQ(pending(), 0);
    EXPECT_DOUBLE_EQ(mirrorUses(oldStyle), before);

    replay();
    EXPECT_DOUBLE_EQ(serverUses(oldStyle), before);
    EXPECT_EQ(sentCount(QStringLiteral("localredu_remotecall")), 0);
    EXPECT_EQ(sentCount(QStringLiteral("Card_BatchPayCancel")), 0);
}

TEST_P(OfflineCountBill, ReplayedThenVoidedGivesTheUsesBackOnce)
{
    const bool oldStyle = GetParam();
    const double before = serverUses(oldStyle);
    sellCountOffline(oldStyle);
    replay();
    EXPECT_DOUBLE_EQ(serverUses(oldStyle), before - (oldStyle ? 2 : 1));
    EXPECT_GT(countDetail(oldStyle), 0);
    EXPECT_TRUE(logged().filter(u("没找到")).isEmpty()) << logged().join(QLatin1Char('\n')).toStdString();

    pay->CancelStoredPayment(billId);
    EXPECT_DOUBLE_EQ(serverUses(oldStyle), before);
    if (!oldStyle)
        EXPECT_DOUBLE_EQ(accountMoney(timeItem), 100);
}

// The settlement's local part failed after the uses were booked offline:
// taken back from the queue before any pay row names them, never sent.
TEST_P(OfflineCountBill, ASettlementThatCannotBeStoredTakesTheQueuedUsesBack)
{
    const bool oldStyle = GetParam();
    const double before = serverUses(oldStyle);
    sellCountOffline(oldStyle, false);
    ASSERT_GT(pending(), 0);
    EXPECT_TRUE(pay->TakeBackBookedPayments());
    EXPECT_EQ(pending(), 0);
    EXPECT_DOUBLE_EQ(mirrorUses(oldStyle), before);

    replay();
    EXPECT_DOUBLE_EQ(serverUses(oldStyle), before);
    EXPECT_EQ(sentCount(QStringLiteral("localredu_remotecall")), 0);
}

INSTANTIATE_TEST_SUITE_P(Items, OfflineCountBill, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "OldStyleCountCard" : "PackageTimeItem"); });

} // namespace
