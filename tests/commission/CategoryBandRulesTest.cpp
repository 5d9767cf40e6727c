/*
 * Checks commission rules that depend on a category and a turnover band, from storing them to the
 * money they pay. The first tests drive the rules object directly: which level a cell takes its
 * value from, what clearing and syncing do to rows, and how statistics categories replace item
 * categories. Then the grouping dialog and two setting windows are operated through their widgets,
 * and the database or the grid is read back. The last test stores tiered rules, reloads the
 * sections and compares calculated gains. The tests share the categories and the whole-turnover
 * band made in SetUp.
 */
#include "commission/CategoryBandRules.h"
#include "commission/TurnoverBandGains.h"
#include "commission/TurnoverBandRules.h"
#include "commission/TurnoverCategoryGroups.h"
#include "commission/ui/Tfm_PersGainTurnoverSetting_2.h"
#include "commission/ui/Tfm_PersGainTurnoverSetting_3.h"
#include "commission/ui/Tfm_SetKeyCorrelate.h"
#include "core/gui/MessageService.h"
#include "tests/commission/RulesFixture.h"
#include "tests/testmain/FormDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>

namespace quellix::test {
namespace {

using Cat = CategoryBandRules;

// Two service categories and a product category; the job has a whole-turnover
// band 0~1000 at 5 %.
class CategoryBandRulesTest : public CommissionRulesTest
{
protected:
    // The whole-turnover rate of 5 is the fallback that later tests expect wherever a category has
    // no rule. It also accounts for one row in GainTurnoverByAreaJob, which the row counts below
    // have to include.
    void SetUp() override
    {
        CommissionRulesTest::SetUp();
        m_hair = category(3, QStringLiteral("01"), u("美发"));
        m_nail = category(3, QStringLiteral("02"), u("美甲"));
        m_goods = category(4, QStringLiteral("01"), u("洗护用品"));
        TurnoverBandRules whole(db(), *m_dao);
        whole.Load();
        // The band is added before the rate is stored, because Store addresses it by its index,
        // here 0.
        whole.AddBand(QStringLiteral("0"), QStringLiteral("1000"));
        whole.Store(false, m_job, 0, TurnoverBandRules::WalkInRate, 5, false);
    }
    // Parent 3 makes a service category and parent 4 a product one, as the grouping list shows
    // later. The returned id is what the rules use as category.
    int category(int parent, const QString &code, const QString &name)
    {
        return insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, bitIsStoped) values (?, ?, "
                                     "?, 0)"),
                      {parent, code, name});
    }
    // The limits are fixed to the band from SetUp, so a slot can fall back to the whole-turnover
    // rate of the same band. Bill kind 1 is the default, and card bills pass 2.
    Cat::Slot slot(int category, Cat::Component c, int billKind = 1) const { return {category, billKind, 0, 1000, c}; }

    int m_hair = 0, m_nail = 0, m_goods = 0;
};

