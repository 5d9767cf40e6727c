#include "CardOperationForms.h"

#include "TfrmMemberCardManage.h"
#include "TfrmMemberCardPSWReSet.h"
#include "TfrmMemberCardPSW_WS.h"

#include "core/tools/Exceptions.h"
#include "core/gui/FunctionRegistry.h"

#include <memory>

namespace quellix {

namespace {

struct CardOperationState
{
    CardOperationServices services;
};

} // namespace

CardOperationForms::Opener CardOperationForms::Register(FunctionRegistry &systemWin, CardOperationServices services,
                                                       PasswordOpener *changePassword)
{
    auto state = std::make_shared<CardOperationState>();
    // The guard is the one the cashier shares: wrong entries count across
    // every window of the run.
    if (!services.manage.guard || !services.manage.context || !services.manage.wallet)
        throw ProgramError(QStringLiteral("CardOperationForms registered without its modules"));
    state->services = std::move(services);
    for (const int function : {306, 307, 304, 311, 303, 305, 309, 802}) {
        const MemberCardManage::Page page = *MemberCardManage::PageOfFunction(function);
        systemWin.RegisterFunction(function, [state, page](FunctionCall &call) {
            TfrmMemberCardManage::ShowCardManage(state->services, page, QString(), call.parent);
            return true;
        });
    }
    systemWin.RegisterFunction(314, [state](FunctionCall &call) {
        TfrmMemberCardPSWReSet::ShowPasswordReset(state->services, QString(), call.parent);
        return true;
    });
    if (changePassword)
        *changePassword = [state](const QString &cardNo, QWidget *parent) {
            TfrmMemberCardPSW_WS::ShowChangePassword(state->services, cardNo, parent);
        };
    return [state](int page, const QString &cardNo, QWidget *parent) {
        TfrmMemberCardManage::ShowCardManage(state->services, MemberCardManage::Page(page), cardNo, parent);
    };
}

} // namespace quellix
