/*
 * Checks how commission, cost and performance rules of an item are saved for an employee, a job or
 * everyone. The tests write through the saver and mostly read back through the data access object,
 * so they cover the values an employee ends up with as well as the rows in the tables. Commission
 * and cost share one pair of tables, performance has another, and each pair has an employee table
 * and a job table. The recurring questions are which slot a save touches, when a row disappears
 * and what sync does to employees.
 */
#include "commission/ItemGainRuleSaver.h"
#include "tests/commission/RulesFixture.h"

namespace quellix::test {
namespace {

using Owner = ItemGainRuleSaver::Owner;
using Key = ItemGainRuleSaver::Key;

class ItemGainRuleSaverTest : public CommissionRulesTest
{
protected:
    void SetUp() override
    {
        CommissionRulesTest::SetUp();
        m_saver = std::make_unique<ItemGainRuleSaver>(db(), *m_dao);
    }
    // One result for each slot: walk-in rate and fixed amount, the same two for designated
    // customers (the A fields), then the cost.
    struct Gains
    {
        double rate, value, rateA, valueA, costRate, costValue;
    };
    // Asks for what applies to the employee after job and default rules are considered, not for
    // the employee's own row. A slot without any rule reads as 0.
    Gains gainsOf(int employeeId, int billKind = 1, int cardType = 0)
    {
        Gains g{};
        m_dao->GetItemGainSettings(employeeId, m_item, 0, 0, billKind, cardType, true, true, true, true, g.rate,
                                   g.value, g.rateA, g.valueA, g.costRate, g.costValue);
        return g;
    }
    static void refused(const std::function<void()> &work, const char *text)
    {
        expectRaises(work, QString::fromUtf8(text));
    }

