// The code-tree entries, the operation kinds and the calculation modes with
// the defaults of categories and items, over a temporary database.
#include "ItemsFixture.h"

#include "data_access/PickList.h"
#include "items/ItemGainCalcModeStore.h"
#include "items/ItemOperateKindStore.h"
#include "items/ui/Tfm_ItemGainCalcModeSetting.h"

using namespace quellix;
using namespace quellix::test;

// ---- code tree ---------------------------------------------------------------

TEST_F(ItemsTest, EntryCodeProposalCountsTheNumbersAfterTheTopRowsCode)
{
    // The proposal is the highest number among the codes' tails plus one, written with at least
    // two digits: 00301 and 00302 give 3, hence 00303, and 00399 gives 100 without being cut back
    // to two digits. A tail that is no number, such as the AB of 003AB, is passed over, so 98
    // stays the highest there and 00399 follows.
    struct Case { QString parentCode; QStringList codes; QString expected; } cases[] = {
        {QStringLiteral("003"), {QStringLiteral("00301"), QStringLiteral("00302")}, QStringLiteral("00303")},
        {QStringLiteral("003"), {}, QStringLiteral("00301")},
        {QStringLiteral("003"), {QStringLiteral("00399")}, QStringLiteral("003100")},
        // Numbers, not texts: once 003100 exists the next is 003101.
        {QStringLiteral("003"), {QStringLiteral("00399"), QStringLiteral("003100")}, QStringLiteral("003101")},
        {QStringLiteral("003"), {QStringLiteral("00398"), QStringLiteral("003AB")}, QStringLiteral("00399")},
        // A parent code shorter than three: the tail of a four-character code is its last character.
        {QStringLiteral("03"), {QStringLiteral("0305")}, QStringLiteral("0306")},
    };
    for (const Case &c : cases) {
        // The parent row is stored as 003x while 003 is passed to ProposeCode, so the expected
        // prefix can come only from the argument. A new parent for each case also keeps the cases
        // apart: the second expects 00301 although the first case's 00301 and 00302 are still in
        // the table.
        const int parent = insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, intType) values (0, ?, 'p', 1)"),
                                  {c.parentCode + QStringLiteral("x")});
        for (const QString &code : c.codes)
            entry(parent, code, code);
        EXPECT_EQ(m_store->ProposeCode(parent, c.parentCode), c.expected) << c.codes.join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(ItemsTest, SavingAnEntryChecksItsCodeAcrossEveryListAndQueuesCategoriesAndJobs)
{
    // The code 00101 belongs to list 1 while the row below goes to list 3, so the refusal shows
    // that codes are compared across lists. It also shows trimming before the comparison, since
    // the row's code has a space on both sides.
    entry(1, QStringLiteral("00101"), text("前台"));
    BaseDataStore::Entry row;
    row.parentId = 3;
    row.code = QStringLiteral(" 00101 ");
    row.name = text("剪发");
    expectRaises([&] { m_store->SaveRow(row, text("服务项目分类")); }, text("编码已被使用，请重新输入未使用的编码！"));
    row.code = QStringLiteral(" 00301 ");
    // SaveRow also fills the entry it is given: row.guid was not set here but has a size of 16
    // afterwards, and the queued upload below carries that guid together with the returned id.
    const int id = m_store->SaveRow(row, text("服务项目分类"));
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrCode from BaseData where intID=?"), {id}).toString(), QStringLiteral("00301"));
    EXPECT_EQ(row.guid.size(), 16);
    ASSERT_EQ(m_uploads.entries().size(), 1);
    EXPECT_EQ(m_uploads.entries()[0], (RecordingUploadQueue::Entry{QStringLiteral("item_category"), row.guid, id, 1, true}));
    // Saving the entry again with its own code is accepted.
    row.name = text("剪吹");
    // The code check has to leave out the entry itself, or a mere change of name would be refused
    // because of the entry's own code.
    EXPECT_EQ(m_store->SaveRow(row, text("服务项目分类")), id);

    BaseDataStore::Entry job;
    job.parentId = 2;
    job.code = QStringLiteral("00201");
    job.name = text("发型师");
    m_store->SaveRow(job, text("职务信息"));
    EXPECT_EQ(m_uploads.entries().last().tag, QStringLiteral("empl_category"));
    BaseDataStore::Entry unit;
    unit.parentId = 6;
    unit.code = QStringLiteral("00601");
    unit.name = text("瓶");
    m_store->SaveRow(unit, text("单位"));
    // The three uploads are the two saves of the category and the one of the job, so saving an
    // entry again queues it again, while the unit under list 6 adds nothing.
    EXPECT_EQ(m_uploads.entries().size(), 3);  // units are not sent

    BaseDataStore::Entry top;
    ASSERT_TRUE(m_store->FindTopRow(text("单位"), top));
    expectRaises([&] { m_store->SaveRow(top, text("单位")); }, text("系统数据，不能修改！"));
    EXPECT_TRUE(m_store->CodeUsed(QStringLiteral(" 00601 "), 0));
}

