/*
 * Tests the item side of the data access object: new codes, pick lists, calculation modes, prices
 * and item properties. Each test inserts its rows by SQL, calls one or two m_dao methods and
 * checks their results or the rows left behind. CalcModeTest and PriceTest extend the common
 * fixture with an item that their tests share through the member item. Many checks concern the
 * fallback when a row is absent, which may be 0, -1, an empty table or an untouched output,
 * depending on the method.
 */
#include "DaoFixture.h"

#include "core/tools/Exceptions.h"

using namespace quellix;
using namespace quellix::test;

// ---- new codes ---------------------------------------------------------------

TEST_F(DaoTest, NextOperateKindCodeFollowsTheHighest)
{
    // An empty table starts at 001. After that the highest code counts, not the number of rows or
    // the first gap: 001 and 007 lead to 008.
    QString code;
    m_dao->GetNewOperateKindCode(code);
    EXPECT_EQ(code, QStringLiteral("001"));
    m_db->exec(QStringLiteral("insert into Item_OperateKind (vhrCode, vhrName) values ('001', 'A'), ('007', 'B')"));
    m_dao->GetNewOperateKindCode(code);
    EXPECT_EQ(code, QStringLiteral("008"));
}

// X1 sorts after 005 as text and is therefore the highest code. As it is not a number, counting
// begins again at 001 instead of going on to 006.
TEST_F(DaoTest, NextCodeAfterANonNumericHighestStartsAgainAtOne)
{
    m_db->exec(QStringLiteral("insert into Item_OperateKind (vhrCode, vhrName) values ('005', 'A'), ('X1', 'B')"));
    QString code;
    m_dao->GetNewOperateKindCode(code);
    EXPECT_EQ(code, QStringLiteral("001"));
}

TEST_F(DaoTest, NextCodeThatNoLongerFitsRaisesInsteadOfWrapping)
{
    // After 999 comes 1000, which needs four digits where the code has three. The call throws,
    // names the width in its message and leaves the output alone. Operation codes have two digits,
    // so 99 is their limit.
    m_db->exec(QStringLiteral("insert into Empl_ItemGainCalcMode (vhrCode, vhrName) values ('999', 'A')"));
    QString code = QStringLiteral("unchanged");
    try {
        m_dao->GetNewGainCalcModeCode(code);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("3位"))) << e.message().toStdString();
    }
    EXPECT_EQ(code, QStringLiteral("unchanged"));
    m_db->exec(QStringLiteral("insert into Item_OperateDetails (intOperateKindID, vhrCode, vhrName) values (1, '99', 'A')"));
    EXPECT_THROW(m_dao->GetNewOperateDetailCode(1, code), Exception);
}

// Each kind has its own sequence: the 09 of kind 2 does not affect kind 1, which goes from 04 to
// 05, and kind 3 has no operation yet and starts at 01.
TEST_F(DaoTest, NextOperateDetailCodeCountsWithinItsKind)
{
    m_db->exec(QStringLiteral("insert into Item_OperateDetails (intOperateKindID, vhrCode, vhrName) values "
                              "(1, '01', 'A'), (1, '04', 'B'), (2, '09', 'C')"));
    QString code;
    m_dao->GetNewOperateDetailCode(1, code);
    EXPECT_EQ(code, QStringLiteral("05"));
    m_dao->GetNewOperateDetailCode(3, code);
    EXPECT_EQ(code, QStringLiteral("01"));
}

TEST_F(DaoTest, NextBaseDataCodeUsesTheGivenWidth)
{
    QString code;
    m_dao->GetNewBaseDataCode(100, 3, code);
    EXPECT_EQ(code, QStringLiteral("001"));
    m_db->exec(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (100, '012', 'A'), (2, '500', 'B')"));
    m_dao->GetNewBaseDataCode(100, 3, code);
    EXPECT_EQ(code, QStringLiteral("013"));
    // The width only sets the padding of the result: the stored 012 is read as the number 12, and
    // 13 becomes 00013. The 500 under parent 2 plays no part.
    m_dao->GetNewBaseDataCode(100, 5, code);
    EXPECT_EQ(code, QStringLiteral("00013"));
}

// ---- lists ----------------------------------------------------------------------

TEST_F(DaoTest, OperateKindAndCalcModeListsShowCodeDotName)
{
    m_db->exec(QStringLiteral("insert into Item_OperateKind (vhrCode, vhrName) values ('002', '洗'), ('001', '剪')"));
    m_db->exec(QStringLiteral("insert into Empl_ItemGainCalcMode (vhrCode, vhrName) values ('001', '标准')"));
    // Both calls append to the same list without clearing it, so the mode stands at position 2.
    // The first entry has id 2, because 001 was inserted after 002.
    PickList list;
    m_dao->GetOperateKindList(list);
    m_dao->GetGainCalcModeList(list);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("001.剪"), QStringLiteral("002.洗"), QStringLiteral("001.标准")}));
    EXPECT_EQ(list.id(0), 2);
    EXPECT_EQ(list.id(2), 1);
}

