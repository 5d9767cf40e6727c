#include "CommissionSheetNeighbours.h"

#include "ProgramModules.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "commission/ui/CardOperateGainSplit.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_UploadRecords.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"
#include "shell/desk/TDM_Thread.h"
#include "staff/TDM_Employee.h"

namespace quellix {

int CommissionSheetNeighbours::CalcMode() { return m.employee->GetTurnoverCalcMode(); }
void CommissionSheetNeighbours::SetCalcMode(int mode) { m.employee->SetTurnoverCalcMode(mode); }
int CommissionSheetNeighbours::SectionMode() { return m.employee->GetTurnoverGainEvery() ? 1 : 0; }
void CommissionSheetNeighbours::SetSectionMode(int mode) { m.employee->SetTurnoverGainEvery(mode == 1); }
int CommissionSheetNeighbours::MonthFirstDay() { return m.employee->GetMonthFirstDay(); }
void CommissionSheetNeighbours::SetMonthFirstDay(int day) { m.employee->SetMonthFirstDay(day); }
bool CommissionSheetNeighbours::PerCategory() { return m.employee->GetTurnoverGainItemKind(); }
bool CommissionSheetNeighbours::Tiered() { return m.employee->GetTurnoverGainItemKindSection(); }
bool CommissionSheetNeighbours::DistSpecify() { return m.employee->GetDistSpecify(); }
bool CommissionSheetNeighbours::DistBillKind() { return m.employee->GetDistBillKind(); }
bool CommissionSheetNeighbours::CardTurnover() { return m.employee->GetTurnoverGainCalcCardTurnover(); }

bool CommissionSheetNeighbours::MayModify() { return m.sys->GetPurview(207) != plRefuse; }

bool CommissionSheetNeighbours::CanChangeTurnover()
{
    return m.sale->GetFlag(SaleSettings::MemberCardGainCanChangeTurnover);
}

bool CommissionSheetNeighbours::TurnoverFromOperate()
{
    return m.sale->GetFlag(SaleSettings::CopyItemOptRateToPersTurnoverRate);
}

bool CommissionSheetNeighbours::HasDefault() { return m.sys->GetHasDefaultSetting(); }

int CommissionSheetNeighbours::CardTypeOfCard(int cardId) { return m.accountMgr->GetCardTypeIDByCardID(cardId); }

void CommissionSheetNeighbours::QueueDayRecalc(int taskType, const QDate &day)
{
    TDM_Thread *t = m.thread.get();
    if (t)
        t->AddBackCalcTask(taskType, 0, QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)));
}

void CommissionSheetNeighbours::UploadAllEmployees(bool asynchronous, bool skipDeleted)
{
    m.uploadQueue->UploadAllEmployees(asynchronous, skipDeleted);
}

IGainMoneyCalculator &ProgramModules::GainCalculator()
{
    // The card screens and the commission sheets split over the same
    // calculators, made when the first of them is wired.
    if (!gainCalculator)
        gainCalculator = std::make_unique<CardOperateGainSplit::SaleCalculator<TDM_Sale>>(*sale);
    return *gainCalculator;
}

} // namespace quellix
