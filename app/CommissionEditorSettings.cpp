/*
 * Answers the commission editors' questions by passing each one to the module that keeps the
 * setting, with nothing cached here. What work there is lies in conversion: some switches are kept
 * as text and are turned into bool on reading and back on writing.
 */
#include "CommissionEditorSettings.h"

#include "core/sys/TDMSys.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"
#include "staff/TDM_Employee.h"

namespace quellix {

namespace {

// The employee module keeps these switches as "-1" (on) or "0".
QString flag(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }

} // namespace

QStringList CommissionEditorSettings::CardTypeList() { return m_remote.GetCardTypeParamList(0); }

// Any non-zero number counts as on, so the "-1" written by flag reads back as true; empty or
// non-numeric text converts to 0 and reads as off.
bool CommissionEditorSettings::KeepInStep() { return m_employee.GetPersCategoryUpdatePersParam().toInt() != 0; }

void CommissionEditorSettings::SetKeepInStep(bool on) { m_employee.SetPersCategoryUpdatePersParam(flag(on)); }

bool CommissionEditorSettings::WageUnify() { return m_employee.GetJobChangeEmployeeSync(); }

void CommissionEditorSettings::SetWageUnify(bool on) { m_employee.SetJobChangeEmployeeSync(on); }

Tfm_PersGainSetting::Options CommissionEditorSettings::ItemGainOptions()
{
    // The braces fill the options by position, so this order has to follow the order of the fields
    // in Options.
    return Tfm_PersGainSetting::Options{m_sys.GetDistMember(), m_sys.ReadDistCostMember(), m_sys.GetDistCardType(),
                                        m_sys.GetHasDefaultSetting(),
                                        m_sale.GetFlag(SaleSettings::CopyItemOptRateToPersTurnoverRate)};
}

int CommissionEditorSettings::SettingMode() { return m_employee.GetDefaultSettingMode(); }

void CommissionEditorSettings::SetSettingMode(int mode) { m_employee.SetDefaultSettingMode(mode); }

// Read straight from the employee module's kept settings, as is the tiered switch below, and not
// through a getter as the commission sheets do.
bool CommissionEditorSettings::TurnoverPerCategory() { return m_employee.Kept().TurnoverGain_ItemKind; }

bool CommissionEditorSettings::TurnoverTiered() { return m_employee.Kept().TurnoverGain_ItemKind_Section; }

bool CommissionEditorSettings::DistBillKind() { return m_employee.GetDistBillKind(); }

bool CommissionEditorSettings::DistSpecify() { return m_employee.GetDistSpecify(); }

bool CommissionEditorSettings::TurnoverSync()
{
    return m_employee.GetTurnoverPersCategoryUpdatePersParam().toInt() != 0;
}

void CommissionEditorSettings::SetTurnoverSync(bool on) { m_employee.SetTurnoverPersCategoryUpdatePersParam(flag(on)); }

} // namespace quellix
