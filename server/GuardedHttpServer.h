#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace quellix {

// The HTTP server under the stand-in services, hardened against clients that
// misbehave: a request must arrive whole (headers and body) within a bound,
// however slowly its bytes drip in, or its connection is cut; the worker pool
// is larger than the few slow clients a test or a shop can produce; the port
// is bound without SO_REUSEPORT, so a second server cannot share a port
// another one serves; replies are never compressed.
class GuardedHttpServer : public httplib::Server
{
public:
    // requestReadMSec: from a request's first byte until it is read in full.
    // keepAliveSec: how long an idle connection waits for its next request.
    // workers: the pool size.
    GuardedHttpServer(int requestReadMSec, int keepAliveSec, int workers);
    ~GuardedHttpServer() override;
    GuardedHttpServer(const GuardedHttpServer &) = delete;
    GuardedHttpServer &operator=(const GuardedHttpServer &) = delete;

    // Called by every handler as it starts, on the connection's own thread:
    // the request has been read in full, its bound no longer applies.
    static void requestRead();

    // Why binding failed, found by trying it again ("127.0.0.1:8731: the
    // port is already in use by another program").
    static std::string bindError(const std::string &host, int port);

protected:
    // The connection's keep-alive loop, as the library's own, with each
    // request's read bound armed once its first byte is there.
    bool process_and_close_socket(socket_t sock) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Connection
    {
        int fd = -1;
        Clock::time_point deadline;
        bool reading = false;
    };

    // Waits for the next request's first byte within the keep-alive time;
    // false when none came or the server stops.
    bool waitForRequest(int fd) const;
    void watch();

    const std::chrono::milliseconds m_readBound;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::list<Connection *> m_connections;
    std::thread m_watchdog;
};

} // namespace quellix
