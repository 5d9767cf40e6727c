#include "GuardedHttpServer.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <malloc.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <unordered_map>

namespace quellix {
namespace {

struct Current
{
    std::mutex *mutex = nullptr;
    void *connection = nullptr;
};

thread_local Current t_current;

// The default options also set SO_REUSEPORT, which lets a second server bind
// a port another one listens on and the kernel split the requests.
void bindOptions(socket_t sock)
{
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

int pollFor(int fd, short events, int msec)
{
    pollfd p{fd, events, 0};
    int result;
    do {
        result = ::poll(&p, 1, msec);
    } while (result < 0 && errno == EINTR);
    return result;
}

std::pair<std::string, int> addressOf(int fd, bool peer)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int result = peer ? ::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length)
                            : ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    if (result != 0)
        return {std::string(), 0};
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (::getnameinfo(reinterpret_cast<sockaddr *>(&address), length, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return {std::string(), 0};
    return {host, std::atoi(service)};
}

// One connection's byte stream: first what the waiting room read of the
// request, then the socket, buffered (the request parser reads its lines
// byte by byte), each read waiting at most the read time-out. What is left
// unread when the request is served goes back with the connection.
class ConnectionStream : public httplib::Stream
{
public:
    ConnectionStream(int fd, int readMSec, int writeMSec, std::string primed)
        : m_fd(fd), m_readMSec(readMSec), m_writeMSec(writeMSec), m_pending(std::move(primed))
    {
    }

    bool is_readable() const override { return m_offset < m_pending.size() || pollFor(m_fd, POLLIN, m_readMSec) > 0; }
    // The write time-out bounds how long the reader may take nothing: a
    // reader on a slow line that keeps taking bytes is waited for however
    // long the answer takes. The system tells a writer only once half of
    // what waits in the socket has gone, which at a slow line's pace can be
    // far longer than the time-out, so the bytes still queued are watched
    // in between.
    bool is_writable() const override
    {
        constexpr int kSliceMSec = 500;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_writeMSec);
        int queued = unsent();
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return false;
            const int ready = pollFor(m_fd, POLLOUT, int(std::min<long long>(left, kSliceMSec)));
            if (ready != 0)
                return ready > 0;
            const int now = unsent();
            if (now >= 0 && (queued < 0 || now < queued))
                deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_writeMSec);
            queued = now;
        }
    }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_offset < m_pending.size())
            return take(ptr, size);
        if (pollFor(m_fd, POLLIN, m_readMSec) <= 0)
            return -1;
        char chunk[4096];
        if (size >= sizeof chunk) {
            const ssize_t n = receive(ptr, size);
            m_consumed += n > 0 ? size_t(n) : 0;
            return n;
        }
        const ssize_t n = receive(chunk, sizeof chunk);
        if (n <= 0)
            return n;
        m_pending.assign(chunk, size_t(n));
        m_offset = 0;
        return take(ptr, size);
    }
    // Bytes written to the socket that the peer has not taken yet (-1: not known).
    int unsent() const
    {
        int n = 0;
        return ::ioctl(m_fd, SIOCOUTQ, &n) == 0 ? n : -1;
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t n;
        do {
            n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        std::tie(ip, port) = addressOf(m_fd, true);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        std::tie(ip, port) = addressOf(m_fd, false);
    }
    socket_t socket() const override { return m_fd; }

    std::string leftover() const { return m_pending.substr(std::min(m_offset, m_pending.size())); }
    // How many bytes of the connection the request parser read.
    size_t consumed() const { return m_consumed; }

private:
    ssize_t receive(char *into, size_t size)
    {
        ssize_t n;
        do {
            n = ::recv(m_fd, into, size, 0);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    ssize_t take(char *ptr, size_t size)
    {
        const size_t n = std::min(size, m_pending.size() - m_offset);
        std::memcpy(ptr, m_pending.data() + m_offset, n);
        m_offset += n;
        m_consumed += n;
        if (m_offset == m_pending.size()) {
            // The request's bytes are not kept once read.
            std::string().swap(m_pending);
            m_offset = 0;
        }
        return ssize_t(n);
    }

    int m_fd;
    int m_readMSec;
    int m_writeMSec;
    std::string m_pending;
    size_t m_offset = 0;
    size_t m_consumed = 0;
};

// The longest request head taken; a longer one is no client of ours.
constexpr size_t kMaxHead = 64 * 1024;

bool sameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

std::string_view trimmed(std::string_view v)
{
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r'))
        v.remove_suffix(1);
    return v;
}

// How far a chunked body has arrived: 1 whole (its last chunk and trailer
// are in, `bodyEnd` is where it ends), 0 not yet, -1 larger than `limit` decoded or than `encodedLimit`
// as sent, -2 malformed. The body is read here, before any worker takes
// it, so a sender that drips its chunks holds no worker and is cut by the
// same read bound as any other.
int chunkedBodyState(std::string_view body, size_t limit, size_t encodedLimit, size_t &bodyEnd)
{
    constexpr size_t kMaxLine = 1024;
    const auto notYet = [&] { return body.size() > encodedLimit ? -1 : 0; };
    size_t at = 0;
    unsigned long long total = 0;
    for (;;) {
        size_t eol = body.find("\r\n", at);
        if (eol == std::string_view::npos)
            return body.size() - at > kMaxLine ? -2 : notYet();
        std::string_view line = body.substr(at, eol - at);
        if (const size_t semi = line.find(';'); semi != std::string_view::npos)
            line = line.substr(0, semi);
        line = trimmed(line);
        unsigned long long n = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), n, 16);
        if (line.empty() || error != std::errc() || end != line.data() + line.size())
            return error == std::errc::result_out_of_range ? -1 : -2;
        if (n > limit || total + n > limit)
            return -1;
        total += n;
        at = eol + 2;
        if (n == 0) {
            // Trailer lines up to the empty one.
            for (;;) {
                eol = body.find("\r\n", at);
                if (eol == std::string_view::npos)
                    return body.size() - at > kMaxLine ? -2 : notYet();
                if (eol == at) {
                    bodyEnd = at + 2;
                    return 1;
                }
                at = eol + 2;
            }
        }
        if (body.size() < at + n + 2)
            return notYet();
        if (body.substr(at + n, 2) != "\r\n")
            return -2;
        at += n + 2;
    }
}

