#pragma once

#include "SoapArg.h"
#include "SoapProxy.h"
#include "SoapTimeouts.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <stop_token>

namespace quellix {

class ServerCookieStore;

// A client of one SOAP service: the address it posts to, the services' XML
// namespace, the proxy and time-outs, and the handler run before each request
// to set the time-outs. A client is used by one thread at a time; the HTTP
// connection under it belongs to that thread (SoapTransport).
class SoapClient
{
public:
    using BeforeRequest = std::function<void(SoapTimeouts &)>;

    // The namespace that ASP.NET services use when none is set.
    static QString defaultNameSpace() { return QStringLiteral("http://tempuri.org/"); }

    explicit SoapClient(QString nameSpace = defaultNameSpace());

    void setUrl(const QString &url) { m_url = url; }
    const QString &url() const { return m_url; }
    void setNameSpace(const QString &nameSpace) { m_nameSpace = nameSpace; }
    const QString &nameSpace() const { return m_nameSpace; }
    void setTimeouts(const SoapTimeouts &timeouts) { m_timeouts = timeouts; }
    const SoapTimeouts &timeouts() const { return m_timeouts; }
    void setProxy(const SoapProxy &proxy) { m_proxy = proxy; }
    const SoapProxy &proxy() const { return m_proxy; }
    void setBeforeRequest(BeforeRequest handler) { m_beforeRequest = std::move(handler); }
    void setCookieStore(std::shared_ptr<ServerCookieStore> store) { m_cookies = std::move(store); }
    // A stop request aborts the call in flight (shutdown).
    void setStopToken(std::stop_token token) { m_stop = std::move(token); }

    // Calls the operation and answers the text of its result element ('' for
    // an operation without one). Raises SoapTransportError when no SOAP
    // answer came, SoapFault when the service answered a fault, and
    // Exception when the answer is not a SOAP reply of the operation.
    QString Invoke(const QString &operation, const QList<SoapArg> &args = {});
    bool InvokeBool(const QString &operation, const QList<SoapArg> &args = {});
    qint64 InvokeInt(const QString &operation, const QList<SoapArg> &args = {});

    // The bare HTTP leg with the same stack, for comparisons: posts the bytes
    // and answers the reply body.
    QByteArray PostRaw(const QByteArray &body, const QString &soapAction);

private:
    SoapTimeouts effectiveTimeouts() const;

    QString m_url;
    QString m_nameSpace;
    SoapTimeouts m_timeouts;
    SoapProxy m_proxy;
    BeforeRequest m_beforeRequest;
    std::shared_ptr<ServerCookieStore> m_cookies;
    std::stop_token m_stop;
};

} // namespace quellix
