#pragma once

#include "core/common/ICommonRemoteCall.h"
#include "core/common/IWaitingCall.h"

namespace quellix {

class Tdm_RemoteSvr;
class Tfm_DisposeWaitDlg;

// The common services' generic remote call, made by the remote module: the
// common module sits below the remote one and reaches it only through this.
// A call with a wait text runs with a result callback while the user waits
// behind the processing wait dialog (shown after 2 s, with its end button);
// one without a text is the remote module's own waited call.
class CommonRemoteCallAdapter : public ICommonRemoteCall, public IWaitingCall
{
public:
    // `wait` may be null (no dialog: every call is the module's own).
    CommonRemoteCallAdapter(Tdm_RemoteSvr &remote, Tfm_DisposeWaitDlg *wait) : m_remote(remote), m_wait(wait) {}

    QDomDocument CommonRemoteCall(const QString &verb, const QString &params, const QString &waitText) override;
    // The same call with a result callback behind the dialog, answering the
    // wait's outcome instead of raising: 1 done (reply filled), 2 failed
    // (errorText filled), 3 ended by the user.
    int CallWaiting(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                    QString &errorText) override;

private:
    Tdm_RemoteSvr &m_remote;
    Tfm_DisposeWaitDlg *m_wait;
};

} // namespace quellix
