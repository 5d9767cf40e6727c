// Server calls whose answer never reaches the shop: held past the call's
// time-out after the server booked (late), or lost before the server saw
// them (dropped), at each step of the settlement and of the void of a bill
// paid by money card and cash, or by count items and cash, line by line and
// in one batch. Once the void or the next start's repair is through, the
// server's ledger and the shop agree, and no record is left for the
// administrator.
#include "SettleFixture.h"
#include "tests/payment/ItemFrameStub.h"
#include "tests/testmain/SanitizerBuild.h"

#include <string>

namespace quellix::test {
namespace {

// The calls' time-out in these tests: small, so a held answer costs little,
// yet long enough that an answer that is not held comes in time on a loaded
// machine, and on the sanitizers' slower build.
constexpr int kTimeoutMSec = kSanitized ? 3000 : 1000;

// A settlement graph whose card-account client gives up after kTimeoutMSec,
// line by line or batched.
class LostAnswers : public SettleTest
{
protected:
    void useGraph(bool batched)
    {
        if (batched) {
            graph.reset();
            graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr, true);
        }
        m_remote->svr->SetCallTimeoutMSec(kTimeoutMSec);
        m_remote->svr->SetReceiveTimeoutMSec(kTimeoutMSec);
    }
    static ScriptedAnswer lost(bool late, int times = 1)
    {
        // Late: booked at once, answered when the shop stopped waiting.
        return late ? ScriptedAnswer::late(kTimeoutMSec * 4, times) : ScriptedAnswer::httpError(502, times);
    }
    int records() { return count(QStringLiteral("Card_AccountRepairRecords")); }

    // The count items: an old-style count card with five uses (booked on
    // their own), and a package card whose time item has four (booked in
    // the bill's batch), as the server holds them with card A's points.
    void makeCountCards()
    {
        const qint64 countType = svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType)"
                                                        " VALUES (12, 'T2', ?, 2)"),
                                         {u("计次卡")});
        countCard = svrExec(QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, MemberID, CardTypeID, TimeSurplus)"
                                           " VALUES (12, 'C2', ?, ?, 5)"),
                            {member, countType});
        const qint64 packageType = svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType)"
                                                          " VALUES (12, 'T3', ?, 3)"),
                                           {u("套餐卡")});
        packageCard = svrExec(QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, MemberID, CardTypeID) VALUES (12, 'C3', ?, ?)"),
                              {member, packageType});
        timeItem = svrExec(QStringLiteral("INSERT INTO SvrCardAccounts (CardID, AccountCate, ItemID, PackageID, ACateID, GUID,"
                                          " MoneySurplus, FundSurplus, TimeSurplus, CreateTime) VALUES (?, 3, 501, 0, 0,"
                                          " 'G000000000000001', 0, 0, 4, '2026-12-01 09:00:00')"),
                           {packageCard});
    }
    QList<double> countsOnServer()
    {
        return {svrScalar(QStringLiteral("SELECT TimeSurplus FROM SvrCards WHERE ID=?"), {countCard}).toDouble(),
                svrScalar(QStringLiteral("SELECT TimeSurplus FROM SvrCardAccounts WHERE ID=?"), {timeItem}).toDouble(),
                cardOnServer()[0], cardOnServer()[1]};
    }
    // A bill paid by count and 40 in cash, which earns card A 4 points:
    // batched, one use of the time item (no money on it); else two uses
    // of the count card.
    void countPayment(bool batched)
    {
        BillMultiPay &pay = graph->apply();
        graph->boundCard = int(card);
        pay.SetMoneyCard(int(card));
        pay.ResetLines();
        pay.totals().shouldPayMoney = 40;
        if (batched) {
            const int line = pay.AddLine(pmCountSettle);
            PayLine &settle = pay.lines()[line];
            settle.availableCardID = int(packageCard);
            PaidItem item;
            item.id = 1;
            item.payDetailID = settle.id;
            item.itemDetailID = 1;
            item.accountID = int(timeItem);
            item.payTime = 1;
            pay.paidItems() = {item};
            frame.resolve = [](int detail) { return detail; };
            pay.SetBillItems(&frame);
        } else {
            pay.totals().boundCountCard = int(countCard);
            pay.totals().shouldPayTimeOld = 2;
            const int line = pay.AddLine(pmOldCountCard);
            pay.lines()[line].timeCardID = int(countCard);
            pay.lines()[line].cardSurplusTime = 5;
            ASSERT_TRUE(pay.TypeTimes(line, 2).posted);
        }
        const int cashLine = pay.AddLine(pmCash);
        ASSERT_TRUE(pay.TypeAmount(cashLine, 40).posted);
        ASSERT_TRUE(pay.IsFullyPaid());
    }
    // Settled by count: the uses gone, card A's money untouched, its 4 points
    // given; the stock out.
    void expectSettledByCount(const QList<double> &before, double stockBefore, bool batched)
    {
        EXPECT_TRUE(settled());
        EXPECT_EQ(payRows(), 2);
        EXPECT_EQ(countsOnServer(), (QList<double>{before[0] - (batched ? 0 : 2), before[1] - (batched ? 1 : 0), before[2],
                                                   before[3] + 4}));
        EXPECT_EQ(saleOutBills(), 1);
        EXPECT_DOUBLE_EQ(productAmount(1), stockBefore - 2);
        EXPECT_EQ(journalRows(), 0);
    }

    qint64 countCard = 0, packageCard = 0, timeItem = 0;
    ItemFrameStub frame;
};

