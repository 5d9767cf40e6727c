// A settlement killed (SIGKILL) at a scripted step in a helper process: the
// database stays sound and, after the next start's repair, the bill is
// either settled with every booking or unsettled with none.
#include "SettleFixture.h"

#include "core/tools/Tvx_StrTools.h"

#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <random>
#include <thread>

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
const QString kHeldAnswer = QStringLiteral("in-flight");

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
    // holds its booking as the consumption verb writes it, under the key
    // the killed run journaled for it.
    server().openGate(kHeldAnswer);
    if (GetParam().lands) {
        QString key;
        {
            DbConnection j(DbSettings{journalFile()}, QStringLiteral("journal-key"));
            j.open();
            key = Tvx_StrTools::GetParamValue(
                j.scalar(QStringLiteral("select vhrItems from SettleJournalBookings where intPayMode=?"), {int(pmMoneyCard)})
                    .toString(),
                QStringLiteral("BookingKey"));
        }
        ASSERT_FALSE(key.isEmpty());
        svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus-60, FundSurplus=FundSurplus-60 WHERE ID=?"),
                {card});
        svrExec(QStringLiteral("INSERT INTO SvrCardAccountDetails (CardID, Money, SubFund, Times, BillCode, ShopUser, BookingKey)"
                               " VALUES (?, 60, 60, 0, ?, 'shop1', ?)"),
                {card, ref().billCode, key});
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
    // Held until the helper is dead, so the kill always falls into the call.
    {"Landed", ScriptedAnswer{ScriptedAnswer::Kind::Fault, 0, QStringLiteral("服务器忙"), 500, 1, 0, kHeldAnswer}, true},
    {"NeverLanded", ScriptedAnswer{ScriptedAnswer::Kind::Fault, 0, QStringLiteral("服务器忙"), 500, 1, 0, kHeldAnswer}, false},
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
    // The killed program's void is told as interrupted, never as this one's.
    for (const QString &text : texts)
        EXPECT_TRUE(text.contains(u("上次作废"))) << text.toStdString();
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());

    expectVoided(before, inStock);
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

// The same bill settled in one batch, as the cashier sends it, over a
// graph that books through the batch verbs.
class BatchSettleTest : public SettleTest
{
protected:
    void SetUp() override
    {
        SettleTest::SetUp();
        graph.reset();
        graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr, true);
    }
    // Runs the helper on `bill` to the step and answers how it ended.
    QProcess::ExitStatus runHelper(int bill, const QString &step)
    {
        QProcess helper;
        helper.start(QStringLiteral(QUELLIX_SALE_SETTLE_HELPER), {m_file, m_remote->main.url(), QString::number(card),
                                                                  QString::number(bill), step, QStringLiteral("batch")});
        EXPECT_TRUE(helper.waitForFinished(120000));
        if (helper.exitStatus() == QProcess::NormalExit)
            EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
        return helper.exitStatus();
    }
};

// Killed at each step of a batch settlement: the repair asks the server what
// it booked under the bill and takes it back (or keeps a committed
// settlement), so no card stays charged for an unsettled bill, and no record
// is left for the administrator, also when the batch never left the shop.
struct BatchKillStep
{
    const char *step;
    bool lateAnswer;   // the server books at once and answers 1.5 s later
    bool settledAfterRepair;
};

class BatchSettleKilled : public BatchSettleTest, public ::testing::WithParamInterface<BatchKillStep>
{
};

