// Whether a statement's work grows with the shop's history. The manager's
// sheets, the card sheets (the card commission, the credit summary's days,
// the deposits and withdrawals), every coded and stock list of the report
// menu, the stock sheets, the wallets' trade lists (the stand-in server
// given each size's trades),
// the cashier's bill list and the cashier's paths (open, save,
// settle, void, the receipt, the merge dialog, the bill audit), and the
// cashier bill audit's own window, the check-work windows, the member list,
// the birthday reminder and the business status, run through
// the program's own modules on two shops of the scale
// generator, 10,000 and 100,000 sale bills (the same 300 bills a day and
// the same employees, so the large one holds ten times the history), over
// the same length of period. SQLite counts, for each statement, the
// machine steps it ran, the rows it stepped through a full scan and the
// sorts it made; the counts are exact, so this is no timing. A statement
// whose count on the large shop is more than half as much again as on the
// small one reads history outside its period: it fails unless listed below
// as meant, by its whole text, with its reason. Every operation must hand
// out rows at both sizes (the shops hold products of every kind, packages
// bought, lines paid from a card's times, stock of every bill type, voided
// and unaudited bills, band rules of each turnover mode and the job's gain
// settings, each day's business figures and in-shop bills, members born on
// every day of the year), and so must every read of every operation, unless named below
// with the reason it has none.
#include "app/ProgramFunctions.h"
#include "bench/BenchRemote.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Tvx_StrTools.h"
#include "members/TMemberController.h"
#include "members/ui/TfrmMemberByBirthday.h"
#include "members/ui/TfrmMemberList.h"
#include "reports/business/IBusinessSheetShop.h"
#include "reports/business/SaleStatusSheet.h"
#include "bench/ScaleCardSheets.h"
#include "bench/ScaleCashierShop.h"
#include "bench/ScaleManagerShop.h"
#include "commission/CardAndSaleGainList.h"
#include "commission/EmployeeTurnoverTotals.h"
#include "core/tools/Exceptions.h"
#include "core/widgets/QueryCondition.h"
#include "core/widgets/SheetGrid.h"
#include "reports/framework/IReportContext.h"
#include "reports/framework/IReportMemberMoney.h"
#include "reports/framework/TDM_CodedReports.h"
#include "reports/framework/TDM_StoredReports.h"
#include "reports/business/ui/Tfm_BillTrialSheet.h"
#include "reports/turnover/EmployeeSaleSummary.h"
#include "reports/turnover/MonthContrastSheet.h"
#include "payment/wallet/Tdm_Alipay.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/SaleBillList.h"
#include "sale/ui/Tfm_BillRevokeHistory.h"
#include "server/ChainScope.h"
#include "server/StandInServer.h"
#include "server/WalletTrades.h"
#include "core/gui/FunctionRegistry.h"
#include "shell/desk/TfrmNavigation2015.h"
#include "staff/CheckWorkStore.h"
#include "staff/IStaffSystem.h"
#include "staff/ui/TfrmCheckWorkLogList.h"
#include "stock/MaterialReports.h"
#include "stock/ui/StockForms.h"
#include "upload/TDM_Model_TableUpdateRecord.h"
#include "data_access/Tdm_UploadRecords.h"
#include "tests/members_extra/ExtraRemoteCall.h"
#include "tests/payment_wallet/FakeAlipayContext.h"
#include "tests/reports_business/BusinessSheetsFixture.h"
#include "tests/shell/ShellFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace quellix;
using namespace quellix::bench::scale;

namespace {

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;
// A statement this cheap at the large size is left alone whatever its
// ratio: a handful of rows of the shop's size (settings, employees).
constexpr qint64 kFloor = 2000;
constexpr double kMostGrowth = 1.5;

QString dataFolder()
{
    const QString set = qEnvironmentVariable("QUELLIX_GROWTH_SCALE_DIR");
    return set.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../growth-scale") : set;
}

// Statements whose growth is meant, each by its whole text (as counted:
// blanks run together), with its reason.
const std::map<QString, QString> &meantGrowth()
{
    static const std::map<QString, QString> meant = {
        // The days the credit summary offers are every day the shop had
        // business on: one hop through the date indexes of the sales, the
        // deposits, the withdrawals and the repayments per day listed, so
        // the work follows the list's own length.
        {QStringLiteral(
            "with recursive s(d) as (select (select min(dtmFillDate) from Sale_Bill where dtmFillDate>='0' and "
            "intBackOut=0) union all select (select min(dtmFillDate) from Sale_Bill where "
            "dtmFillDate>=max(ifnull(date(substr(s.d,1,10),'+1 day'),''), s.d||' ') and intBackOut=0) from s "
            "where s.d is not null), m(d) as (select (select min(dtmBillDate) from SaveMoneyBill where "
            "dtmBillDate>='0' and 1) union all select (select min(dtmBillDate) from SaveMoneyBill where "
            "dtmBillDate>=max(ifnull(date(substr(m.d,1,10),'+1 day'),''), m.d||' ') and 1) from m where m.d is "
            "not null), w(d) as (select (select min(dtmBillDate) from Card_WithdrawalRecords where "
            "dtmBillDate>='0' and 1) union all select (select min(dtmBillDate) from Card_WithdrawalRecords where "
            "dtmBillDate>=max(ifnull(date(substr(w.d,1,10),'+1 day'),''), w.d||' ') and 1) from w where w.d is "
            "not null), r(d) as (select (select min(dtmBillDate) from Member_CreditAccountBackMoneyRecords where "
            "dtmBillDate>='0' and 1) union all select (select min(dtmBillDate) from "
            "Member_CreditAccountBackMoneyRecords where dtmBillDate>=max(ifnull(date(substr(r.d,1,10),'+1 "
            "day'),''), r.d||' ') and 1) from r where r.d is not null), a(sPeriod) as (select "
            "strftime('%Y-%m-%d', d) from s union select strftime('%Y-%m-%d', d) from m union select "
            "strftime('%Y-%m-%d', d) from w union select strftime('%Y-%m-%d', d) from r union select "
            "strftime('%Y-%m-%d', dtmCreateTime) from SaveMoneyBill where dtmBillDate is null or dtmBillDate='') "
            "select a.sPeriod from a where a.sPeriod is not null Order by a.sPeriod desc"),
         QStringLiteral("the list of business days is the whole history's, a step per day listed")},
        // The member list's pager says how many members the shop has (its
        // page reads only its own rows).
        {QStringLiteral("select count(*) as intCount from su_member_Info m where (m.intIsDel=0 or m.intIsDel is null)"),
         QStringLiteral("the member list counts every member the shop has")},
    };
    return meant;
}

struct Counts
{
    qint64 steps = 0;
    qint64 fullScanSteps = 0;
    qint64 sorts = 0;
    qint64 rows = 0;
    int runs = 0;
};
using Tally = std::map<QString, Counts>;

// Statements that list every record of a kind, as their window asks: their
// rows, and so their work, follow the history (or the members). Each may grow only as the
// rows it hands out do: the rows it steps through a full scan are at most
// this many times the rows it hands out, so it reads its records through an
// index of those records alone and never walks the table they are kept in.
constexpr qint64 kScanPerRowListed = 2;
const std::map<QString, QString> &everyRecordLists()
{
    static const std::map<QString, QString> lists = {
        // The void history lists every voided bill the shop ever had.
        {QStringLiteral(
            "select b.vhrBillCode as \"账单号\", b.vhrBuyerCardCode as \"会员卡号\", b.vhrBuyerName as \"会员姓名\", "
            "b.dtmAccountTime as \"结算时间\", b.dtmFillDate as \"单日期\", b.vhrAddCode as \"附加号\", h.dtmRevokeTime "
            "as \"作废时间\", coalesce(u.vhrName, b.vhrBackOutMan) as \"作废操作员\", b.dtmCreateTime as \"开单时间\" "
            "from Sale_Bill b left join sys_BillRevokeHistory h on h.intCate=1 and h.intBillID=b.intID left join "
            "BasicData_SysUser u on u.intID=h.intSYSUserID where ifnull(b.intBackOut,0)<>0 order by h.intID is "
            "null, h.intID desc, b.intID desc"),
         QStringLiteral("the void history is the whole history's, a row per voided bill listed")},
        // The birthday reminder lists every member born on the day, and a
        // shop with more members has more of them.
        {QStringLiteral(
            "select m.intID as ID, m.vhrCode as Code, m.vhrName as Name, m.vhrSex as Sex, m.vhrBirthDay as Birth, "
            "m.intIsCNBirth as IsCNBirth, m.vhrShortCode as ShortCode, m.vhrShortCode as vhrShortCode, m.vhrTel as Tel, "
            "m.vhrMobilePhone as MobilePhone, m.vhrAddress as Address, m.vhrPostCode as PostCode, m.vhrSketchImage as "
            "vhrSketchImage, m.vhrMainImage as vhrMainImage, m.dtmCreateTime as CreateTime, m.intMemberCreditAccountID as "
            "MemberCreditAccountID, m.decCreditLimitMoney as decCreditLimitMoney, m.decCreditLimitMoney as "
            "decValidLimitMoney, a.decMoneySurplus as MoneySurplus, a.decMoneySurplus as decCreditAccountSurplus, (select "
            "count(*) from su_member_CardInfo k where k.intMemberID=m.intID) as CardCount, :0 as ShopID, null as "
            "CreateMan, null as Remark, null as EditTime, null as Introducer, null as CardID, null as EditMan from "
            "su_member_Info m left join su_member_Account a on a.intID=m.intMemberCreditAccountID where (m.intIsDel=0 or "
            "m.intIsDel is null) and (strftime('%m-%d', m.vhrBirthDay) between :1 and :2) order by m.vhrCode limit :3 "
            "offset :4"),
         QStringLiteral("the birthday reminder lists every member born on the day, a row per member listed")},
    };
    return lists;
}

// What is wrong with a statement of the lists above at a size, or nothing.
QString everyRecordListWrong(const Counts &c)
{
    if (c.fullScanSteps <= kFloor || c.fullScanSteps <= kScanPerRowListed * c.rows)
        return QString();
    return QStringLiteral("steps through %1 rows by a full scan to hand out %2").arg(c.fullScanSteps).arg(c.rows);
}

QString normalised(const char *sql)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString::fromUtf8(sql).replace(blanks, QStringLiteral(" ")).trimmed();
}

