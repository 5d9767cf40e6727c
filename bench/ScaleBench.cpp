// The cashier at a shop's full history. The same operations run on a shop
// database of 10,000 sale bills and on one of 1,000,000 (3 lines, 3 line
// employees and a pay row per bill, a member and card per ten bills, 10,000
// items, a stock bill per five bills), with the same day's trade on both:
// 300 bills a day, so the large one holds nine years. The report ends with
// the ratio of each operation at 1M over the same at 10k, of the medians of
// the repetitions, in CPU and in wall time (target: 1.5x or better): the cashier's open (today's open bills and their count, the last
// bill, a new bill with its numbers), a save of a bill of three lines, a
// settlement and a void through the cashier's own path (the real stock, the
// card money booked on the stand-in server in a process of its own over
// loopback, the settlement journal), the card look-up by number and the
// member look-up by mobile phone in the mirror, the commission of a line,
// the receipt's data of a settled bill with a bill merged into it, the merge
// dialog's candidate bills, the bill list found by a bill's whole additional
// number, and the cashier bill audit of a day.
// Bills carry an additional number as the program gives them: only those
// made in the cashier window, here the first tenth of the shop's history.
// Every fiftieth bill is merged into the bill before it.
//
// The databases are made once by a generator writing straight through
// SQLite and kept under the build folder (bench-scale/, or
// $QUELLIX_BENCH_SCALE_DIR), made again when the schema changes. Every
// write of a run happens in one transaction rolled back at the end, so the
// kept files stay as generated; the commit, the same at both sizes, is left
// out at both. QUELLIX_BENCH_TINY=1 runs 100 and 1,000 bills instead.
#include "BenchDatabase.h"
#include "BenchRemote.h"
#include "LoopbackSoap.h"
#include "ScaleCashierShop.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "sale/SaleBillList.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quellix;
using namespace quellix::bench::scale;

namespace {

// The stand-in server (a process of its own, over loopback) the settlements
// book their card money on, and the card they book it to.
Tdm_RemoteSvr *g_svr = nullptr;
int g_card = 0;

QString dataFolder()
{
    const QString set = qEnvironmentVariable("QUELLIX_BENCH_SCALE_DIR");
    return set.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-scale") : set;
}

// The kept database of `bills` sale bills, made when missing or stale.
QString fixtureFile(int bills) { return bench::scale::ShopFile(dataFolder(), bills); }

// The cashier's modules over one kept database (ScaleCashierShop.h), and
// the card-account mirror's look-ups over the same file.
struct Shop
{
    int bills = 0;
    std::unique_ptr<CashierShop> cashier;
    DbSettings settings;
    DbLock lock;
    // The fixture's clock, no log, no server.
    struct Host : IMirrorContext
    {
        QDateTime now;
        explicit Host(QDateTime at) : now(std::move(at)) {}
        QDateTime Now() override { return now; }
        void Log(const QString &, int) override {}
        bool CanRemoteCall() override { return false; }
    } mirrorHost;
    std::unique_ptr<Tdm_SvrReduData> mirror;
    bool ok = false;

    explicit Shop(int size) : bills(size), mirrorHost(QDateTime(lastDay(size), QTime(18, 0)))
    {
        const QString file = fixtureFile(bills);
        if (file.isEmpty())
            return;
        cashier = std::make_unique<CashierShop>(file, bills, *g_svr, g_card);
        settings = cashier->settings();
        Tdm_SvrReduData::Context m{.settings = settings,
                                   .dbLock = lock,
                                   .host = mirrorHost,
                                   .passwordSalt = QByteArrayLiteral("bench-salt")};
        mirror = std::make_unique<Tdm_SvrReduData>(std::move(m));
        ok = true;
    }
    ~Shop()
    {
        mirror.reset();
        cashier.reset();
    }

