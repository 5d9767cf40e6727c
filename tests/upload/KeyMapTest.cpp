/*
 * Exercises the table that pairs a local row's number with the server's number for the same row,
 * joined by uGUID and table id. The tests write source rows and pairs with plain SQL, hook lambdas
 * into m_uploadServer to play the server, and then call the queue. They judge the outcome from the
 * pair table, from the rows waiting in the queue table or from what the hooks captured. A hook has
 * to be in place before the queue call that reaches it.
 */
#include "UploadQueueFixture.h"

#include "core/tools/Exceptions.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"

#include <QSqlQuery>
#include <QTest>

using namespace quellix;
using namespace quellix::test;

namespace {

// In these tests table id 46 goes with ProductItem rows, 63 with employees, and 47 and 64 both
// with BaseData rows, told apart by their parent: 3 or 4 for an item category (47), 2 for a job
// (64).
class KeyMap : public UploadQueueTest
{
protected:
    void SetUp() override
    {
        // m_queue and m_uploadServer belong to the base fixture, so its set-up has to run before
        // they are touched.
        UploadQueueTest::SetUp();
        // Small waits keep the repeated check and the delayed report, which some tests run for
        // real, from slowing the suite.
        m_queue->SetKeyCorrWaits(10, 100);
        // The hook records the call and writes no pair, so a test that needs a pair in the
        // database inserts it with addPair.
        m_uploadServer.storeGlobalKey = [this](int tableId, int globalKey, const QString &guid) {
            stored << std::make_tuple(tableId, globalKey, guid);
        };
    }

    // An empty guid is stored as SQL null, the state in which QueueItem is expected to give the
    // row a uGUID. The returned number is read straight after the insert, before another insert
    // can replace it.
    int addItem(const QString &guid, int category = 0, int dataType = 0)
    {
        db().exec(QStringLiteral("insert into ProductItem(vhrName,uGUID,intProItemType,intDataType) values('剪发',?,?,?)"),
                  {guid.isEmpty() ? QVariant() : QVariant(guid), category, dataType});
        return int(db().lastInsertId());
    }
    int addBaseData(int parent, const QString &guid)
    {
        db().exec(QStringLiteral("insert into BaseData(intParentID,vhrName,uGUID) values(?,'分类',?)"),
                  {parent, guid.isEmpty() ? QVariant() : QVariant(guid)});
        return int(db().lastInsertId());
    }
    void addPair(int tableId, const QString &guid, int local, int global)
    {
        db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords(intTableID,uGUID,intLocalKey,intGlobalKey) values(?,?,?,?)"),
                  {tableId, guid, local, global});
    }
    // Sorted by table id and then local key, not by insertion, so tests can index the result: a
    // pair of table 46 comes before one of 64 whichever was written first.
    QList<std::tuple<int, QString, int, int>> pairs()
    {
        QList<std::tuple<int, QString, int, int>> list;
        QSqlQuery q = db().query(QStringLiteral("select intTableID,uGUID,intLocalKey,intGlobalKey from Sys_GlobalKeyCorrRecords "
                                                "order by intTableID,intLocalKey"));
        while (q.next())
            list << std::make_tuple(q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt());
        return list;
    }
    // Gives "table:key" texts in queue order. There is no filter on status, so a row counts for as
    // long as it stays in the queue table.
    QStringList pendingTags()
    {
        QStringList tags;
        QSqlQuery q = db().query(QStringLiteral("select vhrTable||':'||intKeyID from sys_UploadRecordsQueue order by intID"));
        while (q.next())
            tags << q.value(0).toString();
        return tags;
    }

    // A server key set: (table id, [(server id, uGUID)]).
    static QDomDocument keySet(const QList<std::pair<int, QList<std::pair<int, QString>>>> &tables)
    {
        // The envelope says Succeed="true"; an answer with "false" makes RebuildKeyCorr throw its
        // Cause, as AFailedFetchLeavesTheOldMapInPlace shows.
        QDomDocument doc = Tvx_XMLTools::ParseXml(QStringLiteral("<Result Succeed=\"true\" Cause=\"\"><CorrSet/></Result>"));
        QDomElement corrSet = doc.documentElement().firstChildElement(QStringLiteral("CorrSet"));
        for (const auto &[tableId, rows] : tables) {
            MemTable set;
            set.addField(QStringLiteral("intID"), FieldType::Integer);
            set.addField(QStringLiteral("uGUID"), FieldType::String, 16);
            set.open();
            for (const auto &[id, guid] : rows)
                set.appendRecord({id, guid});
            QDomElement table = doc.createElement(QStringLiteral("Table"));
            table.setAttribute(QStringLiteral("TableID"), tableId);
            // A QDomElement is a handle to a shared node, so the rows saved into it after this
            // append still end up in doc.
            corrSet.appendChild(table);
            Tvx_XMLTools::SaveDataSetToXml(table, set);
        }
        return doc;
    }

