// The stock bills written for the cashier's settled sales and for stock
// taking, each booked at once over the first-in first-out batches.
#include "TDM_Material.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace quellix {

namespace {

using SaleLine = QHash<QString, QVariant>;

// Both texts are stored in vhrOPType of the bills written below, so they are data and not only
// display text. Rows already written keep the old wording if a constant is changed.
const QString kFrontDeskSale = QStringLiteral("前台销售");
const QString kStockOffice = QStringLiteral("库房管理");

} // namespace

// ---- the cashier ----------------------------------------------------------------------

bool TDM_Material::BookSaleBill(int billId, const QString &billGuid)
{
    // All the bill's stock leaves together: a line that cannot be booked
    // takes the earlier lines' bills back with it.
    DbTransaction tx(m_db);
    // A positive billId wins and the GUID is then not looked at; the GUID is resolved only when no
    // number was given.
    if (!billGuid.isEmpty() && billId < 1)
        billId = m_db.scalar(QStringLiteral("select intID from Sale_Bill where uGUID=?"), {billGuid}).toInt();
    QList<SaleLine> lines;
    {
        // Takes the bill's own goods lines and those of the bills merged into it, which name it in
        // intParentBillID. Each row also carries the code, buyer and GUID of the sale bill it came
        // from, so a merged bill's stock is booked under its own key and not under the main
        // bill's.
        const QList<QSqlRecord> rows =
            m_db.records(QStringLiteral("select a.vhrBillCode, a.intBuyerID, a.vhrBuyerCode, a.vhrBuyerName,"
                                        " a.uGUID as vhrSaleBillGUID, b.*"
                                        " from Sale_Bill a join Sale_BillEntry b on a.intID=b.intBillID"
                                        " where (a.intBackOut is null or a.intBackOut=0) and b.intItemType=2"
                                        " and (a.intID=? or a.intParentBillID=?) order by a.intID, b.intID"),
                         {billId, billId});
        for (const QSqlRecord &r : rows) {
            SaleLine line;
            // The header columns come first in the select and b.* may repeat a name. Only the
            // first value of a name is kept, because a plain insert would let the entry's column
            // replace the header's.
            for (int i = 0; i < r.count(); ++i)
                if (!line.contains(r.fieldName(i)))
                    line.insert(r.fieldName(i), r.value(i));
            lines.append(line);
        }
    }
    if (lines.isEmpty()) {
        // A bill of services only moves no stock; ending the transaction
        // here keeps the settlement around it from failing.
        tx.commit();
        return true;
    }
    QList<StockLine> stock;
    for (const SaleLine &line : std::as_const(lines))
        stock.append({line.value(QStringLiteral("intItemID")).toInt(), line.value(QStringLiteral("decAmount")).toDouble(),
                      line.value(QStringLiteral("vhrItemCode")).toString(), line.value(QStringLiteral("vhrItemName")).toString()});
    CheckBillStock(stock, SaleOut);
    // A settlement made again replaces the stock bills of the earlier one,
    // those of the merged bills too: each sale bill's own are found by its
    // GUID (by its number when it has none).
    QStringList revoked;
    // The revoking has to finish for all lines before the first new bill is written. The new bills
    // carry the same GUID, so revoking and creating in one loop would, for a sale with lines A and
    // B, void A's fresh bill when B's turn came.
    for (const SaleLine &line : std::as_const(lines)) {
        const QString guid = line.value(QStringLiteral("vhrSaleBillGUID")).toString();
        const QString code = line.value(QStringLiteral("vhrBillCode")).toString();
        // A sale bill appears once for each of its goods lines; the pair of GUID and code lets its
        // old stock bills be revoked once, on the first of those lines.
        const QString key = guid + QLatin1Char('|') + code;
        if (revoked.contains(key))
            continue;
        revoked.append(key);
        RevokeSaleOutBills(guid, code);
    }
    // The exception leaves the method before the commit, so the revoked bills come back together
    // with the loss of the new ones. The caller learns of the failure from the exception, not from
    // a false result.
    for (const SaleLine &line : std::as_const(lines))
        if (!createSaleOutBill(line))
            throw Exception(QStringLiteral("结算失败,出库未完成!"));
    tx.commit();
    flushDayRefresh();
    return true;
}

