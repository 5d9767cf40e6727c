#include "PayFixture.h"

#include "payment/PayTexts.h"

namespace quellix::test {
namespace {

// Four card lines on one bill: the bound money card 7, points of card 8,
// member 9's credit and a second money card 10; the bound card earns points
// on every line.
class FourCardLines : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        accounts.balances = {{QStringLiteral("card:7"), 500}, {QStringLiteral("points:7"), 40},
                             {QStringLiteral("points:8"), 300}, {QStringLiteral("credit:9"), 0},
                             {QStringLiteral("card:10"), 200}};
        before = accounts.balances;
        accounts.wire(*pay);
        pay->totals().shouldPayMoney = 100;
        pay->totals().boundMoneyCard = 7;
        pay->totals().centRate = 1;
        addCardLine(pmMoneyCard, 7, 40);
        addCardLine(pmPoints, 8, 20);
        const int credit = pay->AddLine(pmMemberCredit);
        pay->lines()[credit].creditMemberID = 9;
        pay->TypeAmount(credit, 30);
        addCardLine(pmMoneyCard, 10, 10);
        ASSERT_TRUE(pay->IsFullyPaid());
    }
    void addCardLine(int mode, int card, double money)
    {
        const int index = pay->AddLine(mode);
        PayLine &line = pay->lines()[index];
        line.moneyCardID = card;
        line.cardSurplusMoney = 1000;
        line.centSurplus = 1000;
        ASSERT_TRUE(pay->TypeAmount(index, money).posted);
    }

    StandInAccounts accounts;
    QHash<QString, double> before;
};

class BookingFailure : public FourCardLines, public ::testing::WithParamInterface<int>
{
};

// Each line books its card and then its points: a refusal anywhere takes
// back every booking already made, and nothing is stored.
TEST_P(BookingFailure, LeavesEveryAccountAsBefore)
{
    accounts.failAtBooking = GetParam();
    try {
        pay->ApplyPayments(5, QStringLiteral("XS0005"), false);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), paytext::settleFailed() + u("卡账户扣款失败"));
    }
    EXPECT_EQ(accounts.balances, before);
    EXPECT_EQ(storedRows(5), 0);
}

// Booking 5 is the card of the third line (two bookings per line), the
// failure at the third of four card lines; 6 is its points, 8 the last.
INSTANTIATE_TEST_SUITE_P(AtBooking, BookingFailure, ::testing::Values(1, 2, 5, 6, 8));

// An undo the card side refuses is not dropped: it is logged with its card
// and amount, and the other undos still run.
TEST_F(FourCardLines, ARefusedUndoIsLoggedWithItsCardAndAmount)
{
    QStringList logged;
    pay->OnLog = [&logged](const QString &text) { logged << text; };
    accounts.side.undoCardPay = [this](int, int detailId, double, int) {
        // Booking 1 is the card of the first line (card 7, 40).
        if (detailId == 101)
            throw Exception(u("服务器无法连接"));
        ++accounts.undoCalls;
    };
    accounts.failAtBooking = 8;
    EXPECT_THROW(pay->ApplyPayments(5, QStringLiteral("XS0005"), false), Exception);
    ASSERT_EQ(logged.size(), 1) << logged.join('|').toStdString();
    EXPECT_TRUE(logged.first().contains(u("卡ID 7"))) << logged.first().toStdString();
    EXPECT_TRUE(logged.first().contains(u("金额 40"))) << logged.first().toStdString();
    EXPECT_TRUE(logged.first().contains(u("明细 101"))) << logged.first().toStdString();
    EXPECT_TRUE(logged.first().contains(u("服务器无法连接"))) << logged.first().toStdString();
    // The other undos went on: three cards and three points.
    EXPECT_EQ(accounts.undoCalls, 6);
}

