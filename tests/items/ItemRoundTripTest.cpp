// Items travel between two shops of one chain through the stand-in server:
// the head shop uploads its categories, items, package contents and prices
// through the real queue; the branch takes the head shop's public items as
// its own and then the head shop's prices for them; the head shop takes its
// own items back after losing them, compares them with the server's copy,
// deletes on the server what it no longer has, and rebuilds its key map from
// the server's key set. The counted items of package cards move onto the
// branch's items by public code.
#include "tests/items/FakeItemServer.h"
#include "tests/items/ChainFixture.h"

#include "items/CardTimeItemCheck.h"
#include "items/ClientSvrItemCompareStore.h"
#include "items/ItemSyncStore.h"
#include "items/PriceSyncStore.h"
#include "server/ChainScope.h"
#include "server/MemberServiceData.h"

namespace quellix::test {

class ItemRoundTripTest : public ChainShopsTest
{
protected:
    // The head shop's items: a public service (with a price), a private one
    // and a public package counting the first three times.
    void headItems()
    {
        m_cate = entry(3, QStringLiteral("0101"), text("烫染"));
        m_public = item(0, QStringLiteral("A01"), text("洗剪吹"), false, m_cate);
        m_private = item(0, QStringLiteral("A02"), text("护理"), false, m_cate);
        m_package = item(0, QStringLiteral("P01"), text("洗剪吹套餐"), false, m_cate);
        db().exec(QStringLiteral("update ProductItem set vhrGlobalCode='GC01', decOutPrice=50 where intID=?"), {m_public});
        db().exec(QStringLiteral("update ProductItem set vhrGlobalCode='GC02', decOutPrice=120 where intID=?"), {m_package});
        db().exec(QStringLiteral("insert into Item_PackageInnerItems (intParentItemID, intType, intItemID, decAmount) "
                                 "values (?, 1, ?, 3)"),
                  {m_package, m_public});
        db().exec(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, intCardTypeID, decPrice) "
                                 "values (?, 1, 1, 0, 45)"),
                  {m_public});
        m_queue->UploadAllItems(true, true);
        FakeItemServer server;
        server.queueItem = [this](int id) { m_queue->QueueItem(id); };
        PriceSyncStore prices(db(), *m_dao, *m_queue, &server);
        prices.QueueAllPrices();
        drain(*m_queue);
        ASSERT_EQ(m_queue->PendingCount(), 0);
    }
    static int serverKey(DbConnection &db, int tableId, int localId)
    {
        return db.scalar(QStringLiteral("select intGlobalKey from Sys_GlobalKeyCorrRecords where intTableID=? and intLocalKey=?"),
                         {tableId, localId})
            .toInt();
    }
    static QStringList keyMap(DbConnection &db)
    {
        QStringList pairs;
        QSqlQuery q = db.query(QStringLiteral("select intTableID || ':' || uGUID || ':' || intGlobalKey from "
                                              "Sys_GlobalKeyCorrRecords order by intTableID, intGlobalKey"));
        while (q.next())
            pairs << q.value(0).toString();
        return pairs;
    }
    QDomDocument call(Tdm_RemoteSvr &svr, const QString &verb, const QString &params = QString())
    {
        return svr.CommonRemoteCallSync(verb, params);
    }
    // What the comparison shows of the head shop, one "code:local:server:corr" per row.
    QStringList comparison()
    {
        ClientSvrItemCompareStore compare(db());
        compare.BuildComparison(call(*m_headSvr, ClientSvrItemCompareStore::DownloadVerb()));
        QStringList rows;
        for (const auto &r : compare.Rows({}))
            rows << QStringLiteral("%1:%2:%3:%4").arg(r.code).arg(r.localId > 0).arg(r.globalId > 0).arg(r.hasCorr);
        return rows;
    }

    int m_cate = 0;
    int m_public = 0;
    int m_private = 0;
    int m_package = 0;
};

