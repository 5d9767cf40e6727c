#pragma once

#include <memory>

namespace quellix {

class CommonRemoteCallAdapter;
class RemoteCallWaitOnFirstUse;
class RemoteSvrPush;
class TDMSys;
class TDM_Basic;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class Tdm_UploadRecords;
class Tfm_DisposeWaitDlg;
class Tfm_RemoteCallWaitDlg;
class UploadServerLink;

// The remote module of a run and what is built around it: the basic service
// module whose heartbeat settings it starts with, what the servers push
// (basic information, messages, card-operation results, workstation notices),
// the record upload queue's chain server, the three waits a remote call shows
// (the one a queued typed call waits behind, made when a call first waits;
// the one of a generic call with a result callback; the processing wait of
// background work) and the generic call behind the processing wait. The
// waits are published as the dialogs' instances while these live.
class RemoteModules
{
public:
    RemoteModules(TDMSys &sys, Tdm_DAO &dao, Tdm_Common &common, Tdm_UploadRecords &uploads);
    ~RemoteModules();
    RemoteModules(const RemoteModules &) = delete;
    RemoteModules &operator=(const RemoteModules &) = delete;

    Tdm_RemoteSvr &remote() { return *m_remote; }
    const Tdm_RemoteSvr &remote() const { return *m_remote; }
    TDM_Basic &basic() { return *m_basic; }
    RemoteSvrPush &push() { return *m_push; }
    CommonRemoteCallAdapter &call() { return *m_call; }
    Tfm_DisposeWaitDlg &processingWait() { return *m_processingWait; }
    const std::shared_ptr<RemoteCallWaitOnFirstUse> &queuedCallWait() const { return m_queuedCallWait; }

    // Ends the push side, whose threads use the remote module, then the
    // remote module itself: its threads are joined and it logs out while
    // the modules it logs through still live. The waits stay until these go.
    void Stop();
    bool Running() const { return bool(m_remote); }

private:
    // The events the remote module and the push side raise for the system
    // and common modules.
    void BindEvents(TDMSys &sys, Tdm_Common &common);

    Tdm_UploadRecords &m_uploads;
    std::unique_ptr<Tdm_RemoteSvr> m_remote;
    std::unique_ptr<TDM_Basic> m_basic;
    std::unique_ptr<RemoteSvrPush> m_push;
    std::unique_ptr<UploadServerLink> m_uploadServer;
    std::shared_ptr<RemoteCallWaitOnFirstUse> m_queuedCallWait;
    std::unique_ptr<Tfm_RemoteCallWaitDlg> m_callWait;
    std::unique_ptr<Tfm_DisposeWaitDlg> m_processingWait;
    std::unique_ptr<CommonRemoteCallAdapter> m_call;
};

} // namespace quellix