// SQLite's own counts of every statement run on one connection, read when
// the statement ends a run (and, for one still open, when taken).
class StatementCounts
{
public:
    explicit StatementCounts(DbConnection &db)
    {
        const QVariant handle = db.database().driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3 *const *>(handle.constData());
        if (m_handle)
            sqlite3_trace_v2(m_handle, SQLITE_TRACE_PROFILE | SQLITE_TRACE_ROW, &StatementCounts::profiled, this);
    }
    ~StatementCounts()
    {
        if (m_handle)
            sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
    }
    StatementCounts(const StatementCounts &) = delete;
    StatementCounts &operator=(const StatementCounts &) = delete;

    bool ok() const { return m_handle != nullptr; }
    Tally take()
    {
        for (sqlite3_stmt *s = sqlite3_next_stmt(m_handle, nullptr); s; s = sqlite3_next_stmt(m_handle, s))
            add(s);
        Tally t;
        t.swap(m_tally);
        return t;
    }

private:
    static int profiled(unsigned event, void *self, void *statement, void *)
    {
        auto *counts = static_cast<StatementCounts *>(self);
        if (event == SQLITE_TRACE_ROW)
            ++counts->m_rows[static_cast<sqlite3_stmt *>(statement)];
        else
            counts->add(static_cast<sqlite3_stmt *>(statement));
        return 0;
    }
    void add(sqlite3_stmt *s)
    {
        const auto pending = m_rows.find(s);
        const qint64 rows = pending == m_rows.end() ? 0 : pending->second;
        if (pending != m_rows.end())
            m_rows.erase(pending);
        const int steps = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
        const int scans = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        const int sorts = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_SORT, 1);
        if (steps == 0 && scans == 0 && sorts == 0)
            return;
        Counts &c = m_tally[normalised(sqlite3_sql(s))];
        c.steps += steps;
        c.fullScanSteps += scans;
        c.sorts += sorts;
        c.rows += rows;
        ++c.runs;
    }

    sqlite3 *m_handle = nullptr;
    // The rows each statement handed out in its current run.
    std::map<sqlite3_stmt *, qint64> m_rows;
    Tally m_tally;
};

// The cashier's bill list of the last day: its open bills, its settled
// bills and its voided ones, each counted and listed, and a bill found by
// its whole additional number.
struct CashierOperation
{
    const char *name;
    SaleBillList::Filter (*filter)(const QDate &day);
};
SaleBillList::Filter ofDay(const QDate &day, SaleBillList::State state, bool voided)
{
    SaleBillList::Filter f;
    f.from = f.to = day;
    f.state = state;
    f.voided = voided;
    return f;
}
const CashierOperation kCashierOperations[] = {
    {"CashierOpenBills", [](const QDate &day) { return ofDay(day, SaleBillList::Open, false); }},
    {"CashierSettledBills", [](const QDate &day) { return ofDay(day, SaleBillList::Settled, false); }},
    {"CashierVoidedBills", [](const QDate &day) { return ofDay(day, SaleBillList::Settled, true); }},
    {"CashierBillByAddCode",
     [](const QDate &day) {
         SaleBillList::Filter f;
         f.kind = SaleBillList::Filter::AddCode;
         f.text = day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
         return f;
     }},
};
constexpr std::size_t kOperationCount = std::size(kCashierOperations);

// The report menu's lists, each over the shop's last thirty days: every
// coded report (walked by its number, so a report added to the list is
// counted too) and every stock list report (walked over the stock
// functions' numbers as the menu opens them), the stock list run as its
// window runs it with the find dialog's day range on the bill's date.
constexpr int kMenuDays = 30;

struct MenuHost final : IReportContext, IReportMemberMoney
{
    explicit MenuHost(QDate day) : now(day, QTime(18, 0)) {}
    QDateTime Now() override { return now; }
    QString ShopName() override { return QStringLiteral("门店"); }
    QString UserName() override { return QStringLiteral("管理员"); }
    void NeedPurview(int) override {}
    QList<QPair<int, QString>> SaleExtraPayModes() override { return {}; }
    bool BusinessDayWindow(const QDate &begin, const QDate &end, QDateTime &start, QDateTime &finish) override
    {
        start = QDateTime(begin, QTime(0, 0));
        finish = QDateTime(end.addDays(1), QTime(0, 0));
        return true;
    }
    SheetRows SaveMoneyBills(const QDateTime &, const QDateTime &, int) override { return {}; }
    SheetRows SaveMoneyDays(const QDateTime &, const QDateTime &, int) override { return {}; }
    SheetRows Withdrawals(const QDateTime &, const QDateTime &, int) override { return {}; }
    SheetRows WithdrawalDays(const QDateTime &, const QDateTime &, int) override { return {}; }
    QDateTime now;
};

