// Requests of a branch to its head shop through the stand-in: asked, turned
// into a bill at the head shop (its allot-out bill filed under the new
// bill's code), returned and sent again, and a conversion whose answer was
// lost settled at the next look.
#include "TransferFixture.h"

#include "stock/transfers/TransferRequests.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// Gives one shop its own TransferRequests, wired to that shop's database, remote call and stock.
// The clock lambda keeps a reference to the shop and reads its time at each call, so the shop must
// outlive this object.
struct Requests
{
    explicit Requests(TransferShop &shop)
        : requests(shop.db, *shop.dao, *shop.call, *shop.stock, [&shop] { return shop.common.now; })
    {
    }
    TransferRequests requests;
};

} // namespace

// Plays both ends of a request in one process: shop2 asks as the branch, shop1 disposes as the
// head shop, and both talk to the same server store.
class TransferRequestTest : public TransferTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because the lines below need its store and both shops.
        TransferTest::SetUp();
        // Shop1's warehouse gets 20 of key 501 at 11 each, the figures the first test counts with.
        // Key 777 has no local product at shop2, so it is listed there but cannot be picked.
        StoreTransfers::SetWarehouseStock(store(), QStringLiteral("shop1"), 501, 20, 11);
        StoreTransfers::SetWarehouseStock(store(), QStringLiteral("shop1"), 777, 9, 1);
        branch = std::make_unique<Requests>(*shop2);
        head = std::make_unique<Requests>(*shop1);
    }
    void TearDown() override
    {
        // Both objects refer to the shops through their clocks, so they go before the base class
        // takes its own down.
        branch.reset();
        head.reset();
        TransferTest::TearDown();
    }
    // shop2 asks for `amount` of product 1; answers the request's code.
    QString ask(double amount)
    {
        // Ready supplies both the code for a new request and the products on offer, so each call
        // of ask files a separate request.
        const RequestReady ready = branch->requests.Ready();
        AllotRequest request;
        request.billCode = ready.billCode;
        QList<WarehouseProduct> picked;
        for (const WarehouseProduct &p : ready.products)
            if (p.localItemId == 1)
                picked << p;
        // The amounts pair up with the picked products by position: one product, one amount.
        TransferRequests::MergePicked(request, picked, {amount});
        branch->requests.Commit(request);
        return request.billCode;
    }
    SourceRequest waitingAtHead(const QString &code)
    {
        // The list of waiting requests is searched by code only to get the id; the request with
        // its lines is then loaded by that id.
        for (const SourceRequest &s : head->requests.ToDispose(true).requests)
            if (s.billCode == code)
                return head->requests.LoadAtSource(s.id);
        // ADD_FAILURE marks the test failed without stopping it, so the caller carries on with an
        // empty request.
        ADD_FAILURE() << "no waiting request " << code.toStdString();
        return {};
    }

    std::unique_ptr<Requests> branch;
    std::unique_ptr<Requests> head;
};

TEST_F(TransferRequestTest, ARequestBecomesABillThatMovesTheApprovedQuantity)
{
    const RequestReady ready = branch->requests.Ready();
    EXPECT_TRUE(ready.showHeadStock);
    ASSERT_EQ(ready.products.size(), 2);
    // A warehouse product without a local product cannot be picked.
    EXPECT_EQ(ready.products[1].localItemId, 0);
    EXPECT_DOUBLE_EQ(ready.products[0].Available(), 20);

    const QString code = ask(4);
    const RequestPage mine = branch->requests.Page(1, 0);
    ASSERT_EQ(mine.rows.size(), 1);
    EXPECT_EQ(mine.rows[0].billCode, code);
    // 4 asked at the warehouse price of 11 make 44.
    EXPECT_DOUBLE_EQ(mine.rows[0].money, 44);
    // Promised to this request, the quantity is locked for the next ones.
    EXPECT_DOUBLE_EQ(branch->requests.Ready().products[0].Available(), 16);

    SourceRequest request = waitingAtHead(code);
    EXPECT_EQ(request.shopName, QStringLiteral("二号店"));
    ASSERT_EQ(request.lines.size(), 1);
    // The approved quantity starts out as the quantity asked.
    EXPECT_DOUBLE_EQ(request.lines[0].approveAmount, 4);
    // Only lines approved at another quantity than asked are written out, so an untouched request
    // gives an empty string and 3 instead of 4 gives "id,3.00".
    EXPECT_EQ(TransferRequests::ApproveAmountSet(request.lines), QString());
    request.lines[0].approveAmount = 3;
    EXPECT_EQ(TransferRequests::ApproveAmountSet(request.lines), QStringLiteral("%1,3.00").arg(request.lines[0].detailId));

    const QString billCode = head->requests.TurnIntoBill(request, false);
    ASSERT_FALSE(billCode.isEmpty());
    // The head shop's stock falls by the approved 3, not the asked 4: 10 - 3 = 7.
    EXPECT_DOUBLE_EQ(shop1->stockOf(1), 7);
    EXPECT_EQ(shop1->validBills(9, billCode), 1);
    // No valid allot-out bill may stay under '?' plus the request's code once the conversion has
    // its answer.
    EXPECT_EQ(shop1->validBills(9, QLatin1Char('?') + code), 0);
    EXPECT_EQ(branch->requests.Load(mine.rows[0].detailId).status, 3);
    EXPECT_TRUE(head->requests.ToDispose(false).requests.isEmpty());

    // The branch confirms the bill like any incoming one.
    const QDate day = shop2->common.now.date();
    const AllotHistoryPage page = shop2->bills->HistoryPage(0, 1, false, day, day, 0, TransferWait::none());
    ASSERT_EQ(page.rows.size(), 1);
    const AllotBill bill = shop2->bills->LoadBill(page.rows[0].id);
    EXPECT_EQ(shop2->bills->Confirm(bill, bill.lines, false), TransferBills::Outcome::Done);
    EXPECT_DOUBLE_EQ(shop2->stockOf(1), 3);
}

