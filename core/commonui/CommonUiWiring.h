#pragma once

#include "core/common/IUpgradeUi.h"

#include <memory>

class QTimer;

namespace quellix {

class Tdm_Common;
class TfrmWaiting;

// Joins the common services to the message service: queued messages
// appear as message boxes. Start-up calls it once the modules exist.
class CommonUiWiring
{
public:
    CommonUiWiring() = delete;

    static void wireCommonUi(Tdm_Common &common);
    // An upgrade check the user waits on shows its wait panel after this long.
    static constexpr int UpgradeWaitDelayMSec = 400;
};

// The upgraders' messages and question as message boxes, and their waits as
// a modal wait panel. The check waits on the GUI thread in a loop of its
// own; the modal panel keeps the menu from starting a second one meanwhile
// and tells the user why nothing answers. A quick answer never shows it.
class UpgradeMessageUi : public IUpgradeUi
{
public:
    UpgradeMessageUi();
    ~UpgradeMessageUi() override;
    UpgradeMessageUi(const UpgradeMessageUi &) = delete;
    UpgradeMessageUi &operator=(const UpgradeMessageUi &) = delete;

    void ShowMessage(const QString &text) override;
    bool AskQuestion(const QString &text) override;
    void WaitBegin(const QString &text) override;
    void WaitEnd() override;

private:
    TfrmWaiting &panel();

    std::unique_ptr<TfrmWaiting> m_dialog;
    std::unique_ptr<QTimer> m_delay;
};

} // namespace quellix
