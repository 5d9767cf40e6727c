#include "TurnoverFigures.h"

#include "StatisticsCategories.h"

#include "core/sys/DbConnection.h"
#include "core/tools/TDateTime.h"

namespace quellix {

namespace {

// The bills that count, as `c`, with the parameters p.s, p.e and p.bk.
const QString kCountedBill = QStringLiteral(
    "c.intBackOut=0 and c.dtmAccountTime is not null and c.intInStati<>0 and c.dtmFillDate>=p.s and c.dtmFillDate<p.e "
    "and (p.bk=0 or (p.bk=1 and ifnull(c.intBuyerType,0)<>3) or (p.bk=2 and c.intBuyerType=3))");

// The span of bill numbers the bills of the period p.s to p.e hold, as `r`
// (lo, hi), read from their date index.
const QString kPeriodSpan = QStringLiteral(
    "r as (select min(c.intID) as lo, max(c.intID) as hi from p cross join Sale_Bill c where c.dtmFillDate>=p.s and "
    "c.dtmFillDate<p.e)");

// The shares `a` of employee p.emp within the span r, their lines `b` and
// bills `c`.
const QString kEmployeeShares = QStringLiteral(
    "a.intEmployeeID=p.emp and a.intSaleBillID>=r.lo and a.intSaleBillID<=r.hi and b.intID=a.intSaleEntryID and "
    "c.intID=b.intBillID");

// A line's item of kind p.kind, or of a kind of statistics category p.cat.
QString kindFilter()
{
    return QStringLiteral("((p.kind>0 and d.intProItemType=p.kind) or (p.kind<=0 and d.intProItemType in "
                          "(select z.intKey2 from sys_KeyCorrelateSet z where z.intType=%1 and z.intKey=p.cat)))")
        .arg(StatisticsCategories::kLinkType);
}

// The share's turnover: its own, else its rate of the line's total.
const QString kShareTurnover = QStringLiteral(
    "iif(a.decTurnoverMoney is not null, a.decTurnoverMoney, b.decDiscountTotal*ifnull(a.decTurnoverRate,100)/100)");

double money(const QVariant &v) { return v.toDouble(); }

} // namespace

EmployeeFigures TurnoverFigures::Employee(int employeeId, const QDateTime &start, const QDateTime &end, int billRange)
{
    // The buyer's sex: the bill's own, else a walk-in's kind, else the
    // member's; first shares only, so two shares of a line count once.
    // The span of bill numbers the period's bills hold is read from their
    // date index (kPeriodSpan), and the employee's shares within it by the
    // employee's and bill's index: a day costs the employee's part of it,
    // at any length of history. Each bill's date is checked again (a bill
    // of another day may hold a number inside the span). The unary plus
    // keeps the employee's index out of the first-share read, which finds
    // the line's shares by the line.
    static const QString sql =
        QStringLiteral("with p as (select ? as emp, ? as s, ? as e, ? as bk), ") + kPeriodSpan
        + QStringLiteral(", sh as (select a.intID as rowId, b.intBillID as billId, ifnull(a.bitIsAssigner,0)<>0 as des, ")
        + kShareTurnover
        + QStringLiteral(" as t, ifnull(a.decGainMoney,0) as g, ifnull(d.intDataType,0) as dt, "
                         "(select min(z.intID) from Sale_EntryEmployee z where z.intSaleEntryID=a.intSaleEntryID and "
                         "+z.intEmployeeID=a.intEmployeeID)=a.intID as first, "
                         "case when c.intBuyerSex=2 then 2 when c.intBuyerSex=1 then 1 "
                         "when c.intBuyerType=2 or m.vhrSex='男' then 2 when c.intBuyerType=1 or m.vhrSex='女' then 1 "
                         "else 0 end as sex "
                         "from p cross join r cross join Sale_EntryEmployee a cross join Sale_BillEntry b cross join Sale_Bill c "
                         "left join ProductItem d on b.intItemID=d.intID "
                         "left join Member_Info m on c.intBuyerType=3 and m.intID=c.intBuyerID "
                         "where ") + kEmployeeShares + QStringLiteral(" and ")
        + kCountedBill
        + QStringLiteral("), "
                         "cg as (select g.* from p, Member_CardOperateGainDetails g where g.intEmployeeID=p.emp and "
                         "g.bitValid<>0 and g.dtmTime>=p.s and g.dtmTime<p.e) "
                         "select (select count(distinct billId) from sh), (select sum(t) from sh where first), "
                         "(select sum(t) from sh), (select sum(t) from sh where dt=0), (select sum(t) from sh where dt=1), "
                         "(select sum(t) from sh where not des), (select sum(t) from sh where des), (select sum(g) from sh), "
                         "(select count(distinct billId) from sh where not des), "
                         "(select count(distinct billId) from sh where first and not des and sex=2), "
                         "(select count(distinct billId) from sh where first and not des and sex=1), "
                         "(select count(distinct billId) from sh where des), "
                         "(select count(distinct billId) from sh where first and des and sex=2), "
                         "(select count(distinct billId) from sh where first and des and sex=1), "
                         "(select count(*) from cg where intGainType=1), "
                         "(select sum(decAmount) from cg where intGainType=1), "
                         "(select sum(decAmount) from cg where intGainType=2), (select sum(decGainMoney) from cg), "
                         "(select sum(ifnull(decTurnoverMoney,decAmount)) from cg)");
    // A commission row keeps its operation's business day, a bare date: the
    // bounds are written so that it falls on that day (DbDate::toBoundText).
    QSqlQuery q = m_db.query(sql, {employeeId, DbDate::toBoundText(start), DbDate::toBoundText(end), billRange});
    EmployeeFigures f;
    if (!q.next())
        return f;
    f.customers = q.value(0).toInt();
    f.firstShareTurnover = money(q.value(1));
    f.turnover = money(q.value(2));
    f.serviceTurnover = money(q.value(3));
    f.productTurnover = money(q.value(4));
    f.walkInTurnover = money(q.value(5));
    f.designatedTurnover = money(q.value(6));
    f.gain = money(q.value(7));
    f.walkIn = q.value(8).toInt();
    f.walkInMen = q.value(9).toInt();
    f.walkInWomen = q.value(10).toInt();
    f.designated = q.value(11).toInt();
    f.designatedMen = q.value(12).toInt();
    f.designatedWomen = q.value(13).toInt();
    f.cardIssues = q.value(14).toInt();
    f.cardIssueAmount = money(q.value(15));
    f.depositAmount = money(q.value(16));
    f.cardGain = money(q.value(17));
    f.cardTurnover = money(q.value(18));
    return f;
}

KindFigures TurnoverFigures::EmployeeKind(int employeeId, int itemKind, int category, const QDateTime &start,
                                          const QDateTime &end, int billRange)
{
    // The employee's shares within the period's span, as Employee() reads.
    static const QString sql =
        QStringLiteral("with p as (select ? as emp, ? as kind, ? as cat, ? as s, ? as e, ? as bk), ") + kPeriodSpan
        + QStringLiteral(", sh as (select b.intBillID as billId, ifnull(a.bitIsAssigner,0)<>0 as des, ")
        + kShareTurnover
        + QStringLiteral(" as t, ifnull(a.decGainMoney,0) as g from p cross join r cross join Sale_EntryEmployee a "
                         "cross join Sale_BillEntry b cross join Sale_Bill c cross join ProductItem d where ")
        + kEmployeeShares + QStringLiteral(" and d.intID=b.intItemID and ")
        + kCountedBill + QStringLiteral(" and ") + kindFilter()
        + QStringLiteral(") select (select count(distinct billId) from sh), (select sum(t) from sh), (select sum(g) from sh), "
                         "(select count(*) from sh where not des), (select count(*) from sh where des), "
                         "(select sum(t) from sh where not des), (select sum(t) from sh where des)");
    QSqlQuery q = m_db.query(sql, {employeeId, itemKind, category, start, end, billRange});
    KindFigures f;
    if (!q.next())
        return f;
    f.customers = q.value(0).toInt();
    f.turnover = money(q.value(1));
    f.gain = money(q.value(2));
    f.walkInShares = q.value(3).toInt();
    f.designatedShares = q.value(4).toInt();
    f.walkInTurnover = money(q.value(5));
    f.designatedTurnover = money(q.value(6));
    return f;
}

double TurnoverFigures::ShopKind(int itemKind, int category, const QDateTime &start, const QDateTime &end,
                                 int billRange, int &bills)
{
    static const QString sql =
        QStringLiteral("with p as (select ? as kind, ? as cat, ? as s, ? as e, ? as bk) "
                       "select count(distinct b.intBillID), sum(b.decDiscountTotal) from p, Sale_BillEntry b "
                       "inner join Sale_Bill c on b.intBillID=c.intID left join ProductItem d on b.intItemID=d.intID where ")
        + kCountedBill
        + QStringLiteral(" and ((p.kind=0 and p.cat=0) or ") + kindFilter() + QLatin1Char(')');
    QSqlQuery q = m_db.query(sql, {itemKind, category, start, end, billRange});
    bills = 0;
    if (!q.next())
        return 0;
    bills = q.value(0).toInt();
    return money(q.value(1));
}

void PutPositive(QVariantList &row, int index, double value, bool count)
{
    if (value > 0 && index >= 0 && index < row.size())
        row[index] = count ? QVariant(qRound64(value)) : QVariant(value);
}

void PutEmployeeFigures(QVariantList &row, const SheetRows &rows, const EmployeeFigures &f, bool firstSharesOnly)
{
    const auto put = [&row, &rows](const char *field, double value, bool count = false) {
        PutPositive(row, rows.fieldIndex(QLatin1String(field)), value, count);
    };
    put("intTodayPers", f.customers, true);
    const int price = rows.fieldIndex(QStringLiteral("decGuestPrice"));
    if (price >= 0 && f.customers > 0)
        row[price] = f.turnover / f.customers;
    put("decTodayMoney_SItem", f.serviceTurnover);
    put("decTodayMoney_PItem", f.productTurnover);
    put("decTodayMoney_NSpecify", f.walkInTurnover);
    put("decTodayMoney_Specify", f.designatedTurnover);
    put("decTodayMoney", firstSharesOnly ? f.firstShareTurnover : f.turnover);
    put("decGainMoney", f.gain);
    put("intClientCount_M", f.walkInMen, true);
    put("intClientCount_W", f.walkInWomen, true);
    put("intClientCount", f.walkIn, true);
    put("intSpecifyClientCount_M", f.designatedMen, true);
    put("intSpecifyClientCount_W", f.designatedWomen, true);
    put("intSpecifyClientCount", f.designated, true);
    put("intCardCount", f.cardIssues, true);
    put("decSufficientMoney2", f.cardIssueAmount);
    put("decSufficientMoney", f.depositAmount);
    put("decCardTurnoverMoney", f.cardTurnover);
    put("decCardGainMoney", f.cardGain);
}

QString WeekdayText(const QDate &day)
{
    static const QStringList names{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                   QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                   QStringLiteral("日")};
    return names.value(day.dayOfWeek() - 1);
}

SheetRows ListMonthDays(const QDate &month, const QStringList &fields)
{
    SheetRows rows;
    rows.fields = fields;
    const QDate first(month.year(), month.month(), 1);
    for (QDate d = first; d < first.addMonths(1); d = d.addDays(1)) {
        QVariantList row;
        row.resize(rows.fields.size());
        row[0] = d;
        row[1] = WeekdayText(d);
        rows.rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace quellix
