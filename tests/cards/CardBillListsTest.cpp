/*
 * Checks how a card's operation log and its deposit bills are read back, and how a deposit bill is
 * added, with each test on a CardOperations fixture of its own. The reading tests put rows into
 * the tables with plain SQL, load them into a MemTable and compare columns; the table stands on
 * its first row after a load, so that row and next() prove the order. The adding test goes the
 * other way: it calls AddBill and reads the tables back with SQL.
 */
#include "CardOperationsFixture.h"

#include "cards/CardBillLists.h"
#include "cards/MemberCardManageLog.h"
#include "core/data/MemTable.h"

#include <gtest/gtest.h>

using namespace quellix;
using test::CardOperations;
using test::u;

TEST(CardOperationLog, RowsOfTheNumberNewestFirstUpToTheLimit)
{
    CardOperations m;
    // All three rows carry the same time, so the time alone cannot order them: 换卡, inserted last,
    // must still come first.
    for (const char *reason : {"挂失", "激活", "换卡"})
        m.db->exec(QStringLiteral("insert into Member_CardManage (intMemberCardID, vhrMemberCardNO, dtmOPDateTime, vhrReason,"
                                  " vhrOPMan) values (5, '8001', '2026-12-14 10:00:00', ?, ?)"),
                   {u(reason), u("店长")});
    m.db->exec(QStringLiteral("insert into Member_CardManage (vhrMemberCardNO, vhrReason) values ('8002', ?)"), {u("退卡")});
    MemberCardManageLog log(*m.db);
    MemTable rows;
    // A limit of 0 means no limit: all three rows of 8001 come back, and the row of 8002 stays
    // out.
    EXPECT_EQ(log.Load(QStringLiteral("8001"), 0, rows), 3);
    EXPECT_EQ(rows.asString(QStringLiteral("vhrReason")), u("换卡"));
    EXPECT_EQ(log.Load(QStringLiteral("8001"), 2, rows), 2);
    EXPECT_EQ(log.Load(QStringLiteral("9999"), 0, rows), 0);
    EXPECT_EQ(MemberCardManageLog::Title(QStringLiteral("8001"), u("换卡")), u("会员卡号[8001],已[换卡]"));
    EXPECT_EQ(MemberCardManageLog::Title(QStringLiteral("8001"), QString()), u("会员卡号[8001]"));
    EXPECT_EQ(MemberCardManageLog::CountText(3), u("记录数:3"));
}

TEST(CardBillLists, ADepositBillWithSeveralPayLinesIsMixed)
{
    CardOperations m;
    CardBillLists lists(*m.db, *m.dm, [](int mode) {
        return mode == 10000 ? u("混合结算") : mode == 1 ? u("现金") : u("银行卡");
    });
    // The pay lines below name the bills by id and count on insertion order: 000002 is bill 1 and
    // 000001 is bill 2.
    for (const char *code : {"000002", "000001"})
        m.db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode, intMemberCardID, decFUNDMoney) values (?, 7, 100)"),
                   {QString::fromLatin1(code)});
    // Bill 1 has two lines of intType 2, so it shows as mixed. Bill 2 has one, with mode 6; its
    // other line is of intType 1 and must not make it mixed.
    m.db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode) values (2, 1, 1), (2, 1, 6),"
                              " (2, 2, 6), (1, 2, 1)"));
    MemTable rows;
    ASSERT_EQ(lists.LoadSaveMoneyBills(7, rows), 2);
    EXPECT_EQ(rows.asString(QStringLiteral("vhrCode")), QStringLiteral("000001"));
    EXPECT_EQ(rows.asInteger(QStringLiteral("intPayMode")), 6);
    EXPECT_EQ(rows.asString(QStringLiteral("vhrPayModeName")), u("银行卡"));
    rows.next();
    EXPECT_EQ(rows.asString(QStringLiteral("vhrPayModeName")), u("混合结算"));
    EXPECT_EQ(lists.LoadSaveMoneyBills(8, rows), 0);
    EXPECT_EQ(lists.LoadWithdrawals(7, rows), 0);

    // The zero first argument refuses even though there are rows; after that the third argument
    // only picks the deposit or the withdrawal wording.
    EXPECT_EQ(CardBillLists::PrintRefusal(0, true, true), u("请在系统运行参数中设置"));
    EXPECT_EQ(CardBillLists::PrintRefusal(1, false, true), u("没有充值账单数据"));
    EXPECT_EQ(CardBillLists::PrintRefusal(1, false, false), u("没有取款账单数据"));
    EXPECT_TRUE(CardBillLists::PrintRefusal(1, true, false).isEmpty());
}

TEST(CardBillLists, AnAddedDepositBillChangesNoBalance)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8002"), m.countType, 0, 0);
    CardBillLists lists(*m.dm->Local().db, *m.dm, {});
    CardBillLists::AddedBill bill;
    QString message;
    // The bill is filled in steps, since the missing card is refused before the missing time.
    EXPECT_FALSE(lists.AddBill(bill, message));
    EXPECT_EQ(message, u("没有会员卡信息"));
    bill.cardId = card;
    bill.memberId = m.member;
    bill.cardNo = QStringLiteral("8002");
    bill.saleType = 2;
    bill.timeMoney = 30;
    bill.timeRate = 10;
    bill.paid = 60;
    bill.credited = 60;
    bill.accountDetailId = 77;
    EXPECT_FALSE(lists.AddBill(bill, message));
    EXPECT_EQ(message, u("单据时间不正确，请输入"));
    bill.billTime = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
    ASSERT_TRUE(lists.AddBill(bill, message)) << message.toStdString();
    EXPECT_EQ(message, u("操作成功"));
    // The stored count is 20, which is 60 / 30 * 10 from the amount, timeMoney and timeRate.
    EXPECT_EQ(m.local(QStringLiteral("select intTime || '/' || dtmCreateTime from SaveMoneyBill")).toString(),
              QStringLiteral("20/2026-12-13 09:00:00"));
    EXPECT_EQ(m.local(QStringLiteral("select intExtraID from Sale_BillPayDetails where intType=2")).toInt(), 77);
    // The bill credits 60, yet the card opened with 0 still holds 0: adding it only writes the
    // records.
    EXPECT_EQ(m.money(card), 0);
}