    // Table id, server number and uGUID per call, in call order. The tuples of pairs() are laid
    // out differently, with the uGUID second.
    QList<std::tuple<int, int, QString>> stored;
};

} // namespace

TEST_F(KeyMap, CheckDataIsTheCountAndTheExclusiveOrOfEveryKey)
{
    // Starting from -1 makes a call that leaves its outputs unwritten fail on the empty map, where
    // both must be 0.
    int count = -1, word = -1;
    m_queue->GetKeyCorrCheckData(count, word);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(word, 0);
    addPair(46, QStringLiteral("A"), 5, 1000);
    addPair(63, QStringLiteral("B"), 7, 2000);
    m_queue->GetKeyCorrCheckData(count, word);
    EXPECT_EQ(count, 2);
    // Local and server numbers go into the word, table ids and uGUIDs do not: 5 ^ 7 is 2, 1000 ^
    // 2000 is 1080, together 1082. The order of the pairs makes no difference.
    EXPECT_EQ(word, 5 ^ 1000 ^ 7 ^ 2000);
}

TEST_F(KeyMap, PurgeDropsPairsWhoseLocalRowIsGoneOrNamedOtherwise)
{
    const int kept = addItem(QStringLiteral("AAAA000000000001"));
    const int renamed = addItem(QStringLiteral("AAAA000000000002"));
    const int job = addBaseData(2, QStringLiteral("JJJJ000000000001"));
    addPair(46, QStringLiteral("AAAA000000000001"), kept, 101);
    addPair(46, QStringLiteral("BBBB000000000002"), renamed, 102);   // the row carries another uGUID
    addPair(46, QStringLiteral("CCCC000000000003"), 9999, 103);     // the row is gone
    addPair(64, QStringLiteral("JJJJ000000000001"), job, 104);
    addPair(0, QStringLiteral("DDDD000000000004"), kept, 105);      // no table id
    EXPECT_TRUE(m_queue->PurgeStaleKeyCorr());
    const auto left = pairs();
    // Two of the five pairs survive, the ones whose local row exists and carries the same uGUID.
    // Table 46 sorts before 64, hence 101 and then 104.
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(std::get<3>(left.at(0)), 101);
    EXPECT_EQ(std::get<3>(left.at(1)), 104);
    // The result tells whether anything was dropped, so a second run over the cleaned map returns
    // false.
    EXPECT_FALSE(m_queue->PurgeStaleKeyCorr());
}

TEST_F(KeyMap, AMapEqualToTheServersIsLeftAloneAndADifferentOneIsRebuilt)
{
    const int item = addItem(QStringLiteral("AAAA000000000001"));
    addPair(46, QStringLiteral("AAAA000000000001"), item, 700);
    int fetched = 0;
    // With a single pair the word is just its two numbers combined; for item 1 that would be 1 ^
    // 700 = 701. Both figures are captured by reference, so changing them later changes the
    // server's next answer.
    int serverCount = 1, serverWord = item ^ 700;
    m_uploadServer.keyCheckData = [&](int &c, int &w) { c = serverCount; w = serverWord; };
    m_uploadServer.keySet = [&] {
        ++fetched;
        // The server's uGUID is in lower case and the local one in upper case, so the rebuild has
        // to match them without regard to case.
        return keySet({{46, {{800, QStringLiteral("aaaa000000000001")}}}});
    };
    m_queue->VerifyKeyCorrWithServer();
    EXPECT_EQ(fetched, 0);
    EXPECT_EQ(std::get<3>(pairs().value(0)), 700);

    // The count stays 1 and the word alone differs, which must be enough to trigger the rebuild.
    serverWord = item ^ 800;
    m_queue->VerifyKeyCorrWithServer();
    EXPECT_EQ(fetched, 1);
    ASSERT_EQ(pairs().size(), 1);
    EXPECT_EQ(std::get<3>(pairs().at(0)), 800);
}

