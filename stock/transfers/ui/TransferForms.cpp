#include "TransferForms.h"

#include "Tfm_OmniWarehouseAllotProductOperate.h"
#include "Tfm_store_ProductAllotHistory.h"

#include "core/gui/FunctionRegistry.h"
#include "stock/transfers/AllotSettings.h"

namespace quellix {

void TransferForms::Register(FunctionRegistry &registry, const TransferServices &services)
{
    // The places in the menu the stock folder gives the numbers, now with their forms.
    FunctionEntry history(435, QStringLiteral("店铺调拨历史"), 400, 130);
    history.opener = [services](FunctionCall &call) {
        bool print = services.settings->AfterAllotCompletedPrint();
        Tfm_store_ProductAllotHistory::Execute(*services.bills, services.settings->CanAllotConfirmChangePrice(), print, {},
                                               call.parent);
        // The print box's last state is the next transfer's start.
        services.settings->SetAfterAllotCompletedPrint(print);
        return true;
    };
    registry.Declare(history);

    FunctionEntry warehouse(430, QStringLiteral("确认库存调拨到本店"), 400, 160);
    warehouse.opener = [services](FunctionCall &call) {
        Tfm_OmniWarehouseAllotProductOperate::Execute(*services.bills, call.parent);
        return true;
    };
    registry.Declare(warehouse);
}

} // namespace quellix
