/*
 * Turns a report id and the user's choices into a caption with filters and columns, and into rows
 * with footers and a line telling the conditions. A report method first gathers its filters in a
 * Conditions, which keeps the statement fragment, the bound values and the sheet's text in step;
 * it then reads the rows through SqliteCursor and totals them. Statement aliases, column
 * descriptions and footer lists meet by field name, so a name changed in one place must be changed
 * in the others. The two revenue reports also merge in card deposits and withdrawals from the
 * member money interface. Run() picks the method and afterwards turns texts in figure columns into
 * numbers.
 */
#include "TDM_CodedReports.h"

#include "IReportContext.h"
#include "IReportMemberMoney.h"

#include "core/sys/DbConnection.h"
#include "core/sys/SqliteCursor.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <array>

namespace quellix {

namespace {

// Year first and zero-padded, so these texts sort and compare in date order. The day bounds in the
// statements and the QMap keys of the per-day reports rely on that.
const QString kDay = QStringLiteral("yyyy-MM-dd");
const QString kMoment = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kMoney = QStringLiteral("#,##0.00");

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// The conditions of one search: the statement fragment with its values in
// order, and the line the sheet shows.
struct Conditions
{
    // Each fragment starts with " and ", so the text can only follow a where clause that already
    // holds a condition.
    QString sql;
    // One value per question mark, in the order the marks stand in `sql`. A statement that takes
    // these values must contain the fragment exactly once.
    QVariantList values;
    QString text;

    // A day range over a stored date-time: from the first day's start to
    // before the day after the last, so the column's index serves it.
    void days(const QString &column, const QDate &begin, const QDate &end)
    {
        // The end is exclusive: 2024-03-01 to 2024-03-31 becomes >= '2024-03-01' and <
        // '2024-04-01', so a bill of 23:59:59 on the 31st is still inside. Wrapping the column in
        // date() instead would lose the use of its index.
        sql += QStringLiteral(" and %1 >= ? and %1 < ?").arg(column);
        values << begin.toString(kDay) << end.addDays(1).toString(kDay);
    }
    void add(const QString &fragment, const QVariant &value)
    {
        // The fragment must hold exactly one question mark, since one value goes with it; a second
        // mark would shift the values added after it.
        sql += fragment;
        values << value;
    }
    // The shares `c` of one employee among the bills of the days, read by the
    // employee's and bill's index within the span of numbers the days' bills
    // hold (their date index gives it): by the employee alone, every share
    // of the employee's whole history would be read for the days. The
    // bills' own dates are still compared (a bill of another day may hold a
    // number inside the span).
    void employeeShares(int employeeId, const QDate &begin, const QDate &end)
    {
        // Needs Sale_EntryEmployee joined as `c`. When the days hold no bill, min and max are
        // null, the comparisons are not true and no share is read. The span alone does not limit
        // the days, so days() must be called as well with the same range.
        sql += QStringLiteral(" and c.intEmployeeID=? and c.intSaleBillID>=(select min(intID) from Sale_Bill where "
                              "dtmFillDate>=? and dtmFillDate<?) and c.intSaleBillID<=(select max(intID) from "
                              "Sale_Bill where dtmFillDate>=? and dtmFillDate<?)");
        // The same half-open range as days() builds, bound twice because the lowest and the
        // highest bill number are looked up separately.
        const QString from = begin.toString(kDay), to = end.addDays(1).toString(kDay);
        values << employeeId << from << to << from << to;
    }
};

// Puts the rows in the order of their first column, a unique number.
void sortByFirstNumber(SheetRows &rows)
{
    // Each number is paired with its row's present position, so only small pairs are sorted and
    // the rows are moved once at the end. First numbers 12, 7, 9 give the pairs (7,1), (9,2),
    // (12,0) and the order 1, 2, 0.
    std::vector<std::pair<qint64, std::size_t>> keys(rows.rows.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = {rows.rows.value(i, 0).toLongLong(), i};
    std::sort(keys.begin(), keys.end());
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].second;
    rows.rows.reorder(order);
}

double sumOf(const SheetRows &rows, const QString &field)
{
    // A field that is not among the rows gives a total of 0 instead of an error, so a misspelt
    // name shows up as a zero footer.
    const int i = rows.fieldIndex(field);
    double total = 0;
    if (i >= 0)
        for (std::size_t r = 0; r < rows.rows.size(); ++r)
            total += rows.rows.number(r, i);
    return total;
}

int countWhere(const SheetRows &rows, const QString &field, const QVariant &value)
{
    // Both sides are compared as text, so the number 1 matches a cell that holds 1 as well as one
    // that holds "1". Null cells are not counted, and an unknown field counts 0.
    const int i = rows.fieldIndex(field);
    const QString text = value.toString();
    int n = 0;
    if (i >= 0)
        for (std::size_t r = 0; r < rows.rows.size(); ++r) {
            // A text cell is compared where it is kept, without a copy.
            const SheetCell cell = rows.rows.cell(r, i);
            if (cell.kind == SheetCell::Text)
                n += rows.rows.textOf(cell) == text;
            else
                n += !rows.rows.isNull(r, i) && rows.rows.valueOf(cell).toString() == text;
        }
    return n;
}

// This and the next two share one signature, so sumFooters() can take any of them as its format:
// money amounts, counts and points with grouping, and plain decimals.
QString money(double v) { return Format(QStringLiteral("%m"), {v}); }
QString number(double v) { return Format(QStringLiteral("%n"), {v}); }
QString fixed(double v) { return Format(QStringLiteral("%f"), {v}); }
QString records(int n) { return Format(S("记录数:%d"), {n}); }

// The sum of `value` over a bill's payment lines p of one pay mode.
QString paySum(int mode, const char *value = "ifnull(p.decPayMoney,0)")
{
    // A filtered sum over no lines is null in SQL, hence the outer ifnull. Mode 5 gives
    // "ifnull(sum(ifnull(p.decPayMoney,0)) filter (where p.intPayMode=5), 0)". `value` is spliced
    // into the statement as it stands, so it must be a text fixed in the code.
    return QStringLiteral("ifnull(sum(%1) filter (where p.intPayMode=%2), 0)").arg(QLatin1String(value)).arg(mode);
}

// The payment columns of one bill's sale payment lines p (intType 1).
QString payColumns(const QList<QPair<int, QString>> &extras)
{
    // Each mode's sum only visits that mode's lines (a bill's other lines
    // would add nothing); no line of the mode gives 0, as the sum of zeros did.
    QString s = S("%1 as 现金实收, %2 as 现金找零, %3 as 现金, %4 as 会员储值卡, %5 as 积分冲减, %6 * 1.00 as 次卡, "
                  "%7 as 优惠券, %8 as 银行卡, %9 as 会员挂账, %10 as 免单, ")
                    .arg(paySum(1, "ifnull(p.decCashMoney,0)"), paySum(1, "ifnull(p.decCashMoney,0) - ifnull(p.decPayMoney,0)"),
                         paySum(1), paySum(2), paySum(3, "ifnull(p.decCentDesc,0)"), paySum(4, "ifnull(p.intPayTime,0)"),
                         paySum(5), paySum(6), paySum(10), paySum(8));
    // The modes are numbers of the shop's own pay-mode table.
    for (const auto &mode : extras)
        s += QStringLiteral("%1 as decPayMoney_%2, ").arg(paySum(mode.first)).arg(mode.first);
    // Mode 7 is summed twice, once by the booked and once by the received amount. The points are
    // summed over the payment lines of whatever mode, so they carry no filter. This part ends
    // without a comma because the payment columns close the select list, while the parts before it
    // each end with one.
    s += S("%1 as 计次结算账户额, %2 as 计次结算实收额, sum(ifnull(p.decAddCent,0)) as 积分")
             .arg(paySum(7), paySum(7, "ifnull(p.decRealMoney,0)"));
    return s;
}

// Expects Sale_Bill under the alias `a`. A missing back-out flag counts as not backed out.
const QString kValid = QStringLiteral("(a.intBackOut is null or a.intBackOut=0)");
// As kValid, but settled bills only. The reports without a settlement choice use this one.
const QString kSettledValid = QStringLiteral("a.intIsAccount=1 and (a.intBackOut is null or a.intBackOut=0)");

QString merged(const char *column)
{
    // A bill that has a parent bill shows 0, so its amounts do not add to the footers: a total of
    // 80 stays 80 when the parent id is null or 0, and becomes 0 when it is 15.
    return QStringLiteral("iif(a.intParentBillID is null or a.intParentBillID=0, ifnull(a.%1,0), 0)").arg(QLatin1String(column));
}

CodedColumn col(const char *field, const char *title, const QString &format = QString(), int alignment = 0)
{
    // Alignment 1 stands right and marks a figure column, which figuresAsNumbers() relies on: a
    // figure declared without it keeps its text cells.
    return CodedColumn{S(field), S(title), format, alignment, false};
}

CodedColumn moneyCol(const char *field, const char *title) { return col(field, title, kMoney, 1); }

void checkDates(const ReportChoices &c, const char *message)
{
    // An empty or impossible date makes an invalid QDate. Throwing here stops the report before a
    // statement is run with blank bounds.
    if (!c.begin.isValid() || !c.end.isValid())
        throw Exception(S(message));
}

// The dates of the reports that do not check them: an empty editor leaves
// that side of the range open.
QDate beginOf(const ReportChoices &c) { return c.begin.isValid() ? c.begin : QDate(1900, 1, 1); }
// The 30th and not the 31st, because days() adds one day to the end: the bound becomes 9999-12-31
// and keeps the four-digit year that the text comparison needs.
QDate endOf(const ReportChoices &c) { return c.end.isValid() ? c.end : QDate(9999, 12, 30); }

// The total is stored twice under the field's name: as text for the footer and as the plain number
// in footerValues. Call it after the rows are read, as it sums what `r.rows` holds at that moment.
void sumFooters(CodedResult &r, const QStringList &fields, QString (*format)(double))
{
    for (const QString &f : fields) {
        const double sum = sumOf(r.rows, f);
        r.footers.insert(f, format(sum));
        r.footerValues.insert(f, sum);
    }
}

// Type 1 keeps services and hides the product column, type 2 does the reverse, and another value
// adds no condition and leaves both columns visible. The hidden field is noted in `r` before the
// query runs, so the caller must later assign `r.rows` alone and not replace the whole result.
void itemTypeChoice(const ReportChoices &c, Conditions &cond, const char *column, CodedResult &r, const char *service,
                    const char *product)
{
    if (c.itemType == 1) {
        cond.add(QStringLiteral(" and (%1=?)").arg(QLatin1String(column)), 1);
        cond.text += S(" 类型:服务项目");
        r.hiddenFields << S(product);
    } else if (c.itemType == 2) {
        cond.add(QStringLiteral(" and (%1=?)").arg(QLatin1String(column)), 2);
        cond.text += S(" 类型:销售产品");
        r.hiddenFields << S(service);
    }
}

} // namespace

// The context and the member money interface are abstract and are held by reference, so both must
// outlive this object.
TDM_CodedReports::TDM_CodedReports(DbConnection &db, IReportContext &context, IReportMemberMoney &money)
    : m_db(db), m_context(context), m_money(money)
{
}

QString TDM_CodedReports::SettlementCaption(int settlement)
{
    // The number is the position of the choice and not the stored flag: 0 means settled here,
    // while settlementAndOperator() looks for intIsAccount=1 for it.
    return settlement == 0 ? S("已结") : settlement == 1 ? S("未结") : S("全部");
}

QString TDM_CodedReports::AuditCaption(int audit)
{
    // The numbers match the tests in expense(): 0 asks for a missing audit time, 1 for a present
    // one, and other values set no condition.
    return audit == 0 ? S("未审核") : audit == 1 ? S("已审核") : S("全部");
}

// The ids are the values of Expense_Bill.intBillType; expense() counts type 2 as positive.
QList<QPair<int, QString>> TDM_CodedReports::BillTypes() { return {{1, S("支出")}, {2, S("收入")}}; }

QList<QPair<int, QString>> TDM_CodedReports::Operators()
{
    QList<QPair<int, QString>> list;
    // Stopped users cannot be chosen, yet their bills still appear when no operator is picked,
    // since the reports filter only on an id above 0.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from BasicData_SysUser "
                                            "where (bitIsStoped is null or bitIsStoped = 0) order by intID"));
    while (q.next())
        list << qMakePair(q.value(0).toInt(), q.value(1).toString());
    return list;
}

