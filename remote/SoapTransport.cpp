#include "SoapTransport.h"

#include "ServerCookieStore.h"
#include "SoapTransportError.h"
#include "core/tools/InputLimits.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <memory>

namespace quellix {
namespace {

QThreadStorage<QNetworkAccessManager *> &managers()
{
    static QThreadStorage<QNetworkAccessManager *> storage;
    return storage;
}

// A request's body as Qt reads it to send it: it goes out once. Qt sends a
// request again by itself when the connection closes before the reply's
// status line (a kept-alive connection the server closed meanwhile, or a
// server that took the request and dropped the connection), a POST as well;
// a call that books money would be booked twice without its caller knowing.
// Refusing to rewind turns that second send into a failure the caller sees.
// The one rewind allowed follows a proxy's demand for its credentials: the
// proxy refused the request without passing it on.
class SendOnceBody : public QIODevice
{
public:
    explicit SendOnceBody(const QByteArray &bytes) : m_bytes(bytes) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    qint64 size() const override { return m_bytes.size(); }
    bool seek(qint64 pos) override
    {
        if (pos < this->pos()) {
            if (!m_mayRewind)
                return false;
            m_mayRewind = false;
        }
        return QIODevice::seek(pos);
    }
    // True the first time only: a second demand means the proxy refused the credentials.
    bool proxyAskedOnce()
    {
        if (m_proxyAsked)
            return false;
        m_proxyAsked = m_mayRewind = true;
        return true;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, qint64(m_bytes.size()) - pos());
        if (n <= 0)
            return 0;
        std::memcpy(data, m_bytes.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    bool m_mayRewind = false;
    bool m_proxyAsked = false;
};

// What the manager's proxy prompt answers with on this thread: the proxy's
// credentials of the call in flight. They stay out of the manager's proxy,
// where Qt would answer the proxy itself and rewind a body that must not be.
struct CallInFlight
{
    QString proxyUser;
    QString proxyPassword;
    SendOnceBody *body = nullptr;
};

CallInFlight &callInFlight()
{
    static thread_local CallInFlight call;
    return call;
}

QNetworkProxy proxyFor(const SoapProxy &proxy)
{
    if (!proxy.use || proxy.address.trimmed().isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QString address = proxy.address.trimmed();
    const qsizetype scheme = address.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        address = address.mid(scheme + 3);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    QString host = address;
    quint16 port = 80;
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const uint p = address.mid(colon + 1).toUInt(&ok);
        if (ok && p > 0 && p < 65536) {
            host = address.left(colon);
            port = quint16(p);
        }
    }
    return QNetworkProxy(QNetworkProxy::HttpProxy, host, port);
}

QString reasonFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return SoapTransport::cannotResolveText();
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyConnectionClosedError:
        return SoapTransport::cannotConnectText();
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return SoapTransport::timedOutText();
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError: // the connection broke after the request went out
        return SoapTransport::connectionAbortedText();
    case QNetworkReply::OperationCanceledError:
        return SoapTransport::canceledText();
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("A security error occurred");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return SoapTransport::httpStatusText(407, {});
    default:
        return QStringLiteral("The server returned an invalid or unrecognized response");
    }
}

} // namespace

QString SoapTransport::timedOutText() { return QStringLiteral("The operation timed out"); }
QString SoapTransport::cannotConnectText() { return QStringLiteral("A connection with the server could not be established"); }
QString SoapTransport::cannotResolveText() { return QStringLiteral("The server name or address could not be resolved"); }
QString SoapTransport::connectionAbortedText() { return QStringLiteral("The connection with the server was terminated abnormally"); }
QString SoapTransport::canceledText() { return QStringLiteral("The operation was canceled"); }