TEST_F(KeyMap, TheCheckTriesFiveTimesWhileTheServersFiguresAreUnknown)
{
    int asked = 0;
    m_uploadServer.keyCheckData = [&](int &, int &) {
        ++asked;
        throw Exception(QStringLiteral("Data not exists"));
    };
    // The hook throws each time, yet the call has to return normally after the fifth try; an
    // exception escaping here would fail the test.
    m_queue->VerifyKeyCorrWithServer();
    EXPECT_EQ(asked, 5);
}

TEST_F(KeyMap, RebuildMatchesByUGuidAndIgnoresServerRowsWithoutALocalRow)
{
    const int item = addItem(QStringLiteral("AAAA000000000001"));
    const int category = addBaseData(3, QStringLiteral("CCCC000000000001"));
    const int job = addBaseData(2, QStringLiteral("JJJJ000000000001"));
    // This old pair is absent from the server's set and must be gone afterwards: a rebuild
    // replaces the map and does not merge into it.
    addPair(46, QStringLiteral("OLD0000000000000"), 1, 1);
    QList<std::pair<int, int>> reports;
    m_uploadServer.reportKeyCheck = [&](int c, int w) { reports << std::make_pair(c, w); };
    // Three rows can be matched. 502 has no local row, 702 names a category's uGUID under the job
    // table, and table 99 is not mapped even though its uGUID belongs to an item.
    m_uploadServer.keySet = [&] {
        return keySet({{46, {{501, QStringLiteral("AAAA000000000001")}, {502, QStringLiteral("NOLOCAL000000000")}}},
                       {47, {{601, QStringLiteral("CCCC000000000001")}}},
                       {64, {{701, QStringLiteral("JJJJ000000000001")}, {702, QStringLiteral("CCCC000000000001")}}},
                       {99, {{901, QStringLiteral("AAAA000000000001")}}}});
    };
    m_queue->RebuildKeyCorr();
    const auto map = pairs();
    ASSERT_EQ(map.size(), 3);
    EXPECT_EQ(map.at(0), std::make_tuple(46, QStringLiteral("AAAA000000000001"), item, 501));
    EXPECT_EQ(map.at(1), std::make_tuple(47, QStringLiteral("CCCC000000000001"), category, 601));
    EXPECT_EQ(map.at(2), std::make_tuple(64, QStringLiteral("JJJJ000000000001"), job, 701));
    ASSERT_EQ(reports.size(), 1);
    // The count reported back is that of the rebuilt map, 3, not the six rows the server sent.
    EXPECT_EQ(reports.at(0).first, 3);
}

TEST_F(KeyMap, AFailedFetchLeavesTheOldMapInPlace)
{
    // No local row stands behind this pair, so its survival also shows that nothing was purged
    // before the fetch failed.
    addPair(46, QStringLiteral("AAAA000000000001"), 1, 11);
    struct Case
    {
        const char *name;
        std::function<QDomDocument()> fetch;
        QString raised;
    };
    // The two ways to fail must look alike to the caller: an exception from the call passes
    // through with its message, and a refusal becomes an exception carrying the server's Cause.
    const QList<Case> cases{
        {"the call fails", [] () -> QDomDocument { throw Exception(QStringLiteral("远程调用失败")); }, QStringLiteral("远程调用失败")},
        {"the server says no", [] { return Tvx_XMLTools::ParseXml(QStringLiteral("<Result Succeed=\"false\" Cause=\"无权限\"/>")); },
         QStringLiteral("无权限")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_uploadServer.keySet = c.fetch;
        try {
            m_queue->RebuildKeyCorr();
            // Without this line a rebuild that returned quietly would pass the case.
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.raised);
        }
        EXPECT_EQ(pairs().size(), 1);
    }
}

TEST_F(KeyMap, SeveralPairsWithinTheDelayLeadToOneReport)
{
    int reports = 0;
    m_uploadServer.reportKeyCheck = [&](int, int) { ++reports; };
    m_queue->AddGlobalKeyCorr(46, 1, QStringLiteral("A"));
    m_queue->AddGlobalKeyCorr(46, 2, QStringLiteral("B"));
    m_queue->AddGlobalKeyCorr(63, 3, QStringLiteral("C"));
    // The pairs are handed on at once; it is the report that waits.
    EXPECT_EQ(stored.size(), 3);
    // The wait runs the event loop, which the delayed report needs in order to fire. The 10000 ms
    // are an upper limit, not a pause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports > 0; }, 10000));
    // Only an armed report can follow, and the one that fired was the last.
    EXPECT_FALSE(m_queue->ReportPending());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(reports, 1);
}