QList<QPair<int, QString>> TDM_CodedReports::Employees()
{
    QList<QPair<int, QString>> list;
    // A null deletion flag does not equal 0 in SQL, so such an employee is left out; the operator
    // list above treats a null flag as active.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from Employee where bitIsDel = 0 order by vhrCode, vhrName"));
    while (q.next())
        list << qMakePair(q.value(0).toInt(), q.value(1).toString());
    return list;
}

QStringList TDM_CodedReports::ExpenseItems()
{
    QStringList list;
    // The choices are the names found on bill lines, so a name turns up here once a line has used
    // it.
    QSqlQuery q = m_db.query(QStringLiteral("select distinct vhrItemName as DisName from Expense_BillEntry"));
    while (q.next())
        if (!q.value(0).toString().trimmed().isEmpty())
            list << q.value(0).toString();
    return list;
}

// Describes a report without reading its rows. A column's field must equal the alias its statement
// returns, as Run() looks the fields up in the rows to convert figures and skips a field it cannot
// find.
CodedReportInfo TDM_CodedReports::Describe(CodedReport report)
{
    using F = ReportFilter;
    CodedReportInfo i;
    i.id = report;
    // Shared by the per-bill and the per-day cash desk reports. The fields are the aliases made by
    // payColumns(), the titles are what the sheet shows.
    const QList<CodedColumn> payDetail{
        moneyCol("现金", "现金收入"), moneyCol("会员储值卡", "储值卡消费"), moneyCol("积分冲减", "积分消费"),
        col("次卡", "次卡消费", QStringLiteral("#,##0.00"), 1), moneyCol("优惠券", "优惠券消费"),
        moneyCol("银行卡", "银行卡消费"), moneyCol("会员挂账", "会员挂账"), moneyCol("免单", "免单")};
    switch (report) {
    case CodedReport::SaleBillTotal: {
        i.caption = S("前台收银汇总表");
        i.filters = {F::Dates, F::Settlement, F::Operator};
        i.columns = {col("vhrBillCode", "单据号"), col("vhrAddCode", "附加号"), col("vhrBuyerCode", "顾客编码"),
                     col("vhrBuyerName", "顾客姓名"), col("vhrBuyerCardCode", "会员卡号"),
                     moneyCol("decSaleTotal", "消费合计"), moneyCol("decDiscountTotal", "折后合计"),
                     moneyCol("decPreferentialMoney", "优惠金额"), moneyCol("现金实收", "现金实收"),
                     moneyCol("现金找零", "现金找零")};
        i.columns << payDetail;
        // The field is built in the same way as the alias in payColumns(): mode 21 is
        // decPayMoney_21 in both. A mode without a name takes its field name as title, so the
        // column is never headed by nothing.
        for (const auto &mode : m_context.SaleExtraPayModes())
            i.columns << CodedColumn{QStringLiteral("decPayMoney_%1").arg(mode.first),
                                     mode.second.isEmpty() ? QStringLiteral("decPayMoney_%1").arg(mode.first) : mode.second,
                                     QStringLiteral("#.##"), 1, false};
        i.columns << moneyCol("计次结算账户额", "计次结算|账户额") << moneyCol("计次结算实收额", "计次结算|实收额")
                  << col("积分", "积分", QStringLiteral("#,##0.00"), 1);
        break;
    }
    case CodedReport::SaleBillTotalByDay:
        i.caption = S("前台收银每日汇总表");
        i.filters = {F::Dates, F::Settlement, F::Operator};
        i.columns = {col("日期", "日期", kDay)};
        // The shop's extra pay modes have no columns here; saleBillTotalByDay() asks payColumns()
        // for none of them either.
        i.columns << payDetail;
        i.columns << moneyCol("计次结算账户额", "计次结算|账户额") << moneyCol("计次结算实收额", "计次结算|实收额")
                  << col("积分", "积分", QStringLiteral("#,##0.00"), 1) << moneyCol("decSaleTotal", "消费合计")
                  << moneyCol("decDiscountTotal", "折后合计") << moneyCol("服务消费合计", "服务消费合计")
                  << moneyCol("服务折后合计", "服务折后合计") << moneyCol("产品消费合计", "产品消费合计")
                  << moneyCol("产品折后合计", "产品折后合计") << moneyCol("decPreferentialMoney", "优惠金额");
        break;
    case CodedReport::RevenueEntry:
        i.caption = S("收入明细表");
        // The workday window moves only the deposits and withdrawals, through moneyWindow(); the
        // sale bills are still chosen by calendar day.
        i.filters = {F::Dates, F::Operator, F::WorkdayWindow};
        i.columns = {col("类型", "类型"), col("日期", "日期", kDay), col("单据号", "单据号"), col("附加号", "附加号"),
                     col("顾客", "顾客"), col("会员卡号", "会员卡号"), col("服务项目", "服务项目"), col("销售产品", "销售产品"),
                     col("数量", "数量", QStringLiteral("#.##"), 1), moneyCol("单价", "单价"), moneyCol("金额", "金额"),
                     col("折扣", "折扣", QStringLiteral("#.##"), 1), moneyCol("折后金额", "折后金额"),
                     moneyCol("优惠金额", "优惠金额"), moneyCol("现金收入", "现金收入"), moneyCol("卡内消费", "卡内消费"),
                     moneyCol("积分消费", "积分消费"), col("次卡消费", "次卡消费", QStringLiteral("#.##"), 1),
                     moneyCol("优惠券", "优惠券"), moneyCol("银行卡", "银行卡"), moneyCol("会员挂账", "会员挂账"),
                     moneyCol("免单", "免单"), moneyCol("计次结算账户额", "计次结算|账户额"),
                     moneyCol("计次结算实收额", "计次结算|实收额"), moneyCol("充值金额", "充值金额"),
                     moneyCol("充值实收", "充值实收"), moneyCol("取款金额", "取款金额"), col("员工", "员工")};
        break;
    case CodedReport::RevenueTotal:
        i.caption = S("收入统计表");
        i.filters = {F::Dates, F::Operator, F::WorkdayWindow};
        i.columns = {col("日期", "日期", kDay), moneyCol("现金收入", "现金收入"), moneyCol("卡内消费", "卡内消费"),
                     moneyCol("积分消费", "积分消费"), col("次卡消费", "次卡消费", QStringLiteral("#,##0.00"), 1),
                     moneyCol("优惠券", "优惠券"), moneyCol("银行卡", "银行卡"), moneyCol("会员挂账", "会员挂账"),
                     moneyCol("免单", "免单"), moneyCol("计次结算账户额", "计次结算|账户额"),
                     moneyCol("计次结算实收额", "计次结算|实收额"), moneyCol("充值金额", "充值金额"),
                     moneyCol("实收金额", "实收金额"), moneyCol("取款金额", "取款金额")};
        i.chart = {S("日期"), QString(), 0, {S("现金收入"), S("卡内消费"), S("银行卡"), S("优惠券")}};
        break;
    case CodedReport::SaleItemTotal:
        i.caption = S("前台项目、产品汇总表");
        i.filters = {F::Dates, F::ItemType};
        i.columns = {col("服务项目", "服务项目"), col("销售产品", "销售产品"), col("分类", "分类"),
                     col("数量", "数量", QStringLiteral("#,##0.##"), 1), moneyCol("金额", "金额"),
                     moneyCol("折后金额", "折后金额")};
        // The label follows the type choice; the form sets it.
        i.chart = {QString(), S("服务项目"), 1, {S("数量"), S("金额"), S("折后金额")}};
        break;
    case CodedReport::SaleItemTypeTotal:
        i.caption = S("前台项目、产品分类汇总表");
        i.filters = {F::Dates, F::ItemType};
        i.columns = {col("服务项目分类", "服务项目分类"), col("销售产品分类", "销售产品分类"),
                     col("数量", "数量", QStringLiteral("#,##0.##"), 1), moneyCol("金额", "金额"),
                     moneyCol("折后金额", "折后金额")};
        i.chart = {QString(), S("服务项目分类"), 1, {S("数量"), S("金额"), S("折后金额")}};
        break;
    case CodedReport::EmpGainEntry:
        i.caption = S("员工提成明细表");
        i.filters = {F::Dates, F::ItemType, F::Employee};
        i.columns = {col("单据号", "单据号"), col("附加号", "附加号"), col("员工编码", "员工编码"),
                     col("员工姓名", "员工姓名"), col("服务项目", "服务项目"), col("销售产品", "销售产品"),
                     col("指定客", "指定客", {}, 2), moneyCol("折后金额", "折后金额"), moneyCol("提成金额", "提成金额"),
                     moneyCol("业绩", "业绩"), col("提成系数", "提成系数", QStringLiteral("0.##"), 1),
                     col("制单人", "制单人"), col("制单日期", "制单日期", kDay)};
        break;
    case CodedReport::EmpGainTotal:
        i.caption = S("员工提成统计表");
        // OneEmployee stands here because empGainTotal() refuses to run without a chosen employee,
        // while the detail report accepts none.
        i.filters = {F::Dates, F::OneEmployee};
        i.columns = {col("员工编码", "员工编码"), col("员工姓名", "员工姓名"), col("服务项目", "服务项目"),
                     col("销售产品", "销售产品"), col("指定客", "指定客", {}, 2), col("数量", "数量", QStringLiteral("#.##"), 1),
                     moneyCol("折后金额", "折后金额"), moneyCol("提成金额", "提成金额"), moneyCol("业绩", "业绩"),
                     col("提成系数", "提成系数", QStringLiteral("0.##"), 1), col("单据号", "单据号"),
                     col("附加号", "附加号"), col("制单人", "制单人"), col("制单时间", "制单时间")};
        break;
    case CodedReport::ExpenseEntry:
        i.caption = S("店内收、支明细表");
        i.filters = {F::Audit, F::Dates, F::ExpenseItem, F::BillType};
        i.columns = {col("vhrBillCode", "单据号"), col("dtmBillDate", "单据日期", kDay), col("vhrDoMan", "经办人"),
                     col("vhrBillType", "单据类型", {}, 2), col("vhrItemName", "收、支项目"),
                     col("decPayMoney", "收、支金额", QStringLiteral("%m"), 1), col("vhrFillMan", "制单人"),
                     col("vhrRemark", "说明")};
        // The sign is made in the statement of expense(), which multiplies the amount by -1 unless
        // the bill is an income.
        i.note = S("店内支出以负数显示");
        break;
    case CodedReport::ExpenseItemTotal:
        i.caption = S("店内收、支项目汇总表");
        i.filters = {F::Audit, F::Dates, F::ExpenseItem, F::BillType};
        i.columns = {col("vhrItemName", "收、支项目"), col("PayMoney", "收、支金额", QStringLiteral("%m"), 1)};
        i.note = S("店内支出以负数显示");
        break;
    case CodedReport::CentConvertGiftEntry:
        i.caption = S("积分兑换礼品明细表");
        // The dates count only when the user switches them on; otherwise the exchanges of the
        // whole history are read.
        i.filters = {F::OptionalDates, F::CardNo};
        // Apart from the gift's name, these fields are the table's own column names, because the
        // detail statement in centGift() selects a.*. A renamed table column would leave its
        // column on the sheet without a source.
        i.columns = {col("vhrMemberCardNO", "会员卡号"), col("vhrMemberName", "姓名"), col("vhrMemberCardType", "卡类型"),
                     col("vhrGiftName", "兑换礼品"), col("decAmount", "兑换数量", QStringLiteral("0.##"), 1),
                     col("decCentPrice", "兑换单价", QStringLiteral("0.##"), 1),
                     col("decTotalCent", "兑换积分", QStringLiteral("0.##"), 1),
                     col("decCentSurplus", "剩余积分", QStringLiteral("0.##"), 1), col("vhrCreateMan", "操作员"),
                     col("dtmCreateTime", "操作时间")};
        break;
    case CodedReport::CentConvertGiftTotal:
        i.caption = S("积分兑换礼品汇总表");
        i.filters = {F::OptionalDates, F::CardNo};
        i.columns = {col("vhrGiftName", "兑换产品"), col("decAmount", "兑换数量", QStringLiteral("0.##"), 1),
                     col("decTotalCent", "兑换积分", QStringLiteral("0.##"), 1)};
        break;
    }
    return i;
}

