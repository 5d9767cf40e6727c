// Taking the server's item categories, items, units and package contents
// back into the local tables, from the shop's own copy or its head shop's.
#include "tests/items/FakeItemServer.h"
#include "tests/items/ItemsFixture.h"

#include "core/data/Tvx_XMLTools.h"
#include "items/CardTimeItemCheck.h"
#include "items/ClientSvrItemCompareStore.h"
#include "items/ItemSyncStore.h"

#include <QSqlQuery>

namespace quellix::test {

namespace {

// One record set of the download reply: field names and rows of values.
void addSyncSet(QDomDocument &doc, const QString &name, const QStringList &fields, const QList<QVariantList> &rows)
{
    MemTable table;
    QList<MemField> defs;
    // The field type follows the name's prefix: "int" gives an integer, "dec" a float, and any
    // other prefix a wide string of 100. A new field with another numeric prefix would travel as
    // text.
    for (const QString &f : fields)
        defs << MemField{f, f.startsWith(QLatin1String("int")) ? FieldType::Integer
                            : f.startsWith(QLatin1String("dec")) ? FieldType::Float
                                                                 : FieldType::WideString,
                         f.startsWith(QLatin1String("int")) || f.startsWith(QLatin1String("dec")) ? 0 : 100};
    table.setFields(defs);
    table.open();
    // Values are placed by position, so each row must list them in the same order as the field
    // names passed in.
    for (const QVariantList &r : rows)
        table.appendRecord(r);
    QDomElement set = doc.createElement(name);
    doc.documentElement().appendChild(set);
    Tvx_XMLTools::SaveDataSetToXml(set, table);
}

// Rows for this set are positional. The public code comes before the uGUID here but after it in
// kItemFields, so a row copied between the two sets would swap them.
const QStringList kCategoryFields{QStringLiteral("intID"), QStringLiteral("vhrCode"), QStringLiteral("vhrName"),
                                  QStringLiteral("intParentID"), QStringLiteral("intShowNo"), QStringLiteral("vhrGlobalCode"),
                                  QStringLiteral("uGUID"), QStringLiteral("vhrGlobalCode_2")};
// intProItemType carries the server's category id, such as 301, and has to be turned into a local
// BaseData key. The unit travels as its name, not as an id.
const QStringList kItemFields{QStringLiteral("intID"), QStringLiteral("vhrCode"), QStringLiteral("vhrName"),
                              QStringLiteral("intProItemType"), QStringLiteral("vhrUnit"), QStringLiteral("decOutPrice"),
                              QStringLiteral("vhrBarCode"), QStringLiteral("intDataType"), QStringLiteral("decCost"),
                              QStringLiteral("uGUID"), QStringLiteral("vhrGlobalCode"), QStringLiteral("vhrGlobalCode_2")};
// Both item ids here are server ids that refer to rows of the ItemSet in the same reply.
const QStringList kInnerFields{QStringLiteral("intID"), QStringLiteral("intParentItemID"), QStringLiteral("intItemID"),
                               QStringLiteral("intType"), QStringLiteral("decAmount"), QStringLiteral("vhrParentItemGC"),
                               QStringLiteral("vhrItemGC")};

// Builds a successful download reply. The three sets are written even when they have no rows, so a
// test that passes an empty list still sends the set with its field definitions.
QDomDocument itemReply(const QList<QVariantList> &categories, const QList<QVariantList> &items,
                       const QList<QVariantList> &inner = {})
{
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Result"), QStringLiteral("utf-8"));
    doc.documentElement().setAttribute(QStringLiteral("Succeed"), QStringLiteral("true"));
    addSyncSet(doc, QStringLiteral("ItemCategorySet"), kCategoryFields, categories);
    addSyncSet(doc, QStringLiteral("ItemSet"), kItemFields, items);
    addSyncSet(doc, QStringLiteral("PackageInnerItems"), kInnerFields, inner);
    return doc;
}

} // namespace

// Runs the store against a local database, a recording upload queue and a fake server. A test can
// thus look at the rows written, the uploads queued in m_uploads and the server keys reported in
// m_keys separately.
class ItemSyncStoreTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        // Reported keys are only noted as "table:server id:uGUID" in the order they arrive; this
        // callback writes nothing to Sys_GlobalKeyCorrRecords. Tests that need key map rows insert
        // them themselves.
        m_server.addGlobalKeyCorr = [this](int table, int global, const QString &guid) {
            m_keys << QStringLiteral("%1:%2:%3").arg(table).arg(global).arg(guid);
        };
        m_sync = std::make_unique<ItemSyncStore>(db(), m_uploads, &m_server);
    }
    // Code, category, unit, price, bar code, cost, public code, as texts.
    QStringList itemRow(const QString &name)
    {
        // Left joins keep an item that has no category or unit; those columns then read as empty
        // texts instead of the item disappearing from the result.
        QSqlQuery q = db().query(QStringLiteral("select a.vhrCode, b.vhrName, c.vhrName, a.decOutPrice, a.vhrBarCode, a.decCost, "
                                                "a.vhrGlobalCode from ProductItem a left join BaseData b on a.intProItemType=b.intID "
                                                "left join BaseData c on a.intUnit=c.intID where a.vhrName=?"),
                                 {name});
        // An unknown name gives an empty list. Callers that read it with value(n) then get an
        // empty text, so a missing item shows up as a failed comparison, not as an index out of
        // range.
        if (!q.next())
            return {};
        QStringList row;
        // The bound is the number of columns in the select above; the two have to change together.
        for (int i = 0; i < 7; ++i)
            row << q.value(i).toString();
        return row;
    }

    std::unique_ptr<ItemSyncStore> m_sync;
    FakeItemServer m_server;
    QStringList m_keys;
};

