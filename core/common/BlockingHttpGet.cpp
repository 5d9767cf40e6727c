#include "BlockingHttpGet.h"

#include "Exceptions.h"

#include <QEventLoop>
#include <QNetworkRequest>
#include <QTimer>

namespace quellix {

BlockingHttpGet::BlockingHttpGet(const QUrl &url, int timeoutMSec)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMSec);
    m_reply.reset(m_manager.get(request));
    QEventLoop loop;
    QObject::connect(m_reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMSec + 1000, &loop, &QEventLoop::quit);
    if (!m_reply->isFinished())
        loop.exec();
}

BlockingHttpGet::~BlockingHttpGet()
{
    // Deleted before the manager (members go in reverse order); an
    // unfinished transfer is cut off first.
    if (!m_reply->isFinished())
        m_reply->abort();
}

QByteArray BlockingHttpGet::fetch(const QUrl &url, int timeoutMSec)
{
    BlockingHttpGet get(url, timeoutMSec);
    QNetworkReply &reply = get.reply();
    if (!reply.isFinished()) {
        reply.abort();
        throw Exception(QStringLiteral("连接超时: %1").arg(url.toString()));
    }
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() != QNetworkReply::NoError || status != 200)
        throw Exception(reply.errorString());
    return reply.readAll();
}

} // namespace quellix