// Writes one stock bill with exactly one entry for a single sale line, then books it through
// AuditBill, whose answer is the result. A sale with three goods lines thus gets three stock bills
// that share the sale's code and GUID. It opens no transaction of its own and relies on the one
// BookSaleBill holds.
bool TDM_Material::createSaleOutBill(const SaleLine &line)
{
    // The clock is read once, so the bill date, account year and period agree even when the call
    // falls on the turn of a month.
    const QDateTime at = now();
    auto v = [&line](const char *name) { return line.value(QLatin1String(name)); };
    // The bill starts as type 2, valid and unaudited. The sale's code goes into vhrOPKey and its
    // GUID into uSaleBillGUID; these are the columns RevokeSaleOutBills and RevokeBillsByOPKey
    // search, so a bill written without them could not be taken back by its sale.
    m_db.exec(QStringLiteral("insert into Material_Bill (intBillType, intBackOut, intIsAudit, vhrBillCode, dtmBillDate,"
                             " intAccountYear, intAccountPeriod, vhrOPType, vhrOPKey, intCustomOwnerID, vhrCustomOwnerCode,"
                             " vhrCustomOwnerName, intCustomEmployeeID, vhrCustomEmployeeCode, vhrCustomEmployeeName,"
                             " intCreateManID, vhrCreateMan, uSaleBillGUID)"
                             " values (2, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {GetNewBillCode(), at, at.date().year(), at.date().month(), kFrontDeskSale, v("vhrBillCode"), v("intBuyerID"),
               v("vhrBuyerCode"), v("vhrBuyerName"), v("intEmployeeID"), v("vhrEmployeeCode"), v("vhrEmployeeName"), userId(),
               userName(), v("vhrSaleBillGUID")});
    // Read before the entry is inserted, since that insert would put its own id in place of the
    // bill's.
    const int billId = int(m_db.lastInsertId());
    if (billId <= 0)
        return false;
    const double amount = v("decAmount").toDouble();
    const double total = v("decDiscountTotal").toDouble();
    // The price is worked back from the discounted total: 4 pieces for 50 give 12.5 each. The
    // total itself is stored as the sale had it, so rounding the price never shifts the line's
    // sum. An amount of 0 gets the price 0 instead of a division by zero. The -1 is intProperty,
    // marking goods that leave.
    m_db.exec(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName,"
                             " vhrMaterialType, vhrSpec, vhrModel, intUnit, vhrUnitName, decAmount, intProperty, decPrice,"
                             " decTotal, decUnitChangeRate) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, ?, ?, 1)"),
              {billId, v("intItemID"), v("vhrItemCode"), v("vhrItemName"), v("vhrItemType"), v("vhrSpec"), v("vhrModel"),
               v("intUnit"), v("vhrUnitName"), amount, amount != 0 ? RoundMoney(total / amount) : 0.0, total});
    return AuditBill(billId);
}

// Voids the sale's stock bills that are still valid. The GUID is preferred, and the bill code is
// used only when the GUID is empty. Bills voided earlier are not selected, so their stock is not
// put back a second time.
void TDM_Material::RevokeSaleOutBills(const QString &saleGuid, const QString &saleCode)
{
    // With neither key the search would run on an empty vhrOPKey and could hit bills that have
    // nothing to do with this sale.
    if (saleGuid.isEmpty() && saleCode.isEmpty())
        return;
    // "+intBillType": the sale's own key finds its bills; the type alone
    // would read every sale stock bill of the shop's history.
    const QString sql = QStringLiteral("select intID from Material_Bill where +intBillType=2 and (intBackOut is null or intBackOut=0)") +
                        (saleGuid.isEmpty() ? QStringLiteral(" and vhrOPKey=?") : QStringLiteral(" and uSaleBillGUID=?"));
    // The ids are collected before the first RevokeBill, so voiding a bill cannot disturb the
    // reading of the list.
    QList<int> bills;
    for (const QSqlRecord &r : m_db.records(sql, {saleGuid.isEmpty() ? saleCode : saleGuid}))
        bills.append(r.value(0).toInt());
    for (int id : std::as_const(bills))
        RevokeBill(id);
}

// Finds the bills by the code in vhrOPKey alone, whatever their type. A code with no valid bills
// counts as success, because there is nothing left to void.
bool TDM_Material::RevokeBillsByOPKey(const QString &billCode)
{
    // The sale's stock bills are voided together or not at all.
    DbTransaction tx(m_db);
    QList<int> bills;
    {
        // The query lives in its own block so that it is closed before RevokeBill starts to write
        // to the table it reads.
        QSqlQuery q = m_db.query(QStringLiteral("select intID from Material_Bill where intBackOut=0 and vhrOPKey=? order by intID"),
                                 {billCode});
        while (q.next())
            bills.append(q.value(0).toInt());
    }
    for (int id : std::as_const(bills))
        if (id > 0 && !RevokeBill(id)) {
            // One refusal undoes the bills already voided in this loop, and the caller gets false
            // instead of an exception.
            tx.rollback();
            return false;
        }
    tx.commit();
    flushDayRefresh();
    return true;
}

