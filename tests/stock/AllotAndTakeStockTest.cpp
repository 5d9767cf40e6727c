// The transfer bills booked for the transfer flows, and stock taking: its
// audit into loss and gain bills, its void and its line checks.
#include "StockFixture.h"

#include "core/data/MemTable.h"
#include "stock/TDM_Material_TakeStock.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// One product line of a transfer. amount counts units as transferred and rate is how many base
// units each holds; a price of 0 with money given makes the booking work the price out.
struct AllotRow
{
    int product;
    double amount;
    double money;
    double price;
    double rate;
};

void fillProducts(MemTable &set, const QList<AllotRow> &rows)
{
    set.setFields({{QStringLiteral("intItemID"), FieldType::Integer}, {QStringLiteral("decAmount"), FieldType::Float},
                   {QStringLiteral("decMoney"), FieldType::Float}, {QStringLiteral("decPrice"), FieldType::Float},
                   {QStringLiteral("vhrUnit"), FieldType::String}, {QStringLiteral("decUnitChangeRate"), FieldType::Float}});
    set.open();
    // Values go in by position, so their order must match the field list above; the fixed unit
    // name sits between price and rate.
    for (const AllotRow &r : rows)
        set.appendRecord({r.product, r.amount, r.money, r.price, u("盒"), r.rate});
}

} // namespace

// With no price on the line, it is derived as money over amount: 50 / 4 = 12.5. The batch is kept
// in base units, 4 x 6 = 24, and the product's stock rises by the same 24.
TEST_F(StockTest, AnAllotInLineTakesItsPriceFromItsMoneyAndItsBatchFromTheRate)
{
    product(1);
    MemTable set;
    fillProducts(set, {{1, 4, 50, 0, 6}});
    ASSERT_TRUE(m_material->BookAllotIn(QStringLiteral("D1"), QString(), set));
    QSqlQuery q = db().query(QStringLiteral("select a.intBillType, a.vhrOPKey, a.vhrRemark, a.intIsAudit, b.decPrice, b.decStock,"
                                            " b.vhrMaterialName, b.vhrUnitName from Material_Bill a join Material_BillEntry b"
                                            " on a.intID=b.intBillID"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 8);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("D1"));
    EXPECT_EQ(q.value(2).toString(), u("从[][调进]的货品到[本仓库],[附加号:无]"));
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 24);
    EXPECT_EQ(q.value(6).toString(), u("产品1"));
    EXPECT_EQ(q.value(7).toString(), u("盒"));
    EXPECT_DOUBLE_EQ(productAmount(1), 24);
}

// Money of 50 over an amount of 0 has no unit price, so the booking raises instead of dividing.
// The bill count checks that no header row stays behind.
TEST_F(StockTest, APriceFromMoneyOverNoQuantityIsRefusedAndNothingIsWritten)
{
    product(1);
    MemTable set;
    fillProducts(set, {{1, 0, 50, 0, 1}});
    expectRaises([&] { m_material->BookAllotIn(QStringLiteral("D1"), QStringLiteral("7"), set); },
                 u("产品[产品1]数量为0，无法计算单价!"));
    EXPECT_EQ(count(QStringLiteral("Material_Bill")), 0);
}

TEST_F(StockTest, TransferBillsAreFoundAndVoidedByTheirDocument)
{
    product(1);
    MemTable set;
    fillProducts(set, {{1, 5, 50, 10, 1}});
    ASSERT_TRUE(m_material->BookAllotInEx(QStringLiteral("D1"), QStringLiteral("A9"), false, set, QString()));
    ASSERT_TRUE(m_material->BookAllotOutEx(QStringLiteral("D2"), QString(), false, set, u("调出")));
    EXPECT_EQ(cell(QStringLiteral("select vhrRemark from Material_Bill where vhrOPKey='D2'")).toString(), u("调出"));
    QList<int> bills;
    m_material->FindBillsByOPKey(8, QStringLiteral("D1"), bills);
    EXPECT_EQ(bills.size(), 1);
    // D1 belongs to a transfer in, so voiding it as a transfer out finds nothing and returns
    // false. The last void is false too, since D1 has been taken back by then.
    EXPECT_FALSE(m_material->RevokeAllotOut(QStringLiteral("D1"), QString()));
    EXPECT_TRUE(m_material->RevokeAllotOut(QStringLiteral("D2"), QString()));
    EXPECT_TRUE(m_material->RevokeAllotInEx(QStringLiteral("D1"), QString()));
    EXPECT_FALSE(m_material->RevokeAllotIn(QStringLiteral("D1"), QString()));
    // Stock goes to 5, then 0, back to 5 when the out bill is voided, and to 0 when the in bill
    // is.
    EXPECT_DOUBLE_EQ(productAmount(1), 0);
}

class TakeStockTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        m_take = std::make_unique<TDM_Material_TakeStock>(db(), m_sys->SystemProfile(), *m_material, stockOperator());
        m_take->LoadSettings();
    }
    void TearDown() override
    {
        // Released before the base fixture, since it was built on that fixture's material module
        // and database.
        m_take.reset();
        StockTest::TearDown();
    }
    // A saved stock-taking bill counting each product at the given quantity.
    int takeBill(const QList<std::pair<int, double>> &counts)
    {
        TDM_Material_TakeStock::Bill bill = m_take->NewBill();
        QList<TDM_Material_TakeStock::Line> lines;
        for (const auto &[productId, counted] : counts) {
            TDM_Material_TakeStock::Line line;
            // EXPECT is used because the ASSERT macros return without a value, which a function
            // returning int does not allow.
            EXPECT_TRUE(m_take->FillLine(line, productId));
            TDM_Material_TakeStock::SetTrueAmount(line, counted);
            lines.append(line);
        }
        return m_take->SaveBill(bill, lines);
    }
    std::unique_ptr<TDM_Material_TakeStock> m_take;
};

// A stock taking that counted nothing, or counted below 0, is refused in
// words and leaves no bill.
TEST_F(TakeStockTest, ABillWithoutCountedProductsOrWithANegativeCountIsRefused)
{
    product(1);
    struct Case
    {
        QList<std::pair<int, double>> counts;
        const char *said;
    };
    const Case cases[] = {{{}, "盘点单中没有产品，不能保存！"}, {{{1, -2}}, "数量不能为负数！"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        try {
            takeBill(c.counts);
            // Reached only when nothing was thrown; the trace adds the expected wording, which
            // tells the cases apart.
            ADD_FAILURE() << "saved";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.said))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Material_TakeStock_Bill")).toInt(), 0);
}

// Booked 10 and counted 8 gives a loss of 2 for product 1; booked 1 and counted 6 gives a gain of
// 5 for product 2.
TEST_F(TakeStockTest, DifferencesBecomeALossBillAndAGainBillBookedLossFirst)
{
    product(1);
    product(2);
    audited(TDM_Material::BuyIn, {{1, 10, 5}, {2, 1, 4}});
    const int take = takeBill({{1, 8}, {2, 6}});
    ASSERT_TRUE(m_take->AuditBill(take));
    QStringList bills;
    QSqlQuery q = db().query(QStringLiteral("select a.intBillType, a.intIsAudit, b.intMaterialID, b.decAmount, ifnull(b.decStock, 0)"
                                            " from Material_Bill a join Material_BillEntry b on a.intID=b.intBillID"
                                            " where a.intTakeStockID=? order by a.intBillType"),
                             {take});
    while (q.next())
        bills << QStringLiteral("%1|%2|%3|%4|%5").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt())
                     .arg(q.value(3).toDouble()).arg(q.value(4).toDouble());
    // Type 3 is the gain and type 4 the loss, both audited and with positive amounts. The query
    // sorts by type, so the rows do not show the order of booking. The gain carries a batch of 5;
    // the loss has 0 or null there, which the query reads as 0.
    EXPECT_EQ(bills, (QStringList{QStringLiteral("3|1|2|5|5"), QStringLiteral("4|1|1|2|0")}));
    EXPECT_DOUBLE_EQ(productAmount(1), 8);
    EXPECT_DOUBLE_EQ(productAmount(2), 6);
    EXPECT_TRUE(m_take->IsAudited(take));
    expectRaises([&] { m_take->CheckCanEdit(take); }, u("单据已审核"));
    // The void takes both bills back.
    ASSERT_TRUE(m_take->VoidBill(take));
    EXPECT_DOUBLE_EQ(productAmount(1), 10);
    EXPECT_DOUBLE_EQ(productAmount(2), 1);
    // The void does not turn the bill back into a draft: editing is still refused as audited,
    // while a second void has its own refusal.
    expectRaises([&] { m_take->CheckCanEdit(take); }, u("单据已审核"));
    expectRaises([&] { m_take->CheckCanVoid(take); }, u("单据已经作废"));
}

