#include "EmployeeSaleSummary.h"

#include "core/sys/DbConnection.h"
#include <cmath>

#include <QSet>

namespace quellix {

namespace {

// Amounts add up at four decimals, as money does.
double add4(double a, double b) { return std::round((a + b) * 10000.0) / 10000.0; }

// The employee's shares of settled, not voided bills of the days: read by
// the employee's and bill's index within the span of bill numbers the days'
// bills hold (their date index gives it), not every share of the employee's
// history. The days run from the first to the day after the last, compared
// as text, on the span and on each bill (a bill of another day may hold a
// number inside the span). Values: the days twice around the employee.
const QString kShares = QStringLiteral(
    "from (select min(intID) as lo, max(intID) as hi from Sale_Bill where dtmFillDate>=? and dtmFillDate<?) r "
    "cross join Sale_EntryEmployee a cross join Sale_BillEntry b cross join Sale_Bill c where a.intEmployeeID=? and "
    "a.intSaleBillID>=r.lo and a.intSaleBillID<=r.hi and b.intID=a.intSaleEntryID and c.intID=b.intBillID and "
    "c.intIsAccount=1 and ifnull(c.intBackOut,0)<>1 and c.dtmFillDate>=? and c.dtmFillDate<?");

enum Col
{
    BillId,
    ItemId,
    ItemName,
    BillCount,
    Amount,
    Turnover,
    Gain
};

} // namespace

QStringList EmployeeSaleSummary::Fields()
{
    return {QStringLiteral("intBillID"),      QStringLiteral("intItemID"),        QStringLiteral("vhrItemName"),
            QStringLiteral("intBillCount"),   QStringLiteral("decAmount"),        QStringLiteral("decTurnoverMoney"),
            QStringLiteral("decGainMoney")};
}

void EmployeeSaleSummary::Employees(PickList &list)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from Employee where bitIsDel=0 and ifnull(intStatus,0)<>2 "
                                            "order by vhrCode, vhrName"));
    while (q.next())
        list.append(q.value(1).toString(), q.value(0).toInt());
}

EmployeeSaleSummary::Result EmployeeSaleSummary::Query(int employeeId, const QDate &from, const QDate &to, bool cardRows)
{
    Result r;
    r.items.fields = Fields();
    // Built as lists, each found again and added to, then kept.
    std::vector<QVariantList> rows;
    const auto rowOf = [&rows](int itemId, const QString &name) -> QVariantList & {
        for (QVariantList &row : rows)
            if (row[ItemId].toInt() == itemId)
                return row;
        rows.push_back(QVariantList{QVariant(), itemId, name, 0, 0.0, 0.0, 0.0});
        return rows.back();
    };
    const QString fromText = from.toString(Qt::ISODate);
    const QString nextText = to.addDays(1).toString(Qt::ISODate);

    Totals &t = r.totals;
    if (cardRows) {
        // The days compared as a range on the stamp (a bare day or a
        // moment), so the employee's index finds the period's rows instead
        // of reading every row the employee ever had.
        QSqlQuery q = m_db.query(QStringLiteral("select intGainType, ifnull(decTurnoverMoney,0), ifnull(decGainMoney,0) "
                                                "from Member_CardOperateGainDetails where intEmployeeID=? and bitValid<>0 "
                                                "and dtmTime>=? and dtmTime<? order by intGainType, intID"),
                                 {employeeId, fromText, nextText});
        while (q.next()) {
            const bool issue = q.value(0).toInt() == 1;
            QVariantList &row = rowOf(issue ? -1 : -2, issue ? QStringLiteral("办卡") : QStringLiteral("充值"));
            row[Amount] = add4(row[Amount].toDouble(), 1);
            row[Turnover] = add4(row[Turnover].toDouble(), q.value(1).toDouble());
            row[Gain] = add4(row[Gain].toDouble(), q.value(2).toDouble());
        }
        for (const QVariantList &row : rows)
            (row[ItemId].toInt() == -1 ? t.cardIssueGain : t.depositGain) = row[Gain];
    }

    QSqlQuery q = m_db.query(QStringLiteral("select sum(b.decAmount), sum(iif(b.intItemType=1,a.decTurnoverMoney,0)), "
                                            "sum(iif(b.intItemType=2,a.decTurnoverMoney,0)), "
                                            "sum(iif(ifnull(a.bitIsAssigner,0)<>0,a.decTurnoverMoney,0)), sum(a.decGainMoney), "
                                            "count(distinct b.intBillID), "
                                            "count(distinct iif(ifnull(a.bitIsAssigner,0)<>0,b.intBillID,null)) ") +
                                 kShares,
                             {fromText, nextText, employeeId, fromText, nextText});
    if (q.next()) {
        t.amount = q.value(0).toDouble();
        t.serviceTurnover = q.value(1).toDouble();
        t.productTurnover = q.value(2).toDouble();
        t.turnover = add4(t.serviceTurnover, t.productTurnover);
        t.designatedTurnover = q.value(3).toDouble();
        t.walkInTurnover = add4(t.turnover, -t.designatedTurnover);
        t.billGain = q.value(4).toDouble();
        t.bills = q.value(5).toInt();
        t.designatedBills = q.value(6).toInt();
        t.walkInBills = t.bills - t.designatedBills;
    }
    t.gain = add4(add4(t.billGain, t.cardIssueGain.toDouble()), t.depositGain.toDouble());

    // Each bill counts once, on the row of its first item in line order.
    QSqlQuery s = m_db.query(QStringLiteral("select b.intBillID, b.intItemID, b.vhrItemName, ifnull(b.decAmount,0), "
                                            "ifnull(a.decTurnoverMoney,0), ifnull(a.decGainMoney,0) ") +
                                 kShares + QStringLiteral(" order by b.intBillID, b.intID"),
                             {fromText, nextText, employeeId, fromText, nextText});
    QSet<int> counted;
    while (s.next()) {
        const int bill = s.value(0).toInt();
        QVariantList &row = rowOf(s.value(1).toInt(), s.value(2).toString());
        row[Amount] = add4(row[Amount].toDouble(), s.value(3).toDouble());
        row[Turnover] = add4(row[Turnover].toDouble(), s.value(4).toDouble());
        row[Gain] = add4(row[Gain].toDouble(), s.value(5).toDouble());
        if (!counted.contains(bill)) {
            counted.insert(bill);
            row[BillId] = bill;
            row[BillCount] = row[BillCount].toInt() + 1;
        }
    }
    for (const QVariantList &row : rows)
        r.items.rows.push_back(row);
    return r;
}

} // namespace quellix
