#include "AccountFixture.h"

#include "core/data/Tvx_XMLTools.h"

using namespace quellix;
using namespace quellix::test;

// Equal answers would not prove that a cache was used, so the test counts the requests that
// reached the server.
TEST_F(AccountTest, MoneyAccountInfoIsAskedOncePerBill)
{
    const qint64 type = cardType(1);
    const qint64 m = member(text("张三"), -30, 500);
    const qint64 c = card(type, m, 300, 200, 12);
    const QString info = mgr->GetMoneyAccountInfo(int(c));
    // The valid credit is the limit plus the surplus: 500 - 30 = 470. The whole string is
    // compared, so a new field or a changed order in the reply breaks this check.
    EXPECT_EQ(info, line({{"nCardID", QString::number(c)}, {"bIsMoneyCard", QStringLiteral("-1")},
                          {"nMemberID", QString::number(m)}, {"sMemberName", text("张三")}, {"sCardNo", QStringLiteral("C1")},
                          {"sCardTypeName", text("通卡1")}, {"fValidSurplusMoney", QStringLiteral("300")},
                          {"fCentSurplus", QStringLiteral("12")}, {"fValidCreditMoney", QStringLiteral("470")},
                          {"fTotalFundSurplus", QStringLiteral("200")}, {"fTotalAccountSurplus", QStringLiteral("300")}}));
    mgr->GetMoneyAccountInfo(int(c));
    // The second question for the same card was answered locally, so the count stays at 1. After
    // ClearCache the next question goes out again and makes it 2.
    EXPECT_EQ(sentCount(QStringLiteral("Card_GetMoneyAccountInfo")), 1);
    mgr->ClearCache();
    mgr->GetMoneyAccountInfo(int(c));
    EXPECT_EQ(sentCount(QStringLiteral("Card_GetMoneyAccountInfo")), 2);
    // No card has id 999. The server's cause arrives as an exception with the client's own prefix
    // in front of it.
    EXPECT_EQ(raised([&] { mgr->GetMoneyAccountInfo(999); }), text("从服务端取得数据失败：会员卡账户不存在"));
}

TEST_F(AccountTest, CanFundWithdrawAndBackAnswerFromTheLedger)
{
    const qint64 open = card(cardType(3), 0, 50, 50);
    // Two things speak against a top-up here: the type forbids it and the next statement sets the
    // card's state to 1. The causes expected below are those of the state, so the state is
    // reported ahead of the type.
    const qint64 noTopUp = card(cardType(3, 0, 0), 0, 0, 0);
    svrExec(QStringLiteral("UPDATE SvrCards SET State=1 WHERE ID=?"), {noTopUp});
    const qint64 empty = card(cardType(3), 0, 0, 0);
    // Only present money left: nothing the customer paid can be paid out.
    const qint64 presentOnly = card(cardType(3), 0, 30, 0);
    struct Case
    {
        qint64 card;
        bool fund, withdraw, back;
        const char *fundCause, *withdrawCause;
    };
    // The last two cards both refuse a withdrawal but for different causes: 30 of present money is
    // a balance with nothing to pay out, while 0 is no balance at all. Both may still be topped up
    // and handed back.
    for (const Case &k : {Case{open, true, true, true, "", ""},
                          Case{noTopUp, false, false, false, "会员卡已挂失或已退卡", "会员卡已挂失或已退卡"},
                          Case{presentOnly, true, false, true, "", "可取金额不足"},
                          Case{empty, true, false, true, "", "卡内余额不足"}}) {
        QString cause;
        EXPECT_EQ(mgr->CanFund(int(k.card), cause), k.fund) << k.card;
        EXPECT_EQ(cause, text(k.fundCause));
        // Cleared so that the text left by CanFund cannot pass for the cause of the withdrawal;
        // for the card with state 1 both texts are the same.
        cause.clear();
        EXPECT_EQ(mgr->CanWithdrawal(int(k.card), cause), k.withdraw) << k.card;
        EXPECT_EQ(cause, text(k.withdrawCause));
        EXPECT_EQ(mgr->CanBackCard(int(k.card)), k.back);
    }
    // Holds only while the empty card is the last case of the list, since sentArgs returns the
    // latest request.
    EXPECT_EQ(param(sentArgs(QStringLiteral("Card_CanFund")), "CardID"), QString::number(empty));
}

