// The stock lists searched with the find dialog's default (no condition: the
// whole history), "销售出库明细表" (417) and "销售出库统计表" (418), on the
// scale generator's shops of 10,000 and 1,000,000 sale bills, as the list
// runs its search: off the window's thread, the window's thread waiting and
// serving its events between waits. Each run reports the rows and the
// longest time the window's thread went without serving its events
// (longest_pause_ms); the report ends with each list's ratio at 1M over 10k
// (the rows grow with the history, so the time does: what must stay small
// is the pause). The shops are the other scale measures'
// (bench-scale/, or $QUELLIX_BENCH_SCALE_DIR); QUELLIX_BENCH_TINY=1 runs 100
// and 1,000 bills instead.
#include "BenchDatabase.h"
#include "ScaleShop.h"
#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbQuerySource.h"
#include "stock/ui/StockForms.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quellix;
using namespace quellix::bench::scale;

namespace {

QString dataFolder()
{
    const QString set = qEnvironmentVariable("QUELLIX_BENCH_SCALE_DIR");
    return set.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-scale") : set;
}

struct Shop
{
    DbSettings settings;
    DbConnection *db = nullptr;
    std::unique_ptr<DbQuerySource> source;
};
std::map<int, std::unique_ptr<Shop>> g_shops;

Shop *shopFor(benchmark::State &state)
{
    const int bills = int(state.range(0));
    auto &shop = g_shops[bills];
    if (!shop) {
        const QString file = ShopFile(dataFolder(), bills);
        if (file.isEmpty()) {
            state.SkipWithError("the scale database could not be made");
            return nullptr;
        }
        shop = std::make_unique<Shop>();
        shop->settings.databaseFile = file;
        shop->db = &DbConnection::forCurrentThread(shop->settings);
        shop->source = std::make_unique<DbQuerySource>(*shop->db);
    }
    return shop.get();
}

void searchList(benchmark::State &state, int functionId)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    StockForms::ListReport report;
    StockForms::GetListReport(functionId, report);
    // As the list puts it: its statement, its own condition, no other.
    const QString sql = QStringLiteral("Select * From (") + report.sql + QStringLiteral(") a  Where ") + report.condition;
    qint64 longest = 0;
    int rows = 0;
    for (auto _ : state) {
        MemTable data;
        QList<MemField> fields;
        for (const TQueryField &f : report.fields)
            fields << f.field;
        data.setFields(fields);
        data.open();
        QElapsedTimer since;
        since.start();
        shop->source->FillRowsWatched(sql, {}, data, [&] {
            longest = std::max(longest, since.restart());
            QCoreApplication::processEvents();
        });
        longest = std::max(longest, since.elapsed());
        rows = data.rowCount();
    }
    state.counters["rows"] = rows;
    state.counters["longest_pause_ms"] = double(longest);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int small = bench::Tiny() ? 100 : 10000;
    const int large = bench::Tiny() ? 1000 : 1000000;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const int id : {417, 418}) {
        const std::string name = "BM_StockListSearch" + std::to_string(id);
        benchmark::RegisterBenchmark(name.c_str(), [id](benchmark::State &state) { searchList(state, id); })
            ->Arg(small)
            ->Arg(large)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->MeasureProcessCPUTime();
        pairs.emplace_back(name + "/" + std::to_string(large) + "/iterations:1/process_time",
                           name + "/" + std::to_string(small) + "/iterations:1/process_time");
    }
    bench::RatioReporter reporter(pairs, true);
    reporter.AlsoWall();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (auto &[bills, shop] : g_shops)
        DbConnection::dropForCurrentThread(shop->settings.databaseFile);
    g_shops.clear();
    benchmark::Shutdown();
    return 0;
}
