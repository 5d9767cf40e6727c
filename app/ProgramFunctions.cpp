/*
 * Fills one function registry in a single pass, folder by folder, handing each folder only the
 * services it takes. It keeps nothing itself.
 */
#include "ProgramFunctions.h"

#include "cards/CardsFunctions.h"
#include "commission/CommissionFunctions.h"
#include "core/commonui/CommonUiFunctions.h"
#include "items/ui/ItemsFunctions.h"
#include "members/ui/MembersFunctions.h"
#include "remoteui/RemoteUiFunctions.h"
#include "reports/ui/ReportsFunctions.h"
#include "sale/ui/SaleFunctions.h"
#include "shell/ShellFunctions.h"
#include "shell/settings/SettingsFunctions.h"
#include "staff/StaffFunctions.h"
#include "stock/ui/StockFunctions.h"

namespace quellix {

// The arguments are passed on as references, so the caller must have made all five objects first.
// A folder that needs a further service gets it through a new parameter here.
void ProgramFunctions::Register(FunctionRegistry &registry, TDMSys &sys, ShellServices &services,
                                CommonUiFunctions &common, ICommonRemoteCall &remoteCall)
{
    ItemsFunctions::Register(registry);
    StaffFunctions::Register(registry);
    CommissionFunctions::Register(registry, sys);
    MembersFunctions::Register(registry);
    CardsFunctions::Register(registry);
    StockFunctions::Register(registry);
    SaleFunctions::Register(registry, sys);
    ReportsFunctions::Register(registry);
    RemoteUiFunctions::Register(registry);
    // This is the one call on an object instead of a class, so it uses the instance the caller
    // passed in.
    common.Register(registry);
    ShellFunctions::Register(registry, services, remoteCall);
    SettingsFunctions::Register(registry, services);
}

} // namespace quellix
