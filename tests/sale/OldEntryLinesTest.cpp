// The old-style cashier's line grids: the money rules, the bill totals, the
// stock refusal, the line checks and a bill's lines saved and read back.
#include "OldEntryFixture.h"
#include "tests/testmain/TestText.h"

#include "sale/SaleOldEntryLines.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// Drives the line grids of a sale bill against a real sale module and database, and compares grid
// cells, bill header fields and stored rows with worked figures. The fixture joins three parts:
// the sale module holds the header, the lines object holds a service grid and a product grid, and
// the nested host answers the questions the lines object asks. An edit enters through SetItem or
// SetCell, recalculates its line, and the totals land in the header, where the host copies one of
// them on. Tests read results back by page, row and field name.
class OldEntryLinesTest : public OldEntryTest
{
protected:
    // The base set-up has to run first, since the lines object is built from the sale module and
    // the database it leaves ready. New gives both grids the empty first lines that tests address
    // as row 0.
    void SetUp() override
    {
        OldEntryTest::SetUp();
        m_lines = std::make_unique<SaleOldEntryLines>(*m_sale, db(), m_host);
        m_lines->New();
    }
    // The bill as the cashier's bill object runs it: the header in the sale
    // module, the grids written in the header's transaction.
    void newBill()
    {
        m_sale->NewBill();
        m_lines->New();
    }
    // The lines are written from a callback, because they need the bill id that SaveBill passes
    // in. Calling Save beforehand would leave them without a header to belong to.
    bool saveBill()
    {
        TDM_Sale::SaveInput input;
        input.saveEntries = [this](int billId) { m_lines->Save(billId); };
        return m_sale->SaveBill(input);
    }
    bool loadBill(int billId)
    {
        // The header is loaded first, and a failed load returns before the grids are touched, so
        // they still hold the previous bill's lines.
        if (!m_sale->LoadBill(billId))
            return false;
        m_lines->Load(billId);
        return true;
    }
    // The cashier as the test sets it: the card's discount and figures, the
    // receivable following the discount total, the sale module's state.
    struct Host final : SaleOldEntryLines::Host
    {
        // Keeps a reference to the test rather than copies of its values, so a test may change the
        // discount or the card figures at any point and the next question gets the new answer.
        explicit Host(OldEntryLinesTest &t) : t(t) {}
        double ItemDiscount(int) override { return t.m_cardDiscount; }
        SaleOldEntryLines::CardFigures BoundCard() override { return t.m_card; }
        void DiscountTotalChanged() override
        {
            // The receivable is copied from the header's discount total inside its own edit and
            // post, so that total must already be in the table when this is called.
            MemTable &b = t.m_sale->ADOQ_Bill();
            b.edit();
            b.setValue(QStringLiteral("decAccountReceivable"), b.asFloat(QStringLiteral("decDiscountTotal")));
            b.post();
        }
        bool IsEditable() override { return true; }
        int EditState() override { return t.m_sale->GetEditState(); }
        OldEntryLinesTest &t;
    } m_host{*this};
    void TearDown() override
    {
        // The lines object works on the sale module and the database, so it is released before the
        // base class takes those down.
        m_lines.reset();
        OldEntryTest::TearDown();
    }
    // Reads the grid's table directly, without going through the edit path, so checking a figure
    // cannot set off a recalculation.
    double value(int page, int row, const char *field)
    {
        MemTable &l = m_lines->Lines(page);
        return l.valueAt(row, l.fieldIndex(QLatin1String(field))).toDouble();
    }
    QString text(int page, int row, const char *field)
    {
        MemTable &l = m_lines->Lines(page);
        return l.valueAt(row, l.fieldIndex(QLatin1String(field))).toString();
    }
    double billValue(const char *field) { return m_sale->ADOQ_Bill().asFloat(QLatin1String(field)); }

    // A factor, not a percentage taken off: 0.8 means 80 is charged as 64, and 1 means no
    // discount.
    double m_cardDiscount = 1;
    // Balance, credit and the other card figures behind the receive and give fields. A test that
    // needs them sets them before picking items, because picking already calculates those fields.
    SaleOldEntryLines::CardFigures m_card;
    std::unique_ptr<SaleOldEntryLines> m_lines;
};

