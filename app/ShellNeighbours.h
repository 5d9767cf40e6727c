#pragma once

#include "shell/IShellClosingNeighbours.h"
#include "shell/IShellSessionNeighbours.h"
#include "shell/desk/IShopQRCode.h"

#include <memory>

namespace quellix {

class CardModules;
class MemberModules;
class ShellModules;
class TDMSys;
class TDMSysUpgrade;
class TDMSysWeb;
class TDM_Notify;
class Tdm_BackCalc;
class Tdm_SvrReduData;
class UploadModules;

// The shell's session and closing neighbours over the system module and its
// upgrade and web helpers, made with the shell before the modules that
// declare their screens on its dispatcher: the card data mirror, the member
// modules and the upload screens are named by their owners' slots and
// reached once start-up has made them, as are the card modules' service-charge
// question and card-password change (before the cards are made and once
// they are gone, neither opens anything). The back-calculation and the
// messages inbox are handed over as they are made (and taken back as they go
// while closing, after which what they did is skipped); the main window, made
// last, parents the dialogs while it is up.
class ShellNeighbours : public IShellSessionNeighbours, public IShellClosingNeighbours, public IShopQRCode
{
public:
    struct Modules
    {
        TDMSys &sys;
        TDMSysUpgrade &upgrade;
        TDMSysWeb &web;
        ShellModules &shell;
        const std::unique_ptr<Tdm_SvrReduData> &mirror;
        const std::unique_ptr<MemberModules> &members;
        const std::unique_ptr<UploadModules> &uploads;
        const std::unique_ptr<CardModules> &cards;
    };
    explicit ShellNeighbours(const Modules &modules) : m(modules) {}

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
