#include "UploadQueueFixture.h"
#include "UploadRemote.h"

#include "tests/remote/CallFixture.h"
#include "core/tools/Exceptions.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"

#include <QProcess>

#include <algorithm>

using namespace quellix;
using namespace quellix::test;

namespace {

class StandInDrain : public UploadQueueTest
{
protected:
    void SetUp() override
    {
        UploadQueueTest::SetUp();
        m_svr = startRemote(m_server.url());
        ASSERT_TRUE(m_svr) << "the remote module did not reach the stand-in server";
        sendThrough(m_uploadServer, *m_svr);
        // Queueing is accepted; the worker starts where a test says.
        m_queue->Start(false);
    }
    void TearDown() override
    {
        m_queue->Stop();
        m_svr.reset();
        UploadQueueTest::TearDown();
    }

    QList<int> queuePrices(int count)
    {
        QList<int> prices;
        for (int i = 0; i < count; ++i)
            prices << addPrice(700 + i, 20 + i);
        for (int id : prices)
            m_queue->Enqueue(QStringLiteral("item_priceset"), QString(), id, 1, false);
        return prices;
    }
    static QList<int> oneTo(int n)
    {
        QList<int> ids;
        for (int i = 1; i <= n; ++i)
            ids << i;
        return ids;
    }
    // How many ids the server gave out.
    int issuedIds() { return m_server->store().value(QStringLiteral("TableRecordsUpload2.LastID")).toInt(); }
    bool drained() { return m_queue->PendingCount() == 0; }

    CallServer m_server;
    std::unique_ptr<Tdm_RemoteSvr> m_svr;
};

} // namespace

TEST_F(StandInDrain, TheWorkerDrainsInOrderAndFeedsTheIdsBack)
{
    queuePrices(5);
    m_queue->Start(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drained(); }, 60000));
    EXPECT_EQ(feedBackIds(), oneTo(5));
    const auto got = m_server->received(QStringLiteral("TableRecordsUpload2"));
    QList<int> order;
    for (const auto &r : got) {
        MemTable row;
        const QDomElement rs = Tvx_XMLTools::ParseXml(r.arg(QStringLiteral("sRecordContent")))
                                   .documentElement()
                                   .firstChildElement(QStringLiteral("RecordSet"));
        if (rs.isNull())
            continue;
        Tvx_XMLTools::DefineFieldsFromXml(rs, row);
        Tvx_XMLTools::LoadDataSetFromXml(rs, row);
        // The first request went before the log-in and was refused.
        const int item = row.value(QStringLiteral("intItemID")).toInt();
        if (order.isEmpty() || order.last() != item)
            order << item;
    }
    EXPECT_EQ(order, (QList<int>{700, 701, 702, 703, 704}));
}

TEST_F(StandInDrain, AServerDownForAWhileLosesNothingAndTakesNothingTwice)
{
    queuePrices(4);
    // Two rows go out, then the server's gateway answers only errors.
    int sends = 0;
    m_uploadServer.upload = [&](const QString &tag, int action, const QDomDocument &doc, int &id, QString &error) {
        if (++sends == 3)
            m_server->script(QStringLiteral("TableRecordsUpload2"), ScriptedAnswer::httpError(503, 0));
        return m_svr->TableRecordsUpload(tag, action, doc, id, error);
    };
    while (m_queue->UploadPass()) {
    }
    EXPECT_EQ(feedBackIds(), (QList<int>{1, 2, 0, 0}));
    EXPECT_FALSE(m_queue->UploadPass());
    EXPECT_GE(scalar(QStringLiteral("select max(intOrder) from sys_UploadRecordsQueue")).toInt(), 1);
    m_server->clearScripts();
    sendThrough(m_uploadServer, *m_svr);
    m_queue->Start(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drained(); }, 60000));
    // The failed rows fell behind each other; each row got one id, none twice.
    QList<int> ids = feedBackIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, oneTo(4));
    EXPECT_EQ(issuedIds(), 4);
}

