// The stock bills written for the cashier's settled sales and for stock
// taking.
#include "StockFixture.h"

using namespace quellix;
using namespace quellix::test;

class SaleStockTest : public StockTest
{
protected:
    // Lists the sale-out entries (type 2), voided ones included, as text joined with bars, so a
    // test can compare whole rows at once. A null void mark is read as 0.
    QStringList saleOutBills()
    {
        QStringList rows;
        QSqlQuery q = db().query(QStringLiteral("select a.vhrOPKey, a.uSaleBillGUID, a.intIsAudit, ifnull(a.intBackOut, 0), b.intMaterialID,"
                                                " b.decAmount, b.decPrice, b.decTotal, a.vhrOPType, a.vhrCustomOwnerName,"
                                                " a.vhrCustomEmployeeName from Material_Bill a join Material_BillEntry b"
                                                " on a.intID=b.intBillID where a.intBillType=2 order by a.intID"));
        while (q.next()) {
            QStringList cells;
            // The bound is the number of columns in the select list; the two must change together.
            for (int i = 0; i < 11; ++i)
                cells << q.value(i).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

// Sale lines give kind, item, quantity and money. Kind 2 is a product and kind 1 a service, which
// books nothing. The price is money over quantity to the cent, so 10 / 3 becomes 3.33 while the
// total stays 10.
TEST_F(SaleStockTest, EveryProductLineOfTheSaleAndItsMergedBillsLeavesStock)
{
    product(1);
    product(2);
    audited(TDM_Material::BuyIn, {{1, 10, 5}, {2, 10, 5}});
    const int parent = saleBill(QStringLiteral("S1"), {{2, 1, 3, 10}, {1, 9, 1, 50}, {2, 2, 1, 8}});
    saleBill(QStringLiteral("S2"), {{2, 1, 1, 4}}, parent);
    EXPECT_TRUE(m_material->BookSaleBill(parent, QString()));
    const QString tail = u("|前台销售|顾客|美发师");
    EXPECT_EQ(saleOutBills(), (QStringList{QStringLiteral("S1|{G-S1}|1|0|1|3|3.33|10") + tail,
                                           QStringLiteral("S1|{G-S1}|1|0|2|1|8|8") + tail,
                                           QStringLiteral("S2|{G-S2}|1|0|1|1|4|4") + tail}));
    // Both sales draw on the same stock: 10 - 3 - 1 = 6 for product 1 and 10 - 1 = 9 for product
    // 2.
    EXPECT_DOUBLE_EQ(productAmount(1), 6);
    EXPECT_DOUBLE_EQ(productAmount(2), 9);

    // Settled again (found by its GUID): the earlier bills are voided first.
    EXPECT_TRUE(m_material->BookSaleBill(0, QStringLiteral("{G-S1}")));
    // Each of the three product lines has a bill of its own, hence three valid and three voided
    // bills after the second booking. Stock remains 6 because the voided quantities came back.
    EXPECT_EQ(count(QStringLiteral("Material_Bill"), QStringLiteral("intBillType=2 and intBackOut=0")), 3);
    EXPECT_EQ(count(QStringLiteral("Material_Bill"), QStringLiteral("intBillType=2 and intBackOut=1")), 3);
    EXPECT_DOUBLE_EQ(productAmount(1), 6);

    // Voiding the sale voids its stock bills by its number.
    EXPECT_TRUE(m_material->RevokeBillsByOPKey(QStringLiteral("S1")));
    EXPECT_EQ(count(QStringLiteral("Material_Bill"), QStringLiteral("vhrOPKey='S1' and intBackOut=0")), 0);
    // Only S1's bills are taken back; the merged S2 still holds 1 of product 1, so its stock is 9
    // and not 10.
    EXPECT_DOUBLE_EQ(productAmount(1), 9);
    EXPECT_DOUBLE_EQ(productAmount(2), 10);
}

// Having nothing to book counts as success: the call returns true and writes no header.
TEST_F(SaleStockTest, AServiceOnlySaleWritesNoStockBill)
{
    const int sale = saleBill(QStringLiteral("S1"), {{1, 9, 1, 50}});
    EXPECT_TRUE(m_material->BookSaleBill(sale, QString()));
    EXPECT_EQ(count(QStringLiteral("Material_Bill")), 0);
    // Inside the settlement's own transaction it leaves that transaction
    // able to commit.
    {
        DbTransaction settlement(db());
        EXPECT_TRUE(m_material->BookSaleBill(sale, QString()));
        db().exec(QStringLiteral("update Sale_Bill set intIsAccount=1 where intID=?"), {sale});
        EXPECT_NO_THROW(settlement.commit());
    }
    EXPECT_EQ(count(QStringLiteral("Sale_Bill"), QStringLiteral("intIsAccount=1")), 1);
}

// Product 1 is covered, but product 2 needs 2 with 1 in stock. The refusal names product 2, and
// the line that could have been booked must not stay.
TEST_F(SaleStockTest, AShortProductStopsTheWholeSale)
{
    product(1);
    product(2);
    audited(TDM_Material::BuyIn, {{1, 10, 5}, {2, 1, 5}});
    const int sale = saleBill(QStringLiteral("S1"), {{2, 1, 1, 10}, {2, 2, 2, 10}});
    expectRaises([&] { m_material->BookSaleBill(sale, QString()); }, u("P2产品2 库存量不足"));
    EXPECT_EQ(count(QStringLiteral("Material_Bill"), QStringLiteral("intBillType=2")), 0);
    EXPECT_DOUBLE_EQ(productAmount(1), 10);
}

// The rows are inserted directly, without the stock-taking module. Differences of -2, 5 and 0 make
// one loss and one gain; the line of 0 makes no bill.
TEST_F(StockTest, StockTakingBillsAreWrittenThenBookedLossFirst)
{
    product(1);
    product(2);
    // The loss is priced at the product's cost price: 2.346 to the cent.
    audited(TDM_Material::BuyIn, {{1, 3, 2.346}});
    const int take = insert(QStringLiteral("insert into Material_TakeStock_Bill (vhrBillCode, dtmBillDate, intAccountYear, intAccountPeriod,"
                                           " intDepotID, intInventorycheckerID, vhrInventorycheckerName, intOperatorID, vhrOperatorName,"
                                           " intEditManID, dtmEditDT) values ('T1', '2026-01-30 00:00:00', 2026, 1, 3, 5, ?, 6, ?, 0, '')"),
                            {u("盘点员"), u("经办")});
    insert(QStringLiteral("insert into Material_TakeStock_BillEntry (intBillID, intMaterialID, vhrMaterialCode, decAmountDiff)"
                          " values (?, 1, 'P1', -2), (?, 2, 'P2', 5), (?, 1, 'P1', 0)"),
           {take, take, take});
    m_material->BookTakeStock(take, false);
    QSqlQuery q = db().query(QStringLiteral("select a.intBillType, a.intIsAudit, a.intBackOut, a.intDepotID, a.vhrCustomOwnerName,"
                                            " a.vhrCustomEmployeeName, a.intEditManID is null, b.decAmount, b.decPrice, b.decTotal,"
                                            " ifnull(b.decStock, 'null') from Material_Bill a join Material_BillEntry b"
                                            " on a.intID=b.intBillID where a.intTakeStockID=? order by a.intID"),
                             {take});
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 11; ++i)
            cells << q.value(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    // Sorted by bill id, so the loss (4) is seen to be written first. Its total is 2 x 2.35 = 4.7,
    // from the rounded price. The gain has price 0, as product 2 was never bought, and only the
    // gain has a batch. Nothing is audited yet, so stock stays at 3.
    EXPECT_EQ(rows, (QStringList{u("4|0|0|3|盘点员|经办|1|2|2.35|4.7|null"), u("3|0|0|3|盘点员|经办|1|5|0|0|5")}));
    EXPECT_DOUBLE_EQ(productAmount(1), 3);

    m_material->AuditTakeStockBills(take);
    EXPECT_EQ(count(QStringLiteral("Material_Bill"), QStringLiteral("intTakeStockID=? and intIsAudit=1"), {take}), 2);
    // The audit is what moves stock: 3 - 2 = 1 for product 1 and 0 + 5 = 5 for product 2.
    EXPECT_DOUBLE_EQ(productAmount(1), 1);
    EXPECT_DOUBLE_EQ(productAmount(2), 5);
    // Audited once only: a second call books nothing again.
    m_material->AuditTakeStockBills(take);
    EXPECT_DOUBLE_EQ(productAmount(2), 5);
}