TEST_F(ItemSyncStoreTest, OwnItemsComeBackUnderTheServerKeys)
{
    // The server ids link the sets: items 501 and 502 point to category 301, and content row 601
    // says package 501 holds 3 of item 502. None of these ids is a local key, so the store has to
    // translate them.
    const QDomDocument reply = itemReply(
        {{301, QStringLiteral("0101"), text("烫染"), 3, 1, QString(), QStringLiteral("C000000000000001"), QString()}},
        {{501, QStringLiteral("P01"), text("烫发套餐"), 301, text("次"), 300.0, QString(), 0, 50.0,
          QStringLiteral("I000000000000001"), QString(), QStringLiteral("G001")},
         {502, QStringLiteral("P02"), text("洗发"), 301, text("次"), 30.0, QStringLiteral("690"), 0, 5.0,
          QStringLiteral("I000000000000002"), QString(), QString()}},
        {{601, 501, 502, 1, 3.0, QString(), QString()}});
    const auto counts = m_sync->DownloadItems(reply, {});
    EXPECT_EQ(counts.categoriesAdded, 1);
    EXPECT_EQ(counts.itemsAdded, 2);
    // Both items name the same unit, so the second must find the one the first has just added.
    EXPECT_EQ(counts.unitsAdded, 1);
    EXPECT_EQ(counts.innerItemsStored, 1);
    EXPECT_EQ(itemRow(text("洗发")),
              (QStringList{QStringLiteral("P02"), text("烫染"), text("次"), QStringLiteral("30"), QStringLiteral("690"),
                           QStringLiteral("5"), QString()}));
    EXPECT_EQ(itemRow(text("烫发套餐")).value(6), QStringLiteral("G001"));
    // The category is reported before the items, and the items in reply order. Table 47 stands for
    // categories and 46 for items, as in the key map.
    EXPECT_EQ(m_keys, (QStringList{QStringLiteral("47:301:C000000000000001"), QStringLiteral("46:501:I000000000000001"),
                                   QStringLiteral("46:502:I000000000000002")}));
    // The content row is looked up through the local ids of P01 and P02, which proves that 501 and
    // 502 were translated. The server's own row id, 601, is kept in intUploadID.
    EXPECT_EQ(db().scalar(QStringLiteral("select intUploadID from Item_PackageInnerItems where intParentItemID=(select intID "
                                         "from ProductItem where vhrCode='P01') and intItemID=(select intID from ProductItem "
                                         "where vhrCode='P02')"))
                  .toInt(),
              601);
    // Own items already exist on the server under these keys, so taking them back must not queue
    // them for upload again.
    EXPECT_TRUE(m_uploads.entries().isEmpty());

    // The same download again only updates, and the unit is reused.
    const auto again = m_sync->DownloadItems(reply, {});
    // Counts do not go below zero, so a sum of 0 means that each of the three is 0.
    EXPECT_EQ(again.itemsAdded + again.categoriesAdded + again.unitsAdded, 0);
    EXPECT_EQ(again.itemsUpdated, 2);
    // Package contents must be matched or replaced on a repeated download; plain inserting would
    // leave two rows here.
    EXPECT_EQ(count(QStringLiteral("Item_PackageInnerItems")), 1);
}