TEST_F(CategoryBandRulesTest, CellsTakeTheOwnersCategoryRuleThenTheJobsThenTheWholeTurnoverRules)
{
    Cat rules(db(), *m_dao, true);
    rules.Load();
    EXPECT_FALSE(rules.StatisticsMode());
    // Owner 0 stands for the job itself. Three job values and one of Ann's own are enough to reach
    // each level: own rule, the job's category rule, then the job's whole-turnover rule.
    rules.Store(m_job, 0, slot(m_hair, Cat::CostRate), 30, false);
    rules.Store(m_job, 0, slot(m_hair, Cat::WalkInRate), 8, false);
    rules.Store(m_job, 0, slot(m_hair, Cat::DesignatedFixed), 40, false);
    rules.Store(m_job, m_ann, slot(m_hair, Cat::WalkInFixed), 25, false);
    const struct
    {
        int employee;
        Cat::Slot slot;
        std::optional<double> value;
        bool inherited;
    } cases[] = {
        {0, slot(m_hair, Cat::WalkInRate), 8, false},
        {0, slot(m_nail, Cat::WalkInRate), 5, true},           // the job's whole-turnover rule
        {0, slot(m_hair, Cat::WalkInRate, 2), 5, true},        // card bills: no category rule
        {m_bo, slot(m_hair, Cat::CostRate), 30, true},         // the job's cost rate of the category
        {m_bo, slot(m_hair, Cat::WalkInRate), 8, true},        // the job's category rule before the whole one
        {m_bo, slot(m_nail, Cat::WalkInRate), 5, true},
        {m_ann, slot(m_hair, Cat::WalkInFixed), 25, false},
        {m_ann, slot(m_hair, Cat::WalkInRate), std::nullopt, false}, // her own fixed amount blanks the rate
        {m_ann, slot(m_hair, Cat::DesignatedFixed), 40, true},
        {m_cy, slot(m_hair, Cat::WalkInRate), std::nullopt, false},
    };
    // Value and inherited flag are checked together, since a blank cell and an inherited one must
    // not be confused. Cy is asked for with the same job as the others and still gets an empty
    // cell that is not marked as inherited.
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.employee).arg(c.slot.categoryId).arg(c.slot.component).toStdString());
        const Cat::Cell cell = rules.Show(m_job, c.employee, c.slot);
        EXPECT_EQ(cell.value, c.value);
        EXPECT_EQ(cell.inherited, c.inherited);
    }
}

TEST_F(CategoryBandRulesTest, ClearingKeepsARowThatStillHoldsSomethingAndSyncTakesEmployeesAlong)
{
    Cat rules(db(), *m_dao, true);
    rules.Load();
    rules.Store(m_job, 0, slot(m_hair, Cat::CostRate), 30, false);
    rules.Store(m_job, 0, slot(m_hair, Cat::WalkInRate), 8, false);
    // Counts the rows of the hair category alone, so the whole-turnover row from SetUp does not
    // disturb the result.
    const auto rows = [this] {
        return scalar(QStringLiteral("select count(*) from GainTurnoverByAreaJob where intItemKind=?"), {m_hair}).toInt();
    };
    // Rate and cost share one row. Clearing the rate has to leave the cost of 30 behind, and the
    // cell then shows the 5 of the whole-turnover rule as inherited.
    rules.Store(m_job, 0, slot(m_hair, Cat::WalkInRate), std::nullopt, false);
    EXPECT_EQ(rows(), 1); // the cost rate keeps it
    EXPECT_TRUE(rules.Show(m_job, 0, slot(m_hair, Cat::WalkInRate)).inherited); // the whole-turnover 5 again
    // The cost was the last value in the row, so the row goes with it.
    rules.Store(m_job, 0, slot(m_hair, Cat::CostRate), std::nullopt, false);
    EXPECT_EQ(rows(), 0);
    // Clearing a slot that was never filled must not leave an empty row behind.
    rules.Store(m_job, 0, slot(m_nail, Cat::WalkInFixed), std::nullopt, false);
    EXPECT_EQ(count("GainTurnoverByAreaJob"), 1); // only the whole-turnover row

    // Ann holds two values in the same category. The job's store with sync changes her walk-in
    // rate from 9 to 11 and leaves her designated rate at 4, so sync works by slot and not by row.
    rules.Store(m_job, m_ann, slot(m_hair, Cat::WalkInRate), 9, false);
    rules.Store(m_job, m_ann, slot(m_hair, Cat::DesignatedRate), 4, false);
    rules.Store(m_job, 0, slot(m_hair, Cat::WalkInRate), 11, true);
    EXPECT_EQ(rules.Show(m_job, m_ann, slot(m_hair, Cat::WalkInRate)).value, 11);
    EXPECT_EQ(rules.Show(m_job, m_ann, slot(m_hair, Cat::DesignatedRate)).value, 4);

    // Rates and fixed amounts have separate messages, so each kind is tried with a negative value.
    expectRaises([&] { rules.Store(m_job, 0, slot(m_hair, Cat::CostRate), -1, false); }, u("提成率数值应该大于0"));
    expectRaises([&] { rules.Store(m_job, 0, slot(m_hair, Cat::DesignatedFixed), -1, false); }, u("固定提成数值有误"));
}

