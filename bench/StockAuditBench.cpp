// What auditing costs once the first-in first-out link table has grown: a
// 10-line purchase bill audited and a 10-line sale booked (one stock bill
// per line, each audited) with 100,000 earlier links in the table, through
// TDM_Material, against bare prepared statements doing the same inserts and
// updates. Each run is rolled back, so every run meets the same table.
#include "BenchSize.h"
#include "StockBenchDatabase.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace quellix;

namespace {

// The seeding loops give the products the ids 1 to kProducts. The list passed to RecalcProducts
// and the ten lines per seeded sale bill are written as plain numbers, so they must change
// together with this.
constexpr int kProducts = 10;
// A thousand when the tests only run it once.
const int kEarlierLinks = bench::Sized(100000, 1000);
// The same moment that Keeper::Now() gives the module, bound as text for the bill dates and link
// times of the bare side.
const char *kNow = "2026-01-01 10:00:00";

// The database both pairs of benchmarks share. The constructor does all the seeding, and the runs
// leave nothing behind, so neither the order nor the number of runs changes what a run meets.
struct AuditDatabase : bench::StockBenchModules
{
    // Key of the one sale in Sale_Bill; both sale benchmarks book this same sale again in each
    // run.
    int saleBillId = 0;
    // Set as the constructor's last step. RunStockBenchmarks returns 1 without running anything
    // while it is false.
    bool ok = false;

    AuditDatabase()
    {
        // The numbering rule ignores its arguments and gives each bill the code 900001, the one
        // kInsertBill also writes, so the rule itself runs no query for the highest code.
        if (!Open([](const QString &, const QString &) { return QStringLiteral("900001"); }))
            return;
        // One transaction holds the whole seeding: at full size 100,000 sale lines, as many links
        // and 10,000 sale bills.
        DbTransaction tx(*db);
        // Per product one open batch big enough for every run, and a history
        // of sales whose links fill the table.
        QSqlQuery bill = bench::PreparedQuery(*db, "insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut)"
                                                   " values (?, ?, '2025-06-01 10:00:00', 1, 0)");
        QSqlQuery line = bench::PreparedQuery(*db, "insert into Material_BillEntry (intBillID, intMaterialID, decAmount, intProperty, decPrice,"
                                                   " decTotal, decStock, decUnitChangeRate) values (?, ?, ?, ?, 10, ?, ?, 1)");
        QSqlQuery link = bench::PreparedQuery(*db, "insert into Material_ProductOutEntry (intProductID, intBillEntryID, intOutBillEntryID,"
                                                   " decOutAmount, dtmOutTime) values (?, ?, ?, 1, '2025-06-01 10:00:00')");
        std::vector<int> batches;
        for (int p = 1; p <= kProducts; ++p) {
            db->exec(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intDataType) values (?, ?, ?, 1)"),
                     {p, QStringLiteral("P%1").arg(p), QStringLiteral("产品%1").arg(p)});
            // Type 1 goes with lines of intProperty 1, which bring stock in; type 2 below goes
            // with intProperty -1, which take it out.
            bill.bindValue(0, 1);
            bill.bindValue(1, QStringLiteral("B%1").arg(p));
            bill.exec();
            line.bindValue(0, bill.lastInsertId());
            line.bindValue(1, p);
            line.bindValue(2, 1000000);
            line.bindValue(3, 1);
            line.bindValue(4, 10000000);
            // The batch starts out already reduced by the history: each earlier link takes one
            // unit, so 100,000 links over 10 products leave 1,000,000 - 10,000 = 990,000. Without
            // this the stock and the links would disagree.
            line.bindValue(5, 1000000 - kEarlierLinks / kProducts);
            line.exec();
            batches.push_back(line.lastInsertId().toInt());
        }
        // Kept outside the loop because the ten lines of a sale bill share it.
        QVariant saleId;
        for (int i = 0; i < kEarlierLinks; ++i) {
            // The products take turns: i = 0 gives 1, i = 9 gives 10 and i = 10 gives 1 again, so
            // each sale bill has one line of each product and the links spread evenly.
            const int p = 1 + i % kProducts;
            if (i % 10 == 0) {
                bill.bindValue(0, 2);
                bill.bindValue(1, QStringLiteral("S%1").arg(i));
                bill.exec();
                // The connection's last id: read before the next insert.
                saleId = bill.lastInsertId();
            }
            line.bindValue(0, saleId);
            line.bindValue(1, p);
            line.bindValue(2, 1);
            line.bindValue(3, -1);
            line.bindValue(4, 10);
            // Outgoing lines hold no stock, which keeps them out of the batch query (decStock>0)
            // and of the product totals (decStock<>0).
            line.bindValue(5, 0);
            line.exec();
            link.bindValue(0, p);
            // The link joins the outgoing line to the batch it took from. The line's id has to be
            // read here, before link.exec() makes a newer id on the connection.
            link.bindValue(1, line.lastInsertId());
            link.bindValue(2, batches[std::size_t(p - 1)]);
            link.exec();
        }
        // The sale the cashier books: ten product lines.
        db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, intBuyerID, vhrBuyerCode, vhrBuyerName, intBackOut)"
                                " values ('X1', '{X1}', 1, 'M1', '顾客', 0)"));
        // Read before the lines are inserted, since each of them would replace the connection's
        // last id.
        saleBillId = int(db->lastInsertId());
        // Two pieces for 40 in total, so the booked price works out at 20. Item type 2 is what the
        // bare side's saleLines query selects.
        for (int p = 1; p <= kProducts; ++p)
            db->exec(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemCode, vhrItemName, decAmount,"
                                    " decDiscountTotal) values (?, 2, ?, ?, ?, 2, 40)"),
                     {saleBillId, p, QStringLiteral("P%1").arg(p), QStringLiteral("产品%1").arg(p)});
        tx.commit();
        // Runs after the commit, over the finished seed rows, so the product totals agree with the
        // batches before the first benchmark starts.
        material->RecalcProducts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        ok = true;
    }
};

