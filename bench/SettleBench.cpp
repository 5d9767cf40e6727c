// Settling a cashier bill of three lines (two services and a product) paid 60
// from a money card and 40 in cash, end to end: the stock leaves, the card is
// charged and earns its points on the stand-in server (in a process of its
// own, over loopback), the pay rows and the settled mark are written in one
// transaction, the bookings journaled beside the database and the upload
// listed. Beside it, the floor: bare POSTs of the same three bookings and a
// bare transaction writing the same rows with prepared statements. Target:
// 2x the floor or better, in wall time and in the CPU of the whole process
// (the settlement's network and journal work runs on threads of its own).
#include "BenchDatabase.h"
#include "BenchRemote.h"
#include "BenchSettleBill.h"
#include "LoopbackSoap.h"
#include "tests/sale_settle/SettleGraph.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quellix;

namespace {

bench::ForkedLoopbackServer *g_loopback = nullptr;
Tdm_RemoteSvr *g_svr = nullptr;
DbConnection *g_db = nullptr;
test::SettleGraph *g_graph = nullptr;
int g_card = 0;
int g_bills = 0;

// A saved bill of two services and two of product 1; answers its id.
int newBill(QString &code) { return bench::NewSettleBill(*g_db, g_card, g_bills, code); }

void BM_SettleThreeLineCardBill(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QString code;
        const int id = newBill(code);
        g_graph->mixedPayment(g_card, 60, 40);
        state.ResumeTiming();
        try {
            if (!g_graph->settlement->SettleCore({id, code, bench::SettleBillGuid(*g_db, id), test::settleNow().date(), false},
                                                 g_graph->apply()))
                state.SkipWithError("not settled");
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

void BM_BarePostsAndTransaction(benchmark::State &state)
{
    const auto cookies = g_svr->CookieStore(Tdm_RemoteSvr::MainServer);
    const QString cardUrl = g_loopback->baseUrl() + QStringLiteral("/WSMemberCard.asmx");
    DbConnection &db = *g_db;
    QSqlQuery stockBill = bench::PreparedQuery(
        db, "insert into Material_Bill (intBillType, intBackOut, intIsAudit, vhrBillCode, dtmBillDate, vhrOPType, vhrOPKey,"
            " uSaleBillGUID) values (2, 0, 1, ?, ?, '前台销售', ?, ?)");
    QSqlQuery stockLine = bench::PreparedQuery(
        db, "insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName, decAmount, intProperty,"
            " decPrice, decTotal, decUnitChangeRate) values (?, 1, 'I1', '项目', 2, -1, 15, 30, 1)");
    QSqlQuery stockAmount =
        bench::PreparedQuery(db, "update ProductItem set decTotalAmount=decTotalAmount-2 where intID=1");
    QSqlQuery payRow = bench::PreparedQuery(
        db, "insert into Sale_BillPayDetails (intBillID, intType, intPayMode, decPayMoney, intCardID, intCardDetailID)"
            " values (?, 1, ?, ?, ?, ?)");
    QSqlQuery settled = bench::PreparedQuery(
        db, "update Sale_Bill set intIsAccount=1, intAccountManID=7, vhrAccountMan='收银员', dtmAccountTime=? where intID=?");
    QSqlQuery listed = bench::PreparedQuery(
        db, "insert into UpLoadData (intShopID, vhrDataName, intDataID, bitIsUpLoad) values (12, ?, ?, 0)");
    const auto run = [](QSqlQuery &q, const QVariantList &values) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        return q.exec();
    };
    for (auto _ : state) {
        state.PauseTiming();
        QString code;
        const int id = newBill(code);
        const bench::BarePost consume(cardUrl, QStringLiteral("Member_AccountConsume"),
                                      {SoapArg::integer(QStringLiteral("shopid"), 0), SoapArg::integer(QStringLiteral("id"), g_card),
                                       SoapArg::text(QStringLiteral("accountmoney"), QStringLiteral("60")),
                                       SoapArg::integer(QStringLiteral("nTime"), 0), SoapArg::text(QStringLiteral("sBillCode"), code),
                                       SoapArg::text(QStringLiteral("opman"), QString()),
                                       SoapArg::text(QStringLiteral("sSignGUID"), QString()),
                                       SoapArg::boolean(QStringLiteral("bDoTest"), false)},
                                      cookies.get());
        const auto points = [&](const char *amount) {
            return bench::BarePost(cardUrl, QStringLiteral("CardCent_GenerateAddCentDetail"),
                                   {SoapArg::integer(QStringLiteral("nShopID"), 0),
                                    SoapArg::integer(QStringLiteral("nCardID"), g_card),
                                    SoapArg::text(QStringLiteral("fAmount"), QString::fromLatin1(amount)),
                                    SoapArg::text(QStringLiteral("sBillCode"), code)},
                                   cookies.get());
        };
        const bench::BarePost points6 = points("6"), points4 = points("4");
        state.ResumeTiming();
        for (const bench::BarePost *post : {&consume, &points6, &points4}) {
            const auto response = post->send();
            if (response.status != 200)
                state.SkipWithError("a bare post was refused");
        }
        DbTransaction tx(db);
        bool ok = run(stockBill, {QStringLiteral("M") + code, test::settleNow(), code, bench::SettleBillGuid(*g_db, id)});
        ok = ok && run(stockLine, {stockBill.lastInsertId()}) && stockAmount.exec();
        ok = ok && run(payRow, {id, 2, 60.0, g_card, 1}) && run(payRow, {id, 1, 40.0, 0, 0});
        ok = ok && run(settled, {test::settleNow(), id});
        for (const QString &table : {QStringLiteral("Sale_Bill"), QStringLiteral("Sale_BillPayDetails"),
                                     QStringLiteral("Sale_BillPayDetails"), QStringLiteral("Sale_BillEntry"),
                                     QStringLiteral("Sale_BillEntry"), QStringLiteral("Sale_BillEntry")})
            ok = ok && run(listed, {table, id});
        tx.commit();
        if (!ok)
            state.SkipWithError("the bare transaction failed");
    }
}

} // namespace

BENCHMARK(BM_BarePostsAndTransaction)->Unit(benchmark::kMicrosecond)->MinTime(quellix::bench::MinTime(2.0))->MeasureProcessCPUTime();
BENCHMARK(BM_SettleThreeLineCardBill)->Unit(benchmark::kMicrosecond)->MinTime(quellix::bench::MinTime(2.0))->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // Forked before any thread of this process exists.
    bench::ForkedLoopbackServer loopback(bench::AddBenchShop);
    if (!loopback.ok())
        return 1;
    g_loopback = &loopback;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString file;
    {
        auto made = bench::OpenBenchDatabase(dir.path());
        if (!made)
            return 1;
        file = made->settings().databaseFile;
    }
    DbConnection &db = DbConnection::forCurrentThread(DbSettings{file});
    g_db = &db;
    {
        Tdm_RemoteSvr svr;
        g_svr = &svr;
        g_card = bench::StartSettleRemote(svr, loopback.baseUrl());
        if (g_card <= 0)
            return 1;
        {
            test::SettleGraph graph(db, svr);
            g_graph = &graph;
            // Product 1 with stock for every settlement of the run.
            bench::StockProductOne(db, graph);
            bench::LoopbackRatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
                {"BM_SettleThreeLineCardBill", "BM_BarePostsAndTransaction"}});
            if (!bench::RunBenchmarks(argc, argv, &reporter))
                return 1;
        }
        bench::StopBenchRemote(svr);
    }
    DbConnection::dropForCurrentThread(file);
    return 0;
}
