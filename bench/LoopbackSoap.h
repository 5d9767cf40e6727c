#pragma once

// What the loopback benchmarks share: the stand-in server in a process of its
// own, the baseline they print beside each measured call (a bare HTTP POST of
// the very same envelope bytes through the same client stack), and the
// report of both ratios. The server's work would dominate the wall figures,
// so each call is measured twice: wall time, and the CPU time of the
// benchmark process, which with the server elsewhere is the client's alone
// (its worker threads included).
#include "BenchRuns.h"
#include "remote/ServerCookieStore.h"
#include "remote/SoapClient.h"
#include "remote/SoapEnvelope.h"
#include "remote/SoapTransport.h"
#include "server/StandInServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quellix::bench {

// The stand-in server on a loopback port, in a child process forked before
// the benchmark process starts any thread or Qt object. `prepare` runs in the
// child on the started server (accounts, stored replies). The child serves
// until the parent lets it go.
class ForkedLoopbackServer
{
public:
    explicit ForkedLoopbackServer(const std::function<void(StandInServer &)> &prepare = {})
    {
        int toParent[2], toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            serve(prepare, toParent[1], toChild[0]);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        m_release = toChild[1];
        int port = 0;
        if (m_pid > 0 && ::read(toParent[0], &port, sizeof port) == sizeof port)
            m_port = port;
        ::close(toParent[0]);
    }
    ~ForkedLoopbackServer()
    {
        if (m_release >= 0)
            ::close(m_release); // the child reads end-of-file, stops and exits
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    ForkedLoopbackServer(const ForkedLoopbackServer &) = delete;
    ForkedLoopbackServer &operator=(const ForkedLoopbackServer &) = delete;

    bool ok() const { return m_port > 0; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString basicUrl() const { return baseUrl() + QStringLiteral("/WSBasic.asmx"); }

private:
    [[noreturn]] static void serve(const std::function<void(StandInServer &)> &prepare, int reportFd, int releaseFd)
    {
        int argc = 1;
        char name[] = "loopback-server";
        char *argv[] = {name, nullptr};
        int code = 1;
        {
            QCoreApplication app(argc, argv);
            QTemporaryDir data;
            StandInServer::Options options;
            options.dataDir = data.path();
            // One shop program of one chain: its shop numbers are taken as it names them.
            options.shopNumbersOnFirstUse = true;
            StandInServer server(options);
            int port = 0;
            if (server.start()) {
                if (prepare)
                    prepare(server);
                port = server.port();
            }
            (void)!::write(reportFd, &port, sizeof port);
            ::close(reportFd);
            char byte = 0;
            while (port > 0 && ::read(releaseFd, &byte, 1) > 0) {
            }
            server.stop();
            code = port > 0 ? 0 : 1;
        }
        ::_exit(code);
    }

    pid_t m_pid = -1;
    int m_port = 0;
    int m_release = -1;
};

// One operation's envelope, built once, posted as is on every iteration.
struct BarePost
{
    QUrl url;
    QByteArray body;
    QByteArray action;
    ServerCookieStore *cookies = nullptr;

    BarePost(const QString &serviceUrl, const QString &operation, const QList<SoapArg> &args,
             ServerCookieStore *sessionCookies = nullptr)
        : url(serviceUrl),
          body(SoapEnvelope::request(SoapClient::defaultNameSpace(), operation, args)),
          action("\"http://tempuri.org/" + operation.toUtf8() + '"'),
          cookies(sessionCookies)
    {
    }

    SoapTransport::Response send() const
    {
        return SoapTransport::post(url, body, {{QByteArrayLiteral("SOAPAction"), action}}, SoapTimeouts{}, SoapProxy{},
                                   cookies);
    }
};

// Prints the usual table (its CPU column is the client process's CPU time
// per call when the benchmarks measure process CPU time), then each measured
// call over the bare post, by wall time and by client CPU time.
class LoopbackRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Pairs of (measured benchmark, baseline benchmark) to compare.
    explicit LoopbackRatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            m_times.add(r.run_name.function_name, r);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto &[measured, base] : m_pairs) {
            const double wall = m_times.ratio(measured, base, false);
            const double cpu = m_times.ratio(measured, base, true);
            if (wall > 0 && cpu > 0)
                std::printf("%s / %s: wall %.2f, client CPU %.2f\n", measured.c_str(), base.c_str(), wall, cpu);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    RepetitionTimes m_times;
};

// Runs the benchmarks the command line names, shown by `display` (the usual
// console table when null); false when the command line holds an argument no
// benchmark knows.
inline bool RunBenchmarks(int &argc, char **argv, benchmark::BenchmarkReporter *display = nullptr)
{
    Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(display);
    benchmark::Shutdown();
    return true;
}

} // namespace quellix::bench
