// The data behind the item list, the item editor, the package inner items
// and the price editor, over a temporary database.
#include "tests/items/FakeItemServer.h"
#include "tests/testmain/FakeRunContext.h"
#include "ItemsFixture.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "items/IProductStock.h"
#include "items/ItemPriceStore.h"
#include "items/PackageInnerItemsStore.h"
#include "items/ProductItemListStore.h"
#include "items/ProductItemStore.h"
#include "items/SvrItemOperateStore.h"

#include <QMap>

using namespace quellix;
using namespace quellix::test;

namespace {

// Notes the product ids in call order and rebuilds nothing, so a test can compare exactly what was
// asked for.
class RecordingStock : public IProductStock
{
public:
    void RebuildProductStock(int productId) override { rebuilt << productId; }
    QList<int> rebuilt;
};

// Reads the codes row by row in the table's order without moving its current record. It serves
// item lists and step lists alike, since both have a vhrCode field.
QStringList codesOf(MemTable &list)
{
    QStringList codes;
    for (int r = 0; r < list.rowCount(); ++r)
        codes << list.textAt(r, list.fieldIndex(QStringLiteral("vhrCode")));
    return codes;
}

// A reply of the server's generic call holding the extra account categories:
// id, name, status, life days, fund-once-only.
QDomDocument extraAccounts(const QList<QVariantList> &rows)
{
    MemTable table;
    // The date field is declared but gets no value from the rows passed in, so a category here can
    // be limited by days only.
    table.setFields({{QStringLiteral("intID"), FieldType::Integer},
                     {QStringLiteral("vhrName"), FieldType::WideString, 50},
                     {QStringLiteral("intStatus"), FieldType::Integer},
                     {QStringLiteral("intLifeLimitDays"), FieldType::Integer},
                     {QStringLiteral("dtmLifeLimitDate"), FieldType::DateTime},
                     {QStringLiteral("intFundOnceOnly"), FieldType::Integer}});
    table.open();
    // Each row must bring five values. An empty date is slipped in before the last one, so r[4]
    // lands in the sixth field, the fund-once-only flag.
    for (const QVariantList &r : rows)
        table.appendRecord({r[0], r[1], r[2], r[3], QVariant(), r[4]});
    // The reply has the same outer form as a plain success, with the rows of the table saved under
    // the root element.
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Result"), QStringLiteral("utf-8"));
    doc.documentElement().setAttribute(QStringLiteral("Succeed"), QStringLiteral("true"));
    doc.documentElement().setAttribute(QStringLiteral("Cause"), QString());
    Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), table);
    return doc;
}

} // namespace

// Drives the list store with a recording stock and a fake server. m_list is declared last and
// therefore destroyed first, before the stock and the server it was made with.
class ItemListStoreTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        m_server.queueItem = [this](int id) { m_queuedItems << id; };
        m_list = std::make_unique<ProductItemListStore>(db(), *m_baseData, &m_server, m_stock);
    }
    // Loads into a new table on each call, so no row of an earlier filter can show up in a later
    // result.
    QStringList listed(int mode, bool showStopped, const ProductItemListStore::Filter &filter)
    {
        MemTable table;
        m_list->Load(table, mode, showStopped, filter);
        return codesOf(table);
    }

    RecordingStock m_stock;
    FakeItemServer m_server;
    QList<int> m_queuedItems;
    std::unique_ptr<ProductItemListStore> m_list;
};