// A batch that cannot be cancelled after the rows failed to be written is
// logged item by item.
TEST_F(PayFixture, ARefusedBatchCancelIsLoggedPerItem)
{
    QStringList logged;
    pay->OnLog = [&logged](const QString &text) { logged << text; };
    cardSide().batchCardPay = [](bool trial, QStringList &items) {
        int id = 500;
        for (QString &item : items)
            if (!trial && Tvx_StrTools::GetParamValue(item, QStringLiteral("Mode")) == QLatin1String("1"))
                Tvx_StrTools::SetParamValue(item, QStringLiteral("DetailID"), QString::number(++id));
    };
    cardSide().batchCardPayCancel = [](const QStringList &) { throw Exception(u("服务器无法连接")); };
    pay->totals().shouldPayMoney = 60;
    pay->totals().boundMoneyCard = 7;
    const int card = pay->AddLine(pmMoneyCard);
    pay->lines()[card].moneyCardID = 7;
    pay->lines()[card].cardSurplusMoney = 500;
    ASSERT_TRUE(pay->TypeAmount(card, 60).posted);
    // The rows cannot be written: the batch must be cancelled.
    db->exec(QStringLiteral("create trigger refuse_rows before insert on Sale_BillPayDetails"
                            " begin select raise(abort, 'disk full'); end"));
    EXPECT_THROW(pay->ApplyPayments(5, QStringLiteral("XS0005"), false), std::exception);
    ASSERT_EQ(logged.size(), 1) << logged.join('|').toStdString();
    EXPECT_TRUE(logged.first().startsWith(u("取消批量卡支付失败"))) << logged.first().toStdString();
    EXPECT_TRUE(logged.first().contains(u("卡ID 7"))) << logged.first().toStdString();
    EXPECT_TRUE(logged.first().contains(u("金额 60"))) << logged.first().toStdString();
    EXPECT_TRUE(logged.first().contains(u("明细 501"))) << logged.first().toStdString();
}

TEST_F(FourCardLines, AppliedBillStoresEveryLine)
{
    pay->ApplyPayments(5, QStringLiteral("XS0005"), false);
    EXPECT_EQ(storedRows(5), 4);
    EXPECT_DOUBLE_EQ(accounts.balances.value(QStringLiteral("card:7")), 460);
    EXPECT_DOUBLE_EQ(accounts.balances.value(QStringLiteral("credit:9")), -30);
    auto q = db->query(QStringLiteral("select intPayMode, intCardID, intCardDetailID, decExchangeRate, decAddCent, "
                                      "intAddCentDetailID, intTempID from Sale_BillPayDetails where intBillID=5 "
                                      "order by intID"));
    QList<int> modes;
    while (q.next()) {
        modes.append(q.value(0).toInt());
        EXPECT_GT(q.value(2).toInt(), 0);
        EXPECT_EQ(q.value(3).toDouble(), 100);
        EXPECT_GT(q.value(5).toInt(), 0);
    }
    EXPECT_EQ(modes, (QList<int>{pmMoneyCard, pmPoints, pmMemberCredit, pmMoneyCard}));
}

TEST_F(FourCardLines, ReverseOfSettledBillRestoresAccountsAndRemovesRows)
{
    pay->ApplyPayments(5, QStringLiteral("XS0005"), false);
    pay->ApplyPayments(5, QStringLiteral("XS0005"), true);
    EXPECT_EQ(accounts.balances, before);
    EXPECT_EQ(storedRows(5), 0);
}

TEST_F(FourCardLines, NotFullyPaidIsRefusedAndKeepsStoredRows)
{
    pay->ApplyPayments(5, QStringLiteral("XS0005"), false);
    pay->totals().shouldPayMoney = 150;
    try {
        pay->ApplyPayments(5, QStringLiteral("XS0005"), false);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), paytext::notFullyPaid());
    }
    EXPECT_EQ(storedRows(5), 4);
}

// Cash 50, bank card 30 and money card 20 on a bill with the money card
// bound; reversing undoes only the card line and the points, never cash or
// bank card, and sends them as one batch undo when that hook is set.
class MixedBill : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        pay->totals().shouldPayMoney = 100;
        pay->totals().boundMoneyCard = 7;
        accounts.balances = {{QStringLiteral("card:7"), 500}, {QStringLiteral("points:7"), 0}};
        accounts.wire(*pay);
        typedLine(pmCash, 50);
        typedLine(pmBankCard, 30);
        const int card = pay->AddLine(pmMoneyCard);
        pay->lines()[card].moneyCardID = 7;
        pay->lines()[card].cardSurplusMoney = 500;
        pay->TypeAmount(card, 20);
        pay->ApplyPayments(6, QStringLiteral("XS0006"), false);
    }
    StandInAccounts accounts;
};

