/*
 * Runs the payment calls of the data layer on a test database and reads the result back with plain
 * SQL. Deposits and credit repayments both put their payment lines in Sale_BillPayDetails, with
 * intType 2 for deposits and 3 for repayments. A test writes through m_dao or inserts rows by
 * hand, then checks the rows, the entries left in the m_uploads queue and, for revocations, the
 * detail ids handed to the callback. A call that fails is expected to leave both the tables and
 * the queue as they were.
 */
#include "DaoFixture.h"

#include "core/tools/Exceptions.h"

#include <QRegularExpression>

#include <algorithm>

using namespace quellix;
using namespace quellix::test;

namespace {

using Entry = test::RecordingUploadQueue::Entry;

} // namespace

class FundPayTest : public DaoTest
{
protected:
    // "mode:money:extra:cardDetail" per line of a bill, in key order.
    QStringList lines(int type, int billId)
    {
        // A null intExtraID or intCardDetailID reads as 0 here, so a test that cares about null
        // has to query the column itself. A line of 100 in mode 1 with extra 900 and no card
        // detail gives "1:100:900:0".
        QStringList out;
        QSqlQuery q = m_db->query(QStringLiteral("select intPayMode, decPayMoney, ifnull(intExtraID,0), ifnull(intCardDetailID,0) "
                                                 "from Sale_BillPayDetails where intType=? and intBillID=? order by intID"),
                                  {type, billId});
        while (q.next())
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toDouble())
                       .arg(q.value(2).toInt())
                       .arg(q.value(3).toInt());
        return out;
    }
    // Inserts the bill row alone, with 100 as its money; the test adds payment lines through
    // payLine, using the returned id. The guid matters because the upload entries of a revocation
    // carry it.
    int depositBill(int saleType, const QString &guid = QStringLiteral("{G-1}"))
    {
        return insert(QStringLiteral("insert into SaveMoneyBill (vhrCode, uGUID, intSaleType, decMoney) values ('D01', ?, ?, 100)"),
                      {guid, saleType});
    }
    // Writes a deposit line, hence the fixed intType 2. A cardDetailId of 0 is stored as 0, not
    // null, and yields no detail when the bill is revoked.
    int payLine(int billId, int mode, int extraId, int cardDetailId)
    {
        return insert(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intExtraID, "
                                     "intCardDetailID) values (2, ?, ?, 100, ?, ?)"),
                      {billId, mode, extraId, cardDetailId});
    }
};

TEST_F(FundPayTest, ASingleBankCardLineKeepsItsTerminalOperation)
{
    // The card detail is passed as 0 and must end up as null, while the terminal operation 55 goes
    // into intPosOperateID. The return value is the new row's intID.
    const int id = m_dao->AddFundPayDetails(5, 6, 200, 900, 0, QString(), 55);
    QSqlQuery q = m_db->query(QStringLiteral("select intType, intBillID, intPayMode, decPayMoney, intExtraID, intPosOperateID, "
                                             "intCardDetailID, vhrGUID, dtmPayTime from Sale_BillPayDetails where intID=?"),
                              {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toInt(), 5);
    EXPECT_EQ(q.value(2).toInt(), 6);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 200);
    EXPECT_EQ(q.value(4).toInt(), 900);
    EXPECT_EQ(q.value(5).toInt(), 55);
    EXPECT_TRUE(q.value(6).isNull());
    // A single line gets a vhrGUID of 16 upper-case hex digits; the lines of a mixed payment get
    // none.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(q.value(7).toString()).hasMatch());
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("2026-01-31 10:00:00"));
    // The entry points at the row by id and leaves the guid empty. Its 1 goes with an added row;
    // the revocation tests expect 2.
    EXPECT_EQ(m_uploads.entries(), (QList<Entry>{{QStringLiteral("savemoneybill_paydetails"), QString(), id, 1, false}}));
}

TEST_F(FundPayTest, AMixedDepositWritesOneLinePerPayMode)
{
    // The money argument is 0 because the amounts come from the text. PayMoney is the total (100 +
    // 150 + 50 = 300) and makes no line of its own, while each PayMode_n entry makes one, in
    // either letter case. Only the mode 10 line takes card detail 7.
    const int last = m_dao->AddFundPayDetails(
        5, Tdm_DAO::MixedPayMode, 0, 900, 7, QStringLiteral("PayMoney=300;PayMode_1=100;paymode_10=150;PayMode_22=50"), 55);
    EXPECT_EQ(lines(2, 5), (QStringList{QStringLiteral("1:100:900:0"), QStringLiteral("10:150:900:7"),
                                        QStringLiteral("22:50:900:0")}));
    // The result is the id of the last line written, so it does not lead to the other two.
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intPayMode from Sale_BillPayDetails where intID=?"), {last}).toInt(), 22);
    // The terminal operation 55 was passed in, but a mixed payment does not store it on its lines.
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("vhrGUID is not null or intPosOperateID is not null")), 0);
    ASSERT_EQ(m_uploads.entries().size(), 3);
    EXPECT_EQ(m_uploads.entries().last().keyId, last);
}

