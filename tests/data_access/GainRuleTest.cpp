/*
 * Checks which commission, cost and performance rule applies to an employee and an item, and how
 * such rules are cleaned up. The first two tests run the search order of GainRulePrecedence alone;
 * the others write rows into the rule tables and ask m_dao for the result. An employee's rows come
 * before those of his job, and these before the default rows under job -1. The two table-driven
 * tests turn small structs into rows, so a new case is one more vector entry. The last tests
 * delete or list rows and check what is left.
 */
#include "CommissionFixture.h"

#include "core/tools/Exceptions.h"
#include "data_access/GainRulePrecedence.h"

#include <vector>

using namespace quellix;
using namespace quellix::test;

namespace {

using Level = GainRulePrecedence::Level;
using Step = GainRulePrecedence::Step;

// One per-item commission rule row: of the employee ('E'), of his job ('J')
// or of the default job -1 ('D').
struct GainRule
{
    // Chooses table and key when the row is written: 'E' goes to GainItem under the employee's id,
    // 'J' to GainItemJob under the job's id. Any other letter is stored in GainItemJob under -1.
    char owner = 'E';
    int billKind = 1;
    int cardType = 0;
    // Type 19 makes the value beside it a rate, 20 a fixed amount, and 0 leaves the slot unset.
    // Members without an initialiser are null and are stored as null.
    QVariant type{0}, value, typeA{0}, valueA, cost;
    bool costPercent = false;
    int op1 = 0;
    int op2 = 0;
};

struct GainCase
{
    const char *name;
    std::vector<GainRule> rules;
    // Arguments of the look-up beyond employee and item.
    int op1, op2, billKind, cardType;
    // useItem admits the item's own values as the last step, useDefault the rows of job -1.
    // distGain and distCost say whether bill kinds are told apart for commission and for cost.
    bool useItem, useDefault, distGain, distCost;
    // Expected: walk-in rate/value, designated rate/value, cost rate/value.
    double expected[6];
    QVariant itemType = QVariant(), itemValue = QVariant();
};

GainRule walkIn(char owner, int type, const QVariant &value, int billKind = 1, int cardType = 0)
{
    GainRule r;
    r.owner = owner;
    r.type = type;
    r.value = value;
    r.billKind = billKind;
    r.cardType = cardType;
    return r;
}

// Leaves both types at 0, so the row has a cost but no commission. The percent flag decides
// whether the cost is expected as rate in expected[4] or as value in expected[5].
GainRule cost(char owner, double value, bool percent, int billKind = 1, int cardType = 0)
{
    GainRule r;
    r.owner = owner;
    r.cost = value;
    r.costPercent = percent;
    r.billKind = billKind;
    r.cardType = cardType;
    return r;
}

GainRule withCost(GainRule r, double value, bool percent)
{
    r.cost = value;
    r.costPercent = percent;
    return r;
}

} // namespace

// Card type 7 passes through all three levels before card type 0 begins, so even the default row
// for 7 beats the employee's row for 0. The own values close the list.
TEST(GainRulePrecedence, WalksEmployeeJobDefaultThenCardTypeZeroThenOwn)
{
    const QList<Step> steps = GainRulePrecedence::Steps(7, true, true);
    const QList<Step> expected{{Level::Employee, 7}, {Level::Job, 7},      {Level::DefaultJob, 7}, {Level::Employee, 0},
                               {Level::Job, 0},      {Level::DefaultJob, 0}, {Level::Own, 0}};
    EXPECT_EQ(steps, expected);
    // Without a card type, the default or the own values the walk is short.
    EXPECT_EQ(GainRulePrecedence::Steps(0, false, false), (QList<Step>{{Level::Employee, 0}, {Level::Job, 0}}));
    // What an employee inherits starts at his job.
    EXPECT_EQ(GainRulePrecedence::Steps(0, true, true, Level::Job),
              (QList<Step>{{Level::Job, 0}, {Level::DefaultJob, 0}, {Level::Own, 0}}));
}

