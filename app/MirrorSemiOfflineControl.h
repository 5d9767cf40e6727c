#pragma once

#include "remoteui/ISemiOfflineControl.h"

namespace quellix {

class CardResultPrompter;
class Tdm_SvrReduData;

// What the server status screen asks of the card data mirror: the local
// calls waiting for replay, whether semi-offline work may start, and the
// full-sync dialog; the card-result dialog belongs to the back-calculation.
class MirrorSemiOfflineControl : public ISemiOfflineControl
{
public:
    explicit MirrorSemiOfflineControl(Tdm_SvrReduData &mirror) : m_mirror(mirror) {}

    int WaitCallCount() override;
    void CheckCanSwitchOn() override;
    void ShowAllDataSync(QWidget *parent) override;
    void ShowCardResultDisposeDlg(QWidget *parent) override;
    // The back-calculation's prompt of card results that no bill matches.
    void SetCardResultPrompter(CardResultPrompter *prompter) { m_cardResults = prompter; }

private:
    Tdm_SvrReduData &m_mirror;
    CardResultPrompter *m_cardResults = nullptr;
};

} // namespace quellix
