#pragma once

#include "core/gui/IClientAccess.h"

namespace quellix {

class TDM_ClientAccess;

// The client-access exchange's state, message count and notice popup, as
// the shell and the desk show them.
class ClientAccessFace : public IClientAccess
{
public:
    explicit ClientAccessFace(TDM_ClientAccess &access) : m_access(access) {}

    int ClientAccessState() override;
    int ClientMessageCount() override;
    bool NoticesShowing() override;
    void ShowNotices(int left, int top) override;
    void HideNotices() override;

private:
    TDM_ClientAccess &m_access;
};

} // namespace quellix
