#pragma once

class QWidget;

namespace quellix {

// The messaging module's face on the desk: the reminder SMS waiting to be
// sent with their list, and the SMS window. The messaging modules implement
// it; start-up hands it to the desk.
class ISMSSendQueueScreens
{
public:
    virtual ~ISMSSendQueueScreens() = default;

    virtual void ShowNeedSMSSendQueue(QWidget *parent) = 0;
    // Reminder SMS not sent yet.
    virtual int UnsentSMSCount() = 0;
    // The send list shows by itself once reminders are waiting.
    virtual void ArmSMSAutoShow() = 0;
    virtual void ShowSMSDialog(QWidget *parent) = 0;
};

} // namespace quellix
