/*
 * Checks the counting of cards whose service charge is due or scheduled, and the local records of
 * charges made on the server. The expected values rest on the fixture's clock, which stands at
 * 10:00 on 2026-01-31, so a change of that time moves the dates below. SetUp supplies three card
 * types, and the tests combine them with next charge dates, card states and open failures.
 */
#include "DaoFixture.h"

using namespace quellix;
using namespace quellix::test;

class ServiceChargeRecordTest : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        // Just type 1 can fall due: type 2 has a cycle but a price of 0, and type 3 has a price
        // but no cycle.
        m_db->exec(QStringLiteral("insert into Member_CardType (intID, vhrName, intServiceChargeCycle, decServiceChargePrice) "
                                  "values (1, 'gold', 1, 10), (2, 'free', 1, 0), (3, 'none', 0, 10)"));
    }
    // A status other than 0 means the card is out of use, and a null next date means that no
    // charge is scheduled.
    int card(int type, const QVariant &next, int status = 0)
    {
        return insert(QStringLiteral("insert into Member_CardInfo (intCardTypeID, intStatus, dtmNextServiceChargeDate) "
                                     "values (?, ?, ?)"),
                      {type, status, next});
    }
};

TEST_F(ServiceChargeRecordTest, CardsDueAndScheduled)
{
    card(1, QStringLiteral("2026-01-30 00:00:00"));                  // yesterday: due
    card(1, QStringLiteral("2026-01-31 15:00:00"));                  // today, later on: due
    card(1, QStringLiteral("2026-02-01 00:00:00"));                  // tomorrow: scheduled only
    const int failed = card(1, QStringLiteral("2026-01-01 00:00:00")); // open failure: not due
    card(2, QStringLiteral("2026-01-01 00:00:00"));                  // price 0: not due
    card(3, QStringLiteral("2026-01-01 00:00:00"));                  // no cycle: not due
    card(1, QStringLiteral("2026-01-01 00:00:00"), 1);               // out of use: neither
    card(1, QVariant());                                             // nothing scheduled
    m_db->exec(QStringLiteral("insert into Card_ServiceChargeFailRecord (intCardID, intStatus) values (?, 0)"), {failed});
    int due = -1;
    int scheduled = -1;
    m_dao->CountServiceChargeCards(due, scheduled);
    EXPECT_EQ(due, 2);
    // Counts each card in use that has a next date, whatever its price, cycle or failure: the
    // three ordinary cards, the failed one and the two of types 2 and 3.
    EXPECT_EQ(scheduled, 6);
    // Closing the failure makes that card due again, which raises the count from 2 to 3.
    m_db->exec(QStringLiteral("update Card_ServiceChargeFailRecord set intStatus=1"));
    m_dao->CountServiceChargeCards(due, scheduled);
    EXPECT_EQ(due, 3);
}

TEST_F(ServiceChargeRecordTest, OneRecordPerServerDetail)
{
    m_common.switchHour = 11; // 10:00 still belongs to the day before
    const QDateTime charged(QDate(2026, 1, 30), QTime(0, 0));
    m_dao->AddServiceChargeRecord(4, QStringLiteral("C004"), QStringLiteral("gold"), QStringLiteral("Lin"), charged, 10, 501);
    // The same server detail 501 arrives a second time, as after a repeated request, and must not
    // add a second row.
    m_dao->AddServiceChargeRecord(4, QStringLiteral("C004"), QStringLiteral("gold"), QStringLiteral("Lin"), charged, 10, 501);
    EXPECT_EQ(count(QStringLiteral("Card_ServiceChargeRecord")), 1);
    // The charge date is the one passed in, while the bill date is worked out from the clock and
    // the switch hour; both come to 2026-01-30 here. The time column keeps the real clock time.
    EXPECT_EQ(count(QStringLiteral("Card_ServiceChargeRecord"),
                    QStringLiteral("intCardID=4 and vhrCardNo='C004' and vhrCardType='gold' and vhrMemberName='Lin' and "
                                   "decMoney=10 and intDetailID=501 and dtmChargeDate='2026-01-30 00:00:00' and "
                                   "dtmTime='2026-01-31 10:00:00' and dtmBillDate='2026-01-30 00:00:00'")),
              1);
    // Everything but the detail key is the same, so that key alone decides whether a charge is
    // new.
    m_dao->AddServiceChargeRecord(4, QStringLiteral("C004"), QStringLiteral("gold"), QStringLiteral("Lin"), charged, 10, 502);
    EXPECT_EQ(count(QStringLiteral("Card_ServiceChargeRecord")), 2);
}
