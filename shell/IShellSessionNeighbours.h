#pragma once

class QWidget;

namespace quellix {

// What the log-in and the main window tell and ask modules of other folders
// during a user's session: the card-result right of the user who logged in,
// the prompts shortly after log-in, the operation wizard, whether the main
// window is the active face, and the card password dialog of the
// card-password prompt. Start-up implements it over the program's modules.
class IShellSessionNeighbours
{
public:
    virtual ~IShellSessionNeighbours() = default;

    // Whether the logged-in user may confirm card-operation results (right 328).
    virtual void SetCardResultRight(bool may) = 0;
    // Offers a full synchronisation of the mirror after log-in.
    virtual void PromptIntegrateSync() = 0;
    // Asks whether a service-charge deduction is due.
    virtual void AskServiceChargeDeduct() = 0;
    // The operation wizard shown after log-in when the machine asks for it.
    virtual void ShowOperationWizard() = 0;
    // Notification popups only while the main window is the active face.
    virtual void SetMainFormActive(bool active) = 0;
    // The card password dialog for a card (id, 0 none) from the card-password prompt.
    virtual void ChangeCardPassword(int cardId, QWidget *parent) = 0;
};

} // namespace quellix