// Resolve returns the callable's first value together with the step that gave it. Only the job at
// card type 0 answers here, the fifth of seven steps, so four empty answers must be passed over
// first. Without any answer the result is empty.
TEST(GainRulePrecedence, ResolveAnswersTheFirstStepThatAnswers)
{
    const auto found = GainRulePrecedence::Resolve(GainRulePrecedence::Steps(7, true, true), [](const Step &s) {
        return s.level == Level::Job && s.cardTypeId == 0 ? std::optional<int>(42) : std::nullopt;
    });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, 42);
    EXPECT_EQ(found->second, (Step{Level::Job, 0}));
    EXPECT_FALSE(GainRulePrecedence::Resolve(GainRulePrecedence::Steps(0, false, false),
                                             [](const Step &) { return std::optional<int>(); }));
}

// Walk-in, designated and cost slots are resolved separately and may come from different rows.
// After the rules, a case lists op1, op2, billKind, cardType, useItem, useDefault, distGain and
// distCost: "0, 0, 1, 0, true, false, true, true" asks for bill kind 1 with the item's values
// allowed and the default rows not.
TEST_F(CommissionTest, ItemGainSettingsFollowThePrecedenceSlotBySlot)
{
    // The walk-in type stays 0 here, so the search for that slot goes on to the job's row and
    // finds 30, while the designated 8 still comes from the employee.
    GainRule designatedOnly;
    designatedOnly.owner = 'E';
    designatedOnly.typeA = 20;
    designatedOnly.valueA = 8;
    GainRule typeZero = walkIn('E', 0, 99);
    // Stored under operation 5 with the second operation 0, yet its case asks for 5 and 9. It is
    // found because a commission look-up drops the second operation when the first is given.
    GainRule bothOps = walkIn('J', 19, 12);
    bothOps.op1 = 5;

    // The bill-kind case asks for bill kind 2 and card type 7. With distGain false the commission
    // is read from the bill kind 1 row, giving 9 and not 11; with distCost true the cost is read
    // from the bill kind 2 row at card type 0, giving 6 percent and not 2.
    const std::vector<GainCase> cases{
        {"job rate", {walkIn('J', 19, 30)}, 0, 0, 1, 0, true, false, true, true, {30, 0, 0, 0, 0, 0}},
        {"job fixed", {walkIn('J', 20, 15)}, 0, 0, 1, 0, true, false, true, true, {0, 15, 0, 0, 0, 0}},
        {"employee wins over job", {walkIn('E', 19, 5), walkIn('J', 19, 30)}, 0, 0, 1, 0, true, false, true, true,
         {5, 0, 0, 0, 0, 0}},
        {"employee designated only, walk-in from job",
         {designatedOnly, walkIn('J', 19, 30)}, 0, 0, 1, 0, true, false, true, true, {30, 0, 0, 8, 0, 0}},
        {"type 0 with a value counts as not set", {typeZero, walkIn('J', 20, 4)}, 0, 0, 1, 0, true, false, true, true,
         {0, 4, 0, 0, 0, 0}},
        {"default row only with its flag", {walkIn('D', 19, 3)}, 0, 0, 1, 0, true, true, true, true, {3, 0, 0, 0, 0, 0}},
        {"default row ignored without its flag", {walkIn('D', 19, 3)}, 0, 0, 1, 0, true, false, true, true,
         {0, 0, 0, 0, 0, 0}},
        {"card type 7 falls back to card type 0", {walkIn('J', 19, 11, 2, 0)}, 0, 0, 2, 7, true, false, true, true,
         {11, 0, 0, 0, 0, 0}},
        {"the card type's default row comes before card type 0",
         {walkIn('D', 19, 21, 2, 7), walkIn('E', 19, 1, 2, 0)}, 0, 0, 2, 7, true, true, true, true, {21, 0, 0, 0, 0, 0}},
        {"bill kinds not told apart for commission, told apart for cost",
         {withCost(walkIn('J', 19, 11, 2, 0), 6, true), withCost(walkIn('J', 19, 9, 1, 0), 2, true)},
         0, 0, 2, 7, true, false, false, true, {9, 0, 0, 0, 6, 0}},
        {"fixed cost", {cost('E', 2.5, false)}, 0, 0, 1, 0, true, false, true, true, {0, 0, 0, 0, 0, 2.5}},
        {"operation 2 is ignored beside operation 1", {bothOps}, 5, 9, 1, 0, true, false, true, true,
         {12, 0, 0, 0, 0, 0}},
        {"the item's own values last", {}, 0, 0, 1, 0, true, false, true, true, {0, 7, 0, 0, 0, 0}, 20, 7},
        {"the item's values only with their flag", {}, 0, 0, 1, 0, false, false, true, true, {0, 0, 0, 0, 0, 0}, 20, 7},
        {"an item without values gives nothing", {}, 0, 0, 1, 0, true, false, true, true, {0, 0, 0, 0, 0, 0}},
    };
    for (const GainCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both rule tables are emptied for each case, and job, employee and item are added anew,
        // so a row of an earlier case cannot answer a later one.
        m_db->exec(QStringLiteral("delete from GainItem"));
        m_db->exec(QStringLiteral("delete from GainItemJob"));
        const int job = addJob(QStringLiteral("01"));
        const int employee = addEmployee(job);
        const int item = addItem();
        m_db->exec(QStringLiteral("update ProductItem set intGainType=?, decGainValue=? where intID=?"),
                   {c.itemType, c.itemValue, item});
        for (const GainRule &r : c.rules) {
            const bool ofEmployee = r.owner == 'E';
            insert(QStringLiteral("insert into %1 (%2, intItemID, intItemOperateID, intItemOperateID2, intBillKind, "
                                  "intCardTypeID, intGainType, decGainValue, intGainType_A, decGainValue_A, decCost, "
                                  "bitCostPercent) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(ofEmployee ? QStringLiteral("GainItem") : QStringLiteral("GainItemJob"),
                            ofEmployee ? QStringLiteral("intEmployeeID") : QStringLiteral("intJobID")),
                   {ofEmployee ? employee : (r.owner == 'J' ? job : -1), item, r.op1, r.op2, r.billKind, r.cardType,
                    r.type, r.value, r.typeA, r.valueA, r.cost, r.costPercent ? 1 : 0});
        }
        // No case expects -9, so an output the look-up fails to write is noticed instead of
        // passing as 0.
        double got[6] = {-9, -9, -9, -9, -9, -9};
        m_dao->GetItemGainSettings(employee, item, c.op1, c.op2, c.billKind, c.cardType, c.useItem, c.useDefault,
                                   c.distGain, c.distCost, got[0], got[1], got[2], got[3], got[4], got[5]);
        for (int k = 0; k < 6; ++k)
            EXPECT_DOUBLE_EQ(got[k], c.expected[k]) << "result " << k;
    }
}