namespace {

// The member module hands its deposit and withdrawal lists over as texts;
// in a figure column (one that stands right) such a text is put back as the
// number it is, so the grid, the print and the workbook all take a figure
// rather than the text "1,000.00".
void figuresAsNumbers(CodedResult &r, const QList<CodedColumn> &columns)
{
    for (const CodedColumn &column : columns) {
        const int field = r.rows.fieldIndex(column.field);
        // Text columns are passed over on purpose: a bill code such as "00123" would lose its
        // zeros if it were turned into a number.
        if (column.alignment != 1 || field < 0)
            continue;
        for (std::size_t row = 0; row < r.rows.rows.size(); ++row) {
            // Cells that already hold a number or nothing are left as they are; a cell is touched
            // only when it holds a string.
            const QVariant v = r.rows.rows.value(row, field);
            if (v.typeId() != QMetaType::QString)
                continue;
            const QString text = v.toString().trimmed();
            bool ok = false;
            const double number = text.toDouble(&ok);
            // "1000.00" becomes the number 1000, a blank text becomes an empty cell, and a text
            // that does not parse stays as it was, so nothing the member module sent is lost.
            if (ok || text.isEmpty())
                r.rows.rows.set(row, field, ok ? QVariant(number) : QVariant());
        }
    }
}

} // namespace

// A report's exception passes straight through to the caller, so there is no half-filled result to
// handle.
CodedResult TDM_CodedReports::Run(CodedReport report, const ReportChoices &c)
{
    CodedResult r;
    switch (report) {
    case CodedReport::SaleBillTotal: r = saleBillTotal(c); break;
    case CodedReport::SaleBillTotalByDay: r = saleBillTotalByDay(c); break;
    case CodedReport::RevenueEntry: r = revenueEntry(c); break;
    case CodedReport::RevenueTotal: r = revenueTotal(c); break;
    case CodedReport::SaleItemTotal: r = saleItems(c, false); break;
    case CodedReport::SaleItemTypeTotal: r = saleItems(c, true); break;
    case CodedReport::EmpGainEntry: r = empGainEntry(c); break;
    case CodedReport::EmpGainTotal: r = empGainTotal(c); break;
    case CodedReport::ExpenseEntry: r = expense(c, false); break;
    case CodedReport::ExpenseItemTotal: r = expense(c, true); break;
    case CodedReport::CentConvertGiftEntry: r = centGift(c, false); break;
    case CodedReport::CentConvertGiftTotal: r = centGift(c, true); break;
    }
    // Must follow the report method, since it works on the finished rows. Footers and summary rows
    // have been made by then from the cells as they were delivered.
    figuresAsNumbers(r, Describe(report).columns);
    return r;
}

namespace {

// Settlement and operator, as the bill summaries filter them.
void settlementAndOperator(const ReportChoices &c, Conditions &cond)
{
    // The choice runs opposite to the flag: choice 0 (settled) looks for 1, choice 1 (unsettled)
    // looks for 0, and another value reads both kinds of bill.
    if (c.settlement == 0)
        cond.add(QStringLiteral(" and a.intIsAccount=?"), 1);
    else if (c.settlement == 1)
        cond.add(QStringLiteral(" and a.intIsAccount=?"), 0);
    cond.text += S(" 结算情况:") + TDM_CodedReports::SettlementCaption(c.settlement);
    // Ids start above 0, so 0 stands for no operator chosen. The condition's value and the name on
    // the sheet come from separate fields of the choices, and the caller must keep them in step.
    if (c.operatorId > 0) {
        cond.add(QStringLiteral(" and a.intAccountManID = ?"), c.operatorId);
        cond.text += S(" 制单人:") + c.operatorName;
    }
}

} // namespace

CodedResult TDM_CodedReports::saleBillTotal(const ReportChoices &c)
{
    // Here both dates are required; the per-day report below accepts an open side instead.
    checkDates(c, "请输入单据日期");
    Conditions cond;
    cond.days(QStringLiteral("a.dtmFillDate"), c.begin, c.end);
    cond.text = S(" 单据日期:从") + c.begin.toString(kDay) + S(" 到 ") + c.end.toString(kDay);
    settlementAndOperator(c, cond);
    // Read once and used for both the statement and the footers, so the two cannot disagree on the
    // modes even if the shop's setting changes in between.
    const auto extras = m_context.SaleExtraPayModes();
    // Grouped in the order the date index gives the bills (a bill has one
    // date), so the payment lines are summed as they come instead of being
    // sorted first; the bills are put in number order here, which costs far
    // less than sorting whole result rows in the database.
    const QString sql =
        QStringLiteral("select a.intID, a.vhrBillCode, a.vhrAddCode, a.vhrBuyerCode, a.vhrBuyerName, a.vhrBuyerCardCode, "
                       "a.intBuyerSex, %1 as decSaleTotal, %2 as decDiscountTotal, %3 as decPreferentialMoney, %4 "
                       "from Sale_Bill a join Sale_BillPayDetails p on a.intID = p.intBillID and p.intType=1 "
                       "where %5%6 group by a.dtmFillDate, a.intID")
            .arg(merged("decSaleTotal"), merged("decDiscountTotal"), merged("decPreferentialMoney"), payColumns(extras),
                 kValid, cond.sql);
    // The inner join on payment lines of type 1 means that a bill without a sale payment does not
    // appear at all.
    SqliteCursor q(m_db, sql, cond.values);
    CodedResult r;
    r.rows = q.readAll();
    // Works because a.intID is the first selected column. Moving another column in front of it
    // would order the sheet by that one.
    sortByFirstNumber(r.rows);
    r.conditionText = cond.text;
    r.footers.insert(QStringLiteral("vhrBillCode"), S("合计"));
    // One row is one bill here, so the row count is the number of bills.
    r.footers.insert(QStringLiteral("vhrAddCode"), records(r.rows.size()));
    // Sex 1 is counted as a woman and 2 as a man. A bill with another value or none is in neither
    // count, so the two may add up to less than the number of bills.
    r.footers.insert(QStringLiteral("vhrBuyerCode"), S("女客:") + QString::number(countWhere(r.rows, QStringLiteral("intBuyerSex"), 1)));
    r.footers.insert(QStringLiteral("vhrBuyerName"), S("男客:") + QString::number(countWhere(r.rows, QStringLiteral("intBuyerSex"), 2)));
    sumFooters(r, {QStringLiteral("decSaleTotal"), QStringLiteral("decDiscountTotal"), QStringLiteral("decPreferentialMoney"),
                   S("现金实收"), S("现金找零"), S("现金"), S("会员储值卡"), S("积分冲减"), S("优惠券"), S("银行卡"),
                   S("会员挂账"), S("免单"), S("计次结算账户额"), S("计次结算实收额")},
               money);
    // Count card uses and points are quantities, so they get the plain number format and not the
    // currency one.
    sumFooters(r, {S("次卡"), S("积分")}, number);
    for (const auto &mode : extras) {
        const QString field = QStringLiteral("decPayMoney_%1").arg(mode.first);
        const double sum = sumOf(r.rows, field);
        // The same mask as these columns have in Describe(), so the footer reads like the cells
        // above it.
        r.footers.insert(field, FormatFloat(QStringLiteral("#.##"), sum));
        r.footerValues.insert(field, sum);
    }
    return r;
}

