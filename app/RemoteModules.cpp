#include "RemoteModules.h"

#include "CommonRemoteCallAdapter.h"
#include "UploadServerLink.h"

#include "core/common/Tdm_Common.h"
#include "core/sys/IniFile.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_UploadRecords.h"
#include "remote/RemoteSvrPush.h"
#include "remote/TDM_Basic.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitResult.h"

namespace quellix {

RemoteModules::RemoteModules(TDMSys &sys, Tdm_DAO &dao, Tdm_Common &common, Tdm_UploadRecords &uploads)
    : m_uploads(uploads)
{
    m_remote = std::make_unique<Tdm_RemoteSvr>();
    // The basic service module fetches the shop's details through the
    // remote module's generic call.
    TDMSys *s = &sys;
    m_basic = std::make_unique<TDM_Basic>(sys.ADOConnSQL(), IniFile(sys.GetConfigFileName()), *m_remote,
                                          [s](const QString &text) { s->WriteLog(text); });
    m_push = std::make_unique<RemoteSvrPush>(*m_remote);
    // The record upload queue sends through the remote module.
    m_uploadServer = std::make_unique<UploadServerLink>(*m_remote, dao, common);
    uploads.SetServer(m_uploadServer.get());
    // The remote module keeps the first wait as its wait interface.
    m_queuedCallWait = std::make_shared<RemoteCallWaitOnFirstUse>();
    m_remote->SetWaitUi(m_queuedCallWait);
    m_callWait = std::make_unique<Tfm_RemoteCallWaitDlg>();
    Tfm_RemoteCallWaitDlg::SetInstance(m_callWait.get());
    m_processingWait = std::make_unique<Tfm_DisposeWaitDlg>();
    Tfm_DisposeWaitDlg::SetInstance(m_processingWait.get());
    m_call = std::make_unique<CommonRemoteCallAdapter>(*m_remote, m_processingWait.get());
}

void RemoteModules::Stop()
{
    m_push.reset();
    m_remote.reset();
}

RemoteModules::~RemoteModules()
{
    Stop();
    m_basic.reset();
    m_call.reset();
    if (Tfm_DisposeWaitDlg::Instance() == m_processingWait.get())
        Tfm_DisposeWaitDlg::SetInstance(nullptr);
    m_processingWait.reset();
    if (Tfm_RemoteCallWaitDlg::Instance() == m_callWait.get())
        Tfm_RemoteCallWaitDlg::SetInstance(nullptr);
    m_callWait.reset();
    m_queuedCallWait.reset();
    // The queue is stopped by now; what it still asks finds no server.
    if (m_uploads.Server() == m_uploadServer.get())
        m_uploads.SetServer(nullptr);
    m_uploadServer.reset();
}

} // namespace quellix