TEST_F(DaoTest, WorkRoleListLeavesOutDeletedRoles)
{
    m_db->exec(QStringLiteral("insert into Employee_WorkRole (vhrCode, vhrName, intDel) values "
                              "('02', '助理', 0), ('01', '主理', 0), ('03', '旧', 1)"));
    PickList list;
    m_dao->GetWorkRoleList(list);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("01:主理"), QStringLiteral("02:助理")}));
}

TEST_F(DaoTest, PriceCategoriesTakeTheirNamesFromRunParameters)
{
    // Only category 2 has a name among the run parameters; the others use built-in names. The
    // spare names are numbered one below their category, so category 3 is spare 2 and category 10
    // is spare 9. The entry put in first must survive and shifts the ten categories, which makes
    // position and category id agree.
    m_common.runParams.insert(QStringLiteral("itempricecatename_2"), QStringLiteral("节日价"));
    PickList list;
    list.append(QStringLiteral("keep"), -1);
    m_dao->GetPriceCategoryList(list);
    ASSERT_EQ(list.count(), 11);
    EXPECT_EQ(list.text(0), QStringLiteral("keep"));
    EXPECT_EQ(list.text(1), QStringLiteral("常用价格"));
    EXPECT_EQ(list.text(2), QStringLiteral("节日价"));
    EXPECT_EQ(list.text(3), QStringLiteral("备用价格-2"));
    EXPECT_EQ(list.text(10), QStringLiteral("备用价格-9"));
    EXPECT_EQ(list.id(10), 10);
}

TEST_F(DaoTest, DeleteOperateKindUseRemovesItsOperationsAndDefaults)
{
    m_db->exec(QStringLiteral("insert into Item_OperateKind (vhrCode, vhrName) values ('001', 'A')"));
    m_db->exec(QStringLiteral("insert into Item_OperateDetails (intOperateKindID, vhrCode) values (1, '01'), (2, '01')"));
    m_db->exec(QStringLiteral("insert into ItemCate_DefaultOperate (intCateID, intOperateKindID) values (5, 1), (6, 2)"));
    m_db->exec(QStringLiteral("insert into Item_DefaultOperate (intItemID, intOperateKindID) values (5, 1), (6, 2)"));
    m_dao->DeleteOperateKindUse(1);
    EXPECT_EQ(count(QStringLiteral("Item_OperateDetails")), 1);
    EXPECT_EQ(count(QStringLiteral("ItemCate_DefaultOperate")), 1);
    EXPECT_EQ(count(QStringLiteral("Item_DefaultOperate")), 1);
    // The kind itself stays; only the rows that refer to it are removed, and those of kind 2 are
    // kept.
    EXPECT_EQ(count(QStringLiteral("Item_OperateKind")), 1);
}

TEST_F(DaoTest, DeleteOperateKindUseKeepsEveryTableWhenOneDeleteFails)
{
    m_db->exec(QStringLiteral("insert into Item_OperateDetails (intOperateKindID, vhrCode) values (1, '01')"));
    m_db->exec(QStringLiteral("insert into ItemCate_DefaultOperate (intCateID, intOperateKindID) values (5, 1)"));
    m_db->exec(QStringLiteral("insert into Item_DefaultOperate (intItemID, intOperateKindID) values (5, 1)"));
    // The last of the three deletes is refused by the database.
    m_db->exec(QStringLiteral("create trigger refuse_default_delete before delete on Item_DefaultOperate "
                              "begin select raise(abort, 'refused'); end"));
    // The three deletes form one transaction: when the last is refused, the first two must be
    // undone as well. A depth of 0 afterwards shows that no transaction was left open.
    EXPECT_THROW(m_dao->DeleteOperateKindUse(1), Exception);
    EXPECT_EQ(count(QStringLiteral("Item_OperateDetails")), 1);
    EXPECT_EQ(count(QStringLiteral("ItemCate_DefaultOperate")), 1);
    EXPECT_EQ(count(QStringLiteral("Item_DefaultOperate")), 1);
    EXPECT_EQ(m_db->transactionDepth(), 0);
}

