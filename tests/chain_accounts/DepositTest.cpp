/*
 * Checks the money side of a member card: deposits, withdrawals, member credit and the packages of
 * a settled bill, each booked on the test server and then recorded in the shop's own database. The
 * tests run a manager call, then compare the server's balances with the shop's rows. Many of them
 * make one of the two sides fail, by a trigger in the shop's database or a scripted server answer,
 * and check that a repeat books nothing twice. That rests on a booking key which the shop keeps
 * and sends again.
 */
#include "AccountFixture.h"

#include <string>

using namespace quellix;
using namespace quellix::test;

// Starts with a member who owes 80 on credit (a balance of -80) and a card holding 100, all of it
// paid money. The balances expected in the tests below are counted from these figures.
class DepositTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        m = member(text("赵六"), -80, 500);
        c = card(cardType(3), m, 100, 100, 0);
    }
    // Repair rows are kept for a booking that stands on the server while the shop's record of it
    // failed. Zero rows after a failure means that the case is settled in another way, such as by
    // a booking key.
    int repairRows() { return count(QStringLiteral("Card_AccountRepairRecords")); }
    // Makes the shop's next insert into (or update of) a table fail.
    void breakTable(const char *table, const char *event = "insert")
    {
        // The trigger sits in the shop's database alone, so the server still books while the local
        // write is aborted with "disk full". Its name is built as fail_table_event; tests that
        // mend the fault drop it by that name, so a change of the pattern has to be made there
        // too.
        m_db->exec(QStringLiteral("create trigger fail_%1_%2 before %2 on %1 begin select raise(abort, 'disk full'); end")
                       .arg(QString::fromLatin1(table), QString::fromLatin1(event)));
    }
    qint64 m = 0, c = 0;
};

TEST_F(DepositTest, ADepositSplitCreditsEveryAccountAndAnswersItsLines)
{
    // The first entry is a header for the whole list and not an item. The four items cover the
    // card's own money (ItemID -1), a time account bought with a package, and two accounts of
    // category 4 that are told apart by ACateID.
    QStringList lines{QStringLiteral("#alonepresent=1"),
                      line({{"ID", QStringLiteral("1")}, {"ItemID", QStringLiteral("-1")}, {"FundTime", QStringLiteral("0")},
                            {"Money", QStringLiteral("500")}, {"FundMoney", QStringLiteral("450")},
                            {"AlonePresent", QStringLiteral("1")}}),
                      line({{"ID", QStringLiteral("2")}, {"AccountCate", QStringLiteral("3")}, {"ItemID", QStringLiteral("501")},
                            {"FundTime", QStringLiteral("10")}, {"Money", QStringLiteral("300")}, {"FundMoney", QStringLiteral("270")},
                            {"PackageItemID", QStringLiteral("600")}, {"PackageLifeLimitDate", QStringLiteral("2027-12-31")}}),
                      line({{"ID", QStringLiteral("3")}, {"AccountCate", QStringLiteral("4")}, {"ItemID", QStringLiteral("0")},
                            {"ACateID", QStringLiteral("-1")}, {"FundTime", QStringLiteral("0")}, {"Money", QStringLiteral("60")},
                            {"FundMoney", QStringLiteral("0")}}),
                      line({{"ID", QStringLiteral("4")}, {"AccountCate", QStringLiteral("4")}, {"ItemID", QStringLiteral("0")},
                            {"ACateID", QStringLiteral("-2")}, {"FundTime", QStringLiteral("0")}, {"Money", QStringLiteral("20")},
                            {"FundMoney", QStringLiteral("0")}})};
    // The list is both input and output: on return the header is gone and each line carries the
    // ids the server answered with.
    mgr->AccountsFund(int(c), QStringLiteral("D1"), lines);

    const QString data = param(sentArgs(QStringLiteral("Card_AccountsFund_2")), "Data");
    // The attributes follow a fixed order and not that of the line: Money was given before
    // FundMoney but is sent after it.
    EXPECT_TRUE(data.startsWith(QStringLiteral("<?xml version='1.0' encoding='GB2312'?><Data><FundItems><FundItem ID=\"1\" "
                                               "ItemID=\"-1\" FundTime=\"0\" FundMoney=\"450\" Money=\"500\"/>")))
        << data.toStdString();
    EXPECT_TRUE(data.contains(QStringLiteral("<FundItem ID=\"2\" AccountCate=\"3\" ItemID=\"501\" FundTime=\"10\" FundMoney=\"270\" "
                                             "Money=\"300\" PackageItemID=\"600\" PackageLifeLimitDate=\"2027-12-31\"/>")));
    // AlonePresent was given on the first line, yet it must not travel as an attribute of the
    // item.
    EXPECT_FALSE(data.contains(QStringLiteral("AlonePresent")));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(line({{"ID", QStringLiteral("1")}, {"ItemID", QStringLiteral("-1")}, {"FundTime", QStringLiteral("0")},
                                          {"FundMoney", QStringLiteral("450")}, {"Money", QStringLiteral("500")}})
                                    + QStringLiteral(";accountdetailid=")))
        << lines[0].toStdString();
    // The ids a caller needs for later bookings are read from the returned line; the line that
    // bought a package gets a package id beside its account id.
    EXPECT_GT(param(lines[1], "AccountID").toInt(), 0);
    EXPECT_GT(param(lines[1], "PackageID").toInt(), 0);
    // Only the first item touches the card's money: 100 + 500 = 600, and its paid part 100 + 450 =
    // 550. The 300 of the time item stays in its own account.
    EXPECT_EQ(cardMoney(c), 600);
    EXPECT_EQ(cardFund(c), 550);
    // ACateID -1 feeds the card's cent balance with its 60, while the 20 sent under -2 is found in
    // the account named on the returned line.
    EXPECT_EQ(cardCent(c), 60);
    EXPECT_EQ(accountTimes(param(lines[1], "AccountID").toInt()), 10);
    EXPECT_EQ(accountMoney(param(lines[3], "AccountID").toInt()), 20);

    // Only a header: an empty request, and the list ends empty.
    QStringList header{QStringLiteral("#alonepresent=0")};
    mgr->AccountsFund(int(c), QStringLiteral("D2"), header);
    EXPECT_EQ(param(sentArgs(QStringLiteral("Card_AccountsFund_2")), "Data"),
              QStringLiteral("<?xml version='1.0' encoding='GB2312'?><Data><FundItems/></Data>"));
    EXPECT_TRUE(header.isEmpty());

    QStringList bad{line({{"ID", QStringLiteral("1")}, {"ItemID", QStringLiteral("-1")}, {"FundTime", QStringLiteral("0")},
                          {"Money", QStringLiteral("-5")}, {"FundMoney", QStringLiteral("0")}})};
    // A negative amount is refused and raised as an exception, and the balance stays at 600.
    EXPECT_EQ(raised([&] { mgr->AccountsFund(int(c), QStringLiteral("D3"), bad); }), text("服务端卡账户充值操作失败：充值金额有误"));
    EXPECT_EQ(cardMoney(c), 600);
}