std::vector<CodedReport> codedReports()
{
    std::vector<CodedReport> all;
    for (int k = int(CodedReport::SaleBillTotal); k <= int(CodedReport::CentConvertGiftTotal); ++k)
        all.push_back(CodedReport(k));
    return all;
}

std::vector<int> stockListReports()
{
    std::vector<int> all;
    for (int id = 400; id < 500; ++id) {
        StockForms::ListReport r;
        if (StockForms::GetListReport(id, r))
            all.push_back(id);
    }
    return all;
}

// The menu's lists as named operations over one shop: what each runs.
std::vector<std::pair<QString, std::function<void()>>> menuLists(ManagerShop &shop, TDM_CodedReports &coded,
                                                                 TDM_StoredReports &stored, Tdm_Alipay &alipay)
{
    std::vector<std::pair<QString, std::function<void()>>> lists;
    const QDate day = shop.shopLastDay();
    for (const CodedReport report : codedReports()) {
        ReportChoices c;
        c.begin = day.addDays(1 - kMenuDays);
        c.end = day;
        c.itemType = 0;
        c.employeeId = ManagerShop::kEmployee;
        lists.emplace_back(QStringLiteral("Coded %1 %2").arg(int(report)).arg(coded.Describe(report).caption),
                           [&coded, report, c] { coded.Run(report, c); });
    }
    // Every row a statement gives is read, as the list shows them all.
    const auto readAll = [&shop](const QString &sql, const QVariantList &params) {
        QSqlQuery q = shop.db().query(sql, params);
        while (q.next()) {
        }
    };
    const QVariantList days{day.addDays(1 - kMenuDays).toString(Qt::ISODate), day.toString(Qt::ISODate)};
    for (const int id : stockListReports()) {
        lists.emplace_back(QStringLiteral("StockList %1").arg(id), [readAll, id, days] {
            StockForms::ListReport r;
            StockForms::GetListReport(id, r);
            // As the list puts its statement, its own condition and the
            // find dialog's days on the bill's date together.
            readAll(QStringLiteral("Select * From  (") + r.sql + QStringLiteral(") a  Where  (") + r.condition
                        + QStringLiteral(") and (")
                        + QueryCondition::DayRange(QStringLiteral("dtmBillDate"), QStringLiteral(">="))
                        + QStringLiteral(" and ")
                        + QueryCondition::DayRange(QStringLiteral("dtmBillDate"), QStringLiteral("<=")) + QLatin1Char(')'),
                    days);
        });
    }
    // The stock sheets of their own windows: the stock and its alerts, the
    // month's stock summary and the products' summary of the period.
    lists.emplace_back(QStringLiteral("StockAmounts 409"), [readAll, &shop] {
        readAll(QStringLiteral("Select * From  (") + MaterialReports::MaterialAmtSql(shop.items().ProductItemSql())
                    + QStringLiteral(") a "),
                {});
    });
    lists.emplace_back(QStringLiteral("StockAlerts 410"), [readAll] {
        readAll(QStringLiteral("Select * From  (") + MaterialReports::AmtAlertSql() + QStringLiteral(") a "), {});
    });
    lists.emplace_back(QStringLiteral("StockMonthTotal 424"), [readAll, day] {
        QVariantList params;
        const QString sql = MaterialReports::AmtTotalSql(day.year(), day.month(), params);
        readAll(QStringLiteral("Select * From  (") + sql + QStringLiteral(") a "), params);
    });
    lists.emplace_back(QStringLiteral("ProductTotal 428"), [readAll, day] {
        QVariantList params;
        const QString sql =
            MaterialReports::TotalSql(0, QStringLiteral("所有"), day.addDays(1 - kMenuDays), day, params);
        readAll(QStringLiteral("Select * From  (") + sql + QStringLiteral(") a "), params);
    });
    // "员工业绩汇总表" of one employee's thirty days, and "每天营业对比表"
    // of the whole month thirty days back (a whole month at both sizes).
    lists.emplace_back(QStringLiteral("EmployeeSaleSummary 210"), [&shop, day] {
        EmployeeSaleSummary(shop.db()).Query(ManagerShop::kEmployee, day.addDays(1 - kMenuDays), day, true);
    });
    // The wallets' trade lists: the server's last 300 trades of the wallet,
    // each looked up among the shop's own. Every one of them is the shop's
    // (the server was given the shop's trades), so each must be found.
    for (const auto &[id, kind] : {std::pair{617, int(tpkAlipay)}, std::pair{618, int(tpkWeChatPay)}})
        lists.emplace_back(QStringLiteral("WalletTrades %1").arg(id), [&alipay, kind = kind] {
            const QList<AlipayTradeRecord> records = alipay.TradeRecords(kind);
            const auto local = std::count_if(records.begin(), records.end(), [](const AlipayTradeRecord &r) {
                return r.tradeId > 0 && r.billCate > 0 && !r.billCode.isEmpty();
            });
            if (records.size() != 300 || local != records.size())
                throw Exception(QStringLiteral("服务器列出%1笔交易，本店找到%2笔").arg(records.size()).arg(local));
        });
    // The year sheets, "员工月营业额对比表" and "项目种类月营业额比较表", of
    // the last day's year: every size ends on the same day, so that year
    // holds the same 31 days at both and the large shop only more years
    // before it.
    for (const auto &[id, kind] : {std::pair{509, MonthContrastSheet::Employees}, std::pair{510, MonthContrastSheet::ItemKinds}})
        lists.emplace_back(QStringLiteral("YearSheet %1").arg(id), [&shop, day, kind = kind] {
            MonthContrastSheet sheet(shop.db(), shop.dao());
            SheetRows rows = sheet.List(kind);
            std::vector<std::size_t> all(rows.rows.size());
            for (std::size_t i = 0; i < all.size(); ++i)
                all[i] = i;
            sheet.Extract(kind, rows, all, day.year(), 0);
        });
    // "员工项目业绩汇总表" of the employees' job over the thirty days, as
    // its "提取业绩数据" reads the employees and their items' day totals.
    lists.emplace_back(QStringLiteral("EmployeeItemTotals 517"), [&shop, day] {
        EmployeeTurnoverTotals totals(shop.db());
        EmployeeTurnoverTotals::ItemFilter f;
        f.period.startDate = day.addDays(1 - kMenuDays);
        f.period.endDate = day;
        f.jobId = kJob;
        totals.JobEmployees(f.jobId);
        totals.FetchItems(f);
    });
    // "员工销售与卡提成明细表" of the thirty days, every employee, sale
    // lines and card rows, as its "提取" reads them; "员工综合业绩汇总表" of
    // the thirty days for the employees' job.
    lists.emplace_back(QStringLiteral("CardAndSaleGains 212"), [&shop, day] {
        CardAndSaleGainList::Filter f;
        f.startDate = day.addDays(1 - kMenuDays);
        f.endDate = day;
        if (CardAndSaleGainList(shop.db()).Fetch(f).rows.empty())
            throw Exception(QStringLiteral("没有提成明细"));
    });
    lists.emplace_back(QStringLiteral("CombinedTurnover 215"), [&shop, day] {
        EmployeeTurnoverTotals::Period period;
        period.startDate = day.addDays(1 - kMenuDays);
        period.endDate = day;
        if (EmployeeTurnoverTotals(shop.db()).FetchCombined(period, kJob).rows.empty())
            throw Exception(QStringLiteral("没有员工业绩"));
    });
    // The check-work method's attendance reports ("考勤报表"): each report
    // the list offers, run on the thirty days. The conditions are read as
    // the condition dialog reads them but not written back (the kept shop
    // stays as made).
    lists.emplace_back(QStringLiteral("AttendanceReports 605"), [&shop, &stored, day] {
        const QString begin = day.addDays(1 - kMenuDays).toString(Qt::ISODate);
        const QString end = day.toString(Qt::ISODate);
        for (const StoredReportItem &report : stored.LoadReports(605)) {
            QList<ReportParam> params;
            QSqlQuery q = shop.db().query(QStringLiteral("select ID, FvParamName, FvName, FvDataType, FvValue, FtInitSQL "
                                                         "from Report_InputParam where FiReportID=? order by ID"),
                                          {report.id});
            while (q.next()) {
                ReportParam p{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
                const bool first = p.token.contains(QLatin1String("Begin"));
                if (p.dataType == QLatin1String("date"))
                    p.value = first ? begin : end;
                else if (p.dataType == QLatin1String("datetime"))
                    p.value = first ? begin + QStringLiteral(" 00:00:00") : end + QStringLiteral(" 23:59:59");
                params << p;
            }
            ReportStatement statement;
            const QString sql = stored.ReportSql(report.id);
            const bool bound = TDM_StoredReports::HasParams(sql, params) ? TDM_StoredReports::Bind(sql, params, statement)
                                                                         : (statement = TDM_StoredReports::Unbound(sql), true);
            if (!bound)
                throw Exception(QStringLiteral("报表%1的条件没有值").arg(report.id));
            stored.Run(statement);
            // The run leaves the connection writable; the kept shop is not.
            shop.db().exec(QStringLiteral("pragma query_only=1"));
        }
    });
    return lists;
}
const std::size_t kMenuListCount = codedReports().size() + stockListReports().size() + 13;

// The check-work windows of the generated shop's method (by hand, shift
// attendance off), opened as their functions open them on the shop's last
// day: "考勤登记" (603) with its choices, "考勤复核" (604) with the month's
// records.
struct StaffClock final : IStaffSystem
{
    explicit StaffClock(QDate day) : now(day, QTime(18, 0)) {}
    QDateTime Now() override { return now; }
    QString UserName() override { return QStringLiteral("管理员"); }
    bool IsSystemAdmin() override { return true; }
    QString MakeNewCode(const QString &, const QString &) override { return QString(); }
    void QueueEmployee(int) override {}
    bool EnrollEnabled() override { return false; }
    bool CanUseEnroll() override { return false; }
    QDateTime now;
};
struct StaffWindow
{
    const char *name;
    // Answers what is wrong with the window as it opened, or nothing.
    QString (*run)(CheckWorkStore &store, CheckWorkContext context);
};
const StaffWindow kStaffWindows[] = {
    {"CheckWorkEntry 603",
     [](CheckWorkStore &store, CheckWorkContext context) {
         TfrmCheckWorkLogEdit form(store, context, 1, 0, QString());
         return form.EmployeeBox()->count() > 1 ? QString() : QStringLiteral("no employee was offered");
     }},
    {"CheckWorkRecords 604",
     [](CheckWorkStore &store, CheckWorkContext context) {
         TfrmCheckWorkLogList list(store, context);
         list.Reload();
         return list.List().rowCount() > 0 ? QString() : QStringLiteral("the month's records were not listed");
     }},
};
constexpr std::size_t kStaffWindowCount = std::size(kStaffWindows);

// The member windows and the business status, as their functions open them
// on the shop's last day: "顾客信息管理" (301) its count and first page,
// "会员生日提醒" (310) the day's birthdays, both answered by the shop's copy
// of the chain's members (as a shop working semi-offline has them
// answered), and "经营状况" (610) the day's sheet with the members', the
// in-shop bills' and the stock's totals the program gives it, and the day's
// figures queued for upload (612).
struct ShopWindowsHost final : IMirrorContext, IBusinessSheetShop
{
    explicit ShopWindowsHost(ManagerShop &shop) : shop(shop) {}
    QDateTime Now() override { return QDateTime(shop.shopLastDay(), QTime(18, 0)); }
    void Log(const QString &, int) override {}
    bool CanRemoteCall() override { return false; }
    QList<ExtraPayMode> ExtraPayModes() override { return {{22, QStringLiteral("支付宝"), true, true, true, true, true}}; }
    QString ShopName() override { return QStringLiteral("门店"); }
    QString BossMobile() override { return QString(); }
    bool NewAccountStyle() override { return true; }
    QDate BusinessDate() override { return shop.shopLastDay(); }
    bool HasRight(int) override { return true; }
    int UserID() override { return 1; }
    ManagerShop &shop;
};
// The other folders' totals as the program gives them to the sheet: the
// members' and the in-shop bills' from their modules, the customer returns
// from the stock's audited bills.
struct ShopDaySources final : test::SheetSources
{
    ShopDaySources(ManagerShop &shop, TDM_Model_Member &member, TDM_Expense &expense)
        : SheetSources(member, expense), shop(shop)
    {
    }
    double CustomerReturnTotal(const QDate &first, const QDate &last) override
    {
        QString params;
        shop.material().GetBillTypeTotals(5, params, first, last);
        return Tvx_StrTools::GetParamValue(params, QStringLiteral("decTotal")).toDouble();
    }
    ManagerShop &shop;
};
struct ShopWindow
{
    const char *name;
    // Answers what is wrong with the window's rows, or nothing.
    QString (*run)(ShopWindowsHost &host, Tdm_SvrReduData &mirror, SaleStatusSheet &status);
};
// The rows of a look-up's answer.
int answerRows(const QString &reply)
{
    QDomDocument doc;
    doc.setContent(reply);
    const QDomElement set = doc.documentElement().firstChildElement().firstChildElement(QStringLiteral("RecordSet"));
    if (set.isNull())
        return 0;
    MemTable rows;
    rows.open();
    Tvx_XMLTools::LoadDataSetFromXmlEx(set, rows, {}, QString(), true);
    return rows.rowCount();
}
const ShopWindow kShopWindows[] = {
    {"MemberList 301",
     [](ShopWindowsHost &, Tdm_SvrReduData &mirror, SaleStatusSheet &) {
         const int all = mirror.GetMemberTotalRecordsByLookUp(kShopId, QString());
         const int page = answerRows(mirror.GetMemberByLookUp(kShopId, QString(), 0, TfrmMemberList::PageSize));
         return all > TfrmMemberList::PageSize && page == TfrmMemberList::PageSize
                    ? QString()
                    : QStringLiteral("%1 members, %2 on the first page").arg(all).arg(page);
     }},
    {"Birthdays 310",
     [](ShopWindowsHost &host, Tdm_SvrReduData &mirror, SaleStatusSheet &) {
         const QDate day = host.shop.shopLastDay();
         const int rows = answerRows(mirror.GetMemberByLookUp(kShopId, TMemberController::MakeBirthdayLookUp(day, day), 0,
                                                              TfrmMemberByBirthday::MaxRows));
         return rows > 0 ? QString() : QStringLiteral("no member's birthday listed");
     }},
    // "经营状况加入到上传队列" as its button runs: every marked figure
    // queued for the upload and its mark removed, written in a transaction
    // rolled back at the end (the kept shop stays as made).
    {"BusinessStatusUpload 612",
     [](ShopWindowsHost &host, Tdm_SvrReduData &, SaleStatusSheet &) {
         DbConnection &db = host.shop.db();
         db.exec(QStringLiteral("pragma query_only=0"));
         db.begin();
         const auto back = qScopeGuard([&db] {
             db.rollback();
             db.exec(QStringLiteral("pragma query_only=1"));
         });
         DbLock lock;
         Tdm_UploadRecords queue(db.settings(), lock);
         queue.Start(false);
         TDM_Model_TableUpdateRecord figures(db.settings(), queue, QStringLiteral("Business_Day"), false);
         const bool all = figures.UploadMarked();
         return all && figures.QueuedCount() == 13 ? QString()
                                                   : QStringLiteral("%1 of %2 marked figures queued")
                                                         .arg(figures.QueuedCount())
                                                         .arg(figures.FoundCount());
     }},
    {"BusinessStatus 610",
     [](ShopWindowsHost &host, Tdm_SvrReduData &, SaleStatusSheet &status) {
         const QDate day = host.shop.shopLastDay();
         status.ReadNewAccountStyle();
         const SaleStatusSheet::Sheet sheet = status.Load(day, day);
         double expense = 0;
         for (const SaleStatusSheet::Line &l : sheet.grids[3])
             if (l.code == 3)
                 expense = l.value;
         return !sheet.grids[1].isEmpty() && sheet.grids[1].first().value > 0 && expense != 0
                    ? QString()
                    : QStringLiteral("the day's takings or its in-shop bills were not shown");
     }},
};
constexpr std::size_t kShopWindowCount = std::size(kShopWindows);

// The cashier's own paths through the cashier's modules (ScaleCashierShop.h),
// each with what readies it, which is not counted: the bill a settlement
// settles, the settled bill a void takes back.
struct CashierPath
{
    const char *name;
    std::function<void(CashierShop &)> ready;
    // Answers what is wrong with the path's result, or nothing.
    std::function<QString(CashierShop &)> run;
};
std::vector<CashierPath> cashierPaths()
{
    auto bill = std::make_shared<SaleSettlement::BillRef>();
    auto saved = std::make_shared<int>(0);
    const auto fine = [](bool ok, const char *otherwise) { return ok ? QString() : QString::fromUtf8(otherwise); };
    return {
        {"CashierOpen", {}, [fine](CashierShop &c) { return fine(c.Open() >= 1, "today's open bills were not listed"); }},
        // A bill saved by the run before is marked settled first, so the
        // day's open bills stay the generator's.
        {"CashierSave",
         [saved](CashierShop &c) {
             if (*saved > 0)
                 c.MarkSettled(*saved);
         },
         [saved, fine](CashierShop &c) {
             *saved = c.Save();
             return fine(*saved > 0, "the bill was not saved");
         }},
        {"CashierSettle", [bill](CashierShop &c) { *bill = c.BillToSettle(); },
         [bill, fine](CashierShop &c) { return fine(c.Settle(*bill), "the bill was not settled"); }},
        {"CashierVoid",
         [bill](CashierShop &c) {
             *bill = c.BillToSettle();
             c.Settle(*bill);
         },
         [bill](CashierShop &c) {
             c.Void(*bill);
             return QString();
         }},
        {"CashierReceipt",
         {},
         [fine](CashierShop &c) { return fine(c.ReceiptLines() == 6, "the receipt did not hold the lines of both bills"); }},
        {"CashierMergeCandidates",
         {},
         [fine](CashierShop &c) {
             return fine(c.MergeCandidates() >= kOpenToday - 1, "the open bills were not the candidates");
         }},
        {"CashierBillAuditDay", {}, [fine](CashierShop &c) { return fine(c.AuditDayLines() > 0, "the day's lines were not read"); }},
        {"CashierCardBookings", {}, [fine](CashierShop &c) { return fine(c.CardBookings() > 0, "the repayment was not booked"); }},
        // "单据作废历史表" as its window opens: every voided sale bill and
        // deposit.
        {"VoidHistory 616", {},
         [fine](CashierShop &c) {
             Tfm_BillRevokeHistory form(c.sale().RevokeHistory());
             return fine(form.SaleRows().rowCount() > 0, "no voided bill was listed");
         }},
        // "收银帐单审核" as its window runs: opened on the last day (its
        // business days, cashiers, employees and the day's bills), then each
        // of the day's first bills shown with its first line's serving
        // employees and payments.
        {"BillAudit 609", {},
         [fine](CashierShop &c) {
             Tfm_BillTrialSheet form(c.audit(), true, 1, c.now().date());
             const int bills = form.GridBills->rowCount();
             for (int row = 0; row < std::min(bills, 10); ++row) {
                 form.ShowBill(row);
                 if (form.GridLines->rowCount() > 0)
                     form.ShowLine(0);
             }
             return fine(bills > 0 && !form.Persons().isEmpty(), "the day's bills and their employees were not shown");
         }},
    };
}
const std::size_t kCashierPathCount = cashierPaths().size();

// The server the settlements book their card money on, in this process on
// a thread of its own, and the module that calls it with its money card.
struct CardServer
{
    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    Tdm_RemoteSvr remote;
    int card = 0;

    CardServer()
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        // One shop program of one chain: its shop numbers are taken as it names them.
        o.shopNumbersOnFirstUse = true;
        server = std::make_unique<StandInServer>(o);
        if (!server->start())
            return;
        bench::AddBenchShop(*server);
        card = bench::StartSettleRemote(remote, server->baseUrl());
    }
    ~CardServer()
    {
        bench::StopBenchRemote(remote);
        server->stop();
    }
};

