// One key of a config.ini as a workstation has it after a few years (about
// sixty keys in a dozen sections), read through IniFile. "Unchanged" is
// every read of a run; "ChangedEachTime" has the file rewritten in place
// before every read, so each read opens and parses it again, as every read
// did before the parsed file was kept.
#include "BenchRuns.h"
#include "core/tools/GbkCodec.h"
#include "core/sys/IniFile.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace quellix;

namespace {

QByteArray sampleConfig(char last)
{
    QString text;
    const char *sections[] = {"Online", "System", "Log", "Title", "CardDevice", "Enroll", "DBBackUp",
                              "CustomerDisplay", "VisualCard", "SMS", "Print", "Cashier"};
    for (const char *s : sections) {
        text += QStringLiteral("[%1]\r\n").arg(QLatin1String(s));
        for (int k = 0; k < 5; ++k)
            text += QStringLiteral("Key%1=值%2\r\n").arg(k).arg(k * 7);
        text += QStringLiteral("\r\n");
    }
    text += QStringLiteral("[Tail]\r\nIsLog=%1\r\n").arg(QLatin1Char(last));
    return GbkCodec::encode(text);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void BM_ConfigValue_Unchanged(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    writeFile(path, sampleConfig('0'));
    IniFile ini(path);
    // A file changed within the last second is compared byte for byte on
    // every read; measure the settled file a run mostly reads.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ini.value(QStringLiteral("tail"), QStringLiteral("islog"));
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.value(QStringLiteral("tail"), QStringLiteral("islog")));
}

void BM_ConfigValue_ChangedEachTime(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const QByteArray versions[] = {sampleConfig('0'), sampleConfig('1')};
    IniFile ini(path);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(path, versions[++n % 2]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ini.value(QStringLiteral("tail"), QStringLiteral("islog")));
    }
}

} // namespace

BENCHMARK(BM_ConfigValue_Unchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConfigValue_ChangedEachTime)->Unit(benchmark::kMicrosecond);
int main(int argc, char **argv)
{
    return quellix::bench::RunAll(argc, argv);
}
