/*
 * Builds the ordered list of SQL statements that empties the shop's data area by area, and runs
 * the chosen part of it in one transaction. Small helpers make the statements: whole deletes,
 * queued server deletions, clean-ups of dangling references and rebuilt day totals. Statements
 * joins their results, and Run picks from that list by area number, keeping its order. Areas fixes
 * the panel order and Required the dependencies; Closure combines the two. Run adds no areas by
 * itself and neither asks nor backs up, so Closure, Confirmation and Backup are separate steps for
 * the caller to take first.
 */
#include "TInitDataBase.h"

#include "core/common/DatabaseBackup.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"

#include <QDir>

#include <algorithm>

namespace quellix {

namespace {

const QString kProduct = QStringLiteral("ProductItem");
const QString kBaseData = QStringLiteral("BaseData");
const QString kQueue = QStringLiteral("sys_UploadRecordsQueue");

// Wraps a fixed statement that takes no bound values. `alsoNeeds` names the tables that the SQL
// reads besides the one it changes; leaving one out would let Run execute a subselect on a table
// the database lacks, and that error would undo the whole run.
InitStatement plain(int category, const char *table, const char *sql, const char *remark, QStringList alsoNeeds = {})
{
    InitStatement s;
    s.category = category;
    s.table = QString::fromUtf8(table);
    s.sql = QString::fromUtf8(sql);
    s.remark = QString::fromUtf8(remark);
    s.needs = QStringList{s.table} + alsoNeeds;
    return s;
}

// Queues a deletion on the server for every row of `table` with a server key
// that `where` selects; a row already waiting to be deleted is not queued again.
InitStatement queued(int category, const char *table, const char *tag, const char *where, const char *remark)
{
    // The statement reads the rows it queues, so it has to stand before the plain delete of the
    // same table and area; after that delete it would select nothing.
    InitStatement s;
    s.category = category;
    s.table = QString::fromUtf8(table);
    s.queueTag = QString::fromUtf8(tag);
    // The tag is bound twice, once as the queue's vhrTable and once in the search for a waiting
    // entry. The parentheses around %2 matter because a condition may contain "or": without them
    // the tests before and after it would bind to one alternative only, and rows without a server
    // key could slip in. Action 2 is the deletion, and an intStatus of null or 0 counts as still
    // waiting.
    s.sql = QStringLiteral("insert into sys_UploadRecordsQueue (vhrTable, vhrGUID, intKeyID, intAction) "
                           "select ?, t.uGUID, t.intID, 2 from %1 t where (t.uGUID is not null) and (%2) "
                           "and not exists (select 1 from sys_UploadRecordsQueue q where q.vhrTable=? and q.vhrGUID=t.uGUID "
                           "and q.intAction=2 and ((q.intStatus is null) or (q.intStatus=0)))")
                .arg(s.table, QString::fromUtf8(where));
    s.remark = QString::fromUtf8(remark);
    // The queue table is needed as well as the source table. Where it is absent the statement is
    // passed over, and the local delete that follows still runs.
    s.needs = {s.table, kQueue};
    return s;
}

// Deletes (or, with `set`, clears) the rows of `table` whose `column` names a
// row of `master` that is no longer there: what hangs on the rows an area
// deleted goes with them.
InitStatement orphans(int category, const char *table, const char *column, const char *master, const char *remark,
                      const char *set = nullptr)
{
    InitStatement s;
    s.category = category;
    s.table = QString::fromUtf8(table);
    // Null and 0 both mean that the row names nothing, so such rows are left alone. This also
    // makes the `set` form settle: a column cleared to 0 no longer matches on a second run.
    const QString where = QStringLiteral(" where ifnull(%1, 0)<>0 and %1 not in (select intID from %2)")
                              .arg(QString::fromUtf8(column), QString::fromUtf8(master));
    // Both forms end in the same condition. With table Employee, column intDeptID, master BaseData
    // and set "intDeptID = 0" the result is "update Employee set intDeptID = 0 where
    // ifnull(intDeptID, 0)<>0 and intDeptID not in (select intID from BaseData)", which keeps the
    // employee and drops only the reference.
    s.sql = set ? QStringLiteral("update %1 set %2").arg(s.table, QString::fromUtf8(set)) + where
                : QStringLiteral("delete from %1").arg(s.table) + where;
    s.remark = QString::fromUtf8(remark);
    // The master table must exist too, since the subselect reads it. A database without the master
    // keeps its dependent rows.
    s.needs = {s.table, QString::fromUtf8(master)};
    return s;
}

// The settings and day figures kept per item, which mean nothing once their
// item is gone (services and products alike).
QList<InitStatement> itemOrphans(int category)
{
    // The test is against whatever ProductItem still holds, not against the kind of item the area
    // deleted. These statements therefore work only after the area's delete from ProductItem, and
    // the same list serves areas 5 and 7.
    return {
        orphans(category, "GainItem", "intItemID", "ProductItem", "员工项目提成设置"),
        orphans(category, "GainItemJob", "intItemID", "ProductItem", "工种项目提成设置"),
        orphans(category, "Item_EmployeeTurnover", "intItemID", "ProductItem", "员工项目业绩设置"),
        orphans(category, "Item_JobTurnover", "intItemID", "ProductItem", "工种项目业绩设置"),
        orphans(category, "Item_GainCalcMode", "intItemID", "ProductItem", "项目提成计算方式"),
        orphans(category, "SvrItemOperate", "intItemID", "ProductItem", "项目操作"),
        orphans(category, "Employee_ItemArrange", "intItemID", "ProductItem", "员工项目安排"),
        orphans(category, "WageItemEmployeeSetting", "intItemID", "ProductItem", "员工工资项目设置"),
        orphans(category, "WageItemJobSetting", "intItemID", "ProductItem", "工种工资项目设置"),
        orphans(category, "Empl_DayItemTurnover", "intItemID", "ProductItem", "员工每天项目业绩"),
        orphans(category, "Item_DayTurnover", "intItemID", "ProductItem", "项目每天业绩"),
        orphans(category, "Alipay_CouponDetails", "intItemID", "ProductItem", "优惠券项目"),
    };
}

// The day figures of what an area deleted go with it: the rows of the
// business day that its bills make (`figures`), then the day totals made of
// the figures, worked out again from what is left.
QList<InitStatement> businessDay(int category, const char *figures, const char *remark)
{
    // The condition stands alone after "where", so its bare "or" terms need no parentheses;
    // anything joined to it with "and" would. The temporary from toUtf8 lives until the whole
    // expression ends, by which time plain has copied the text into a QString.
    QList<InitStatement> list{plain(category, "Business_Day",
                                    QStringLiteral("delete from Business_Day where %1").arg(QString::fromUtf8(figures)).toUtf8().constData(),
                                    remark)};
    // Old totals go for all dates before any are rebuilt. The inserts below make rows only for
    // dates that still have figures, so a date that lost its last figure would otherwise keep a
    // stale total, and the others would end up with two.
    list << plain(category, "Business_Day", "delete from Business_Day where intItemID between 190 and 199 or intItemID in (33, 34, 35)",
                  "经营数据_合计");
    // Folds three blocks of ten figures into one block of totals by the last digit: 103, 113 and
    // 123 all give (n - 100) % 10 = 3 and are summed per date into 193. After one block is
    // deleted, the total is made of the two that remain.
    list << plain(category, "Business_Day",
                  "insert into Business_Day (dtmDate, intItemID, decValue) select dtmDate, 190 + ((intItemID - 100) % 10),"
                  " sum(ifnull(decValue, 0)) from Business_Day where intItemID between 100 and 129"
                  " group by dtmDate, (intItemID - 100) % 10",
                  "经营数据_结算方式合计");
    // Each day total: the figures it adds and those it takes off. A total
    // is never made of the totals.
    struct DayTotal
    {
        int item;
        const char *plus;
        const char *minus;
    };
    // With figure 1 at 500, figure 21 at 200 and figure 26 at 50 on one date, total 33 becomes 500
    // + 200 - 50 = 650. Total 35 does not list 21 and becomes 500 - 50 = 450, and total 34 finds
    // none of its figures and becomes 0. A null `minus` means that nothing is taken off.
    static const DayTotal totals[] = {
        {33, "1, 21, 28, 29", "26, 27, 32"},
        {34, "6, 22, 30", nullptr},
        {35, "1, 2, 3, 5, 6, 10, 20, 28, 29, 30", "24, 26, 27, 32"},
    };
    for (const DayTotal &t : totals) {
        // An empty text leaves the case expression with its first branch only, as an "in ()"
        // without figures would serve no purpose.
        const QString minus = t.minus ? QStringLiteral(" when intItemID in (%1) then -ifnull(decValue, 0)").arg(QLatin1String(t.minus))
                                      : QString();
        // The filter keeps out the totals that earlier turns of the loop have just inserted, and
        // "< 100" keeps out the 100 and 190 blocks. A figure in neither list counts as 0, so a
        // date with any figure left below 100 gets a total row even when the sum is 0.
        const QString sql = QStringLiteral("insert into Business_Day (dtmDate, intItemID, decValue) select dtmDate, %1,"
                                           " sum(case when intItemID in (%2) then ifnull(decValue, 0)%3 else 0 end)"
                                           " from Business_Day where intItemID < 100 and intItemID not in (33, 34, 35)"
                                           " group by dtmDate")
                                .arg(t.item)
                                .arg(QLatin1String(t.plus), minus);
        list << plain(category, "Business_Day", sql.toUtf8().constData(), "经营数据_合计");
    }
    return list;
}

// A card's day history keeps its deposits, withdrawals and consumption in
// one row: an area clears its own columns, and a row left all zero goes.
InitStatement cardDayColumns(int category, const char *columns, const char *remark)
{
    // Turns a comma list into assignments: "decFundMoney, decFundMoney_2" becomes "decFundMoney =
    // 0, decFundMoney_2 = 0". Trimming removes the blanks after the commas, so the lists may be
    // wrapped freely.
    QStringList sets;
    for (const QString &c : QString::fromUtf8(columns).split(QLatin1Char(',')))
        sets << c.trimmed() + QStringLiteral(" = 0");
    // There is no condition, so the columns are cleared for all cards and all days.
    return plain(category, "Card_DayOperateHistory",
                 QStringLiteral("update Card_DayOperateHistory set %1").arg(sets.join(QStringLiteral(", "))).toUtf8().constData(),
                 remark);
}

// Tests exactly the columns of kCardConsumeColumns and kCardFundColumns together, with null
// counting as zero. A column added to either list has to be added here too, or a row holding a
// value only in that column would be deleted. It runs after cardDayColumns, whose clearing is what
// leaves rows empty.
InitStatement emptyCardDays(int category)
{
    return plain(category, "Card_DayOperateHistory",
                 "delete from Card_DayOperateHistory where ifnull(decFundMoney, 0) = 0 and ifnull(decFundMoney_2, 0) = 0"
                 " and ifnull(decConsumeMoney, 0) = 0 and ifnull(decConsumeMoney_2, 0) = 0 and ifnull(decWithdrawalMoney, 0) = 0"
                 " and ifnull(decWithdrawalMoney_2, 0) = 0 and ifnull(decPresentMoney, 0) = 0 and ifnull(decPresentCent, 0) = 0"
                 " and ifnull(decFundExtraMoney, 0) = 0 and ifnull(decConsumeAddCent, 0) = 0"
                 " and ifnull(decConsumePresentMoney, 0) = 0 and ifnull(decConsumeCent, 0) = 0"
                 " and ifnull(decConsumeExtraMoney, 0) = 0",
                 "会员卡每天操作汇总");
}

// The sale, card and expense conditions do not overlap, so deleting one group leaves the others'
// figures in place. Between 1 and 48 the sale group has 1 to 19, 32 and 39 to 48, the card group
// 20 to 26, 29 to 31 and 36 to 38, and the expense area 27 and 28. The gap at 33 to 35 belongs to
// the totals, which businessDay rebuilds.
const char *const kSaleFigures = "intItemID between 1 and 19 or intItemID between 39 and 48 or intItemID = 32"
                                 " or intItemID between 100 and 109";
// Covers two of the three blocks that are folded into 190 to 199; the block from 100 to 109
// belongs to kSaleFigures.
const char *const kCardMoneyFigures = "intItemID between 20 and 26 or intItemID between 29 and 31"
                                      " or intItemID between 36 and 38 or intItemID between 110 and 129";
// Cleared by area 1. The columns of kCardFundColumns stay, so a day with both a deposit and a
// purchase keeps its row and its deposit.
const char *const kCardConsumeColumns = "decConsumeMoney, decConsumeMoney_2, decConsumeAddCent, decConsumePresentMoney,"
                                        " decConsumeCent, decConsumeExtraMoney";
// Cleared by area 15, the counterpart of kCardConsumeColumns. Area 12 needs neither list, as it
// deletes the whole card day history.
const char *const kCardFundColumns = "decFundMoney, decFundMoney_2, decWithdrawalMoney, decWithdrawalMoney_2,"
                                     " decPresentMoney, decPresentCent, decFundExtraMoney";

} // namespace

TInitDataBase::TInitDataBase(TDMSys &sys, Tdm_Common &common) : m_sys(sys), m_common(common) {}

// The order of this list is meaningful: Closure returns its areas in it and Confirmation names
// them in it. The numbers are what ties an entry to InitStatement::category and to Required, so
// they must stay unique, stay clear of ServerOptionTag and not change with the position.
QList<TInitDataBase::Area> TInitDataBase::Areas()
{
    return {{QStringLiteral("前台收银"), 1, true},          {QStringLiteral("库房管理"), 2, true},
            {QStringLiteral("供应商信息"), 9, false},       {QStringLiteral("产品信息"), 7, false},
            {QStringLiteral("店内收支"), 4, true},          {QStringLiteral("员工数据"), 3, true},
            {QStringLiteral("服务项目信息"), 5, false},     {QStringLiteral("部门信息"), 10, false},
            {QStringLiteral("职务信息"), 11, false},        {QStringLiteral("服务项目分类"), 6, false},
            {QStringLiteral("产品分类"), 8, false},         {QStringLiteral("会员信息(本地)"), 12, false},
            {QStringLiteral("卡类型(本地)"), 13, false},    {QStringLiteral("经营数据(本地)"), 14, false},
            {QStringLiteral("会员卡有关单据"), 15, false}};
}

// The order of the statements within one area is part of the result. Subselects on a table come
// before the delete that empties it, queued deletions before the local delete of the same rows,
// and orphan clean-ups after it. The order between areas has no effect here, because Run filters
// the list by area.
QList<InitStatement> TInitDataBase::Statements()
{
    // Passed as `alsoNeeds` by the statements that look up their rows through ProductItem or
    // BaseData while changing another table.
    const QStringList product{kProduct};
    const QStringList baseData{kBaseData};
    // Several areas share a table and split it by a type column. In ProductItem an intDataType of
    // null or 0 is a service (area 5) and 1 a product (area 7). In BaseData intParentID 1 to 4
    // select departments, jobs, service categories and product categories. Sale_BillPayDetails
    // keeps intType 1 for area 1 and types 2 and 3 for areas 12 and 15. In area 15 the clean-ups
    // form a chain: deleting SaveMoneyBill orphans rows of Card_OperateRecords, and removing those
    // orphans the gain details, so these three must keep their order.
    QList<InitStatement> all{
        plain(1, "Sale_BillPayDetails", "delete from Sale_BillPayDetails where intType=1", "收银单_结算数据"),
        plain(1, "Sale_EntryEmployee", "delete from Sale_EntryEmployee", "收银单_项目_员工"),
        plain(1, "Sale_BillEntry", "delete from Sale_BillEntry", "收银单_项目"),
        plain(1, "Sale_Bill", "delete from Sale_Bill", "收银单"),
        plain(1, "Sale_PayItemTimeDetails", "delete from Sale_PayItemTimeDetails", "收银单_计次项目结算"),
        plain(1, "Sale_BillAccount", "delete from Sale_BillAccount", "收银单账户"),
        plain(1, "UpLoadData", "delete from UpLoadData", "收银单上传记录"),
        plain(1, "Calc_EmployeeTurnoverGainCalcDetails", "delete from Calc_EmployeeTurnoverGainCalcDetails", "员工业绩提成计算明细"),
        plain(1, "Sale_PackageInnerItems", "delete from Sale_PackageInnerItems", "购买套餐套内项目"),
        plain(1, "Sale_ItemPayDetails", "delete from Sale_ItemPayDetails", "账单项目结算明细"),
        plain(1, "Item_DayTurnover", "delete from Item_DayTurnover", "项目每天业绩"),
        plain(1, "Empl_DayItemTurnover", "delete from Empl_DayItemTurnover", "员工每天项目业绩"),
        plain(1, "Empl_DayTurnoverTotal", "delete from Empl_DayTurnoverTotal", "员工每天业绩"),
        cardDayColumns(1, kCardConsumeColumns, "会员卡每天消费"),
        emptyCardDays(1),

        plain(2, "Material_ProductOutEntry", "delete from Material_ProductOutEntry", "库房_出库明细"),
        plain(2, "Material_BillEntry", "delete from Material_BillEntry", "库房_单据项目"),
        plain(2, "Material_Bill", "delete from Material_Bill", "库房_单据"),
        plain(2, "Material_StockBalance", "delete from Material_StockBalance", "库房_产品结存"),
        plain(2, "Material_TakeStock_BillEntry", "delete from Material_TakeStock_BillEntry", "库房_库存盘点明细"),
        plain(2, "Material_TakeStock_Bill", "delete from Material_TakeStock_Bill", "库房_库存盘点"),
        plain(2, "Material_BillAccount", "delete from Material_BillAccount", "库房_单据账户"),
        plain(2, "ProductAccount", "delete from ProductAccount", "产品_账户"),
        plain(2, "ProductItem",
              "update ProductItem set decTotalAmount = null, decCostPrice = null, decTotalMoney = null where intDataType = 1",
              "产品库存"),
        plain(2, "Material_AccountMonth", "delete from Material_AccountMonth", "库房会计期间"),
        plain(2, "Material_InOut_Category_Day", "delete from Material_InOut_Category_Day", "产品入出库汇总表"),

        plain(3, "GainItem", "delete from GainItem", "员工项目提成设置"),
        plain(3, "GainTurnover", "delete from GainTurnover", "员工业绩提成设置"),
        plain(3, "GainTurnoverByArea", "delete from GainTurnoverByArea", "员工业绩分段提成设置"),
        plain(3, "Employee_Wage", "delete from Employee_Wage", "员工工资表"),
        plain(3, "CheckWorkLog", "delete from CheckWorkLog", "员工考勤记录"),
        plain(3, "Attendance_EmployeeRecords", "delete from Attendance_EmployeeRecords", "员工考勤记录(新)"),
        plain(3, "EmployeeEnroll", "delete from EmployeeEnroll", "员工指纹数据"),
        plain(3, "EnrollData", "delete from EnrollData where intType = 2", "员工指纹图像数据"),
        queued(3, "Employee", "employee", "1=1", "删除服务端的员工信息"),
        plain(3, "Employee", "delete from Employee", "员工信息"),
        plain(3, "AccountMonth", "delete from AccountMonth", "会计期间"),
        plain(3, "Member_CardOperateGainDetails", "delete from Member_CardOperateGainDetails", "员工提成(会员卡)"),
        plain(3, "Empl_DayItemTurnover", "delete from Empl_DayItemTurnover", "员工每天项目业绩"),
        plain(3, "CltSvrCompare_Employee", "delete from CltSvrCompare_Employee", "客户端与服务器员工对比"),
        plain(3, "Calc_EmployeeTurnoverGainCalcDetails", "delete from Calc_EmployeeTurnoverGainCalcDetails", "员工业绩提成计算明细"),
        plain(3, "Sys_GlobalKeyCorrRecords", "delete from Sys_GlobalKeyCorrRecords where intTableID=63", "公共Key_员工"),
        orphans(3, "Attendance_EmployeeDefaultClass", "intEmployeeID", "Employee", "员工默认班次"),
        orphans(3, "Attendance_EmployeeClassDay", "intEmployeeID", "Employee", "员工排班"),
        orphans(3, "Attendance_EmployeeClassNature", "intEmployeeID", "Employee", "员工考勤审核"),
        orphans(3, "Member_CardTypeGainSetting", "intEmployeeID", "Employee", "员工卡类型提成设置"),
        orphans(3, "WageItemEmployeeSetting", "intEmployeeID", "Employee", "员工工资项目设置"),
        orphans(3, "Item_EmployeeTurnover", "intEmployeeID", "Employee", "员工项目业绩设置"),
        orphans(3, "Empl_DayTurnoverTotal", "intEmployeeID", "Employee", "员工每天业绩"),
        orphans(3, "Employee_ItemArrangeDetails", "intEmployeeID", "Employee", "员工项目安排"),

        plain(4, "Expense_BillEntry", "delete from Expense_BillEntry", "店内收支单据明细"),
        plain(4, "Expense_Bill", "delete from Expense_Bill", "店内收支单据"),

        plain(5, "CltSvrCompare_Item", "delete from CltSvrCompare_Item where intDataType is null or intDataType = 0",
              "客户端与服务器服务项目对比"),
        plain(5, "Item_PriceSet",
              "delete from Item_PriceSet where intItemID in (select intID from ProductItem where intDataType is null or intDataType = 0)",
              "服务项目价格设置", product),
        plain(5, "Item_DefaultOperate",
              "delete from Item_DefaultOperate where intItemID in (select intID from ProductItem where intDataType is null or intDataType = 0)",
              "服务项目默认操作", product),
        plain(5, "Sys_GlobalKeyCorrRecords",
              "delete from Sys_GlobalKeyCorrRecords where intTableID=46 and intLocalKey in (select intID from ProductItem "
              "where intDataType is null or intDataType = 0)",
              "公共Key_服务项目", product),
        plain(5, "item_packageinneritems",
              "delete from item_packageinneritems where intParentItemID in (select intID from ProductItem where (intDataType is null) "
              "or (intDataType = 0))",
              "套内项目", product),
        queued(5, "ProductItem", "productitem", "(t.intDataType is null) or (t.intDataType = 0)", "删除服务端的服务项目"),
        plain(5, "ProductItem", "delete from ProductItem where intDataType is null or intDataType = 0", "服务项目信息"),

        plain(6, "ItemCate_DefaultOperate",
              "delete from ItemCate_DefaultOperate where intCateID in (select intID from BaseData where intParentID = 3)",
              "服务项目分类默认操作", baseData),
        plain(6, "Sys_GlobalKeyCorrRecords",
              "delete from Sys_GlobalKeyCorrRecords where intTableID=47 and intLocalKey in (select intID from BaseData where intParentID = 3)",
              "公共Key_服务项目分类", baseData),
        queued(6, "BaseData", "item_category", "t.intParentID = 3", "删除服务端的服务项目分类"),
        plain(6, "BaseData", "delete from BaseData where intParentID = 3", "服务项目分类"),

        plain(7, "CltSvrCompare_Item", "delete from CltSvrCompare_Item where intDataType = 1", "客户端与服务器产品对比"),
        plain(7, "Item_PriceSet", "delete from Item_PriceSet where intItemID in (select intID from ProductItem where intDataType = 1)",
              "产品价格设置", product),
        plain(7, "Item_DefaultOperate",
              "delete from Item_DefaultOperate where intItemID in (select intID from ProductItem where intDataType = 1)", "产品默认操作",
              product),
        plain(7, "Sys_GlobalKeyCorrRecords",
              "delete from Sys_GlobalKeyCorrRecords where intTableID=46 and intLocalKey in (select intID from ProductItem where intDataType = 1)",
              "公共Key_产品", product),
        plain(7, "item_packageinneritems",
              "delete from item_packageinneritems where intParentItemID in (select intID from ProductItem where intDataType = 1)", "套内项目",
              product),
        queued(7, "ProductItem", "productitem", "t.intDataType = 1", "删除服务端的产品项目"),
        plain(7, "ProductItem", "delete from ProductItem where intDataType = 1", "产品信息"),

        plain(8, "ItemCate_DefaultOperate",
              "delete from ItemCate_DefaultOperate where intCateID in (select intID from BaseData where intParentID = 4)",
              "产品分类默认操作", baseData),
        plain(8, "Sys_GlobalKeyCorrRecords",
              "delete from Sys_GlobalKeyCorrRecords where intTableID=47 and intLocalKey in (select intID from BaseData where intParentID = 4)",
              "公共Key_产品分类", baseData),
        queued(8, "BaseData", "item_category", "t.intParentID = 4", "删除服务端的服务项目分类"),
        plain(8, "BaseData", "delete from BaseData where intParentID = 4", "产品分类"),

        plain(9, "Material_Company", "delete from Material_Company", "供应商数据"),

        plain(10, "BaseData", "delete from BaseData where intParentID = 1", "部门信息"),
        orphans(10, "Employee", "intDeptID", "BaseData", "员工所属部门", "intDeptID = 0"),
        orphans(10, "Employee_Wage", "intDeptID", "BaseData", "员工工资表所属部门", "intDeptID = 0"),

        queued(11, "BaseData", "empl_category", "t.intParentID = 2", "删除服务端的职务信息"),
        plain(11, "BaseData", "delete from BaseData where intParentID = 2", "职务信息"),
        plain(11, "GainItemJob", "delete from GainItemJob", "工种项目提成设置"),
        plain(11, "GainTurnoverByAreaJob", "delete from GainTurnoverByAreaJob", "工种业绩分段提成设置"),
        plain(11, "Sys_GlobalKeyCorrRecords", "delete from Sys_GlobalKeyCorrRecords where intTableID=64", "公共Key_职务"),
        orphans(11, "Employee", "intJobID", "BaseData", "员工职务", "intJobID = 0"),
        orphans(11, "Employee_Wage", "intJobID", "BaseData", "员工工资表职务", "intJobID = 0"),
        orphans(11, "GainTurnover", "intJobID", "BaseData", "工种业绩提成设置"),
        orphans(11, "Item_JobTurnover", "intJobID", "BaseData", "工种项目业绩设置"),
        orphans(11, "Member_CardTypeGainSetting", "intJobID", "BaseData", "工种卡类型提成设置"),
        orphans(11, "WageItemJobSetting", "intJobID", "BaseData", "工种工资项目设置"),

        plain(12, "member_accountpaymoneydetails", "delete from member_accountpaymoneydetails", "扣款明细"),
        plain(12, "SaveMoneyBill", "delete from SaveMoneyBill", "存款单"),
        plain(12, "Card_WithdrawalRecords", "delete from Card_WithdrawalRecords", "取款单"),
        plain(12, "Sale_BillPayDetails", "delete from Sale_BillPayDetails where intType = 2 or intType = 3", "会员卡结算数据"),
        plain(12, "Member_AccountDetail", "delete from Member_AccountDetail", "卡账户明细数据"),
        plain(12, "Member_Account", "delete from Member_Account", "卡账户数据"),
        plain(12, "Card_AccountSet", "delete from Card_AccountSet", "卡账户集"),
        plain(12, "Member_CardManage", "delete from Member_CardManage", "卡更换记录"),
        plain(12, "Card_MakeCardRecords", "delete from Card_MakeCardRecords", "被制作过的卡号"),
        plain(12, "Member_CardInfo", "delete from Member_CardInfo", "会员卡信息"),
        plain(12, "Member_Info_WeightLoss", "delete from Member_Info_WeightLoss", "顾客减肥美体记录"),
        plain(12, "Member_Remind", "delete from Member_Remind", "顾客提醒数据"),
        plain(12, "Member_Log", "delete from Member_Log", "顾客记录"),
        plain(12, "MemberEnroll", "delete from MemberEnroll", "顾客指纹"),
        plain(12, "EnrollData", "delete from EnrollData where intType = 3", "顾客指纹图像"),
        plain(12, "Member_Info", "delete from Member_Info", "顾客档案"),
        plain(12, "Member_CreditAccountBackMoneyRecords", "delete from Member_CreditAccountBackMoneyRecords", "顾客挂账还款记录"),
        plain(12, "CentConvertGift", "delete from CentConvertGift", "会员积分兑换礼品"),
        plain(12, "Card_OperateRecords", "delete from Card_OperateRecords", "会员卡操作记录"),
        plain(12, "CentOperateDetail", "delete from CentOperateDetail", "积分操作明细"),
        plain(12, "Card_ExtraAccountCate", "delete from Card_ExtraAccountCate", "会员卡附加卡金账户种类"),
        plain(12, "Card_ExtraAccountCateItemPrice", "delete from Card_ExtraAccountCateItemPrice", "会员卡附加卡金账户种类单价设置"),
        plain(12, "Card_ExtraAccountLimitItems", "delete from Card_ExtraAccountLimitItems", "会员卡附加卡金账户可消费范围设置"),
        plain(12, "Card_Package", "delete from Card_Package", "套餐卡套餐记录"),
        orphans(12, "Member_CardOperateGainDetails", "intCORID", "Card_OperateRecords", "员工提成(会员卡)"),

        plain(12, "Card_DayOperateHistory", "delete from Card_DayOperateHistory", "会员卡每天操作汇总"),

        plain(13, "Member_CardTypeDiscountSet", "delete from Member_CardTypeDiscountSet", "卡类型折扣设置"),
        plain(13, "Member_CardTypeGainSetting", "delete from Member_CardTypeGainSetting", "卡类型提成设置"),
        plain(13, "Member_CardType", "delete from Member_CardType", "会员卡类型数据"),

        plain(14, "Business_Day", "delete from Business_Day", "经营数据"),

        plain(15, "SaveMoneyBill", "delete from SaveMoneyBill", "存款单"),
        plain(15, "Card_WithdrawalRecords", "delete from Card_WithdrawalRecords", "取款单"),
        plain(15, "Member_CreditAccountBackMoneyRecords", "delete from Member_CreditAccountBackMoneyRecords", "顾客挂账还款记录"),
        plain(15, "Sale_BillPayDetails", "delete from Sale_BillPayDetails where (intType = 2) or (intType = 3)", "会员卡结算数据"),
        orphans(15, "Card_OperateRecords", "intBillID", "SaveMoneyBill", "存款单的会员卡操作记录"),
        orphans(15, "Member_CardOperateGainDetails", "intCORID", "Card_OperateRecords", "存款单的员工提成"),
        cardDayColumns(15, kCardFundColumns, "会员卡每天存取款"),
        emptyCardDays(15),
    };
    // The business day's figures of the bills an area deleted, after the
    // area's own statements.
    const QList<std::pair<int, QList<InitStatement>>> dayFigures{
        {1, businessDay(1, kSaleFigures, "经营数据_收银")},
        {4, businessDay(4, "intItemID in (27, 28)", "经营数据_店内收支")},
        {12, businessDay(12, kCardMoneyFigures, "经营数据_会员卡")},
        {15, businessDay(15, kCardMoneyFigures, "经营数据_会员卡")},
    };
    // The day figures are appended here instead of being written into the list above because each
    // area needs a run of statements, not a single one.
    for (const auto &[area, statements] : dayFigures) {
        qsizetype at = 0;
        // Scans to the end without stopping, so `at` finishes just behind the area's last
        // statement. With no match it stays 0, which would still work, since only the order within
        // an area counts.
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all.at(i).category == area)
                at = i + 1;
        // Advancing `at` with each insertion keeps the given order. Inserting at a fixed place
        // would reverse it, and businessDay's deletes would then wipe the totals it had just
        // rebuilt.
        for (const InitStatement &more : statements)
            all.insert(at++, more);
    }
    // The item settings go right after the items of their area.
    for (const int area : {5, 7}) {
        // Area 5 and area 7 each hold two statements on ProductItem, the queued server deletion
        // and the local delete. The empty queueTag picks the local one; placed after the queued
        // one, the clean-ups would run while the items still exist and find no orphans.
        const auto items = std::find_if(all.cbegin(), all.cend(), [area](const InitStatement &s) {
            return s.category == area && s.table == kProduct && s.queueTag.isEmpty();
        });
        // The position is kept as an index because inserting invalidates the iterator. An area in
        // this loop must have a plain statement on ProductItem in the list, otherwise the index
        // would lie beyond the end.
        qsizetype at = items - all.cbegin() + 1;
        for (const InitStatement &more : itemOrphans(area))
            all.insert(at++, more);
    }
    return all;
}

