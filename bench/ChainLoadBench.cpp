// A chain's day on its server: quellix-server in a process of its own, N
// shops of one chain settling card bills (each a booking on a card, every
// seventh voided again; every card shared by two shops) and logging in
// again now and then, while M shops download the chain's whole mirror over
// and over. A run lasts a fixed time; it prints settlements a second, the
// median and 99th percentile of a settlement and of a log-in, the failures,
// the downloads served and those answered busy, and the server's peak and
// resting memory (its resident size at the end of the run, once it settled),
// each the median of the repetitions. The chain has 10, 20 and 40 shops in
// turn; QUELLIX_BENCH_SHOPS (one size, or sizes as "20,40") and
// QUELLIX_BENCH_CARDS change the chain's size (100,000 cards,
// each of a member of its own, so the mirror holds members as well as
// cards). QUELLIX_BENCH_SERVER_CPUS measures the server on that many cores
// of its own ("1,2,4": each chain at each): the server's threads are pinned
// to the last cores this program may use and the shops' (this program's)
// to the others, so the figure is the server's; a count that leaves the
// shops fewer cores than the server is skipped and said so. Each run
// prints the cores the server and the shops used (their processor time
// over the run's) and the machine's load when it began; a run whose shops
// filled their cores says so, for then the figure is theirs. A
// settlement is the shop's own: the bill's batch card pay
// (its money and the points it earns) tried first and then booked, as the
// cashier calls it, built by the shop's request writer, and a void is the
// shop's batch cancel of both; QUELLIX_BENCH_SETTLEMENT=consume books a
// single consumption instead, as earlier runs did. The store's write-ahead
// log is watched through the run (its largest size is printed).
#include "BenchRuns.h"
#include "chain_accounts/AccountXmlWriter.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/SoapTransport.h"
#include "tests/server/ChainCaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace quellix;
using namespace quellix::test;

namespace {

QString g_base;
QString g_walFile;
qint64 g_serverPid = 0;
int g_shops = 0;
QList<int> g_cards; // two per shop, each shared with the next shop
// The cores this program was given to use, as it started.
std::vector<int> g_cores;

std::vector<int> coresAllowed()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                cores.push_back(c);
    return cores;
}

// Pins every thread a process has now to the cores; the threads it makes
// later take them from the thread that makes them.
bool pinThreads(qint64 pid, const std::vector<int> &cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int c : cores)
        CPU_SET(c, &set);
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    bool all = true;
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        all = sched_setaffinity(pid_t(tid.toInt()), sizeof set, &set) == 0 && all;
    return all;
}

// The server on the last `serverCores` of the cores given, the shops (this
// program) on the others; 0 gives both every core. '' when placed, else why not.
QString placeProcesses(int serverCores, int *shopCores)
{
    *shopCores = int(g_cores.size());
    if (serverCores <= 0)
        return pinThreads(g_serverPid, g_cores) && pinThreads(getpid(), g_cores) ? QString()
                                                                                  : QStringLiteral("could not pin the processes");
    const int shops = int(g_cores.size()) - serverCores;
    if (shops < serverCores)
        return QStringLiteral("too few cores: the server on %1 leaves the shops %2 of the %3 given, fewer than the server's")
            .arg(serverCores)
            .arg(std::max(0, shops))
            .arg(g_cores.size());
    *shopCores = shops;
    const std::vector<int> server(g_cores.end() - serverCores, g_cores.end());
    const std::vector<int> clients(g_cores.begin(), g_cores.end() - serverCores);
    return pinThreads(g_serverPid, server) && pinThreads(getpid(), clients) ? QString() : QStringLiteral("could not pin the processes");
}

// A process's processor time so far (user and system), in seconds.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The fields after the program's name, which may hold spaces: utime and
    // stime are the 14th and 15th of the line.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The machine's load average of the last minute.
double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').first().toDouble() : 0;
}

double statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(g_serverPid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble();
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/%1/clear_refs").arg(g_serverPid));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

QString shopUser(int i) { return QStringLiteral("shop%1").arg(i); }

// Every shop here calls from the one loopback address, of which the server
// keeps at most 16 log-in tokens; shops at addresses of their own never share
// them, so here they log in one at a time (the wait is not counted).
std::mutex g_loginTurn;

QString logIn(const Caller &c, const QString &user, double *ms = nullptr)
{
    std::lock_guard turn(g_loginTurn);
    QElapsedTimer clock;
    clock.start();
    QString said;
    try {
        said = c.login(user, QStringLiteral("p"));
    } catch (const std::exception &e) {
        said = QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
    if (ms)
        *ms = double(clock.nsecsElapsed()) / 1e6;
    return said;
}

// The pay items of a bill settled from a card as the cashier hands them to
// the batch pay: the money paid from the card and the points it earns.
QStringList payItems(int card)
{
    const auto line = [](std::initializer_list<std::pair<const char *, QString>> values) {
        QString s;
        for (const auto &[k, v] : values)
            Tvx_StrTools::SetParamValue(s, QString::fromLatin1(k), v);
        return s;
    };
    return {line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("1")}, {"PayMode", QStringLiteral("2")},
                  {"CardID", QString::number(card)}, {"PayMoney", QStringLiteral("0.01")}}),
            line({{"Mode", QStringLiteral("2")}, {"ID", QStringLiteral("1")}, {"PayMode", QStringLiteral("2")},
                  {"CardID", QString::number(card)}, {"PayMoney", QStringLiteral("0.01")}})};
}

// The shop's batch cancel of a settled bill: its money and its points.
QString cancelParams(const QString &detail, const QString &centDetail)
{
    AccountXmlWriter data(QStringLiteral("Data"), QStringLiteral("GB2312"));
    data.start(QStringLiteral("PayItems"));
    data.start(QStringLiteral("PayItem"));
    data.attr(QStringLiteral("Mode"), QStringLiteral("1"));
    data.attr(QStringLiteral("PayMode"), QStringLiteral("2"));
    data.attr(QStringLiteral("DetailID"), detail);
    data.end();
    if (!centDetail.isEmpty()) {
        data.start(QStringLiteral("PayItem"));
        data.attr(QStringLiteral("Mode"), QStringLiteral("2"));
        data.attr(QStringLiteral("PayMode"), QStringLiteral("2"));
        data.attr(QStringLiteral("DetailID"), centDetail);
        data.end();
    }
    data.end();
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Data"), data.finish());
    return params;
}

