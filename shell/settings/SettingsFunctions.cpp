#include "SettingsFunctions.h"

#include "TfrmInitDataBase.h"
#include "TfrmRuntimeParam.h"
#include "core/gui/FunctionRegistry.h"
#include "shell/ShellServices.h"

namespace quellix {

void SettingsFunctions::Register(FunctionRegistry &registry, ShellServices &services)
{
    FunctionEntry settings{705, QStringLiteral("系统运行参数"), 700, 20};
    // The shell's services hold the system, common and settings modules
    // by reference, so the openers take them as given.
    settings.opener = [&services](FunctionCall &call) {
        TfrmRuntimeParam::ShowRuntimeParam(services.sys, services.common, services.settings, call.readOnly, call.parent);
        return true;
    };
    FunctionEntry init{708, QStringLiteral("数据初始化"), 700, 110, true};
    init.opener = [&services](FunctionCall &call) {
        TfrmInitDataBase::ShowInitDataBase(services.sys, services.common, call.readOnly, call.parent);
        return true;
    };
    registry.DeclareAll({settings, init});
}

} // namespace quellix