TEST_F(ItemListStoreTest, QuickFindTakesQuotesAndWildcardsAsPlainText)
{
    item(0, QStringLiteral("0001"), text("王's 洗发"));
    // The items come in pairs that a wildcard would mix up. "100%" as a pattern would also find
    // "1000套餐", and "_" as a pattern would match any character and not just the one in "A_B". The
    // last two items contain 's as well, but one is stopped and one is a product, so neither may
    // appear among the services in use.
    item(0, QStringLiteral("0002"), text("折扣100%套餐"));
    item(0, QStringLiteral("0003"), text("1000套餐"));
    item(0, QStringLiteral("0004"), text("A_B"));
    item(0, QStringLiteral("0005"), text("AXB"));
    item(0, QStringLiteral("0006"), text("剪发"), false, 0, QStringLiteral("69001"), QStringLiteral("JF"));
    item(0, QStringLiteral("0007"), text("停用的's"), true);
    item(1, QStringLiteral("0008"), text("产品's"));
    // A key as the user types it and the codes expected for it, in list order. The key that looks
    // like a piece of SQL must find nothing; if it became part of the statement, its condition
    // would hold for all rows.
    struct Case
    {
        const char *key;
        QStringList codes;
    } cases[] = {
        {"'s", {QStringLiteral("0001")}},
        {"100%", {QStringLiteral("0002")}},
        {"%", {QStringLiteral("0002")}},
        {"_", {QStringLiteral("0004")}},
        {"jf", {QStringLiteral("0006")}},        // short codes compare case-blind
        {"69001", {QStringLiteral("0006")}},     // the bar code, whole
        {"6900", {}},                             // never a part of the bar code
        {"' or 1=1 --", {}},
        {"   ", {"0001", "0002", "0003", "0004", "0005", "0006"}},  // blanks list all
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(0, false, ProductItemListStore::QuickFindFilter(QString::fromUtf8(c.key))), c.codes) << c.key;
    // The stopped list replaces the normal one: 0001 also contains 's but is in use, so it is not
    // returned.
    EXPECT_EQ(listed(0, true, ProductItemListStore::QuickFindFilter(QStringLiteral("'s"))), QStringList{"0007"});
}

TEST_F(ItemListStoreTest, CategoryFilterAndTheTopNode)
{
    // The helper returns the id of the new category; the filter takes that id as text.
    const int hair = entry(3, QStringLiteral("00301"), text("美发"));
    item(0, QStringLiteral("0001"), text("剪发"), false, hair);
    item(0, QStringLiteral("0002"), text("护理"));
    EXPECT_EQ(listed(0, false, ProductItemListStore::CategoryFilter(QString::number(hair))), QStringList{"0001"});
    // "0" and an empty key both mean no restriction by category, so the item that belongs to no
    // category is listed too.
    EXPECT_EQ(listed(0, false, ProductItemListStore::CategoryFilter(QStringLiteral("0"))), (QStringList{"0001", "0002"}));
    EXPECT_EQ(listed(0, false, ProductItemListStore::CategoryFilter(QString())), (QStringList{"0001", "0002"}));
}

TEST_F(ItemListStoreTest, StopOrEnableFlipsTheFlagAndQueuesTheItem)
{
    const int id = item(0, QStringLiteral("0001"), text("剪发"));
    // The result is the new state: true once the item is stopped, false when the second call puts
    // it back in use. Both directions have to reach the server, hence the id twice in the queue.
    EXPECT_TRUE(m_list->ToggleStop(id));
    EXPECT_TRUE(m_list->IsStopped(id));
    EXPECT_FALSE(m_list->ToggleStop(id));
    EXPECT_EQ(m_queuedItems, (QList<int>{id, id}));
}

TEST_F(ItemListStoreTest, RenumberingNumbersEveryItemOfTheModeInOneGoAndQueuesThem)
{
    codeRule(text("服务项目编码"), text("无"), QStringLiteral("1"), QStringLiteral("4"));
    // The old codes are chosen to have no influence: one is no number, one is far too high. The
    // second service is stopped, and the product shares the table but belongs to the other mode.
    const int a = item(0, QStringLiteral("X9"), text("剪发"));
    const int b = item(0, QStringLiteral("0500"), text("停用"), true);
    const int p = item(1, QStringLiteral("0077"), text("产品"));
    m_list->RenumberCodes(0);
    // The inner query sorts by id before the codes are joined, so the text shows who got which
    // number: the first service 0001, the stopped one 0002.
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(vhrCode) from (select vhrCode from ProductItem "
                                         "where intDataType=0 order by intID)")).toString(),
              QStringLiteral("0001,0002"));
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrCode from ProductItem where intID=?"), {p}).toString(),
              QStringLiteral("0077"));
    // In id order and without the product, whose code was not touched either.
    EXPECT_EQ(m_queuedItems, (QList<int>{a, b}));
}

TEST_F(ItemListStoreTest, RenumberingWithoutACodeRuleChangesNothing)
{
    // Takes the rule away, so there is nothing to number by. The call has to fail before the first
    // item is changed or queued.
    dropCodeRule(text("服务项目编码"));
    item(0, QStringLiteral("X9"), text("剪发"));
    expectRaises([&] { m_list->RenumberCodes(0); }, text("没有设置项目编码规则,不能重新计算编码"));
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrCode from ProductItem")).toString(), QStringLiteral("X9"));
    EXPECT_TRUE(m_queuedItems.isEmpty());
}

