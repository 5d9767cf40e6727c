// One heartbeat round trip over loopback against the stand-in server, beside
// a bare HTTP POST of the very same envelope bytes through the same client
// stack (same thread's connection, same server work), so the ratio shows what
// the SOAP layer and the heartbeat's own work cost on top of the transport.
#include "LoopbackSoap.h"
#include "Tdm_RemoteSvr.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace quellix;

namespace {

bench::LoopbackServer *g_loopback = nullptr;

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

BENCHMARK(BM_BarePostSameBytes)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_HeartbeatRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::LoopbackServer loopback;
    StandInServer &server = loopback.server;
    if (!server.start())
        return 1;
    g_loopback = &loopback;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SoapTransport::releaseForCurrentThread();
    server.stop();
    return 0;
}