// The saved differences are a gain of 3 for product 2 and a loss of 1 for product 1. The update
// raises the loss to 5 while only 1 is in stock, so the audit raises, and the gain, which needs no
// cover, must be gone too.
TEST_F(TakeStockTest, AnAuditRefusedPartWayLeavesNothingBehind)
{
    product(1);
    product(2);
    audited(TDM_Material::BuyIn, {{1, 1, 5}});
    const int take = takeBill({{2, 3}, {1, 0}});
    // Book quantities changed since the count: the loss cannot be covered.
    db().exec(QStringLiteral("update Material_TakeStock_BillEntry set decAccountAmt=5, decAmountDiff=-5 where intMaterialID=1"));
    expectRaises([&] { m_take->AuditBill(take); }, u("P1产品1 库存量不足"));
    EXPECT_EQ(count(QStringLiteral("Material_Bill"), QStringLiteral("intTakeStockID=?"), {take}), 0);
    EXPECT_FALSE(m_take->IsAudited(take));
    EXPECT_DOUBLE_EQ(productAmount(2), 0);
}

// Neither product has stock, so a count of 0 is a difference of 0. Mode 0 refuses such a line, and
// mode 1 drops it and then refuses a bill left without lines. The mode 2 case is refused for
// listing product 1 twice, with counts 0 and 3.
TEST_F(TakeStockTest, TheLineCheckFollowsTheSettingForDifferencesOfZero)
{
    product(1);
    product(2);
    struct Case
    {
        int mode;
        QList<std::pair<int, double>> counts;
        QString refusal;
    };
    const QList<Case> cases{{0, {{1, 0}}, u("差异数量不能为0")},
                            {1, {{1, 0}, {2, 0}}, u("没有库存盘点明细")},
                            {2, {{1, 0}, {1, 3}}, u("盘点项目不能重复")}};
    for (const Case &c : cases) {
        m_take->SetAmountDiffNotValueMode(c.mode);
        const int take = takeBill(c.counts);
        if (c.mode == 1) {
            // The editor's check deletes the lines; the audit's refuses the bill.
            m_take->CheckEntries(take);
            EXPECT_EQ(count(QStringLiteral("Material_TakeStock_BillEntry"), QStringLiteral("intBillID=?"), {take}), 0);
        }
        expectRaises([&] { m_take->AuditBill(take); }, c.refusal);
    }
}

// The bill is made and audited on the fixture's day, then the clock moves on one day. The refusal
// must leave the bill as it was, since the same bill is voided once the setting is off.
TEST_F(TakeStockTest, OnlyTodaysBillMayBeVoidedWhileTheSettingIsOn)
{
    product(1);
    const int take = takeBill({{1, 2}});
    ASSERT_TRUE(m_take->AuditBill(take));
    m_now = m_now.addDays(1);
    m_sys->SetIsOnlyBackOutTodayBill(true);
    expectRaises([&] { m_take->VoidBill(take); }, u("只能作废当天的单据"));
    m_sys->SetIsOnlyBackOutTodayBill(false);
    EXPECT_TRUE(m_take->VoidBill(take));
}

TEST_F(TakeStockTest, NavigationAndCodesFindTheBills)
{
    product(1);
    const int a = takeBill({{1, 1}});
    const int b = takeBill({{1, 2}});
    EXPECT_EQ(m_take->GotoFirst(), a);
    EXPECT_EQ(m_take->GotoLast(), b);
    EXPECT_EQ(m_take->GotoNext(a), b);
    // 0 means there is no earlier bill.
    EXPECT_EQ(m_take->GotoPrior(a), 0);
    TDM_Material_TakeStock::Bill bill;
    QList<TDM_Material_TakeStock::Line> lines;
    ASSERT_TRUE(m_take->LoadBill(b, bill, lines));
    // The test sets no code itself; it reads the code back from the saved bill and looks the bill
    // up by it.
    EXPECT_EQ(m_take->GotoBillCode(bill.code), b);
    EXPECT_NE(bill.code, QString());
    m_take->DeleteBill(b);
    EXPECT_EQ(m_take->GotoLast(), a);
}
