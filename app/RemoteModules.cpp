#include "RemoteModules.h"

#include "CommonRemoteCallAdapter.h"
#include "UploadServerLink.h"

#include "core/common/Tdm_Common.h"
#include "data_access/Tdm_UploadRecords.h"
#include "remote/RemoteSvrPush.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitResult.h"

namespace quellix {

RemoteModules::RemoteModules(Tdm_RemoteSvr &remote, Tdm_DAO &dao, Tdm_Common &common, Tdm_UploadRecords &uploads)
    : m_common(common), m_uploads(uploads)
{
    m_push = std::make_unique<RemoteSvrPush>(remote);
    // The record upload queue sends through the remote module.
    m_uploadServer = std::make_unique<UploadServerLink>(remote, dao, common);
    uploads.SetServer(m_uploadServer.get());
    // The remote module keeps the first wait as its wait interface.
    m_queuedCallWait = std::make_shared<RemoteCallWaitOnFirstUse>();
    remote.SetWaitUi(m_queuedCallWait);
    m_callWait = std::make_unique<Tfm_RemoteCallWaitDlg>();
    Tfm_RemoteCallWaitDlg::SetInstance(m_callWait.get());
    m_processingWait = std::make_unique<Tfm_DisposeWaitDlg>();
    Tfm_DisposeWaitDlg::SetInstance(m_processingWait.get());
    m_call = std::make_unique<CommonRemoteCallAdapter>(remote, m_processingWait.get());
    common.RemoteCall = m_call.get();
}

void RemoteModules::StopPush() { m_push.reset(); }

RemoteModules::~RemoteModules()
{
    m_push.reset();
    if (m_common.RemoteCall == m_call.get())
        m_common.RemoteCall = nullptr;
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
