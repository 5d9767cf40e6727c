#pragma once

#include <QString>

#include <stdexcept>

namespace quellix {

// Raised by an operation that refuses a request: the server answers a SOAP
// fault whose text is "Server was unable to process request. ---> " and the
// cause, which is what clients cut their message from.
class SoapFaultError : public std::runtime_error
{
public:
    explicit SoapFaultError(const QString &cause) : std::runtime_error(cause.toStdString()), m_cause(cause) {}
    const QString &cause() const { return m_cause; }

private:
    QString m_cause;
};

} // namespace quellix
