// The employee area at start-up: the employee data module with its settings
// read, and the employee and wage-item forms under their function numbers.
#include "ProgramModules.h"
#include "BackCalcModules.h"
#include "ItemModules.h"
#include "FingerprintModules.h"
#include "StaffSystemLinks.h"
#include "ReportModules.h"
#include "core/common/Tdm_Common.h"

#include "CommissionEditorSettings.h"
#include "CommissionSheetNeighbours.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "commission/CommissionStores.h"
#include "commission/sheets/CommissionSheets.h"
#include "commission/ui/CommissionForms.h"
#include "app/CommonRemoteCallAdapter.h"
#include "app/DaoCommonAdapter.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "shell/desk/TDM_Thread.h"
#include "core/tools/Exceptions.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"

#include "core/sys/TDMSys.h"
#include "data_access/Tdm_UploadRecords.h"
#include "devices/Tdm_CardDevice.h"
#include "DeviceModules.h"
#include "platform/FingerprintEnroll.h"
#include "shell/TdmSystemWin.h"
#include "reports/Tdm_BackCalc.h"
#include "staff/StaffStores.h"
#include "staff/TDM_Employee.h"
#include "staff/ui/StaffForms.h"

namespace quellix {

namespace {

// The rebuild of the employees' day totals on the calling thread's own
// connection of the back-calculation.
class EmployeeTurnoverRebuild : public IEmployeeTurnoverRebuild
{
public:
    explicit EmployeeTurnoverRebuild(std::function<Tdm_BackCalc *()> backCalc) : m_backCalc(std::move(backCalc)) {}
    void RebuildEmployeeTurnoverTotal(const QDateTime &start, const QDateTime &end) override
    {
        if (Tdm_BackCalc *b = m_backCalc())
            b->CalcEmployeeTurnoverTotal(nullptr, start, end);
    }

private:
    std::function<Tdm_BackCalc *()> m_backCalc;
};

} // namespace

void ProgramModules::CreateStaffModules()
{
    TDMSys *s = sys.get();
    TDM_Employee::Context context;
    context.configFile = s->GetConfigFileName();
    // Setting 119 goes on to the back-calculation, created after this module.
    employeeNeighbours = std::make_unique<EmployeeNeighbours>(*this);
    context.neighbours = employeeNeighbours.get();
    employee = std::make_unique<TDM_Employee>(s->ADOConnSQL(), s->SystemProfile(), *dao, std::move(context));
    employee->LoadSettings();
    TDM_Employee *e = employee.get();

    staffStores = std::make_unique<StaffStores>(s->ADOConnSQL(), common.get());
    StaffServices forms;
    forms.stores = staffStores.get();
    forms.itemStores = &items->stores();
    forms.uploads = uploadQueue.get();
    staffSystem = std::make_unique<StaffSystemLinks>(*s, *uploadQueue);
    forms.system = staffSystem.get();
    forms.attendance = staffSystem.get();
    forms.employees = e;
    forms.enroll = fingerprint->memberEnroll().get();
    forms.cardDevice = &devices->cardDevice();
    forms.dao = dao.get();
    forms.fingerprint = shellServices.fingerprint;
    forms.reportLists = reports ? &reports->lists() : nullptr;
    m_creationWires.Need(QStringLiteral("报表"), QStringLiteral("IReportListScreens"), forms.reportLists);
    StaffForms::Register(*systemWin, forms);

    // The card-operation commission editor shares setting 105 with the
    // per-item editor through the employee module.
    commissionStores = std::make_unique<CommissionStores>(s->ADOConnSQL(), *dao);
    commissionEditorSettings = std::make_unique<CommissionEditorSettings>(*s, *e, *sale, *remote);
    CommissionServices commission;
    commission.stores = commissionStores.get();
    commission.settings = commissionEditorSettings.get();
    NoteWires(commission);
    CommissionForms::Register(*systemWin, commission);

    // The commission sheets read the month's settled bills; the monthly
    // calculation writes back its mode, section mode and first day.
    CommissionSheetServices sheets;
    sheets.stores = commissionStores.get();
    sheets.commission = &sale->Commission();
    sheets.dao = dao.get();
    sheets.common = daoCommon.get();
    sheets.wait = disposeWaitDlg.get();
    sheets.context = common.get();
    commissionSheetNeighbours = std::make_unique<CommissionSheetNeighbours>(*e, *s, *sale, *accountMgr, *thread, *uploadQueue);
    sheets.calcSettings = commissionSheetNeighbours.get();
    sheets.review = commissionSheetNeighbours.get();
    sheets.calculator = &GainCalculator();
    sheets.remote = remoteCall.get();
    sheets.uploads = commissionSheetNeighbours.get();
    NoteWires(sheets);
    CommissionSheets::Register(*systemWin, sheets);
    // The turnover summaries rebuild the day totals through the
    // back-calculation, created after this module.
    turnoverRebuild = std::make_unique<EmployeeTurnoverRebuild>(
        [this] { return backCalcModules ? &backCalcModules->backCalc() : nullptr; });
    sheets.turnoverRebuild = turnoverRebuild.get();
    CommissionSheets::RegisterTurnoverSummaries(*systemWin, sheets);
}

} // namespace quellix
