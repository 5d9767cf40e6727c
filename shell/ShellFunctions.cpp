#include "ShellFunctions.h"

#include "ShellGlobals.h"
#include "TDMSys.h"
#include "TdmSystemWin.h"
#include "TfrmSysUser.h"

namespace quellix {

void ShellFunctions::Register(TdmSystemWin &systemWin)
{
    systemWin.RegisterFunction(701, [](FunctionCall &call) {
        ShellGlobals &g = ShellGlobals::instance();
        TfrmSysUser form(*g.sys, *g.purview, call.readOnly, call.parent);
        form.exec();
        return true;
    });
}

} // namespace quellix