void answerAndClose(int fd, const char *statusLine)
{
    const std::string reply = std::string("HTTP/1.1 ") + statusLine
                              + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    if (pollFor(fd, POLLOUT, 1000) > 0) {
        [[maybe_unused]] const ssize_t sent = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
}

// A request this large is followed by giving free memory back.
constexpr size_t kLargeRequest = 1024 * 1024;

int msecOf(time_t sec, time_t usec)
{
    return int(std::min<long long>(sec * 1000LL + usec / 1000, 0x7fffffff));
}

} // namespace

// Hands every accepted connection straight to the waiting room on the
// accepting thread; the server's own queue is where requests that arrived
// whole wait for a worker.
class GuardedHttpServer::Queue : public httplib::TaskQueue
{
public:
    explicit Queue(GuardedHttpServer &server) : m_server(server) { m_server.startServing(); }
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { m_server.stopServing(); }

private:
    GuardedHttpServer &m_server;
};

class GuardedHttpServer::BodyShares
{
public:
    std::mutex mutex;
    size_t all = 0;
    std::unordered_map<std::string, size_t> byPeer;
};

GuardedHttpServer::GuardedHttpServer(int requestReadMSec, int keepAliveSec, int workers)
    : m_bodies(std::make_shared<BodyShares>()), m_readBound(std::max(1, requestReadMSec)), m_workers(std::max(1, workers))
{
    // Buffers of a large request are mapped on their own and unmapped when
    // freed, instead of staying with the thread that read them: a fixed
    // threshold, as the growing default would keep them in the heaps.
    static const bool mapped = ::mallopt(M_MMAP_THRESHOLD, int(kLargeRequest)) != 0;
    (void)mapped;
    set_socket_options(bindOptions);
    set_keep_alive_timeout(std::max(0, keepAliveSec));
    new_task_queue = [this] { return new Queue(*this); };
    // The client offers compression; the services' real hosts do not use
    // it, and on the loopback it would only cost time.
    set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        // The request object is the server's own, not a constant one.
        const_cast<httplib::Request &>(req).headers.erase("Accept-Encoding");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_watchdog = std::thread([this] { watch(); });
}

GuardedHttpServer::~GuardedHttpServer()
{
    stopServing();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_watchdog.join();
}

