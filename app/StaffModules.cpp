/*
 * Builds the employee module, the staff stores and the commission editors and sheets, and
 * registers their forms on the dispatcher. The constructor does it all in one pass: each group
 * first makes the objects it owns, then fills a services struct with plain pointers to them and to
 * the neighbours' modules, and registers with that struct. The employee module comes first because
 * the later groups take it. What the structs point to must outlive the use of the registered
 * forms.
 */
#include "StaffModules.h"

#include "CommissionEditorSettings.h"
#include "CommissionSheetNeighbours.h"
#include "CommonRemoteCallAdapter.h"
#include "DaoCommonAdapter.h"
#include "DeviceModules.h"
#include "FingerprintModules.h"
#include "ItemModules.h"
#include "ReportModules.h"
#include "StaffSystemLinks.h"

#include "commission/CommissionStores.h"
#include "commission/IEmployeeTurnoverRebuild.h"
#include "commission/sheets/CommissionSheets.h"
#include "commission/ui/CommissionForms.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_UploadRecords.h"
#include "devices/Tdm_CardDevice.h"
#include "platform/FingerprintEnroll.h"
#include "reports/Tdm_BackCalc.h"
#include "sale/TDM_Sale.h"
#include "shell/TdmSystemWin.h"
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
    explicit EmployeeTurnoverRebuild(Tdm_BackCalc &backCalc) : m_backCalc(backCalc) {}
    void RebuildEmployeeTurnoverTotal(const QDateTime &start, const QDateTime &end) override
    {
        m_backCalc.CalcEmployeeTurnoverTotal(nullptr, start, end);
    }

private:
    // Held by reference, so the back-calculation must outlive this object.
    Tdm_BackCalc &m_backCalc;
};

} // namespace

StaffModules::StaffModules(const Neighbours &n)
{
    TDMSys &s = n.sys;
    TDM_Employee::Context context;
    context.configFile = s.GetConfigFileName();
    // Setting 119 goes on to the back-calculation.
    m_employeeNeighbours = std::make_unique<EmployeeNeighbours>(s, n.backCalc);
    // The context carries only a plain pointer; m_employeeNeighbours keeps the object alive for
    // the employee module.
    context.neighbours = m_employeeNeighbours.get();
    // The context is moved from here, so anything it should carry has to be set above.
    m_employee = std::make_unique<TDM_Employee>(s.ADOConnSQL(), s.SystemProfile(), n.dao, std::move(context));
    // Settings are loaded before the forms, the editor settings and the sheet neighbours are given
    // the employee module.
    m_employee->LoadSettings();
    TDM_Employee &e = *m_employee;

    m_staffStores = std::make_unique<StaffStores>(s.ADOConnSQL(), &n.common);
    m_staffSystem = std::make_unique<StaffSystemLinks>(s, n.uploads);
    StaffServices forms;
    forms.stores = m_staffStores.get();
    forms.itemStores = &n.items.stores();
    forms.uploads = &n.uploads;
    forms.system = m_staffSystem.get();
    // The same StaffSystemLinks object serves as both the system and the attendance neighbour.
    forms.attendance = m_staffSystem.get();
    forms.employees = &e;
    forms.enroll = n.fingerprint.memberEnroll().get();
    forms.cardDevice = &n.devices.cardDevice();
    forms.dao = &n.dao;
    forms.fingerprint = n.reader;
    // The check-work method's attendance reports.
    forms.reportLists = &n.reports.lists();
    StaffForms::Register(n.systemWin, forms);

    // The card-operation commission editor shares setting 105 with the
    // per-item editor through the employee module.
    m_commissionStores = std::make_unique<CommissionStores>(s.ADOConnSQL(), n.dao);
    // Takes the employee module made above, so this must stay below its creation.
    m_editorSettings = std::make_unique<CommissionEditorSettings>(s, e, n.sale, n.remote);
    CommissionServices commission;
    commission.stores = m_commissionStores.get();
    commission.settings = m_editorSettings.get();
    CommissionForms::Register(n.systemWin, commission);

    // The commission sheets read the month's settled bills; the monthly
    // calculation writes back its mode, section mode and first day.
    m_sheetNeighbours = std::make_unique<CommissionSheetNeighbours>(e, s, n.sale, n.accounts, n.thread, n.uploads);
    CommissionSheetServices sheets;
    sheets.stores = m_commissionStores.get();
    sheets.commission = &n.sale.Commission();
    sheets.dao = &n.dao;
    sheets.common = &n.daoCommon;
    sheets.wait = &n.wait;
    sheets.context = &n.common;
    // One CommissionSheetNeighbours object fills three roles: calculation settings, review and
    // uploads.
    sheets.calcSettings = m_sheetNeighbours.get();
    sheets.review = m_sheetNeighbours.get();
    sheets.calculator = &n.gains;
    sheets.remote = &n.remoteCall;
    sheets.uploads = m_sheetNeighbours.get();
    CommissionSheets::Register(n.systemWin, sheets);
    // The turnover summaries rebuild the day totals through the back-calculation.
    m_turnoverRebuild = std::make_unique<EmployeeTurnoverRebuild>(n.backCalc);
    // This field is set only after the first registration, so just the turnover summaries receive
    // it. They reuse the rest of the struct as filled above.
    sheets.turnoverRebuild = m_turnoverRebuild.get();
    CommissionSheets::RegisterTurnoverSummaries(n.systemWin, sheets);
}

// Defaulted here, where the included headers make the owned types complete, as unique_ptr needs in
// order to delete them.
StaffModules::~StaffModules() = default;

} // namespace quellix