TEST_F(ItemRoundTripTest, TheBranchTakesTheHeadShopsPublicItemsAndTheirPrices)
{
    headItems();
    const int headPublicKey = serverKey(db(), 46, m_public);
    ASSERT_GT(headPublicKey, 0);
    EXPECT_GT(serverKey(db(), 47, m_cate), 0);
    EXPECT_GT(db().scalar(QStringLiteral("select intUploadID from Item_PackageInnerItems")).toInt(), 0);

    ItemSyncStore branch(branchDb(), *m_branchQueue, nullptr);
    const auto counts = branch.DownloadItems(
        call(*m_branchSvr, ItemSyncStore::DownloadVerb(true), ItemSyncStore::DownloadParams(true, true)), {true});
    EXPECT_EQ(counts.categoriesAdded, 1);
    EXPECT_EQ(counts.itemsAdded, 2);
    EXPECT_EQ(counts.innerItemsStored, 1);
    EXPECT_EQ(branchDb().scalar(QStringLiteral("select group_concat(vhrName, ',') from (select vhrName from ProductItem "
                                               "order by vhrCode)")).toString(),
              text("洗剪吹,洗剪吹套餐"));
    // The branch's copies go up as its own rows under ids of their own.
    drain(*m_branchQueue);
    const int branchPublic = branchDb().scalar(QStringLiteral("select intID from ProductItem where vhrGlobalCode='GC01'")).toInt();
    const int branchPublicKey = serverKey(branchDb(), 46, branchPublic);
    ASSERT_GT(branchPublicKey, 0);
    EXPECT_NE(branchPublicKey, headPublicKey);
    EXPECT_EQ(branchDb().scalar(QStringLiteral("select count(*) from Item_PackageInnerItems where intUploadID>0")).toInt(), 1);

    // The head shop's price reaches the branch under the branch's item.
    PriceSyncStore prices(branchDb(), *m_branchDao, *m_branchQueue, nullptr);
    const auto summary = prices.ApplyDownloadedPrices(
        call(*m_branchSvr, QStringLiteral("shop_downloaditempricedata"), PriceSyncStore::DownloadParams(true, 0)), true);
    EXPECT_EQ(summary.Text(), text("增加价格设置 1 个"));
    EXPECT_EQ(branchDb().scalar(QStringLiteral("select decPrice from Item_PriceSet where intItemID=?"), {branchPublic}).toDouble(),
              45.0);

    // A second head-shop download of all items adds the private one only.
    const auto all = branch.DownloadItems(
        call(*m_branchSvr, ItemSyncStore::DownloadVerb(true), ItemSyncStore::DownloadParams(true, false)), {true});
    EXPECT_EQ(all.itemsAdded, 1);
    EXPECT_EQ(all.itemsUpdated, 2);
}

TEST_F(ItemRoundTripTest, TheHeadShopTakesItsOwnItemsBackUnderTheSameKeys)
{
    headItems();
    const QStringList keys = keyMap(db());
    ASSERT_EQ(keys.size(), 4);
    for (const char *table : {"Item_PackageInnerItems", "Item_PriceSet", "ProductItem", "Sys_GlobalKeyCorrRecords"})
        db().exec(QStringLiteral("delete from ") + QLatin1String(table));
    db().exec(QStringLiteral("delete from BaseData where intID=?"), {m_cate});

    FakeItemServer server;
    server.addGlobalKeyCorr = [this](int t, int g, const QString &guid) { m_queue->AddGlobalKeyCorr(t, g, guid); };
    ItemSyncStore own(db(), *m_queue, &server);
    const auto counts = own.DownloadItems(call(*m_headSvr, ItemSyncStore::DownloadVerb(false)), {});
    EXPECT_EQ(counts.categoriesAdded, 1);
    EXPECT_EQ(counts.itemsAdded, 3);
    EXPECT_EQ(counts.innerItemsStored, 1);
    EXPECT_EQ(keyMap(db()), keys);
    EXPECT_EQ(m_queue->PendingCount(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select b.vhrName from ProductItem a join BaseData b on a.intProItemType=b.intID "
                                         "where a.vhrCode='A02'")).toString(),
              text("烫染"));
}