// Points at a local of RunStockBenchmarks and owns nothing. It is null outside the benchmark runs,
// and the benchmarks use it without a test.
AuditDatabase *g_audit = nullptr;


// The placeholders 0 to 4 are bill type, date, vhrOPType, vhrOPKey and uSaleBillGUID. The bill is
// written with intIsAudit 0, because auditing is the step being measured.
const char *kInsertBill = "insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intAccountYear, intAccountPeriod,"
                          " intIsAudit, intBackOut, vhrOPType, vhrOPKey, uSaleBillGUID) values (?, '900001', ?, 2026, 1, 0, 0, ?, ?, ?)";
// The placeholders 0 to 8 follow the column order from intBillID to decStock; the unit rate is
// fixed at 1, so prices need no conversion.
const char *kInsertLine = "insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName, decAmount,"
                          " intProperty, decPrice, decTotal, decStock, decUnitChangeRate) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)";

// The purchase both sides audit: five of each product at 8.
int writePurchase(QSqlQuery &insertBill, QSqlQuery &insertLine)
{
    insertBill.bindValue(0, 1);
    insertBill.bindValue(1, QString::fromLatin1(kNow));
    insertBill.bindValue(2, QStringLiteral("库房管理"));
    // A purchase has no sale behind it, so the key and the sale GUID stay null.
    insertBill.bindValue(3, QVariant());
    insertBill.bindValue(4, QVariant());
    insertBill.exec();
    // Must be read before the first line is inserted, or it would be a line's id.
    const int billId = insertBill.lastInsertId().toInt();
    for (int p = 1; p <= kProducts; ++p) {
        insertLine.bindValue(0, billId);
        insertLine.bindValue(1, p);
        insertLine.bindValue(2, QStringLiteral("P%1").arg(p));
        insertLine.bindValue(3, QStringLiteral("产品%1").arg(p));
        insertLine.bindValue(4, 5);
        insertLine.bindValue(5, 1);
        insertLine.bindValue(6, 8);
        insertLine.bindValue(7, 40);
        // Nothing has been taken from the new batch yet, so its stock equals its amount of 5.
        insertLine.bindValue(8, 5);
        insertLine.exec();
    }
    return billId;
}

