#pragma once

#include "core/tools/Exceptions.h"

namespace quellix {

// The SOAP client's HTTP failure: the request never got a SOAP answer (no
// connection, time-out, dropped or cut-off reply, an HTTP error status). Its
// text is the canonical reason followed by " - URL:" and the address, which
// is what the heartbeats and the call engines look for and cut at.
class SoapTransportError : public Exception
{
public:
    SoapTransportError(const QString &reason, const QString &url)
        : Exception(reason + QStringLiteral(" - URL:") + url), m_reason(reason)
    {
    }
    // The canonical reason alone ("The operation timed out", ...).
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

} // namespace quellix