TEST_F(ItemListStoreTest, ShortCodesAndStockRebuildAndTheMultiSelectSetting)
{
    const int id = item(0, QStringLiteral("0001"), text("剪发"));
    // The short code is worked out from the name: "剪发" gives jf.
    m_list->RebuildShortCodes(0);
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrShortCode from ProductItem where intID=?"), {id}).toString(),
              QStringLiteral("jf"));
    // The ids are passed on one by one in the order given.
    m_list->RebuildStock({3, 5});
    EXPECT_EQ(m_stock.rebuilt, (QList<int>{3, 5}));
    struct PendingStock : IProductStock
    {
        void RebuildProductStock(int) override { throw NotYetProvided(); }
    } pendingStock;
    // Made without a server, which is enough here. Unlike the form, the store lets the exception
    // through to its caller.
    ProductItemListStore pending(db(), *m_baseData, nullptr, pendingStock);
    expectRaises([&] { pending.RebuildStock({1}); }, text("功能尚未提供"));
    // Off while nothing has been stored yet.
    EXPECT_FALSE(m_list->GetMultiSelect());
    m_list->SetMultiSelect(true);
    EXPECT_TRUE(m_list->GetMultiSelect());
    // The category and key are checked along with the id, as the setting lies in a table shared
    // with others under 411.
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrCategory || ':' || vhrKey from BasicData_SystemProfile where intID=411"))
                  .toString(),
              QStringLiteral("Material:ProductMultiSelect"));
}

// ---------------------------------------------------------------------------
// Item editor and steps

TEST_F(ItemsTest, ANewProductTakenOnlyByAStoppedOneSavesAndNotSellIsZeroOrOne)
{
    codeRule(text("产品项目编码"), text("无"), QStringLiteral("1"), QStringLiteral("4"));
    // A stopped product holds code 0001. It matters in two ways below: numbering still counts it,
    // but it does not block the code.
    item(1, QStringLiteral("0001"), text("旧"), true);
    QList<int> queued;
    FakeItemServer server;
    server.queueItem = [&](int id) { queued << id; };
    ProductItemStore store(db(), *m_baseData, &server);
    MemTable row;
    // Proposes 0002, since 0001 is taken by the stopped product.
    store.NewItem(row, 1, 0);
    EXPECT_EQ(row.asString(QStringLiteral("vhrCode")), QStringLiteral("0002"));
    // Overrides the proposal with the code of the stopped product; Check accepts it because no
    // product in use has it.
    row.setValue(QStringLiteral("vhrCode"), QStringLiteral("0001"));
    row.setValue(QStringLiteral("vhrName"), text("洗发水"));
    row.setValue(QStringLiteral("intNotSell"), 0);
    EXPECT_TRUE(store.Check(row, 1, 0).message.isEmpty());
    const int id = store.Save(row, nullptr, nullptr);
    EXPECT_EQ(queued, QList<int>{id});
    EXPECT_EQ(db().scalar(QStringLiteral("select intNotSell from ProductItem where intID=?"), {id}).toString(),
              QStringLiteral("0"));
    // A GUID written out as text would be longer than 16, so this shows that the short binary form
    // is stored.
    EXPECT_EQ(db().scalar(QStringLiteral("select length(uGUID) from ProductItem where intID=?"), {id}).toInt(), 16);

    MemTable again;
    store.NewItem(again, 1, 0);
    // The same code again, but now a product in use holds it, and Check reports the message
    // together with the field at fault.
    again.setValue(QStringLiteral("vhrCode"), QStringLiteral("0001"));
    again.setValue(QStringLiteral("vhrName"), text("别的"));
    const ProductItemStore::CheckFailure f = store.Check(again, 1, 0);
    EXPECT_EQ(f.message, text("产品编号已经存在,不能重复"));
    EXPECT_EQ(f.field, QStringLiteral("vhrCode"));
    // A free code gets this row past the duplicate check, so that the next failure can only come
    // from the short code.
    again.setValue(QStringLiteral("vhrCode"), QStringLiteral("0009"));
    again.setValue(QStringLiteral("vhrShortCode"), QStringLiteral("B?"));
    EXPECT_EQ(store.Check(again, 1, 0).message, text("简码有误,请修改"));
}

