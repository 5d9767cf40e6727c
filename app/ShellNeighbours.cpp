#include "ShellNeighbours.h"
#include "BackCalcModules.h"
#include "MemberModules.h"

#include "MessagingModules.h"
#include "ProgramModules.h"
#include "cards/ui/CardOperationForms.h"
#include "cards/ui/ServiceChargeForms.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/common/TDMSysWeb.h"
#include "members/TDM_Member.h"
#include "members/TMemberController.h"
#include "messaging/TDM_Notify.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "reports/Tdm_BackCalc.h"
#include "shell/TfrmMDIMain.h"
#include "shell/desk/ShellCommands.h"

namespace quellix {

void ShellNeighbours::SetCardResultRight(bool may)
{
    if (m.backCalcModules)
        m.backCalcModules->backCalc().CardResultUserRight = may;
}

void ShellNeighbours::PromptIntegrateSync()
{
    if (m.mirror)
        m.mirror->PromptIntegrateSync();
}

void ShellNeighbours::AskServiceChargeDeduct()
{
    if (!serviceCharges)
        return;
    ServiceChargeForms::AskServiceChargeDeduct(
        *serviceCharges, m.members && m.members->controller().GetAutoDeductServiceCharge(), m.mainWindow.get());
}

void ShellNeighbours::ShowOperationWizard()
{
    ShellCommands::ShowOperationWizard(*m.sys, *m.systemWin, m.shellServices, m.mainWindow.get());
}

void ShellNeighbours::SetMainFormActive(bool active)
{
    if (m.messaging)
        m.messaging->notify().SetMainFormActive(active);
}

// The card-password prompt's "改密码" for the card it asks about.
void ShellNeighbours::ChangeCardPassword(int cardId, QWidget *parent)
{
    QString cardNo;
    if (cardId > 0) {
        m.members->member().LoadCard2ByID(cardId);
        cardNo = m.members->member().dxMD_MemberCard2.isEmpty() ? QString()
                                                      : m.members->member().dxMD_MemberCard2.asString(QStringLiteral("CardNO"));
    }
    cardWindows->ShowChangePassword(cardNo, parent);
}

bool ShellNeighbours::UpgraderBusy()
{
    return m.upgrade && (m.upgrade->FirstUpgrader().Busy() || m.upgrade->SecondUpgrader().Busy());
}

void ShellNeighbours::RunQueueNow(int mode)
{
    if (m.backCalcModules)
        m.backCalcModules->backCalc().RunQueueNow(mode);
}

void ShellNeighbours::ShowManualUpload(QWidget *parent)
{
    UploadForms::ShowManualUpload(upload, parent);
}

void ShellNeighbours::FetchShopQRCode() { m.web->GetWeChatShopQRCode(m.sys->ShopID(), m.sys->GetNow().date()); }

QByteArray ShellNeighbours::ShopQRCode() { return m.web ? m.web->WeChatQRCodeStream() : QByteArray(); }

} // namespace quellix
