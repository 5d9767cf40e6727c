/*
 * Registers the commission editors with the function dispatcher. Each handler reads the shop's
 * switches when it is called, runs its editor on the shared stores, then writes back the switches
 * the editor was given to change. Since nothing is read at registration, a changed setting takes
 * effect the next time an editor opens.
 */
#include "CommissionForms.h"

#include "Tfm_CardOperateGainSetting2.h"
#include "Tfm_EmployeeWageItemSetting.h"
#include "Tfm_PersGainSetting.h"
#include "Tfm_PersGainTurnoverSetting.h"
#include "Tfm_PersGainTurnoverSetting_2.h"
#include "Tfm_PersGainTurnoverSetting_3.h"

#include "commission/CommissionStores.h"
#include "core/gui/FunctionRegistry.h"

#include <memory>

namespace quellix {

void CommissionForms::Register(FunctionRegistry &systemWin, const CommissionServices &services)
{
    // The handlers capture these two pointers, not the services struct, so the struct may be
    // temporary while both objects must live as long as the handlers can be called.
    CommissionStores *stores = services.stores;
    ICommissionEditorSettings *settings = services.settings;
    systemWin.RegisterFunction(203, [stores, settings](FunctionCall &call) {
        bool sync = settings->KeepInStep();
        int mode = settings->SettingMode();
        Tfm_PersGainSetting::Execute(*stores, sync, mode, settings->ItemGainOptions(), settings->CardTypeList(),
                                     call.readOnly, call.parent);
        // Reached only when Execute returns normally; an exception leaves the stored switch and
        // mode as they were.
        settings->SetKeepInStep(sync);
        settings->SetSettingMode(mode);
        return true;
    });
    systemWin.RegisterFunction(206, [stores, settings](FunctionCall &call) {
        const bool perCategory = settings->TurnoverPerCategory();
        bool sync = settings->TurnoverSync();
        const bool distSpecify = settings->DistSpecify();
        const bool distBillKind = settings->DistBillKind();
        std::unique_ptr<TurnoverGainEditor> editor;
        // Tiering counts only together with per-category bands: tiered without per-category still
        // opens the plain editor, which is not given the card-bill switch either.
        if (perCategory && settings->TurnoverTiered())
            editor = std::make_unique<Tfm_PersGainTurnoverSetting_3>(*stores, distSpecify, distBillKind, call.parent);
        else if (perCategory)
            editor = std::make_unique<Tfm_PersGainTurnoverSetting_2>(*stores, distSpecify, distBillKind, call.parent);
        else
            editor = std::make_unique<Tfm_PersGainTurnoverSetting>(*stores, distSpecify, call.parent);
        editor->Run(sync, call.readOnly);
        settings->SetTurnoverSync(sync);
        return true;
    });
    systemWin.RegisterFunction(207, [stores, settings](FunctionCall &call) {
        bool keepInStep = settings->KeepInStep();
        Tfm_CardOperateGainSetting2::Execute(*stores, keepInStep, settings->CardTypeList(), call.readOnly, call.parent);
        settings->SetKeepInStep(keepInStep);
        return true;
    });
    systemWin.RegisterFunction(211, [stores, settings](FunctionCall &call) {
        bool unify = settings->WageUnify();
        Tfm_EmployeeWageItemSetting::Execute(*stores, unify, call.readOnly, call.parent);
        settings->SetWageUnify(unify);
        return true;
    });
}

} // namespace quellix
