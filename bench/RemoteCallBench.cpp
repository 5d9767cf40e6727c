// One generic remote call over loopback against the stand-in server (in a
// process of its own), beside a bare HTTP POST of the very same envelope
// bytes (same session cookie, same server work) through the same client
// stack: the ratios, by wall time and by the client's CPU time, show what the
// call engine, the SOAP layer and reading the result document cost on top of
// the transport. The queued form adds its worker thread and client per call.
#include "BenchSize.h"
#include "BenchRemote.h"
#include "LoopbackSoap.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace quellix;

namespace {

bench::ForkedLoopbackServer *g_loopback = nullptr;
Tdm_RemoteSvr *g_svr = nullptr;

const QString kVerb = QStringLiteral("shop_getshopdetails");
const QString kArgs = QStringLiteral("shopid=12;withcontacts=1");

void BM_BarePostSameBytes(benchmark::State &state)
{
    const auto cookies = g_svr->CookieStore(Tdm_RemoteSvr::MainServer);
    const bench::BarePost post(g_loopback->basicUrl(), QStringLiteral("CommonRemoteCall"),
                               {SoapArg::integer(QStringLiteral("nShopID"), 0),
                                SoapArg::text(QStringLiteral("sCallName"), kVerb),
                                SoapArg::text(QStringLiteral("sArgs"), kArgs)},
                               cookies.get());
    for (auto _ : state) {
        const auto response = post.send();
        if (response.status != 200)
            state.SkipWithError("the bare post was refused");
        benchmark::DoNotOptimize(response.body);
    }
}

void BM_CommonRemoteCallDirect(benchmark::State &state)
{
    for (auto _ : state) {
        const QDomDocument doc = g_svr->CommonRemoteCallSync(kVerb, kArgs);
        benchmark::DoNotOptimize(doc);
    }
}

void BM_CommonRemoteCallQueued(benchmark::State &state)
{
    g_svr->SetCanSelfStopWait(false);
    for (auto _ : state) {
        const QDomDocument doc = g_svr->CommonRemoteCall(kVerb, kArgs);
        benchmark::DoNotOptimize(doc);
    }
    g_svr->WaitForCallWorkers(5000);
}

} // namespace

BENCHMARK(BM_BarePostSameBytes)->Unit(benchmark::kMicrosecond)->MinTime(quellix::bench::MinTime(2.0))->MeasureProcessCPUTime();
BENCHMARK(BM_CommonRemoteCallDirect)->Unit(benchmark::kMicrosecond)->MinTime(quellix::bench::MinTime(2.0))->MeasureProcessCPUTime();
BENCHMARK(BM_CommonRemoteCallQueued)->Unit(benchmark::kMicrosecond)->MinTime(quellix::bench::MinTime(2.0))->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // Forked before any thread of this process exists.
    bench::ForkedLoopbackServer loopback([](StandInServer &server) {
        bench::AddBenchShop(server);
        server.store().setValue(QStringLiteral("CommonRemoteCall.") + kVerb,
                                QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Result Succeed=\"True\" Cause=\"\">"
                                               "<Shop vhrShopName=\"Lorvant 1\" vhrRelaMan=\"王\" vhrRelaPhone=\"010\"/></Result>"));
    });
    if (!loopback.ok())
        return 1;
    g_loopback = &loopback;
    QCoreApplication app(argc, argv);
    {
        Tdm_RemoteSvr svr;
        g_svr = &svr;
        bench::StartBenchRemote(svr, loopback.baseUrl());
        bench::LoopbackRatioReporter reporter({{"BM_CommonRemoteCallDirect", "BM_BarePostSameBytes"},
                                               {"BM_CommonRemoteCallQueued", "BM_BarePostSameBytes"}});
        if (!bench::RunBenchmarks(argc, argv, &reporter))
            return 1;
        bench::StopBenchRemote(svr);
    }
    return 0;
}