TEST_P(BatchSettleKilled, TheRepairAsksTheServerAndLeavesNoCardCharged)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    if (GetParam().lateAnswer)
        server().script(QStringLiteral("CommonRemoteCall"), ScriptedAnswer::late(1500, 0));
    ASSERT_EQ(runHelper(billId, QString::fromLatin1(GetParam().step)), QProcess::CrashExit);
    server().clearScripts();

    EXPECT_EQ(m_db->scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    const QStringList texts = graph->settlement->RepairInterrupted();
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 0);
    if (GetParam().settledAfterRepair) {
        EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
        expectSettledWithEveryBooking(before, inStock);
        return;
    }
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(u("账单未结算"))) << texts.first().toStdString();
    expectUnsettledWithNone(before, inStock);
    // Repaired, the bill settles as any other.
    graph->mixedPayment(int(card), 60, 40);
    EXPECT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    expectSettledWithEveryBooking(before, inStock);
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 0);
}

const BatchKillStep kBatchKillSteps[] = {
    {"batch-unsent", false, false}, {"batch-inflight", true, false}, {"batch-answered", false, false},
    {"mark", false, false},         {"listing", false, false},       {"queued", false, false},
    {"settled", false, true},
};

INSTANTIATE_TEST_SUITE_P(Steps, BatchSettleKilled, ::testing::ValuesIn(kBatchKillSteps), [](const auto &info) {
    std::string name = info.param.step;
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
});

// Killed with its batch still on its way to the server: the repair's first
// look at the card finds nothing of it, and the batch lands before the
// repair looks again. What that later look shows under the batch's keys is
// a booking that stands, never one taken back already: after the repair the
// card holds neither the money nor the points of the unsettled bill.
TEST_F(BatchSettleTest, ABatchThatLandsBetweenTheRepairsLooksIsTakenBack)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    server().script(QStringLiteral("CommonRemoteCall/card_batchpay"), ScriptedAnswer::heldUntilOpened(QStringLiteral("land")));
    ASSERT_EQ(runHelper(billId, QStringLiteral("batch-inflight")), QProcess::CrashExit);
    ASSERT_EQ(cardOnServer()[0], before[0]);

    const QString details = QStringLiteral("CommonRemoteCall/card_getaccountdetails");
    const auto looks = [this] {
        int n = 0;
        for (const ReceivedRequest &r : server().received(QStringLiteral("CommonRemoteCall")))
            n += r.arg(QStringLiteral("sCallName")).compare(QLatin1String("card_getaccountdetails"), Qt::CaseInsensitive) == 0;
        return n;
    };
    server().clearReceived();
    server().script(details, ScriptedAnswer::delay(0));
    server().script(details, ScriptedAnswer::heldUntilOpened(QStringLiteral("second-look")));
    std::thread landing([&] {
        // The first look was answered; the second waits while the killed
        // program's batch is booked.
        if (!QTest::qWaitFor([&] { return looks() >= 2; }, 30000))
            ADD_FAILURE() << "the repair never looked at the card twice";
        server().openGate(QStringLiteral("land"));
        if (!QTest::qWaitFor([&] { return cardOnServer()[0] != before[0]; }, 30000))
            ADD_FAILURE() << "the killed program's batch never landed";
        server().openGate(QStringLiteral("second-look"));
    });
    const QStringList texts = graph->settlement->RepairInterrupted();
    landing.join();
    server().clearScripts();
    ASSERT_GE(looks(), 2) << texts.join(QLatin1Char('\n')).toStdString();

    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
    expectUnsettledWithNone(before, inStock);
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 0);
    DbConnection j(DbSettings{journalFile()}, QStringLiteral("journal-watches"));
    j.open();
    EXPECT_EQ(j.scalar(QStringLiteral("select count(*) from SettleLateWatch")).toInt(), 0);
}

