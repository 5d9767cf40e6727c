#include "MirrorSemiOfflineControl.h"

#include "chain_accounts/Tdm_SvrReduData.h"
#include "chain_accounts/ui/Tfm_DownloadIntegrateSyncData.h"
#include "core/tools/Exceptions.h"
#include "reports/ui/CardResultPrompter.h"

namespace quellix {

int MirrorSemiOfflineControl::WaitCallCount() { return m_mirror.PendingCallCount(); }

void MirrorSemiOfflineControl::CheckCanSwitchOn() { m_mirror.CanSwitchHalfOffline(true); }

void MirrorSemiOfflineControl::ShowAllDataSync(QWidget *parent)
{
    Tfm_DownloadIntegrateSyncData::ShowFullSyncDialog(m_mirror, parent);
}

void MirrorSemiOfflineControl::ShowCardResultDisposeDlg(QWidget *parent)
{
    m_cardResults->ShowCardResultDisposeDlg(parent);
}

} // namespace quellix
