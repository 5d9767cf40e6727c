#pragma once

// The manager's sheets over a scale shop (ScaleShop.h): the employee
// turnover sheets, the commission calculation's categories and lines, the
// wage sheet, the stock bill look-up and the month's stock statistics, each run through the program's own
// modules on the shop's last day or its last thirty days. The benchmarks
// and the statement growth test run the same operations, so what one
// measures the other counts. The wage rows, the only write, are rolled
// back after each run, so the kept shops stay as generated.
#include "BenchSaleStubs.h"
#include "ScaleShop.h"
#include "commission/CommissionCalc.h"
#include "commission/TurnoverGainCalc.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "data_access/Tdm_DAO.h"
#include "items/TDM_BaseData.h"
#include "reports/turnover/EmployeeDaySheet.h"
#include "reports/turnover/EmployeeTurnoverSheet.h"
#include "reports/turnover/ShopDaySheet.h"
#include "reports/turnover/TurnoverFigures.h"
#include "staff/TDM_Employee.h"
#include "staff/wages/EmployeeWageSheet.h"
#include "stock/IStockOperator.h"
#include "stock/MaterialBillDocument.h"
#include "stock/MaterialReports.h"
#include "stock/TDM_Material.h"
#include "tests/testmain/FakeLineGainSettings.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <functional>
#include <memory>
#include <vector>

namespace quellix::bench::scale {

class ManagerShop
{
public:
    // Over the kept database `file` of `bills` bills.
    ManagerShop(const QString &file, int bills)
        : m_bills(bills), m_settings{file}, m_day(scale::lastDay(bills)),
          m_common(QDateTime(scale::lastDay(bills), QTime(18, 0))), m_keeper(QDateTime(scale::lastDay(bills), QTime(18, 0)))
    {
        // Programs that run at once wait for each other's wage rows (each
        // run's transaction holds the shop's write lock for its length).
        m_settings.busyTimeoutMs = 10 * 60 * 1000;
        m_db = &DbConnection::forCurrentThread(m_settings);
        // What the modules write while they start is rolled back.
        m_db->begin();
        m_dao = std::make_unique<Tdm_DAO>(*m_db, m_common, m_queue);
        m_dao->LoadTurnoverGainSections();
        m_profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*m_db);
        m_employee = std::make_unique<TDM_Employee>(*m_db, *m_profile, *m_dao, TDM_Employee::Context{});
        m_employee->LoadSettings();
        m_commission = std::make_unique<CommissionCalc>(*m_dao, m_lineSettings);
        m_wages = std::make_unique<EmployeeWageSheet>(*m_db, *m_dao, *m_employee, *m_commission);
        m_figures = std::make_unique<TurnoverFigures>(*m_db);
        m_gainCalc = std::make_unique<TurnoverGainCalc>(*m_dao);
        m_material = std::make_unique<TDM_Material>(*m_db, *m_profile, m_keeper);
        m_items = std::make_unique<TDM_BaseData>(*m_db, m_keeper);
        m_saleOuts = std::make_unique<MaterialBillDocument>(*m_db, *m_profile, *m_material, *m_items,
                                                            int(TDM_Material::SaleOut));
        m_db->rollback();
        // The operations only read (the wage sheet's own rows aside), so
        // programs that run at once share the kept shops: a write would fail
        // here rather than change them.
        m_db->exec(QStringLiteral("pragma query_only=1"));
    }
    ~ManagerShop()
    {
        m_db->exec(QStringLiteral("pragma query_only=0"));
        m_saleOuts.reset();
        m_items.reset();
        m_material.reset();
        m_gainCalc.reset();
        m_figures.reset();
        m_wages.reset();
        m_commission.reset();
        m_employee.reset();
        m_profile.reset();
        m_dao.reset();
        DbConnection::dropForCurrentThread(m_settings.databaseFile);
    }
    ManagerShop(const ManagerShop &) = delete;
    ManagerShop &operator=(const ManagerShop &) = delete;

    DbConnection &db() { return *m_db; }
    Tdm_DAO &dao() { return *m_dao; }
    TDM_Material &material() { return *m_material; }
    TDM_BaseData &items() { return *m_items; }
    TDM_Model_BasicData_SystemProfile &profile() { return *m_profile; }
    // The administrator at the shop's last evening.
    IStockOperator &keeper() { return m_keeper; }
    QDate shopLastDay() const { return m_day; }
    // An employee who serves on every day.
    static constexpr int kEmployee = 1001;

