// The item synchronisation dialog and the comparison form, driven offscreen
// against the stand-in server: what each button asks, calls, writes and says.
#include "tests/items/ChainFixture.h"
#include "tests/items/FakeItemServer.h"
#include "tests/testmain/FakeRunContext.h"
#include "items/ItemStores.h"
#include "tests/testmain/FormDriving.h"

#include "core/gui/MessageService.h"
#include "items/ItemSyncStore.h"
#include "items/ui/ItemsForms.h"
#include "items/ui/Tfm_ClientSvrItemCompare.h"
#include "items/ui/Tfm_ItemDataSync.h"

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

namespace quellix::test {

// Gives each of the two shops a complete set of services for the dialogs. The upload queues and
// remotes are the real ones, while the fakes in between record what the forms call.
class ItemDataSyncFormTest : public ChainShopsTest
{
protected:
    void SetUp() override
    {
        ChainShopsTest::SetUp();
        // A failed ASSERT in the base SetUp ends only that function. Without this check the lines
        // below would dereference remotes or queues that were never created.
        if (HasFatalFailure())
            return;
        // Has to be set before a form logs, because Log writes through this pointer without
        // checking it.
        m_run.lines = &m_logs;
        m_head = servicesFor(db(), *m_dao, *m_queue, *m_headSvr);
        m_branch = servicesFor(branchDb(), *m_branchDao, *m_branchQueue, *m_branchSvr);
    }
    // Builds the services of one shop. The callbacks keep references to the queue and the remote,
    // so the result may be used only until TearDown releases them. Both shops share the call, wait
    // text and log lists, so an index into these counts the entries of both.
    ItemsServices servicesFor(DbConnection &shopDb, Tdm_DAO &dao, Tdm_UploadRecords &queue, Tdm_RemoteSvr &svr)
    {
        ItemsServices s;
        // The services hold plain pointers to these objects. Keeping each one behind a unique_ptr
        // leaves its address unchanged when the vector grows for the second shop.
        m_stores.push_back(std::make_unique<ItemStores>(shopDb));
        m_servers.push_back(std::make_unique<FakeItemServer>());
        FakeItemServer &f = *m_servers.back();
        f.WireInto(s);
        s.runContext = &m_run;
        s.stores = m_stores.back().get();
        s.dao = &dao;
        s.uploads = &queue;
        f.remoteCall = [this, &svr](const QString &verb, const QString &params) {
            // Noted before the call is made, so a call that fails is recorded as well.
            m_calls << verb + QLatin1Char('|') + params;
            return svr.CommonRemoteCallSync(verb, params);
        };
        f.remoteCallWaiting = [this, &svr](const QString &verb, const QString &params, const QString &waitText,
                                           QDomDocument &reply, QString &errorText) {
            m_calls << verb + QLatin1Char('|') + params;
            m_waitTexts << waitText;
            // Reports 1 when the call completes and 2 when it throws, with the reason in
            // errorText, so a failure reaches the form as a result and not as an exception.
            try {
                reply = svr.CommonRemoteCallSync(verb, params);
                return 1;
            } catch (const Exception &e) {
                errorText = e.message();
                return 2;
            }
        };
        f.uploadAllItems = [&queue](bool asynchronous, bool skipStopped) { queue.UploadAllItems(asynchronous, skipStopped); };
        f.addGlobalKeyCorr = [&queue](int t, int g, const QString &guid) { queue.AddGlobalKeyCorr(t, g, guid); };
        // Lets the queue's fake server fetch the key set through the same shop's remote, so a
        // rebuild reads this shop's keys and not the other's.
        uploadServerOf(queue).keySet = [&svr] { return svr.GetClientSvrDataCorrSet(); };
        f.rebuildKeyCorr = [&queue] { queue.RebuildKeyCorr(); };
        // The worker runs here: the tests look at its end, not its thread.
        f.runWaiting = [this](const QString &waitText, int, int, const std::function<void()> &work, QString &errorText) {
            // Both times are ignored, and an exception from the work becomes result 2 with its
            // text, as in the waiting call above.
            m_waitTexts << waitText;
            try {
                work();
                return 1;
            } catch (const Exception &e) {
                errorText = e.message();
                return 2;
            }
        };
        return s;
    }
    // Two public items and a private one, uploaded by the head shop.
    void headItems()
    {
        const int cate = entry(3, QStringLiteral("0101"), text("烫染"));
        // A01 and A02 receive the global codes GA01 and GA02, which makes them public; A03 is left
        // without one.
        for (const char *code : {"A01", "A02", "A03"}) {
            const int id = item(0, QString::fromLatin1(code), text("项目") + QString::fromLatin1(code), false, cate);
            if (QString::fromLatin1(code) != QStringLiteral("A03"))
                db().exec(QStringLiteral("update ProductItem set vhrGlobalCode=? where intID=?"),
                          {QStringLiteral("G") + QString::fromLatin1(code), id});
        }
        // The asynchronous upload only queues the rows, and drain then sends them. Afterwards the
        // key map holds four rows: the category and three items.
        m_queue->UploadAllItems(true, true);
        drain(*m_queue);
    }
    static void click(QPushButton *button, const QList<MessageService::Answer> &answers, MessageService::Script &script)
    {
        // Texts of earlier clicks are dropped and the answers queued before the click, because the
        // form asks its questions while click is running. The texts read afterwards therefore
        // belong to this click alone.
        script.clear();
        for (MessageService::Answer a : answers)
            script.answer(a);
        button->click();
    }