struct LostCall
{
    const char *name;
    bool batched;
    bool inVoid;        // a call of the void, else of the settlement
    const char *call;   // a generic verb as "CommonRemoteCall/<verb>"
    bool late;          // else dropped
};

class LostAnswer : public LostAnswers, public ::testing::WithParamInterface<LostCall>
{
protected:
    void SetUp() override
    {
        LostAnswers::SetUp();
        useGraph(GetParam().batched);
    }
    // The call of the case loses its answer; the void or the next start's
    // repair leaves the card, the stock and the bill in agreement.
    void expectAgreementAfterTheLostAnswer();
};

TEST_P(LostAnswer, LeavesTheServerLedgerAndTheShopInAgreementWithoutRecords)
{
    expectAgreementAfterTheLostAnswer();
}

// The same for a shop its chain names on the server, as the demo home names
// its shop: the server lists the shop's bookings under that name, not under
// the web account the shop logs in with.
class NamedShopLostAnswer : public LostAnswer
{
protected:
    void SetUp() override
    {
        LostAnswer::SetUp();
        server().store().setValue(QStringLiteral("Shop.shop1.Name"), u("一号店"));
    }
};

TEST_P(NamedShopLostAnswer, LeavesTheServerLedgerAndTheShopInAgreementWithoutRecords)
{
    expectAgreementAfterTheLostAnswer();
}

void LostAnswer::expectAgreementAfterTheLostAnswer()
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    const QString call = QString::fromLatin1(GetParam().call);
    graph->mixedPayment(int(card), 60, 40);
    if (!GetParam().inVoid) {
        server().script(call, lost(GetParam().late));
        const QString message = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
        EXPECT_TRUE(message.startsWith(u("结算失败"))) << message.toStdString();
        EXPECT_FALSE(message.contains(u("待核对"))) << message.toStdString();
        server().clearScripts();
        graph->settlement->RepairInterrupted();
        expectUnsettledWithNone(before, inStock);
        EXPECT_EQ(records(), 0);
        // The same bill settles once the server answers again.
        graph->mixedPayment(int(card), 60, 40);
        EXPECT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
        expectSettledWithEveryBooking(before, inStock);
        EXPECT_EQ(records(), 0);
        return;
    }
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    server().script(call, lost(GetParam().late));
    // The void asks the server what its lost cancel did and finishes.
    graph->settlement->VoidBill(ref(), graph->apply());
    server().clearScripts();
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
    expectVoided(before, inStock);
    EXPECT_EQ(records(), 0);
}

