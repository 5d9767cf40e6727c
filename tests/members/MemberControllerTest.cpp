/*
 * Runs the member controller against a fixture with a local database and a recording server, and
 * checks both what it returns and what it leaves behind. Settings go through the profile table,
 * points operations become remote calls, and deposit notices end up as recorded SMS or WeChat
 * messages. The money and gift tests insert rows by SQL and read them back through the
 * controller's totals, lists and deletions. Each test builds its own DepositModule, so its rows
 * and recorded messages start afresh.
 */
#include "DepositFixture.h"
#include "tests/remote/RaisedText.h"

#include "core/tools/TStrTools.h"
#include "core/tools/Tvx_StrTools.h"
#include "tests/testmain/TestText.h"

#include <gtest/gtest.h>

using namespace quellix;
using test::DepositModule;
using test::raisedText;

namespace {

using test::u;

// A deposit bill of a card as the notice reads it.
int depositBill(DepositModule &m, int cardId, double account, double balance, int timesLeft)
{
    // The paid amount (100), the bought times (2) and the bill code are fixed; callers choose the
    // account money, the balance and the times left, which are bound in that order after the card
    // and the name.
    m.db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode, intMemberCardID, vhrMemberCardNO, vhrMemberName, intSaleType, "
                              "decFUNDMoney, decAccountMoney, intTime, decAccountSurplus, intTimeSurplus, dtmCreateTime) "
                              "values ('000001', ?, '8001', ?, 1, 100, ?, 2, ?, ?, '2026-12-14 09:05:00')"),
               {cardId, u("张三"), account, balance, timesLeft});
    // Has to be read straight after the insert, since another insert on the same connection would
    // replace the id.
    return int(m.db->lastInsertId());
}

} // namespace

TEST(MemberFacade, SettingsReadTheirDefaultsAndWriteOnlyWhenSet)
{
    DepositModule m;
    TMemberController &c = *m.controller;
    EXPECT_EQ(c.GetBeforeMemberBirthRemindDays(), 0);
    EXPECT_TRUE(c.GetCanCardOperateClientAffirm());
    EXPECT_TRUE(c.GetMemberCardAtTermCanUse());
    EXPECT_TRUE(c.GetCreateCardCanChangeMemberCode());
    EXPECT_EQ(c.GetSaleBillCheckCardPwdMode(), 1);
    EXPECT_FALSE(c.GetAutoDeductServiceCharge());
    // Runs after the getters on purpose: reading a default must not store it, so no profile row
    // may exist yet for these numbers.
    EXPECT_EQ(m.count(QStringLiteral("BasicData_SystemProfile"), QStringLiteral("intID between 612 and 625 or intID=604")), 0);

    c.SetSaveMoneySendSMSMode(3);
    c.SetRemindMemberCreditEnd(250.5);
    EXPECT_EQ(c.GetSaveMoneySendSMSMode(), 3);
    // Reads the table itself instead of the getter, which could return the right number even if
    // the category or key were stored wrongly.
    EXPECT_EQ(m.local(QStringLiteral("select vhrCategory || '|' || vhrKey || '|' || vhrValue from BasicData_SystemProfile "
                                     "where intID=617"))
                  .toString(),
              QStringLiteral("Member|SaveMoneySendSMSMode|3"));
    EXPECT_DOUBLE_EQ(c.GetRemindMemberCreditEnd(), 250.5);
}

TEST(MemberFacade, AllRemainingTimesIsKeptAsTheThirdMode)
{
    DepositModule m;
    m.controller->SetPCardTimeShowModeAfterSale(2);
    EXPECT_EQ(m.controller->GetPCardTimeShowModeAfterSale(), 2);
    EXPECT_EQ(m.local(QStringLiteral("select vhrValue from BasicData_SystemProfile where intID=613")).toString(), QStringLiteral("2"));
    // A row written elsewhere is read as it stands.
    m.profile->SetValue(614, QStringLiteral("Member"), QStringLiteral("PCardTimeShowModeForSaleSMS"), QStringLiteral("2"));
    // A second model over the same database and profile has to load the row for itself, so its
    // cached value cannot come from the controller's earlier reads.
    TDM_Model_Member fresh(*m.db, *m.profile);
    EXPECT_EQ(fresh.Cached().PCardTimeShowModeForSaleSMS, 2);
}

