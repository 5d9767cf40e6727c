#pragma once

#include "core/tools/Exceptions.h"

namespace quellix {

// The server answered and refused (its result document said Succeed is
// false): nothing was booked. Callers that move money tell it apart from a
// failure whose outcome on the server is unknown.
class TServerRefusalException : public Exception
{
public:
    using Exception::Exception;

    // Whether a server's fault is the chain server's answer when its own
    // disk is full: a write of the request failed and it stored nothing, so
    // the call is refused, not of unknown outcome.
    static bool IsServerDiskFull(const QString &faultText)
    {
        return faultText.contains(QStringLiteral("服务器磁盘空间不足，请求没有执行"));
    }
};

} // namespace quellix
