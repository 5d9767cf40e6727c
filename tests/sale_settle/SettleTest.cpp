// Settling and voiding a bill paid by a money card and cash, against the
// stand-in server's card ledger and the shop's real stock: what the server,
// the stock and the bill hold afterwards, also when a step fails.
#include "SettleFixture.h"

#include "core/sys/BusinessDayRule.h"
#include "sale/SaleUnionBills.h"

#include <QElapsedTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <chrono>
#include <limits>
#include <thread>

namespace quellix::test {
namespace {

TEST_F(SettleTest, SettledThenVoidedMixedCardBillLeavesCardStockAndBillAsBefore)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);

    EXPECT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    // 60 from the card; the card earns 10 points per 100 of the bill.
    expectSettledWithEveryBooking(before, inStock);
    EXPECT_TRUE(graph->settlement->TakeWarnings().isEmpty());

    graph->settlement->VoidBill(ref(), graph->apply());
    expectVoided(before, inStock);
}

// The whole settlement in one call: booked, settled, the bill on screen
// marked, the item pay shares rebuilt and the day queued for recalculation.
TEST_F(SettleTest, TheWholeSettlementMarksSharesAndQueuesTheDayInOneCall)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->sale->LoadBill(billId));
    SaleSettlement::BillRef bill = ref();
    bill.fundPackages = true;

    const SaleSettlement::Outcome outcome = graph->settlement->Settle(bill, graph->apply());
    EXPECT_TRUE(outcome.settled);
    EXPECT_TRUE(outcome.warnings.isEmpty()) << outcome.warnings.join('|').toStdString();
    EXPECT_TRUE(outcome.packagesFailure.isEmpty()) << outcome.packagesFailure.toStdString();
    expectSettledWithEveryBooking(before, inStock);
    // The bill on screen shows what was stored, without a reload.
    EXPECT_EQ(graph->sale->ADOQ_Bill().value(QStringLiteral("intIsAccount")).toInt(), 1);
    EXPECT_EQ(graph->sale->ADOQ_Bill().value(QStringLiteral("intAccountManID")).toInt(), 7);
    EXPECT_EQ(graph->sale->ADOQ_Bill().value(QStringLiteral("vhrAccountMan")).toString(), QStringLiteral("收银员"));
    EXPECT_GT(count(QStringLiteral("Sale_ItemPayDetails"),
                    QStringLiteral("intSaleEntryID in (select intID from Sale_BillEntry where intBillID=?)"), {billId}),
              0);
    EXPECT_TRUE(graph->recalcs.contains(11));
    // Journaling is connected once however often the payment is used.
    graph->settlement->JournalBookings(graph->apply());
    graph->settlement->VoidBill(ref(), graph->apply());
    EXPECT_EQ(cardOnServer(), before);
    EXPECT_EQ(journalRows(), 0);
}

// A step after the bill is settled that fails (the item pay shares, the
// packages) is told in the outcome: the bill stays settled and its day is
// still queued for recalculation.
TEST_F(SettleTest, AFailureAfterTheSettlementIsToldAndUndoesNothing)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);
    // The pay shares cannot be written, and the bill funds a package item
    // the chain does not know.
    m_db->exec(QStringLiteral("create trigger refuse_pay_shares before insert on Sale_ItemPayDetails"
                              " begin select raise(abort, 'disk I/O error'); end"));
    const int entry = m_db->scalar(QStringLiteral("select min(intID) from Sale_BillEntry where intBillID=?"), {billId}).toInt();
    insert(QStringLiteral("insert into Sale_PackageInnerItems (intSaleEntryID, intType, intItemID, decAmount, decMoney,"
                          " decFundMoney) values (?, 1, 11, 2, 50, 50)"),
           {entry});
    SaleSettlement::BillRef bill = ref();
    bill.fundPackages = true;

    const SaleSettlement::Outcome outcome = graph->settlement->Settle(bill, graph->apply());
    EXPECT_TRUE(outcome.settled);
    ASSERT_EQ(outcome.warnings.size(), 1);
    EXPECT_TRUE(outcome.warnings.first().contains(QStringLiteral("disk I/O error"))) << outcome.warnings.first().toStdString();
    EXPECT_TRUE(outcome.packagesFailure.contains(u("套餐计次项目在服务端不存在"))) << outcome.packagesFailure.toStdString();
    expectSettledWithEveryBooking(before, inStock);
    EXPECT_TRUE(graph->recalcs.contains(11));
}

