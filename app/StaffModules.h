#pragma once

#include <memory>

namespace quellix {

class CommissionEditorSettings;
class CommissionSheetNeighbours;
class CommissionStores;
class CommonRemoteCallAdapter;
class DaoCommonAdapter;
class DeviceModules;
class EmployeeNeighbours;
class FingerprintModules;
class FingerprintReader;
class IEmployeeTurnoverRebuild;
class IGainMoneyCalculator;
class ItemModules;
class ReportModules;
class StaffStores;
class StaffSystemLinks;
class TDMSys;
class TDM_Employee;
class TDM_Sale;
class TDM_Thread;
class Tdm_AccountMgr;
class Tdm_BackCalc;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class Tdm_UploadRecords;
class TdmSystemWin;
class Tfm_DisposeWaitDlg;

// The employees and their commission of a run: the employee module with its
// settings read, the staff stores and forms, the commission editors and the
// commission sheets with the turnover summaries, over the modules start-up
// built before them; their forms are declared under their function numbers
// here.
class StaffModules
{
public:
    struct Neighbours
    {
        TDMSys &sys;
        Tdm_Common &common;
        Tdm_DAO &dao;
        DaoCommonAdapter &daoCommon;
        Tdm_UploadRecords &uploads;
        Tdm_RemoteSvr &remote;
        CommonRemoteCallAdapter &remoteCall;
        Tfm_DisposeWaitDlg &wait;
        Tdm_AccountMgr &accounts;
        TDM_Thread &thread;
        ItemModules &items;
        FingerprintModules &fingerprint;
        // The shell's fingerprint reader (none on a machine without one).
        FingerprintReader *reader;
        DeviceModules &devices;
        ReportModules &reports;
        TDM_Sale &sale;
        const IGainMoneyCalculator &gains;
        Tdm_BackCalc &backCalc;
        TdmSystemWin &systemWin;
    };
    explicit StaffModules(const Neighbours &n);
    ~StaffModules();
    StaffModules(const StaffModules &) = delete;
    StaffModules &operator=(const StaffModules &) = delete;

    TDM_Employee &employee() { return *m_employee; }
    StaffStores &staffStores() { return *m_staffStores; }
    // The commission sheets' calculation settings, which the turnover sheets share.
    CommissionSheetNeighbours &sheetNeighbours() { return *m_sheetNeighbours; }

private:
    std::unique_ptr<EmployeeNeighbours> m_employeeNeighbours;
    std::unique_ptr<TDM_Employee> m_employee;
    std::unique_ptr<StaffStores> m_staffStores;
    std::unique_ptr<StaffSystemLinks> m_staffSystem;
    std::unique_ptr<CommissionStores> m_commissionStores;
    std::unique_ptr<CommissionEditorSettings> m_editorSettings;
    std::unique_ptr<CommissionSheetNeighbours> m_sheetNeighbours;
    std::unique_ptr<IEmployeeTurnoverRebuild> m_turnoverRebuild;
};

} // namespace quellix
