// A settlement killed (SIGKILL) at a scripted step in a helper process: the
// database stays sound and, after the next start's repair, the bill is
// either settled with every booking or unsettled with none.
#include "SettleFixture.h"

#include <QProcess>
#include <QTest>

#include <algorithm>

namespace quellix::test {
namespace {

struct KillStep
{
    const char *step;
    bool settledAfterRepair;
    int reported;   // texts of the repair
    int undone;     // bookings it took back on the server
};

class SettleKilled : public SettleTest, public ::testing::WithParamInterface<KillStep>
{
};

TEST_P(SettleKilled, LeavesASoundDatabaseThatTheRepairMakesWhole)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);

    QProcess helper;
    helper.start(QStringLiteral(QUELLIX_SALE_SETTLE_HELPER),
                 {m_file, m_remote->main.url(), QString::number(card), QString::number(billId),
                  QString::fromLatin1(GetParam().step)});
    ASSERT_TRUE(helper.waitForFinished(120000));
    ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit)
        << helper.readAllStandardOutput().toStdString() << helper.readAllStandardError().toStdString();

    EXPECT_EQ(m_db->scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    const QStringList texts = graph->settlement->RepairInterrupted();
    EXPECT_EQ(texts.size(), GetParam().reported) << texts.join(QLatin1Char('\n')).toStdString();
    if (GetParam().undone > 0 && !texts.isEmpty())
        EXPECT_TRUE(texts.first().contains(u("已撤销服务器上的 %1 笔").arg(GetParam().undone))) << texts.first().toStdString();
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());

    if (GetParam().settledAfterRepair) {
        expectSettledWithEveryBooking(before, inStock);
    } else {
        expectUnsettledWithNone(before, inStock);
        // Repaired, the bill settles as any other.
        graph->mixedPayment(int(card), 60, 40);
        EXPECT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
        expectSettledWithEveryBooking(before, inStock);
    }
}

const KillStep kKillSteps[] = {
    // The card's money, then the points of each pay line.
    {"book1", false, 1, 1},
    {"book2", false, 1, 2},
    {"mark", false, 1, 3},
    {"listing", false, 1, 3},
    {"queued", false, 1, 3},
    // Committed: nothing is left to do.
    {"settled", true, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Steps, SettleKilled, ::testing::ValuesIn(kKillSteps),
                         [](const auto &info) { return std::string(info.param.step); });

} // namespace
} // namespace quellix::test

namespace quellix::test {
namespace {

// Killed while the server was still booking the card's money: the shop
// cannot know the outcome, so the repair asks the server's list of the
// card's bookings. A booking that landed is taken back; one that never did
// leaves nothing behind, no record for the administrator either.
struct InFlight
{
    const char *name;
    ScriptedAnswer answer;
    bool lands;
};

class SettleKilledInFlight : public SettleTest, public ::testing::WithParamInterface<InFlight>
{
};

TEST_P(SettleKilledInFlight, TheRepairAsksTheServerAndLeavesNoPendingRecord)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    server().script(QStringLiteral("Member_AccountConsume"), GetParam().answer);
    QProcess helper;
    helper.start(QStringLiteral(QUELLIX_SALE_SETTLE_HELPER), {m_file, m_remote->main.url(), QString::number(card),
                                                              QString::number(billId), QStringLiteral("inflight")});
    ASSERT_TRUE(helper.waitForFinished(120000));
    ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit) << helper.readAllStandardError().toStdString();
    // The late answer comes to nobody; where the call landed, the server
    // holds its booking as the consumption verb writes it.
    QTest::qWait(3000);
    if (GetParam().lands) {
        svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus-60, FundSurplus=FundSurplus-60 WHERE ID=?"),
                {card});
        svrExec(QStringLiteral("INSERT INTO SvrCardAccountDetails (CardID, Money, SubFund, Times, BillCode) VALUES (?, 60, 60, 0, ?)"),
                {card, ref().billCode});
    }

    EXPECT_EQ(m_db->scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    const QStringList texts = graph->settlement->RepairInterrupted();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(GetParam().lands ? u("已撤销服务器上的 1 笔") : u("请重新结算")))
        << texts.first().toStdString();
    expectUnsettledWithNone(before, inStock);
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 0);
}

