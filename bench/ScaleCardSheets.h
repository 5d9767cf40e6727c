#pragma once

// The manager's card sheets over a scale shop (ScaleShop.h, its card
// history from ScaleCards.h): "会员卡提成明细表" (its commission rows and
// its card operations, of all employees and of one), the business days the
// members' credit summary offers, "营业日会员卡存、取款明细" and one
// employee's "员工业绩汇总表" with its card rows, each through the
// program's own modules on the shop's last day and its last
// thirty days, as a manager picks them. The benchmarks and the statement
// growth test run the same operations.
#include "commission/CardOperateGainRecords.h"
#include "data_access/Tdm_DAO.h"
#include "reports/business/CardSufficientWithdrawalDetails.h"
#include "reports/business/IBusinessSheetShop.h"
#include "reports/business/IDepositCorrections.h"
#include "reports/business/IMemberCreditQuery.h"
#include "reports/business/MemberCreditOperateTotal.h"
#include "reports/turnover/EmployeeSaleSummary.h"

#include <QDate>

#include <vector>

namespace quellix::bench::scale {

class CardSheets
{
public:
    // The employee whose own rows the one-employee sheets list.
    static constexpr int kEmployee = 1001;

    CardSheets(DbConnection &db, Tdm_DAO &dao, const QDate &lastDay)
        : m_db(db), m_day(lastDay), m_deposits(db, m_corrections, m_shop), m_credit(dao, m_query)
    {
    }
    CardSheets(const CardSheets &) = delete;
    CardSheets &operator=(const CardSheets &) = delete;

    // "会员卡提成明细表": the commission rows and the card operations of the
    // day and of thirty days, then one employee's valid rows of thirty days.
    double CardGainsOfDay() { return double(records().FetchGains(period(0)).rows.size()); }
    double CardGainsOfMonth() { return double(records().FetchGains(period(29)).rows.size()); }
    double CardOperationsOfDay() { return double(records().FetchOperations(period(0)).rows.size()); }
    double CardOperationsOfMonth() { return double(records().FetchOperations(period(29)).rows.size()); }
    double CardGainsOfEmployee()
    {
        CardOperateGainRecords::Filter f = period(29);
        f.employeeId = kEmployee;
        f.validity = 1;
        CardOperateGainRecords r = records();
        return double(r.FetchGains(f).rows.size() + r.FetchOperations(f).rows.size());
    }
    // The members' credit summary: the business days its day list offers
    // (its rows come from the server).
    double CreditBusinessDays() { return double(m_credit.BusinessDays().size()); }
    // "营业日会员卡存、取款明细" of the day and of thirty days.
    double DepositsOfDay() { return deposits(0); }
    double DepositsOfMonth() { return deposits(29); }

    // "员工业绩汇总表" of one employee's thirty days with the card issue and
    // deposit rows.
    double EmployeeSaleSummaryOfMonth()
    {
        return double(EmployeeSaleSummary(m_db).Query(kEmployee, m_day.addDays(-29), m_day, true).items.rows.size());
    }

    struct Operation
    {
        const char *name;
        double (CardSheets::*run)();
    };
    static const std::vector<Operation> &Operations()
    {
        static const std::vector<Operation> ops = {
            {"CardGainsOfDay", &CardSheets::CardGainsOfDay},
            {"CardGainsOfMonth", &CardSheets::CardGainsOfMonth},
            {"CardOperationsOfDay", &CardSheets::CardOperationsOfDay},
            {"CardOperationsOfMonth", &CardSheets::CardOperationsOfMonth},
            {"CardGainsOfEmployee", &CardSheets::CardGainsOfEmployee},
            {"CreditBusinessDays", &CardSheets::CreditBusinessDays},
            {"DepositsOfDay", &CardSheets::DepositsOfDay},
            {"DepositsOfMonth", &CardSheets::DepositsOfMonth},
            {"EmployeeSaleSummaryOfMonth", &CardSheets::EmployeeSaleSummaryOfMonth},
        };
        return ops;
    }

private:
    CardOperateGainRecords records() { return CardOperateGainRecords(m_db); }
    CardOperateGainRecords::Filter period(int daysBack) const
    {
        CardOperateGainRecords::Filter f;
        f.allTime = false;
        f.startDate = m_day.addDays(-daysBack);
        f.endDate = m_day;
        return f;
    }
    double deposits(int daysBack)
    {
        return double(m_deposits.Load(false, m_day.addDays(-daysBack), m_day, m_deposits.ExtraFundModes()).rows.size());
    }

    // The sheets only read: what they would ask of the shop beyond their
    // tables is fixed, and nothing is corrected.
    struct Shop final : IBusinessSheetShop
    {
        QList<ExtraPayMode> ExtraPayModes() override { return {}; }
        QString ShopName() override { return QStringLiteral("门店"); }
        QString BossMobile() override { return QString(); }
        bool NewAccountStyle() override { return false; }
        QDate BusinessDate() override { return QDate(); }
        QDateTime Now() override { return QDateTime(); }
        bool HasRight(int) override { return true; }
        int UserID() override { return 1; }
    };
    struct NoCorrections final : IDepositCorrections
    {
        QList<PayMode> FundPayModes() override { return {}; }
        void ChangeDepositPayMode(int, int, int, double, int, int, const QString &) override {}
        void RevokeDepositBill(int) override {}
        int PaidTrade(int, int &) override { return 0; }
        void KeepRefundRepair(const QString &, int, int, double, int, const QString &) override {}
        void DepositDayChanged(const QDate &) override {}
        void EnqueueUpload(const QString &, int, int) override {}
    };
    // The credit rows are the server's: it answers none.
    struct NoServer final : IMemberCreditQuery
    {
        QString ShopTimeRangeOptTotal(const QString &) override { return QString(); }
    };

    DbConnection &m_db;
    QDate m_day;
    Shop m_shop;
    NoCorrections m_corrections;
    NoServer m_query;
    CardSufficientWithdrawalDetails m_deposits;
    MemberCreditOperateTotal m_credit;
};

} // namespace quellix::bench::scale