constexpr int kOldEntryServices = SaleOldEntryLines::ServicePage;
constexpr int kOldEntryProducts = SaleOldEntryLines::ProductPage;

TEST(OldEntryMoney, LineRules)
{
    struct Case
    {
        double amount, price, discount, total, discountTotal;
    };
    // Total is amount times price, and the discount total is that times the factor: 3 at 25.5
    // gives 76.5. A zero amount or a zero price brings both results to 0, whatever the factor.
    for (const Case &c : {Case{1, 80, 0.8, 80, 64}, Case{3, 25.5, 1, 76.5, 76.5}, Case{0, 80, 0.9, 0, 0},
                          Case{2, 0, 0.5, 0, 0}}) {
        EXPECT_DOUBLE_EQ(SaleOldEntryLines::LineTotal(c.amount, c.price), c.total);
        EXPECT_DOUBLE_EQ(SaleOldEntryLines::DiscountTotal(c.total, c.discount), c.discountTotal);
    }
    // The reverse direction, from money back to a factor: 50 of 75 is 0.666..., kept as 0.67, and
    // 100 of 300 becomes 0.33. A discount total of 0 gives 1, not 0, so clearing the field does
    // not turn the line into a free one.
    struct Back
    {
        double discountTotal, total, discount;
    };
    // A discount typed as money reads back to two decimals; nothing to
    // divide means no discount.
    for (const Back &b : {Back{50, 75, 0.67}, Back{64, 80, 0.8}, Back{50, 0, 1}, Back{0, 75, 1}, Back{100, 300, 0.33}})
        EXPECT_DOUBLE_EQ(SaleOldEntryLines::DiscountFromTotal(b.discountTotal, b.total), b.discount)
            << b.discountTotal << "/" << b.total;
}

TEST(OldEntryMoney, AccountTypeAndReceiveField)
{
    // Guest kind 3 is the one of these four that maps to account type 2; the others share type 1.
    for (const auto &[kind, type] : {std::pair{1, 1}, {2, 1}, {3, 2}, {4, 1}})
        EXPECT_EQ(SaleOldEntryLines::AccountTypeForGuestKind(kind), type);
    struct Case
    {
        int type;
        bool visible;
        const char *receive;
        bool readOnly;
        bool whole;
    };
    // Types 2 and 3 show a figure taken from the card, so the receive field is read-only. Type 4
    // takes a typed number of uses, so it stays editable but accepts whole numbers.
    for (const Case &c : {Case{1, false, "实收", false, false}, Case{2, false, "卡内余额", true, false},
                          Case{3, false, "消费积分", true, false}, Case{4, true, "消费次数", false, true}}) {
        const SaleOldEntryLines::ReceivePresentation p = SaleOldEntryLines::ReceiveFor(c.type);
        EXPECT_EQ(p.visible, c.visible) << c.type;
        EXPECT_EQ(p.receiveLabel, u(c.receive));
        EXPECT_EQ(p.readOnly, c.readOnly);
        EXPECT_EQ(p.wholeNumbers, c.whole);
    }
    EXPECT_EQ(SaleOldEntryLines::ReceiveFor(2).giveLabel, u("最新余额"));
    EXPECT_EQ(SaleOldEntryLines::ReceiveFor(3).giveLabel, u("最新积分"));
}

TEST_F(OldEntryLinesTest, PickedServiceTakesTheCardDiscount)
{
    // Set before the item is picked, because SetItem asks the host for the discount while it fills
    // the line: one at 80 with 0.8 gives 64.
    m_cardDiscount = 0.8;
    m_lines->SetItem(kOldEntryServices, 0, m_cut);
    EXPECT_EQ(text(kOldEntryServices, 0, "vhrItemCode"), QStringLiteral("S001"));
    EXPECT_EQ(text(kOldEntryServices, 0, "vhrItemName"), u("剪发"));
    EXPECT_EQ(text(kOldEntryServices, 0, "vhrUnitName"), u("次"));
    EXPECT_DOUBLE_EQ(value(kOldEntryServices, 0, "decAmount"), 1);
    EXPECT_DOUBLE_EQ(value(kOldEntryServices, 0, "decTotal"), 80);
    EXPECT_DOUBLE_EQ(value(kOldEntryServices, 0, "decDiscount"), 0.8);
    EXPECT_DOUBLE_EQ(value(kOldEntryServices, 0, "decDiscountTotal"), 64);
    EXPECT_DOUBLE_EQ(billValue("decSaleTotal"), 80);
    EXPECT_DOUBLE_EQ(billValue("decDiscountTotal"), 64);
}

