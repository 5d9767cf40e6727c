#pragma once

#include "core/sys/ISystemNeighbours.h"
#include "core/sys/ISystemPrompts.h"
#include "remoteui/IOnlinePageShop.h"

namespace quellix {

class TDMSys;
class TDM_ClientAccess;
class Tdm_Enroll;

// The system module's prompts over the message service and the event loop,
// and the makers' pages' face of the system module (the shop's number,
// business date and online switch).
class SystemLinks : public ISystemPrompts, public IOnlinePageShop
{
public:
    explicit SystemLinks(TDMSys &sys) : m_sys(sys) {}

    void ShowMessage(const QString &text) override;
    bool AskQuestion(const QString &text) override;
    void Terminate() override;

    int ShopId() override;
    QDate BusinessDate() override;
    bool OnlineVisible() override;

private:
    TDMSys &m_sys;
};

// The system module's neighbours: the client-access service's server time
// and whether the fingerprint service has its driver. Both are made after
// the system module, which asks nobody until start-up hands this over.
class SystemNeighbourLinks : public ISystemNeighbours
{
public:
    SystemNeighbourLinks(TDM_ClientAccess &access, Tdm_Enroll &enroll) : m_access(access), m_enroll(enroll) {}

    std::optional<QDateTime> ServerTime() override;
    bool EnrollDriverAttached() override;

private:
    TDM_ClientAccess &m_access;
    Tdm_Enroll &m_enroll;
};

} // namespace quellix
