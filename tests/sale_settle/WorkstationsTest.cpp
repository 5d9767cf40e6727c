// Workstations sharing one shop file, each a process of its own, against the
// chain's server behind a proxy that holds a named request: two settling the
// same bill at once, one starting while another settles, one dying while
// its booking is on its way, a booking request that reaches the server after
// its shop gave up, and a start-up repair killed halfway. Whatever happens,
// a settled bill's bookings stand once, an unsettled bill's none, and no
// run is left behind.
#include "HoldingProxy.h"
#include "SettleFixture.h"
#include "ShopProcess.h"

#include <QDir>

#include <memory>

namespace quellix::test {
namespace {

class Workstations : public SettleTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        SettleTest::SetUp();
        if (batched()) {
            graph.reset();
            graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr, true);
        }
        proxy = std::make_unique<HoldingProxy>(m_remote->main.url());
    }
    void TearDown() override
    {
        proxy.reset();
        SettleTest::TearDown();
    }
    bool batched() const { return GetParam(); }
    // The call that books the card's money.
    QString moneyBooking() const
    {
        return batched() ? QStringLiteral("CommonRemoteCall/card_batchpay") : QStringLiteral("Member_AccountConsume");
    }
    // Holds the money's booking (not its trial) until released.
    void holdMoneyBooking(int times = 1)
    {
        proxy->hold(moneyBooking(), HoldingProxy::kUntilReleased, times,
                    batched() ? QStringLiteral("dotest=0") : QStringLiteral("<bDoTest>false</bDoTest>"));
    }
    bool moneyBookingHeld(int count)
    {
        return QTest::qWaitFor([&] { return proxy->heldNow() == count; }, 60000);
    }
    // A workstation settling (or repairing) through the proxy.
    void start(ShopProcess &shop, const QString &step, int callTimeoutMSec = 0, bool stay = false)
    {
        shop.start(m_file, proxy->url(), int(card), billId, step, {batched(), callTimeoutMSec, stay});
    }
    bool moneyBookedOnServer(const QList<double> &before)
    {
        const bool booked = QTest::qWaitFor([&] { return cardOnServer()[0] == before[0] - 60; }, 20000);
        return booked;
    }
    int records() { return count(QStringLiteral("Card_AccountRepairRecords")); }

    std::unique_ptr<HoldingProxy> proxy;
};

// Both start at once: one claims the bill and books, the other is refused
// (the bill being settled elsewhere, or settled already) without booking.
TEST_P(Workstations, SettlingTheSameBillAtOnceChargesTheCardOnce)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    holdMoneyBooking(2);
    ShopProcess first, second;
    start(first, QStringLiteral("plain"));
    start(second, QStringLiteral("plain"));
    ASSERT_TRUE(moneyBookingHeld(1)) << first.said().toStdString() << second.said().toStdString();
    proxy->release();
    ASSERT_TRUE(first.finish());
    ASSERT_TRUE(second.finish());

    const QStringList settledBy = first.linesStarting(QStringLiteral("settled")) + second.linesStarting(QStringLiteral("settled"));
    const QStringList refused =
        first.linesStarting(QStringLiteral("refused: ")) + second.linesStarting(QStringLiteral("refused: "));
    EXPECT_EQ(settledBy.size(), 1) << first.said().toStdString() << second.said().toStdString();
    ASSERT_EQ(refused.size(), 1) << first.said().toStdString() << second.said().toStdString();
    EXPECT_TRUE(refused.first().startsWith(u("此单据正在其他工作站结算，请稍后再试。"))
                || refused.first().startsWith(u("此单据已经结算！")))
        << refused.first().toStdString();
    expectSettledWithEveryBooking(before, inStock);
    EXPECT_EQ(records(), 0);
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
    EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1] + 10}));
}