// ---- stock taking ---------------------------------------------------------------------------

void TDM_Material::BookTakeStock(int takeStockId, bool audit)
{
    DbTransaction tx(m_db);
    // The bills are built anew on every call, so lines dropped from the stock taking since the
    // last booking do not linger in them.
    DeleteTakeStockBills(takeStockId);
    // Splits the count by the sign of the difference: differences of -2, 0 and 3 give an out bill
    // over 2 and an in bill over 3, while the 0 appears on neither. The out bill is first in the
    // list because it must also be booked first when audit is set.
    for (const auto &[type, condition] : {std::pair{int(TakeStockOut), QStringLiteral("decAmountDiff<0")},
                                          std::pair{int(TakeStockIn), QStringLiteral("decAmountDiff>0")}}) {
        const int rows = m_db.scalar(QStringLiteral("select count(*) from Material_TakeStock_BillEntry where intBillID=? and ") +
                                         condition,
                                     {takeStockId}).toInt();
        // Without this test a count with no loss or no gain would leave an empty bill behind.
        if (rows > 0)
            buildTakeStockBill(takeStockId, type, audit);
    }
    tx.commit();
}

// Writes the bill of one type for a stock taking and returns its id, or 0 when the stock taking
// does not exist. The header and each line are looked up first and then updated or inserted, so it
// also works on a bill that is already there.
int TDM_Material::buildTakeStockBill(int takeStockId, int billType, bool audit)
{
    QSqlQuery head = m_db.query(QStringLiteral("select * from Material_TakeStock_Bill where intID=?"), {takeStockId});
    if (!head.next())
        return 0;
    auto h = [&head](const char *name) { return head.value(QLatin1String(name)); };
    const QVariant editMan = h("intEditManID").toInt() > 0 ? h("intEditManID") : QVariant();
    const QDateTime edited = QDateTime::fromString(h("dtmEditDT").toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Text that does not parse and placeholder dates up to the first day of year 100 are stored as
    // null, so they do not show up as an edit time.
    const QVariant editTime = edited.isValid() && edited.date() > QDate(100, 1, 1) ? QVariant(edited) : QVariant();
    // A generated bill starts valid and unbooked like every other bill, so
    // the lists that skip voided bills see it.
    const QVariantList values{billType, GetNewBillCode(), h("dtmBillDate"), h("intAccountYear"), h("intAccountPeriod"),
                              h("intDepotID"), h("intInventorycheckerID"), h("vhrInventorycheckerCode"),
                              h("vhrInventorycheckerName"), h("intOperatorID"), h("vhrOperatorCode"), h("vhrOperatorName"),
                              h("intCreateManID"), h("vhrCreateMan"), editMan, h("vhrEditMan"), editTime, h("vhrRemark"),
                              kStockOffice, takeStockId};
    // Releases the select before the writes begin. The lambda h reads from this query, so every
    // header value must have been fetched by now.
    head = QSqlQuery();
    const QVariant existing = m_db.scalar(QStringLiteral("select intID from Material_Bill where intTakeStockID=? and intBillType=?"
                                                         " order by intID limit 1"),
                                          {takeStockId, billType});
    int billId = existing.toInt();
    if (billId > 0) {
        // Both statements name their columns in the order of values; the update only needs the
        // bill's id added for its where clause. A column added to one has to be added to the other
        // and to the list at the same place.
        QVariantList params = values;
        params.append(billId);
        m_db.exec(QStringLiteral("update Material_Bill set intBillType=?, vhrBillCode=?, dtmBillDate=?, intAccountYear=?,"
                                 " intAccountPeriod=?, intDepotID=?, intCustomOwnerID=?, vhrCustomOwnerCode=?,"
                                 " vhrCustomOwnerName=?, intCustomEmployeeID=?, vhrCustomEmployeeCode=?,"
                                 " vhrCustomEmployeeName=?, intCreateManID=?, vhrCreateMan=?, intEditManID=?, vhrEditMan=?,"
                                 " dtmEditDT=?, vhrRemark=?, vhrOPType=?, intTakeStockID=?, intIsAudit=ifnull(intIsAudit, 0),"
                                 " intBackOut=ifnull(intBackOut, 0) where intID=?"),
                  params);
    } else {
        m_db.exec(QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intAccountYear,"
                                 " intAccountPeriod, intDepotID, intCustomOwnerID, vhrCustomOwnerCode, vhrCustomOwnerName,"
                                 " intCustomEmployeeID, vhrCustomEmployeeCode, vhrCustomEmployeeName, intCreateManID,"
                                 " vhrCreateMan, intEditManID, vhrEditMan, dtmEditDT, vhrRemark, vhrOPType, intTakeStockID,"
                                 " intIsAudit, intBackOut) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                  values);
        billId = int(m_db.lastInsertId());
    }
    // The sign picks which differences belong on this bill and is also stored in each line as
    // intProperty.
    const int sign = GetBillTypeSign(billType);
    QSqlQuery rows = m_db.query(QStringLiteral("select intMaterialID, vhrMaterialCode, vhrMaterialName, vhrMaterialType, vhrSpec,"
                                               " vhrModel, intUnit, vhrUnitName, decAmountDiff from Material_TakeStock_BillEntry"
                                               " where intBillID=? and decAmountDiff") +
                                    (sign > 0 ? QStringLiteral(">0") : QStringLiteral("<0")) + QStringLiteral(" order by intID"),
                                {takeStockId});
    // The rows are copied out and the query closed before the loop below writes. The ninth column,
    // index 8, is the counted difference.
    QList<QVariantList> lines;
    while (rows.next()) {
        QVariantList line;
        for (int i = 0; i < 9; ++i)
            line.append(rows.value(i));
        lines.append(line);
    }
    rows = QSqlQuery();
    for (const QVariantList &r : std::as_const(lines)) {
        // The amount is stored without its sign: a difference of -3 at a cost price of 2 becomes
        // an amount of 3 and a total of 6, with the direction left to intProperty.
        const double amount = std::abs(r.at(8).toDouble());
        const double price = RoundMoney(m_db.scalar(QStringLiteral("select decCostPrice from ProductItem where intID=?"),
                                                    {r.at(0)}).toDouble());
        // A gain line opens as a batch with its whole amount in stock; a loss line is no batch and
        // gets null.
        const QVariant batch = sign > 0 ? QVariant(amount) : QVariant();
        const QVariant line = m_db.scalar(QStringLiteral("select intID from Material_BillEntry where intBillID=? and intMaterialID=?"
                                                         " order by intID limit 1"),
                                          {billId, r.at(0)});
        // The order serves both statements below: the insert puts bill and product in front, the
        // update puts the line's id behind.
        const QVariantList common{r.at(1), r.at(2), r.at(3), r.at(4), r.at(5), r.at(6), r.at(7), amount, sign, price,
                                  RoundMoney(price * amount), batch};
        if (line.isValid()) {
            QVariantList params = common;
            params.append(line);
            m_db.exec(QStringLiteral("update Material_BillEntry set vhrMaterialCode=?, vhrMaterialName=?, vhrMaterialType=?,"
                                     " vhrSpec=?, vhrModel=?, intUnit=?, vhrUnitName=?, decAmount=?, intProperty=?, decPrice=?,"
                                     " decTotal=?, decStock=?, decUnitChangeRate=1 where intID=?"),
                      params);
        } else {
            QVariantList params{billId, r.at(0)};
            params.append(common);
            m_db.exec(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName,"
                                     " vhrMaterialType, vhrSpec, vhrModel, intUnit, vhrUnitName, decAmount, intProperty, decPrice,"
                                     " decTotal, decStock, decUnitChangeRate) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                      params);
        }
    }
    // Without audit the bill stays unbooked until AuditTakeStockBills picks it up.
    if (audit)
        AuditBill(billId);
    return billId;
}

void TDM_Material::AuditTakeStockBills(int takeStockId)
{
    // The loss is booked before the gain, so the gain's batches settle what
    // the loss leaves owed; both or neither.
    DbTransaction tx(m_db);
    QList<int> bills;
    {
        // The descending type is what puts the loss first, so it depends on TakeStockOut having
        // the higher number of the two. Bills already audited are passed over, and a repeated call
        // does not book them twice.
        QSqlQuery q = m_db.query(QStringLiteral("select intID from Material_Bill where intTakeStockID=? and ifnull(intIsAudit, 0)=0"
                                                " order by intBillType desc"),
                                 {takeStockId});
        while (q.next())
            bills.append(q.value(0).toInt());
    }
    for (int id : std::as_const(bills))
        if (id > 0)
            AuditBill(id);
    tx.commit();
    flushDayRefresh();
}

void TDM_Material::DeleteTakeStockBills(int takeStockId)
{
    DbTransaction tx(m_db);
    // The entries go first because they are found through their bills; once the bills were gone,
    // the inner select would return nothing and the entries would be orphaned.
    m_db.exec(QStringLiteral("delete from Material_BillEntry where intBillID in"
                             " (select intID from Material_Bill where intTakeStockID=?)"),
              {takeStockId});
    m_db.exec(QStringLiteral("delete from Material_Bill where intTakeStockID=?"), {takeStockId});
    tx.commit();
}

} // namespace quellix