// ---- calculation modes -----------------------------------------------------------

class CalcModeTest : public DaoTest
{
protected:
    // Puts the item into category 30, whose mode is 2. Mode 1 is left for the tests to assign to
    // the item itself, so the id returned tells which source was used.
    void SetUp() override
    {
        DaoTest::SetUp();
        m_db->exec(QStringLiteral("insert into Empl_ItemGainCalcMode (intID, vhrCode, vhrName) values (1, '001', 'A'), "
                                  "(2, '002', 'B')"));
        m_db->exec(QStringLiteral("insert into ItemCate_GainCalcMode (intItemCateID, intItemGainCalcModeID) values (30, 2)"));
        item = insert(QStringLiteral("insert into ProductItem (vhrName, intProItemType) values ('I', 30)"), {});
    }
    int item = 0;
};

TEST_F(CalcModeTest, AnItemWithoutItsOwnModeTakesItsCategorys)
{
    EXPECT_EQ(m_dao->GetItemGainCalcModeId(item), 2);
}

TEST_F(CalcModeTest, TheItemsOwnModeWins)
{
    m_db->exec(QStringLiteral("insert into Item_GainCalcMode (intItemID, intItemGainCalcModeID) values (?, 1)"), {item});
    EXPECT_EQ(m_dao->GetItemGainCalcModeId(item), 1);
}

// A row with 0 is a setting in its own right and stops the search, unlike an absent row, which
// passes it on to the category.
TEST_F(CalcModeTest, AnOwnRowOfZeroMeansNoModeWhateverTheCategorySays)
{
    m_db->exec(QStringLiteral("insert into Item_GainCalcMode (intItemID, intItemGainCalcModeID) values (?, 0)"), {item});
    EXPECT_EQ(m_dao->GetItemGainCalcModeId(item), 0);
}

// The item's row still names the deleted mode 1. The answer is 0 and not the category's mode 2, so
// a dangling id does not lead to the fallback. An unknown item also gives 0.
TEST_F(CalcModeTest, AModeDeletedMeanwhileCountsAsNone)
{
    m_db->exec(QStringLiteral("insert into Item_GainCalcMode (intItemID, intItemGainCalcModeID) values (?, 1)"), {item});
    m_db->exec(QStringLiteral("delete from Empl_ItemGainCalcMode where intID=1"));
    EXPECT_EQ(m_dao->GetItemGainCalcModeId(item), 0);
    EXPECT_EQ(m_dao->GetItemGainCalcModeId(item + 100), 0);
}

// For the flag columns any non-zero number is true, including -1 and 3, while 0 and null are
// false. The category and base mode columns keep their numbers.
TEST_F(CalcModeTest, GetGainCalcModeReadsFlagsAsNonZero)
{
    m_db->exec(QStringLiteral("update Empl_ItemGainCalcMode set intCalcGainCate=2, intGainFactorMode=1, "
                              "intBeforeCostGainInCost=-1, intUseItemOperateRate=0, intCalcTurnoverHasItemCost=1, "
                              "intFixGainBeforeCost=null, intFixGainNotMultiAmount=3, intGainCalcBaseMode=5, "
                              "intCostCalcBaseMode=2, intTurnoverCalcBaseMode=1 where intID=1"));
    Tdm_DAO::GainCalcMode mode;
    ASSERT_TRUE(m_dao->GetGainCalcMode(1, mode));
    EXPECT_EQ(mode.CalcGainCate, 2);
    EXPECT_EQ(mode.GainFactorMode, 1);
    EXPECT_TRUE(mode.BeforeCostGainInCost);
    EXPECT_FALSE(mode.UseItemOperateRate);
    EXPECT_TRUE(mode.CalcTurnoverHasItemCost);
    EXPECT_FALSE(mode.FixGainBeforeCost);
    EXPECT_TRUE(mode.FixGainNotMultiAmount);
    EXPECT_EQ(mode.GainCalcBaseMode, 5);
    EXPECT_EQ(mode.CostCalcBaseMode, 2);
    EXPECT_EQ(mode.TurnoverCalcBaseMode, 1);
}