// Each step of the settlement failing in turn: the stock after it wrote its
// bills, the server refusing the first booking (the card's money) or the
// second (the points the money earns), and the local settled mark. Every
// case leaves the card, the stock and the bill as they were.
struct FailingStep
{
    const char *name;
    std::function<void(SettleTest &, SettleGraph &, StandInServer &, DbConnection &)> arrange;
    const char *cause;
};

class SettleFailure : public SettleTest, public ::testing::WithParamInterface<FailingStep>
{
};

TEST_P(SettleFailure, LeavesCardStockAndBillAsBefore)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);
    GetParam().arrange(*this, *graph, server(), *m_db);

    const QString message = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
    EXPECT_TRUE(message.startsWith(u("结算失败"))) << message.toStdString();
    EXPECT_TRUE(message.contains(u(GetParam().cause))) << message.toStdString();
    expectUnsettledWithNone(before, inStock);

    // Once the fault is gone the same bill settles.
    server().clearScripts();
    m_db->exec(QStringLiteral("drop trigger if exists refuse_settled_mark"));
    graph->stock->failBooking = false;
    EXPECT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1] + 10}));
}

const FailingStep kFailingSteps[] = {
    {"Stock", [](SettleTest &, SettleGraph &g, StandInServer &, DbConnection &) { g.stock->failBooking = true; },
     "出库未完成"},
    {"FirstBooking",
     [](SettleTest &, SettleGraph &, StandInServer &s, DbConnection &) {
         s.script(QStringLiteral("Member_AccountConsume"), ScriptedAnswer::fault(QStringLiteral("服务器忙"), 0));
     },
     "服务器忙"},
    {"SecondBooking",
     [](SettleTest &, SettleGraph &, StandInServer &s, DbConnection &) {
         s.script(QStringLiteral("CardCent_GenerateAddCentDetail"), ScriptedAnswer::fault(QStringLiteral("服务器忙"), 0));
     },
     "服务器忙"},
    {"LocalWrite",
     [](SettleTest &, SettleGraph &, StandInServer &, DbConnection &db) {
         db.exec(QStringLiteral("create trigger refuse_settled_mark before update of intIsAccount on Sale_Bill"
                                " begin select raise(abort, 'disk I/O error'); end"));
     },
     "账单设置已结失败"},
};

INSTANTIATE_TEST_SUITE_P(Steps, SettleFailure, ::testing::ValuesIn(kFailingSteps),
                         [](const auto &info) { return std::string(info.param.name); });

// The stock of a settled bill that cannot be given back stops the void
// before any payment is reversed.
TEST_F(SettleTest, VoidThatCannotGiveBackTheStockKeepsThePayment)
{
    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    const QList<double> settledCard = cardOnServer();
    m_db->exec(QStringLiteral("create trigger refuse_stock_back before update of intBackOut on Material_Bill"
                              " begin select raise(abort, 'locked'); end"));

    const QString message = raisedText([&] { graph->settlement->VoidBill(ref(), graph->apply()); });
    EXPECT_TRUE(message.startsWith(u("产品作废失败！"))) << message.toStdString();
    EXPECT_TRUE(settled());
    EXPECT_FALSE(graph->sale->IsBillBackOut(billId));
    EXPECT_EQ(payRows(), 2);
    EXPECT_EQ(cardOnServer(), settledCard);
    EXPECT_EQ(saleOutBills(), 1);
}

} // namespace
} // namespace quellix::test

