/*
 * Checks the commission an employee earns in a month, in each calculation mode, against figures
 * worked by hand from the bills MonthFixture.h sets up. Most tests build options, run a
 * calculation and compare a reduced copy of its categories, so an extra, missing or reordered
 * category fails as well as a wrong sum. Others look at the priced lines, the split by
 * designation, two calculations running at once and the month's boundaries. The database is filled
 * before each fixture test, and some tests add bills of their own before they calculate.
 */
#include "MonthFixture.h"

#include "commission/TurnoverGainCalc.h"

#include <thread>

using namespace quellix;
using namespace quellix::test;

namespace {

// Section 0 applies one band to the whole turnover, section 1 lets the bands apply as the turnover
// grows. The split by designation keeps its default here; the test that needs it sets it
// afterwards.
TurnoverGainCalc::Options options(int mode, int section, bool cards = true)
{
    TurnoverGainCalc::Options o;
    o.calcMode = mode;
    o.sectionMode = section;
    o.cardTurnover = cards;
    return o;
}

// Every category's (code, customers, turnover, money-band commission).
struct Figures
{
    QString code;
    int customers;
    double turnover;
    double gain;
    // Money is compared with a tolerance because sums and percentages of doubles can differ in
    // their last bits; code and customer count must match exactly.
    bool operator==(const Figures &o) const
    {
        return code == o.code && customers == o.customers && qAbs(turnover - o.turnover) < 1e-9
            && qAbs(gain - o.gain) < 1e-9;
    }
};

// Keeps the order of the result's categories, so comparing two vectors also checks that order.
std::vector<Figures> figuresOf(const TurnoverGainCalc::Result &r)
{
    std::vector<Figures> f;
    for (const auto &c : r.categories)
        f.push_back({c.code, c.GuestCount(), c.TotalMoney(), c.TurnoverGain()});
    return f;
}

// GoogleTest finds this by the argument's namespace and prints readable figures when a comparison
// fails.
std::ostream &operator<<(std::ostream &os, const Figures &f)
{
    return os << f.code.toStdString() << ":" << f.customers << "/" << f.turnover << "/" << f.gain;
}

} // namespace

class TurnoverGainCalcTest : public MonthTest
{
protected:
    // Makes a new calculator for each call, so nothing held in the object itself passes from one
    // calculation to the next.
    TurnoverGainCalc::Result calc(int employee, const TurnoverGainCalc::Options &o)
    {
        return TurnoverGainCalc(*m_dao).Calculate(employee, from(), to(), o);
    }
};

