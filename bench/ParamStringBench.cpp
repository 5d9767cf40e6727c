// How much the parameter-string reader costs over the plainest possible
// reading of the same text: GetParamValue decodes names and values and lets
// the last match win; the baseline splits on ";" and takes the first entry
// that starts with the name and "=".
#include "BenchRuns.h"
#include "core/tools/Tvx_StrTools.h"

#include <benchmark/benchmark.h>

using quellix::Tvx_StrTools;

namespace {

// 100 entries as the remote calls build them: lower-cased names, encoded
// values, a few with blanks and Chinese text.
QString hundredPairs()
{
    QString params;
    for (int i = 0; i < 100; ++i) {
        QString value = QStringLiteral("value%1").arg(i);
        if (i % 10 == 3)
            value = QStringLiteral("会员 %1").arg(i);
        Tvx_StrTools::SetParamValue(params, QStringLiteral("Key%1").arg(i), value);
    }
    return params;
}

QString baselineSplitAndFind(const QString &params, const QString &name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &entry : params.split(QLatin1Char(';')))
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            return entry.mid(prefix.size());
    return QString();
}

void BM_ParamString100_GetParamValue(benchmark::State &state)
{
    const QString params = hundredPairs();
    const QString name = QStringLiteral("key%1").arg(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Tvx_StrTools::GetParamValue(params, name));
    state.SetBytesProcessed(state.iterations() * params.size() * qsizetype(sizeof(QChar)));
}

void BM_ParamString100_BaselineSplitAndFind(benchmark::State &state)
{
    const QString params = hundredPairs();
    const QString name = QStringLiteral("key%1").arg(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(baselineSplitAndFind(params, name));
    state.SetBytesProcessed(state.iterations() * params.size() * qsizetype(sizeof(QChar)));
}

} // namespace

// Argument: which entry is asked for (0 first, 50 middle, 99 last; 93 has an
// encoded Chinese value to decode). The reader always scans the whole text.
BENCHMARK(BM_ParamString100_GetParamValue)->Arg(0)->Arg(50)->Arg(93)->Arg(99);
BENCHMARK(BM_ParamString100_BaselineSplitAndFind)->Arg(0)->Arg(50)->Arg(93)->Arg(99);

int main(int argc, char **argv)
{
    return quellix::bench::RunAll(argc, argv);
}
