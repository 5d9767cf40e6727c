/*
 * Adds up the business figures of a period from its settled bills. Five aggregate statements wrap
 * the same bill selection as a derived table, so they all count the same bills, and each returns
 * one row whose columns line up with a list of names. Compute binds the period to each statement
 * and stores the columns under those names, while Names gives the same names in statement order
 * without a query. A new figure needs a column and its name at the same position.
 */
#include "SaleStatusTotals.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// The settled bills of the period as the figures count them: not voided (an
// empty mark does not count either), settled, filled within the period. The
// fill date is compared as text against the period's bounds so the index on
// it serves a year as quickly as a day.
const char *const kStatusBills = "select * from Sale_Bill where dtmFillDate>=? and dtmFillDate<? and intBackOut<>1 "
                                 "and intIsAccount=1 and ifnull(dtmFillDate,'')<>''";

// One aggregate query and the keys its columns are stored under: column i of the result belongs to
// names[i], so both must agree in number and order.
struct Statement
{
    // Holds one %1, which Compute replaces with the bill selection; the two date placeholders come
    // in with that selection.
    const char *sql;
    QStringList names;
};

const QList<Statement> &statements()
{
    // Merged bills count once in money but each as a guest: a main bill of 100 and a child of 40
    // with a non-zero intParentBillID add 100 to 应收合计 and 2 to BuyerTotalCount. A pay detail
    // without intType counts as type 1. The package sum overlaps the service and product sums,
    // because its condition is tested on its own.
    static const QList<Statement> list = {
        {"select sum(case when p.intPayMode=1 then ifnull(p.decPayMoney,0) else 0 end),"
         "sum(case when p.intPayMode=2 then ifnull(p.decPayMoney,0) else 0 end),"
         "sum(case when p.intPayMode=3 then ifnull(p.decCentDesc,0) else 0 end),"
         "sum(case when p.intPayMode=4 then ifnull(p.intPayTime,0) else 0 end),"
         "sum(case when p.intPayMode=5 then ifnull(p.decPayMoney,0) else 0 end),"
         "sum(case when p.intPayMode=6 then ifnull(p.decPayMoney,0) else 0 end),"
         "sum(case when p.intPayMode=10 then ifnull(p.decPayMoney,0) else 0 end),"
         "sum(case when p.intPayMode=8 then ifnull(p.decPayMoney,0) else 0 end),"
         "sum(case when p.intPayMode=7 then ifnull(p.decPayMoney,0) else 0 end),"
         "sum(case when p.intPayMode=7 then ifnull(p.decRealMoney,0) else 0 end),"
         "sum(case when p.intPayMode=11 then ifnull(p.decPayMoney,0) else 0 end),"
         "sum(ifnull(p.decAddCent,0)) "
         "from Sale_BillPayDetails p join (%1) b on b.intID=p.intBillID where ifnull(p.intType,1)=1",
         {QStringLiteral("现金收入"), QStringLiteral("卡内消费"), QStringLiteral("积分消费"), QStringLiteral("次卡消费"),
          QStringLiteral("优惠券"), QStringLiteral("银行卡"), QStringLiteral("会员挂账"), QStringLiteral("免单"),
          QStringLiteral("计次结算账户额"), QStringLiteral("计次结算实收额"), QStringLiteral("赠送消费"),
          QStringLiteral("销售加积分")}},
        {"select sum(case when ifnull(intParentBillID,0)<>0 then 0 else ifnull(decAccountReceivable,0) end),"
         "sum(case when ifnull(intParentBillID,0)<>0 then 0 else ifnull(decPreferentialMoney,0) end),"
         "count(*), sum(intBuyerSex=1), sum(intBuyerSex=2), sum(intBuyerType=3) from (%1)",
         {QStringLiteral("应收合计"), QStringLiteral("优惠金额合计"), QStringLiteral("BuyerTotalCount"),
          QStringLiteral("Buyer1Count"), QStringLiteral("Buyer2Count"), QStringLiteral("Buyer3Count")}},
        {"select sum(case when l.intItemType=1 then ifnull(l.decDiscountTotal,0) else 0 end),"
         "sum(case when l.intItemType=2 then ifnull(l.decDiscountTotal,0) else 0 end),"
         "sum(case when ifnull(l.intBuyPackageID,0)>0 then ifnull(l.decDiscountTotal,0) else 0 end) "
         "from Sale_BillEntry l join (%1) b on b.intID=l.intBillID",
         {QStringLiteral("服务折后合计"), QStringLiteral("产品折后合计"), QStringLiteral("套餐折后合计")}},
        {"select sum(case when t.intAccountCate=5 then ifnull(t.decPayMoney,0) else 0 end),"
         "sum(case when t.intAccountCate=3 then ifnull(t.decPayMoney,0) else 0 end),"
         "sum(case when t.intAccountCate=7 then ifnull(t.decPayMoney,0) else 0 end) "
         "from Sale_PayItemTimeDetails t join Sale_BillPayDetails p on p.intID=t.intPayDetailID "
         "join (%1) b on b.intID=p.intBillID where ifnull(p.intType,1)=1 and p.intPayMode=7",
         {QStringLiteral("指定赠送消费"), QStringLiteral("指定积分消费"), QStringLiteral("指定附加消费")}},
        {"select sum(case when i.intType=2 and i.intItemID=0 then ifnull(i.decMoney,0) else 0 end),"
         "sum(case when i.intType=3 and i.intItemID=-1 then ifnull(i.decMoney,0) else 0 end),"
         "sum(case when i.intType=3 and i.intItemID=-2 then ifnull(i.decMoney,0) else 0 end),"
         "sum(case when i.intType=3 and i.intItemID>0 then ifnull(i.decMoney,0) else 0 end) "
         "from Sale_PackageInnerItems i join Sale_BillEntry l on l.intID=i.intSaleEntryID "
         "join (%1) b on b.intID=l.intBillID",
         {QStringLiteral("买套餐充卡金"), QStringLiteral("买套餐充积分"), QStringLiteral("买套餐送金额"),
          QStringLiteral("买套餐送附金")}},
    };
    return list;
}

} // namespace

const QStringList &SaleStatusTotals::Names()
{
    static const QStringList names = [] {
        QStringList all;
        for (const Statement &s : statements())
            all << s.names;
        return all;
    }();
    return names;
}

QMap<QString, double> SaleStatusTotals::Compute(DbConnection &db, const QDate &first, const QDate &last)
{
    // Every name is entered first, so a caller finds 0 under it even when the range is rejected or
    // a query gives no row.
    QMap<QString, double> totals;
    for (const QString &name : Names())
        totals.insert(name, 0.0);
    if (!first.isValid() || !last.isValid() || first > last)
        return totals;
    const QString from = first.toString(QStringLiteral("yyyy-MM-dd"));
    // The upper bound is the day after and is excluded, so times on the last day still count: for
    // 2024-02-29 it is "2024-03-01", and "2024-02-29 21:15:00" sorts below it as text.
    const QString to = last.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString bills = QString::fromLatin1(kStatusBills);
    for (const Statement &s : statements()) {
        QSqlQuery q = db.query(QString::fromUtf8(s.sql).arg(bills), {from, to});
        if (!q.next())
            continue;
        for (int i = 0; i < s.names.size(); ++i)
            totals[s.names[i]] = q.value(i).toDouble();
    }
    return totals;
}

} // namespace quellix
