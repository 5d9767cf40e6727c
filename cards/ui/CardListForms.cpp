#include "CardListForms.h"

#include "TfmCardSpecialtiesOperateHistory.h"
#include "TfrmGiftList.h"
#include "TfrmMemberCardList.h"
#include "core/gui/FunctionRegistry.h"
#include "core/common/IWaitingCall.h"

namespace quellix {

void CardListForms::Register(FunctionRegistry &systemWin, const CardListServices &services)
{
    systemWin.RegisterFunction(302, [services](FunctionCall &call) {
        TfrmMemberCardList::ShowMemberCardList(services, TfrmMemberCardList::Manage, call.parent);
        return true;
    });
    systemWin.RegisterFunction(803, [services](FunctionCall &call) {
        TfrmMemberCardList::ShowMemberCardList(services, TfrmMemberCardList::Points, call.parent);
        return true;
    });
    systemWin.RegisterFunction(801, [services](FunctionCall &call) {
        TfrmGiftList::SelectGift(*services.gifts, TfrmGiftList::Manage, call.parent);
        return true;
    });
    systemWin.RegisterFunction(335, [services](FunctionCall &call) {
        TfmCardSpecialtiesOperateHistory::ShowCardSpecialtiesOperateHistory(*services.remote, call.parent);
        return true;
    });
}

} // namespace quellix
