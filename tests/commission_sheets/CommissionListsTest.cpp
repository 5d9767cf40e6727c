/*
 * Holds the readers of one month's commission against each other and against known rows: the
 * summary list, the calculation and the review lists of card operations. The data comes ready from
 * MonthTest, and tests change the card rows by direct updates before they read again. The
 * january() helper builds the filter the summary tests start from. The lists query the database at
 * each fetch, so an update shows without any reload.
 */
#include "MonthFixture.h"

#include "commission/CardAndSaleGainList.h"
#include "commission/CardOperateGainRecords.h"
#include "commission/TurnoverGainCalc.h"

using namespace quellix;
using namespace quellix::test;

namespace {

double sumOf(const SheetRows &rows, const char *field)
{
    double sum = 0;
    for (std::size_t i = 0; i < rows.rows.size(); ++i)
        sum += rows.value(i, QString::fromLatin1(field)).toDouble();
    return sum;
}

} // namespace

class CommissionListsTest : public MonthTest
{
protected:
    // Rows without money are let in, so that the row counts depend only on the employee, the
    // period and the scope.
    CardAndSaleGainList::Filter january(int employee, int scope = 0)
    {
        CardAndSaleGainList::Filter f;
        f.startDate = QDate(2026, 1, 1);
        f.endDate = QDate(2026, 1, 31);
        f.employeeId = employee;
        f.scope = scope;
        f.onlyWithMoney = false;
        return f;
    }
};

TEST_F(CommissionListsTest, TheSummaryAgreesWithTheCalculation)
{
    const TurnoverGainCalc::Result r = TurnoverGainCalc(*m_dao).Calculate(
        ann, from(), to(), TurnoverGainCalc::Options{2, 0, false, false, false, true});
    double turnover = 0;
    for (const auto &c : r.categories)
        turnover += c.TotalMoney();
    const SheetRows rows = CardAndSaleGainList(*m_db).Fetch(january(ann));
    // The count is checked beside the sum because a row with a base of 0 would not show in the
    // total.
    EXPECT_EQ(rows.size(), 4);
    EXPECT_DOUBLE_EQ(sumOf(rows, "decBaseMoney"), turnover);
}

TEST_F(CommissionListsTest, TheScopeChoosesTheKindsOfRows)
{
    // Negative scopes take a whole group, positive ones a single kind: -1 is the three sale lines,
    // 600 + 200 + 500 = 1300, and -2 the card row of 400, together the 1700 of scope 0. Scope 1 is
    // the hair alone, 600 + 500 = 1100.
    struct Case
    {
        int scope;
        int rows;
        double base;
    };
    // Ann in January: hair 600, lotion 200, hair 500, card issue 400.
    const std::vector<Case> cases{{0, 4, 1700}, {-1, 3, 1300}, {-2, 1, 400}, {1, 2, 1100},
                                  {2, 1, 200},  {3, 1, 400},   {4, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scope);
        const SheetRows rows = CardAndSaleGainList(*m_db).Fetch(january(ann, c.scope));
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_DOUBLE_EQ(sumOf(rows, "decBaseMoney"), c.base);
    }
}

// A card row counts on its operation's business day, else on the
// operation's time, else (its operation gone) on its own time.
TEST_F(CommissionListsTest, ACardRowCountsOnItsOperationsDayElseTheOperationsTimeElseItsOwn)
{
    const int operation =
        m_db->scalar(QStringLiteral("select intCORID from Member_CardOperateGainDetails where intEmployeeID=?"), {ann}).toInt();
    // Without a row the scalar reads as 0, and the updates below would then change no operation.
    ASSERT_GT(operation, 0);
    struct Case
    {
        const char *billDate; // of the operation; null: none
        const char *opTime;
        const char *rowTime;
        bool gone; // the operation removed
        int rows;
    };
    // The stamps of a case disagree about the month wherever precedence matters. In the second,
    // both times lie in January but the business day is 3 February, so nothing is listed; in the
    // fourth, the operation's first moment of February beats the row's 20 January.
    const std::vector<Case> cases{
        {"2026-01-20 00:00:00", "2026-02-05 10:00:00", "2026-02-05 10:00:00", false, 1},
        {"2026-02-03 00:00:00", "2026-01-20 10:00:00", "2026-01-20 10:00:00", false, 0},
        {"", "2026-01-31 23:00:00", "2026-02-05 10:00:00", false, 1},
        {nullptr, "2026-02-01 00:00:00", "2026-01-20 10:00:00", false, 0},
        {nullptr, "2026-01-02 09:00:00", "2026-02-05 10:00:00", false, 1},
        {nullptr, nullptr, "2026-01-15 10:00:00", true, 1},
        {nullptr, nullptr, "2026-02-15 10:00:00", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.billDate ? c.billDate : "null") << " " << (c.opTime ? c.opTime : "null")
                                        << " " << c.rowTime);
        const auto text = [](const char *t) { return t ? QVariant(QString::fromLatin1(t)) : QVariant(); };
        m_db->exec(QStringLiteral("update Card_OperateRecords set dtmBillDate=?, dtmTime=? where intID=?"),
                   {text(c.billDate), text(c.opTime), operation});
        // Found by employee and not by operation, because a "gone" case points the row at an id
        // that does not exist, and the next case has to reach it again.
        m_db->exec(QStringLiteral("update Member_CardOperateGainDetails set dtmTime=?, intCORID=? where intEmployeeID=?"),
                   {text(c.rowTime), c.gone ? operation + 1000 : operation, ann});
        EXPECT_EQ(CardAndSaleGainList(*m_db).Fetch(january(ann, -2)).size(), c.rows);
    }
}

