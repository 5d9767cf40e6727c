/*
 * Controls the preloaded write-failing layer from a test, through environment variables and a few
 * functions looked up by name. Either the current test is run again in a child process that has
 * the layer, or a Scope inside such a process writes its settings to the environment and has the
 * layer reload them. The environment belongs to the whole process, so only one armed Scope can be
 * in force at a time.
 */
#include "FailWrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>

namespace quellix::failwrite {

namespace {

using VoidFn = void (*)();
using LongFn = long (*)();
using IntFn = int (*)();

template <typename Fn>
Fn layerFunction(const char *name)
{
    // Looking the name up at run time lets the program link and run without the layer; the result
    // is then null. Nothing checks that Fn matches the exported function, so the two must be kept
    // in step.
    return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

void reload()
{
    if (auto fn = layerFunction<VoidFn>("quellix_failwrite_reload"))
        fn();
}

// Must name every variable that Scope::settings() writes. One left out would outlive its Scope and
// be passed on to child processes.
const char *const kNames[] = {"QUELLIX_FAILWRITE_PATH",  "QUELLIX_FAILWRITE_OPS",    "QUELLIX_FAILWRITE_NTH",
                              "QUELLIX_FAILWRITE_RANDOM", "QUELLIX_FAILWRITE_ERRNO", "QUELLIX_FAILWRITE_STICKY",
                              "QUELLIX_FAILWRITE_SHORT", "QUELLIX_FAILWRITE_TRACE",  "QUELLIX_FAILWRITE_ARMFILE"};

} // namespace

bool Preloaded()
{
    return layerFunction<VoidFn>("quellix_failwrite_reload") != nullptr;
}

int RunCurrentTestPreloaded(const QStringList &extraEnvironment)
{
    // Null outside a running test, so this may be called only from within one.
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString preload = env.value(QStringLiteral("LD_PRELOAD"));
    // Added after libraries that are already preloaded, so those stay in effect.
    env.insert(QStringLiteral("LD_PRELOAD"), preload.isEmpty() ? LibraryPath() : preload + QLatin1Char(':') + LibraryPath());
    // A sanitizer's runtime asks to come first among the loaded libraries.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
    // Settings of this process must not arm the child. They go before the extra pairs are added,
    // so a caller can still set them on purpose.
    for (const char *name : kNames)
        env.remove(QString::fromLatin1(name));
    // The child makes its own home; it must not share the parent's.
    env.remove(QStringLiteral("QUELLIX_HOME"));
    for (const QString &pair : extraEnvironment) {
        // Splits at the first equals sign, so a value may contain more of them: A=b=c sets A to
        // b=c.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        env.insert(pair.left(eq), pair.mid(eq + 1));
    }
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {filter});
    // The negative results keep a child that did not start (-1) or crashed (-2) apart from a test
    // that failed. None of them is 0, so each counts as a failure.
    if (!child.waitForStarted(30000))
        return -1;
    // Waits without a time limit, so a child that hangs also hangs the parent test.
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit)
        return -2;
    return child.exitCode();
}

Scope::Scope(QString pathPattern) : m_pattern(std::move(pathPattern))
{
}

Scope::~Scope()
{
    // The variables go first, since the reload takes up whatever the environment holds. This
    // happens even if arm() was never called, so an inner Scope that ends also disarms an outer
    // one.
    for (const char *name : kNames)
        qunsetenv(name);
    reload();
}

// Like the other setters, this only stores a value and returns the Scope for chaining. A change
// made after arm() needs another arm() to take effect.
Scope &Scope::ops(const QString &commaList)
{
    m_ops = commaList;
    return *this;
}

Scope &Scope::nth(long n)
{
    m_nth = n;
    return *this;
}

Scope &Scope::random(quint64 seed, int permille)
{
    // Seed and rate share one variable: seed 42 with 5 per mille becomes "42:5".
    m_random = QStringLiteral("%1:%2").arg(seed).arg(permille);
    return *this;
}

Scope &Scope::error(const QString &name)
{
    m_error = name;
    return *this;
}

Scope &Scope::sticky(bool on)
{
    m_sticky = on;
    return *this;
}

Scope &Scope::shortWrite(bool on)
{
    m_short = on;
    return *this;
}

Scope &Scope::trace(const QString &file)
{
    m_trace = file;
    return *this;
}

Scope &Scope::armFile(const QString &file)
{
    m_armFile = file;
    return *this;
}

QStringList Scope::settings() const
{
    // All nine are written even when empty or off, so arming again overwrites everything an
    // earlier arming set.
    return {QStringLiteral("QUELLIX_FAILWRITE_PATH=") + m_pattern,
            QStringLiteral("QUELLIX_FAILWRITE_OPS=") + m_ops,
            QStringLiteral("QUELLIX_FAILWRITE_NTH=") + QString::number(m_nth),
            QStringLiteral("QUELLIX_FAILWRITE_RANDOM=") + m_random,
            QStringLiteral("QUELLIX_FAILWRITE_ERRNO=") + m_error,
            QStringLiteral("QUELLIX_FAILWRITE_STICKY=") + (m_sticky ? QStringLiteral("1") : QStringLiteral("0")),
            QStringLiteral("QUELLIX_FAILWRITE_SHORT=") + (m_short ? QStringLiteral("1") : QStringLiteral("0")),
            QStringLiteral("QUELLIX_FAILWRITE_TRACE=") + m_trace,
            QStringLiteral("QUELLIX_FAILWRITE_ARMFILE=") + m_armFile};
}

Scope &Scope::arm()
{
    for (const QString &pair : settings()) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // The value may be a path, so it is encoded as file names are.
        qputenv(pair.left(eq).toLatin1().constData(), QFile::encodeName(pair.mid(eq + 1)));
    }
    reload();
    return *this;
}

QStringList ChildEnvironment(const Scope &scope)
{
    const QString preload = qEnvironmentVariable("LD_PRELOAD");
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    // These pairs replace the child's variables as a whole, so values already set in this process
    // are carried over in front.
    return QStringList{QStringLiteral("LD_PRELOAD=") + (preload.isEmpty() ? LibraryPath() : preload + QLatin1Char(':') + LibraryPath()),
                       QStringLiteral("ASAN_OPTIONS=") + (asan.isEmpty() ? QString() : asan + QLatin1Char(':'))
                           + QStringLiteral("verify_asan_link_order=0")}
           + scope.settings();
}

long Scope::count() const
{
    auto fn = layerFunction<LongFn>("quellix_failwrite_count");
    // -1 means that the layer is not loaded, as opposed to 0 for no calls seen.
    return fn ? fn() : -1;
}

bool Scope::failed() const
{
    auto fn = layerFunction<IntFn>("quellix_failwrite_failed");
    return fn && fn() != 0;
}

QStringList ReadTrace(const QString &file)
{
    QFile f(file);
    // A trace that cannot be opened reads as an empty list, the same as a run that saw no calls.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the piece after the final line break, so the size equals the
    // number of calls.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace quellix::failwrite
