#pragma once

// A loopback HTTP proxy between a shop and its chain server that does to
// each request what its plan says: pass it on, hold it before passing it on
// (so it reaches the server after the shop gave up), drop it unsent, hold
// the server's answer, or drop the answer after the server acted on the
// request. A request it holds is passed on even when the shop has closed its
// connection meanwhile, as a slow network would deliver it. When the server
// cannot be reached (killed, restarting) the shop's connection is closed
// without a word.
#include "LoopbackListener.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace quellix::test {

class FaultingProxy
{
public:
    enum class Act { Pass, HoldRequest, DropRequest, HoldAnswer, DropAnswer };
    struct Fault
    {
        Act act = Act::Pass;
        int msec = 0;   // how long a hold lasts
    };
    // Asked once per request read whole, one request at a time.
    using Plan = std::function<Fault(const QByteArray &request)>;

    explicit FaultingProxy(int upstreamPort) : m_upstreamPort(upstreamPort)
    {
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~FaultingProxy()
    {
        {
            std::lock_guard lock(m_stopMutex);
            m_stop = true;
        }
        m_stopped.notify_all();
        m_acceptor.join();
        std::lock_guard lock(m_mutex);
        for (Connection &c : m_connections)
            c.thread.join();
    }
    FaultingProxy(const FaultingProxy &) = delete;
    FaultingProxy &operator=(const FaultingProxy &) = delete;

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_listener.port()); }
    // Without a plan every request passes.
    void setPlan(Plan plan)
    {
        std::lock_guard lock(m_planMutex);
        m_plan = std::move(plan);
    }
    // No request in its hands: every one read was answered, dropped or
    // passed on and its answer read.
    bool idle() const { return m_inHand == 0; }

private:
    struct Connection
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    static sockaddr_in loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(port));
        return address;
    }

    // A planned hold of a request or an answer, cut short when the proxy stops.
    void hold(int msec) const
    {
        std::unique_lock lock(m_stopMutex);
        m_stopped.wait_for(lock, std::chrono::milliseconds(msec), [this] { return m_stop.load(); });
    }
    static bool sendAll(int fd, const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // One HTTP message from `fd` into `message` (`buffer` keeps what came
    // after it): by its Content-Length, its chunks, or up to the close.
    // False when the peer closed or said nothing for `msec`.
    bool readMessage(int fd, QByteArray &buffer, QByteArray &message, int msec) const
    {
        const auto more = [&] {
            if (!waitReadable(fd, msec, m_stop))
                return false;
            char chunk[8192];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            buffer.append(chunk, n);
            return true;
        };
        qsizetype headerEnd = -1;
        while ((headerEnd = buffer.indexOf("\r\n\r\n")) < 0)
            if (!more())
                return false;
        const qsizetype bodyAt = headerEnd + 4;
        const QByteArray headers = buffer.left(bodyAt).toLower();
        qsizetype end = -1;
        if (const qsizetype at = headers.indexOf("\r\ncontent-length:"); at >= 0) {
            const qsizetype eol = headers.indexOf("\r\n", at + 2);
            end = bodyAt + headers.mid(at + 17, eol - at - 17).trimmed().toLongLong();
            while (buffer.size() < end)
                if (!more())
                    return false;
        } else if (headers.contains("\r\ntransfer-encoding: chunked")) {
            while ((end = buffer.indexOf("\r\n0\r\n\r\n", bodyAt - 2)) < 0)
                if (!more())
                    return false;
            end += 7;
        } else if (headers.startsWith("http/")) {
            while (more()) {
            }
            end = buffer.size();
        } else {
            end = bodyAt;
        }
        message = buffer.left(end);
        buffer.remove(0, end);
        return true;
    }

    // The server's answer to `request`; empty when it could not be reached
    // or ended before it answered.
    QByteArray passOn(const QByteArray &request) const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(m_upstreamPort);
        QByteArray answer;
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && sendAll(fd, request)) {
            QByteArray buffer;
            if (!readMessage(fd, buffer, answer, 60000))
                answer.clear();
        }
        ::close(fd);
        return answer;
    }

    Fault planFor(const QByteArray &request)
    {
        std::lock_guard lock(m_planMutex);
        return m_plan ? m_plan(request) : Fault{};
    }

    void serve(int fd)
    {
        QByteArray buffer;
        for (;;) {
            QByteArray request;
            if (!readMessage(fd, buffer, request, 30000))
                return;
            ++m_inHand;
            const Fault fault = planFor(request);
            if (fault.act == Act::HoldRequest)
                hold(fault.msec);
            const QByteArray answer = fault.act == Act::DropRequest ? QByteArray() : passOn(request);
            if (fault.act == Act::HoldAnswer)
                hold(fault.msec);
            const bool answered = !answer.isEmpty() && fault.act != Act::DropAnswer && sendAll(fd, answer);
            --m_inHand;
            if (!answered)
                return;
        }
    }

    void acceptLoop()
    {
        while (!m_stop) {
            reapEnded();
            if (!waitReadable(m_listener.fd(), 100, m_stop))
                continue;
            const int fd = ::accept(m_listener.fd(), nullptr, nullptr);
            if (fd < 0)
                continue;
            auto done = std::make_shared<std::atomic<bool>>(false);
            std::lock_guard lock(m_mutex);
            m_connections.push_back({std::thread([this, fd, done] {
                                         serve(fd);
                                         ::close(fd);
                                         *done = true;
                                     }),
                                     done});
        }
    }
    // Over a long run the connections come and go by the thousand.
    void reapEnded()
    {
        std::lock_guard lock(m_mutex);
        for (auto c = m_connections.begin(); c != m_connections.end();) {
            if (*c->done) {
                c->thread.join();
                c = m_connections.erase(c);
            } else {
                ++c;
            }
        }
    }

    const int m_upstreamPort;
    LoopbackListener m_listener;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_stopMutex;
    mutable std::condition_variable m_stopped;
    std::atomic<int> m_inHand{0};
    std::mutex m_planMutex;
    Plan m_plan;
    std::mutex m_mutex;
    std::list<Connection> m_connections;
    std::thread m_acceptor;
};

} // namespace quellix::test