// What each operation's statements counted on a shop of `bills` bills, the
// operation run once before (settings read, statements prepared). What a
// path found wrong is added to `problems`.
std::map<QString, Tally> countOperations(int bills, CardServer &cards, QStringList &problems)
{
    std::map<QString, Tally> byOperation;
    const QString file = ShopFile(dataFolder(), bills);
    if (file.isEmpty())
        return byOperation;
    {
        ManagerShop shop(file, bills);
        StatementCounts counts(shop.db());
        if (!counts.ok())
            return byOperation;
        for (const ManagerShop::Operation &op : ManagerShop::Operations()) {
            (shop.*op.run)();
            counts.take();
            (shop.*op.run)();
            byOperation[QString::fromLatin1(op.name)] = counts.take();
        }
        CardSheets cardSheets(shop.db(), shop.dao(), shop.shopLastDay());
        for (const CardSheets::Operation &op : CardSheets::Operations()) {
            (cardSheets.*op.run)();
            counts.take();
            (cardSheets.*op.run)();
            byOperation[QString::fromLatin1(op.name)] = counts.take();
        }
        MenuHost host(shop.shopLastDay());
        TDM_CodedReports coded(shop.db(), host, host);
        TDM_StoredReports stored(shop.db(), host);
        // The server lists this size's trades, as it charged them.
        const QString chain = ChainScope::chainOfAccount(cards.server->store(), bench::kBenchShopUser);
        const bool fed = cards.server->store().withDatabase([&](const QSqlDatabase &db) {
            WalletTrades::ensureTables(db);
            return trades::FeedServerTrades(db, file, chain);
        });
        if (!fed)
            problems << QStringLiteral("the server was not given the trades of %1 bills").arg(bills);
        test::ExtraRemoteCall remoteCall(cards.remote);
        test::FakeAlipayContext walletContext;
        Tdm_Alipay alipay(shop.db(), shop.dao(), remoteCall, walletContext);
        for (const auto &[name, run] : menuLists(shop, coded, stored, alipay)) {
            try {
                run();
                counts.take();
                run();
                byOperation[name] = counts.take();
            } catch (const Exception &e) {
                problems << QStringLiteral("%1 at %2 bills: %3").arg(name).arg(bills).arg(e.message());
            }
        }
        StaffClock clock(shop.shopLastDay());
        CheckWorkStore checkWork(shop.db());
        CheckWorkContext context;
        context.system = &clock;
        for (const StaffWindow &window : kStaffWindows) {
            window.run(checkWork, context);
            counts.take();
            const QString wrong = window.run(checkWork, context);
            if (!wrong.isEmpty())
                problems << QStringLiteral("%1 at %2 bills: %3").arg(QString::fromLatin1(window.name)).arg(bills).arg(wrong);
            byOperation[QString::fromLatin1(window.name)] = counts.take();
        }
        {
            DbLock lock;
            TDM_Model_Member member(shop.db(), shop.profile());
            TDM_Expense expense(shop.db(), shop.keeper());
            ShopWindowsHost host(shop);
            ShopDaySources sources(shop, member, expense);
            Tdm_SvrReduData mirror(Tdm_SvrReduData::Context{
                .settings = shop.db().settings(), .dbLock = lock, .host = host, .passwordSalt = QByteArrayLiteral("growth")});
            SaleStatusSheet status(shop.db(), sources, host);
            for (const ShopWindow &window : kShopWindows) {
                try {
                    window.run(host, mirror, status);
                    counts.take();
                    const QString wrong = window.run(host, mirror, status);
                    if (!wrong.isEmpty())
                        problems << QStringLiteral("%1 at %2 bills: %3").arg(QString::fromLatin1(window.name)).arg(bills).arg(wrong);
                    byOperation[QString::fromLatin1(window.name)] = counts.take();
                } catch (const ProgramError &e) {
                    problems << QStringLiteral("%1 at %2 bills: %3").arg(QString::fromLatin1(window.name)).arg(bills).arg(e.detail());
                }
            }
        }
        SaleBillList list(shop.db());
        MemTable rows;
        for (const CashierOperation &op : kCashierOperations) {
            const SaleBillList::Filter filter = op.filter(shop.shopLastDay());
            const auto run = [&] {
                list.Count(filter);
                list.Load(filter, rows);
            };
            run();
            counts.take();
            run();
            byOperation[QString::fromLatin1(op.name)] = counts.take();
        }
    }
    // The cashier's writes stay in the shop's transaction, rolled back when
    // it closes: the kept shop is left as made.
    CashierShop cashier(file, bills, cards.remote, cards.card);
    StatementCounts counts(cashier.db());
    if (!counts.ok())
        return byOperation;
    for (const CashierPath &path : cashierPaths()) {
        QString wrong;
        for (int i = 0; i < 2; ++i) {
            if (path.ready)
                path.ready(cashier);
            counts.take();
            wrong = path.run(cashier);
        }
        if (!wrong.isEmpty())
            problems << QStringLiteral("%1 at %2 bills: %3").arg(QString::fromLatin1(path.name)).arg(bills).arg(wrong);
        byOperation[QString::fromLatin1(path.name)] = counts.take();
    }
    return byOperation;
}

