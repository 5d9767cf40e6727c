/*
 * Writes the request envelope of one operation and reads the reply in a single forward pass. The
 * parser keeps no tree: a depth counter and a few flags tell which element it stands in, so every
 * path that consumes an element must keep the counter in step. Its result is either a fault or the
 * first result text; other replies raise.
 */
#include "SoapEnvelope.h"

#include "core/tools/Exceptions.h"
#include "core/tools/InputLimits.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace quellix {
namespace {
const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
}

QString SoapEnvelope::soapAction(const QString &nameSpace, const QString &operation)
{
    return nameSpace + operation;
}

QByteArray SoapEnvelope::request(const QString &nameSpace, const QString &operation, const QList<SoapArg> &args)
{
    QByteArray out;
    // An estimate that saves regrowing the buffer. Names count twice for their start and end tags:
    // "id" with value "42" reserves 14 bytes and takes 11.
    out.reserve(360 + operation.size() * 2 + nameSpace.size() + [&] {
        qsizetype n = 0;
        for (const auto &a : args)
            n += a.name.size() * 2 + a.value.size() + 8;
        return n;
    }());
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Declared before any element is open, so the writer puts these namespaces on Envelope.
    w.writeNamespace(kEnvelopeNs, QStringLiteral("SOAP-ENV"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    w.writeStartElement(operation);
    // Written after the start element, so it applies to the operation itself, and the arguments
    // inherit it without a prefix.
    w.writeDefaultNamespace(nameSpace);
    for (const SoapArg &a : args)
        w.writeTextElement(a.name, a.value);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

SoapEnvelope::Reply SoapEnvelope::parse(const QByteArray &body, const QString &operation)
{
    // Runs before the XML reader is given any of the bytes.
    if (const QString why = InputLimits::xmlProblem(body); !why.isEmpty())
        throw Exception(QStringLiteral("Invalid SOAP response: ") + why);
    QXmlStreamReader xml(body);
    Reply reply;
    int depth = 0; // 1 Envelope, 2 Header/Body, 3 response or Fault, 4 result or fault fields
    bool inBody = false;
    bool haveResponse = false;
    bool inFault = false;
    bool inResponse = false;
    bool haveResult = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                if (xml.name() != u"Envelope" || xml.namespaceUri() != kEnvelopeNs)
                    throw Exception(QStringLiteral("Invalid SOAP response: not a SOAP envelope"));
            } else if (depth == 2) {
                // False for a Header, whose children at depth 3 are then passed over.
                inBody = xml.name() == u"Body" && xml.namespaceUri() == kEnvelopeNs;
            } else if (depth == 3 && inBody && !haveResponse) {
                // Only the first element in the Body decides the reply; later ones are skipped.
                haveResponse = true;
                if (xml.name() == u"Fault" && xml.namespaceUri() == kEnvelopeNs) {
                    reply.isFault = true;
                    inFault = true;
                } else if (xml.name() == QString(operation + QStringLiteral("Response"))) {
                    // Matched by local name: "Ping" needs "PingResponse".
                    inResponse = true;
                } else {
                    throw Exception(QStringLiteral("Invalid SOAP response: unexpected element ") + xml.name().toString());
                }
            } else if (depth == 4 && (inFault || inResponse)) {
                const QString name = xml.name().toString();
                const QString text = InputLimits::readElementText(xml);
                // Reading the text also consumed the end tag, so the branch below won't see it;
                // depth returns from 4 to 3 here.
                --depth;
                if (inFault) {
                    if (name == QLatin1String("faultcode"))
                        reply.faultCode = text;
                    else if (name == QLatin1String("faultstring"))
                        reply.faultString = text;
                } else if (!haveResult) {
                    // A flag, since the first result may be empty text; a later sibling must not
                    // replace it.
                    haveResult = true;
                    reply.result = text;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 3) {
                // Leaving the response or fault, so nothing after it is taken for one of its
                // fields.
                inFault = false;
                inResponse = false;
            }
            --depth;
        }
    }
    // A cut-off document also ends the loop; testing this first reports the XML error rather than
    // a missing body.
    if (xml.hasError())
        throw Exception(QStringLiteral("Invalid SOAP response: ") + xml.errorString());
    if (!haveResponse)
        throw Exception(QStringLiteral("Invalid SOAP response: no body"));
    return reply;
}

} // namespace quellix
