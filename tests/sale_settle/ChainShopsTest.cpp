// What a repair may take back when more than this shop's runs are about:
// another shop of the chain that numbers its bills alike, a settlement of
// the bill opened while the late-booking check looks, a sending workstation
// whose clock differs, a run of an earlier version without an owner or one
// whose owner's mark was removed, and a batch the server refused.
#include "SettleFixture.h"

#include "sale/SettleRunOwner.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <thread>

namespace quellix::test {
namespace {

class ChainShops : public SettleTest
{
protected:
    QString journalPath() const { return journalFile(); }
    // A run of the bill whose money booking of 60 went out without an
    // answer, as a settlement cut short leaves it.
    qint64 runWithoutAnswer(int kind = 1, int accountCate = Tdm_AccountMgr::Money, double money = 60)
    {
        SaleSettleJournal journal(m_file);
        const qint64 run = journal.open(SaleSettleJournal::Settle, billId, ref().billCode, ref().billGuid,
                                        settleNow().date(), QString(), settleNow());
        SaleSettleJournal::Booking b;
        b.kind = kind;
        b.payMode = kind == 4 ? pmCash : pmMoneyCard;
        b.card = int(card);
        b.accountCate = accountCate;
        b.money = money;
        journal.intent(run, b);
        return run;
    }
    // A booking of the card's money under the bill's code as the server's
    // consumption verb writes it, made by `shop`.
    qint64 moneyBookedBy(const QString &shop, double money = 60)
    {
        svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus-? WHERE ID=?"), {money, card});
        return svrExec(QStringLiteral("INSERT INTO SvrCardAccountDetails (CardID, Money, SubFund, Times, BillCode, CreateTime,"
                                      " ShopUser) VALUES (?,?,0,0,?,?,?)"),
                       {card, money, ref().billCode, settleNow().toString(Qt::ISODate), shop});
    }
    // Points earned under the bill's code as the server's verb writes them.
    qint64 pointsEarnedBy(const QString &shop, double points = 4)
    {
        svrExec(QStringLiteral("UPDATE SvrCards SET Cent=Cent+? WHERE ID=?"), {points, card});
        return svrExec(QStringLiteral("INSERT INTO SvrCentDetails (CardID, Amount, BillCode, ShopUser) VALUES (?,?,?,?)"),
                       {card, points, ref().billCode, shop});
    }
    bool cancelledOnServer(const QString &table, qint64 id)
    {
        return svrScalar(QStringLiteral("SELECT Cancelled FROM %1 WHERE ID=?").arg(table), {id}).toInt() != 0;
    }
    DbConnection &journalLook()
    {
        if (!m_journalLook) {
            m_journalLook = std::make_unique<DbConnection>(DbSettings{journalPath()}, QStringLiteral("chain-journal-look"));
            m_journalLook->open();
        }
        return *m_journalLook;
    }
    int watches() { return journalLook().scalar(QStringLiteral("select count(*) from SettleLateWatch")).toInt(); }
    int runs() { return journalLook().scalar(QStringLiteral("select count(*) from SettleJournal")).toInt(); }
    int records() { return count(QStringLiteral("Card_AccountRepairRecords")); }
    void TearDown() override
    {
        m_journalLook.reset();
        SettleTest::TearDown();
    }
    std::unique_ptr<DbConnection> m_journalLook;
};

// Shop 2 of the chain settled its own 000001 on the shared card; this shop's
// booking of its 000001 got no answer. The repair takes back only what this
// shop booked, money and points alike.
struct OtherShopCase
{
    const char *name;
    int kind, accountCate;
    const char *table;
};

class OtherShopsBill : public ChainShops, public ::testing::WithParamInterface<OtherShopCase>
{
};

TEST_P(OtherShopsBill, IsNeverTakenBackForThisShopsBillOfTheSameNumber)
{
    const OtherShopCase c = GetParam();
    const bool points = c.accountCate == Tdm_AccountMgr::Points;
    const auto book = [&](const QString &shop) { return points ? pointsEarnedBy(shop) : moneyBookedBy(shop); };
    const qint64 theirs = book(QStringLiteral("shop2"));
    const QList<double> withTheirs = cardOnServer();
    runWithoutAnswer(c.kind, c.accountCate, points ? 100 : 60);

    // Nothing of this shop's landed: the other shop's booking stays, and
    // this one's is watched.
    graph->settlement->RepairInterrupted();
    EXPECT_FALSE(cancelledOnServer(QLatin1String(c.table), theirs));
    EXPECT_EQ(cardOnServer(), withTheirs);
    EXPECT_EQ(watches(), 1);

    // This shop's own booking lands late: it alone goes back.
    const qint64 ours = book(QStringLiteral("shop1"));
    graph->settlement->RepairInterrupted();
    EXPECT_TRUE(cancelledOnServer(QLatin1String(c.table), ours));
    EXPECT_FALSE(cancelledOnServer(QLatin1String(c.table), theirs));
    EXPECT_EQ(cardOnServer(), withTheirs);
    EXPECT_EQ(watches(), 0);
    EXPECT_EQ(records(), 0);
}

INSTANTIATE_TEST_SUITE_P(Accounts, OtherShopsBill,
                         ::testing::Values(OtherShopCase{"Money", 1, Tdm_AccountMgr::Money, "SvrCardAccountDetails"},
                                           OtherShopCase{"EarnedPoints", 4, Tdm_AccountMgr::Points, "SvrCentDetails"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The late-booking check reads the server's list while another workstation
// opens a settlement of the same bill: what the list shows may be that run's
// booking, and the check leaves it standing.
TEST_F(ChainShops, TheLateCheckLeavesABookingOfARunOpenedWhileItLooked)
{
    runWithoutAnswer();
    graph->settlement->RepairInterrupted();
    ASSERT_EQ(watches(), 1);

    const QString details = QStringLiteral("CommonRemoteCall/card_getaccountdetails");
    server().clearReceived();
    server().script(details, ScriptedAnswer::heldUntilOpened(QStringLiteral("look")));
    // The new run's booking is on the server already; its run is written
    // only once the check has looked at the journal and asked the server.
    const qint64 theirs = moneyBookedBy(QStringLiteral("shop1"));
    const SaleSettlement::BillRef bill = ref();
    std::thread otherWorkstation([&] {
        // The card's account set, then the account's details.
        if (!server().waitForReceived(QStringLiteral("CommonRemoteCall"), 2, 30000))
            return;
        // The other workstation's run, opened and booking, while the
        // check's question is on its way.
        {
            SaleSettleJournal journal(m_file);
            const qint64 run = journal.open(SaleSettleJournal::Settle, billId, bill.billCode, bill.billGuid,
                                            settleNow().date(), QString(), settleNow());
            SaleSettleJournal::Booking b;
            b.kind = 1;
            b.payMode = pmMoneyCard;
            b.card = int(card);
            b.accountCate = Tdm_AccountMgr::Money;
            b.money = 60;
            journal.intent(run, b);
        }
        server().openGate(QStringLiteral("look"));
    });
    graph->settlement->RepairInterrupted();
    otherWorkstation.join();
    server().clearScripts();
    EXPECT_FALSE(cancelledOnServer(QStringLiteral("SvrCardAccountDetails"), theirs));
    EXPECT_EQ(cardOnServer()[0], 440);
}

// The watch is kept by this program's own time: a sending workstation whose
// clock is behind (or this one's ahead, a wrong time zone) makes the send
// time look long past, yet a booking that lands afterwards is taken back.
class SenderClock : public ChainShops, public ::testing::WithParamInterface<int>
{
};

TEST_P(SenderClock, NeverEndsTheWatchOfABookingThatMayStillLand)
{
    runWithoutAnswer();
    graph->settlement->RepairInterrupted();
    ASSERT_EQ(watches(), 1);
    journalLook().exec(QStringLiteral("update SettleLateWatch set dtmSent=?"),
                       {QDateTime::currentDateTimeUtc().addSecs(GetParam()).toString(Qt::ISODate)});
    graph->settlement->RepairInterrupted();
    EXPECT_EQ(watches(), 1);

    const qint64 landed = moneyBookedBy(QStringLiteral("shop1"));
    graph->settlement->RepairInterrupted();
    EXPECT_TRUE(cancelledOnServer(QStringLiteral("SvrCardAccountDetails"), landed));
    EXPECT_EQ(cardOnServer()[0], 500);
    EXPECT_EQ(watches(), 0);
}

INSTANTIATE_TEST_SUITE_P(Offsets, SenderClock, ::testing::Values(-40 * 60, -8 * 3600, 8 * 3600),
                         [](const auto &info) {
                             return std::string(info.param < 0 ? "Behind" : "Ahead") + std::to_string(std::abs(info.param) / 60)
                                    + "Minutes";
                         });

// A run with no owner's mark to look at: written by an earlier version
// (no owner) or by a workstation whose mark somebody removed. Its program
// may be settling right now, so its booking is left alone until this
// program has seen the run for longer than a settlement can take.
class UnmarkedRun : public ChainShops, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(UnmarkedRun, IsLeftAloneUntilASettlementCannotStillBeRunningIt)
{
    const qint64 run = runWithoutAnswer();
    const qint64 booked = moneyBookedBy(QStringLiteral("shop1"));
    journalLook().exec(QStringLiteral("update SettleJournalBookings set intDetailID=?"), {booked});
    journalLook().exec(QStringLiteral("update SettleJournal set vhrOwner=? where intID=?"), {QString::fromLatin1(GetParam()), run});

    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
    EXPECT_FALSE(cancelledOnServer(QStringLiteral("SvrCardAccountDetails"), booked));
    EXPECT_EQ(runs(), 1);
    // A second settle of the bill meanwhile is refused, and the cashier is
    // told what the bill waits for: nobody may be settling it.
    graph->mixedPayment(int(card), 60, 40);
    const QString refused = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
    EXPECT_TRUE(refused.startsWith(u("此单据有一次未完成的结算或作废，无法确认是哪台工作站留下的（可能是较旧版本的程序）；"
                                     "本程序再运行30分钟仍无人处理时将自行接手")))
        << refused.toStdString();
    EXPECT_FALSE(cancelledOnServer(QStringLiteral("SvrCardAccountDetails"), booked));

    graph->settlement->SetUnknownOwnerWait(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            graph->settlement->RepairInterrupted();
            return runs() == 0;
        },
        20000));
    EXPECT_TRUE(cancelledOnServer(QStringLiteral("SvrCardAccountDetails"), booked));
    EXPECT_EQ(cardOnServer()[0], 500);
    EXPECT_FALSE(settled());
}

// The wait is this program's running time added up in the journal: a
// program started again goes on from what it waited before, so restarts
// never keep such a run, and the card's money it holds, for ever.
TEST_P(UnmarkedRun, GoesOnWaitingWhereItStoppedWhenTheProgramStartsAgain)
{
    const qint64 run = runWithoutAnswer();
    const qint64 booked = moneyBookedBy(QStringLiteral("shop1"));
    journalLook().exec(QStringLiteral("update SettleJournalBookings set intDetailID=?"), {booked});
    journalLook().exec(QStringLiteral("update SettleJournal set vhrOwner=? where intID=?"), {QString::fromLatin1(GetParam()), run});
    const auto waited = [&] {
        return journalLook().scalar(QStringLiteral("select ifnull(max(intWaitedMSec),0) from SettleUnknownOwnerWait")).toLongLong();
    };
    // The first program waits a while of its four seconds, and is closed.
    graph->settlement->SetUnknownOwnerWait(4);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            graph->settlement->RepairInterrupted();
            return waited() >= 1500;
        },
        20000));
    const qint64 before = waited();
    ASSERT_EQ(runs(), 1);
    EXPECT_FALSE(cancelledOnServer(QStringLiteral("SvrCardAccountDetails"), booked));
    graph.reset();

