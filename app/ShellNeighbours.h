#pragma once

#include "cards/ui/ServiceChargeFormServices.h"
#include "shell/IShellClosingNeighbours.h"
#include "shell/IShellSessionNeighbours.h"
#include "shell/desk/IShopQRCode.h"
#include "upload/ui/UploadForms.h"

#include <memory>
#include <optional>

namespace quellix {

class MemberModules;
class TDMSys;
class TDMSysUpgrade;
class TDMSysWeb;
class TDM_Notify;
class Tdm_BackCalc;
class Tdm_SvrReduData;
class TdmSystemWin;
class TfrmMDIMain;
struct ShellServices;

// The shell's session and closing neighbours over the modules start-up made
// before it: the system module and its upgrade and web helpers, the card
// data mirror, the member modules. The back-calculation and the messages
// inbox come later and are handed over as they are made (and taken back as
// they go while closing, after which what they did is skipped); the main
// window, made last, parents the dialogs while it is up. What no module
// keeps (the upload screen's services, the service-charge screen's, the card
// password opener) is handed over as the folders register their screens;
// start-up refuses to run without them.
class ShellNeighbours : public IShellSessionNeighbours, public IShellClosingNeighbours, public IShopQRCode
{
public:
    struct Modules
    {
        TDMSys &sys;
        TDMSysUpgrade &upgrade;
        TDMSysWeb &web;
        ShellServices &shell;
        TdmSystemWin &systemWin;
        Tdm_SvrReduData &mirror;
        MemberModules &members;
        const std::unique_ptr<TfrmMDIMain> &mainWindow;
    };
    explicit ShellNeighbours(const Modules &modules) : m(modules) {}

    UploadServices upload;
    std::optional<ServiceChargeFormServices> serviceCharges;
    // The card windows, whose password dialog the card-password prompt opens.
    class ICardOperationWindows *cardWindows = nullptr;
    // The back-calculation and the inbox, made after these neighbours.
    void SetBackCalc(Tdm_BackCalc *backCalc) { m_backCalc = backCalc; }
    void SetInbox(TDM_Notify *inbox) { m_inbox = inbox; }

    void SetCardResultRight(bool may) override;
    void PromptIntegrateSync() override;
    void AskServiceChargeDeduct() override;
    void ShowOperationWizard() override;
    void SetMainFormActive(bool active) override;
    void ChangeCardPassword(int cardId, QWidget *parent) override;

    bool UpgraderBusy() override;
    void RunQueueNow(int mode) override;
    void ShowManualUpload(QWidget *parent) override;

    // On the desk's worker: the web helpers download for the shop and the business date.
    void FetchShopQRCode() override;
    QByteArray ShopQRCode() override;

private:
    Modules m;
    Tdm_BackCalc *m_backCalc = nullptr;
    TDM_Notify *m_inbox = nullptr;
};

} // namespace quellix
