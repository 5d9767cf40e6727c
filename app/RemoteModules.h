#pragma once

#include <memory>

namespace quellix {

class CommonRemoteCallAdapter;
class RemoteCallWaitOnFirstUse;
class RemoteSvrPush;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class Tdm_UploadRecords;
class Tfm_DisposeWaitDlg;
class Tfm_RemoteCallWaitDlg;
class UploadServerLink;

// What a run builds around the remote module: what the servers push (basic
// information, messages, card-operation results, workstation notices), the
// record upload queue's chain server, the three waits a remote call shows
// (the one a queued typed call waits behind, made when a call first waits;
// the one of a generic call with a result callback; the processing wait of
// background work) and the generic call behind the processing wait, which
// the common services' waited calls use. The waits are published as the
// dialogs' instances while these live.
class RemoteModules
{
public:
    RemoteModules(Tdm_RemoteSvr &remote, Tdm_DAO &dao, Tdm_Common &common, Tdm_UploadRecords &uploads);
    ~RemoteModules();
    RemoteModules(const RemoteModules &) = delete;
    RemoteModules &operator=(const RemoteModules &) = delete;

    RemoteSvrPush &push() { return *m_push; }
    CommonRemoteCallAdapter &call() { return *m_call; }
    Tfm_DisposeWaitDlg &processingWait() { return *m_processingWait; }
    const std::shared_ptr<RemoteCallWaitOnFirstUse> &queuedCallWait() const { return m_queuedCallWait; }

    // Ends the push side, whose threads use the remote module, before the
    // remote module goes.
    void StopPush();
    bool Pushing() const { return bool(m_push); }

private:
    Tdm_Common &m_common;
    Tdm_UploadRecords &m_uploads;
    std::unique_ptr<RemoteSvrPush> m_push;
    std::unique_ptr<UploadServerLink> m_uploadServer;
    std::shared_ptr<RemoteCallWaitOnFirstUse> m_queuedCallWait;
    std::unique_ptr<Tfm_RemoteCallWaitDlg> m_callWait;
    std::unique_ptr<Tfm_DisposeWaitDlg> m_processingWait;
    std::unique_ptr<CommonRemoteCallAdapter> m_call;
};

} // namespace quellix
