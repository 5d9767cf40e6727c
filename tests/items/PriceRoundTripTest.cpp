// Prices travel between two shops of one chain through the stand-in server:
// the head shop queues its prices and the real queue uploads them, the
// branch shop takes them in as its own, the head shop takes its own back
// after losing them, and a delete on the server empties the head shop's copy.
#include "tests/items/FakeItemServer.h"
#include "tests/items/ChainFixture.h"

#include "items/PriceSyncStore.h"

namespace quellix::test {

class PriceRoundTripTest : public ChainShopsTest
{
};

TEST_F(PriceRoundTripTest, PricesGoFromTheHeadShopToItsBranchAndBack)
{
    const int headItem = chainItem(db());
    db().exec(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, intCardTypeID, decPrice) "
                             "values (?, 1, 1, 0, 30), (?, 2, 3, 5, 25.5)"),
              {headItem, headItem});
    FakeItemServer server;
    server.queueItem = [this](int id) { m_queue->QueueItem(id); };
    PriceSyncStore head(db(), *m_dao, *m_queue, &server);
    EXPECT_EQ(head.QueueAllPrices(), 2);
    drain(*m_queue);
    ASSERT_EQ(m_queue->PendingCount(), 0);
    const QList<QVariantList> uploaded = prices(db());
    ASSERT_EQ(uploaded.size(), 2);
    EXPECT_GT(uploaded[0][4].toInt(), 0);
    EXPECT_GT(uploaded[1][4].toInt(), 0);

    // The branch takes the head shop's prices, one category and then all.
    const int branchItem = chainItem(branchDb());
    RecordingUploadQueue branchUploads;
    PriceSyncStore branch(branchDb(), *m_branchDao, branchUploads, nullptr);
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
    PriceSyncStore restore(db(), *m_dao, headUploads, nullptr);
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
