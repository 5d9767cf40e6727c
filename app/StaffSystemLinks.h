#pragma once

#include "staff/IAttendanceSettings.h"
#include "staff/IEmployeeNeighbours.h"
#include "staff/IStaffSystem.h"

namespace quellix {

class TDMSys;
class Tdm_UploadRecords;

// The staff screens' system module: the business clock, the session, the
// code rules, the machine's fingerprint and attendance settings, and the
// record upload queue for changed employees.
class StaffSystemLinks : public IStaffSystem, public IAttendanceSettings
{
public:
    StaffSystemLinks(TDMSys &sys, Tdm_UploadRecords &uploads) : m_sys(sys), m_uploads(uploads) {}

    QDateTime Now() override;
    QString UserName() override;
    bool IsSystemAdmin() override;
    QString MakeNewCode(const QString &maxCodeSql, const QString &kind) override;
    void QueueEmployee(int employeeId) override;
    bool EnrollEnabled() override;
    bool CanUseEnroll() override;

    bool NewAttendance() override;
    int BeforeMinutes() override;
    int AfterMinutes() override;

private:
    TDMSys &m_sys;
    Tdm_UploadRecords &m_uploads;
};

class Tdm_BackCalc;

// The employee settings' neighbours: setting 921 as the system module keeps
// it, and the back-calculation told when 119 changes.
class EmployeeNeighbours : public IEmployeeNeighbours
{
public:
    EmployeeNeighbours(TDMSys &sys, Tdm_BackCalc &backCalc) : m_sys(sys), m_backCalc(backCalc) {}

    bool DistProfile921() override;
    void SetBackCalcUploadItemTurnover(bool on) override;

private:
    TDMSys &m_sys;
    Tdm_BackCalc &m_backCalc;
};

} // namespace quellix