TEST_F(ItemsTest, ServiceStepsAreNumberedCheckedAndWrittenTogether)
{
    SvrItemOperateStore store(db());
    const int itemId = item(0, QStringLiteral("0001"), text("烫发"));
    MemTable steps;
    // Loading for item 0 gives an empty table with its fields ready, as the editor needs for an
    // item not yet saved.
    store.Load(steps, 0);
    for (const char *name : {"洗", "烫", "吹"}) {
        steps.append();
        steps.setValue(QStringLiteral("vhrName"), QString::fromUtf8(name));
        // The rates are checked one at a time, not as a total: the steps saved below carry 30, 30
        // and 100.
        steps.setValue(QStringLiteral("decRate"), 30.0);
        steps.post();
    }
    EXPECT_EQ(codesOf(steps), (QStringList{"01", "02", "03"}));
    // Removes step 02 and leaves 01 and 03. The next step then gets 03 again, in line with two
    // rows plus one; counting on from the highest number would give 04.
    steps.moveTo(1);
    steps.remove();
    steps.append();
    EXPECT_EQ(steps.asString(QStringLiteral("vhrCode")), QStringLiteral("03"));  // numbers need not be unique
    steps.setValue(QStringLiteral("vhrName"), text("护"));
    steps.setValue(QStringLiteral("decRate"), 100.0);
    steps.post();
    store.SaveForItem(steps, itemId);
    EXPECT_EQ(count(QStringLiteral("SvrItemOperate"), QStringLiteral("intItemID=%1").arg(itemId)), 3);

    // Rates of 0 and 100 pass; 100.5, an empty rate and an empty name stop
    // the save with nothing written.
    struct Case
    {
        const char *name;
        QVariant rate;
        // Null when the save is expected to pass.
        const char *message;
    } cases[] = {
        {"a", 0.0, nullptr}, {"a", 100.0, nullptr}, {"a", 100.5, "比例必须在0～100之间"},
        {"a", QVariant(), "比例必须在0～100之间"}, {"", 10.0, "名称不能为空"},
    };
    // Each case starts from the stored steps again, so a refused value does not linger into the
    // next one. The cases change the first step only.
    for (const Case &c : cases) {
        store.Load(steps, itemId);
        steps.moveTo(0);
        steps.edit();
        steps.setValue(QStringLiteral("vhrName"), QString::fromUtf8(c.name));
        steps.setValue(QStringLiteral("decRate"), c.rate);
        steps.post();
        if (c.message)
            expectRaises([&] { store.SaveForItem(steps, itemId); }, QString::fromUtf8(c.message));
        else
            store.SaveForItem(steps, itemId);
    }
    // The first two cases stored 0 and then 100. The three refused ones follow, the last with a
    // valid rate of 10 but no name, and 100 is still there, so none of them was written.
    EXPECT_EQ(db().scalar(QStringLiteral("select decRate from SvrItemOperate where intItemID=? order by vhrCode limit 1"),
                          {itemId}).toDouble(),
              100.0);
    store.SaveForItem(steps, 0);  // no item: nothing happens
}

// ---------------------------------------------------------------------------
// Package inner items

class PackageTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        // Three account categories: 5 may be funded once and is limited to 30 days, 6 has no limit
        // and may be funded repeatedly, and 9 has status 1 where the others have 0.
        m_reply = extraAccounts({{5, text("美容金"), 0, 30, 1}, {6, text("储蓄金"), 0, QVariant(), 0},
                                 {9, text("停用的"), 1, QVariant(), 0}});
        m_package = item(0, QStringLiteral("0001"), text("套餐A"));
        m_cut = item(0, QStringLiteral("0002"), text("剪发"));
        m_server.queueItem = [this](int id) { m_queuedItems << id; };
        // Returns m_reply as it stands at the time of the call, so a test can put another reply in
        // place before it calls Load. The verbs are noted to show which calls were made.
        m_server.remoteCall = [this](const QString &verb, const QString &) {
            m_verbs << verb;
            return m_reply;
        };
        // The fake server is passed twice because it fills two roles of the store, one taken as a
        // pointer and one as a reference.
        m_store = std::make_unique<PackageInnerItemsStore>(db(), *m_dao, m_uploads, &m_server, m_server);
    }
    // Writes a row straight into the table, past the checks of the store, to set up states that
    // were saved earlier. Type 1 is an item and gets an amount of 1; the other types are top-ups
    // and get none. An upload id of 0 stands for a row without a server key.
    int inner(int parent, int type, int itemId, double money, int uploadId = 0)
    {
        return insert(QStringLiteral("insert into Item_PackageInnerItems (intParentItemID, intType, intItemID, decAmount, "
                                     "decMoney, decFundRate, intUploadID) values (?, ?, ?, ?, ?, 100, ?)"),
                      {parent, type, itemId, type == 1 ? QVariant(1.0) : QVariant(), money, uploadId});
    }

    FakeItemServer m_server;
    QDomDocument m_reply;
    QStringList m_verbs;
    QList<int> m_queuedItems;
    int m_package = 0;
    int m_cut = 0;
    std::unique_ptr<PackageInnerItemsStore> m_store;
};

