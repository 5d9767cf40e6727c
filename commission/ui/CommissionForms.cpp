#include "CommissionForms.h"

#include "Tfm_CardOperateGainSetting2.h"
#include "Tfm_EmployeeWageItemSetting.h"
#include "Tfm_PersGainSetting.h"
#include "Tfm_PersGainTurnoverSetting.h"
#include "Tfm_PersGainTurnoverSetting_2.h"
#include "Tfm_PersGainTurnoverSetting_3.h"
#include "core/gui/FunctionRegistry.h"

namespace quellix {

void CommissionForms::Register(FunctionRegistry &systemWin, const CommissionServices &services)
{
    systemWin.RegisterFunction(203, [services](FunctionCall &call) {
        bool sync = services.readKeepInStep ? services.readKeepInStep() : false;
        int mode = services.readSettingMode ? services.readSettingMode() : 0;
        const auto options = services.itemGainOptions ? services.itemGainOptions() : Tfm_PersGainSetting::Options{};
        const QStringList cardTypes = services.cardTypeList ? services.cardTypeList() : QStringList();
        Tfm_PersGainSetting::Execute(*services.db, *services.dao, sync, mode, options, cardTypes, call.readOnly,
                                     call.parent);
        if (services.writeKeepInStep)
            services.writeKeepInStep(sync);
        if (services.writeSettingMode)
            services.writeSettingMode(mode);
        return true;
    });
    systemWin.RegisterFunction(206, [services](FunctionCall &call) {
        const auto on = [](const std::function<bool()> &setting) { return setting && setting(); };
        const bool perCategory = on(services.turnoverPerCategory);
        bool sync = on(services.readTurnoverSync);
        if (perCategory && on(services.turnoverTiered))
            Tfm_PersGainTurnoverSetting_3::Execute(*services.db, *services.dao, on(services.distSpecify), sync,
                                                   on(services.distBillKind), call.readOnly, call.parent);
        else if (perCategory)
            Tfm_PersGainTurnoverSetting_2::Execute(*services.db, *services.dao, on(services.distSpecify), sync,
                                                   on(services.distBillKind), call.readOnly, call.parent);
        else
            Tfm_PersGainTurnoverSetting::Execute(*services.db, *services.dao, on(services.distSpecify), sync,
                                                 call.readOnly, call.parent);
        if (services.writeTurnoverSync)
            services.writeTurnoverSync(sync);
        return true;
    });
    systemWin.RegisterFunction(207, [services](FunctionCall &call) {
        bool keepInStep = services.readKeepInStep ? services.readKeepInStep() : false;
        const QStringList cardTypes = services.cardTypeList ? services.cardTypeList() : QStringList();
        Tfm_CardOperateGainSetting2::Execute(*services.db, *services.dao, keepInStep, cardTypes, call.readOnly,
                                             call.parent);
        if (services.writeKeepInStep)
            services.writeKeepInStep(keepInStep);
        return true;
    });
    systemWin.RegisterFunction(211, [services](FunctionCall &call) {
        bool unify = services.readWageUnify ? services.readWageUnify() : false;
        Tfm_EmployeeWageItemSetting::Execute(*services.db, *services.dao, unify, call.readOnly, call.parent);
        if (services.writeWageUnify)
            services.writeWageUnify(unify);
        return true;
    });
}

} // namespace quellix
