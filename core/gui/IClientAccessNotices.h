#pragma once

namespace quellix {

// The notice popup of the client-access exchange and the messages it holds,
// for the desk's "服务器信息" line. The client-access forms implement it;
// start-up hands it to the desk.
class IClientAccessNotices
{
public:
    virtual ~IClientAccessNotices() = default;

    virtual bool NoticesShowing() = 0;
    // Shows the popup at a screen position; nothing shows without a message.
    virtual void ShowNotices(int left, int top) = 0;
    virtual void HideNotices() = 0;
    virtual int ClientMessageCount() = 0;
};

} // namespace quellix