TEST_F(ItemRoundTripTest, ComparingAndDeletingOnTheServer)
{
    headItems();
    item(1, QStringLiteral("B01"), text("洗发水"));
    const int privateKey = serverKey(db(), 46, m_private);
    EXPECT_EQ(comparison(), (QStringList{QStringLiteral("A01:1:1:1"), QStringLiteral("A02:1:1:1"),
                                         QStringLiteral("P01:1:1:1")}));

    // The private item goes locally: the server is left with it alone.
    db().exec(QStringLiteral("delete from ProductItem where intID=?"), {m_private});
    ClientSvrItemCompareStore compare(db());
    compare.BuildComparison(call(*m_headSvr, ClientSvrItemCompareStore::DownloadVerb()));
    EXPECT_EQ(compare.ServerOnlyIds(), QString::number(privateKey));
    call(*m_headSvr, ClientSvrItemCompareStore::DeleteVerb(), ClientSvrItemCompareStore::DeleteParams(compare.ServerOnlyIds()));
    compare.BuildComparison(call(*m_headSvr, ClientSvrItemCompareStore::DownloadVerb()));
    EXPECT_TRUE(compare.ServerOnlyIds().isEmpty());

    // Unreferenced items go from the server; the priced one stays, and the
    // key map rebuilt from the server's set keeps it and its category only.
    call(*m_headSvr, QStringLiteral("Shop_DeleteAllNonRefItems"));
    EXPECT_EQ(comparison(), (QStringList{QStringLiteral("A01:1:1:1"), QStringLiteral("P01:1:0:0")}));
    m_headUpload.keySet = [this] { return m_headSvr->GetClientSvrDataCorrSet(); };
    m_queue->RebuildKeyCorr();
    EXPECT_EQ(keyMap(db()).size(), 2);
    EXPECT_GT(serverKey(db(), 46, m_public), 0);
    EXPECT_GT(serverKey(db(), 47, m_cate), 0);
    EXPECT_EQ(serverKey(db(), 46, m_package), 0);
}