TEST_F(CommissionListsTest, UnsettledBillsListInvalidCardRowsDoNotAndTheEndDayIsIncluded)
{
    CardAndSaleGainList::Filter f = january(cy);
    // A period of a single day would be empty if its end were taken as the day's first moment.
    f.startDate = f.endDate = QDate(2026, 1, 22);
    EXPECT_EQ(CardAndSaleGainList(*m_db).Fetch(f).size(), 1);
    m_db->exec(QStringLiteral("update Member_CardOperateGainDetails set bitValid=0"));
    EXPECT_EQ(CardAndSaleGainList(*m_db).Fetch(january(ann, -2)).size(), 0);
    // The job is dropped once an employee is chosen.
    CardAndSaleGainList::Filter byJob = january(bo);
    // Both fetches give one row, but not the same one: first Bo's own, with the job ignored, then
    // that of the job's people.
    byJob.jobId = assistants;
    EXPECT_EQ(CardAndSaleGainList(*m_db).Fetch(byJob).size(), 1);
    byJob.employeeId = 0;
    EXPECT_EQ(CardAndSaleGainList(*m_db).Fetch(byJob).size(), 1); // Cy's unsettled line
}

TEST_F(CommissionListsTest, TheReviewListsFilterCommissionRowsAndOperations)
{
    CardOperateGainRecords records(*m_db);
    CardOperateGainRecords::Filter f;
    // An untouched filter covers all time and both validities but asks for a commission above
    // zero, which is why the row vanishes once its amount is null.
    EXPECT_EQ(records.FetchGains(f).size(), 1);
    m_db->exec(QStringLiteral("update Member_CardOperateGainDetails set decGainMoney=null"));
    EXPECT_EQ(records.FetchGains(f).size(), 0);
    f.onlyWithGain = false;
    EXPECT_EQ(records.FetchGains(f).size(), 1);
    f.validity = 2;
    EXPECT_EQ(records.FetchGains(f).size(), 0);
    f.validity = 0;
    f.allTime = false;
    f.startDate = f.endDate = QDate(2026, 1, 15);
    EXPECT_EQ(records.FetchGains(f).size(), 1);
    f.startDate = f.endDate = QDate(2026, 1, 16);
    EXPECT_EQ(records.FetchGains(f).size(), 0);
    // An operation with two rows of the chosen employee lists once.
    const int operation = m_db->scalar(QStringLiteral("select intCORID from Member_CardOperateGainDetails")).toInt();
    insert(QStringLiteral("insert into Member_CardOperateGainDetails (intCORID, intGainType, intEmployeeID) values (?, 1, ?)"),
           {operation, ann});
    CardOperateGainRecords::Filter all;
    all.employeeId = ann;
    EXPECT_EQ(records.FetchOperations(all).size(), 1);
    all.employeeId = bo;
    EXPECT_EQ(records.FetchOperations(all).size(), 0);
}

TEST_F(CommissionListsTest, AnInvalidRowLeavesTheCalculationAndNamesItsDay)
{
    CardOperateGainRecords records(*m_db);
    // The day handed back is the operation's, which a caller needs to know what to recalculate.
    EXPECT_EQ(records.SetValid(cardGain, false), QDate(2026, 1, 15));
    const TurnoverGainCalc::Result r = TurnoverGainCalc(*m_dao).Calculate(
        ann, from(), to(), TurnoverGainCalc::Options{2, 0, false, false, false, true});
    // The category is left with 600 + 500 of hair; the 400 of the card row is out.
    EXPECT_DOUBLE_EQ(r.categories.front().TotalMoney(), 1100);
    // No operation has the id 0, and the answer is an empty optional, not some default day.
    EXPECT_FALSE(records.OperationDay(0).has_value());
}

TEST_F(CommissionListsTest, TheSplitFrameReadsTheRowsOfAnOperation)
{
    const int operation = m_db->scalar(QStringLiteral("select intCORID from Member_CardOperateGainDetails")).toInt();
    m_db->exec(QStringLiteral("update Member_CardOperateGainDetails set decGainRate=5, decRate=100"));
    const QStringList persons = CardOperateGainRecords(*m_db).PersonValues(operation);
    ASSERT_EQ(persons.size(), 1);
    EXPECT_EQ(paramField(persons[0], "OperateID"), QStringLiteral("1"));
    EXPECT_EQ(paramField(persons[0], "EmployeeID"), QString::number(ann));
    EXPECT_EQ(paramField(persons[0], "GainRate"), QStringLiteral("5"));
    // A value that is not set comes out blank and not as "0".
    EXPECT_EQ(paramField(persons[0], "GainValue"), QString());
}