TEST_F(PackageTest, AmountsOfARowFollowItsMoneyAmountAndRate)
{
    // Load comes first in these tests: it sets the package to work on and fetches the account
    // categories, with a single server call.
    m_store->Load(m_package);
    EXPECT_EQ(m_verbs, QStringList{"shop_cardextraaccountcate_getset"});
    const int r = m_store->AddItem(m_cut);
    m_store->SetMoney(r, 100);
    m_store->SetAmount(r, 4.0);
    // This is a copy, so it does not follow later changes; the checks after SetFundRate read the
    // row from the store again. Here 100 / 4 gives the unit price 25, and a rate of 80 percent
    // makes 80 of the 100 count as received.
    PackageInnerItemsStore::Row row = m_store->Rows().at(r);
    EXPECT_DOUBLE_EQ(PackageInnerItemsStore::UnitPrice(row).toDouble(), 25);
    EXPECT_DOUBLE_EQ(PackageInnerItemsStore::ReceivedMoney(row), 100);
    m_store->SetFundRate(r, 80);
    EXPECT_DOUBLE_EQ(PackageInnerItemsStore::ReceivedMoney(m_store->Rows().at(r)), 80);
    expectRaises([&] { m_store->SetFundRate(r, -1); }, text("实收比率不能小于0"));
    // With no uses there is no unit price: the value is left invalid and nothing is divided by
    // zero.
    m_store->SetAmount(r, 0.0);
    EXPECT_FALSE(PackageInnerItemsStore::UnitPrice(m_store->Rows().at(r)).isValid());
    EXPECT_EQ(m_store->NameText(m_store->Rows().at(r)), text("剪发"));
}

TEST_F(PackageTest, AccountTopUpsOnceEachWithTheirRatesAndLimits)
{
    m_store->Load(m_package);
    // The result is the index of the new row, and the second argument becomes its item id: -1 for
    // the points row and -2 for the next one, while real account categories use their own positive
    // ids.
    const int money = m_store->AddAccount(0, 0);
    expectRaises([&] { m_store->AddAccount(0, 0); }, text("该金额充值项目已存在不能第二次加入"));
    const int points = m_store->AddAccount(1, -1);
    const int present = m_store->AddAccount(2, -2);
    const int once = m_store->AddAccount(3, 5);
    const int many = m_store->AddAccount(4, 6);
    const QList<PackageInnerItemsStore::Row> &rows = m_store->Rows();
    EXPECT_EQ(rows.at(money).type, 2);
    // A card money top-up starts as fully paid, the points as not paid at all.
    EXPECT_EQ(rows.at(money).fundRate, 100);
    EXPECT_EQ(rows.at(points).type, 3);
    EXPECT_EQ(rows.at(points).itemId, -1);
    EXPECT_EQ(rows.at(points).fundRate, 0);
    EXPECT_EQ(rows.at(present).itemId, -2);
    EXPECT_EQ(m_store->NameText(rows.at(once)), text("[‘美容金’账户充值]"));
    EXPECT_EQ(m_store->CategoryText(rows.at(once)), text("[账户充值]"));
    // The fund-once-only account takes its category's limit; the other refuses any.
    EXPECT_EQ(rows.at(once).lifeDays.toInt(), 30);
    // Account 5 is fund-once-only and may carry a limit; account 6 is not, and its limit is
    // refused further down.
    EXPECT_TRUE(m_store->MayLimit(rows.at(once)));
    m_store->SetLifeDate(once, QDate(2026, 12, 31));
    // Days and date exclude each other: setting the date removed the 30 days taken over from the
    // category.
    EXPECT_FALSE(m_store->Rows().at(once).lifeDays.isValid());
    expectRaises([&] { m_store->SetLifeDays(many, 10); }, text("当前套内项目不能进行有效时限限制"));
    EXPECT_FALSE(m_store->Rows().at(many).lifeDays.isValid());
    m_store->SetAmount(points, 3.0);  // top-ups count no uses
    EXPECT_FALSE(m_store->Rows().at(points).amount.isValid());
    // No money was entered for these rows. Validate reports that as text, Save raises the same
    // text, and the count shows that it stopped before writing anything.
    EXPECT_EQ(m_store->Validate(), text("账户充值项目金额不能小于等于0"));
    expectRaises([&] { m_store->Save(); }, text("账户充值项目金额不能小于等于0"));
    EXPECT_EQ(count(QStringLiteral("Item_PackageInnerItems")), 0);
}