    // "员工每天业绩提成汇总表" of the last day for every employee (提取数据).
    double EmployeesOfDay() { return employeesOf(EmployeeTurnoverSheet::DayPeriod(m_day), false); }
    // The same over the last thirty days, with the turnover commission the
    // month page adds by the shop's gain settings.
    double EmployeesOfMonth()
    {
        return employeesOf(EmployeeTurnoverSheet::RangePeriod(m_day.addDays(-29), m_day), true);
    }
    // "员工每天业绩对比表": one employee's every day of the last whole month
    // (the one thirty days back: a whole month of trade at every size).
    double EmployeeDays()
    {
        EmployeeDaySheet sheet(*m_db);
        const QDate month = m_day.addDays(-30);
        SheetRows rows = EmployeeDaySheet::ListDays(QDate(month.year(), month.month(), 1), RunColumns{});
        sheet.Extract(rows, kEmployee, 0, RunColumns{});
        return total(rows);
    }
    // One employee's figures of the last day, and of the last thirty days.
    double EmployeeDay() { return m_figures->Employee(kEmployee, start(0), end(), 0).turnover; }
    double EmployeeMonth() { return m_figures->Employee(kEmployee, start(29), end(), 0).turnover; }
    // One employee's turnover of thirty days in one kind of items.
    double EmployeeKindMonth()
    {
        return m_figures->EmployeeKind(kEmployee, kFirstItemKind, 0, start(29), end(), 0).turnover;
    }
    // The wage sheet's item commission, the commission's lines and its
    // categories of one employee's last thirty days.
    double ItemGainTotals()
    {
        double total = 0, service = 0, product = 0;
        m_employee->GetItemGainTotals(kEmployee, m_day.addDays(-29), m_day, total, service, product);
        return total;
    }
    double TurnoverGainLines() { return double(m_dao->GetTurnoverGainLines(kEmployee, start(29), end(), true).size()); }
    double GainCategories() { return double(m_gainCalc->Categories(kEmployee, start(29), end(), true).size()); }
    // The wage sheet of the last thirty days opened and computed for every
    // employee, attendance from the check-work records.
    double WageSheet()
    {
        EmployeeWageSheet::Switches s;
        s.shiftAttendance = false;
        const int year = m_day.year(), period = m_day.month();
        // The month's wage rows are written in a transaction of their own,
        // rolled back at the end.
        m_db->exec(QStringLiteral("pragma query_only=0"));
        m_db->begin();
        const auto back = qScopeGuard([this] {
            m_db->rollback();
            m_db->exec(QStringLiteral("pragma query_only=1"));
        });
        m_wages->EnsureWageRows(year, period, {});
        const auto columns = m_wages->Columns(year, period, s);
        auto rows = m_wages->LoadRows(year, period, {});
        m_wages->CalcEmployee(rows, columns, -1, start(29), QDateTime(m_day, QTime(23, 59, 59)), s);
        return double(rows.size());
    }
    // "每天营业对比表" of the whole month thirty days back (a whole month of
    // trade at every size): the shop's sales, deposits and their payments,
    // card issues and withdrawals of each day, with the item categories.
    double ShopDays()
    {
        const QDate month = m_day.addDays(-30);
        SheetRows rows = ShopDaySheet::ListDays(QDate(month.year(), month.month(), 1), ShopDaySheet::FixedColumns(false, {}),
                                                RunColumns{});
        ShopDaySheet(*m_db).Extract(rows, 0, {}, RunColumns{}, true, false);
        return total(rows);
    }
    // "库存统计表" of the last day's month, every row read as its window
    // reads them: the balances before and at the end of the month, the
    // month's in and out, of every active product.
    double StockMonthTotal()
    {
        QVariantList params;
        const QString sql = MaterialReports::AmtTotalSql(m_day.year(), m_day.month(), params);
        QSqlQuery q = m_db->query(QStringLiteral("Select * From (") + sql + QStringLiteral(") a "), params);
        double sum = 0;
        while (q.next())
            sum += q.value(QStringLiteral("当月结存数")).toDouble();
        return sum;
    }
    // The newest sale-out stock bill found by its code.
    double SaleOutByCode() { return m_saleOuts->IdOfCode(billCode(m_bills / 5)); }

