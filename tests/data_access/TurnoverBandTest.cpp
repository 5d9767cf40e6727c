/*
 * Checks employees' commission by turnover bands: the calculation itself, the choice of the rule
 * that applies, and the upkeep of the stored bands. A band runs from a begin to an end turnover
 * and can hold a walk-in gain, a designated gain and a cost rate. Rules sit in two tables, one for
 * jobs and one for employees. LoadTurnoverGainSections joins them into a table in m_dao, from
 * which TurnoverBandGains reads, so a test that changes bands after a load has to load again.
 */
#include "CommissionFixture.h"
#include "commission/TurnoverBandGains.h"

#include "core/tools/Tvx_StrTools.h"

#include <vector>

using namespace quellix;
using namespace quellix::test;

namespace {

// A band with one term set: walk-in or designated, rate (19) or fixed (20).
CommissionTest::BandRule term(double begin, double end, bool designated, int type, double value)
{
    // Just one pair is filled, the A fields for designated work or the plain ones for walk-in, so
    // reading the wrong pair gives 0 instead of a plausible amount.
    CommissionTest::BandRule r;
    r.begin = begin;
    r.end = end;
    (designated ? r.gainTypeA : r.gainType) = type;
    (designated ? r.gainValueA : r.gainValue) = value;
    return r;
}

CommissionTest::BandRule designatedFixed(double begin, double end, double value)
{
    return term(begin, end, true, 20, value);
}

CommissionTest::BandRule designatedRate(double begin, double end, double value)
{
    return term(begin, end, true, 19, value);
}

CommissionTest::BandRule fixed(double begin, double end, double value)
{
    return term(begin, end, false, 20, value);
}

// Works on a copy, so the same band can be used with and without a cost rate.
CommissionTest::BandRule withCost(CommissionTest::BandRule r, double cost)
{
    r.costRate = cost;
    return r;
}

} // namespace

