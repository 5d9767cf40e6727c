// The shop's own database fills while a bill is settled: the cashier reads
// the one text the program has for a full disk, not a second wording.
#include "SettleFixture.h"
#include "FailWrite.h"

#include "core/sys/DbErrorText.h"

namespace quellix::test {
namespace {

using LocalDiskFullSettle = SettleTest;

TEST_F(LocalDiskFullSettle, IsSaidWithTheProgramsOneTextForAFullDisk)
{
    QUELLIX_UNDER_FAILWRITE();
    graph->mixedPayment(int(card), 60, 40);
    QString message;
    {
        failwrite::Scope full(m_file + QStringLiteral("*"));
        full.ops(QStringLiteral("write")).nth(1).arm();
        message = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
        EXPECT_TRUE(full.failed()) << "the shop's database never failed a write";
    }
    EXPECT_TRUE(message.contains(DbErrorText::DiskFull())) << message.toStdString();
    EXPECT_EQ(message.count(QStringLiteral("磁盘")), DbErrorText::DiskFull().count(QStringLiteral("磁盘")))
        << message.toStdString();
}

} // namespace
} // namespace quellix::test