TEST(MemberFacade, PointsOperationsAddOrDeductByTheKindsSign)
{
    DepositModule m;
    const int card = m.addCard(QStringLiteral("8001"), 0);
    // The direction lies in the remote procedure and not in the amount: kind 1 calls the adding
    // one with 12, kind 6 the deducting one with 5 rather than -5.
    EXPECT_GT(m.controller->CentOperate(1, card, QString(), QString(), QString(), 12, 0), 0);
    EXPECT_EQ(m.sentArg(QStringLiteral("CardCent_GenerateAddCentDetail"), QStringLiteral("fAmount")), QStringLiteral("12"));
    EXPECT_GT(m.controller->CentOperate(6, card, QString(), QString(), QString(), 5, 0), 0);
    EXPECT_EQ(m.sentArg(QStringLiteral("CardCent_GenerateDescCentDetail"), QStringLiteral("fAmount")), QStringLiteral("5"));

    // The earlier call of kind 1 has already been counted, so the test compares with this number
    // instead of zero to show that an amount of 0 sends nothing.
    const int sent = m.main->receivedCount(QStringLiteral("CardCent_GenerateAddCentDetail"));
    EXPECT_EQ(m.controller->CentOperate(1, card, QString(), QString(), QString(), 0, 0), 0);
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("CardCent_GenerateAddCentDetail")), sent);

    // The amount is 1 here because an amount of 0 returns early for kind 1 and might hide the
    // refusal of an unknown kind.
    for (int kind : {0, 8})
        EXPECT_EQ(raisedText([&] { m.controller->CentOperate(kind, card, QString(), QString(), QString(), 1, 0); }),
                  u("积分操作方式未定义"));
}

TEST(MemberFacade, TheDepositNoticeTextEndsWithWhatIsLeft)
{
    DepositModule m;
    // The single-digit day and minute show that the notice does not pad: 2026-12-04 09:05 becomes
    // "26-12-4 9:5".
    const QDateTime t(QDate(2026, 12, 4), QTime(9, 5));
    // The ending depends on what is left: a balance of 1300.5 is printed as 1,300.50, a zero
    // balance with 3 times names the times, and with neither the text stops after the comma that
    // follows the time.
    const struct
    {
        double balance;
        int times;
        const char *expected;
    } cases[] = {
        {1300.5, 0, "尊敬的客户,本次成功充值1,200.00元, 本次充值时间是:26-12-4 9:5,截止本次充值时间,你的余额为1,300.50元."},
        {0, 3, "尊敬的客户,本次成功充值1,200.00元, 本次充值时间是:26-12-4 9:5,截止本次充值时间,你的剩余次数为3次."},
        {0, 0, "尊敬的客户,本次成功充值1,200.00元, 本次充值时间是:26-12-4 9:5,"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m.controller->SaveMoneyNoticeText(1200, t, c.balance, c.times).toStdString(), c.expected);
}

TEST(MemberFacade, TheDepositNoticeGoesToTheCardOwnersMobileAndIsCounted)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000009"));
    const int card = m.addCard(QStringLiteral("8001"), member);
    // The balance is 0 and 3 times are left, so the notice takes the ending with the remaining
    // times although the account money is 120.
    const int bill = depositBill(m, card, 120, 0, 3);
    QString message;
    EXPECT_TRUE(m.controller->SendSaveMoneyNotice(bill, false, false, message));
    EXPECT_EQ(message, u("短信发送完成 !"));
    ASSERT_EQ(m.sentSMS.size(), 1);
    EXPECT_TRUE(m.sentSMS.first().startsWith(QStringLiteral("13800000009|")));
    // A recorded SMS reads mobile|text|flag. The shop name is appended after a blank, and the last
    // part follows the second argument: 0 for false here, 1 for true in the call below.
    EXPECT_TRUE(m.sentSMS.first().endsWith(u("你的剩余次数为3次. 丽人坊|0"))) << m.sentSMS.first().toStdString();
    EXPECT_EQ(m.count(QStringLiteral("Card_NotifySMSSendCount"), QStringLiteral("intCardID=%1 and intAmount=2").arg(card)), 1);
    EXPECT_TRUE(m.weixin.isEmpty());

    // A shop name the text already holds is not added again.
    m.shopName = u("客户");
    // Without this the first message would still be in the list, and both the size and first()
    // would be about the wrong call.
    m.sentSMS.clear();
    m.controller->SendSaveMoneyNotice(bill, true, false, message);
    ASSERT_EQ(m.sentSMS.size(), 1);
    EXPECT_TRUE(m.sentSMS.first().endsWith(u("你的剩余次数为3次.|1"))) << m.sentSMS.first().toStdString();
}

