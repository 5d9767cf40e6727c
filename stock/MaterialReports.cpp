#include "MaterialReports.h"

#include "TDM_Material.h"
#include "core/data/MemTable.h"
#include "core/tools/DelphiFormat.h"

namespace quellix {

namespace {

const QString kRate = QStringLiteral("iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1)");

} // namespace

QString MaterialReports::MaterialAmtSql(const QString &productItemSql)
{
    return QStringLiteral("select * from ( ") + productItemSql + QStringLiteral(" ) z where (bitIsStop is null or bitIsStop=0) ");
}

QString MaterialReports::AmtAlertSql()
{
    return QStringLiteral("select * from (") + TDM_Material::ProductWarningFindSql() +
           QStringLiteral(" ) a where intID > 0 order by vhrCode ");
}

QString MaterialReports::TotalSql(int billType, const QString &typeText, const QDate &from, const QDate &to, QVariantList &params)
{
    // An out-line costs what each of its links took from its batch at that
    // batch's price, as the sale lists cost it, so a line split over two
    // batches counts each part at its own price. Without a chosen type a
    // line no batch supplied is costed at the product's current cost price.
    const QString cost = billType > 0 ? QStringLiteral("ifnull(z.CostMoney, 0)")
                                      : QStringLiteral("ifnull(z.CostMoney, z.decAmount * ifnull(z.成本单价, 0))");
    QString where;
    QVariantList inner;
    if (billType > 0) {
        where += QStringLiteral(" and a.intBillType=?");
        inner << billType;
    }
    if (from.isValid() && to.isValid()) {
        // The bill's stamp itself compared, from the first day to the day
        // after the last, so the period's bills are found by the date index
        // rather than every bill's date worked out.
        where += QStringLiteral(" and a.dtmBillDate>=date(?) and a.dtmBillDate<date(?, '+1 day')");
        inner << from.toString(QStringLiteral("yyyy-MM-dd")) << to.toString(QStringLiteral("yyyy-MM-dd"));
    }
    params << typeText;
    params << inner;
    return QStringLiteral(
               "select ? as 单据类型, z.intID, z.名称, z.编码, z.分类, z.单位,"
               " total(case when z.intProperty=1 then z.decAmount end) as 入库数量,"
               " total(case when z.intProperty=1 then z.decTotal end) as 入库金额,"
               " total(case when z.intProperty=-1 then z.decAmount end) as 出库数量,"
               " total(case when z.intProperty=-1 then z.decTotal end) as 出库金额,"
               " total(case when z.intProperty=-1 then %1 end) as 成本金额,"
               " total(z.decAmount * z.intProperty) as 合计数量, total(z.decTotal * z.intProperty) as 合计金额,"
               " total(z.decStock) as 库存数量, iif(total(z.decStock)<>0, total(z.decStock * z.decPrice), 0) as 库存金额"
               " from (select p.intID, p.vhrName as 名称, p.vhrCode as 编码, c.vhrName as 分类, u.vhrName as 单位,"
               " p.decCostPrice as 成本单价, b.decAmount * %2 as decAmount, b.intProperty, b.decTotal, b.decStock, b.decPrice,"
               " %4 as CostMoney"
               " from Material_Bill a join Material_BillEntry b on a.intID=b.intBillID"
               " join ProductItem p on p.intID=b.intMaterialID left join BaseData c on p.intProItemType=c.intID"
               " left join BaseData u on p.intUnit=u.intID"
               " where a.intIsAudit=1 and a.intBackOut<>1 and p.intID>0%3) z"
               " group by z.intID, z.名称, z.编码, z.分类, z.单位")
        .arg(cost, kRate, where, OutLineCostSql(QStringLiteral("b")));
}

QString MaterialReports::OutLineCostSql(const QString &line)
{
    return QStringLiteral("(select sum(x.decOutAmount * y.decPrice / iif(y.decUnitChangeRate>0, y.decUnitChangeRate, 1))"
                          " from Material_ProductOutEntry x join Material_BillEntry y on x.intOutBillEntryID=y.intID"
                          " where x.intBillEntryID=%1.intID)")
        .arg(line);
}

QString MaterialReports::AmtTotalSql(int year, int month, QVariantList &params)
{
    const QDate first(year, month, 1);
    const QString d1 = first.toString(QStringLiteral("yyyy-MM-dd"));
    const QString d2 = first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // The balances come from each product's kept balance (Material_StockBalance,
    // every counted line up to now) less the lines dated from the month's
    // first day on, so the statement reads the month and what followed it,
    // found by the bill date's index, never the product's whole history. A
    // balance with no line before its day stays empty, as a sum over no line.
    params << year << month << d2 << d2 << d1 << d2 << d1 << d2 << d1 << d1;
    return QStringLiteral(
               "select 年份, 月份, intID, 分类, 编码, 名称, 规格, 单位, 上月结存数,"
               " iif(当月结存数 is null, null, ifnull(当月入库数, 0)) as 当月入库数,"
               " iif(当月结存数 is null, null, ifnull(当月出库数, 0)) as 当月出库数, 当月结存数 from ("
               "select ? as 年份, ? as 月份, p.intID, c.vhrName as 分类, p.vhrCode as 编码, p.vhrName as 名称,"
               " u.vhrName as 单位, p.vhrSpec as 规格,"
               " iif(ifnull(k.intLines, 0) - ifnull(m.linesFrom, 0) > 0, k.decAmount - ifnull(m.sinceFrom, 0), null) as 上月结存数,"
               " m.inMonth as 当月入库数, m.outMonth as 当月出库数,"
               " iif(ifnull(k.intLines, 0) - ifnull(m.linesAfter, 0) > 0, k.decAmount - ifnull(m.sinceAfter, 0), null) as 当月结存数"
               " from ProductItem p left join BaseData c on p.intProItemType=c.intID left join BaseData u on p.intUnit=u.intID"
               " left join Material_StockBalance k on k.intMaterialID=p.intID"
               " left join (select b.intMaterialID as id,"
               " total(b.decAmount * %1 * t.intProperty) as sinceFrom, count(b.decAmount * %1 * t.intProperty) as linesFrom,"
               " total(iif(date(a.dtmBillDate)>?, b.decAmount * %1 * t.intProperty, null)) as sinceAfter,"
               " count(iif(date(a.dtmBillDate)>?, b.decAmount * %1 * t.intProperty, null)) as linesAfter,"
               " sum(iif(b.intProperty=1 and date(a.dtmBillDate) between ? and ?, b.decAmount * %1, null)) as inMonth,"
               " sum(iif(b.intProperty=-1 and date(a.dtmBillDate) between ? and ?, b.decAmount * %1, null)) as outMonth"
               // The bills of the month and after lead, by the date's index:
               // led by the lines in the product's order the plan would read
               // every line the shop ever wrote.
               " from Material_Bill a cross join Material_BillEntry b on a.intID=b.intBillID"
               " join Material_ManageType t on t.intID=a.intBillType"
               " where a.dtmBillDate>=? and date(a.dtmBillDate)>=? and a.intIsAudit=1 and ifnull(a.intBackOut, 0)=0"
               " group by b.intMaterialID) m on m.id=p.intID"
               " where p.intDataType=1 and (p.bitIsStop is null or p.bitIsStop=0)) s where intID>0")
        .arg(kRate);
}

QString MaterialReports::AlertProductText(const QString &name, double stock, double lowerLimit)
{
    return QStringLiteral("[%1,库存量=%2,下限=%3]")
        .arg(name, FormatFloat(QStringLiteral("#,##0.00"), stock), FormatFloat(QStringLiteral("#,##0.00"), lowerLimit));
}

QString MaterialReports::AlertOneText(MemTable &rows, const QString &shopName)
{
    return AlertProductText(rows.asString(QStringLiteral("vhrName")), rows.asFloat(QStringLiteral("decTotalAmount")),
                            rows.asFloat(QStringLiteral("decLowerLimit"))) +
           QLatin1Char('.') + shopName;
}

QString MaterialReports::AlertAllText(MemTable &rows, const QString &shopName)
{
    QStringList texts;
    for (int r = 0; r < rows.rowCount(); ++r)
        texts << AlertProductText(rows.valueAt(r, rows.fieldIndex(QStringLiteral("vhrName"))).toString(),
                                  rows.valueAt(r, rows.fieldIndex(QStringLiteral("decTotalAmount"))).toDouble(),
                                  rows.valueAt(r, rows.fieldIndex(QStringLiteral("decLowerLimit"))).toDouble());
    return QStringLiteral("库存报警:%1个.").arg(rows.rowCount()) + texts.join(QLatin1Char(';')) + QLatin1Char('.') + shopName;
}

} // namespace quellix
