/*
 * Binds four function numbers to their transfer windows. Each handler calls its window's Execute
 * and returns true whatever the user did there. For 435 and 436 a flag is read from the settings
 * first and stored back afterwards, so the user's last choice carries over to the next call.
 */
#include "TransferForms.h"

#include "Tfm_OmniWarehouseAllotProductOperate.h"
#include "Tfm_ProductAllotRequestSheet.h"
#include "Tfm_Store_AllotPriceSetting.h"
#include "Tfm_store_ProductAllotHistory.h"

#include "core/gui/FunctionRegistry.h"
#include "stock/transfers/AllotSettings.h"

namespace quellix {

// The handlers keep their own copy of services, but that copy holds bare pointers, so the objects
// behind them must live as long as the registry can call the functions.
void TransferForms::Register(FunctionRegistry &registry, const TransferServices &services)
{
    // The stock folder's list declares the places in the menu; these give them their forms.
    registry.RegisterFunction(435, [services](FunctionCall &call) {
        bool print = services.settings->AfterAllotCompletedPrint();
        Tfm_store_ProductAllotHistory::Execute(*services.bills, services.requests, services.productFinder,
                                               services.settings->CanAllotConfirmChangePrice(), print, call.parent);
        // The print box's last state is the next transfer's start.
        services.settings->SetAfterAllotCompletedPrint(print);
        return true;
    });

    registry.RegisterFunction(432, [services](FunctionCall &call) {
        Tfm_ProductAllotRequestSheet::Execute(*services.requests, call.parent);
        return true;
    });

    registry.RegisterFunction(436, [services](FunctionCall &call) {
        bool follow = services.settings->ClearShopAllotPriceAfterAPC();
        Tfm_Store_AllotPriceSetting::Execute(*services.prices, follow, call.parent);
        services.settings->SetClearShopAllotPriceAfterAPC(follow);
        return true;
    });

    registry.RegisterFunction(430, [services](FunctionCall &call) {
        Tfm_OmniWarehouseAllotProductOperate::Execute(*services.bills, call.parent);
        return true;
    });
}

} // namespace quellix