// Worked by hand for Ann (lines 600 hair, 200 lotion, 500 hair, card 400 on
// the card service item; 1700 in all, services 1500, products 200):
//   mode 2, whole:     1700 in [1000, 3000): 8 % of every line: 48, 16, 40, 32
//   mode 2, banded:    running 600, 800 in 5 %: 30, 10; 1300, 1700 in 8 %: 40, 32
//   mode 3, whole:     services 1500 -> 8 %: 48+40+32; products 200 -> 5 %: 10
//   mode 4, whole:     per item category, as mode 3 here
//   mode 1, whole:     services 1500 -> 8 % of 1500 = 120; products 5 % of 200 = 10
//   mode 1, banded:    services 5 % of 1000 + 8 % of 500 = 90; products 10
// Customers: services bill 1, bill 2 and the card operation; products bill 1.
TEST_F(TurnoverGainCalcTest, AMonthOfBillsGivesTheCommissionWorkedByHand)
{
    struct Case
    {
        const char *name;
        int mode, section;
        double services, products;
    };
    // Among the whole cases the products show which sum picked the band: mode 2 looks at all 1700
    // and pays 8 % of 200 = 16, the others look at the category's own 200 and pay 5 % = 10.
    const std::vector<Case> cases{
        {"mode 2 whole", 2, 0, 48 + 40 + 32, 16},
        {"mode 2 banded", 2, 1, 30 + 40 + 32, 10},
        {"mode 3 whole", 3, 0, 120, 10},
        {"mode 4 whole", 4, 0, 120, 10},
        {"mode 1 whole", 1, 0, 120, 10},
        {"mode 1 banded", 1, 1, 90, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TurnoverGainCalc::Result r = calc(ann, options(c.mode, c.section));
        // The voided bill 3 and February's bill 4 must stay out: either would lift the services
        // above 1500 and add a customer.
        EXPECT_EQ(figuresOf(r), (std::vector<Figures>{{QStringLiteral("31"), 3, 1500, c.services},
                                                      {QStringLiteral("41"), 1, 200, c.products}}));
        for (const auto &category : r.categories)
            EXPECT_EQ(category.GuestGain(), 0.0);
    }
    // Bo's one line of 300 sits in the lowest band.
    EXPECT_EQ(figuresOf(calc(bo, options(2, 0))), (std::vector<Figures>{{QStringLiteral("31"), 1, 300, 15}}));
    // Cy's only line is on a bill not settled: its category shows, empty.
    EXPECT_EQ(figuresOf(calc(cy, options(2, 0))), (std::vector<Figures>{{QStringLiteral("31"), 0, 0, 0}}));
}

TEST_F(TurnoverGainCalcTest, TheLineDetailsListEveryPricedLineInCalculationOrder)
{
    TurnoverGainCalc::Result r = calc(ann, options(2, 1));
    TurnoverGainCalc(*m_dao).FillDetailTexts(r.details);
    ASSERT_EQ(r.details.size(), 4u);
    std::vector<double> turnover, gain;
    for (const auto &d : r.details) {
        turnover.push_back(d.turnover);
        gain.push_back(d.gainMoney.toDouble());
    }
    // Exact comparison works as the figures are whole numbers. The card operation of Jan 15 comes
    // last.
    EXPECT_EQ(turnover, (std::vector<double>{600, 200, 500, 400}));
    // A line is paid wholly in the band its running total reaches: the 500 moves it from 800 to
    // 1300, so all 500 earn 8 % = 40.
    EXPECT_EQ(gain, (std::vector<double>{30, 10, 40, 32}));
    // The card operation has no bill, so its code stays empty and its date is that of the
    // operation.
    EXPECT_EQ(r.details[3].type, 2);
    EXPECT_TRUE(r.details[3].billCode.isEmpty());
    EXPECT_EQ(r.details[3].billDate, QDate(2026, 1, 15));
    EXPECT_TRUE(r.details[2].specify);
    EXPECT_EQ(r.details[0].billDate, QDate(2026, 1, 3));
    // Mode 1 prices no line.
    EXPECT_TRUE(calc(ann, options(1, 0)).details.empty());
}

// Without the 400, services are 600 + 500 = 1100 from two customers. The total of 1300 still lies
// in [1000, 3000), so the rate stays 8 %: 88 and 16.
TEST_F(TurnoverGainCalcTest, WithoutCardTurnoverTheCardOperationStaysOut)
{
    EXPECT_EQ(figuresOf(calc(ann, options(2, 0, false))),
              (std::vector<Figures>{{QStringLiteral("31"), 2, 1100, 88}, {QStringLiteral("41"), 1, 200, 16}}));
}

TEST_F(TurnoverGainCalcTest, CustomersAreBillsNotLines)
{
    // A second line of bill 1 for Ann: still one customer more than none.
    const int first = m_db->scalar(QStringLiteral("select min(intID) from Sale_Bill")).toInt();
    // Services still count three customers: bill 1, bill 2 and the card operation.
    addServing(addLine(first, hair, 100), ann, 100);
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(calc(ann, options(mode, 0)).categories.front().GuestCount(), 3);
    }
}

TEST_F(TurnoverGainCalcTest, TheBandIsChosenOnTheCentOfTheTurnover)
{
    // 397.64 + 372.46 + 229.90 adds up to 999.9999999999999 in binary.
    const int employee = addEmployee(stylists);
    const int bill = addBill(at(5));
    for (const double amount : {397.64, 372.46, 229.90})
        addServing(addLine(bill, hair, amount), employee, amount);
    const TurnoverGainCalc::Result r = calc(employee, options(2, 0));
    ASSERT_EQ(r.categories.size(), 1u);
    // The raw binary sum would fall below 1000 and earn 5 %, about 50; taken to the cent it is
    // 1000 and earns 8 %.
    EXPECT_DOUBLE_EQ(r.categories.front().TurnoverGain(), 80);
}

