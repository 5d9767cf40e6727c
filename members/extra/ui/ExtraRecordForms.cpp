/*
 * Opens the extra-record list for the shop or for one member, and ties the shop's list to function
 * number 613. Both openers turn two right levels into yes/no flags, let ContextOf gather what the
 * window needs, and carry the start category in one variable that is stored again once Execute
 * returns.
 */
#include "ExtraRecordForms.h"

#include "core/gui/FunctionCall.h"
#include "data_access/PickList.h"
#include "core/gui/FunctionRegistry.h"

namespace quellix {

Tfm_ExtraRecordList::Context ExtraRecordForms::ContextOf(const ExtraRecordServices &services)
{
    Tfm_ExtraRecordList::Context context;
    IExtraRecordHost *host = services.host;
    context.remote = &host->Remote();
    // The lambda copies the host pointer, not the services struct, so the host has to outlive the
    // context.
    context.now = [host] { return host->Now(); };
    host->FieldTypes(context.types);
    context.images = host->Images();
    context.input = {services.run, host};
    return context;
}

void ExtraRecordForms::ShowExtraRecordList(const ExtraRecordServices &services, QWidget *parent)
{
    const bool manage = MayChange(services.host->Purview(614));
    const bool edit = MayChange(services.host->Purview(615));
    int cate = services.host->GetShopDefaultCate();
    Tfm_ExtraRecordList::Execute(ContextOf(services), 1, QStringLiteral("店铺"), 0, manage, edit, cate, parent);
    services.host->SetShopDefaultCate(cate);
}

void ExtraRecordForms::ShowMemberExtraRecords(const ExtraRecordServices &services, int memberId,
                                              std::function<int()> getCate, std::function<void(int)> setCate,
                                              QWidget *parent)
{
    const bool manage = MayChange(services.host->Purview(329));
    const bool edit = MayChange(services.host->Purview(330));
    int cate = getCate();
    Tfm_ExtraRecordList::Execute(ContextOf(services), 2, QStringLiteral("会员"), memberId, manage, edit, cate, parent);
    setCate(cate);
}

void ExtraRecordForms::Register(FunctionRegistry &systemWin, const ExtraRecordServices &services)
{
    // The struct is captured by copy; the host and run objects it points to must live as long as
    // the registration.
    systemWin.RegisterFunction(613, [services](FunctionCall &call) {
        ShowExtraRecordList(services, call.parent);
        return true;
    });
}

} // namespace quellix
