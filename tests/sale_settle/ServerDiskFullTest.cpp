// The chain server's data folder fills while a bill is settled: its answer
// says it stored nothing, and the shop takes it as a refusal, not as a lost
// answer to be looked up and repaired.
#include "SettleFixture.h"
#include "FailWrite.h"

#include <QFile>

#include <string>

namespace quellix::test {
namespace {

class ServerDiskFullSettle : public SettleTest, public ::testing::WithParamInterface<bool>
{
};

// Paid by money card and cash, line by line or in one batch: the server's
// own answer on a full data folder (every write into it fails with no space)
// leaves the bill unsettled, the card untouched, no journal and no record for
// the administrator, says the server's words, and once there is space the
// same bill settles.
TEST_P(ServerDiskFullSettle, IsARefusalWithNothingBookedJournaledOrKeptForRepair)
{
    QUELLIX_UNDER_FAILWRITE();
    if (GetParam()) {
        graph.reset();
        graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr, true);
    }
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);

    const QString full = m_dir.filePath(QStringLiteral("server-disk-full"));
    failwrite::Scope scope(m_remote->main.dir.path() + QStringLiteral("/*"));
    scope.nth(1).armFile(full).arm();
    {
        QFile arm(full);
        ASSERT_TRUE(arm.open(QIODevice::WriteOnly));
    }
    const QString message = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
    EXPECT_TRUE(scope.failed()) << "the server's data folder never failed a write";
    ASSERT_TRUE(QFile::remove(full));
    EXPECT_TRUE(message.contains(u("服务器磁盘空间不足，请求没有执行"))) << message.toStdString();
    EXPECT_FALSE(message.contains(u("未知"))) << message.toStdString();
    expectUnsettledWithNone(before, inStock);
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 0);
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());

    graph->mixedPayment(int(card), 60, 40);
    EXPECT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    expectSettledWithEveryBooking(before, inStock);
}

INSTANTIATE_TEST_SUITE_P(Payments, ServerDiskFullSettle, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "Batched" : "LineByLine"); });

} // namespace
} // namespace quellix::test