// A member's credit booked on its own lands on the server, but its answer
// never reaches the shop. The settlement is taken back: the repair finds
// the credit by the key its run sent with it and cancels it, with nothing
// left for the administrator; the bill then settles once.
TEST_F(LostAnswers, AMemberCreditWhoseAnswerWasLostIsFoundByItsKeyAndTakenBack)
{
    openMemberCredit();
    if (HasFatalFailure())
        return;
    useGraph(false);
    const QList<double> before = cardOnServer();
    const double owed = creditOnServer();
    const auto pay = [&] {
        graph->plannedPayment(int(card), {{pmMemberCredit, int(member), 30}, {pmCash, 0, 70}});
    };
    pay();
    server().script(QStringLiteral("MemberCredit_GenerateConsumeDetail"), lost(true));
    const QString message = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
    EXPECT_TRUE(message.startsWith(u("结算失败"))) << message.toStdString();
    server().clearScripts();
    const QStringList repaired = graph->settlement->RepairInterrupted();
    EXPECT_DOUBLE_EQ(creditOnServer(), owed) << repaired.join(QLatin1Char('|')).toStdString();
    // Booked at once, answered only after the shop stopped waiting: the
    // booking stands cancelled under its run's key.
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT count(*) FROM SvrCreditDetails WHERE MemberID=? AND Cancelled=1"
                                       " AND BookingKey IS NOT NULL"),
                        {member})
                  .toInt(),
              1);
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(journalRows(), 0);
    EXPECT_FALSE(settled());

    pay();
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    EXPECT_DOUBLE_EQ(creditOnServer(), owed - 30);
    EXPECT_EQ(cardOnServer()[0], before[0]);
}

const LostCall kLostCalls[] = {
    // Line by line: the card's money, then the points the bill earns.
    {"MoneyLate", false, false, "Member_AccountConsume", true},
    {"MoneyDropped", false, false, "Member_AccountConsume", false},
    {"PointsLate", false, false, "CardCent_GenerateAddCentDetail", true},
    {"PointsDropped", false, false, "CardCent_GenerateAddCentDetail", false},
    {"VoidMoneyLate", false, true, "Member_AccountConsumeCancel", true},
    {"VoidMoneyDropped", false, true, "Member_AccountConsumeCancel", false},
    {"VoidPointsLate", false, true, "CardCent_AddCentCancel", true},
    {"VoidPointsDropped", false, true, "CardCent_AddCentCancel", false},
    // In a batch: the points one by one, the card's money in the batch.
    {"BatchPointsLate", true, false, "CardCent_GenerateAddCentDetail", true},
    {"BatchPointsDropped", true, false, "CardCent_GenerateAddCentDetail", false},
    {"BatchLate", true, false, "CommonRemoteCall/card_batchpay", true},
    {"BatchDropped", true, false, "CommonRemoteCall/card_batchpay", false},
    {"BatchVoidPointsLate", true, true, "CardCent_AddCentCancel", true},
    {"BatchVoidPointsDropped", true, true, "CardCent_AddCentCancel", false},
    {"BatchVoidLate", true, true, "CommonRemoteCall/card_batchpaycancel", true},
    {"BatchVoidDropped", true, true, "CommonRemoteCall/card_batchpaycancel", false},
};