// Gives only the direct requirements; Closure follows them further. An area added here is deleted
// along with the one that requires it and shows up in the confirmation text by itself.
QList<int> TInitDataBase::Required(int area)
{
    // Bills, stock bills, cards and day figures name these areas' rows; a
    // row that stays must not name one that went.
    switch (area) {
    case 3: return {1};          // sale lines name their employees
    case 5: return {1, 12, 14};  // sale lines, card packages and day figures name services
    case 7: return {1, 2, 14};   // sale lines, stock bills and day figures name products
    default: return {};
    }
}

// Works through an open list until no new area turns up. Closure({5}) opens 5, which adds 1, 12
// and 14; these require nothing, and the result in panel order is 1, 5, 12, 14.
QList<int> TInitDataBase::Closure(const QList<int> &areas)
{
    // The set absorbs duplicates in the input and areas required twice: choosing 5 and 7 adds 1
    // and 14 only once. It would also end the loop if two areas ever required each other.
    QSet<int> wanted;
    QList<int> open = areas;
    while (!open.isEmpty()) {
        const int area = open.takeFirst();
        if (wanted.contains(area))
            continue;
        wanted.insert(area);
        open << Required(area);
    }
    // Walking the panel's list both sorts the result and drops numbers that are no area.
    QList<int> out;
    for (const Area &area : Areas())
        if (wanted.contains(area.number))
            out << area.number;
    // The tag has no entry in Areas, so the loop above cannot find it and it has to be added
    // separately.
    if (wanted.contains(ServerOptionTag))
        out << ServerOptionTag;
    return out;
}

