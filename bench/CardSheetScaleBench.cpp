// The manager's card sheets at a shop's full history: "会员卡提成明细表"
// (the commission rows and the card operations of the last day and of
// thirty days, one employee's of thirty days), the business days the
// members' credit summary offers, "营业日会员卡存、取款明细" of the last day
// and of thirty days and one employee's "员工业绩汇总表" of thirty days with
// its card rows, on the scale generator's shops of 10,000 and of
// 1,000,000 sale bills (the same 300 bills a day, a card operation every
// few bills; the periods end on each shop's last day). The report ends with
// each operation's ratio at 1M over the same at 10k, of the medians of the
// repetitions, in CPU and in wall time (target: 1.5x or better, save the
// business days, a list as long as the history). The shops are the other
// scale measures' (bench-scale/, or $QUELLIX_BENCH_SCALE_DIR);
// QUELLIX_BENCH_TINY=1 runs 100 and 1,000 bills instead.
#include "BenchDatabase.h"
#include "ScaleCardSheets.h"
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

// A shop and its card sheets, opened once per size.
struct Opened
{
    std::unique_ptr<ManagerShop> shop;
    std::unique_ptr<CardSheets> sheets;
};
std::map<int, Opened> g_shops;

CardSheets *sheetsFor(benchmark::State &state)
{
    const int bills = int(state.range(0));
    Opened &o = g_shops[bills];
    if (!o.sheets) {
        const QString file = ShopFile(dataFolder(), bills);
        if (file.isEmpty()) {
            state.SkipWithError("the scale database could not be made");
            return nullptr;
        }
        o.shop = std::make_unique<ManagerShop>(file, bills);
        o.sheets = std::make_unique<CardSheets>(o.shop->db(), o.shop->dao(), o.shop->shopLastDay());
    }
    return o.sheets.get();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RunAtBothSizes(CardSheets::Operations(), [](benchmark::State &state, double (CardSheets::*run)()) { RunOperation(state, run, sheetsFor); });
    for (auto &[bills, o] : g_shops) {
        o.sheets.reset();
        o.shop.reset();
    }
    g_shops.clear();
    benchmark::Shutdown();
    return 0;
}