// Key columns may be null. Null operations and a null card type are matched as 0 and a null bill
// kind as 1, so asking for 0, 0, 1, 0 finds the rate of 25.
TEST_F(CommissionTest, ItemGainRulesReadNullKeysAsTheirDefaults)
{
    const int job = addJob(QStringLiteral("01"));
    const int employee = addEmployee(job);
    const int item = addItem();
    insert(QStringLiteral("insert into GainItemJob (intJobID, intItemID, intItemOperateID, intItemOperateID2, "
                          "intBillKind, intCardTypeID, intGainType, decGainValue) values (?, ?, null, null, null, null, "
                          "19, 25)"),
           {job, item});
    double r[6];
    m_dao->GetItemGainSettings(employee, item, 0, 0, 1, 0, false, false, true, true, r[0], r[1], r[2], r[3], r[4], r[5]);
    EXPECT_DOUBLE_EQ(r[0], 25);
    // The employee id -1 reads the default rows.
    insert(QStringLiteral("insert into GainItemJob (intJobID, intItemID, intGainType, decGainValue) values (-1, ?, 20, 4)"),
           {item});
    // useDefault is false, yet the default row is found, because the id -1 asks for those rows
    // directly. Its type 20 puts the 4 into the fixed value, r[1].
    m_dao->GetItemGainSettings(-1, item, 0, 0, 1, 0, false, false, true, true, r[0], r[1], r[2], r[3], r[4], r[5]);
    EXPECT_DOUBLE_EQ(r[1], 4);
}

