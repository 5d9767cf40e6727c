// The shop's own database fills while a bill is settled: the cashier reads
// the one text the program has for a full disk, not a second wording.
#include "SettleFixture.h"
#include "FailWrite.h"

#include "core/sys/DbErrorText.h"

#include <QRegularExpression>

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

// The count a text gives of the card bookings taken back on the server; -1
// when it gives none.
int takenBackCount(const QString &text)
{
    static const QRegularExpression said(
        QStringLiteral("(?:服务器上本单的 (\\d+) 笔会员卡记账已撤销|已撤销服务器上的 (\\d+) 笔会员卡记账|已撤销 (\\d+) 笔会员卡记账)"));
    const QRegularExpressionMatch m = said.match(text);
    if (!m.hasMatch())
        return -1;
    for (int i = 1; i <= 3; ++i)
        if (!m.captured(i).isEmpty())
            return m.captured(i).toInt();
    return -1;
}

// A batch settlement booked on the server fails at its commit while the
// shop's disk fills at each write in turn from the batch's answer on: what
// the cashier is told the server took back, and what the next start's
// repair tells, is one count, the bookings the server holds cancelled.
TEST_F(LocalDiskFullSettle, AFailedBatchAndTheNextStartTellOneCountOfWhatTheServerTookBack)
{
    QUELLIX_UNDER_FAILWRITE();
    graph.reset();
    graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr, true);
    const QList<double> before = cardOnServer();
    // The card's money in the ledger, the points it earned in their own list.
    const auto cancelledOnServer = [&] {
        return svrScalar(QStringLiteral("SELECT count(*) FROM SvrAccountDetails WHERE Cancelled=1")).toInt()
               + svrScalar(QStringLiteral("SELECT count(*) FROM SvrCentDetails WHERE Cancelled=1")).toInt();
    };
    const QString folder = QFileInfo(m_file).absolutePath() + QStringLiteral("/*");
    // The writes of the shop's folder from the batch's answer to the end of
    // a settlement that fails at its commit.
    long writes = 0;
    {
        failwrite::Scope counting(folder);
        counting.ops(QStringLiteral("write,fsync"));
        graph->OnBatchAnswered = [&] { counting.arm(); };
        graph->OnSaleClock = [] { throw Exception(QStringLiteral("账单设置已结失败")); };
        graph->mixedPayment(int(card), 60, 40);
        raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
        writes = counting.count();
        graph->OnSaleClock = nullptr;
        graph->OnBatchAnswered = nullptr;
    }
    ASSERT_GT(writes, 0);
    ASSERT_FALSE(settled());
    ASSERT_EQ(cardOnServer(), before);
    int told = 0;
    graph->OnSaleClock = [] { throw Exception(QStringLiteral("账单设置已结失败")); };
    for (long n = 1; n <= writes; ++n) {
        SCOPED_TRACE(n);
        const int cancelledBefore = cancelledOnServer();
        QString message;
        {
            failwrite::Scope full(folder);
            full.ops(QStringLiteral("write,fsync")).nth(n);
            graph->OnBatchAnswered = [&] { full.arm(); };
            graph->mixedPayment(int(card), 60, 40);
            message = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
            graph->OnBatchAnswered = nullptr;
        }
        ASSERT_FALSE(settled()) << message.toStdString();
        const int atFailure = takenBackCount(message);
        const int afterFailure = cancelledOnServer() - cancelledBefore;
        if (atFailure >= 0)
            EXPECT_EQ(atFailure, afterFailure) << message.toStdString();
        // The next start, on a disk with room again.
        const QStringList texts = graph->settlement->RepairInterrupted();
        const int taken = cancelledOnServer() - cancelledBefore;
        for (const QString &text : texts) {
            const int atRepair = takenBackCount(text);
            if (atRepair >= 0) {
                EXPECT_EQ(atRepair, taken) << text.toStdString();
                if (atFailure >= 0) {
                    EXPECT_EQ(atRepair, atFailure) << message.toStdString() << " / " << text.toStdString();
                    ++told;
                }
            }
        }
        EXPECT_EQ(cardOnServer(), before) << message.toStdString();
        EXPECT_EQ(journalRows(), 0) << message.toStdString();
    }
    graph->OnSaleClock = nullptr;
    // Some write left the run to the next start after the cashier was told.
    EXPECT_GT(told, 0);
}

} // namespace
} // namespace quellix::test
