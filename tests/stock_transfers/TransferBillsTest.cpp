// Transfer bills between two shops of one chain through the stand-in: the
// whole road, each move failing before or after the server did it, the
// repair at the next look, and a confirmation killed half-way.
#include "TransferFixture.h"

#include "tests/testmain/TestText.h"

#include <QProcess>
#include <QSqlQuery>

#include <limits>

using namespace quellix;
using namespace quellix::test;

namespace {

constexpr int kAllotIn = 8;
constexpr int kAllotOut = 9;

} // namespace

TEST_F(TransferTest, ABillMovesStockFromTheSourceToTheReceivingShop)
{
    AllotBill bill = committedBill(5);
    EXPECT_GT(bill.id, 0);
    EXPECT_DOUBLE_EQ(shop1->stockOf(1), 5);
    EXPECT_EQ(shop1->validBills(kAllotOut, bill.billCode), 1);
    EXPECT_EQ(serverStatus(bill.billCode), 3);

    // The receiving shop sees it waiting in its history and may confirm it.
    const QDate day = shop2->common.now.date();
    const AllotHistoryPage page = shop2->bills->HistoryPage(0, 1, true, day, day, 0, TransferWait::none());
    ASSERT_EQ(page.rows.size(), 1);
    EXPECT_EQ(page.rows[0].billCode, bill.billCode);
    EXPECT_EQ(page.rows[0].status, 3);
    EXPECT_EQ(page.rows[0].sourShopName, QStringLiteral("总店"));
    EXPECT_DOUBLE_EQ(page.rows[0].inMoney, 60);
    ASSERT_EQ(page.warehouses.size(), 1);
    EXPECT_FALSE(page.canRequestSource);

    const AllotBill received = shop2->bills->LoadBill(bill.id);
    EXPECT_TRUE(received.canConfirm);
    EXPECT_FALSE(received.canCancel);
    ASSERT_EQ(received.lines.size(), 1);
    EXPECT_EQ(received.lines[0].localItemId, 1);
    EXPECT_DOUBLE_EQ(received.lines[0].Price(), 12);

    // Confirming at a changed price books the allot-in bill at that price.
    QList<AllotLine> lines = received.lines;
    lines[0].money = 5 * 10;
    EXPECT_EQ(shop2->bills->Confirm(received, lines, false), TransferBills::Outcome::Done);
    EXPECT_DOUBLE_EQ(shop2->stockOf(1), 5);
    EXPECT_EQ(shop2->validBills(kAllotIn, bill.billCode), 1);
    EXPECT_DOUBLE_EQ(shop2->db.scalar(QStringLiteral("select e.decPrice from Material_BillEntry e join Material_Bill b"
                                                     " on b.intID=e.intBillID where b.vhrOPKey=? and b.intBillType=8"),
                                      {bill.billCode})
                         .toDouble(),
                     10);
    EXPECT_EQ(serverStatus(bill.billCode), 1);
    EXPECT_EQ(shop1->bills->PendingCount(), 0);
    EXPECT_EQ(shop2->bills->PendingCount(), 0);
    // A completed bill can no longer be cancelled by its source.
    EXPECT_FALSE(shop1->bills->LoadBill(bill.id).canCancel);
}

TEST_F(TransferTest, CancellingAWaitingBillPutsTheStockBack)
{
    const AllotBill bill = committedBill(5);
    const AllotBill mine = shop1->bills->LoadBill(bill.id);
    ASSERT_TRUE(mine.canCancel);
    EXPECT_EQ(shop1->bills->Cancel(mine), TransferBills::Outcome::Done);
    EXPECT_DOUBLE_EQ(shop1->stockOf(1), 10);
    EXPECT_EQ(serverStatus(bill.billCode), 2);
    EXPECT_FALSE(shop2->bills->LoadBill(bill.id).canConfirm);
}

TEST_F(TransferTest, ABillBeyondTheStockIsRefusedBeforeTheServerHearsOfIt)
{
    shop1->material->SetIsMaterialOutOfZero(true);
    AllotBill bill = newBill(11);
    try {
        shop1->bills->Commit(bill, false);
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("库存量不足"))) << e.message().toStdString();
    }
    EXPECT_EQ(serverStatus(bill.billCode), -1);
    EXPECT_DOUBLE_EQ(shop1->stockOf(1), 10);
    EXPECT_EQ(shop1->bills->PendingCount(), 0);
}