TEST_F(StandInDrain, ARowWhoseAnswerWasLostIsSentAgainAndGetsItsFirstId)
{
    queuePrices(3);
    bool loseNext = true;
    m_uploadServer.upload = [&](const QString &tag, int action, const QDomDocument &doc, int &id, QString &error) {
        const bool ok = m_svr->TableRecordsUpload(tag, action, doc, id, error);
        if (ok && std::exchange(loseNext, false))
            throw Exception(QStringLiteral("#Service cannot access#"));
        return ok;
    };
    for (int pass = 0; pass < 10 && !drained(); ++pass)
        m_queue->UploadPass();
    // Beside the first request, refused before the log-in, the lost one went twice.
    EXPECT_EQ(m_server->receivedCount(QStringLiteral("TableRecordsUpload2")), 1 + 3 + 1);
    EXPECT_EQ(feedBackIds(), oneTo(3));
    EXPECT_EQ(issuedIds(), 3);
}

TEST_F(StandInDrain, AProcessKilledMidDrainLosesNothingAndTakesNothingTwice)
{
    const int rows = 8;
    const int takenBeforeKill = 4;
    queuePrices(rows);
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(QUELLIX_DRAIN_CHILD), {m_file, m_server.url(), QString::number(takenBeforeKill)});
    ASSERT_TRUE(child.waitForStarted(30000));
    QStringList taken;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (child.canReadLine())
                taken << QString::fromUtf8(child.readLine()).trimmed();
            return taken.size() >= takenBeforeKill || child.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_EQ(taken.size(), takenBeforeKill) << child.readAllStandardError().toStdString();
    // The last row the server took is not marked yet: the child stops dead there.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sys_UploadRecordsQueue where intStatus=1")).toInt(),
              takenBeforeKill - 1);

    m_queue->Start(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drained(); }, 60000));
    EXPECT_EQ(feedBackIds(), oneTo(rows));
    // Each process's first request is refused before its log-in; the row
    // the killed child had sent went again and was taken once.
    EXPECT_EQ(m_server->receivedCount(QStringLiteral("TableRecordsUpload2")), 2 + rows + 1);
    EXPECT_EQ(issuedIds(), rows);
}

TEST_F(StandInDrain, TheHeadShopsProductStockReachesTheChainWarehouse)
{
    // A product the head shop made: its upload gives it the server's key.
    db().exec(QStringLiteral("insert into ProductItem(vhrCode,vhrName,intDataType,bitIsStop,decCostPrice,decTotalAmount,"
                             "decTotalMoney) values('P1','洗发水',1,0,12,7,84)"));
    const int product = int(db().lastInsertId());
    // The pair is kept as the program's key map keeps it, by the row's uGUID.
    m_uploadServer.storeGlobalKey = [this](int tableId, int globalKey, const QString &guid) {
        db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords(intTableID,uGUID,intLocalKey,intGlobalKey) "
                                 "select ?,uGUID,intID,? from ProductItem where uGUID=?"),
                  {tableId, globalKey, guid});
    };
    m_queue->QueueItem(product);
    m_queue->Start(true);
    // The pair is written once the server's answer is in.
    const auto key = [&] {
        return scalar(QStringLiteral("select intGlobalKey from Sys_GlobalKeyCorrRecords where intTableID=46 and intLocalKey=?"),
                      {product})
            .toInt();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return key() > 0; }, 60000));
    // Its stock after a booking, as the shop queues it while it uploads its stock.
    m_queue->QueueProductShopStock(product);
    // The chain's warehouse offers it, at its cost, to the branches' requests.
    const auto warehouse = [&] {
        return m_server->store().withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT decAmount || '@' || decPrice FROM StoreWarehouseStock WHERE vhrChain='shop1' AND intItemID=?"));
            q.addBindValue(key());
            q.exec();
            return q.next() ? q.value(0).toString() : QString();
        });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !warehouse().isEmpty(); }, 60000));
    EXPECT_EQ(warehouse(), QStringLiteral("7.0@12.0"));
}
