#include "CardAndSaleGainList.h"

#include "data_access/CommissionCodes.h"
#include "core/sys/DbConnection.h"
#include "core/tools/TDateTime.h"

namespace quellix {

CardAndSaleGainList::CardAndSaleGainList(DbConnection &db) : m_db(db) {}

SheetRows CardAndSaleGainList::Fetch(const Filter &f)
{
    const int job = f.employeeId > 0 ? 0 : f.jobId;
    // Only the conditions chosen go into the statement, each with its
    // values, so a period reaches the sale lines through the bills' date
    // index instead of reading every line. Sale lines need not be settled: a
    // line earns its commission when it is written. Card rows count only
    // while valid.
    QString sale, card;
    QVariantList saleValues, cardValues;
    if (!f.allTime) {
        const QDateTime start(f.startDate, QTime(0, 0)), end(f.endDate.addDays(1), QTime(0, 0));
        sale += QStringLiteral(" and c.dtmFillDate>=? and c.dtmFillDate<?");
        saleValues << start << end;
        // A card row counts on its operation's business day, else the
        // operation's time, else its own: the period's rows are found
        // through the date index of each, never by reading every row.
        const QString from = DbDate::toBoundText(start), to = DbDate::toBoundText(end);
        card += QStringLiteral(
            " and g.intID in (select g.intID from Card_OperateRecords r cross join Member_CardOperateGainDetails g "
            "where r.dtmBillDate>=? and r.dtmBillDate<? and g.intCORID=r.intID union all select g.intID from "
            "Card_OperateRecords r cross join Member_CardOperateGainDetails g where r.dtmTime>=? and r.dtmTime<? "
            "and ifnull(r.dtmBillDate,'')='' and g.intCORID=r.intID union all select g.intID from "
            "Member_CardOperateGainDetails g where g.dtmTime>=? and g.dtmTime<? and not exists (select 1 from "
            "Card_OperateRecords r where r.intID=g.intCORID and (ifnull(r.dtmBillDate,'')<>'' or r.dtmTime is not "
            "null))) and datetime(coalesce(nullif(o.dtmBillDate,''),o.dtmTime,g.dtmTime))>=? and "
            "datetime(coalesce(nullif(o.dtmBillDate,''),o.dtmTime,g.dtmTime))<?");
        cardValues << from << to << from << to << from << to << start << end;
    }
    // The scope keeps one half, a kind of line or a kind of card row.
    if (f.scope == 1)
        sale += QStringLiteral(" and ifnull(d.intDataType,0)=0");
    else if (f.scope == 2)
        sale += QStringLiteral(" and d.intDataType=1");
    else if (f.scope != 0 && f.scope != -1)
        sale += QStringLiteral(" and 0");
    if (f.scope == 3)
        card += QStringLiteral(" and ifnull(o.intType,g.intGainType)=1");
    else if (f.scope == 4)
        card += QStringLiteral(" and ifnull(o.intType,g.intGainType)<>1");
    else if (f.scope != 0 && f.scope != -2)
        card += QStringLiteral(" and 0");
    if (job != 0) {
        sale += QStringLiteral(" and m.intJobID=?");
        saleValues << job;
        card += QStringLiteral(" and m.intJobID=?");
        cardValues << job;
    }
    if (f.employeeId != 0) {
        sale += QStringLiteral(" and a.intEmployeeID=?");
        saleValues << f.employeeId;
        card += QStringLiteral(" and g.intEmployeeID=?");
        cardValues << f.employeeId;
    }
    if (f.onlyWithMoney) {
        sale += QStringLiteral(" and ifnull(a.decGainMoney,0)>0");
        card += QStringLiteral(" and ifnull(g.decGainMoney,0)>0");
    }
    QSqlQuery q = m_db.query(
        QStringLiteral(
            "select * from (select 1 as intCate, a.intID, c.vhrBillCode, c.vhrAddCode, "
            "m.vhrCode || ':' || m.vhrName as vhrEmployeeName, '' as vhrCardNo, c.dtmFillDate as dtmBillDate, "
            "iif(ifnull(d.intDataType,0)=1,2,1) as intType, d.vhrName as vhrItemName, a.decGainMoney, "
            "a.decTurnoverMoney as decBaseMoney, iif(a.intGainType=%1,a.decGainValue,null) as decGainRate, "
            "iif(a.intGainType=%2,a.decGainValue,null) as decGainValue, b.decAmount "
            "from Sale_EntryEmployee a inner join Sale_BillEntry b on a.intSaleEntryID=b.intID inner join "
            "Sale_Bill c on b.intBillID=c.intID left join ProductItem d on b.intItemID=d.intID left join Employee m "
            "on m.intID=a.intEmployeeID where (c.intBackOut=0)%3 "
            "union all select 2, g.intID, '', '', m.vhrCode || ':' || m.vhrName, ifnull(o.vhrCardNo,g.vhrCardNo), "
            "coalesce(nullif(o.dtmBillDate,''),o.dtmTime,g.dtmTime), iif(ifnull(o.intType,g.intGainType)=1,3,4), "
            "'', g.decGainMoney, coalesce(g.decTurnoverMoney,o.decMoney,g.decAmount), g.decGainRate, g.decGainValue, "
            "1 from Member_CardOperateGainDetails g left join Card_OperateRecords o on o.intID=g.intCORID left "
            "join Employee m on m.intID=g.intEmployeeID where (g.bitValid<>0)%4) x "
            "order by datetime(x.dtmBillDate), x.intCate, x.intID")
            .arg(commission::GainByRate)
            .arg(commission::GainByValue)
            .arg(sale, card),
        saleValues + cardValues);
    return SheetRows::Read(q);
}

} // namespace quellix