TEST(MemberFacade, NoMobileSendsNothingAndNoSMSStillPostsTheWeChatMessage)
{
    DepositModule m;
    m.runParams.insert(QStringLiteral("AfterFundCardSendWeiXin"), QStringLiteral("1"));
    m.runParams.insert(QStringLiteral("WeiXinMsgRemark"), u("欢迎再来"));
    // The owner has no mobile number. That stops the WeChat message too, although the run
    // parameter set above turns it on.
    const int silent = m.addCard(QStringLiteral("8001"), m.addMember(u("李四"), QString()));
    // A recognisable start value shows that the output text is left untouched when nothing is
    // sent.
    QString message = QStringLiteral("kept");
    EXPECT_FALSE(m.controller->SendSaveMoneyNotice(depositBill(m, silent, 50, 50, 0), false, false, message));
    EXPECT_EQ(message, QStringLiteral("kept"));
    EXPECT_TRUE(m.sentSMS.isEmpty());
    EXPECT_TRUE(m.weixin.isEmpty());

    // depositBill writes the same bill code each time, so the first bill is removed before the
    // second is added.
    m.db->exec(QStringLiteral("delete from SaveMoneyBill"));
    const int card = m.addCard(QStringLiteral("8002"), m.addMember(u("张三"), QStringLiteral("13800000009")));
    // The third argument suppresses the SMS. The result is false although a WeChat message goes
    // out, so callers can't take false to mean that the customer was told nothing.
    EXPECT_FALSE(m.controller->SendSaveMoneyNotice(depositBill(m, card, 50, 80, 0), false, true, message));
    EXPECT_TRUE(m.sentSMS.isEmpty());
    EXPECT_EQ(m.count(QStringLiteral("Card_NotifySMSSendCount")), 0);
    ASSERT_EQ(m.weixin.size(), 1);
    EXPECT_TRUE(m.weixin.first().startsWith(QStringLiteral("2|0|")));
    // Skips the four characters of "2|0|"; what remains is the parameter text that GetParamValue
    // can search.
    const QString posted = m.weixin.first().mid(4);
    EXPECT_EQ(Tvx_StrTools::GetParamValue(posted, QStringLiteral("Remark")), u("欢迎再来"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(posted, QStringLiteral("MoneyBalance")), QStringLiteral("80"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(posted, QStringLiteral("ShopName")), u("丽人坊"));
}

TEST(MemberMoney, DaysAreBillDatesOrElseCreationDays)
{
    DepositModule m;
    // The paid amount goes into both money columns and the creator is 7 in each row, which the
    // EmpId filter below relies on. A null billDate is bound as SQL NULL rather than as an empty
    // text.
    const auto add = [&](const char *card, const char *billDate, const char *created, double paid) {
        m.db->exec(QStringLiteral("insert into SaveMoneyBill (vhrMemberCardNO, dtmBillDate, dtmCreateTime, decFUNDMoney, "
                                  "decAccountMoney, vhrMemberName, intCreateManID) values (?, ?, ?, ?, ?, ?, 7)"),
                   {QString::fromLatin1(card), billDate ? QVariant(QString::fromLatin1(billDate)) : QVariant(),
                    QString::fromLatin1(created), paid, paid, u("张 三")});
    };
    add("8001", "2026-12-01", "2026-12-10 09:00:00", 1);    // bill date outside: not counted
    add("8001", nullptr, "2026-12-14 18:00:00", 10);        // no bill date, created on the last day
    add("8002", "2026-12-12", "2026-12-12 08:00:00", 100);
    m.db->exec(QStringLiteral("insert into Card_WithdrawalRecords (vhrBillCode, vhrCardNO, dtmBillDate, dtmTime, decMoney) values "
                              "('000001', '8001', '2026-12-13', '2026-12-13 10:00:00', 7), "
                              "('000002', '8002', '2026-12-13', '2026-12-13 10:00:00', 9)"));
    m.db->exec(QStringLiteral("insert into Card_ServiceChargeRecord (decMoney, dtmBillDate) values (3, '2026-12-14'), (4, '2026-12-15')"));
    const QDate from(2026, 12, 5), to(2026, 12, 14);
    // From the 5th to the 14th the paid sum is 10 + 100 = 110, as the bill of 1 is dated the 1st
    // despite its creation on the 10th. Withdrawals are 7 + 9 = 16, and the charge of 4 on the
    // 15th falls outside.
    TMemberController::MoneyTotals all = m.controller->GetMemberMoneyTotals(QString(), from, to);
    EXPECT_DOUBLE_EQ(all.paid, 110);
    EXPECT_DOUBLE_EQ(all.withdrawals, 16);
    EXPECT_DOUBLE_EQ(all.serviceCharges, 3);
    TMemberController::MoneyTotals one = m.controller->GetMemberMoneyTotals(QStringLiteral("8001"), from, to);
    EXPECT_DOUBLE_EQ(one.paid, 10);
    EXPECT_DOUBLE_EQ(one.withdrawals, 7);
    // The card filter narrows payments and withdrawals but not service charges, which stay at 3;
    // the inserted charges name no card.
    EXPECT_DOUBLE_EQ(one.serviceCharges, 3);

    QString args;
    TStrTools::AddValue(args, QStringLiteral("BeginDate"), QStringLiteral("2026-12-05 00:00:00"));
    // The end is given as midnight, yet the bill created at 18:00 on that day is expected, so the
    // last day counts in full.
    TStrTools::AddValue(args, QStringLiteral("EndDate"), QStringLiteral("2026-12-14 00:00:00"));
    TStrTools::AddValue(args, QStringLiteral("EmpId"), QStringLiteral("7"));
    const QStringList bills = m.controller->GetSaveMoneyBillList(args);
    ASSERT_EQ(bills.size(), 2);
    // The blank inside the name has to survive the packing of a row into one delimited string.
    EXPECT_EQ(TStrTools::GetValue(bills.first(), QStringLiteral("vhrMemberName")), u("张 三"));
    EXPECT_EQ(TStrTools::GetValue(bills.first(), QStringLiteral("dtmCreateTime")), QStringLiteral("2026-12-14 18:00:00"));
    const QStringList days = m.controller->GetSaveMoneyDaySummary(args);
    ASSERT_EQ(days.size(), 2);
    // The two lists run in opposite directions: the bill list starts with the bill of the 14th,
    // the day summary ends with it.
    EXPECT_EQ(TStrTools::GetValue(days.last(), QStringLiteral("日期")), QStringLiteral("2026-12-14"));
    EXPECT_EQ(TStrTools::GetValue(days.last(), QStringLiteral("实收金额")).toDouble(), 10);
    // The withdrawals were made by nobody in particular: the creator filter finds none.
    EXPECT_EQ(m.controller->GetWithdrawalList(args).size(), 0);
    // The arguments are rebuilt without EmpId; with it the two withdrawals, which have no creator,
    // would stay filtered out.
    args.clear();
    TStrTools::AddValue(args, QStringLiteral("BeginDate"), QStringLiteral("2026-12-05 00:00:00"));
    TStrTools::AddValue(args, QStringLiteral("EndDate"), QStringLiteral("2026-12-14 00:00:00"));
    EXPECT_EQ(m.controller->GetWithdrawalList(args).size(), 2);
    TStrTools::AddValue(args, QStringLiteral("CardNO"), QStringLiteral("8002"));
    EXPECT_EQ(m.controller->GetWithdrawalDaySummary(args),
              QStringList{TStrTools::WriteDelimited({u("日期=2026-12-13"), u("取款金额=9")})});
}

TEST(MemberGifts, AnExchangedGiftIsHiddenAnyOtherRemoved)
{
    DepositModule m;
    // The names run against the ids, so the expected order A, B with ids 2, 1 can only come from
    // sorting by name.
    m.db->exec(QStringLiteral("insert into Gift (intID, vhrName, decCentPrice, decTotalAmount, intStatus) values "
                              "(1, 'B', 100, 5, 1), (2, 'A', 50, 3, 1)"));
    // Gives gift 1 an exchange record, which decides below whether a deletion hides the row or
    // removes it.
    m.db->exec(QStringLiteral("insert into CentConvertGift (intGiftID) values (1)"));
    QStringList names, ids;
    m.controller->GetGiftItems(names, ids);
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(ids, (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    m.controller->DecGiftAmount(1, 2);
    double price = 0, stock = 0;
    m.controller->GetGiftInfo(1, price, stock);
    EXPECT_DOUBLE_EQ(price, 100);
    EXPECT_DOUBLE_EQ(stock, 3);

    // Both calls report success, but gift 1 stays in the table with status 0 so that its exchange
    // record still points to a row, while the row of gift 2 is gone.
    EXPECT_TRUE(m.controller->DeleteGift(1));
    EXPECT_TRUE(m.controller->DeleteGift(2));
    EXPECT_EQ(m.count(QStringLiteral("Gift")), 1);
    EXPECT_EQ(m.count(QStringLiteral("Gift"), QStringLiteral("intID=1 and intStatus=0")), 1);
    EXPECT_FALSE(m.controller->DeleteGift(1));
    // Set to -1 beforehand because a hidden gift leaves the price as it was; a caller that does
    // not preset it would go on with an old value.
    price = stock = -1;
    m.controller->GetGiftInfo(1, price, stock);
    EXPECT_DOUBLE_EQ(price, -1);
}
