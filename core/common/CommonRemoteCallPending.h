#pragma once

#include "ICommonRemoteCall.h"

namespace quellix {

// Stands in for the generic remote call until the remote module provides it:
// every call raises "功能尚未提供".
class CommonRemoteCallPending : public ICommonRemoteCall
{
public:
    QDomDocument CommonRemoteCall(const QString &verb, const QString &params, const QString &waitText) override;
    static CommonRemoteCallPending &instance();
};

} // namespace quellix
