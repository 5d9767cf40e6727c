/*
 * Checks how Enqueue stores and merges rows in sys_UploadRecordsQueue and how UploadPass drains
 * them to a server. Most of the control stays with the test: after Start(false) it calls
 * UploadPass itself and looks at the tables between passes, while two tests use Start(true) to
 * involve the worker. FakeServer records each document and hands out ids from 1, which come back
 * into both the source row and the queue row. Enqueue and Drain are two names for the same
 * fixture, so every test starts from a fresh database.
 */
#include "UploadQueueFixture.h"

#include "core/tools/Exceptions.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"

#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <utility>

using namespace quellix;
using namespace quellix::test;

using Enqueue = UploadQueueTest;

// Action 1 is an add and 2 a delete. A savemoneybill delete carries the local key, so add 5 and
// delete 5 mean the same row and the delete replaces the add. An item_priceset delete carries the
// server's id, so its 5 may be a different row from local key 5 and both must stay.
TEST_F(Enqueue, CollapsesOnlyRowsOfTheSameKeySpace)
{
    struct Case
    {
        const char *name;
        QList<std::tuple<QString, int, int>> requests;   // tag, key, action
        QList<std::pair<int, int>> pending;              // key, action, in order
    };
    const QList<Case> cases{
        {"a second add of a row leaves one pending row", {{"SaveMoneyBill", 5, 1}, {"savemoneybill", 5, 1}}, {{5, 1}}},
        {"a delete replaces a pending add of a locally keyed table", {{"savemoneybill", 5, 1}, {"savemoneybill", 5, 2}}, {{5, 2}}},
        {"a delete by server id leaves the add of the same local number",
         {{"item_priceset", 5, 1}, {"item_priceset", 5, 2}}, {{5, 1}, {5, 2}}},
        {"a second delete changes nothing", {{"item_priceset", 9, 2}, {"item_priceset", 9, 2}}, {{9, 2}}},
        {"other keys are other rows", {{"savemoneybill", 5, 1}, {"savemoneybill", 6, 1}}, {{5, 1}, {6, 1}}},
    };
    m_queue->Start(false);
    for (const Case &c : cases) {
        // Rows left from the previous case would merge with the next one's requests, as several
        // cases use savemoneybill with key 5.
        db().exec(QStringLiteral("delete from sys_UploadRecordsQueue"));
        for (const auto &[tag, key, action] : c.requests)
            m_queue->Enqueue(tag, QString(), key, action, false);
        QList<std::pair<int, int>> pending;
        QSqlQuery q = db().query(QStringLiteral("select intKeyID,intAction,vhrTable from sys_UploadRecordsQueue order by intID"));
        while (q.next()) {
            pending << std::pair{q.value(0).toInt(), q.value(1).toInt()};
            EXPECT_EQ(q.value(2).toString(), q.value(2).toString().toLower()) << c.name;
        }
        EXPECT_EQ(pending, c.pending) << c.name;
    }
}

TEST_F(Enqueue, NothingIsStoredBeforeStartAndLongFailingRowsDoNotCount)
{
    // This request is dropped, not held back: the two rows counted at the end are those enqueued
    // after Start.
    m_queue->Enqueue(QStringLiteral("savemoneybill"), QString(), 5, 1, false);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sys_UploadRecordsQueue")).toInt(), 0);
    m_queue->Start(false);
    m_queue->Enqueue(QStringLiteral("savemoneybill"), QString(), 5, 1, false);
    // intOrder grows with each failure. A row that has reached 100 is no longer merged with a new
    // request for the same key, so a second row appears, yet PendingCount still includes both.
    db().exec(QStringLiteral("update sys_UploadRecordsQueue set intOrder=100"));
    m_queue->Enqueue(QStringLiteral("savemoneybill"), QString(), 5, 1, false);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sys_UploadRecordsQueue")).toInt(), 2);
    EXPECT_EQ(m_queue->PendingCount(), 2);
}

using Drain = UploadQueueTest;

