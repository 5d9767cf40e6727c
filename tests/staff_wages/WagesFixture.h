/*
 * Builds a new set of wage modules for each test on the staff fixture's database and keeps them as
 * members. The sheet is built last because it takes the employee and commission modules, which
 * take the profile and the shop settings. Two helpers then prepare data: one opens the periods at
 * a chosen month, the other adds an employee with base pay.
 */
#pragma once

#include "commission/CommissionCalc.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "staff/TDM_Employee.h"
#include "tests/staff/StaffFixture.h"
#include "staff/wages/EmployeeWageSheet.h"
#include "staff/wages/WagePeriods.h"
#include "tests/testmain/FakeLineGainSettings.h"

namespace quellix::test {

// The staff fixture with the period and sheet modules over it; the
// business day is 2026-03-10.
class WagesTest : public StaffTest
{
protected:
    void SetUp() override
    {
        StaffTest::SetUp();
        m_profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(db());
        m_employee = std::make_unique<TDM_Employee>(db(), *m_profile, *m_dao, TDM_Employee::Context{});
        m_commission = std::make_unique<CommissionCalc>(*m_dao, m_shop);
        // The clock is passed in as a function returning a fixed time, so period results do not
        // depend on the day the tests run.
        m_periods = std::make_unique<WagePeriods>(db(), *m_profile,
                                                  [] { return QDateTime(QDate(2026, 3, 10), QTime(10, 0)); });
        m_sheet = std::make_unique<EmployeeWageSheet>(db(), *m_dao, *m_employee, *m_commission);
    }
    void TearDown() override
    {
        // Released in the reverse of the order they were built, so no module outlives one it was
        // given, and before the base fixture closes down.
        m_sheet.reset();
        m_periods.reset();
        m_commission.reset();
        m_employee.reset();
        m_profile.reset();
        StaffTest::TearDown();
    }
    // Creates the year's periods and makes (year, month) current.
    void startAt(int year, int month)
    {
        m_periods->EnsureCurrentPeriod([&](int &y, int &m) {
            y = year;
            m = month;
            return true;
        });
    }
    int employeeWithPay(const QString &code, const QString &name, const QVariant &basePay, const QString &mobile = {})
    {
        const int id = employee(code, name);
        // basePay is a QVariant, so a test can store a null base pay as well as a number.
        db().exec(QStringLiteral("update Employee set decBasePay=?, vhrMobile=? where intID=?"), {basePay, mobile, id});
        return id;
    }

    std::unique_ptr<TDM_Model_BasicData_SystemProfile> m_profile;
    std::unique_ptr<TDM_Employee> m_employee;
    FakeLineGainSettings m_shop;
    std::unique_ptr<CommissionCalc> m_commission;
    std::unique_ptr<WagePeriods> m_periods;
    std::unique_ptr<EmployeeWageSheet> m_sheet;
};

} // namespace quellix::test
