// The price exchange with the server: the data module over a temporary
// database, and the dialog driven offscreen with the remote calls scripted.
#include "tests/testmain/FormDriving.h"
#include "items/ItemStores.h"
#include "tests/items/FakeItemServer.h"
#include "tests/items/ItemsFixture.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/gui/MessageService.h"
#include "items/PriceSyncStore.h"
#include "items/ui/ItemsForms.h"
#include "items/ui/Tfm_PriceCategorySyncServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace quellix::test {

namespace {

// A price as the server sends it: server row id, server item id, category,
// type, card type, price.
struct ServerPrice
{
    // The server's own row id. For a shop's own prices it ends up in the local column intSGID.
    int id;
    // The item's id on the server, not the local one; mapItem supplies the link between the two.
    int itemId;
    int cate;
    int type;
    int card;
    double price;
};

// Builds a successful reply by filling a memory table and saving it as XML, so the rows pass
// through the same data set format as the program's own tables.
QDomDocument priceReply(const QList<ServerPrice> &prices)
{
    MemTable table;
    // The names match the columns of Item_PriceSet, but intItemID carries the server's item id
    // here.
    table.setFields({{QStringLiteral("intID"), FieldType::Integer},
                     {QStringLiteral("intItemID"), FieldType::Integer},
                     {QStringLiteral("intPriceCate"), FieldType::Integer},
                     {QStringLiteral("intPriceType"), FieldType::Integer},
                     {QStringLiteral("intCardTypeID"), FieldType::Integer},
                     {QStringLiteral("decPrice"), FieldType::Float}});
    table.open();
    for (const ServerPrice &p : prices)
        table.appendRecord({p.id, p.itemId, p.cate, p.type, p.card, p.price});
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Result"), QStringLiteral("utf-8"));
    doc.documentElement().setAttribute(QStringLiteral("Succeed"), QStringLiteral("true"));
    // The rows hang under a PriceSet element, while the success flag sits on the root.
    QDomElement set = doc.createElement(QStringLiteral("PriceSet"));
    doc.documentElement().appendChild(set);
    Tvx_XMLTools::SaveDataSetToXml(set, table);
    return doc;
}

} // namespace

class PriceSyncStoreTest : public ItemsTest
{
protected:
    // The base SetUp must run first, because the store built here needs db() and m_dao from it.
    // Items the store asks to send are collected in m_queuedItems, apart from the prices, which
    // land in m_uploads.
    void SetUp() override
    {
        ItemsTest::SetUp();
        m_server.queueItem = [this](int id) { m_queuedItems << id; };
        m_sync = std::make_unique<PriceSyncStore>(db(), *m_dao, m_uploads, &m_server);
    }
    void mapItem(int localId, int globalId)
    {
        // Links a local item to its server id. Without such a row an item is sent along when
        // prices are queued, and a downloaded price for it counts as unmatched.
        db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, ?, ?)"),
                  {localId, globalId});
    }
    int price(int itemId, int cate, int type, int card, double value)
    {
        // Leaves intSGID unset, as for a price the server has not numbered yet. The returned local
        // id is the key expected in the upload queue.
        return insert(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, intCardTypeID, decPrice) "
                                     "values (?, ?, ?, ?, ?)"),
                      {itemId, cate, type, card, value});
    }
    // Item, category, type and card type together identify a price. The column name is pasted into
    // the SQL, so it must be a real column and not a value.
    QVariant stored(int itemId, int cate, int type, int card, const QString &column = QStringLiteral("decPrice"))
    {
        return db().scalar(QStringLiteral("select ") + column
                               + QStringLiteral(" from Item_PriceSet where intItemID=? and intPriceCate=? and "
                                                "intPriceType=? and intCardTypeID=?"),
                           {itemId, cate, type, card});
    }
    // Returns the queued keys in queue order and checks every entry on the way, so a call also
    // shows that nothing but price uploads with action 1 was queued. The checks do not stop the
    // loop, so the list is complete even when one fails.
    QList<int> priceUploads()
    {
        QList<int> keys;
        for (const RecordingUploadQueue::Entry &e : m_uploads.entries()) {
            EXPECT_EQ(e.tag, QStringLiteral("item_priceset"));
            EXPECT_EQ(e.action, 1);
            EXPECT_FALSE(e.updateKeyMap);
            keys << e.keyId;
        }
        return keys;
    }

    std::unique_ptr<PriceSyncStore> m_sync;
    FakeItemServer m_server;
    QList<int> m_queuedItems;
};