// Performance rules use the same order of owners, but an unset rate or value comes back as -1, not
// 0. A rate hides the fixed value of its row: 40 and 18 together give 40 and -1.
TEST_F(CommissionTest, ItemTurnoverSettingsFollowThePrecedence)
{
    struct Row
    {
        char owner;
        // 1 marks a row for customers without designation, 2 one for designated customers. The
        // case's designated flag selects between them.
        int specify;
        int cardType;
        QVariant rate, value;
    };
    struct Case
    {
        const char *name;
        std::vector<Row> rows;
        int op1, op2, billKind, cardType;
        // useOperateRate allows a fallback to the decRate of the operation in op2 when no rule row
        // answers: 12 gives 40, while 0 names no operation and gives -1.
        bool designated, useOperateRate, useDefault;
        double rate, value;
    };
    const std::vector<Case> cases{
        {"job fixed value", {{'J', 1, 0, {}, 18}}, 0, 0, 1, 0, false, false, false, -1, 18},
        {"rate wins over a fixed value in one row", {{'E', 1, 0, 40, 18}}, 0, 0, 1, 0, false, false, false, 40, -1},
        {"designated rows for a designated customer", {{'J', 1, 0, 10, {}}, {'J', 2, 0, 20, {}}}, 0, 0, 1, 0, true,
         false, false, 20, -1},
        {"default row with its flag", {{'D', 1, 0, 7, {}}}, 0, 0, 1, 0, false, false, true, 7, -1},
        {"card type 0 after the card type", {{'E', 1, 0, 3, {}}}, 0, 0, 2, 9, false, false, false, 3, -1},
        {"the operation-kind operation's rate", {}, 0, 12, 1, 0, false, true, false, 40, -1},
        {"no operation, no rate", {}, 0, 0, 1, 0, false, true, false, -1, -1},
        {"operation rates only with their flag", {}, 0, 12, 1, 0, false, false, false, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_db->exec(QStringLiteral("delete from Item_EmployeeTurnover"));
        m_db->exec(QStringLiteral("delete from Item_JobTurnover"));
        const int job = addJob(QStringLiteral("01"));
        const int employee = addEmployee(job);
        const int item = addItem();
        // Two cases pass the fixed id 12 as op2. The row is written in every pass of the loop, and
        // replacing it avoids a second row with that id.
        m_db->exec(QStringLiteral("insert or replace into Item_OperateDetails (intID, intOperateKindID, vhrCode, "
                                  "vhrName, decRate) values (12, 1, '01', 'A', 40)"));
        for (const Row &r : c.rows) {
            const bool ofEmployee = r.owner == 'E';
            insert(QStringLiteral("insert into %1 (%2, intItemID, intItemOperateID, intItemOperateID2, intBillKind, "
                                  "intCardTypeID, intSpecifyMode, decTurnoverRate, decTurnoverValue) values (?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?)")
                       .arg(ofEmployee ? QStringLiteral("Item_EmployeeTurnover") : QStringLiteral("Item_JobTurnover"),
                            ofEmployee ? QStringLiteral("intEmployeeID") : QStringLiteral("intJobID")),
                   {ofEmployee ? employee : (r.owner == 'J' ? job : -1), item, c.op1, c.op2, c.billKind == 2 ? 2 : 1,
                    r.cardType, r.specify, r.rate, r.value});
        }
        double rate = -9, value = -9;
        m_dao->GetItemTurnoverSettings(item, c.op1, c.op2, employee, c.billKind, c.cardType, c.designated,
                                       c.useOperateRate, c.useDefault, rate, value);
        EXPECT_DOUBLE_EQ(rate, c.rate);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

// Counterpart of the commission case with operations 5 and 9: this row is stored under both and
// found under both. It holds only a rate, so value changes from its initial 0 to -1.
TEST_F(CommissionTest, PerformanceRulesKeepBothOperationsWhileCommissionDropsTheSecond)
{
    const int job = addJob(QStringLiteral("01"));
    const int employee = addEmployee(job);
    const int item = addItem();
    insert(QStringLiteral("insert into Item_JobTurnover (intJobID, intItemID, intItemOperateID, intItemOperateID2, "
                          "intBillKind, intCardTypeID, intSpecifyMode, decTurnoverRate) values (?, ?, 5, 9, 1, 0, 1, 33)"),
           {job, item});
    double rate = 0, value = 0;
    m_dao->GetItemTurnoverSettings(item, 5, 9, employee, 1, 0, false, false, false, rate, value);
    EXPECT_DOUBLE_EQ(rate, 33);
    EXPECT_DOUBLE_EQ(value, -1);
}

// ---- clean-ups of the per-item rules ---------------------------------------

TEST_F(CommissionTest, FollowingTheJobClearsTheEmployeesSlotAndDropsEmptyRows)
{
    // Clearing the walk-in slot lets an employee follow his job there. A row with nothing else in
    // it is deleted, while one that still carries a cost stays. Employees of another job keep
    // their rows, even for the same item and keys.
    const int job = addJob(QStringLiteral("01"));
    const int onlyWalkIn = addEmployee(job);
    const int withCost = addEmployee(job);
    const int otherJob = addEmployee(addJob(QStringLiteral("02")));
    const int item = addItem();
    const QString row = QStringLiteral("insert into GainItem (intEmployeeID, intItemID, intItemOperateID, "
                                       "intItemOperateID2, intBillKind, intCardTypeID, intGainType, decGainValue, decCost) "
                                       "values (?, ?, 0, 0, 1, 0, 19, 10, ?)");
    const int a = insert(row, {onlyWalkIn, item, QVariant()});
    const int b = insert(row, {withCost, item, 3});
    const int c = insert(row, {otherJob, item, QVariant()});
    m_dao->DeleteJobEmployeeItemGains(job, item, 0, 0, false, 1, 0, 0, 0);
    EXPECT_EQ(count(QStringLiteral("GainItem"), QStringLiteral("intID=%1").arg(a)), 0);
    // Type 0 with a null value is the stored form of a cleared slot, which the look-up passes over
    // as not set.
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intGainType from GainItem where intID=?"), {b}).toInt(), 0);
    EXPECT_TRUE(m_db->scalar(QStringLiteral("select decGainValue from GainItem where intID=?"), {b}).isNull());
    EXPECT_DOUBLE_EQ(m_db->scalar(QStringLiteral("select decCost from GainItem where intID=?"), {b}).toDouble(), 3);
    EXPECT_EQ(count(QStringLiteral("GainItem"), QStringLiteral("intID=%1").arg(c)), 1);
}

// A row whose two types are both 0 is deleted even though it has a cost. The rows that stay have
// their cost set to null, so the job's cost can apply again.
TEST_F(CommissionTest, InvalidItemGainsGoAndTheCostFollowsTheJob)
{
    const int job = addJob(QStringLiteral("01"));
    const int employee = addEmployee(job);
    const int item = addItem();
    const QString row = QStringLiteral("insert into GainItem (intEmployeeID, intItemID, intItemOperateID, "
                                       "intItemOperateID2, intBillKind, intCardTypeID, intGainType, intGainType_A, decCost) "
                                       "values (?, ?, 0, 0, 1, 0, ?, ?, 5)");
    const int none = insert(row, {employee, item, 0, 0});
    // A null type is not treated as 0 here: this row survives.
    const int nullType = insert(row, {employee, item, QVariant(), 0});
    const int valid = insert(row, {employee, item, 19, 0});
    m_dao->DeleteInvalidItemGains(job, item, 0, 0, 1, 0);
    EXPECT_EQ(count(QStringLiteral("GainItem"), QStringLiteral("intID=%1").arg(none)), 0);
    EXPECT_EQ(count(QStringLiteral("GainItem"), QStringLiteral("intID in (%1,%2) and decCost is null").arg(nullType).arg(valid)), 2);
}

// The false argument selects the rows with intSpecifyMode 1, so the row for designated customers,
// mode 2, has to remain.
TEST_F(CommissionTest, EmployeePerformanceRowsOfOneDesignationGo)
{
    const int job = addJob(QStringLiteral("01"));
    const int employee = addEmployee(job);
    const int item = addItem();
    const QString row = QStringLiteral("insert into Item_EmployeeTurnover (intEmployeeID, intItemID, intItemOperateID, "
                                       "intItemOperateID2, intBillKind, intCardTypeID, intSpecifyMode, decTurnoverRate) "
                                       "values (?, ?, 0, 0, 1, 0, ?, 10)");
    insert(row, {employee, item, 1});
    const int designated = insert(row, {employee, item, 2});
    m_dao->DeleteJobEmployeeItemTurnover(job, item, 0, 0, false, 1, 0);
    EXPECT_EQ(count(QStringLiteral("Item_EmployeeTurnover")), 1);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intID from Item_EmployeeTurnover")).toInt(), designated);
}

// A band is a pair of turnover limits, deleted from both rule tables without naming a job or
// employee. The pair 0 and 0 stands for rows without a band; it is refused before anything is
// deleted, so all four rows are still there afterwards.
TEST_F(CommissionTest, DeletingABandRemovesItEverywhereButTheEmptyBandIsRefused)
{
    const int item = addItem();
    m_db->exec(QStringLiteral("insert into GainItemJob (intJobID, intItemID, decBeginTurnover, decEndTurnover) values "
                              "(1, ?, 0, 0), (1, ?, 100, 200)"),
               {item, item});
    m_db->exec(QStringLiteral("insert into GainItem (intEmployeeID, intItemID, decBeginTurnover, decEndTurnover) values "
                              "(1, ?, 0, 0), (2, ?, 100, 200)"),
               {item, item});
    EXPECT_THROW(m_dao->DeleteGainBand(0, 0), Exception);
    EXPECT_EQ(count(QStringLiteral("GainItemJob")) + count(QStringLiteral("GainItem")), 4);
    m_dao->DeleteGainBand(100, 200);
    EXPECT_EQ(count(QStringLiteral("GainItemJob")), 1);
    EXPECT_EQ(count(QStringLiteral("GainItem")), 1);
}

// The job's bands keep their order: by text 1000~2000 would stand before 100~200, since the digit
// 0 sorts before ~. The employees' bands are then sorted in by text, 150~160 ahead of 500~800. The
// shared band 100~200 appears once, and 0~0 is left out.
TEST_F(CommissionTest, ItemGainBandsKeepTheJobsOrderAndSortInTheEmployeesByText)
{
    const int job = addJob(QStringLiteral("01"));
    const int employee = addEmployee(job);
    m_db->exec(QStringLiteral("insert into GainItemJob (intJobID, intItemID, decBeginTurnover, decEndTurnover) values "
                              "(?, 1, 100, 200), (?, 1, 1000, 2000), (?, 1, 0, 0)"),
               {job, job, job});
    m_db->exec(QStringLiteral("insert into GainItem (intEmployeeID, intItemID, decBeginTurnover, decEndTurnover) values "
                              "(?, 1, 500, 800), (?, 1, 100, 200), (?, 1, 150, 160)"),
               {employee, employee, employee});
    QStringList list;
    m_dao->GetItemGainBands(list, job);
    EXPECT_EQ(list, (QStringList{QStringLiteral("100~200"), QStringLiteral("1000~2000"), QStringLiteral("150~160"),
                                 QStringLiteral("500~800")}));
}
