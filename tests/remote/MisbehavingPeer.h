#pragma once

#include "server/ServerEnvelope.h"
#include "tests/testmain/LoopbackListener.h"
#include "remote/SoapClient.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quellix::test {

// A peer on 127.0.0.1 written with plain sockets that misbehaves on purpose.
// For every request it reads whole, `modeFor` (given the request's bytes)
// says what it does: answer the operation properly (keeping the connection
// unless the client asks otherwise), drip a body one byte every 300 ms,
// accept and never answer, send the headers of a reply and nothing more,
// drop the connection without a word, or ask for a proxy's credentials as a
// proxy does (keeping the connection).
class MisbehavingPeer
{
public:
    enum class Mode { Answer, Drip, Silent, HeadersOnly, Drop, ProxyChallenge };

    explicit MisbehavingPeer(std::function<Mode(const QByteArray &request)> modeFor) : m_modeFor(std::move(modeFor))
    {
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~MisbehavingPeer()
    {
        m_stop = true;
        m_acceptor.join();
        std::lock_guard lock(m_mutex);
        for (auto &t : m_connections)
            t.join();
    }
    MisbehavingPeer(const MisbehavingPeer &) = delete;
    MisbehavingPeer &operator=(const MisbehavingPeer &) = delete;

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_listener.port()); }
    QString basicUrl() const { return url() + QStringLiteral("/WSBasic.asmx"); }
    // Requests read so far whose mode was not Answer.
    int misbehaved() const { return m_misbehaved; }
    // Connections accepted so far.
    int connections()
    {
        std::lock_guard lock(m_mutex);
        return int(m_connections.size());
    }
    // Every request read so far, headers and body.
    QList<QByteArray> requests() const
    {
        std::lock_guard lock(m_requestsMutex);
        return m_requests;
    }

private:
    // Waits up to `msec` for the socket to become readable, in short steps so
    // a stop ends it soon; false when stopped or timed out.
    bool waitReadable(int fd, int msec) const { return test::waitReadable(fd, msec, m_stop); }

    void acceptLoop()
    {
        while (!m_stop) {
            if (!waitReadable(m_listener.fd(), 100))
                continue;
            const int fd = ::accept(m_listener.fd(), nullptr, nullptr);
            if (fd < 0)
                continue;
            std::lock_guard lock(m_mutex);
            m_connections.emplace_back([this, fd] { serve(fd); ::close(fd); });
        }
    }

    void serve(int fd)
    {
        for (;;) {
            QByteArray request;
            qsizetype bodyAt = -1;
            qsizetype length = 0;
            while (bodyAt < 0 || request.size() < bodyAt + length) {
                if (!waitReadable(fd, 30000))
                    return;
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                request.append(buffer, n);
                if (bodyAt < 0 && (bodyAt = request.indexOf("\r\n\r\n")) >= 0) {
                    bodyAt += 4;
                    const QByteArray head = request.left(bodyAt).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    if (at >= 0)
                        length = head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                }
            }
            const Mode mode = m_modeFor(request);
            {
                std::lock_guard lock(m_requestsMutex);
                m_requests << request;
            }
            if (mode != Mode::Answer)
                ++m_misbehaved;
            switch (mode) {
            case Mode::Answer: {
                const auto parsed = ServerEnvelope::parse(request.mid(bodyAt));
                if (!parsed)
                    return;
                const QByteArray body = ServerEnvelope::reply(SoapClient::defaultNameSpace(), parsed->operation, true, QString());
                // A client's "Connection: close" ends the connection after the reply.
                const bool last = request.left(bodyAt).toLower().contains("connection: close");
                send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n"
                             + QByteArray(last ? "Connection: close\r\n" : "") + "Content-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                if (last)
                    return;
                continue; // the connection stays for the next request
            }
            case Mode::Drip: {
                send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: 100000\r\n\r\n");
                QElapsedTimer clock;
                clock.start();
                while (!m_stop && clock.elapsed() < 60000) {
                    if (!send(fd, "<"))
                        return;
                    waitReadable(fd, 300); // the client closing ends the drip at the next byte
                    char byte;
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, 0) > 0 && ::recv(fd, &byte, 1, MSG_PEEK) <= 0)
                        return;
                }
                return;
            }
            case Mode::Drop:
                return;
            case Mode::ProxyChallenge:
                send(fd, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"shop\"\r\n"
                         "Content-Length: 0\r\n\r\n");
                continue;
            case Mode::HeadersOnly:
                send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: 1000\r\n\r\n");
                [[fallthrough]];
            case Mode::Silent: {
                char byte;
                while (!m_stop) {
                    if (waitReadable(fd, 60000) && ::recv(fd, &byte, 1, 0) <= 0)
                        return;
                }
                return;
            }
            }
        }
    }

    static bool send(int fd, const QByteArray &bytes)
    {
        return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    std::function<Mode(const QByteArray &)> m_modeFor;
    LoopbackListener m_listener;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_misbehaved{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_connections;
    mutable std::mutex m_requestsMutex;
    QList<QByteArray> m_requests;
};

} // namespace quellix::test
