#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <QByteArray>

#include <memory>

namespace quellix {

// One GET the calling thread waits for, with its own manager: redirects only
// to addresses as safe as the first, and no longer than the transfer time-out
// (and a second more, should the transfer timer never fire). Web helpers and
// the online upgrade fetch through it; the reply is dropped with this object.
class BlockingHttpGet
{
public:
    BlockingHttpGet(const QUrl &url, int timeoutMSec);
    ~BlockingHttpGet();
    BlockingHttpGet(const BlockingHttpGet &) = delete;
    BlockingHttpGet &operator=(const BlockingHttpGet &) = delete;

    // Finished or not: the caller decides what an unfinished one means.
    QNetworkReply &reply() { return *m_reply; }

    // The whole body of a GET answered 200; a time-out, a transport error or
    // another status raises with its text.
    static QByteArray fetch(const QUrl &url, int timeoutMSec);

private:
    QNetworkAccessManager m_manager;
    std::unique_ptr<QNetworkReply> m_reply;
};

} // namespace quellix