const InFlight kInFlight[] = {
    {"Landed", ScriptedAnswer{ScriptedAnswer::Kind::Fault, 2500, QStringLiteral("服务器忙"), 500, 1}, true},
    {"NeverLanded", ScriptedAnswer{ScriptedAnswer::Kind::Fault, 2500, QStringLiteral("服务器忙"), 500, 1}, false},
};

INSTANTIATE_TEST_SUITE_P(Answers, SettleKilledInFlight, ::testing::ValuesIn(kInFlight),
                         [](const auto &info) { return std::string(info.param.name); });

// A void killed at each of its steps: the next start finishes it, so the
// bill ends voided, the card and the stock as before the settlement, and no
// record is left for the administrator. The first cancel may be cut short
// on its way (the server gives the money back after the shop died).
struct VoidKillStep
{
    const char *step;
    bool slowCancel;
    bool batched = false;
};

class VoidKilled : public SettleTest, public ::testing::WithParamInterface<VoidKillStep>
{
};

TEST_P(VoidKilled, TheNextStartFinishesTheVoid)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    if (GetParam().slowCancel)
        server().script(QStringLiteral("Member_AccountConsumeCancel"), ScriptedAnswer::delay(2500));
    QProcess helper;
    QStringList args{m_file, m_remote->main.url(), QString::number(card), QString::number(billId),
                     QString::fromLatin1(GetParam().step)};
    if (GetParam().batched)
        args << QStringLiteral("batch");
    helper.start(QStringLiteral(QUELLIX_SALE_SETTLE_HELPER), args);
    ASSERT_TRUE(helper.waitForFinished(120000));
    ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit)
        << helper.readAllStandardOutput().toStdString() << helper.readAllStandardError().toStdString();
    if (GetParam().slowCancel)
        ASSERT_TRUE(QTest::qWaitFor([&] { return cardOnServer()[0] == before[0]; }, 10000));

    EXPECT_EQ(m_db->scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    const QStringList texts = graph->settlement->RepairInterrupted();
    EXPECT_LE(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());

    EXPECT_TRUE(graph->sale->IsBillBackOut(billId));
    EXPECT_EQ(payRows(), 0);
    EXPECT_EQ(cardOnServer(), before);
    EXPECT_EQ(saleOutBills(), 0);
    EXPECT_DOUBLE_EQ(productAmount(1), inStock);
    EXPECT_EQ(journalRows(), 0);
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 0);
    if (GetParam().batched) {
        // The card's money went and came back in the batch verbs.
        int batchCancels = 0;
        for (const ReceivedRequest &r : server().received(QStringLiteral("CommonRemoteCall")))
            if (r.arg(QStringLiteral("sCallName")).compare(QLatin1String("Card_BatchPayCancel"), Qt::CaseInsensitive) == 0)
                ++batchCancels;
        EXPECT_GE(batchCancels, 1);
    }
}

// In batch, the points go back one by one first and the card's money in
// one batch cancel last: killed after the points, the batch is left.
const VoidKillStep kVoidKillSteps[] = {
    {"void-cancel1", false}, {"void-cancel2", false}, {"void-inflight", true}, {"void-local", false},
    {"void-done", false},    {"void-cancel2", false, true}, {"void-local", false, true},
};

INSTANTIATE_TEST_SUITE_P(Steps, VoidKilled, ::testing::ValuesIn(kVoidKillSteps), [](const auto &info) {
    std::string name = info.param.step;
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name + (info.param.batched ? "Batched" : "");
});

} // namespace
} // namespace quellix::test
