/*
 * Checks what a cell of the item rule grid shows: a value, and whether it is the owner's own or
 * inherited. Rules are written with the saver, then a fresh cell reader is loaded and asked for
 * one column. The walk goes from the employee to the job, to the default row and at last to the
 * item's own values. The tests look at each level, at a value that stops the walk, at card types
 * and at performance.
 */
#include "commission/ItemGainRuleSaver.h"
#include "commission/ItemRuleCells.h"
#include "tests/commission/RulesFixture.h"

namespace quellix::test {
namespace {

using Cells = ItemRuleCells;
using Col = ItemRuleCells::Column;
using K = ItemRuleCells::Kind;

class ItemRuleCellsTest : public CommissionRulesTest
{
protected:
    void SetUp() override
    {
        CommissionRulesTest::SetUp();
        m_saver = std::make_unique<ItemGainRuleSaver>(db(), *m_dao);
        // The item's own values: a walk-in rate of 3 and a fixed cost of 2.
        m_row.itemId = 50;
        // These values are the last level of the walk and are not in the rule tables. The 40 is
        // the operation's share, used for performance when a test asks for it.
        m_row.gainType = 19;
        m_row.gainValue = 3;
        m_row.cost = 2;
        m_row.costPercent = 0;
        m_row.operateRate = 40;
    }
    // The reader is built and loaded anew on each call, so rules saved between two calls are seen.
    Cells::Cell show(bool hasDefault, bool employeePage, int owner, Col column, int cardType = 0,
                     bool fromOperate = false)
    {
        Cells cells(db(), hasDefault, fromOperate);
        cells.Load();
        return cells.Show(employeePage, owner, m_row, column, cardType);
    }
    static bool is(const Cells::Cell &c, std::optional<double> value, bool inherited)
    {
        return c.value == value && c.inherited == inherited;
    }

    std::unique_ptr<ItemGainRuleSaver> m_saver;
    ItemRuleCells::ItemRow m_row;
    const ItemGainRuleSaver::Key m_key{50, 0, 0, 1, 0};
    static ItemGainRuleSaver::Key Key2(int cardType) { return {50, 0, 0, 2, cardType}; }
};

TEST_F(ItemRuleCellsTest, TheWalkShowsOwnValuesPlainlyAndInheritedOnesInGreyLevelByLevel)
{
    // A column is made of kind, bill kind, designated and rate, in that order. With the last flag
    // false it is the fixed amount.
    const Col walkInRate{K::Gain, 1, false, true}, designatedFixed{K::Gain, 1, true, false},
        fixedCost{K::Cost, 1, false, false}, rateCost{K::Cost, 1, false, true};
    m_saver->SaveGain({false, -1}, m_key, true, false, 12, false);
    m_saver->SaveGain({true, m_ann}, m_key, false, true, 30, false);
    // Ann's own rate hides the item's 3, while Bo still sees it. The fixed cost of 2 shows in its
    // own column and leaves the cost rate empty.
    const struct
    {
        bool employeePage;
        int owner;
        Col column;
        std::optional<double> value;
        bool inherited;
    } cases[] = {
        {true, m_ann, walkInRate, 30, false},     // Ann's own
        {true, m_bo, walkInRate, 3, true},        // the item's
        {true, m_bo, designatedFixed, 12, true},  // the default row's
        {false, m_job, designatedFixed, 12, true},
        {false, -1, designatedFixed, 12, false},  // the default row itself
        {true, m_ann, fixedCost, 2, true},
        {true, m_ann, rateCost, std::nullopt, false},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(is(show(true, c.employeePage, c.owner, c.column), c.value, c.inherited))
            << c.owner << " " << int(c.column.kind) << " " << c.column.designated;
    // Without the default setting nothing comes from job -1.
    EXPECT_TRUE(is(show(false, true, m_bo, designatedFixed), std::nullopt, false));
}

TEST_F(ItemRuleCellsTest, AValueOfTheOtherKindBlanksTheCellAndStopsTheWalk)
{
    m_saver->SaveGain({false, -1}, m_key, false, true, 8, false);
    // The job's fixed 15 lies in front of the default rate of 8. The rate cell must stay blank,
    // because showing the 8 would suggest a rate that is not applied.
    m_saver->SaveGain({false, m_job}, m_key, false, false, 15, false);
    EXPECT_TRUE(is(show(true, false, m_job, {K::Gain, 1, false, true}), std::nullopt, false));
    EXPECT_TRUE(is(show(true, false, m_job, {K::Gain, 1, false, false}), 15, false));
    EXPECT_TRUE(is(show(true, true, m_ann, {K::Gain, 1, false, false}), 15, true));
}

TEST_F(ItemRuleCellsTest, CardBillCellsFallBackToCardTypeZeroRows)
{
    m_saver->SaveGain({false, m_job}, Key2(0), false, true, 6, false);
    m_saver->SaveGain({false, m_job}, Key2(7), false, true, 9, false);
    // Type 7 has its own row and gives 9; type 8 has none and falls back to the 6 of card type 0.
    EXPECT_TRUE(is(show(true, true, m_ann, {K::Gain, 2, false, true}, 7), 9, true));
    EXPECT_TRUE(is(show(true, true, m_ann, {K::Gain, 2, false, true}, 8), 6, true));
    EXPECT_TRUE(is(show(true, false, m_job, {K::Gain, 2, false, true}, 0), 6, false));
    // Even on the job's own page the 6 counts as inherited here, because it belongs to card type 0
    // and the cell asks for type 8.
    EXPECT_TRUE(is(show(true, false, m_job, {K::Gain, 2, false, true}, 8), 6, true));
}

TEST_F(ItemRuleCellsTest, PerformanceInheritsFromTheJobAndLastFromTheOperationsShareWhenAsked)
{
    const Col designatedRate{K::Turnover, 1, true, true};
    // Without the flag the operation's share is ignored and the cell is empty; with it the 40
    // appears as inherited.
    EXPECT_TRUE(is(show(true, true, m_ann, designatedRate), std::nullopt, false));
    EXPECT_TRUE(is(show(true, true, m_ann, designatedRate, 0, true), 40, true));
    m_saver->SaveTurnover({false, m_job}, m_key, true, true, 55, false);
    EXPECT_TRUE(is(show(true, true, m_ann, designatedRate, 0, true), 55, true));
    // The job's rate of 55 blanks the fixed column and also keeps the share away. The cell has no
    // value but is marked inherited, since the rule behind it is the job's.
    EXPECT_TRUE(is(show(true, true, m_ann, {K::Turnover, 1, true, false}, 0, true), std::nullopt, true));
    // An own performance of 0 is shown as 0 and not as inherited, so it must not be treated as
    // empty.
    m_saver->SaveTurnover({true, m_ann}, m_key, true, true, 0, false);
    EXPECT_TRUE(is(show(true, true, m_ann, designatedRate, 0, true), 0, false));
}

} // namespace
} // namespace quellix::test