TEST_F(OldEntryLinesTest, ColumnEditsRecalculateTheLine)
{
    // The cases run in order on one line, and each starts from what the one before left.
    // Reordering them changes the expected figures.
    struct Case
    {
        const char *field;
        double typed;
        double total, discount, discountTotal, billDiscountTotal;
    };
    // Starting from S002 at 75, no card discount.
    const Case cases[] = {
        {"decDiscountTotal", 50, 75, 0.67, 50, 75},    // the bill follows when the grid is left
        {"decAmount", 2, 150, 0.67, 100.5, 100.5},
        {"decPrice", 100, 200, 0.67, 134, 134},
        {"decDiscount", 0.5, 200, 0.5, 100, 100},
        {"decDiscountTotal", 0, 200, 1, 0, 100},
    };
    m_lines->SetItem(kOldEntryServices, 0, m_dye);
    // A typed discount total is kept as typed: 50 of 75 stores the factor 0.67 but leaves 50, not
    // 50.25. The next edit works from the rounded factor, so amount 2 gives 150 * 0.67 = 100.5.
    // Editing the discount total leaves the bill's figure alone, which is why it still reads 75
    // after the first case and 100 after the last.
    for (const Case &c : cases) {
        m_lines->SetCell(kOldEntryServices, 0, QLatin1String(c.field), c.typed);
        EXPECT_DOUBLE_EQ(value(kOldEntryServices, 0, "decTotal"), c.total) << c.field << "=" << c.typed;
        EXPECT_DOUBLE_EQ(value(kOldEntryServices, 0, "decDiscount"), c.discount) << c.field << "=" << c.typed;
        EXPECT_DOUBLE_EQ(value(kOldEntryServices, 0, "decDiscountTotal"), c.discountTotal) << c.field << "=" << c.typed;
        EXPECT_DOUBLE_EQ(billValue("decDiscountTotal"), c.billDiscountTotal) << c.field << "=" << c.typed;
    }
    // The last case left a factor of 1 and a discount total of 0 on a line of 200. Leaving the
    // grid works the line out again and brings the bill up from 100 to 200.
    m_lines->GridLeft(kOldEntryServices);
    EXPECT_DOUBLE_EQ(billValue("decDiscountTotal"), 200);   // an empty discount total is refilled on leaving
}

TEST_F(OldEntryLinesTest, DiscountAboveOneIsRefusedAndTheLineKept)
{
    m_lines->SetItem(kOldEntryServices, 0, m_cut);
    // The factor is checked before anything on the line changes, so the cells below still show the
    // values from picking the item.
    expectRaises([&] { m_lines->SetCell(kOldEntryServices, 0, QStringLiteral("decDiscount"), 1.2); },
                 u("折扣不能大于1！主请重新输入"));
    EXPECT_DOUBLE_EQ(value(kOldEntryServices, 0, "decDiscount"), 1);
    EXPECT_DOUBLE_EQ(value(kOldEntryServices, 0, "decDiscountTotal"), 80);
}