    // The whole additional number of the newest bill that has one and is
    // listed on its own.
    QString newestAddCode() const
    {
        // A bill merged into another is listed with its parent only.
        int b = bills / 10;
        if (mergedIntoPrevious(b))
            --b;
        return addCodeOf(firstDay(bills).addDays((b - 1) / kBillsPerDay), (b - 1) % kBillsPerDay);
    }
};

std::map<int, std::unique_ptr<Shop>> g_shops;

Shop *shopFor(benchmark::State &state)
{
    const int bills = int(state.range(0));
    auto &shop = g_shops[bills];
    if (!shop)
        shop = std::make_unique<Shop>(bills);
    if (!shop->ok) {
        state.SkipWithError("the scale database could not be made");
        return nullptr;
    }
    return shop.get();
}

void BM_CashierOpen(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    int listed = 0;
    for (auto _ : state)
        listed = shop->cashier->Open();
    if (listed < 1)
        state.SkipWithError("today's open bills were not listed");
}

void BM_CashierSave(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    // Each bill saved is marked settled outside the timing, so the merge
    // dialog's candidates stay the generator's open bills, not as many as
    // this bench happened to save in that home.
    for (auto _ : state) {
        const int bill = shop->cashier->Save();
        state.PauseTiming();
        shop->cashier->MarkSettled(bill);
        state.ResumeTiming();
    }
}

// Settling as the cashier does: the stock booked, the card money booked on
// the stand-in server and journaled, the pay rows and the settled mark
// written, the upload listed.
void BM_CashierSettle(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        const SaleSettlement::BillRef bill = shop->cashier->BillToSettle();
        state.ResumeTiming();
        try {
            if (!shop->cashier->Settle(bill))
                state.SkipWithError("not settled");
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

// Voiding a settled bill as the cashier does: the stock taken back, the
// card bookings cancelled on the server and journaled, the bill backed out
// with its pay rows removed.
void BM_CashierVoid(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        const SaleSettlement::BillRef bill = shop->cashier->BillToSettle();
        try {
            shop->cashier->Settle(bill);
            state.ResumeTiming();
            shop->cashier->Void(bill);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

void BM_CardLookUp(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    const int cards = std::max(10, shop->bills / 10);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(shop->mirror->GetMemberCardByCardNO(kShopId, cardNo(1 + (i++ * 7919) % cards)));
}

void BM_MemberLookUp(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    const int members = std::max(10, shop->bills / 10);
    int i = 0;
    for (auto _ : state) {
        const QString lookUp = QStringLiteral("MobilePhone=%1;").arg(mobile(1 + (i++ * 7919) % members));
        benchmark::DoNotOptimize(shop->mirror->GetMemberByLookUp(kShopId, lookUp, 0, 20));
    }
}

void BM_LineCommission(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    SaleLineGains::Line line;
    line.total = 88;
    line.discount = 0;
    line.amount = 1;
    line.coefficient = 1;
    std::vector<SaleLineGains::Employee> employees(3);
    for (auto &e : employees) {
        e.operateRate = 100.0 / 3;
        e.gainRate = 10;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(shop->cashier->sale().CalcLineGains(1, line, employees));
}

// The receipt's data of a settled bill and the bill merged into it, as the
// cashier prints it after a settlement.
void BM_ReceiptData(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    qsizetype lines = 0;
    for (auto _ : state)
        lines = shop->cashier->ReceiptLines();
    if (lines != 6)
        state.SkipWithError("the receipt did not hold the lines of both bills");
}

// The merge dialog's candidate bills, all of them and those of the last day.
void BM_MergeCandidates(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    qsizetype found = 0;
    for (auto _ : state)
        found = shop->cashier->MergeCandidates();
    if (found < kOpenToday - 1)
        state.SkipWithError("the open bills were not the candidates");
}

// The cashier's bill list found by `text` typed as an additional number,
// counted and listed; it finds one bill.
void searchAddCode(benchmark::State &state, Shop *shop, const QString &text)
{
    SaleBillList list(shop->cashier->db());
    SaleBillList::Filter byCode;
    byCode.kind = SaleBillList::Filter::AddCode;
    byCode.text = text;
    MemTable rows;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.Count(byCode));
        list.Load(byCode, rows);
    }
    if (rows.rowCount() != 1)
        state.SkipWithError("the bill was not found by its additional number");
}

// By the whole additional number a customer shows.
void BM_AddCodeSearch(benchmark::State &state)
{
    if (Shop *shop = shopFor(state))
        searchAddCode(state, shop, shop->newestAddCode());
}

// By four and by three characters of a number typed by hand.
void BM_AddCodeSearch4(benchmark::State &state)
{
    if (Shop *shop = shopFor(state))
        searchAddCode(state, shop, kHandTypedAddCode.right(4));
}

void BM_AddCodeSearch3(benchmark::State &state)
{
    if (Shop *shop = shopFor(state))
        searchAddCode(state, shop, kHandTypedAddCode.right(3));
}

// The cashier bill audit of the shop's last day.
void BM_BillAuditDay(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    qsizetype lines = 0;
    for (auto _ : state)
        lines = shop->cashier->AuditDayLines();
    if (lines == 0)
        state.SkipWithError("the day's lines were not read");
}

const char *const kOperations[] = {"BM_CashierOpen",  "BM_CashierSave",     "BM_CashierSettle", "BM_CashierVoid",
                                   "BM_CardLookUp",   "BM_MemberLookUp",    "BM_LineCommission", "BM_ReceiptData",
                                   "BM_MergeCandidates", "BM_AddCodeSearch", "BM_AddCodeSearch4", "BM_AddCodeSearch3",
                                   "BM_BillAuditDay"};

} // namespace

int main(int argc, char **argv)
{
    // Forked before any thread of this process exists.
    bench::ForkedLoopbackServer loopback(bench::AddBenchShop);
    if (!loopback.ok())
        return 1;
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Tdm_RemoteSvr svr;
    g_svr = &svr;
    g_card = bench::StartSettleRemote(svr, loopback.baseUrl());
    if (g_card <= 0)
        return 1;
    const int small = bench::Tiny() ? 100 : 10000;
    const int large = bench::Tiny() ? 1000 : 1000000;
    const std::vector<void (*)(benchmark::State &)> functions = {
        BM_CashierOpen,    BM_CashierSave,   BM_CashierSettle,   BM_CashierVoid, BM_CardLookUp, BM_MemberLookUp,
        BM_LineCommission, BM_ReceiptData,   BM_MergeCandidates, BM_AddCodeSearch, BM_AddCodeSearch4,
        BM_AddCodeSearch3, BM_BillAuditDay};
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i < functions.size(); ++i) {
        benchmark::RegisterBenchmark(kOperations[i], functions[i])
            ->Arg(small)
            ->Arg(large)
            ->Unit(benchmark::kMicrosecond)
            ->MeasureProcessCPUTime();
        pairs.emplace_back(std::string(kOperations[i]) + "/" + std::to_string(large) + "/process_time",
                           std::string(kOperations[i]) + "/" + std::to_string(small) + "/process_time");
    }
    bench::RatioReporter reporter(pairs, true);
    reporter.AlsoWall();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_shops.clear();
    bench::StopBenchRemote(svr);
    benchmark::Shutdown();
    return 0;
}