TEST_F(DepositTest, MoneyAccountDepositAndWithdrawal)
{
    // The paid part may be smaller than the credited amount: 230 is credited for 200 paid, so the
    // balance goes to 330 and the paid part to 300.
    EXPECT_GT(mgr->MoneyAccountFund(int(c), QStringLiteral("D1"), 230, 200), 0);
    EXPECT_EQ(sentArgs(QStringLiteral("Card_MoneyAccountFund")),
              QStringLiteral("cardid=%1;billcode=D1;accountmoney=230;fundmoney=200").arg(c));
    EXPECT_EQ(cardMoney(c), 330);
    EXPECT_EQ(cardFund(c), 300);
    EXPECT_GT(mgr->MoneyAccountWithdrawal(int(c), QStringLiteral("W1"), 30), 0);
    EXPECT_EQ(cardMoney(c), 300);
    // Just above the balance of 300, to pin the limit to the cent. This refusal has its own
    // wording, different from the one for money that is there but was not paid in.
    EXPECT_EQ(raised([&] { mgr->MoneyAccountWithdrawal(int(c), QStringLiteral("W2"), 300.01); }), text("服务器请求失败：卡内余额不足"));
    // Only the paid money goes out, and the paid part falls with the balance.
    EXPECT_EQ(cardFund(c), 270);
    // The balance is still 300, but 30 of it came as a gift with the deposit, so 270 can be taken
    // out and 270.01 cannot.
    EXPECT_EQ(raised([&] { mgr->MoneyAccountWithdrawal(int(c), QStringLiteral("W3"), 270.01); }), text("服务器请求失败：可取金额不足"));
    EXPECT_GT(mgr->MoneyAccountWithdrawal(int(c), QStringLiteral("W4"), 270), 0);
    // After the 270 are gone the gift of 30 is left with a paid part of 0, so none of it could be
    // withdrawn.
    EXPECT_EQ(cardMoney(c), 30);
    EXPECT_EQ(cardFund(c), 0);
    EXPECT_GT(mgr->MoneyAccountFund(int(c), QStringLiteral("D3"), 270, 270), 0);
    // More paid than credited (20 against 10) is refused.
    EXPECT_EQ(raised([&] { mgr->MoneyAccountFund(int(c), QStringLiteral("D2"), 10, 20); }), text("会员卡储值账户存款失败：存款金额有误"));
    EXPECT_EQ(cardMoney(c), 300);
}

