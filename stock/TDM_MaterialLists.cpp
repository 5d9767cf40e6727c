// The stock list statements the query list shows, the count of products
// below their alert limit and the sums of one bill type.
#include "TDM_Material.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QSqlQuery>

namespace quellix {

// Lists only companies with status 0, by their display number first and by code where that number
// is equal.
QList<TDM_Material::CodeName> TDM_Material::Suppliers()
{
    QList<CodeName> out;
    QSqlQuery q = m_db.query(QStringLiteral("Select intID, vhrCode, vhrName From Material_Company Where intStatus = 0"
                                            " Order by intShowNO, vhrCode"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

// Leaves out deleted employees and those with status 2.
QList<TDM_Material::CodeName> TDM_Material::Employees()
{
    QList<CodeName> out;
    QSqlQuery q = m_db.query(QStringLiteral("Select intID, vhrCode, vhrName From Employee Where bitIsDel=0 And intStatus <> 2"
                                            " Order by vhrCode"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

// The list is sorted by vhrCode although only the id and the display text are returned, so the
// caller has to keep the order it receives.
QList<QPair<int, QString>> TDM_Material::ManageTypes()
{
    QList<QPair<int, QString>> out;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrDisplay from Material_ManageType order by vhrCode"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

// The statement ends inside its where clause, so further conditions can be appended with "and". An
// order by or a group by added here would break that.
QString TDM_Material::BillFindSql()
{
    return QStringLiteral("select intID, intBillType, vhrBillCode, dtmBillDate, intAccountYear, intAccountPeriod,"
                          " vhrCustomOwnerCode, vhrCustomOwnerName, vhrCustomEmployeeCode, vhrCustomEmployeeName,"
                          " vhrCreateMan, vhrEditMan, dtmEditDT, vhrAuditMan"
                          " from Material_Bill a where (a.intBackOut is null or a.intBackOut=0)");
}

// One row for each entry, so a bill with three entries appears three times; through the left join
// a bill without entries still appears once, with null entry columns. GetBillTypeTotals appends
// conditions to this text and sums its decAmount and decTotal by name, so both the open where
// clause and those two names have to stay.
QString TDM_Material::EntryFindSql()
{
    return QStringLiteral("select a.intID, a.intBillType, a.vhrBillCode, a.dtmBillDate, b.vhrMaterialCode, b.vhrMaterialName,"
                          " b.vhrMaterialType, b.vhrUnitName, b.decAmount, b.decPrice, b.decTotal, b.vhrSpec, b.vhrModel,"
                          " a.vhrCustomOwnerName, a.vhrCustomEmployeeName, a.intAccountYear, a.intAccountPeriod,"
                          " a.vhrCreateMan, a.vhrEditMan, a.dtmEditDT, a.vhrAuditMan"
                          " from Material_Bill a left join Material_BillEntry b on a.intID=b.intBillID"
                          " where (a.intBackOut is null or a.intBackOut=0) ");
}

// A link that takes 6 from a batch priced 24 for a box of 12 costs 6 * 24 / 12 = 12; with a line
// total of 20 the profit is 8. The sums are subselects, because joining entries and links to the
// bill would repeat its row and multiply its totals. With no links CostMoney is null, while
// ProfitMoney takes the cost as 0 and equals the total.
QString TDM_Material::TotalFindSql()
{
    // Cost is what each link took from its batch at the batch's price per
    // base unit, so a line split over several batches counts each quantity
    // once; what no batch covered yet has no cost.
    return QStringLiteral(
        "select a.intID, a.intBillType, a.vhrBillCode, a.dtmBillDate,"
        " (select sum(decAmount) from Material_BillEntry where intBillID=a.intID) as decAmount,"
        " (select sum(decTotal) from Material_BillEntry where intBillID=a.intID) as decTotal,"
        " (select sum(c.decOutAmount * d.decPrice / iif(d.decUnitChangeRate is null or d.decUnitChangeRate=0, 1,"
        " d.decUnitChangeRate)) from Material_BillEntry b join Material_ProductOutEntry c on b.intID=c.intBillEntryID"
        " join Material_BillEntry d on c.intOutBillEntryID=d.intID where b.intBillID=a.intID) as CostMoney,"
        " (select sum(decTotal) from Material_BillEntry where intBillID=a.intID) -"
        " ifnull((select sum(c.decOutAmount * d.decPrice / iif(d.decUnitChangeRate is null or d.decUnitChangeRate=0, 1,"
        " d.decUnitChangeRate)) from Material_BillEntry b join Material_ProductOutEntry c on b.intID=c.intBillEntryID"
        " join Material_BillEntry d on c.intOutBillEntryID=d.intID where b.intBillID=a.intID), 0) as ProfitMoney,"
        " a.vhrCustomOwnerName, a.vhrCustomEmployeeName, a.intAccountYear, a.intAccountPeriod, a.vhrCreateMan,"
        " a.vhrEditMan, a.dtmEditDT, a.vhrAuditMan"
        " from Material_Bill a where (a.intBackOut is null or a.intBackOut=0)");
}

// A product is listed when its stock is strictly below its limit: with a limit of 5, a stock of 4
// is listed and 5 is not. A null stock counts as 0, and a product without a limit is never listed.
// The text carries no order by, since one caller wraps it in a count and another adds its own
// sorting.
QString TDM_Material::ProductWarningFindSql()
{
    return QStringLiteral("select a.intID, a.vhrCode, a.vhrName, b.vhrName as vhrType, a.decTotalAmount, a.decLowerLimit,"
                          " a.vhrSpec, a.vhrModel, a.vhrProducingArea"
                          " from ProductItem a left join BaseData b on a.intProItemType=b.intID"
                          " where (a.intDataType=1) and (a.decLowerLimit is not null)"
                          " and (ifnull(a.decTotalAmount, 0) < a.decLowerLimit)"
                          " and (a.bitIsStop is null or a.bitIsStop=0)");
}

int TDM_Material::CountBelowAlert(DbConnection &db)
{
    // A count the desk shows in passing: a failure shows nothing.
    try {
        // Counting over the list's own statement keeps the number in step with the rows
        // LoadProductWarnings shows.
        return db.scalar(QStringLiteral("select count(*) from (") + ProductWarningFindSql() + QStringLiteral(") z")).toInt();
    } catch (const Exception &) {
        // The caller cannot tell this 0 from a count that found no product below its limit.
        return 0;
    }
}

// Uses the calling thread's own connection with the settings of m_db, because a Qt SQL connection
// may be used only in the thread that created it.
int TDM_Material::CountBelowAlert() { return CountBelowAlert(DbConnection::forCurrentThread(m_db.settings())); }

void TDM_Material::LoadProductWarnings(MemTable &products)
{
    // The sorting is added to the open statement, so it can use the alias a from inside it.
    QSqlQuery q = m_db.query(ProductWarningFindSql() + QStringLiteral(" order by a.vhrCode"));
    products.fillFromQuery(q);
}

void TDM_Material::GetBillTypeTotals(int billType, QString &params, const QDate &from, const QDate &to)
{
    // The days as a range on the stored date, which its index with the type
    // reads; date() of it would walk every bill of the type.
    QSqlQuery q = m_db.query(QStringLiteral("select sum(decAmount), sum(decTotal) from (") + EntryFindSql() +
                                 QStringLiteral(" and intBillType=? and dtmBillDate>=date(?) and dtmBillDate<date(?, '+1 day')) z"),
                             {billType, from, to});
    // The outer select is a plain aggregate and returns one row even when no entry matches.
    q.next();
    // A null sum becomes empty text, so a period without entries can be told from one whose
    // entries add up to 0. Other sums are written with up to 15 significant digits.
    const auto text = [](const QVariant &sum) { return sum.isNull() ? QString() : QString::number(sum.toDouble(), 'g', 15); };
    // The sums are handed back inside params under these two names, which the caller has to use to
    // read them.
    Tvx_StrTools::SetParamValue(params, QStringLiteral("decAmount"), text(q.value(0)));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("decTotal"), text(q.value(1)));
}

} // namespace quellix
