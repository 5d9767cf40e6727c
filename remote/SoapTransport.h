#pragma once

#include "SoapProxy.h"
#include "SoapTimeouts.h"

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QPair>
#include <QUrl>

#include <stop_token>

class QNetworkAccessManager;

namespace quellix {

class ServerCookieStore;

// The HTTP leg of every SOAP request: one QNetworkAccessManager per thread
// (kept for the thread's life, with what it learnt of the proxy), the
// connect, send and receive bounds, the proxy, and every transport failure
// turned into the canonical text the callers look for. A stop request aborts
// a request in flight at once. A request goes out once, on a connection of
// its own: one that breaks before the reply is a failure its caller hears
// of, never a second send behind its back.
class SoapTransport
{
public:
    struct Response
    {
        int status = 0;
        QByteArray body;
    };

    // Posts and waits (in a local event loop) for the whole reply; raises
    // SoapTransportError when no HTTP answer arrived in full.
    static Response post(const QUrl &url, const QByteArray &body, const QList<QPair<QByteArray, QByteArray>> &headers,
                         const SoapTimeouts &timeouts, const SoapProxy &proxy, ServerCookieStore *cookies,
                         std::stop_token stop = {});

    // The manager of the calling thread, created on first use.
    static QNetworkAccessManager *managerForCurrentThread();
    // Frees the calling thread's manager; worker threads call it before they end.
    static void releaseForCurrentThread();

    // The canonical texts of the failures that callers tell apart.
    static QString timedOutText();
    static QString cannotConnectText();
    static QString cannotResolveText();
    static QString connectionAbortedText();
    static QString canceledText();
    static QString httpStatusText(int status, const QByteArray &reasonPhrase);
};

} // namespace quellix