TEST_F(DepositTest, AWithdrawalRepaysTheCreditAndIsRecordedHere)
{
    // Gives the shop a last repayment bill of 000041, so that the next number, 000042, can be
    // foreseen in the request and in the stored record.
    m_db->exec(QStringLiteral("insert into Member_CreditAccountBackMoneyRecords (vhrBillCode) values ('000041')"));
    double fund = 0, money = 0;
    int withdrawal = 0;
    mgr->WithdrawalAndCreditBack(int(c), QStringLiteral("W1"), 50, fund, money, withdrawal);
    EXPECT_GT(withdrawal, 0);
    // Both amounts come back through reference parameters. The card held paid money alone, so the
    // 50 taken out is 50 of paid money too.
    EXPECT_EQ(money, 50);
    EXPECT_EQ(fund, 50);
    EXPECT_EQ(credit(m), -30);
    EXPECT_EQ(sentArgs(QStringLiteral("membercredit_withdrawalandcreditback")),
              QStringLiteral("cardid=%1;money=50;withdrawalbillcode=W1;backcreditbillcode=000042").arg(c));
    // One call leaves two local traces: the repayment record under the new bill number, and a pay
    // line of type 3 with the amount.
    EXPECT_EQ(count(QStringLiteral("Member_CreditAccountBackMoneyRecords"), QStringLiteral("vhrBillCode='000042'")), 1);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intType=3 and intPayMode=1 and decPayMoney=50")), 1);
    // The member owes 30 by now, so 31 is too much. The card could pay it, and its unchanged 50
    // shows that a refused repayment takes the withdrawal with it.
    EXPECT_EQ(raised([&] { mgr->WithdrawalAndCreditBack(int(c), QStringLiteral("W2"), 31, fund, money, withdrawal); }),
              text("还款金额超出会员挂账欠款"));
    EXPECT_EQ(cardMoney(c), 50);
}

TEST_F(DepositTest, AWithdrawalWhoseLocalRecordFailsSaysSoAndKeepsARepairRow)
{
    // The server's booking comes before this insert, so the failure strikes when the money has
    // already moved.
    breakTable("Member_CreditAccountBackMoneyRecords");
    double fund = 0, money = 0;
    int withdrawal = 0;
    EXPECT_EQ(raised([&] { mgr->WithdrawalAndCreditBack(int(c), QStringLiteral("W1"), 50, fund, money, withdrawal); }),
              text("会员卡取款还挂账已在服务端完成，但本地还款单保存失败，已记录待处理：disk full"));
    // The money did move on the server; the shop knows what to repair.
    EXPECT_EQ(cardMoney(c), 50);
    EXPECT_EQ(credit(m), -30);
    ASSERT_EQ(repairRows(), 1);
    const QString data = m_db->scalar(QStringLiteral("select vhrServerData from Card_AccountRepairRecords")).toString();
    // The out parameter is compared with the repair row although the call raised, so the
    // withdrawal id has to be set before the local write is tried.
    EXPECT_EQ(param(data, "WithdrawalID").toInt(), withdrawal);
    // The repayment table is empty here, so numbering starts at 000001.
    EXPECT_EQ(param(data, "BackCreditBillCode"), QStringLiteral("000001"));
    // The pay line must not stay behind alone when the repayment record could not be written.
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails")), 0);
}