TEST_F(PriceSyncStoreTest, QueueingNoPricesQueuesNothing)
{
    EXPECT_EQ(m_sync->QueueAllPrices(), 0);
    EXPECT_TRUE(m_uploads.entries().isEmpty());
    EXPECT_TRUE(m_queuedItems.isEmpty());
}

TEST_F(PriceSyncStoreTest, QueueingSendsAnUnknownItemOnceBeforeItsPrices)
{
    const int known = item(0, QStringLiteral("001"), QStringLiteral("剪发"));
    const int unknown = item(0, QStringLiteral("002"), QStringLiteral("烫发"));
    // Only this item gets a server id. The other one has two prices, placed before and after this
    // item's price, which would reveal a second sending.
    mapItem(known, 900);
    const int p1 = price(unknown, 1, 1, 0, 30);
    const int p2 = price(known, 1, 1, 0, 20);
    const int p3 = price(unknown, 2, 2, 0, 25);
    QList<std::pair<int, int>> progress;
    // The result counts prices, not items: three prices over two items give 3. Progress is
    // reported after each price, starting at 1 and ending at the total.
    EXPECT_EQ(m_sync->QueueAllPrices([&](int done, int count) { progress.append({done, count}); }), 3);
    EXPECT_EQ(m_queuedItems, QList<int>{unknown});
    EXPECT_EQ(priceUploads(), (QList<int>{p1, p2, p3}));
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST_F(PriceSyncStoreTest, OwnPricesAreAddedWithTheServerIdAndNotQueued)
{
    const int a = item(0, QStringLiteral("001"), QStringLiteral("剪发"));
    mapItem(a, 900);
    // The last argument false means the shop's own prices. Both server items 900 resolve to the
    // same local item, and the rows differ by type and card type, so two prices are added.
    const auto summary = m_sync->ApplyDownloadedPrices(priceReply({{71, 900, 1, 1, 0, 30.5}, {72, 900, 1, 3, 4, 28}}), false);
    EXPECT_EQ(summary.added, 2);
    EXPECT_EQ(summary.Text(), text("增加价格设置 2 个"));
    EXPECT_DOUBLE_EQ(stored(a, 1, 1, 0).toDouble(), 30.5);
    // The server's row id 72 is kept with the price, so the local row stays tied to the server's
    // copy.
    EXPECT_EQ(stored(a, 1, 3, 4, QStringLiteral("intSGID")).toInt(), 72);
    // These prices came from the shop's own data on the server, so adding them must not send them
    // back.
    EXPECT_TRUE(m_uploads.entries().isEmpty());
}

TEST_F(PriceSyncStoreTest, SecondDownloadOfTheSamePricesChangesNothing)
{
    const int a = item(0, QStringLiteral("001"), QStringLiteral("剪发"));
    mapItem(a, 900);
    const QDomDocument reply = priceReply({{71, 900, 1, 1, 0, 30}, {72, 900, 2, 2, 0, 27}});
    m_sync->ApplyDownloadedPrices(reply, false);
    const auto again = m_sync->ApplyDownloadedPrices(reply, false);
    // Counts cannot be negative, so a zero sum means that each of the three is zero. A row found
    // with equal values is not counted as updated.
    EXPECT_EQ(again.added + again.updated + again.unmatched, 0);
    // With nothing to report the summary is empty, not a sentence full of zeros.
    EXPECT_TRUE(again.Text().isEmpty());
    EXPECT_EQ(count(QStringLiteral("Item_PriceSet")), 2);
}

TEST_F(PriceSyncStoreTest, SummaryCountsUpdatedAndUnmatchedPrices)
{
    const int a = item(0, QStringLiteral("001"), QStringLiteral("剪发"));
    mapItem(a, 900);
    price(a, 1, 1, 0, 20);
    // One row for each outcome: 71 finds the local price 20 and raises it to 35, 72 names item
    // 901, which has no link, and 73 has a type not stored yet and is added.
    const auto summary = m_sync->ApplyDownloadedPrices(
        priceReply({{71, 900, 1, 1, 0, 35}, {72, 901, 1, 1, 0, 10}, {73, 900, 1, 2, 0, 30}}), false);
    // The parts come in a fixed order, added, updated, unmatched, joined by a full-width comma.
    EXPECT_EQ(summary.Text(), text("增加价格设置 1 个，更新价格设置 1 个，有 1 个价格设置因为未找到相应项目而未处理"));
    EXPECT_DOUBLE_EQ(stored(a, 1, 1, 0).toDouble(), 35);
    // The update reuses the existing row and the unmatched price leaves none: one old row plus one
    // added makes 2.
    EXPECT_EQ(count(QStringLiteral("Item_PriceSet")), 2);
}

TEST_F(PriceSyncStoreTest, HeadShopPricesAreQueuedAndOtherCategoriesStay)
{
    const int a = item(0, QStringLiteral("001"), QStringLiteral("剪发"));
    mapItem(a, 900);
    // Category 2 does not occur in the reply, so this price must survive untouched; a download
    // does not clear out what it fails to mention.
    const int other = price(a, 2, 1, 0, 99);
    // Equals the second row of the reply, so it should be neither updated nor queued.
    const int same = price(a, 1, 2, 0, 15);
    const auto summary = m_sync->ApplyDownloadedPrices(priceReply({{81, 900, 1, 1, 0, 30}, {82, 900, 1, 2, 0, 15}}), true);
    EXPECT_EQ(summary.added, 1);
    EXPECT_EQ(summary.updated, 0);
    const int added = stored(a, 1, 1, 0, QStringLiteral("intID")).toInt();
    // Id 81 belongs to the head shop's row on the server. The branch takes the price as its own,
    // so the id is not stored.
    EXPECT_TRUE(stored(a, 1, 1, 0, QStringLiteral("intSGID")).isNull());
    // In contrast to own prices, a price taken from the head shop is queued, since the server does
    // not yet hold it for this shop. The unchanged one is left out.
    EXPECT_EQ(priceUploads(), QList<int>{added});
    EXPECT_DOUBLE_EQ(stored(a, 2, 1, 0).toDouble(), 99);
    EXPECT_NE(added, other);
    EXPECT_NE(added, same);
}

// Needs no fixture, because the parameter builders are static and touch no database.
TEST(PriceSyncParams, HeadShopFlagAndCategory)
{
    const struct
    {
        bool head;
        int cate;
        // The expected wire text: the flag travels as 0 or 1, not as true or false.
        const char *flag;
        const char *cateText;
    } cases[] = {{false, 0, "0", "0"}, {true, 3, "1", "3"}, {false, 10, "0", "10"}};
    for (const auto &c : cases) {
        // Built with the program's own SetParamValue, so the test pins names and values without
        // repeating the separator format.
        QString expected;
        Tvx_StrTools::SetParamValue(expected, QStringLiteral("FromHeadShop"), QString::fromLatin1(c.flag));
        Tvx_StrTools::SetParamValue(expected, QStringLiteral("PriceCate"), QString::fromLatin1(c.cateText));
        EXPECT_EQ(PriceSyncStore::DownloadParams(c.head, c.cate), expected);
    }
    // Deleting names category 0, meaning all categories, and carries no FromHeadShop parameter.
    QString del;
    Tvx_StrTools::SetParamValue(del, QStringLiteral("PriceCate"), QStringLiteral("0"));
    EXPECT_EQ(PriceSyncStore::DeleteParams(), del);
}

// The dialog: what each button asks, calls and says.
class PriceSyncFormTest : public PriceSyncStoreTest
{
protected:
    // Fills the services the dialog works with and replaces the remote calls by scripted ones. The
    // handlers read the members when called, so a test can change the outcome or failure between
    // clicks.
    void SetUp() override
    {
        PriceSyncStoreTest::SetUp();
        m_stores = std::make_unique<ItemStores>(db());
        m_services.stores = m_stores.get();
        m_services.dao = m_dao.get();
        m_services.baseData = m_baseData.get();
        m_services.uploads = &m_uploads;
        m_server.WireInto(m_services);
        // The direct call reports failure by throwing, unlike remoteCallWaiting, which returns a
        // code and an error text. Calls are logged as verb, bar and parameters.
        m_server.remoteCall = [this](const QString &verb, const QString &params) {
            m_calls << verb + QLatin1Char('|') + params;
            if (!m_failure.isEmpty())
                throw Exception(m_failure);
            return QDomDocument();
        };
        // The worker runs here; the outcome is the one the test scripts.
        m_server.runWaiting = [this](const QString &waitText, int, int, const std::function<void()> &work,
                                     QString &errorText) {
            m_waitTexts << waitText;
            // Other outcomes skip the work, so a scripted failure or stop queues nothing and only
            // the dialog's reaction is tested.
            if (m_workOutcome == 1)
                work();
            errorText = m_failure;
            return m_workOutcome;
        };
        m_server.waitProgress = [this](int, int maximum, int position) {
            // The maximum arrives before the position, but the log puts the position first: 1 of 3
            // reads 1/3.
            m_progress << QStringLiteral("%1/%2").arg(position).arg(maximum);
        };
        m_server.remoteCallWaiting = [this](const QString &verb, const QString &params, const QString &waitText,
                                            QDomDocument &reply, QString &errorText) {
            m_calls << verb + QLatin1Char('|') + params;
            m_waitTexts << waitText;
            // The reply is handed over whatever the outcome, so the dialog has to judge by the
            // returned code.
            reply = m_reply;
            errorText = m_failure;
            return m_outcome;
        };
    }

    std::unique_ptr<ItemStores> m_stores;
    ItemsServices m_services;
    QStringList m_calls;
    QStringList m_waitTexts;
    QDomDocument m_reply;
    // Shared by all three scripted calls: thrown by remoteCall, and returned as the error text by
    // the two waiting ones.
    QString m_failure;
    // Outcome of remoteCallWaiting. The dialog takes 1 as done, 2 as failed with an error text, 3
    // as stopped by the user, and 0 as an unknown error.
    int m_outcome = 1;
    // The same codes for runWaiting, kept apart so that downloading and queueing can be scripted
    // independently.
    int m_workOutcome = 1;
    QStringList m_progress;
};

TEST_F(PriceSyncFormTest, DownloadingHeadShopPricesOfOneCategory)
{
    const int a = item(0, QStringLiteral("001"), QStringLiteral("剪发"));
    mapItem(a, 900);
    // Item 901 has no link, so this reply yields one added and one unmatched price, as the closing
    // message must say.
    m_reply = priceReply({{81, 900, 3, 1, 0, 30}, {82, 901, 3, 1, 0, 12}});
    Tfm_PriceCategorySyncServer form(m_services, nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The entry for all categories plus ten single ones. The index therefore equals the category
    // number, and index 3 asks for category 3.
    ASSERT_EQ(form.ComboBox_HeadCate->count(), 11);
    EXPECT_EQ(form.ComboBox_HeadCate->itemText(0), text("全部种类"));
    form.ComboBox_HeadCate->setCurrentIndex(3);
    shot(form, "Tfm_PriceCategorySyncServer");
    MessageService::Script script;
    // The answer must be in place before the click, because the click runs the handler at once and
    // the question is asked inside it.
    script.answer(MessageService::Answer::Yes);
    form.Button_DownloadHead->click();
    // The script records both messages in order: the question, then the result with the store's
    // summary after the colon.
    EXPECT_EQ(script.texts(), (QStringList{text("确定从服务端下载总店价格数据吗 ?"),
                                           text("从服务端下载项目价格数据完成：增加价格设置 1 个，"
                                                "有 1 个价格设置因为未找到相应项目而未处理")}));
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("shop_downloaditempricedata|")
                                   + PriceSyncStore::DownloadParams(true, 3)});
    EXPECT_EQ(m_waitTexts, QStringList{text("正在从服务端下载项目价格数据")});
    // One upload for the added price; the unmatched one is not queued.
    EXPECT_EQ(priceUploads().size(), 1);
}

