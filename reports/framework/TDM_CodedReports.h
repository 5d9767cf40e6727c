#pragma once

#include "core/data/SheetRows.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quellix {

class DbConnection;
class IReportContext;
class IReportMemberMoney;

// The coded reports of the front desk, the shop's income and expense and
// the points exchanges.
enum class CodedReport {
    SaleBillTotal,
    SaleBillTotalByDay,
    RevenueEntry,
    RevenueTotal,
    SaleItemTotal,
    SaleItemTypeTotal,
    EmpGainEntry,
    EmpGainTotal,
    ExpenseEntry,
    ExpenseItemTotal,
    CentConvertGiftEntry,
    CentConvertGiftTotal,
};

// The filters a report's left panel offers.
enum class ReportFilter {
    Dates,          // "从" ... " 到 "
    OptionalDates,  // check box "日期" enabling the dates, " 至 "
    Settlement,     // "结算情况": 已结, 未结, 全部
    Operator,       // "操作员"
    ItemType,       // 服务项目, 销售产品, 全部
    Employee,       // "员工", may stay empty
    OneEmployee,    // "员工", required
    WorkdayWindow,  // "查询存取款时,启用工作日开始时间"
    Audit,          // "审核情况："
    ExpenseItem,    // "收、支项目："
    BillType,       // "单据类型："
    CardNo,         // "卡号："
};

// A column of a report: its field, title ("band|title"), display format
// (a number pattern, "yyyy-MM-dd", "%m" for money) and alignment
// (0 left, 1 right, 2 centre).
struct CodedColumn
{
    QString field;
    QString title;
    QString format;
    int alignment = 0;
    bool hidden = false;
};

// The chart a report offers: the fields given as the x values and the x
// labels, the kind it opens with (0 line, 1 bar) and the fields plotted.
// A report without plotted fields has no chart.
struct CodedChart
{
    QString valueField;
    QString labelField;
    int kind = 0;
    QStringList valueFields;

    bool present() const { return !valueFields.isEmpty(); }
};

struct CodedReportInfo
{
    CodedReport id = CodedReport::SaleBillTotal;
    QString caption;
    QList<ReportFilter> filters;
    QList<CodedColumn> columns;
    // A note shown in the left panel.
    QString note;
    CodedChart chart;
};

// What the user chose in a report's left panel.
struct ReportChoices
{
    QDate begin;
    QDate end;
    bool useDates = true;
    int settlement = 0;        // 0 已结, 1 未结, 2 全部
    int operatorId = 0;
    QString operatorName;
    int itemType = 1;          // 1 服务项目, 2 销售产品, 0 全部
    int employeeId = 0;
    QString employeeName;
    bool workdayWindow = true;
    int audit = 2;             // 0 未审核, 1 已审核, 2 全部
    QString item;
    bool useBillType = false;
    int billType = 0;
    QString billTypeName;
    QString cardNo;
};

// A report's rows, the condition line of its search, the footer text under
// each field, the fields the choice hides, and the rows that are totals
// rather than bills.
struct CodedResult
{
    SheetRows rows;
    QString conditionText;
    QHash<QString, QString> footers;
    // The figures behind the footers that show one (a sum, a count).
    QHash<QString, double> footerValues;
    QStringList hiddenFields;
    QList<int> summaryRows;
};

// The queries of the coded reports. Every filter becomes a bound value;
// the only text put into a statement is the numbers of the extra pay
// modes, which come from the shop's own table.
class TDM_CodedReports
{
public:
    TDM_CodedReports(DbConnection &db, IReportContext &context, IReportMemberMoney &money);

    // The report's caption, filters and columns (the bill summary's extra
    // pay-mode columns included).
    CodedReportInfo Describe(CodedReport report);
    // Runs a search; raises the report's own text for a choice it refuses
    // ("请输入单据日期", "请选择员工", "请输入日期").
    CodedResult Run(CodedReport report, const ReportChoices &choices);

    // The lists of the left panels: active users (id, name), employees not
    // deleted, item names of the income and expense bills, bill types.
    QList<QPair<int, QString>> Operators();
    QList<QPair<int, QString>> Employees();
    QStringList ExpenseItems();
    static QList<QPair<int, QString>> BillTypes();
    static QString SettlementCaption(int settlement);
    static QString AuditCaption(int audit);

private:
    CodedResult saleBillTotal(const ReportChoices &c);
    CodedResult saleBillTotalByDay(const ReportChoices &c);
    CodedResult revenueEntry(const ReportChoices &c);
    CodedResult revenueTotal(const ReportChoices &c);
    CodedResult saleItems(const ReportChoices &c, bool byCategory);
    CodedResult empGainEntry(const ReportChoices &c);
    CodedResult empGainTotal(const ReportChoices &c);
    CodedResult expense(const ReportChoices &c, bool byItem);
    CodedResult centGift(const ReportChoices &c, bool total);

    DbConnection &m_db;
    IReportContext &m_context;
    IReportMemberMoney &m_money;
};

} // namespace quellix
