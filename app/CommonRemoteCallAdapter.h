#pragma once

#include "ICommonRemoteCall.h"

namespace quellix {

class Tdm_RemoteSvr;

// The common services' generic remote call, made by the remote module: the
// common module sits below the remote one and reaches it only through this.
// The remote module shows its own wait dialog, so the wait text is not
// passed on.
class CommonRemoteCallAdapter : public ICommonRemoteCall
{
public:
    explicit CommonRemoteCallAdapter(Tdm_RemoteSvr &remote) : m_remote(remote) {}

    QDomDocument CommonRemoteCall(const QString &verb, const QString &params, const QString &waitText) override;

private:
    Tdm_RemoteSvr &m_remote;
};

} // namespace quellix
