// First-in first-out booking of one product as a table of bill sequences:
// the batches and shortages left on each line, the links between them and
// the product's stock afterwards.
#include "StockFixture.h"

#include <QMap>
#include <QRegularExpression>

using namespace quellix;
using namespace quellix::test;

namespace {

// One step: book a bill of `type` with one line of product 1, or void the
// bill of an earlier step (1-based).
struct FifoStep
{
    // Left at 0 by voidOf(); the runner looks at voidStep first, so a void step's type, amount and
    // rate are not read.
    int type = 0;
    double amount = 0;
    // Base units per unit of the line: an amount of 2 at rate 6 puts 12 into stock.
    double rate = 1;
    // Steps count from 1, which leaves 0 free to mean that the step books a bill.
    int voidStep = 0;
};

FifoStep book(int type, double amount, double rate = 1) { return {type, amount, rate, 0}; }
FifoStep voidOf(int step) { return {0, 0, 1, step}; }

// One row of the table: the steps to run on an empty stock and what must be left after the last of
// them. Nothing is checked between steps, so a case that cares about an intermediate state needs a
// row of its own.
struct FifoCase
{
    const char *name;
    QList<FifoStep> steps;
    // A bill that was voided later keeps its place here, because its line still exists: voiding
    // the out bill of step 3 gives {3, 4, 0}, with 0 for the voided line.
    QList<double> stocks;   // decStock of each step's line ("-" steps skipped: voids have no line)
    // Steps are named by their position in the case and not by database id, and the order of the
    // links counts.
    QStringList links;      // "out step>in step:amount", "-" for a shortage
    // In each row this equals the sum of `stocks`, since open batches count up and shortages count
    // down: {-2, 0, 0} goes with -2.
    double total;
};

} // namespace

