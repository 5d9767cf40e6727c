// What the pinyin search code costs over the GBK encoding it starts from:
// GetPYIndexStr encodes the text to GBK and then looks every double-byte
// character up; the baseline is the plain GBK encode of the same 1 MB text.
#include "BenchRuns.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/PYIndexUnit.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using quellix::GbkCodec;
using quellix::PYIndexUnit;

namespace {

// About 1 MB once encoded: names as a shop keeps them (Chinese characters of
// both GB2312 levels and of the GBK extension, with Latin letters, digits and
// separators between them).
const QString &megabyteText()
{
    static const QString text = [] {
        const QString names[] = {
            QStringLiteral("美发店"), QStringLiteral("王小丫"), QStringLiteral("张三丰"),
            QStringLiteral("烫发染发护理"), QStringLiteral("VIP会员卡"), QStringLiteral("亍丌兀丐廿卅"),
            QStringLiteral("丂丄丅丆丏丒丗"), QStringLiteral("癅癆癇癈癉"), QStringLiteral("洗剪吹 A-01"),
            QStringLiteral("银行卡2024"), QStringLiteral("阿啊单行重长"),
        };
        QString t;
        qsizetype bytes = 0;
        for (int i = 0; bytes < 1024 * 1024; ++i) {
            const QString &name = names[i % std::size(names)];
            t += name;
            t += QLatin1Char(';');
            bytes += GbkCodec::byteLength(name) + 1;
        }
        return t;
    }();
    return text;
}

void BM_Pinyin1MB_GetPYIndexStr(benchmark::State &state)
{
    const QString &text = megabyteText();
    for (auto _ : state)
        benchmark::DoNotOptimize(PYIndexUnit::GetPYIndexStr(text));
    state.SetBytesProcessed(state.iterations() * GbkCodec::byteLength(text));
}

void BM_Pinyin1MB_BaselineGbkEncode(benchmark::State &state)
{
    const QString &text = megabyteText();
    for (auto _ : state)
        benchmark::DoNotOptimize(GbkCodec::encode(text));
    state.SetBytesProcessed(state.iterations() * GbkCodec::byteLength(text));
}

// Prints the usual table, then the measured case over its baseline, of the
// medians of their repetitions.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            m_times.add(r.run_name.function_name, r);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (const double ratio = m_times.ratio("BM_Pinyin1MB_GetPYIndexStr", "BM_Pinyin1MB_BaselineGbkEncode", false); ratio > 0)
            std::printf("GetPYIndexStr / plain GBK encode over the same 1 MB: %.2f\n", ratio);
    }

private:
    quellix::bench::RepetitionTimes m_times;
};

} // namespace

BENCHMARK(BM_Pinyin1MB_GetPYIndexStr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pinyin1MB_BaselineGbkEncode)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