INSTANTIATE_TEST_SUITE_P(Calls, LostAnswer, ::testing::ValuesIn(kLostCalls),
                         [](const auto &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Calls, NamedShopLostAnswer, ::testing::ValuesIn(kLostCalls),
                         [](const auto &info) { return std::string(info.param.name); });

// The same for a bill paid by count items and cash: the uses, like the
// money, stand on the server exactly when the bill is settled.
class LostCountAnswer : public LostAnswers, public ::testing::WithParamInterface<LostCall>
{
protected:
    void SetUp() override
    {
        LostAnswers::SetUp();
        useGraph(GetParam().batched);
        makeCountCards();
    }
};

TEST_P(LostCountAnswer, LeavesTheServerLedgerAndTheShopInAgreementWithoutRecords)
{
    const bool batched = GetParam().batched;
    const QList<double> before = countsOnServer();
    const double inStock = productAmount(1);
    const QString call = QString::fromLatin1(GetParam().call);
    countPayment(batched);
    if (!GetParam().inVoid) {
        server().script(call, lost(GetParam().late));
        const QString message = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
        EXPECT_TRUE(message.startsWith(u("结算失败"))) << message.toStdString();
        EXPECT_FALSE(message.contains(u("待核对"))) << message.toStdString();
        server().clearScripts();
        graph->settlement->RepairInterrupted();
        EXPECT_FALSE(settled());
        EXPECT_EQ(payRows(), 0);
        EXPECT_EQ(countsOnServer(), before);
        EXPECT_EQ(journalRows(), 0);
        EXPECT_EQ(records(), 0);
        // The same bill settles once the server answers again.
        countPayment(batched);
        EXPECT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
        expectSettledByCount(before, inStock, batched);
        EXPECT_EQ(records(), 0);
        return;
    }
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    expectSettledByCount(before, inStock, batched);
    if (batched) {
        // The item's account detail keeps its run's key on both sides; the
        // void's cancel names it.
        QSqlQuery item = m_db->query(QStringLiteral("select intAccountDetailID, ifnull(vhrBookingKey,'') from Sale_PayItemTimeDetails"));
        ASSERT_TRUE(item.next());
        EXPECT_FALSE(item.value(1).toString().isEmpty());
        EXPECT_EQ(svrScalar(QStringLiteral("SELECT BookingKey FROM SvrAccountDetails WHERE ID=?"), {item.value(0)}).toString(),
                  item.value(1).toString());
    }
    server().script(call, lost(GetParam().late));
    graph->settlement->VoidBill(ref(), graph->apply());
    server().clearScripts();
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
    EXPECT_TRUE(graph->sale->IsBillBackOut(billId));
    EXPECT_EQ(payRows(), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_PayItemTimeDetails")), 0);
    EXPECT_EQ(countsOnServer(), before);
    EXPECT_EQ(saleOutBills(), 0);
    EXPECT_DOUBLE_EQ(productAmount(1), inStock);
    EXPECT_EQ(journalRows(), 0);
    EXPECT_EQ(records(), 0);
}

const LostCall kLostCountCalls[] = {
    // Line by line: the count card's uses, then the points the cash earns.
    {"CountCardLate", false, false, "Member_AccountConsume", true},
    {"CountCardDropped", false, false, "Member_AccountConsume", false},
    {"CountCardPointsLate", false, false, "CardCent_GenerateAddCentDetail", true},
    {"CountCardPointsDropped", false, false, "CardCent_GenerateAddCentDetail", false},
    {"VoidCountCardLate", false, true, "Member_AccountConsumeCancel", true},
    {"VoidCountCardDropped", false, true, "Member_AccountConsumeCancel", false},
    {"VoidCountCardPointsLate", false, true, "CardCent_AddCentCancel", true},
    {"VoidCountCardPointsDropped", false, true, "CardCent_AddCentCancel", false},
    // In a batch: the time item in the batch, the points one by one.
    {"BatchTimeItemLate", true, false, "CommonRemoteCall/card_batchpay", true},
    {"BatchTimeItemDropped", true, false, "CommonRemoteCall/card_batchpay", false},
    {"BatchTimeItemPointsLate", true, false, "CardCent_GenerateAddCentDetail", true},
    {"BatchTimeItemPointsDropped", true, false, "CardCent_GenerateAddCentDetail", false},
    {"BatchVoidTimeItemLate", true, true, "CommonRemoteCall/card_batchpaycancel", true},
    {"BatchVoidTimeItemDropped", true, true, "CommonRemoteCall/card_batchpaycancel", false},
    {"BatchVoidTimeItemPointsLate", true, true, "CardCent_AddCentCancel", true},
    {"BatchVoidTimeItemPointsDropped", true, true, "CardCent_AddCentCancel", false},
};

INSTANTIATE_TEST_SUITE_P(Calls, LostCountAnswer, ::testing::ValuesIn(kLostCountCalls),
                         [](const auto &info) { return std::string(info.param.name); });

// The server stays out of reach for a cancel: the void keeps its run in the
// journal and says so, the bill stays settled with its stock, nothing is
// recorded for the administrator; voiding again or the next start then
// finishes the void without sending twice what went through.
struct Unreachable
{
    const char *name;
    bool batched;
    const char *call;
    bool atStart;   // else the cashier voids again
    bool count = false; // paid by count items and cash, else by money card and cash
};

class CancelUnreachable : public LostAnswers, public ::testing::WithParamInterface<Unreachable>
{
protected:
    void SetUp() override
    {
        LostAnswers::SetUp();
        useGraph(GetParam().batched);
        makeCountCards();
    }
};

TEST_P(CancelUnreachable, KeepsTheVoidJournaledAndFinishesItLater)
{
    const QList<double> before = cardOnServer();
    const QList<double> counts = countsOnServer();
    const double inStock = productAmount(1);
    if (GetParam().count)
        countPayment(GetParam().batched);
    else
        graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    server().script(QString::fromLatin1(GetParam().call), lost(false, 0));

    const QString message = raisedText([&] { graph->settlement->VoidBill(ref(), graph->apply()); });
    EXPECT_TRUE(message.contains(u("再次作废本单或下次启动时将完成作废"))) << message.toStdString();
    EXPECT_TRUE(settled());
    EXPECT_FALSE(graph->sale->IsBillBackOut(billId));
    EXPECT_EQ(payRows(), 2);
    EXPECT_EQ(saleOutBills(), 1);
    EXPECT_GT(journalRows(), 0);
    EXPECT_EQ(records(), 0);

    server().clearScripts();
    if (GetParam().atStart) {
        // The repair runs in this same program, whose own void it finishes:
        // nothing was interrupted, so it is told as a void that is done.
        const QStringList texts = graph->settlement->RepairInterrupted();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts.first().contains(u("单据作废成功！"))) << texts.first().toStdString();
    } else {
        graph->settlement->VoidBill(ref(), graph->apply());
    }
    expectVoided(before, inStock);
    EXPECT_EQ(countsOnServer(), counts);
    EXPECT_EQ(records(), 0);
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
}

const Unreachable kUnreachable[] = {
    {"MoneyNextStart", false, "Member_AccountConsumeCancel", true},
    {"MoneyVoidAgain", false, "Member_AccountConsumeCancel", false},
    {"PointsNextStart", false, "CardCent_AddCentCancel", true},
    {"BatchVoidAgain", true, "CommonRemoteCall/card_batchpaycancel", false},
    {"BatchPointsNextStart", true, "CardCent_AddCentCancel", true},
    {"CountCardNextStart", false, "Member_AccountConsumeCancel", true, true},
    {"CountCardVoidAgain", false, "Member_AccountConsumeCancel", false, true},
    {"BatchTimeItemNextStart", true, "CommonRemoteCall/card_batchpaycancel", true, true},
    {"BatchTimeItemVoidAgain", true, "CommonRemoteCall/card_batchpaycancel", false, true},
};

INSTANTIATE_TEST_SUITE_P(Calls, CancelUnreachable, ::testing::ValuesIn(kUnreachable),
                         [](const auto &info) { return std::string(info.param.name); });

// The card's money was already given back on the server (a void whose
// answer was lost before the journal kept voids): the next void takes the
// cancelled row as done instead of failing on it for ever.
class AlreadyCancelled : public LostAnswers, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        LostAnswers::SetUp();
        useGraph(GetParam());
    }
};