TEST_F(FundPayTest, AMixedTextWithOnlyTheTotalWritesNothing)
{
    // With no PayMode_n entry there is no line whose id could be returned, so the result is 0.
    EXPECT_EQ(m_dao->AddFundPayDetails(5, Tdm_DAO::MixedPayMode, 0, 900, 0, QStringLiteral("PayMoney=300"), 0), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails")), 0);
    EXPECT_TRUE(m_uploads.entries().isEmpty());
}

TEST_F(FundPayTest, AMixedEntryOfNoKnownPayModeRefusesTheWholePayment)
{
    // The first text names a mode that does not exist, the second gives mode 6 an amount that is
    // not a number. Both hold a valid PayMode_1=50 before the bad entry, so the empty tables
    // checked below also show that a good entry is not kept when a later one fails.
    for (const QString &modes : {QStringLiteral("PayMoney=100;PayMode_1=50;PayMode_99=50"),
                                 QStringLiteral("PayMoney=100;PayMode_1=50;PayMode_6=abc")}) {
        EXPECT_THROW(m_dao->AddFundPayDetails(5, Tdm_DAO::MixedPayMode, 0, 900, 0, modes, 0), Exception) << modes.toStdString();
        EXPECT_THROW(m_dao->AddCreditRepayBill(3, QStringLiteral("000001"), m_common.now, 100, Tdm_DAO::MixedPayMode, 9, 0,
                                               modes),
                     Exception);
    }
    // A repayment cannot be paid by coupon (5), though a deposit can.
    EXPECT_THROW(m_dao->AddCreditRepayBill(3, QStringLiteral("000001"), m_common.now, 100, Tdm_DAO::MixedPayMode, 9, 0,
                                           QStringLiteral("PayMoney=100;PayMode_5=100")),
                 Exception);
    // These checks cover all five refused calls above, deposits and repayments alike.
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails")), 0);
    EXPECT_EQ(count(QStringLiteral("Member_CreditAccountBackMoneyRecords")), 0);
    EXPECT_TRUE(m_uploads.entries().isEmpty());
}

TEST_F(FundPayTest, RepaymentCodesCountUpInSixDigits)
{
    QString code;
    m_dao->GetNewCreditRepayBillCode(code);
    EXPECT_EQ(code, QStringLiteral("000001"));
    // 41 goes in before 7, yet the next code is 42: counting follows the highest code, not the
    // newest row.
    m_db->exec(QStringLiteral("insert into Member_CreditAccountBackMoneyRecords (vhrBillCode) values ('000041'), ('000007')"));
    m_dao->GetNewCreditRepayBillCode(code);
    EXPECT_EQ(code, QStringLiteral("000042"));
    // 'X9' sorts above the digits as text and is no number, so counting starts again at 000001
    // although 000041 is still in the table.
    m_db->exec(QStringLiteral("insert into Member_CreditAccountBackMoneyRecords (vhrBillCode) values ('X9')"));
    m_dao->GetNewCreditRepayBillCode(code);
    EXPECT_EQ(code, QStringLiteral("000001"));
}

TEST_F(FundPayTest, RepaymentCodesEndAtTheLastSixDigitCode)
{
    QString code;
    // 999998 + 1 still fits in six digits; the next step would need seven.
    m_db->exec(QStringLiteral("insert into Member_CreditAccountBackMoneyRecords (vhrBillCode) values ('999998')"));
    m_dao->GetNewCreditRepayBillCode(code);
    EXPECT_EQ(code, QStringLiteral("999999"));
    m_db->exec(QStringLiteral("insert into Member_CreditAccountBackMoneyRecords (vhrBillCode) values ('999999')"));
    // The marker shows that a failing call leaves the output parameter alone, so a caller never
    // picks up a half-made code.
    code = QStringLiteral("unchanged");
    // "000000" would be handed out again and again: the range is used up.
    EXPECT_THROW(m_dao->GetNewCreditRepayBillCode(code), Exception);
    EXPECT_EQ(code, QStringLiteral("unchanged"));
}

TEST_F(FundPayTest, ARepaymentWithoutServerDetailIsBookedOnTheLocalCreditAccount)
{
    // Midnight differs from the fixture's clock of 10:00, so the checks below can tell the bill
    // date from the creation time.
    const QDateTime billDate(QDate(2026, 1, 31), QTime(0, 0));
    // The 0 after the pay mode means there is no server detail, and that is what causes the local
    // booking. The detail of 120 on the member's type 2 account has to exist before the payment
    // line, which stores its id.
    const int bill = m_dao->AddCreditRepayBill(3, QStringLiteral("000042"), billDate, 120, 1, 0, 0, QString());
    const int acc = m_db->scalar(QStringLiteral("select intID from Member_Account where intType=2 and intMemberID=3")).toInt();
    ASSERT_GT(acc, 0);
    const int detail = m_db->scalar(QStringLiteral("select intID from Member_AccountDetail where intAccountID=? and "
                                                   "intDataType=1 and decAccountMoney=120 and decFundMoney=120 and "
                                                   "vhrOPKey='000042'"),
                                    {acc})
                           .toInt();
    ASSERT_GT(detail, 0);
    // intExtraID ties the payment line to the detail booked locally; with a server detail, that id
    // stands here instead.
    EXPECT_EQ(lines(3, bill), QStringList{QStringLiteral("1:120:%1:0").arg(detail)});
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intCardID from Sale_BillPayDetails where intBillID=?"), {bill}).toInt(), 3);
    QSqlQuery q = m_db->query(QStringLiteral("select vhrBillCode, dtmBillDate, uGUID, dtmCreateTime, intCreateManID, intInStati, "
                                             "intStationID from Member_CreditAccountBackMoneyRecords where intID=?"),
                              {bill});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("000042"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2026-01-31 00:00:00"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(q.value(2).toString()).hasMatch());
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("2026-01-31 10:00:00"));
    EXPECT_EQ(q.value(4).toInt(), 7);
    EXPECT_EQ(q.value(5).toInt(), 1);
    EXPECT_EQ(q.value(6).toInt(), 3);
    const int line = m_db->scalar(QStringLiteral("select intID from Sale_BillPayDetails where intBillID=?"), {bill}).toInt();
    // The bill is queued ahead of its payment line, and comparing whole lists makes this order
    // part of the check. A revocation queues them the other way round.
    EXPECT_EQ(m_uploads.entries(),
              (QList<Entry>{{QStringLiteral("member_creditaccountbackmoneyrecords"), QString(), bill, 1, false},
                            {QStringLiteral("membercreditbackmoney_paydetails"), QString(), line, 1, false}}));
}

TEST_F(FundPayTest, AMixedRepaymentUsesTheServersDetail)
{
    // 44 is the server's detail, so nothing is booked locally and both lines carry 44 as
    // intExtraID. The amounts come from the text (60 + 30 = 90), which is why the money argument
    // can be 0.
    const int bill = m_dao->AddCreditRepayBill(3, QStringLiteral("000001"), m_common.now, 0, Tdm_DAO::MixedPayMode, 44, 55,
                                               QStringLiteral("PayMoney=90;PayMode_6=60;PayMode_23=30"));
    EXPECT_EQ(lines(3, bill), (QStringList{QStringLiteral("6:60:44:0"), QStringLiteral("23:30:44:0")}));
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intPosOperateID is not null")), 0);
    EXPECT_EQ(count(QStringLiteral("Member_AccountDetail")), 0);
    // One entry for the bill and one for each of its two lines.
    EXPECT_EQ(m_uploads.entries().size(), 3);
}

TEST_F(FundPayTest, ARepaymentThatFailsHalfWayLeavesNoBillAndNoDeposit)
{
    // Without this table the payment line cannot be written, while the account, its detail and the
    // bill still have theirs. Those rows must not outlive the failure, or the member would be
    // credited for a repayment that has no bill.
    m_db->exec(QStringLiteral("drop table Sale_BillPayDetails"));
    EXPECT_THROW(m_dao->AddCreditRepayBill(3, QStringLiteral("000001"), m_common.now, 120, 1, 0, 0, QString()), Exception);
    EXPECT_EQ(count(QStringLiteral("Member_CreditAccountBackMoneyRecords")), 0);
    EXPECT_EQ(count(QStringLiteral("Member_AccountDetail")), 0);
    EXPECT_EQ(count(QStringLiteral("Member_Account")), 0);
    EXPECT_TRUE(m_uploads.entries().isEmpty());
}

TEST_F(FundPayTest, RevokingADepositPaidOnCreditCancelsBothDetails)
{
    const int bill = depositBill(1);
    const int line = payLine(bill, 10, 900, 7);
    // The clock is moved on so that the checks can show both history rows taking the time of the
    // revocation.
    m_common.now = QDateTime(QDate(2026, 2, 2), QTime(8, 30));
    QList<int> received;
    m_dao->RevokeDepositBill(bill, [&](const QList<int> &details) { received = details; });
    // One line can hand over two ids: its card detail 7, negated, and its extra detail 900. The
    // sign keeps the two kinds of id apart in a single list.
    EXPECT_EQ(received, (QList<int>{-7, 900}));
    EXPECT_EQ(count(QStringLiteral("SaveMoneyBill")), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails")), 0);
    // The bill leaves SaveMoneyBill but is kept here under its old id, together with who revoked
    // it and when.
    EXPECT_EQ(count(QStringLiteral("SaveMoneyBill_Backout"),
                    QStringLiteral("intID=%1 and vhrCode='D01' and decMoney=100 and dtmDeposeTime='2026-02-02 08:30:00' "
                                   "and intDeposePersID=7")
                        .arg(bill)),
              1);
    EXPECT_EQ(count(QStringLiteral("sys_BillRevokeHistory"),
                    QStringLiteral("intCate=2 and intBillID=%1 and dtmRevokeTime='2026-02-02 08:30:00' and intSYSUserID=7")
                        .arg(bill)),
              1);
    // The payment line is queued before its bill. Both local rows are gone by then, so each entry
    // carries the bill's guid itself.
    EXPECT_EQ(m_uploads.entries(), (QList<Entry>{{QStringLiteral("savemoneybill_paydetails"), QStringLiteral("{G-1}"), line, 2, false},
                                                 {QStringLiteral("savemoneybill"), QStringLiteral("{G-1}"), bill, 2, false}}));
}

// A deposit paid two ways whose replay gave the server's one detail to
// both lines names it once: the server cancels a batch whole or not at all,
// and a detail named twice is refused as cancelled already.
// Each line hands its details; the card cancel names each once
// (QueuedCallTest.AReplayedDepositPaidTwoWaysIsVoidedFromEitherLine).
TEST_F(FundPayTest, RevokingADepositPaidTwoWaysHandsItsReplayedDetailFromEachLine)
{
    const int bill = depositBill(1);
    payLine(bill, 1, 900, 0);
    payLine(bill, 10, 900, 7);
    QList<int> received;
    m_dao->RevokeDepositBill(bill, [&](const QList<int> &details) { received = details; });
    // Sorting takes the order out of the check but not the number of times an id occurs: 900 comes
    // once from each line, -7 from the second line only.
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, (QList<int>{-7, 900, 900}));
}

TEST_F(FundPayTest, RevokingAPackageDepositCancelsItsResultDetails)
{
    const int bill = depositBill(3);
    payLine(bill, 1, 0, 0);
    // Only this bill's rows of type 1 with a detail other than 0 count, so 99 and 0 are left out.
    // The ids are handed over last first, 31 before 30.
    m_db->exec(QStringLiteral("insert into Card_AccountOperateResultDetails (intBillID, intType, intDetailID) values "
                              "(?, 1, 30), (?, 1, 31), (?, 2, 99), (?, 1, 0)"),
               {bill, bill, bill, bill});
    QList<int> received;
    m_dao->RevokeDepositBill(bill, [&](const QList<int> &details) { received = details; });
    EXPECT_EQ(received, (QList<int>{31, 30}));
}

TEST_F(FundPayTest, AnOldPackageDepositWithoutDetailsCannotBeRevoked)
{
    // The same sale type as in the test above, but with no result rows there are no details to
    // hand over. The call raises before it reaches the callback and leaves the bill and its line
    // in place.
    const int bill = depositBill(3);
    payLine(bill, 1, 0, 0);
    bool called = false;
    expectRaises([&] { m_dao->RevokeDepositBill(bill, [&](const QList<int> &) { called = true; }); },
                 "该存款单可能是由较旧版本产生的不能被作废");
    EXPECT_FALSE(called);
    EXPECT_EQ(count(QStringLiteral("SaveMoneyBill")), 1);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails")), 1);
}

TEST_F(FundPayTest, AServerRefusalLeavesTheDepositBillAsItWas)
{
    const int bill = depositBill(1);
    payLine(bill, 1, 900, 0);
    // The callback plays the server's part. Its exception must reach the caller with no local row
    // moved, since after a refusal the deposit still stands.
    EXPECT_THROW(m_dao->RevokeDepositBill(bill, [](const QList<int> &) { throw Exception(QStringLiteral("refused")); }),
                 Exception);
    EXPECT_EQ(count(QStringLiteral("SaveMoneyBill")), 1);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails")), 1);
    EXPECT_EQ(count(QStringLiteral("SaveMoneyBill_Backout")), 0);
    EXPECT_TRUE(m_uploads.entries().isEmpty());
    // The table holds just the one bill, so bill + 1 names none.
    expectRaises([&] { m_dao->RevokeDepositBill(bill + 1, [](const QList<int> &) {}); }, "操作的存款单不存在");
}