TEST_F(ItemSyncStoreTest, InsertOnlyStillGivesNewItemsTheirExistingCategory)
{
    const int cate = entry(3, QStringLiteral("0101"), text("旧名"));
    // The shared uGUID ties this local entry to server category 301, although the two names
    // differ.
    db().exec(QStringLiteral("update BaseData set uGUID='C000000000000001' where intID=?"), {cate});
    ItemSyncStore::Options options;
    options.insertOnly = true;
    const auto counts = m_sync->DownloadItems(
        itemReply({{301, QStringLiteral("0101"), text("烫染"), 3, 1, QString(), QStringLiteral("C000000000000001"), QString()}},
                  {{502, QStringLiteral("P02"), text("洗发"), 301, QString(), 30.0, QString(), 0, 5.0,
                    QStringLiteral("I000000000000002"), QString(), QString()}}),
        options);
    // Insert-only leaves the existing category alone, old name included, but server id 301 must
    // still resolve to it. Skipping the category altogether would leave the new item without one.
    EXPECT_EQ(counts.categoriesUpdated + counts.categoriesAdded, 0);
    EXPECT_EQ(itemRow(text("洗发")).value(1), text("旧名"));
    // Only the inserted item reports its key; the category that was left untouched reports none.
    EXPECT_EQ(m_keys, QStringList{QStringLiteral("46:502:I000000000000002")});
}