// Only builds the text. The server sentence depends on `serverOption`, not on the tag being in
// `areas`, just as Run queues server deletions by its own flag.
QString TInitDataBase::Confirmation(const QList<int> &areas, bool serverOption)
{
    // Captions come out in panel order whatever the order of `numbers`, and numbers without an
    // entry, such as the server option's tag, are skipped.
    const auto names = [](const QList<int> &numbers) {
        QStringList out;
        for (const Area &area : Areas())
            if (numbers.contains(area.number))
                out << area.caption;
        return out.join(QStringLiteral("、"));
    };
    // Areas the user did not choose but will lose too. Choosing only area 3 puts area 1 here, so
    // the question names the sales data as well.
    QList<int> extra;
    for (const int area : Closure(areas))
        if (!areas.contains(area) && area != ServerOptionTag)
            extra << area;
    QString text = QStringLiteral("将删除以下数据：\r\n") + names(areas);
    if (!extra.isEmpty())
        text += QStringLiteral("\r\n以及引用这些数据的：") + names(extra);
    if (serverOption)
        text += QStringLiteral("\r\n并同时删除服务端上对应的项目和员工数据");
    return text + QStringLiteral("\r\n删除后不能恢复，确定要开始初始化吗?");
}

// The time goes down to the minute, so two calls within the same minute give the same name.
QString TInitDataBase::BackupFileName(const QDateTime &now)
{
    // Only a value of "0", with blanks around it ignored, turns compression off; a missing
    // parameter falls back to "1", and any other text counts as on.
    const bool zipped = m_common.GetRunParam(QStringLiteral("BackupPackageZip"), QStringLiteral("1")).trimmed() != QLatin1String("0");
    return ProgramHome::file(QStringLiteral("Init") + now.toString(QStringLiteral("yyyyMMdd HHmm"))
                             + (zipped ? QStringLiteral(".mdbbkz") : QStringLiteral(".mdbbak")));
}