    // Started again, it counts on from there, and tells the cashier so.
    graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr);
    graph->settlement->SetUnknownOwnerWait(4);
    graph->mixedPayment(int(card), 60, 40);
    const QString refused = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
    EXPECT_TRUE(refused.contains(u("本程序再运行1分钟仍无人处理时将自行接手"))) << refused.toStdString();
    EXPECT_GE(waited(), before);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            graph->settlement->RepairInterrupted();
            return runs() == 0;
        },
        20000));
    EXPECT_TRUE(cancelledOnServer(QStringLiteral("SvrCardAccountDetails"), booked));
    EXPECT_EQ(cardOnServer()[0], 500);
    EXPECT_EQ(waited(), 0);
}

INSTANTIATE_TEST_SUITE_P(Owners, UnmarkedRun, ::testing::Values("", "5b1c0a52-0d7e-4c55-9a70-2f4f7c1e0d11"),
                         [](const auto &info) { return std::string(*info.param ? "MarkRemoved" : "EarlierVersion"); });

// This program's own mark, removed while it runs, is made again before its
// next booking: its runs never go without one for long.
TEST_F(ChainShops, ARemovedMarkOfThisProgramIsMadeAgain)
{
    SaleSettleJournal(m_file).ownName();
    const QDir folder = QFileInfo(m_file).absoluteDir();
    const auto marks = [&] { return folder.entryList({QStringLiteral("SaleSettleJournal-*.owner")}, QDir::Files); };
    ASSERT_EQ(marks().size(), 1);
    const QString own = marks().first();
    ASSERT_TRUE(QFile::remove(folder.filePath(own)));
    graph->mixedPayment(int(card), 60, 40);
    EXPECT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    EXPECT_EQ(marks(), QStringList{own});
    const QString name = own.mid(int(qstrlen("SaleSettleJournal-")), own.size() - int(qstrlen("SaleSettleJournal-.owner")));
    EXPECT_EQ(SettleRunOwner::life(folder.absolutePath(), name), SettleRunOwner::Alive);
}