void GuardedHttpServer::requestRead()
{
    if (!t_current.mutex || !t_current.connection)
        return;
    std::lock_guard lock(*t_current.mutex);
    static_cast<Serving *>(t_current.connection)->reading = false;
}

void GuardedHttpServer::startServing()
{
    stopServing();
    {
        std::lock_guard lock(m_gateMutex);
        m_gateStopping = false;
        m_incoming.clear();
    }
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The descriptors the process may open, less a reserve for the calls
    // being worked (their connections, the store's files, the log).
    rlimit files{};
    const rlim_t limit = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY ? files.rlim_cur : 1 << 20;
    const rlim_t reserve = rlim_t(ReservedDescriptors) + rlim_t(m_workers) * 2;
    m_idleInAll = std::max<size_t>(IdlePerAddress, limit > reserve ? size_t(limit - reserve) : 0);
    m_pool = std::make_unique<httplib::ThreadPool>(size_t(m_workers));
    m_gate = std::thread([this] { gate(); });
}

void GuardedHttpServer::stopServing()
{
    if (!m_gate.joinable())
        return;
    {
        std::lock_guard lock(m_gateMutex);
        m_gateStopping = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    m_gate.join();
    // Requests already handed over are served; their connections then close.
    m_pool->shutdown();
    m_pool.reset();
    ::close(m_wakeFd);
    m_wakeFd = -1;
}

namespace {

std::string peerOf(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return std::string();
    char text[INET6_ADDRSTRLEN] = {};
    const void *raw = address.ss_family == AF_INET6 ? static_cast<const void *>(&reinterpret_cast<sockaddr_in6 &>(address).sin6_addr)
                                                    : static_cast<const void *>(&reinterpret_cast<sockaddr_in &>(address).sin_addr);
    return ::inet_ntop(address.ss_family, raw, text, sizeof text) ? std::string(text) : std::string();
}

} // namespace

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    Waiting w;
    w.fd = sock;
    w.peer = peerOf(sock);
    w.requestsLeft = keep_alive_max_count_;
    w.since = Clock::now();
    w.idleUntil = w.since + std::chrono::seconds(keep_alive_timeout_sec_);
    park(std::move(w));
    return true;
}