// A call's answer, or what kept it from coming (a time-out is a failure of
// its own, not the run's end).
QString answerOf(const std::function<QString()> &call)
{
    try {
        return call();
    } catch (const std::exception &e) {
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
}

void BM_ChainUnderLoad(benchmark::State &state)
{
    const int settlers = int(state.range(0));
    const int downloaders = int(state.range(1));
    const int serverCores = int(state.range(2));
    int shopCores = 0;
    if (const QString why = placeProcesses(serverCores, &shopCores); !why.isEmpty()) {
        std::fprintf(stderr, "skipped: %s\n", qPrintable(why));
        state.SkipWithError(qPrintable(why));
        return;
    }
    const int seconds = quellix::bench::Sized(20, 2);
    std::vector<double> settleMs, loginMs;
    std::mutex timesMutex;
    std::atomic<int> failures{0}, settled{0}, voided{0}, downloads{0}, busy{0};
    // The first answers that failed, said once the run is over.
    QStringList failed;
    const auto fail = [&](const QString &what, const QString &said) {
        ++failures;
        std::lock_guard lock(timesMutex);
        if (failed.size() < 5)
            failed << what + QStringLiteral(": ") + QString(said).replace(QLatin1Char('\n'), QLatin1Char(' ')).left(400);
    };
    static std::atomic<int> runs{0};
    const int run = ++runs;
    double peakMb = 0, restMb = 0, seconds_ = 0, walPeakMb = 0, serverCpu = 0, shopsCpu = 0, load = 0;
    int settledInTime = 0;
    for (auto _ : state) {
        resetPeak();
        std::atomic<bool> stop{false}, go{false};
        std::atomic<int> ready{0};
        // Every shop logs in before the run's clock starts.
        const auto startLine = [&] {
            ++ready;
            while (!go.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        std::vector<std::thread> threads;
        QElapsedTimer clock;
        for (int t = 0; t < settlers; ++t)
            threads.emplace_back([&, t] {
                const int shop = t % g_shops;
                Caller c{g_base};
                c.cookies = std::make_shared<ServerCookieStore>();
                const auto login = [&] {
                    double ms = 0;
                    const QString said = logIn(c, shopUser(shop), &ms);
                    if (!said.contains(QStringLiteral("Succeed=\"True\"")))
                        fail(QStringLiteral("log-in"), said);
                    std::lock_guard lock(timesMutex);
                    loginMs.push_back(ms);
                };
                login();
                startLine();
                static const QRegularExpression adid(QStringLiteral("ADID Value=\"(\\d+)\""));
                static const QRegularExpression detail(QStringLiteral("Mode=\"1\"[^>]*DetailID=\"(\\d+)\"|DetailID=\"(\\d+)\"[^>]*Mode=\"1\""));
                static const QRegularExpression centDetail(QStringLiteral("AddCentDetailID=\"(\\d+)\""));
                const bool shopSettles = qEnvironmentVariable("QUELLIX_BENCH_SETTLEMENT") != QLatin1String("consume");
                for (int i = 0; !stop.load(); ++i) {
                    const int card = g_cards.at((2 * shop + i % 3) % g_cards.size());
                    QElapsedTimer st;
                    st.start();
                    if (shopSettles) {
                        const QString bill = QStringLiteral("R%1-%2-%3").arg(run).arg(t).arg(i);
                        const QString guid = QStringLiteral("G%1-%2-%3").arg(run).arg(t).arg(i);
                        const QStringList items = payItems(card);
                        const QString tried = answerOf([&] {
                            return c.verb(QStringLiteral("Card_BatchPay"), 100 + shop,
                                          Tdm_AccountMgr::BatchPayRequest(true, bill, guid, false, 1, false, items));
                        });
                        const QString said = tried.contains(QStringLiteral("Succeed=\"True\"")) ? answerOf([&] {
                            return c.verb(QStringLiteral("Card_BatchPay"), 100 + shop,
                                          Tdm_AccountMgr::BatchPayRequest(false, bill, guid, false, 1, false, items));
                        })
                                                                                            : tried;
                        const double ms = double(st.nsecsElapsed()) / 1e6;
                        const QRegularExpressionMatch m = detail.match(said);
                        if (!said.contains(QStringLiteral("Succeed=\"True\"")) || !m.hasMatch()) {
                            fail(QStringLiteral("settlement"), said);
                            continue;
                        }
                        ++settled;
                        {
                            std::lock_guard lock(timesMutex);
                            settleMs.push_back(ms);
                        }
                        if (i % 7 == 6) {
                            const QString undone = answerOf([&] {
                                return c.verb(QStringLiteral("Card_BatchPayCancel"), 100 + shop,
                                              cancelParams(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1),
                                                           centDetail.match(said).captured(1)));
                            });
                            if (undone.contains(QStringLiteral("Succeed=\"True\"")))
                                ++voided;
                            else
                                fail(QStringLiteral("void"), undone);
                        }
                        if (i % 20 == 19)
                            login();
                        continue;
                    }
                    const QString said = answerOf([&] {
                        return c.call(QStringLiteral("WSMemberCard"), QStringLiteral("Member_AccountConsume"),
                                                {SoapArg::integer(QStringLiteral("id"), card),
                                                 SoapArg::text(QStringLiteral("accountmoney"), QStringLiteral("0.01")),
                                                 SoapArg::integer(QStringLiteral("nTime"), 0),
                                                 SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("R%1-%2-%3").arg(run).arg(t).arg(i)),
                                                 SoapArg::text(QStringLiteral("bDoTest"), QStringLiteral("false"))});
                    });
                    const double ms = double(st.nsecsElapsed()) / 1e6;
                    const QRegularExpressionMatch m = adid.match(said);
                    if (!m.hasMatch()) {
                        fail(QStringLiteral("settlement"), said);
                        continue;
                    }
                    ++settled;
                    {
                        std::lock_guard lock(timesMutex);
                        settleMs.push_back(ms);
                    }
                    if (i % 7 == 6) {
                        const QString undone = answerOf([&] {
                            return c.call(QStringLiteral("WSMemberCard"), QStringLiteral("Member_AccountConsumeCancel"),
                                          {SoapArg::integer(QStringLiteral("nADID"), m.captured(1).toInt())});
                        });
                        if (undone.contains(QStringLiteral("Succeed=\"True\"")))
                            ++voided;
                        else
                            fail(QStringLiteral("void"), undone);
                    }
                    if (i % 20 == 19)
                        login();
                }
                SoapTransport::releaseForCurrentThread();
            });
        for (int t = 0; t < downloaders; ++t)
            threads.emplace_back([&, t] {
                const int shop = t % g_shops;
                Caller c{g_base};
                c.cookies = std::make_shared<ServerCookieStore>();
                const auto login = [&] {
                    const QString said = logIn(c, shopUser(shop));
                    if (said.contains(QStringLiteral("Succeed=\"True\"")))
                        return true;
                    fail(QStringLiteral("log-in"), said);
                    return false;
                };
                bool loggedIn = login();
                startLine();
                const QString all = params({{QStringLiteral("DownloadAllData"), QStringLiteral("1")}});
                while (!stop.load()) {
                    if (!loggedIn) {
                        loggedIn = login();
                        continue;
                    }
                    SoapClient client = c.client(QStringLiteral("WSBasic"));
                    client.setTimeouts({15000, 15000, 120000});
                    QString said;
                    try {
                        said = client.Invoke(QStringLiteral("CommonRemoteCall"),
                                             {SoapArg::integer(QStringLiteral("nShopID"), 100 + shop),
                                              SoapArg::text(QStringLiteral("sCallName"), QStringLiteral("shop_downloadincrsyncdata")),
                                              SoapArg::text(QStringLiteral("sArgs"), all)});
                    } catch (const std::exception &e) {
                        said = QString::fromUtf8(e.what());
                    }
                    if (said.contains(QStringLiteral("服务端忙"))) {
                        ++busy;
                        // A shop told busy downloads again at its next heartbeat.
                        for (int i = 0; i < 10 && !stop.load(); ++i)
                            std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                    else if (said.contains(QStringLiteral("Succeed=\"True\"")))
                        ++downloads;
                    else
                        fail(QStringLiteral("download"), said);
                }
                SoapTransport::releaseForCurrentThread();
            });
        while (ready.load() < settlers + downloaders)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        load = loadAverage();
        const double serverCpuBefore = cpuSeconds(g_serverPid), shopsCpuBefore = cpuSeconds(getpid());
        clock.start();
        go = true;
        // The store's log, watched as the run goes.
        qint64 walPeak = 0;
        while (clock.elapsed() < qint64(seconds) * 1000) {
            walPeak = std::max<qint64>(walPeak, QFileInfo(g_walFile).size());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        walPeakMb = std::max(walPeakMb, double(walPeak) / (1024.0 * 1024.0));
        // Settlements are counted to here; a download under way still ends.
        stop = true;
        seconds_ = double(clock.elapsed()) / 1000.0;
        settledInTime = settled.load();
        serverCpu = (cpuSeconds(g_serverPid) - serverCpuBefore) / seconds_;
        shopsCpu = (cpuSeconds(getpid()) - shopsCpuBefore) / seconds_;
        for (auto &t : threads)
            t.join();
        peakMb = statusKb("VmHWM:") / 1024.0;
        // Resting: the resident size once two readings a quarter second apart agree.
        double last = -1;
        for (int i = 0; i < 20; ++i) {
            const double now = statusKb("VmRSS:") / 1024.0;
            if (std::abs(now - last) < 1.0)
                break;
            last = now;
            QThread::msleep(250);
        }
        restMb = statusKb("VmRSS:") / 1024.0;
    }
    for (const QString &f : std::as_const(failed))
        std::fprintf(stderr, "failed %s\n", qPrintable(f));
    // Shops that kept their cores busy may have held the server back.
    if (shopsCpu > 0.9 * shopCores)
        std::fprintf(stderr, "the shops used %.1f of their %d cores: this figure is bounded by them, not the server\n", shopsCpu,
                     shopCores);
    state.counters["server_cores_used"] = serverCpu;
    state.counters["shop_cores_used"] = shopsCpu;
    state.counters["load_avg"] = load;
    state.counters["settled_per_s"] = double(settledInTime) / std::max(0.001, seconds_);
    state.counters["voided"] = voided.load();
    state.counters["settle_p50_ms"] = percentile(settleMs, 0.5);
    state.counters["settle_p99_ms"] = percentile(settleMs, 0.99);
    state.counters["login_p50_ms"] = percentile(loginMs, 0.5);
    state.counters["login_p99_ms"] = percentile(loginMs, 0.99);
    state.counters["failures"] = failures.load();
    state.counters["downloads"] = downloads.load();
    state.counters["busy"] = busy.load();
    state.counters["peak_MB"] = peakMb;
    state.counters["rest_MB"] = restMb;
    state.counters["wal_peak_MB"] = walPeakMb;
}

// A shop's download of what changed since its last one, after 100 card
// bookings of the chain: its size in characters and its time, beside the
// whole mirror's (measured once, on the idle server).
void BM_IncrementalDownload(benchmark::State &state)
{
    int shopCores = 0;
    placeProcesses(0, &shopCores);
    Caller c{g_base};
    c.cookies = std::make_shared<ServerCookieStore>();
    logIn(c, shopUser(0));
    const auto download = [&](const QString &args, double *ms) {
        SoapClient client = c.client(QStringLiteral("WSBasic"));
        client.setTimeouts({15000, 15000, 300000});
        QElapsedTimer clock;
        clock.start();
        const QString said = answerOf([&] {
            return client.Invoke(QStringLiteral("CommonRemoteCall"),
                                 {SoapArg::integer(QStringLiteral("nShopID"), 100),
                                  SoapArg::text(QStringLiteral("sCallName"), QStringLiteral("shop_downloadincrsyncdata")),
                                  SoapArg::text(QStringLiteral("sArgs"), args)});
        });
        *ms = double(clock.nsecsElapsed()) / 1e6;
        return said;
    };
    static const QRegularExpression stampOf(QStringLiteral("IncrSyncTimeStamp=\"([^\"]+)\""));
    double changesMs = 0, changesChars = 0, fullMs = 0, fullChars = 0;
    int failures = 0;
    for (auto _ : state) {
        double ms = 0;
        // The stamp a download hands out, by the smallest one: a table set of card types.
        const QString types = download(params({{QStringLiteral("DownloadAllData"), QStringLiteral("1")}, {QStringLiteral("TableSet"), QStringLiteral("10")}}), &ms);
        const QString since = stampOf.match(types).captured(1);
        for (int i = 0; i < 100; ++i) {
            const QString said = answerOf([&] {
                return c.call(QStringLiteral("WSMemberCard"), QStringLiteral("Member_AccountConsume"),
                              {SoapArg::integer(QStringLiteral("id"), g_cards.at(i % g_cards.size())),
                               SoapArg::text(QStringLiteral("accountmoney"), QStringLiteral("0.01")),
                               SoapArg::integer(QStringLiteral("nTime"), 0),
                               SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("I%1").arg(i)),
                               SoapArg::text(QStringLiteral("bDoTest"), QStringLiteral("false"))});
            });
            failures += said.contains(QStringLiteral("ADID")) ? 0 : 1;
        }
        const QString changes = download(params({{QStringLiteral("IncrSyncTimeStamp"), since}, {QStringLiteral("DownloadAllData"), QStringLiteral("0")}}), &ms);
        failures += changes.contains(QStringLiteral("Succeed=\"True\"")) && !since.isEmpty() ? 0 : 1;
        changesMs = ms;
        changesChars = double(changes.size());
        if (fullChars == 0) {
            const QString full = download(params({{QStringLiteral("DownloadAllData"), QStringLiteral("1")}}), &fullMs);
            fullChars = double(full.size());
        }
    }
    SoapTransport::releaseForCurrentThread();
    state.counters["changes_chars"] = changesChars;
    state.counters["changes_ms"] = changesMs;
    state.counters["full_chars"] = fullChars;
    state.counters["full_ms"] = fullMs;
    state.counters["failures"] = failures;
}

// The chain sizes measured unless QUELLIX_BENCH_SHOPS names them.
QList<int> g_chainSizes{10, 20, 40};
// The server's cores measured (QUELLIX_BENCH_SERVER_CPUS); 0 is unpinned.
QList<int> g_serverCores{0};

// Numbers as "20,40" ('' or none gives `otherwise`).
QList<int> numbers(const char *variable, const QList<int> &otherwise)
{
    QList<int> out;
    for (const QString &n : qEnvironmentVariable(variable).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (n.trimmed().toInt() > 0)
            out << n.trimmed().toInt();
    return out.isEmpty() ? otherwise : out;
}

// Chain sizes: shops settling, shops downloading (none, one, every shop),
// the server's cores.
void chainSizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"shops", "downloading", "server_cores"});
    for (const int shops : std::as_const(g_chainSizes))
        for (const int cores : std::as_const(g_serverCores)) {
            b->Args({shops, 0, cores});
            b->Args({shops, 1, cores});
            b->Args({shops, shops, cores});
        }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The options first: --help (or a wrong option) ends the program before
    // a server is started for the run, so none is left behind.
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    g_chainSizes = numbers("QUELLIX_BENCH_SHOPS", g_chainSizes);
    // A quick run measures one chain of two shops.
    if (quellix::bench::Tiny())
        g_chainSizes = {2};
    g_shops = *std::max_element(g_chainSizes.begin(), g_chainSizes.end());
    g_serverCores = numbers("QUELLIX_BENCH_SERVER_CPUS", g_serverCores);
    g_cores = coresAllowed();
    const int cards = quellix::bench::Sized(
        qEnvironmentVariableIsSet("QUELLIX_BENCH_CARDS") ? qEnvironmentVariableIntValue("QUELLIX_BENCH_CARDS") : 100000, 200);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("server"));
    {
        // One chain: shop0 its head shop, the others its branches (shops 100...).
        ServerStore store(data);
        for (int i = 0; i < g_shops; ++i)
            if (!addShop(store, shopUser(i), QStringLiteral("p"), 100 + i, i == 0 ? QString() : shopUser(0)))
                return 1;
    }
    QProcess server;
    const auto startServer = [&] {
        const QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data};
        // QUELLIX_BENCH_SERVER runs another build of the server (an earlier
        // one, to compare).
        server.setProgram(qEnvironmentVariable("QUELLIX_BENCH_SERVER", QStringLiteral(QUELLIX_SERVER)));
        server.setArguments(args);
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start();
        static const QRegularExpression serving(QStringLiteral("serving (http://127\\.0\\.0\\.1:\\d+)"));
        QByteArray said;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000 && server.state() != QProcess::NotRunning) {
            server.waitForReadyRead(200);
            said += server.readAll();
            if (const auto m = serving.match(QString::fromLocal8Bit(said)); m.hasMatch()) {
                g_base = m.captured(1);
                g_serverPid = server.processId();
                return true;
            }
        }
        return false;
    };
    if (!startServer())
        return 1;
    // Each shop issues two cards; every card is booked on by two shops.
    QString firstMember;
    {
        Caller head{g_base};
        logIn(head, shopUser(0));
        firstMember = head.addMember({{QStringLiteral("ShopID"), QStringLiteral("100")},
                                      {QStringLiteral("Code"), QStringLiteral("V-0")},
                                      {QStringLiteral("Name"), QStringLiteral("会员")},
                                      {QStringLiteral("MobilePhone"), QStringLiteral("13900000000")}});
        if (firstMember.toInt() <= 0)
            return 1;
        for (int i = 0; i < 2 * g_shops; ++i) {
            const QString id = head.addCard({{QStringLiteral("ShopID"), QStringLiteral("100")},
                                             {QStringLiteral("CardNO"), QStringLiteral("C-%1").arg(i)},
                                             {QStringLiteral("MemberID"), firstMember}},
                                            QStringLiteral("100000"));
            if (id.toInt() <= 0)
                return 1;
            g_cards << id.toInt();
        }
        SoapTransport::releaseForCurrentThread();
    }
    server.terminate();
    server.waitForFinished(10000);
    // The chain's other cards, in the very form the server wrote the first.
    ServerStore(data).withDatabase([&](const QSqlDatabase &db) {
        QStringList columns;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT name FROM pragma_table_info('SvrCards')"));
        while (q.next())
            if (const QString c = q.value(0).toString(); c != QLatin1String("ID") && c != QLatin1String("CardNO")
                && c != QLatin1String("CardKey"))
                columns << c;
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1)"
                                 " INSERT INTO SvrCards (CardNO, %2) SELECT 'M-' || i, %2 FROM n, SvrCards WHERE ID=?")
                      .arg(cards)
                      .arg(columns.join(QStringLiteral(", "))));
        q.addBindValue(g_cards.first());
        q.exec();
        // A member of its own for each of them, copied from the first, as
        // a chain's mirror holds its members beside its cards.
        QStringList memberColumns;
        q.exec(QStringLiteral("SELECT name FROM pragma_table_info('SvrMembers')"));
        while (q.next())
            if (const QString c = q.value(0).toString(); c != QLatin1String("ID") && c != QLatin1String("Code"))
                memberColumns << c;
        q.exec(QStringLiteral("SELECT ifnull(max(ID), 0) FROM SvrMembers"));
        const qint64 membersBefore = q.next() ? q.value(0).toLongLong() : 0;
        q.prepare(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1)"
                                 " INSERT INTO SvrMembers (Code, %2) SELECT 'V-' || i, %2 FROM n, SvrMembers WHERE ID=?")
                      .arg(cards)
                      .arg(memberColumns.join(QStringLiteral(", "))));
        q.addBindValue(firstMember.toInt());
        q.exec();
        q.prepare(QStringLiteral("UPDATE SvrCards SET MemberID=? + CAST(substr(CardNO, 3) AS INTEGER) WHERE CardNO LIKE 'M-%'"));
        q.addBindValue(membersBefore);
        q.exec();
        q.exec(QStringLiteral("COMMIT"));
        return 0;
    });
    g_walFile = QDir(data).filePath(QStringLiteral("QuellixServer.db-wal"));
    if (!startServer())
        return 1;
    benchmark::RegisterBenchmark("BM_ChainUnderLoad", BM_ChainUnderLoad)
        ->Apply(chainSizes)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_IncrementalDownload", BM_IncrementalDownload)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SoapTransport::releaseForCurrentThread();
    server.terminate();
    server.waitForFinished(10000);
    return 0;
}
