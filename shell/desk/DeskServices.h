#pragma once

namespace quellix {

class IClientAccess;
class IMemberReminderScreens;
class ISMSSendQueueScreens;
class IShopQRCode;

// The modules of other folders the desk and the navigation page open:
// the member reminders, the SMS queue and window, the client-access
// notices, the shop's QR code. Start-up hands in every one (and refuses to start without);
// a desk built without one leaves its lines inert.
struct DeskServices
{
    IMemberReminderScreens *members = nullptr;
    ISMSSendQueueScreens *sms = nullptr;
    IClientAccess *clientAccess = nullptr;
    IShopQRCode *shopQRCode = nullptr;
};

} // namespace quellix
