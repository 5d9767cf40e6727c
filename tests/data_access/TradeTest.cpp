/*
 * Checks the life of an online payment trade: it is added as paid, bound to the payment line of a
 * bill, found again when the bill is voided, and marked as refunded. Binding needs the trade and a
 * payment line with the matching pay mode to exist already. Bills come in three kinds, 1 for
 * sales, 2 for deposits and 3 for repayments, and the kind selects both the payment lines and the
 * table that holds the bill code.
 */
#include "DaoFixture.h"

#include "core/tools/Exceptions.h"

using namespace quellix;
using namespace quellix::test;

class TradeTest : public DaoTest
{
protected:
    int pay(int type, int billId, int mode)
    {
        return insert(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney) values (?, ?, ?, 10)"),
                      {type, billId, mode});
    }
};

TEST_F(TradeTest, ANewTradeIsPaidUntilItIsRefunded)
{
    // The amount 88.5 and the receipt 88 differ on purpose, so a mix-up of the two columns would
    // show below.
    const int id = m_dao->AddTrade(QStringLiteral("T100"), 7, 88.5, 88, QStringLiteral("buyer@x"), 1);
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails"),
                    QStringLiteral("intID=%1 and intStatus=1 and intPayDetailID is null and dtmTradeTime='2026-01-31 10:00:00' "
                                   "and intNHID=7 and decReceiptMoney=88 and intPayKind=1")
                        .arg(id)),
              1);
    QString no;
    double money = 0;
    QDateTime time;
    m_dao->GetTrade(id, no, money, time);
    EXPECT_EQ(no, QStringLiteral("T100"));
    EXPECT_DOUBLE_EQ(money, 88.5);
    EXPECT_EQ(time, m_common.now);
    // Moves the clock by a minute so that the refund time can't be confused with the trade time.
    m_common.now = m_common.now.addSecs(60);
    m_dao->MarkTradeRefunded(id, 9);
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails"),
                    QStringLiteral("intStatus=2 and intNHID2=9 and dtmRefundTime='2026-01-31 10:01:00'")),
              1);
    // An unknown key raises in both methods, each with its own message, instead of passing as an
    // update of no rows.
    expectRaises([&] { m_dao->MarkTradeRefunded(id + 1, 9); }, "指定的交易未找到");
    expectRaises([&] { m_dao->GetTrade(id + 1, no, money, time); }, "未找到指定交易记录");
}

TEST_F(TradeTest, BindingFindsTheBillsLineOfTheTradesPayMode)
{
    const int bill = insert(QStringLiteral("insert into Sale_Bill (vhrBillCode) values ('S0001')"), {});
    // A cash line comes first, so taking the bill's first line would bind the wrong one.
    pay(1, bill, 1);
    const int alipayLine = pay(1, bill, 22);
    const int wechatLine = pay(1, bill, 23);
    // The pay kind picks the line: kind 1 belongs to mode 22 and kind 2 to mode 23.
    const int alipay = m_dao->AddTrade(QStringLiteral("A1"), 7, 10, 10, QString(), 1);
    const int wechat = m_dao->AddTrade(QStringLiteral("W1"), 7, 10, 10, QString(), 2);
    m_dao->BindTradeToBill(alipay, 1, bill);
    m_dao->BindTradeToBill(wechat, 1, bill);
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails"),
                    QStringLiteral("intID=%1 and intPayDetailID=%2 and intBillCate=1 and vhrBillCode='S0001'").arg(alipay).arg(alipayLine)),
              1);
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails"), QStringLiteral("intID=%1 and intPayDetailID=%2").arg(wechat).arg(wechatLine)),
              1);
}

TEST_F(TradeTest, BindingADepositBillStoresItsCode)
{
    const int bill = insert(QStringLiteral("insert into SaveMoneyBill (vhrCode) values ('D0042')"), {});
    const int line = pay(2, bill, 23);
    const int trade = m_dao->AddTrade(QStringLiteral("W1"), 7, 10, 10, QString(), 2);
    // For kind 2 the bill code is read from SaveMoneyBill.vhrCode, a different table and column
    // than for a sale.
    m_dao->BindTradeToBill(trade, 2, bill);
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails"),
                    QStringLiteral("intPayDetailID=%1 and intBillCate=2 and vhrBillCode='D0042'").arg(line)),
              1);
}

TEST_F(TradeTest, BindingIsRefusedWithoutChangingTheTrade)
{
    const int bill = insert(QStringLiteral("insert into Member_CreditAccountBackMoneyRecords (vhrBillCode) values ('000001')"), {});
    // The bill's single line is paid in mode 1, so there is no line in mode 22 for the trade to
    // join.
    pay(3, bill, 1);
    const int trade = m_dao->AddTrade(QStringLiteral("A1"), 7, 10, 10, QString(), 1);
    expectRaises([&] { m_dao->BindTradeToBill(trade, 4, bill); }, "不支持的账单种类");
    expectRaises([&] { m_dao->BindTradeToBill(trade, 3, bill); }, "指定结算明细未找到");
    // This call lacks both the trade and a fitting line; the message shows that the trade is
    // looked up before the line.
    expectRaises([&] { m_dao->BindTradeToBill(trade + 5, 3, bill); }, "指定的交易未找到");
    // After three refusals the trade must hold neither a line nor a bill kind, so nothing may be
    // written before the checks have passed.
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails"), QStringLiteral("intPayDetailID is null and intBillCate is null")), 1);
}

TEST_F(TradeTest, TheBillsPaidTradeIsTheNewestNotRefunded)
{
    const int line = pay(1, 5, 22);
    const int first = m_dao->AddTrade(QStringLiteral("A1"), 7, 10, 10, QString(), 1);
    // No Sale_Bill row is added for key 5: binding goes by the payment line and doesn't need one.
    m_dao->BindTradeToBill(first, 1, 5);
    int kind = -1;
    EXPECT_EQ(m_dao->GetBillPaidTrade(1, 5, kind), first);
    EXPECT_EQ(kind, 1);
    m_dao->MarkTradeRefunded(first, 7);
    kind = -1;
    EXPECT_EQ(m_dao->GetBillPaidTrade(1, 5, kind), 0);
    // When no paid trade is left, the result is 0 and kind keeps the caller's value, so kind may
    // be read only after a result other than 0.
    EXPECT_EQ(kind, -1);
    // Paid again after the refund: that trade is the one to refund on voiding.
    const int second = m_dao->AddTrade(QStringLiteral("A2"), 7, 10, 10, QString(), 1);
    // Ties the second trade to the same line directly, which leaves a refunded and a paid trade
    // side by side.
    m_db->exec(QStringLiteral("update Alipay_TradeDetails set intPayDetailID=? where intID=?"), {line, second});
    EXPECT_EQ(m_dao->GetBillPaidTrade(1, 5, kind), second);
    // The same bill key under another kind must not find the sale's trade.
    EXPECT_EQ(m_dao->GetBillPaidTrade(2, 5, kind), 0);
}