// Failure reaches the caller as an Exception whether DatabaseBackup returned false or threw one
// itself, and in both cases only after the connections have been opened again.
void TInitDataBase::Backup(const QString &target)
{
    // The path is taken from the open connection's settings before that connection is closed.
    const QString database = m_sys.ADOConnSQL().settings().databaseFile;
    m_sys.CloseConnections();
    bool done = false;
    QString reason;
    try {
        done = DatabaseBackup::Backup(database, target);
    } catch (const Exception &e) {
        // The message is held back instead of being thrown on, because leaving here would skip
        // OpenConnections below.
        reason = e.message();
    }
    // The connections come back whatever the backup did.
    m_sys.OpenConnections();
    // A plain false carries no reason, so the text then ends without the colon part.
    if (!done)
        throw Exception(reason.isEmpty() ? QStringLiteral("数据备份失败") : QStringLiteral("数据备份失败: ") + reason);
}

// Ignores case, as SQLite does for table names; the statement list writes some in lower case, such
// as item_packageinneritems. Views do not count, since only entries of type "table" are looked at.
bool TInitDataBase::hasTable(const QString &table)
{
    return m_sys.ADOConnSQL()
        .scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name=? collate nocase"), {table}, 0)
        .toInt() > 0;
}

// Takes `areas` as they are: no requirement is added, nothing is sorted, and an area given twice
// runs twice. Server deletions are queued only with `serverOption`; the tag in `areas` alone does
// not cause it.
void TInitDataBase::Run(const QList<int> &areas, bool serverOption, const Progress &progress)
{
    const QList<InitStatement> statements = Statements();
    DbConnection &db = m_sys.ADOConnSQL();
    // Taken before the try block, so that a failure to get the lock does not lead to releasing a
    // lock that this run never held.
    m_sys.AcquireDBLock(QStringLiteral("InitDataBase"));
    try {
        // Declared inside the try block, so that on an error it is destroyed before the handler
        // releases the lock, and no other holder gets in while the transaction is still open.
        DbTransaction tx(db);
        // An area without statements, like the server option's tag, passes through the inner loop
        // without effect and still reports areaDone, so a caller can count one step for each entry
        // it passed.
        for (int area : areas) {
            for (const InitStatement &s : statements) {
                if (s.category != area)
                    continue;
                // Reported before it is known whether the statement will run. Statements that are
                // passed over still give both calls, which keeps a count over the list correct.
                // The callbacks run inside the transaction, and an exception from one abandons the
                // run like a database error.
                if (progress.before)
                    progress.before(s);
                // Checked for each statement in turn. One missing table is enough to skip it, and
                // the `&&` saves further queries once that is known.
                bool present = true;
                for (const QString &table : s.needs)
                    present = present && hasTable(table);
                // A queued deletion needs the server option as well as its tables. Without the
                // option the local rows are still deleted, and nothing is sent to the queue for
                // them.
                if (present && (s.queueTag.isEmpty() || serverOption)) {
                    if (s.queueTag.isEmpty())
                        db.exec(s.sql);
                    else
                        db.exec(s.sql, {s.queueTag, s.queueTag});
                }
                if (progress.after)
                    progress.after(s);
            }
            if (progress.areaDone)
                progress.areaDone();
        }
        // Reached only when all areas went through; until then none of the deletions is final.
        tx.commit();
    } catch (...) {
        m_sys.ReleaseDBLock(QStringLiteral("InitDataBase"));
        // Passes the original exception on with its type, after the lock is free again.
        throw;
    }
    // The lock is given up only after the commit. The log line comes last, so it appears for
    // completed runs alone.
    m_sys.ReleaseDBLock(QStringLiteral("InitDataBase"));
    m_sys.WriteLog(QStringLiteral("!!!数据初始化完成!!!"), 2);
}

} // namespace quellix