void GuardedHttpServer::park(Waiting waiting)
{
    {
        std::lock_guard lock(m_gateMutex);
        if (!m_gateStopping) {
            m_incoming.push_back(std::move(waiting));
            waiting.fd = -1;
        }
    }
    if (waiting.fd >= 0) {
        closeSocket(waiting.fd);
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void GuardedHttpServer::closeSocket(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

bool GuardedHttpServer::receive(Waiting &w)
{
    // One read at a time, so the head is looked at before much of a body is
    // taken; past the head and the largest body taken nothing more is needed
    // to decide, and the rest stays in the socket.
    // A chunked body may take more bytes as sent than its payload.
    const size_t most = kMaxHead + 2 * payload_max_length_ + 1;
    if (w.bytes.size() >= most)
        return true;
    char chunk[64 * 1024];
    ssize_t n;
    do {
        n = ::recv(w.fd, chunk, std::min(sizeof chunk, most - w.bytes.size()), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        w.bytes.append(chunk, size_t(n));
        return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

int GuardedHttpServer::complete(Waiting &w)
{
    const size_t headEnd = w.bytes.find("\r\n\r\n");
    // Lines end in CR LF; a bare LF would leave the head without an end to
    // wait for, and parsers disagree on it, so it is refused as it comes.
    const size_t headSeen = std::min(headEnd == std::string::npos ? w.bytes.size() : headEnd + 4, kMaxHead + 1);
    for (size_t lf = w.bytes.find('\n'); lf < headSeen; lf = w.bytes.find('\n', lf + 1))
        if (lf == 0 || w.bytes[lf - 1] != '\r') {
            answerAndClose(w.fd, "400 Bad Request");
            return -1;
        }
    if (headEnd == std::string::npos) {
        if (w.bytes.size() <= kMaxHead)
            return 0;
        answerAndClose(w.fd, "431 Request Header Fields Too Large");
        return -1;
    }
    const std::string_view head(w.bytes.data(), headEnd + 2);
    std::optional<unsigned long long> length;
    bool chunked = false;
    size_t at = head.find("\r\n");
    while (at != std::string_view::npos && at + 2 < head.size()) {
        const size_t next = head.find("\r\n", at + 2);
        const std::string_view line = head.substr(at + 2, next - at - 2);
        at = next;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (sameWord(name, "Transfer-Encoding")) {
            // Only chunked is spoken here; anything else has no length.
            if (!sameWord(value, "chunked")) {
                answerAndClose(w.fd, "501 Not Implemented");
                return -1;
            }
            chunked = true;
            continue;
        }
        if (sameWord(name, "Content-Length")) {
            unsigned long long n = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
            // Two lengths that differ leave the body's end to whoever reads
            // it: refused, as is a length beside a chunked body.
            if (error != std::errc() || end != value.data() + value.size() || (length && *length != n)) {
                answerAndClose(w.fd, "400 Bad Request");
                return -1;
            }
            length = n;
        }
    }
    if (chunked && length) {
        answerAndClose(w.fd, "400 Bad Request");
        return -1;
    }
    // A large body takes its place among the bodies in flight before it is
    // read (a chunked one the most it may grow to), or is refused.
    if (!w.bodyCounted) {
        w.bodyCounted = true;
        const size_t announced = chunked ? payload_max_length_ : size_t(std::min<unsigned long long>(length.value_or(0), payload_max_length_));
        if (announced > SmallBodyBytes && (!length || *length <= payload_max_length_)) {
            w.bodyShare = takeBodyShare(w.peer, announced);
            if (!w.bodyShare) {
                answerAndClose(w.fd, "503 Service Unavailable");
                return -1;
            }
        }
    }
    if (chunked) {
        size_t end = 0;
        const int state = chunkedBodyState(std::string_view(w.bytes).substr(headEnd + 4), payload_max_length_,
                                           2 * payload_max_length_, end);
        w.requestEnd = headEnd + 4 + end;
        if (state == -1)
            answerAndClose(w.fd, "413 Payload Too Large");
        else if (state == -2)
            answerAndClose(w.fd, "400 Bad Request");
        return state < 0 ? -1 : state;
    }
    if (length && *length > payload_max_length_) {
        answerAndClose(w.fd, "413 Payload Too Large");
        return -1;
    }
    w.requestEnd = headEnd + 4 + length.value_or(0);
    return w.bytes.size() >= w.requestEnd ? 1 : 0;
}

std::shared_ptr<void> GuardedHttpServer::takeBodyShare(const std::string &peer, size_t bytes)
{
    {
        std::lock_guard lock(m_bodies->mutex);
        size_t &own = m_bodies->byPeer[peer];
        if (m_bodies->all + bytes > BodiesInFlightBytes || own + bytes > BodiesPerAddressBytes) {
            if (own == 0)
                m_bodies->byPeer.erase(peer);
            return nullptr;
        }
        own += bytes;
        m_bodies->all += bytes;
    }
    // The pointer only marks the share as taken; the deleter gives it back.
    return std::shared_ptr<void>(m_bodies.get(), [bodies = m_bodies, peer, bytes](void *) {
        std::lock_guard lock(bodies->mutex);
        bodies->all -= bytes;
        if ((bodies->byPeer[peer] -= bytes) == 0)
            bodies->byPeer.erase(peer);
    });
}

size_t GuardedHttpServer::bodiesInFlight() const
{
    std::lock_guard lock(m_bodies->mutex);
    return m_bodies->all;
}

bool GuardedHttpServer::letOneGo(std::vector<Waiting> &waiting, const std::string &peer, bool settledOnly)
{
    // Which goes: one that has sent nothing for longer than a caller takes
    // to send its request after connecting, then (only for the bound of all
    // addresses) one just made, the newest first, then one that was served
    // (a shop's kept connection), then one whose request is coming in. One
    // that sent meanwhile is no idle one: what it sent is taken and it
    // stays; one its caller closed goes at once.
    const auto now = Clock::now();
    const auto rank = [&](const Waiting &o) {
        const bool fresh = o.bytes.empty() && o.requestsLeft == keep_alive_max_count_;
        const bool young = fresh && now - o.since < FirstBytesGrace;
        const int kind = fresh ? (young ? 1 : 0) : o.started ? 3 : 2;
        // Among the young ones the newest goes first, else the oldest.
        const auto when = young ? Clock::time_point() + (now - o.since) : o.since;
        return std::make_pair(kind, when);
    };
    for (;;) {
        size_t victim = waiting.size();
        for (size_t j = 0; j < waiting.size(); ++j) {
            if (waiting[j].peer != peer)
                continue;
            if (settledOnly && rank(waiting[j]).first % 2 == 1)
                continue;
            if (victim == waiting.size() || rank(waiting[j]) < rank(waiting[victim]))
                victim = j;
        }
        if (victim == waiting.size())
            return false;
        Waiting &v = waiting[victim];
        const size_t had = v.bytes.size();
        const bool open = receive(v);
        if (open && v.bytes.size() != had && had == 0 && !v.started) {
            // It has just sent: now it is one whose request comes in.
            v.started = true;
            v.readUntil = now + m_readBound;
            continue;
        }
        closeSocket(v.fd);
        if (victim + 1 != waiting.size())
            waiting[victim] = std::move(waiting.back());
        waiting.pop_back();
        return true;
    }
}

void GuardedHttpServer::gate()
{
    std::vector<Waiting> waiting;
    std::vector<pollfd> fds;
    for (;;) {
        {
            std::lock_guard lock(m_gateMutex);
            if (m_gateStopping)
                break;
            for (Waiting &w : m_incoming) {
                // All addresses together hold at most what the descriptors
                // allow beside a reserve for the calls being worked: past
                // it the address holding most lets one go.
                if (waiting.size() >= m_idleInAll) {
                    std::unordered_map<std::string, size_t> held;
                    const std::string *most = nullptr;
                    for (const Waiting &o : waiting)
                        if (const size_t n = ++held[o.peer]; !most || n > held[*most])
                            most = &o.peer;
                    if (most)
                        letOneGo(waiting, std::string(*most), false);
                }
                waiting.push_back(std::move(w));
            }
            m_incoming.clear();
        }
        // An address holds at most its share of settled waiting connections
        // (not those just made, whose request may be on its way): one that
        // holds more lets its oldest idle ones go.
        {
            std::unordered_map<std::string, size_t> settled;
            const auto at = Clock::now();
            for (const Waiting &o : waiting)
                if (!o.started && !(o.bytes.empty() && o.requestsLeft == keep_alive_max_count_ && at - o.since < FirstBytesGrace))
                    ++settled[o.peer];
            for (auto &[peer, count] : settled)
                for (; count > IdlePerAddress; --count)
                    if (!letOneGo(waiting, peer, true))
                        break;
        }
        const auto now = Clock::now();
        auto next = now + std::chrono::seconds(1);
        for (size_t i = 0; i < waiting.size();) {
            Waiting &w = waiting[i];
            const int state = w.bytes.empty() ? 0 : complete(w);
            const bool late = w.started ? now >= w.readUntil : now >= w.idleUntil;
            if (state == 1) {
                m_pool->enqueue([this, taken = std::make_shared<Waiting>(std::move(w))] { serve(std::move(*taken)); });
            } else if (state < 0 || late) {
                closeSocket(w.fd);
            } else {
                next = std::min(next, w.started ? w.readUntil : w.idleUntil);
                // A new connection counts against its address's share once
                // its grace is over: looked at again then.
                if (const auto settles = w.since + FirstBytesGrace; settles > now && w.bytes.empty())
                    next = std::min(next, settles);
                ++i;
                continue;
            }
            if (i + 1 != waiting.size())
                waiting[i] = std::move(waiting.back());
            waiting.pop_back();
        }
        fds.assign(1, pollfd{m_wakeFd, POLLIN, 0});
        for (const Waiting &w : waiting)
            fds.push_back(pollfd{w.fd, POLLIN, 0});
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        int ready;
        do {
            ready = ::poll(fds.data(), fds.size(), int(std::clamp<long long>(wait + 1, 1, 1000)));
        } while (ready < 0 && errno == EINTR);
        if (fds[0].revents) {
            std::uint64_t count;
            while (::read(m_wakeFd, &count, sizeof count) > 0) {
            }
        }
        const auto arrived = Clock::now();
        // Backwards, so a connection that leaves does not move one not yet looked at.
        for (size_t k = fds.size() - 1; k >= 1; --k) {
            if (!fds[k].revents)
                continue;
            Waiting &w = waiting[k - 1];
            if (!receive(w)) {
                closeSocket(w.fd);
                if (k != waiting.size())
                    waiting[k - 1] = std::move(waiting.back());
                waiting.pop_back();
                continue;
            }
            if (!w.started && !w.bytes.empty()) {
                w.started = true;
                w.readUntil = arrived + m_readBound;
            }
        }
    }
    for (const Waiting &w : waiting)
        closeSocket(w.fd);
    std::lock_guard lock(m_gateMutex);
    for (const Waiting &w : m_incoming)
        closeSocket(w.fd);
    m_incoming.clear();
}

void GuardedHttpServer::serve(Waiting w)
{
    Serving connection;
    connection.fd = w.fd;
    connection.reading = true;
    connection.deadline = (w.started ? w.readUntil : Clock::now() + m_readBound);
    {
        std::lock_guard lock(m_mutex);
        m_connections.push_back(&connection);
    }
    m_wake.notify_all();
    t_current = {&m_mutex, &connection};
    const size_t size = w.bytes.size();
    ConnectionStream stream(w.fd, msecOf(read_timeout_sec_, read_timeout_usec_),
                            msecOf(write_timeout_sec_, write_timeout_usec_), std::move(w.bytes));
    bool closed = false;
    const bool served = process_request(stream, w.requestsLeft <= 1, closed, nullptr);
    t_current = {};
    {
        // Unlisted before the descriptor is closed, so the watchdog never
        // touches a number the system has given to another socket.
        std::lock_guard lock(m_mutex);
        m_connections.remove(&connection);
    }
    // The parser must have read exactly the request the waiting room framed:
    // else what follows would be taken from the middle of this one (a body
    // left unread, a trailer it does not take), and the answers would no
    // longer follow the requests. The connection then ends.
    const bool inStep = stream.consumed() == w.requestEnd;
    if (served && !closed && inStep && w.requestsLeft > 1 && svr_sock_ != INVALID_SOCKET) {
        Waiting again;
        again.fd = w.fd;
        again.peer = w.peer;
        again.bytes = stream.leftover();
        again.requestsLeft = w.requestsLeft - 1;
        again.since = Clock::now();
        again.idleUntil = again.since + std::chrono::seconds(keep_alive_timeout_sec_);
        if (!again.bytes.empty()) {
            again.started = true;
            again.readUntil = Clock::now() + m_readBound;
        }
        park(std::move(again));
    } else {
        closeSocket(w.fd);
    }
    // A large request leaves large free blocks behind; they go back to the
    // system rather than staying with the server until its end.
    if (size > kLargeRequest)
        ::malloc_trim(0);
}

void GuardedHttpServer::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const auto now = Clock::now();
        auto next = now + std::chrono::seconds(1);
        for (Serving *c : m_connections) {
            if (!c->reading)
                continue;
            if (c->deadline <= now) {
                // The worker blocked in a read wakes to an ended stream and
                // closes the connection; its thread serves others again.
                c->reading = false;
                ::shutdown(c->fd, SHUT_RDWR);
            } else {
                next = std::min(next, c->deadline);
            }
        }
        m_wake.wait_until(lock, next);
    }
}

bool GuardedHttpServer::bind_to_port(const std::string &host, int port, int socket_flags)
{
    if (!httplib::Server::bind_to_port(host, port, socket_flags))
        return false;
    // Listening again on a listening socket only sets its queue's length.
    ::listen(svr_sock_, ListenBacklog);
    return true;
}

int GuardedHttpServer::bind_to_any_port(const std::string &host, int socket_flags)
{
    const int port = httplib::Server::bind_to_any_port(host, socket_flags);
    if (port > 0)
        ::listen(svr_sock_, ListenBacklog);
    return port;
}

std::string GuardedHttpServer::bindError(const std::string &host, int port)
{
    const std::string where = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return where + ": the address cannot be resolved";
    int error = 0;
    const int sock = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (sock < 0) {
        error = errno;
    } else {
        bindOptions(sock);
        if (::bind(sock, found->ai_addr, found->ai_addrlen) != 0 || ::listen(sock, 1) != 0)
            error = errno;
        ::close(sock);
    }
    ::freeaddrinfo(found);
    if (error == EADDRINUSE)
        return where + ": the port is already in use by another program";
    if (error != 0)
        return where + ": " + std::strerror(error);
    return where + ": the server could not listen there";
}

} // namespace quellix
