// Prices travel between two shops of one chain through the stand-in server:
// the head shop queues its prices and the real queue uploads them, the
// branch shop takes them in as its own, the head shop takes its own back
// after losing them, and a delete on the server empties the head shop's copy.
#include "tests/items/ItemsFixture.h"
#include "tests/remote/CallFixture.h"
#include "tests/upload/UploadRemote.h"

#include "core/sys/DbLock.h"
#include "data_access/Tdm_UploadRecords.h"
#include "items/PriceSyncStore.h"
#include "server/ShopSession.h"

#include <QSqlQuery>

namespace quellix::test {

class PriceRoundTripTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        ShopSession::addAccount(m_server->store(), QStringLiteral("shop2"), QStringLiteral("密码pw"));
        m_server->store().setValue(QStringLiteral("Shop.shop2.HeadShop"), QStringLiteral("shop1"));

        // The branch shop's own database, with its own key map.
        m_branchFile = m_dir.path() + QStringLiteral("/Branch.db");
        ASSERT_TRUE(s_template->copyTo(m_branchFile));
        m_branchDao = std::make_unique<Tdm_DAO>(branchDb(), m_common);

        m_headSvr = startRemote(m_server.url(), QStringLiteral("shop1"));
        ASSERT_TRUE(m_headSvr) << "the head shop did not reach the stand-in server";
        m_branchSvr = startRemote(m_server.url(), QStringLiteral("shop2"));
        ASSERT_TRUE(m_branchSvr) << "the branch shop did not reach the stand-in server";

        m_queue = std::make_unique<Tdm_UploadRecords>(
            DbSettings{m_dir.path() + QStringLiteral("/Data/QuellixDB.db"), 5000}, m_lock);
        m_queue->SetWaits(0, 50);
        sendThrough(*m_queue, *m_headSvr);
        m_queue->Start(false);
    }
    void TearDown() override
    {
        if (m_queue)
            m_queue->Stop();
        m_queue.reset();
        m_headSvr.reset();
        m_branchSvr.reset();
        m_branchDao.reset();
        DbConnection::dropForCurrentThread(m_branchFile);
        ItemsTest::TearDown();
    }
    DbConnection &branchDb() { return DbConnection::forCurrentThread(DbSettings{m_branchFile, 5000}); }
    // An item both shops know as server item 700.
    static int chainItem(DbConnection &db)
    {
        const QString guid = QStringLiteral("0000000000000700");
        db.exec(QStringLiteral("insert into ProductItem (intDataType, vhrCode, vhrName, uGUID) values (0, '001', ?, ?)"),
                {QStringLiteral("剪发"), guid});
        const int id = int(db.lastInsertId());
        db.exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, uGUID, intLocalKey, intGlobalKey) "
                               "values (46, ?, ?, 700)"),
                {guid, id});
        return id;
    }
    static QList<QVariantList> prices(DbConnection &db)
    {
        QList<QVariantList> rows;
        QSqlQuery q = db.query(QStringLiteral("select intPriceCate, intPriceType, intCardTypeID, decPrice, ifnull(intSGID, 0) "
                                              "from Item_PriceSet order by intPriceCate, intPriceType"));
        while (q.next())
            rows << QVariantList{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toDouble(),
                                 q.value(4).toInt()};
        return rows;
    }
    QDomDocument call(Tdm_RemoteSvr &svr, const QString &verb, const QString &params)
    {
        return svr.CommonRemoteCallSync(verb, params);
    }

    CallServer m_server;
    DbLock m_lock;
    QString m_branchFile;
    std::unique_ptr<Tdm_DAO> m_branchDao;
    std::unique_ptr<Tdm_RemoteSvr> m_headSvr;
    std::unique_ptr<Tdm_RemoteSvr> m_branchSvr;
    std::unique_ptr<Tdm_UploadRecords> m_queue;
};

