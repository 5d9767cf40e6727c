/*
 * Opens the service-charge dialog, either from function 334 or from a question to the user. The
 * handler copies the services, but the pointers in them are shared, so what they point to must
 * outlive the registration.
 */
#include "ServiceChargeForms.h"

#include "Tfm_MemberServiceChargeDeductDlg.h"

#include "core/gui/MessageService.h"
#include "core/gui/FunctionRegistry.h"

namespace quellix {

void ServiceChargeForms::Register(FunctionRegistry &systemWin, const ServiceChargeFormServices &services)
{
    systemWin.RegisterFunction(334, [services](FunctionCall &call) {
        Tfm_MemberServiceChargeDeductDlg::ShowServiceChargeDeduct(services, call.parent);
        return true;
    });
}

void ServiceChargeForms::AskServiceChargeDeduct(const ServiceChargeFormServices &services, bool prompt, QWidget *parent)
{
    if (!prompt)
        return;
    // Any answer but Yes ends here without opening the dialog.
    if (MessageService::question(QStringLiteral("马上操作会员卡扣除服务费吗 ?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, parent)
        != MessageService::Answer::Yes)
        return;
    Tfm_MemberServiceChargeDeductDlg::ShowServiceChargeDeduct(services, parent);
}

} // namespace quellix