TEST_F(AccountTest, ARefusalWithoutItsCauseIsAnUnknownError)
{
    // A canned reply stands in for the ledger. The call succeeds and says no without a reason, so
    // the client returns false and puts in its own text.
    m_remote->main.answer(QStringLiteral("Card_CanFund"), okReply(QStringLiteral("Can=\"False\"")));
    QString cause;
    EXPECT_FALSE(mgr->CanFund(1, cause));
    EXPECT_EQ(cause, text("未知错误"));
    // This time the call itself fails. That is not an answer about the card, so CanFund raises,
    // with the server's cause after the prefix, instead of returning false.
    m_remote->main.answer(QStringLiteral("Card_CanFund"),
                          QStringLiteral("<Result Succeed=\"False\" Cause=\"%1\"/>").arg(text("停机维护")));
    EXPECT_EQ(raised([&] { mgr->CanFund(1, cause); }), text("从服务器请求数据失败: 停机维护"));
}

TEST_F(AccountTest, CardTypeAndAccountListsComeFromTheServer)
{
    const qint64 type = cardType(1);
    const qint64 target = cardType(3);
    const qint64 c = card(type, 0, 80, 80, 5);
    const qint64 a = account(c, 3, 501, 0, 90, 90, 3);
    EXPECT_EQ(mgr->GetCardTypeIDByCardID(int(c)), int(type));

    const QDomDocument cates = mgr->GetAccountCateInfoSet(int(c));
    MemTable t;
    // The fields must be defined from the record set before its rows are loaded into them.
    Tvx_XMLTools::DefineFieldsFromXml(cates.documentElement().firstChildElement(QStringLiteral("RecordSet")), t);
    Tvx_XMLTools::LoadDataSetFromXml(cates.documentElement().firstChildElement(QStringLiteral("RecordSet")), t);
    ASSERT_EQ(t.rowCount(), 3);
    QList<int> cate;
    for (int r = 0; r < t.rowCount(); ++r)
        cate << t.valueAt(r, t.fieldIndex(QStringLiteral("intAccountCate"))).toInt();
    // Only category 3 was seeded as an account row; 1 and 5 are listed without one. The order is
    // part of the check.
    EXPECT_EQ(cate, (QList<int>{1, 5, 3}));

    // The history dialog's document is replaced by the reply.
    QStringList pay{line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("1")}, {"PayMode", QStringLiteral("7")},
                          {"CardID", QString::number(c)},
                          {"PayTimeSet", line({{"ID", QStringLiteral("9")}, {"AccountID", QString::number(a)},
                                               {"Time", QStringLiteral("1")}, {"Money", QStringLiteral("30")}})}})};
    // PayTimeSet is itself a parameter string nested in the pay line. It takes 30 and one time
    // from account a, which gives that account the single detail counted below.
    mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{G1}"), false, 0, pay);
    QDomDocument history;
    history.setContent(QStringLiteral("<Old/>"));
    mgr->GetAccountDetails(int(a), history.documentElement());
    // The root is fetched anew after the call, because the element handed in belonged to the
    // replaced content.
    EXPECT_EQ(history.documentElement().tagName(), QStringLiteral("Result"));
    EXPECT_EQ(history.documentElement().firstChildElement(QStringLiteral("RecordSet")).attribute(QStringLiteral("Records")),
              QStringLiteral("1"));

    // The two flags travel in the opposite order to the arguments: true is sent as
    // canpresentmoneyalone=1 at the end, false as copycardtypeattr=0 before it.
    mgr->MoneyCardToAvailableCard(int(c), int(target), true, false);
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT CardTypeID FROM SvrCards WHERE ID=?"), {c}).toLongLong(), target);
    EXPECT_EQ(sentArgs(QStringLiteral("Card_MoneyCardToAvailableCard")),
              QStringLiteral("cardid=%1;newcardtypeid=%2;copycardtypeattr=0;canpresentmoneyalone=1").arg(c).arg(target));
}

