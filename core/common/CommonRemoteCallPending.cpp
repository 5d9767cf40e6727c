/*
 * Throws from its one remote call without reading the arguments, and shares a single object
 * created on first use.
 */
#include "CommonRemoteCallPending.h"

#include "Exceptions.h"

namespace quellix {

QDomDocument CommonRemoteCallPending::CommonRemoteCall(const QString &, const QString &, const QString &)
{
    throw NotYetProvided();
}

CommonRemoteCallPending &CommonRemoteCallPending::instance()
{
    static CommonRemoteCallPending pending;
    return pending;
}

} // namespace quellix