    std::vector<std::unique_ptr<ItemStores>> m_stores;
    std::vector<std::unique_ptr<FakeItemServer>> m_servers;
    // The log keeps "level:text" lines.
    struct LevelLog : FakeRunContext
    {
        // Not owned; SetUp points it at m_logs.
        QStringList *lines = nullptr;
        void Log(const QString &text, int level) override { *lines << QStringLiteral("%1:%2").arg(level).arg(text); }
    } m_run;
    ItemsServices m_head;
    ItemsServices m_branch;
    // Plain and waiting calls in the order they were made, each as the verb, a bar and the
    // parameters.
    QStringList m_calls;
    QStringList m_waitTexts;
    QStringList m_logs;
};

TEST_F(ItemDataSyncFormTest, UploadingAllAndTakingTheOwnItemsBack)
{
    const int cate = entry(3, QStringLiteral("0101"), text("烫染"));
    // One active and one disabled item, so that the option to skip disabled items makes a visible
    // difference.
    item(0, QStringLiteral("A01"), text("洗剪吹"), false, cate);
    item(0, QStringLiteral("A02"), text("旧项目"), true, cate);
    Tfm_ItemDataSync form(m_head, nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    shot(form, "Tfm_ItemDataSync");
    // Each group's explanation is read whole, however its column is cut.
    for (QLabel *label : form.findChildren<QLabel *>())
        if (label->wordWrap() && label->isVisible())
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    EXPECT_TRUE(form.CheckBox_Asynchronous->isChecked());
    EXPECT_TRUE(form.CheckBox_SkipStopped->isChecked());
    EXPECT_TRUE(form.Radio_HeadCommonOnly->isChecked());
    // The focus walks the groups in their numbered order.
    EXPECT_EQ(form.Button_DownloadOwn->nextInFocusChain(), form.Radio_HeadAll);
    EXPECT_EQ(form.Button_DownloadHead->nextInFocusChain(), form.Button_Compare);
    MessageService::Script script;
    click(form.Button_UploadAll, {}, script);
    EXPECT_EQ(script.texts(), QStringList{text("全部项目已提交上传，依据项目数据的多少以及其他的因素，上传完成时间不确定")});
    EXPECT_TRUE(form.Button_UploadAll->isEnabled());
    // The message above only confirms the submission, so the key map fills when the passes run
    // here.
    drain(*m_queue);
    EXPECT_EQ(count(QStringLiteral("Sys_GlobalKeyCorrRecords")), 2);  // the active item and its category

    form.CheckBox_Asynchronous->setChecked(false);
    form.CheckBox_SkipStopped->setChecked(false);
    // No drain follows this time: the synchronous upload is finished when the click returns. The
    // disabled item now goes along, which raises the key map from 2 rows to 3.
    click(form.Button_UploadAll, {}, script);
    EXPECT_EQ(script.texts(), QStringList{text("全部项目上传已完成")});
    EXPECT_EQ(count(QStringLiteral("Sys_GlobalKeyCorrRecords")), 3);

    // Both the items and their keys are removed, so what is counted below can only have come from
    // the server.
    db().exec(QStringLiteral("delete from ProductItem"));
    db().exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords"));
    click(form.Button_DownloadOwn, {}, script);
    EXPECT_EQ(script.texts(), QStringList{text("从服务端下载全部项目完成")});
    EXPECT_EQ(m_logs, QStringList{text("1:从服务端下载全部项目")});
    EXPECT_EQ(count(QStringLiteral("ProductItem")), 2);
    // The disabled state survives the trip to the server and back.
    EXPECT_EQ(count(QStringLiteral("ProductItem"), QStringLiteral("bitIsStop<>0")), 1);
    EXPECT_TRUE(form.Button_DownloadOwn->isEnabled());
}

TEST_F(ItemDataSyncFormTest, TheBranchDownloadsTheHeadShopsItemsAndSaysWhichOnes)
{
    headItems();
    Tfm_ItemDataSync branch(m_branch, nullptr);
    MessageService::Script script;
    // The dialog starts with the public items only, so the branch receives two of the three.
    click(branch.Button_DownloadHead, {}, script);
    EXPECT_EQ(script.texts(), QStringList{text("从服务端下载总店项目(仅公共)数据完成")});
    EXPECT_EQ(branchDb().scalar(QStringLiteral("select count(*) from ProductItem")).toInt(), 2);
    branch.Radio_HeadAll->setChecked(true);
    // The second download covers all items, yet the total is 3 and not 5: the two already present
    // are matched and not inserted again.
    click(branch.Button_DownloadHead, {}, script);
    EXPECT_EQ(script.texts(), QStringList{text("从服务端下载总店项目数据完成")});
    EXPECT_EQ(branchDb().scalar(QStringLiteral("select count(*) from ProductItem")).toInt(), 3);
    EXPECT_EQ(m_logs, (QStringList{text("1:从服务端下载总店项目(仅公共)数据"), text("1:从服务端下载总店项目数据")}));
    // The first recorded call belongs to the download of public items.
    EXPECT_EQ(m_calls.value(0), QStringLiteral("Shop_DownloadHeadShopItems|") + ItemSyncStore::DownloadParams(true, true));

    // The head shop has no head shop of its own.
    Tfm_ItemDataSync head(m_head, nullptr);
    // The server's refusal is shown after the form's own prefix, and the button must be usable
    // again after the failure.
    click(head.Button_DownloadHead, {}, script);
    EXPECT_EQ(script.texts(), QStringList{text("从服务端下载数据失败：本店没有总店")});
    EXPECT_TRUE(head.Button_DownloadHead->isEnabled());
}

TEST_F(ItemDataSyncFormTest, DeletingUnreferencedItemsClearsOnlyTheItemKeyMaps)
{
    headItems();
    // Keys of two other tables, which must outlive the deletion. With the four rows from headItems
    // the map holds six.
    db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, uGUID, intLocalKey, intGlobalKey) values "
                             "(63, 'E000000000000001', 1, 501), (64, 'J000000000000001', 2, 502)"));
    Tfm_ItemDataSync form(m_head, nullptr);
    MessageService::Script script;
    // Declining the question has to end the command before anything reaches the server.
    click(form.Button_DeleteNonRef, {MessageService::Answer::No}, script);
    EXPECT_TRUE(m_calls.isEmpty());
    click(form.Button_DeleteNonRef, {MessageService::Answer::Yes}, script);
    EXPECT_EQ(script.texts(), (QStringList{text("确定删除本店在服务端的全部未引用项目吗 ?"),
                                           text("从服务端删除本店未被引用的全部项目(或项目分类)完成")}));
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("Shop_DeleteAllNonRefItems|")});
    EXPECT_EQ(m_logs, QStringList{text("1:删除本店在服务端的全部未被引用的项目(或项目分类)")});
    // Of the six rows the four for items and categories, tables 46 and 47, are gone and the two
    // added above remain.
    EXPECT_EQ(count(QStringLiteral("Sys_GlobalKeyCorrRecords")), 2);
    EXPECT_EQ(count(QStringLiteral("Sys_GlobalKeyCorrRecords"), QStringLiteral("intTableID in (46, 47)")), 0);
    // Nothing is left on the server to compare with.
    m_calls.clear();
    // The recorded calls were cleared just before, so index 1 is the second call of this click.
    // The wait texts were not cleared, so their index counts from the start of the test.
    click(form.Button_DeleteServerOnly, {MessageService::Answer::Yes}, script);
    EXPECT_EQ(script.texts(), (QStringList{text("确定删除在服务端有在本地找不到对应的服务端项目吗 ?"), text("项目删除完成")}));
    EXPECT_EQ(m_calls.value(1), QStringLiteral("shop_deletespecifyitemset|") + ClientSvrItemCompareStore::DeleteParams(QString()));
    EXPECT_EQ(m_waitTexts.value(1), text("将服务端有本地没有的项目提交到服务端删除"));
}