TEST_F(DepositTest, ChangingADepositsPayMode)
{
    // Clears the table first, because stored() reads without a condition and relies on there being
    // a single line.
    auto payLine = [&](int mode, const QVariant &detail) {
        m_db->exec(QStringLiteral("delete from Sale_BillPayDetails"));
        m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intCardDetailID)"
                                  " values (2, 9, ?, 40, ?)"),
                   {mode, detail});
    };
    auto stored = [&] {
        // A missing detail is NULL in the row and is read as 0, so a cash line compares as (1, 0).
        return qMakePair(m_db->scalar(QStringLiteral("select intPayMode from Sale_BillPayDetails")).toInt(),
                         m_db->scalar(QStringLiteral("select ifnull(intCardDetailID,0) from Sale_BillPayDetails")).toInt());
    };

    // Cash to credit: booked on the member's credit, its detail stored.
    payLine(1, QVariant());
    // The arguments give the bill, the mode it has, the mode it gets, the amount and the credit
    // detail of the line, 0 while there is none. The 40 takes the member from -80 to -120.
    mgr->ChangeDepositPayMode(9, 1, 10, 40, 0, int(m), QStringLiteral("D1"));
    const auto credited = stored();
    EXPECT_EQ(credited.first, 10);
    EXPECT_GT(credited.second, 0);
    EXPECT_EQ(credit(m), -120);
    // Under the change's own key, kept on the line for its cancel.
    const QString changeKey = m_db->scalar(QStringLiteral("select vhrCreditBookingKey from Sale_BillPayDetails")).toString();
    EXPECT_FALSE(changeKey.isEmpty());

    // Credit to credit changes nothing.
    mgr->ChangeDepositPayMode(9, 10, 10, 40, credited.second, int(m), QStringLiteral("D1"));
    EXPECT_EQ(stored(), credited);
    EXPECT_EQ(credit(m), -120);

    // Credit to cash: the credit is cancelled and no detail is kept.
    mgr->ChangeDepositPayMode(9, 10, 1, 40, credited.second, int(m), QStringLiteral("D1"));
    EXPECT_EQ(stored(), qMakePair(1, 0));
    EXPECT_EQ(credit(m), -80);

    // Back to credit again: the server refuses the cancel of a cancelled
    // detail, so the shop's row stays as it was.
    payLine(10, credited.second);
    // The fresh line lacks the key of the original change; with it back, the line looks as it did
    // before the credit was cancelled.
    m_db->exec(QStringLiteral("update Sale_BillPayDetails set vhrCreditBookingKey=?"), {changeKey});
    EXPECT_EQ(raised([&] { mgr->ChangeDepositPayMode(9, 10, 6, 40, credited.second, int(m), QStringLiteral("D1")); }),
              text("该挂账明细已经撤销"));
    // Had the shop written mode 6 before asking the server, the line would now disagree with the
    // member's credit.
    EXPECT_EQ(stored(), credited);

    // Cash to credit whose local write fails: the credit is voided again.
    payLine(1, QVariant());
    breakTable("Sale_BillPayDetails", "update");
    EXPECT_EQ(raised([&] { mgr->ChangeDepositPayMode(9, 1, 10, 40, 0, int(m), QStringLiteral("D1")); }).contains(QStringLiteral("disk full")),
              true);
    // After the failed update both sides must stand where they began: -80 on the server and a cash
    // line without a detail here, with no repair row needed.
    EXPECT_EQ(credit(m), -80);
    EXPECT_EQ(stored(), qMakePair(1, 0));
    EXPECT_EQ(repairRows(), 0);
}

// A deposit's pay line changed to member credit whose answer never came:
// late (the server booked) or dropped (it did not). The change's key was
// written on the line before it was sent; the same change again, as the
// cashier is told, books once, and the next start asks after it.
struct LostCreditChange
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char *name;
    // True lets the server book and answer after the client has given up; false gives an HTTP
    // error with nothing booked. The client sees an unknown result in both cases.
    bool late;
    bool againByHand;   // else the next start
};

// Takes the parameter through WithParamInterface because DepositTest already brings the test base
// class; TestWithParam would bring in a second one.
class DepositCreditChange : public DepositTest, public ::testing::WithParamInterface<LostCreditChange>
{
protected:
    std::pair<int, int> stored()
    {
        return {m_db->scalar(QStringLiteral("select intPayMode from Sale_BillPayDetails")).toInt(),
                m_db->scalar(QStringLiteral("select ifnull(intCardDetailID,0) from Sale_BillPayDetails")).toInt()};
    }
};