TEST_F(TransferTest, AProductWithoutAGlobalKeyIsRefusedBeforeAnythingIsBooked)
{
    shop1->db.exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords where intLocalKey=1"));
    AllotBill bill = newBill(2);
    EXPECT_THROW(shop1->bills->Commit(bill, false), Exception);
    EXPECT_DOUBLE_EQ(shop1->stockOf(1), 10);
    AllotProduct product;
    product.id = 1;
    product.stock = 10;
    try {
        shop1->bills->CheckNewLine(&product, 1, {});
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("将加入调拨的这个项目有问题，可能是客服端服务端对应关系有某种问题，请进行调整"));
    }
}

// Each move, each way the server can fail it: a refusal settles at once; a
// failure before or after the server did the move leaves the move pending
// until the next look, which settles both shops by what the server holds.
struct FailurePoint
{
    const char *move;       // commit, cancel, confirm
    const char *how;        // refuse, fault, lost, slow
    bool pending;           // the move waits for the next look
    int serverStatus;       // after the repair
    double stock1, stock2;  // product 1 at each shop after the repair
};

class TransferFailureTest : public TransferTest, public ::testing::WithParamInterface<FailurePoint>
{
};

TEST_P(TransferFailureTest, BothShopsAndTheServerAgreeAfterTheNextLook)
{
    const FailurePoint p = GetParam();
    const QString move = QLatin1String(p.move);
    const QString how = QLatin1String(p.how);
    const bool slow = how == QLatin1String("slow");
    const QString failure = slow ? QStringLiteral("slow:3000") : how;
    AllotBill bill;
    std::function<void()> run;
    if (move == QLatin1String("commit")) {
        bill = newBill(5);
        failNext(QStringLiteral("store_allotbillcommit"), failure);
        run = [&] { shop1->bills->Commit(bill, false); };
    } else if (move == QLatin1String("cancel")) {
        bill = shop1->bills->LoadBill(committedBill(5).id);
        failNext(QStringLiteral("store_allotbillcancel"), failure);
        run = [&] { shop1->bills->Cancel(bill); };
    } else {
        bill = shop2->bills->LoadBill(committedBill(5).id);
        failNext(QStringLiteral("Store_ProductAllotShopConfirm"), failure);
        run = [&] { shop2->bills->Confirm(bill, bill.lines, false); };
    }
    bool noAnswer = false;
    bool refused = false;
    // Only the failing step waits a short time for its answer: a loaded
    // machine must not turn the other calls into lost answers.
    if (slow) {
        shop1->svr->SetReceiveTimeoutMSec(1000);
        shop2->svr->SetReceiveTimeoutMSec(1000);
    }
    try {
        run();
    } catch (const TransferNoAnswer &) {
        noAnswer = true;
    } catch (const Exception &) {
        refused = true;
    }
    shop1->svr->SetReceiveTimeoutMSec(5000);
    shop2->svr->SetReceiveTimeoutMSec(5000);
    EXPECT_EQ(noAnswer, p.pending);
    EXPECT_EQ(refused, !p.pending);
    TransferShop &mover = move == QLatin1String("confirm") ? *shop2 : *shop1;
    EXPECT_EQ(mover.bills->PendingCount(), p.pending ? 1 : 0);
    // The late call has done its work on the server before the next look.
    if (slow)
        ASSERT_TRUE(waitFor([&] { return serverStatus(bill.billCode) == p.serverStatus; }))
            << serverStatus(bill.billCode);
    // A look while the server still cannot answer leaves the move pending.
    if (p.pending) {
        failNext(move == QLatin1String("commit") ? QStringLiteral("store_getshopproductallotinfopage")
                                                 : QStringLiteral("store_getproductallotbilldetails"),
                 QStringLiteral("fault"));
        EXPECT_EQ(mover.bills->Reconcile(), 1);
    }
    EXPECT_EQ(mover.bills->Reconcile(), 0);
    EXPECT_EQ(serverStatus(bill.billCode), p.serverStatus);
    EXPECT_DOUBLE_EQ(shop1->stockOf(1), p.stock1);
    EXPECT_DOUBLE_EQ(shop2->stockOf(1), p.stock2);
    // Stock left shop1 exactly when the server holds a live or completed bill.
    EXPECT_EQ(shop1->validBills(kAllotOut, bill.billCode), p.serverStatus == 1 || p.serverStatus == 3 ? 1 : 0);
    EXPECT_EQ(shop2->validBills(kAllotIn, bill.billCode), p.serverStatus == 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    EachMoveAndFailure, TransferFailureTest,
    ::testing::Values(FailurePoint{"commit", "refuse", false, -1, 10, 0}, FailurePoint{"commit", "fault", true, -1, 10, 0},
                      FailurePoint{"commit", "lost", true, 3, 5, 0}, FailurePoint{"commit", "slow", true, 3, 5, 0},
                      FailurePoint{"cancel", "refuse", false, 3, 5, 0}, FailurePoint{"cancel", "fault", true, 3, 5, 0},
                      FailurePoint{"cancel", "lost", true, 2, 10, 0}, FailurePoint{"cancel", "slow", true, 2, 10, 0},
                      FailurePoint{"confirm", "refuse", false, 3, 5, 0}, FailurePoint{"confirm", "fault", true, 3, 5, 0},
                      FailurePoint{"confirm", "lost", true, 1, 5, 5}, FailurePoint{"confirm", "slow", true, 1, 5, 5}),
    [](const ::testing::TestParamInfo<FailurePoint> &info) {
        return std::string(info.param.move) + "_" + info.param.how;
    });

TEST_F(TransferTest, AWarehouseTransferIsBookedAndConfirmedOnce)
{
    // shop2 has called the server, so the warehouse knows it.
    shop2->bills->NewBill();
    const int id = StoreTransfers::AddWarehouseTransfer(store(), QStringLiteral("shop2"), QStringLiteral("CK0001"), 502, 3, 45);
    ASSERT_GT(id, 0);
    QList<WarehouseTransfer> waiting = shop2->bills->WarehouseTransfers();
    ASSERT_EQ(waiting.size(), 1);
    ASSERT_EQ(waiting[0].lines.size(), 1);
    EXPECT_EQ(waiting[0].lines[0].localItemId, 2);
    failNext(QStringLiteral("Store_ProductAllotShopConfirm"), QStringLiteral("lost"));
    EXPECT_THROW(shop2->bills->ConfirmWarehouse(waiting[0]), TransferNoAnswer);
    EXPECT_DOUBLE_EQ(shop2->stockOf(2), 3);
    EXPECT_EQ(shop2->bills->Reconcile(), 0);
    EXPECT_DOUBLE_EQ(shop2->stockOf(2), 3);
    EXPECT_TRUE(shop2->bills->WarehouseTransfers().isEmpty());
    EXPECT_EQ(serverStatus(QStringLiteral("CK0001")), 1);
}

// A confirmation killed at each step: after the next start's repair the
// receiving shop holds the goods exactly when the server completed the bill.
TEST_F(TransferTest, AConfirmationKilledAtAnyStepIsRepairedAtTheNextStart)
{
    struct KillPoint
    {
        const char *step;
        int serverStatus;
        double stock2;
    };
    for (const KillPoint k : {KillPoint{"booked", 3, 0}, KillPoint{"sending", 3, 0}, KillPoint{"answered", 1, 5},
                              KillPoint{"none", 1, 5}}) {
        SCOPED_TRACE(k.step);
        buyIn(*shop1, 1, 5);
        const AllotBill bill = committedBill(5);
        const double before = shop2->stockOf(1);
        const QString file = shop2->db.settings().databaseFile;
        shop2.reset();
        QProcess helper;
        helper.start(QStringLiteral(QUELLIX_TRANSFER_CONFIRM_HELPER),
                     {file, QStringLiteral("shop2"), kShopPassword, m_server->baseUrl(), QString::number(bill.id),
                      QLatin1String(k.step)});
        ASSERT_TRUE(helper.waitForFinished(60000));
        EXPECT_EQ(helper.exitStatus(), QLatin1String(k.step) == QLatin1String("none") ? QProcess::NormalExit : QProcess::CrashExit)
            << helper.readAllStandardError().toStdString();
        // The next start of shop2 repairs what the kill left.
        shop2 = openShop(QStringLiteral("shop2"));
        EXPECT_EQ(shop2->bills->Reconcile(), 0);
        EXPECT_EQ(serverStatus(bill.billCode), k.serverStatus);
        EXPECT_DOUBLE_EQ(shop2->stockOf(1) - before, k.stock2);
        EXPECT_EQ(shop2->validBills(kAllotIn, bill.billCode), k.serverStatus == 1 ? 1 : 0);
        // A bill still waiting can be confirmed again, once.
        if (k.serverStatus == 3) {
            const AllotBill again = shop2->bills->LoadBill(bill.id);
            EXPECT_EQ(shop2->bills->Confirm(again, again.lines, false), TransferBills::Outcome::Done);
            EXPECT_EQ(shop2->validBills(kAllotIn, bill.billCode), 1);
        }
    }
}

// A confirmation sent a second time (a double click, another workstation of
// the shop, a copy of the bill loaded before the first went through) books
// nothing and leaves the stock the first one booked.
TEST_F(TransferTest, ASecondConfirmationBooksNothingAndKeepsTheFirst)
{
    const AllotBill bill = committedBill(5);
    const AllotBill copy = shop2->bills->LoadBill(bill.id);
    ASSERT_TRUE(copy.canConfirm);
    EXPECT_EQ(shop2->bills->Confirm(copy, copy.lines, false), TransferBills::Outcome::Done);
    ASSERT_DOUBLE_EQ(shop2->stockOf(1), 5);
    const int billsBefore = shop2->db.scalar(QStringLiteral("select count(*) from Material_Bill")).toInt();

    // The same copy confirmed again here, then from a second workstation
    // over the same database.
    try {
        shop2->bills->Confirm(copy, copy.lines, false);
        ADD_FAILURE() << "a second confirmation went through";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("调拨单已不能确认"));
    }
    auto second = std::make_unique<TransferShop>(shop2->db.settings().databaseFile, QStringLiteral("shop2"), kShopPassword,
                                                 m_server->baseUrl(), QStringLiteral("shop2-second"));
    EXPECT_THROW(second->bills->Confirm(copy, copy.lines, false), Exception);
    second.reset();

    EXPECT_DOUBLE_EQ(shop2->stockOf(1), 5);
    EXPECT_EQ(shop2->validBills(kAllotIn, bill.billCode), 1);
    EXPECT_EQ(shop2->db.scalar(QStringLiteral("select count(*) from Material_Bill")).toInt(), billsBefore);
    EXPECT_EQ(serverStatus(bill.billCode), 1);
    EXPECT_EQ(shop2->bills->PendingCount(), 0);
}

