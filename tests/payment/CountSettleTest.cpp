/*
 * Checks how a bill is settled by items paid inside a package card, from the marks on the item
 * frame to the stored rows and back. The CountSettle tests put marks into the stub frame, the
 * payment gathers them into its first line, and ApplyPayments hands that line to a faked card side
 * whose replies end up in the database. The last two tests use the plain fixture, for a trial
 * calculation and for reading a stored bill. Marks have to be in place before the pay mode is
 * chosen.
 */
#include "PayFixture.h"

#include "payment/PayTexts.h"

namespace quellix::test {
namespace {

// In the tests below cate decides how a mark counts: 1 adds its amount as times along with its
// money, 2 adds only its money, and 0 is not taken. A negative detail is an item without a stored
// entry yet.
ItemCardPay itemPay(int cate, int account, int detail, double amount, double money)
{
    return {cate, account, 11, detail, amount, 4, money};
}

// A package card bound with new features on; the item frame marks items
// paid inside the card.
class CountSettle : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        pay->settings().newStyle = true;
        // Frame, card and amounts are set here, so a test only has to fill itemPays. Marks worth
        // 80 then leave nothing unpaid.
        pay->SetBillItems(&frame);
        pay->SetAvailableCard(4);
        pay->SetShouldPay(1, 2, 80, 100, 80);
    }
    ItemFrameStub frame;
    // An alias of the list the stub answers from ItemCardPays(), so assigning to it changes what
    // the payment reads next. frame stays declared above it, so that it exists when the reference
    // is bound.
    QList<ItemCardPay> &itemPays = frame.itemPays;
};

TEST_F(CountSettle, ItemFrameMarksBecomeTheFirstLine)
{
    struct Case
    {
        const char *name;
        QList<ItemCardPay> pays;
        bool taken;
        double money, times;
    };
    // The first mark carries 50 but has cate 0, so the line stays empty with mode 0. In the last
    // case the money is 50 + 30 = 80, while the times are 2 and not 3, because the amount of the
    // cate 2 item is left out.
    const QList<Case> cases{
        {"NothingPaidInTheCard", {itemPay(0, 30, -1, 1, 50)}, false, 0, 0},
        {"MoneyOnly", {itemPay(2, 31, -1, 1, 50)}, true, 50, 0},
        {"TimesAndMoney", {itemPay(1, 30, -1, 2, 50), itemPay(2, 31, -2, 1, 30)}, true, 80, 2},
    };
    for (const Case &c : cases) {
        itemPays = c.pays;
        // Drops the line filled by the previous case, so that its sums can't pass for this one's.
        pay->ResetLines();
        EXPECT_EQ(pay->TakeItemPaysFromItemFrame(), c.taken) << c.name;
        const PayLine &line = pay->lines().first();
        EXPECT_EQ(line.payMode, c.taken ? int(pmCountSettle) : 0) << c.name;
        EXPECT_DOUBLE_EQ(line.payMoney, c.money) << c.name;
        EXPECT_DOUBLE_EQ(line.payTime, c.times) << c.name;
    }
    // The marks of the last case still stand, and -2 is its second item.
    EXPECT_TRUE(pay->IsItemPaidByCard(-2));
    // Any mode the cashier chooses becomes the count settle while items are paid.
    pay->SelectPayMode(pmCash);
    EXPECT_EQ(pay->lines().first().payMode, pmCountSettle);
}

TEST_F(CountSettle, FullyPaidNeedsEveryItemPayableByCountPaidByTimes)
{
    // The money alone covers the bill here, yet it is not fully paid. The second set of marks adds
    // a cate 1 item with 2 times and no money, so the money stays at 80 and only the times change
    // the answer.
    itemPays = {itemPay(2, 31, -1, 1, 80)};
    pay->SelectPayMode(pmCountSettle);
    EXPECT_DOUBLE_EQ(pay->NonPayMoney(), 0);
    EXPECT_FALSE(pay->IsFullyPaid());
    itemPays = {itemPay(1, 30, -1, 2, 0), itemPay(2, 31, -2, 1, 80)};
    pay->SelectPayMode(pmCountSettle);
    EXPECT_TRUE(pay->IsFullyPaid());
}