TEST_F(CategoryBandRulesTest, TheFirstStatisticsCategorySwitchesRulesToIt)
{
    Cat rules(db(), *m_dao, false);
    rules.Load();
    // Stored while no statistics category exists, so the rule belongs to the item category. It
    // becomes the one that must stop showing after the switch.
    rules.Store(m_job, 0, slot(m_hair, Cat::WalkInRate), 8, false);
    TurnoverCategoryGroups groups(db(), *m_dao);
    KeyCorrelateCallbacks callbacks = groups.Callbacks();
    // The callback is called directly, without the dialog. It returns the id of the new category,
    // which serves as category id in the slots below.
    const int beauty = callbacks.OnAppendCategory(u("美容类"));
    EXPECT_EQ(scalar(QStringLiteral("select vhrCode from BaseData where intID=?"), {beauty}).toString(),
              QStringLiteral("001"));
    // The category was added through the groups object, so the rules are loaded again before their
    // mode is checked.
    rules.Load();
    EXPECT_TRUE(rules.StatisticsMode());
    // The item-category rule stays but no longer shows; the statistics one is its own.
    EXPECT_EQ(rules.Show(m_job, 0, slot(m_hair, Cat::WalkInRate)).value, 5);
    // A statistics category is kept in intTurnoverCate with intItemKind at 0. The query checks
    // both columns, so a rule filed under the item category would not be counted.
    rules.Store(m_job, 0, slot(beauty, Cat::WalkInRate), 12, false);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GainTurnoverByAreaJob where intTurnoverCate=? and "
                                    "intItemKind=0"),
                     {beauty})
                  .toInt(),
              1);
    // Without designation the designated column is the walk-in one.
    EXPECT_EQ(rules.Show(m_job, 0, slot(beauty, Cat::DesignatedRate)).value, 12);
}

TEST_F(CategoryBandRulesTest, GroupingPutsItemCategoriesIntoAStatisticsCategoryAndTakesThemOut)
{
    TurnoverCategoryGroups groups(db(), *m_dao);
    // Both parents may use the code 01, so the texts carry the parent's name to tell the entries
    // apart.
    EXPECT_EQ(groups.UngroupedItems().texts(),
              (QStringList{u("01:服务\\美发"), u("02:服务\\美甲"), u("01:产品\\洗护用品")}));
    Tfm_SetKeyCorrelate dialog(u("设置员工业绩分类"), groups.Groups(), groups.UngroupedItems(), groups.Callbacks());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), u("设置员工业绩分类"));
    // There is no group yet, so there is nothing to put an item into and nothing to delete.
    EXPECT_FALSE(dialog.btnAppendItem->isEnabled());
    EXPECT_FALSE(dialog.btnDeleteCategory->isEnabled());
    {
        // The script collects the messages that would otherwise be shown to a user. It sits in a
        // block of its own so that it ends before the next steps.
        MessageService::Script script;
        dialog.btnAppendCategory->click();
        EXPECT_EQ(script.texts(), QStringList{u("未设置新分类名称")});
    }
    dialog.edtName->setText(u("美容类"));
    dialog.Btn_AppendCategoryClick();
    dialog.edtName->setText(u("美容类"));
    dialog.Btn_AppendCategoryClick(); // the same name selects the group again
    EXPECT_EQ(groups.Groups().count(), 1);
    EXPECT_TRUE(dialog.Changed());
    // The list holds hair, nails and goods. The first call takes hair, which leaves nails and
    // goods; row 1 is then goods, so nails is the one entry left.
    dialog.Btn_AppendCorrItemClick(); // nothing chosen: the first
    dialog.lstUngrouped->setCurrentRow(1);
    dialog.Btn_AppendCorrItemClick();
    EXPECT_EQ(dialog.lstMembers->count(), 2);
    EXPECT_EQ(dialog.lstUngrouped->item(0)->text(), u("02:服务\\美甲"));
    EXPECT_EQ(groups.UngroupedItems().count(), 1);
    EXPECT_EQ(dialog.stbCounts->findChildren<QLabel *>().at(1)->text(), u("未分类项目数: 1"));
    shot(dialog, "key-correlate");

    // The current row is cleared first, because the message is expected when no member is chosen.
    dialog.lstMembers->setCurrentRow(-1);
    {
        MessageService::Script script;
        dialog.btnDeleteItem->click();
        EXPECT_EQ(script.texts(), QStringList{u("请点击左侧列表中要排除的项目再进行“排除”")});
    }
    MessageService::Script script;
    // Deleting a group asks for confirmation, and the answer has to be queued before the call.
    // Afterwards the two members are back among the ungrouped entries, which makes three again,
    // and no link row remains.
    script.answer(MessageService::Answer::Yes);
    dialog.Btn_DeleteCategoryClick();
    EXPECT_EQ(groups.Groups().count(), 0);
    EXPECT_EQ(count("sys_KeyCorrelateSet"), 0);
    EXPECT_EQ(dialog.lstUngrouped->count(), 3);
    EXPECT_FALSE(dialog.btnDeleteCategory->isEnabled());
}

