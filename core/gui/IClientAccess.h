#pragma once

namespace quellix {

// The client-access exchange as the shell and the desk show it: whether the
// exchange that brings the server time has finished, the messages it holds
// and their notice popup (the desk's "服务器信息" line). The client-access
// forms implement it; start-up hands it to the shell and the desk.
class IClientAccess
{
public:
    virtual ~IClientAccess() = default;

    // 0 not finished yet, 1 succeeded, 2 failed.
    virtual int ClientAccessState() = 0;
    virtual int ClientMessageCount() = 0;
    virtual bool NoticesShowing() = 0;
    // Shows the popup at a screen position; nothing shows without a message.
    virtual void ShowNotices(int left, int top) = 0;
    virtual void HideNotices() = 0;
};

} // namespace quellix