// Writes the purchase, marks it audited, looks for shortages and renews the totals of each
// product. The statements are prepared ahead of the loop, so preparing them is not timed.
void BM_AuditPurchase_Bare(benchmark::State &state)
{
    DbConnection &db = *g_audit->db;
    QSqlQuery insertBill = bench::PreparedQuery(db, kInsertBill);
    QSqlQuery insertLine = bench::PreparedQuery(db, kInsertLine);
    QSqlQuery audit = bench::PreparedQuery(db, "update Material_Bill set intIsAudit=1, intAuditManID=1, vhrAuditMan='管理员' where intID=?");
    // Looks for links with no batch behind them, which a purchase could fill. Each seeded link
    // names a batch, so nothing is found here and only the search in the grown table costs time.
    QSqlQuery shortages = bench::PreparedQuery(db, "select intID, intBillEntryID, decOutAmount from Material_ProductOutEntry"
                                                   " where intOutBillEntryID=0 and intProductID=? order by intBillEntryID, intID");
    bench::ProductTotals totals(db);
    for (auto _ : state) {
        db.begin();
        const int billId = writePurchase(insertBill, insertLine);
        audit.bindValue(0, billId);
        audit.exec();
        for (int p = 1; p <= kProducts; ++p) {
            shortages.bindValue(0, p);
            shortages.exec();
            // Reading to the end makes the database do the whole search; the rows themselves are
            // not needed.
            while (shortages.next()) {
            }
            // Has to follow the audit mark, since the sums count audited bills only. At full size
            // a product goes from 990,000 to 990,005 units and from 9,900,000 to 9,900,040 in
            // money.
            totals.recalc(p);
        }
        db.rollback();
    }
}

// The purchase is written with the same statements as on the bare side and inside the timed part
// on both, so the two differ in the audit alone.
void BM_AuditPurchase_Material(benchmark::State &state)
{
    DbConnection &db = *g_audit->db;
    QSqlQuery insertBill = bench::PreparedQuery(db, kInsertBill);
    QSqlQuery insertLine = bench::PreparedQuery(db, kInsertLine);
    bench::RunRolledBack(
        state, db, [&] { return writePurchase(insertBill, insertLine); },
        [](int billId) { g_audit->material->AuditBill(billId); });
}

