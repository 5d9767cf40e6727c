#include "CommissionForms.h"

#include "Tfm_CardOperateGainSetting2.h"
#include "Tfm_EmployeeWageItemSetting.h"
#include "shell/TdmSystemWin.h"

namespace quellix {

void CommissionForms::Register(TdmSystemWin &systemWin, const CommissionServices &services)
{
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
