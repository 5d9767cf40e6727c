#include "TransferForms.h"

#include "Tfm_OmniWarehouseAllotProductOperate.h"
#include "Tfm_ProductAllotRequestSheet.h"
#include "Tfm_Store_AllotPriceSetting.h"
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
        Tfm_store_ProductAllotHistory::Execute(*services.bills, services.requests, services.productFinder,
                                               services.settings->CanAllotConfirmChangePrice(), print, call.parent);
        // The print box's last state is the next transfer's start.
        services.settings->SetAfterAllotCompletedPrint(print);
        return true;
    };
    registry.Declare(history);

    FunctionEntry request(432, QStringLiteral("产品调拨申请"), 400, 120);
    request.opener = [services](FunctionCall &call) {
        Tfm_ProductAllotRequestSheet::Execute(*services.requests, call.parent);
        return true;
    };
    registry.Declare(request);

    FunctionEntry prices(436, QStringLiteral("连锁店调拨单价设置"), 400, 140);
    prices.opener = [services](FunctionCall &call) {
        bool follow = services.settings->ClearShopAllotPriceAfterAPC();
        Tfm_Store_AllotPriceSetting::Execute(*services.prices, follow, call.parent);
        services.settings->SetClearShopAllotPriceAfterAPC(follow);
        return true;
    };
    registry.Declare(prices);

    FunctionEntry warehouse(430, QStringLiteral("确认库存调拨到本店"), 400, 160);
    warehouse.opener = [services](FunctionCall &call) {
        Tfm_OmniWarehouseAllotProductOperate::Execute(*services.bills, call.parent);
        return true;
    };
    registry.Declare(warehouse);
}

} // namespace quellix
