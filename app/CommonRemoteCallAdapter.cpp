#include "CommonRemoteCallAdapter.h"

#include "Tdm_RemoteSvr.h"

namespace quellix {

QDomDocument CommonRemoteCallAdapter::CommonRemoteCall(const QString &verb, const QString &params, const QString &)
{
    return m_remote.CommonRemoteCall(verb, params);
}

} // namespace quellix