// The server refusing a confirmation voids only the allot-in bill that
// confirmation booked, never another bill of the shop.
TEST_F(TransferTest, ARefusedConfirmationVoidsOnlyItsOwnBooking)
{
    const AllotBill first = committedBill(5);
    EXPECT_EQ(shop2->bills->Confirm(shop2->bills->LoadBill(first.id), first.lines, false), TransferBills::Outcome::Done);
    buyIn(*shop1, 1, 5);
    const AllotBill bill = committedBill(3);
    const AllotBill copy = shop2->bills->LoadBill(bill.id);
    failNext(QStringLiteral("Store_ProductAllotShopConfirm"), QStringLiteral("refuse"));
    EXPECT_THROW(shop2->bills->Confirm(copy, copy.lines, false), Exception);
    EXPECT_DOUBLE_EQ(shop2->stockOf(1), 5);
    EXPECT_EQ(shop2->validBills(kAllotIn, first.billCode), 1);
    EXPECT_EQ(shop2->validBills(kAllotIn, bill.billCode), 0);
    EXPECT_EQ(shop2->bills->PendingCount(), 0);
}

TEST_F(TransferTest, AWarehouseTransferConfirmedTwiceIsBookedOnce)
{
    shop2->bills->NewBill();
    ASSERT_GT(StoreTransfers::AddWarehouseTransfer(store(), QStringLiteral("shop2"), QStringLiteral("CK0002"), 502, 3, 45), 0);
    const QList<WarehouseTransfer> waiting = shop2->bills->WarehouseTransfers();
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(shop2->bills->ConfirmWarehouse(waiting[0]), TransferBills::Outcome::Done);
    EXPECT_THROW(shop2->bills->ConfirmWarehouse(waiting[0]), Exception);
    EXPECT_DOUBLE_EQ(shop2->stockOf(2), 3);
    EXPECT_EQ(shop2->validBills(kAllotIn, QStringLiteral("CK0002")), 1);
    EXPECT_EQ(serverStatus(QStringLiteral("CK0002")), 1);
}