// The batch carries the paid items; their replies reach the item rows, and
// an item paid before it was stored is then known by its stored entry.
TEST_F(CountSettle, ApplyStoresTheItemRowsFromTheBatchReplies)
{
    itemPays = {itemPay(1, 30, -1, 2, 0), itemPay(2, 31, 61, 1, 80)};
    pay->SelectPayMode(pmCountSettle);
    QStringList sent;
    cardSide().batchCardPay = [&sent](bool trial, QStringList &items) {
        EXPECT_FALSE(trial);
        // Copied before the replies are written, so sent holds the request as the payment built
        // it.
        sent = items;
        for (QString &item : items) {
            if (Tvx_StrTools::GetParamValue(item, QStringLiteral("PayMode")) != QLatin1String("7"))
                continue;
            QStringList times = Tvx_StrTools::GetParamValue(item, QStringLiteral("PayTimeSet")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            // The replies differ per entry, so a mix-up shows: entry 0 answers 500, 20 and 30
            // outside the balance, entry 1 answers 501, 21 and 31 inside it. The stored row must
            // then hold 20 + 21 = 41 as real money and 30 + 31 = 61 as account money.
            for (int i = 0; i < times.size(); ++i) {
                Tvx_StrTools::SetParamValue(times[i], QStringLiteral("DetailID"), QString::number(500 + i));
                Tvx_StrTools::SetParamValue(times[i], QStringLiteral("FundMoney"), QString::number(20 + i));
                Tvx_StrTools::SetParamValue(times[i], QStringLiteral("AccountMoney"), QString::number(30 + i));
                Tvx_StrTools::SetParamValue(times[i], QStringLiteral("InBalance"), i == 1 ? QStringLiteral("1") : QStringLiteral("0"));
                Tvx_StrTools::SetParamValue(times[i], QStringLiteral("AccountCate"), i == 1 ? QStringLiteral("4") : QStringLiteral("3"));
            }
            Tvx_StrTools::SetParamValue(item, QStringLiteral("PayTimeSet"), times.join(QStringLiteral("\r\n")));
        }
    };
    // Gives the unsaved item -1 the entry 60 and leaves 61 as it is. It has to be set before the
    // bill is applied, since the stub otherwise resolves nothing.
    frame.resolve = [](int detail) { return detail < 0 ? 60 : detail; };
    pay->ApplyPayments(9, QStringLiteral("S0009"), false);
    // The count settle and the package card's points balance request.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.first().contains(QStringLiteral("paytimeset=")));
    auto row = db->query(QStringLiteral("select decRealMoney, decAccountMoney, decCashMoney, decPayTime, intCardID from "
                                        "Sale_BillPayDetails where intBillID=9"));
    ASSERT_TRUE(row.next());
    EXPECT_DOUBLE_EQ(row.value(0).toDouble(), 41);
    EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 61);
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 31); // only the account money kept in the card's balance
    EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 2);
    EXPECT_EQ(row.value(4).toInt(), 4);
    auto items = db->query(QStringLiteral("select intSaleEntryID, intAccountDetailID, intAccountCate, decTime from "
                                          "Sale_PayItemTimeDetails order by intID"));
    QList<QList<int>> stored;
    while (items.next())
        stored.append({items.value(0).toInt(), items.value(1).toInt(), items.value(2).toInt(), items.value(3).toInt()});
    // The time column holds the 2 times of the cate 1 item, but 0 for the item paid by money,
    // although its amount is 1.
    EXPECT_EQ(stored, (QList<QList<int>>{{60, 500, 3, 2}, {61, 501, 4, 0}}));
    EXPECT_TRUE(pay->IsItemPaidByCard(60));

    // Reversing sends the row to the batch undo before its item rows go.
    QStringList cancelled;
    // Starts at -1, so a cancel that never ran can't be taken for one that found no rows.
    int itemRowsWhenCancelled = -1;
    cardSide().batchCardPayCancel = [&](const QStringList &items) {
        cancelled = items;
        itemRowsWhenCancelled = db->scalar(QStringLiteral("select count(*) from Sale_PayItemTimeDetails")).toInt();
    };
    pay->ApplyPayments(9, QStringLiteral("S0009"), true);
    ASSERT_EQ(cancelled.size(), 1);
    EXPECT_TRUE(cancelled.first().contains(QStringLiteral("paydetailid=")));
    EXPECT_EQ(itemRowsWhenCancelled, 2);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Sale_PayItemTimeDetails")).toInt(), 0);
}