TEST_F(Drain, SendsInOrderAndWritesTheServersIdsBack)
{
    FakeServer server;
    m_uploadServer.upload = server.handler();
    m_queue->Start(false);
    QList<int> prices;
    for (int i = 0; i < 3; ++i)
        prices << addPrice(500 + i, 10 + i);
    for (int id : prices)
        m_queue->Enqueue(QStringLiteral("Item_PriceSet"), QString(), id, 1, false);
    // A pass returns true when it has dealt with a row and false when it failed or found nothing.
    // PendingCount further down confirms that the loop ended because the queue was drained.
    while (m_queue->UploadPass()) {
    }
    ASSERT_EQ(server.sent.size(), 3);
    EXPECT_EQ(feedBackIds(), (QList<int>{1, 2, 3}));
    // The document carries the row with the server's item key.
    const QDomDocument first = Tvx_XMLTools::ParseXml(server.sent.first().document);
    EXPECT_EQ(first.documentElement().tagName(), QStringLiteral("UploadRecord"));
    EXPECT_EQ(first.documentElement().attribute(QStringLiteral("version")), QStringLiteral("1.0"));
    MemTable row;
    Tvx_XMLTools::DefineFieldsFromXml(first.documentElement().firstChildElement(QStringLiteral("RecordSet")), row);
    Tvx_XMLTools::LoadDataSetFromXml(first.documentElement().firstChildElement(QStringLiteral("RecordSet")), row);
    // addPrice stored the local item id in the price row and paired it with 500 in
    // Sys_GlobalKeyCorrRecords, so reading 500 here proves that the key was translated on the way
    // out.
    EXPECT_EQ(row.value(QStringLiteral("intItemID")).toInt(), 500);
    EXPECT_EQ(m_queue->PendingCount(), 0);
    // Finished rows stay in the table with the server's id in intUploadID. The inner select sets
    // the order before group_concat joins the ids.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(intUploadID) from (select intUploadID from sys_UploadRecordsQueue order by intID)"))
                  .toString(),
              QStringLiteral("1,2,3"));
}

TEST_F(Drain, DeletesCarryTheirKeysAsAttributes)
{
    FakeServer server;
    m_uploadServer.upload = server.handler();
    m_queue->Start(false);
    // The two deletes are identified differently: savemoneybill by its GUID and local key,
    // item_priceset by the server's id alone, so 77 goes out as SGID.
    m_queue->Enqueue(QStringLiteral("savemoneybill"), QStringLiteral("{G-1}"), 8, 2, false);
    m_queue->Enqueue(QStringLiteral("item_priceset"), QString(), 77, 2, false);
    while (m_queue->UploadPass()) {
    }
    ASSERT_EQ(server.sent.size(), 2);
    const QDomElement local = Tvx_XMLTools::ParseXml(server.sent[0].document).documentElement();
    EXPECT_EQ(local.attribute(QStringLiteral("GUID")), QStringLiteral("{G-1}"));
    EXPECT_EQ(local.attribute(QStringLiteral("PKeyID")), QStringLiteral("8"));
    // A delete carries no row data, only the attributes on the root element.
    EXPECT_TRUE(local.firstChildElement().isNull());
    const QDomElement byServer = Tvx_XMLTools::ParseXml(server.sent[1].document).documentElement();
    EXPECT_EQ(byServer.attribute(QStringLiteral("SGID")), QStringLiteral("77"));
    EXPECT_FALSE(byServer.hasAttribute(QStringLiteral("GUID")));
}

// Rows with fewer failures go first, then older ones. All three start at intOrder 0: nosuch fails
// and goes to 1, the first price breaks and goes to 1, and the second price, still at 0, succeeds
// with id 1. Then nosuch, the older of the two at 1, fails again and goes to 2, so the first price
// gets its turn and id 2.
TEST_F(Drain, AnUnknownTagOrAFailingRowFallsBehindTheOthers)
{
    FakeServer server;
    m_uploadServer.upload = server.handler();
    m_queue->Start(false);
    db().exec(QStringLiteral("insert into sys_UploadRecordsQueue(vhrTable,intKeyID,intAction) values('nosuch',1,1)"));
    const int price = addPrice(500, 10);
    m_queue->Enqueue(QStringLiteral("item_priceset"), QString(), price, 1, false);
    const int other = addPrice(501, 11);
    m_queue->Enqueue(QStringLiteral("item_priceset"), QString(), other, 1, false);
    bool breakNext = true;
    server.before = [&] {
        // exchange returns the old value and stores false, so only the first upload throws. It
        // throws before FakeServer hands out a number, so the failed attempt uses up no id.
        if (std::exchange(breakNext, false))
            throw Exception(QStringLiteral("连接被重置"));
    };
    EXPECT_FALSE(m_queue->UploadPass());
    EXPECT_EQ(scalar(QStringLiteral("select vhrFailCause from sys_UploadRecordsQueue where vhrTable='nosuch'")).toString(),
              QStringLiteral("未知的上传表：nosuch"));
    EXPECT_FALSE(m_queue->UploadPass());   // the first price row breaks
    EXPECT_EQ(scalar(QStringLiteral("select vhrFailCause from sys_UploadRecordsQueue where vhrTable='item_priceset' and intKeyID=?"), {price}).toString(),
              QStringLiteral("连接被重置"));
    EXPECT_TRUE(m_queue->UploadPass());    // the second goes before both failed rows
    EXPECT_EQ(feedBackIds(), (QList<int>{0, 1}));
    EXPECT_FALSE(m_queue->UploadPass());   // the foreign tag again, one failure behind
    EXPECT_TRUE(m_queue->UploadPass());
    EXPECT_EQ(feedBackIds(), (QList<int>{2, 1}));
    EXPECT_EQ(scalar(QStringLiteral("select intOrder from sys_UploadRecordsQueue where vhrTable='nosuch'")).toInt(), 2);
    EXPECT_EQ(m_queue->PendingCount(), 1);   // only the foreign tag waits
}