TEST_F(AccountTest, DefaultFundModeWithoutAlonePresentAddsThePresentMoney)
{
    const qint64 type = cardType(3);
    // The 200 stands here and again in the detail with ACateID -2 below. Change both together, or
    // the expected present money and total no longer fit the seeded mode.
    const qint64 mode = svrExec(QStringLiteral("INSERT INTO SvrFundModes (CardTypeID, Code, Name, IsDefault, TotalFundMoney,"
                                               " OpenCardPresentMoney) VALUES (?, '01', ?, 1, 1000, 200)"),
                                {type, text("一千送二百")});
    svrExec(QStringLiteral("INSERT INTO SvrFundModeDetails (FundModeID, AccountCate, ItemID, FundTime, AccountMoney, FundMoney,"
                           " AlonePresent) VALUES (?, 1, -1, 0, 1000, 1000, 0)"),
            {mode});
    svrExec(QStringLiteral("INSERT INTO SvrFundModeDetails (FundModeID, AccountCate, ItemID, ACateID, FundTime, AccountMoney,"
                           " FundMoney) VALUES (?, 4, 0, -1, 0, 50, 0)"),
            {mode});
    svrExec(QStringLiteral("INSERT INTO SvrFundModeDetails (FundModeID, AccountCate, ItemID, ACateID, FundTime, AccountMoney,"
                           " FundMoney) VALUES (?, 4, 0, -2, 0, 200, 0)"),
            {mode});
    // Written in lower case because the fake looks names up that way. It makes the client send
    // NewStyleEnabled=1.
    m_common.runParams.insert(QStringLiteral("enableacnewstyle"), QStringLiteral("true"));
    // The old entry must be gone afterwards, and the -1 values show that cent and present are
    // really written.
    QStringList lines{QStringLiteral("old")};
    double cent = -1, present = -1, fund = 0, total = 0;
    mgr->GetDefaultFundModeDetails(int(type), lines, cent, present, fund, total);
    EXPECT_EQ(param(sentArgs(QStringLiteral("CardType_DefaultFundModeFundDetails")), "NewStyleEnabled"), QStringLiteral("1"));
    // One header line with the alone-present flag, then one line for each of the three seeded
    // details.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("#alonepresent=0"));
    EXPECT_EQ(lines[1], line({{"AccountCate", QStringLiteral("1")}, {"ItemID", QStringLiteral("-1")}, {"ACateID", QStringLiteral("0")},
                              {"FundTime", QStringLiteral("0")}, {"Money", QStringLiteral("1000")},
                              {"FundMoney", QStringLiteral("1000")}, {"AlonePresent", QStringLiteral("0")}}));
    EXPECT_EQ(fund, 1000);
    // 1000 of money plus 200 presented. The 50 from the detail with ACateID -1 comes back as cent
    // and is not added to the total.
    EXPECT_EQ(total, 1200);
    EXPECT_EQ(cent, 50);
    EXPECT_EQ(present, 200);

    QStringList specified;
    double fund2 = 0, total2 = 0;
    mgr->GetFundModeDetails(int(mode), specified, fund2, total2);
    // Asked by mode id, the list has no header line, and its lines carry four fields instead of
    // seven.
    EXPECT_EQ(specified.size(), 3);
    EXPECT_EQ(specified[0], line({{"ItemID", QStringLiteral("-1")}, {"FundTime", QStringLiteral("0")},
                                  {"Money", QStringLiteral("1000")}, {"FundMoney", QStringLiteral("1000")}}));
    EXPECT_EQ(total2, 1200);

    // The old style lists the modes of the type, without clearing the list.
    QStringList modes{QStringLiteral("keep")};
    QList<int> ids;
    // With the new style on, the call adds neither a name nor an id.
    mgr->GetCardTypeFundModes(modes, ids, int(type));
    EXPECT_EQ(modes, QStringList{QStringLiteral("keep")});
    m_common.runParams.remove(QStringLiteral("enableacnewstyle"));
    mgr->GetCardTypeFundModes(modes, ids, int(type));
    EXPECT_EQ(modes, (QStringList{QStringLiteral("keep"), text("01:一千送二百")}));
    // Ids are appended next to the names, so a list that already holds "keep" is one entry ahead:
    // the mode is modes[1] but ids[0].
    EXPECT_EQ(ids, QList<int>{int(mode)});
}

