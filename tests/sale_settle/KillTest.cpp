// A settlement killed (SIGKILL) at a scripted step in a helper process: the
// database stays sound and, after the next start's repair, the bill is
// either settled with every booking or unsettled with none.
#include "SettleFixture.h"

#include <QProcess>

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
    EXPECT_EQ(journalRows(), 0);
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());

    if (GetParam().settledAfterRepair) {
        EXPECT_TRUE(settled());
        EXPECT_EQ(payRows(), 2);
        EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1] + 10}));
        EXPECT_EQ(saleOutBills(), 1);
        EXPECT_DOUBLE_EQ(productAmount(1), inStock - 2);
        EXPECT_EQ(count(QStringLiteral("UpLoadData"), QStringLiteral("vhrDataName='Sale_Bill' and intDataID=?"), {billId}), 1);
    } else {
        EXPECT_FALSE(settled());
        EXPECT_EQ(payRows(), 0);
        EXPECT_EQ(cardOnServer(), before);
        EXPECT_EQ(count(QStringLiteral("Material_Bill"), QStringLiteral("intBillType=2")), 0);
        EXPECT_DOUBLE_EQ(productAmount(1), inStock);
        // Repaired, the bill settles as any other.
        graph->mixedPayment(int(card), 60, 40);
        EXPECT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
        EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1] + 10}));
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
// cannot know the outcome, so the repair keeps it for the administrator and
// says so; the bill stays unsettled.
TEST_F(SettleTest, KilledDuringABookingReportsTheBookingAsUnknown)
{
    server().script(QStringLiteral("Member_AccountConsume"), ScriptedAnswer::delay(2500));
    QProcess helper;
    helper.start(QStringLiteral(QUELLIX_SALE_SETTLE_HELPER), {m_file, m_remote->main.url(), QString::number(card),
                                                              QString::number(billId), QStringLiteral("inflight")});
    ASSERT_TRUE(helper.waitForFinished(120000));
    ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit) << helper.readAllStandardError().toStdString();

    EXPECT_EQ(m_db->scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    const QStringList texts = graph->settlement->RepairInterrupted();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(u("1 笔记账结果未知"))) << texts.first().toStdString();
    EXPECT_FALSE(settled());
    EXPECT_EQ(payRows(), 0);
    EXPECT_EQ(count(QStringLiteral("Material_Bill"), QStringLiteral("intBillType=2")), 0);
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords"), QStringLiteral("vhrBillCode=? and intCardID=? and decMoney=60"),
                    {ref().billCode, int(card)}),
              1);
    EXPECT_EQ(journalRows(), 0);
}

} // namespace
} // namespace quellix::test
