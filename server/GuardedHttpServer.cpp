#include "GuardedHttpServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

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

// One connection's byte stream: reads are buffered (the request parser reads
// its lines byte by byte) and each waits at most the read time-out.
class ConnectionStream : public httplib::Stream
{
public:
    ConnectionStream(int fd, int readMSec, int writeMSec) : m_fd(fd), m_readMSec(readMSec), m_writeMSec(writeMSec) {}

    bool is_readable() const override { return m_offset < m_size || pollFor(m_fd, POLLIN, m_readMSec) > 0; }
    bool is_writable() const override { return pollFor(m_fd, POLLOUT, m_writeMSec) > 0; }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_offset < m_size)
            return take(ptr, size);
        if (pollFor(m_fd, POLLIN, m_readMSec) <= 0)
            return -1;
        if (size >= sizeof m_buffer)
            return receive(ptr, size);
        const ssize_t n = receive(m_buffer, sizeof m_buffer);
        if (n <= 0)
            return n;
        m_offset = 0;
        m_size = size_t(n);
        return take(ptr, size);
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
        const size_t n = std::min(size, m_size - m_offset);
        std::memcpy(ptr, m_buffer + m_offset, n);
        m_offset += n;
        return ssize_t(n);
    }

    int m_fd;
    int m_readMSec;
    int m_writeMSec;
    char m_buffer[4096];
    size_t m_offset = 0;
    size_t m_size = 0;
};

int msecOf(time_t sec, time_t usec)
{
    return int(std::min<long long>(sec * 1000LL + usec / 1000, 0x7fffffff));
}

} // namespace

GuardedHttpServer::GuardedHttpServer(int requestReadMSec, int keepAliveSec, int workers)
    : m_readBound(std::max(1, requestReadMSec))
{
    set_socket_options(bindOptions);
    set_keep_alive_timeout(std::max(0, keepAliveSec));
    const int pool = std::max(1, workers);
    new_task_queue = [pool] { return new httplib::ThreadPool(std::size_t(pool)); };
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
    static_cast<Connection *>(t_current.connection)->reading = false;
}

bool GuardedHttpServer::waitForRequest(int fd) const
{
    const auto until = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    // In short steps, so a server that stops does not wait out idle clients.
    while (svr_sock_ != INVALID_SOCKET) {
        const int ready = pollFor(fd, POLLIN, 50);
        if (ready != 0)
            return ready > 0;
        if (Clock::now() >= until)
            return false;
    }
    return false;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    Connection connection;
    connection.fd = sock;
    {
        std::lock_guard lock(m_mutex);
        m_connections.push_back(&connection);
    }
    t_current = {&m_mutex, &connection};
    bool result = false;
    for (size_t left = keep_alive_max_count_; left > 0 && waitForRequest(sock); --left) {
        {
            std::lock_guard lock(m_mutex);
            connection.reading = true;
            connection.deadline = Clock::now() + m_readBound;
        }
        m_wake.notify_all();
        ConnectionStream stream(sock, msecOf(read_timeout_sec_, read_timeout_usec_),
                                msecOf(write_timeout_sec_, write_timeout_usec_));
        bool closed = false;
        result = process_request(stream, left == 1, closed, nullptr);
        {
            std::lock_guard lock(m_mutex);
            connection.reading = false;
        }
        if (!result || closed)
            break;
    }
    t_current = {};
    {
        // Unlisted before the descriptor is closed, so the watchdog never
        // touches a number the system has given to another socket.
        std::lock_guard lock(m_mutex);
        m_connections.remove(&connection);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return result;
}

void GuardedHttpServer::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const auto now = Clock::now();
        auto next = now + std::chrono::seconds(1);
        for (Connection *c : m_connections) {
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
