/*
 * Tests the look-ups and small records around hand tags, made cards, service charge dates and pick
 * lists. Each test fills the tables of the DaoTest fixture by SQL, calls m_dao and compares the
 * result or the stored rows. Expected dates depend on the fixture's clock, which stands at 10:00
 * on 31 January 2026 unless a test moves it through m_common.
 */
#include "DaoFixture.h"

#include "core/tools/Exceptions.h"

using namespace quellix;
using namespace quellix::test;

// Spaces around the scanned number are ignored, but its leading zeros count. An unknown number
// gives 0 and leaves the code argument as it was.
TEST_F(DaoTest, ACardNumberWithSpacesFindsItsHandTag)
{
    const int tag = insert(QStringLiteral("insert into RotateCards (vhrCode, vhrCardNo) values ('A08', '0012345')"), {});
    QString code = QStringLiteral("none");
    EXPECT_EQ(m_dao->FindRotateCard(QStringLiteral("  0012345 "), code), tag);
    EXPECT_EQ(code, QStringLiteral("A08"));
    code = QStringLiteral("none");
    EXPECT_EQ(m_dao->FindRotateCard(QStringLiteral("999"), code), 0);
    EXPECT_EQ(code, QStringLiteral("none"));
}

// Bill 2 wins as the highest id that is neither settled (3) nor backed out (4) and has the right
// tag. Once 1 and 2 are settled the answer is 0.
TEST_F(DaoTest, TheNewestOpenBillOfAHandTagIsFound)
{
    m_db->exec(QStringLiteral("insert into Sale_Bill (intID, vhrRotateCardsCode, intBackOut, intIsAccount) values "
                              "(1, 'A08', 0, 0), (2, 'A08', 0, 0), (3, 'A08', 0, 1), (4, 'A08', 1, 0), (5, 'B01', 0, 0)"));
    EXPECT_EQ(m_dao->FindOpenBillByRotateCard(QStringLiteral("A08")), 2);
    EXPECT_EQ(m_dao->FindOpenBillByRotateCard(QStringLiteral("C00")), 0);
    m_db->exec(QStringLiteral("update Sale_Bill set intIsAccount=1 where intID in (1, 2)"));
    EXPECT_EQ(m_dao->FindOpenBillByRotateCard(QStringLiteral("A08")), 0);
}

TEST_F(DaoTest, HandTagListIsOrderedByCode)
{
    m_db->exec(QStringLiteral("insert into RotateCards (vhrCode) values ('B'), ('A')"));
    PickList list;
    m_dao->GetRotateCardList(list);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // A was inserted second and so has id 2: the ids must move with their texts when the list is
    // sorted.
    EXPECT_EQ(list.ids(), (QList<int>{2, 1}));
}

TEST_F(DaoTest, ACardNumberIsMadeOnlyOnce)
{
    EXPECT_FALSE(m_dao->IsCardNoMade(QStringLiteral("1001")));
    m_dao->AddMadeCard(QStringLiteral("1001"), QStringLiteral("ABCDEF0123456789"));
    EXPECT_TRUE(m_dao->IsCardNoMade(QStringLiteral("1001")));
    EXPECT_EQ(m_db->scalar(QStringLiteral("select dtmCreateTime from Card_MakeCardRecords")).toString(),
              QStringLiteral("2026-01-31 10:00:00"));
    try {
        // The second sign differs, so the card number alone makes this a duplicate. FAIL() leaves
        // the test if nothing is thrown.
        m_dao->AddMadeCard(QStringLiteral("1001"), QStringLiteral("FFFF"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("该卡号已被制作过了"));
    }
    EXPECT_EQ(count(QStringLiteral("Card_MakeCardRecords")), 1);
}

TEST_F(DaoTest, DeletingAMadeCardBySign)
{
    m_dao->AddMadeCard(QStringLiteral("1001"), QStringLiteral("S1"));
    // A sign that matches no record deletes nothing and raises nothing.
    m_dao->DeleteMadeCard(QStringLiteral("S9"));
    EXPECT_EQ(count(QStringLiteral("Card_MakeCardRecords")), 1);
    m_dao->DeleteMadeCard(QStringLiteral("S1"));
    EXPECT_FALSE(m_dao->IsCardNoMade(QStringLiteral("1001")));
}

TEST_F(DaoTest, NoticeCountIsStoredAndNeverRaises)
{
    m_dao->AddNotifySMSCount(12, 2);
    EXPECT_EQ(count(QStringLiteral("Card_NotifySMSSendCount"),
                    QStringLiteral("intCardID=12 and intAmount=2 and intStatus=0 and dtmTime='2026-01-31 10:00:00'")),
              1);
    // With its table gone the insert must fail, yet the call may not throw. The drop has to come
    // after the count, which reads the same table.
    m_db->exec(QStringLiteral("drop table Card_NotifySMSSendCount"));
    EXPECT_NO_THROW(m_dao->AddNotifySMSCount(12, 2));
}

// Adds one card type for each pair of charge mode and cycle under test. Mode 2 counts on from the
// current date by a month (cycle 1), a quarter (2) or a year (3), while mode 1 gives the business
// date itself.
class ServiceChargeTest : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        m_db->exec(QStringLiteral("insert into Member_CardType (intID, vhrCode, intDeductSChargeMode, intServiceChargeCycle) "
                                  "values (1, '01', 2, 2), (2, '02', 1, 1), (3, '03', 2, 0), (4, '04', 0, 1), "
                                  "(5, '05', 2, 4), (6, '06', 2, 1), (7, '07', 2, 3)"));
    }
};

