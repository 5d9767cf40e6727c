// One out-bill has one cost on every stock sheet: the product summary costs
// a line that took goods from two batches at each batch's price, as the
// sale-out list does.
#include "StockFixture.h"

#include "stock/MaterialReports.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// The summary's cost column of product 1 for one bill type (0: all types).
double summaryCost(DbConnection &db, int billType)
{
    QVariantList params;
    const QString sql = MaterialReports::TotalSql(billType, QStringLiteral("t"), QDate(), QDate(), params);
    QSqlQuery q = db.query(QStringLiteral("select 成本金额 from (") + sql + QStringLiteral(") s where intID=1"), params);
    return q.next() ? q.value(0).toDouble() : -1;
}

} // namespace

TEST_F(StockTest, TheProductSummaryCostsASaleOverTwoBatchesAsTheSaleListDoes)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 10, 20}});
    audited(TDM_Material::BuyIn, {{1, 3, 25}});
    // 12 sold: 10 from the first batch at 20 and 2 from the second at 25.
    const int sale = audited(TDM_Material::SaleOut, {{1, 12, 30}});
    // One lost at the count, from the second batch.
    audited(TDM_Material::TakeStockOut, {{1, 1, 25}});

    QSqlQuery list = db().query(QStringLiteral("select CostMoney from (") + TDM_Material::TotalFindSql() +
                                    QStringLiteral(") z where intID=?"),
                                {sale});
    ASSERT_TRUE(list.next());
    EXPECT_DOUBLE_EQ(list.value(0).toDouble(), 250);

    EXPECT_DOUBLE_EQ(summaryCost(db(), TDM_Material::SaleOut), 250);
    EXPECT_DOUBLE_EQ(summaryCost(db(), TDM_Material::TakeStockOut), 25);
    EXPECT_DOUBLE_EQ(summaryCost(db(), 0), 275);
}

// The day's movement row, the sale cost of a period and the product summary
// cost one sale alike: 25 sold from a batch of 20 at 40 and one of 5 at 30
// cost 20x40 + 5x30 = 950 by hand, not 25x40 = 1000, and the profit is the
// money, 25x100, less that.
TEST_F(StockTest, TheDaySheetCostsASaleOverTwoBatchesAsTheProductSummaryDoes)
{
    product(1);
    dayMovement();
    audited(TDM_Material::BuyIn, {{1, 20, 40}});
    audited(TDM_Material::BuyIn, {{1, 5, 30}});
    audited(TDM_Material::SaleOut, {{1, 25, 100}});

    EXPECT_DOUBLE_EQ(summaryCost(db(), TDM_Material::SaleOut), 950);
    QSqlQuery day = db().query(QStringLiteral("select decSaleOutCost, decSaleOutProfit from Material_InOut_Category_Day"
                                              " where intMaterialID=1 and dtmDate=?"),
                               {m_now.date().toString(QStringLiteral("yyyy-MM-dd"))});
    ASSERT_TRUE(day.next());
    EXPECT_DOUBLE_EQ(day.value(0).toDouble(), 950);
    EXPECT_DOUBLE_EQ(day.value(1).toDouble(), 1550);
    EXPECT_EQ(m_material->GetMaterialDayMovement(1, m_now.date(), m_now.date()).toStdString(),
              "decAmount=25,decTotal=2500,decCost=950,decProfit=1550");
}

// A line no batch supplied keeps its old cost: nothing for a chosen type,
// the product's cost price over all types.
TEST_F(StockTest, TheProductSummaryCostsAnUnsuppliedLineAtTheCostPrice)
{
    product(1);
    db().exec(QStringLiteral("update ProductItem set decCostPrice=7 where intID=1"));
    bill(TDM_Material::SaleOut, {{1, 4, 30}});
    db().exec(QStringLiteral("update Material_Bill set intIsAudit=1"));
    EXPECT_DOUBLE_EQ(summaryCost(db(), TDM_Material::SaleOut), 0);
    EXPECT_DOUBLE_EQ(summaryCost(db(), 0), 28);
}

// The summary of a period holds the bills of its first and last days whole,
// at any time of day, and none of the days around them.
TEST_F(StockTest, TheProductSummaryOfAPeriodHoldsItsWholeFirstAndLastDays)
{
    product(1);
    const struct
    {
        const char *at;
        double amount;
    } bills[] = {{"2026-03-08 23:59:59", 1}, {"2026-03-09 00:00:00", 2}, {"2026-03-10 23:59:59", 4},
                 {"2026-03-11 00:00:00", 8}};
    for (const auto &b : bills) {
        const int id = bill(TDM_Material::SaleOut, {{1, b.amount, 30}},
                            QDateTime::fromString(QString::fromLatin1(b.at), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        db().exec(QStringLiteral("update Material_Bill set intIsAudit=1 where intID=?"), {id});
    }
    QVariantList params;
    const QString sql =
        MaterialReports::TotalSql(0, QStringLiteral("t"), QDate(2026, 3, 9), QDate(2026, 3, 10), params);
    QSqlQuery q = db().query(QStringLiteral("select 出库数量 from (") + sql + QStringLiteral(") s where intID=1"), params);
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 6);
}