TEST_F(PackageTest, NestingIsRefusedAndAnItemTheServerLacksIsQueued)
{
    const int other = item(0, QStringLiteral("0003"), text("套餐B"));
    const int held = item(0, QStringLiteral("0004"), text("护理"));
    // Makes one item an owner of inner items and the other an inner item, the two states that
    // forbid further nesting.
    inner(other, 1, held, 10);
    m_store->Load(m_package);
    // Refused because the item has inner items of its own; taking it in would put a package inside
    // a package.
    expectRaises([&] { m_store->AddItem(other); }, text("被指定将加入的项目当前自身拥有套内项目不能加为其他项目的套内项目"));
    expectRaises([&] { m_store->AddItem(0); }, text("未指定要加入的项目"));
    expectRaises([&] { m_store->AddItem(m_package); }, text("加入的套内项目不能为这个项目本身"));
    m_store->AddItem(m_cut);
    expectRaises([&] { m_store->AddItem(m_cut); }, text("该项目已经存在了不能再加入"));
    // Queued on adding, before any save, and only once: the second, refused AddItem does not queue
    // the item again.
    EXPECT_EQ(m_queuedItems, QList<int>{m_cut});
    // The same rule from the other side: an item already inside a package cannot be opened as one.
    expectRaises([&] { m_store->Load(held); }, text("该项目当前已成为其他项目的套内项目，不能拥有自己的套内项目"));

    // An extra account category that shares an item's id does not make the
    // item an inner item.
    inner(other, 3, m_cut, 50);
    // The row above names m_cut's id under type 3, where it means an account category. The nesting
    // check has to look at the type along with the id.
    EXPECT_NO_THROW(m_store->Load(m_cut));
}

TEST_F(PackageTest, SavingWritesTogetherAndQueuesAddsChangesAndDeletes)
{
    // The two rows already have server keys, 901 and 902. After loading, the kept row is at index
    // 0 and the other at index 1.
    const int kept = inner(m_package, 1, m_cut, 40, 901);
    const int gone = inner(m_package, 2, 0, 100, 902);
    m_store->Load(m_package);
    EXPECT_FALSE(m_store->Modified());
    m_store->SetMoney(1, 120);   // edited, then deleted: the server still deletes it
    m_store->RemoveRow(1);
    // Takes index 1, which the removed row has just freed; the new id is read from there after
    // saving.
    const int added = m_store->AddAccount(1, -1);
    m_store->SetMoney(added, 30);
    const int dropped = m_store->AddAccount(2, -2);  // added and deleted: nothing queued
    m_store->RemoveRow(dropped);
    m_store->SetPackageLifeDays(90);
    // The refused value does not replace the 90 set before, which is what Save writes.
    expectRaises([&] { m_store->SetPackageLifeDays(-1); }, text("有效时限天数不能小于0"));
    m_store->Save();
    EXPECT_FALSE(m_store->Modified());
    EXPECT_EQ(count(QStringLiteral("Item_PackageInnerItems"), QStringLiteral("intID=%1").arg(gone)), 0);
    // The kept row and the new top-up.
    EXPECT_EQ(count(QStringLiteral("Item_PackageInnerItems"), QStringLiteral("intParentItemID=%1").arg(m_package)), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("select intPackageLifeLimitDays from ProductItem where intID=?"), {m_package}).toInt(),
              90);
    // Save puts the database id into the row in memory, so it can be read without loading again.
    const int newId = m_store->Rows().at(1).id;
    // The delete goes out under the server key 902 with operation 2, the new row under its local
    // id with operation 1. The unchanged row and the one added and dropped again do not appear.
    const QList<RecordingUploadQueue::Entry> expected{
        {QStringLiteral("item_packageinneritems"), QString(), 902, 2, false},
        {QStringLiteral("item_packageinneritems"), QString(), newId, 1, true},
    };
    QList<RecordingUploadQueue::Entry> inners;
    // Saving may queue entries for other tables, so the comparison is narrowed to this one and
    // still keeps the order.
    for (const RecordingUploadQueue::Entry &e : m_uploads.entries())
        if (e.tag == QLatin1String("item_packageinneritems"))
            inners << e;
    EXPECT_EQ(inners, expected);
    EXPECT_TRUE(m_queuedItems.contains(m_package));
    Q_UNUSED(kept);
}

