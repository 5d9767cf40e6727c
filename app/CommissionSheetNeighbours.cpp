/*
 * Gives the commission sheets their settings, rights, card lookups, recalculation queue and
 * employee upload by forwarding to the modules that hold them. One object serves three interfaces
 * and keeps no values itself, so each call asks the module again. Only the section mode, the right
 * check and the recalculation period are translated on the way.
 */
#include "CommissionSheetNeighbours.h"

#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_UploadRecords.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"
#include "shell/desk/TDM_Thread.h"
#include "staff/TDM_Employee.h"

namespace quellix {

int CommissionSheetNeighbours::CalcMode() { return m_employee.GetTurnoverCalcMode(); }
void CommissionSheetNeighbours::SetCalcMode(int mode) { m_employee.SetTurnoverCalcMode(mode); }
// The sheets use a number where the employee module keeps a bool: 1 stands for true and 0 for
// false. The setter stores any mode other than 1 as false, so a mode of 2 would read back as 0.
int CommissionSheetNeighbours::SectionMode() { return m_employee.GetTurnoverGainEvery() ? 1 : 0; }
void CommissionSheetNeighbours::SetSectionMode(int mode) { m_employee.SetTurnoverGainEvery(mode == 1); }
int CommissionSheetNeighbours::MonthFirstDay() { return m_employee.GetMonthFirstDay(); }
void CommissionSheetNeighbours::SetMonthFirstDay(int day) { m_employee.SetMonthFirstDay(day); }
bool CommissionSheetNeighbours::PerCategory() { return m_employee.GetTurnoverGainItemKind(); }
bool CommissionSheetNeighbours::Tiered() { return m_employee.GetTurnoverGainItemKindSection(); }
bool CommissionSheetNeighbours::DistSpecify() { return m_employee.GetDistSpecify(); }
bool CommissionSheetNeighbours::DistBillKind() { return m_employee.GetDistBillKind(); }
bool CommissionSheetNeighbours::CardTurnover() { return m_employee.GetTurnoverGainCalcCardTurnover(); }

// Only an outright refusal blocks changes; every other level returned for right 207 allows them.
bool CommissionSheetNeighbours::MayModify() { return m_sys.GetPurview(207) != plRefuse; }

bool CommissionSheetNeighbours::CanChangeTurnover()
{
    return m_sale.GetFlag(SaleSettings::MemberCardGainCanChangeTurnover);
}

bool CommissionSheetNeighbours::TurnoverFromOperate()
{
    return m_sale.GetFlag(SaleSettings::CopyItemOptRateToPersTurnoverRate);
}

bool CommissionSheetNeighbours::HasDefault() { return m_sys.GetHasDefaultSetting(); }

int CommissionSheetNeighbours::CardTypeOfCard(int cardId) { return m_accounts.GetCardTypeIDByCardID(cardId); }

void CommissionSheetNeighbours::QueueDayRecalc(int taskType, const QDate &day)
{
    // The period runs from midnight of the day to midnight of the next, so 31 March 2024 is queued
    // as 2024-03-31 00:00 to 2024-04-01 00:00; addDays carries over month and year ends.
    m_thread.AddBackCalcTask(taskType, 0, QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)));
}

void CommissionSheetNeighbours::UploadAllEmployees(bool asynchronous, bool skipDeleted)
{
    m_uploads.UploadAllEmployees(asynchronous, skipDeleted);
}

} // namespace quellix