QString SoapTransport::httpStatusText(int status, const QByteArray &reasonPhrase)
{
    static const QHash<int, QString> names = {
        {400, QStringLiteral("Bad Request")},           {401, QStringLiteral("Unauthorized")},
        {403, QStringLiteral("Forbidden")},             {404, QStringLiteral("Not Found")},
        {405, QStringLiteral("Method Not Allowed")},    {407, QStringLiteral("Proxy Authentication Required")},
        {408, QStringLiteral("Request Timeout")},       {413, QStringLiteral("Request Entity Too Large")},
        {500, QStringLiteral("Internal Server Error")}, {501, QStringLiteral("Not Implemented")},
        {502, QStringLiteral("Bad Gateway")},           {503, QStringLiteral("Service Unavailable")},
        {504, QStringLiteral("Gateway Timeout")},
    };
    QString name = names.value(status);
    if (name.isEmpty())
        name = QString::fromLatin1(reasonPhrase).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("HTTP Error");
    return QStringLiteral("%1 (%2)").arg(name).arg(status);
}

QNetworkAccessManager *SoapTransport::managerForCurrentThread()
{
    auto &storage = managers();
    if (!storage.hasLocalData() || !storage.localData()) {
        auto *manager = new QNetworkAccessManager;
        // Requests go exactly where they were addressed: a redirect would
        // let another host answer for the server.
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        manager->setAutoDeleteReplies(false);
        QObject::connect(manager, &QNetworkAccessManager::proxyAuthenticationRequired, manager,
                         [](const QNetworkProxy &, QAuthenticator *authenticator) {
                             CallInFlight &call = callInFlight();
                             if (!call.body || call.proxyUser.isEmpty() || !call.body->proxyAskedOnce())
                                 return; // no credentials to give: the call fails with the proxy's refusal
                             authenticator->setUser(call.proxyUser);
                             authenticator->setPassword(call.proxyPassword);
                         });
        storage.setLocalData(manager);
    }
    return storage.localData();
}

void SoapTransport::releaseForCurrentThread()
{
    auto &storage = managers();
    if (storage.hasLocalData()) {
        storage.setLocalData(nullptr); // deletes the manager
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

QNetworkRequest soapRequest(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers,
                            ServerCookieStore *cookies)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The per-manager jar would keep cookies per thread; the server's store
    // is shared by all threads instead.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (cookies) {
        const auto list = cookies->cookiesFor(url);
        if (!list.isEmpty())
            request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(list));
    }
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    // A connection kept from an earlier call may be closed by the server's
    // idle timer just as the next request goes out on it; the request, which
    // the server never saw, would then fail, as it may not be sent again.
    // A connection of its own for each request leaves no such race.
    request.setRawHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
    return request;
}

enum class WaitEnd { Finished, TimedOut, Canceled, TooLarge };