TEST_F(KeyMap, AnItemGetsAUGuidAndItsUnknownCategoryGoesFirst)
{
    // Queueing is accepted but the worker does not run, so the rows stay in the queue table to be
    // read.
    m_queue->Start(false);
    const int category = addBaseData(3, QString());
    const int item = addItem(QString(), category);
    m_queue->QueueItem(item);
    // The category has no pair in table 47, so it is queued ahead of the item that refers to it.
    EXPECT_EQ(pendingTags(), (QStringList{QStringLiteral("item_category:%1").arg(category), QStringLiteral("productitem:%1").arg(item)}));
    const QString itemGuid = db().scalar(QStringLiteral("select uGUID from ProductItem where intID=?"), {item}).toString();
    EXPECT_EQ(itemGuid.size(), 16);
    EXPECT_FALSE(db().scalar(QStringLiteral("select uGUID from BaseData where intID=?"), {category}).toString().isEmpty());
    // A row that has one keeps it.
    m_queue->QueueItem(item);
    EXPECT_EQ(db().scalar(QStringLiteral("select uGUID from ProductItem where intID=?"), {item}).toString(), itemGuid);
}

TEST_F(KeyMap, AnItemWhoseCategoryIsMappedOrNotACategorySendsOnlyTheItem)
{
    m_queue->Start(false);
    const int mapped = addBaseData(4, QStringLiteral("CCCC000000000001"));
    addPair(47, QStringLiteral("CCCC000000000001"), mapped, 55);
    // Parent 2 makes this a job, so it is not sent as a category although it has neither a uGUID
    // nor a pair.
    const int notACategory = addBaseData(2, QString());
    const int first = addItem(QStringLiteral("AAAA000000000001"), mapped);
    const int second = addItem(QStringLiteral("AAAA000000000002"), notACategory);
    m_queue->QueueItem(first);
    m_queue->QueueItem(second);
    EXPECT_EQ(pendingTags(), (QStringList{QStringLiteral("productitem:%1").arg(first), QStringLiteral("productitem:%1").arg(second)}));
}

TEST_F(KeyMap, AnItemSentAtOnceIsRecordedInTheMapWithItsOwnUGuid)
{
    FakeServer server;
    m_uploadServer.upload = server.handler();
    const int item = addItem(QStringLiteral("AAAA000000000001"));
    const int id = m_queue->UploadItem(item, true);
    EXPECT_EQ(id, 1);
    ASSERT_EQ(stored.size(), 1);
    // The server's answer, 1, reaches the map under table id 46 together with the uGUID the item
    // already had.
    EXPECT_EQ(stored.at(0), std::make_tuple(46, 1, QStringLiteral("AAAA000000000001")));
}

TEST_F(KeyMap, StockIsQueuedOnlyForProductsTheServerKnows)
{
    m_queue->Start(false);
    const int known = addItem(QStringLiteral("AAAA000000000001"), 0, 1);
    const int unknown = addItem(QStringLiteral("AAAA000000000002"), 0, 1);
    addItem(QStringLiteral("AAAA000000000003"), 0, 0);   // a service item has no stock
    addPair(46, QStringLiteral("AAAA000000000001"), known, 77);
    m_queue->QueueAllProductShopStock();
    EXPECT_EQ(pendingTags(), QStringList{QStringLiteral("product_shopstock:%1").arg(known)});
    // The call for a single product keeps the same rule: without a pair nothing is queued and the
    // count stays 1.
    m_queue->QueueProductShopStock(unknown);
    EXPECT_EQ(pendingTags().size(), 1);
}

TEST_F(KeyMap, UploadingAllEmployeesEmptiesTheirPairsAndQueuesTheActiveOnes)
{
    m_queue->Start(false);
    db().exec(QStringLiteral("insert into Employee(vhrCode,vhrName,bitIsDel,uGUID) values('01','甲',0,'EEEE000000000001')"));
    const int active = int(db().lastInsertId());
    db().exec(QStringLiteral("insert into Employee(vhrCode,vhrName,bitIsDel) values('02','乙',1)"));
    // A pair from an earlier upload. It has to go, and the employee is queued again although the
    // server had a number for it.
    addPair(63, QStringLiteral("EEEE000000000001"), active, 5);
    m_queue->UploadAllEmployees(true, true);
    EXPECT_TRUE(pairs().isEmpty());
    EXPECT_EQ(pendingTags(), QStringList{QStringLiteral("employee:%1").arg(active)});
}