TEST_P(DepositCreditChange, EndsWithTheCreditBookedOnceOrNotAtAll)
{
    m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney) values (2, 9, 1, 40)"));
    // The client waits 1 second while the late answer takes 4, so the call is sure to time out.
    // Both limits are raised again below, before calls that are meant to succeed.
    m_remote->svr->SetCallTimeoutMSec(1000);
    m_remote->svr->SetReceiveTimeoutMSec(1000);
    server().script(QStringLiteral("MemberCredit_GenerateConsumeDetail"),
                    GetParam().late ? ScriptedAnswer::late(4000, 1) : ScriptedAnswer::httpError(502, 1));
    const QString lost = raised([&] { mgr->ChangeDepositPayMode(9, 1, 10, 40, 0, int(m), QStringLiteral("D1")); });
    server().clearScripts();
    m_remote->svr->SetCallTimeoutMSec(10000);
    m_remote->svr->SetReceiveTimeoutMSec(10000);
    // The message must call the result unknown and not failed, because in the late case the member
    // has already been charged.
    EXPECT_TRUE(lost.startsWith(text("会员挂账的结果未知(单据号 D1)"))) << lost.toStdString();
    // The shop's line stays cash in both cases, even where the server's balance has gone to -120.
    EXPECT_EQ(stored(), std::make_pair(1, 0));
    EXPECT_EQ(credit(m), GetParam().late ? -120 : -80);
    EXPECT_EQ(repairRows(), 0);

    if (GetParam().againByHand) {
        // The arguments are those of the lost call. In the late case the credit is at -120 already
        // and must stay there; in the dropped case this is the call that books it.
        mgr->ChangeDepositPayMode(9, 1, 10, 40, 0, int(m), QStringLiteral("D1"));
    } else {
        // Stands for what the next start does: it asks the server about the change left open,
        // settles the line by the answer and returns a text for the cashier.
        const QStringList texts = mgr->ResolveOpenDepositCreditChanges();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts.first(), GetParam().late ? text("充值单【D1】结果未知的改为会员挂账(40.00元)已在服务器上记账，本机已补记。")
                                                 : text("充值单【D1】结果未知的改为会员挂账没有在服务器上记账，付款方式没有改变。"));
        // Once settled, a change is not reported again.
        EXPECT_TRUE(mgr->ResolveOpenDepositCreditChanges().isEmpty());
        // Here the server had booked nothing, so the line is still cash and the change is made
        // anew. From then on all four cases share the same end.
        if (!GetParam().late) {
            EXPECT_EQ(stored(), std::make_pair(1, 0));
            mgr->ChangeDepositPayMode(9, 1, 10, 40, 0, int(m), QStringLiteral("D1"));
        }
    }
    // Paid by credit once, its detail on the line.
    const auto credited = stored();
    EXPECT_EQ(credited.first, 10);
    EXPECT_GT(credited.second, 0);
    // 40 booked once on top of -80; a second booking would show as -160.
    EXPECT_EQ(credit(m), -120);
    EXPECT_TRUE(mgr->ResolveOpenDepositCreditChanges().isEmpty());
    // Back to cash, the credit goes back under the change's own key.
    mgr->ChangeDepositPayMode(9, 10, 1, 40, credited.second, int(m), QStringLiteral("D1"));
    EXPECT_EQ(credit(m), -80);
    EXPECT_EQ(stored(), std::make_pair(1, 0));
    EXPECT_TRUE(mgr->ResolveOpenDepositCreditChanges().isEmpty());
}

// The two flags in their four combinations.
const LostCreditChange kLostCreditChanges[] = {
    {"LateAgainByHand", true, true},
    {"DroppedAgainByHand", false, true},
    {"LateNextStart", true, false},
    {"DroppedNextStart", false, false},
};

// The generator puts each case's name into the test name, so a failure reads as LateNextStart and
// not as an index.
INSTANTIATE_TEST_SUITE_P(Answers, DepositCreditChange, ::testing::ValuesIn(kLostCreditChanges),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DepositTest, MemberCreditRepaymentRecordedHere)
{
    // Repaying 30 lifts the credit from -80 to -50.
    const int bill = mgr->MemberCreditBackMoney(int(m), QStringLiteral("000001"), QString(), 0, 1, 30, QDate(2026, 12, 14));
    EXPECT_GT(bill, 0);
    EXPECT_EQ(credit(m), -50);
    EXPECT_GT(m_db->scalar(QStringLiteral("select intExtraID from Sale_BillPayDetails where intType=3")).toInt(), 0);

    // The bill cannot be written after the server booked: the journal row
    // stays with the run's key, and the same repayment again once the fault
    // is mended books nothing more and writes the bill.
    breakTable("Sale_BillPayDetails");
    const QString failed =
        raised([&] { mgr->MemberCreditBackMoney(int(m), QStringLiteral("000002"), QString(), 0, 1, 20, QDate(2026, 12, 14)); });
    EXPECT_TRUE(failed.startsWith(text("挂账还款已在服务端完成(单据号 000002)，但本地还款单保存失败：disk full"))) << failed.toStdString();
    EXPECT_EQ(credit(m), -30);
    // The count is that of the first repayment alone: the record of the failed one must not stay
    // without its pay line.
    EXPECT_EQ(count(QStringLiteral("Member_CreditAccountBackMoneyRecords")), 1);
    EXPECT_EQ(count(QStringLiteral("Member_CreditRepayJournal")), 1);
    m_db->exec(QStringLiteral("drop trigger fail_Sale_BillPayDetails_insert"));
    // Called with bill number 000003, yet the open repayment is finished under 000002, the number
    // it was first sent with. The credit stays at -30; a second booking would make it -10.
    EXPECT_GT(mgr->MemberCreditBackMoney(int(m), QStringLiteral("000003"), QString(), 0, 1, 20, QDate(2026, 12, 14)), 0);
    EXPECT_EQ(credit(m), -30);
    EXPECT_EQ(count(QStringLiteral("Member_CreditAccountBackMoneyRecords")), 2);
    EXPECT_EQ(count(QStringLiteral("Member_CreditAccountBackMoneyRecords"), QStringLiteral("vhrBillCode='000002'")), 1);
    EXPECT_EQ(count(QStringLiteral("Member_CreditRepayJournal")), 0);
    EXPECT_EQ(repairRows(), 0);
}

