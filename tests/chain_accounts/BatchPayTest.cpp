#include "AccountFixture.h"

#include "server/ScriptedAnswer.h"

using namespace quellix;
using namespace quellix::test;

// Holds the ids of the member, the card and its two sub-accounts. The expected figures in the
// tests are worked out from the opening amounts set here, so changing one amount shifts results
// throughout the tests.
class BatchPayTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The member comes first because the card needs its id, and the card before its
        // sub-accounts for the same reason. The member may owe up to 500. The card opens with 300
        // money, of which 200 is fund, and 50 points.
        m = member(text("王五"), 0, 500);
        c = card(cardType(3, 50), m, 300, 200, 50);
        // The present account opens with 40. The time-item account opens with 4 uses worth 100, of
        // which 90 is fund.
        present = account(c, 6, 0, 0, 40, 0, 0, -2);
        timeItem = account(c, 3, 501, 0, 100, 90, 4);
    }
    // Builds a fresh list on each call, because a successful batch writes answers into the lines
    // it is given. More uses than the 4 on the account make the third line fail.
    QStringList payList(int uses = 1)
    {
        // This whole parameter line is nested as the value of PayTimeSet in the third pay line,
        // and its answers come back inside that same value.
        const QString times = line({{"ID", QStringLiteral("1")}, {"AccountID", QString::number(timeItem)},
                                    {"Time", QString::number(uses)}, {"Money", QStringLiteral("25")}});
        // This local hides the fixture's card() helper for the rest of the method, so no card can
        // be opened below it.
        const QString card = QString::number(c);
        // Mode 1 lines pay: PayMode 2 takes card money, 3 points, 7 uses, 10 member credit and 11
        // the present account. Mode 2 lines earn points for the payment whose ID they repeat, and
        // the Mode 3 line asks for the point balance. Position matters, since the request carries
        // it as Index and the tests address lines by it.
        return {line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("11")}, {"PayMode", QStringLiteral("2")},
                      {"CardID", card}, {"PayMoney", QStringLiteral("120")}}),
                line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("12")}, {"PayMode", QStringLiteral("3")},
                      {"CardID", card}, {"PayMoney", QStringLiteral("5")}, {"CentDesc", QStringLiteral("20")}}),
                line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("13")}, {"PayMode", QStringLiteral("7")},
                      {"CardID", card}, {"BillCode", QStringLiteral("S1")}, {"PayTimeSet", times + QStringLiteral("\r\n")}}),
                line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("14")}, {"PayMode", QStringLiteral("10")},
                      {"MemberID", QString::number(m)}, {"PayMoney", QStringLiteral("30")}}),
                line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("15")}, {"PayMode", QStringLiteral("11")},
                      {"CardID", card}, {"PayMoney", QStringLiteral("10")}}),
                line({{"Mode", QStringLiteral("2")}, {"ID", QStringLiteral("11")}, {"PayMode", QStringLiteral("2")},
                      {"CardID", card}, {"PayMoney", QStringLiteral("200")}, {"RealMoney", QStringLiteral("20")}}),
                line({{"Mode", QStringLiteral("2")}, {"ID", QStringLiteral("12")}, {"PayMode", QStringLiteral("3")},
                      {"CardID", card}, {"PayMoney", QStringLiteral("5")}}),
                line({{"Mode", QStringLiteral("3")}, {"ID", QStringLiteral("0")}, {"InfoCate", QStringLiteral("centbalance")},
                      {"CardID", card}})};
    }
    // Every balance the batch touches.
    QList<double> balances()
    {
        // The order is card money, fund, points, time-item money, uses, present money, credit. The
        // fixture starts at 300, 200, 50, 100, 4, 40, 0, and expected lists must keep this order.
        return {cardMoney(c), cardFund(c), cardCent(c), accountMoney(timeItem), accountTimes(timeItem),
                accountMoney(present), credit(m)};
    }
    // Counts the shop's local records of bookings that still have to be checked against the
    // server; a clean success or a plain refusal leaves it at 0.
    int repairRows() { return count(QStringLiteral("Card_AccountRepairRecords")); }

    qint64 m = 0, c = 0, present = 0, timeItem = 0;
};

