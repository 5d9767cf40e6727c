#include "ShellFunctions.h"

#include "ShellServices.h"
#include "TfrmSysUser.h"
#include "core/gui/FunctionRegistry.h"

namespace quellix {

void ShellFunctions::Register(FunctionRegistry &registry, ShellServices &services)
{
    FunctionEntry users{701, QStringLiteral("用户管理"), 700, 10};
    users.opener = [&services](FunctionCall &call) {
        TfrmSysUser form(*services.sys, *services.purview, *services.sysUser, call.readOnly, call.parent);
        form.exec();
        return true;
    };
    registry.DeclareAll({users, {901, QStringLiteral("关于"), 0, 10}});
}

} // namespace quellix
