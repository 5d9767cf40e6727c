/*
 * Answers the shell's session, closing and QR-code calls by passing them to the modules that do
 * the work. Modules reached through owners' slots are looked up at each call, while the
 * back-calculation and the inbox are plain pointers that may be null. Only the cards slot is
 * tested here; calls that use the mirror, members or uploads need those slots filled already.
 */
#include "ShellNeighbours.h"
#include "CardModules.h"
#include "FirstStart.h"
#include "MemberModules.h"
#include "ShellModules.h"
#include "UploadModules.h"

#include "cards/ui/CardOperationForms.h"
#include "cards/ui/ServiceChargeForms.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/common/TDMSysWeb.h"
#include "members/TDM_Member.h"
#include "members/TMemberController.h"
#include "messaging/TDM_Notify.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "reports/Tdm_BackCalc.h"
#include "core/sys/TDMSys.h"
#include "shell/ShellServices.h"
#include "shell/TfrmMDIMain.h"
#include "shell/desk/ShellCommands.h"
#include "upload/ui/UploadForms.h"

namespace quellix {

void ShellNeighbours::SetCardResultRight(bool may)
{
    if (m_backCalc)
        m_backCalc->CardResultUserRight = may;
}

void ShellNeighbours::PromptIntegrateSync()
{
    // A home set up at this start is offered its mirror's first download
    // in place of the question about an old mirror.
    if (FirstStart::TakeSetUpThisRun())
        m.mirror->OfferFirstDownload();
    else
        m.mirror->PromptIntegrateSync();
}

void ShellNeighbours::AskServiceChargeDeduct()
{
    if (!m.cards)
        return;
    // The cards guard above doesn't cover the member modules, which must exist too. The parent is
    // null when there is no main window.
    ServiceChargeForms::AskServiceChargeDeduct(
        m.cards->serviceCharges(), m.members->controller().GetAutoDeductServiceCharge(), m.shell.mainWindow().get());
}

void ShellNeighbours::ShowOperationWizard()
{
    ShellCommands::ShowOperationWizard(m.sys, m.shell.systemWin(), m.shell.services(), m.shell.mainWindow().get());
}

void ShellNeighbours::SetMainFormActive(bool active)
{
    if (m_inbox)
        m_inbox->SetMainFormActive(active);
}

// The card-password prompt's "改密码" for the card it asks about.
void ShellNeighbours::ChangeCardPassword(int cardId, QWidget *parent)
{
    if (!m.cards)
        return;
    // The number stays empty for a cardId of 0 or less, and also when the lookup finds no row; the
    // password window opens in either case.
    QString cardNo;
    if (cardId > 0) {
        TDM_Member &member = m.members->member();
        member.LoadCard2ByID(cardId);
        cardNo = member.dxMD_MemberCard2.isEmpty() ? QString()
                                                   : member.dxMD_MemberCard2.asString(QStringLiteral("CardNO"));
    }
    m.cards->operationWindows().ShowChangePassword(cardNo, parent);
}

bool ShellNeighbours::UpgraderBusy()
{
    // The second upgrader is asked only when the first is idle; one busy upgrader is enough for
    // true.
    return m.upgrade.FirstUpgrader().Busy() || m.upgrade.SecondUpgrader().Busy();
}

void ShellNeighbours::RunQueueNow(int mode)
{
    if (m_backCalc)
        m_backCalc->RunQueueNow(mode);
}

void ShellNeighbours::ShowManualUpload(QWidget *parent)
{
    UploadForms::ShowManualUpload(m.uploads->screens(), parent);
}

void ShellNeighbours::FetchShopQRCode() { m.web.GetWeChatShopQRCode(m.sys.ShopID(), m.sys.GetNow().date()); }

QByteArray ShellNeighbours::ShopQRCode() { return m.web.WeChatQRCodeStream(); }

} // namespace quellix
