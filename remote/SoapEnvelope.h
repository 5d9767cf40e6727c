#pragma once

#include "SoapArg.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace quellix {

// Writes the SOAP 1.1 document/literal request of one operation in UTF-8 and
// reads what came back: the text of <OpResponse><OpResult>, or the fault.
class SoapEnvelope
{
public:
    struct Reply
    {
        bool isFault = false;
        QString result;      // the OpResult text ('' for operations without one)
        QString faultCode;
        QString faultString;
    };

    static QByteArray request(const QString &nameSpace, const QString &operation, const QList<SoapArg> &args);
    // The SOAPAction header: the namespace followed by the operation name.
    static QString soapAction(const QString &nameSpace, const QString &operation);
    // Raises Exception when the bytes are not a SOAP envelope answering the
    // operation (garbage, a cut-off document, another operation's reply).
    static Reply parse(const QByteArray &body, const QString &operation);
};

} // namespace quellix
