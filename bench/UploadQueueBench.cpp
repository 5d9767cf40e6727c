// Draining 10,000 queued price rows through the record upload queue against
// the stand-in server (in a process of its own), beside the same rows read
// and marked with bare SQL and each posted as a bare TableRecordsUpload2 of
// a document built once per row: the ratio shows what the queue's row
// query, document, marking, feed-back and upload handler cost on top.
#include "BenchDatabase.h"
#include "core/sys/DbLock.h"
#include "BenchRemote.h"
#include "LoopbackSoap.h"
#include "remote/Tdm_RemoteSvr.h"
#include "data_access/Tdm_UploadRecords.h"
#include "tests/testmain/FakeUploadServer.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quellix;

namespace {

// Both benchmarks queue this many rows and divide their time by it; the drain also checks its
// count against it.
const int kRows = bench::Sized(10000, 200);
// These point at objects living in main, which sets them before the benchmarks run. Nothing here
// owns them.
bench::ForkedLoopbackServer *g_loopback = nullptr;
Tdm_RemoteSvr *g_svr = nullptr;
DbConnection *g_db = nullptr;

// kRows new price rows of one known item, each queued.
void queueRows()
{
    DbTransaction tx(*g_db);
    // Rows already sent only get a status and stay in the table, so the queue is emptied first and
    // holds exactly kRows afterwards. The price rows are not removed and add up from one benchmark
    // to the next.
    g_db->exec(QStringLiteral("delete from sys_UploadRecordsQueue"));
    for (int i = 0; i < kRows; ++i) {
        g_db->exec(QStringLiteral("insert into Item_PriceSet(intItemID,intPriceCate,intPriceType,decPrice) values(1,1,1,?)"),
                   {10.0 + i});
        // The queue refers to the price row just inserted by its id, so this must directly follow
        // that insert.
        g_db->exec(QStringLiteral("insert into sys_UploadRecordsQueue(vhrTable,intKeyID,intAction) values('item_priceset',?,1)"),
                   {g_db->lastInsertId()});
    }
    tx.commit();
}

// Lets the upload queue work until a pass reports nothing sent. Its uploads go through the handler
// below to the remote module, which posts them to the loopback server.
void BM_DrainQueue(benchmark::State &state)
{
    DbLock lock;
    Tdm_UploadRecords queue(g_db->settings(), lock);
    test::FakeUploadServer server;
    server.upload = [](const QString &tag, int action, const QDomDocument &doc, int &id, QString &error) {
        return g_svr->TableRecordsUpload(tag, action, doc, id, error);
    };
    queue.SetServer(&server);
    queue.Start(false);
    for (auto _ : state) {
        // Filling the queue is kept out of the measured time, here and on the bare side.
        state.PauseTiming();
        queueRows();
        state.ResumeTiming();
        int sent = 0;
        while (queue.UploadPass())
            ++sent;
        // Each successful pass counts as one row. Without this check a queue that stopped early
        // would show up as a fast one.
        if (sent != kRows)
            state.SkipWithError("the queue did not drain");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Does by hand what a pass needs at least: find the next row, read it, build its document, post it
// and mark it.
void BM_BareSqlAndPosts(benchmark::State &state)
{
    // Held for the whole benchmark, because each post is handed only the raw pointer.
    const auto cookies = g_svr->CookieStore(Tdm_RemoteSvr::MainServer);
    for (auto _ : state) {
        state.PauseTiming();
        queueRows();
        state.ResumeTiming();
        for (;;) {
            // Asked anew for each row, as the queue's order is intOrder and then intID among the
            // rows without a status.
            QSqlQuery next = g_db->query(QStringLiteral("select intID,intKeyID from sys_UploadRecordsQueue "
                                                        "where intStatus is null order by intOrder,intID limit 1"));
            if (!next.next())
                break;
            const int queueId = next.value(0).toInt();
            QSqlQuery row = g_db->query(QStringLiteral("select * from Item_PriceSet where intID=?"), {next.value(1)});
            row.next();
            // Each column of the price row becomes an attribute named after it, all on a single
            // Row element.
            QString content = QStringLiteral("<UploadRecord version=\"1.0\"><Row");
            for (int i = 0; i < row.record().count(); ++i)
                content += QStringLiteral(" %1=\"%2\"").arg(row.record().fieldName(i), row.value(i).toString());
            content += QStringLiteral("/></UploadRecord>");
            const bench::BarePost post(g_loopback->basicUrl(), QStringLiteral("TableRecordsUpload2"),
                                       {SoapArg::integer(QStringLiteral("nShopID"), 0),
                                        SoapArg::text(QStringLiteral("sTableName"), QStringLiteral("item_priceset")),
                                        SoapArg::integer(QStringLiteral("nAction"), 1),
                                        SoapArg::text(QStringLiteral("sRecordContent"), content)},
                                       cookies.get());
            if (post.send().status != 200)
                state.SkipWithError("the bare post was refused");
            // The mark is what moves the loop on: without it the query above would return the same
            // row again and the loop would not end.
            g_db->exec(QStringLiteral("update sys_UploadRecordsQueue set intStatus=1 where intID=?"), {queueId});
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

// One iteration already handles the whole queue. CPU time is taken over all threads of this
// process, which leaves out the server in its own process; wall time is the main figure.
BENCHMARK(BM_BareSqlAndPosts)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_DrainQueue)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char **argv)
{
    // Forked before any thread of this process exists.
    bench::ForkedLoopbackServer loopback(bench::AddBenchShop);
    if (!loopback.ok())
        return 1;
    g_loopback = &loopback;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto db = bench::OpenBenchDatabase(dir.path());
    if (!db)
        return 1;
    g_db = db.get();
    // The item that all queued price rows refer to, followed by the global key 900 recorded for
    // local key 1.
    db->exec(QStringLiteral("insert into ProductItem(intID,vhrName,uGUID) values(1,'x','{I-1}')"));
    db->exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords(intTableID,intLocalKey,intGlobalKey) values(46,1,900)"));
    {
        // The inner block ends the remote module before the database, the application object and
        // the loopback server go.
        Tdm_RemoteSvr svr;
        g_svr = &svr;
        // Must come before the benchmarks, as both work through this module: one uploads with it
        // and the other borrows its cookies.
        bench::StartBenchRemote(svr, loopback.baseUrl());
        if (!bench::RunBenchmarks(argc, argv))
            return 1;
        bench::StopBenchRemote(svr);
    }
    return 0;
}
