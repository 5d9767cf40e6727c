// Process start to the log-in window shown, beside a bare Qt program that
// shows one window. Both quit the moment their window is up
// (QUELLIX_QUIT_WHEN_SHOWN); the program runs on a demo home made once, and
// once more on a copy of it holding 10,000 users, whose log-in list must fill
// in time linear in their number. They run offscreen, and again on an X
// server (Xvfb, started for the run when installed), where the window is
// mapped and drawn for real. Each reports the started program's own CPU per
// run (child_cpu_ms): start-up is held to a few times a bare window's.
// Start-up to the main window after the log-in is measured the same way.
#include "BenchRuns.h"
#include "BenchSize.h"
#include "core/sys/TDMSys.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::filesystem::path binDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// The CPU (user and system) the programs run so far have taken, in ms.
double g_childCpuMs = 0;

// However loaded the machine, no start takes this long: a program still
// running then waits for something that will not come, and fails the run
// instead of holding it up for ever.
constexpr auto kRunDeadline = std::chrono::seconds(120);

int run(const std::filesystem::path &program)
{
    pid_t pid = 0;
    std::string path = program.string();
    char *argv[] = {path.data(), nullptr};
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // A watchdog stops the program at the deadline; the wait itself stays a
    // blocking one, so the time measured ends the moment the program does.
    std::mutex m;
    std::condition_variable ended;
    bool finished = false, stopped = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!ended.wait_for(lock, kRunDeadline, [&] { return finished; })) {
            stopped = true;
            kill(pid, SIGKILL);
        }
    });
    wait4(pid, &status, 0, &usage);
    {
        std::lock_guard lock(m);
        finished = true;
    }
    ended.notify_one();
    watchdog.join();
    if (stopped) {
        std::fprintf(stderr, "%s still running after %lld s: stopped\n", path.c_str(),
                     static_cast<long long>(kRunDeadline.count()));
        return -1;
    }
    g_childCpuMs += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The started program's own CPU per run, beside the wall time: the figure
