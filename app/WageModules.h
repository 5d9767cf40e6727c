#pragma once

#include "staff/wages/IWageSheetHost.h"

#include <memory>

namespace quellix {

class EmployeeWageSheet;
class MessagingModules;
class TDMSys;
class TDM_Employee;
class TDM_Sale;
class Tdm_DAO;
class TdmSystemWin;
class WagePeriods;

// The wage periods and the wage sheet of a run, over the system, employee,
// data-access and messaging modules and the program's commission calculator
// start-up built before them; the sheet is declared under its function
// number here.
class WageModules : public IWageSheetHost
{
public:
    WageModules(TDMSys &sys, Tdm_DAO &dao, TDM_Employee &employee, TDM_Sale &sale, MessagingModules &messaging,
                TdmSystemWin &systemWin);
    ~WageModules() override;
    WageModules(const WageModules &) = delete;
    WageModules &operator=(const WageModules &) = delete;

    WagePeriods &periods() { return *m_periods; }
    EmployeeWageSheet &sheet() { return *m_sheet; }

    // --- IWageSheetHost ---
    bool ShiftAttendance() override;
    QString ShopName() override;
    bool RunReports(QString &message) override;
    bool BackupBeforeStartPeriod() override;
    void LoadTurnoverGainSections() override;

private:
    TDMSys &m_sys;
    Tdm_DAO &m_dao;
    TdmSystemWin &m_systemWin;
    std::unique_ptr<WagePeriods> m_periods;
    std::unique_ptr<EmployeeWageSheet> m_sheet;
};

} // namespace quellix