// Reads the sale, then for each line writes a stock bill, audits it, takes the amount from the
// oldest batch, links the two and renews the product's totals.
void BM_BookSale_Bare(benchmark::State &state)
{
    DbConnection &db = *g_audit->db;
    // Takes the lines of the bill itself and of bills that name it as parent, which is why the
    // same id is bound twice.
    QSqlQuery saleLines = bench::PreparedQuery(db, "select a.vhrBillCode, a.uGUID, b.intItemID, b.vhrItemCode, b.vhrItemName, b.decAmount,"
                                                   " b.decDiscountTotal from Sale_Bill a join Sale_BillEntry b on a.intID=b.intBillID"
                                                   " where (a.intBackOut is null or a.intBackOut=0) and b.intItemType=2"
                                                   " and (a.intID=? or a.intParentBillID=?) order by a.intID, b.intID");
    // Asks whether the sale already has stock bills. The seeded bills carry no sale GUID and each
    // run is undone, so it finds none.
    QSqlQuery earlier = bench::PreparedQuery(db, "select intID from Material_Bill where intBillType=2 and (intBackOut is null or intBackOut=0)"
                                                 " and uSaleBillGUID=?");
    QSqlQuery insertBill = bench::PreparedQuery(db, kInsertBill);
    QSqlQuery insertLine = bench::PreparedQuery(db, kInsertLine);
    QSqlQuery audit = bench::PreparedQuery(db, "update Material_Bill set intIsAudit=1, intAuditManID=1, vhrAuditMan='管理员' where intID=?");
    // First in, first out: ordering by bill id and then line id puts the oldest open batch first.
    QSqlQuery batches = bench::PreparedQuery(
        db, "select b.intID, b.decStock from Material_BillEntry b join Material_Bill a on a.intID=b.intBillID"
            " where b.intMaterialID=? and b.decStock>0 and a.intIsAudit=1 and (a.intBackOut is null or a.intBackOut=0)"
            " order by a.intID, b.intID");
    QSqlQuery setStock = bench::PreparedQuery(db, "update Material_BillEntry set decStock=? where intID=?");
    QSqlQuery addLink = bench::PreparedQuery(db, "insert into Material_ProductOutEntry (intProductID, intBillEntryID,"
                                                 " intOutBillEntryID, decOutAmount, dtmOutTime) values (?, ?, ?, ?, ?)");
    bench::ProductTotals totals(db);
    const int sale = g_audit->saleBillId;
    for (auto _ : state) {
        db.begin();
        saleLines.bindValue(0, sale);
        saleLines.bindValue(1, sale);
        saleLines.exec();
        // Filled by position below, with the four texts first, so the columns are picked out of
        // their select order (column 2, the product, comes after 3 and 4).
        struct Line
        {
            QString code, guid, itemCode, itemName;
            int product;
            double amount, total;
        };
        // The lines are read completely before the first insert, so no write happens while the
        // sale is still being read.
        std::vector<Line> lines;
        while (saleLines.next())
            lines.push_back({saleLines.value(0).toString(), saleLines.value(1).toString(), saleLines.value(3).toString(),
                             saleLines.value(4).toString(), saleLines.value(2).toInt(), saleLines.value(5).toDouble(),
                             saleLines.value(6).toDouble()});
        // Relies on the seeded sale having lines; they all come from one bill, so the first one's
        // GUID stands for all.
        earlier.bindValue(0, lines.front().guid);
        earlier.exec();
        while (earlier.next()) {
        }
        for (const Line &l : lines) {
            insertBill.bindValue(0, 2);
            insertBill.bindValue(1, QString::fromLatin1(kNow));
            insertBill.bindValue(2, QStringLiteral("前台销售"));
            insertBill.bindValue(3, l.code);
            insertBill.bindValue(4, l.guid);
            insertBill.exec();
            const int billId = insertBill.lastInsertId().toInt();
            insertLine.bindValue(0, billId);
            insertLine.bindValue(1, l.product);
            insertLine.bindValue(2, l.itemCode);
            insertLine.bindValue(3, l.itemName);
            insertLine.bindValue(4, l.amount);
            insertLine.bindValue(5, -1);
            // The unit price comes from the discounted total: 40 / 2 = 20.
            insertLine.bindValue(6, l.total / l.amount);
            insertLine.bindValue(7, l.total);
            insertLine.bindValue(8, 0);
            insertLine.exec();
            // Read before addLink inserts a row and replaces the connection's last id.
            const int lineId = insertLine.lastInsertId().toInt();
            audit.bindValue(0, billId);
            audit.exec();
            batches.bindValue(0, l.product);
            batches.exec();
            // One row is enough: each product has a single batch of 990,000 at full size and the
            // line takes 2, leaving 989,998.
            batches.next();
            const int batch = batches.value(0).toInt();
            const double stock = batches.value(1).toDouble();
            setStock.bindValue(0, stock - l.amount);
            setStock.bindValue(1, batch);
            setStock.exec();
            addLink.bindValue(0, l.product);
            addLink.bindValue(1, lineId);
            addLink.bindValue(2, batch);
            addLink.bindValue(3, l.amount);
            addLink.bindValue(4, QString::fromLatin1(kNow));
            addLink.exec();
            // Comes after setStock, so the sums see the reduced batch: 989,998 units at 10 make
            // 9,899,980.
            totals.recalc(l.product);
        }
        db.rollback();
    }
}

// The sale is part of the seed, so there is no bill to write first; BookSaleBill gets its id, and
// the rollback lets the next run book it afresh.
void BM_BookSale_Material(benchmark::State &state)
{
    DbConnection &db = *g_audit->db;
    for (auto _ : state) {
        db.begin();
        g_audit->material->BookSaleBill(g_audit->saleBillId, QString());
        db.rollback();
    }
}

} // namespace

BENCHMARK(BM_AuditPurchase_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuditPurchase_Material)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookSale_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookSale_Material)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Each pair names the module run first and its bare counterpart second. The texts must match
    // the registered function names.
    return bench::RunStockBenchmarks(argc, argv, g_audit,
                                     {{"BM_AuditPurchase_Material", "BM_AuditPurchase_Bare"},
                                      {"BM_BookSale_Material", "BM_BookSale_Bare"}});
}