TEST_F(PackageTest, AFailedServerReplyStopsTheLoadingWithItsCause)
{
    // Takes effect because the fake reads m_reply at the call. A reply that did not succeed has to
    // end the loading with the server's own text.
    m_reply = Tvx_XMLTools::ParseXml(QStringLiteral("<Result Succeed='false' Cause='服务端出错'/>"));
    expectRaises([&] { m_store->Load(m_package); }, text("服务端出错"));
}

// ---------------------------------------------------------------------------
// Prices

class PriceTest : public ItemsTest
{
protected:
    // Leaves the store ready to use: uploads on, one service with a sale price of 50, and category
    // 1 open. Prices are stored into and read from the open category, so opening one belongs
    // before the first price.
    void SetUp() override
    {
        ItemsTest::SetUp();
        m_prices = std::make_unique<ItemPriceStore>(db(), m_uploads, &m_run);
        m_prices->SetAutoUpload(true);
        m_item = item(0, QStringLiteral("0001"), text("剪发"));
        db().exec(QStringLiteral("update ProductItem set decOutPrice=50 where intID=?"), {m_item});
        m_prices->OpenCategory(1);
    }
    // Reads the item afresh each time, so a sale price changed in the table is seen. value(0)
    // gives a default row if the list is empty, and the checks then fail without an access out of
    // range.
    ItemPriceStore::ItemRow row()
    {
        return m_prices->Items(0, 0).value(0);
    }

    FakeRunContext m_run;
    std::unique_ptr<ItemPriceStore> m_prices;
    int m_item = 0;
};

TEST_F(PriceTest, CellsShowOwnPricesAndGreyInheritedOnes)
{
    EXPECT_EQ(row().codeName, text("0001:剪发"));
    // One cell and what it must show. Type 1 is the sale price, 2 the member price and 3 the price
    // of the card type given by card, which is 0 for the first two.
    struct Case
    {
        int type;
        int card;
        QString text;
        bool inherited;
    };
    auto check = [&](const std::vector<Case> &cases) {
        const ItemPriceStore::ItemRow r = row();
        for (const Case &c : cases) {
            const ItemPriceStore::Cell cell = m_prices->Display(r, c.type, c.card);
            EXPECT_EQ(cell.text, c.text) << c.type << "/" << c.card;
            EXPECT_EQ(cell.inherited, c.inherited) << c.type << "/" << c.card;
        }
    };
    // With nothing stored, the sale price falls back on the item's 50. The member price does not
    // fall back on the sale price, and so the card type has nothing to inherit either.
    check({{1, 0, QStringLiteral("50"), true}, {2, 0, QString(), false}, {3, 7, QString(), false}});
    m_prices->StorePrice(m_item, 2, 0, 40.0, false);
    m_prices->StorePrice(m_item, 3, 8, 30.0, false);
    // Card type 7 now inherits the member price of 40 and is marked so, while 8 shows its own 30.
    check({{1, 0, QStringLiteral("50"), true}, {2, 0, QStringLiteral("40"), false}, {3, 7, QStringLiteral("40"), true},
           {3, 8, QStringLiteral("30"), false}});
    db().exec(QStringLiteral("update ProductItem set decOutPrice=0"));
    // A sale price of 0 counts as no price: the cell is empty and not marked as inherited.
    check({{1, 0, QString(), false}});
}

