#pragma once

#include "core/gui/IClientAccessNotices.h"

namespace quellix {

class TDM_ClientAccess;

// The client-access exchange's notice popup and message count, as the desk
// shows them.
class ClientAccessNotices : public IClientAccessNotices
{
public:
    explicit ClientAccessNotices(TDM_ClientAccess &access) : m_access(access) {}

    bool NoticesShowing() override;
    void ShowNotices(int left, int top) override;
    void HideNotices() override;
    int ClientMessageCount() override;

private:
    TDM_ClientAccess &m_access;
};

} // namespace quellix