TEST_F(PriceSyncFormTest, FailedAndStoppedDownloadsSaySo)
{
    const struct
    {
        int outcome;
        const char *failure;
        // Only outcome 2 puts the error text into the message. Outcomes 3 and 0 have fixed
        // wording.
        const char *said;
    } cases[] = {{2, "网络不通", "下载数据出错：网络不通"},
                 {3, "", "操作被人工中断，可能有部分操作已成功"},
                 {0, "", "未知错误"}};
    for (const auto &c : cases) {
        m_outcome = c.outcome;
        m_failure = text(c.failure);
        // A new dialog for each case, so no state carries over from the one before.
        Tfm_PriceCategorySyncServer form(m_services, nullptr);
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes);
        form.Button_DownloadOwn->click();
        EXPECT_EQ(script.texts(), (QStringList{text("确定从服务端下载本店价格数据吗 ?"), text(c.said)}));
    }
    // None of the three outcomes may apply prices.
    EXPECT_EQ(count(QStringLiteral("Item_PriceSet")), 0);
}

TEST_F(PriceSyncFormTest, QueueingAndDeletingOnTheServer)
{
    const int a = item(0, QStringLiteral("001"), QStringLiteral("剪发"));
    const int p = price(a, 1, 1, 0, 20);
    Tfm_PriceCategorySyncServer form(m_services, nullptr);
    MessageService::Script script;
    // Declining must leave the queue empty. The single wait text checked further down also shows
    // that the worker was not started here.
    script.answer(MessageService::Answer::No);
    form.Button_Upload->click();
    EXPECT_TRUE(m_uploads.entries().isEmpty());
    // Drops the recorded question, so the next check sees the messages of one click only.
    script.clear();
    script.answer(MessageService::Answer::Yes);
    form.Button_Upload->click();
    EXPECT_EQ(script.texts(), (QStringList{text("确定上传客户端全部价格数据到服务端吗 ?"),
                                           text("操作完成，已将需上传的数据压入上传队列，数据将异步上传到服务端")}));
    // The item has no server id, so it is sent along with its price.
    EXPECT_EQ(m_queuedItems, QList<int>{a});
    EXPECT_EQ(priceUploads(), QList<int>{p});
    EXPECT_EQ(m_waitTexts, QStringList{text("正在将需上传的数据压入上传队列")});
    EXPECT_EQ(m_progress, QStringList{QStringLiteral("1/1")});

    script.clear();
    script.answer(MessageService::Answer::Yes);
    form.Button_Delete->click();
    EXPECT_EQ(script.texts(), (QStringList{text("确定从服务端删除本店上传的全部项目价格吗 ?"), text("删除项目价格操作完成")}));
    // The log holds just this entry, so queueing made no direct call to the server.
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("shop_deleteallitempricedata|") + PriceSyncStore::DeleteParams()});
    // The delete concerns the server's copy; the local price stays.
    EXPECT_EQ(count(QStringLiteral("Item_PriceSet")), 1);

    // From here on remoteCall throws this text, and the dialog shows it as it stands, without the
    // prefix that a failed download gets.
    m_failure = text("没有找到本店");
    script.clear();
    script.answer(MessageService::Answer::Yes);
    form.Button_Delete->click();
    EXPECT_EQ(script.texts(), (QStringList{text("确定从服务端删除本店上传的全部项目价格吗 ?"), text("没有找到本店")}));
}