// Follows the eight lines through one booking: the balances first, then the request, then the
// answers in the lines.
TEST_F(BatchPayTest, OneRequestBooksEveryPaymentAndWritesTheAnswersBack)
{
    QStringList pay = payList();
    mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B1}"), false, 0.5, pay);

    // Money is 300-120=180 and points are 50-20+100=130. Fund falls only by 20, because the 100 of
    // card money that is not fund is used up first. The figures are whole numbers, so the exact
    // comparison of doubles holds.
    EXPECT_EQ(balances(), (QList<double>{180, 180, 130, 75, 3, 30, -30}));
    const QString sent = sentArgs(QStringLiteral("Card_BatchPay"));
    // Pins the order of the parameters as well as their values. The name goes out as "data" and is
    // read below as "Data", so param() does not depend on case.
    EXPECT_TRUE(sent.startsWith(line({{"DoTest", QStringLiteral("0")}, {"BillCode", QStringLiteral("S1")},
                                      {"GUID", QStringLiteral("{B1}")}, {"AddCentByRealMoney", QStringLiteral("0")},
                                      {"AddCentRate", QStringLiteral("0.5")}, {"CheckDoublePay", QStringLiteral("true")}})
                                + QStringLiteral(";data=")))
        << sent.toStdString();
    const QString data = param(sent, "Data");
    EXPECT_TRUE(data.startsWith(QStringLiteral("<?xml version='1.0' encoding='GB2312'?><Data><PayItems><PayItem Index=\"0\" "
                                               "Mode=\"1\" ID=\"11\" PayMode=\"2\" CardID=\"%1\" PayMoney=\"120\"/>")
                                    .arg(c)))
        << data.toStdString();
    EXPECT_TRUE(data.contains(QStringLiteral("<PayItem Index=\"2\" Mode=\"1\" ID=\"13\" PayMode=\"7\" CardID=\"%1\"><TimeItems>"
                                             "<TimeItem Index=\"0\" AccountID=\"%2\" Time=\"1\" Money=\"25\"/></TimeItems></PayItem>")
                                  .arg(c)
                                  .arg(timeItem)));
    // The points are worked out before sending: 200 at rate 0.5 gives 100, sent as PayMoney. The
    // RealMoney of 20 is not used, since AddCentByRealMoney is 0.
    EXPECT_TRUE(data.contains(QStringLiteral("<PayItem Index=\"5\" Mode=\"2\" CardID=\"%1\" PayMoney=\"100\" ID=\"11\"/>").arg(c)));
    EXPECT_FALSE(data.contains(QStringLiteral("Index=\"6\"")));
    EXPECT_TRUE(data.contains(QStringLiteral("<PayItem Index=\"7\" Mode=\"3\" ID=\"0\" InfoCate=\"centbalance\" CardID=\"%1\"/>").arg(c)));

    EXPECT_GT(param(pay[0], "DetailID").toInt(), 0);
    // RealMoney is the fund part of the payment: 120 less the 100 that is not fund.
    EXPECT_EQ(param(pay[0], "RealMoney"), QStringLiteral("20"));
    EXPECT_EQ(param(pay[0], "AccountMoney"), QStringLiteral("120"));
    EXPECT_EQ(param(pay[0], "MoneySurplus"), QStringLiteral("180"));
    EXPECT_GT(param(pay[1], "DetailID").toInt(), 0);
    EXPECT_TRUE(param(pay[1], "MoneySurplus").isEmpty());
    const QString timeLine = param(pay[2], "PayTimeSet").trimmed();
    EXPECT_GT(param(timeLine, "DetailID").toInt(), 0);
    // The same split on the time-item account: 100 less 90 fund leaves 10 to use first, so 15 of
    // the 25 comes out of fund.
    EXPECT_EQ(param(timeLine, "FundMoney"), QStringLiteral("15"));
    EXPECT_EQ(param(timeLine, "AccountMoney"), QStringLiteral("25"));
    EXPECT_EQ(param(timeLine, "MoneySurplus"), QStringLiteral("75"));
    EXPECT_EQ(param(timeLine, "TimeSurplus"), QStringLiteral("3"));
    EXPECT_EQ(param(timeLine, "InBalance"), QStringLiteral("0"));
    EXPECT_EQ(param(timeLine, "AccountCate"), QStringLiteral("3"));
    EXPECT_EQ(param(pay[3], "RealMoney"), QStringLiteral("0"));
    EXPECT_EQ(param(pay[4], "MoneySurplus"), QStringLiteral("30"));
    EXPECT_EQ(param(pay[5], "AddCent"), QStringLiteral("100"));
    EXPECT_GT(param(pay[5], "AddCentDetailID").toInt(), 0);
    // The line that was not sent gets no answer either.
    EXPECT_TRUE(param(pay[6], "AddCent").isEmpty());
    // The query sits last in the batch and sees the lines before it: 50, less 20 paid, plus 100
    // earned.
    EXPECT_EQ(param(pay[7], "Value"), QStringLiteral("130"));
}