TEST_F(TurnoverGainCalcTest, AMonthCalculatedAgainGivesTheSameRows)
{
    for (const int mode : {1, 2, 3, 4}) {
        SCOPED_TRACE(mode);
        const TurnoverGainCalc::Result first = calc(ann, options(mode, 1));
        // Bo's calculation in between would show up in Ann's second result if rows of one run were
        // left for the next.
        calc(bo, options(mode, 1));
        const TurnoverGainCalc::Result second = calc(ann, options(mode, 1));
        EXPECT_EQ(figuresOf(first), figuresOf(second));
        // Stops the test before the loop could index past the shorter list. In mode 1 both lists
        // are empty.
        ASSERT_EQ(first.details.size(), second.details.size());
        for (std::size_t i = 0; i < first.details.size(); ++i)
            EXPECT_EQ(first.details[i].gainMoney, second.details[i].gainMoney);
    }
}

TEST_F(TurnoverGainCalcTest, TwoCalculationsAtOnceEachKeepTheirOwnRows)
{
    // Two workers, each on its own connection, the whole month many times.
    std::vector<Figures> annFigures, boFigures;
    std::size_t annLines = 0, boLines = 0;
    const DbSettings settings{m_file, 2000};
    auto run = [&](int employee, std::vector<Figures> &figures, std::size_t &lines) {
        for (int i = 0; i < 20; ++i) {
            // Not calc(), which would have both threads use the one m_dao.
            const auto r = TurnoverGainCalc::CalculateOnOwnConnection(settings, m_common, employee, from(), to(),
                                                                      options(2, 1));
            figures = figuresOf(r);
            lines = r.details.size();
        }
    };
    std::thread a([&] { run(ann, annFigures, annLines); });
    std::thread b([&] { run(bo, boFigures, boLines); });
    // Both threads write to locals of this test, so they must be joined before those are read or
    // go out of scope.
    a.join();
    b.join();
    EXPECT_EQ(annLines, 4u);
    EXPECT_EQ(boLines, 1u);
    EXPECT_EQ(annFigures, (std::vector<Figures>{{QStringLiteral("31"), 3, 1500, 30 + 40 + 32},
                                                {QStringLiteral("41"), 1, 200, 10}}));
    EXPECT_EQ(boFigures, (std::vector<Figures>{{QStringLiteral("31"), 1, 300, 15}}));
}

TEST_F(TurnoverGainCalcTest, QuadrantsFollowTheSwitches)
{
    TurnoverGainCalc::Options o = options(2, 0);
    o.distSpecify = true;
    const TurnoverGainCalc::Result r = calc(ann, o);
    // The first category is the services, so the lotion of bill 1 is not in these figures. The
    // parts add up to the category: 1000 + 500 = 1500 and 2 + 1 = 3 customers.
    const auto &q = r.categories.front().quadrants;
    // Services: walk-in 600 + card 400, designated 500 (bill 2).
    EXPECT_DOUBLE_EQ(q[0].turnover, 1000);
    EXPECT_EQ(q[0].guestCount, 2);
    EXPECT_DOUBLE_EQ(q[1].turnover, 500);
    EXPECT_EQ(q[1].guestCount, 1);
    EXPECT_DOUBLE_EQ(q[2].turnover + q[3].turnover, 0);
}

// Needs no fixture, as these functions are static and work only on their arguments.
TEST(TurnoverGainCalcMonth, TheMonthRunsFromItsFirstDay)
{
    EXPECT_EQ(TurnoverGainCalc::MonthStart(QStringLiteral("2012-03"), 15), QDateTime(QDate(2012, 3, 15), QTime(0, 0)));
    // The end is the first day of the next month at midnight, not the last day of this one.
    EXPECT_EQ(TurnoverGainCalc::MonthEnd(QStringLiteral("2012-03"), 15), QDateTime(QDate(2012, 4, 15), QTime(0, 0)));
    // The first day is named only when it is not the 1st.
    EXPECT_EQ(TurnoverGainCalc::PeriodText(QStringLiteral("2012-03"), 15), QStringLiteral("2012-03 月(15日为月首日)"));
    EXPECT_EQ(TurnoverGainCalc::PeriodText(QStringLiteral("2012-03"), 1), QStringLiteral("2012-03 月"));
    const QStringList months{QStringLiteral("2026-01"), QStringLiteral("2026-02")};
    EXPECT_EQ(TurnoverGainCalc::DefaultMonth(months, QDateTime(QDate(2026, 1, 20), QTime(9, 0)), 1),
              QStringLiteral("2026-01"));
    // July is not in the list, so the last month listed is taken.
    EXPECT_EQ(TurnoverGainCalc::DefaultMonth(months, QDateTime(QDate(2026, 7, 1), QTime(9, 0)), 1),
              QStringLiteral("2026-02"));
}