using CategoryForm = Tfm_PersGainTurnoverSetting_2;

TEST_F(CategoryBandRulesTest, TheCategoryWindowListsTheJobsBandsAsColumnsAndStoresTypedValues)
{
    CategoryForm form(stores(), true, true);
    form.Load();
    form.resize(1100, 560);
    form.show();
    EXPECT_EQ(form.tabCategory->count(), 2);
    // A band takes ten columns, five for each bill kind. Offset 1 is the walk-in rate of bill kind
    // 1 and offset 6 the same rate for card bills, so tests can address a cell by band start plus
    // offset.
    ASSERT_EQ(form.grdValues->columnCount(), CategoryForm::FirstBandColumn + 10);
    EXPECT_EQ(form.grdValues->horizontalHeaderItem(CategoryForm::FirstBandColumn + 6)->text(),
              u("0~1000\n划卡\n非指定客\n提成率 %"));
    EXPECT_EQ(form.grdValues->rowCount(), 2);
    EXPECT_EQ(form.cmbEmployee->itemText(0), u("工种所属员工"));
    // The first entry stands for the job as a whole; the other two are its employees.
    EXPECT_EQ(form.cmbEmployee->count(), 3);
    // The whole-turnover rate shows inherited in the category's walk-in rate.
    EXPECT_EQ(form.grdValues->item(0, CategoryForm::FirstBandColumn + 1)->text(), QStringLiteral("5"));
    // Grey marks an inherited value. The text alone would not show whether the 5 is the category's
    // own.
    EXPECT_EQ(form.grdValues->item(0, CategoryForm::FirstBandColumn + 1)->foreground().color(), QColor(170, 170, 170));

    // Changing the item's text is like typing into the cell, and the window stores it without a
    // save button. The query then checks that it went to the card bill row of the hair category.
    form.grdValues->item(0, CategoryForm::FirstBandColumn + 8)->setText(QStringLiteral("7")); // card, designated rate
    EXPECT_EQ(scalar(QStringLiteral("select decGainValue_A from GainTurnoverByAreaJob where intItemKind=? and "
                                    "intBillKind=2 and intGainType_A=19"),
                     {m_hair})
                  .toDouble(),
              7);
    form.edtLower->setText(QStringLiteral("1000"));
    form.edtUpper->setText(QStringLiteral("2000"));
    // The second band brings another ten columns, although nothing has been stored for it yet.
    form.Btn_AppendSectionClick();
    EXPECT_EQ(form.grdValues->columnCount(), CategoryForm::FirstBandColumn + 20);
    form.cmbEmployee->setCurrentIndex(1); // Ann
    // Ann has no value here, so she sees the 7 just typed for her job.
    EXPECT_EQ(form.grdValues->item(0, CategoryForm::FirstBandColumn + 8)->text(), QStringLiteral("7"));
    shot(form, "turnover-categories");

    form.tabCategory->setCurrentIndex(1);
    EXPECT_EQ(form.grdValues->rowCount(), 1);
    // Another job: the band added without values is gone.
    form.cmbJob->setCurrentIndex(1);
    // The second job has no bands, so the columns in front of the first band are all that is left.
    EXPECT_EQ(form.grdValues->columnCount(), CategoryForm::FirstBandColumn);
}

} // namespace
} // namespace quellix::test