// The 77 shows that the caller's structure is left as it was, so its content means nothing new
// unless the call returns true.
TEST_F(CalcModeTest, GetGainCalcModeOfAMissingModeAnswersFalseAndSetsNothing)
{
    Tdm_DAO::GainCalcMode mode;
    mode.CalcGainCate = 77;
    EXPECT_FALSE(m_dao->GetGainCalcMode(99, mode));
    EXPECT_EQ(mode.CalcGainCate, 77);
}

// ---- prices -----------------------------------------------------------------------

class PriceTest : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        item = insert(QStringLiteral("insert into ProductItem (vhrName, decOutPrice) values ('I', 88)"), {});
    }
    // Adds one price row for the shared item. Type 1 is the base price, 2 the member price and 3
    // the price for the card type given in cardType; the first two are stored with card type 0.
    void price(int cate, int type, int cardType, double value)
    {
        m_db->exec(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, intCardTypeID, decPrice) "
                                  "values (?, ?, ?, ?, ?)"),
                   {item, cate, type, cardType, value});
    }
    int item = 0;
    double base = 0, member = 0, cardType = 0;
};

// The price of 70 belongs to category 1 and does not count for category 3. The base price falls
// back to the item's decOutPrice of 88, while the other two have no fallback and return -1.
TEST_F(PriceTest, AnItemWithoutPricesInTheCategoryCostsItsSalePrice)
{
    price(1, 1, 0, 70);
    m_dao->GetItemPrice(3, item, 3, 12, base, member, cardType);
    EXPECT_DOUBLE_EQ(base, 88);
    EXPECT_DOUBLE_EQ(member, -1.0);
    EXPECT_DOUBLE_EQ(cardType, -1.0);
}

// One call fills all three prices. The 40 is for card type 13 and the 30 for category 2, so
// neither may replace the 50.
TEST_F(PriceTest, CategoryMemberAndCardTypePricesAreReadTogether)
{
    price(3, 1, 0, 80);
    price(3, 2, 0, 60);
    price(3, 3, 12, 50);
    price(3, 3, 13, 40);
    price(2, 3, 12, 30);
    m_dao->GetItemPrice(3, item, 3, 12, base, member, cardType);
    EXPECT_DOUBLE_EQ(base, 80);
    EXPECT_DOUBLE_EQ(member, 60);
    EXPECT_DOUBLE_EQ(cardType, 50);
}

// The category does have a row here, but none of type 1, so the base price still comes from the
// item.
TEST_F(PriceTest, ACardTypePriceOfAnotherCardTypeIsIgnored)
{
    price(3, 3, 13, 40);
    m_dao->GetItemPrice(3, item, 3, 12, base, member, cardType);
    EXPECT_DOUBLE_EQ(cardType, -1.0);
    EXPECT_DOUBLE_EQ(base, 88);
}

// Without an item there is no sale price to fall back on, and the base price is 0 instead of -1.
TEST_F(PriceTest, AMissingItemHasNoPrice)
{
    m_dao->GetItemPrice(1, item + 5, 1, 0, base, member, cardType);
    EXPECT_DOUBLE_EQ(base, 0);
    EXPECT_DOUBLE_EQ(member, -1.0);
    EXPECT_DOUBLE_EQ(cardType, -1.0);
}

// The value is never 0 before a call that should give 0: it is 88 from the first call or reset to
// -5. A 0 therefore proves that the output was written.
TEST_F(PriceTest, OutPriceIsZeroForAMissingItemOrPrice)
{
    double value = -5;
    m_dao->GetItemOutPrice(item, value);
    EXPECT_DOUBLE_EQ(value, 88);
    m_dao->GetItemOutPrice(item + 5, value);
    EXPECT_DOUBLE_EQ(value, 0);
    m_db->exec(QStringLiteral("update ProductItem set decOutPrice=null"));
    value = -5;
    m_dao->GetItemOutPrice(item, value);
    EXPECT_DOUBLE_EQ(value, 0);
}

