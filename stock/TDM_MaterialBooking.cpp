// First-in first-out booking of stock bills: audit and void, consumption of
// batches, shortages and their settlement, and the product totals.
#include "TDM_Material.h"

#include "BookingRows.h"
#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"
#include "data_access/DaoStatement.h"

#include <QSet>
#include <QSqlQuery>

#include <cmath>
#include <vector>

namespace quellix {

namespace {

// Quantities are doubles summed over many lines; what is left below this is
// rounding, not stock.
constexpr double kQuantityEpsilon = 1e-9;

// A line's base units per line unit; an unset rate is 1.
double bookingRate(const QVariant &rate)
{
    // Null, zero and negative rates all give 1, as the iif in BookOutBill does. The two must
    // agree, or the stock check would count other base units than the booking takes.
    const double r = rate.toDouble();
    return r > 0 ? r : 1.0;
}

// The date limit for totals that should take in all bills, including those dated in the future.
const QDateTime &openEnd()
{
    static const QDateTime end(QDate(9999, 12, 31), QTime(23, 59, 59));
    return end;
}

} // namespace

// ---- audit and void ---------------------------------------------------------------

TDM_Material::BillHead TDM_Material::readBillHead(int billId)
{
    // A missing bill is reported through found, not by an exception, so callers test it before
    // they rely on the other fields.
    BillHead head;
    const QList<QSqlRecord> rows = m_db.records(
        QStringLiteral("select intBillType, dtmBillDate, intIsAudit, intBackOut from Material_Bill where intID=?"), {billId});
    if (rows.isEmpty())
        return head;
    const QSqlRecord &q = rows.first();
    head.found = true;
    head.type = q.value(0).toInt();
    head.date = QDateTime::fromString(q.value(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    head.audited = q.value(2).toInt() != 0;
    head.voided = q.value(3).toInt() != 0;
    return head;
}

// Audit and void share this frame and differ only in the step passed in. The step fills head,
// which is still needed after the commit. If the step throws, neither the commit nor the queueing
// below is reached.
void TDM_Material::bookInTransaction(int billId, void (TDM_Material::*step)(int, BillHead &, QList<int> &))
{
    BillHead head;
    QList<int> products;
    {
        // The marks, the links, the batches and the product totals change
        // together or not at all.
        DbTransaction tx(m_db);
        (this->*step)(billId, head, products);
        tx.commit();
    }
    // The day's summary follows a void as it follows an audit.
    queueDayRefresh(billId);
    // Runs for the audit and for the void of such a bill, since both change what was taken back on
    // that date.
    if (head.type == CustomerBackIn && m_followUps)
        m_followUps->QueueBackCalc(5, head.date.date());
}

// False means only that the bill does not exist. A shortage of stock comes as an exception from
// CheckBillStock, out of the transaction.
bool TDM_Material::AuditBill(int billId)
{
    // Asked before the transaction opens: a refusal inside it would spoil
    // the caller's own transaction.
    if (!readBillHead(billId).found)
        return false;
    bookInTransaction(billId, &TDM_Material::auditBooked);
    return true;
}

// The order matters. Stock is checked before the first write, then the batches are booked, and the
// totals come last because they are sums over the decStock values that the booking has just
// changed.
void TDM_Material::auditBooked(int billId, BillHead &head, QList<int> &products)
{
    head = readBillHead(billId);
    QList<StockLine> lines;
    for (const QSqlRecord &q :
         m_db.records(QStringLiteral("select b.intMaterialID, b.vhrMaterialCode, b.vhrMaterialName, b.decAmount,"
                                     " b.decUnitChangeRate from Material_BillEntry b"
                                     " where b.intBillID=? and b.intMaterialID is not null order by b.intID"),
                      {billId})) {
        // The line's quantity is turned into base units, because the product total it is compared
        // with is kept in them: 2 at rate 12 asks for 24.
        lines.append({q.value(0).toInt(), q.value(3).toDouble() * bookingRate(q.value(4)), q.value(1).toString(),
                      q.value(2).toString()});
    }
    CheckBillStock(lines, head.type);

    // A bill that already carries the mark keeps the auditor entered first.
    if (!head.audited)
        m_db.exec(QStringLiteral("update Material_Bill set intIsAudit=1, intAuditManID=?, vhrAuditMan=? where intID=?"),
                  {userId(), userName(), billId});
    // A type that is neither in nor out touches no batches; it gets the mark and a recalculation
    // of its products.
    if (IsInType(head.type))
        BookInBill(billId);
    else if (IsOutType(head.type))
        BookOutBill(billId);
    products = billProducts(billId);
    RecalcProducts(products);
}

// Refuses a missing bill and one already voided, so that the same quantities are not given back
// twice.
bool TDM_Material::RevokeBill(int billId)
{
    const BillHead head = readBillHead(billId);
    if (!head.found || head.voided)
        return false;
    bookInTransaction(billId, &TDM_Material::revokeBooked);
    return true;
}

// The links are undone before the totals are summed: undoing changes decStock on lines of other
// bills too, and those count in the same products' totals.
void TDM_Material::revokeBooked(int billId, BillHead &head, QList<int> &products)
{
    head = readBillHead(billId);
    m_db.exec(QStringLiteral("update Material_Bill set intBackOut=1, vhrBackOutMan=? where intID=?"), {userName(), billId});
    const int billType = head.type;
    if (IsInType(billType))
        UnbookInBill(billId);
    else if (IsOutType(billType))
        UnbookOutBill(billId);
    products = billProducts(billId);
    RecalcProducts(products);
}

bool TDM_Material::IsBillAudited(int billId)
{
    try {
        // An exception during the read counts as not audited here, whereas IsBillRevoked lets it
        // pass to the caller.
        return m_db.scalar(QStringLiteral("select intIsAudit from Material_Bill where intID=?"), {billId}).toInt() != 0;
    } catch (const Exception &) {
        return false;
    }
}

bool TDM_Material::IsBillRevoked(int billId)
{
    return m_db.scalar(QStringLiteral("select intBackOut from Material_Bill where intID=?"), {billId}).toInt() != 0;
}

// Follows the lines one by one, so a product on two lines appears twice; RecalcProducts drops the
// repeats.
QList<int> TDM_Material::billProducts(int billId)
{
    QList<int> products;
    for (const QSqlRecord &r :
         m_db.records(QStringLiteral("select intMaterialID from Material_BillEntry where intBillID=? order by intID"), {billId}))
        products.append(r.value(0).toInt());
    return products;
}

// ---- stock check ------------------------------------------------------------------------

bool TDM_Material::HasEnoughStock(int billType, int productId, double quantity)
{
    // True here means that there is nothing to check: no product, a bill that takes nothing out,
    // or the setting for this check switched off.
    if (productId == 0 || !IsOutType(billType) || !GetIsMaterialOutOfZero())
        return true;
    // Services share the item table but keep no stock: only a product
    // (intDataType 1) can run short.
    const QList<QSqlRecord> rows =
        m_db.records(QStringLiteral("select decTotalAmount from ProductItem where intID=? and intDataType=1"), {productId});
    // No row means a service or an unknown item, and neither holds the bill up.
    if (rows.isEmpty())
        return true;
    // The tolerance absorbs rounding: 0.1 + 0.2 is slightly more than 0.3 as a double and must
    // still pass against a stock of 0.3.
    return rows.first().value(0).toDouble() + kQuantityEpsilon >= quantity;
}

void TDM_Material::CheckBillStock(const QList<StockLine> &lines, int billType)
{
    // One product on several lines is checked with its lines' sum.
    QList<StockLine> products;
    for (const StockLine &line : lines) {
        // With 10 in stock, two lines of 6 would each pass alone; added up to 12 they are refused.
        // The first line's code and name stand for the product in the message.
        auto it = std::find_if(products.begin(), products.end(),
                               [&line](const StockLine &p) { return p.productId == line.productId; });
        if (it == products.end())
            products.append(line);
        else
            it->quantity += line.quantity;
    }
    for (const StockLine &p : std::as_const(products))
        if (!HasEnoughStock(billType, p.productId, p.quantity))
            throw Exception(QStringLiteral("%1%2 库存量不足").arg(p.code, p.name));
}

// Quantities are taken as they are, with no unit rate applied, so the amount column must already
// be in base units. The table's cursor is left at the end.
void TDM_Material::CheckBillStock(MemTable &lines, const QString &idField, const QString &amountField,
                                  const QString &nameField, const QString &codeField, int billType)
{
    QList<StockLine> rows;
    for (lines.first(); !lines.eof(); lines.next())
        rows.append({lines.asInteger(idField), lines.asFloat(amountField), lines.asString(codeField), lines.asString(nameField)});
    CheckBillStock(rows, billType);
}

// ---- booking ------------------------------------------------------------------------------

void TDM_Material::BookOutBill(int billId)
{
    // Batches are kept in base units: a line in the purchase unit takes its
    // quantity times the rate.
    const std::vector<BookingRow> lines = ReadBookingRows(
        m_db,
        QStringLiteral("select intID, intMaterialID, decAmount * iif(decUnitChangeRate is null or decUnitChangeRate<=0, 1,"
                       " decUnitChangeRate) from Material_BillEntry where intBillID=? order by intID"),
        {billId});
    // In these rows ref is the product and id the out-line, by the order of the select. An
    // out-line with no product or no quantity is passed over by ConsumeFIFO.
    for (const BookingRow &line : lines)
        ConsumeFIFO(line.ref, line.id, line.quantity);
}

bool TDM_Material::ConsumeFIFO(int productId, int outLineId, double quantity)
{
    if (productId <= 0 || outLineId <= 0 || quantity <= 0)
        return false;
    struct Batch
    {
        int id;
        double stock;
    };
    std::vector<Batch> batches;
    {
        // The cursor lives only in this block, so reading has ended before ConsumeLink starts to
        // write.
        m_openBatches->setParam(QStringLiteral("@product"), productId);
        DaoCursor q = m_openBatches->open();
        // Only as many batches as the quantity needs are read.
        double covered = 0;
        // For a quantity of 5 and batches of 4, 3 and 8, the third is not fetched.
        while (covered < quantity && q.next()) {
            batches.push_back({q.value(0).toInt(), q.value(1).toDouble()});
            covered += batches.back().stock;
        }
    }
    // With no open batch the whole quantity is owed.
    if (batches.empty())
        return ConsumeLink(productId, outLineId, -quantity, quantity, 0);
    double rest = quantity;
    bool written = false;
    for (const Batch &batch : batches) {
        // This batch covers the rest: 5 out of 8 leaves 3. The max keeps the batch at 0 when the
        // rest exceeds its stock by no more than the tolerance.
        if (rest <= batch.stock + kQuantityEpsilon)
            written = ConsumeLink(productId, outLineId, std::max(0.0, batch.stock - rest), rest, batch.id);
        else
            written = ConsumeLink(productId, outLineId, 0, batch.stock, batch.id);
        // May go below zero after the last batch, as 5 - 8 does; that too ends the loop.
        rest -= batch.stock;
        if (rest <= kQuantityEpsilon)
            return written;
    }
    // Reached only when all batches read are used up and something is still owed.
    return ConsumeLink(productId, outLineId, -rest, rest, 0);
}

// Does two writes that belong together, the new decStock and the link. The stock goes to the batch
// if there is one, and otherwise to the out-line itself, where it is negative and stands for what
// is owed.
bool TDM_Material::ConsumeLink(int productId, int outLineId, double newStock, double quantity, int inLineId)
{
    if (productId <= 0 || outLineId <= 0 || quantity <= 0)
        return false;
    m_setLineStock->setParam(QStringLiteral("@stock"), newStock);
    m_setLineStock->setParam(QStringLiteral("@line"), inLineId > 0 ? inLineId : outLineId);
    const int touched = m_setLineStock->exec();
    // If the batch's line is gone, no link is written, for it would point at nothing.
    if (inLineId > 0 && touched == 0)
        return false;
    // Every step is a link of its own: two equal steps of one out-line
    // (a shortage split twice) are two quantities, not one.
    m_appendLink->setParam(QStringLiteral("@product"), productId);
    m_appendLink->setParam(QStringLiteral("@outLine"), outLineId);
    m_appendLink->setParam(QStringLiteral("@inLine"), inLineId);
    m_appendLink->setParam(QStringLiteral("@amount"), quantity);
    m_appendLink->setParam(QStringLiteral("@time"), now());
    m_appendLink->exec();
    return true;
}

void TDM_Material::BookInBill(int billId)
{
    // decStock is read instead of decAmount because the batch's base units are already worked out
    // there, as createAllotBill does for allot-in lines.
    const std::vector<BookingRow> lines = ReadBookingRows(
        m_db, QStringLiteral("select intID, intMaterialID, decStock from Material_BillEntry where intBillID=? order by intID"),
        {billId});
    for (const BookingRow &line : lines)
        SettleShortages(line.ref, line.id, line.quantity);
}

// Pays off open shortages from a new batch, by the lowest out-line ID first. A batch of 10 against
// shortages of 4 and 9 covers the first whole and splits the second into 6 covered and 3 owed. The
// out-lines' decStock rises by 4 and 6, and the batch ends at 0.
void TDM_Material::SettleShortages(int productId, int inLineId, double available)
{
    if (productId <= 0 || available <= 0)
        return;
    // Per shortage link: the link, its out-line and the quantity it lacks.
    const std::vector<BookingRow> shortages = ReadBookingRows(
        m_db,
        QStringLiteral("select intID, intBillEntryID, decOutAmount from Material_ProductOutEntry"
                       " where intOutBillEntryID=0 and intProductID=? order by intBillEntryID, intID"),
        {productId});
    double rest = available;
    for (const BookingRow &s : shortages) {
        if (rest <= kQuantityEpsilon)
            break;
        const double taken = std::min(rest, s.quantity);
        // With the tolerance, a remainder that is only rounding closes the link instead of leaving
        // a tiny shortage behind.
        if (taken + kQuantityEpsilon >= s.quantity) {
            // The existing link is pointed at the batch, not replaced, so the out-line's links
            // still add up to the quantity it took.
            m_db.exec(QStringLiteral("update Material_ProductOutEntry set intOutBillEntryID=?, dtmOutTime=? where intID=?"),
                      {inLineId, now(), s.id});
        } else {
            // Split: the covered part goes to this batch, the rest stays owed.
            m_db.exec(QStringLiteral("update Material_ProductOutEntry set intOutBillEntryID=?, decOutAmount=?, dtmOutTime=?"
                                     " where intID=?"),
                      {inLineId, taken, now(), s.id});
            m_db.exec(QStringLiteral("insert into Material_ProductOutEntry (intProductID, intBillEntryID, intOutBillEntryID,"
                                     " decOutAmount, dtmOutTime) values (?, ?, 0, ?, ?)"),
                      {productId, s.ref, s.quantity - taken, now()});
        }
        // The out-line owes what its other shortages still hold, so the
        // covered quantity is added rather than the rest written over it.
        m_db.exec(QStringLiteral("update Material_BillEntry set decStock=ifnull(decStock, 0)+? where intID=?"), {taken, s.ref});
        rest -= taken;
    }
    // Written only if something was taken; otherwise the batch keeps the decStock it came with.
    if (std::abs(rest - available) > kQuantityEpsilon)
        m_db.exec(QStringLiteral("update Material_BillEntry set decStock=? where intID=?"), {std::max(0.0, rest), inLineId});
}

// ---- undoing ---------------------------------------------------------------------------------

QList<int> TDM_Material::billLines(int billId)
{
    QList<int> lines;
    QSqlQuery q = m_db.query(QStringLiteral("select intID from Material_BillEntry where intBillID=? order by intID"), {billId});
    while (q.next())
        lines.append(q.value(0).toInt());
    return lines;
}

void TDM_Material::UnbookOutBill(int billId)
{
    for (int line : billLines(billId))
        returnOutEntry(line);
}

// The reverse of ConsumeFIFO for one out-line. After links of 4 and 3 and a shortage of 3, the
// batches get 4 and 3 back and the out-line goes from -3 to 0. The sum is needed because one
// out-line can hold several links to the same batch.
void TDM_Material::returnOutEntry(int outLineId)
{
    // Every quantity taken goes back to its batch; what was owed is forgotten.
    m_db.exec(QStringLiteral("update Material_BillEntry set decStock=ifnull(decStock, 0)+"
                             "(select sum(c.decOutAmount) from Material_ProductOutEntry c"
                             " where c.intBillEntryID=? and c.intOutBillEntryID=Material_BillEntry.intID)"
                             " where intID in (select intOutBillEntryID from Material_ProductOutEntry"
                             " where intBillEntryID=? and intOutBillEntryID>0)"),
              {outLineId, outLineId});
    m_db.exec(QStringLiteral("update Material_BillEntry set decStock=0 where intID=?"), {outLineId});
    // Must come last: the first update reads these links to know what each batch gets back.
    m_db.exec(QStringLiteral("delete from Material_ProductOutEntry where intBillEntryID=?"), {outLineId});
}

void TDM_Material::UnbookInBill(int billId)
{
    for (int line : billLines(billId))
        reopenInEntry(line);
}

void TDM_Material::reopenInEntry(int inLineId)
{
    // Per link: the link, its out-line and the quantity it took.
    const std::vector<BookingRow> links = ReadBookingRows(
        m_db,
        QStringLiteral("select intID, intBillEntryID, decOutAmount from Material_ProductOutEntry"
                       " where intOutBillEntryID=? order by intID"),
        {inLineId});
    for (const BookingRow &link : links) {
        // The out-line's stock and its link have to change together, since settling adds to the
        // one exactly what it covers on the other.
        raiseOutEntryShortage(link.ref, link.quantity);
        m_db.exec(QStringLiteral("update Material_ProductOutEntry set intOutBillEntryID=0 where intID=?"), {link.id});
    }
    // The part not yet taken goes as well, because a voided bill brings no stock.
    m_db.exec(QStringLiteral("update Material_BillEntry set decStock=0 where intID=?"), {inLineId});
}

// The counterpart of the addition in SettleShortages: a larger debt is a lower, more negative
// decStock. A null counts as 0.
void TDM_Material::raiseOutEntryShortage(int outLineId, double amount)
{
    m_db.exec(QStringLiteral("update Material_BillEntry set decStock=ifnull(decStock, 0)-? where intID=?"), {amount, outLineId});
}

// ---- product totals ------------------------------------------------------------------------------

double TDM_Material::CalcFIFOCost(int productId, int lastLineId, const QDateTime &end, double &stock, double &stockMoney)
{
    // Shortages enter the sums as negative quantities, so 10 in a batch and 4 owed give a stock of
    // 6. decPrice is per line unit and decStock in base units, hence the division by the rate: 24
    // pieces at 36 per unit of 12 are worth 72, which makes a cost of 3.
    QString sql = QStringLiteral("select sum(b.decStock), sum(b.decStock * b.decPrice /"
                                 " iif(b.decUnitChangeRate is null or b.decUnitChangeRate=0, 1, b.decUnitChangeRate))"
                                 " from Material_BillEntry b join Material_Bill a on a.intID=b.intBillID"
                                 " where b.intMaterialID=? and b.decStock<>0 and (a.intBackOut is null or a.intBackOut<>1)"
                                 " and a.intIsAudit=1 and a.dtmBillDate<=?");
    QVariantList params{productId, end};
    if (lastLineId > 0) {
        // Appended at the end of the text, so its parameter must also be the last in the list.
        sql += QStringLiteral(" and b.intID<=?");
        params.append(lastLineId);
    }
    const QSqlRecord totals = m_db.records(sql, params).value(0);
    stock = totals.value(0).toDouble();
    stockMoney = totals.value(1).toDouble();
    // A remainder within rounding counts as empty. Money is cleared too, and no price is drawn
    // from a division by almost nothing.
    if (std::abs(stock) < kQuantityEpsilon) {
        stock = 0;
        stockMoney = 0;
        return 0;
    }
    if (stockMoney == 0)
        return 0;
    // Shortages alone give a negative quotient; the price is its size.
    return std::abs(RoundMoney(stockMoney / stock));
}

void TDM_Material::CalcProductTotals(int productId, int costMode, const QDateTime &end, double &money, double &costPrice,
                                     double &quantity)
{
    // First-in first-out is the only cost method there is.
    Q_UNUSED(costMode);
    // The 0 means no limit by line: all audited bills up to the end date count.
    costPrice = CalcFIFOCost(productId, 0, end, quantity, money);
}

// Stores the figures twice: ProductAccount gets them as booked, ProductItem with the opening
// quantity added. The return value is the product's ID, not a count of rows.
int TDM_Material::UpdateProductTotals(int productId, double money, double costPrice, double quantity)
{
    const int rows = m_db.scalar(QStringLiteral("select count(*) from ProductAccount where intProductID=?"), {productId}).toInt();
    // No row is inserted and a single one updated; when a product has several account rows, they
    // are left as they are.
    if (rows == 0)
        m_db.exec(QStringLiteral("insert into ProductAccount (intProductID, decAmount, decMoney, decCostPrice) values (?, ?, ?, ?)"),
                  {productId, quantity, money, costPrice});
    else if (rows == 1)
        m_db.exec(QStringLiteral("update ProductAccount set decAmount=?, decMoney=?, decCostPrice=? where intProductID=?"),
                  {quantity, money, costPrice, productId});
    const double begin = m_db.scalar(QStringLiteral("select decBeginAmount from ProductAccount where intProductID=?"
                                                    " order by intID limit 1"),
                                     {productId}).toDouble();
    // From here on the figures are those for ProductItem. With 6 booked, an opening quantity of 4
    // and a cost of 3, the account holds 6 worth 18 and the item 10 worth 30. Without an opening
    // quantity the summed money stands, free of the rounding in the cost price.
    quantity += begin;
    if (begin != 0)
        money = costPrice * quantity;
    m_db.exec(QStringLiteral("update ProductItem set decCostPrice=?, decTotalAmount=?, decTotalMoney=? where intID=?"),
              {costPrice, quantity, money, productId});
    if (GetIsUpdateProductStock() && m_followUps)
        m_followUps->QueueProductShopStock(productId);
    return productId;
}

// Totals are summed afresh from the lines, not adjusted by the bill's quantity, so audit and void
// can use the same call once their batches are settled.
void TDM_Material::RecalcProducts(const QList<int> &productIds)
{
    // A product on several lines comes out the same each time: once is enough.
    QSet<int> done;
    for (int id : productIds) {
        if (done.contains(id))
            continue;
        done.insert(id);
        double money = 0, cost = 0, quantity = 0;
        CalcProductTotals(id, m_costMode, openEnd(), money, cost, quantity);
        UpdateProductTotals(id, money, cost, quantity);
    }
}

} // namespace quellix
