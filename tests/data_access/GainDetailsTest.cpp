/*
 * Checks how an employee's turnover rows are collected and priced by commission bands, on a few
 * bills whose results can be worked out by hand. SetUp books 600 and 400 on one bill and 1000 as a
 * separate sale, with 10 % up to 1500 and 20 % from there to 5000. A test may change the bands or
 * add sales, then runs the calculation in some mode and reads the details table, directly or
 * through SumTurnoverGainDetails. The closing test of the name lists needs none of these bills.
 */
#include "CommissionFixture.h"
#include "commission/GainCalcModeLists.h"
#include "commission/TurnoverBandGains.h"

#include <vector>

using namespace quellix;
using namespace quellix::test;

namespace {

// The commission columns of the detail rows, in their order.
QList<QVariant> detailColumn(DbConnection &db, const QString &column)
{
    // A null stays an empty QVariant, so a row without a price is told apart from one priced at 0.
    QList<QVariant> values;
    QSqlQuery q = db.query(QStringLiteral("select %1 from %2 order by intID").arg(column, Tdm_DAO::TurnoverGainDetailsTable()));
    while (q.next())
        values << (q.isNull(0) ? QVariant() : q.value(0));
    return values;
}

QList<QVariant> numbers(std::initializer_list<double> values)
{
    QList<QVariant> list;
    for (const double v : values)
        list << QVariant(v);
    return list;
}

} // namespace

class GainDetailsTest : public CommissionTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the helpers work on its database. The job precedes
        // the employee and the bands, which take its id.
        CommissionTest::SetUp();
        job = addJob(QStringLiteral("01"));
        employee = addEmployee(job);
        item = addItem(addCategory(QStringLiteral("31")));
        addBand(true, job, rate(0, 1500, 10));
        addBand(true, job, rate(1500, 5000, 20));
        // Two lines of one bill, one line of another.
        const int first = addBill(at(3));
        addServing(addLine(first, item, 600), employee, 600);
        // The trailing true marks this line as designated; it is the only such row in the set.
        addServing(addLine(first, item, 400), employee, 400, true);
        addSale(at(4), employee, item, 1000);
    }
    QList<QVariant> gains() { return detailColumn(*m_db, QStringLiteral("decGainMoney")); }
    // The last flag, off here, lets card rows in; the test that needs them calls TurnoverBandGains
    // itself.
    void calc(int mode, bool running, bool distSpecify = false)
    {
        TurnoverBandGains(*m_dao).CalcTurnoverGainDetails(mode, running, employee, from(), to(), false, distSpecify, false, false, false);
    }

    int job = 0, employee = 0, item = 0;
};