TEST_F(ItemsTest, CountsTakeEveryEntryWhicheverAreShown)
{
    for (int i = 1; i <= 5; ++i)
        entry(6, QStringLiteral("0060%1").arg(i), QStringLiteral("u%1").arg(i), i > 3);
    const BaseDataStore::Counts c = m_store->CountEntries(6);
    EXPECT_EQ(c.all, 5);
    EXPECT_EQ(c.active, 3);
    EXPECT_EQ(c.stopped, 2);
    // The flag picks one of two separate groups: true returns just the two stopped entries, not
    // the active ones with the stopped added. CountEntries takes no such flag, so its 5, 3 and 2
    // do not depend on the view.
    EXPECT_EQ(m_store->Entries(6, false).size(), 3);
    EXPECT_EQ(m_store->Entries(6, true).size(), 2);
    BaseDataStore::Entry none;
    EXPECT_FALSE(m_store->FindTopRow(text("没有的列表"), none));
}

// ---- operation kinds ------------------------------------------------------------

class OperateKindTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        kinds = std::make_unique<ItemOperateKindStore>(db(), *m_dao);
    }
    void TearDown() override
    {
        // The store goes first, while the database and the DAO it was built from are still there;
        // SetUp builds them in the opposite order.
        kinds.reset();
        ItemsTest::TearDown();
    }
    // Held by pointer so that TearDown can end the store's life early; a plain member would be
    // destroyed only after TearDown had run.
    std::unique_ptr<ItemOperateKindStore> kinds;
};

TEST_F(OperateKindTest, FirstCodesAndTheRatesRange)
{
    EXPECT_EQ(kinds->NextKindCode(), QStringLiteral("001"));
    const int kind = kinds->AppendKind(text(" 剪发操作 "), false);
    EXPECT_EQ(kinds->NextKindCode(), QStringLiteral("002"));
    EXPECT_EQ(kinds->NextOperationCode(kind), QStringLiteral("01"));
    // Both ends of the range are accepted, so 0 and 100 pass while -0.01 and 100.01 are refused.
    // An unset rate is not the same as 0: it has a message of its own, which is why the field is
    // optional. A name of blanks counts as missing.
    struct Case { std::optional<double> rate; QString name; QString refusal; } cases[] = {
        {0.0, text("洗"), {}},
        {100.0, text("剪"), {}},
        {-0.01, text("吹"), text("操作率数值必须在0~100之间")},
        {100.01, text("吹"), text("操作率数值必须在0~100之间")},
        {std::nullopt, text("吹"), text("操作的比率必须设置")},
        {50.0, QStringLiteral("  "), text("操作名称尚未设置")},
    };
    for (const Case &c : cases) {
        ItemOperateKindStore::Operation op;
        op.kindId = kind;
        op.code = kinds->NextOperationCode(kind);
        op.name = c.name;
        op.rate = c.rate;
        if (c.refusal.isEmpty())
            EXPECT_GT(kinds->SaveOperation(op, false), 0);
        else
            expectRaises([&] { kinds->SaveOperation(op, false); }, c.refusal);
    }
    // Only the two accepted cases left a row; the four refusals stored nothing.
    EXPECT_EQ(kinds->Operations(kind).size(), 2);
    EXPECT_EQ(kinds->Operations(kind)[1].code, QStringLiteral("02"));
}

TEST_F(OperateKindTest, KindNamesAreRequiredAndUniqueAndReadOnlyRefusesEveryWrite)
{
    const int kind = kinds->AppendKind(text("标准"), false);
    expectRaises([&] { kinds->AppendKind(QStringLiteral("  "), false); }, text("新操作种类名称未设置"));
    expectRaises([&] { kinds->AppendKind(text(" 标准"), false); }, text("新操作种类名称不能与已有的重复"));
    expectRaises([&] { kinds->AppendKind(text("新的"), true); }, text("不能新增操作种类，可能是没有操作权限"));
    expectRaises([&] { kinds->DeleteKind(kind, true); }, text("不能删除当前操作类别，可能是没有操作权限"));
    ItemOperateKindStore::Operation op{0, kind, QStringLiteral("01"), text("洗"), 10.0, false, 0};
    expectRaises([&] { kinds->SaveOperation(op, true); }, text("不能新增操作，可能是没有操作权限"));
    op.id = kinds->SaveOperation(op, false);
    // The operation now carries the id of a stored row instead of 0, and that alone turns the
    // refusal from one about adding into one about changing.
    expectRaises([&] { kinds->SaveOperation(op, true); }, text("不能修改操作属性，可能是没有操作权限"));
    expectRaises([&] { kinds->DeleteOperation(op.id, true); }, text("不能删除当前操作，可能是没有权限"));
    expectRaises([&] { kinds->InitialiseDefaults(true); }, text("不能进行该操作，可能是没有操作权限"));
    EXPECT_EQ(count(QStringLiteral("Item_OperateDetails")), 1);
}