CodedResult TDM_CodedReports::saleBillTotalByDay(const ReportChoices &c)
{
    Conditions cond;
    // An empty date editor leaves that side open. The text below is made from the raw dates, so an
    // open side shows as a blank there.
    cond.days(QStringLiteral("a.dtmFillDate"), beginOf(c), endOf(c));
    cond.text = S(" 单据日期:从") + c.begin.toString(kDay) + S(" 到 ") + c.end.toString(kDay);
    settlementAndOperator(c, cond);
    // Three sums per day over the same bills (those with a sale payment):
    // their payments, their totals and their lines, joined by day here, so
    // no bill is read through another's rows.
    const QString paid = QStringLiteral(" and exists (select 1 from Sale_BillPayDetails q where q.intBillID = a.intID and q.intType=1)");
    // Joining the payment lines is right for the payments themselves, as each line adds its own
    // amount. Cutting the time off with date() makes the key by which the three parts are joined.
    const QString paysSql = QStringLiteral("select date(a.dtmFillDate) as 日期, %3 from Sale_Bill a join Sale_BillPayDetails p "
                                           "on p.intBillID = a.intID and p.intType=1 where %1%2 group by date(a.dtmFillDate)")
                                .arg(kValid, cond.sql, payColumns({}));
    // The payments are only tested with `exists` and not joined: a bill of 100 paid with 60 in
    // cash and 40 by card would otherwise count its total twice, giving 200.
    const QString totalsSql = QStringLiteral("select date(a.dtmFillDate) as 日期, sum(ifnull(a.decSaleTotal,0)) as decSaleTotal, "
                                             "sum(ifnull(a.decDiscountTotal,0)) as decDiscountTotal, "
                                             "sum(ifnull(a.decPreferentialMoney,0)) as decPreferentialMoney "
                                             "from Sale_Bill a where %1%2%3 group by date(a.dtmFillDate)")
                                  .arg(kValid, cond.sql, paid);
    // Services are item type 1 and products type 2; a line of another type adds to none of the
    // four sums. A day whose bills have no lines is missing from this part and keeps its zeros.
    const QString linesSql = QStringLiteral("select date(a.dtmFillDate) as 日期, "
                                            "ifnull(sum(ifnull(e.decTotal,0)) filter (where e.intItemType=1), 0) as 服务消费合计, "
                                            "ifnull(sum(ifnull(e.decDiscountTotal,0)) filter (where e.intItemType=1), 0) as 服务折后合计, "
                                            "ifnull(sum(ifnull(e.decTotal,0)) filter (where e.intItemType=2), 0) as 产品消费合计, "
                                            "ifnull(sum(ifnull(e.decDiscountTotal,0)) filter (where e.intItemType=2), 0) as 产品折后合计 "
                                            "from Sale_Bill a join Sale_BillEntry e on e.intBillID = a.intID "
                                            "where %1%2%3 group by date(a.dtmFillDate)")
                                 .arg(kValid, cond.sql, paid);
    CodedResult r;
    // This list decides the order of the cells in a row. payColumns() also returns the cash
    // tendered and the change, which are not listed here and are therefore dropped below.
    r.rows.fields = QStringList{S("日期"), S("现金"), S("会员储值卡"), S("积分冲减"), S("次卡"), S("优惠券"), S("银行卡"),
                                S("会员挂账"), S("免单"), S("计次结算账户额"), S("计次结算实收额"), S("积分"),
                                QStringLiteral("decSaleTotal"), QStringLiteral("decDiscountTotal"), S("服务消费合计"),
                                S("服务折后合计"), S("产品消费合计"), S("产品折后合计"), QStringLiteral("decPreferentialMoney")};
    // Keyed by the day text, so walking the map at the end gives the rows in date order without a
    // sort.
    QMap<QString, QVariantList> days;
    // One set of values serves the three statements, because each contains the condition fragment
    // once and has no other question mark.
    for (const QString &sql : {paysSql, totalsSql, linesSql}) {
        SqliteCursor q(m_db, sql, cond.values);
        const SheetRows part = q.readAll();
        // Maps the position of a column in this part to its position in the finished row; -1 marks
        // one the sheet does not show.
        QList<int> into;
        for (const QString &f : part.fields)
            into << r.rows.fieldIndex(f);
        for (const QVariantList &row : part.rows) {
            // The first part that mentions a day creates its row, and later parts fill their own
            // cells in it. The columns of the parts do not overlap apart from the day, so
            // assigning instead of adding is enough.
            QVariantList &day = days[row.value(0).toString()];
            if (day.isEmpty()) {
                // Starting from 0.0 gives a day a figure in every value column, even where a part
                // has nothing for it.
                day = QVariantList(r.rows.fields.size(), 0.0);
                day[0] = row.value(0);
            }
            for (int k = 1; k < part.fields.size(); ++k)
                if (into[k] >= 0)
                    day[into[k]] = row.value(k);
        }
    }
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        r.rows.rows.push_back(it.value());
    r.conditionText = cond.text;
    // One row is one day, so this counts the days that had bills.
    r.footers.insert(S("日期"), S("合计:") + QString::number(r.rows.size()));
    sumFooters(r, {S("现金"), S("会员储值卡"), S("积分冲减"), S("优惠券"), S("银行卡"), S("会员挂账"), S("免单"),
                   S("计次结算账户额"), S("计次结算实收额"), QStringLiteral("decSaleTotal"), QStringLiteral("decDiscountTotal"),
                   S("服务消费合计"), S("服务折后合计"), S("产品消费合计"), S("产品折后合计"),
                   QStringLiteral("decPreferentialMoney")},
               money);
    sumFooters(r, {S("次卡"), S("积分")}, number);
    return r;
}

namespace {

// The sixteen value columns the revenue details total.
QStringList revenueValues()
{
    // The order matters twice in revenueEntry(): it is the order of the columns on the sheet and
    // the index into the running totals. Each name is summed as a number there, so a text column
    // must not be added.
    return {S("金额"), S("折后金额"), S("优惠金额"), S("现金收入"), S("卡内消费"), S("积分消费"), S("次卡消费"),
            S("优惠券"), S("银行卡"), S("会员挂账"), S("免单"), S("计次结算账户额"), S("计次结算实收额"),
            S("充值金额"), S("充值实收"), S("取款金额")};
}

// The revenue reports' bills: the days and an operator.
Conditions revenueConditions(const ReportChoices &c)
{
    Conditions cond;
    // Gives only the days and the operator; the callers put kSettledValid in front, which also
    // supplies the first condition the fragment needs.
    cond.days(QStringLiteral("a.dtmFillDate"), beginOf(c), endOf(c));
    cond.text = S(" 日期:从") + c.begin.toString(kDay) + S(" 到 ") + c.end.toString(kDay);
    if (c.operatorId > 0) {
        cond.add(QStringLiteral(" and a.intAccountManID = ?"), c.operatorId);
        cond.text += S(" 制单人:") + c.operatorName;
    }
    return cond;
}

// The sale payment sums of the revenue reports, in their order: cash, card,
// points, count card, coupon, bank card, member credit, free of charge,
// pay mode 7 booked and received; named with `names` when given.
// The pay mode each of those sums adds up and the payment value it takes;
// the count card's count shows as a decimal.
struct RevenuePay
{
    int mode;
    // A column of the payment line. It must also stand in kRevenuePayValues, because PaySums finds
    // its cursor column by searching that list.
    const char *value;
};
// The position in this table is the position of the sum everywhere: in the names given to
// revenuePays(), in PaySums and in the payment columns of revenueEntry(). Mode 7 has two entries,
// so one payment line of that mode feeds two sums.
constexpr RevenuePay kRevenuePays[] = {{1, "decPayMoney"}, {2, "decPayMoney"},  {3, "decCentDesc"},
                                       {4, "intPayTime"},  {5, "decPayMoney"},  {6, "decPayMoney"},
                                       {10, "decPayMoney"}, {8, "decPayMoney"}, {7, "decPayMoney"},
                                       {7, "decRealMoney"}};
// This mode's value is a number of uses, stored as a whole number, and both ways of summing turn
// it into a decimal.
constexpr int kCountCardMode = 4;
// The payment values the revenue details read of each payment line, after
// its bill and pay mode.
const char *const kRevenuePayValues[] = {"decPayMoney", "decCentDesc", "intPayTime", "decRealMoney"};

QString revenuePays(const QStringList &names = {})
{
    QStringList columns;
    // The third entry, mode 3 with decCentDesc, gives the filtered sum of p.decCentDesc followed
    // by " as " and the third name. Names are matched by position, and a sum beyond the end of
    // `names` gets no alias.
    for (int i = 0; i < int(std::size(kRevenuePays)); ++i) {
        const RevenuePay &pay = kRevenuePays[i];
        const QByteArray value = "ifnull(p." + QByteArray(pay.value) + ",0)";
        QString sum = paySum(pay.mode, value.constData());
        // Multiplying by 1.00 makes SQLite return a real where the sum of whole numbers would be
        // an integer.
        if (pay.mode == kCountCardMode)
            sum += QStringLiteral(" * 1.00");
        columns << sum + (i < names.size() ? QStringLiteral(" as ") + names[i] : QString());
    }
    return columns.join(QStringLiteral(", "));
}

// The revenue reports' window of deposits and withdrawals.
void moneyWindow(IReportMemberMoney &money, const ReportChoices &c, QDateTime &start, QDateTime &finish)
{
    const QDate begin = beginOf(c), end = endOf(c);
    // The business-day window is asked for only when the user chose it. If it was not chosen or
    // cannot be given, both times are set here: 1 to 3 March becomes 00:00:00 on the 1st to
    // 23:59:59 on the 3rd, whatever the failed call may have left in them.
    if (!c.workdayWindow || !money.BusinessDayWindow(begin, end, start, finish)) {
        start = QDateTime(begin, QTime(0, 0));
        finish = QDateTime(end, QTime(23, 59, 59));
    }
}

// A bill's ten sale payment sums, in the order of revenuePays(), added up
// from its payment lines (bill, pay mode, then kRevenuePayValues) as the
// statement's sums add them: a mode without lines gives a whole 0, whole
// numbers add up to a whole number, and the count card's count is a decimal.
class PaySums
{
public:
    PaySums()
    {
        // Finds once, for each sum, which cursor column holds its value, so add() does no name
        // search per payment line. Columns 0 and 1 are the bill and the pay mode, hence the 2:
        // decCentDesc is second in the list and is read from column 3, decRealMoney is fourth and
        // is read from column 5.
        for (std::size_t k = 0; k < std::size(kRevenuePays); ++k) {
            const auto *value = std::find_if(std::begin(kRevenuePayValues), std::end(kRevenuePayValues),
                                             [&](const char *v) { return qstrcmp(v, kRevenuePays[k].value) == 0; });
            m_columns[k] = 2 + int(value - std::begin(kRevenuePayValues));
        }
    }
    void clear()
    {
        // Call it before the lines of the next bill are added, or that bill carries on the sums of
        // the one before. The column positions stay.
        for (Sum &s : m_sums)
            s = Sum();
    }
    void add(const SqliteCursor &q)
    {
        // A payment line without a mode gets -1, which no entry of the table has, so it adds to no
        // sum.
        const qint64 mode = q.isNull(1) ? -1 : q.int64(1);
        for (std::size_t k = 0; k < std::size(kRevenuePays); ++k) {
            // The loop goes on after a match because one mode may feed several sums, as mode 7
            // does.
            if (kRevenuePays[k].mode != mode)
                continue;
            Sum &s = m_sums[k];
            const int column = m_columns[k];
            // A null value adds nothing and does not turn the sum into a decimal, just as
            // ifnull(...,0) adds a whole 0 in the statement.
            if (q.isNull(column))
                continue;
            if (q.isInteger(column)) {
                const qint64 v = q.int64(column);
                // Whole numbers go into both totals, since a later line may still bring a
                // fraction: 100 and then 50.5 ends as real 150.5, while 100 and 50 ends as the
                // whole 150.
                s.whole += v;
                s.real += double(v);
            } else {
                s.real += q.real(column);
                s.fraction = true;
            }
        }
    }
    // Writes one cell for each entry of kRevenuePays from `into` onwards, so the caller must
    // provide that much room.
    void cells(SheetCell *into) const
    {
        for (std::size_t k = 0; k < std::size(kRevenuePays); ++k) {
            const Sum &s = m_sums[k];
            if (s.fraction || kRevenuePays[k].mode == kCountCardMode)
                into[k] = SheetCell::OfDouble(s.real);
            else
                into[k] = SheetCell::OfLongLong(s.whole);
        }
    }

private:
    struct Sum
    {
        // Holds only the whole-number lines and is complete only while `fraction` is false; `real`
        // includes every line that was added.
        qint64 whole = 0;
        double real = 0;
        bool fraction = false;
    };
    std::array<Sum, std::size(kRevenuePays)> m_sums{};
    std::array<int, std::size(kRevenuePays)> m_columns{};
};

} // namespace

