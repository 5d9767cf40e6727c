#pragma once

class QWidget;

namespace quellix {

// What the server status screen asks of the semi-offline mirror: how many
// local calls wait to be replayed, whether semi-offline mode may be switched
// on (raising the reason when not), and its full synchronisation dialog.
class ISemiOfflineControl
{
public:
    virtual ~ISemiOfflineControl() = default;

    virtual int WaitCallCount() = 0;
    virtual void CheckCanSwitchOn() = 0;
    virtual void ShowAllDataSync(QWidget *parent) = 0;
    // The dialog of card operations whose server and client records disagree.
    virtual void ShowCardResultDisposeDlg(QWidget *parent) = 0;
};

} // namespace quellix
