/*
 * Turns an operation call into one HTTP post and its reply into text, a boolean, an integer or an
 * exception. Invoke wraps the arguments in an envelope, posts it and sorts the outcome; InvokeBool
 * and InvokeInt only convert the text it returns. PostRaw shares the address, proxy, cookies and
 * time-outs but leaves the envelope to its caller.
 */
#include "SoapClient.h"

#include "ServerCookieStore.h"
#include "SoapEnvelope.h"
#include "SoapFault.h"
#include "SoapTransport.h"
#include "SoapTransportError.h"

namespace quellix {

SoapClient::SoapClient(QString nameSpace) : m_nameSpace(std::move(nameSpace)) {}

SoapTimeouts SoapClient::effectiveTimeouts() const
{
    // A copy, so what the handler changes holds for this one request and m_timeouts stays as set.
    SoapTimeouts t = m_timeouts;
    if (m_beforeRequest)
        m_beforeRequest(t);
    return t;
}

QString SoapClient::Invoke(const QString &operation, const QList<SoapArg> &args)
{
    const QByteArray body = SoapEnvelope::request(m_nameSpace, operation, args);
    const QByteArray action = QByteArray(1, '"') + SoapEnvelope::soapAction(m_nameSpace, operation).toUtf8() + '"';
    const auto response = SoapTransport::post(QUrl(m_url), body, {{QByteArrayLiteral("SOAPAction"), action}},
                                              effectiveTimeouts(), m_proxy, m_cookies.get(), m_stop);
    SoapEnvelope::Reply reply;
    // The body is read before the status is judged: a fault comes with status 500, and its own
    // text says more than the HTTP error.
    try {
        reply = SoapEnvelope::parse(response.body, operation);
    } catch (const Exception &) {
        // A failing status without a SOAP fault in it is the HTTP error itself.
        if (response.status != 200)
            throw SoapTransportError(SoapTransport::httpStatusText(response.status, {}), m_url, response.status);
        throw;
    }
    if (reply.isFault)
        throw SoapFault(reply.faultCode, reply.faultString);
    // A well-formed reply under status 500 still counts as a failure.
    if (response.status != 200)
        throw SoapTransportError(SoapTransport::httpStatusText(response.status, {}), m_url, response.status);
    return reply.result;
}

bool SoapClient::InvokeBool(const QString &operation, const QList<SoapArg> &args)
{
    const QString text = Invoke(operation, args).trimmed();
    // XML Schema writes a boolean as a word or a digit; an empty result is neither and raises.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    throw Exception(QStringLiteral("Invalid SOAP response: '%1' is not a boolean").arg(text));
}

qint64 SoapClient::InvokeInt(const QString &operation, const QList<SoapArg> &args)
{
    const QString text = Invoke(operation, args).trimmed();
    bool ok = false;
    // Empty text, "12.0" or a number beyond 64 bits clears ok.
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Invalid SOAP response: '%1' is not an integer").arg(text));
    return value;
}

QByteArray SoapClient::PostRaw(const QByteArray &body, const QString &soapAction)
{
    const QByteArray action = QByteArray(1, '"') + soapAction.toUtf8() + '"';
    // The status is dropped, so a fault's envelope is returned like any other body.
    return SoapTransport::post(QUrl(m_url), body, {{QByteArrayLiteral("SOAPAction"), action}}, effectiveTimeouts(),
                               m_proxy, m_cookies.get(), m_stop)
        .body;
}

} // namespace quellix