TEST_F(GainDetailsTest, TotalPricingUsesTheGroupsFiguresForEveryRow)
{
    struct Case
    {
        const char *name;
        bool running;
        QList<QVariant> gain;
    };
    // By total, 2000 lies in the second band, so every row earns 20 %: 120, 80, 200. Running, the
    // sum has only reached 1000 after the first bill, which earns 10 % (60 and 40); the sale
    // brings it to 2000 and earns 20 %.
    const std::vector<Case> cases{
        {"total", false, numbers({120, 80, 200})},
        {"running", true, numbers({60, 40, 200})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calc(2, c.running);
        EXPECT_EQ(gains(), c.gain);
    }
}

TEST_F(GainDetailsTest, AFixedBandValueIsPaidToEveryRow)
{
    // The value is now an amount per row, not a percentage, so the 30 is not shared out and the
    // rate column stays null.
    m_db->exec(QStringLiteral("update GainTurnoverByAreaJob set intGainType=20, decGainValue=30"));
    calc(2, false);
    EXPECT_EQ(gains(), numbers({30, 30, 30}));
    EXPECT_EQ(detailColumn(*m_db, QStringLiteral("decGainRate")), (QList<QVariant>{QVariant(), QVariant(), QVariant()}));
}

TEST_F(GainDetailsTest, DesignationCountsOnlyWhenToldApart)
{
    // The _A columns hold the terms for designated rows. With distSpecify set, the 400 row earns
    // 50 % = 200; without it they are ignored and the row keeps its 20 % = 80.
    m_db->exec(QStringLiteral("update GainTurnoverByAreaJob set intGainType_A=19, decGainValue_A=50"));
    calc(2, false, false);
    EXPECT_EQ(gains(), numbers({120, 80, 200}));
    calc(2, false, true);
    EXPECT_EQ(gains(), numbers({120, 200, 200}));
}

TEST_F(GainDetailsTest, CustomerCountBandsPriceTheSecondColumns)
{
    BandRule counted = rate(0, 3, 5);
    counted.turnoverMode = 2;
    addBand(true, job, counted);
    calc(2, false);
    // Two customers (bills) fall in the count band 0-3: 5 % of each row.
    EXPECT_EQ(detailColumn(*m_db, QStringLiteral("decGainMoney2")), numbers({30, 20, 50}));
}

TEST_F(GainDetailsTest, OtherModesFillTheRowsWithoutPricing)
{
    // Mode 1 still collects the turnover, but the gain stays null rather than 0.
    calc(1, false);
    EXPECT_EQ(detailColumn(*m_db, QStringLiteral("decTurnoverMoney")), numbers({600, 400, 1000}));
    EXPECT_EQ(gains(), (QList<QVariant>{QVariant(), QVariant(), QVariant()}));
}

TEST_F(GainDetailsTest, PerCategoryLeavesRowsOutsideEveryStatisticsCategoryUnpriced)
{
    const int cate = addCategory(QStringLiteral("32"));
    const int counted = addItem(cate);
    addStatCategory(QStringLiteral("S1"), {cate});
    BandRule statRule = rate(0, 5000, 10);
    // Picks up the id of the category just added, so it has to run after addStatCategory.
    statRule.turnoverCate = m_db->scalar(QStringLiteral("select max(intID) from BaseData where intParentID=100")).toInt();
    addBand(true, job, statRule);
    addSale(at(5), employee, counted, 300);
    calc(4, false);
    // The first three rows belong to category 31, which is in no statistics category, and the
    // bands from SetUp do not step in for them. The added sale earns 10 % of 300 = 30.
    EXPECT_EQ(gains(), (QList<QVariant>{QVariant(), QVariant(), QVariant(), QVariant(30.0)}));
}

TEST_F(GainDetailsTest, ServicesAndProductsArePricedApart)
{
    const int product = addItem(addCategory(QStringLiteral("41"), 4), 1);
    addSale(at(6), employee, product, 2000);
    calc(3, false);
    // Services: 2000 in the second band; the product alone: 2000 too.
    EXPECT_EQ(gains(), numbers({120, 80, 200, 400}));
}

TEST_F(GainDetailsTest, SumsFilterByDesignationAndBillKindAndCountCardRows)
{
    const int cardItem = addItem();
    addCardGain(QDate(2026, 1, 10), employee, cardItem, 500);
    TurnoverBandGains(*m_dao).CalcTurnoverGainDetails(2, false, employee, from(), to(), false, false, false, false, true);
    struct Case
    {
        int itemKind, billKind, specify;
        double turnover;
        int customers;
    };
    // Customers are bills: the two lines of the first bill count once.
    const std::vector<Case> cases{
        {0, 0, 0, 2500, 3}, {0, 0, 1, 2100, 3}, {0, 0, 2, 400, 1}, {0, 2, 0, 0, 0}, {0, 1, 0, 2500, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.specify * 10 + c.billKind);
        // Starting at -1 makes an output that was never set differ from a true 0, which the bill
        // kind 2 case expects.
        double turnover = -1, gain = -1, byCount = -1;
        int rows = -1;
        m_dao->SumTurnoverGainDetails(c.itemKind, 0, c.billKind, c.specify, turnover, rows, gain, byCount);
        EXPECT_DOUBLE_EQ(turnover, c.turnover);
        EXPECT_EQ(rows, c.customers);
    }
}

TEST_F(GainDetailsTest, EachConnectionKeepsItsOwnDetails)
{
    calc(2, false);
    // A second workstation on the same database file computes for someone
    // else; the first one's rows stay as they were.
    DbConnection other(DbSettings{m_file, 200}, QStringLiteral("other-station"));
    other.open();
    Tdm_DAO otherDao(other, m_common, m_uploads);
    // This employee has no bills, so the second connection must count 0 rows under the same table
    // name. Shared rows would show up there, or be missing from the first connection.
    const int otherEmployee = addEmployee(job);
    TurnoverBandGains(otherDao).CalcTurnoverGainDetails(2, false, otherEmployee, from(), to(), false, false, false, false, false);
    EXPECT_EQ(other.scalar(QStringLiteral("select count(*) from %1").arg(Tdm_DAO::TurnoverGainDetailsTable())).toInt(), 0);
    EXPECT_EQ(gains(), numbers({120, 80, 200}));
}

TEST_F(CommissionTest, FixedNameListsOfCalculationBases)
{
    PickList gain, turnover, timing, kinds;
    GainCalcModeLists::GetGainBaseList(gain);
    GainCalcModeLists::GetTurnoverBaseList(turnover);
    GainCalcModeLists::GetFixGainTimingList(timing);
    m_dao->GetCardGainKindList(kinds);
    EXPECT_EQ(gain.texts(), (QStringList{QStringLiteral("项目(产品)折后额"), QStringLiteral("项目(产品)折前额"),
                                         QStringLiteral("业绩额")}));
    // The ids are not positions in the list: the third entry has id 5.
    EXPECT_EQ(gain.ids(), (QList<int>{1, 2, 5}));
    EXPECT_EQ(turnover.text(2), QStringLiteral("业绩为零"));
    EXPECT_EQ(timing.ids(), (QList<int>{1, 2}));
    EXPECT_EQ(kinds.texts(), (QStringList{QStringLiteral("1.办卡提成"), QStringLiteral("2.充值提成")}));
}