// Runs each case on emptied tables within one fixture, then translates the bill ids in the links
// back to step numbers to compare them with the table.
TEST_F(StockTest, FirstInFirstOut)
{
    const int in = TDM_Material::BuyIn, out = TDM_Material::SaleOut;
    // Stock may go below zero here.
    m_material->SetIsMaterialOutOfZero(false);
    // A shortage is a link without an in bill. In the split case the out bill of 5 is covered for
    // 3 and owes 2; voiding step 2 reopens the 3 beside the 2. The new batch of 2 then covers part
    // of the 3, so the remaining 1 becomes a link of its own while the other shortage stays at 2.
    // With a batch of 1 instead, the rest of the 3 is also 2, and the two equal shortages must not
    // be merged or taken for one another.
    const QList<FifoCase> cases{
        {"OutTakesTheOlderBatchFirst", {book(in, 3), book(in, 4), book(out, 5)}, {0, 2, 0}, {"3>1:3", "3>2:2"}, 2},
        {"FreshProductGoesNegative", {book(out, 5)}, {-5}, {"1>-:5"}, -5},
        {"LaterInLineCoversPartOfTheShortage", {book(out, 5), book(in, 3)}, {-2, 0}, {"1>2:3", "1>-:2"}, -2},
        {"FurtherInLineSettlesTheRestAndKeepsAnOpenBatch",
         {book(out, 5), book(in, 3), book(in, 10)}, {0, 0, 8}, {"1>2:3", "1>3:2"}, 8},
        {"VoidingTheInBillReopensItsShortage",
         {book(out, 5), book(in, 3), book(in, 10), voidOf(3)}, {-2, 0, 0}, {"1>2:3", "1>-:2"}, -2},
        {"VoidingTheOutBillGivesEveryBatchBack", {book(in, 3), book(in, 4), book(out, 5), voidOf(3)}, {3, 4, 0}, {}, 7},
        {"VoidingAnOutBillWithAShortageRestoresBoth", {book(in, 3), book(out, 5), voidOf(2)}, {3, 0}, {}, 3},
        {"ReturnToSupplierTakesBaseUnits", {book(in, 2, 6), book(TDM_Material::SupplierBackOut, 1, 6)}, {6, 0}, {"2>1:6"}, 6},
        {"SplitKeepsWhatOtherShortagesOwe",
         {book(out, 5), book(in, 3), voidOf(2), book(in, 2)}, {-3, 0, 0}, {"1>4:2", "1>-:2", "1>-:1"}, -3},
        {"EqualShortagesStayTwo",
         {book(out, 5), book(in, 3), voidOf(2), book(in, 1)}, {-4, 0, 0}, {"1>4:1", "1>-:2", "1>-:2"}, -4},
    };
    for (const FifoCase &c : cases) {
        // Names the case in each failure below, as the expectations are shared by the whole table.
        SCOPED_TRACE(c.name);
        // The cases share one database, so links, lines, bills and products go before the next one
        // starts, the dependent rows first.
        db().exec(QStringLiteral("delete from Material_ProductOutEntry"));
        db().exec(QStringLiteral("delete from Material_BillEntry"));
        db().exec(QStringLiteral("delete from Material_Bill"));
        db().exec(QStringLiteral("delete from ProductItem"));
        // Needed in each round, because the deletes above took the product as well.
        product(1);
        // One entry per step, so that voidStep - 1 is a valid index even after earlier voids.
        QList<int> bills;
        // Bill id to 1-based step, used to read the links below.
        QMap<int, int> stepOfBill;
        for (const FifoStep &s : c.steps) {
            if (s.voidStep) {
                EXPECT_TRUE(m_material->RevokeBill(bills.at(s.voidStep - 1)));
                // Keeps the positions in line with the steps; the 0 is skipped when the stocks are
                // collected.
                bills.append(0);
                continue;
            }
            // The line is product, amount, price and unit rate. The price of 10 is the same
            // throughout, as these cases check amounts and not costs.
            bills.append(audited(s.type, {{1, s.amount, 10, s.rate}}));
            // The size is taken after the append, so the first bill gets 1.
            stepOfBill.insert(bills.last(), int(bills.size()));
        }
        QList<double> stocks;
        for (int id : std::as_const(bills))
            if (id)
                stocks.append(lineStock(id));
        EXPECT_EQ(stocks, c.stocks);
        QStringList shown;
        for (const QString &link : links()) {
            // A link reads "out bill>in bill:amount", so the split gives the out id, the in id and
            // the amount.
            const QStringList parts = link.split(QRegularExpression(QStringLiteral("[>:]")));
            // A shortage has 0 as its in bill. No bill of the case has that id, so the lookup
            // gives 0, which is shown as "-".
            const int inStep = stepOfBill.value(parts.at(1).toInt());
            shown << QStringLiteral("%1>%2:%3").arg(stepOfBill.value(parts.at(0).toInt()))
                         .arg(inStep ? QString::number(inStep) : QStringLiteral("-"), parts.at(2));
        }
        EXPECT_EQ(shown, c.links);
        EXPECT_DOUBLE_EQ(productAmount(1), c.total);
    }
}

// The check has to add up the lines of one product: 3 and 2 both fit into a stock of 4, but their
// sum of 5 does not. The refusal must come before the first write, so the bill stays unaudited, no
// link exists and the stock is still 4.
TEST_F(StockTest, AShortProductStopsTheAuditBeforeAnythingIsWritten)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 4, 10}});
    // Each line alone fits; together they do not.
    const int sale = bill(TDM_Material::SaleOut, {{1, 3, 20}, {1, 2, 20}});
    expectRaises([&] { m_material->AuditBill(sale); }, u("P1产品1 库存量不足"));
    EXPECT_FALSE(m_material->IsBillAudited(sale));
    EXPECT_EQ(count(QStringLiteral("Material_ProductOutEntry")), 0);
    EXPECT_DOUBLE_EQ(productAmount(1), 4);

    m_material->SetIsMaterialOutOfZero(false);
    // The refused bill can be audited later as it stands, once stock may go below zero.
    EXPECT_TRUE(m_material->AuditBill(sale));
    EXPECT_DOUBLE_EQ(productAmount(1), -1);
    // The first line takes 3 of the 4, the second gets the last 1 and owes 1. That shortage is the
    // last link, with 0 for the in bill.
    EXPECT_EQ(links().last(), QStringLiteral("%1>0:1").arg(sale));
}

