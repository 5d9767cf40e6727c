#pragma once

#include "core/tools/Exceptions.h"

namespace quellix {

// A SOAP fault a service answered: the server got the request and refused it.
// The text is the fault string; the services put their own message behind
// "--->" in it.
class SoapFault : public Exception
{
public:
    SoapFault(const QString &faultCode, const QString &faultString)
        : Exception(faultString), m_faultCode(faultCode)
    {
    }
    const QString &faultCode() const { return m_faultCode; }

private:
    QString m_faultCode;
};

} // namespace quellix
