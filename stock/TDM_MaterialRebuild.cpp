// The tools that rewrite the first-in first-out state wholesale: the rebuild
// of one product, the one-time conversion of old databases and the data
// clearing's opening balances and deletions.
#include "TDM_Material.h"

#include "BookingRows.h"
#include "MaterialSettings.h"
#include "core/common/TDataClearing.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"

#include <QSqlQuery>

#include <vector>

namespace quellix {

namespace {

// A stored mark of 2009-03-15 or earlier still calls for the conversion. The mark written
// afterwards, 2009-03-16, lies one day later and so passes the strict comparison in
// UpgradeStockData. The two have to keep this order, or the conversion would run at every start.
const QDate kStockConvertedBefore(2009, 3, 15);
const QString kStockConvertedMark = QStringLiteral("2009-03-16");

// A batch holds base units: the line's quantity times its rate.
const QString kBaseQuantitySql =
    QStringLiteral("decAmount * iif(decUnitChangeRate is null or decUnitChangeRate<=0, 1, decUnitChangeRate)");

// The cut for totals that should leave no booking out: it lies beyond any real bill date.
// GetProductBalance passes a real cut to the same calculation instead.
const QDateTime &rebuildEnd()
{
    static const QDateTime end(QDate(9999, 12, 31), QTime(23, 59, 59));
    return end;
}

} // namespace

// An id of zero or below returns before the wait display opens. Afterwards each way out closes it:
// the normal end, and the catch, which passes the exception on unchanged. The transaction lives
// inside the try block, so it has ended before the catch runs.
void TDM_Material::RebuildProductStock(int productId)
{
    if (productId <= 0)
        return;
    waitShow();
    try {
        // Until the commit the old batches and links stand, so a rebuild cut
        // short leaves the stock as it was.
        DbTransaction tx(m_db);
        rebuildBooked(productId);
        tx.commit();
    } catch (...) {
        waitClose();
        throw;
    }
    waitClose();
}

// Throws away what was derived for the product and works it out again from the bills: links
// deleted, incoming lines filled up, outgoing lines set to zero, outgoing lines consumed again,
// totals stored. Each step needs the one before it; consuming before the refill would draw on
// batches already used up. It opens no transaction itself, so the caller has to hold one.
void TDM_Material::rebuildBooked(int productId)
{
    m_db.exec(QStringLiteral("delete from Material_ProductOutEntry where intProductID=?"), {productId});
    // Types 1, 3, 5 and 8 bring stock in, so each of their lines becomes a full batch again. An
    // amount of 3 at a rate of 12 gives 36 base units; with a null, zero or negative rate it gives
    // 3. A null intBackOut counts as not voided here.
    m_db.exec(QStringLiteral("update Material_BillEntry set intProperty=1, decStock=") + kBaseQuantitySql +
                  QStringLiteral(" where intMaterialID=? and exists (select 1 from Material_Bill b where"
                                 " b.intID=Material_BillEntry.intBillID and ifnull(b.intBackOut, 0)<>1"
                                 " and b.intBillType in (1,3,5,8))"),
              {productId});
    // Correlated to the product's own lines, so one product's rebuild reads
    // that product's lines and not every stock bill of the shop.
    m_db.exec(QStringLiteral("update Material_BillEntry set decStock=0 where intMaterialID=? and exists (select 1 from"
                             " Material_Bill b where b.intID=Material_BillEntry.intBillID and ifnull(b.intBackOut, 0)<>1"
                             " and b.intBillType in (2,4,6,7,9))"),
              {productId});
    // The order decides the result: the lowest bill id draws first and so gets the oldest batches,
    // and lines of one bill follow their own ids. The rows are read into a vector before the loop,
    // so no query is open on the tables while ConsumeFIFO works on them.
    const std::vector<BookingRow> lines = ReadBookingRows(
        m_db,
        QStringLiteral("select b.intID, b.intMaterialID, b.decAmount * iif(b.decUnitChangeRate is null"
                       " or b.decUnitChangeRate<=0, 1, b.decUnitChangeRate)"
                       " from Material_Bill a join Material_BillEntry b on a.intID=b.intBillID"
                       " where ifnull(a.intBackOut, 0)<>1 and a.intIsAudit=1 and b.intMaterialID=?"
                       " and a.intBillType in (2,4,6,7,9) order by a.intID, b.intID"),
        {productId});
    for (const BookingRow &line : lines)
        ConsumeFIFO(productId, line.id, line.quantity);
    // Totals come last, after the final outgoing line has been consumed.
    double money = 0, cost = 0, quantity = 0;
    CalcProductTotals(productId, m_costMode, rebuildEnd(), money, cost, quantity);
    UpdateProductTotals(productId, money, cost, quantity);
}

void TDM_Material::UpgradeStockData()
{
    const QVariant stored = m_db.scalar(QStringLiteral("select vhrValue from BasicData_SystemProfile where intID=?"),
                                        {MaterialSettings::UpgradeMaterialDB.id});
    // The mark is set further down by a plain update, which would change nothing if the profile
    // had no such row, so the row is written first. The variable stored remains invalid, so a
    // database without the row still goes on to the conversion.
    if (!stored.isValid())
        ProfileSettings::WriteText(m_profile, MaterialSettings::UpgradeMaterialDB,
                                   QString::fromLatin1(MaterialSettings::UpgradeMaterialDB.defaultText));
    // Ten characters are enough for the day, so "2009-03-16 08:00:00" reads as 2009-03-16. Text
    // that is no date gives an invalid mark, which leads to the conversion just as an old date
    // does.
    const QDate mark = QDate::fromString(stored.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    if (mark.isValid() && mark > kStockConvertedBefore)
        return;
    waitShow();
    try {
        // The conversion and its mark go together: one cut short runs again
        // at the next start from the data as it was.
        DbTransaction tx(m_db);
        convertAllStock();
        m_db.exec(QStringLiteral("update BasicData_SystemProfile set vhrValue=? where intID=?"),
                  {kStockConvertedMark, MaterialSettings::UpgradeMaterialDB.id});
        tx.commit();
    } catch (const Exception &e) {
        waitClose();
        throw Exception(e.message());
    }
    waitClose();
}

// The same replay as rebuildBooked, for all products in one pass and inside the transaction of
// UpgradeStockData.
void TDM_Material::convertAllStock()
{
    progress(QStringLiteral("正在重置库存批次..."), 0, 0);
    m_db.exec(QStringLiteral("delete from Material_ProductOutEntry"));
    // Bills not yet audited become audited before the replay. That is why the outgoing select
    // below has no test of intIsAudit, while the one in rebuildBooked has.
    m_db.exec(QStringLiteral("update Material_Bill set intIsAudit=1, intAuditManID=11, vhrAuditMan='管理员' where ifnull(intIsAudit, 0)<>1"));
    m_db.exec(QStringLiteral("update Material_BillEntry set intProperty=1, decStock=") + kBaseQuantitySql +
              QStringLiteral(" where intBillID in (select intID from Material_Bill where ifnull(intBackOut, 0)<>1"
                             " and intBillType in (1,3,5,8))"));
    m_db.exec(QStringLiteral("update Material_BillEntry set decStock=0 where intBillID in (select intID from Material_Bill"
                             " where ifnull(intBackOut, 0)<>1 and intBillType in (2,4,6,7,9))"));
    // Here ref carries the product, as the lines of all products come mixed. Sorting by bill and
    // line over the whole table still leaves each product's own lines in the order rebuildBooked
    // would use.
    const std::vector<BookingRow> lines = ReadBookingRows(
        m_db, QStringLiteral("select b.intID, b.intMaterialID, b.decAmount * iif(b.decUnitChangeRate is null"
                             " or b.decUnitChangeRate<=0, 1, b.decUnitChangeRate)"
                             " from Material_Bill a join Material_BillEntry b on a.intID=b.intBillID"
                             " where ifnull(a.intBackOut, 0)<>1 and a.intBillType in (2,4,6,7,9)"
                             " order by a.intID, b.intID"));
    const QString consuming = QStringLiteral("正在按先进先出重新出库...");
    const int lineCount = int(lines.size());
    progress(consuming, 0, lineCount);
    for (int i = 0; i < lineCount; ++i) {
        const BookingRow &line = lines[std::size_t(i)];
        ConsumeFIFO(line.ref, line.id, line.quantity);
        progress(consuming, i + 1, lineCount);
    }
    // Products without a single stock line are in this list too, so their stored totals are
    // written afresh along with the rest. The inner braces end the query before the first total is
    // written.
    QList<int> products;
    {
        QSqlQuery q = m_db.query(QStringLiteral("select intID from ProductItem order by intID"));
        while (q.next())
            products.append(q.value(0).toInt());
    }
    const QString totalling = QStringLiteral("正在汇总商品库存...");
    const int productCount = int(products.size());
    progress(totalling, 0, productCount);
    for (int i = 0; i < productCount; ++i) {
        double money = 0, cost = 0, quantity = 0;
        CalcProductTotals(products[i], m_costMode, rebuildEnd(), money, cost, quantity);
        UpdateProductTotals(products[i], money, cost, quantity);
        progress(totalling, i + 1, productCount);
    }
}

// ---- data clearing -------------------------------------------------------------------------

IStockClearing::Balance TDM_Material::GetProductBalance(int productId, const QDateTime &cut)
{
    Balance balance;
    double money = 0;
    // The money from the calculation is dropped, because it does not cover the opening amount
    // added next.
    CalcProductTotals(productId, m_costMode, cut, money, balance.costPrice, balance.quantity);
    // A product without an account row yields an invalid value, which counts as 0. With several
    // rows the one with the lowest id is taken.
    balance.quantity += m_db.scalar(QStringLiteral("select decBeginAmount from ProductAccount where intProductID=?"
                                                   " order by intID limit 1"),
                                    {productId}).toDouble();
    // With 20 units at a cost of 2.5 and an opening amount of 4, the quantity is 24 and the money
    // 60, not the 50 of the movements alone.
    balance.money = balance.quantity * balance.costPrice;
    return balance;
}

void TDM_Material::SetProductOpeningBalance(DbConnection &db, int productId, const Balance &balance, const QDateTime &cut)
{
    const int rows = db.scalar(QStringLiteral("select count(*) from ProductAccount where intProductID=?"), {productId}).toInt();
    // The update below addresses rows by product, so with several rows it would give each of them
    // the whole balance. Such a product is left as it is.
    if (rows > 1)
        return;
    // Both statements share this list, so their placeholders must keep the same order. The product
    // id stands last: it is the condition in the update and the fifth column in the insert.
    const QVariantList values{balance.quantity, balance.money, balance.costPrice, cut, productId};
    if (rows == 1)
        db.exec(QStringLiteral("update ProductAccount set decBeginAmount=?, decBeginMoney=?, decBeginCostPrice=?,"
                               " dtmBeginTime=?, decAmount=0, decMoney=0, decCostPrice=0 where intProductID=?"),
                values);
    else
        db.exec(QStringLiteral("insert into ProductAccount (decBeginAmount, decBeginMoney, decBeginCostPrice, dtmBeginTime,"
                               " intProductID, decAmount, decMoney, decCostPrice) values (?, ?, ?, ?, ?, 0, 0, 0)"),
                values);
}

void TDM_Material::SetBillAccountStart(DbConnection &db, const QString &billCode, const QDateTime &cut)
{
    // The account start is kept in one row: the first is overwritten, and a row is inserted just
    // when the table is empty.
    const QVariant first = db.scalar(QStringLiteral("select intID from Material_BillAccount order by intID limit 1"));
    if (first.isValid())
        db.exec(QStringLiteral("update Material_BillAccount set vhrBeginBillCode=?, dtmBeginTime=? where intID=?"),
                {billCode, cut, first});
    else
        db.exec(QStringLiteral("insert into Material_BillAccount (vhrBeginBillCode, dtmBeginTime) values (?, ?)"), {billCode, cut});
}

// Deletes from the inside out: links are found through lines and lines through bills, so a bill
// deleted early would leave its lines out of reach. The cut itself is included. All runs share one
// transaction, so a failure in a late run brings back the early ones.
void TDM_Material::ClearBillsBefore(DbConnection &db, const QDateTime &cut)
{
    // On the clearing's own connection, a run of bills at a time.
    DbTransaction tx(db);
    // A run covers ids above after up to and including upTo: 100 and 200 mean bills 101 to 200.
    // The date is tested again in each run, because ids need not follow dates and bill 150 may be
    // dated after the cut. Each statement must hold its three placeholders in the order after,
    // upTo, cut.
    const auto inRuns = [&db, &cut](const QString &bills, const QString &sql) {
        TDataClearing::ForBillBatches(db, bills, cut, [&](qint64 after, qint64 upTo) { db.exec(sql, {after, upTo, cut}); });
    };
    const QString stockBills = QStringLiteral("select intID from Material_Bill where dtmBillDate<=?");
    const QString stockRun = QStringLiteral("select intID from Material_Bill where intID>? and intID<=? and dtmBillDate<=?");
    inRuns(stockBills, QStringLiteral("delete from Material_ProductOutEntry where intBillEntryID in"
                                      " (select intID from Material_BillEntry where intBillID in (")
                           + stockRun + QStringLiteral("))"));
    inRuns(stockBills, QStringLiteral("delete from Material_BillEntry where intBillID in (") + stockRun + QLatin1Char(')'));
    inRuns(stockBills, QStringLiteral("delete from Material_Bill where intID>? and intID<=? and dtmBillDate<=?"));
    const QString takingBills = QStringLiteral("select intID from Material_TakeStock_Bill where dtmBillDate<=?");
    inRuns(takingBills, QStringLiteral("delete from Material_TakeStock_BillEntry where intBillID in (select intID from"
                                       " Material_TakeStock_Bill where intID>? and intID<=? and dtmBillDate<=?)"));
    inRuns(takingBills, QStringLiteral("delete from Material_TakeStock_Bill where intID>? and intID<=? and dtmBillDate<=?"));
    tx.commit();
}

} // namespace quellix