TEST_F(TransferRequestTest, RequestsApprovedAtNothingAreNotTurnedIntoBills)
{
    SourceRequest request = waitingAtHead(ask(4));
    request.lines[0].approveAmount = 0;
    // Zero differs from the 4 asked, so it is written out as a change like any other quantity.
    EXPECT_EQ(TransferRequests::ApproveAmountSet(request.lines), QStringLiteral("%1,0.00").arg(request.lines[0].detailId));
    try {
        head->requests.TurnIntoBill(request, false);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("本单当前没有被核准调拨的产品"));
    }
    EXPECT_DOUBLE_EQ(shop1->stockOf(1), 10);
}

TEST_F(TransferRequestTest, AReturnedRequestIsEditedAndSentAgainUnderANewCode)
{
    const QString code = ask(4);
    head->requests.Return(waitingAtHead(code), QStringLiteral("库存不足"));
    // The first argument picks requests by status, with 0 for all of them: 1 is sent, 2 voided, 3
    // turned into a bill, 4 returned.
    const RequestRow row = branch->requests.Page(4, 0).rows.value(0);
    AllotRequest returned = branch->requests.Load(row.detailId);
    EXPECT_EQ(returned.status, 4);
    EXPECT_EQ(returned.backCause, QStringLiteral("库存不足"));
    ASSERT_EQ(returned.lines.size(), 1);
    EXPECT_EQ(returned.lines[0].localItemId, 1);
    // The returned request keeps its detail id but goes out under a fresh code, which is why the
    // later checks can still load it by row.detailId.
    returned.billCode = branch->requests.Ready().billCode;
    EXPECT_NE(returned.billCode, code);
    returned.lines[0].amount = 2;
    branch->requests.Commit(returned);
    EXPECT_EQ(branch->requests.Load(row.detailId).status, 1);
    branch->requests.Cancel(row.detailId);
    EXPECT_EQ(branch->requests.Load(row.detailId).status, 2);
    // Voided, it can be neither voided nor sent again.
    EXPECT_THROW(branch->requests.Cancel(row.detailId), Exception);
}

TEST_F(TransferRequestTest, MoreRequestsThanAPageSpreadOverPages)
{
    // 21 is one more than a page holds; pages count from 0, so page 0 has 20 rows and page 1 the
    // last one.
    for (int i = 0; i < 21; ++i)
        ask(1);
    const RequestPage first = branch->requests.Page(0, 0);
    EXPECT_EQ(first.recordCount, 21);
    EXPECT_EQ(first.pageCount, 2);
    EXPECT_EQ(first.rows.size(), 20);
    EXPECT_EQ(branch->requests.Page(0, 1).rows.size(), 1);
    EXPECT_TRUE(branch->requests.Page(3, 0).rows.isEmpty());
}

// A conversion failing each way: refused at once, or kept until the next
// look, which voids or re-files the allot-out bill by what the server did.
TEST_F(TransferRequestTest, AConversionWithoutAnAnswerIsSettledAtTheNextLook)
{
    struct Case
    {
        const char *how;
        // Whether TurnIntoBill ends in TransferNoAnswer rather than a plain refusal.
        bool pending;
        // Whether the server made the bill even so, which decides if the stock stays out after
        // Reconcile.
        bool converted;
    };
    for (const Case c : {Case{"refuse", false, false}, Case{"fault", true, false}, Case{"lost", true, true}}) {
        SCOPED_TRACE(c.how);
        // The cases share one database, so each measures from its own starting stock and has to
        // leave nothing behind for the next.
        const double before = shop1->stockOf(1);
        const QString code = ask(2);
        const SourceRequest request = waitingAtHead(code);
        failNext(QStringLiteral("store_allotrequesttransallotbill"), QLatin1String(c.how));
        bool noAnswer = false;
        try {
            head->requests.TurnIntoBill(request, false);
            ADD_FAILURE();
        } catch (const TransferNoAnswer &) {
            // Caught ahead of Exception to keep a missing answer apart from a refusal.
            noAnswer = true;
        } catch (const Exception &) {
        }
        EXPECT_EQ(noAnswer, c.pending);
        EXPECT_EQ(shop1->bills->Reconcile(), 0);
        EXPECT_EQ(shop1->validBills(9, QLatin1Char('?') + code), 0);
        // Only the "lost" case keeps its 2 out of stock; in the others the allot-out booking must
        // leave no trace.
        EXPECT_DOUBLE_EQ(before - shop1->stockOf(1), c.converted ? 2 : 0);
        if (c.converted) {
            // Filed under the new bill's code, the bill is cancelled like any other.
            const QDate day = shop1->common.now.date();
            const AllotHistoryRow row = shop1->bills->HistoryPage(0, 2, false, day, day, 0, TransferWait::none()).rows.value(0);
            EXPECT_EQ(shop1->validBills(9, row.billCode), 1);
            EXPECT_EQ(shop1->bills->Cancel(shop1->bills->LoadBill(row.id)), TransferBills::Outcome::Done);
            EXPECT_DOUBLE_EQ(shop1->stockOf(1), before);
        } else {
            // An unconverted request is still waiting at the head shop, so it is sent back before
            // the next case.
            head->requests.Return(request, QStringLiteral("撤回"));
        }
    }
}