TEST_F(OperateKindTest, ItemsFollowTheirCategoryUnlessTheyHoldTheirOwnKindOrExplicitlyNone)
{
    const int kindA = kinds->AppendKind(QStringLiteral("A"), false);
    const int kindB = kinds->AppendKind(QStringLiteral("B"), false);
    const int cate = entry(3, QStringLiteral("00301"), text("剪发"));
    const int follows = item(0, QStringLiteral("S01"), QStringLiteral("follows"), false, cate);
    const int own = item(0, QStringLiteral("S02"), QStringLiteral("own"), false, cate);
    const int none = item(0, QStringLiteral("S03"), QStringLiteral("none"), false, cate);
    ItemDefaults &d = kinds->Defaults();
    d.SetCategoryValue(cate, kindA, false);
    d.SetItemValue(own, kindB);
    d.SetItemValue(none, 0);
    auto rows = d.ItemRows(0, cate);
    ASSERT_EQ(rows.size(), 3);
    // An item's default has three states that must stay distinct: no value means it follows the
    // category, a positive id is its own kind, and 0 is an explicit choice of none. Reading the
    // missing value as 0 would turn a following item into one without a kind.
    EXPECT_FALSE(rows[0].own.has_value());
    EXPECT_EQ(rows[0].categoryValue, kindA);
    EXPECT_EQ(rows[1].own, kindB);
    EXPECT_EQ(rows[2].own, 0);
    EXPECT_EQ(d.CategoryRows(3)[0].own, kindA);

    // Deleting kind B removes every default naming it: the item follows its category again.
    kinds->DeleteKind(kindB, false);
    // The rows are values read before the deletion, so they have to be fetched again to show its
    // effect.
    rows = d.ItemRows(0, cate);
    EXPECT_FALSE(rows[1].own.has_value());
    EXPECT_EQ(rows[2].own, 0);

    // With items following, a category change removes their own rows, 0 included.
    d.SetCategoryValue(cate, kindA, true);
    EXPECT_EQ(count(QStringLiteral("Item_DefaultOperate")), 0);
    // An empty choice removes the category's row.
    d.SetCategoryValue(cate, 0, false);
    // For a category 0 is not stored, unlike for an item, where it is kept as a value that
    // overrides the category.
    EXPECT_EQ(count(QStringLiteral("ItemCate_DefaultOperate")), 0);
    Q_UNUSED(follows);
}

TEST_F(OperateKindTest, InitialisingAndClosingClearTheDefaults)
{
    const int kind = kinds->AppendKind(QStringLiteral("A"), false);
    const int cate = entry(3, QStringLiteral("00301"), text("剪发"));
    const int a = item(0, QStringLiteral("S01"), QStringLiteral("a"), false, cate);
    const int b = item(0, QStringLiteral("S02"), QStringLiteral("b"), false, cate);
    ItemDefaults &d = kinds->Defaults();
    d.SetCategoryValue(cate, kind, false);
    d.SetItemValue(a, 0);
    d.SetItemValue(b, kind);
    db().exec(QStringLiteral("insert into ItemCate_DefaultOperate (intCateID, intOperateKindID) values (99, 777)"));
    db().exec(QStringLiteral("insert into Item_DefaultOperate (intItemID, intOperateKindID) values (98, 777)"));
    d.RemoveOrphans();
    // One category row and two item rows are left: those naming the existing kind, and the 0 of
    // item a, which names no kind but is a choice and no orphan.
    EXPECT_EQ(count(QStringLiteral("ItemCate_DefaultOperate")), 1);
    EXPECT_EQ(count(QStringLiteral("Item_DefaultOperate")), 2);  // the item's 0 stays
    kinds->InitialiseDefaults(false);
    EXPECT_EQ(count(QStringLiteral("ItemCate_DefaultOperate")) + count(QStringLiteral("Item_DefaultOperate")), 0);
    EXPECT_EQ(count(QStringLiteral("Item_OperateKind")), 1);
}