QString meantReason(const QString &sql)
{
    const auto found = meantGrowth().find(sql);
    return found == meantGrowth().end() ? QString() : found->second;
}

// Each statement's counts at the two sizes, every one that grows reported
// with its operation.
class StatementGrowth : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_small = new std::map<QString, Tally>;
        s_large = new std::map<QString, Tally>;
        // A failure is the tests' to report (thrown from here it would
        // only skip them).
        try {
            CardServer cards;
            if (cards.card <= 0) {
                s_error = QStringLiteral("the card server could not be reached");
                return;
            }
            QStringList problems;
            *s_small = countOperations(kSmall, cards, problems);
            *s_large = countOperations(kLarge, cards, problems);
            s_error = problems.join(QLatin1Char('\n'));
        } catch (const Exception &e) {
            s_error = e.message();
        } catch (const std::exception &e) {
            s_error = QString::fromUtf8(e.what());
        }
    }
    static void TearDownTestSuite()
    {
        delete s_small;
        delete s_large;
        s_small = s_large = nullptr;
    }
    static std::map<QString, Tally> *s_small;
    static std::map<QString, Tally> *s_large;
    static QString s_error;
};
QString StatementGrowth::s_error;

std::map<QString, Tally> *StatementGrowth::s_small = nullptr;
std::map<QString, Tally> *StatementGrowth::s_large = nullptr;

