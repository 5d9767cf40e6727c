#pragma once

#include "ISemiOfflineControl.h"

namespace quellix {

// Stands in for the semi-offline mirror and the back-calculation's card
// result dialog until they are built: nothing waits to be replayed, and
// every action answers "功能尚未提供".
class SemiOfflineControlPending : public ISemiOfflineControl
{
public:
    int WaitCallCount() override { return 0; }
    void CheckCanSwitchOn() override;
    void ShowAllDataSync(QWidget *parent) override;
    void ShowCardResultDisposeDlg(QWidget *parent) override;
};

} // namespace quellix
