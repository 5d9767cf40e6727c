/*
 * Connects seven function numbers with the card-type windows. Each handler works on its own copy
 * of the services and asks them for stores and settings when the function is run, not when it is
 * registered. A handler answers true once its window has returned; 333 can also refuse.
 */
#include "CardsForms.h"

#include "cards/CardStores.h"
#include "TfrmMemberCardTypeList.h"
#include "Tfm_AvailableCardTimeBalanceTotal.h"
#include "Tfm_CardOptMappedItemSetting.h"
#include "Tfm_CardTypeCreateCardTotal.h"
#include "TfrmRB_CardTypeSum.h"
#include "TfrmMemberCardTypeDiscountSet.h"
#include "Tfm_CardExtraAccountCateSetting.h"

#include "core/gui/FunctionRegistry.h"

namespace quellix {

void CardsForms::Register(FunctionRegistry &systemWin, const CardTypeServices &services)
{
    systemWin.RegisterFunction(308, [services](FunctionCall &call) {
        // The read-only right arrives with the call, so the same registration serves both kinds of
        // user.
        TfrmMemberCardTypeList::ShowMemberCardTypeList(services, call.readOnly, call.parent);
        return true;
    });
    systemWin.RegisterFunction(313, [services](FunctionCall &call) {
        // This window gets just the discount store and the parameter list instead of the whole set
        // of services.
        TfrmMemberCardTypeDiscountSet::ShowCardTypeDiscountSet(services.stores.CardTypeDiscounts(), services.server.CardTypeParamList(), call.parent);
        return true;
    });
    systemWin.RegisterFunction(213, [services](FunctionCall &call) {
        // The category is read before the window opens and stored after it returns. The order
        // matters, and an exception from the window skips the storing.
        int category = services.shop.MappedItemCategory();
        Tfm_CardOptMappedItemSetting::ShowCardOptMappedItemSetting(services, category, call.parent);
        services.shop.SetMappedItemCategory(category);
        return true;
    });
    systemWin.RegisterFunction(319, [services](FunctionCall &call) {
        TfrmRB_CardTypeSum::ShowCardTypeSum(services, call.parent);
        return true;
    });
    systemWin.RegisterFunction(331, [services](FunctionCall &call) {
        Tfm_CardTypeCreateCardTotal::ShowCardTypeCreateCardTotal(services, call.parent);
        return true;
    });
    systemWin.RegisterFunction(332, [services](FunctionCall &call) {
        Tfm_AvailableCardTimeBalanceTotal::ShowTimeBalanceTotal(services, call.parent);
        return true;
    });
    // The extra-account categories belong to the new package-card style only.
    systemWin.RegisterFunction(333, [services](FunctionCall &call) {
        // Checked at every call, before the window is made. A refusal puts its reason into
        // call.message and returns false, which is how the dispatcher's caller can tell it from a
        // finished function.
        if (!services.NewStyle()) {
            call.message = QStringLiteral("要使用该功能需要在“系统运行参数-会员”中设置启用套餐卡新特性参数");
            return false;
        }
        Tfm_CardExtraAccountCateSetting::ShowExtraAccountCateSetting(services, call.parent);
        return true;
    });
}

} // namespace quellix