    const int m_item = 50;
    // The first field is the item, the last two are bill kind and card type. The item matches
    // m_item, which gainsOf uses for reading, so the two have to be changed together.
    Key m_key{50, 0, 0, 1, 0};
    std::unique_ptr<ItemGainRuleSaver> m_saver;
};

TEST_F(ItemGainRuleSaverTest, EachSlotIsResolvedOnItsOwnAcrossEmployeeJobAndDefault)
{
    // The flag tells whether the id is an employee or a job. Job id -1 holds the default for
    // everyone.
    const Owner job{false, m_job}, byDefault{false, -1}, ann{true, m_ann};
    m_saver->SaveGain(byDefault, m_key, false, true, 5, false);   // walk-in rate for everyone
    m_saver->SaveCost(byDefault, m_key, false, 8, false);          // a fixed cost
    m_saver->SaveGain(job, m_key, true, false, 12, false);         // designated fixed for the job
    m_saver->SaveGain(ann, m_key, false, true, 30, false);         // Ann's own walk-in rate
    // Ann's result is put together from three levels: 30 is her own, 12 comes from her job and the
    // cost of 8 from the default. Finding her own row does not stop the search for the other
    // slots.
    const Gains a = gainsOf(m_ann);
    EXPECT_DOUBLE_EQ(a.rate, 30);
    EXPECT_DOUBLE_EQ(a.valueA, 12);
    EXPECT_DOUBLE_EQ(a.rateA, 0);
    EXPECT_DOUBLE_EQ(a.costValue, 8);
    const Gains b = gainsOf(m_bo);
    EXPECT_DOUBLE_EQ(b.rate, 5);
    EXPECT_DOUBLE_EQ(b.valueA, 12);
    EXPECT_DOUBLE_EQ(b.costValue, 8);
}

TEST_F(ItemGainRuleSaverTest, EntriesOutOfRangeAreRefusedAndWriteNothing)
{
    const Owner ann{true, m_ann};
    // The upper limit itself is allowed, and this accepted save is the single row counted at the
    // end. The next call is just above it with 100.01.
    m_saver->SaveGain(ann, m_key, false, true, 100, false);
    refused([&] { m_saver->SaveGain(ann, m_key, false, true, 100.01, false); }, "设置的“提成率”应在0~100%之间");
    refused([&] { m_saver->SaveGain(ann, m_key, false, true, -1, false); }, "设置的“提成率”应在0~100%之间");
    refused([&] { m_saver->SaveGain(ann, m_key, true, false, -1, false); }, "设置的“固定提成”数值有误");
    refused([&] { m_saver->SaveCost(ann, m_key, true, 101, false); }, "成本率的数值范围应该在0~100%之间");
    refused([&] { m_saver->SaveCost(ann, m_key, false, -1, false); }, "固定成本数值有误");
    refused([&] { m_saver->SaveTurnover(ann, m_key, false, true, 120, false); }, "业绩率数值有误");
    refused([&] { m_saver->SaveTurnover(ann, m_key, false, false, -5, false); }, "固定业绩数值有误");
    EXPECT_EQ(count("GainItem"), 1);
    EXPECT_EQ(count("Item_EmployeeTurnover"), 0);
}

TEST_F(ItemGainRuleSaverTest, ClearingTheLastValueDeletesTheRowAndClearingOneSlotKeepsIt)
{
    const Owner job{false, m_job};
    m_saver->SaveGain(job, m_key, false, true, 10, false);
    m_saver->SaveGain(job, m_key, true, true, 20, false);
    // An empty value clears one slot. The row stays because of the designated 20, and the cleared
    // column must be null, since a 0 could be taken for a rule.
    m_saver->SaveGain(job, m_key, false, true, std::nullopt, false);
    ASSERT_EQ(count("GainItemJob"), 1);
    EXPECT_TRUE(scalar(QStringLiteral("select decGainValue from GainItemJob")).isNull());
    m_saver->SaveGain(job, m_key, true, true, std::nullopt, false);
    EXPECT_EQ(count("GainItemJob"), 0);
    // Nothing to clear writes nothing, for commission, cost and performance.
    m_saver->SaveGain(job, m_key, false, true, std::nullopt, false);
    m_saver->SaveCost(job, m_key, true, std::nullopt, false);
    m_saver->SaveTurnover(job, m_key, false, true, std::nullopt, false);
    EXPECT_EQ(count("GainItemJob"), 0);
    EXPECT_EQ(count("Item_JobTurnover"), 0);
}

TEST_F(ItemGainRuleSaverTest, AJobsChangeWithSyncTakesItsEmployeesOwnValuesOfThatSlotOnly)
{
    const Owner job{false, m_job};
    m_saver->SaveGain({true, m_ann}, m_key, false, true, 30, false);
    m_saver->SaveGain({true, m_ann}, m_key, true, true, 40, false);
    // Bo's own value is a fixed 9, while the job's change below is a rate. Both kinds fill the
    // same walk-in slot, so sync has to remove the fixed amount too, or Bo would not get the 15.
    m_saver->SaveGain({true, m_bo}, m_key, false, false, 9, false);
    m_saver->SaveGain(job, m_key, false, true, 15, true);
    EXPECT_DOUBLE_EQ(gainsOf(m_ann).rate, 15);
    EXPECT_DOUBLE_EQ(gainsOf(m_ann).rateA, 40);
    EXPECT_DOUBLE_EQ(gainsOf(m_bo).rate, 15);
    // Ann's row survives because it still holds her designated 40.
    EXPECT_EQ(count("GainItem"), 1); // Bo's row held nothing else

    m_saver->SaveCost({true, m_ann}, m_key, true, 10, false);
    // Sync also works when the job clears a value: Ann's own cost of 10 goes, although the job had
    // no cost to clear.
    m_saver->SaveCost(job, m_key, true, std::nullopt, true);
    EXPECT_DOUBLE_EQ(gainsOf(m_ann).costRate, 0);
}

TEST_F(ItemGainRuleSaverTest, ACardBillEntryKeepsItsCardTypeAndANonCardEntryIsStoredForAnyCard)
{
    // Both keys name card type 7, but the first has bill kind 1, where the card type does not
    // count. It is stored as 0 and so found again by a query with card type 0.
    m_saver->SaveGain({true, m_ann}, Key{50, 0, 0, 1, 7}, false, true, 11, false);
    m_saver->SaveGain({true, m_ann}, Key{50, 0, 0, 2, 7}, false, true, 22, false);
    EXPECT_EQ(scalar(QStringLiteral("select intCardTypeID from GainItem where intBillKind=1")).toInt(), 0);
    EXPECT_DOUBLE_EQ(gainsOf(m_ann, 2, 7).rate, 22);
    EXPECT_DOUBLE_EQ(gainsOf(m_ann, 1, 0).rate, 11);
}

TEST_F(ItemGainRuleSaverTest, AnEmployeePerformanceOfZeroIsStoredAndEmptyDeletesIt)
{
    const Owner ann{true, m_ann}, job{false, m_job};
    m_saver->SaveTurnover(job, m_key, false, true, 60, false);
    m_saver->SaveTurnover(ann, m_key, false, true, 0, false);
    // The start values of -9 are neither a valid result nor the -1 that means no value, so an
    // output left unwritten would be noticed.
    double rate = -9, value = -9;
    m_dao->GetItemTurnoverSettings(m_item, 0, 0, m_ann, 1, 0, false, false, true, rate, value);
    // A performance of 0 is a real rule and must win over the job's 60.
    EXPECT_DOUBLE_EQ(rate, 0);
    // The fixed 25 takes the place of the rate in the same slot, so the rate now reads -1.
    // Clearing it below lets the job's 60 through again.
    m_saver->SaveTurnover(ann, m_key, false, false, 25, false);
    m_dao->GetItemTurnoverSettings(m_item, 0, 0, m_ann, 1, 0, false, false, true, rate, value);
    EXPECT_DOUBLE_EQ(value, 25);
    EXPECT_DOUBLE_EQ(rate, -1);
    m_saver->SaveTurnover(ann, m_key, false, false, std::nullopt, false);
    m_dao->GetItemTurnoverSettings(m_item, 0, 0, m_ann, 1, 0, false, false, true, rate, value);
    EXPECT_DOUBLE_EQ(rate, 60);
    // A job's change with sync takes the employees' own performance away.
    m_saver->SaveTurnover(ann, m_key, false, true, 5, false);
    // Here sync removes Ann's row altogether, since the 5 was its one value.
    m_saver->SaveTurnover(job, m_key, false, true, 70, true);
    EXPECT_EQ(count("Item_EmployeeTurnover"), 0);
}

TEST_F(ItemGainRuleSaverTest, InitialisingEmptiesBothTablesOfItsPairOnly)
{
    m_saver->SaveGain({false, -1}, m_key, false, true, 5, false);
    m_saver->SaveGain({true, m_ann}, m_key, false, true, 6, false);
    m_saver->SaveTurnover({true, m_ann}, m_key, false, true, 7, false);
    // The default and the employee rule lie in different tables, and both have to be empty
    // afterwards. The performance row must outlive this call and go with the next one.
    m_saver->InitialiseGains();
    EXPECT_EQ(count("GainItemJob") + count("GainItem"), 0);
    EXPECT_EQ(count("Item_EmployeeTurnover"), 1);
    m_saver->InitialiseTurnover();
    EXPECT_EQ(count("Item_EmployeeTurnover"), 0);
}

} // namespace
} // namespace quellix::test