TEST_F(ItemDataSyncFormTest, TheRepairWithoutCountedItemsSaysSo)
{
    headItems();
    Tfm_ItemDataSync form(m_head, nullptr);
    // Empties the key map so that its refill by the repair can be seen.
    db().exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords"));
    MessageService::Script script;
    click(form.Button_RepairTimeItems, {}, script);
    EXPECT_EQ(script.texts(), QStringList{text("当前没有套餐卡计次项目")});
    // The key map is rebuilt first and the counted items are fetched for comparison after it; the
    // form gets this far even when there are none.
    EXPECT_EQ(m_waitTexts, (QStringList{text("正在重构服务端与客户端数据对应关系"),
                                        text("从服务端下载套餐卡计次项目数据到本地进行比对")}));
    // The rebuild brought the item keys back from the server.
    EXPECT_EQ(count(QStringLiteral("Sys_GlobalKeyCorrRecords")), 4);
}

TEST_F(ItemDataSyncFormTest, TheComparisonFiltersItsRows)
{
    headItems();
    // A product added after the upload, so it exists only on the local side.
    item(1, QStringLiteral("B01"), text("洗发水"));
    // Moves the global key of A02 away from the server's, for example from 7 to 1007, so the pair
    // no longer corresponds.
    db().exec(QStringLiteral("update Sys_GlobalKeyCorrRecords set intGlobalKey=intGlobalKey+1000 where intTableID=46 and "
                             "intLocalKey=(select intID from ProductItem where vhrCode='A02')"));
    // Removes A03 locally while the server keeps it, which makes it the server-only row.
    db().exec(QStringLiteral("delete from ProductItem where vhrCode='A03'"));
    Tfm_ItemDataSync sync(m_head, nullptr);
    QStringList shown;
    QList<int> counts;
    // The comparison opens as a modal dialog during the click further down, so everything done
    // with it has to be prepared here.
    onNextModal<Tfm_ClientSvrItemCompare>([&](Tfm_ClientSvrItemCompare *d) {
        d->resize(900, 420);
        shot(*d, "Tfm_ClientSvrItemCompare");
        counts << d->Model->rowCount();  // services, all sides
        // Joins the code in column 1 with the check mark in column 8, as in A01:1 for a checked
        // row.
        for (int r = 0; r < d->Model->rowCount(); ++r)
            shown << d->Model->item(r, 1)->text() + QLatin1Char(':')
                         + (d->Model->item(r, 8)->data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("1")
                                                                                                   : QStringLiteral("0"));
        d->ComboBox_Existence->setCurrentIndex(5);  // server only
        counts << d->Model->rowCount();
        d->ComboBox_Existence->setCurrentIndex(6);  // broken correspondence
        counts << d->Model->rowCount();
        // The filters work together, so the existence filter goes back to showing everything
        // before the next one is tried.
        d->ComboBox_Existence->setCurrentIndex(0);
        // Leaves A03 alone, the one service without a global code.
        d->Radio_NonPublicOnly->setChecked(true);
        counts << d->Model->rowCount();
        // The code filter is lifted again, so that the single product B01 is counted without it.
        d->Radio_AllCodes->setChecked(true);
        d->Radio_Products->setChecked(true);
        counts << d->Model->rowCount();
        // The category list follows the chosen item type: the only category belongs to services,
        // so one entry is left for products.
        counts << d->ComboBox_Category->count();
        d->Radio_Services->setChecked(true);
        d->ComboBox_Category->setCurrentIndex(1);  // a category hides the server-only rows
        // A01 and A02 remain; A03 has no local row that could belong to the category.
        counts << d->Model->rowCount();
        d->accept();
    });
    MessageService::Script script;
    click(sync.Button_Compare, {}, script);
    EXPECT_TRUE(script.texts().isEmpty());
    EXPECT_EQ(m_waitTexts, QStringList{text("从服务端下载所有项目(服务项目和产品项目)数据用于与本地项目数据进行比较")});
    // Only A01 is still intact on both sides, and it is the only row that is checked.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("A01:1"), QStringLiteral("A02:0"), QStringLiteral("A03:0")}));
    // In order: all services 3, server only 1, broken correspondence 1, not public 1, products 1,
    // category entries for products 1, services of the category 2.
    EXPECT_EQ(counts, (QList<int>{3, 1, 1, 1, 1, 1, 2}));
}

} // namespace quellix::test
