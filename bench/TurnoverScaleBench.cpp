// The manager's sheets at a shop's full history: the employee turnover
// sheets ("员工每天业绩提成汇总表" of a day and of thirty days for every
// employee, "员工每天业绩对比表" of one employee's month, one employee's
// figures of a day, of thirty days and of a kind of items), the wage sheet's
// item commission, the commission calculation's lines and categories of an
// employee's thirty days, the whole wage sheet of thirty days computed, a
// sale-out stock bill found by its code, and "每天营业对比表" of a month (its
// deposits among the generator's), on the scale generator's shops of
// 10,000 and of 1,000,000 sale bills (the same 300 bills a day and 60
// employees; the periods end on each shop's last day). The report ends with
// each operation's ratio at 1M over the same at 10k, of the medians of the
// repetitions, in CPU and in wall time (target: 1.5x or better). The shops
// are the cashier measure's (bench-scale/, or $QUELLIX_BENCH_SCALE_DIR);
// QUELLIX_BENCH_TINY=1 runs 100 and 1,000 bills instead.
#include "BenchDatabase.h"
#include "ScaleManagerShop.h"
#include "ScaleOperationRuns.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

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

std::map<int, std::unique_ptr<ManagerShop>> g_shops;

ManagerShop *shopFor(benchmark::State &state)
{
    const int bills = int(state.range(0));
    auto &shop = g_shops[bills];
    if (!shop) {
        const QString file = ShopFile(dataFolder(), bills);
        if (file.isEmpty()) {
            state.SkipWithError("the scale database could not be made");
            return nullptr;
        }
        shop = std::make_unique<ManagerShop>(file, bills);
    }
    return shop.get();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RunAtBothSizes(ManagerShop::Operations(), [](benchmark::State &state, double (ManagerShop::*run)()) { RunOperation(state, run, shopFor); });
    g_shops.clear();
    benchmark::Shutdown();
    return 0;
}
