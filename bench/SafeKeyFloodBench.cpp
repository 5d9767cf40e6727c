// Another chain's member read on a chain server that holds two chains, alone
// and while eight callers of the first chain flood it with safe-key guesses
// (each a slow-hash verification of 64 MB; every fourth is the right key,
// which clears the count, so every guess is verified). The verifications run outside the store's
// lock and two at a time: the read should stay near its time alone. The
// same read while four programs of the first chain issue cards with a
// password and a safe key, whose two slow hashes are made side by side and
// outside the lock too.
#include "BenchRuns.h"
#include "server/ShopSession.h"
#include "server/StandInServer.h"
#include "tests/server/ChainCaller.h"
#include "remote/SoapTransport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace quellix;
using namespace quellix::test;

namespace {

StandInServer *g_server = nullptr;
Caller *g_b = nullptr;
QString g_memberB;
QStringList g_cardsA;

void readOtherChainsMember(benchmark::State &state)
{
    const QList<SoapArg> args{SoapArg::integer(QStringLiteral("shopid"), 34), SoapArg::integer(QStringLiteral("id"), g_memberB.toInt())};
    for (auto _ : state) {
        const QString reply = g_b->call(QStringLiteral("WSMember"), QStringLiteral("GetMemberXMLString"), args);
        if (!reply.contains(QStringLiteral("赵六"))) {
            state.SkipWithError("member not read");
            break;
        }
    }
}

void BM_OtherChainsReadAlone(benchmark::State &state) { readOtherChainsMember(state); }

void BM_OtherChainsReadDuringSafeKeyFlood(benchmark::State &state)
{
    std::atomic<bool> stop{false};
    std::atomic<int> guesses{0};
    std::vector<std::thread> guessers;
    for (int t = 0; t < 8; ++t)
        guessers.emplace_back([&, t] {
            // Each guesser is a program of its own, with its own session.
            Caller guesser{g_server->baseUrl()};
            try {
                guesser.login(QStringLiteral("chainA"), QStringLiteral("pa"));
            } catch (const std::exception &) {
            }
            for (int i = 0; !stop.load(); ++i) {
                const QString cardNo = g_cardsA.at((t + i) % g_cardsA.size());
                try {
                    guesser.call(QStringLiteral("WSMemberCard"), QStringLiteral("CheckMemberCardSafeKey"),
                                 {SoapArg::text(QStringLiteral("cardno"), cardNo),
                                  SoapArg::text(QStringLiteral("safekey"), i % 4 == 3 ? QStringLiteral("888888") : QString::number(i))});
                } catch (const std::exception &) {
                    // A guess the server did not answer in time is a guess all the same.
                }
                ++guesses;
            }
            SoapTransport::releaseForCurrentThread();
        });
    readOtherChainsMember(state);
    stop = true;
    for (auto &g : guessers)
        g.join();
    state.counters["guesses"] = guesses.load();
}

void BM_OtherChainsReadDuringCardIssues(benchmark::State &state)
{
    static std::atomic<int> runs{0};
    const int run = ++runs;
    std::atomic<bool> stop{false};
    std::atomic<int> issued{0};
    std::vector<std::thread> issuers;
    for (int t = 0; t < 4; ++t)
        issuers.emplace_back([&, t] {
            Caller issuer{g_server->baseUrl()};
            try {
                issuer.login(QStringLiteral("chainA"), QStringLiteral("pa"));
            } catch (const std::exception &) {
            }
            for (int i = 0; !stop.load(); ++i) {
                try {
                    issuer.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                    {QStringLiteral("CardNO"), QStringLiteral("I-%1-%2-%3").arg(run).arg(t).arg(i)},
                                    {QStringLiteral("Password"), QStringLiteral("123456")},
                                    {QStringLiteral("SafeKey"), QStringLiteral("888888")}},
                                   QStringLiteral("100"));
                    ++issued;
                } catch (const std::exception &) {
                }
            }
            SoapTransport::releaseForCurrentThread();
        });
    readOtherChainsMember(state);
    stop = true;
    for (auto &i : issuers)
        i.join();
    state.counters["issued"] = issued.load();
}

} // namespace

BENCHMARK(BM_OtherChainsReadAlone)->Unit(benchmark::kMillisecond)->MinTime(quellix::bench::MinTime(2.0))->UseRealTime();
BENCHMARK(BM_OtherChainsReadDuringSafeKeyFlood)->Unit(benchmark::kMillisecond)->MinTime(quellix::bench::MinTime(4.0))->UseRealTime();
BENCHMARK(BM_OtherChainsReadDuringCardIssues)->Unit(benchmark::kMillisecond)->MinTime(quellix::bench::MinTime(4.0))->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    StandInServer server(o);
    if (!server.start())
        return 1;
    g_server = &server;
    // The two chains' shop numbers as the operator records them.
    if (!addShop(server.store(), QStringLiteral("chainA"), QStringLiteral("pa"), 12)
        || !addShop(server.store(), QStringLiteral("chainB"), QStringLiteral("pb"), 34))
        return 1;
    Caller a{server.baseUrl()}, b{server.baseUrl()};
    g_b = &b;
    if (!a.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\""))
        || !b.login(QStringLiteral("chainB"), QStringLiteral("pb")).contains(QStringLiteral("Succeed=\"True\"")))
        return 1;
    g_memberB = b.addMember({{QStringLiteral("ShopID"), QStringLiteral("34")},
                             {QStringLiteral("Code"), QStringLiteral("B1")},
                             {QStringLiteral("Name"), QStringLiteral("赵六")}});
    for (int i = 0; i < quellix::bench::Sized(8, 2); ++i) {
        const QString no = QStringLiteral("A-%1").arg(i);
        if (a.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")}, {QStringLiteral("CardNO"), no},
                       {QStringLiteral("SafeKey"), QStringLiteral("888888")}},
                      QStringLiteral("100"))
                .toInt()
            <= 0)
            return 1;
        g_cardsA << no;
    }
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SoapTransport::releaseForCurrentThread();
    return 0;
}
