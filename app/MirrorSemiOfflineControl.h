#pragma once

#include "remoteui/ISemiOfflineControl.h"

#include <memory>

namespace quellix {

class CardResultPrompter;
class Tdm_SvrReduData;

// What the server status screen asks of the card data mirror: the local
// calls waiting for replay, whether semi-offline work may start, and the
// full-sync dialog; the card-result dialog belongs to the back-calculation,
// which start-up makes later and requires: it is looked up when asked for.
class MirrorSemiOfflineControl : public ISemiOfflineControl
{
public:
    MirrorSemiOfflineControl(Tdm_SvrReduData &mirror, const std::unique_ptr<CardResultPrompter> &cardResults)
        : m_mirror(mirror), m_cardResults(cardResults)
    {
    }

    int WaitCallCount() override;
    void CheckCanSwitchOn() override;
    void ShowAllDataSync(QWidget *parent) override;
    void ShowCardResultDisposeDlg(QWidget *parent) override;

private:
    Tdm_SvrReduData &m_mirror;
    // The back-calculation's prompt of card results that no bill matches.
    const std::unique_ptr<CardResultPrompter> &m_cardResults;
};

} // namespace quellix
