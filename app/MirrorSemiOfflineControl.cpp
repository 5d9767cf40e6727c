/*
 * Passes the card data mirror's requests on to the system, common, remote and messaging modules,
 * and the status screen's requests back to the mirror. The two classes point in opposite
 * directions and keep no data of their own, only references to modules that must outlive them.
 */
#include "MirrorSemiOfflineControl.h"

#include "MessagingModules.h"
#include "core/common/Tdm_Common.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "messaging/TDM_Notify.h"
#include "remote/Tdm_RemoteSvr.h"

#include "chain_accounts/Tdm_SvrReduData.h"
#include "chain_accounts/ui/Tfm_DownloadIntegrateSyncData.h"
#include "core/tools/Exceptions.h"
#include "reports/ui/CardResultPrompter.h"

namespace quellix {

QDateTime MirrorNeighbours::Now() { return m_sys.GetNow(); }

void MirrorNeighbours::Log(const QString &text, int level) { m_common.Log(text, level); }

bool MirrorNeighbours::CanRemoteCall() { return m_remote.CanRemoteCall(); }

void MirrorNeighbours::ReplayNotice(const QString &text)
{
    m_messaging.notify().AddMessage(text);
}

bool MirrorNeighbours::AskYesNo(const QString &question)
{
    // Only an explicit Yes gives true; every other answer counts as a refusal.
    return MessageService::question(question, MessageService::hintCaption()) == MessageService::Answer::Yes;
}

void MirrorNeighbours::ShowInfo(const QString &text) { MessageService::information(text, MessageService::hintCaption()); }

void MirrorNeighbours::ShowFullSyncDialog()
{
    // The mirror is built over this object and handed back through SetMirror afterwards, so a
    // request before that does nothing.
    if (m_mirror)
        Tfm_DownloadIntegrateSyncData::ShowFullSyncDialog(*m_mirror);
}

int MirrorSemiOfflineControl::WaitCallCount() { return m_mirror.PendingCallCount(); }

void MirrorSemiOfflineControl::CheckCanSwitchOn() { m_mirror.CanSwitchHalfOffline(true); }

void MirrorSemiOfflineControl::ShowAllDataSync(QWidget *parent)
{
    Tfm_DownloadIntegrateSyncData::ShowFullSyncDialog(m_mirror, parent);
}

void MirrorSemiOfflineControl::ShowCardResultDisposeDlg(QWidget *parent)
{
    // The slot is read at each call, so the control may be made before the prompter, but this call
    // needs the slot filled.
    m_cardResults->ShowCardResultDisposeDlg(parent);
}

} // namespace quellix
