#include "SettingsFunctions.h"

#include "SettingsNeighboursDefaults.h"
#include "TfrmInitDataBase.h"
#include "TfrmRuntimeParam.h"
#include "core/gui/FunctionRegistry.h"
#include "core/tools/Exceptions.h"
#include "shell/ShellServices.h"

namespace quellix {

void SettingsFunctions::Register(FunctionRegistry &registry, ShellServices &services)
{
    FunctionEntry settings{705, QStringLiteral("系统运行参数"), 700, 20};
    settings.opener = [&services](FunctionCall &call) {
        if (!services.sys || !services.common)
            throw NotYetProvided();
        SettingsNeighboursDefaults standIns;
        TfrmRuntimeParam::ShowRuntimeParam(*services.sys, *services.common, services.settings ? *services.settings : standIns,
                                           call.readOnly, call.parent);
        return true;
    };
    FunctionEntry init{708, QStringLiteral("数据初始化"), 700, 110, true};
    init.opener = [&services](FunctionCall &call) {
        if (!services.sys || !services.common)
            throw NotYetProvided();
        TfrmInitDataBase::ShowInitDataBase(*services.sys, *services.common, call.readOnly, call.parent);
        return true;
    };
    registry.DeclareAll({settings, init});
}

} // namespace quellix