// Asks the stock check directly, without writing a bill. With 4 in stock, exactly 4 is enough and
// 4.5 is not; the other rows are answered with yes whatever the amount in stock.
TEST_F(StockTest, StockCheckAnswers)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 4, 10}});
    // A row with intDataType 0 and no stock booked: asking for 1 of it must still be answered with
    // yes.
    insert(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intDataType) values (5, 'S5', ?, 0)"), {u("洗剪吹")});
    struct Case
    {
        const char *name;
        int type;
        int productId;
        double quantity;
        bool enough;
    };
    for (const Case &c : QList<Case>{{"Covered", 2, 1, 4, true},
                                     {"Short", 2, 1, 4.5, false},
                                     {"InBillsNeverShort", 1, 1, 100, true},
                                     {"NoProduct", 2, 0, 100, true},
                                     {"UnknownProduct", 7, 99, 100, true},
                                     {"ServiceNeverShort", 2, 5, 1, true}})
        EXPECT_EQ(m_material->HasEnoughStock(c.type, c.productId, c.quantity), c.enough) << c.name;
}

// The cost price and the stock money kept on the product after batches, a pure shortage, a full
// sale and an opening balance.
TEST_F(StockTest, CostPricesAndTotals)
{
    // Product 2 is sold below without any purchase, which the audit would otherwise refuse.
    m_material->SetIsMaterialOutOfZero(false);
    product(1);
    product(2);
    product(3);
    // Batches of 3 at 10 and 4 at 17: 2 of the second remain.
    audited(TDM_Material::BuyIn, {{1, 3, 10}});
    audited(TDM_Material::BuyIn, {{1, 4, 17}});
    audited(TDM_Material::SaleOut, {{1, 5, 30}});
    // The sale of 5 uses up the 3 at 10 and takes 2 of the 4 at 17. The 2 left are worth 34, and
    // the sale price of 30 plays no part.
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decCostPrice from ProductItem where intID=1")).toDouble(), 17);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decTotalMoney from ProductItem where intID=1")).toDouble(), 34);
    // Only a shortage: its own price, made positive.
    audited(TDM_Material::SaleOut, {{2, 2, 12.5}});
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decCostPrice from ProductItem where intID=2")).toDouble(), 12.5);
    // Nothing left: cost and money 0.
    audited(TDM_Material::BuyIn, {{3, 2, 9}});
    audited(TDM_Material::SaleOut, {{3, 2, 20}});
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decCostPrice from ProductItem where intID=3")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decTotalMoney from ProductItem where intID=3")).toDouble(), 0);
    // An opening balance adds to the bills' stock and prices the whole.
    db().exec(QStringLiteral("update ProductAccount set decBeginAmount=5 where intProductID=1"));
    // The opening balance was written by plain SQL, so the product's figures have to be worked out
    // again before they are read.
    m_material->RecalcProducts({1});
    // 5 from the opening balance and 2 left of the second batch; the money is 7 * 17 = 119.
    EXPECT_DOUBLE_EQ(productAmount(1), 7);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decTotalMoney from ProductItem where intID=1")).toDouble(), 7 * 17);
}

