#pragma once

namespace quellix {

class IClientAccess;
class IMemberReminderScreens;
class ISMSSendQueueScreens;
class IShopQRCode;

// The modules of other folders the desk and the navigation page open:
// the member reminders, the SMS queue and window, the client-access
// notices, the shop's QR code. Each is a reference, so a desk cannot be
// made without them; a neighbour the program makes later than the desk
// stands behind one that answers nothing until it is made.
struct DeskServices
{
    IMemberReminderScreens &members;
    ISMSSendQueueScreens &sms;
    IClientAccess &clientAccess;
    IShopQRCode &shopQRCode;
};

} // namespace quellix