// A trial returns the same split as a real booking, but with DetailID 0, so its lines hold nothing
// that could be cancelled later.
TEST_F(BatchPayTest, ATrialWorksTheFiguresOutAndBooksNothing)
{
    const QList<double> before = balances();
    QStringList pay = payList();
    mgr->BatchPay(true, QStringLiteral("S1"), QStringLiteral("{B1}"), false, 0.5, pay);
    EXPECT_EQ(balances(), before);
    EXPECT_EQ(param(pay[0], "RealMoney"), QStringLiteral("20"));
    EXPECT_EQ(param(pay[0], "DetailID"), QStringLiteral("0"));
    EXPECT_EQ(param(sentArgs(QStringLiteral("Card_BatchPay")), "DoTest"), QStringLiteral("1"));
    EXPECT_EQ(repairRows(), 0);
}

// One bad line must undo the whole batch, including the good lines before it in the list.
TEST_F(BatchPayTest, ARefusedItemLeavesEveryBalanceAsItWas)
{
    struct Case
    {
        const char *what;
        std::function<void(QStringList &)> change;
        const char *message;
    };
    // Each case goes just past one limit: 5 uses of 4, 300.01 of 300, 51 points of 50, 501 of 500
    // credit, 41 of 40 present money. The remaining lines stay payable, so the message can only
    // come from the changed one.
    const QList<Case> cases{
        {"uses", [&](QStringList &p) { p = payList(5); }, "本次结算请求失败：卡内剩余次数不足"},
        {"money", [](QStringList &p) { Tvx_StrTools::SetParamValue(p[0], QStringLiteral("PayMoney"), QStringLiteral("300.01")); },
         "本次结算请求失败：卡内余额不足"},
        {"points", [](QStringList &p) { Tvx_StrTools::SetParamValue(p[1], QStringLiteral("CentDesc"), QStringLiteral("51")); },
         "本次结算请求失败：卡内积分不足"},
        {"credit", [](QStringList &p) { Tvx_StrTools::SetParamValue(p[3], QStringLiteral("PayMoney"), QStringLiteral("501")); },
         "本次结算请求失败：超出会员挂账额度"},
        {"present", [](QStringList &p) { Tvx_StrTools::SetParamValue(p[4], QStringLiteral("PayMoney"), QStringLiteral("41")); },
         "本次结算请求失败：卡赠送账户余额不足"},
    };
    const QList<double> before = balances();
    for (const Case &k : cases) {
        QStringList pay = payList();
        k.change(pay);
        // Copied after the change and before the call, to show that a refusal writes no partial
        // answers into the caller's lines.
        const QStringList sent = pay;
        EXPECT_EQ(raised([&] { mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B1}"), false, 0.5, pay); }),
                  text(k.message))
            << k.what;
        EXPECT_EQ(balances(), before) << k.what;
        EXPECT_EQ(pay, sent) << k.what;
    }
    EXPECT_EQ(liveDetails(), 0);
    EXPECT_EQ(repairRows(), 0);
}

// Runs a bill through booking, refused repeat, cancel, refused second cancel and new booking. The
// cancel has to release the bill as well as restore the balances.
TEST_F(BatchPayTest, ASecondBatchOfTheSameBillIsADoublePaymentUntilCancelled)
{
    QStringList pay = payList();
    mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B1}"), false, 0.5, pay);
    QStringList again = payList();
    EXPECT_EQ(raised([&] { mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B1}"), false, 0.5, again); }),
              text("本次结算请求失败：该账单已经结算过，不能重复结算"));

    // The pay frame's cancel list: the stored details, the time items
    // through their pay line's local rows.
    const QString timeLine = param(pay[2], "PayTimeSet").trimmed();
    // A use payment is cancelled by its local pay detail, not by a card detail. This row links pay
    // detail 77 to the account detail the server returned, and the cancel looks the number up
    // through it.
    m_db->exec(QStringLiteral("insert into Sale_PayItemTimeDetails (intPayDetailID, intAccountDetailID) values (77, ?)"),
               {param(timeLine, "DetailID").toInt()});
    const QStringList cancel{
        line({{"Mode", QStringLiteral("1")}, {"PayMode", QStringLiteral("2")}, {"CardDetailID", param(pay[0], "DetailID")}}),
        line({{"Mode", QStringLiteral("1")}, {"PayMode", QStringLiteral("3")}, {"CardDetailID", param(pay[1], "DetailID")}}),
        line({{"Mode", QStringLiteral("1")}, {"PayMode", QStringLiteral("7")}, {"PayDetailID", QStringLiteral("77")}}),
        line({{"Mode", QStringLiteral("1")}, {"PayMode", QStringLiteral("10")}, {"CardDetailID", param(pay[3], "DetailID")}}),
        line({{"Mode", QStringLiteral("1")}, {"PayMode", QStringLiteral("11")}, {"CardDetailID", param(pay[4], "DetailID")}}),
        line({{"Mode", QStringLiteral("2")}, {"PayMode", QStringLiteral("2")}, {"AddCentDetailID", param(pay[5], "AddCentDetailID")}})};
    mgr->BatchPayCancel(cancel);
    EXPECT_EQ(balances(), (QList<double>{300, 200, 50, 100, 4, 40, 0}));
    // Details already cancelled are refused, so repeating a cancel cannot credit the card twice.
    EXPECT_EQ(raised([&] { mgr->BatchPayCancel(cancel); }), text("在服务端取消结算失败: 该账户明细已经撤销"));
    EXPECT_EQ(balances(), (QList<double>{300, 200, 50, 100, 4, 40, 0}));

    // The list refused earlier can be sent as it is, because the refusal left it unchanged.
    mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B1}"), false, 0.5, again);
    EXPECT_EQ(cardMoney(c), 180);
}

