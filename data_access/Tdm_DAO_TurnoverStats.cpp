// Turnover statistics of employees and item categories, card-operation
// turnover and commission totals, and the calendars of business periods.
#include "Tdm_DAO.h"

#include "core/tools/TDateTime.h"

namespace quellix {

namespace {

// Bills counted in statistics: settled, not revoked, in the period and not
// kept out of statistics. The common services keep out-of-statistics bills
// out, so the switch is always off here.
const QString kCountedBills = QStringLiteral(
    "(c.dtmFillDate>=@dtmStartDate) and (c.dtmFillDate<@dtmEndDate) and (c.intBackOut=0) and "
    "(c.dtmAccountTime is not null) and ((@intIgnoreNotInStatiBill<>0) or (c.intInStati<>0))");
// The share's designation: 0 every share, 1 walk-in ones, 2 designated ones.
const QString kSpecifyFilter = QStringLiteral(
    " and ((@intSpecifyStatus=0) or ((@intSpecifyStatus=1) and (ifnull(a.bitIsAssigner,0)=0)) or "
    "((@intSpecifyStatus=2) and (ifnull(a.bitIsAssigner,0)<>0)))");
const QString kItemFilter = QStringLiteral(
    "((@intItemKind=0) or (d.intProItemType=@intItemKind)) and ((@intTurnoverCate=0) or (d.intProItemType in "
    "(select z.intKey2 from sys_KeyCorrelateSet z where z.intType=100 and z.intKey=@intTurnoverCate)))");
const QString kBillKindFilter = QStringLiteral(
    "((@intBillKind=0) or ((@intBillKind=1) and (ifnull(c.intBuyerType,0)<>3)) or ((@intBillKind=2) and "
    "(c.intBuyerType=3)))");
const QString kLines = QStringLiteral(
    "from Sale_BillEntry b inner join Sale_Bill c on b.intBillID=c.intID left join ProductItem d on "
    "b.intItemID=d.intID");

// The filters every line statistic shares.
void setCountedLines(DaoStatement &s, const QDateTime &start, const QDateTime &end, int itemKind, int turnoverCate,
                     int billKind)
{
    Tdm_DAO::SetParam(s, QStringLiteral("dtmStartDate"), start);
    Tdm_DAO::SetParam(s, QStringLiteral("dtmEndDate"), end);
    Tdm_DAO::SetParam(s, QStringLiteral("intIgnoreNotInStatiBill"), 0);
    Tdm_DAO::SetParam(s, QStringLiteral("intItemKind"), itemKind);
    Tdm_DAO::SetParam(s, QStringLiteral("intTurnoverCate"), turnoverCate);
    Tdm_DAO::SetParam(s, QStringLiteral("intBillKind"), billKind);
}

} // namespace

double Tdm_DAO::GetEmployeeTurnover(int employeeId, int itemKind, int turnoverCate, int specifyStatus,
                                    const QDateTime &start, const QDateTime &end, int billKind, int &clientCount,
                                    double &turnover)
{
    // Customers and sales count each line once, whoever of its employees
    // served it; the turnover counts every employee's share. Every
    // employee's: the period's bills lead.
    static const QString everyone =
        QStringLiteral("with q as (select a.intID as intRowID, b.intID as intEntryID, b.intBillID, b.decDiscountTotal, "
                       "iif(a.decTurnoverMoney is not null, a.decTurnoverMoney, "
                       "b.decDiscountTotal*ifnull(a.decTurnoverRate,100)/100) as decTurnover "
                       "from Sale_EntryEmployee a inner join Sale_BillEntry b on a.intSaleEntryID=b.intID "
                       "inner join Sale_Bill c on b.intBillID=c.intID left join ProductItem d on "
                       "b.intItemID=d.intID where ")
        + kCountedBills + kSpecifyFilter + QStringLiteral(" and ") + kItemFilter + QStringLiteral(" and ")
        + kBillKindFilter
        + QStringLiteral(") select (select count(distinct intBillID) from q) as intClientCount, "
                         "(select sum(decDiscountTotal) from (select min(intRowID), decDiscountTotal from q "
                         "group by intEntryID)) as decTotalMoney, (select sum(decTurnover) from q) as decTurnoverMoney");
    // One employee's, asked for each category and quadrant of the wage
    // sheet: the employee's shares within the span of bill numbers the
    // period's bills hold (their date index gives it), by the employee's and
    // bill's index, rather than every share of every bill of the period.
    // The bills' dates are still compared (a bill of another day may hold a
    // number inside the span).
    static const QString one =
        QStringLiteral("with r as (select min(intID) as lo, max(intID) as hi from Sale_Bill where "
                       "dtmFillDate>=@dtmStartDate and dtmFillDate<@dtmEndDate), q as (select a.intID as intRowID, "
                       "b.intID as intEntryID, b.intBillID, b.decDiscountTotal, "
                       "iif(a.decTurnoverMoney is not null, a.decTurnoverMoney, "
                       "b.decDiscountTotal*ifnull(a.decTurnoverRate,100)/100) as decTurnover "
                       "from r cross join Sale_EntryEmployee a cross join Sale_BillEntry b cross join Sale_Bill c "
                       "left join ProductItem d on b.intItemID=d.intID where a.intEmployeeID=@intEmployeeID and "
                       "a.intSaleBillID>=r.lo and a.intSaleBillID<=r.hi and b.intID=a.intSaleEntryID and "
                       "c.intID=b.intBillID and ")
        + kCountedBills + kSpecifyFilter + QStringLiteral(" and ") + kItemFilter + QStringLiteral(" and ")
        + kBillKindFilter
        + QStringLiteral(") select (select count(distinct intBillID) from q) as intClientCount, "
                         "(select sum(decDiscountTotal) from (select min(intRowID), decDiscountTotal from q "
                         "group by intEntryID)) as decTotalMoney, (select sum(decTurnover) from q) as decTurnoverMoney");
    DaoStatement &s = Statement(employeeId != 0 ? one : everyone);
    setCountedLines(s, start, end, itemKind, turnoverCate, billKind);
    if (employeeId != 0)
        SetParam(s, QStringLiteral("intEmployeeID"), employeeId);
    SetParam(s, QStringLiteral("intSpecifyStatus"), specifyStatus);
    DaoCursor c = s.open();
    c.next();
    clientCount = c.value(0).toInt();
    turnover = c.value(2).toDouble();
    return c.value(1).toDouble();
}

void Tdm_DAO::GetEmployeeCardTurnover(int employeeId, int itemKind, int turnoverCate, const QDateTime &start,
                                      const QDateTime &end, int &count, double &turnover)
{
    // One card operation counts once, however many of its rows credit the
    // employee. The period's operations are found by their business day
    // (compared as a range on the stamp, DbDate::toBoundText), then the
    // employee's rows of each: never every row the employee ever had.
    static const QString sql = QStringLiteral(
        "select count(*) as intCount, sum(t.decTurnoverMoney) as decTurnoverMoney from ( select "
        "sum(a.decTurnoverMoney) as decTurnoverMoney from Card_OperateRecords b cross join "
        "Member_CardOperateGainDetails a left join ProductItem c on a.intMapItemID=c.intID where "
        "(b.dtmBillDate>=@dtmSDate) and (b.dtmBillDate<@dtmEDate) and (a.intCORID=b.intID) and "
        "(+a.intEmployeeID=@intEmployeeID) and (a.bitValid<>0) and ( (@intItemKind=0) or "
        "(c.intProItemType=@intItemKind)) and ( (@intTurnoverCate=0) or (c.intProItemType in (select z.intKey2 from "
        "sys_KeyCorrelateSet z where z.intType=100 and z.intKey=@intTurnoverCate))) Group by a.intCORID ) t");
    DaoStatement &s = Statement(sql);
    SetParam(s, QStringLiteral("intEmployeeID"), employeeId);
    SetParam(s, QStringLiteral("dtmSDate"), DbDate::toBoundText(start));
    SetParam(s, QStringLiteral("dtmEDate"), DbDate::toBoundText(end));
    SetParam(s, QStringLiteral("intItemKind"), itemKind);
    SetParam(s, QStringLiteral("intTurnoverCate"), turnoverCate);
    DaoCursor c = s.open();
    c.next();
    count = c.value(0).toInt();
    turnover = c.value(1).toDouble();
}

double Tdm_DAO::GetItemKindTurnover(int itemKind, int turnoverCate, const QDateTime &start, const QDateTime &end,
                                    int billKind, int &billCount)
{
    static const QString sql = QStringLiteral("select count(distinct b.intBillID) as intBillCount, "
                                              "sum(b.decDiscountTotal) as decTotalMoney ")
        + kLines + QStringLiteral(" where ") + kCountedBills + QStringLiteral(" and ") + kItemFilter
        + QStringLiteral(" and ") + kBillKindFilter;
    DaoStatement &s = Statement(sql);
    setCountedLines(s, start, end, itemKind, turnoverCate, billKind);
    DaoCursor c = s.open();
    c.next();
    billCount = c.value(0).toInt();
    return c.value(1).toDouble();
}

double Tdm_DAO::GetEmployeeCardGainTotal(int employeeId, int gainType, const QDateTime &begin, const QDateTime &end)
{
    // A period is compared as a range on the stamp (DbDate::toBoundText),
    // so the employee's index finds the period's rows instead of every row
    // the employee ever had.
    static const QString allTime = QStringLiteral(
        "select sum(decGainMoney) as decGainMoney from Member_CardOperateGainDetails "
        "where (intEmployeeID=@nEmployeeID) and (bitValid<>0) and ((@nGainType=0) or (intGainType=@nGainType))");
    static const QString period = allTime + QStringLiteral(" and (dtmTime>=@dBeginTime) and (dtmTime<@dEndTime)");
    const bool all = !begin.isValid();
    DaoStatement &s = Statement(all ? allTime : period);
    SetParam(s, QStringLiteral("nEmployeeID"), employeeId);
    SetParam(s, QStringLiteral("nGainType"), gainType);
    if (!all) {
        SetParam(s, QStringLiteral("dBeginTime"), DbDate::toBoundText(begin));
        SetParam(s, QStringLiteral("dEndTime"), DbDate::toBoundText(end));
    }
    DaoCursor c = s.open();
    return c.next() ? c.value(0).toDouble() : 0.0;
}

void Tdm_DAO::GetCardGainKindList(PickList &list)
{
    list.append(QStringLiteral("1.办卡提成"), 1);
    list.append(QStringLiteral("2.充值提成"), 2);
}

// ---------------------------------------------------------------------------
// Calendars

namespace {

// The four sources of business: sales, deposits, withdrawals, repayments.
// Each is walked along its date index from one period to the next (one
// look-up per period with business), not read whole: a shop's history is
// large and the lists are read each time their window opens. `next` is the
// start of the period after the one of date text d; a text it cannot read
// moves on past that text alone.
QString businessPeriods(const QString &format)
{
    const bool months = format == QLatin1String("%Y-%m");
    const QString next = months ? QStringLiteral("max(ifnull(date(substr(%1,1,7)||'-01','+1 month'),''), %1||' ')")
                                : QStringLiteral("max(ifnull(date(substr(%1,1,10),'+1 day'),''), %1||' ')");
    const auto hop = [&next](const QString &name, const QString &table, const QString &column, const QString &condition) {
        const QString first = QStringLiteral("(select min(%1) from %2 where %1>=%3 and %4)");
        return QStringLiteral("%1(d) as (select %2 union all select %3 from %1 where %1.d is not null)")
            .arg(name, first.arg(column, table, QStringLiteral("'0'"), condition),
                 first.arg(column, table, next.arg(name + QStringLiteral(".d")), condition));
    };
    return QStringLiteral("with recursive ") + hop(QStringLiteral("s"), QStringLiteral("Sale_Bill"), QStringLiteral("dtmFillDate"), QStringLiteral("intBackOut=0"))
        + QStringLiteral(", ") + hop(QStringLiteral("m"), QStringLiteral("SaveMoneyBill"), QStringLiteral("dtmBillDate"), QStringLiteral("1"))
        + QStringLiteral(", ") + hop(QStringLiteral("w"), QStringLiteral("Card_WithdrawalRecords"), QStringLiteral("dtmBillDate"), QStringLiteral("1"))
        + QStringLiteral(", ")
        + hop(QStringLiteral("r"), QStringLiteral("Member_CreditAccountBackMoneyRecords"), QStringLiteral("dtmBillDate"), QStringLiteral("1"))
        // A deposit without a bill date counts on the day it was made.
        + QStringLiteral(", a(sPeriod) as (select strftime('%1', d) from s union select strftime('%1', d) from m union select "
                         "strftime('%1', d) from w union select strftime('%1', d) from r union select strftime('%1', "
                         "dtmCreateTime) from SaveMoneyBill where dtmBillDate is null or dtmBillDate='') "
                         "select a.sPeriod from a where a.sPeriod is not null Order by a.sPeriod desc")
              .arg(format);
}

} // namespace

void Tdm_DAO::GetEmployeeSaleMonthList(QStringList &list)
{
    // The months are found by hopping along the fill-date index, one
    // look-up a month, as the other calendars are; a month counts once one
    // of its valid bills has a line with a serving employee.
    const QString next = QStringLiteral("max(ifnull(date(substr(s.d,1,7)||'-01','+1 month'),''), s.d||' ')");
    appendPeriods(list,
                  QStringLiteral("with recursive s(d) as (select (select min(dtmFillDate) from Sale_Bill where "
                                 "dtmFillDate>='0' and intBackOut=0) union all select (select min(dtmFillDate) from "
                                 "Sale_Bill where dtmFillDate>=%1 and intBackOut=0) from s where s.d is not null) "
                                 "select distinct strftime('%Y-%m', s.d) as vhrMonth from s where s.d is not null and "
                                 "exists (select 1 from Sale_Bill c inner join Sale_BillEntry b on b.intBillID=c.intID "
                                 "inner join Sale_EntryEmployee a on a.intSaleEntryID=b.intID where c.intBackOut=0 and "
                                 "c.dtmFillDate>=s.d and c.dtmFillDate<%1) order by 1")
                      .arg(next),
                  QStringLiteral("yyyy-MM"));
}

void Tdm_DAO::GetSaleYearList(QStringList &list)
{
    // The years are found by hopping along the fill-date index, one look-up
    // a year, instead of reading every bill: each step takes the first valid
    // bill at or after the next year's start, and always past the last one
    // found, so odd dates cannot hold it in place.
    appendPeriods(list,
                  QStringLiteral("with recursive y(d) as (select (select min(dtmFillDate) from Sale_Bill where "
                                 "dtmFillDate>='0' and intBackOut=0) union all select (select min(dtmFillDate) from "
                                 "Sale_Bill where dtmFillDate>=max(printf('%04d', substr(y.d,1,4)+1), y.d || ' ') and "
                                 "intBackOut=0) from y where y.d is not null) "
                                 "select distinct strftime('%Y', d) as sYear from y where d is not null order by 1"),
                  QStringLiteral("yyyy"));
}

void Tdm_DAO::GetBusinessMonthList(QStringList &list)
{
    appendPeriods(list, businessPeriods(QStringLiteral("%Y-%m")), QStringLiteral("yyyy-MM"));
}

void Tdm_DAO::GetBusinessDayList(QStringList &list)
{
    appendPeriods(list, businessPeriods(QStringLiteral("%Y-%m-%d")), QStringLiteral("yyyy-MM-dd"));
}

void Tdm_DAO::appendPeriods(QStringList &list, const QString &sql, const QString &nowFormat)
{
    // A shop without any business yet still offers the current period.
    bool any = false;
    DaoCursor c = openWith(sql, {});
    while (c.next()) {
        const QString text = c.value(0).toString().trimmed();
        if (text.isEmpty())
            continue;
        list.append(text);
        any = true;
    }
    if (!any)
        list.append(m_common->GetNow().toString(nowFormat));
}

} // namespace quellix