// Amounts are written in the line's unit but kept in pieces, in the stock, the cost price, the
// rebuild and the check before an audit.
TEST_F(StockTest, UnitRates)
{
    product(1);
    // Two boxes of six at 60 a box: twelve pieces at 10.
    const int buy = audited(TDM_Material::BuyIn, {{1, 2, 60, 6}});
    EXPECT_DOUBLE_EQ(productAmount(1), 12);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decCostPrice from ProductItem where intID=1")).toDouble(), 10);
    // One box back to the supplier takes six pieces; a sale takes pieces.
    audited(TDM_Material::SupplierBackOut, {{1, 1, 60, 6}});
    audited(TDM_Material::SaleOut, {{1, 2, 15}});
    // 12 pieces less a box of 6 and a sale of 2 leave 4.
    EXPECT_DOUBLE_EQ(lineStock(buy), 4);
    EXPECT_DOUBLE_EQ(productAmount(1), 4);
    // Taken before the rebuild, which has to arrive at the same links.
    const QStringList before = links();
    // The rebuild counts the same pieces.
    m_material->RebuildProductStock(1);
    EXPECT_DOUBLE_EQ(lineStock(buy), 4);
    EXPECT_DOUBLE_EQ(productAmount(1), 4);
    EXPECT_EQ(links(), before);
    // The stock check counts the box in pieces too.
    const int more = bill(TDM_Material::SupplierBackOut, {{1, 1, 60, 6}});
    // The box is 6 pieces and 4 are left. Counted as 1 it would fit, so the refusal shows that the
    // rate is applied.
    expectRaises([&] { m_material->AuditBill(more); }, u("P1产品1 库存量不足"));
}

// What audit and void write on the bill, how often they ask for a recalculation, and what they
// answer when there is nothing to do.
TEST_F(StockTest, VoidAndAuditMarks)
{
    product(1);
    m_now = QDateTime(QDate(2026, 2, 3), QTime(9, 30));
    const int back = audited(TDM_Material::CustomerBackIn, {{1, 1, 10}});
    // Name and id of the auditor in one string: 库管 followed by 2.
    EXPECT_EQ(cell(QStringLiteral("select vhrAuditMan || intAuditManID from Material_Bill where intID=?"), {back}).toString(),
              u("库管2"));
    EXPECT_EQ(m_recalcs, QStringList{QStringLiteral("5/2026-02-03")});
    EXPECT_TRUE(m_material->RevokeBill(back));
    EXPECT_TRUE(m_material->IsBillRevoked(back));
    EXPECT_EQ(cell(QStringLiteral("select vhrBackOutMan from Material_Bill where intID=?"), {back}).toString(), u("库管"));
    // The void asks for a second recalculation, after the one from the audit.
    EXPECT_EQ(m_recalcs.size(), 2);
    // A bill already voided and an unknown id are answered with false and not with an exception.
    EXPECT_FALSE(m_material->RevokeBill(back));
    EXPECT_FALSE(m_material->RevokeBill(999));
    EXPECT_FALSE(m_material->AuditBill(999));
    EXPECT_FALSE(m_material->IsBillAudited(999));
}

// The queue depends on the switch at the time of the audit: the first audit leaves it empty, and
// the second adds the product once.
TEST_F(StockTest, TheProductStockIsQueuedForUploadWhenAsked)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 1, 10}});
    EXPECT_TRUE(m_uploaded.isEmpty());
    m_material->SetIsUpdateProductStock(true);
    audited(TDM_Material::BuyIn, {{1, 1, 10}});
    EXPECT_EQ(m_uploaded, QList<int>{1});
}

// The type's name follows the shop's in brackets; type 0 gives the shop's name alone. The sign
// tells in types (1) from out types (-1).
TEST_F(StockTest, PrintTitles)
{
    EXPECT_EQ(m_material->GetBillTitle(4), u("一号店(盘点出库单)"));
    EXPECT_EQ(m_material->GetBillTitle(0), u("一号店"));
    EXPECT_EQ(TDM_Material::GetBillTypeSign(8), 1);
    EXPECT_EQ(TDM_Material::GetBillTypeSign(10), -1);
    EXPECT_EQ(cell(QStringLiteral("select vhrDisplay from Material_ManageType where intID=6")).toString(), u("(退货供应商出库单)"));
}