TEST_F(ItemSyncStoreTest, HeadShopItemsMatchByPublicCodeOrName)
{
    const int byName = item(0, QStringLiteral("L1"), text("剪发"));
    db().exec(QStringLiteral("update ProductItem set decOutPrice=20, vhrBarCode='111' where intID=?"), {byName});
    // Item 801 has no public code, so only its name can match the local item. Item 802 carries the
    // public code GC2 and has no local counterpart yet.
    const QDomDocument reply = itemReply(
        {}, {{801, QStringLiteral("H1"), text("剪发"), 0, QString(), 50.0, QStringLiteral("999"), 0, 9.0, QStringLiteral("X1"),
              QString(), QString()},
             {802, QStringLiteral("H2"), text("护理"), 0, QString(), 80.0, QStringLiteral("888"), 0, 9.0, QStringLiteral("X2"),
              QStringLiteral("GC2"), QStringLiteral("GC2")}});
    struct Case
    {
        bool matchByName;
        bool overwrite;
        int itemsAdded;
        QStringList cut;  // price and bar code of the local 剪发
    };
    // The cases share one database and their order matters. The first adds 802 and leaves price 20
    // and bar code 111 on the name match. The second finds both items, adds none and overwrites
    // with 50 and 999.
    const Case cases[] = {{true, false, 1, {QStringLiteral("20"), QStringLiteral("111")}},
                          {true, true, 0, {QStringLiteral("50"), QStringLiteral("999")}}};
    for (const Case &c : cases) {
        ItemSyncStore::Options options;
        options.headShop = true;
        options.matchByName = c.matchByName;
        options.overwritePrice = c.overwrite;
        options.overwriteBarCode = c.overwrite;
        const auto counts = m_sync->DownloadItems(reply, options);
        EXPECT_EQ(counts.itemsAdded, c.itemsAdded);
        const QStringList cut = itemRow(text("剪发"));
        EXPECT_EQ((QStringList{cut.value(3), cut.value(4)}), c.cut);
        // A head-shop item never takes the cost unless told, and is sent up as this shop's own.
        EXPECT_TRUE(cut.value(5).isEmpty());
    }
    EXPECT_EQ(itemRow(text("护理")).value(3), QStringLiteral("80"));
    // A single row after two downloads shows that the second one recognised the item added by the
    // first.
    EXPECT_EQ(count(QStringLiteral("ProductItem"), QStringLiteral("vhrName='护理'")), 1);
    // The head shop's ids are not this shop's keys, so none may be reported. The items are queued
    // for upload instead, with updateKeyMap set.
    EXPECT_TRUE(m_keys.isEmpty());
    ASSERT_FALSE(m_uploads.entries().isEmpty());
    EXPECT_EQ(m_uploads.entries().first().tag, QStringLiteral("productitem"));
    EXPECT_TRUE(m_uploads.entries().first().updateKeyMap);

    // Without name matching, 801 has nothing left to match on, as it lacks a public code. It is
    // therefore inserted beside the local item of the same name.
    ItemSyncStore::Options noName;
    noName.headShop = true;
    noName.matchByName = false;
    m_sync->DownloadItems(reply, noName);
    EXPECT_EQ(count(QStringLiteral("ProductItem"), QStringLiteral("vhrName='剪发'")), 2);
}

TEST_F(ItemSyncStoreTest, UnitsAreNumberedAfterTheLastCode)
{
    ItemSyncStore::Counts counts;
    QString last;
    // The last code is passed by reference and moves on with each unit added, so one variable has
    // to be carried through a whole run of calls.
    const int first = m_sync->FindOrAddUnit(text("瓶"), last, counts);
    EXPECT_EQ(last, QStringLiteral("00601"));
    EXPECT_EQ(m_sync->FindOrAddUnit(text("盒"), last, counts), first + 1);
    EXPECT_EQ(last, QStringLiteral("00602"));
    // A known name returns the existing id and an empty one returns 0. Neither adds a unit, which
    // is why the count below stays at 2.
    EXPECT_EQ(m_sync->FindOrAddUnit(text("瓶"), last, counts), first);
    EXPECT_EQ(m_sync->FindOrAddUnit(QString(), last, counts), 0);
    EXPECT_EQ(counts.unitsAdded, 2);
    // Numbering goes on from the code passed in and keeps its width: 0099 plus one becomes 0100,
    // still four digits.
    QString wide = QStringLiteral("0099");
    m_sync->FindOrAddUnit(text("支"), wide, counts);
    EXPECT_EQ(wide, QStringLiteral("0100"));
}

TEST_F(ItemSyncStoreTest, ClearingTheItemKeysKeepsEmployeesAndJobs)
{
    // The four rows have the same local and server key, so the table id alone can decide which of
    // them are cleared.
    for (const int table : {46, 47, 63, 64})
        db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (?, 1, 9)"),
                  {table});
    m_sync->ClearItemKeyMaps();
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(intTableID) from Sys_GlobalKeyCorrRecords")).toString(),
              QStringLiteral("63,64"));
}