TEST_P(AlreadyCancelled, IsTakenAsDoneByTheNextVoid)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    const int detail =
        m_db->scalar(QStringLiteral("select intCardDetailID from Sale_BillPayDetails where intBillID=? and intPayMode=?"),
                     {billId, int(pmMoneyCard)})
            .toInt();
    ASSERT_GT(detail, 0);
    if (GetParam()) {
        QString item;
        Tvx_StrTools::SetParamValue(item, QStringLiteral("Mode"), QStringLiteral("1"));
        Tvx_StrTools::SetParamValue(item, QStringLiteral("PayMode"), QString::number(pmMoneyCard));
        Tvx_StrTools::SetParamValue(item, QStringLiteral("CardDetailID"), QString::number(detail));
        // Named by its key, as the void sends it.
        Tvx_StrTools::SetParamValue(item, QStringLiteral("BookingKey"),
                                    m_db->scalar(QStringLiteral("select vhrBookingKey from Sale_BillPayDetails where intCardDetailID=?"),
                                                 {detail})
                                        .toString());
        graph->accounts->BatchPayCancel({item});
    } else {
        graph->accounts->CardAccountConsumeCancel(
            detail, ref().billCode,
            m_db->scalar(QStringLiteral("select vhrBookingKey from Sale_BillPayDetails where intCardDetailID=?"), {detail})
                .toString());
    }

    graph->settlement->VoidBill(ref(), graph->apply());
    expectVoided(before, inStock);
    EXPECT_EQ(records(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bills, AlreadyCancelled, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "Batched" : "LineByLine"); });