TEST_F(Drain, AMissingSourceRowEndsDoneWithoutAnIdAfterSevenLooks)
{
    FakeServer server;
    m_uploadServer.upload = server.handler();
    m_queue->Start(false);
    m_queue->Enqueue(QStringLiteral("savemoneybill"), QString(), 404, 1, false);
    int looks = 0;
    // A source row that cannot be found is not treated as a failure: each pass returns true, and
    // the seventh closes the queue row without sending anything. The limit of 20 keeps the loop
    // finite if the row never closes.
    while (m_queue->PendingCount() > 0 && looks < 20) {
        EXPECT_TRUE(m_queue->UploadPass());
        ++looks;
    }
    EXPECT_EQ(looks, 7);
    EXPECT_TRUE(server.sent.isEmpty());
    EXPECT_TRUE(scalar(QStringLiteral("select intUploadID from sys_UploadRecordsQueue")).isNull());
}

TEST_F(Drain, AnUnchangedDailyFigureIsNotSentAgainUntilARestart)
{
    FakeServer server;
    m_uploadServer.upload = server.handler();
    m_queue->Start(false);
    db().exec(QStringLiteral("insert into Business_Day(dtmDate,intItemID,decValue) values('2026-01-31',3,120.5)"));
    const int day = int(db().lastInsertId());
    // The first round's row is finished, so the second round adds a new one. Its pass succeeds
    // without calling the server and leaves isVRU as the cause.
    for (int round = 0; round < 2; ++round) {
        m_queue->Enqueue(QStringLiteral("Business_Day"), QString(), day, 1, false);
        EXPECT_TRUE(m_queue->UploadPass());
    }
    EXPECT_EQ(server.sent.size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select vhrFailCause from sys_UploadRecordsQueue order by intID desc")).toString(),
              QStringLiteral("isVRU"));
    // A start with the upload switch on clears the finished rows.
    m_queue = std::make_unique<Tdm_UploadRecords>(settings(), m_lock);
    m_queue->SetServer(&m_uploadServer);
    m_uploadServer.upload = server.handler();
    // Start(true) brings in the worker. The one-minute waits keep it idle, so the pass called
    // below is the one that sends.
    m_queue->SetWaits(60000, 60000);
    m_queue->Start(true);
    m_queue->Enqueue(QStringLiteral("Business_Day"), QString(), day, 1, false);
    EXPECT_TRUE(m_queue->UploadPass());
    EXPECT_EQ(server.sent.size(), 2);
}

TEST_F(Drain, UploadNowWithoutAServerRaisesAndQueuesNothing)
{
    // The text of the exception matters. An error such as 连接被重置 counts against the row, but this
    // one means the server cannot be reached, so intOrder stays at 0 and the row keeps its place.
    m_uploadServer.upload = [](const QString &, int, const QDomDocument &, int &, QString &) -> bool {
        throw Exception(QStringLiteral("#Service cannot access#"));
    };
    m_queue->Start(false);
    const int price = addPrice(500, 10);
    int id = 5;
    try {
        // UploadNow reports the problem to its caller under its own message and leaves no queue
        // row behind for a later retry.
        m_queue->UploadNow(QStringLiteral("item_priceset"), QString(), id, 1, price);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("当前服务端无法访问"));
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sys_UploadRecordsQueue")).toInt(), 0);
    // Without a server the worker leaves the row as it was.
    m_queue->Enqueue(QStringLiteral("item_priceset"), QString(), price, 1, false);
    EXPECT_FALSE(m_queue->UploadPass());
    EXPECT_EQ(scalar(QStringLiteral("select intOrder from sys_UploadRecordsQueue")).toInt(), 0);
}

TEST_F(Drain, TheWorkerOutlivesAQueueItCannotRead)
{
    FakeServer server;
    m_uploadServer.upload = server.handler();
    // The log callback runs on the worker's thread while this thread polls the count, hence the
    // atomic.
    std::atomic<int> errors{0};
    m_queue->SetLog([&](const QString &text) {
        if (text.startsWith(QStringLiteral("UploadRecords Read Queue Error")))
            ++errors;
    });
    // The table goes away during the worker's first pause.
    m_queue->SetWaits(5000, 50);
    m_queue->Start(true);
    const int price = addPrice(500, 10);
    m_queue->Enqueue(QStringLiteral("item_priceset"), QString(), price, 1, false);
    db().exec(QStringLiteral("alter table sys_UploadRecordsQueue rename to sys_UploadRecordsQueue_away"));
    // A second error shows that the worker came back for another read after the first one failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.load() >= 2; }, 30000));
    db().exec(QStringLiteral("alter table sys_UploadRecordsQueue_away rename to sys_UploadRecordsQueue"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return feedBackIds() == QList<int>{1}; }, 30000));
    // The worker's callbacks refer to server and errors, which are locals here, so it has to stop
    // before they go out of scope.
    m_queue->Stop();
}