TEST_F(ItemSyncStoreTest, AFailureSaysTheDownloadFailed)
{
    // A category set whose record cannot be read.
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Result"), QStringLiteral("utf-8"));
    // The record set is built by hand because addSyncSet writes from a typed table and could not
    // put a letter where the integer field intID is declared.
    QDomElement set = doc.createElement(QStringLiteral("ItemSet"));
    doc.documentElement().appendChild(set);
    QDomElement rs = doc.createElement(QStringLiteral("RecordSet"));
    set.appendChild(rs);
    QDomElement fields = doc.createElement(QStringLiteral("Fields"));
    rs.appendChild(fields);
    QDomElement f = doc.createElement(QStringLiteral("Field"));
    f.setAttribute(QStringLiteral("Index"), 0);
    f.setAttribute(QStringLiteral("Name"), QStringLiteral("intID"));
    f.setAttribute(QStringLiteral("Type"), QStringLiteral("TIntegerField"));
    fields.appendChild(f);
    QDomElement records = doc.createElement(QStringLiteral("Records"));
    rs.appendChild(records);
    QDomElement r = doc.createElement(QStringLiteral("Record"));
    r.appendChild(doc.createTextNode(QStringLiteral("x,1,1;")));
    records.appendChild(r);
    try {
        // Reaching the next line means nothing was raised, which is itself the failure.
        m_sync->DownloadItems(doc, {});
        ADD_FAILURE() << "an unreadable record was taken";
    } catch (const Exception &e) {
        // Only the prefix is compared, since the rest of the message depends on the underlying
        // error.
        EXPECT_TRUE(e.message().startsWith(text("从服务端下载数据失败："))) << e.message().toStdString();
    }
}

// The comparison matches by uGUID alone: a side without one stands alone.
TEST_F(ItemSyncStoreTest, ItemsWithoutGuidAreNeverMatched)
{
    const int plain = item(0, QStringLiteral("L1"), text("剪发"));
    const int guided = item(0, QStringLiteral("L2"), text("烫发"));
    db().exec(QStringLiteral("update ProductItem set uGUID='I000000000000002' where intID=?"), {guided});
    db().exec(QStringLiteral("update ProductItem set uGUID=null where intID=?"), {plain});
    // The first key map row has an empty uGUID yet points to 901, the id of a server item that has
    // no uGUID either. Neither the shared emptiness nor the shared id may join the two.
    db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, uGUID, intLocalKey, intGlobalKey) values "
                             "(46, '', ?, 901), (46, 'I000000000000002', ?, 902)"),
              {plain, guided});
    QDomDocument reply = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Result"), QStringLiteral("utf-8"));
    reply.documentElement().setAttribute(QStringLiteral("Succeed"), QStringLiteral("true"));
    addSyncSet(reply, QStringLiteral("ItemCateSet"), {QStringLiteral("intID"), QStringLiteral("vhrName")}, {{71, text("美发")}});
    // The uGUID of 902 is padded with spaces and still has to match the local one, so the
    // comparison must trim it.
    addSyncSet(reply, QStringLiteral("ItemSet"),
               {QStringLiteral("intID"), QStringLiteral("vhrCode"), QStringLiteral("vhrName"), QStringLiteral("intDataType"),
                QStringLiteral("uGUID"), QStringLiteral("intProItemType")},
               {{901, QStringLiteral("S1"), text("剪发"), 0, QString(), 71},
                {902, QStringLiteral("S2"), text("烫发"), 0, QStringLiteral(" I000000000000002 "), 71}});
    ClientSvrItemCompareStore compare(db());
    compare.BuildComparison(reply);
    QStringList rows;
    for (const auto &r : compare.Rows({}))
        rows << QStringLiteral("%1:%2:%3:%4:%5:%6").arg(r.code).arg(r.localId > 0).arg(r.globalId).arg(r.globalId2).arg(r.hasCorr).arg(r.cateName);
    // The third value is the id of the server item matched by uGUID, the fourth the one from the
    // key map. L1 has 901 only in the map, so it counts as unmatched. L2 has 902 in both and is
    // the only row with a correspondence. S1 exists only on the server and takes its category name
    // from the reply.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("L1:1:0:901:0:"), QStringLiteral("L2:1:902:902:1:"),
                                 QStringLiteral("S1:0:901:0:0:") + text("美发")}));
    EXPECT_EQ(compare.ServerOnlyIds(), QStringLiteral("901"));

    // A failed reply leaves the last comparison as it was.
    QDomDocument failed = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Result"), QStringLiteral("utf-8"));
    failed.documentElement().setAttribute(QStringLiteral("Succeed"), QStringLiteral("false"));
    failed.documentElement().setAttribute(QStringLiteral("Cause"), text("本店未登录"));
    // The reply's Cause becomes the message raised, and the three rows of the earlier comparison
    // must outlive the failure.
    expectRaises([&] { compare.BuildComparison(failed); }, text("本店未登录"));
    EXPECT_EQ(count(QStringLiteral("CltSvrCompare_Item")), 3);
}