// The job's whole-turnover bands priced band by band and as a whole.
TEST_F(CommissionTest, BandGainBandByBandAgainstTheWholeAmount)
{
    struct Case
    {
        const char *name;
        std::vector<BandRule> bands;
        double turnover;
        bool designated;
        // byBand pays each band for the part of the turnover inside it; whole applies the band
        // that the turnover falls in to the full amount. A fixed value is paid in proportion band
        // by band but in full as a whole: 500 of the 2000 in band 1000-3000 gives 50 * 0.25 =
        // 12.5, on top of 100 from the first band, against a plain 50.
        double byBand, whole;
        bool perCategory = false; // cost rates come only with category rules
    };
    // For 1500, band by band gives 1000 * 10% + 500 * 20% = 200, and as a whole 1500 * 20% = 300.
    // A begin belongs to its band, so 1000 as a whole already earns 20%. The last band has no
    // upper limit here: 5000 gives 100 + 4000 * 20% = 900. A cost rate of 30 leaves 70%: 500 * 0.7
    // * 10% = 35. With a fixed 40 it lowers the band share, 40 * 0.5 * 0.7 = 14, but not the whole
    // value.
    const std::vector<Case> cases{
        {"two rate bands", {rate(0, 1000, 10), rate(1000, 3000, 20)}, 1500, false, 200, 300},
        {"designated rate and fixed", {designatedRate(0, 1000, 10), designatedFixed(1000, 3000, 50)}, 1500, true, 112.5,
         50},
        {"above the last band", {rate(0, 1000, 10), rate(1000, 3000, 20)}, 5000, false, 900, 1000},
        {"exactly at a band's start", {rate(0, 1000, 10), rate(1000, 3000, 20)}, 1000, false, 100, 200},
        {"exactly at the last band's end", {rate(0, 1000, 10), rate(1000, 3000, 20)}, 3000, false, 500, 600},
        {"cost rate with a rate", {withCost(rate(0, 1000, 10), 30)}, 500, false, 35, 35, true},
        {"cost rate with a fixed value", {withCost(fixed(0, 1000, 40), 30)}, 500, false, 14, 40, true},
        {"whole-turnover rules bring no cost rate", {withCost(rate(0, 1000, 10), 30)}, 500, false, 50, 50},
        {"no turnover earns nothing", {fixed(0, 1000, 50)}, 0, false, 0, 0},
        {"no bands", {}, 800, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bands of the previous case would otherwise stay in the table.
        m_db->exec(QStringLiteral("delete from GainTurnoverByAreaJob"));
        const int job = addJob(QStringLiteral("01"));
        const int employee = addEmployee(job);
        // Kind 0 stands for the whole turnover. Cost rates count just for category rules, so those
        // cases need a real category.
        const int kind = c.perCategory ? addCategory(QStringLiteral("31")) : 0;
        for (BandRule band : c.bands) {
            band.itemKind = kind;
            addBand(true, job, band);
        }
        // The bands have changed since the last round, so the joined table must be rebuilt before
        // it is read.
        m_dao->LoadTurnoverGainSections();
        // The last argument switches between band by band and whole; the other arguments must stay
        // the same in both calls.
        EXPECT_NEAR(TurnoverBandGains(*m_dao).CalcBandGain(employee, false, kind, 0, 1, c.turnover, c.designated, true), c.byBand, 1e-9);
        EXPECT_NEAR(TurnoverBandGains(*m_dao).CalcBandGain(employee, false, kind, 0, 1, c.turnover, c.designated, false), c.whole, 1e-9);
    }
}

TEST_F(CommissionTest, BandGainDetailLinesDescribeEachBandUsed)
{
    const int job = addJob(QStringLiteral("01"));
    const int employee = addEmployee(job);
    addBand(true, job, rate(0, 1000, 10));
    addBand(true, job, rate(1000, 3000, 20));
    m_dao->LoadTurnoverGainSections();
    QStringList lines;
    EXPECT_DOUBLE_EQ(TurnoverBandGains(*m_dao).CalcBandGain(employee, false, 0, 0, 1, 1500, false, true, &lines), 200);
    // One line for each band touched. The second covers the 500 above 1000: that is 0.25 of the
    // band's width of 2000, and 20% of it gives 100.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(Tvx_StrTools::GetParamValue(lines[1], QStringLiteral("BeginTurnover")), QStringLiteral("1000"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(lines[1], QStringLiteral("GainRate")), QStringLiteral("20"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(lines[1], QStringLiteral("GainMoney")), QStringLiteral("100"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(lines[1], QStringLiteral("SectionRate")), QStringLiteral("0.25"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(lines[1], QStringLiteral("BaseMoney")), QStringLiteral("500"));
    // Emptied so that the count below covers the second call alone.
    lines.clear();
    TurnoverBandGains(*m_dao).CalcBandGain(employee, false, 0, 0, 1, 1500, false, false, &lines);
    // As a whole just the band that holds the turnover is used, with all 1500 as its base.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(Tvx_StrTools::GetParamValue(lines[0], QStringLiteral("GainMoney")), QStringLiteral("300"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(lines[0], QStringLiteral("BaseMoney")), QStringLiteral("1500"));
}

TEST_F(CommissionTest, BandTableIsBuiltWhenNobodyBuiltIt)
{
    const int job = addJob(QStringLiteral("01"));
    const int employee = addEmployee(job);
    addBand(true, job, rate(0, 1000, 10));
    // No load comes before this call, so the calculation has to build the table itself; an empty
    // table would give 0 instead of 500 * 10%.
    EXPECT_DOUBLE_EQ(TurnoverBandGains(*m_dao).CalcBandGain(employee, false, 0, 0, 1, 500, false, false), 50);
}

TEST_F(CommissionTest, BandParamsTakeEachPairFromTheFirstCandidateThatSetsIt)
{
    const int job = addJob(QStringLiteral("01"));
    const int employee = addEmployee(job);
    const int cate = addCategory(QStringLiteral("31"));
    BandRule jobCategory = rate(0, 1000, 15);
    jobCategory.itemKind = cate;
    jobCategory.costRate = 20;
    addBand(true, job, jobCategory);
    // The employee's rule is asked before the job's, but it sets no walk-in gain. That pair must
    // then come from the job's rule instead of counting as 0.
    BandRule employeeCategory = designatedRate(0, 1000, 25);
    employeeCategory.itemKind = cate;
    addBand(false, employee, employeeCategory);
    addBand(true, job, withCost(rate(0, 1000, 5), 50)); // whole turnover: no cost rate from it

    // Each part is searched for separately: the designated 25 comes from the employee, the walk-in
    // 15 and the cost rate 20 from the job's category rule. The 5 of the whole-turnover rule is
    // the last resort and isn't reached.
    TurnoverBandGains::BandGainParams p = TurnoverBandGains(*m_dao).GetBandGainParams(employee, false, cate, 0, 1, 1, 500);
    EXPECT_DOUBLE_EQ(p.gainRate, 15);   // job's category rule
    EXPECT_DOUBLE_EQ(p.gainRateA, 25);  // employee's category rule
    EXPECT_DOUBLE_EQ(p.costRate, 20);
    // Without a category only the whole-turnover rules count.
    p = TurnoverBandGains(*m_dao).GetBandGainParams(employee, false, 0, 0, 1, 1, 500);
    EXPECT_DOUBLE_EQ(p.gainRate, 5);
    EXPECT_DOUBLE_EQ(p.gainRateA, 0);
    // The whole-turnover rule does hold a cost rate of 50, which must not be used.
    EXPECT_DOUBLE_EQ(p.costRate, 0);
    // Outside every band, or for an employee who does not exist: nothing.
    p = TurnoverBandGains(*m_dao).GetBandGainParams(employee, false, cate, 0, 1, 1, 1000);
    EXPECT_DOUBLE_EQ(p.gainRate + p.gainRateA + p.costRate, 0);
    p = TurnoverBandGains(*m_dao).GetBandGainParams(employee + 100, false, cate, 0, 1, 1, 500);
    EXPECT_DOUBLE_EQ(p.gainRate + p.gainRateA + p.costRate, 0);
}

TEST_F(CommissionTest, BandRowsWithoutATurnoverModeAreMoneyBandsOnlyWhenModesAreNotToldApart)
{
    const int job = addJob(QStringLiteral("01"));
    const int employee = addEmployee(job);
    addBand(true, job, rate(0, 1000, 10));
    BandRule count = rate(0, 1000, 30);
    // Two rows share the range 0-1000 and differ only in mode, so the rate that comes back tells
    // which row was taken.
    count.turnoverMode = 2;
    addBand(true, job, count);
    // The second argument says whether modes are told apart. If not, the row without a mode
    // applies and the mode 2 row is passed over; if so, mode 1 finds nothing, since the row
    // without a mode no longer stands for it.
    EXPECT_DOUBLE_EQ(TurnoverBandGains(*m_dao).GetBandGainParams(employee, false, 0, 0, 1, 1, 5).gainRate, 10);
    EXPECT_DOUBLE_EQ(TurnoverBandGains(*m_dao).GetBandGainParams(employee, true, 0, 0, 1, 1, 5).gainRate, 0);
    EXPECT_DOUBLE_EQ(TurnoverBandGains(*m_dao).GetBandGainParams(employee, true, 0, 0, 1, 2, 5).gainRate, 30);
}

TEST_F(CommissionTest, BandListsJoinBothTablesRoundFirstAndKeepEveryBand)
{
    const int job = addJob(QStringLiteral("01"));
    const int employee = addEmployee(job);
    addBand(false, employee, rate(1000, 3000, 1));
    addBand(true, job, rate(0, 1000, 1));
    addBand(true, job, rate(1000, 3000, 2));
    addBand(true, job, rate(3000.2, 5000, 2));  // rounds onto the next: kept once
    addBand(true, job, rate(3000.4, 4999.6, 2));
    addBand(true, job, rate(10.2, 10.4, 3));    // rounds to nothing: left out
    addBand(true, job, rate(-0.3, 1000, 3));    // rounds onto 0-1000: in range, kept once
    QStringList list;
    // Begin and end are rounded to whole numbers before duplicates and empty ranges are dropped.
    // Doing it the other way round would keep 3000.2-5000 and 3000.4-4999.6 as two equal entries.
    // The list is sorted by turnover.
    m_dao->GetEmployeeTurnoverBands(list, 0);
    EXPECT_EQ(list, (QStringList{QStringLiteral("0,1000"), QStringLiteral("1000,3000"), QStringLiteral("3000,5000")}));

    // More bands than the old fixed list held are all kept.
    for (int n = 0; n < 150; ++n)
        addBand(true, job, rate(10000 + n * 10, 10000 + n * 10 + 10, 1));
    list.clear();
    m_dao->GetEmployeeTurnoverBands(list, 0);
    // The three bands from above plus 150 new ones, none of which overlap.
    EXPECT_EQ(list.size(), 153);
    m_dao->LoadTurnoverGainSections();
    // The joined table holds a row for every band and job, with job 0 as an additional one, even
    // where no rule is set.
    EXPECT_EQ(m_dao->TurnoverGainSections().rowCount(), 153 * 2); // job 0 and the job
}

TEST_F(CommissionTest, DeletingATurnoverBandTakesTheRowsItNames)
{
    const int job = addJob(QStringLiteral("01"));
    const int other = addJob(QStringLiteral("02"));
    const int employee = addEmployee(job);
    BandRule category = rate(0, 1000, 1);
    category.itemKind = 5;
    addBand(true, job, rate(0, 1000, 1));
    addBand(true, job, category);
    addBand(false, employee, category);
    addBand(true, other, category);
    // Naming a job takes the category rows of that job and of its employees, but leaves its
    // whole-turnover row and other jobs alone.
    m_dao->DeleteTurnoverBand(job, 0, 1000);
    EXPECT_EQ(count(QStringLiteral("GainTurnoverByAreaJob")), 2); // the whole-turnover row and the other job's
    EXPECT_EQ(count(QStringLiteral("GainTurnoverByArea")), 0);
    m_dao->DeleteTurnoverBand(0, 0, 1000);
    EXPECT_EQ(count(QStringLiteral("GainTurnoverByAreaJob")), 1);
}

TEST_F(CommissionTest, ClearingABandSlotOfTheEmployeesDropsRowsLeftEmpty)
{
    struct Case
    {
        const char *name;
        BandRule row;
        // Which part to clear: 1 is the cost rate, 2 the walk-in gain, 3 the designated gain.
        int slot;
        bool kept;
    };
    BandRule walkInAndCost = withCost(rate(0, 1000, 10), 5);
    // Filled by hand because the helpers set one pair of gains only.
    BandRule both = rate(0, 1000, 10);
    both.gainTypeA = 19;
    both.gainValueA = 12;
    // A row may go only when none of its three parts is left. Clearing a part that was already
    // empty, as in the last case, must not remove a row that still holds another.
    const std::vector<Case> cases{
        {"walk-in only, walk-in cleared", rate(0, 1000, 10), 2, false},
        {"walk-in and cost, walk-in cleared", walkInAndCost, 2, true},
        {"walk-in and cost, cost cleared", walkInAndCost, 1, true},
        {"walk-in and designated, designated cleared", both, 3, true},
        {"designated only, designated cleared", designatedRate(0, 1000, 3), 3, false},
        {"designated only, cost cleared", designatedRate(0, 1000, 3), 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_db->exec(QStringLiteral("delete from GainTurnoverByArea"));
        const int job = addJob(QStringLiteral("01"));
        const int id = addBand(false, addEmployee(job), c.row);
        m_dao->ClearEmployeeBandGains(job, 0, 0, 1, 0, 1000, c.slot);
        EXPECT_EQ(count(QStringLiteral("GainTurnoverByArea")), c.kept ? 1 : 0);
        if (!c.kept)
            continue;
        const QString column = c.slot == 1 ? QStringLiteral("decCostRate")
            : c.slot == 2                  ? QStringLiteral("decGainValue")
                                           : QStringLiteral("decGainValue_A");
        // A cleared part has to be NULL, not 0, which could pass for a rule that was set to
        // nothing.
        EXPECT_TRUE(m_db->scalar(QStringLiteral("select %1 from GainTurnoverByArea where intID=?").arg(column), {id}).isNull());
    }
    // By mode: another mode's row is left alone.
    m_db->exec(QStringLiteral("delete from GainTurnoverByArea"));
    const int job = addJob(QStringLiteral("03"));
    BandRule counted = rate(0, 1000, 10);
    counted.turnoverMode = 2;
    addBand(false, addEmployee(job), counted);
    // Everything matches the row but the mode, 1 against 2, so nothing may be cleared. The next
    // call names mode 2 and empties the row's single gain, which removes the row.
    m_dao->ClearEmployeeBandGainsByMode(job, 0, 0, 1, 1, 0, 1000, 2);
    EXPECT_EQ(count(QStringLiteral("GainTurnoverByArea")), 1);
    m_dao->ClearEmployeeBandGainsByMode(job, 0, 0, 1, 2, 0, 1000, 2);
    EXPECT_EQ(count(QStringLiteral("GainTurnoverByArea")), 0);
}