bool grows(qint64 small, qint64 large) { return large > kFloor && double(large) > kMostGrowth * double(small); }

TEST_F(StatementGrowth, EveryOperationRanItsStatementsAtBothSizes)
{
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    const std::size_t all = ManagerShop::Operations().size() + CardSheets::Operations().size() + kOperationCount + kCashierPathCount + kMenuListCount + kStaffWindowCount + kShopWindowCount;
    ASSERT_EQ(s_small->size(), all) << "the small shop could not be made or read";
    ASSERT_EQ(s_large->size(), all) << "the large shop could not be made or read";
    for (const auto &[name, statements] : *s_large) {
        EXPECT_FALSE(statements.empty()) << name.toStdString();
        EXPECT_FALSE(s_small->at(name).empty()) << name.toStdString();
    }
}

TEST_F(StatementGrowth, NoStatementsWorkGrowsWithTheHistory)
{
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    ASSERT_EQ(s_large->size(), ManagerShop::Operations().size() + CardSheets::Operations().size() + kOperationCount
                                   + kCashierPathCount + kMenuListCount + kStaffWindowCount + kShopWindowCount);
    for (const auto &[operation, statements] : *s_large) {
        const Tally &smallTally = s_small->at(operation);
        for (const auto &[sql, large] : statements) {
            const auto found = smallTally.find(sql);
            const Counts small = found == smallTally.end() ? Counts{} : found->second;
            // Per run: an operation may run a statement once per row it shows.
            const bool stepsGrow = grows(small.steps, large.steps);
            const bool scansGrow = grows(small.fullScanSteps, large.fullScanSteps);
            const bool sortsGrow = large.sorts > small.sorts;
            if (!stepsGrow && !scansGrow && !sortsGrow)
                continue;
            if (!meantReason(sql).isEmpty() || everyRecordLists().count(sql))
                continue;
            ADD_FAILURE() << operation.toStdString() << ": work grows with the history (steps " << small.steps
                          << " -> " << large.steps << ", full-scan steps " << small.fullScanSteps << " -> "
                          << large.fullScanSteps << ", sorts " << small.sorts << " -> " << large.sorts << ", runs "
                          << small.runs << " -> " << large.runs << "):\n  " << sql.toStdString();
        }
    }
}

// What counts each list of the report menu: the operations whose names
// start so. A list the menu gains is neither here nor among those not yet
// counted, and fails until it is counted.
std::map<int, QStringList> countedMenuLists()
{
    std::map<int, QStringList> counted = {
        {507, {QStringLiteral("Coded ")}}, {607, {QStringLiteral("Coded ")}}, {804, {QStringLiteral("Coded ")}},
        {805, {QStringLiteral("Coded ")}}, {409, {QStringLiteral("StockAmounts 409")}},
        {410, {QStringLiteral("StockAlerts 410")}}, {424, {QStringLiteral("StockMonthTotal 424")}},
        {428, {QStringLiteral("ProductTotal 428")}}, {210, {QStringLiteral("EmployeeSaleSummary 210")}},
        {512, {QStringLiteral("ShopDays")}}, {511, {QStringLiteral("EmployeeDays")}},
        {617, {QStringLiteral("WalletTrades 617")}}, {618, {QStringLiteral("WalletTrades 618")}},
        {513, {QStringLiteral("EmployeesOfDay")}}, {514, {QStringLiteral("EmployeesOfMonth")}},
        {209, {QStringLiteral("TurnoverGainLines"), QStringLiteral("GainCategories")}},
        {517, {QStringLiteral("EmployeeItemTotals 517")}}, {605, {QStringLiteral("AttendanceReports 605")}},
        {509, {QStringLiteral("YearSheet 509")}}, {510, {QStringLiteral("YearSheet 510")}},
        {208, {QStringLiteral("CardGainsOf"), QStringLiteral("CardOperationsOf")}},
        {316, {QStringLiteral("CreditBusinessDays")}}, {318, {QStringLiteral("DepositsOf")}},
    };
    for (const int id : stockListReports())
        counted[id] = {QStringLiteral("StockList %1").arg(id)};
    return counted;
}