TEST_F(ItemSyncStoreTest, TheComparisonFilterJoinsItsConditions)
{
    using C = ClientSvrItemCompareStore;
    // Filter values are given by position: public code, existence, data type, category. A category
    // other than 0 takes the place of the data type condition, as the third case shows, while data
    // type 0 is still written out. The texts are compared exactly, spaces included.
    const struct
    {
        C::Filter filter;
        const char *text;
    } cases[] = {
        {{}, "intDataType = 0"},
        {{C::pubOnly, C::exBoth, 1, 0},
         "ifnull(vhrGlobalCode, '') <> '' and (intLocalID > 0) and (intGlobalID > 0) and intDataType = 1"},
        {{C::pubNone, C::exServerOnly, 0, 12}, "ifnull(vhrGlobalCode, '') = '' and (intLocalID = 0) and (intGlobalID > 0) and intItemCate=12"},
        {{C::pubAll, C::exBrokenCorr, 0, 0}, "(intHasCorr = 2) and intDataType = 0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(C::FilterText(c.filter), QString::fromLatin1(c.text));
}

TEST_F(ItemSyncStoreTest, ACountedItemWhosePublicItemHasNoServerKeyStopsTheCheck)
{
    const int local = item(0, QStringLiteral("L1"), text("剪发"));
    // The public code leads from the counted server item 501 to this local item, but no key map
    // row yet says which server id the local item has.
    db().exec(QStringLiteral("update ProductItem set vhrGlobalCode='GC1' where intID=?"), {local});
    QDomDocument reply = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Result"), QStringLiteral("utf-8"));
    reply.documentElement().setAttribute(QStringLiteral("Succeed"), QStringLiteral("true"));
    addSyncSet(reply, QStringLiteral("Set"),
               {QStringLiteral("intItemID"), QStringLiteral("vhrGlobalCode"), QStringLiteral("vhrItemName")},
               {{501, QStringLiteral("GC1"), text("剪发")}});
    // The sets helper wraps the record set; the check reads it under the root.
    reply.documentElement().appendChild(reply.documentElement().firstChildElement().firstChildElement());
    // Without a server key there is no id to convert to, so the check raises an error instead of
    // leaving the item out of the pairs.
    expectRaises([&] { CardTimeItemCheck::Check(*m_dao, reply); }, text("项目服务端和客户端对应关系不完整"));

    db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, uGUID, intLocalKey, intGlobalKey) "
                             "values (46, 'X', ?, 601)"),
              {local});
    const CardTimeItemCheck check = CardTimeItemCheck::Check(*m_dao, reply);
    // Each pair is the counted item's server id followed by the server id of the local item with
    // the same public code: 501 is to become 601.
    EXPECT_EQ(check.pairs, QStringLiteral("501,601"));
    EXPECT_EQ(check.LogText(), text("套餐卡在本地不可用的项目对等调整为可用项目完成，调整项目数：1"));
    // A check that holds no counted items has its own report text instead of a list of zeros.
    EXPECT_EQ(CardTimeItemCheck().Report(), text("当前没有套餐卡计次项目"));
}

} // namespace quellix::test
