// The money of a commission split as the card screens' split frame asks for
// it: the calculation mode's rules over the split's amounts and the rows.
#include "SaleFixture.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// One calculation mode row: kind, coefficient timing, gain and cost bases,
// fixed value not times quantity, before-cost commission counted as cost.
struct GainMode
{
    // 1 prices each row on its own, 2 shares one pool among the rows by their rates.
    int kind = 1;
    // With 1 the coefficient multiplies the finished commission, with 2 it multiplies the base
    // before the cost comes off.
    int factorMode = 1;
    // 1 is the money after discount, 2 before discount, 3 the split's amount and 4 its amount2.
    int gainBase = 1;
    int costBase = 1;
    int fixNotMultiAmount = 0;
    int beforeCostInCost = 0;
    // Numbered like gainBase, with 5 for no performance at all.
    int turnoverBase = 1;
    int turnoverHasCost = 0;
};

// One employee's share of the split. The cases fill it by position, so {10, 0, 20} is a commission
// rate of 10, no fixed value and a cost rate of 20; reordering the fields would change what the
// cases mean.
struct Row
{
    double gainRate = 0;
    double gainValue = 0;
    double costRate = 0;
    double costValue = 0;
    bool beforeCost = false;
    double operateRate = 100;
};

// The split has no mode id yet: the test inserts the mode first and then fills the id in. The
// money holds one figure for each row, in row order.
struct CalcGainCase
{
    const char *name;
    GainMode mode;
    TDM_Sale::GainSplit split;
    std::vector<Row> rows;
    std::vector<double> money;
};

// The defaults are neutral: no discount, and quantity and coefficient 1. The mode id is left
// untouched, which the test of mode zero relies on.
TDM_Sale::GainSplit amounts(double before, double discount = 0, double quantity = 1, double coefficient = 1,
                            double amount = 0, double amount2 = 0)
{
    TDM_Sale::GainSplit s;
    s.beforeDiscount = before;
    s.discount = discount;
    s.amount = amount;
    s.amount2 = amount2;
    s.quantity = quantity;
    s.coefficient = coefficient;
    return s;
}

class SaleGainCalcTest : public SaleTest
{
protected:
    int mode(const GainMode &m)
    {
        return insert(QStringLiteral("insert into Empl_ItemGainCalcMode (vhrName, intCalcGainCate, intGainFactorMode, "
                                     "intGainCalcBaseMode, intCostCalcBaseMode, intFixGainNotMultiAmount, "
                                     "intBeforeCostGainInCost, intTurnoverCalcBaseMode, intCalcTurnoverHasItemCost) "
                                     "values ('m', ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {m.kind, m.factorMode, m.gainBase, m.costBase, m.fixNotMultiAmount, m.beforeCostInCost,
                       m.turnoverBase, m.turnoverHasCost});
    }
    // Spreads the rows over the parallel arrays the calculator takes, all of one length and in row
    // order. Performance is passed as 0 throughout. If bases is given, it receives the base each
    // commission was taken from.
    QList<double> gain(TDM_Sale::GainSplit split, const std::vector<Row> &rows, QList<double> *bases = nullptr)
    {
        QList<double> operate, rate, value, costRate, costValue, turnover;
        QList<bool> before;
        for (const Row &r : rows) {
            operate << r.operateRate;
            rate << r.gainRate;
            value << r.gainValue;
            costRate << r.costRate;
            costValue << r.costValue;
            turnover << 0;
            before << r.beforeCost;
        }
        return m_sale->CalcGainMoney(split, operate, rate, value, costRate, costValue, turnover, before, bases);
    }
};

