#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quellix {

// The HTTP server under the stand-in services, hardened against clients that
// misbehave. A connection holds no worker while its request comes in: one
// thread watches every connection until its headers and body have arrived
// whole, and only then hands it to a worker, so clients that drip their bytes
// or sit idle between requests cannot keep the workers from anyone else. A
// request must arrive whole within a bound or its connection is cut; a body
// announced larger than the payload limit is refused from its headers,
// before it is read, and a chunked body as soon as its chunks pass the limit
// (its chunks are read here too, so a slow chunked sender holds no worker);
// one network address holds at most IdlePerAddress waiting connections and
// all together at most what the descriptors allow beside a reserve; the
// port is bound without SO_REUSEPORT, so a second
// server cannot share a port another one serves; replies are never
// compressed.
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

    // Connections one network address may hold waiting for their next
    // request (those just made aside): past it its oldest idle ones go, so
    // one caller's idle connections neither use up the server's descriptors
    // nor keep anybody else's calls waiting.
    static constexpr size_t IdlePerAddress = 64;
    // All addresses together hold at most the descriptors the process may
    // open less this reserve (and two for each worker), so the calls being
    // worked always find descriptors for their connections and files. A
    // connection that never sent a byte goes before one that was served,
    // so a stranger's idle connections at a shop's own address let the
    // shop's kept connection be.
    static constexpr size_t ReservedDescriptors = 256;
    // How long a new connection may take to send its request's first bytes
    // before it counts against its address's share.
    static constexpr std::chrono::milliseconds FirstBytesGrace{300};
    // The bytes of request bodies held at once, from their headers until
    // their answer is sent, all connections together and one network
    // address's share of them: a body announced past either is refused
    // with 503 from its headers, before it is read. A body of at most
    // SmallBodyBytes is held as a head is and always taken, so a shop's
    // ordinary calls go on beside anybody's large posts.
    static constexpr size_t BodiesInFlightBytes = 64 * 1024 * 1024;
    static constexpr size_t BodiesPerAddressBytes = 32 * 1024 * 1024;
    static constexpr size_t SmallBodyBytes = 64 * 1024;
    // The bytes of large bodies held now (for the tests).
    size_t bodiesInFlight() const;

    // How many connections may wait, all addresses together (set as the
    // server starts serving).
    size_t idleInAll() const { return m_idleInAll; }

    // Bind as the library does, then let many connections wait to be
    // taken: the library's short queue of new connections, filled by one
    // caller opening many at once, would make the system drop everybody
    // else's for a second or more before their next try.
    bool bind_to_port(const std::string &host, int port, int socket_flags = 0);
    int bind_to_any_port(const std::string &host, int socket_flags = 0);
    static constexpr int ListenBacklog = 4096;

    // Why binding failed, found by trying it again ("127.0.0.1:8731: the
    // port is already in use by another program").
    static std::string bindError(const std::string &host, int port);

protected:
    // Takes a newly accepted connection into the waiting room; it returns at
    // once on the accepting thread.
    bool process_and_close_socket(socket_t sock) override;

private:
    using Clock = std::chrono::steady_clock;
    class Queue;
    friend class Queue;

    // A connection while its next request comes in.
    struct Waiting
    {
        int fd = -1;
        std::string bytes;          // what arrived of the request so far
        size_t requestsLeft = 0;    // keep-alive requests it may still make
        Clock::time_point since;      // accepted, or served last
        Clock::time_point idleUntil;
        Clock::time_point readUntil; // set once the request's first byte came
        bool started = false;
        size_t requestEnd = 0;      // where the whole request ends in bytes
        std::string peer;           // the network address it came from
        // Its body's place among the bodies in flight, given back when the
        // connection is served or closed (none for a small body).
        std::shared_ptr<void> bodyShare;
        bool bodyCounted = false;
    };
    // A connection a worker serves: watched for a body still coming in.
    struct Serving
    {
        int fd = -1;
        Clock::time_point deadline;
        bool reading = false;
    };

    void startServing();
    void stopServing();
    void park(Waiting waiting);
    void gate();
    // Closes one waiting connection of the address (see IdlePerAddress);
    // settledOnly: none just made; false when none was closed.
    bool letOneGo(std::vector<Waiting> &waiting, const std::string &peer, bool settledOnly);
    // Reads what is there without blocking; false when the peer closed.
    bool receive(Waiting &w);
    // 1 whole, 0 not yet, -1 refused (answered and to be closed).
    int complete(Waiting &w);
    void serve(Waiting w);
    void closeSocket(int fd);
    void watch();

    class BodyShares;
    // A place for a body of `bytes` from `peer`; null when the bounds are
    // reached (the body is then refused).
    std::shared_ptr<void> takeBodyShare(const std::string &peer, size_t bytes);
    std::shared_ptr<BodyShares> m_bodies;

    const std::chrono::milliseconds m_readBound;
    const int m_workers;
    size_t m_idleInAll = IdlePerAddress;

    std::mutex m_gateMutex;
    std::vector<Waiting> m_incoming;
    bool m_gateStopping = false;
    int m_wakeFd = -1;
    std::thread m_gate;
    std::unique_ptr<httplib::ThreadPool> m_pool;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::list<Serving *> m_connections;
    std::thread m_watchdog;
};

} // namespace quellix