// The client-affirm setting sends the double-pay check off; the server
// still books a bill's batch once while it stands.
TEST_F(BatchPayTest, TheClientAffirmSettingTurnsTheDoublePayCheckOff)
{
    mgr->SetClientAffirm(true);
    QStringList one{line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("1")}, {"PayMode", QStringLiteral("2")},
                          {"CardID", QString::number(c)}, {"PayMoney", QStringLiteral("10")}})};
    // Copied before the first call, which writes its answers into the other list.
    QStringList two = one;
    mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B2}"), false, 0, one);
    EXPECT_EQ(param(sentArgs(QStringLiteral("Card_BatchPay")), "CheckDoublePay"), QStringLiteral("false"));
    EXPECT_EQ(raised([&] { mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B2}"), false, 0, two); }),
              text("本次结算请求失败：该账单已经结算过，不能重复结算"));
    // One payment of 10 from 300; the second did not go through.
    EXPECT_EQ(cardMoney(c), 290);
}

TEST_F(BatchPayTest, EdgesOfTheRequest)
{
    // Only points of a points payment: an empty PayItems still goes.
    QStringList points{line({{"Mode", QStringLiteral("2")}, {"PayMode", QStringLiteral("3")}, {"CardID", QString::number(c)},
                             {"PayMoney", QStringLiteral("8")}})};
    // The line earns points on a points payment, so it is dropped and no item remains.
    mgr->BatchPay(false, QStringLiteral("S2"), QStringLiteral("{B3}"), false, 1, points);
    EXPECT_EQ(param(sentArgs(QStringLiteral("Card_BatchPay")), "Data"),
              QStringLiteral("<?xml version='1.0' encoding='GB2312'?><Data><PayItems/></Data>"));

    // A cancel of a time-item payment without local rows sends an empty list.
    mgr->BatchPayCancel({line({{"Mode", QStringLiteral("1")}, {"PayMode", QStringLiteral("7")}, {"PayDetailID", QStringLiteral("5")}})});
    EXPECT_EQ(param(sentArgs(QStringLiteral("Card_BatchPayCancel")), "Data"),
              QStringLiteral("<?xml version='1.0' encoding='GB2312'?><Data><PayItems><PayItem Mode=\"1\" PayMode=\"7\">"
                             "<TimeItems/></PayItem></PayItems></Data>"));

    // A bad number in a line fails before anything is sent.
    const int calls = sentCount(QStringLiteral("Card_BatchPay"));
    // The count is taken just before, because this test has already sent one batch.
    QStringList bad{line({{"Mode", QStringLiteral("x")}})};
    EXPECT_EQ(raised([&] { mgr->BatchPay(false, QStringLiteral("S2"), QString(), false, 1, bad); }),
              QStringLiteral("本次结算请求失败：'x' is not a valid integer value"));
    EXPECT_EQ(sentCount(QStringLiteral("Card_BatchPay")), calls);
}