// A workstation that comes while another waits for its booking's answer is
// refused before it sends a single card call; the other settles whole.
TEST_P(Workstations, ASecondWorkstationIsRefusedBeforeItBooks)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    holdMoneyBooking();
    ShopProcess settling, second;
    start(settling, QStringLiteral("plain"));
    ASSERT_TRUE(moneyBookingHeld(1)) << settling.said().toStdString();
    const int sent = proxy->seen(moneyBooking());
    start(second, QStringLiteral("plain"));
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.linesStarting(QStringLiteral("refused: ")), QStringList{u("此单据正在其他工作站结算，请稍后再试。")})
        << second.said().toStdString();
    EXPECT_EQ(proxy->seen(moneyBooking()), sent);
    proxy->release();
    ASSERT_TRUE(settling.finish());
    EXPECT_EQ(settling.linesStarting(QStringLiteral("settled")).size(), 1) << settling.said().toStdString();
    expectSettledWithEveryBooking(before, inStock);
    EXPECT_EQ(records(), 0);
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
}

// One that comes after the bill was settled elsewhere sends nothing.
TEST_P(Workstations, ABillSettledElsewhereIsRefusedBeforeAnythingIsBooked)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    ShopProcess first, second;
    start(first, QStringLiteral("plain"));
    ASSERT_TRUE(first.finish());
    ASSERT_EQ(first.linesStarting(QStringLiteral("settled")).size(), 1) << first.said().toStdString();
    const int sent = proxy->seen(moneyBooking());
    start(second, QStringLiteral("plain"));
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.linesStarting(QStringLiteral("refused: ")), QStringList{u("此单据已经结算！")}) << second.said().toStdString();
    EXPECT_EQ(proxy->seen(moneyBooking()), sent);
    expectSettledWithEveryBooking(before, inStock);
}

// A workstation that starts while another waits for its booking's answer
// leaves that run alone: the other settles it whole.
TEST_P(Workstations, AStartingWorkstationLeavesARunGoingOnElsewhereAlone)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    holdMoneyBooking();
    ShopProcess settling, starting;
    start(settling, QStringLiteral("plain"));
    ASSERT_TRUE(moneyBookingHeld(1)) << settling.said().toStdString();
    start(starting, QStringLiteral("repair"));
    ASSERT_TRUE(starting.finish());
    EXPECT_TRUE(starting.linesStarting(QStringLiteral("repair done")).size() == 1) << starting.said().toStdString();
    EXPECT_EQ(starting.linesStarting(QStringLiteral("repaired: ")), QStringList{}) << starting.said().toStdString();
    proxy->release();
    ASSERT_TRUE(settling.finish());
    EXPECT_EQ(settling.linesStarting(QStringLiteral("settled")).size(), 1) << settling.said().toStdString();
    expectSettledWithEveryBooking(before, inStock);
    EXPECT_EQ(records(), 0);
}

// The workstation dies while its booking is on its way, and the booking
// lands; two workstations start at once: one of them takes it back.
TEST_P(Workstations, ARunWhoseWorkstationDiedIsRepairedOnce)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    holdMoneyBooking();
    ShopProcess dying;
    start(dying, QStringLiteral("plain"));
    ASSERT_TRUE(moneyBookingHeld(1)) << dying.said().toStdString();
    dying.kill();
    proxy->release();
    ASSERT_TRUE(moneyBookedOnServer(before));

    ShopProcess one, other;
    start(one, QStringLiteral("repair"));
    start(other, QStringLiteral("repair"));
    ASSERT_TRUE(one.finish());
    ASSERT_TRUE(other.finish());
    const QStringList texts = one.linesStarting(QStringLiteral("repaired: ")) + other.linesStarting(QStringLiteral("repaired: "));
    ASSERT_EQ(texts.size(), 1) << one.said().toStdString() << other.said().toStdString();
    EXPECT_TRUE(texts.first().contains(u("已撤销服务器上的"))) << texts.first().toStdString();
    expectUnsettledWithNone(before, inStock);
    EXPECT_EQ(records(), 0);
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
    // The marks of the ended workstations went with them; this program's
    // own is left at most.
    EXPECT_LE(QDir(m_dir.path()).entryList({QStringLiteral("SaleSettleJournal-*.owner")}, QDir::Files).size(), 1);
}

