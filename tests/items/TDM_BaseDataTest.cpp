// The item data module over a temporary database: look-up by scanned or
// typed text, the code and name checks, the numbering of new item codes,
// the item settings and the item record.
#include "ItemsFixture.h"

#include "core/sys/ECodeOverflow.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"

using namespace quellix;
using namespace quellix::test;

TEST_F(ItemsTest, FindItemTriesBarCodeThenCodeThenShortCodeThenName)
{
    const int byCode = item(1, QStringLiteral("P100"), text("洗发水"));
    // This bar code equals the code of the product above, so the text P100 fits two products and
    // only the order of the look-up decides between them.
    const int byBar = item(1, QStringLiteral("P200"), text("护发素"), false, 0, QStringLiteral("P100"));
    const int byShort = item(1, QStringLiteral("P300"), text("发蜡"), false, 0, QString(), QStringLiteral("FL"));
    item(1, QStringLiteral("P400"), text("停用品"), true);
    item(0, QStringLiteral("S100"), text("剪发"));
    // The steps compare the whole text and see active products alone; when none of them finds one,
    // the result is 0. FL, for instance, is no bar code and no code, but it is the short code of
    // P300.
    struct Case { QString text; int expected; } cases[] = {
        {QStringLiteral("P100"), byBar},       // a bar code wins over another product's code
        {QStringLiteral("P300"), byShort},
        {QStringLiteral("FL"), byShort},
        {text("洗发水"), byCode},
        {QStringLiteral("P400"), 0},           // only a stopped product
        {text("停用品"), 0},
        {QStringLiteral("S100"), 0},           // only a service item
        {QStringLiteral("P10"), 0},            // equality, never a pattern
        {QString(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(m_baseData->FindItemId(c.text), c.expected) << c.text.toStdString();
}

TEST_F(ItemsTest, CodeAndNameChecksFollowDataTypeStopAndCase)
{
    const int service = item(0, QStringLiteral("AB01"), text("剪发"));
    item(0, QStringLiteral("S-OLD"), text("旧项目"), true);
    item(1, QStringLiteral("P01"), text("洗发水"));
    const int other = item(0, QStringLiteral("S02"), text("烫发"));
    // An id of 0 stands for an item not yet stored, while the id of an existing item is left out
    // of the search, so it may keep its own code and name. Uses by stopped items and by the other
    // data type do not count, and letters match in either case: ab01 collides with AB01 for a new
    // service, but not for the service that owns AB01.
    struct Case
    {
        const char *what;
        std::function<bool(QString &)> check;
        bool ok;
        QString message;
    } cases[] = {
        {"own code unchanged", [&](QString &m) { return m_baseData->CheckServiceCode(service, QStringLiteral("AB01"), m); }, true, {}},
        {"own code in other case", [&](QString &m) { return m_baseData->CheckServiceCode(service, QStringLiteral("ab01"), m); }, true, {}},
        {"own name unchanged", [&](QString &m) { return m_baseData->CheckServiceName(service, text("剪发"), m); }, true, {}},
        {"new service takes a product's code", [&](QString &m) { return m_baseData->CheckServiceCode(0, QStringLiteral("P01"), m); }, true, {}},
        {"new service takes a stopped service's code", [&](QString &m) { return m_baseData->CheckServiceCode(0, QStringLiteral("S-OLD"), m); }, true, {}},
        {"new service, code in use", [&](QString &m) { return m_baseData->CheckServiceCode(0, QStringLiteral("AB01"), m); }, false, text("服务项目编号已经存在,不能重复")},
        {"new service, code in use in other case", [&](QString &m) { return m_baseData->CheckServiceCode(0, QStringLiteral("ab01"), m); }, false, text("服务项目编号已经存在,不能重复")},
        {"existing service takes another's code", [&](QString &m) { return m_baseData->CheckServiceCode(other, QStringLiteral("AB01"), m); }, false, text("服务项目编号已经存在,不能重复")},
        {"existing service takes another's name", [&](QString &m) { return m_baseData->CheckServiceName(other, text("剪发"), m); }, false, text("服务项目名称已经存在,不能重复")},
        {"empty service code", [&](QString &m) { return m_baseData->CheckServiceCode(0, QString(), m); }, false, text("服务项目编号不能为空")},
        {"empty product name", [&](QString &m) { return m_baseData->CheckProductName(0, QString(), m); }, false, text("产品名称不能为空")},
        {"new product, code in use", [&](QString &m) { return m_baseData->CheckProductCode(0, QStringLiteral("p01"), m); }, false, text("产品编号已经存在,不能重复")},
        {"new product, name in use", [&](QString &m) { return m_baseData->CheckProductName(0, text("洗发水"), m); }, false, text("产品名称已经存在,不能重复")},
        {"new product with a service's name", [&](QString &m) { return m_baseData->CheckProductName(0, text("剪发"), m); }, true, {}},
    };
    for (const Case &c : cases) {
        // The checks must overwrite the message on success too: a passing case expects an empty
        // text, so a leftover "stale" would fail the comparison.
        QString message = QStringLiteral("stale");
        EXPECT_EQ(c.check(message), c.ok) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST_F(ItemsTest, NewItemCodesFollowTheHighestAllDigitCodeAsANumber)
{
    codeRule(text("服务项目编码"), text("无"), QStringLiteral("1"), QStringLiteral("4"));
    struct Case { QStringList codes; QString expected; } cases[] = {
        {{QStringLiteral("0098"), QStringLiteral("0099")}, QStringLiteral("0100")},
        {{}, QStringLiteral("0001")},
        {{QStringLiteral("A100"), QStringLiteral("12A")}, QStringLiteral("0001")},   // letters never count
        {{QStringLiteral("0800"), QStringLiteral("9000")}, QStringLiteral("9001")},  // a leading 9 counts
        {{QStringLiteral("999"), QStringLiteral("1000")}, QStringLiteral("1001")},   // numbers, not texts
        {{QStringLiteral("0005"), QStringLiteral("0001")}, QStringLiteral("0006")},  // stopped items count too
    };
    for (const Case &c : cases) {
        // The number comes from the codes in the table as a whole, so rows left by the previous
        // case would raise it: the fifth case would follow 9000 instead of 1000 and give 9001.
        db().exec(QStringLiteral("delete from ProductItem"));
        // The second code of a case is stored as stopped, and it decides the result for 0099, 9000
        // and 1000, so stopped items take part in the numbering.
        for (int i = 0; i < c.codes.size(); ++i)
            item(0, c.codes[i], QStringLiteral("n%1").arg(i), i == 1);
        item(1, QStringLiteral("5000"), QStringLiteral("product"));  // another data type
        EXPECT_EQ(m_baseData->GetNewServiceCode(), c.expected) << c.codes.join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(ItemsTest, NewItemCodeBeyondTheRuleWidthRaisesAndAMissingRuleGivesMinusOne)
{
    codeRule(text("产品项目编码"), text("无"), QStringLiteral("1"), QStringLiteral("4"));
    item(1, QStringLiteral("9999"), QStringLiteral("last"));
    // The code after 9999 would be 10000, five digits where the rule allows four, and this raises
    // instead of returning a longer or shortened code.
    EXPECT_THROW(m_baseData->GetNewProductCode(), ECodeOverflow);
    dropCodeRule(text("服务项目编码"));
    // A missing rule is told by the text -1 and raises nothing, so a caller has to compare the
    // result before using it as a code.
    EXPECT_EQ(m_baseData->GetNewServiceCode(), QStringLiteral("-1"));
}

TEST_F(ItemsTest, SettingsAreStoredInTheirRowsAndReadBackAtStart)
{
    m_baseData->LoadSettings();
    EXPECT_FALSE(m_baseData->GetDefaultCateUpdateItem());
    EXPECT_FALSE(m_baseData->GetPriceChangeAutoUpload());
    m_baseData->SetDefaultCateUpdateItem(true);
    m_baseData->SetPriceChangeAutoUpload(true);
    m_baseData->SetItemInfoShowMore(false);
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrCategory || ':' || vhrKey || ':' || vhrValue from BasicData_SystemProfile "
                                         "where intID=701")).toString(),
              QStringLiteral("BaseData:DefaultCateUpdateItem:1"));
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrValue from BasicData_SystemProfile where intID=703")).toString(),
              QStringLiteral("0"));
    FakeItemCodeRule noRule;
    // A second module over the same database starts without the first one's members, so the values
    // set above can reach it only through the stored rows. The rule is declared before the module
    // and therefore outlives it.
    TDM_BaseData again(db(), noRule);
    again.LoadSettings();
    EXPECT_TRUE(again.GetDefaultCateUpdateItem());
    EXPECT_FALSE(again.GetCMPSCardTypePrice());
    EXPECT_FALSE(again.GetItemInfoShowMore());
    EXPECT_TRUE(again.GetPriceChangeAutoUpload());
}

TEST_F(ItemsTest, ItemRecordCarriesTheLookedUpNamesAndStockFigures)
{
    const int unit = entry(6, QStringLiteral("00601"), text("瓶"));
    const int cate = entry(4, QStringLiteral("00401"), text("洗护"));
    const int id = item(1, QStringLiteral("P01"), text("洗发水"), false, cate);
    // The null in intNotSell stands for an item without the value, which has to be read as for
    // sale; only the 1 written at the end makes it not for sale.
    db().exec(QStringLiteral("update ProductItem set intUnit=?, decTotalAmount=3, decTotalMoney=45, decCostPrice=15, "
                             "intNotSell=null where intID=?"),
              {unit, id});
    MemTable record;
    m_baseData->OpenItemInfo(id, record);
    ASSERT_EQ(record.rowCount(), 1);
    EXPECT_EQ(record.asString(QStringLiteral("vhrProItemType")), text("洗护"));
    EXPECT_EQ(record.asString(QStringLiteral("vhrUnit")), text("瓶"));
    EXPECT_TRUE(record.hasField(QStringLiteral("vhrProviderName")));
    // The same table is used again, so an id that is not found must empty it; otherwise the
    // previous item's record would stay and be taken for the answer.
    m_baseData->OpenItemInfo(id + 100, record);
    EXPECT_EQ(record.rowCount(), 0);

    double amount = 0, money = 0, cost = 0;
    m_baseData->GetItemStock(id, amount, money, cost);
    EXPECT_EQ(amount, 3);
    EXPECT_EQ(money, 45);
    EXPECT_EQ(cost, 15);
    EXPECT_EQ(m_baseData->GetItemCostPrice(id), 15);
    EXPECT_EQ(m_baseData->GetItemCostPrice(id + 100), 0);
    EXPECT_FALSE(m_baseData->IsItemNotForSale(id));
    db().exec(QStringLiteral("update ProductItem set intNotSell=1 where intID=?"), {id});
    EXPECT_TRUE(m_baseData->IsItemNotForSale(id));
}

TEST_F(ItemsTest, CategoryListsHoldActiveCategoriesAndItemsInTheirOrder)
{
    // The last argument is the place in the list and goes before the code: 00302 with 1 comes
    // ahead of 00301 with 2.
    const int b = entry(3, QStringLiteral("00302"), text("烫染"), false, 1);
    const int a = entry(3, QStringLiteral("00301"), text("剪发"), false, 2);
    entry(3, QStringLiteral("00303"), text("停用类"), true);
    entry(4, QStringLiteral("00401"), text("产品类"));
    QStringList names, ids;
    m_baseData->GetItemCategories(0, names, ids);
    EXPECT_EQ(names, (QStringList{text("烫染"), text("剪发")}));
    EXPECT_EQ(ids, (QStringList{QString::number(b), QString::number(a)}));
    // The lists still hold two names from the call before, so a size of 2 means that nothing was
    // appended to them. They run in step: a name and its id share one index.
    m_baseData->GetItemCategories(7, names, ids);
    EXPECT_EQ(names.size(), 2);

    // S02 is inserted first but listed second, since the items come in the order of their codes;
    // the stopped S03 is left out.
    item(0, QStringLiteral("S02"), text("短发"), false, a);
    item(0, QStringLiteral("S01"), text("长发"), false, a);
    item(0, QStringLiteral("S03"), text("停用"), true, a);
    QStringList itemNames, itemIds;
    m_baseData->GetCategoryItems(a, itemNames, itemIds);
    EXPECT_EQ(itemNames, (QStringList{text("长发"), text("短发")}));
}
