// A quiet chain's right card password check on a chain server that holds
// three chains, alone and while the two other chains flood it with checks
// of their own cards from sixteen callers each (every check a slow hash of
// 64 MB). The quiet chain is never answered busy; what is measured is how
// long its till waits. The counter "slowest" is the longest single check of
// a run, in milliseconds.
#include "BenchRuns.h"
#include "server/ShopSession.h"
#include "server/StandInServer.h"
#include "tests/server/ChainCaller.h"
#include "remote/SoapTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace quellix;
using namespace quellix::test;

namespace {

constexpr int kCallersPerFlood = 16;

struct Chain
{
    Caller *caller = nullptr;
    QString card;
};

StandInServer *g_server = nullptr;
Chain g_quiet;
std::vector<Chain> g_floods;

QString checkPassword(const Caller &c, const QString &card)
{
    return c.call(QStringLiteral("WSMemberCard"), QStringLiteral("CheckMemberCardPW"),
                  {SoapArg::integer(QStringLiteral("id"), card.toInt()), SoapArg::text(QStringLiteral("password"), QStringLiteral("1234"))});
}

void checkQuietChainsCard(benchmark::State &state)
{
    qint64 slowest = 0;
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        const QString reply = checkPassword(*g_quiet.caller, g_quiet.card);
        slowest = std::max(slowest, took.elapsed());
        if (reply != QStringLiteral("true")) {
            state.SkipWithError(("the quiet chain's check was answered " + reply.toStdString()).c_str());
            break;
        }
    }
    state.counters["slowest"] = double(slowest);
}

void BM_QuietChainsCardCheckAlone(benchmark::State &state) { checkQuietChainsCard(state); }

void BM_QuietChainsCardCheckWhileTwoChainsFlood(benchmark::State &state)
{
    std::atomic<bool> stop{false};
    std::atomic<int> busy{0};
    std::vector<std::thread> flood;
    for (const Chain &f : g_floods)
        for (int t = 0; t < kCallersPerFlood; ++t)
            flood.emplace_back([&] {
                while (!stop.load())
                    if (checkPassword(*f.caller, f.card) == QStringLiteral("fault: 服务端忙，请稍后再试"))
                        ++busy;
                SoapTransport::releaseForCurrentThread();
            });
    // The flood is on once both chains have been answered busy.
    while (busy.load() < 2)
        std::this_thread::yield();
    checkQuietChainsCard(state);
    stop = true;
    for (auto &t : flood)
        t.join();
    state.counters["busy"] = busy.load();
}

} // namespace

BENCHMARK(BM_QuietChainsCardCheckAlone)->Unit(benchmark::kMillisecond)->MinTime(quellix::bench::MinTime(2.0))->UseRealTime();
BENCHMARK(BM_QuietChainsCardCheckWhileTwoChainsFlood)->Unit(benchmark::kMillisecond)->MinTime(quellix::bench::MinTime(6.0))->UseRealTime();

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
    // Three chains as the operator records them, each with a card whose
    // password its own till checks.
    const struct
    {
        const char *user, *password;
        int shop;
    } accounts[] = {{"quiet", "pq", 12}, {"floodA", "pa", 34}, {"floodB", "pb", 56}};
    std::vector<std::unique_ptr<Caller>> callers;
    std::vector<Chain> chains;
    for (const auto &account : accounts) {
        if (!addShop(server.store(), QLatin1String(account.user), QLatin1String(account.password), account.shop))
            return 1;
        auto caller = std::make_unique<Caller>(Caller{server.baseUrl()});
        // A loaded machine's hashes may take longer than a till's patience.
        caller->timeouts = SoapTimeouts{60000, 60000, 60000};
        if (!caller->login(QLatin1String(account.user), QLatin1String(account.password)).contains(QStringLiteral("Succeed=\"True\"")))
            return 1;
        const QString card = caller->addCard({{QStringLiteral("ShopID"), QString::number(account.shop)},
                                              {QStringLiteral("CardNO"), QLatin1String(account.user) + QStringLiteral("-1")},
                                              {QStringLiteral("Password"), QStringLiteral("1234")}},
                                             QStringLiteral("100"));
        if (card.toInt() <= 0)
            return 1;
        chains.push_back({caller.get(), card});
        callers.push_back(std::move(caller));
    }
    g_quiet = chains.front();
    g_floods.assign(chains.begin() + 1, chains.end());
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SoapTransport::releaseForCurrentThread();
    return 0;
}