TEST_F(PriceRoundTripTest, PricesGoFromTheHeadShopToItsBranchAndBack)
{
    const int headItem = chainItem(db());
    db().exec(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, intCardTypeID, decPrice) "
                             "values (?, 1, 1, 0, 30), (?, 2, 3, 5, 25.5)"),
              {headItem, headItem});
    PriceSyncStore head(db(), *m_dao, *m_queue, [this](int id) { m_queue->QueueItem(id); });
    EXPECT_EQ(head.QueueAllPrices(), 2);
    // The queue's passes run here, so the test needs no worker thread.
    for (int pass = 0; pass < 10 && m_queue->UploadPass(); ++pass) {
    }
    ASSERT_EQ(m_queue->PendingCount(), 0);
    const QList<QVariantList> uploaded = prices(db());
    ASSERT_EQ(uploaded.size(), 2);
    EXPECT_GT(uploaded[0][4].toInt(), 0);
    EXPECT_GT(uploaded[1][4].toInt(), 0);

    // The branch takes the head shop's prices, one category and then all.
    const int branchItem = chainItem(branchDb());
    RecordingUploadQueue branchUploads;
    PriceSyncStore branch(branchDb(), *m_branchDao, branchUploads, {});
    const auto one = branch.ApplyDownloadedPrices(
        call(*m_branchSvr, QStringLiteral("shop_downloaditempricedata"), PriceSyncStore::DownloadParams(true, 2)), true);
    EXPECT_EQ(one.Text(), text("增加价格设置 1 个"));
    const auto all = branch.ApplyDownloadedPrices(
        call(*m_branchSvr, QStringLiteral("shop_downloaditempricedata"), PriceSyncStore::DownloadParams(true, 0)), true);
    EXPECT_EQ(all.Text(), text("增加价格设置 1 个"));
    EXPECT_EQ(prices(branchDb()), (QList<QVariantList>{{1, 1, 0, 30.0, 0}, {2, 3, 5, 25.5, 0}}));
    EXPECT_EQ(branchUploads.entries().size(), 2);
    EXPECT_EQ(branchDb().scalar(QStringLiteral("select count(*) from Item_PriceSet where intItemID<>?"), {branchItem}).toInt(), 0);
    // The branch has no prices of its own on the server yet.
    const auto own = branch.ApplyDownloadedPrices(
        call(*m_branchSvr, QStringLiteral("shop_downloaditempricedata"), PriceSyncStore::DownloadParams(false, 0)), false);
    EXPECT_TRUE(own.Text().isEmpty());

    // The head shop loses its prices and takes its own back with the server's ids.
    db().exec(QStringLiteral("delete from Item_PriceSet"));
    RecordingUploadQueue headUploads;
    PriceSyncStore restore(db(), *m_dao, headUploads, {});
    const auto back = restore.ApplyDownloadedPrices(
        call(*m_headSvr, QStringLiteral("shop_downloaditempricedata"), PriceSyncStore::DownloadParams(false, 0)), false);
    EXPECT_EQ(back.Text(), text("增加价格设置 2 个"));
    EXPECT_EQ(prices(db()), uploaded);
    EXPECT_TRUE(headUploads.entries().isEmpty());

    // Deleting on the server leaves the branch nothing to take.
    call(*m_headSvr, QStringLiteral("shop_deleteallitempricedata"), PriceSyncStore::DeleteParams());
    const auto none = branch.ApplyDownloadedPrices(
        call(*m_branchSvr, QStringLiteral("shop_downloaditempricedata"), PriceSyncStore::DownloadParams(true, 0)), true);
    EXPECT_TRUE(none.Text().isEmpty());
    EXPECT_EQ(prices(db()).size(), 2);
}

TEST_F(PriceRoundTripTest, AShopWithoutHeadShopIsRefused)
{
    try {
        call(*m_headSvr, QStringLiteral("shop_downloaditempricedata"), PriceSyncStore::DownloadParams(true, 0));
        ADD_FAILURE() << "head-shop prices of a shop without head shop";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), text("本店没有总店"));
    }
}

} // namespace quellix::test