TEST_F(SaleGainCalcTest, CommissionOfEachRowByItsMode)
{
    // The coefficient after the commission gives (100 - 20) x 10 % x 0.5 = 4; before the cost it
    // gives (100 x 0.5 - 20) x 10 % = 3, the cost still being 20 % of 100. A fixed value ignores
    // the coefficient: 5 x 2 = 10. The row flagged before cost earns 20 % of 100 first and the
    // other row 10 % of the remaining 80, yet the results stay in row order. In the pool of 200
    // the row with rate 100 takes what the 30 % row leaves, 140.
    const CalcGainCase cases[] = {
        {"rate less cost", {}, amounts(100), {{10, 0, 20}}, {8}},
        {"coefficient after the commission", {}, amounts(100, 0, 1, 0.5), {{10, 0, 20}}, {4}},
        {"coefficient before the cost", {1, 2}, amounts(100, 0, 1, 0.5), {{10, 0, 20}}, {3}},
        {"fixed value times quantity", {}, amounts(100, 0, 2, 0.5), {{0, 5}}, {10}},
        {"fixed value alone", {1, 1, 1, 1, 1}, amounts(100, 0, 2), {{0, 5}}, {5}},
        {"cost above the base gives nothing", {}, amounts(100), {{10, 0, 0, 150}}, {0}},
        {"before discount as base", {1, 1, 2}, amounts(100, 20), {{10}}, {10}},
        {"after discount as base", {}, amounts(100, 20), {{10}}, {8}},
        {"first further amount as base", {1, 1, 3}, amounts(100, 0, 1, 1, 60, 40), {{10}}, {6}},
        {"second further amount as base", {1, 1, 4}, amounts(100, 0, 1, 1, 60, 40), {{10}}, {4}},
        {"before-cost commission counts as cost", {1, 1, 1, 1, 0, 1}, amounts(100), {{0, 10}, {10}}, {10, 9}},
        {"before-cost flag first, then the others", {1, 1, 1, 1, 0, 1}, amounts(100), {{10}, {20, 0, 0, 0, true}},
         {8, 20}},
        {"pool shared by rate", {2}, amounts(200), {{60}, {40}}, {120, 80}},
        {"pool with a rest taker", {2}, amounts(200), {{100}, {30}}, {140, 60}},
        {"rows without a rate earn nothing", {}, amounts(100), {{10}, {}, {0, 3}}, {10, 0, 3}},
    };
    for (const CalcGainCase &c : cases) {
        TDM_Sale::GainSplit split = c.split;
        split.modeId = mode(c.mode);
        const QList<double> money = gain(split, c.rows);
        // Has to be fatal, since the loop below indexes money by the expected size.
        ASSERT_EQ(money.size(), qsizetype(c.money.size())) << c.name;
        for (std::size_t i = 0; i < c.money.size(); ++i)
            EXPECT_NEAR(money[qsizetype(i)], c.money[i], 1e-9) << c.name << " row " << i;
    }
}

TEST_F(SaleGainCalcTest, ModeZeroFollowsTheSettingsAndAMissingModeComputesNothing)
{
    // The employee settings: kind "0" is per employee, bases after discount.
    QList<double> bases;
    EXPECT_EQ(gain(amounts(100), {{10, 0, 20}}, &bases), (QList<double>{8}));
    // The base is reported after the cost: 100 less 20 % is 80, and 10 % of that is the 8 above.
    EXPECT_EQ(bases, (QList<double>{80}));
    // The setting counts from 0 where a mode row's kind counts from 1, so "1" means the pool. It
    // is written after SetUp loaded the settings and must count without another load.
    setProfile(104, QStringLiteral("Employee"), QStringLiteral("CalcItemGainType"), QStringLiteral("1"));
    EXPECT_EQ(gain(amounts(200), {{60}, {40}}), (QList<double>{120, 80}));

    TDM_Sale::GainSplit missing = amounts(100);
    // An unknown id does not fall back to the settings. Each row still gets an entry, but it is 0,
    // even for the row with a fixed value of 5.
    missing.modeId = 4711;
    EXPECT_EQ(gain(missing, {{10}, {0, 5}}), (QList<double>{0, 0}));
}

TEST_F(SaleGainCalcTest, AShortArrayStillGivesEveryRow)
{
    // Only the rates are given for the second row: its other values are 0.
    const QList<double> money = m_sale->CalcGainMoney(amounts(100), {100}, {10, 20}, {}, {}, {}, {}, {});
    // The single operate rate does not cut the result to one row, and the 0 standing for the
    // second row's missing one leaves its 20 % of 100 intact.
    EXPECT_EQ(money, (QList<double>{10, 20}));
}

