/*
 * Declares function 701 with an opener that shows the user form modally, then has ShellCommands
 * declare the shell's other numbers.
 */
#include "ShellFunctions.h"

#include "ShellServices.h"
#include "TDM_Model_SysUser.h"
#include "TfrmSysUser.h"
#include "desk/ShellCommands.h"
#include "desk/TfrmUserEnrollReg.h"
#include "core/gui/FunctionRegistry.h"

namespace quellix {

void ShellFunctions::Register(FunctionRegistry &registry, ShellServices &services, ICommonRemoteCall &remoteCall)
{
    FunctionEntry users{701, QStringLiteral("用户管理"), 700, 10};
    // Runs at each opening, long after Register has returned, hence the reference to services.
    users.opener = [&services](FunctionCall &call) {
        TfrmSysUser form(services.sys, services.purview, services.sysUser, call.readOnly, call.parent);
        // Capturing the local form is sound because exec returns before the form is destroyed.
        form.EnrollUser = [&services, &form](int userId) {
            TfrmUserEnrollReg::Execute(services.sys, services.userEnrollment, services.sysUser.Enrolls(), userId, &form);
        };
        form.exec();
        return true;
    };
    registry.Declare(users);
    // 101 shop information, 723 the online query platform, 901 "关于".
    ShellCommands::Register(registry, services, remoteCall);
}

} // namespace quellix
