/*
 * Checks turnover statistics and the commission computed from them against figures small enough to
 * add up by hand. Tests write bills, lines, servings and card operations into the fixture's
 * database and compare what the DAO or TurnoverBandGains reports for January 2026, a period whose
 * end is exclusive. The first half queries m_dao directly; the second builds on TurnoverGainTest,
 * whose SetUp stores the common bands and sales behind the expected commissions, so a changed
 * amount there shifts the later totals. Results come back through reference parameters, often
 * preset to values that a correct call must overwrite.
 */
#include "CommissionFixture.h"
#include "commission/TurnoverBandGains.h"

#include <vector>

using namespace quellix;
using namespace quellix::test;

// ---- statistics ----------------------------------------------------------------

TEST_F(CommissionTest, EmployeeTurnoverCountsALineOnceButEveryEmployeesShare)
{
    const int job = addJob(QStringLiteral("01"));
    const int a = addEmployee(job);
    const int b = addEmployee(job);
    const int item = addItem();
    // Two people serve this one line of 100, and their shares of 60 and 100 add up to more than
    // the line itself. That gap separates the returned total from the turnover output.
    const int line = addLine(addBill(at(3)), item, 100);
    addServing(line, a, 60);
    addServing(line, b, QVariant(), true); // no money, no rate: the whole line
    addSale(at(4), a, item, 50);

    struct Case
    {
        const char *name;
        int employee, specify;
        int customers;
        double total, turnover;
    };
    // The return value adds each matching line once, 100 + 50 = 150, while turnover adds the
    // shares, 60 + 100 + 50 = 210. For a alone the total is still 150, since a shared line counts
    // whole, but turnover is 60 + 50 = 110. Specify 1 keeps the servings not marked as designated,
    // which are a's two, and specify 2 keeps b's.
    const std::vector<Case> cases{
        {"everybody", 0, 0, 2, 150, 210},
        {"one employee", a, 0, 2, 150, 110},
        {"the other", b, 0, 1, 100, 100},
        {"walk-in customers", 0, 1, 2, 150, 110},
        {"designated customers", 0, 2, 1, 100, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No expected result is negative, so an output the call leaves unwritten fails the
        // comparison.
        int customers = -1;
        double turnover = -1;
        EXPECT_DOUBLE_EQ(m_dao->GetEmployeeTurnover(c.employee, 0, 0, c.specify, from(), to(), 0, customers, turnover),
                         c.total);
        EXPECT_EQ(customers, c.customers);
        EXPECT_DOUBLE_EQ(turnover, c.turnover);
    }
}

TEST_F(CommissionTest, StatisticsTakeOnlySettledBillsInStatisticsWithinThePeriod)
{
    const int employee = addEmployee(addJob(QStringLiteral("01")));
    const int item = addItem();
    // Only the first two bills meet every condition. The others break one each: not settled,
    // revoked, kept out of statistics, or filled at the very end of the period.
    const QList<std::tuple<QDateTime, int, bool, int, int>> bills{
        // fill date, buyer kind, settled, revoked, in statistics
        {at(2), 1, true, 0, 1},  {at(3), 3, true, 0, 1}, {at(4), 1, false, 0, 1},
        {at(5), 1, true, 1, 1},  {at(6), 1, true, 0, 0}, {to(), 1, true, 0, 1},
    };
    // The amounts double, 10, 20, 40, 80, 160 and 320, so a total shows exactly which bills were
    // counted: 30 can only be the first two.
    double amount = 10;
    for (const auto &[fill, buyer, settled, revoked, inStati] : bills) {
        addServing(addLine(addBill(fill, buyer, settled, revoked, inStati), item, amount), employee, amount);
        amount *= 2;
    }
    struct Case
    {
        int billKind;
        int bills;
        double total;
    };
    // Bill kind 0 takes both bills, kind 1 the one with buyer kind 1 and kind 2 the one with buyer
    // kind 3. Each bill has one line and one serving for its full amount, so the employee query
    // and the item query must agree.
    for (const Case &c : std::vector<Case>{{0, 2, 30}, {1, 1, 10}, {2, 1, 20}}) {
        SCOPED_TRACE(c.billKind);
        int customers = 0, billCount = 0;
        double turnover = 0;
        EXPECT_DOUBLE_EQ(m_dao->GetEmployeeTurnover(employee, 0, 0, 0, from(), to(), c.billKind, customers, turnover),
                         c.total);
        EXPECT_EQ(customers, c.bills);
        EXPECT_DOUBLE_EQ(m_dao->GetItemKindTurnover(0, 0, from(), to(), c.billKind, billCount), c.total);
        EXPECT_EQ(billCount, c.bills);
    }
    // The calendars list every bill that is not revoked, also the one kept
    // out of statistics and the one on the period's end.
    QStringList days;
    // The days come newest first. 4 January shows that an unsettled bill is listed as well, and 5
    // January is absent because its only bill is revoked.
    m_dao->GetBusinessDayList(days);
    EXPECT_EQ(days, (QStringList{QStringLiteral("2026-02-01"), QStringLiteral("2026-01-06"), QStringLiteral("2026-01-04"),
                                 QStringLiteral("2026-01-03"), QStringLiteral("2026-01-02")}));
}

TEST_F(CommissionTest, CategoriesFilterByItemCategoryOrStatisticsCategory)
{
    const int employee = addEmployee(addJob(QStringLiteral("01")));
    const int hair = addCategory(QStringLiteral("31"));
    const int nails = addCategory(QStringLiteral("32"));
    const int stat = addStatCategory(QStringLiteral("S1"), {nails});
    addSale(at(3), employee, addItem(hair), 100);
    addSale(at(4), employee, addItem(nails), 40);
    int customers = 0;
    double turnover = 0;
    // The item category and the statistics category are neighbouring int arguments, and 0 switches
    // a filter off. Swapping them would still compile, so the two sales differ in amount to tell
    // the filters apart.
    EXPECT_DOUBLE_EQ(m_dao->GetEmployeeTurnover(employee, hair, 0, 0, from(), to(), 0, customers, turnover), 100);
    EXPECT_DOUBLE_EQ(m_dao->GetEmployeeTurnover(employee, 0, stat, 0, from(), to(), 0, customers, turnover), 40);
}

TEST_F(CommissionTest, CardTurnoverCountsEachOperationOnce)
{
    const int employee = addEmployee(addJob(QStringLiteral("01")));
    const int item = addItem();
    const int gain = addCardGain(QDate(2026, 1, 1), employee, item, 300, 12);
    // A second valid row of the same operation and an invalid one.
    const int record = m_db->scalar(QStringLiteral("select intCORID from Member_CardOperateGainDetails where intID=?"), {gain}).toInt();
    insert(QStringLiteral("insert into Member_CardOperateGainDetails (intCORID, intGainType, intEmployeeID, decTurnoverMoney, "
                          "decGainMoney, dtmTime) values (?, 2, ?, 50, 3, '2026-01-01')"),
           {record, employee});
    insert(QStringLiteral("insert into Member_CardOperateGainDetails (intCORID, intGainType, intEmployeeID, decTurnoverMoney, "
                          "decGainMoney, dtmTime, bitValid) values (?, 1, ?, 70, 9, '2026-01-01', 0)"),
           {record, employee});
    addCardGain(QDate(2026, 2, 1), employee, item, 1000, 100); // on the period's end: outside
    int count = 0;
    double turnover = 0;
    // The two valid January rows give 300 + 50 = 350 of turnover but a count of 1, because the
    // count goes by operation and not by row.
    m_dao->GetEmployeeCardTurnover(employee, 0, 0, from(), to(), count, turnover);
    EXPECT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(turnover, 350);
    // Null dates leave the period open, so the February row joins in: 12 + 3 + 100 = 115. Gain
    // type 1 drops the row of type 2, leaving 12 + 100 = 112, and the January period keeps 12 + 3
    // = 15. The invalid row's 9 is in none of these sums.
    EXPECT_DOUBLE_EQ(m_dao->GetEmployeeCardGainTotal(employee, 0, QDateTime(), QDateTime()), 115);
    EXPECT_DOUBLE_EQ(m_dao->GetEmployeeCardGainTotal(employee, 1, QDateTime(), QDateTime()), 112);
    EXPECT_DOUBLE_EQ(m_dao->GetEmployeeCardGainTotal(employee, 0, from(), to()), 15);
}

// Without any rows each list still gets one entry, taken from the current date. The literals hold
// only while the date the DAO works with is 31 January 2026.
TEST_F(CommissionTest, CalendarsOfAnEmptyDatabaseHoldTheCurrentPeriod)
{
    QStringList months, years, days, saleMonths;
    m_dao->GetBusinessMonthList(months);
    m_dao->GetSaleYearList(years);
    m_dao->GetBusinessDayList(days);
    m_dao->GetEmployeeSaleMonthList(saleMonths);
    EXPECT_EQ(months, QStringList{QStringLiteral("2026-01")});
    EXPECT_EQ(years, QStringList{QStringLiteral("2026")});
    EXPECT_EQ(days, QStringList{QStringLiteral("2026-01-31")});
    EXPECT_EQ(saleMonths, QStringList{QStringLiteral("2026-01")});
}

TEST_F(CommissionTest, BusinessMonthsJoinEverySourceNewestFirst)
{
    addBill(QDateTime(QDate(2025, 11, 5), QTime(9, 0)));
    // With a null bill date the creation time decides the month, here 2025-12.
    m_db->exec(QStringLiteral("insert into SaveMoneyBill (dtmBillDate, dtmCreateTime) values (null, '2025-12-01 08:00:00')"));
    // The first date falls in the same month as the bill above, which must not be listed twice;
    // the empty date must add no entry.
    m_db->exec(QStringLiteral("insert into Card_WithdrawalRecords (dtmBillDate) values ('2025-11-20'), ('')"));
    m_db->exec(QStringLiteral("insert into Member_CreditAccountBackMoneyRecords (dtmBillDate) values ('2024-03-02')"));
    // The call appends. An entry already in the list stays in front and is not sorted in, so a
    // caller who wants the months alone has to pass an empty list.
    QStringList months{QStringLiteral("kept")};
    m_dao->GetBusinessMonthList(months);
    EXPECT_EQ(months, (QStringList{QStringLiteral("kept"), QStringLiteral("2025-12"), QStringLiteral("2025-11"),
                                   QStringLiteral("2024-03")}));
}

// ---- turnover commission of a period ---------------------------------------------

class TurnoverGainTest : public CommissionTest
{
protected:
    void SetUp() override
    {
        CommissionTest::SetUp();
        job = addJob(QStringLiteral("01"));
        employee = addEmployee(job);
        hair = addCategory(QStringLiteral("31"));
        nails = addCategory(QStringLiteral("32"));
        // The same terms for walk-in and designated customers.
        for (BandRule band : {rate(0, 1000, 10), rate(1000, 5000, 20)}) {
            band.gainTypeA = 19;
            band.gainValueA = band.gainValue;
            addBand(true, job, band);
        }
        // Sales come to 1100, and to 1200 with the card turnover, both past the 1000 where the
        // second band begins. The walk-in and designated parts alone stay below it, so a test can
        // tell from the gain whether the turnover was split first.
        addSale(at(3), employee, addItem(hair), 600);
        addSale(at(4), employee, addItem(hair), 300, true);
        addSale(at(5), employee, addItem(nails), 200, false, 3);
        addCardGain(QDate(2026, 1, 6), employee, addItem(nails), 100);
    }
    int job = 0, employee = 0, hair = 0, nails = 0;
};

TEST_F(TurnoverGainTest, WholeTurnoverWithoutSplitsMatchesTheStatistics)
{
    struct Case
    {
        const char *name;
        bool split, withCards;
        int specify;
        double turnover, gain;
    };
    // With cards the gain is 1000 x 10 % + 200 x 20 % = 140. A split puts 600 + 200 + 100 = 900
    // and 300 through the bands separately, so neither part reaches 1000 and the 20 % band is not
    // used.
    const std::vector<Case> cases{
        {"no split", false, false, 0, 1100, 120},          // 1000 x 10 % + 100 x 20 %
        {"no split with cards", false, true, 0, 1200, 140},
        {"designated part only", true, true, 2, 300, 30},  // never with card turnover
        {"both parts", true, true, 0, 1200, 90 + 30},      // walk-in 900 (+ cards) and designated 300
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int customers = -1;
        double turnover = 0, gain = 0, byCount = -1;
        TurnoverBandGains(*m_dao).GetEmployeeTurnoverGain(1, employee, from(), to(), false, c.split, false, false, 0, 0, c.specify, 0, true,
                                       c.withCards, customers, turnover, gain, byCount);
        EXPECT_DOUBLE_EQ(turnover, c.turnover);
        EXPECT_NEAR(gain, c.gain, 1e-9);
        // This calculation reports no customers and no gain by count, yet it must still reset both
        // outputs from -1 to 0.
        EXPECT_EQ(customers, 0);
        EXPECT_DOUBLE_EQ(byCount, 0);
    }
}

TEST_F(TurnoverGainTest, PerCategoryPricesEveryCategoryOnItsOwn)
{
    // A band that names a category is used for it in place of the general bands from SetUp. Under
    // the general ones the 900 of hair would give 90 instead of 45.
    BandRule hairRule = rate(0, 5000, 5);
    hairRule.itemKind = hair;
    addBand(true, job, hairRule);
    BandRule nailsRule = rate(0, 5000, 50);
    nailsRule.itemKind = nails;
    addBand(true, job, nailsRule);
    double turnover = 0, gain = 0;
    TurnoverBandGains(*m_dao).CalcSplitTurnoverGain(employee, false, from(), to(), true, false, false, 0, 0, false, true, turnover, gain);
    EXPECT_DOUBLE_EQ(turnover, 1200);
    EXPECT_NEAR(gain, 900 * 0.05 + 300 * 0.5, 1e-9);
    // Split by bill kind: the card bill (200 of nails) apart, no card
    // turnover on it.
    TurnoverBandGains(*m_dao).CalcSplitTurnoverGain(employee, false, from(), to(), true, false, true, 0, 2, false, true, turnover, gain);
    EXPECT_DOUBLE_EQ(turnover, 200);
}

TEST_F(TurnoverGainTest, EveryActiveStatisticsCategoryIsComputedEvenWithoutSales)
{
    const int s1 = addStatCategory(QStringLiteral("S1"), {hair});
    addStatCategory(QStringLiteral("S2"), {});
    QStringList details;
    double turnover = 0, gain = 0;
    // S1 brings the 600 + 300 of hair, and S2, having no item category, adds nothing. The nails
    // sale belongs to no statistics category and is therefore missing from the 900.
    TurnoverBandGains(*m_dao).CalcCategoriesTurnoverBandGain(employee, false, 0, false, from(), to(), 0, false, turnover, gain, &details);
    EXPECT_DOUBLE_EQ(turnover, 900);
    Q_UNUSED(s1);
}

TEST_F(TurnoverGainTest, ByBandsGivesNothingForNoTurnoverAndLooksUpBillKindZeroAsOne)
{
    int customers = 0;
    double turnover = -1, guest = -1, gain = -1;
    TurnoverBandGains(*m_dao).GetEmployeeTurnoverGainByBands(employee, false, addCategory(QStringLiteral("33")), 0, 0, true, true, from(),
                                          to(), 0, customers, turnover, guest, gain);
    EXPECT_DOUBLE_EQ(turnover, 0);
    EXPECT_DOUBLE_EQ(gain, 0);
    EXPECT_DOUBLE_EQ(guest, 0);
    // Both rules cover the same category and range and differ only in bill kind and rate, so the
    // gain tells which one was picked. The second rule keeps the default bill kind.
    BandRule card = rate(0, 5000, 30);
    card.itemKind = nails;
    card.billKind = 2;
    addBand(true, job, card);
    BandRule walkIn = rate(0, 5000, 10);
    walkIn.itemKind = nails;
    addBand(true, job, walkIn);
    // Bill kind 0 takes all nails turnover, 200 + 100, but finds its terms under kind 1: 300 x 10
    // % = 30, where the card rule would give 90.
    TurnoverBandGains(*m_dao).GetEmployeeTurnoverGainByBands(employee, false, nails, 0, 0, false, true, from(), to(), 0, customers,
                                          turnover, guest, gain);
    EXPECT_DOUBLE_EQ(turnover, 300);
    EXPECT_EQ(customers, 2); // one bill and one card operation
    EXPECT_NEAR(gain, 30, 1e-9);
    // Bill kind 2 narrows the turnover to the one bill of 200, without the card operation, and
    // selects the 30 % rule.
    TurnoverBandGains(*m_dao).GetEmployeeTurnoverGainByBands(employee, false, nails, 0, 0, false, true, from(), to(), 2, customers,
                                          turnover, guest, gain);
    EXPECT_DOUBLE_EQ(turnover, 200);
    EXPECT_NEAR(gain, 60, 1e-9);
}

TEST_F(TurnoverGainTest, DetailModesSumTheDetailRows)
{
    int customers = 0;
    double turnover = 0, gain = 0, byCount = 0;
    // The 1200 that gain 140 in "no split with cards" gain 240 here, because the whole amount is
    // priced at 20 %, the rate of the band it reaches. The two calls differ in the first argument
    // and in the flag before the card flag. The 4 customers are three bills and one card
    // operation.
    TurnoverBandGains(*m_dao).GetEmployeeTurnoverGain(2, employee, from(), to(), false, false, false, false, 0, 0, 0, 0, false, true,
                                   customers, turnover, gain, byCount);
    EXPECT_DOUBLE_EQ(turnover, 1200);
    EXPECT_EQ(customers, 4);
    EXPECT_NEAR(gain, 1200 * 0.2, 1e-9);
}