TEST_F(PriceTest, RoundTripThroughTheTableAndTheQueue)
{
    m_prices->StorePrice(m_item, 1, 0, 45.5, false);
    m_prices->StorePrice(m_item, 1, 0, 46.0, false);  // the same row is updated
    m_prices->StorePrice(m_item, 3, -1, 20.0, false);
    // Three calls but two rows, since the second replaced 45.5 by 46.0 in place.
    EXPECT_EQ(count(QStringLiteral("Item_PriceSet")), 2);
    const int id = db().scalar(QStringLiteral("select intID from Item_PriceSet where intPriceType=1")).toInt();
    EXPECT_EQ(db().scalar(QStringLiteral("select intPriceCate || ':' || decPrice || ':' || intCardTypeID from Item_PriceSet "
                                         "where intID=?"), {id}).toString(),
              QStringLiteral("1:46.0:0"));
    // Read back by a second store, as the form does when it opens again.
    ItemPriceStore reader(db(), m_uploads, nullptr);
    reader.OpenCategory(1);
    // value_or turns a missing price into -1, which fails the comparison instead of reading an
    // empty optional.
    EXPECT_EQ(reader.Price(m_item, 1).value_or(-1), 46.0);
    EXPECT_EQ(reader.Price(m_item, 3, -1).value_or(-1), 20.0);
    // The prices belong to category 1, so the same item has none in category 2.
    reader.OpenCategory(2);
    EXPECT_FALSE(reader.Price(m_item, 1).has_value());

    // The server id came back for one row while the editor stayed open:
    // its removal is sent under it; a row still without one queues nothing
    // here (its upload, once answered, queues the delete itself).
    db().exec(QStringLiteral("update Item_PriceSet set intSGID=777 where intID=?"), {id});
    // Drops the entries of the earlier stores, so that just the removals are compared.
    m_uploads.clear();
    // An empty value removes the price. The next line does the same with an empty string, which is
    // what a cleared grid cell delivers.
    m_prices->StorePrice(m_item, 1, 0, QVariant(), false);
    m_prices->StorePrice(m_item, 3, -1, QString(), false);
    m_prices->StorePrice(m_item, 2, 0, QVariant(), false);  // nothing there: nothing stored
    // Both rows are gone, though only the one with server id 777 leaves an entry in the queue.
    EXPECT_EQ(count(QStringLiteral("Item_PriceSet")), 0);
    const QList<RecordingUploadQueue::Entry> expected{{QStringLiteral("item_priceset"), QString(), 777, 2, false}};
    EXPECT_EQ(m_uploads.entries(), expected);

    // With uploads off, a stored price must leave no entry behind.
    m_prices->SetAutoUpload(false);
    m_uploads.clear();
    m_prices->StorePrice(m_item, 1, 0, 10.0, false);
    EXPECT_TRUE(m_uploads.entries().isEmpty());
}

TEST_F(PriceTest, ClearingAMemberPriceDropsTheCardTypePricesButNotOtherShops)
{
    m_prices->StorePrice(m_item, 2, 0, 40.0, false);
    m_prices->StorePrice(m_item, 3, 7, 30.0, false);
    m_prices->StorePrice(m_item, 3, -1, 25.0, false);
    m_prices->StorePrice(m_item, 3, -2, 26.0, false);
    // Clearing the member price also removes the price of card type 7, which builds on it. The
    // prices under the negative ids -1 and -2 stay as they are.
    m_prices->StorePrice(m_item, 2, 0, QVariant(), true);
    EXPECT_FALSE(m_prices->Price(m_item, 2).has_value());
    EXPECT_FALSE(m_prices->Price(m_item, 3, 7).has_value());
    EXPECT_EQ(m_prices->Price(m_item, 3, -1).value_or(0), 25.0);
    EXPECT_EQ(m_prices->Price(m_item, 3, -2).value_or(0), 26.0);
}

TEST_F(PriceTest, CategoryNamesAndClearing)
{
    // All ten categories have a name before any has been renamed.
    for (int n = 1; n <= 10; ++n)
        EXPECT_FALSE(m_prices->CategoryName(n).isEmpty());
    EXPECT_EQ(m_prices->CategoryName(1), text("常用价格"));
    EXPECT_EQ(m_prices->CategoryName(3), text("备用价格-2"));
    // The name is stored without the blanks around it, so giving the trimmed name again changes
    // nothing and returns false.
    EXPECT_TRUE(m_prices->RenameCategory(3, text("  会员日 ")));
    EXPECT_EQ(m_prices->CategoryName(3), text("会员日"));
    EXPECT_FALSE(m_prices->RenameCategory(3, text("会员日")));
    // A name of blanks alone counts as empty and brings back the default name.
    EXPECT_TRUE(m_prices->RenameCategory(3, QStringLiteral("  ")));
    EXPECT_EQ(m_prices->CategoryName(3), text("备用价格-2"));

    m_prices->StorePrice(m_item, 1, 0, 10.0, false);
    m_prices->OpenCategory(2);
    m_prices->StorePrice(m_item, 1, 0, 11.0, false);
    m_uploads.clear();
    // Clears the open category, here 2, so one of the two prices stored above is left; InitAll
    // then removes that one too. Neither call queues anything, although uploads are switched on.
    m_prices->InitCategory();
    EXPECT_EQ(count(QStringLiteral("Item_PriceSet")), 1);
    m_prices->InitAll();
    EXPECT_EQ(count(QStringLiteral("Item_PriceSet")), 0);
    EXPECT_TRUE(m_uploads.entries().isEmpty());
}