namespace quellix::test {
namespace {

using TieredForm = Tfm_PersGainTurnoverSetting_3;

// Returns the band labels in the order the grid shows them, so that tests can check sorting and
// content in one comparison.
QStringList tieredBandTexts(const TieredForm &form)
{
    QStringList texts;
    for (int r = 0; r < form.grdBands->rowCount(); ++r)
        texts << form.grdBands->item(r, 1)->text();
    return texts;
}

TEST_F(CategoryBandRulesTest, TheTieredWindowKeepsBandsPerCategoryAndTurnoverModeAsEntered)
{
    TieredForm form(stores(), true, false);
    form.Load();
    form.resize(1100, 560);
    form.show();
    // Offsets 0 to 4 belong to bill kind 1 and those from 5 on to card bills. Checking both sides
    // of the border shows that hiding starts at the right column.
    EXPECT_TRUE(form.grdBands->isColumnHidden(TieredForm::FirstValueColumn + 5)); // no card columns
    EXPECT_FALSE(form.grdBands->isColumnHidden(TieredForm::FirstValueColumn + 4));
    EXPECT_EQ(form.grdBands->horizontalHeaderItem(1)->text(), u("金额业绩分段\n(元)"));
    ASSERT_EQ(form.grdCategories->rowCount(), 2);

    // An empty refusal means that the band must be accepted. The order matters: the third entry is
    // refused because the first one is already in the list.
    const struct
    {
        const char *lower, *upper;
        QString refusal;
    } bands[] = {
        {"500", "1000", {}},
        {"1000.5", "2000", {}},
        {"500", "1000", u("已经存在完全相同的提成区段")},
        {"2000", "1000", u("提成上限不能小于或等于提成下限")},
        {"-1", "1000", u("提成数值有误")},
        {"x", "1000", u("提成区段数值有误")},
    };
    for (const auto &b : bands) {
        SCOPED_TRACE(b.lower);
        form.edtLower->setText(QString::fromLatin1(b.lower));
        form.edtUpper->setText(QString::fromLatin1(b.upper));
        // Both outcomes are checked. Without an exception the expected refusal must be empty, and
        // an unexpected exception fails because its message differs from the empty text.
        try {
            form.Btn_AppendSectionClick();
            EXPECT_TRUE(b.refusal.isEmpty());
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), b.refusal);
        }
    }
    // Listed by their text.
    EXPECT_EQ(tieredBandTexts(form), (QStringList{QStringLiteral("1001~2000"), QStringLiteral("500~1000")}));
    form.grdBands->item(0, TieredForm::FirstValueColumn + 1)->setText(QStringLiteral("6")); // walk-in rate
    // The stored limit has to be 1000.5 as entered. Saving the rounded 1001 from the label would
    // shift the band.
    EXPECT_EQ(scalar(QStringLiteral("select decBeginTurnover from GainTurnoverByAreaJob where intTurnoverMode=1 and "
                                    "intItemKind=?"),
                     {m_hair})
                  .toDouble(),
              1000.5);
    // Loaded again: only the band with a value, under its stored limits; the
    // other category lists nothing.
    form.cmbJob->setCurrentIndex(1);
    // Switching to the other job and back makes the window load its bands again. The band 500~1000
    // never got a value, so nothing brings it back.
    form.cmbJob->setCurrentIndex(0);
    EXPECT_EQ(tieredBandTexts(form), QStringList{QStringLiteral("1000.5~2000")});
    form.grdCategories->setCurrentCell(1, 0);
    EXPECT_TRUE(tieredBandTexts(form).isEmpty());
    form.grdCategories->setCurrentCell(0, 0);
    shot(form, "turnover-tiered");

