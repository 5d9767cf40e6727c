#include "BlockingHttpGet.h"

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

} // namespace quellix
