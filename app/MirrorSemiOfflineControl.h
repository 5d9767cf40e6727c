#pragma once

#include "chain_accounts/IMirrorContext.h"
#include "remoteui/ISemiOfflineControl.h"

#include <memory>

namespace quellix {

class CardResultPrompter;
class MessagingModules;
class TDMSys;
class Tdm_Common;
class Tdm_RemoteSvr;
class Tdm_SvrReduData;

// The card data mirror's clock, log and reachability over the system, common
// and remote modules, and its notices and questions through the message
// service; a refused replay's notice goes to the messaging modules' inbox.
class MirrorNeighbours final : public IMirrorContext, public IMirrorPrompts
{
public:
    MirrorNeighbours(TDMSys &sys, Tdm_Common &common, Tdm_RemoteSvr &remote, MessagingModules &messaging)
        : m_sys(sys), m_common(common), m_remote(remote), m_messaging(messaging)
    {
    }
    void SetMirror(Tdm_SvrReduData *mirror) { m_mirror = mirror; }

    QDateTime Now() override;
    void Log(const QString &text, int level) override;
    bool CanRemoteCall() override;
    void ReplayNotice(const QString &text) override;
    bool AskYesNo(const QString &question) override;
    void ShowInfo(const QString &text) override;
    void ShowFullSyncDialog() override;

private:
    TDMSys &m_sys;
    Tdm_Common &m_common;
    Tdm_RemoteSvr &m_remote;
    MessagingModules &m_messaging;
    Tdm_SvrReduData *m_mirror = nullptr;
};

// What the server status screen asks of the card data mirror: the local
// calls waiting for replay, whether semi-offline work may start, and the
// full-sync dialog; the card-result dialog belongs to the back-calculation,
// which start-up makes later and requires: it is looked up when asked for.
class MirrorSemiOfflineControl : public ISemiOfflineControl
{
public:
    MirrorSemiOfflineControl(Tdm_SvrReduData &mirror, const std::unique_ptr<CardResultPrompter> &cardResults)
        : m_mirror(mirror), m_cardResults(cardResults)
    {
    }

    int WaitCallCount() override;
    void CheckCanSwitchOn() override;
    void ShowAllDataSync(QWidget *parent) override;
    void ShowCardResultDisposeDlg(QWidget *parent) override;

private:
    Tdm_SvrReduData &m_mirror;
    // The back-calculation's prompt of card results that no bill matches.
    const std::unique_ptr<CardResultPrompter> &m_cardResults;
};

} // namespace quellix
