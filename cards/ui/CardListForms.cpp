/*
 * Binds four function numbers to the windows for the card list, the gifts and the operation
 * history. Every handler keeps its own copy of the services, but the copy holds references, so the
 * modules behind them must outlive the registry's handlers.
 */
#include "CardListForms.h"

#include "TfmCardSpecialtiesOperateHistory.h"
#include "TfrmGiftList.h"
#include "TfrmMemberCardList.h"
#include "core/gui/FunctionRegistry.h"
#include "core/common/IWaitingCall.h"

namespace quellix {

void CardListForms::Register(FunctionRegistry &systemWin, const CardListFormServices &services)
{
    systemWin.RegisterFunction(302, [services](FunctionCall &call) {
        TfrmMemberCardList::ShowMemberCardList(services.list, services.screens, call.parent);
        return true;
    });
    // Opens the same window as 302, with a use value where that one passes the screens.
    systemWin.RegisterFunction(803, [services](FunctionCall &call) {
        TfrmMemberCardList::ShowMemberCardList(services.list, TfrmMemberCardList::Use::EditPoints, call.parent);
        return true;
    });
    systemWin.RegisterFunction(801, [services](FunctionCall &call) {
        TfrmGiftList::SelectGift(services.gifts, TfrmGiftList::Manage, call.parent);
        return true;
    });
    systemWin.RegisterFunction(335, [services](FunctionCall &call) {
        TfmCardSpecialtiesOperateHistory::ShowCardSpecialtiesOperateHistory(services.remote, call.parent);
        return true;
    });
}

} // namespace quellix