// The menu's lists not counted, with the reason.
const std::map<int, const char *> &menuListsNotCounted()
{
    static const std::map<int, const char *> notCounted = {
        {312, "members' sheet: never offered, its link opens no window and reads nothing"},
        {317, "card operation records: never offered, its link opens no window and reads nothing"},
        {319, "card types' counts: the server's own, nothing of the shop's tables read"},
    };
    return notCounted;
}

TEST_F(StatementGrowth, EveryListOfTheReportMenuIsCounted)
{
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    const std::map<int, QStringList> counted = countedMenuLists();
    const auto links = TfrmNavigation2015::ReportLinks();
    ASSERT_FALSE(links.isEmpty());
    for (const auto &[id, caption] : links) {
        if (menuListsNotCounted().count(id))
            continue;
        const auto found = counted.find(id);
        if (found == counted.end()) {
            ADD_FAILURE() << "the report menu's list " << id << " " << caption.toStdString() << " is not counted";
            continue;
        }
        for (const QString &start : found->second) {
            bool ran = false;
            for (const auto &[operation, statements] : *s_large)
                ran = ran || (operation.startsWith(start) && !statements.empty());
            EXPECT_TRUE(ran) << id << " " << caption.toStdString() << ": " << start.toStdString() << " did not run";
        }
    }
}

// Every function the program declares, from its own list of the folders'
// registrations, as the menu shows them: a window or sheet a folder gains,
// or a folder the program comes to register, is in the census below.
struct DeclaredFunctions final : FunctionRegistry
{
    void Declare(FunctionEntry entry) override { captions[entry.id] = entry.caption; }
    void RegisterFunction(int, FunctionEntry::Opener, FunctionKind) override {}
    bool RunFunction(int, QString &) override { return false; }
    std::map<int, QString> captions;
};
// The program's one list of every folder's declarations (the commission,
// the cashier, the common services, the shell and its settings among them),
// given the services a shell home holds as the shell's own tests make it.
struct ProgramShellHome final : test::ShellHome
{
    void TestBody() override {}
    std::map<int, QString> declared()
    {
        SetUp();
        DeclaredFunctions registry;
        if (sys && shell && commonFunctions)
            ProgramFunctions::Register(registry, *sys, *shell, *commonFunctions, remoteCall);
        TearDown();
        return registry.captions;
    }
};
std::map<int, QString> declaredFunctions() { return ProgramShellHome().declared(); }

// What counts each function beyond the report menu's lists.
std::map<int, QStringList> countedFunctions()
{
    std::map<int, QStringList> counted = countedMenuLists();
    counted[205] = {QStringLiteral("WageSheet")};
    counted[609] = {QStringLiteral("BillAudit 609")};
    counted[616] = {QStringLiteral("VoidHistory 616")};
    counted[603] = {QStringLiteral("CheckWorkEntry 603")};
    counted[604] = {QStringLiteral("CheckWorkRecords 604")};
    counted[301] = {QStringLiteral("MemberList 301")};
    counted[310] = {QStringLiteral("Birthdays 310")};
    counted[610] = {QStringLiteral("BusinessStatus 610")};
    counted[612] = {QStringLiteral("BusinessStatusUpload 612")};
    counted[212] = {QStringLiteral("CardAndSaleGains 212")};
    // Both cashiers are the one cashier's modules: their paths and bill lists.
    for (const int id : {501, 508}) {
        for (const CashierPath &path : cashierPaths())
            if (QString::fromLatin1(path.name).startsWith(QLatin1String("Cashier")))
                counted[id] << QString::fromLatin1(path.name);
        for (const CashierOperation &op : kCashierOperations)
            counted[id] << QString::fromLatin1(op.name);
    }
    counted[215] = {QStringLiteral("CombinedTurnover 215")};
    // Every stock bill window (404 and 407 opened from the others only) is
    // the one stock bill document of its own type: its look-ups are the
    // sale-out's.
    for (const int id : {403, 404, 405, 406, 407, 408, 425, 433})
        counted[id] = {QStringLiteral("SaleOutByCode")};
    return counted;
}

// The functions not counted, each with its reason.
const std::map<int, const char *> &functionsNotCounted()
{
    static const std::map<int, const char *> notCounted = [] {
        std::map<int, const char *> all;
        for (const int id : {101, 102, 103, 104, 105, 106, 107, 108, 201, 203, 204, 206, 207, 211, 213, 214, 308, 313, 333,
                             401, 402, 423, 436, 602, 606, 608, 701, 705, 801})
            all[id] = "a settings or catalogue window: the shop's settings and lists, none of its history";
        for (const int id : {302, 303, 304, 305, 306, 307, 309, 311, 314, 315, 322, 334, 802, 803})
            all[id] = "an operation on the one card or member it is given, booked on the chain server";
        for (const int id : {331, 332, 335, 429, 430, 431, 432, 434, 435, 709, 714, 715, 717, 718, 719, 721, 722, 723, 724,
                             902})
            all[id] = "the chain server's or an online service's own: what it lists comes from there";
        all[337] = "renumbers every member once, on the operator's word: whole by design";
        for (const int id : {706, 708, 712, 713})
            all[id] = "copies, empties, compacts or cuts the whole file on the operator's word: whole by design";
        all[716] = "the bank card terminal's own operations: nothing of the shop's tables read";
        for (const int id : {725, 901})
            all[id] = "a command that reads none of the shop's tables (the upgrade check, the about box)";
        all[601] = "opens one in-shop income or expense bill; the shop's such bills are listed by 607 (Coded 8, 9)";
        all[613] = "the shop's extra records are the chain server's: its extra-record verbs only read, and the "
                   "server's read census counts each at two sizes of the chains' history";
        for (const auto &[id, reason] : menuListsNotCounted())
            all[id] = reason;
        return all;
    }();
    return notCounted;
}

TEST_F(StatementGrowth, EveryFunctionOfTheRegistryIsCountedOrNamed)
{
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    const std::map<int, QStringList> counted = countedFunctions();
    const std::map<int, QString> declared = declaredFunctions();
    ASSERT_GT(declared.size(), 100u);
    for (const auto &[id, caption] : declared) {
        if (functionsNotCounted().count(id))
            continue;
        const auto found = counted.find(id);
        if (found == counted.end()) {
            ADD_FAILURE() << "the function " << id << " " << caption.toStdString() << " is neither counted nor named";
            continue;
        }
        for (const QString &start : found->second) {
            bool ran = false;
            for (const auto &[operation, statements] : *s_large)
                ran = ran || (operation.startsWith(start) && !statements.empty());
            EXPECT_TRUE(ran) << id << " " << caption.toStdString() << ": " << start.toStdString() << " did not run";
        }
    }
    // A name kept after its function went is taken off.
    for (const auto &[id, reason] : functionsNotCounted())
        EXPECT_TRUE(declared.count(id) || menuListsNotCounted().count(id)) << id << " is no function: " << reason;
}

