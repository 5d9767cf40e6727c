/*
 * Checks how a bill's payments are divided over its entries, so that each entry knows which
 * payment line paid how much of it. Shares tied by hand are stored with specify mode 1 and
 * survive; RebuildItemPayDetails deletes and recreates the computed ones, stored with mode 2. Each
 * test builds entries and payment lines first, rebuilds, then reads the computed shares back as
 * short text. The last test covers the links between payment lines and counted items.
 */
#include "DaoFixture.h"

#include "core/tools/Tvx_StrTools.h"

using namespace quellix;
using namespace quellix::test;

class PaySpreadTest : public DaoTest
{
protected:
    // A parent key other than 0 marks the bill as merged into that parent.
    int bill(int parent = 0)
    {
        return insert(QStringLiteral("insert into Sale_Bill (intParentBillID) values (?)"), {parent});
    }
    int entry(int billId, double amount)
    {
        return insert(QStringLiteral("insert into Sale_BillEntry (intBillID, decDiscountTotal) values (?, ?)"), {billId, amount});
    }
    // The type tells which kind of bill billId belongs to: 1 is a sale, 2 a deposit. Keys of
    // different kinds can coincide, so both are needed to find a bill's payments.
    int pay(int billId, int mode, double amount, int type = 1)
    {
        return insert(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney) "
                                     "values (?, ?, ?, ?)"),
                      {type, billId, mode, amount});
    }
    void tie(int entryId, int payId, double amount)
    {
        insert(QStringLiteral("insert into Sale_ItemPayDetails (intSaleEntryID, intPayDetailID, intSpecifyMode, decMoney) "
                              "values (?, ?, 1, ?)"),
               {entryId, payId, amount});
    }
    // "entry>line=money" of the spread shares, in key order.
    QStringList spread()
    {
        QStringList out;
        // Tied shares are filtered out here, and ordering by key makes the expected lists depend
        // on the order in which the shares were written.
        QSqlQuery q = m_db->query(QStringLiteral("select intSaleEntryID, intPayDetailID, decMoney from Sale_ItemPayDetails "
                                                 "where intSpecifyMode=2 order by intID"));
        while (q.next())
            out << QStringLiteral("%1>%2=%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toDouble());
        return out;
    }
};

TEST_F(PaySpreadTest, OneEntryIsSpreadOverTwoPayments)
{
    const int b = bill();
    const int e = entry(b, 100);
    const int cash = pay(b, 1, 60);
    const int bank = pay(b, 6, 40);
    m_dao->RebuildItemPayDetails(b);
    // The entry's 100 is covered by the two lines in full, so each line gives its whole amount.
    EXPECT_EQ(spread(), (QStringList{QStringLiteral("%1>%2=60").arg(e).arg(cash), QStringLiteral("%1>%2=40").arg(e).arg(bank)}));
    // Rebuilding replaces the spread shares rather than adding to them.
    m_dao->RebuildItemPayDetails(b);
    EXPECT_EQ(spread().size(), 2);
}

TEST_F(PaySpreadTest, TiedSharesStayAndOnlyTheRestIsSpread)
{
    const int b = bill();
    const int e1 = entry(b, 30);
    const int e2 = entry(b, 70);
    const int line = pay(b, 1, 100);
    tie(e1, line, 20);
    m_dao->RebuildItemPayDetails(b);
    // Of e1's 30, 20 is already tied, which leaves 10 open; the line has 100 - 20 = 80 left, just
    // enough for that 10 and e2's 70.
    EXPECT_EQ(spread(), (QStringList{QStringLiteral("%1>%2=10").arg(e1).arg(line), QStringLiteral("%1>%2=70").arg(e2).arg(line)}));
    EXPECT_EQ(count(QStringLiteral("Sale_ItemPayDetails"), QStringLiteral("intSpecifyMode=1")), 1);
}

TEST_F(PaySpreadTest, CountedEntriesCountedLinesAndOtherBillKindsTakeNoPart)
{
    const int b = bill();
    const int counted = entry(b, 50);
    const int open = entry(b, 40);
    // Less than half a cent, so the entry has nothing to pay and must not get a share.
    entry(b, 0.004);
    const int countedLine = pay(b, 7, 50);
    // This link marks the entry as paid by count. It takes the entry out of the spread, as mode 7
    // does for the payment line.
    insert(QStringLiteral("insert into Sale_PayItemTimeDetails (intPayDetailID, intSaleEntryID, intAccountDetailID) "
                          "values (?, ?, 5)"),
           {countedLine, counted});
    const int cash = pay(b, 1, 40);
    // A deposit bill's line with the same bill key is not this bill's payment.
    pay(b, 1, 500, 2);
    m_dao->RebuildItemPayDetails(b);
    // Without the counted pair, the tiny entry and the deposit's 500, just the open 40 and the
    // cash 40 remain.
    EXPECT_EQ(spread(), QStringList{QStringLiteral("%1>%2=40").arg(open).arg(cash)});
}

TEST_F(PaySpreadTest, ABillWithEverythingTiedKeepsOnlyItsTiedShares)
{
    const int b = bill();
    const int e = entry(b, 30);
    const int line = pay(b, 1, 30);
    tie(e, line, 30);
    m_dao->RebuildItemPayDetails(b);
    // Nothing is open on either side, so no computed share may be written, not even one of zero.
    EXPECT_TRUE(spread().isEmpty());
    EXPECT_EQ(count(QStringLiteral("Sale_ItemPayDetails")), 1);
}

TEST_F(PaySpreadTest, AMergedBillsEntriesAreSpreadWithTheParentsPayments)
{
    const int parent = bill();
    const int child = bill(parent);
    const int e1 = entry(parent, 20);
    const int e2 = entry(child, 80);
    // The payment covers half of the 100 owed by both bills, which makes the division visible.
    const int line = pay(parent, 1, 50);
    m_dao->RebuildItemPayDetails(parent);
    // Shares follow the entries' amounts: 50 * 20 / 100 = 10 and 50 * 80 / 100 = 40. The child's
    // entry takes part although only the parent was rebuilt and paid.
    EXPECT_EQ(spread(), (QStringList{QStringLiteral("%1>%2=10").arg(e1).arg(line), QStringLiteral("%1>%2=40").arg(e2).arg(line)}));
}

TEST_F(PaySpreadTest, CountedItemLinksOfAPaymentLine)
{
    // A line without links gives an empty list and raises nothing.
    EXPECT_TRUE(m_dao->GetPayItemTimeDetailIds(9).isEmpty());
    m_db->exec(QStringLiteral("insert into Sale_PayItemTimeDetails (intPayDetailID, intSaleEntryID, intAccountDetailID) values "
                              "(9, 1, 501), (9, 2, 502), (8, 3, 503)"));
    const QStringList ids = m_dao->GetPayItemTimeDetailIds(9);
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(Tvx_StrTools::GetParamValue(ids[0], QStringLiteral("DetailID")), QStringLiteral("501"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(ids[1], QStringLiteral("DetailID")), QStringLiteral("502"));
    m_dao->DeletePayItemTimeDetails(9);
    EXPECT_EQ(count(QStringLiteral("Sale_PayItemTimeDetails")), 1);
}
