// One heartbeat round trip over loopback against the stand-in server (in a
// process of its own), beside a bare HTTP POST of the very same envelope
// bytes through the same client stack (same thread's connection, same server
// work), so the ratios, by wall time and by the client's CPU time, show what
// the SOAP layer and the heartbeat's own work cost on top of the transport.
#include "BenchSize.h"
#include "LoopbackSoap.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace quellix;

namespace {

bench::ForkedLoopbackServer *g_loopback = nullptr;

QString basicUrl()
{
    return g_loopback->basicUrl();
}

// The module as it stands between beats: its heartbeat text is built anew
// for every beat, as the heartbeat thread does.
Tdm_RemoteSvr &module()
{
    static Tdm_RemoteSvr svr;
    svr.SetStationID(3);
    return svr;
}

void BM_HeartbeatRoundTrip(benchmark::State &state)
{
    SoapClient client;
    client.setUrl(basicUrl());
    for (auto _ : state) {
        const QString reply = client.Invoke(QStringLiteral("DoHeartbeat"),
                                            {SoapArg::text(QStringLiteral("strParm"), module().MainHeartbeatArgs())});
        benchmark::DoNotOptimize(reply);
    }
}

void BM_BarePostSameBytes(benchmark::State &state)
{
    const bench::BarePost post(basicUrl(), QStringLiteral("DoHeartbeat"),
                               {SoapArg::text(QStringLiteral("strParm"), module().MainHeartbeatArgs())});
    for (auto _ : state) {
        const auto response = post.send();
        benchmark::DoNotOptimize(response.body);
    }
}

} // namespace

BENCHMARK(BM_BarePostSameBytes)->Unit(benchmark::kMicrosecond)->MinTime(quellix::bench::MinTime(2.0))->MeasureProcessCPUTime();
BENCHMARK(BM_HeartbeatRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(quellix::bench::MinTime(2.0))->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // Forked before any thread of this process exists.
    bench::ForkedLoopbackServer loopback;
    if (!loopback.ok())
        return 1;
    g_loopback = &loopback;
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::LoopbackRatioReporter reporter({std::pair<std::string, std::string>{"BM_HeartbeatRoundTrip", "BM_BarePostSameBytes"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    SoapTransport::releaseForCurrentThread();
    return 0;
}