TEST_F(ItemRoundTripTest, PackageCardsCountTheBranchsItemAfterTheRepair)
{
    headItems();
    ItemSyncStore branch(branchDb(), *m_branchQueue, nullptr);
    branch.DownloadItems(call(*m_branchSvr, ItemSyncStore::DownloadVerb(true), ItemSyncStore::DownloadParams(true, true)), {true});
    drain(*m_branchQueue);
    const int branchPublic = branchDb().scalar(QStringLiteral("select intID from ProductItem where vhrGlobalCode='GC01'")).toInt();
    const int branchKey = serverKey(branchDb(), 46, branchPublic);
    const int headKey = serverKey(db(), 46, m_public);
    // A card sold by the head shop counts the head shop's item; one more
    // counts an item nobody has any more.
    m_server->store().withDatabase([&](const QSqlDatabase &sdb) {
        MemberServiceData::exec(sdb, QStringLiteral("CREATE TABLE IF NOT EXISTS SvrCardAccounts (ID INTEGER PRIMARY KEY "
                                                    "AUTOINCREMENT, CardID INTEGER, AccountCate INTEGER, ItemID INTEGER DEFAULT 0, "
                                                    "PackageID INTEGER DEFAULT 0, ACateID INTEGER DEFAULT 0, GUID TEXT, Status "
                                                    "INTEGER DEFAULT 0, MoneySurplus REAL DEFAULT 0, FundSurplus REAL DEFAULT 0, "
                                                    "TimeSurplus REAL DEFAULT 0, CreateTime TEXT, LifeLimitDate TEXT DEFAULT '')"));
        MemberServiceData::exec(sdb, QStringLiteral("INSERT INTO SvrCardAccounts (CardID, AccountCate, ItemID, TimeSurplus) "
                                                    "VALUES (1, 3, ?, 3), (2, 3, 99999, 1)"),
                                {headKey});
        // The two cards are the chain's, sold in its head shop 12.
        MemberServiceData::exec(sdb, QStringLiteral("CREATE TABLE IF NOT EXISTS SvrCards (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                                                    " ShopID INTEGER, CardNO TEXT)"));
        MemberServiceData::exec(sdb, QStringLiteral("INSERT INTO SvrCards (ID, ShopID, CardNO) VALUES (1, 12, 'K1'), (2, 12, 'K2')"));
        return 0;
    });
    ASSERT_TRUE(ChainScope::assignShop(m_server->store(), 12, QStringLiteral("shop1")));

    CardTimeItemCheck check = CardTimeItemCheck::Check(*m_branchDao, call(*m_branchSvr, CardTimeItemCheck::ListVerb()));
    EXPECT_EQ(check.usable, 0);
    EXPECT_EQ(check.unusable, 2);
    EXPECT_EQ(check.convertible, 1);
    EXPECT_EQ(check.pairs, QStringLiteral("%1,%2").arg(headKey).arg(branchKey));
    EXPECT_EQ(check.Question(), text("可用的计次项目数量：0\n不可用的计次项目数量：2\n不可用的计次项目中有：1 个可以对等调整为可用的"
                                     "计次项目\n确定要将不可用的项目对等调整吗?"));
    call(*m_branchSvr, CardTimeItemCheck::ChangeVerb(), check.ChangeParams());

    check = CardTimeItemCheck::Check(*m_branchDao, call(*m_branchSvr, CardTimeItemCheck::ListVerb()));
    EXPECT_EQ(check.usable, 1);
    EXPECT_EQ(check.convertible, 0);
    EXPECT_EQ(check.Report(), text("可用的计次项目数量：1\n不可用的计次项目数量：1\n不可用的计次项目中没有可以对等调整为可用的计次项目。"));
}

TEST_F(ItemRoundTripTest, APriceDeletedWhileItsUploadIsOnTheWayGoesFromTheServerToo)
{
    const int headItem = chainItem(db());
    const int kept = insert(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, intCardTypeID, "
                                           "decPrice) values (?, 1, 1, 0, 30)"),
                            {headItem});
    const int gone = insert(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, intCardTypeID, "
                                           "decPrice) values (?, 2, 1, 0, 35)"),
                            {headItem});
    // The user removes the second price while its row is being sent.
    m_headUpload.upload = [this, gone](const QString &tag, int action, const QDomDocument &doc, int &id, QString &error) {
        if (action == 1)
            db().exec(QStringLiteral("delete from Item_PriceSet where intID=?"), {gone});
        return m_headSvr->TableRecordsUpload(tag, action, doc, id, error);
    };
    m_queue->Enqueue(QStringLiteral("item_priceset"), QString(), gone, 1, false);
    drain(*m_queue);
    sendThrough(m_headUpload, *m_headSvr);
    m_queue->Enqueue(QStringLiteral("item_priceset"), QString(), kept, 1, false);
    drain(*m_queue);
    EXPECT_EQ(m_queue->PendingCount(), 0);

    RecordingUploadQueue uploads;
    PriceSyncStore own(db(), *m_dao, uploads, nullptr);
    db().exec(QStringLiteral("delete from Item_PriceSet"));
    EXPECT_EQ(own.ApplyDownloadedPrices(call(*m_headSvr, QStringLiteral("shop_downloaditempricedata"),
                                             PriceSyncStore::DownloadParams(false, 0)),
                                        false)
                  .Text(),
              text("增加价格设置 1 个"));
    EXPECT_EQ(db().scalar(QStringLiteral("select decPrice from Item_PriceSet")).toDouble(), 30.0);
}

TEST_F(ItemRoundTripTest, AShopWithoutHeadShopGetsNoHeadShopItems)
{
    expectRaises([this] { call(*m_headSvr, ItemSyncStore::DownloadVerb(true), ItemSyncStore::DownloadParams(true, false)); },
                 text("本店没有总店"));
}

} // namespace quellix::test