TEST_F(OldEntryLinesTest, ShortStockRefusesTheAmountWithTheProductsName)
{
    // Allows up to two of the shampoo and any quantity of other products. The limit is inclusive:
    // 2 passes and gives 2 * 30 = 60, while 3 is refused.
    m_stock.enough = [this](int productId, double quantity) { return productId != m_shampoo || quantity <= 2; };
    m_lines->SetItem(kOldEntryProducts, 0, m_shampoo);
    m_lines->SetCell(kOldEntryProducts, 0, QStringLiteral("decAmount"), 2);
    EXPECT_DOUBLE_EQ(value(kOldEntryProducts, 0, "decTotal"), 60);
    expectRaises([&] { m_lines->SetCell(kOldEntryProducts, 0, QStringLiteral("decAmount"), 3); }, u("P001洗发水 库存量不足"));
    // A refused amount must not leave half an edit behind, so both the amount and the total
    // calculated from it are checked.
    EXPECT_DOUBLE_EQ(value(kOldEntryProducts, 0, "decAmount"), 2);
    EXPECT_DOUBLE_EQ(value(kOldEntryProducts, 0, "decTotal"), 60);
    EXPECT_EQ(text(kOldEntryProducts, 0, "vhrSpec"), QStringLiteral("500ml"));
}

TEST_F(OldEntryLinesTest, BillTotalsAddBothGridsAndFillTheCardFields)
{
    m_card = {200, 50, 900, 10};
    // The account type goes into the header before any item is picked, because the totals run by
    // SetItem choose the receive and give rules by it.
    m_sale->ADOQ_Bill().edit();
    m_sale->ADOQ_Bill().setValue(QStringLiteral("intAccountType"), 2);
    m_sale->ADOQ_Bill().post();
    m_lines->SetItem(kOldEntryServices, 0, m_cut);
    m_lines->SetItem(kOldEntryProducts, 0, m_shampoo);
    EXPECT_DOUBLE_EQ(billValue("decSaleTotal"), 110);
    EXPECT_DOUBLE_EQ(billValue("decDiscountTotal"), 110);
    // The receive field becomes 200 + 50 = 250, and the give field is what remains after the
    // discount total: 250 - 110 = 140.
    EXPECT_DOUBLE_EQ(billValue("decReceiveMoney"), 250);   // balance and credit
    EXPECT_DOUBLE_EQ(billValue("decGiveMoney"), 140);

    // A count card: what is left after the uses typed.
    MemTable &bill = m_sale->ADOQ_Bill();
    bill.edit();
    bill.setValue(QStringLiteral("intAccountType"), 4);
    bill.setValue(QStringLiteral("decReceiveMoney"), 3);
    bill.post();
    // The header was edited directly, with no line change to start a recalculation, so it is asked
    // for here. Type 4 ignores money and takes the 3 uses from the card's 10, leaving 7.
    m_lines->CalcGiveMoney();
    EXPECT_DOUBLE_EQ(billValue("decGiveMoney"), 7);
}

TEST_F(OldEntryLinesTest, CardChangeRediscountsEveryLine)
{
    m_lines->SetItem(kOldEntryServices, 0, m_cut);
    // AddLine returns the new row's index, which SetItem then fills. Row 0 exists from the start
    // and needs no such call.
    m_lines->SetItem(kOldEntryServices, m_lines->AddLine(kOldEntryServices), m_dye);
    m_lines->SetItem(kOldEntryProducts, 0, m_shampoo);
    m_cardDiscount = 0.9;
    // Changing the host's answer alters no line by itself; Rediscount asks again and applies it to
    // both grids. With 0.9 the lines become 72, 67.5 and 27, which add up to the 166.5 checked on
    // the bill.
    m_lines->Rediscount();
    for (const auto &[page, row, discountTotal] : {std::tuple{kOldEntryServices, 0, 72.0}, {kOldEntryServices, 1, 67.5}, {kOldEntryProducts, 0, 27.0}}) {
        EXPECT_DOUBLE_EQ(value(page, row, "decDiscount"), 0.9);
        EXPECT_DOUBLE_EQ(value(page, row, "decDiscountTotal"), discountTotal);
    }
    EXPECT_DOUBLE_EQ(billValue("decDiscountTotal"), 166.5);
}