TEST_F(MixedBill, BankCardLineKeepsRealMoneyEmpty)
{
    auto q = db->query(QStringLiteral("select decRealMoney, decAccountMoney, decCashMoney from Sale_BillPayDetails "
                                      "where intBillID=6 and intPayMode=?"),
                       {int(pmBankCard)});
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_TRUE(q.value(2).isNull());
}

TEST_F(MixedBill, OnlyTheCardLineKeepsTheCardsMoneyAfterThePayment)
{
    auto q = db->query(QStringLiteral("select intPayMode, decMoneyCardSurplus from Sale_BillPayDetails where intBillID=6 "
                                      "order by intID"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).isNull() ? QStringLiteral("-") : q.value(1).toString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1:-"), QStringLiteral("6:-"), QStringLiteral("2:480")}));
}

TEST_F(MixedBill, ReverseUndoesOnlyTheCardAndItsPoints)
{
    EXPECT_DOUBLE_EQ(accounts.balances.value(QStringLiteral("card:7")), 480);
    EXPECT_DOUBLE_EQ(accounts.balances.value(QStringLiteral("points:7")), 100);
    const int undoBefore = accounts.undoCalls;
    pay->ApplyPayments(6, QStringLiteral("XS0006"), true);
    // One card undo and three points undos: cash and bank card book nothing.
    EXPECT_EQ(accounts.undoCalls - undoBefore, 4);
    EXPECT_DOUBLE_EQ(accounts.balances.value(QStringLiteral("card:7")), 500);
    EXPECT_DOUBLE_EQ(accounts.balances.value(QStringLiteral("points:7")), 0);
    EXPECT_EQ(storedRows(6), 0);
}

// The card line goes in the batch undo; the points a money-card bill earned
// were booked one by one and go back the same way, where the batch undo
// would not find them.
TEST_F(MixedBill, ReverseWithBatchUndoSendsTheCardLineAndUndoesPointsOneByOne)
{
    QStringList sent;
    accounts.side.batchCardPayCancel = [&sent](const QStringList &items) { sent = items; };
    pay->ApplyPayments(6, QStringLiteral("XS0006"), true);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.at(0).contains(QStringLiteral("carddetailid=")));
    EXPECT_DOUBLE_EQ(accounts.balances.value(QStringLiteral("points:7")), 0);
    EXPECT_EQ(storedRows(6), 0);
}

// A batch that fails after a line-by-line booking takes that booking back.
TEST_F(PayFixture, BatchFailureUndoesLineByLineBookings)
{
    StandInAccounts accounts;
    accounts.balances = {{QStringLiteral("card:7"), 500}};
    accounts.wire(*pay);
    accounts.side.addPayPoints = nullptr;
    int timeCardBookings = 0;
    int timeCardUndos = 0;
    accounts.side.payByTimeCard = [&](bool, int, double, int, double &real) {
        real = 0;
        ++timeCardBookings;
        return 900;
    };
    accounts.side.undoCardPay = [&](int mode, int detailId, double, int) {
        if (mode == pmOldCountCard && detailId == 900)
            ++timeCardUndos;
    };
    accounts.side.batchCardPay = [](bool, QStringList &) { throw Exception(u("批量结算失败")); };
    pay->totals().shouldPayMoney = 40;
    pay->totals().boundCountCard = 3;
    pay->totals().shouldPayTimeOld = 2;
    const int times = pay->AddLine(pmOldCountCard);
    pay->lines()[times].timeCardID = 3;
    pay->lines()[times].cardSurplusTime = 5;
    ASSERT_TRUE(pay->TypeTimes(times, 2).posted);
    const int card = pay->AddLine(pmMoneyCard);
    pay->lines()[card].moneyCardID = 7;
    pay->lines()[card].cardSurplusMoney = 500;
    ASSERT_TRUE(pay->TypeAmount(card, 40).posted);
    EXPECT_THROW(pay->ApplyPayments(8, QStringLiteral("XS0008"), false), Exception);
    EXPECT_EQ(timeCardBookings, 1);
    EXPECT_EQ(timeCardUndos, 1);
    EXPECT_EQ(storedRows(8), 0);
}

} // namespace
} // namespace quellix::test