namespace quellix::test {
namespace {

// The pay rows cannot be removed after the server gave the payment back:
// the bill stays settled with its payment and stock for now, and the journal
// keeps the void, so the next start (or voiding the bill again) finishes the
// local part: both books agree and nobody has to edit data.
struct VoidFinisher
{
    const char *name;
    bool atStart;   // else the cashier voids the bill again
};

class VoidLeftHalfDone : public SettleTest, public ::testing::WithParamInterface<VoidFinisher>
{
};

TEST_P(VoidLeftHalfDone, IsFinishedLocallyWithoutSendingAnythingTwice)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    m_db->exec(QStringLiteral("create trigger refuse_pay_delete before delete on Sale_BillPayDetails"
                              " begin select raise(abort, 'disk I/O error'); end"));

    const QString message = raisedText([&] { graph->settlement->VoidBill(ref(), graph->apply()); });
    EXPECT_TRUE(message.contains(u("已退回本单的 3 笔"))) << message.toStdString();
    EXPECT_TRUE(settled());
    EXPECT_FALSE(graph->sale->IsBillBackOut(billId));
    EXPECT_EQ(payRows(), 2);
    EXPECT_EQ(saleOutBills(), 1);
    EXPECT_EQ(cardOnServer(), before);
    EXPECT_GT(journalRows(), 0);
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 0);

