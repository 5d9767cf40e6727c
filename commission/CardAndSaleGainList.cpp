#include "CardAndSaleGainList.h"

#include "data_access/CommissionCodes.h"
#include "core/sys/DbConnection.h"

namespace quellix {

CardAndSaleGainList::CardAndSaleGainList(DbConnection &db) : m_db(db) {}

SheetRows CardAndSaleGainList::Fetch(const Filter &f)
{
    const int job = f.employeeId > 0 ? 0 : f.jobId;
    const QVariant start = f.allTime ? QVariant() : QVariant(QDateTime(f.startDate, QTime(0, 0)));
    const QVariant end = f.allTime ? QVariant() : QVariant(QDateTime(f.endDate.addDays(1), QTime(0, 0)));
    // Sale lines need not be settled: a line earns its commission when it is
    // written. Card rows count only while valid.
    // The filter values once, as a one-row table both halves join.
    QSqlQuery q = m_db.query(
        QStringLiteral(
            "with p(s, e, scope, job, emp, money) as (select ?, ?, ?, ?, ?, ?) "
            "select * from (select 1 as intCate, a.intID, c.vhrBillCode, c.vhrAddCode, "
            "m.vhrCode || ':' || m.vhrName as vhrEmployeeName, '' as vhrCardNo, c.dtmFillDate as dtmBillDate, "
            "iif(ifnull(d.intDataType,0)=1,2,1) as intType, d.vhrName as vhrItemName, a.decGainMoney, "
            "a.decTurnoverMoney as decBaseMoney, iif(a.intGainType=%1,a.decGainValue,null) as decGainRate, "
            "iif(a.intGainType=%2,a.decGainValue,null) as decGainValue, b.decAmount "
            "from p, Sale_EntryEmployee a inner join Sale_BillEntry b on a.intSaleEntryID=b.intID inner join "
            "Sale_Bill c on b.intBillID=c.intID left join ProductItem d on b.intItemID=d.intID left join Employee m "
            "on m.intID=a.intEmployeeID where (c.intBackOut=0) and ((p.s is null) or ((c.dtmFillDate>=p.s) and "
            "(c.dtmFillDate<p.e))) and ((p.scope in (0,-1)) or ((p.scope=1) and (ifnull(d.intDataType,0)=0)) or "
            "((p.scope=2) and (d.intDataType=1))) and ((p.job=0) or (m.intJobID=p.job)) and ((p.emp=0) or "
            "(a.intEmployeeID=p.emp)) and ((p.money=0) or (ifnull(a.decGainMoney,0)>0)) "
            "union all select 2, g.intID, '', '', m.vhrCode || ':' || m.vhrName, ifnull(o.vhrCardNo,g.vhrCardNo), "
            "coalesce(nullif(o.dtmBillDate,''),o.dtmTime,g.dtmTime), iif(ifnull(o.intType,g.intGainType)=1,3,4), "
            "'', g.decGainMoney, coalesce(g.decTurnoverMoney,o.decMoney,g.decAmount), g.decGainRate, g.decGainValue, "
            "1 from p, Member_CardOperateGainDetails g left join Card_OperateRecords o on o.intID=g.intCORID left "
            "join Employee m on m.intID=g.intEmployeeID where (g.bitValid<>0) and ((p.s is null) or "
            "((datetime(coalesce(nullif(o.dtmBillDate,''),o.dtmTime,g.dtmTime))>=p.s) and "
            "(datetime(coalesce(nullif(o.dtmBillDate,''),o.dtmTime,g.dtmTime))<p.e))) and ((p.scope in (0,-2)) or "
            "((p.scope=3) and (ifnull(o.intType,g.intGainType)=1)) or ((p.scope=4) and "
            "(ifnull(o.intType,g.intGainType)<>1))) and ((p.job=0) or (m.intJobID=p.job)) and ((p.emp=0) or "
            "(g.intEmployeeID=p.emp)) and ((p.money=0) or (ifnull(g.decGainMoney,0)>0))) x "
            "order by datetime(x.dtmBillDate), x.intCate, x.intID")
            .arg(commission::GainByRate)
            .arg(commission::GainByValue),
        {start, end, f.scope, job, f.employeeId, f.onlyWithMoney ? 1 : 0});
    return SheetRows::Read(q);
}

} // namespace quellix
