// What booking stock costs: auditing an out-bill of ten lines (ten products)
// that takes its quantity from 1,000 open first-in first-out batches (100
// per product) through TDM_Material::AuditBill, against a bare transaction
// that reads the same batches and writes the same rows (batches, links,
// audit mark, product totals) with prepared statements. Each run is rolled
// back, so every run meets the same 1,000 batches.
#include "StockBenchDatabase.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace quellix;

namespace {

constexpr int kProducts = 10;
// Each batch holds one unit, so this is also the quantity of an out line. The 100 in kInsertLine
// and in the bare benchmark has to change with it.
constexpr int kBatchesPerProduct = 100;

struct StockDatabase : bench::StockBenchModules
{
    // Stays false when the database cannot be opened, and RunStockBenchmarks then returns 1 before
    // any benchmark runs.
    bool ok = false;

    StockDatabase()
    {
        // No numbering rule is given, so Keeper::MakeNewCode returns an empty code; the out-bill
        // brings its own code from kInsertBill.
        if (!Open())
            return;
        DbTransaction tx(*db);
        for (int p = 1; p <= kProducts; ++p) {
            db->exec(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intDataType) values (?, ?, ?, 1)"),
                     {p, QStringLiteral("P%1").arg(p), QStringLiteral("产品%1").arg(p)});
            for (int b = 0; b < kBatchesPerProduct; ++b) {
                db->exec(QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut)"
                                        " values (1, ?, '2025-12-01 10:00:00', 1, 0)"),
                         {QStringLiteral("B%1-%2").arg(p).arg(b)});
                // One unit at a price of 10 + b, on a bill of its own whose id is read just before
                // this insert. A product's 100 batches cost 10 to 109, which makes 100 units worth
                // 5,950.
                db->exec(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, decAmount, intProperty, decPrice,"
                                        " decTotal, decStock, decUnitChangeRate) values (?, ?, 1, 1, ?, ?, 1, 1)"),
                         {db->lastInsertId(), p, 10.0 + b, 10.0 + b});
            }
        }
        tx.commit();
        // The ids are those of the loop above, so this list must follow a change of kProducts.
        material->RecalcProducts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        ok = true;
    }
};

// Set by RunStockBenchmarks for the time the benchmarks run and null otherwise; the benchmarks do
// not test it.
StockDatabase *g_stock = nullptr;

// The out-bill both sides book: one line per product taking its 100 batches.
int writeOutBill(QSqlQuery &insertBill, QSqlQuery &insertLine)
{
    // The bill has no placeholders. Its id must be read before the lines are inserted.
    insertBill.exec();
    const int billId = insertBill.lastInsertId().toInt();
    for (int p = 1; p <= kProducts; ++p) {
        insertLine.bindValue(0, billId);
        insertLine.bindValue(1, p);
        insertLine.exec();
    }
    return billId;
}

// An outgoing bill not yet audited; the audit is left to the side being measured.
const char *kInsertBill = "insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut)"
                          " values (2, 'S', '2026-01-01 10:00:00', 0, 0)";
// Each line takes 100 units, the whole open stock of its product. Only the bill and the product
// are bound.
const char *kInsertLine = "insert into Material_BillEntry (intBillID, intMaterialID, decAmount, intProperty, decPrice, decTotal,"
                          " decStock, decUnitChangeRate) values (?, ?, 100, -1, 30, 3000, 0, 1)";

// Writes and audits the bill, reads its lines back, and for each line empties the batches in
// order, adding one link per batch. All of it happens between begin and rollback.
void BM_BookOutBill_Bare(benchmark::State &state)
{
    DbConnection &db = *g_stock->db;
    QSqlQuery insertBill = bench::PreparedQuery(db, kInsertBill);
    QSqlQuery insertLine = bench::PreparedQuery(db, kInsertLine);
    QSqlQuery lines = bench::PreparedQuery(db, "select intID, intMaterialID, decAmount from Material_BillEntry where intBillID=? order by intID");
    // Oldest batch first, by bill id and then line id. Batches already emptied and bills not
    // audited or backed out are skipped.
    QSqlQuery batches = bench::PreparedQuery(
        db, "select b.intID, b.decStock from Material_BillEntry b join Material_Bill a on a.intID=b.intBillID"
            " where b.intMaterialID=? and b.decStock>0 and a.intIsAudit=1 and (a.intBackOut is null or a.intBackOut=0)"
            " order by a.intID, b.intID");
    QSqlQuery setStock = bench::PreparedQuery(db, "update Material_BillEntry set decStock=? where intID=?");
    QSqlQuery addLink = bench::PreparedQuery(db, "insert into Material_ProductOutEntry (intProductID, intBillEntryID,"
                                                 " intOutBillEntryID, decOutAmount, dtmOutTime) values (?, ?, ?, ?, '2026-01-01 10:00:00')");
    QSqlQuery audit = bench::PreparedQuery(db, "update Material_Bill set intIsAudit=1, intAuditManID=1, vhrAuditMan='管理员' where intID=?");
    bench::ProductTotals totals(db);
    for (auto _ : state) {
        db.begin();
        const int billId = writeOutBill(insertBill, insertLine);
        audit.bindValue(0, billId);
        audit.exec();
        lines.bindValue(0, billId);
        lines.exec();
        std::vector<std::pair<int, int>> outLines;
        while (lines.next())
            outLines.emplace_back(lines.value(0).toInt(), lines.value(1).toInt());
        for (const auto &[line, product] : outLines) {
            double rest = 100;
            batches.bindValue(0, product);
            batches.exec();
            std::vector<std::pair<int, double>> open;
            // Collects only as many batches as the line needs. With one unit each, rest falls from
            // 100 to 0 after 100 rows and the loop ends without asking for another. Nothing is
            // written until the collecting is done.
            while (rest > 0 && batches.next()) {
                open.emplace_back(batches.value(0).toInt(), batches.value(1).toDouble());
                rest -= open.back().second;
            }
            // The first pass used rest up, so the second starts again from the full quantity.
            rest = 100;
            for (const auto &[batch, stock] : open) {
                // The last batch may hold more than is still needed: with rest 3 and stock 5 it
                // would give 3 and keep 2. Here each gives its one unit and ends at 0.
                const double taken = std::min(rest, stock);
                setStock.bindValue(0, stock - taken);
                setStock.bindValue(1, batch);
                setStock.exec();
                addLink.bindValue(0, product);
                addLink.bindValue(1, line);
                addLink.bindValue(2, batch);
                addLink.bindValue(3, taken);
                addLink.exec();
                rest -= taken;
            }
            // All batches of the product are empty by now, so the sums come back null and are read
            // as 0; recalc then sets the cost to 0 instead of dividing.
            totals.recalc(product);
        }
        db.rollback();
    }
}

// The same out-bill, written by the same statements, but booked by AuditBill; RunRolledBack undoes
// each run.
void BM_BookOutBill_Material(benchmark::State &state)
{
    DbConnection &db = *g_stock->db;
    QSqlQuery insertBill = bench::PreparedQuery(db, kInsertBill);
    QSqlQuery insertLine = bench::PreparedQuery(db, kInsertLine);
    bench::RunRolledBack(
        state, db, [&] { return writeOutBill(insertBill, insertLine); },
        [](int billId) { g_stock->material->AuditBill(billId); });
}

} // namespace

BENCHMARK(BM_BookOutBill_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookOutBill_Material)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The names must be those registered above, module first and bare second.
    return bench::RunStockBenchmarks(argc, argv, g_stock, {{"BM_BookOutBill_Material", "BM_BookOutBill_Bare"}});
}