    m_db->exec(QStringLiteral("drop trigger refuse_pay_delete"));
    const int cancelsSent = int(server().received(QStringLiteral("Member_AccountConsumeCancel")).size());
    if (GetParam().atStart) {
        // The repair runs in this same program, whose own void it finishes:
        // nothing was interrupted, so it is told as a void that is done.
        const QStringList texts = graph->settlement->RepairInterrupted();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts.first().contains(u("单据作废成功！"))) << texts.first().toStdString();
    } else {
        graph->settlement->VoidBill(ref(), graph->apply());
    }
    expectVoided(before, inStock);
    EXPECT_EQ(int(server().received(QStringLiteral("Member_AccountConsumeCancel")).size()), cancelsSent);
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 0);
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Finishers, VoidLeftHalfDone,
                         ::testing::Values(VoidFinisher{"NextStart", true}, VoidFinisher{"VoidAgain", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quellix::test

namespace quellix::test {
namespace {

// The server holds its answer to the card booking until another writer has
// written. Meanwhile the settlement holds neither the database lock nor a
// transaction: an upload-queue write under the lock and a second
// connection's insert both finish at once, while the settlement still waits.
TEST_F(SettleTest, OtherWritersGoOnWhileTheSettlementWaitsForTheServer)
{
    const QString gate = QStringLiteral("consume");
    server().script(QStringLiteral("Member_AccountConsume"), ScriptedAnswer::heldUntilOpened(gate));
    graph->mixedPayment(int(card), 60, 40);
    std::atomic<bool> settling{true};
    std::atomic<qint64> queueWrite{-1}, secondInsert{-1};
    std::atomic<bool> wroteWhileSettling{false};
    std::string failure;
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool written = false;
    std::thread other([&] {
        // Once the server holds the call, the settlement is waiting for its answer.
        server().waitForReceived(QStringLiteral("Member_AccountConsume"), 1, 60000);
        try {
            DbConnection own(DbSettings{m_file, 5000}, QStringLiteral("other-writer"));
            own.open();
            QElapsedTimer clock;
            clock.start();
            {
                DbLockGuard guard(graph->lock, QStringLiteral("准备账单数据上传"));
                own.exec(QStringLiteral("insert into sys_UploadRecordsQueue (vhrTable, vhrGUID, intKeyID, intAction)"
                                        " values ('sale_bill', '', 99, 1)"));
            }
            queueWrite = clock.elapsed();
            clock.restart();
            own.exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, intIsAccount, intBackOut) values ('X9', '{X9}', 0, 0)"));
            secondInsert = clock.elapsed();
        } catch (const std::exception &e) {
            failure = e.what();
        }
        wroteWhileSettling = settling.load();
        {
            std::lock_guard lock(doneMutex);
            written = true;
        }
        doneChanged.notify_all();
        server().openGate(gate);
    });
    // Should the settlement keep the writer waiting, the answer goes out at
    // this bound all the same, so the test ends and says so.
    std::thread bound([&] {
        std::unique_lock lock(doneMutex);
        doneChanged.wait_for(lock, std::chrono::seconds(60), [&] { return written; });
        server().openGate(gate);
    });
    const bool settled = graph->settlement->SettleCore(ref(), graph->apply());
    settling = false;
    other.join();
    bound.join();
    EXPECT_EQ(failure, std::string());
    EXPECT_TRUE(settled);
    EXPECT_TRUE(wroteWhileSettling);
    // Either write kept waiting would take the busy time-out (5 s) and fail.
    EXPECT_GE(queueWrite, 0);
    EXPECT_LT(queueWrite, 3000);
    EXPECT_GE(secondInsert, 0);
    EXPECT_LT(secondInsert, 3000);
    EXPECT_EQ(cardOnServer()[0], 440);
}

// A pay line holding no amount (NaN reached it some other way than the
// typing checks) stops the settlement before anything is booked: no pay row
// is ever written without its amount.
TEST_F(SettleTest, APayLineWithoutAnAmountSettlesNothing)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);
    for (PayLine &line : graph->pay->lines())
        if (line.payMode == pmCash)
            line.cashMoney = std::numeric_limits<double>::quiet_NaN();

    const QString message = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
    EXPECT_TRUE(message.contains(u("金额有误"))) << message.toStdString();
    expectUnsettledWithNone(before, inStock);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select count(*) from Sale_BillPayDetails where decPayMoney is null")).toInt(), 0);
}

// A bill merged into another is paid and settled with that one only: a
// settle of it alone, begun before the merge, is refused before anything is
// booked, and so is a void of it alone.
TEST_F(SettleTest, AMergedBillIsNeitherSettledNorVoidedOnItsOwn)
{
    const int parent = saleBill(QStringLiteral("000002"));
    BusinessDayRule rule;
    SaleUnionBills merge(*m_db, graph->saleHost, rule);
    ASSERT_TRUE(merge.SaveUnionSet(parent, {}, {billId}));
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);

    EXPECT_EQ(raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); }),
              u("不能结算,当前单据已经被【000002】单据合单了"));
    expectUnsettledWithNone(before, inStock);
    EXPECT_EQ(server().receivedCount(QStringLiteral("Member_AccountConsume")), 0);

    // Settled with its parent, it is voided with it too.
    ASSERT_TRUE(graph->settlement->SettleCore(ref(parent), graph->apply()));
    ASSERT_TRUE(settled(billId));
    const QList<double> settledCard = cardOnServer();
    EXPECT_EQ(raisedText([&] { graph->settlement->VoidBill(ref(), graph->apply()); }),
              u("作废失败,当前单据已经被【000002】单据合单了"));
    EXPECT_FALSE(graph->sale->IsBillBackOut(billId));
    EXPECT_TRUE(settled(billId));
    EXPECT_EQ(cardOnServer(), settledCard);
    EXPECT_EQ(journalRows(), 0);
}

// A merge written while the settlement waits for the server (by a program
// that does not claim its bills, or one slipped in before the claim) leaves
// the bill unsettled: the claim that marks it settled refuses a merged bill,
// and what was booked goes back.
TEST_F(SettleTest, ABillMergedWhileItsPaymentIsBookedIsNotSettledOnItsOwn)
{
    const int parent = saleBill(QStringLiteral("000002"));
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);
    bool merged = false;
    graph->OnSettleLog = [&](const QString &line) {
        if (line != QStringLiteral("收银结算=9") || merged)
            return;
        // The merge's own statement.
        m_db->exec(QStringLiteral("update Sale_Bill set intParentBillID=? where intID=? and not exists "
                                  "(select 1 from Sale_Bill c where c.intParentBillID=Sale_Bill.intID)"),
                   {parent, billId});
        merged = true;
    };

    EXPECT_EQ(raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); }),
              u("不能结算,当前单据已经被【000002】单据合单了"));
    EXPECT_TRUE(merged);
    expectUnsettledWithNone(before, inStock);
    EXPECT_FALSE(settled(parent));
}