TEST_F(AccountTest, ForwardersSkipWhatBooksNothing)
{
    const qint64 c = card(cardType(1), 0, 100, 100, 10);
    // Detail id 0 means nothing was booked: once for zero points, then for a true flag despite the
    // 5 points. The balance check after the real booking confirms it, as 10 + 5 gives 15.
    EXPECT_EQ(mgr->AddCentDetail(int(c), 0, QStringLiteral("S1"), false), 0);
    EXPECT_EQ(mgr->AddCentDetail(int(c), 5, QStringLiteral("S1"), true), 0);
    EXPECT_EQ(mgr->DescCentDetail(int(c), true, 5, QStringLiteral("S1")), 0);
    EXPECT_EQ(server().receivedCount(QStringLiteral("CardCent_GenerateAddCentDetail")), 0);
    const int added = mgr->AddCentDetail(int(c), 5, QStringLiteral("S1"), false);
    EXPECT_GT(added, 0);
    EXPECT_EQ(cardCent(c), 15);
    mgr->AddCentCancel(added, QStringLiteral("S1"));
    // A second cancel is refused: the caller hears it (a void takes it as done).
    EXPECT_TRUE(raised([&] { mgr->AddCentCancel(added, QStringLiteral("S1")); }).contains(text("已经撤销")));
    // Back to 10 and not 5: the refused second cancel took no points off.
    EXPECT_EQ(cardCent(c), 10);

    const qint64 m = member(text("李四"), 0, 300);
    double fund = 0;
    const int creditDetail = mgr->MemberCreditConsume(int(m), QStringLiteral("S2"), 120, false, fund);
    EXPECT_EQ(credit(m), -120);
    // This read also fills the cache. Without it the next read could not show that the cancel
    // drops the kept answer of -120.
    EXPECT_EQ(param(mgr->GetMemberCreditInfo(int(m)), "AccountSurplus"), QStringLiteral("-120"));
    mgr->MemberCreditConsumeCancel(creditDetail);
    // A booking or its cancel is asked afresh, never answered from what was kept.
    EXPECT_EQ(param(mgr->GetMemberCreditInfo(int(m)), "AccountSurplus"), QStringLiteral("0"));
    mgr->MemberCreditConsume(int(m), QStringLiteral("S3"), 50, false, fund);
    EXPECT_EQ(param(mgr->GetMemberCreditInfo(int(m)), "AccountSurplus"), QStringLiteral("-50"));
    // A change the server made elsewhere (another desk) is kept out until the
    // cache is cleared, as a new bill clears it.
    svrExec(QStringLiteral("update SvrCreditAccounts set AccountSurplus=-170 where MemberID=?"), {m});
    // The direct SQL bypasses mgr, so nothing told the client to drop its answer: it still says
    // -50 while the ledger holds -170.
    EXPECT_EQ(param(mgr->GetMemberCreditInfo(int(m)), "AccountSurplus"), QStringLiteral("-50"));
    mgr->ClearCache();
    EXPECT_EQ(param(mgr->GetMemberCreditInfo(int(m)), "AccountSurplus"), QStringLiteral("-170"));
}

TEST_F(AccountTest, ExtraAccountCategoriesWaitForTheMirrorAtMostAWhile)
{
    m_db->exec(QStringLiteral("insert into su_Card_ExtraAccountCate (intID, vhrCode, vhrName) values (4, '04', ?)"), {text("护理金")});
    const QDomDocument doc = mgr->GetExtraAccountCateSet();
    // The fake mirror writes no rows, so the category found below is the one inserted into the
    // shop's own table.
    EXPECT_EQ(m_mirror.lastSet.load(), 69);
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Data"));
    EXPECT_TRUE(doc.toString().contains(text("护理金")));
}

TEST_F(AccountTest, TypedForwardersBookAndCancelOnTheCard)
{
    const qint64 c = card(cardType(1), 0, 100, 60, 30);
    double fundPart = -1;
    const int consumed = mgr->CardAccountConsume(int(c), 0, 50, QStringLiteral("S1"), false, fundPart);
    EXPECT_GT(consumed, 0);
    // Present money is used first: of the 100 only 60 were paid in, so 50 takes the 40 presented
    // and then 10 of the paid part.
    EXPECT_EQ(fundPart, 10);
    EXPECT_EQ(cardMoney(c), 50);
    mgr->CardAccountConsumeCancel(consumed, QStringLiteral("S1"));
    mgr->CardAccountConsumeCancel(0, QStringLiteral("S1")); // nothing was booked: nothing is sent
    EXPECT_EQ(cardMoney(c), 100);

    const int taken = mgr->DescCentDetail(int(c), false, 12, QStringLiteral("S1"));
    // 30 - 12 = 18. The cancel needs only the detail id and restores the 30.
    EXPECT_EQ(cardCent(c), 18);
    mgr->DescCentCancel(taken);
    EXPECT_EQ(cardCent(c), 30);

    // A deposit whose shop-side bill failed is voided on the server.
    const int deposit = mgr->MoneyAccountFund(int(c), QStringLiteral("D1"), 40, 40);
    EXPECT_EQ(cardMoney(c), 140);
    mgr->VoidFundDetails({deposit});
    EXPECT_EQ(cardMoney(c), 100);
    // A second void is refused and does not pass as done. Here the server's text arrives without a
    // prefix, unlike the query errors above.
    EXPECT_EQ(raised([&] { mgr->VoidFundDetails({deposit}); }), text("该账户明细已经撤销"));

    // Without time-item rows of the pay line there is nothing to cancel here.
    mgr->LocalPayItemTimeCancel(99);
}
