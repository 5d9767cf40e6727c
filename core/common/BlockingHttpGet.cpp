/*
 * Performs a GET and makes the calling thread wait for it in a local event loop. The constructor
 * does the whole transfer, with drain moving arriving data to the sink and enforcing the size
 * limit. fetch collects the body in a buffer through fetchTo, which turns the outcome into
 * exceptions: first the size limit, then a failed sink, then checkReply for time-out, status and
 * transport errors.
 */
#include "BlockingHttpGet.h"

#include "core/tools/ReplacingFile.h"

#include <QBuffer>
#include <QFileDevice>
#include <QEventLoop>
#include <QNetworkRequest>
#include <QTimer>

#include <cerrno>

namespace quellix {

BlockingHttpGet::BlockingHttpGet(const QUrl &url, int timeoutMSec, QIODevice *sink, qint64 maxBytes)
    : m_sink(sink), m_maxBytes(maxBytes)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMSec);
    m_reply.reset(m_manager.get(request));
    // Other events of this thread are still delivered while the loop runs, so the caller's objects
    // can be called during the wait.
    QEventLoop loop;
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(m_reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A long download that keeps moving is not a silent server.
    QObject::connect(m_reply.get(), &QNetworkReply::downloadProgress, &fallback, [&fallback, timeoutMSec] {
        fallback.start(timeoutMSec + 1000);
    });
    if (m_sink || m_maxBytes >= 0)
        QObject::connect(m_reply.get(), &QNetworkReply::readyRead, &loop, [this] { drain(); });
    fallback.start(timeoutMSec + 1000);
    // Had the reply already finished, its signal would be past and the loop would run until the
    // fallback timer.
    if (!m_reply->isFinished())
        loop.exec();
    // Picks up data still unread when the reply finished, and applies the limit to it.
    if (m_reply->isFinished() && !m_tooLarge && !m_sinkFailed && (m_sink || m_maxBytes >= 0))
        drain();
}

BlockingHttpGet::~BlockingHttpGet()
{
    // Deleted before the manager (members go in reverse order); an
    // unfinished transfer is cut off first.
    if (!m_reply->isFinished())
        m_reply->abort();
}

void BlockingHttpGet::drain()
{
    if (m_tooLarge || m_sinkFailed)
        return;
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return;
    // Checked before anything is written: with a limit of 1000, 900 received and 200 waiting, the
    // sink keeps its 900 bytes. Without a sink m_received stays 0, as bytesAvailable then already
    // counts the whole body so far.
    if (m_maxBytes >= 0 && m_received + available > m_maxBytes) {
        m_tooLarge = true;
        m_reply->abort();
        return;
    }
    if (!m_sink)
        return;   // only counted: the body stays in the reply
    const QByteArray chunk = m_reply->read(available);
    m_received += chunk.size();
    // Cleared so that an error left by an earlier call is not taken for the cause of this write's
    // failure.
    errno = 0;
    if (m_sink->write(chunk) != chunk.size()) {
        m_sinkFailed = true;
        m_sinkError = errno;
        m_reply->abort();
    }
}

namespace {

void checkReply(BlockingHttpGet &get, const QUrl &url)
{
    QNetworkReply &reply = get.reply();
    if (!reply.isFinished()) {
        reply.abort();
        throw Exception(QStringLiteral("连接超时: %1").arg(url.toString()));
    }
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The status is judged before the transport error, so a 404 raises HttpStatusError. A refused
    // connection has no status, reads as 0 and falls through to the plain Exception below.
    if (status != 0 && status != 200)
        throw HttpStatusError(status, reply.errorString());
    if (reply.error() != QNetworkReply::NoError || status != 200)
        throw Exception(reply.errorString());
}

} // namespace

QByteArray BlockingHttpGet::fetch(const QUrl &url, int timeoutMSec, qint64 maxBytes)
{
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    fetchTo(url, timeoutMSec, body, maxBytes);
    return body.data();
}

void BlockingHttpGet::fetchTo(const QUrl &url, int timeoutMSec, QIODevice &sink, qint64 maxBytes)
{
    BlockingHttpGet get(url, timeoutMSec, &sink, maxBytes);
    // The limit and the sink come before checkReply, because the abort in drain leaves an error on
    // the reply that would hide the real cause.
    if (get.m_tooLarge)
        throw Exception(QStringLiteral("下载的内容超过 %1 字节，已停止: %2").arg(maxBytes).arg(url.toString()));
    if (get.m_sinkFailed) {
        // A file the disk refused is told by the system's cause (a full
        // disk, a read-only one), never by Qt's text of it.
        const auto *file = qobject_cast<const QFileDevice *>(&sink);
        if (file && get.m_sinkError != 0)
            throw EFileWrite(file->fileName(), get.m_sinkError,
                             QStringLiteral("download %1: %2").arg(file->fileName(), sink.errorString()));
        throw Exception(QStringLiteral("无法保存下载的内容: %1").arg(sink.errorString()));
    }
    checkReply(get, url);
}

} // namespace quellix