    // Each operation by name, in one list for the benchmarks and the test.
    struct Operation
    {
        const char *name;
        double (ManagerShop::*run)();
    };
    static const std::vector<Operation> &Operations()
    {
        static const std::vector<Operation> ops = {
            {"EmployeesOfDay", &ManagerShop::EmployeesOfDay},
            {"EmployeesOfMonth", &ManagerShop::EmployeesOfMonth},
            {"EmployeeDays", &ManagerShop::EmployeeDays},
            {"EmployeeDay", &ManagerShop::EmployeeDay},
            {"EmployeeMonth", &ManagerShop::EmployeeMonth},
            {"EmployeeKindMonth", &ManagerShop::EmployeeKindMonth},
            {"ItemGainTotals", &ManagerShop::ItemGainTotals},
            {"TurnoverGainLines", &ManagerShop::TurnoverGainLines},
            {"GainCategories", &ManagerShop::GainCategories},
            {"WageSheet", &ManagerShop::WageSheet},
            {"SaleOutByCode", &ManagerShop::SaleOutByCode},
            {"StockMonthTotal", &ManagerShop::StockMonthTotal},
            {"ShopDays", &ManagerShop::ShopDays},
        };
        return ops;
    }

private:
    QDateTime start(int daysBack) const { return QDateTime(m_day.addDays(-daysBack), QTime(0, 0)); }
    QDateTime end() const { return QDateTime(m_day.addDays(1), QTime(0, 0)); }
    // The gain switches as the month page takes them from the employee
    // module's settings.
    TurnoverGainSwitches gainSwitches() const
    {
        TurnoverGainSwitches gain;
        gain.calcMode = m_employee->GetTurnoverCalcMode();
        gain.byItemKind = m_employee->GetTurnoverGainItemKind();
        gain.bandByBand = m_employee->GetTurnoverGainEvery();
        gain.designationSplit = m_employee->GetDistSpecify();
        gain.billKindSplit = m_employee->GetDistBillKind();
        gain.tieredByCategory = gain.byItemKind && m_employee->GetTurnoverGainItemKindSection();
        gain.cardTurnover = m_employee->GetTurnoverGainCalcCardTurnover();
        return gain;
    }
    double employeesOf(const SheetPeriod &period, bool monthPage)
    {
        const TurnoverGainSwitches gain = gainSwitches();
        EmployeeTurnoverSheet sheet(*m_db, *m_commission);
        SheetRows rows = sheet.ListEmployees(RunColumns{});
        std::vector<std::size_t> all(rows.rows.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = i;
        sheet.Extract(rows, all, period, 0, RunColumns{}, CategorySwitches{}, monthPage ? &gain : nullptr);
        return total(rows) + (monthPage ? sum(rows, QStringLiteral("decTurnoverGainMoney")) : 0.0);
    }
    static double total(const SheetRows &rows) { return sum(rows, QStringLiteral("decTodayMoney")); }
    static double sum(const SheetRows &rows, const QString &field)
    {
        const int at = rows.fieldIndex(field);
        double sum = 0;
        for (const QVariantList &row : rows.rows)
            if (at >= 0 && at < row.size())
                sum += row[at].toDouble();
        return sum;
    }

    // The administrator at the shop's last evening, numbering nothing.
    struct Keeper final : IStockOperator, IItemCodeRule
    {
        explicit Keeper(QDateTime at) : now(std::move(at)) {}
        QDateTime Now() override { return now; }
        int UserID() override { return 1; }
        QString UserName() override { return QStringLiteral("管理员"); }
        QString ShopName() override { return QString(); }
        int StationID() override { return 0; }
        QString MakeNewCode(const QString &, const QString &) override { return QString(); }
        QDateTime now;
    };

    int m_bills;
    DbSettings m_settings;
    QDate m_day;
    DbConnection *m_db = nullptr;
    BenchCommon m_common;
    NoQueue m_queue;
    Keeper m_keeper;
    test::FakeLineGainSettings m_lineSettings;
    std::unique_ptr<Tdm_DAO> m_dao;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> m_profile;
    std::unique_ptr<TDM_Employee> m_employee;
    std::unique_ptr<CommissionCalc> m_commission;
    std::unique_ptr<EmployeeWageSheet> m_wages;
    std::unique_ptr<TurnoverFigures> m_figures;
    std::unique_ptr<TurnoverGainCalc> m_gainCalc;
    std::unique_ptr<TDM_Material> m_material;
    std::unique_ptr<TDM_BaseData> m_items;
    std::unique_ptr<MaterialBillDocument> m_saleOuts;
};

} // namespace quellix::bench::scale