// What another workstation saves while the cashier is still in the pay
// window or a prompt of the settlement (its card password, the
// administrator's check): no run is open yet, so the merge's own claim does
// not refuse it.
enum class Change
{
    Merge,       // another bill merged into it
    LineChanged, // a line's amount changed
    LineAdded,
};

struct ChangeDuringPrompts
{
    const char *name;
    Change change;
};

class SettlementBegun : public SettleTest, public ::testing::WithParamInterface<ChangeDuringPrompts>
{
protected:
    // As another workstation saves it, through the merge's own module or
    // the bill's line rows.
    void change(int other)
    {
        switch (GetParam().change) {
        case Change::Merge: {
            BusinessDayRule rule;
            SaleUnionBills merge(*m_db, graph->saleHost, rule);
            ASSERT_TRUE(merge.SaveUnionSet(billId, {}, {other}));
            break;
        }
        case Change::LineChanged:
            m_db->exec(QStringLiteral("update Sale_BillEntry set decDiscountTotal=50 where intBillID=? and intItemID=11"), {billId});
            break;
        case Change::LineAdded:
            m_db->exec(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemCode, vhrItemName,"
                                      " decAmount, decDiscountTotal) values (?, 1, 13, 'I13', ?, 1, 20)"),
                       {billId, u("项目")});
            break;
        }
    }
};

// The payment was made for the bill as it was when the settlement began: a
// bill merged in since would be settled unpaid with its stock out, and a
// changed line paid at its old amount. The settlement is refused before
// anything is booked, and the merged bill stays open.
TEST_P(SettlementBegun, IsRefusedWhenTheBillNoLongerHoldsWhatItsPaymentWasMadeFor)
{
    const int other = saleBill(QStringLiteral("000002"));
    SaleSettlement::BillRef begun = ref();
    begun.content = graph->settlement->BillContent(billId);
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);
    change(other);

    EXPECT_EQ(raisedText([&] { graph->settlement->SettleCore(begun, graph->apply()); }),
              u("此单据在结算过程中已被修改或合单，本次结算未执行，请重新打开单据后再结算。"));
    expectUnsettledWithNone(before, inStock);
    EXPECT_FALSE(settled(other));
    EXPECT_EQ(server().receivedCount(QStringLiteral("Member_AccountConsume")), 0);

    // Opened again, the bill is paid for what it holds and settles.
    SaleSettlement::BillRef again = ref();
    again.content = graph->settlement->BillContent(billId);
    graph->mixedPayment(int(card), 60, 40);
    EXPECT_TRUE(graph->settlement->SettleCore(again, graph->apply()));
}

const ChangeDuringPrompts kChangesDuringPrompts[] = {
    {"AnotherBillMergedIn", Change::Merge},
    {"ALineChanged", Change::LineChanged},
    {"ALineAdded", Change::LineAdded},
};

INSTANTIATE_TEST_SUITE_P(Changes, SettlementBegun, ::testing::ValuesIn(kChangesDuringPrompts),
                         [](const auto &info) { return std::string(info.param.name); });

// Nothing changed while the prompts were up: the settlement goes on.
TEST_F(SettleTest, ABillUnchangedSinceItsSettlementBeganSettles)
{
    SaleSettlement::BillRef begun = ref();
    begun.content = graph->settlement->BillContent(billId);
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->SettleCore(begun, graph->apply()));
    expectSettledWithEveryBooking(before, inStock);
}

} // namespace
} // namespace quellix::test