// Runs a local loop until the reply finishes, a phase stays silent past its
// bound, the whole request passes its deadline or the caller stops it.
WaitEnd waitForReply(QNetworkReply *r, const SoapTimeouts &timeouts, std::stop_token stop)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // The phase timer restarts on every sign of life; this one does not.
    QTimer deadline;
    deadline.setSingleShot(true);
    enum class Phase { Connect, Send, Receive } phase = Phase::Connect;
    WaitEnd end = WaitEnd::Finished;

    auto arm = [&](int msec) {
        if (msec > 0)
            timer.start(msec);
        else
            timer.stop();
    };
    auto expire = [&] {
        if (end == WaitEnd::Finished)
            end = WaitEnd::TimedOut;
        r->abort();
    };
    QObject::connect(&timer, &QTimer::timeout, r, expire);
    QObject::connect(&deadline, &QTimer::timeout, r, expire);
    QObject::connect(r, &QNetworkReply::uploadProgress, &loop, [&](qint64 sent, qint64) {
        if (phase == Phase::Receive || sent <= 0)
            return;
        // Bytes leave, so the connection stands: from here the send bound applies.
        phase = Phase::Send;
        arm(timeouts.sendMSec);
    });
    auto receiving = [&] {
        phase = Phase::Receive;
        arm(timeouts.receiveMSec); // the longest silence while the reply comes in
    };
    QObject::connect(r, &QNetworkReply::requestSent, &loop, receiving);
    QObject::connect(r, &QNetworkReply::metaDataChanged, &loop, receiving);
    QObject::connect(r, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        // A reply past the cap is cut off as it comes, before it fills the memory.
        if (received > InputLimits::MaxSoapReplyBytes || total > InputLimits::MaxSoapReplyBytes) {
            end = WaitEnd::TooLarge;
            r->abort();
            return;
        }
        receiving();
    });
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    arm(timeouts.connectMSec);
    if (const int whole = timeouts.wholeRequestMSec(); whole > 0)
        deadline.start(whole);
    {
        std::stop_callback onStop(stop, [&] {
            QMetaObject::invokeMethod(&loop, [&] {
                end = WaitEnd::Canceled;
                r->abort();
            }, Qt::QueuedConnection);
        });
        if (!r->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();
    deadline.stop();
    if (!r->isFinished())
        r->abort();
    return end;
}

SoapTransport::Response readResponse(QNetworkReply *r, const QUrl &url, const QString &address,
                                     ServerCookieStore *cookies)
{
    const QNetworkReply::NetworkError error = r->error();
    const QVariant statusAttr = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 100 are the connection's own: whatever arrived before is
    // not a reply (a body cut off in the middle included).
    const bool connectionError = error != QNetworkReply::NoError && int(error) < 100;
    if (connectionError || !statusAttr.isValid())
        throw SoapTransportError(reasonFor(error), address);

    SoapTransport::Response response;
    response.status = statusAttr.toInt();
    response.body = r->readAll();
    if (cookies) {
        const auto set = r->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        if (!set.isEmpty())
            cookies->store(set, url);
    }
    // A SOAP fault comes as 500 with its envelope; anything else but 200
    // (a redirect included) is not an answer.
    if (response.status != 200 && response.status != 500) {
        const QByteArray reason = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        throw SoapTransportError(SoapTransport::httpStatusText(response.status, reason), address, response.status);
    }
    return response;
}

} // namespace

SoapTransport::Response SoapTransport::post(const QUrl &url, const QByteArray &body,
                                            const QList<QPair<QByteArray, QByteArray>> &headers,
                                            const SoapTimeouts &timeouts, const SoapProxy &proxy,
                                            ServerCookieStore *cookies, std::stop_token stop)
{
    const QString address = url.toString();
    if (stop.stop_requested())
        throw SoapTransportError(canceledText(), address);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw SoapTransportError(cannotResolveText(), address);

    QNetworkAccessManager *manager = managerForCurrentThread();
    const QNetworkProxy wanted = proxyFor(proxy);
    if (manager->proxy() != wanted)
        manager->setProxy(wanted);

    // Outlives the reply, which reads it until it is gone.
    SendOnceBody once(body);
    CallInFlight &call = callInFlight();
    const CallInFlight outer = call; // a call made from within this one's wait
    call = {proxy.use ? proxy.userName : QString(), proxy.use ? proxy.password : QString(), &once};
    struct Restore
    {
        CallInFlight &call;
        CallInFlight outer;
        ~Restore() { call = outer; }
    } restore{call, outer};
    QNetworkRequest request = soapRequest(url, headers, cookies);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    std::unique_ptr<QNetworkReply> reply(manager->post(request, &once));
    switch (waitForReply(reply.get(), timeouts, stop)) {
    case WaitEnd::Canceled:
        throw SoapTransportError(canceledText(), address);
    case WaitEnd::TimedOut:
        throw SoapTransportError(timedOutText(), address);
    case WaitEnd::TooLarge:
        throw SoapTransportError(InputLimits::replyTooLargeText(InputLimits::MaxSoapReplyBytes), address);
    case WaitEnd::Finished:
        break;
    }
    return readResponse(reply.get(), url, address, cookies);
}

} // namespace quellix