TEST_F(TransferTest, AQuantityOrMoneyThatIsNoNumberIsRefusedBeforeAnythingIsBooked)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    AllotProduct product;
    product.id = 1;
    product.stock = 10;
    for (const double amount : {nan, inf})
        EXPECT_THROW(shop1->bills->CheckNewLine(&product, amount, {}), Exception);

    AllotBill bill = newBill(5);
    bill.lines[0].money = nan;
    try {
        shop1->bills->Commit(bill, false);
        ADD_FAILURE() << "committed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("金额有误"));
    }
    EXPECT_DOUBLE_EQ(shop1->stockOf(1), 10);
    EXPECT_EQ(shop1->validBills(kAllotOut, bill.billCode), 0);

    // Confirmed at a price that is no number: nothing booked, nothing sent.
    const AllotBill sent = committedBill(5);
    const AllotBill received = shop2->bills->LoadBill(sent.id);
    QList<AllotLine> lines = received.lines;
    lines[0].money = inf;
    EXPECT_THROW(shop2->bills->Confirm(received, lines, false), Exception);
    EXPECT_DOUBLE_EQ(shop2->stockOf(1), 0);
    EXPECT_EQ(serverStatus(sent.billCode), 3);
}

// A warehouse transfer whose line the server refuses leaves nothing behind;
// one kept without lines (written before the server wrote a transfer whole)
// is not confirmed by the shop.
TEST_F(TransferTest, AWarehouseTransferIsWrittenWholeOrNotAtAllAndNoShopConfirmsOneWithoutLines)
{
    shop2->bills->NewBill();
    for (const double amount : {0.0, -2.0}) {
        EXPECT_EQ(StoreTransfers::AddWarehouseTransfer(store(), QStringLiteral("shop2"), QStringLiteral("CK0009"), 502, amount, 45),
                  0)
            << amount;
        EXPECT_EQ(StoreTransfers::BillCount(store(), QStringLiteral("CK0009")), 0) << amount;
    }
    EXPECT_TRUE(shop2->bills->WarehouseTransfers().isEmpty());

    ASSERT_GT(StoreTransfers::AddWarehouseTransfer(store(), QStringLiteral("shop2"), QStringLiteral("CK0010"), 502, 3, 45), 0);
    store().withDatabase([](const QSqlDatabase &db) {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("DELETE FROM StoreAllotBillItems WHERE intBillID IN"
                                     " (SELECT intID FROM StoreAllotBills WHERE vhrBillCode='CK0010')"));
    });
    const QList<WarehouseTransfer> waiting = shop2->bills->WarehouseTransfers();
    ASSERT_EQ(waiting.size(), 1);
    ASSERT_TRUE(waiting[0].lines.isEmpty());
    try {
        shop2->bills->ConfirmWarehouse(waiting[0]);
        ADD_FAILURE() << "a transfer without lines was confirmed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("调拨单中没有产品，不能确认调拨"));
    }
    EXPECT_EQ(shop2->validBills(kAllotIn, QStringLiteral("CK0010")), 0);
    EXPECT_EQ(shop2->db.scalar(QStringLiteral("select count(*) from Material_Bill where intBillType=8")).toInt(), 0);
    EXPECT_EQ(serverStatus(QStringLiteral("CK0010")), 3);
    EXPECT_EQ(shop2->bills->PendingCount(), 0);
}
