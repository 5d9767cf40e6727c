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
    return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

void reload()
{
    if (auto fn = layerFunction<VoidFn>("quellix_failwrite_reload"))
        fn();
}

const char *const kNames[] = {"QUELLIX_FAILWRITE_PATH",  "QUELLIX_FAILWRITE_OPS",    "QUELLIX_FAILWRITE_NTH",
                              "QUELLIX_FAILWRITE_RANDOM", "QUELLIX_FAILWRITE_ERRNO", "QUELLIX_FAILWRITE_STICKY",
                              "QUELLIX_FAILWRITE_SHORT", "QUELLIX_FAILWRITE_TRACE"};

} // namespace

bool Preloaded()
{
    return layerFunction<VoidFn>("quellix_failwrite_reload") != nullptr;
}

int RunCurrentTestPreloaded(const QStringList &extraEnvironment)
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString preload = env.value(QStringLiteral("LD_PRELOAD"));
    env.insert(QStringLiteral("LD_PRELOAD"), preload.isEmpty() ? LibraryPath() : preload + QLatin1Char(':') + LibraryPath());
    // A sanitizer's runtime asks to come first among the loaded libraries.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
    for (const char *name : kNames)
        env.remove(QString::fromLatin1(name));
    // The child makes its own home; it must not share the parent's.
    env.remove(QStringLiteral("QUELLIX_HOME"));
    for (const QString &pair : extraEnvironment) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        env.insert(pair.left(eq), pair.mid(eq + 1));
    }
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {filter});
    if (!child.waitForStarted(30000))
        return -1;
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
    for (const char *name : kNames)
        qunsetenv(name);
    reload();
}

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

Scope &Scope::arm()
{
    qputenv("QUELLIX_FAILWRITE_PATH", QFile::encodeName(m_pattern));
    qputenv("QUELLIX_FAILWRITE_OPS", m_ops.toLatin1());
    qputenv("QUELLIX_FAILWRITE_NTH", QByteArray::number(qint64(m_nth)));
    qputenv("QUELLIX_FAILWRITE_RANDOM", m_random.toLatin1());
    qputenv("QUELLIX_FAILWRITE_ERRNO", m_error.toLatin1());
    qputenv("QUELLIX_FAILWRITE_STICKY", m_sticky ? "1" : "0");
    qputenv("QUELLIX_FAILWRITE_SHORT", m_short ? "1" : "0");
    qputenv("QUELLIX_FAILWRITE_TRACE", QFile::encodeName(m_trace));
    reload();
    return *this;
}

long Scope::count() const
{
    auto fn = layerFunction<LongFn>("quellix_failwrite_count");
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
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace quellix::failwrite