TEST_F(SaleGainCalcTest, PerformanceOfEachRowByItsMode)
{
    struct TurnoverCase
    {
        const char *name;
        GainMode mode;
        TDM_Sale::GainSplit split;
        // Parallel lists with one entry for each row, filled by position in the cases below.
        QList<double> costRates, costValues, rates, values, expected;
    };
    // A fixed value wins over the rate: 30, not 50 % of 100. Where the mode counts the cost, a 20
    // % cost leaves 80 and gives 40; a fixed cost of 150 leaves -50 and gives -25, where a
    // commission would stop at 0.
    const TurnoverCase cases[] = {
        {"fixed value as it is", {}, amounts(100), {0}, {0}, {50}, {30}, {30}},
        {"rate of the money after discount", {}, amounts(100, 20), {0}, {0}, {50}, {0}, {40}},
        {"rate of the money before discount", {1, 1, 1, 1, 0, 0, 2}, amounts(100, 20), {0}, {0}, {50}, {0}, {50}},
        {"first further amount", {1, 1, 1, 1, 0, 0, 3}, amounts(100, 0, 1, 1, 60), {0}, {0}, {50}, {0}, {30}},
        {"second further amount", {1, 1, 1, 1, 0, 0, 4}, amounts(100, 0, 1, 1, 60, 40), {0}, {0}, {50}, {0}, {20}},
        {"no performance", {1, 1, 1, 1, 0, 0, 5}, amounts(100), {0}, {0}, {50}, {0}, {0}},
        {"cost ignored unless the mode counts it", {}, amounts(100), {20}, {0}, {50}, {0}, {50}},
        {"cost rate counted", {1, 1, 1, 1, 0, 0, 1, 1}, amounts(100), {20}, {0}, {50}, {0}, {40}},
        {"fixed cost counted and may turn it negative", {1, 1, 1, 1, 0, 0, 1, 1}, amounts(100), {0}, {150}, {50}, {0},
         {-25}},
        {"neither rate nor value", {}, amounts(100), {0, 0}, {0, 0}, {50, 0}, {0, 0}, {50, 0}},
    };
    for (const TurnoverCase &c : cases) {
        TDM_Sale::GainSplit split = c.split;
        split.modeId = mode(c.mode);
        const QList<double> money = m_sale->CalcTurnoverMoney(split, c.costRates, c.costValues, c.rates, c.values);
        ASSERT_EQ(money.size(), c.expected.size()) << c.name;
        for (qsizetype i = 0; i < money.size(); ++i)
            EXPECT_NEAR(money[i], c.expected[i], 1e-9) << c.name << " row " << i;
    }
}

} // namespace

// The cashier's lines and the card screens' split price a line through the
// program's one commission calculator: by a mode and by the settings alike.
TEST_F(SaleGainCalcTest, TheCashierAndTheCardSplitTakeTheCalculatorsFigure)
{
    // The line and the employee state the same case as the split further down: 100 of money,
    // quantity 1, commission rate 10, cost rate 20.
    SaleLineGains::Line line;
    line.total = 100;
    line.amount = 1;
    const std::vector<SaleLineGains::Employee> employees{{100, 10, 0, 20, 0, 0, false}};
    // 0 takes the settings, and mode({}) inserts one row of default values before the loop starts.
    // Both price alike here, so a single expected figure serves both.
    for (const int modeId : {0, mode({})}) {
        SCOPED_TRACE(modeId);
        const std::vector<SaleLineGains::Gain> cashier = m_sale->CalcLineGains(modeId, line, employees);
        const std::vector<SaleLineGains::Gain> calculator = m_sale->Commission().LineGains(modeId, line, employees);
        TDM_Sale::GainSplit split = amounts(100);
        split.modeId = modeId;
        const QList<double> cardSplit = gain(split, {{10, 0, 20}});
        ASSERT_EQ(cashier.size(), 1u);
        ASSERT_EQ(calculator.size(), 1u);
        EXPECT_DOUBLE_EQ(calculator[0].money, 8); // 10 % of 100 less 20 % cost
        EXPECT_DOUBLE_EQ(cashier[0].money, calculator[0].money);
        // Compared exactly, with no tolerance: the split has to return the very same double as the
        // calculator.
        EXPECT_EQ(cardSplit, QList<double>{calculator[0].money});
    }
}