// ---- item properties -------------------------------------------------------------

TEST_F(DaoTest, ItemPropertyNamesCategoryUnitKindStateAndPackage)
{
    const int cate = insert(QStringLiteral("insert into BaseData (intParentID, vhrName) values (4, '洗护')"), {});
    const int unit = insert(QStringLiteral("insert into BaseData (intParentID, vhrName) values (6, '瓶')"), {});
    const int item = insert(QStringLiteral("insert into ProductItem (vhrName, intProItemType, intUnit, intDataType, bitIsStop) "
                                           "values ('洗发水', ?, ?, 1, 1)"),
                            {cate, unit});
    m_db->exec(QStringLiteral("insert into Item_PackageInnerItems (intParentItemID, intType, intItemID) values (?, 1, 7)"),
               {item});
    // The table comes back by reference and is not owned by the test. Category and unit ids are
    // replaced by their names from BaseData, and the item type is intDataType plus one: 1 becomes
    // 2, and 0 becomes 1 for the plain item below.
    MemTable &p = m_dao->GetItemProperty(item);
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.asString(QStringLiteral("vhrItemName")), QStringLiteral("洗发水"));
    EXPECT_EQ(p.asString(QStringLiteral("vhrItemCateName")), QStringLiteral("洗护"));
    EXPECT_EQ(p.asString(QStringLiteral("vhrUnit")), QStringLiteral("瓶"));
    EXPECT_EQ(p.asInteger(QStringLiteral("intItemType")), 2);
    EXPECT_EQ(p.asInteger(QStringLiteral("intItemStatus")), 1);
    EXPECT_EQ(p.asInteger(QStringLiteral("intHasPackageInnerItems")), 1);

    const int plain = insert(QStringLiteral("insert into ProductItem (vhrName, intDataType) values ('剪发', 0)"), {});
    MemTable &q = m_dao->GetItemProperty(plain);
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.asInteger(QStringLiteral("intItemType")), 1);
    EXPECT_EQ(q.asInteger(QStringLiteral("intItemStatus")), 0);
    EXPECT_EQ(q.asInteger(QStringLiteral("intHasPackageInnerItems")), 0);
    // An item without a category still yields its row, with the name null. Only an unknown item
    // gives an empty table.
    EXPECT_TRUE(q.isNull(QStringLiteral("vhrItemCateName")));
    EXPECT_EQ(m_dao->GetItemProperty(plain + 10).rowCount(), 0);
}

// Parent 5 has two rows of different types, and the one with item 0 and no amount counts too. A
// parent without rows gives an empty table, not an error.
TEST_F(DaoTest, PackageInnerItemsOfOneParentAreOpened)
{
    m_db->exec(QStringLiteral("insert into Item_PackageInnerItems (intParentItemID, intType, intItemID, decAmount) values "
                              "(5, 1, 7, 3), (5, 2, 0, null), (6, 1, 8, 1)"));
    MemTable &t = m_dao->OpenPackageInnerItems(5);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_TRUE(t.hasField(QStringLiteral("decFundRate")));
    EXPECT_EQ(m_dao->OpenPackageInnerItems(6).rowCount(), 1);
    EXPECT_EQ(m_dao->OpenPackageInnerItems(9).rowCount(), 0);
}

// A has the lowest id of the three but is stopped, so B is found ahead of C. A code no item
// carries gives 0.
TEST_F(DaoTest, FindItemByGlobalCodeIgnoresStoppedItemsAndTakesTheLowestId)
{
    insert(QStringLiteral("insert into ProductItem (vhrName, vhrGlobalCode, bitIsStop) values ('A', 'G1', 1)"), {});
    const int b = insert(QStringLiteral("insert into ProductItem (vhrName, vhrGlobalCode) values ('B', 'G1')"), {});
    insert(QStringLiteral("insert into ProductItem (vhrName, vhrGlobalCode) values ('C', 'G1')"), {});
    EXPECT_EQ(m_dao->FindItemByGlobalCode(QStringLiteral("G1")), b);
    EXPECT_EQ(m_dao->FindItemByGlobalCode(QStringLiteral("G2")), 0);
}