TEST_F(PriceSyncFormTest, AFailedOrStoppedQueueingSaysSo)
{
    const struct
    {
        int outcome;
        const char *failure;
        // The wording differs slightly from the download messages, for example in the prefix of a
        // failure, so the two sets cannot share their texts.
        const char *said;
    } cases[] = {{2, "磁盘已满", "操作失败：磁盘已满"},
                 {3, "", "操作被人工终止，可能有部分操作已经成功"},
                 {0, "", "未知错误"}};
    for (const auto &c : cases) {
        // With an outcome other than 1 the work is skipped, so the test needs no items or prices.
        m_workOutcome = c.outcome;
        m_failure = text(c.failure);
        Tfm_PriceCategorySyncServer form(m_services, nullptr);
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes);
        form.Button_Upload->click();
        EXPECT_EQ(script.texts(), (QStringList{text("确定上传客户端全部价格数据到服务端吗 ?"), text(c.said)}));
    }
}

TEST_F(PriceSyncFormTest, TheAutoUploadSwitchComesBackInTheFlag)
{
    // Starting from both values shows that the box is set from the flag; a box that always opened
    // unchecked would fail for true.
    for (const bool start : {false, true}) {
        bool flag = start;
        // Must be registered before ShowSync, which does not return until the dialog closes. The
        // accept call is what ends it.
        onNextModal<Tfm_PriceCategorySyncServer>([](Tfm_PriceCategorySyncServer *d) {
            d->CheckBox_AutoUpload->click();
            d->accept();
        });
        // The flag is passed in as the starting state and overwritten with the result. One click
        // turns it, so false comes back as true and true as false.
        Tfm_PriceCategorySyncServer::ShowSync(m_services, flag, nullptr);
        EXPECT_EQ(flag, !start);
    }
}

} // namespace quellix::test
