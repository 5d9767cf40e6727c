// The daily stock movement summary: its rows follow audits and voids, and
// the rows not uploaded yet go to the table-update queue.
#include "StockFixture.h"

#include "data_access/IUploadQueue.h"
#include "upload/TDM_Model_TableUpdateRecord.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// Takes the place of a real queue and sends nothing: Enqueue keeps just the tag and the key id in
// memory.
class RecordingQueue : public IUploadQueue
{
public:
    void Enqueue(const QString &tag, const QString &, int keyId, int, bool) override { queued << tag + QLatin1Char(':') + QString::number(keyId); }
    QStringList queued;
};

} // namespace

class DayMovementTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        dayMovement();
    }
    // Named figures of the product's row of the pinned day.
    QVariantMap row(int product)
    {
        QSqlQuery q = db().query(QStringLiteral("select * from Material_InOut_Category_Day where dtmDate=? and intMaterialID=?"),
                                 {m_now.date().toString(QStringLiteral("yyyy-MM-dd")), product});
        // Stays empty when the product has no row for the day; a figure then reads as 0.
        QVariantMap values;
        if (q.next())
            for (const char *name : {"intID", "decBuyInAmount", "decBuyInMoney", "decSaleOutAmount", "decSaleOutMoney",
                                     "decSaleOutCost", "decSaleOutProfit", "decTotalInAmount", "decTotalOutAmount", "decTotalAmount",
                                     "decStock", "intUpload", "decCheckOutAmount", "decAllotInAmount"})
                values.insert(QLatin1String(name), q.value(QLatin1String(name)));
        return values;
    }
};

// Sale money is 4 x 10 = 40 and its cost 4 x 5 = 20 at the purchase price, leaving 20 profit.
// decTotalAmount adds both directions, 10 + 4 = 14, and is not the balance, which is decStock: 10
// - 4 = 6.
TEST_F(DayMovementTest, APurchaseAndASaleOfTheDayMakeOneRowWithTheirCostAndProfit)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 10, 5}});
    audited(TDM_Material::SaleOut, {{1, 4, 10}});
    const QVariantMap r = row(1);
    EXPECT_EQ(count(QStringLiteral("Material_InOut_Category_Day")), 1);
    const QList<std::pair<const char *, double>> expected{{"decBuyInAmount", 10}, {"decBuyInMoney", 50}, {"decSaleOutAmount", 4},
                                                          {"decSaleOutMoney", 40}, {"decSaleOutCost", 20}, {"decSaleOutProfit", 20},
                                                          {"decTotalInAmount", 10}, {"decTotalOutAmount", 4}, {"decTotalAmount", 14},
                                                          {"decStock", 6}};
    for (const auto &[name, value] : expected)
        EXPECT_DOUBLE_EQ(r.value(QLatin1String(name)).toDouble(), value) << name;
}

// Setting intUpload to 1 makes the row look already sent. The refresh must reuse the same row, so
// its id stays valid, and put the mark back to 0 so that the new figures count as not sent.
TEST_F(DayMovementTest, ARefreshRewritesTheRowAndMarksItNotUploaded)
{
    product(1);
    const int bill = audited(TDM_Material::BuyIn, {{1, 10, 5}});
    const int id = row(1).value(QStringLiteral("intID")).toInt();
    db().exec(QStringLiteral("update Material_InOut_Category_Day set intUpload=1"));
    m_material->RefreshDayMovementOfBill(bill, true);
    EXPECT_EQ(row(1).value(QStringLiteral("intID")).toInt(), id);
    EXPECT_EQ(row(1).value(QStringLiteral("intUpload")).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("Material_InOut_Category_Day")), 1);
}

