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
    SoapTransportError(const QString &reason, const QString &url, int status = 0)
        : Exception(reason + QStringLiteral(" - URL:") + url), m_reason(reason), m_status(status)
    {
    }
    // The canonical reason alone ("The operation timed out", ...).
    const QString &reason() const { return m_reason; }
    // The HTTP status a web server answered with (0: no answer at all).
    int status() const { return m_status; }

private:
    QString m_reason;
    int m_status = 0;
};

} // namespace quellix