CodedResult TDM_CodedReports::revenueEntry(const ReportChoices &c)
{
    QDateTime start, finish;
    // The window is for the deposits and withdrawals read at the end; the sale bills go by the
    // days in the conditions below.
    moneyWindow(m_money, c, start, finish);
    Conditions cond = revenueConditions(c);
    // The bills in date and number order with their subtotals, and their
    // lines and payments in the same bill order, each bill's lines before
    // its subtotal. The date-and-number index gives all three reads in that
    // order, so they are walked side by side and nothing is sorted or held
    // twice. A bill's payments are summed here: ten filtered sums per bill
    // in the statement cost more than reading the payment lines.
    const QString order = QStringLiteral("a.dtmFillDate, a.vhrBillCode, a.intID");
    // All three statements must use this same order, because the walk below matches them bill by
    // bill. The bill number comes last so that two bills with the same time and code still do not
    // mix their lines.
    const QString billsSql =
        QStringLiteral("select a.intID, a.dtmFillDate, a.vhrBillCode, a.vhrAddCode, a.vhrBuyerName, "
                       "a.vhrBuyerCardCode, %3, %4, %5 from Sale_Bill a where %1%2 order by %6")
            .arg(kSettledValid, cond.sql, merged("decSaleTotal"), merged("decDiscountTotal"), merged("decPreferentialMoney"),
                 order);
    // The list is joined with ", p." and so becomes p.decPayMoney, p.decCentDesc, p.intPayTime,
    // p.decRealMoney, the column order PaySums counts on. A bill without a sale payment has no row
    // here and gets zero sums.
    const QString paysSql =
        QStringLiteral("select a.intID, p.intPayMode, p.%4 "
                       "from Sale_Bill a join Sale_BillPayDetails p on p.intBillID = a.intID and p.intType=1 "
                       "where %1%2 order by %3")
            .arg(kSettledValid, cond.sql, order,
                 QStringList(std::begin(kRevenuePayValues), std::end(kRevenuePayValues)).join(QStringLiteral(", p.")));
    // The column positions matter: the cells are read by number into `l`, and `fromLine` below
    // repeats this order.
    const QString linesSql =
        QStringLiteral("select b.intBillID, b.intItemType, b.vhrItemName, b.decAmount, "
                       "b.decPrice, b.decTotal, b.decDiscount, b.decDiscountTotal, b.vhrEmployeeName "
                       "from Sale_Bill a join Sale_BillEntry b on b.intBillID = a.intID where %1%2 order by %3, b.intID")
            .arg(kSettledValid, cond.sql, order);
    // The three cursors are open together and move forward side by side, each with the same
    // conditions, so a line or payment read here belongs to a bill that billQuery also returns.
    SqliteCursor billQuery(m_db, billsSql, cond.values);
    SqliteCursor payQuery(m_db, paysSql, cond.values);
    SqliteCursor lineQuery(m_db, linesSql, cond.values);

    CodedResult r;
    r.conditionText = cond.text;
    // The first column tells the kind of row: 0 a bill line, -1 a bill subtotal, 1 a deposit, 2 a
    // withdrawal, and 3, 4 and 5 the desk, money and grand totals.
    r.rows.fields = QStringList{S("intType"), S("类型"), S("日期"), S("单据号"), S("附加号"), S("顾客"), S("会员卡号"),
                                S("服务项目"), S("销售产品"), S("数量"), S("单价"), S("折扣")}
                    + revenueValues() + QStringList{S("员工"), S("intID")};
    const int width = int(r.rows.fields.size());
    SheetRowStore &store = r.rows.rows;
    // The row width has to be known before rows are appended as bare arrays of cells.
    store.setWidth(width);
    const auto at = [&r](const char *field) { return r.rows.fieldIndex(S(field)); };
    const int kType = 0, kKind = 1, kDayAt = at("日期"), kCode = at("单据号"), kAdd = at("附加号"), kBuyer = at("顾客"),
              kCard = at("会员卡号"), kService = at("服务项目"), kProduct = at("销售产品"), kAmount = at("数量"),
              kPrice = at("单价"), kDiscount = at("折扣"), kTotal = at("金额"), kDiscounted = at("折后金额"),
              kEmployee = at("员工"), kBill = at("intID");
    // The discount is the last column of billsSql; the ten after it are in the order of
    // kRevenuePays. Changing either order alone would put amounts under the wrong heading.
    const QList<int> payColumns{at("优惠金额"), at("现金收入"), at("卡内消费"), at("积分消费"), at("次卡消费"), at("优惠券"),
                                at("银行卡"), at("会员挂账"), at("免单"), at("计次结算账户额"), at("计次结算实收额")};
    // Makes an empty row for the entries that do not come from the three cursors; cells not set
    // later stay null.
    const auto blank = [width](int type, const QVariant &kind) {
        QVariantList row(width);
        row[0] = type;
        row[1] = kind;
        return row;
    };
    // Where each cell of a line row and of a subtotal row comes from: the
    // bill's cells, the line's, or a constant; a row is then copied out in
    // one pass. Cells are typed and their texts kept once in the store, so a
    // line repeating its bill's date, number and customer costs no copy.
    const int billColumns = 9, billWidth = 8 + int(payColumns.size());
    // One cell per column of linesSql. The bill's array has 19: nine read from billsSql and ten
    // payment sums behind them.
    const int lineWidth = 9;
    // The pick lists below keep addresses of these cells, so neither vector may be resized after
    // this point. Only the contents change from row to row.
    std::vector<SheetCell> b(static_cast<std::size_t>(billWidth)), l(static_cast<std::size_t>(lineWidth));
    const SheetCell none, lineType = SheetCell::OfInt(0), subtotalType = SheetCell::OfInt(-1),
                          desk = store.cellOf(QVariant(S("前台")));
    // Also picked by address, so setting it anew for each bill is enough to change the subtotal
    // row.
    SheetCell subtotalCode;
    const QString subtotal = S(":小计");
    QString code;
    // A column nobody claims below points at the empty cell, so it comes out blank, such as the
    // deposit columns of a bill line.
    std::vector<const SheetCell *> linePick(std::size_t(width), &none), subtotalPick(std::size_t(width), &none);
    linePick[kType] = &lineType;
    subtotalPick[kType] = &subtotalType;
    linePick[kKind] = subtotalPick[kKind] = &desk;
    {
        // The bill's own columns; its subtotal shows its code with ":小计".
        const int fromBill[] = {kBill, kDayAt, kCode, kAdd, kBuyer, kCard, kTotal, kDiscounted};
        // `k` is the column number in billsSql. The first six, from bill number to card number,
        // are repeated on each line; 6 and 7 are the bill's totals and go to the subtotal alone,
        // because a line shows its own amounts.
        for (int k = 0; k < int(std::size(fromBill)); ++k) {
            subtotalPick[fromBill[k]] = &b[k];
            if (k < 6)
                linePick[fromBill[k]] = &b[k];
        }
        // Must come after the loop, which has just pointed this column at the bare bill code.
        subtotalPick[kCode] = &subtotalCode;
        for (int k = 0; k < payColumns.size(); ++k)
            subtotalPick[payColumns[k]] = &b[8 + k];
        const int fromLine[] = {kBill, kService, kProduct, kAmount, kPrice, kTotal, kDiscount, kDiscounted, kEmployee};
        // Starts at 1 because the bill number already comes from the bill's cells. Slots 1 and 2
        // do not keep the type and name as read: readLine() turns them into the service cell and
        // the product cell.
        for (int k = 1; k < int(std::size(fromLine)); ++k)
            linePick[fromLine[k]] = &l[k];
    }
    std::vector<SheetCell> row(static_cast<std::size_t>(width));
    // Follows the pointers at the moment of the call, so the bill's, line's and subtotal's cells
    // must be filled in before it runs.
    const auto push = [&store, &row](const std::vector<const SheetCell *> &pick) {
        for (std::size_t i = 0; i < pick.size(); ++i)
            row[i] = *pick[i];
        store.appendRow(row.data());
    };
    const auto read = [&store](SqliteCursor &q, SheetCell *into, int from, int to) {
        // Column i of the cursor lands in slot i, from `from` up to but not including `to`.
        for (int i = from; i < to; ++i)
            into[i] = q.cell(i, store);
    };
    // The desk total of each value column, added subtotal by subtotal in
    // the sheet's order from the very cells the subtotal rows show, so the
    // rows are not walked again for it.
    const QStringList values = revenueValues();
    // Taken from subtotalPick, so this must stay below the code that fills it. The deposit and
    // withdrawal columns point at the empty cell here.
    std::vector<const SheetCell *> totalCells;
    for (const QString &f : values)
        totalCells.push_back(subtotalPick[std::size_t(r.rows.fieldIndex(f))]);
    // Indexed by position in `values`, as is the list `m` for the money rows further down.
    QList<double> d(values.size(), 0.0);
    // The bill of the line read ahead; it means something only while readLine() last returned
    // true.
    qint64 lineBill = 0;
    const auto readLine = [&lineQuery, &l, &read, &lineBill, &store] {
        const bool more = lineQuery.next();
        if (more) {
            lineBill = lineQuery.int64(0);
            // The item's name shows as a service or a product by its type.
            const qint64 type = lineQuery.isNull(1) ? 0 : lineQuery.int64(1);
            // The cells outlive the row, so both are emptied first; otherwise a product line after
            // a service line would still show the service's name.
            l[1] = l[2] = SheetCell();
            // Type 1 fills slot 1, the service column, and type 2 fills slot 2, the product
            // column. Another type shows no name.
            if (type == 1 || type == 2)
                l[std::size_t(type)] = lineQuery.cell(2, store);
            read(lineQuery, l.data(), 3, lineWidth);
        }
        return more;
    };
    // Plays the same part for the payments as `lineBill` does for the lines.
    qint64 payBill = 0;
    const auto readPay = [&payQuery, &payBill] {
        const bool more = payQuery.next();
        if (more)
            payBill = payQuery.int64(0);
        return more;
    };
    PaySums pays;
    // Both are read one row ahead, so each loop below can see whether the waiting row belongs to
    // the current bill.
    bool line = readLine(), pay = readPay();
    while (billQuery.next()) {
        read(billQuery, b.data(), 0, billColumns);
        const qint64 bill = billQuery.int64(0);
        pays.clear();
        // Takes the payments up to the first one of another bill and leaves that one waiting. A
        // waiting row that matched no later bill would hold back all behind it, which is why the
        // order and the conditions of the statements must agree.
        for (; pay && payBill == bill; pay = readPay())
            pays.add(payQuery);
        pays.cells(&b[billColumns]);
        // A bill without a code gets an empty subtotal code and not a bare ":小计". A code A12
        // becomes "A12:小计".
        if (b[2].kind == SheetCell::Null) {
            subtotalCode = SheetCell();
        } else {
            // Made in one reused buffer and copied into the store once.
            code.clear();
            if (b[2].kind == SheetCell::Text)
                code += store.textOf(b[2]);
            else
                code += store.valueOf(b[2]).toString();
            code += subtotal;
            subtotalCode = store.addText(code);
        }
        // A bill without lines skips this and shows only its subtotal.
        for (; line && lineBill == bill; line = readLine())
            push(linePick);
        push(subtotalPick);
        // Only subtotals are added, not the lines, so no amount is counted twice. A bill under a
        // parent adds 0 for its totals, as merged() made it.
        for (std::size_t k = 0; k < totalCells.size(); ++k)
            d[qsizetype(k)] += store.numberOf(*totalCells[k]);
    }
    // From here on the rows are deposits and withdrawals; the totals below start at this index and
    // need not pass over the bills again.
    const std::size_t firstMoneyRow = r.rows.rows.size();
    // Cells are set by field name, and the name must be one of the sheet's fields because its
    // position is used without a check.
    const auto add = [&r, &blank](int type, const QString &kind, const QHash<QString, QVariant> &values) {
        QVariantList row = blank(type, kind);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            row[r.rows.fieldIndex(it.key())] = it.value();
        r.rows.rows.push_back(std::move(row));
    };
    // The window and the operator are handed over, so the member module does the filtering;
    // nothing is filtered again here.
    const SheetRows deposits = m_money.SaveMoneyBills(start, finish, c.operatorId);
    for (std::size_t i = 0; i < deposits.rows.size(); ++i) {
        QHash<QString, QVariant> v;
        v.insert(S("日期"), deposits.value(i, QStringLiteral("dtmCreateTime")));
        v.insert(S("单据号"), deposits.value(i, QStringLiteral("vhrCode")));
        v.insert(S("顾客"), deposits.value(i, QStringLiteral("vhrMemberName")));
        v.insert(S("会员卡号"), deposits.value(i, QStringLiteral("vhrMemberCardNO")));
        // A deposit's cash, coupon and bank card amounts share the columns of the sale bills, so
        // the grand total of such a column covers both.
        v.insert(S("现金收入"), deposits.value(i, S("现金收入")));
        for (const char *f : {"优惠券", "银行卡", "会员挂账", "免单", "充值金额"})
            v.insert(S(f), deposits.value(i, S(f)));
        // The source calls the amount received 实收金额, the sheet 充值实收, so this one cannot go through
        // the loop above.
        v.insert(S("充值实收"), deposits.value(i, S("实收金额")));
        v.insert(S("员工"), deposits.value(i, QStringLiteral("vhrCreateMan")));
        add(1, S("存款"), v);
    }
    const SheetRows withdrawals = m_money.Withdrawals(start, finish, c.operatorId);
    for (std::size_t i = 0; i < withdrawals.rows.size(); ++i) {
        QHash<QString, QVariant> v;
        v.insert(S("日期"), withdrawals.value(i, QStringLiteral("dtmTime")));
        v.insert(S("单据号"), withdrawals.value(i, QStringLiteral("vhrBillCode")));
        v.insert(S("顾客"), withdrawals.value(i, QStringLiteral("vhrMemberName")));
        v.insert(S("会员卡号"), withdrawals.value(i, QStringLiteral("vhrCardNO")));
        // The amount goes into its own column as delivered and is not taken off the cash column.
        v.insert(S("取款金额"), withdrawals.value(i, QStringLiteral("decMoney")));
        v.insert(S("员工"), withdrawals.value(i, QStringLiteral("vhrCreateMan")));
        add(2, S("取款"), v);
    }
    // A sheet without rows stays empty; otherwise three total rows of zeros would stand alone.
    if (!r.rows.rows.empty()) {
        const int typeColumn = 0;
        QHash<QString, QVariant> desk, money, all;
        QList<int> columns;
        for (const QString &f : values)
            columns << r.rows.fieldIndex(f);
        // Each column is summed row by row in the sheet's order.
        QList<double> m(columns.size(), 0.0);
        // The desk rows already have their totals in `d`; this sums just the rows appended after
        // them.
        for (std::size_t i = firstMoneyRow; i < store.size(); ++i) {
            const int type = store.value(i, typeColumn).toInt();
            if (type == 1 || type == 2)
                for (int k = 0; k < columns.size(); ++k)
                    m[k] += store.number(i, columns[k]);
        }
        // Cash of 300 from the desk and 500 from deposits gives 300, 500 and 800 in the three
        // total rows.
        for (int k = 0; k < values.size(); ++k) {
            desk.insert(values[k], d[k]);
            money.insert(values[k], m[k]);
            all.insert(values[k], d[k] + m[k]);
        }
        // Taken before the totals are appended, so it is the index of the first of them; the three
        // are marked as summary rows by counting on from it.
        const int first = r.rows.size();
        add(3, S("前台合计"), desk);
        add(4, S("存取款合计"), money);
        add(5, S("总合计"), all);
        r.summaryRows << first << first + 1 << first + 2;
    }
    return r;
}

