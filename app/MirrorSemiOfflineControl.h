#pragma once

#include "remoteui/ISemiOfflineControl.h"

namespace quellix {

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

private:
    Tdm_SvrReduData &m_mirror;
};

} // namespace quellix
