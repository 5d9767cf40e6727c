/*
 * Moves one whole file per call over HTTP and blocks the calling thread in a local event loop
 * until the transfer ends. Put and Get take their address as given, so a caller has to pass it
 * through CheckUrl first. Both build a network manager with the given proxy, start the request and
 * let waitFor turn a stop, an HTTP status or a network error into an exception. Get also counts
 * and hashes the bytes as they arrive, and commits the target file after the size has matched.
 */
#include "CloudTransfer.h"

#include "core/common/AnnouncedHosts.h"

#include "core/tools/Exceptions.h"
#include "core/tools/ReplacingFile.h"

#include <QCryptographicHash>

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace quellix {
namespace {

// Without a usable proxy the manager is told so explicitly; left alone, Qt would fall back to the
// application-wide proxy.
void applyProxy(QNetworkAccessManager &manager, const SoapProxy &proxy)
{
    if (!proxy.use || proxy.address.trimmed().isEmpty()) {
        manager.setProxy(QNetworkProxy::NoProxy);
        return;
    }
    // "host:port": the part before the first colon is the host.
    const QString address = proxy.address.trimmed();
    const int colon = address.indexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? address : address.left(colon);
    // "proxyhost:8080" gives port 8080, and "proxyhost" alone gives port 80.
    const int port = colon < 0 ? 80 : address.mid(colon + 1).toInt();
    manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port), proxy.userName, proxy.password));
}

QNetworkRequest requestFor(const QUrl &url)
{
    QNetworkRequest request(url);
    // Qt restarts this timeout whenever bytes move, so a long transfer runs on as long as it
    // progresses.
    request.setTransferTimeout(CloudTransfer::SilenceMSec);
    // A redirect would lead to a host CheckUrl has not seen, so it is not followed; waitFor then
    // raises its 3xx status as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Waits for the reply, aborting it on a stop request; raises its failure.
void waitFor(QNetworkReply *reply, std::stop_token stop)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A stop token cannot wake a Qt event loop, so it is polled ten times a second. The abort
    // makes the reply finish, which quits the loop.
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (stop.stop_requested())
            reply->abort();
    });
    watch.start();
    // A reply that is already finished sends no further signal, and the loop would then wait
    // forever.
    if (!reply->isFinished())
        loop.exec();
    // Tested before the reply's error, because an aborted reply reports a cancelled operation and
    // that text would hide the user's stop.
    if (stop.stop_requested())
        throw Exception(QStringLiteral("传输已被终止"));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // With manual redirects Qt reports no error for a 3xx, hence the separate status test. Without
    // any HTTP answer the status reads 0 and the network error's own text is raised.
    if (reply->error() != QNetworkReply::NoError || status >= 300) {
        if (status >= 300)
            throw Exception(QStringLiteral("HTTP/1.1 %1 %2")
                                .arg(status)
                                .arg(QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray())));
        throw Exception(reply->errorString());
    }
}

} // namespace

QUrl CloudTransfer::CheckUrl(const QString &url, const QString &trustedBase, const QStringList &allowedHosts)
{
    const QUrl target(url.trimmed(), QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    if (target.isValid() && !target.host().isEmpty()) {
        // A backup goes only to the service's own host or one the shop allows.
        if (scheme == QStringLiteral("https")
            && AnnouncedHosts::Taken(target.host(), {QUrl(trustedBase.trimmed()).host()}, allowedHosts))
            return target;
        // Backups go to storage by https only; plain http is left for the
        // stand-in of the service on this machine.
        const QUrl trusted(trustedBase.trimmed());
        const bool loopback = QHostAddress(trusted.host()).isLoopback()
                              || trusted.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
        // With a base on localhost port 8080, a target on localhost port 8080 passes and one on
        // port 8081 is refused. A port left out counts as 80 on both sides.
        if (scheme == QStringLiteral("http") && trusted.scheme().toLower() == QStringLiteral("http") && loopback
            && target.host().compare(trusted.host(), Qt::CaseInsensitive) == 0 && target.port(80) == trusted.port(80))
            return target;
    }
    throw Exception(QStringLiteral("云端存储地址不可用：") + url);
}

void CloudTransfer::Put(const QUrl &url, const QString &filePath, const SoapProxy &proxy, const Progress &progress,
                        std::stop_token stop)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("无法打开文件：") + filePath);
    QNetworkAccessManager manager;
    applyProxy(manager, proxy);
    QNetworkRequest request = requestFor(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, file.size());
    // The upload reads from the open file while the loop runs. Locals are destroyed in reverse
    // order, so the reply goes first, then the manager, then the file.
    std::unique_ptr<QNetworkReply> reply(manager.put(request, &file));
    const qint64 total = file.size();
    if (progress)
        progress(0, total);
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(), [&progress](qint64 sent, qint64 all) {
        if (progress && all > 0)
            progress(sent, all);
    });
    waitFor(reply.get(), stop);
}

void CloudTransfer::Get(const QUrl &url, const QString &targetPath, qint64 expectedSize, const SoapProxy &proxy,
                        const Progress &progress, std::stop_token stop)
{
    // The old file stays whole until the new one is complete and holds
    // what was sent: its size and its checksum over the bytes received.
    ReplacingFile target(targetPath);
    target.open();
    QCryptographicHash sent(QCryptographicHash::Sha256);
    QNetworkAccessManager manager;
    applyProxy(manager, proxy);
    std::unique_ptr<QNetworkReply> reply(manager.get(requestFor(url)));
    if (progress)
        progress(0, expectedSize);
    qint64 received = 0;
    QString ownError;
    const QString wrongSize = QStringLiteral("下载的文件尺寸与服务端通知的不一致");
    // Runs on each readyRead and once more after the wait. The first failure found here is kept in
    // ownError, and bytes that come after it are read but dropped.
    const auto drain = [&] {
        const QByteArray bytes = reply->readAll();
        if (!ownError.isEmpty() || bytes.isEmpty())
            return;
        // Tested before writing, so no more than the announced size reaches the file: with 1000
        // expected and 900 received, a block of 200 is refused whole.
        if (received + bytes.size() > expectedSize) {
            ownError = wrongSize;
            reply->abort();
            return;
        }
        try {
            // A write failure is stored instead of thrown on, since an exception must not travel
            // through Qt's signal delivery.
            target.write(bytes);
        } catch (const EFileWrite &e) {
            ownError = e.message();
            reply->abort();
            return;
        }
        sent.addData(bytes);
        received += bytes.size();
        if (progress)
            progress(received, expectedSize);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
    try {
        waitFor(reply.get(), stop);
        // Picks up bytes that arrived after the last readyRead was handled.
        drain();
        if (!ownError.isEmpty())
            throw Exception(ownError);
        if (received != expectedSize)
            throw Exception(wrongSize);
    } catch (...) {
        // The abort made by drain surfaces from waitFor as a cancelled operation, so the stored
        // reason takes precedence over the exception caught here.
        target.abandon();
        if (!ownError.isEmpty())
            throw Exception(ownError);
        throw;
    }
    target.commit(sent.result());
}

} // namespace quellix
