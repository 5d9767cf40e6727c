// Stand-in for the generic remote call until the call engines and the log-in
// are built; it raises "功能尚未提供".
#include "Tdm_RemoteSvr.h"

namespace quellix {

QDomDocument Tdm_RemoteSvr::CommonRemoteCall(const QString &, const QString &)
{
    throw NotYetProvided();
}

} // namespace quellix