// Adds a settled bill whose one entry is a package with two parts: 6 uses of item 11 for 300, and
// 100 of plain money. The global keys are needed because the server is addressed by 600 and 501,
// not by the shop's 10 and 11.
class PackageAccountsTest : public DepositTest
{
protected:
    void SetUp() override
    {
        DepositTest::SetUp();
        globalKey(10, 600);
        globalKey(11, 501);
        m_db->exec(QStringLiteral("insert into Sale_Bill (intID, vhrBillCode, intCardID, intIsAccount, intBackOut) values (5, 'S0005', ?, 1, 0)"),
                   {c});
        m_db->exec(QStringLiteral("insert into Sale_BillEntry (intID, intBillID, intItemID) values (50, 5, 10)"));
        m_db->exec(QStringLiteral("insert into Sale_PackageInnerItems (intID, intSaleEntryID, intType, intItemID, decAmount, decMoney,"
                                  " decFundMoney) values (70, 50, 1, 11, 6, 300, 240), (71, 50, 2, 0, 0, 100, 80)"));
    }
};

TEST_F(PackageAccountsTest, ASettledBillsPackagesBecomeAccountsOfTheCard)
{
    mgr->FundBillPackages(5);
    // Only the plain money part reaches the card's balance, 100 + 100 = 200; the 300 belongs to
    // the time account.
    EXPECT_EQ(cardMoney(c), 200);
    // The ids answered by the server are written back to the inner items and, for the package, to
    // the bill's entry. A later void finds its bookings through them.
    const int detail = m_db->scalar(QStringLiteral("select intAccountDetailID from Sale_PackageInnerItems where intID=70")).toInt();
    EXPECT_GT(detail, 0);
    EXPECT_EQ(count(QStringLiteral("Card_AccountOperateResultDetails"), QStringLiteral("intBillID=5 and intType=2")), 2);
    const int package = m_db->scalar(QStringLiteral("select intBuyPackageID from Sale_BillEntry where intID=50")).toInt();
    EXPECT_GT(package, 0);

    // Sent under the bill's own key, kept before the call.
    const QString key = m_db->scalar(QStringLiteral("select max(vhrBookingKey) from Sale_PackageInnerItems")).toString();
    EXPECT_FALSE(key.isEmpty());
    EXPECT_EQ(param(sentArgs(QStringLiteral("Card_AccountsFund_2")), "BookingKey"), key);

    // Revoking the bill voids them on the server, naming the key; done
    // again (its answer lost), the server's "cancelled already" is the void
    // done, and nothing more is taken.
    mgr->BlankOutBillPackages(5);
    // Back to the 100 the card had before the bill.
    EXPECT_EQ(cardMoney(c), 100);
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT Status FROM SvrCardPackages WHERE ID=?"), {package}).toInt(), 1);
    EXPECT_TRUE(param(sentArgs(QStringLiteral("card_billpackageblankout")), "Data")
                    .contains(QStringLiteral("BookingKey=\"%1\"").arg(key)));
    mgr->BlankOutBillPackages(5);
    EXPECT_EQ(cardMoney(c), 100);
}

