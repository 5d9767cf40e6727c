#pragma once

#include "cards/ui/ServiceChargeFormServices.h"
#include "shell/IShellClosingNeighbours.h"
#include "shell/IShellSessionNeighbours.h"
#include "shell/desk/IShopQRCode.h"
#include "upload/ui/UploadForms.h"

#include <optional>

namespace quellix {

class ProgramModules;

// The shell's session and closing neighbours over the program's modules,
// looked up when the shell calls: a module already let go of while closing
// is skipped. What no module keeps (the upload screen's services, the
// service-charge screen's, the card password opener) is handed over as the
// folders register their screens; start-up refuses to run without them.
class ShellNeighbours : public IShellSessionNeighbours, public IShellClosingNeighbours, public IShopQRCode
{
public:
    explicit ShellNeighbours(ProgramModules &modules) : m(modules) {}

    UploadServices upload;
    std::optional<ServiceChargeFormServices> serviceCharges;
    // The card windows, whose password dialog the card-password prompt opens.
    class ICardOperationWindows *cardWindows = nullptr;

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
    ProgramModules &m;
};

} // namespace quellix