// Where the target month has no 31st, the date falls back to its last day: 30 April after three
// months, 28 February after one.
TEST_F(ServiceChargeTest, QuarterlyFromTheThirtyFirstOfJanuaryEndsOnTheLastOfApril)
{
    EXPECT_EQ(m_dao->GetNextServiceChargeDate(1), QDate(2026, 4, 30));
    EXPECT_EQ(m_dao->GetNextServiceChargeDate(6), QDate(2026, 2, 28));
    EXPECT_EQ(m_dao->GetNextServiceChargeDate(7), QDate(2027, 1, 31));
}

TEST_F(ServiceChargeTest, ModeOneGivesTheBusinessDateWhichAfterMidnightIsYesterday)
{
    EXPECT_EQ(m_dao->GetNextServiceChargeDate(2), QDate(2026, 1, 31));
    // At 02:30, before the switch hour of 6, the business day is still 31 January although the
    // calendar says 1 February.
    m_common.now = QDateTime(QDate(2026, 2, 1), QTime(2, 30));
    m_common.switchHour = 6;
    EXPECT_EQ(m_dao->GetNextServiceChargeDate(2), QDate(2026, 1, 31));
}

// Type 3 has cycle 0, type 4 mode 0 and type 5 the unknown cycle 4. Each gives an invalid QDate
// rather than an exception.
TEST_F(ServiceChargeTest, NoCycleOtherModeOrUnknownCycleGivesNoDate)
{
    EXPECT_FALSE(m_dao->GetNextServiceChargeDate(3).isValid());
    EXPECT_FALSE(m_dao->GetNextServiceChargeDate(4).isValid());
    EXPECT_FALSE(m_dao->GetNextServiceChargeDate(5).isValid());
}

TEST_F(ServiceChargeTest, AnUnknownCardTypeRaises)
{
    try {
        m_dao->GetNextServiceChargeDate(99);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("未找到指定的卡类型"));
    }
}

TEST_F(DaoTest, FixedNameLists)
{
    PickList guests;
    m_dao->GetGuestKindList(guests);
    EXPECT_EQ(guests.texts(), (QStringList{QStringLiteral("散客女"), QStringLiteral("散客男"), QStringLiteral("会员卡"),
                                           QStringLiteral("无卡顾客")}));
    EXPECT_EQ(guests.ids(), (QList<int>{1, 2, 3, 4}));
    PickList fields;
    m_dao->GetExtraFieldTypeList(fields);
    EXPECT_EQ(fields.ids(), (QList<int>{1, 2, 3, 4, 6, 7}));
    // text() takes a position, not an id: position 4 holds the entry with id 6, since id 5 is not
    // in the list.
    EXPECT_EQ(fields.text(4), QStringLiteral("复选项"));
}

TEST_F(DaoTest, ActiveUserListLeavesOutStoppedUsers)
{
    m_db->exec(QStringLiteral("delete from BasicData_SysUser"));
    m_db->exec(QStringLiteral("insert into BasicData_SysUser (intID, vhrCode, vhrName, bitIsStoped) values "
                              "(11, '002', 'admin', 0), (12, '001', '收银', 0), (13, '003', '停', 1)"));
    PickList list;
    m_dao->GetActiveUserList(list);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("001:收银"), QStringLiteral("002:admin")}));
    EXPECT_EQ(list.ids(), (QList<int>{12, 11}));
}
