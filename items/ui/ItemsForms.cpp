/*
 * Ties the function numbers of the items to code that opens their forms, and answers questions
 * about the user's rights. Each opener is a lambda with its own copy of ItemsServices, so the
 * struct given to Register may go away, but the objects its pointers name must live as long as the
 * registry can call. An opener builds the store or reads the settings its form needs, runs the
 * form, and writes a setting back if it changed.
 */
#include "items/ui/ItemsForms.h"

#include "core/sys/IRunContext.h"
#include "core/sys/IShopUser.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "items/ItemStores.h"
#include "items/BaseDataStore.h"
#include "items/ItemGainCalcModeStore.h"
#include "items/ItemOperateKindStore.h"
#include "items/TDM_BaseData.h"
#include "items/ui/TfrmBaseData.h"
#include "items/ui/Tfm_ItemGainCalcModeSetting.h"
#include "items/ui/Tfm_ItemOperateKindSetting.h"
#include "items/ui/Tfm_ItemDataSync.h"
#include "items/ui/Tfm_ItemPriceSetting.h"
#include "items/ui/Tfm_PriceCategorySyncServer.h"
#include "items/ui/TfrmProductItemList.h"
#include "core/gui/FunctionRegistry.h"

namespace quellix {

namespace {

// Turns the DAO's fill-a-list call into a returned value, so the openers below can ask for the
// lists under parents 3 and 4 right inside an argument list.
PickList categories(Tdm_DAO &dao, int parentId)
{
    PickList list;
    dao.GetItemCategoryList(list, parentId, true);
    return list;
}

} // namespace

// Passes for plFull alone: a missing user and every lesser right raise. A function can therefore
// satisfy MayRun and still be stopped here.
void ItemsServices::NeedPurview(int functionId) const
{
    if (!user || user->Purview(functionId) != plFull)
        throw Exception(QStringLiteral("没有操作权限"));
}

// Without a user the answer is false; with one, any right except plRefuse is enough.
bool ItemsServices::MayRun(int functionId) const
{
    return user && user->Purview(functionId) != plRefuse;
}

// Unlike the two checks above, a missing user counts as yes here.
bool ItemsServices::UserShowCost() const
{
    return !user || user->UserShowCost();
}

// Without a run context the line is dropped silently, so callers need no check of their own.
void ItemsServices::Log(const QString &text, int level) const
{
    if (runContext)
        runContext->Log(text, level);
}

void ItemsForms::Register(FunctionRegistry &systemWin, const ItemsServices &services)
{
    // These four lists differ just in number and name, so one opener serves them all.
    const std::pair<int, QString> lists[] = {{102, QStringLiteral("部门信息")},
                                             {103, QStringLiteral("职务信息")},
                                             {105, QStringLiteral("服务项目分类")},
                                             {423, QStringLiteral("产品项目分类")}};
    for (const auto &[functionId, kind] : lists) {
        // The init-capture copies the name into the lambda, which outlives this array; C++17 also
        // does not let a structured binding be captured directly.
        systemWin.RegisterFunction(functionId, [services, kind = kind](FunctionCall &call) {
            // The form works on a reference to this store, so the store is declared first and is
            // destroyed after the form.
            const auto store = services.stores->CodeTree(*services.uploads);
            TfrmBaseData form(*store, kind, call.parent);
            form.SetReadOnly(call.readOnly);
            form.exec();
            return true;
        });
    }
    systemWin.RegisterFunction(106, [services](FunctionCall &call) {
        const auto store = services.stores->OperateKinds(*services.dao);
        PickList roles;
        services.dao->GetWorkRoleList(roles);
        // The dialog changes follow through a reference. Comparing it with the value from before
        // means an unchanged setting is not written again.
        bool follow = services.baseData->GetDefaultCateUpdateItem();
        const bool before = follow;
        Tfm_ItemOperateKindSetting::ShowSetting(*store, categories(*services.dao, 3), categories(*services.dao, 4), roles,
                                                call.readOnly, follow, call.parent);
        if (follow != before)
            services.baseData->SetDefaultCateUpdateItem(follow);
        return true;
    });
    // Mode 0 is the service list and 1 the product list, the same numbering
    // TFram_ProductTypeTree::Init uses.
    for (const auto &[functionId, mode] : {std::pair{104, 0}, std::pair{402, 1}}) {
        systemWin.RegisterFunction(functionId, [services, mode = mode](FunctionCall &call) {
            TfrmProductItemList::ShowItemList(services, mode, call.parent);
            return true;
        });
    }
    systemWin.RegisterFunction(107, [services](FunctionCall &call) {
        bool autoUpload = services.baseData->GetPriceChangeAutoUpload();
        bool memberPriceSame = services.baseData->GetCMPSCardTypePrice();
        const bool autoBefore = autoUpload;
        const bool sameBefore = memberPriceSame;
        // Asks for the right on 717, the number the exchange dialog is registered under below, and
        // hands the answer to the price dialog.
        const bool maySync = services.MayRun(717);
        Tfm_ItemPriceSetting::ShowSetting(services, maySync, autoUpload, memberPriceSame, call.parent);
        // The two settings are compared separately, so changing one does not rewrite the other.
        if (autoUpload != autoBefore)
            services.baseData->SetPriceChangeAutoUpload(autoUpload);
        if (memberPriceSame != sameBefore)
            services.baseData->SetCMPSCardTypePrice(memberPriceSame);
        return true;
    });
    systemWin.RegisterFunction(717, [services](FunctionCall &call) {
        // This is the same stored setting that 107 edits, so it is read afresh on each opening.
        bool autoUpload = services.baseData->GetPriceChangeAutoUpload();
        const bool before = autoUpload;
        Tfm_PriceCategorySyncServer::ShowSync(services, autoUpload, call.parent);
        if (autoUpload != before)
            services.baseData->SetPriceChangeAutoUpload(autoUpload);
        return true;
    });
    systemWin.RegisterFunction(714, [services](FunctionCall &call) {
        Tfm_ItemDataSync::ShowItemDataSync(services, call.parent);
        return true;
    });
    systemWin.RegisterFunction(108, [services](FunctionCall &call) {
        const auto store = services.stores->GainCalcModes(*services.dao);
        Tfm_ItemGainCalcModeSetting::ShowSetting(*store, categories(*services.dao, 3), categories(*services.dao, 4),
                                                 services.runContext, call.readOnly, call.parent);
        return true;
    });
}

} // namespace quellix
