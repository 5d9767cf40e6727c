#pragma once

#include "core/tools/Exceptions.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <QByteArray>

#include <memory>

class QIODevice;

namespace quellix {

// A GET that the server answered with a status other than 200: callers that
// read "not there" differently from "not reachable" look at the status.
class HttpStatusError : public Exception
{
public:
    HttpStatusError(int status, QString message) : Exception(std::move(message)), m_status(status) {}
    int status() const noexcept { return m_status; }

private:
    int m_status;
};

// One GET the calling thread waits for, with its own manager: redirects only
// to addresses as safe as the first, and no longer than the transfer time-out
// (and a second more, should the transfer timer never fire; both restart
// while data keeps arriving). Web helpers and the online upgrade fetch
// through it; the reply is dropped with this object.
class BlockingHttpGet
{
public:
    // With a sink, the body goes there as it arrives instead of staying in
    // the reply, and the transfer stops once it passes maxBytes (< 0: no limit).
    BlockingHttpGet(const QUrl &url, int timeoutMSec, QIODevice *sink = nullptr, qint64 maxBytes = -1);
    ~BlockingHttpGet();
    BlockingHttpGet(const BlockingHttpGet &) = delete;
    BlockingHttpGet &operator=(const BlockingHttpGet &) = delete;

    // Finished or not: the caller decides what an unfinished one means.
    QNetworkReply &reply() { return *m_reply; }
    // True when the body passed maxBytes and the transfer was cut off.
    bool tooLarge() const { return m_tooLarge; }

    // The whole body of a GET answered 200; a time-out, a transport error,
    // a body longer than maxBytes or another status (HttpStatusError) raises
    // with its text.
    static QByteArray fetch(const QUrl &url, int timeoutMSec, qint64 maxBytes = -1);
    // The same, streamed into `sink` (a file, so large bodies never sit in memory).
    static void fetchTo(const QUrl &url, int timeoutMSec, QIODevice &sink, qint64 maxBytes);

private:
    void drain();

    QNetworkAccessManager m_manager;
    std::unique_ptr<QNetworkReply> m_reply;
    QIODevice *m_sink = nullptr;
    qint64 m_maxBytes = -1;
    qint64 m_received = 0;
    bool m_tooLarge = false;
    bool m_sinkFailed = false;
    // What the system said to the failed write of the sink (errno), 0 when unknown.
    int m_sinkError = 0;
};

} // namespace quellix
