#include "sale/ui/SaleForms.h"

#include "devices/Tdm_CardDevice.h"
#include "sale/TDM_Sale.h"
#include "sale/ui/Tfm_BillRevokeHistory.h"
#include "sale/ui/Tfm_RotateCardsSetting.h"
#include "sale/ui/TfrmSaleBill.h"
#include "core/gui/FunctionRegistry.h"

namespace quellix {

void SaleForms::Register(FunctionRegistry &systemWin, const SaleServices &services)
{
    systemWin.RegisterFunction(214, [services](FunctionCall &call) {
        // The card device is opened after the cashier's modules: ask for it
        // when the dialog opens.
        Tfm_RotateCardsSetting::ShowRotateCardsSetting(services.cashier.sale.RotateCards(), Tdm_CardDevice::Instance(),
                                                       call.parent);
        return true;
    });
    // The cashier opens modally for each call, in the style of its number.
    for (const int function : {501, 508}) {
        systemWin.RegisterFunction(function, [services, function](FunctionCall &call) {
            TfrmSaleBill::ShowSaleBill(services.cashier, function == 508, 0, call.parent);
            return true;
        });
    }
    systemWin.RegisterFunction(616, [services](FunctionCall &call) {
        Tfm_BillRevokeHistory::Execute(services.cashier.sale.RevokeHistory(), call.parent);
        return true;
    });
}

} // namespace quellix
