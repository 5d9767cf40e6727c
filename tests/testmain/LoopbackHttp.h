#pragma once

#include <QString>

#include <httplib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace quellix::test {

// A test's own HTTP routes on a loopback port the system picks, served on a
// thread of their own from construction until destruction.
class LoopbackHttp
{
public:
    explicit LoopbackHttp(const std::function<void(httplib::Server &)> &routes)
    {
        routes(http);
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        // Polled in short steps, up to ten seconds: nothing signals the start.
        for (int i = 0; i < 2000 && !http.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LoopbackHttp()
    {
        http.stop();
        thread.join();
    }
    LoopbackHttp(const LoopbackHttp &) = delete;
    LoopbackHttp &operator=(const LoopbackHttp &) = delete;

    bool running() const { return http.is_running(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    httplib::Server http;
    int port = 0;

private:
    std::thread thread;
};

} // namespace quellix::test
