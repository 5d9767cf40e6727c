/*
 * Declares the settings object handed to the commission editors through ICommissionEditorSettings.
 * It has no state besides references to four modules, so a setter's effect lands in the module
 * itself and is not private to one editor.
 */
#pragma once

#include "commission/ui/CommissionForms.h"

namespace quellix {

class TDMSys;
class TDM_Employee;
class TDM_Sale;
class Tdm_RemoteSvr;

// The commission editors' settings over the employee, system, cashier and
// remote modules that keep them.
class CommissionEditorSettings : public ICommissionEditorSettings
{
public:
    CommissionEditorSettings(TDMSys &sys, TDM_Employee &employee, TDM_Sale &sale, Tdm_RemoteSvr &remote)
        : m_sys(sys), m_employee(employee), m_sale(sale), m_remote(remote)
    {
    }

    QStringList CardTypeList() override;
    bool KeepInStep() override;
    void SetKeepInStep(bool on) override;
    bool WageUnify() override;
    void SetWageUnify(bool on) override;
    Tfm_PersGainSetting::Options ItemGainOptions() override;
    int SettingMode() override;
    void SetSettingMode(int mode) override;
    bool TurnoverPerCategory() override;
    bool TurnoverTiered() override;
    bool DistBillKind() override;
    bool DistSpecify() override;
    bool TurnoverSync() override;
    void SetTurnoverSync(bool on) override;

private:
    // References, not owned: the modules must outlive this object, and because references cannot
    // be reseated it cannot be assigned.
    TDMSys &m_sys;
    TDM_Employee &m_employee;
    TDM_Sale &m_sale;
    Tdm_RemoteSvr &m_remote;
};

} // namespace quellix
