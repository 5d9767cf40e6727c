/*
 * Answers the staff screens by passing each call straight on to the system module, the record
 * upload queue or the back-calculation. Both classes hold nothing but references, so a question is
 * put to the module again at every call and no answer is cached here. The modules they refer to
 * must therefore outlive them.
 */
#include "StaffSystemLinks.h"

#include "core/sys/TDMSys.h"
#include "reports/Tdm_BackCalc.h"
#include "data_access/Tdm_UploadRecords.h"

namespace quellix {

QDateTime StaffSystemLinks::Now() { return m_sys.GetNow(); }

QString StaffSystemLinks::UserName() { return m_sys.User().Name(); }

bool StaffSystemLinks::IsSystemAdmin() { return m_sys.IsSystemAdmin(); }

QString StaffSystemLinks::MakeNewCode(const QString &maxCodeSql, const QString &kind)
{
    return m_sys.MakeNewCode(maxCodeSql, kind);
}

void StaffSystemLinks::QueueEmployee(int employeeId) { m_uploads.QueueEmployee(employeeId); }

bool StaffSystemLinks::EnrollEnabled() { return m_sys.GetEnrollEnabled(); }

bool StaffSystemLinks::CanUseEnroll() { return m_sys.CanUseEnroll(); }

bool StaffSystemLinks::NewAttendance() { return m_sys.GetCanNewAttendance(); }

int StaffSystemLinks::BeforeMinutes() { return m_sys.GetBeforeMinuteCount(); }

int StaffSystemLinks::AfterMinutes() { return m_sys.GetAfterMinuteCount(); }

bool EmployeeNeighbours::DistProfile921() { return m_sys.SettingFields().DistProfile921; }

void EmployeeNeighbours::SetBackCalcUploadItemTurnover(bool on) { m_backCalc.SetUploadEmployeeItemTurnover(on); }

} // namespace quellix