CodedResult TDM_CodedReports::revenueTotal(const ReportChoices &c)
{
    QDateTime start, finish;
    moneyWindow(m_money, c, start, finish);
    Conditions cond = revenueConditions(c);
    // The names are matched by position with kRevenuePays, so this list must keep that table's
    // order.
    const QString sql =
        QStringLiteral("select date(a.dtmFillDate) as 日期, %3 "
                       "from Sale_Bill a join Sale_BillPayDetails p on p.intBillID = a.intID and p.intType=1 "
                       "where %1%2 group by date(a.dtmFillDate)")
            .arg(kSettledValid, cond.sql,
                 revenuePays({S("现金收入"), S("卡内消费"), S("积分消费"), S("次卡消费"), S("优惠券"), S("银行卡"), S("会员挂账"),
                              S("免单"), S("计次结算账户额"), S("计次结算实收额")}));
    SqliteCursor q(m_db, sql, cond.values);
    const SheetRows sale = q.readAll();

    // Positions 1 to 10 carry the same names as the sale statement's aliases, which the loop
    // filling `salePairs` depends on. The last three come from the member module.
    const QStringList fields{S("日期"), S("现金收入"), S("卡内消费"), S("积分消费"), S("次卡消费"), S("优惠券"),
                             S("银行卡"), S("会员挂账"), S("免单"), S("计次结算账户额"), S("计次结算实收额"),
                             S("充值金额"), S("实收金额"), S("取款金额")};
    // One row per day: each source adds to the day's row.
    QMap<QString, QHash<QString, double>> days;
    // Adds and does not overwrite, because sale bills and deposits both bring cash, coupon, bank
    // card, member credit and free amounts for one day: 200 cash from sales and 100 from deposits
    // show as 300. A pair names the source field first, then the sheet's.
    const auto merge = [&days](const SheetRows &rows, const QList<QPair<QString, QString>> &pairs) {
        for (std::size_t i = 0; i < rows.rows.size(); ++i) {
            // Ten characters are the day part of "yyyy-MM-dd", so sources that send a time as well
            // still meet in one row.
            const QString day = rows.value(i, S("日期")).toString().left(10);
            QHash<QString, double> &row = days[day];
            for (const auto &p : pairs)
                row[p.second] += rows.value(i, p.first).toDouble();
        }
    };
    QList<QPair<QString, QString>> salePairs;
    for (int i = 1; i <= 10; ++i)
        salePairs << qMakePair(fields[i], fields[i]);
    merge(sale, salePairs);
    merge(m_money.SaveMoneyDays(start, finish, c.operatorId),
          {{S("现金收入"), S("现金收入")}, {S("优惠券"), S("优惠券")}, {S("银行卡"), S("银行卡")},
           {S("会员挂账"), S("会员挂账")}, {S("免单"), S("免单")}, {S("充值金额"), S("充值金额")},
           {S("实收金额"), S("实收金额")}});
    merge(m_money.WithdrawalDays(start, finish, c.operatorId), {{S("取款金额"), S("取款金额")}});

    CodedResult r;
    r.conditionText = cond.text;
    r.rows.fields = fields;
    // The map is sorted by the day text, so the days come out in date order. A day that has only
    // deposits or withdrawals gets a row too.
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        QVariantList row{it.key()};
        // A field no source gave for this day yields 0.0, the default of a double.
        for (int i = 1; i < fields.size(); ++i)
            row << it.value().value(fields[i]);
        r.rows.rows.push_back(row);
    }
    r.footers.insert(S("日期"), S("合计"));
    QStringList moneyFields = fields.mid(1);
    // The count card column is a number of uses, so it leaves the currency list and is formatted
    // as a plain number on the line after next.
    moneyFields.removeAll(S("次卡消费"));
    sumFooters(r, moneyFields, money);
    sumFooters(r, {S("次卡消费")}, number);
    return r;
}