// The points of a batch settlement go back one by one when its batch gets
// no answer; when that cancel is lost too, the journal keeps the points and
// the next start takes them back: no card keeps points for an unsettled bill.
TEST_F(LostAnswers, PointsOfABatchWithoutAnswerAreTakenBackAtTheNextStart)
{
    useGraph(true);
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);
    server().script(QStringLiteral("CommonRemoteCall/card_batchpay"), lost(false));
    server().script(QStringLiteral("CardCent_AddCentCancel"), lost(false, 0));

    const QString message = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
    EXPECT_TRUE(message.startsWith(u("结算失败"))) << message.toStdString();
    EXPECT_FALSE(settled());
    EXPECT_GT(journalRows(), 0);
    EXPECT_EQ(records(), 0);

    server().clearScripts();
    const QStringList texts = graph->settlement->RepairInterrupted();
    ASSERT_EQ(texts.size(), 1);
    // The points of the card line and of the cash line.
    EXPECT_TRUE(texts.first().contains(u("已撤销服务器上的 2 笔"))) << texts.first().toStdString();
    expectUnsettledWithNone(before, inStock);
    EXPECT_EQ(records(), 0);
}

// Points the bill earned while the shop answered from its mirror are still
// queued there (minus their call) when the void runs: taking them out of the
// queue gives nothing back on the server, and the void's text counts only
// what the server gave back (the card money, not the points).
TEST_F(LostAnswers, AVoidLeftPendingCountsOnlyWhatTheServerGaveBack)
{
    useGraph(false);
    int queued = 0;
    QList<int> takenOutOfQueue;
    graph->lineByLine->addPayPoints = [&](bool trial, int, int, double, double, double &points) {
        points = trial ? points : 6;
        return trial ? 0 : -(++queued + 40);
    };
    graph->lineByLine->undoPayPoints = [&](int detailId, double) { takenOutOfQueue << detailId; };
    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    // The server gives the card money back; the bill's local back-out then fails.
    graph->OnLockLog = [](const QString &line) {
        if (line.contains(QStringLiteral("前台收银 保存结算明细设置账单已结")))
            throw Exception(QStringLiteral("磁盘已满"));
    };

    const QString message = raisedText([&] { graph->settlement->VoidBill(ref(), graph->apply()); });
    graph->OnLockLog = nullptr;
    ASSERT_EQ(takenOutOfQueue.size(), 2) << message.toStdString(); // each pay line earned its points
    EXPECT_DOUBLE_EQ(cardOnServer()[0], 500);
    EXPECT_TRUE(message.contains(u("服务器上已退回本单的 1 笔会员卡记账"))) << message.toStdString();
}

} // namespace
} // namespace quellix::test