// The server refused the batch (the card was spent elsewhere between the
// trial and the booking): it books all of a batch or none, so nothing is
// watched, taken back or recorded, and the cashier reads the refusal.
TEST_F(ChainShops, ABatchTheServerRefusesBooksNothingAndSaysWhy)
{
    graph.reset();
    graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr, true);
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);
    graph->OnBatchSend = [&] {
        svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=10, FundSurplus=10 WHERE ID=?"), {card});
    };
    const QString said = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
    EXPECT_TRUE(said.contains(u("不足"))) << said.toStdString();
    EXPECT_FALSE(said.contains(u("未知"))) << said.toStdString();
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(journalRows(), 0);
    EXPECT_EQ(watches(), 0);
    EXPECT_FALSE(settled());
    EXPECT_EQ(cardOnServer()[1], before[1]);
    EXPECT_DOUBLE_EQ(productAmount(1), inStock);
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT count(*) FROM SvrAccountDetails WHERE Cancelled=0 AND CardID=?"), {card}).toInt(), 0);
}

// The settlement's local part fails and the journal cannot be written
// either (its file refuses writes, as a full disk does): the bookings still
// go back on the server, the cashier is told so, and the repair that runs
// every three minutes clears the journal once it can be written again,
// without a restart.
TEST_F(ChainShops, WhenTheJournalCannotBeWrittenTheBookingsStillGoBackAndTheRepairFinishes)
{
    const QList<double> before = cardOnServer();
    graph->mixedPayment(int(card), 60, 40);
    const auto journalConnection = [] {
        for (const QString &name : QSqlDatabase::connectionNames())
            if (name.startsWith(QLatin1String("sale-settle-journal-")))
                return QSqlDatabase::database(name, false);
        return QSqlDatabase();
    };
    bool armed = true;
    graph->OnStockClock = [&] {
        if (!armed)
            return;
        armed = false;
        QSqlQuery(QStringLiteral("pragma query_only=1"), journalConnection()).exec();
        // The stock cannot be booked: the local transaction fails.
        throw Exception(u("出库失败"));
    };
    const QString said = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
    EXPECT_TRUE(said.contains(u("已撤销"))) << said.toStdString();
    EXPECT_EQ(cardOnServer(), before);
    EXPECT_FALSE(settled());
    EXPECT_GT(journalRows(), 0);

    QSqlQuery(QStringLiteral("pragma query_only=0"), journalConnection()).exec();
    graph->settlement->RepairInterrupted();
    EXPECT_EQ(journalRows(), 0);
    EXPECT_EQ(cardOnServer(), before);
    EXPECT_FALSE(settled());
    EXPECT_EQ(records(), 0);
}

} // namespace
} // namespace quellix::test