// The shop's record fails after the server credited: the booking stands
// under the bill's key, said so, and sent again once the fault is mended it
// is written back with nothing more booked.
TEST_F(PackageAccountsTest, ALocalFailureAfterTheServerCreditedIsWrittenBackUnderItsKey)
{
    breakTable("Card_AccountOperateResultDetails");
    EXPECT_TRUE(raised([&] { mgr->FundBillPackages(5); }).startsWith(text("会员卡的套餐已在服务端充值，但本地记录保存失败：disk full")));
    EXPECT_EQ(cardMoney(c), 200);
    // The server's 200 stands while no inner item has a detail id. The bill therefore looks
    // unfunded here, and the key alone tells a repeat from a new booking.
    EXPECT_EQ(count(QStringLiteral("Sale_PackageInnerItems"), QStringLiteral("ifnull(intAccountDetailID,0)<>0")), 0);
    EXPECT_EQ(repairRows(), 0);
    m_db->exec(QStringLiteral("drop trigger fail_Card_AccountOperateResultDetails_insert"));
    // Sends the open bill again under its kept key; the server's answer supplies the ids which the
    // failed write had lost.
    const QStringList texts = mgr->ResolveOpenBillPackages();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first(), text("账单【S0005】结果未知的会员卡套餐已在服务器上充值，本机已补记。"));
    EXPECT_EQ(cardMoney(c), 200);
    EXPECT_EQ(count(QStringLiteral("Sale_PackageInnerItems"), QStringLiteral("ifnull(intAccountDetailID,0)<>0")), 2);
    EXPECT_TRUE(mgr->ResolveOpenBillPackages().isEmpty());
    // Funding a bill that is already written back must change neither the balance nor the number
    // of result rows.
    mgr->FundBillPackages(5);
    EXPECT_EQ(cardMoney(c), 200);
    EXPECT_EQ(count(QStringLiteral("Card_AccountOperateResultDetails"), QStringLiteral("intBillID=5 and intType=2")), 2);
}

// A bill settled by an earlier version, whose packages went without a key,
// is voided by the ids written back, as then.
TEST_F(PackageAccountsTest, AnEarlierVersionsKeylessPackagesAreVoidedByTheirIds)
{
    // Walks through the steps of funding by hand, without a key. The order matters: AccountsFund
    // puts the answered ids into the lines, and SetPackageItemAccounts stores them from there.
    QStringList lines;
    int card = 0;
    QString code;
    m_dao->GetBillPackageItems(5, card, lines, code);
    mgr->AccountsFund(card, code, lines);
    m_dao->SetPackageItemAccounts(5, lines);
    EXPECT_EQ(cardMoney(c), 200);
    mgr->BlankOutBillPackages(5);
    EXPECT_EQ(cardMoney(c), 100);
    EXPECT_FALSE(param(sentArgs(QStringLiteral("card_billpackageblankout")), "Data").contains(QStringLiteral("BookingKey")));
    // Without a key the server's "cancelled already" comes through as an error, where the keyed
    // void takes it as done.
    EXPECT_EQ(raised([&] { mgr->BlankOutBillPackages(5); }), text("该账户明细已经撤销"));
}

TEST_F(PackageAccountsTest, BillsWithoutCardOrPackagesSendNothing)
{
    // Bill 6 has no card and bill 7 has a card but no entries: two separate reasons to send
    // nothing.
    m_db->exec(QStringLiteral("insert into Sale_Bill (intID, vhrBillCode, intCardID, intIsAccount, intBackOut) values (6, 'S0006', 0, 1, 0)"));
    m_db->exec(QStringLiteral("insert into Sale_Bill (intID, vhrBillCode, intCardID, intIsAccount, intBackOut) values (7, 'S0007', ?, 1, 0)"),
               {c});
    const int calls = server().receivedCount(QStringLiteral("CommonRemoteCall"));
    mgr->FundBillPackages(6);
    mgr->FundBillPackages(7);
    mgr->BlankOutBillPackages(7);
    EXPECT_EQ(server().receivedCount(QStringLiteral("CommonRemoteCall")), calls);
}

TEST_F(DepositTest, CountCardDepositsBuyWholeUsesOnly)
{
    const qint64 type = cardType(2);
    // A price of 30 per use. The rest of a deposit is neither rounded up nor carried over to the
    // next one.
    svrExec(QStringLiteral("UPDATE SvrCardTypes SET TimeMoney=30, TimeRate=1 WHERE ID=?"), {type});
    // From here on the name hides the fixture's count() method, so rows are counted through
    // svrScalar in this test.
    const qint64 count = card(type, 0, 0, 0);
    struct Case
    {
        double money;
        int times;
    };
    int expected = 0;
    // The replies give the running total 1, 2, 4, 4. The rests of 20 and 29.99 would buy one more
    // use if they were added up, so they must not be.
    for (const Case &k : {Case{50, 1}, Case{59.99, 1}, Case{60, 2}, Case{29.99, 0}}) {
        const QString reply = m_remote->svr->Member_AccountSufficient(12, int(count), k.money, k.money, QStringLiteral("D"),
                                                                      QString(), QString());
        expected += k.times;
        EXPECT_TRUE(reply.contains(QStringLiteral("<TimeSurplus Value=\"%1\"/>").arg(expected))) << reply.toStdString();
    }
    // A count card without a price per use refuses deposits.
    svrExec(QStringLiteral("UPDATE SvrCardTypes SET TimeMoney=0 WHERE ID=?"), {type});
    const QString refused = m_remote->svr->Member_AccountSufficient(12, int(count), 30, 30, QStringLiteral("D"), QString(), QString());
    EXPECT_TRUE(refused.contains(text("计次卡每次金额必须大于0"))) << refused.toStdString();
    // The refused deposit leaves the 4 uses as they were.
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT TimeSurplus FROM SvrCards WHERE ID=?"), {count}).toInt(), expected);
}