// ---- calculation modes ------------------------------------------------------------

class GainCalcModeTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        modes = std::make_unique<ItemGainCalcModeStore>(db(), *m_dao);
    }
    void TearDown() override
    {
        modes.reset();
        ItemsTest::TearDown();
    }
    std::unique_ptr<ItemGainCalcModeStore> modes;
};

TEST_F(GainCalcModeTest, ANewModeReadsAsTheCalculationReadsItsEmptyFields)
{
    EXPECT_EQ(modes->NextModeCode(), QStringLiteral("001"));
    const int id = modes->AppendMode(text("标准"), false);
    ItemGainCalcModeStore::Params p;
    // A value other than the default is put in first, so that the comparison below fails if
    // LoadParams leaves this field untouched.
    p.gainCalcBaseMode = 5;
    ASSERT_TRUE(modes->LoadParams(id, p));
    ItemGainCalcModeStore::Params expected;
    // An empty field reads as the default of Params, except for this one, which reads as true.
    expected.beforeCostGainInCost = true;
    EXPECT_EQ(p, expected);
    EXPECT_TRUE(db().scalar(QStringLiteral("select intGainCalcBaseMode from Empl_ItemGainCalcMode")).isNull());

    p.calcGainCate = 2;
    p.turnoverCalcBaseMode = 5;
    p.fixGainNotMultiAmount = true;
    modes->SaveParams(id, p);
    ItemGainCalcModeStore::Params back;
    modes->LoadParams(id, back);
    EXPECT_EQ(back, p);
    Tdm_DAO::GainCalcMode seen;
    ASSERT_TRUE(m_dao->GetGainCalcMode(id, seen));
    EXPECT_EQ(seen.CalcGainCate, 2);
    EXPECT_TRUE(seen.FixGainNotMultiAmount);
}

TEST_F(GainCalcModeTest, NamesAreRequiredAndUniqueAndReadOnlyRefusesAddingDeletingAndInitialising)
{
    const int id = modes->AppendMode(text("标准"), false);
    expectRaises([&] { modes->AppendMode(QString(), false); }, text("新提成计算模式名称未设置"));
    expectRaises([&] { modes->AppendMode(text("标准 "), false); }, text("新计算模式名称不能与已有的重复"));
    expectRaises([&] { modes->AppendMode(text("其他"), true); }, text("不能新增提成计算模式，可能是没有操作权限"));
    expectRaises([&] { modes->DeleteMode(id, true); }, text("不能删除当前计算模式，可能是没有操作权限"));
    expectRaises([&] { modes->InitialiseDefaults(true); }, text("不能进行该操作，可能是没有操作权限"));
    EXPECT_EQ(Tfm_ItemGainCalcModeSetting::InheritParamName().size(), 30);
}

TEST_F(GainCalcModeTest, AnItemsOwnZeroMeansNoModeAndDeletingAModeLetsItsItemsFollow)
{
    const int a = modes->AppendMode(QStringLiteral("A"), false);
    const int b = modes->AppendMode(QStringLiteral("B"), false);
    const int cate = entry(3, QStringLiteral("00301"), text("剪发"));
    const int none = item(0, QStringLiteral("S01"), QStringLiteral("none"), false, cate);
    const int own = item(0, QStringLiteral("S02"), QStringLiteral("own"), false, cate);
    ItemDefaults &d = modes->Defaults();
    d.SetCategoryValue(cate, a, false);
    d.SetItemValue(none, 0);
    d.SetItemValue(own, b);
    // The item's own value goes before the category's: the stored 0 settles the look-up, although
    // the category has mode A.
    EXPECT_EQ(m_dao->GetItemGainCalcModeId(none), 0);
    EXPECT_EQ(m_dao->GetItemGainCalcModeId(own), b);
    modes->DeleteMode(b, false);
    EXPECT_EQ(m_dao->GetItemGainCalcModeId(own), a);
    modes->DeleteMode(a, false);
    EXPECT_EQ(count(QStringLiteral("ItemCate_GainCalcMode")), 0);
    // Deleting A took the category's row with it, so neither level holds a value and the result is
    // 0, the same number as for an explicit none.
    EXPECT_EQ(m_dao->GetItemGainCalcModeId(own), 0);
    // A row naming a missing mode shows as not set.
    db().exec(QStringLiteral("insert into ItemCate_GainCalcMode (intItemCateID, intItemGainCalcModeID) values (?, 555)"), {cate});
    EXPECT_FALSE(d.CategoryRows(3)[0].own.has_value());
}
