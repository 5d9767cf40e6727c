/*
 * Checks how the data access object books card operations and the commission that follows from
 * them. The tests fill the fixture's fresh database with raw inserts, call m_dao, and then look at
 * the returned values or read the stored rows back with SQL. Records take their time, business
 * day, operator and station from m_common, so the clock has to be set there before the call. A
 * commission row points to its operation record, which gives it its date and by which it is later
 * deleted, so the record is made first.
 */
#include "CommissionFixture.h"

#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <vector>

using namespace quellix;
using namespace quellix::test;

TEST_F(CommissionTest, CardOperateRecordCarriesTheClockTheOperatorAndTheStation)
{
    // Half past one on 2 March lies before the switch hour, so dtmTime keeps 2 March while
    // dtmBillDate becomes 1 March. A time after four would give the same day twice and prove
    // nothing.
    m_common.now = QDateTime(QDate(2026, 3, 2), QTime(1, 30));
    m_common.switchHour = 4; // before four in the morning is still the day before
    // The last argument is the bill. A 0 stands for no bill and is stored as NULL, as the isNull
    // check below shows, while the 42 of the second record is stored as it is.
    const int id = m_dao->AddCardOperateRecord(11, 1, QStringLiteral("C001"), QStringLiteral("金卡"), 500, 0);
    QSqlQuery q = m_db->query(QStringLiteral("select intType, intCardID, vhrCardNo, vhrCardType, decMoney, dtmTime, "
                                             "dtmBillDate, intCreatePersID, intStationID, intBillID from "
                                             "Card_OperateRecords where intID=?"),
                              {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("C001"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("金卡"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("2026-03-02 01:30:00"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("2026-03-01"));
    // 7 and 3 are the operator and station that FakeCommon starts with; the caller passes neither.
    EXPECT_EQ(q.value(7).toInt(), 7);
    EXPECT_EQ(q.value(8).toInt(), 3);
    EXPECT_TRUE(q.value(9).isNull());
    const int withBill = m_dao->AddCardOperateRecord(11, 2, QStringLiteral("C001"), QStringLiteral("金卡"), 80, 42);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intBillID from Card_OperateRecords where intID=?"), {withBill}).toInt(), 42);
}

TEST_F(CommissionTest, MappedItemRolesComeFromItsStepsItsOperationKindOrTheDefaults)
{
    const int cate = addCategory(QStringLiteral("31"));
    // This item has its own steps and also sits in the category that defaults to operation kind 5,
    // so the first look-up shows that own steps win over the category's kind.
    const int withSteps = addItem(cate);
    const int withKind = addItem(cate);
    // Without a category no default operation kind can match, which leaves only the built-in
    // roles.
    const int plain = addItem();
    m_db->exec(QStringLiteral("insert into SvrItemOperate (intItemID, vhrCode, vhrName, decRate, bitBeforeCostGain) "
                              "values (?, '01', '洗', 30, 1), (?, '02', '剪', 70, 0)"),
               {withSteps, withSteps});
    // The row keys are fixed at 21 to 24 so that OperateID2 can be compared with a known number.
    // Row 24 belongs to kind 6 and must not turn up among the roles of kind 5.
    m_db->exec(QStringLiteral("insert into Item_OperateDetails (intID, intOperateKindID, vhrCode, vhrName, decRate) values "
                              "(21, 5, '01', 'A', 20), (22, 5, '02', 'B', 30), (23, 5, '03', 'C', 50), (24, 6, '01', 'D', 100)"));
    m_db->exec(QStringLiteral("insert into ItemCate_DefaultOperate (intCateID, intOperateKindID) values (?, 5)"), {cate});
    // Card type 1 maps both operations, type 2 has 0 as its deposit item, and type 3 is mapped
    // under account category 4 instead of 0.
    m_db->exec(QStringLiteral("insert into CardType_CardOptMappedItem (intCardTypeID, intAccountCate, intOpenCardItem, "
                              "intDepositItem) values (1, 0, ?, ?), (2, 0, ?, 0), (3, 4, ?, 0)"),
               {withSteps, withKind, plain, withKind});

    // The list starts with one entry because roles are appended, not replaced: one kept line and
    // two steps make three, so the first step is at index 1.
    QStringList roles{QStringLiteral("kept")};
    EXPECT_EQ(m_dao->GetCardOptMappedItem(1, 0, 1, roles), withSteps);
    ASSERT_EQ(roles.size(), 3);
    // A role names its source by the field that is filled: OperateID for a step of the item
    // itself, OperateID2 for a detail row of an operation kind. The other one stays empty.
    EXPECT_EQ(test::paramField(roles[1], "OperateID").isEmpty(), false);
    EXPECT_EQ(test::paramField(roles[1], "OperateID2"), QString());
    EXPECT_EQ(test::paramField(roles[1], "Name"), QStringLiteral("洗"));
    EXPECT_EQ(test::paramField(roles[1], "Rate"), QStringLiteral("30"));
    EXPECT_EQ(test::paramField(roles[1], "BeforeCostGain"), QStringLiteral("true"));

    roles.clear();
    EXPECT_EQ(m_dao->GetCardOptMappedItem(1, 0, 2, roles), withKind); // the deposit item
    ASSERT_EQ(roles.size(), 3);
    EXPECT_EQ(test::paramField(roles[0], "OperateID"), QString());
    EXPECT_EQ(test::paramField(roles[2], "OperateID2"), QStringLiteral("23"));

    roles.clear();
    EXPECT_EQ(m_dao->GetCardOptMappedItem(2, 0, 1, roles), plain);
    EXPECT_EQ(roles.size(), 3);
    // With neither steps nor a kind, three default roles come back, coded up to 03, and the last
    // has rate 100 and is not taken before cost.
    EXPECT_EQ(test::paramField(roles[0], "Name"), QStringLiteral("第①提成"));
    EXPECT_EQ(test::paramField(roles[2], "Code"), QStringLiteral("03"));
    EXPECT_EQ(test::paramField(roles[2], "Rate"), QStringLiteral("100"));
    EXPECT_EQ(test::paramField(roles[2], "BeforeCostGain"), QStringLiteral("false"));

    roles.clear();
    // An unmapped card type and a mapped item of 0 both answer 0 and add no roles, so a caller can
    // test the result alone.
    EXPECT_EQ(m_dao->GetCardOptMappedItem(9, 0, 1, roles), 0);
    EXPECT_EQ(m_dao->GetCardOptMappedItem(2, 0, 2, roles), 0);
    EXPECT_TRUE(roles.isEmpty());
    EXPECT_EQ(m_dao->GetCardOptMappedItem(3, 4, 1, roles), withKind);
}

TEST_F(CommissionTest, CardOperateGainParamsPreferTheEmployeesFilledRow)
{
    const int job = addJob(QStringLiteral("01"));
    const int own = addEmployee(job);
    const int inherits = addEmployee(job);
    // The columns do not pair up alike. For kind 1 the value comes from decCreateCardGain (3) and
    // the rate from decCreateCardGain2 (12); for kind 2 the rate comes from decSufficientGain (8)
    // and the value from decSufficientGain2 (6).
    m_db->exec(QStringLiteral("insert into Member_CardTypeGainSetting (intCardTypeID, intJobID, decCreateCardGain, "
                              "decCreateCardGain2, decSufficientGain, decSufficientGain2) values (5, ?, 3, 12, 8, 6)"),
               {job});
    // One employee has a create-card value of 20, the other a row whose value is NULL. A row with
    // NULL counts as not filled, so the second employee falls back to the job's 12 and 3.
    m_db->exec(QStringLiteral("insert into Member_CardTypeGainSetting (intCardTypeID, intEmployeeID, decCreateCardGain) "
                              "values (5, ?, 20), (5, ?, null)"),
               {own, inherits});
    struct Case
    {
        int employee, kind;
        double rate, value;
    };
    // The first case gives rate 0, not the job's 12: once the employee's row is filled for a kind,
    // the pair is not mixed with the job's. The same employee has nothing for kind 2 and gets the
    // job's 8 and 6. An unknown employee gets zeros.
    for (const Case &c : std::vector<Case>{{own, 1, 0, 20}, {inherits, 1, 12, 3}, {own, 2, 8, 6}, {own + 100, 1, 0, 0}}) {
        SCOPED_TRACE(c.employee * 10 + c.kind);
        // Starting at -1 shows that a zero result was written by the call and not just left over.
        double rate = -1, value = -1;
        m_dao->GetCardOperateGainParam(5, c.employee, c.kind, rate, value);
        EXPECT_DOUBLE_EQ(rate, c.rate);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
    double rate = 0, value = 0;
    try {
        m_dao->GetCardOperateGainParam(5, own, 3, rate, value);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("卡操作提成模式出错"));
    }
}

TEST_F(CommissionTest, CardOperateGainRowsStoreOnlyTheValuesThatAreSet)
{
    const int record = m_dao->AddCardOperateRecord(11, 1, QStringLiteral("C1"), QStringLiteral("T"), 100, 0);
    // The bill date is moved off the pinned clock's day, so that the 2026-01-30 found below can
    // only have come from the record.
    m_db->exec(QStringLiteral("update Card_OperateRecords set dtmBillDate='2026-01-30' where intID=?"), {record});
    Tdm_DAO::CardOperateGain gain;
    gain.recordId = record;
    gain.gainKind = 1;
    gain.employeeId = 4;
    // This is the share of the operation and goes to decRate. The gain rate is another field,
    // which stays unset here and must be stored as NULL.
    gain.operateRate = 35;
    gain.amount = 100;
    gain.gainMoney = 7.5;
    gain.turnoverMoney = 100;
    const int id = m_dao->AddCardOperateGain(gain);
    QSqlQuery q = m_db->query(QStringLiteral("select decRate, decGainRate, decGainValue, decCostRate, decCostValue, "
                                             "decTurnoverRate, decTurnoverValue, intMapItemID, vhrRole, decGainMoney, "
                                             "dtmTime, bitValid from Member_CardOperateGainDetails where intID=?"),
                              {id});
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 35);
    for (int k = 1; k <= 8; ++k)
        EXPECT_TRUE(q.value(k).isNull()) << k;
    EXPECT_DOUBLE_EQ(q.value(9).toDouble(), 7.5);
    EXPECT_EQ(q.value(10).toString(), QStringLiteral("2026-01-30"));
    EXPECT_EQ(q.value(11).toInt(), 1);

    // Without a record there is no bill date to copy, so the row is dated with the clock's full
    // date and time.
    gain.recordId = 0;
    const int undated = m_dao->AddCardOperateGain(gain);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select dtmTime from Member_CardOperateGainDetails where intID=?"), {undated})
                  .toString(),
              QStringLiteral("2026-01-31 10:00:00"));
    // Only the row tied to the record goes; the undated one, saved with record 0, is the one left.
    m_dao->DeleteCardOperateGains(record);
    EXPECT_EQ(count(QStringLiteral("Member_CardOperateGainDetails")), 1);
}

TEST_F(CommissionTest, JobCardTypeGainsOfTheEmployeesGo)
{
    const int job = addJob(QStringLiteral("01"));
    const int employee = addEmployee(job);
    const int stranger = addEmployee(addJob(QStringLiteral("02")));
    // Of the four rows only the first matches both the job's employees and card type 5. The other
    // card type, the employee of another job and the job's own row must survive.
    m_db->exec(QStringLiteral("insert into Member_CardTypeGainSetting (intCardTypeID, intEmployeeID, intJobID) values "
                              "(5, ?, null), (6, ?, null), (5, ?, null), (5, null, ?)"),
               {employee, employee, stranger, job});
    m_dao->DeleteJobCardTypeGains(job, 5);
    EXPECT_EQ(count(QStringLiteral("Member_CardTypeGainSetting")), 3);
}

TEST_F(CommissionTest, DepositPayModeChangesOnlyTheDepositLines)
{
    // All four lines share bill 8 and differ in intType. Only the two of type 2 count as deposit
    // lines.
    m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, intCardDetailID) values "
                              "(2, 8, 1, 77), (2, 8, 1, 78), (1, 8, 1, 79), (3, 8, 1, 80)"));
    // A card detail of 0 clears the link to NULL, so the old 77 and 78 do not stay behind under
    // the new pay mode.
    m_dao->SetDepositPayMode(8, 10, 0);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intPayMode=10 and intCardDetailID is null")), 2);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intPayMode=1 and intCardDetailID is not null")), 2);
    m_dao->SetDepositPayMode(8, 6, 55);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intPayMode=6 and intCardDetailID=55")), 2);
}