// start-up is held to (a bare Qt window's, times a few).
class ChildCpu
{
public:
    explicit ChildCpu(benchmark::State &state) : m_state(state), m_start(g_childCpuMs) {}
    ~ChildCpu()
    {
        m_state.counters["child_cpu_ms"] =
            benchmark::Counter(g_childCpuMs - m_start, benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State &m_state;
    double m_start;
};

struct DemoHome
{
    DemoHome()
    {
        dir = std::filesystem::temp_directory_path() / ("quellix-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(binDir() / "UpgradeDataBase.bas", dir / "UpgradeDataBase.bas",
                                   std::filesystem::copy_options::overwrite_existing);
        setenv("QUELLIX_HOME", dir.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QUELLIX_QUIT_WHEN_SHOWN", "1", 1);
        ok = run(binDir() / "quellix-demo-home") == 0;
    }
    ~DemoHome() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    bool ok = false;
};

DemoHome &home()
{
    static DemoHome h;
    return h;
}

// The demo home copied, with this many more active users (every hundredth
// name taken twice, so the list also tells repeats apart).
struct ManyUsersHome
{
    // `copyName` tells the copies of one run apart: each benchmark keeps its own
    // copy, whatever order the benchmarks run in.
    ManyUsersHome(const std::string &copyName, int users)
    {
        if (!home().ok)
            return;
        dir = std::filesystem::temp_directory_path() / ("quellix-bench-" + copyName + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::copy(home().dir, dir, std::filesystem::copy_options::recursive);
        static int argc = 1;
        static char name[] = "bench";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-users"));
            db.setDatabaseName(QString::fromStdString((dir / "Data" / "QuellixDB.db").string()));
            if (db.open()) {
                db.transaction();
                QSqlQuery q(db);
                q.prepare(QStringLiteral("insert into BasicData_SysUser (vhrCode, vhrName, vhrPassword, bitIsStoped) "
                                         "values (?, ?, 'x', 0)"));
                ok = true;
                for (int i = 0; i < users && ok; ++i) {
                    q.addBindValue(QStringLiteral("B%1").arg(i));
                    q.addBindValue(QStringLiteral("用户%1").arg(i % 100 == 99 ? i - 1 : i));
                    ok = q.exec();
                }
                ok = ok && db.commit();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-users"));
    }
    ~ManyUsersHome()
    {
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    bool ok = false;
};

// A private Xvfb on the first free display number from :90.
struct XServer
{
    XServer()
    {
        const std::filesystem::path xvfb("/usr/bin/Xvfb");
        if (!std::filesystem::exists(xvfb))
            return;
        int n = 90;
        while (n < 190 && (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))
                           || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")))
            ++n;
        display = ":" + std::to_string(n);
        std::string program = xvfb.string();
        std::string screen = "1280x1024x24";
        char screenArg[] = "-screen", zero[] = "0", noTcp[] = "-nolisten", tcp[] = "tcp";
        char *argv[] = {program.data(), display.data(), screenArg, zero, screen.data(), noTcp, tcp, nullptr};
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            pid = 0;
            return;
        }
        const auto socket = "/tmp/.X11-unix/X" + std::to_string(n);
        // A loaded machine may take a while to bring the server up.
        for (int i = 0; i < 300 && !ok; ++i) {
            ok = std::filesystem::exists(socket);
            if (!ok)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~XServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    pid_t pid = 0;
    std::string display;
    bool ok = false;
};

// Runs `program` on the X server while the benchmark lasts.
void runOnX(benchmark::State &state, const char *program)
{
    static XServer x;
    if (!x.ok) {
        state.SkipWithError("no Xvfb to run on");
        return;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", x.display.c_str(), 1);
    ChildCpu cpu(state);
    for (auto _ : state)
        if (run(binDir() / program) != 0)
            state.SkipWithError("program failed on the X server");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("DISPLAY");
}

void BM_BareQtWindowShown(benchmark::State &state)
{
    home();
    ChildCpu cpu(state);
    for (auto _ : state)
        if (run(binDir() / "quellix-bare-window") != 0)
            state.SkipWithError("bare window failed");
}

void BM_StartupToLoginShown(benchmark::State &state)
{
    if (!home().ok) {
        state.SkipWithError("demo home could not be made");
        return;
    }
    setenv("QUELLIX_HOME", home().dir.c_str(), 1);
    ChildCpu cpu(state);
    for (auto _ : state)
        if (run(binDir() / "quellix") != 0)
            state.SkipWithError("program failed");
}

void BM_StartupToLoginShown10kUsers(benchmark::State &state)
{
    static ManyUsersHome many("users", 10000);
    if (!many.ok) {
        state.SkipWithError("home with many users could not be made");
        return;
    }
    setenv("QUELLIX_HOME", many.dir.c_str(), 1);
    ChildCpu cpu(state);
    for (auto _ : state)
        if (run(binDir() / "quellix") != 0)
            state.SkipWithError("program failed");
    setenv("QUELLIX_HOME", home().dir.c_str(), 1);
}

// To the main window after the log-in: the program's benchmark build
// (quellix-bench-start) logs in with the password it is given and ends once
// the main window's work has begun. Every user of a copy of the demo home
// gets that password.
void BM_StartupToMainWindow(benchmark::State &state)
{
    static ManyUsersHome loggable("login", 0);
    if (!loggable.ok) {
        state.SkipWithError("demo home could not be made");
        return;
    }
    static const bool passwordSet = [] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-password"));
        db.setDatabaseName(QString::fromStdString((loggable.dir / "Data" / "QuellixDB.db").string()));
        // Stored as a hash, as every user's is after a first log-in: each run
        // then checks the password once, and none of them also hashes a
        // plain one and writes it back.
        bool ok = db.open();
        if (ok) {
            QSqlQuery q(db);
            ok = q.prepare(QStringLiteral("update BasicData_SysUser set vhrPassword=?"));
            q.addBindValue(quellix::TDMSys::MakePasswordHash(QStringLiteral("bench")));
            ok = ok && q.exec();
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench-password"));
        return ok;
    }();
    if (!passwordSet) {
        state.SkipWithError("no password could be set");
        return;
    }
    setenv("QUELLIX_HOME", loggable.dir.c_str(), 1);
    setenv("QUELLIX_BENCH_PASSWORD", "bench", 1);
    unsetenv("QUELLIX_QUIT_WHEN_SHOWN");
    {
        ChildCpu cpu(state);
        for (auto _ : state)
            if (run(binDir() / "quellix-bench-start") != 0)
                state.SkipWithError("program failed");
    }
    setenv("QUELLIX_QUIT_WHEN_SHOWN", "1", 1);
    unsetenv("QUELLIX_BENCH_PASSWORD");
    setenv("QUELLIX_HOME", home().dir.c_str(), 1);
}

void BM_BareQtWindowMappedOnX(benchmark::State &state)
{
    home();
    runOnX(state, "quellix-bare-window");
}

void BM_StartupToLoginMappedOnX(benchmark::State &state)
{
    if (!home().ok) {
        state.SkipWithError("demo home could not be made");
        return;
    }
    runOnX(state, "quellix");
}

} // namespace

BENCHMARK(BM_BareQtWindowShown)->Unit(benchmark::kMillisecond)->MinTime(quellix::bench::MinTime(2.0))->UseRealTime();
BENCHMARK(BM_StartupToLoginShown)->Unit(benchmark::kMillisecond)->MinTime(quellix::bench::MinTime(2.0))->UseRealTime();
BENCHMARK(BM_StartupToLoginShown10kUsers)->Unit(benchmark::kMillisecond)->MinTime(quellix::bench::MinTime(2.0))->UseRealTime();
BENCHMARK(BM_StartupToMainWindow)->Unit(benchmark::kMillisecond)->MinTime(quellix::bench::MinTime(2.0))->UseRealTime();
BENCHMARK(BM_BareQtWindowMappedOnX)->Unit(benchmark::kMillisecond)->MinTime(quellix::bench::MinTime(2.0))->UseRealTime();
BENCHMARK(BM_StartupToLoginMappedOnX)->Unit(benchmark::kMillisecond)->MinTime(quellix::bench::MinTime(2.0))->UseRealTime();
int main(int argc, char **argv)
{
    return quellix::bench::RunAll(argc, argv);
}