// Covers the case where the shop cannot know whether the server booked. The repair row keeps the
// GUID and the operation name, so that the booking can be looked for later.
TEST_F(BatchPayTest, ALostReplyLeavesARepairRowAndTheRetryIsRefused)
{
    // The client gives up after 500 ms while the answer is held for 2500 ms, so the call fails
    // here although the booking goes through.
    m_remote->svr->SetCallTimeoutMSec(500);
    server().script(QStringLiteral("CommonRemoteCall"), ScriptedAnswer::delay(2500));
    QStringList pay = payList();
    const QString message = raised([&] { mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B4}"), false, 0.5, pay); });
    EXPECT_TRUE(message.startsWith(text("本次结算请求失败："))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(text("（服务端是否已记账未知，已记录待核对）"))) << message.toStdString();
    ASSERT_EQ(repairRows(), 1);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select uGUID from Card_AccountRepairRecords")).toString(), QStringLiteral("{B4}"));
    EXPECT_EQ(m_db->scalar(QStringLiteral("select vhrOperation from Card_AccountRepairRecords")).toString(),
              QStringLiteral("Card_BatchPay"));
    // The server went on and booked; paying the bill again is refused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardMoney(c) == 180; }, 20000));
    // Longer than the scripted delay, so the retry receives the server's refusal and does not time
    // out again.
    m_remote->svr->SetCallTimeoutMSec(3000);
    QStringList again = payList();
    EXPECT_EQ(raised([&] { mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B4}"), false, 0.5, again); }),
              text("本次结算请求失败：该账单已经结算过，不能重复结算"));
    EXPECT_EQ(cardMoney(c), 180);
}

// When an answer cannot be matched to the pay lines, the server has booked but the shop cannot
// record it. The client then cancels the details the answer names, and only a failed cancel leaves
// a repair row.
TEST_F(BatchPayTest, AReplyTheShopCannotTakeInIsVoidedOnTheServer)
{
    // A booking that stands on the server.
    QStringList first{line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("1")}, {"PayMode", QStringLiteral("2")},
                            {"CardID", QString::number(c)}, {"PayMoney", QStringLiteral("50")}})};
    mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B5}"), false, 0, first);
    ASSERT_EQ(cardMoney(c), 250);
    // A reply naming it, whose time-item payment comes without its items.
    server().script(QStringLiteral("CommonRemoteCall"),
                    ScriptedAnswer::result(QStringLiteral("<Result Succeed=\"True\" Cause=\"\"><PayItems><PayItem Index=\"0\" Mode=\"1\"/>"
                                                          "<PayItem Index=\"1\" Mode=\"1\" DetailID=\"%1\" RealMoney=\"0\" "
                                                          "AccountMoney=\"50\"/></PayItems></Result>")
                                               .arg(param(first[0], "DetailID"))));
    // The unusable answer belongs to the first line and the detail to cancel to the second, so the
    // cancel must not stop at the line that failed.
    QStringList pay{payList()[2], first[0]};
    const QStringList sent = pay;
    EXPECT_EQ(raised([&] { mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B6}"), false, 0, pay); }),
              text("本次结算请求失败：服务端返回的计次结算数据有误；服务端的扣款已撤销"));
    // Back from 250 to 300: the earlier booking of 50 was really cancelled on the server.
    EXPECT_EQ(cardMoney(c), 300);
    EXPECT_EQ(pay, sent);
    EXPECT_EQ(repairRows(), 0);

    // When the void fails too, the shop keeps a repair row.
    server().script(QStringLiteral("CommonRemoteCall"),
                    ScriptedAnswer::result(QStringLiteral("<Result Succeed=\"True\" Cause=\"\"><PayItems>"
                                                          "<PayItem Index=\"9\" Mode=\"1\" DetailID=\"%1\"/></PayItems></Result>")
                                               .arg(param(first[0], "DetailID"))));
    // Index 9 does not exist in a list of two lines. The cancel fails this time because the step
    // above has already cancelled the same detail.
    EXPECT_EQ(raised([&] { mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B7}"), false, 0, pay); }),
              text("本次结算请求失败：服务端返回的结算项目序号有误；服务端的扣款未能撤销，已记录待处理"));
    EXPECT_EQ(repairRows(), 1);
}

// The member owes 150 and the card holds 300. Paying 160 leaves 140, less than the debt, and is
// refused; paying 150 leaves exactly 150 and passes.
TEST_F(BatchPayTest, TheCreditMustNotExceedTheCardBalanceAfterSettling)
{
    m_common.runParams.insert(QStringLiteral("cancheckpabalancegreatermc"), QStringLiteral("true"));
    svrExec(QStringLiteral("UPDATE SvrCreditAccounts SET AccountSurplus=-150 WHERE MemberID=?"), {m});
    auto pay = [&](const char *money) {
        return QStringList{line({{"Mode", QStringLiteral("1")}, {"PayMode", QStringLiteral("2")}, {"CardID", QString::number(c)},
                                 {"PayMoney", QString::fromLatin1(money)}})};
    };
    EXPECT_EQ(raised([&] { mgr->CheckCreditAgainstCardBalance(false, int(m), pay("160")); }),
              text("结算之后的卡金余额不能小于会员挂账余额"));
    mgr->CheckCreditAgainstCardBalance(false, int(m), pay("150"));
    // With the first argument true, the payment of 160 refused above goes through.
    mgr->CheckCreditAgainstCardBalance(true, int(m), pay("160"));
    // The check depends on this run parameter and follows its current value, so removing it takes
    // effect on the same manager at once.
    m_common.runParams.remove(QStringLiteral("cancheckpabalancegreatermc"));
    mgr->CheckCreditAgainstCardBalance(false, int(m), pay("160"));
}

// Earned points that cannot be taken back are the caller's to keep: the
// settlement's journal names the bill, the card and the points, so the card
// accounts write no record of their own that names only a detail.
TEST_F(BatchPayTest, EarnedPointsThatCannotBeTakenBackAreToldToTheCaller)
{
    server().script(QStringLiteral("CardCent_AddCentCancel"), ScriptedAnswer::fault(QStringLiteral("服务器忙")));
    const QString cause = raised([&] { mgr->AddCentCancel(77, QStringLiteral("S1")); });
    // Looks for the server's text inside the message rather than comparing the whole, so any words
    // put around it do not matter.
    EXPECT_TRUE(cause.contains(QStringLiteral("服务器忙"))) << cause.toStdString();
    EXPECT_EQ(repairRows(), 0);
}