// A batch the repair cannot look up (the member's credit account is in no
// list of the card) is kept for the administrator with its member and
// amount in the record's own columns, not only in its text. The cashier is
// sent to the program's log, which holds the whole record whatever the
// logging switch says: no window shows the records' table.
TEST_F(BatchSettleTest, ABookingTheRepairCannotLookUpNamesItsMemberAndAmount)
{
    SaleSettleJournal journal(m_file);
    const qint64 run = journal.open(SaleSettleJournal::Settle, billId, ref().billCode, ref().billGuid, settleNow().date(),
                                    QString(), settleNow());
    SaleSettleJournal::Booking credit;
    credit.kind = 5;   // a batch item
    credit.payMode = pmMemberCredit;
    credit.card = int(member);
    credit.money = 35;
    credit.items = QStringLiteral("Mode=1;PayMode=10;MemberID=%1;PayMoney=35").arg(member);
    journal.intent(run, credit);

    const QStringList texts = graph->settlement->RepairInterrupted();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords"), QStringLiteral("intMemberID=? and decMoney=35 and vhrBillCode=?"),
                    {int(member), ref().billCode}),
              1);
    EXPECT_TRUE(texts[0].contains(u("另有 1 笔记账结果未知，已记入程序日志（Log.txt），请联系管理员与服务器核对。")))
        << texts[0].toStdString();
    const QStringList lines = graph->common.recorded.filter(u("卡账户待处理记录："));
    ASSERT_EQ(lines.size(), 1) << graph->common.recorded.join('|').toStdString();
    for (const QString &part : {u("账单【%1】").arg(ref().billCode), u("会员ID=%1").arg(member), u("金额=35.00")})
        EXPECT_TRUE(lines[0].contains(part)) << lines[0].toStdString() << " lacks " << part.toStdString();
}

// Kills at random moments of batch settlements against a server that
// answers every call 150 ms late; after each the start-up repair runs and
// the server's ledger is compared with the shop. QUELLIX_SETTLE_KILLS sets
// how many (the figures of a run are printed).
TEST_F(BatchSettleTest, RandomKillsLeaveTheServerLedgerAndTheShopInAgreement)
{
    const int kills = qEnvironmentVariableIsSet("QUELLIX_SETTLE_KILLS") ? qEnvironmentVariableIntValue("QUELLIX_SETTLE_KILLS") : 8;
    svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=100000, FundSurplus=100000 WHERE ID=?"), {card});
    buyIn(1, 1000);

    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> moment(0, 400);
    int killed = 0, settled = 0, unsettled = 0, lost = 0, doubled = 0, records = 0, repairTexts = 0, takenBack = 0;
    for (int i = 0; i < kills; ++i) {
        const int bill = saleBill(QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')));
        const QList<double> before = cardOnServer();
        const double inStock = productAmount(1);
        server().script(QStringLiteral("CommonRemoteCall"), ScriptedAnswer::late(150, 0));
        if (runHelper(bill, QStringLiteral("random:%1").arg(moment(random))) == QProcess::CrashExit)
            ++killed;
        server().clearScripts();
        const QStringList texts = graph->settlement->RepairInterrupted();
        repairTexts += int(texts.size());
        for (const QString &text : texts)
            takenBack += text.contains(u("已撤销服务器上的")) ? 1 : 0;

        const QList<double> after = cardOnServer();
        const int rows = count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=?"), {bill});
        const bool isSettled = graph->sale->IsBillAccounted(bill);
        const QList<double> charged{before[0] - after[0], after[1] - before[1]};
        if (isSettled) {
            ++settled;
            if (charged != QList<double>{60, 10} || rows != 2)
                ++doubled;
        } else {
            ++unsettled;
            if (charged != QList<double>{0, 0} || rows != 0)
                ++lost;
        }
        EXPECT_DOUBLE_EQ(productAmount(1), isSettled ? inStock - 2 : inStock) << "run " << i;
        EXPECT_EQ(journalRows(), 0) << "run " << i;
    }
    records = count(QStringLiteral("Card_AccountRepairRecords"));
    std::printf("batch settlement kills: runs=%d killed=%d settled=%d unsettled=%d card-charged-unsettled=%d"
                " settled-wrong=%d repair-texts=%d taken-back-on-server=%d admin-records=%d\n",
                kills, killed, settled, unsettled, lost, doubled, repairTexts, takenBack, records);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(records, 0);
}

} // namespace
} // namespace quellix::test
