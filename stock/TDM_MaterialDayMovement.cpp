// The hand-over of audited bills to the daily movement summary, the sale
// cost of a period, the prices the bill form proposes and the values the
// stock bills' print templates ask for.
#include "TDM_Material.h"

#include "MaterialReports.h"
#include "TDM_Material_InOut_Category_Day.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"
#include "core/tools/MoneyText.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// Fifteen significant digits drop the noise of binary fractions, so 0.1 + 0.2 is written as 0.3.
QString dayNumber(double value) { return QString::number(value, 'g', 15); }

} // namespace

// ---- daily movement summary -----------------------------------------------------

void TDM_Material::queueDayRefresh(int billId)
{
    // Without a summary there is nothing to refresh.
    if (!m_dayMovement && !m_dayWorker)
        return;
    // A bill queued twice within one transaction is refreshed once.
    if (!m_pendingDayRefresh.contains(billId))
        m_pendingDayRefresh.append(billId);
    // Inside a transaction of this module the rows wait for its commit, so a
    // worker never sums what may still be rolled back.
    if (m_db.transactionDepth() == 0)
        flushDayRefresh();
}

void TDM_Material::flushDayRefresh()
{
    // The list is emptied before the work starts, so an id queued meanwhile lands in a new list
    // and does not alter the one being walked. It also means that a bill whose refresh fails is
    // not kept for another try.
    const QList<int> bills = std::exchange(m_pendingDayRefresh, {});
    for (int billId : bills) {
        // The try sits inside the loop, so one bill's failure does not keep the others from being
        // refreshed.
        try {
            RefreshDayMovementOfBill(billId, false);
        } catch (const Exception &) {
            // The summary is refreshed again by the next audit of the day or
            // by the bill form's command; the booking itself stands.
        }
    }
}

// Refreshes the summary for the bill's day and the products on it. With now set, the work is done
// here on this connection; otherwise it goes to the worker, and is done here only if there is no
// worker.
void TDM_Material::RefreshDayMovementOfBill(int billId, bool now)
{
    QDate day;
    QList<int> products;
    {
        // The left join returns a bill without entries as one row with a null product, which the
        // loop leaves out.
        QSqlQuery q = m_db.query(QStringLiteral("select a.dtmBillDate, b.intMaterialID from Material_Bill a"
                                                " left join Material_BillEntry b on a.intID=b.intBillID where a.intID=?"
                                                " order by b.intID"),
                                 {billId});
        while (q.next()) {
            if (!day.isValid())
                day = QDateTime::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
            if (!q.value(1).isNull())
                products.append(q.value(1).toInt());
        }
    }
    // An unknown bill, a date that does not parse and a bill without products all end here.
    if (!day.isValid() || products.isEmpty())
        return;
    if (!now && m_dayWorker) {
        m_dayWorker->RunInOutCategoryDayJob(products, day);
        return;
    }
    if (m_dayMovement)
        m_dayMovement->Refresh(m_db, day, products);
}

// Takes three values in this order: product, first day and the day after the last. The end is
// exclusive, so bills of the last day count up to midnight.
QString TDM_Material::BuildDayTypeSql()
{
    return QStringLiteral("select a.intBillType, b.intMaterialID, sum(b.decAmount) as decAmount, sum(b.decTotal) as decToTal"
                          " from Material_Bill a join Material_BillEntry b on a.intID=b.intBillID"
                          " where b.intMaterialID=? and a.dtmBillDate>=? and a.dtmBillDate<?"
                          " and a.intBackOut<>1 and a.intIsAudit=1 group by a.intBillType");
}

// Takes the same three values as BuildDayTypeSql. Amounts are brought to base units: 2 boxes at a
// rate of 12 count as 24, and a missing or zero rate counts as 1. The total() around the cost
// gives 0 where sum() would give null.
QString TDM_Material::BuildSaleOutCostSql()
{
    // A line costs what it took from its batches, each at its own price per
    // base unit, as the in/out summary costs it; a line wholly short has no
    // cost.
    return QStringLiteral("select sum(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1)) as decAmount,"
                          " sum(b.decTotal) as decTotal, total(%1) as decCost"
                          " from Material_Bill a join Material_BillEntry b on a.intID=b.intBillID"
                          " where b.intMaterialID=? and a.dtmBillDate>=? and a.dtmBillDate<?"
                          " and a.intBillType=2 and a.intBackOut<>1 and a.intIsAudit=1")
        .arg(MaterialReports::OutLineCostSql(QStringLiteral("b")));
}

