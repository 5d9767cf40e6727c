// Server calls whose answer never reaches the shop: held past the call's
// time-out after the server booked (late), or lost before the server saw
// them (dropped), at each step of the settlement and of the void of a bill
// paid by money card and cash, line by line and in one batch. Once the void
// or the next start's repair is through, the server's ledger and the shop
// agree, and no record is left for the administrator.
#include "SettleFixture.h"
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
    // The bill voided: card, stock and journal as before the settlement.
    void expectVoided(const QList<double> &cardBefore, double stockBefore)
    {
        EXPECT_TRUE(graph->sale->IsBillBackOut(billId));
        EXPECT_EQ(payRows(), 0);
        EXPECT_EQ(cardOnServer(), cardBefore);
        EXPECT_EQ(saleOutBills(), 0);
        EXPECT_DOUBLE_EQ(productAmount(1), stockBefore);
        EXPECT_EQ(journalRows(), 0);
    }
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
};

TEST_P(LostAnswer, LeavesTheServerLedgerAndTheShopInAgreementWithoutRecords)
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
};

class CancelUnreachable : public LostAnswers, public ::testing::WithParamInterface<Unreachable>
{
protected:
    void SetUp() override
    {
        LostAnswers::SetUp();
        useGraph(GetParam().batched);
    }
};

TEST_P(CancelUnreachable, KeepsTheVoidJournaledAndFinishesItLater)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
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
        const QStringList texts = graph->settlement->RepairInterrupted();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts.first().contains(u("完成作废"))) << texts.first().toStdString();
    } else {
        graph->settlement->VoidBill(ref(), graph->apply());
    }
    expectVoided(before, inStock);
    EXPECT_EQ(records(), 0);
    EXPECT_TRUE(graph->settlement->RepairInterrupted().isEmpty());
}

const Unreachable kUnreachable[] = {
    {"MoneyNextStart", false, "Member_AccountConsumeCancel", true},
    {"MoneyVoidAgain", false, "Member_AccountConsumeCancel", false},
    {"PointsNextStart", false, "CardCent_AddCentCancel", true},
    {"BatchVoidAgain", true, "CommonRemoteCall/card_batchpaycancel", false},
    {"BatchPointsNextStart", true, "CardCent_AddCentCancel", true},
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
        graph->accounts->BatchPayCancel({item});
    } else {
        graph->accounts->CardAccountConsumeCancel(detail);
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

} // namespace
} // namespace quellix::test