// Turning the setting off lets a product with no stock be sold. No batch supplies a cost, so the
// whole 2 x 15 = 30 is profit.
TEST_F(DayMovementTest, ASaleOutOfStockAddsItsMoneyButNoCost)
{
    product(1);
    m_material->SetIsMaterialOutOfZero(false);
    audited(TDM_Material::SaleOut, {{1, 2, 15}});
    EXPECT_DOUBLE_EQ(row(1).value(QStringLiteral("decSaleOutMoney")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(row(1).value(QStringLiteral("decSaleOutCost")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(row(1).value(QStringLiteral("decSaleOutProfit")).toDouble(), 30);
}

// The refresh is asked for the first bill, yet it recounts the product's whole day. The second
// bill has a null void mark, which is not the same as 0, so its 3 are left out: the result is 10,
// not 13.
TEST_F(DayMovementTest, BillsWithoutAValidMarkAreNotCounted)
{
    product(1);
    const int bill = audited(TDM_Material::BuyIn, {{1, 10, 5}});
    const int other = audited(TDM_Material::BuyIn, {{1, 3, 5}});
    db().exec(QStringLiteral("update Material_Bill set intBackOut=null where intID=?"), {other});
    m_material->RefreshDayMovementOfBill(bill, true);
    EXPECT_DOUBLE_EQ(row(1).value(QStringLiteral("decBuyInAmount")).toDouble(), 10);
}

// The sale of 3 costs 3 x 5 = 15 and leaves 7. After the void the sale figures are back to 0,
// while the day's purchase of 10 is untouched.
TEST_F(DayMovementTest, ASaleSettledAndVoidedMovesStockAndTheSummaryBothWays)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 10, 5}});
    const int sale = saleBill(QStringLiteral("S1"), {{2, 1, 3, 30}});
    ASSERT_TRUE(m_material->BookSaleBill(sale, QString()));
    EXPECT_DOUBLE_EQ(productAmount(1), 7);
    EXPECT_DOUBLE_EQ(row(1).value(QStringLiteral("decSaleOutAmount")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(row(1).value(QStringLiteral("decSaleOutCost")).toDouble(), 15);
    EXPECT_DOUBLE_EQ(row(1).value(QStringLiteral("decStock")).toDouble(), 7);
    ASSERT_TRUE(m_material->RevokeBillsByOPKey(QStringLiteral("S1")));
    EXPECT_DOUBLE_EQ(productAmount(1), 10);
    EXPECT_DOUBLE_EQ(row(1).value(QStringLiteral("decSaleOutAmount")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(row(1).value(QStringLiteral("decSaleOutMoney")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(row(1).value(QStringLiteral("decBuyInAmount")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(row(1).value(QStringLiteral("decStock")).toDouble(), 10);
}

TEST_F(DayMovementTest, AuditsHandTheirRefreshToTheWorkerOnceCommitted)
{
    // Records each request as text, such as 1,2@2026-01-31, and does no refresh itself. A call
    // made inside a transaction would add the word open, and the comparison of jobs would then
    // fail.
    struct Worker final : IStockDayWorker
    {
        explicit Worker(DbConnection &db) : db(db) {}
        void RunInOutCategoryDayJob(const QList<int> &products, const QDate &day) override
        {
            QStringList ids;
            for (int id : products)
                ids << QString::number(id);
            // The worker reads committed rows only: nothing may still be open.
            jobs << ids.join(QLatin1Char(',')) + QLatin1Char('@') + day.toString(QStringLiteral("yyyy-MM-dd")) +
                        (db.transactionDepth() == 0 ? QString() : QStringLiteral(" open"));
        }
        DbConnection &db;
        QStringList jobs;
    } worker(db());
    const QStringList &jobs = worker.jobs;
    m_material = makeMaterial();
    m_material->SetDayWorker(&worker);
    product(1);
    product(2);
    audited(TDM_Material::BuyIn, {{1, 10, 5}, {2, 1, 5}});
    const int sale = saleBill(QStringLiteral("S1"), {{2, 1, 1, 10}, {2, 2, 1, 10}});
    m_material->BookSaleBill(sale, QString());
    // The purchase is one bill with two products, so one job names both. The sale makes a bill for
    // each product line, so it asks for two jobs.
    EXPECT_EQ(jobs, (QStringList{QStringLiteral("1,2@2026-01-31"), QStringLiteral("1@2026-01-31"), QStringLiteral("2@2026-01-31")}));
    // No summary row exists, as the refresh was left to the worker and not done by the audit as
    // well.
    EXPECT_EQ(count(QStringLiteral("Material_InOut_Category_Day")), 0);
}

TEST_F(DayMovementTest, RowsWithAKeyAreMarkedForUploadWhileTheSettingIsOn)
{
    product(1);
    product(2);
    audited(TDM_Material::BuyIn, {{1, 10, 5}, {2, 1, 5}});
    // Gives product 1 the server key 901; product 2 gets none.
    db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, 1, 901)"));
    RecordingQueue queue;
    dayMovement().StartUpload(std::make_unique<TDM_Model_TableUpdateRecord>(
        db().settings(), queue, TDM_Material_InOut_Category_Day::UploadTable(), false));
    dayMovement().PrepareUpload(db());
    // Until automatic upload is turned on, preparing marks nothing, though product 1 already has
    // its key.
    EXPECT_EQ(count(QStringLiteral("TableUpdateRecords")), 0);
    dayMovement().SetAutoUpload(db(), true);
    dayMovement().PrepareUpload(db());
    // Only the row whose product has a server key is marked.
    EXPECT_EQ(count(QStringLiteral("TableUpdateRecords")), 1);
    EXPECT_EQ(cell(QStringLiteral("select intGlobalKeyID from Material_InOut_Category_Day where intMaterialID=1")).toInt(), 901);
    // MarkUploaded goes by the summary row's own id, not by product or server key, and returns
    // false for an id that has no row.
    const int rowId = cell(QStringLiteral("select intID from Material_InOut_Category_Day where intMaterialID=1")).toInt();
    EXPECT_TRUE(dayMovement().MarkUploaded(db(), rowId));
    EXPECT_EQ(row(1).value(QStringLiteral("intUpload")).toInt(), 1);
    EXPECT_FALSE(dayMovement().MarkUploaded(db(), 999));
}

// Two purchase units at 24, holding 12 each, make 24 base units at 24 / 12 = 2. Selling 3 at 5
// brings 15, costs 3 x 2 = 6 and leaves 9.
TEST_F(StockTest, TheSaleCostOfAPeriodIsTheFirstBatchPricePerBaseUnit)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 2, 24, 12}});
    audited(TDM_Material::SaleOut, {{1, 3, 5}});
    EXPECT_EQ(m_material->GetMaterialDayMovement(1, m_now.date(), m_now.date()),
              QStringLiteral("decAmount=3,decTotal=15,decCost=6,decProfit=9"));
}
