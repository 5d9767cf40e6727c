#pragma once

#include "Tfm_PersGainSetting.h"

#include <QStringList>

namespace quellix {

class CommissionStores;
class FunctionRegistry;

// The shop's settings the commission editors read and keep: the employee
// module's switches, the cashier's, and the server's card types. Start-up
// implements it over those modules.
class ICommissionEditorSettings
{
public:
    virtual ~ICommissionEditorSettings() = default;

    // The shop's card types as parameter strings (intID, vhrCode, vhrName,
    // intSaleType), the other shops' two kinds last.
    virtual QStringList CardTypeList() = 0;
    // Employee setting 105: a job's change takes its employees along.
    virtual bool KeepInStep() = 0;
    virtual void SetKeepInStep(bool on) = 0;
    // Employee setting 111: a job's wage-item amount takes its employees along.
    virtual bool WageUnify() = 0;
    virtual void SetWageUnify(bool on) = 0;
    // The per-item editor (203): the shop's commission switches, and the
    // mode it closed in, kept for the next opening of this run (0 at first).
    virtual Tfm_PersGainSetting::Options ItemGainOptions() = 0;
    virtual int SettingMode() = 0;
    virtual void SetSettingMode(int mode) = 0;
    // The turnover-band editors (206): per category (setting 109), tiered
    // (118), walk-in and designated apart (107), card bills apart (112), and
    // setting 106, a job's band change takes its employees along.
    virtual bool TurnoverPerCategory() = 0;
    virtual bool TurnoverTiered() = 0;
    virtual bool DistBillKind() = 0;
    virtual bool DistSpecify() = 0;
    virtual bool TurnoverSync() = 0;
    virtual void SetTurnoverSync(bool on) = 0;
};

// What this folder's editors use, handed in by start-up.
struct CommissionServices
{
    CommissionStores *stores = nullptr;
    ICommissionEditorSettings *settings = nullptr;
};

// The per-item commission editor (203), the turnover-band editors (206), the card-operation commission editor (207) and the wage-item amounts of
// jobs and employees (211), registered with the dispatcher at start-up. A
// read-only right opens them read-only.
class CommissionForms
{
public:
    CommissionForms() = delete;
    static void Register(FunctionRegistry &systemWin, const CommissionServices &services);
};

} // namespace quellix
