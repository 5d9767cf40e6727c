// The rebuilds of the four day tables: each replaces a range's rows by one
// delete and one insert ... select over the bills and card operations, inside
// one transaction, so a rebuild that fails (or a process killed half-way)
// leaves the range's old rows until the next rebuild.
#include "Tdm_BackCalc.h"

#include "core/sys/DbConnection.h"

namespace quellix {

namespace {

const QString kRebuildDateText = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The day of a stored date-time, as the day tables keep it.
#define DAY(x) "strftime('%Y-%m-%d 00:00:00'," x ")"

struct Uploadable
{
    const char *table;
    const char *key;
    const char *startText;
    const char *endText;
    const char *remember;   // the rows already on the server
    const char *sameKeys;   // a new row with the remembered row's keys
};

const Uploadable kUploadable[] = {
    {"Empl_DayItemTurnover", "empl_dayitemturnover", "刷新时间段员工项目业绩开始", "刷新时间段员工项目业绩完成",
     "Insert into Sys_SvrRecordReadyRemoveSet(intCate,dtmDate,intKey,intKey2,intUploadID) select 1,dtmDate,"
     "intEmployeeID,intItemID,intUploadID from Empl_DayItemTurnover where (intUploadID<>0) and (dtmDate>=?) and (dtmDate<?)",
     "n.intEmployeeID=r.intKey and n.intItemID=r.intKey2"},
    {"Empl_DayTurnoverTotal", "empl_dayturnovertotal", "刷新时间段员工综合业绩开始", "刷新时间段员工综合业绩完成",
     "Insert into Sys_SvrRecordReadyRemoveSet(intCate,dtmDate,intKey,intUploadID) select 2,dtmDate,intEmployeeID,"
     "intUploadID from Empl_DayTurnoverTotal where (intUploadID<>0) and (dtmDate>=?) and (dtmDate<?)",
     "n.intEmployeeID=r.intKey"},
    {"Item_DayTurnover", "item_dayturnover", "刷新时间段项目业绩", "刷新时间段项目业绩",
     "Insert into Sys_SvrRecordReadyRemoveSet(intCate,dtmDate,intKey,intUploadID) select 3,dtmDate,intItemID,"
     "intUploadID from Item_DayTurnover where (intUploadID<>0) and (dtmDate>=?) and (dtmDate<?)",
     "n.intItemID=r.intKey"},
};

// Category 1: an employee's figures per item and day, from the serving rows
// of settled bills and from the card-operation commissions mapped to an item.
// A bill merged into a parent is settled by its parent (the parent's account
// time counts) and counts under its own day; the rebuild of the parent's day
// rebuilds the children's days with it (see mergedChildDays).
const char *const kEmployeeItemInsert =
    "with bills as materialized ("
    " select b.intID, b.intBuyerSex as sex, " DAY("b.dtmFillDate") " as d from Sale_Bill b"
    " where b.dtmFillDate>=? and b.dtmFillDate<? and b.intBackOut=0 and ifnull(b.intIsAccount,0)<>0"
    "  and ifnull(case when b.intParentBillID is null then b.dtmAccountTime"
    "   else ifnull((select ifnull(p.dtmAccountTime,'') from Sale_Bill p where p.intID=b.intParentBillID), b.dtmAccountTime)"
    "   end,'')<>''),"
    " lines as materialized ("
    " select x.intID as bill, x.sex, x.d, l.intItemID as item, e.intEmployeeID as emp,"
    "  max(ifnull(e.bitIsAssigner,0))<>0 as des, sum(ifnull(e.decTurnoverMoney,0)) as tv, sum(ifnull(e.decGainMoney,0)) as gain,"
    "  ifnull(l.decAmount,0) as amt"
    " from bills x cross join Sale_BillEntry l on l.intBillID=x.intID cross join Sale_EntryEmployee e on e.intSaleEntryID=l.intID"
    " where e.intEmployeeID>0 group by l.intID, e.intEmployeeID),"
    " grp as ("
    " select x.emp, x.item, x.d as dtmDate, x.sex, p.intDataType as dt, x.des, sum(x.tv) as tv, sum(x.gain) as gain,"
    "  sum(x.amt) as amt"
    " from lines x left join ProductItem p on p.intID=x.item group by x.bill, x.item, x.emp, x.des),"
    " ops as ("
    " select intID, dtmBillDate as d from Card_OperateRecords where dtmBillDate>=? and dtmBillDate<?"
    " union all"
    " select intID, dtmTime from Card_OperateRecords where ifnull(dtmBillDate,'')='' and dtmTime>=? and dtmTime<?),"
    " card as ("
    " select g.intEmployeeID as emp, g.intMapItemID as item, " DAY("o.d") " as dtmDate, count(*) as n,"
    "  sum(ifnull(g.decGainMoney,0)) as gain, sum(ifnull(g.decTurnoverMoney,ifnull(g.decAmount,0))) as tv"
    " from ops o join Member_CardOperateGainDetails g on g.intCORID=o.intID"
    " where g.bitValid<>0 and ifnull(g.intMapItemID,0)>0"
    " group by dtmDate, g.intMapItemID, g.intEmployeeID)"
    " insert into Empl_DayItemTurnover(intEmployeeID,intItemID,dtmDate,intGCount_M,decAmount_M,intGCount_MS,decAmount_MS,"
    " intGCount_F,decAmount_F,intGCount_FS,decAmount_FS,decTurnover_M,decTurnover_MS,decTurnover_F,decTurnover_FS,"
    " decServeTurnover,decServeTurnover_S,decProductTurnover,decProductTurnover_S,decServeGainMoney,decServeGainMoney_S,"
    " decProductGainMoney,decProductGainMoney_S,intUploadMark)"
    " select emp, item, dtmDate,"
    "  sum(case when sex=2 and des=0 then 1 else 0 end), sum(case when sex=2 and des=0 then amt else 0 end),"
    "  sum(case when sex=2 and des<>0 then 1 else 0 end), sum(case when sex=2 and des<>0 then amt else 0 end),"
    "  sum(case when sex=1 and des=0 then 1 else 0 end), sum(case when sex=1 and des=0 then amt else 0 end),"
    "  sum(case when sex=1 and des<>0 then 1 else 0 end), sum(case when sex=1 and des<>0 then amt else 0 end),"
    "  sum(case when sex=2 and des=0 then tv else 0 end), sum(case when sex=2 and des<>0 then tv else 0 end),"
    "  sum(case when sex=1 and des=0 then tv else 0 end), sum(case when sex=1 and des<>0 then tv else 0 end),"
    "  sum(case when dt=0 and des=0 then tv else 0 end), sum(case when dt=0 and des<>0 then tv else 0 end),"
    "  sum(case when dt=1 and des=0 then tv else 0 end), sum(case when dt=1 and des<>0 then tv else 0 end),"
    "  sum(case when dt=0 and des=0 then gain else 0 end), sum(case when dt=0 and des<>0 then gain else 0 end),"
    "  sum(case when dt=1 and des=0 then gain else 0 end), sum(case when dt=1 and des<>0 then gain else 0 end), ?"
    " from grp group by dtmDate, item, emp"
    " union"
    " select emp, item, dtmDate, n, n, 0, 0, 0, 0, 0, 0, tv, 0, 0, 0, tv, 0, 0, 0, gain, 0, 0, 0, ? from card";

// Category 2: an employee's day totals over every serving row of the day's
// settled bills and every valid card-operation commission, with the counts
// of bills, deposits and new cards the employee took part in.
const char *const kEmployeeTotalInsert =
    "with s as materialized ("
    " select e.intEmployeeID as emp, " DAY("b.dtmFillDate") " as dtmDate, ifnull(e.bitIsAssigner,0)<>0 as des,"
    "  b.intBuyerSex as sex, (b.intBuyerType in (1,2)) as walk, (b.intBuyerType=3) as mem, p.intDataType as dt,"
    "  ifnull(e.decTurnoverMoney,0) as tv, ifnull(e.decGainMoney,0) as gain, b.intID as bill"
    " from Sale_EntryEmployee e join Sale_BillEntry l on l.intID=e.intSaleEntryID join Sale_Bill b on b.intID=l.intBillID"
    " left join ProductItem p on p.intID=l.intItemID"
    " where b.intBackOut=0 and ifnull(b.intIsAccount,0)<>0 and b.dtmFillDate>=? and b.dtmFillDate<?),"
    " figures as ("
    " select emp, dtmDate,"
    "  sum(des and sex=1 and walk) c1, sum(des and sex=1 and mem) c2, sum(des and sex=2 and walk) c3, sum(des and sex=2 and mem) c4,"
    "  sum(not des and sex=1 and walk) c5, sum(not des and sex=1 and mem) c6, sum(not des and sex=2 and walk) c7,"
    "  sum(not des and sex=2 and mem) c8,"
    "  sum(case when walk and dt=0 then tv else 0 end) t1, sum(case when mem and dt=0 then tv else 0 end) t2,"
    "  sum(case when walk and dt=1 then tv else 0 end) t3, sum(case when mem and dt=1 then tv else 0 end) t4,"
    "  0 as cg, 0 as nc, 0 as oc,"
    "  sum(case when des and sex=1 and walk then tv else 0 end) s1, sum(case when des and sex=1 and mem then tv else 0 end) s2,"
    "  sum(case when des and sex=2 and walk then tv else 0 end) s3, sum(case when des and sex=2 and mem then tv else 0 end) s4,"
    "  sum(case when not des and sex=1 and walk then tv else 0 end) s5, sum(case when not des and sex=1 and mem then tv else 0 end) s6,"
    "  sum(case when not des and sex=2 and walk then tv else 0 end) s7, sum(case when not des and sex=2 and mem then tv else 0 end) s8,"
    "  sum(case when walk and dt=0 then gain else 0 end) g1, sum(case when mem and dt=0 then gain else 0 end) g2,"
    "  sum(case when walk and dt=1 then gain else 0 end) g3, sum(case when mem and dt=1 then gain else 0 end) g4,"
    "  count(distinct case when sex=1 and walk then bill end) b1, count(distinct case when sex=1 and mem then bill end) b2,"
    "  count(distinct case when sex=2 and walk then bill end) b3, count(distinct case when sex=2 and mem then bill end) b4"
    " from s group by emp, dtmDate"
    " union all"
    " select g.intEmployeeID, " DAY("r.dtmBillDate") ", 0,0,0,0,0,0,0,0, 0,0,0,0,"
    "  sum(ifnull(g.decGainMoney,0)), sum(case when r.intType=1 then ifnull(g.decTurnoverMoney,0) else 0 end),"
    "  sum(case when r.intType=2 then ifnull(g.decTurnoverMoney,0) else 0 end),"
    "  0,0,0,0,0,0,0,0, 0,0,0,0, 0,0,0,0"
    " from Card_OperateRecords r join Member_CardOperateGainDetails g on g.intCORID=r.intID"
    " where g.bitValid<>0 and r.dtmBillDate>=? and r.dtmBillDate<?"
    " group by g.intEmployeeID, " DAY("r.dtmBillDate") "),"
    " deposits as ("
    " select g.intEmployeeID as emp, " DAY("m.dtmBillDate") " as dtmDate, count(distinct m.intID) as n"
    // Walked from the day's deposits: the planner would otherwise scan every
    // commission row ever written.
    " from SaveMoneyBill m cross join Card_OperateRecords r on r.intBillID=m.intID"
    " cross join Member_CardOperateGainDetails g on g.intCORID=r.intID"
    " where m.dtmBillDate>=? and m.dtmBillDate<? group by g.intEmployeeID, " DAY("m.dtmBillDate") "),"
    " cards as ("
    " select g.intEmployeeID as emp, " DAY("r.dtmBillDate") " as dtmDate, count(distinct r.intID) as n"
    " from Member_CardOperateGainDetails g join Card_OperateRecords r on r.intID=g.intCORID"
    " where r.intType=1 and r.dtmBillDate>=? and r.dtmBillDate<? group by g.intEmployeeID, " DAY("r.dtmBillDate") "),"
    " total as ("
    " select emp, dtmDate, sum(c1) c1, sum(c2) c2, sum(c3) c3, sum(c4) c4, sum(c5) c5, sum(c6) c6, sum(c7) c7, sum(c8) c8,"
    "  sum(t1) t1, sum(t2) t2, sum(t3) t3, sum(t4) t4, sum(cg) cg, sum(nc) nc, sum(oc) oc,"
    "  sum(s1) s1, sum(s2) s2, sum(s3) s3, sum(s4) s4, sum(s5) s5, sum(s6) s6, sum(s7) s7, sum(s8) s8,"
    "  sum(g1) g1, sum(g2) g2, sum(g3) g3, sum(g4) g4, sum(b1) b1, sum(b2) b2, sum(b3) b3, sum(b4) b4"
    " from figures group by emp, dtmDate)"
    " insert into Empl_DayTurnoverTotal(intEmployeeID,dtmDate,intSpecifyCount_F,intSpecifyCount_F_2,intSpecifyCount_M,"
    " intSpecifyCount_M_2,intNSpecifyCount_F,intNSpecifyCount_F_2,intNSpecifyCount_M,intNSpecifyCount_M_2,"
    " decSItemTurnover,decSItemTurnover_2,decPItemTurnover,decPItemTurnover_2,decCardGainMoney,decFundTurnover_NC,"
    " decFundTurnover_OC,decSpecifyTurnover_F,decSpecifyTurnover_F_2,decSpecifyTurnover_M,decSpecifyTurnover_M_2,"
    " decNSpecifyTurnover_F,decNSpecifyTurnover_F_2,decNSpecifyTurnover_M,decNSpecifyTurnover_M_2,"
    " decItemGainMoney_SItem,decItemGainMoney_SItem_2,decItemGainMoney_PItem,decItemGainMoney_PItem_2,"
    " intSaleBillCount_F,intSaleBillCount_F_2,intSaleBillCount_M,intSaleBillCount_M_2,intSaveMoneyBillCount,"
    " intCreateCardCount,intUploadMark)"
    " select t.emp, t.dtmDate, t.c1, t.c2, t.c3, t.c4, t.c5, t.c6, t.c7, t.c8, t.t1, t.t2, t.t3, t.t4, t.cg, t.nc, t.oc,"
    "  t.s1, t.s2, t.s3, t.s4, t.s5, t.s6, t.s7, t.s8, t.g1, t.g2, t.g3, t.g4,"
    "  t.b1, t.b2, t.b3, t.b4, ifnull(d.n,0), ifnull(c.n,0), ?"
    " from total t"
    " left join deposits d on d.emp=t.emp and d.dtmDate=t.dtmDate left join cards c on c.emp=t.emp and c.dtmDate=t.dtmDate";

// Category 3: an item's day totals over the lines of the day's settled bills.
const char *const kItemInsert =
    "with x as materialized ("
    " select " DAY("b.dtmFillDate") " as dtmDate, l.intItemID as item, ifnull(l.decAmount,0) as amt,"
    "  ifnull(l.decTotal,0) as total, ifnull(l.decDiscountTotal,0) as real, b.intBuyerSex as sex,"
    "  exists(select 1 from Sale_PayItemTimeDetails t join Sale_BillPayDetails pd on pd.intID=t.intPayDetailID"
    "   where t.intSaleEntryID=l.intID and pd.intBillID=b.intID and pd.intType=1 and ifnull(t.decTime,0)>0) as counted,"
    "  exists(select 1 from Sale_PayItemTimeDetails t join Sale_BillPayDetails pd on pd.intID=t.intPayDetailID"
    "   where t.intSaleEntryID=l.intID and pd.intBillID=b.intID and pd.intType=1 and ifnull(t.decTime,0)=0) as pickedOnCard,"
    "  exists(select 1 from Sale_EntryEmployee e where e.intSaleEntryID=l.intID and ifnull(e.bitIsAssigner,0)<>0) as des"
    " from Sale_BillEntry l join Sale_Bill b on b.intID=l.intBillID"
    " where b.intBackOut=0 and ifnull(b.intIsAccount,0)<>0 and b.dtmFillDate>=? and b.dtmFillDate<?)"
    " insert into Item_DayTurnover(dtmDate,intItemID,decAmount,decAmount_Time,decAmount_Specify,decTotalMoney,decRealMoney,"
    " decAmount_M,decAmount_MS,decAmount_F,decAmount_FS,decTurnover_M,decTurnover_MS,decTurnover_F,decTurnover_FS,intUploadMark)"
    " select dtmDate, item, sum(amt), sum(case when counted then amt else 0 end), sum(case when pickedOnCard then amt else 0 end),"
    "  sum(total), sum(real),"
    "  sum(case when sex=2 and not des then amt else 0 end), sum(case when sex=2 and des then amt else 0 end),"
    "  sum(case when sex=1 and not des then amt else 0 end), sum(case when sex=1 and des then amt else 0 end),"
    "  sum(case when sex=2 and not des then real else 0 end), sum(case when sex=2 and des then real else 0 end),"
    "  sum(case when sex=1 and not des then real else 0 end), sum(case when sex=1 and des then real else 0 end), ?"
    " from x group by dtmDate, item";

// One card's (or every card's) money movements per day: card payments,
// packages bought, counted settlements, deposits and withdrawals.
const char *const kCardInsert =
    "with b as (select intID, intCardID, " DAY("dtmFillDate") " as dtmDate from Sale_Bill"
    "  where intBackOut=0 and dtmFillDate>=? and dtmFillDate<?),"
    " src as ("
    " select b.dtmDate, pd.intCardID as card, 0 f1, 0 f2, sum(ifnull(pd.decPayMoney,0)) c1, sum(ifnull(pd.decRealMoney,0)) c2,"
    "  0 w1, 0 w2, 0 pm, 0 pc, 0 fx, sum(ifnull(pd.decAddCent,0)) ca, 0 cp, 0 cc, 0 cx"
    " from Sale_BillPayDetails pd join b on b.intID=pd.intBillID where pd.intType=1 and pd.intPayMode=2"
    " group by b.dtmDate, pd.intCardID"
    " union all"
    " select b.dtmDate, b.intCardID, sum(case when i.intType=2 and i.intItemID=0 then ifnull(i.decMoney,0) else 0 end),"
    "  sum(case when i.intType=2 and i.intItemID=0 then ifnull(i.decFundMoney,0) else 0 end), 0, 0, 0, 0,"
    "  sum(case when i.intType=3 and i.intItemID=-1 then ifnull(i.decMoney,0) else 0 end),"
    "  sum(case when i.intType=3 and i.intItemID=-2 then ifnull(i.decMoney,0) else 0 end),"
    "  sum(case when i.intType=3 and i.intItemID>0 then ifnull(i.decMoney,0) else 0 end), 0, 0, 0, 0"
    " from Sale_PackageInnerItems i join Sale_BillEntry l on l.intID=i.intSaleEntryID join b on b.intID=l.intBillID"
    " group by b.dtmDate, b.intCardID"
    " union all"
    " select b.dtmDate, b.intCardID, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
    "  sum(case when t.intAccountCate=5 then ifnull(t.decPayMoney,0) else 0 end),"
    "  sum(case when t.intAccountCate=3 then ifnull(t.decPayMoney,0) else 0 end),"
    "  sum(case when t.intAccountCate=7 then ifnull(t.decPayMoney,0) else 0 end)"
    " from Sale_PayItemTimeDetails t join Sale_BillPayDetails pd on pd.intID=t.intPayDetailID join b on b.intID=pd.intBillID"
    " where pd.intType=1 and pd.intPayMode=7 group by b.dtmDate, b.intCardID"
    " union all"
    " select " DAY("dtmBillDate") ", intMemberCardID, sum(ifnull(decAccountMoney,0)), sum(ifnull(decFundMoney,0)), 0, 0, 0, 0,"
    "  sum(ifnull(decPresentMoney,0)), sum(ifnull(decPresentCent,0)), 0, 0, 0, 0, 0"
    " from SaveMoneyBill where ifnull(dtmBillDate,'')<>'' and dtmBillDate>=? and dtmBillDate<?"
    " group by " DAY("dtmBillDate") ", intMemberCardID"
    " union all"
    " select " DAY("dtmBillDate") ", intCardID, 0, 0, 0, 0, sum(ifnull(decMoney,0)), sum(ifnull(decMoney,0)), 0, 0, 0, 0, 0, 0, 0"
    " from Card_WithdrawalRecords where ifnull(dtmBillDate,'')<>'' and dtmBillDate>=? and dtmBillDate<?"
    " group by " DAY("dtmBillDate") ", intCardID)"
    " insert into Card_DayOperateHistory(dtmDate,intCardID,decFundMoney,decFundMoney_2,decConsumeMoney,decConsumeMoney_2,"
    " decWithdrawalMoney,decWithdrawalMoney_2,decPresentMoney,decPresentCent,decFundExtraMoney,decConsumeAddCent,"
    " decConsumePresentMoney,decConsumeCent,decConsumeExtraMoney,intUploadMark)"
    " select dtmDate, card, sum(f1), sum(f2), sum(c1), sum(c2), sum(w1), sum(w2), sum(pm), sum(pc), sum(fx), sum(ca),"
    "  sum(cp), sum(cc), sum(cx), null from src where (?<=0 or card=?) group by dtmDate, card";

// The statement without its insert clause: the rows it would write.
QString selectOnly(const char *statement)
{
    QString sql = QString::fromUtf8(statement);
    const qsizetype insert = sql.indexOf(QLatin1String(" insert into "));
    const qsizetype select = sql.indexOf(QLatin1String(") select "), insert);
    return sql.left(insert) + sql.mid(select + 1);
}

// Computes a rebuild's new rows (one run of the statement per day range) into
// a scratch table of the connection before the write transaction begins, so
// the database's write lock is held only for the short delete and copy and
// the cashier's commits are not kept waiting by a rebuild's reading. Answers
// the copy statement.
QString stageRows(DbConnection &db, const char *statement, const QString &table, const QList<QVariantList> &runs)
{
    const QString sql = QString::fromUtf8(statement);
    const QString into = QStringLiteral(" insert into ") + table + QLatin1Char('(');
    const qsizetype insert = sql.indexOf(into);
    const qsizetype close = sql.indexOf(QLatin1String(") select "), insert);
    const QString columns = sql.mid(insert + into.size(), close - insert - into.size());
    const QString stage = QStringLiteral("bc_") + table;
    // Created once per connection: a schema statement drops the statements
    // the connection keeps prepared, and these are long ones to parse again.
    if (db.scalar(QStringLiteral("select count(*) from temp.sqlite_master where type='table' and name=?"), {stage}, 0).toInt() == 0)
        db.exec(QStringLiteral("create temp table if not exists %1 as select %2 from %3 where 0").arg(stage, columns, table));
    db.exec(QStringLiteral("delete from temp.%1").arg(stage));
    const QString staging = sql.left(insert) + QStringLiteral(" insert into temp.") + stage + QLatin1Char('(') + columns + sql.mid(close);
    for (const QVariantList &values : runs)
        db.exec(staging, values);
    return QStringLiteral("insert into %1(%2) select %2 from temp.%3").arg(table, columns, stage);
}

// A day range [start, end) as the day tables' date texts.
struct DayRange
{
    QString start, end;
};

// The days outside [s, e) of the bills merged into a parent of [s, e). Such a
// bill counts in its parent's rebuild but under its own day; rewriting those
// whole days with the range keeps a rebuild to deleting exactly the days it
// writes, so rebuilding any day again, in any order, gives the same rows.
const char *const kMergedChildDays =
    "select distinct " DAY("c.dtmFillDate") ", strftime('%Y-%m-%d 00:00:00',c.dtmFillDate,'+1 day')"
    " from Sale_Bill p join Sale_Bill c on c.intParentBillID=p.intID"
    " where p.dtmFillDate>=? and p.dtmFillDate<? and (c.dtmFillDate<? or c.dtmFillDate>=?) order by 1";

QList<DayRange> rebuildRanges(DbConnection &db, int category, const QString &s, const QString &e)
{
    QList<DayRange> ranges{{s, e}};
    if (category == 1)
        for (const QSqlRecord &r : db.records(QString::fromLatin1(kMergedChildDays), {s, e, s, e}))
            ranges.append({r.value(0).toString(), r.value(1).toString()});
    return ranges;
}

} // namespace

int Tdm_BackCalc::ReadDayFigures(DbConnection &db, const QDateTime &start, const QDateTime &end)
{
    const QString s = start.toString(kRebuildDateText), e = end.toString(kRebuildDateText);
    const QVariant none;
    int rows = 0;
    for (const auto &[statement, values] :
         {std::pair{kEmployeeItemInsert, QVariantList{s, e, s, e, s, e, none, none}},
          std::pair{kEmployeeTotalInsert, QVariantList{s, e, s, e, s, e, s, e, none}},
          std::pair{kItemInsert, QVariantList{s, e, none}},
          std::pair{kCardInsert, QVariantList{s, e, s, e, s, e, 0, 0}}}) {
        rows += int(db.records(selectOnly(statement), values).size());
    }
    return rows;
}

void Tdm_BackCalc::rebuildUploadable(DbConnection *given, int category, const QDateTime &start, const QDateTime &end)
{
    const Uploadable &u = kUploadable[category - 1];
    const QString s = start.toString(kRebuildDateText), e = end.toString(kRebuildDateText);
    const QString table = QString::fromLatin1(u.table);
    std::lock_guard tableLock(m_tableLocks[category - 1]);
    DbConnection &db = given ? *given : calcDb();
    log(QString::fromUtf8(u.startText));
    try {
        const bool on = category == 1   ? m_uploadEmployeeItemTurnover.load()
                        : category == 2 ? m_uploadEmployeeTurnover
                                        : m_uploadItemTurnover;
        const QVariant mark = on ? QVariant(0) : QVariant();
        const QList<DayRange> ranges = rebuildRanges(db, category, s, e);
        const char *statement = category == 1 ? kEmployeeItemInsert : category == 2 ? kEmployeeTotalInsert : kItemInsert;
        QList<QVariantList> runs;
        for (const DayRange &r : ranges) {
            const QString &rs = r.start, &re = r.end;
            runs.append(category == 1   ? QVariantList{rs, re, rs, re, rs, re, mark, mark}
                        : category == 2 ? QVariantList{rs, re, rs, re, rs, re, rs, re, mark}
                                        : QVariantList{rs, re, mark});
        }
        const QString copy = stageRows(db, statement, table, runs);
        DbTransaction tx(db);
        bool uploaded = false;
        for (const DayRange &r : ranges) {
            // Only rows handed to the queue or already on the server need their
            // uploads dropped or their server copies deleted; most days have none.
            const bool onServer = db.scalar(QStringLiteral("select exists (select 1 from %1 where (dtmDate>=?) and (dtmDate<?) and "
                                                           "(intUploadMark=1 or ifnull(intUploadID,0)<>0))")
                                                .arg(table),
                                            {r.start, r.end}, 0)
                                      .toInt()
                != 0;
            if (onServer) {
                db.exec(QStringLiteral("delete from sys_UploadRecordsQueue where (intStatus is null or intStatus=0) and vhrTable=? "
                                       "and intKeyID in (select intID from %1 where (dtmDate>=?) and (dtmDate<?))")
                            .arg(table),
                        {QString::fromLatin1(u.key), r.start, r.end});
                if (!uploaded)
                    db.exec(QStringLiteral("delete from Sys_SvrRecordReadyRemoveSet where intCate=?"), {category});
                db.exec(QString::fromLatin1(u.remember), {r.start, r.end});
                uploaded = true;
            }
            db.exec(QStringLiteral("delete from %1 where (dtmDate>=?) and (dtmDate<?)").arg(table), {r.start, r.end});
        }
        db.exec(copy);
        if (uploaded)
            db.exec(QStringLiteral("insert into sys_UploadRecordsQueue(vhrTable,intKeyID,intAction) select ?, r.intUploadID, 2 "
                                   "from Sys_SvrRecordReadyRemoveSet r where r.intCate=? and not exists (select 1 from %1 n "
                                   "where n.dtmDate=r.dtmDate and %2)")
                        .arg(table, QString::fromLatin1(u.sameKeys)),
                    {QString::fromLatin1(u.key), category});
        tx.commit();
    } catch (...) {
        log(QString::fromUtf8(u.endText));
        throw;
    }
    log(QString::fromUtf8(u.endText));
}

void Tdm_BackCalc::CalcEmployeeItemTurnover(DbConnection *db, const QDateTime &start, const QDateTime &end)
{
    rebuildUploadable(db, 1, start, end);
}

void Tdm_BackCalc::CalcEmployeeTurnoverTotal(DbConnection *db, const QDateTime &start, const QDateTime &end)
{
    rebuildUploadable(db, 2, start, end);
}

void Tdm_BackCalc::CalcItemTurnover(DbConnection *db, const QDateTime &start, const QDateTime &end)
{
    rebuildUploadable(db, 3, start, end);
}

void Tdm_BackCalc::CalcCardOperateHistory(int cardId, DbConnection *given, const QDateTime &start, const QDateTime &end)
{
    const QString s = start.toString(kRebuildDateText), e = end.toString(kRebuildDateText);
    std::lock_guard tableLock(m_tableLocks[3]);
    DbConnection &db = given ? *given : calcDb();
    log(QStringLiteral("刷新时间段卡操作历史开始"));
    try {
        const QString copy =
            stageRows(db, kCardInsert, QStringLiteral("Card_DayOperateHistory"), {{s, e, s, e, s, e, cardId, cardId}});
        DbTransaction tx(db);
        if (cardId > 0)
            db.exec(QStringLiteral("delete from Card_DayOperateHistory where dtmDate>=? and dtmDate<? and intCardID=?"),
                    {s, e, cardId});
        else
            db.exec(QStringLiteral("delete from Card_DayOperateHistory where dtmDate>=? and dtmDate<?"), {s, e});
        db.exec(copy);
        tx.commit();
    } catch (...) {
        log(QStringLiteral("刷新时间段卡操作历史结束"));
        throw;
    }
    log(QStringLiteral("刷新时间段卡操作历史结束"));
}

} // namespace quellix
