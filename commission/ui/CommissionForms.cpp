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
    systemWin.RegisterFunction(203, [services](FunctionCall &call) {
        bool sync = services.readKeepInStep ? services.readKeepInStep() : false;
        int mode = services.readSettingMode ? services.readSettingMode() : 0;
        const auto options = services.itemGainOptions ? services.itemGainOptions() : Tfm_PersGainSetting::Options{};
        const QStringList cardTypes = services.cardTypeList ? services.cardTypeList() : QStringList();
        Tfm_PersGainSetting::Execute(*services.stores, sync, mode, options, cardTypes, call.readOnly,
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
        const bool distSpecify = on(services.distSpecify);
        const bool distBillKind = on(services.distBillKind);
        std::unique_ptr<TurnoverGainEditor> editor;
        if (perCategory && on(services.turnoverTiered))
            editor = std::make_unique<Tfm_PersGainTurnoverSetting_3>(*services.stores, distSpecify, distBillKind,
                                                                     call.parent);
        else if (perCategory)
            editor = std::make_unique<Tfm_PersGainTurnoverSetting_2>(*services.stores, distSpecify, distBillKind,
                                                                     call.parent);
        else
            editor = std::make_unique<Tfm_PersGainTurnoverSetting>(*services.stores, distSpecify, call.parent);
        editor->Run(sync, call.readOnly);
        if (services.writeTurnoverSync)
            services.writeTurnoverSync(sync);
        return true;
    });
    systemWin.RegisterFunction(207, [services](FunctionCall &call) {
        bool keepInStep = services.readKeepInStep ? services.readKeepInStep() : false;
        const QStringList cardTypes = services.cardTypeList ? services.cardTypeList() : QStringList();
        Tfm_CardOperateGainSetting2::Execute(*services.stores, keepInStep, cardTypes, call.readOnly,
                                             call.parent);
        if (services.writeKeepInStep)
            services.writeKeepInStep(keepInStep);
        return true;
    });
    systemWin.RegisterFunction(211, [services](FunctionCall &call) {
        bool unify = services.readWageUnify ? services.readWageUnify() : false;
        Tfm_EmployeeWageItemSetting::Execute(*services.stores, unify, call.readOnly, call.parent);
        if (services.writeWageUnify)
            services.writeWageUnify(unify);
        return true;
    });
}

} // namespace quellix