// A package bought on a card type without a life limit sends no last day of
// use. Its time item is usable wherever it is read: in the card's account
// set and in the old style's time-item list, as is an account an older
// server stored with a NULL last day and one made by moving uses out of the
// money account. A last day gone by still reads as nothing usable.
TEST_F(DepositTest, AnAccountWithoutALastDayIsUsableWhereverItIsRead)
{
    // The old style lists only items this shop knows, so without this pair the second half of the
    // test would find no account.
    globalKey(11, 501);
    QStringList lines{line({{"ID", QStringLiteral("1")}, {"AccountCate", QStringLiteral("3")}, {"ItemID", QStringLiteral("501")},
                            {"FundTime", QStringLiteral("1")}, {"Money", QStringLiteral("10")}, {"FundMoney", QStringLiteral("10")},
                            {"PackageItemID", QStringLiteral("600")}})};
    mgr->AccountsFund(int(c), QStringLiteral("D1"), lines);
    const qint64 fresh = param(lines[0], "AccountID").toLongLong();
    ASSERT_GT(fresh, 0);
    // Stored in its one form: '' for no limit, never NULL.
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT typeof(LifeLimitDate) || ':' || ifnull(LifeLimitDate, '') FROM SvrCardAccounts"
                                       " WHERE ID=?"),
                        {fresh})
                  .toString(),
              QStringLiteral("text:"));
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT typeof(LifeLimitDate) FROM SvrCardPackages WHERE CardID=?"), {c}).toString(),
              QStringLiteral("text"));
    // The card has no account for item 502 yet, so this move creates one, by another path than the
    // deposit.
    mgr->TimeItemsTimeChange(int(c), {line({{"ItemID", QStringLiteral("502")}, {"Time", QStringLiteral("1")},
                                            {"AccountMoney", QStringLiteral("5")}})});
    // Has to run before the next lines, which store a NULL on purpose.
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT count(*) FROM SvrCardAccounts WHERE CardID=? AND LifeLimitDate IS NULL"), {c}).toInt(),
              0);

    const qint64 older = account(c, 3, 501, 0, 20, 20, 2);
    svrExec(QStringLiteral("UPDATE SvrCardAccounts SET LifeLimitDate=NULL WHERE ID=?"), {older});
    const qint64 expired = account(c, 3, 501, 0, 30, 30, 3);
    svrExec(QStringLiteral("UPDATE SvrCardAccounts SET LifeLimitDate='2001-01-01' WHERE ID=?"), {expired});

    // One use was bought, two were stored under the NULL date and three have run out, so a value
    // mixed up between accounts would show.
    const struct { qint64 account; double usable; } cases[] = {{fresh, 1}, {older, 2}, {expired, 0}};
    const QDomDocument set = mgr->GetAccountCateInfoSet(int(c));
    MemTable t;
    Tvx_XMLTools::DefineFieldsFromXml(set.documentElement().firstChildElement(QStringLiteral("RecordSet")), t);
    Tvx_XMLTools::LoadDataSetFromXml(set.documentElement().firstChildElement(QStringLiteral("RecordSet")), t);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.account);
        // Without this flag an account missing from the set would skip the check inside the loop
        // and pass unnoticed.
        bool seen = false;
        for (int r = 0; r < t.rowCount(); ++r) {
            if (t.valueAt(r, t.fieldIndex(QStringLiteral("intAccountID"))).toLongLong() != k.account)
                continue;
            seen = true;
            EXPECT_EQ(t.valueAt(r, t.fieldIndex(QStringLiteral("decTimeSurplus2"))).toDouble(), k.usable);
        }
        EXPECT_TRUE(seen);
    }

    // The old style's time items of the bound card.
    mgr->BindCard(int(c));
    const auto items = mgr->CopyBoundTimeItems();
    ASSERT_TRUE(items.has_value());
    for (const auto &k : cases) {
        SCOPED_TRACE(k.account);
        bool seen = false;
        for (const QString &item : items->lines) {
            if (param(item, "intAccountID").toLongLong() != k.account)
                continue;
            seen = true;
            // The lines hold their names in lower case, so param() has to match names without
            // regard to case.
            EXPECT_EQ(param(item, "decValidSurplusTime").toDouble(), k.usable) << item.toStdString();
        }
        EXPECT_TRUE(seen);
    }
}