// The booking request is held past the shop's time-out: the shop gives up
// and finds nothing on the server; the request lands after that. The next
// start finds it and takes it back.
TEST_P(Workstations, ABookingThatLandsAfterTheShopGaveUpIsTakenBack)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    holdMoneyBooking();
    // The workstation goes on running (logged in) after it gave up.
    ShopProcess shop;
    start(shop, QStringLiteral("plain"), 4000, true);
    ASSERT_TRUE(shop.waitToSay(QStringLiteral("refused: "))) << shop.said().toStdString();
    const QStringList refused = shop.linesStarting(QStringLiteral("refused: "));
    EXPECT_TRUE(refused.first().startsWith(u("结算失败"))) << refused.first().toStdString();
    EXPECT_EQ(proxy->heldNow(), 1);
    proxy->release();
    ASSERT_TRUE(moneyBookedOnServer(before));
    shop.closeInput();
    ASSERT_TRUE(shop.finish());

    const QStringList texts = graph->settlement->RepairInterrupted();
    ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts.first().contains(u("已撤销"))) << texts.first().toStdString();
    expectUnsettledWithNone(before, inStock);
    EXPECT_EQ(records(), 0);
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
    // The bill settles as any other afterwards.
    graph->mixedPayment(int(card), 60, 40);
    EXPECT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    expectSettledWithEveryBooking(before, inStock);
}

// A repair killed after the server cancelled a booking and before the shop
// wrote that down: the next start's cancel is told "already cancelled",
// which is done, so nothing is left to retry.
TEST_P(Workstations, ARepairKilledHalfwayIsFinishedByTheNextStart)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    ShopProcess settling;
    start(settling, QStringLiteral("queued"));
    ASSERT_TRUE(settling.finish());
    ASSERT_TRUE(settling.crashed()) << settling.said().toStdString();
    ASSERT_TRUE(moneyBookedOnServer(before));

    // The server gives the money back and holds its answer until the
    // repairing workstation is dead.
    const QString cancel = batched() ? QStringLiteral("CommonRemoteCall/card_batchpaycancel")
                                     : QStringLiteral("Member_AccountConsumeCancel");
    server().script(cancel, ScriptedAnswer::late(60000));
    ShopProcess repairing;
    start(repairing, QStringLiteral("repair"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardOnServer()[0] == before[0]; }, 60000)) << repairing.said().toStdString();
    repairing.kill();
    server().clearScripts();

    const QStringList texts = graph->settlement->RepairInterrupted();
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(u("暂时无法撤销"))) << text.toStdString();
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
    expectUnsettledWithNone(before, inStock);
    EXPECT_EQ(records(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bookings, Workstations, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Batched" : "LineByLine"); });

} // namespace
} // namespace quellix::test

namespace quellix::test {
namespace {

// A booking sent without an answer that the server does not show is
// watched while its request may still land, and let go once it cannot.
TEST_F(SettleTest, ABookingWithoutAnAnswerIsWatchedOnlyWhileItCanStillLand)
{
    {
        SaleSettleJournal journal(m_file);
        const qint64 run = journal.open(SaleSettleJournal::Settle, billId, ref().billCode, ref().billGuid,
                                        settleNow().date(), QString(), settleNow());
        SaleSettleJournal::Booking money;
        money.kind = 1;   // the card's money
        money.payMode = pmMoneyCard;
        money.card = int(card);
        money.accountCate = Tdm_AccountMgr::Money;
        money.money = 60;
        journal.intent(run, money);
    }
    const QString file = QFileInfo(m_file).absoluteDir().filePath(QStringLiteral("SaleSettleJournal.db"));
    DbConnection journal(DbSettings{file}, QStringLiteral("journal-watch-look"));
    journal.open();
    const auto watched = [&] { return journal.scalar(QStringLiteral("select count(*) from SettleLateWatch")).toInt(); };

    EXPECT_EQ(graph->settlement->RepairInterrupted().size(), 1);
    EXPECT_EQ(journalRows(), 0);
    EXPECT_EQ(watched(), 1);
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
    EXPECT_EQ(watched(), 1);
    // Watched by this program for longer than a request can take to land:
    // let go.
    graph->settlement->SetLateBookingWindow(1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            graph->settlement->RepairInterrupted();
            return watched() == 0;
        },
        20000));
    EXPECT_EQ(cardOnServer()[0], 500);
}

} // namespace
} // namespace quellix::test