// The list of meant growth and the lists of every record name only
// statements the operations run, so a reason is not kept after its
// statement changed.
TEST_F(StatementGrowth, EveryMeantGrowthIsAStatementRun)
{
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    for (const auto *named : {&meantGrowth(), &everyRecordLists()})
        for (const auto &[text, reason] : *named) {
            bool seen = false;
            for (const auto &[operation, statements] : *s_large)
                seen = seen || statements.count(text) > 0;
            EXPECT_TRUE(seen) << text.toStdString();
        }
}

// A list of every record grows with the history only by the rows it hands
// out: it reads them through an index of those records, at both sizes.
TEST_F(StatementGrowth, EveryRecordListReadsOnlyTheRecordsItLists)
{
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    for (const auto *sizes : {s_small, s_large})
        for (const auto &[operation, statements] : *sizes)
            for (const auto &[sql, counts] : statements) {
                if (!everyRecordLists().count(sql))
                    continue;
                const QString wrong = everyRecordListWrong(counts);
                EXPECT_TRUE(wrong.isEmpty()) << operation.toStdString() << " at "
                                             << (sizes == s_small ? kSmall : kLarge) << " bills "
                                             << wrong.toStdString() << ":\n  " << sql.toStdString();
            }
}

// Operations that give no row at a size, each with its reason: every other
// operation must hand out rows at both sizes, so a statement is never counted
// over a shop that holds nothing it reads.
const std::map<QString, const char *> &operationsWithoutRows()
{
    static const std::map<QString, const char *> none = {
        // The generator writes no gift taken for points: these lists read
        // their own table, found empty at both sizes by its indexes.
        {QStringLiteral("Coded 10 积分兑换礼品明细表"), "no gifts taken for points in the generated shops"},
        {QStringLiteral("Coded 11 积分兑换礼品汇总表"), "no gifts taken for points in the generated shops"},
    };
    return none;
}

TEST_F(StatementGrowth, EveryOperationReadsRowsAtBothSizes)
{
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    for (const auto *sizes : {s_small, s_large})
        for (const auto &[operation, statements] : *sizes) {
            if (operationsWithoutRows().count(operation))
                continue;
            qint64 rows = 0;
            for (const auto &[sql, counts] : statements)
                rows += counts.rows;
            EXPECT_GT(rows, 0) << operation.toStdString() << " gave no row at "
                               << (sizes == s_small ? kSmall : kLarge) << " bills";
        }
    for (const auto &[operation, reason] : operationsWithoutRows())
        EXPECT_TRUE(s_large->count(operation)) << operation.toStdString() << " is no operation";
}

// The statements that read and hand out no row at a size, each by a part of
// its text (with the operation that runs it, or any), with the reason: every
// other read of every operation must hand out rows at both sizes, so no
// statement's count is taken over tables its shop leaves empty.
struct EmptyRead
{
    const char *operation; // a start of the operation's name; "" any
    const char *part;      // a part of the statement's text
    const char *reason;
};
const std::vector<EmptyRead> &emptyReads()
{
    static const std::vector<EmptyRead> empty = {
        // The generated items carry neither operations nor a gain
        // calculation mode of their own or of their kind: a line's serving
        // employees take the commission slots and the shop's default mode.
        {"BillAudit 609", "from ProductItem a left join Item_GainCalcMode b on b.intItemID=a.intID",
         "no item or item kind has a gain calculation mode of its own"},
        {"BillAudit 609", "from Item_OperateDetails d where d.intOperateKindID", "no item has operations"},
        {"BillAudit 609", "from SvrItemOperate where intItemID", "no item has operations"},
        // The look-up of a number no bill of the last day carries: the shop
        // stopped numbering long ago, and the miss is what is counted.
        {"CashierBillByAddCode", "from Sale_Bill where intID > 0", "the last day's bills carry no additional number"},
        {"CashierCardBookings", "from Member_AccountPayMoneyDetails a",
         "the repaid card account has paid nothing from its money yet"},
        {"CashierReceipt", "from Sale_PayItemTimeDetails t join Sale_BillPayDetails p",
         "the receipt's bills are paid without a card's times"},
        {"CashierReceipt", "from UseCompany", "the shop's own name and address are entered at its first start, which a "
                                              "generated shop never had"},
        // The bill a settlement settles and a void takes back is the
        // cashier's new one of a line, a payment and no employee: the
        // look-ups of what such a bill does not hold find nothing.
        {"CashierSettle", "from Sale_PackageInnerItems a", "the settled bill buys no package"},
        {"CashierVoid", "from Sale_PackageInnerItems a", "the voided bill bought no package"},
        {"CashierSettle", "from Sale_PayItemTimeDetails a", "the settled bill is paid without a card's times"},
        {"CashierSettle", "from Material_Bill where +intBillType=2", "the settled bill sells no product"},
        {"CashierSettle", "from Sale_Bill where intParentBillID=:0", "no bill is merged into the settled one"},
        {"CashierVoid", "from Sale_Bill where intParentBillID=:0", "no bill is merged into the voided one"},
        {"CashierVoid", "from su_LocalReduCallRecords where intDetailID=:0",
         "the voided bill was settled with the server, not replayed from the mirror's queue"},
        {"CashierSettle", "from Sale_EntryEmployee where intSaleBillID=:0", "the settled bill's line has no employee"},
        {"CashierSettle", "from Sale_BillPayDetails wher", "the settlement's pay lines are its own, none kept before"},
        {"VoidHistory 616", "from SaveMoneyBill_Backout s", "no deposit was voided in the generated shops"},
        // A setting the shop never changed: its default holds.
        {"Cashier", "select vhrValue from BasicData_SystemProfile where intID=:0", "a setting left at its default"},
        // The gifts taken for points (as the operations above).
        {"Coded 10 ", "from CentConvertGift a", "no gifts taken for points in the generated shops"},
        {"Coded 11 ", "from CentConvertGift a", "no gifts taken for points in the generated shops"},
        // The wage sheet looks for each employee's month row before it makes
        // one, and the shop pays no wage item beyond the fixed columns.
        {"WageSheet", "select intID from Employee_Wage where intAccountYear", "the month's rows are made by the run itself"},
        {"WageSheet", "from WageItem", "the shop has no wage items of its own"},
    };
    return empty;
}

bool isRead(const QString &sql)
{
    return sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
        || sql.startsWith(QLatin1String("with"), Qt::CaseInsensitive);
}

const EmptyRead *emptyReadOf(const QString &operation, const QString &sql)
{
    for (const EmptyRead &e : emptyReads())
        if (operation.startsWith(QString::fromUtf8(e.operation)) && sql.contains(QString::fromUtf8(e.part)))
            return &e;
    return nullptr;
}

TEST_F(StatementGrowth, EveryStatementReadsRowsAtBothSizes)
{
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    for (const auto *sizes : {s_small, s_large})
        for (const auto &[operation, statements] : *sizes)
            for (const auto &[sql, counts] : statements) {
                if (!isRead(sql) || counts.rows > 0 || emptyReadOf(operation, sql))
                    continue;
                ADD_FAILURE() << operation.toStdString() << " read no row at " << (sizes == s_small ? kSmall : kLarge)
                              << " bills:\n  " << sql.toStdString();
            }
    // Each name stands for a read that is run and empty: one the shops
    // came to fill is taken off the list.
    for (const EmptyRead &e : emptyReads()) {
        bool named = false;
        for (const auto &[operation, statements] : *s_large)
            for (const auto &[sql, counts] : statements)
                named = named || (isRead(sql) && counts.rows == 0 && emptyReadOf(operation, sql) == &e);
        EXPECT_TRUE(named) << e.operation << ": " << e.part << " names no empty read";
    }
}

} // namespace