CodedResult TDM_CodedReports::saleItems(const ReportChoices &c, bool byCategory)
{
    Conditions cond;
    cond.days(QStringLiteral("a.dtmFillDate"), beginOf(c), endOf(c));
    cond.text = S(" 单据日期:从") + c.begin.toString(kDay) + S(" 到 ") + c.end.toString(kDay);
    CodedResult r;
    // Called before the statement is put together, as it adds to its conditions. The two names
    // given are the service and the product column of the chosen layout, so the right one gets
    // hidden.
    itemTypeChoice(c, cond, "b.intItemType", r, byCategory ? "服务项目分类" : "服务项目",
                   byCategory ? "销售产品分类" : "销售产品");
    // In the item layout the stored name and category are part of the group, so an item sold under
    // two names gets two rows. A line is split by type into the service or the product column, and
    // the other stays null.
    const QString sql = byCategory
        ? QStringLiteral("select iif(b.intItemType=1, b.vhrItemType, null) as 服务项目分类, "
                         "iif(b.intItemType=2, b.vhrItemType, null) as 销售产品分类, sum(ifnull(b.decAmount,0)) as 数量, "
                         "sum(ifnull(b.decTotal,0)) as 金额, sum(ifnull(b.decDiscountTotal,0)) as 折后金额 "
                         "from Sale_Bill a join Sale_BillEntry b on b.intBillID = a.intID where %1%2 "
                         "group by iif(b.intItemType=1, b.vhrItemType, null), iif(b.intItemType=2, b.vhrItemType, null) "
                         "order by 1, 2")
        : QStringLiteral("select b.intItemID, iif(b.intItemType=1, b.vhrItemName, null) as 服务项目, "
                         "iif(b.intItemType=2, b.vhrItemName, null) as 销售产品, b.vhrItemType as 分类, "
                         "sum(ifnull(b.decAmount,0)) as 数量, sum(ifnull(b.decTotal,0)) as 金额, "
                         "sum(ifnull(b.decDiscountTotal,0)) as 折后金额 "
                         "from Sale_Bill a join Sale_BillEntry b on b.intBillID = a.intID where %1%2 "
                         "group by b.intItemID, iif(b.intItemType=1, b.vhrItemName, null), "
                         "iif(b.intItemType=2, b.vhrItemName, null), b.vhrItemType order by b.intItemID");
    SqliteCursor q(m_db, sql.arg(kSettledValid, cond.sql), cond.values);
    // Replaces only the rows; the hidden column noted earlier must remain in `r`.
    r.rows = q.readAll();
    r.conditionText = cond.text;
    // The label has to stand in a visible column. With products chosen the service column is
    // hidden, so it moves to the product one.
    const QString first = byCategory ? (c.itemType == 2 ? S("销售产品分类") : S("服务项目分类"))
                                     : (c.itemType == 2 ? S("销售产品") : S("服务项目"));
    r.footers.insert(first, S("合计"));
    sumFooters(r, {S("数量")}, number);
    sumFooters(r, {S("金额"), S("折后金额")}, money);
    return r;
}

namespace {

// One row per serving share: a line served by two employees gives two rows, each with the line's
// full quantity and discounted amount but its own gain and turnover. The null columns keep places
// that readEmpGain() fills. The line's and the share's numbers must stay the last two columns,
// since it cuts those off the sheet.
QString empGainSql(const QString &where)
{
    // The employee's code and name and the bill's time are filled in by
    // readEmpGain: twenty employees looked up for every serving row, and the
    // bill's date read twice, cost more than copying the cells.
    return QStringLiteral(
               "select a.intID, a.vhrBillCode as 单据号, a.vhrAddCode as 附加号, c.intEmployeeID as 员工编码, "
               "null as 员工姓名, iif(b.intItemType=1, b.vhrItemName, null) as 服务项目, "
               "iif(b.intItemType=2, b.vhrItemName, null) as 销售产品, "
               "iif(c.bitIsAssigner<>0, '是', '否') as 指定客, b.decAmount as 数量, b.decDiscountTotal as 折后金额, "
               "ifnull(c.decGainMoney,0) as 提成金额, c.decTurnoverMoney as 业绩, a.decGainMoneyRote as 提成系数, "
               "a.vhrFillMan as 制单人, a.dtmFillDate as 制单日期, null as 制单时间, a.intBuyerSex, "
               "b.intItemType, b.intItemID, c.bitIsAssigner, b.intID, c.intID "
               "from Sale_Bill a join Sale_BillEntry b on b.intBillID = a.intID "
               "join Sale_EntryEmployee c on c.intSaleEntryID = b.intID "
               "where (c.intID>0) and %1%2")
        .arg(kSettledValid, where);
}

// The rows of empGainSql in the order of their bill, line and serving row.
// SQLite would sort a year's wide rows in a temporary tree; the three
// numbers are read beside the cells (the last two columns, not kept) and
// the rows put in their order here, which the date index mostly gives
// already.
SheetRows readEmpGain(DbConnection &db, const QString &where, const QVariantList &values)
{
    SheetRows r;
    SqliteCursor q(db, empGainSql(where), values);
    // Leaves out the two trailing sort numbers, which are still read from the cursor for the keys.
    const int width = q.columnCount() - 2;
    for (int i = 0; i < width; ++i)
        r.fields << q.columnName(i);
    const int codeAt = r.fieldIndex(S("员工编码")), nameAt = r.fieldIndex(S("员工姓名")),
              dayAt = r.fieldIndex(S("制单日期")), timeAt = r.fieldIndex(S("制单时间"));
    r.rows.setWidth(width);
    // Each employee's code and name, kept once in the rows' store; one no
    // longer on file shows neither.
    QHash<qint64, std::pair<SheetCell, SheetCell>> employees;
    {
        // Read whole and once, before the rows. The cells are made in this sheet's own store, so
        // they can be copied into its rows directly.
        SqliteCursor e(db, QStringLiteral("select intID, vhrCode, vhrName from Employee"));
        while (e.next())
            employees.insert(e.int64(0), std::make_pair(e.cell(1, r.rows), e.cell(2, r.rows)));
    }
    std::vector<SheetCell> row(static_cast<std::size_t>(width));
    std::vector<std::array<qint64, 3>> keys;
    while (q.next()) {
        for (int i = 0; i < width; ++i)
            if (i != codeAt)
                row[std::size_t(i)] = q.cell(i, r.rows);
        // A missing number and a number not found both end at cend(), which leaves code and name
        // empty while the row itself is kept.
        const auto employee = q.isNull(codeAt) ? employees.cend() : employees.constFind(q.int64(codeAt));
        if (employee == employees.cend())
            row[std::size_t(codeAt)] = row[std::size_t(nameAt)] = SheetCell();
        else
            std::tie(row[std::size_t(codeAt)], row[std::size_t(nameAt)]) = *employee;
        // Day and time show the same stored moment; the day column has a date format in Describe()
        // and the time column has none. The day cell must have been read before this.
        row[std::size_t(timeAt)] = row[std::size_t(dayAt)];
        r.rows.appendRow(row.data());
        // Bill, line and share number, compared in that order. They are read while the cursor
        // still stands on this row.
        keys.push_back({q.int64(0), q.int64(width), q.int64(width + 1)});
    }
    // Rows that already arrive in order skip the sort. Otherwise the positions are sorted by key:
    // (8,20,31) followed by (5,11,14) gives the order 1, 0.
    if (!std::is_sorted(keys.begin(), keys.end())) {
        std::vector<std::size_t> order(keys.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&keys](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
        r.rows.reorder(order);
    }
    return r;
}

// Customers of the rows, each bill counted once: women, men.
QPair<int, int> customers(const SheetRows &rows)
{
    // A bill has a row for each share, so its number is remembered: three rows of one bill make
    // one customer. Bills whose sex is neither 1 nor 2 are in neither count.
    QSet<int> seen;
    int women = 0, men = 0;
    const int billAt = rows.fieldIndex(QStringLiteral("intID")), sexAt = rows.fieldIndex(QStringLiteral("intBuyerSex"));
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        const int bill = rows.rows.value(i, billAt).toInt();
        if (seen.contains(bill))
            continue;
        seen.insert(bill);
        const int sex = rows.rows.value(i, sexAt).toInt();
        women += sex == 1;
        men += sex == 2;
    }
    return {women, men};
}

} // namespace

CodedResult TDM_CodedReports::empGainEntry(const ReportChoices &c)
{
    Conditions cond;
    cond.days(QStringLiteral("a.dtmFillDate"), beginOf(c), endOf(c));
    cond.text = S(" 单据日期:从") + c.begin.toString(kDay) + S(" 到 ") + c.end.toString(kDay);
    CodedResult r;
    itemTypeChoice(c, cond, "b.intItemType", r, "服务项目", "销售产品");
    if (c.employeeId > 0) {
        // Takes the same open-ended dates as days() above, since the number span and the dates
        // must describe the same range.
        cond.employeeShares(c.employeeId, beginOf(c), endOf(c));
        cond.text += S(" 员工:") + c.employeeName;
    }
    r.rows = readEmpGain(m_db, cond.sql, cond.values);
    r.conditionText = cond.text;
    const auto [women, men] = customers(r.rows);
    r.footers.insert(S("单据号"), S("合计"));
    r.footers.insert(S("附加号"), S("女客数:") + QString::number(women));
    r.footers.insert(S("员工编码"), S("男客数:") + QString::number(men));
    // The sum of the two counts beside it, so a bill without a known sex is not part of it.
    r.footers.insert(S("员工姓名"), S("总客数:") + QString::number(women + men));
    // Counts rows, that is servings asked for by the customer, and not bills; the text must equal
    // the one empGainSql() writes.
    const int designated = countWhere(r.rows, S("指定客"), S("是"));
    r.footers.insert(S("指定客"), QString::number(designated));
    r.footerValues.insert(S("指定客"), designated);
    sumFooters(r, {S("折后金额"), S("提成金额"), S("业绩")}, money);
    return r;
}