QString TDM_Material::GetMaterialDayMovement(int productId, const QDate &from, const QDate &to)
{
    QSqlQuery q = m_db.query(BuildSaleOutCostSql(), {productId, from.toString(QStringLiteral("yyyy-MM-dd")),
                                                     to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))});
    // An aggregate without grouping returns one row even when no bill matches; its null sums are
    // then read as 0.
    q.next();
    const double amount = q.value(0).toDouble();
    const double total = q.value(1).toDouble();
    const double cost = q.value(2).toDouble();
    // Profit is total less cost, so 100 sold at a cost of 70 gives 30. A quantity no batch has
    // covered adds no cost and therefore counts fully as profit until it is covered.
    return QStringLiteral("decAmount=") + dayNumber(amount) + QStringLiteral(",decTotal=") + dayNumber(total) +
           QStringLiteral(",decCost=") + dayNumber(cost) + QStringLiteral(",decProfit=") + dayNumber(total - cost);
}

// ---- prices -----------------------------------------------------------------------

double TDM_Material::GetLastBuyInPrice(int productId)
{
    // The latest purchase is the one with the highest bill id, not the latest bill date. Voided
    // and unaudited bills do not count.
    QSqlQuery q = m_db.query(QStringLiteral("select b.decPrice, b.decUnitChangeRate from Material_Bill a"
                                            " join Material_BillEntry b on a.intID=b.intBillID"
                                            " where a.intBillType=1 and (a.intBackOut is null or a.intBackOut=0) and a.intIsAudit=1"
                                            " and b.intMaterialID=? order by a.intID desc, b.intID desc limit 1"),
                             {productId});
    if (!q.next())
        return 0;
    const double price = q.value(0).toDouble();
    const double rate = q.value(1).toDouble();
    // The price is brought to the base unit: 120 for a box of 12 gives 10. A rate of 1, 0 or null
    // leaves the price as entered, unrounded.
    return rate > 1 ? RoundMoney(price / rate) : price;
}

double TDM_Material::GetProductCostPrice(int productId)
{
    return RoundMoney(m_db.scalar(QStringLiteral("select decCostPrice from ProductItem where intID=?"), {productId}).toDouble());
}

double TDM_Material::GetProductCost(int productId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select decCost, bitCostPercent, decOutPrice from ProductItem where intID=?"), {productId});
    if (!q.next())
        return 0;
    // With bitCostPercent set, decCost is a percentage of the selling price: 60 with a price of 50
    // gives 30. Otherwise decCost is the cost itself.
    if (q.value(1).toInt() != 0)
        return RoundMoney(q.value(2).toDouble() * q.value(0).toDouble() / 100);
    return q.value(0).toDouble();
}

// ---- print values --------------------------------------------------------------------

void TDM_Material::OpenBillPrint(int billId) { m_printBillId = billId; }

// An id of 0 makes FillBillPrintField leave every value as it is.
void TDM_Material::CloseBillPrint() { m_printBillId = 0; }

// Works only between OpenBillPrint and CloseBillPrint. The names are matched exactly as the
// templates spell them, and a name not known here leaves value untouched.
void TDM_Material::FillBillPrintField(const QString &name, QVariant &value)
{
    if (m_printBillId <= 0)
        return;
    if (name == QLatin1String("单位名称")) {
        value = GetBillTitle(m_db.scalar(QStringLiteral("select intBillType from Material_Bill where intID=?"), {m_printBillId}).toInt());
        return;
    }
    if (name == QLatin1String("联系电话")) {
        // The label is part of the value, and the number is taken from the company row with the
        // lowest id.
        value = QStringLiteral("联系电话:") +
                m_db.scalar(QStringLiteral("select vhrLinkTel from UseCompany order by intID limit 1")).toString();
        return;
    }
    // Other fields leave before the sums are queried, so they cost no read of the entries.
    if (name != QLatin1String("数量合计") && name != QLatin1String("金额合计") && name != QLatin1String("大写金额合计"))
        return;
    // Unlike sum(), total() returns 0 for a bill without entries, so the figures and the amount in
    // words start from a number.
    QSqlQuery q = m_db.query(QStringLiteral("select total(decAmount), total(decTotal) from Material_BillEntry where intBillID=?"),
                             {m_printBillId});
    q.next();
    if (name == QLatin1String("数量合计"))
        value = q.value(0).toDouble();
    else if (name == QLatin1String("金额合计"))
        value = q.value(1).toDouble();
    else
        value = MoneyText::MoneyToChineseUpper(q.value(1).toDouble());
}

} // namespace quellix
