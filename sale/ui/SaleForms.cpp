#include "sale/ui/SaleForms.h"

#include "sale/ui/Tfm_BillRevokeHistory.h"
#include "shell/TdmSystemWin.h"

namespace quellix {

void SaleForms::Register(TdmSystemWin &systemWin, const SaleServices &services)
{
    systemWin.RegisterFunction(616, [services](FunctionCall &call) {
        Tfm_BillRevokeHistory::Execute(*services.db, call.parent);
        return true;
    });
}

} // namespace quellix