TEST_F(CountSettle, LineByLineWithoutThePackageHookIsRefused)
{
    itemPays = {itemPay(1, 30, -1, 2, 0), itemPay(2, 31, 61, 1, 80)};
    pay->SelectPayMode(pmCountSettle);
    // With no batch function and no package function set, the refusal joins the general text and
    // its cause, and no row may be left behind.
    EXPECT_EQ(raisedText([&] { pay->ApplyPayments(9, QStringLiteral("S0009"), false); }),
              paytext::settleFailed() + paytext::countSettleNoDetails());
    EXPECT_EQ(storedRows(9), 0);
}

// The trial asks the card side with the trial flag and books nothing: cash
// keeps its money, the card lines take the card side's figures, and no
// points item goes along.
TEST_F(PayFixture, TrialRunTakesTheCardSidesFigures)
{
    pay->totals().shouldPayMoney = 100;
    pay->totals().boundMoneyCard = 7;
    typedLine(pmCash, 60);
    const int card = pay->AddLine(pmMoneyCard);
    pay->lines()[card].moneyCardID = 7;
    pay->lines()[card].cardSurplusMoney = 500;
    pay->TypeAmount(card, 40);
    QStringList sent;
    cardSide().batchCardPay = [&sent](bool trial, QStringList &items) {
        EXPECT_TRUE(trial);
        sent = items;
        Tvx_StrTools::SetParamValue(items[0], QStringLiteral("RealMoney"), QStringLiteral("32"));
        Tvx_StrTools::SetParamValue(items[0], QStringLiteral("AccountMoney"), QStringLiteral("40"));
    };
    pay->CalcRealMoney();
    // Only the card line is sent, so items[0] above is the card's. The total is 60 cash + 32 real
    // card money = 92, not the 100 typed.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_DOUBLE_EQ(pay->lines().at(0).realMoney, 60);
    EXPECT_DOUBLE_EQ(pay->lines().at(card).realMoney, 32);
    EXPECT_DOUBLE_EQ(pay->GetRealMoney(), 92);

    pay->lines()[card].moneyCardID = 0;
    EXPECT_EQ(raisedText([&] { pay->CalcRealMoney(); }), paytext::noMoneyAccountCard());
}

// A stored bill shows its rows as lines; consecutive count-settle rows of
// one card are one line.
TEST_F(PayFixture, StoredBillMergesCountSettleRowsOfOneCard)
{
    // The two mode 7 rows of card 4 merge into 30 + 20 = 50 money and 1 + 2 = 3 times. The cash
    // row makes the second line, and the row of type 2 is left out, so the total is 60 and not
    // 159.
    db->exec(QStringLiteral("insert into Sale_BillPayDetails (intBillID, intType, intPayMode, decPayMoney, decPayTime, "
                            "intCardID) values (3,1,7,30,1,4), (3,1,7,20,2,4), (3,1,1,10,0,null), (3,2,1,99,0,null)"));
    pay->LoadBill(3);
    EXPECT_TRUE(pay->IsStoredBillView());
    ASSERT_EQ(pay->lines().size(), 2);
    EXPECT_DOUBLE_EQ(pay->lines().at(0).payMoney, 50);
    EXPECT_DOUBLE_EQ(pay->lines().at(0).payTime, 3);
    EXPECT_DOUBLE_EQ(pay->GetShouldPayMoney(), 60);
    // A stored bill refuses new amounts, which would no longer match its rows.
    EXPECT_FALSE(pay->SetShouldPay(0, 1, 10, 10, 10));
}

} // namespace
} // namespace quellix::test