CodedResult TDM_CodedReports::empGainTotal(const ReportChoices &c)
{
    // Without an employee the report would mix the shares of the whole staff into one statement of
    // gains, so it stops before reading.
    if (c.employeeId <= 0)
        throw Exception(S("请选择员工"));
    Conditions cond;
    cond.days(QStringLiteral("a.dtmFillDate"), beginOf(c), endOf(c));
    cond.text = S(" 单据日期:从") + c.begin.toString(kDay) + S(" 到 ") + c.end.toString(kDay);
    cond.employeeShares(c.employeeId, beginOf(c), endOf(c));
    cond.text += S(" 员工:") + c.employeeName;
    CodedResult r;
    r.rows = readEmpGain(m_db, cond.sql, cond.values);
    r.conditionText = cond.text;

    // Accumulators: 1 all, 2 women, 3 men, 4 designated, 5 not designated,
    // 6 services, 7 products, then one per item in order of first sight.
    struct Acc
    {
        // For the fixed entries this is their place in the list plus one. For the item entries
        // added later it is 5 for a service and 6 for a product.
        int type = 0;
        QString name;
        // The flag of add() decides what is counted here, so its meaning depends on the
        // accumulator.
        int designated = 0;
        double amount = 0, discounted = 0, gain = 0, turnover = 0;
        void add(const SheetRows &rows, std::size_t i, bool countDesignated)
        {
            amount += rows.value(i, S("数量")).toDouble();
            discounted += rows.value(i, S("折后金额")).toDouble();
            gain += rows.value(i, S("提成金额")).toDouble();
            turnover += rows.value(i, S("业绩")).toDouble();
            if (countDesignated)
                ++designated;
        }
    };
    // The code below reaches these by position, 0 to 6, and takes everything from 7 on as items. A
    // new fixed entry would shift both.
    QList<Acc> acc{{1, S("合计")},          {2, S("女客数")},      {3, S("男客数")},       {4, S("指定客合计")},
                   {5, S("非指定客合计")}, {6, S("服务项目合计")}, {7, S("销售产品合计")}};
    // Comparing with the bill before is enough, because readEmpGain() puts the rows of one bill
    // next to each other.
    int lastBill = -1;
    const std::size_t details = r.rows.rows.size();
    for (std::size_t i = 0; i < details; ++i) {
        const bool designated = r.rows.value(i, QStringLiteral("bitIsAssigner")).toInt() != 0;
        const int itemType = r.rows.value(i, QStringLiteral("intItemType")).toInt();
        acc[0].add(r.rows, i, designated);
        const int bill = r.rows.value(i, QStringLiteral("intID")).toInt();
        // For the customer counts `amount` is used as a plain counter, raised once per bill and
        // not per row.
        if (bill != lastBill) {
            lastBill = bill;
            const int sex = r.rows.value(i, QStringLiteral("intBuyerSex")).toInt();
            if (sex == 1)
                acc[1].amount += 1;
            else if (sex == 2)
                acc[2].amount += 1;
        }
        // Counts the row in either case, so the second entry holds the number of servings not
        // asked for: five servings with two designated give 2 and 3.
        acc[designated ? 3 : 4].add(r.rows, i, true);
        if (itemType == 1 || itemType == 2) {
            acc[itemType == 1 ? 5 : 6].add(r.rows, i, designated);
            const QString name = r.rows.value(i, itemType == 1 ? S("服务项目") : S("销售产品")).toString();
            // Skips the fixed entries, whose types 5 and 6 mean something else. Name and type are
            // compared together, so a service and a product of the same name stay apart.
            auto found = std::find_if(acc.begin() + 7, acc.end(), [&](const Acc &a) {
                return a.name == name && a.type == (itemType == 1 ? 5 : 6);
            });
            if (found == acc.end()) {
                acc << Acc{itemType == 1 ? 5 : 6, name};
                // Appending may move the list's memory, so the iterator is taken anew.
                found = acc.end() - 1;
            }
            found->add(r.rows, i, designated);
        }
    }
    // Builds the row in field order, leaving fields not given empty, and marks it as a summary
    // row. Its index is noted before the row is pushed, while the size still equals it.
    const auto append = [&r](const QHash<QString, QVariant> &values) {
        QVariantList row;
        for (const QString &f : r.rows.fields)
            row << values.value(f);
        r.summaryRows << r.rows.size();
        r.rows.rows.push_back(row);
    };
    const auto valuesOf = [](const Acc &a) {
        QHash<QString, QVariant> v;
        v.insert(S("指定客"), a.designated);
        v.insert(S("数量"), a.amount);
        v.insert(S("折后金额"), a.discounted);
        v.insert(S("提成金额"), a.gain);
        v.insert(S("业绩"), a.turnover);
        return v;
    };
    // An empty row sets the summary off from the details. It and the fixed totals are added even
    // when the employee has no servings.
    append({});
    QHash<QString, QVariant> total = valuesOf(acc[0]);
    const int women = int(acc[1].amount), men = int(acc[2].amount);
    total.insert(S("员工编码"), S("合计:"));
    total.insert(S("员工姓名"), Format(S("女客数:%0:d"), {women}));
    total.insert(S("服务项目"), Format(S("男客数:%0:d"), {men}));
    total.insert(S("销售产品"), Format(S("总客数:%0:d"), {women + men}));
    append(total);
    // The captions stand in the service column for these three; the product total comes separately
    // because its caption belongs in the product column.
    for (int k : {3, 4, 5}) {
        QHash<QString, QVariant> v = valuesOf(acc[k]);
        v.insert(S("服务项目"), acc[k].name);
        append(v);
    }
    QHash<QString, QVariant> products = valuesOf(acc[6]);
    products.insert(S("销售产品"), acc[6].name);
    append(products);
    // True once at least one service or product was seen, so the heading does not appear over an
    // empty list.
    if (acc.size() > 7) {
        QHash<QString, QVariant> heading;
        heading.insert(S("员工编码"), S("项目汇总:"));
        append(heading);
        for (int k = 7; k < acc.size(); ++k) {
            QHash<QString, QVariant> v = valuesOf(acc[k]);
            v.insert(acc[k].type == 5 ? S("服务项目") : S("销售产品"), acc[k].name);
            append(v);
        }
    }
    return r;
}

CodedResult TDM_CodedReports::expense(const ReportChoices &c, bool byItem)
{
    Conditions cond;
    // These tests take no value, so they are added to the fragment directly; going through add()
    // would bind one too many.
    if (c.audit == 0)
        cond.sql += QStringLiteral(" and a.dtmAuditTime is null");
    else if (c.audit == 1)
        cond.sql += QStringLiteral(" and a.dtmAuditTime is not null");
    cond.text = S("审核情况:") + AuditCaption(c.audit);
    checkDates(c, "请输入单据日期");
    cond.days(QStringLiteral("a.dtmBillDate"), c.begin, c.end);
    cond.text += S(" 单据日期:从") + c.begin.toString(kDay) + S(" 到 ") + c.end.toString(kDay);
    if (!c.item.isEmpty()) {
        // The item is on the bill's line, so with this condition bills without lines drop out.
        // Without it the left join keeps them, with an empty item and amount.
        cond.add(QStringLiteral(" and b.vhrItemName=?"), c.item);
        cond.text += S(" 收、支项目:") + c.item;
    }
    // Both are needed: the switch that turns the filter on and a real type number.
    if (c.useBillType && c.billType > 0) {
        cond.add(QStringLiteral(" and a.intBillType=?"), c.billType);
        cond.text += S(" 单据类型:") + c.billTypeName;
    }
    const QString from = QStringLiteral("from Expense_Bill a left join Expense_BillEntry b on a.intID = b.intBillID "
                                        "where (a.intIsDel is null or a.intIsDel = 0) and (a.dtmBackOutTime is null)");
    // Income, type 2, counts as plus and other types as minus: an income of 500 and an expense of
    // 120 show as 500 and -120 and give a footer of 380.
    const QString sql = byItem
        ? QStringLiteral("select b.vhrItemName, sum(b.decPayMoney * iif(a.intBillType = 2, 1, -1)) as PayMoney %1%2 "
                         "group by b.vhrItemName")
              .arg(from, cond.sql)
        : QStringLiteral("select a.intID, a.vhrBillCode, a.dtmBillDate, a.vhrDoMan, b.vhrItemName, "
                         "b.decPayMoney * iif(a.intBillType = 2, 1, -1) as decPayMoney, a.vhrFillMan, a.vhrRemark, "
                         "a.intBillType, iif(a.intBillType = 2, '收入', '支出') as vhrBillType %1%2 order by a.intID, b.intID")
              .arg(from, cond.sql);
    SqliteCursor q(m_db, sql, cond.values);
    CodedResult r;
    r.rows = q.readAll();
    r.conditionText = cond.text;
    if (byItem) {
        r.footers.insert(QStringLiteral("vhrItemName"), Format(S("合计 记录数:%d"), {r.rows.size()}));
        sumFooters(r, {QStringLiteral("PayMoney")}, money);
    } else {
        r.footers.insert(QStringLiteral("vhrBillCode"), S("合计"));
        r.footers.insert(QStringLiteral("dtmBillDate"), records(r.rows.size()));
        sumFooters(r, {QStringLiteral("decPayMoney")}, money);
    }
    return r;
}

CodedResult TDM_CodedReports::centGift(const ReportChoices &c, bool total)
{
    Conditions cond;
    // With the dates off, neither the check nor the day condition applies, so empty editors are
    // accepted.
    if (c.useDates) {
        checkDates(c, "请输入日期");
        cond.days(QStringLiteral("a.dtmCreateTime"), c.begin, c.end);
        cond.text = S(" 日期:从") + c.begin.toString(kDay) + S(" 到 ") + c.end.toString(kDay);
    }
    if (!c.cardNo.trimmed().isEmpty()) {
        // The number must match as a whole; only blanks at the ends of the typed text are dropped.
        cond.add(QStringLiteral(" and a.vhrMemberCardNO=?"), c.cardNo.trimmed());
        cond.text += S(" 卡号:") + c.cardNo.trimmed();
    }
    // "a.intID > 0" gives the where clause its first condition, so the fragment may start with "
    // and " or be empty. The left join keeps exchanges whose gift is no longer on file: they show
    // without a name, and in the totals they fall together in one nameless row.
    const QString sql = total
        ? QStringLiteral("select b.vhrName as vhrGiftName, sum(a.decAmount) as decAmount, sum(a.decTotalCent) as decTotalCent "
                         "from CentConvertGift a left join Gift b on a.intGiftID = b.intID where a.intID > 0 %1 "
                         "group by b.vhrName")
        : QStringLiteral("select a.*, b.vhrName as vhrGiftName from CentConvertGift a left join Gift b on a.intGiftID = b.intID "
                         "where a.intID > 0 %1 order by a.intID");
    SqliteCursor q(m_db, sql.arg(cond.sql), cond.values);
    CodedResult r;
    r.rows = q.readAll();
    r.conditionText = cond.text;
    if (total) {
        r.footers.insert(QStringLiteral("vhrGiftName"), S("合计"));
    } else {
        r.footers.insert(QStringLiteral("vhrMemberCardNO"), S("合计"));
        r.footers.insert(QStringLiteral("vhrMemberName"), records(r.rows.size()));
    }
    // Both layouts return these two fields under the same names, so one call serves them. Amounts
    // and points are not money, hence the plain decimal format.
    sumFooters(r, {QStringLiteral("decAmount"), QStringLiteral("decTotalCent")}, fixed);
    return r;
}

} // namespace quellix