TEST_F(OldEntryLinesTest, LineWithoutCodeFailsTheChecks)
{
    for (int page : {kOldEntryServices, kOldEntryProducts}) {
        // Starts each pass from empty grids. Otherwise the faulty service line of the first pass
        // would still be there when the product page is checked.
        newBill();
        // Typing a name without picking an item makes the line count as used while its code stays
        // empty, which is the state Validate has to catch.
        m_lines->SetCell(page, 0, QStringLiteral("vhrItemName"), u("手写项目"));
        SaleOldEntryLines::Failure failure;
        EXPECT_FALSE(m_lines->Validate(true, failure));
        EXPECT_EQ(failure.message, page == kOldEntryServices ? u("服务项目编码不能为空，请输入！") : u("产品编码不能为空，请输入！"));
        // The failure carries the page and column as well as the message, so a caller can put the
        // cursor on the cell to be corrected.
        EXPECT_EQ(failure.page, page);
        EXPECT_EQ(failure.column, 0);
    }
    // The empty lines a new bill starts with are no lines at all.
    newBill();
    SaleOldEntryLines::Failure none;
    EXPECT_TRUE(m_lines->Validate(true, none)) << none.message.toStdString();
}

TEST_F(OldEntryLinesTest, LinesSavedWithTheBillAndReadBack)
{
    const int e1 = insert(QStringLiteral("insert into Employee (vhrCode, vhrName, bitIsDel, intJobID) values ('E1', '甲', 0, 0)"), {});
    insert(QStringLiteral("insert into Employee (vhrCode, vhrName, bitIsDel, intJobID) values ('E2', '乙', 0, 0)"), {});
    m_cardDiscount = 0.8;
    m_lines->SetItem(kOldEntryServices, 0, m_cut);
    // Employees are typed as codes with a dot between them, and one cell may name several. Both
    // codes must exist in Employee, which is why the two rows are inserted first.
    m_lines->SetCell(kOldEntryServices, 0, QStringLiteral("vhrEmployeeName"), QStringLiteral("E1.E2"));
    m_lines->SetItem(kOldEntryProducts, 0, m_shampoo);
    ASSERT_TRUE(saveBill());
    const int billId = m_sale->CurrentBillID();
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry"), QStringLiteral("intBillID=?"), {billId}), 2);
    // The two grids share one table and are told apart by intItemType: products are stored as 2,
    // services as 1.
    EXPECT_EQ(cell(QStringLiteral("select intItemType from Sale_BillEntry where intItemID=?"), {m_shampoo}).toInt(), 2);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decDiscountTotal from Sale_BillEntry where intItemID=?"), {m_cut}).toDouble(), 64);
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intSaleBillID=?"), {billId}), 2);
    EXPECT_EQ(text(kOldEntryServices, 0, "vhrEmployeeName"), u("甲;乙"));   // the codes became names
    // The header total covers both discounted lines: 80 * 0.8 = 64 and 30 * 0.8 = 24, together 88.
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decDiscountTotal from Sale_Bill where intID=?"), {billId}).toDouble(), 88);

    // Read back, a line deleted and saved again: its row and employees go.
    ASSERT_TRUE(loadBill(billId));
    ASSERT_EQ(m_lines->Lines(kOldEntryServices).rowCount(), 1);
    EXPECT_EQ(text(kOldEntryServices, 0, "vhrItemName"), u("剪发"));
    EXPECT_EQ(text(kOldEntryProducts, 0, "vhrItemCode"), QStringLiteral("P001"));
    EXPECT_EQ(m_sale->GetEditState(), TDM_Sale::Saved);
    // Deleting a line moves the bill from Saved to Edited. The employee rows of that line are
    // already expected to be gone here, before the bill is saved again.
    m_lines->DeleteLine(kOldEntryServices, 0);
    EXPECT_EQ(m_sale->GetEditState(), TDM_Sale::Edited);
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intEmployeeID=?"), {e1}), 0);
    ASSERT_TRUE(saveBill());
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry"), QStringLiteral("intBillID=?"), {billId}), 1);
    // The stored service line must go and the product line must stay, so the entry count drops
    // from 2 to 1 and no row of type 1 is left.
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry"), QStringLiteral("intItemType=1")), 0);
    EXPECT_DOUBLE_EQ(m_lines->QuantityTotal(), 1);
}

} // namespace