    form.cmbEmployee->setCurrentIndex(1);
    // On an employee's page the job's band is listed with its inherited 6, but it cannot be
    // deleted from there.
    EXPECT_FALSE(form.btnDelete->isEnabled());
    EXPECT_EQ(form.grdBands->item(0, TieredForm::FirstValueColumn + 1)->text(), QStringLiteral("6"));
    EXPECT_EQ(form.grdBands->item(0, TieredForm::FirstValueColumn + 1)->foreground().color(), QColor(170, 170, 170));

    // The customer page has bands of its own.
    form.tabTurnoverMode->setCurrentIndex(1);
    EXPECT_EQ(form.grdBands->horizontalHeaderItem(1)->text(), u("客数业绩分段\n(人)"));
    EXPECT_TRUE(tieredBandTexts(form).isEmpty());

    // The money initialisation takes the rules without a mode with it.
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    // The count of 0 afterwards includes the whole-turnover row from SetUp. The last message is
    // compared because the confirmation question comes before it.
    form.InitialiseMoneyClick();
    EXPECT_EQ(script.texts().last(), u("初始化金额业绩的设置已完成"));
    EXPECT_EQ(count("GainTurnoverByAreaJob"), 0);
}

} // namespace
} // namespace quellix::test

namespace quellix::test {
namespace {

TEST_F(CategoryBandRulesTest, TieredCategoryRulesPayEachCategorysTurnoverInOneBandOrBandByBand)
{
    // Hair: 0~1000 at 10 % after a 20 % cost, 1000~3000 at 20 %; nails: a
    // fixed 100 over 0~1000. Bo has no rules of his own. The job's bands are
    // shared by its categories, so they are kept apart here.
    Cat rules(db(), *m_dao, false, 1);
    rules.Load();
    rules.Store(m_job, 0, {m_hair, 1, 0, 1000, Cat::CostRate}, 20, false);
    rules.Store(m_job, 0, {m_hair, 1, 0, 1000, Cat::WalkInRate}, 10, false);
    rules.Store(m_job, 0, {m_hair, 1, 1000, 3000, Cat::WalkInRate}, 20, false);
    rules.Store(m_job, 0, {m_nail, 1, 0, 1000, Cat::WalkInFixed}, 100, false);
    // The sections are loaded after the last Store, so that the calculation finds the four rules
    // written above.
    m_dao->LoadTurnoverGainSections();
    // Hair at 500 gives 500 less 20 % cost, 400, at 10 %, so 40. At 1500 in one band the second
    // band pays 20 % of everything, 300. Band by band the first 1000 gives 80 and the other 500
    // gives 100, so 180.
    const struct
    {
        int category;
        double turnover;
        bool bandByBand; // 0: the band that holds the turnover pays it all
        double gain;
    } cases[] = {
        {m_hair, 500, false, 40},   {m_hair, 500, true, 40},   {m_hair, 1500, false, 300},
        {m_hair, 1500, true, 180},  {m_nail, 500, false, 100}, {m_nail, 500, true, 50},
        {m_nail, 2500, false, 0},   {m_nail, 2500, true, 100},
    };
    // Nails at 500 pay the full 100 in one band, but band by band the fixed amount is shared out,
    // 500 of 1000, so 50. At 2500 no band holds the turnover and one-band payment gives 0, while
    // band by band the filled first band still pays its 100.
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.category).arg(c.turnover).arg(c.bandByBand).toStdString());
        EXPECT_NEAR(TurnoverBandGains(*m_dao).CalcBandGain(m_bo, true, c.category, 0, 1, c.turnover, false, c.bandByBand), c.gain, 1e-9);
    }
}

} // namespace
} // namespace quellix::test
