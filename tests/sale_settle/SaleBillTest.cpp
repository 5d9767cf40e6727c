#include "SettleFixture.h"

#include "sale/ICashierMembers.h"
#include "sale/ICashierSystem.h"
#include "sale/SaleBill.h"
#include "sale/SaleSettings.h"

namespace quellix::test {
namespace {

// The run as a bill at the cashier reads it: every run parameter at its
// default, the settlement's clock, and no switch on.
class BillSystem final : public ICashierSystem
{
public:
    QString RunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    QDateTime Now() override { return settleNow(); }
    QDate BusinessDate() override { return settleNow().date(); }
    int ShopID() override { return 12; }
    int UserID() override { return 7; }
    QString UserName() override { return QStringLiteral("收银员"); }
    bool SystemFlag(int) override { return false; }
    bool HasRight(const QString &) override { return true; }
    void Log(const QString &) override {}
    void SecurityLog(const QString &) override {}
};

// The member service knowing one card: member M's money card C1 with 500
// to spend.
class BillMembers final : public ICashierMembers
{
public:
    int card = 0;
    int member = 0;
    int MemberSetting(int) override { return 0; }
    void LoadCardByCardNO(const QString &cardNo, MemTable &out) override { load(cardNo == QLatin1String("C1"), out); }
    void LoadCardByID(int cardId, MemTable &out) override { load(cardId == card, out); }
    bool CheckCardPassword(int, const QString &, const QString &) override { return true; }
    QString CardPasswordRefusal(int) override { return {}; }
    QString MemberImageFile(const QString &) override { return QString(); }

private:
    void load(bool known, MemTable &out)
    {
        SaleBill::DefineCardFields(out);
        out.open();
        if (known) {
            out.append();
            out.setValue(QStringLiteral("ID"), card);
            out.setValue(QStringLiteral("CardNO"), QStringLiteral("C1"));
            out.setValue(QStringLiteral("MemberID"), member);
            out.setValue(QStringLiteral("MemberName"), QStringLiteral("赵六"));
            out.setValue(QStringLiteral("SaleType"), 1);
            out.setValue(QStringLiteral("Status"), 0);
            out.setValue(QStringLiteral("Balance2"), 500);
            out.post();
        }
        out.first();
    }
};

// Bills of each kind (the cashier's two styles, a guest or member M with his
// money card) driven through the bill object alone, as the windows drive it.
class SaleBillTest : public SettleTest
{
protected:
    void SetUp() override
    {
        SettleTest::SetUp();
        members.card = int(card);
        members.member = int(member);
    }
    // A saved bill of 100 with two services and two of product 1, of a guest
    // or of member M's card.
    int storedBill(const QString &code, bool ofMember)
    {
        const int id = insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, dtmCreateTime, dtmFillDate, intIsAccount,"
                                             " intBackOut, intBuyerType, intCardID, vhrBuyerCardCode, decSaleTotal,"
                                             " decDiscountTotal, decAccountReceivable) values (?, ?, ?, ?, 0, 0, ?, ?, ?, 100, 100, 100)"),
                              {code, QStringLiteral("{G-") + code + QLatin1Char('}'), settleNow(), settleNow(), ofMember ? 3 : 1,
                               ofMember ? QVariant(int(card)) : QVariant(0),
                               ofMember ? QStringLiteral("C1") : QString()});
        for (const auto &[type, item, amount, total] : {std::tuple{1, 11, 1.0, 40.0}, std::tuple{1, 12, 1.0, 30.0},
                                                        std::tuple{2, 1, 2.0, 30.0}})
            insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemCode, vhrItemName, decAmount,"
                                  " decDiscount, decDiscountTotal, decTotal) values (?, ?, ?, ?, ?, ?, 1, ?, ?)"),
                   {id, type, item, QStringLiteral("I%1").arg(item), u("项目"), amount, total, total});
        return id;
    }
    std::unique_ptr<SaleBill> bill(bool newStyle)
    {
        return std::make_unique<SaleBill>(
            SaleBill::Services{*graph->sale, system, members, *graph->stock, graph->accounts.get(), graph->dao.get()}, newStyle);
    }
    int payRowsOf(int id) { return count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=?"), {id}); }

    BillSystem system;
    BillMembers members;
};

TEST_F(SaleBillTest, EachKindSettlesVoidsAndOpensAgainWithoutAWindow)
{
    struct Case
    {
        const char *name;
        bool newStyle;
        bool ofMember;
    };
    const QList<Case> cases{
        {"GuestNewStyle", true, false},
        {"MemberNewStyle", true, true},
        {"GuestOldStyle", false, false},
        {"MemberOldStyle", false, true},
    };
    int number = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int id = storedBill(QStringLiteral("%1").arg(++number, 6, 10, QLatin1Char('0')), c.ofMember);
        const QList<double> cardBefore = cardOnServer();
        const double inStock = productAmount(1);

        // Opened: the lines, the bound card and what the payment asks for.
        std::unique_ptr<SaleBill> open = bill(c.newStyle);
        ASSERT_TRUE(open->Open(id));
        EXPECT_EQ(open->Lines() != nullptr, c.newStyle);
        EXPECT_EQ(open->OldLines() != nullptr, !c.newStyle);
        if (c.newStyle) {
            EXPECT_DOUBLE_EQ(open->Lines()->GetDiscountTotal(), 100);
        } else {
            // The old style's two grids are the bill's, read with it.
            EXPECT_EQ(open->OldLines()->Lines(SaleOldEntryLines::ServicePage).rowCount(), 2);
            EXPECT_EQ(open->OldLines()->Lines(SaleOldEntryLines::ProductPage).rowCount(), 1);
            EXPECT_DOUBLE_EQ(open->OldLines()->Sum(SaleOldEntryLines::ServicePage, QStringLiteral("decDiscountTotal")), 70);
            EXPECT_DOUBLE_EQ(open->OldLines()->QuantityTotal(), 4);
        }
        EXPECT_EQ(open->Card().cardId, c.ofMember ? int(card) : 0);
        BillMultiPay &pay = open->Pay();
        EXPECT_DOUBLE_EQ(pay.GetShouldPayMoney(), 100);
        EXPECT_EQ(pay.lines().first().payMode, c.ofMember ? int(pmMoneyCard) : int(pmCash));
        ASSERT_TRUE(pay.TypeAmount(0, 100).posted);
        EXPECT_EQ(open->PaymentGap(), SaleCashierRules::PaymentGap::None);

        const SaleSettlement::Outcome outcome = open->Settle(*graph->settlement, false);
        EXPECT_TRUE(outcome.settled);
        EXPECT_TRUE(outcome.warnings.isEmpty()) << outcome.warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(open->IsSettled());
        EXPECT_EQ(cardOnServer()[0], cardBefore[0] - (c.ofMember ? 100 : 0));
        EXPECT_DOUBLE_EQ(productAmount(1), inStock - 2);
        EXPECT_EQ(payRowsOf(id), 1);
        open.reset();

        // Opened again: settled, its payment read back from the stored rows;
        // then voided.
        std::unique_ptr<SaleBill> settled = bill(c.newStyle);
        ASSERT_TRUE(settled->Open(id));
        EXPECT_TRUE(settled->IsSettled());
        EXPECT_TRUE(settled->Pay().IsStoredBillView());
        EXPECT_DOUBLE_EQ(settled->Pay().PaidMoney(), 100);
        settled->Void(*graph->settlement, false);
        settled.reset();
        EXPECT_EQ(cardOnServer(), cardBefore);
        EXPECT_DOUBLE_EQ(productAmount(1), inStock);
        EXPECT_EQ(payRowsOf(id), 0);

        // Opened once more: voided, nothing paid.
        std::unique_ptr<SaleBill> voided = bill(c.newStyle);
        ASSERT_TRUE(voided->Open(id));
        EXPECT_TRUE(voided->IsVoided());
        EXPECT_DOUBLE_EQ(voided->Pay().PaidMoney(), 0);
        EXPECT_EQ(journalRows(), 0);
    }
}

// An old-style bill typed into the bill's own grids: the item's line priced
// by the bill, the lines written in the header's save, then paid and settled,
// all without a window.
TEST_F(SaleBillTest, AnOldStyleBillIsTypedSavedAndSettledThroughTheBill)
{
    std::unique_ptr<SaleBill> open = bill(false);
    ASSERT_TRUE(open->New());
    SaleOldEntryLines &lines = *open->OldLines();
    EXPECT_EQ(lines.Lines(SaleOldEntryLines::ServicePage).rowCount(), 1);   // one empty line a page
    EXPECT_FALSE(open->HasItemLines());
    open->SetValue(QStringLiteral("vhrBillCode"), QStringLiteral("000300"));
    open->SetValue(QStringLiteral("dtmFillDate"), settleNow());
    open->SetValue(QStringLiteral("intBuyerType"), 1);
    open->SetValue(QStringLiteral("vhrBuyerName"), u("散客女"));
    const double inStock = productAmount(1);

    lines.SetItem(SaleOldEntryLines::ProductPage, 0, 1);
    lines.SetCell(SaleOldEntryLines::ProductPage, 0, QStringLiteral("decAmount"), 2.0);
    lines.SetCell(SaleOldEntryLines::ProductPage, 0, QStringLiteral("decPrice"), 25.0);
    EXPECT_TRUE(open->HasItemLines());
    EXPECT_DOUBLE_EQ(open->Value(QStringLiteral("decDiscountTotal")).toDouble(), 50);
    // What the window does when the grids tell the discount total changed.
    open->TakeAutoPreferential();
    EXPECT_DOUBLE_EQ(open->TakeReceivable(), 50);

    ASSERT_TRUE(graph->sale->SaveBill(open->SaveInput(0)));
    const int id = open->Id();
    ASSERT_GT(id, 0);
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry"), QStringLiteral("intBillID=? and intItemType=2 and intItemID=1 and decTotal=50"),
                    {id}),
              1);
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry"), QStringLiteral("intBillID=?"), {id}), 1);   // blank lines are not kept

    BillMultiPay &pay = open->Pay();
    pay.LoadBill(0);
    open->PutCardOnPay(1);
    pay.SelectPayMode(open->PushDueToPay(0));
    EXPECT_DOUBLE_EQ(pay.GetShouldPayMoney(), 50);
    ASSERT_TRUE(pay.TypeAmount(0, 50).posted);
    const SaleSettlement::Outcome outcome = open->Settle(*graph->settlement, false);
    EXPECT_TRUE(outcome.settled);
    EXPECT_DOUBLE_EQ(productAmount(1), inStock - 2);

    // Opened again by another bill object: the grids read back.
    std::unique_ptr<SaleBill> again = bill(false);
    ASSERT_TRUE(again->Open(id));
    EXPECT_TRUE(again->IsSettled());
    EXPECT_DOUBLE_EQ(again->OldLines()->QuantityTotal(), 2);
}

// The bill, not a window, answers its lines' discounts: the walk-in kind's
// discount, then the bound card's once the grids are priced again.
TEST_F(SaleBillTest, TheBillDiscountsItsLinesByTheGuestKindAndTheBoundCard)
{
    graph->sale->SetWomanDiscount(0.9);
    std::unique_ptr<SaleBill> open = bill(false);
    ASSERT_TRUE(open->New());
    open->SetBuyerType(1);
    SaleOldEntryLines &lines = *open->OldLines();
    lines.SetItem(SaleOldEntryLines::ProductPage, 0, 1);
    lines.SetCell(SaleOldEntryLines::ProductPage, 0, QStringLiteral("decPrice"), 20.0);
    const MemTable &products = lines.Lines(SaleOldEntryLines::ProductPage);
    const auto discountAt = [&products] { return products.valueAt(0, products.fieldIndex(QStringLiteral("decDiscount"))).toDouble(); };
    EXPECT_DOUBLE_EQ(discountAt(), 0.9);
    EXPECT_DOUBLE_EQ(open->Value(QStringLiteral("decDiscountTotal")).toDouble(), 18);

    // Member M's card, giving 0.8 on everything.
    open->SetBuyerType(3);
    members.LoadCardByCardNO(QStringLiteral("C1"), open->CardRow());
    open->TakeCardFromRow();
    open->Card().discount = 0.8;
    lines.Rediscount();
    EXPECT_DOUBLE_EQ(discountAt(), 0.8);
    EXPECT_DOUBLE_EQ(open->Value(QStringLiteral("decDiscountTotal")).toDouble(), 16);
}

// The guest kind chosen fills the header's buyer and account type.
TEST_F(SaleBillTest, EachGuestKindFillsTheBuyerAndAccountType)
{
    struct Case
    {
        int kind;
        const char *code;
        const char *name;
        int accountType;
    };
    std::unique_ptr<SaleBill> open = bill(false);
    ASSERT_TRUE(open->New());
    for (const Case &c : {Case{1, "1", "散客女", 1}, Case{2, "2", "散客男", 1}, Case{3, "", "", 2}, Case{4, "", "", 1}}) {
        SCOPED_TRACE(c.kind);
        open->SetValue(QStringLiteral("intBuyerID"), 9);
        open->SetBuyerType(c.kind);
        EXPECT_EQ(open->Value(QStringLiteral("intBuyerType")).toInt(), c.kind);
        EXPECT_EQ(open->Value(QStringLiteral("vhrBuyerCode")).toString(), QString::fromUtf8(c.code));
        EXPECT_EQ(open->Value(QStringLiteral("vhrBuyerName")).toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(open->Value(QStringLiteral("intAccountType")).toInt(), c.accountType);
        // A member keeps his id until the card is bound; the others have none.
        EXPECT_EQ(open->Value(QStringLiteral("intBuyerID")).toInt(), c.kind == 3 ? 9 : 0);
        if (c.kind <= 2)
            EXPECT_EQ(open->Value(QStringLiteral("intBuyerSex")).toInt(), c.kind);
    }
}

// Where the shop rounds the discount total, the bill takes the rounding as
// the preferential amount and the receivable after it.
TEST_F(SaleBillTest, TheShopsRoundingGivesThePreferentialAmountAndTheReceivable)
{
    std::unique_ptr<SaleBill> open = bill(true);
    ASSERT_TRUE(open->New());
    open->SetValue(QStringLiteral("decDiscountTotal"), 103.4);
    open->TakeAutoPreferential();   // no rounding set: nothing taken
    EXPECT_FALSE(open->Value(QStringLiteral("decPreferentialMoney")).isValid());
    EXPECT_DOUBLE_EQ(open->TakeReceivable(), 103.4);
    graph->sale->SetReal(SaleSettings::RoundMiddleMoney, 1);
    graph->sale->SetFlag(SaleSettings::AutoIntGreaterThanRound, false);
    open->TakeAutoPreferential();
    EXPECT_NEAR(open->AutoPreferential(), 0.4, 1e-9);
    EXPECT_NEAR(open->Value(QStringLiteral("decPreferentialMoney")).toDouble(), 0.4, 1e-9);
    EXPECT_NEAR(open->TakeReceivable(), 103, 1e-9);
    EXPECT_NEAR(open->Value(QStringLiteral("decAccountReceivable")).toDouble(), 103, 1e-9);
}

// The payment tells the bill its real money; the bill computes the
// commission coefficient for the window to show, never asking the window.
TEST_F(SaleBillTest, RealMoneyGivesTheCommissionCoefficient)
{
    const int id = storedBill(QStringLiteral("000200"), false);
    std::unique_ptr<SaleBill> open = bill(true);
    ASSERT_TRUE(open->Open(id));
    std::optional<double> shown;
    open->OnGainMoneyRoteCalculated = [&shown](double rote) { shown = rote; };
    ASSERT_TRUE(open->Pay().TypeAmount(0, 100).posted);
    open->Pay().CalcRealMoney();
    EXPECT_EQ(shown, SaleCashierRules::GainMoneyRote(100, 100));
    open->SetGainMoneyRote(0.5, true);
    EXPECT_DOUBLE_EQ(open->Value(QStringLiteral("decGainMoneyRote")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(open->Lines()->GainMoneyRote, 0.5);
}

// The payment and its card dialogs read the bill's cards in typed records:
// a card the member service knows from its row, on a package bill any card
// from its money accounts on the server, and the member's credit account;
// the pay lines take them as they are.
TEST_F(SaleBillTest, TheCardLookUpAnswersInTypedRecords)
{
    svrExec(QStringLiteral("INSERT INTO SvrCreditAccounts (MemberID, MemberCode, MemberName, AccountSurplus, CreditLimitMoney)"
                           " VALUES (?, 'M1', ?, -40, 200)"),
            {member, u("赵六")});
    const qint64 packageType = svrExec(
        QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, 'T3', ?, 3)"), {u("通卡")});
    const int package = int(svrExec(QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, MemberID, CardTypeID, AccountSurplus,"
                                                   " FundSurplus, Cent) VALUES (12, 'C3', ?, ?, 300, 250, 15)"),
                                    {member, packageType}));
    std::unique_ptr<SaleBill> open = bill(true);
    IPayCardLookUp &cards = *open;

    const std::optional<PayCardInfo> own = cards.CardInfo(int(card));
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->cardID, int(card));
    EXPECT_EQ(own->memberID, int(member));
    EXPECT_EQ(own->cardNo, QStringLiteral("C1"));
    EXPECT_EQ(own->memberName, u("赵六"));
    EXPECT_TRUE(own->moneyCard);
    EXPECT_FALSE(own->timeCard);
    EXPECT_DOUBLE_EQ(own->validSurplusMoney, 500);
    EXPECT_FALSE(cards.CardInfo(int(card) + 100).has_value());
    EXPECT_EQ(cards.FindCardByNumber(QStringLiteral("C1")), int(card));
    EXPECT_EQ(cards.FindCardByNumber(QStringLiteral("C9")), 0);
    // A card the bill has not bound offers no count items.
    EXPECT_TRUE(cards.PackageTimeItems(package).isEmpty());

    const std::optional<MemberCreditAccount> credit = cards.MemberCreditInfo(int(member));
    ASSERT_TRUE(credit.has_value());
    EXPECT_GT(credit->accountID, 0);
    EXPECT_DOUBLE_EQ(credit->accountSurplus, -40);
    EXPECT_DOUBLE_EQ(credit->limitMoney, 200);
    EXPECT_TRUE(credit->canUsed);
    EXPECT_EQ(credit->memberName, u("赵六"));
    EXPECT_DOUBLE_EQ(open->MemberCreditBalance(int(member)).toDouble(), -40);

    BillMultiPay &pay = open->Pay();
    pay.totals().shouldPayMoney = 100;
    pay.ResetLines();
    pay.lines()[0].payMode = pmMoneyCard;
    pay.SetLineMoneyCard(0, int(card), false);
    EXPECT_EQ(pay.lines().first().cardNo, QStringLiteral("C1"));
    EXPECT_DOUBLE_EQ(pay.lines().first().cardSurplusMoney, 500);
    const int owed = pay.AddLine(pmMemberCredit);
    pay.SetLineCreditMember(owed, int(member), true);
    EXPECT_EQ(pay.lines().at(owed).memberName, u("赵六"));
    EXPECT_DOUBLE_EQ(pay.lines().at(owed).creditSurplus, -40);
    EXPECT_EQ(pay.lines().at(owed).creditLimit, std::optional<double>(200));
    EXPECT_DOUBLE_EQ(pay.lines().at(owed).payMoney, 100);

    // On a package bill the server's money accounts answer for every card.
    open->Card().saleKind = 3;
    const std::optional<PayCardInfo> packageCard = cards.CardInfo(package);
    ASSERT_TRUE(packageCard.has_value());
    EXPECT_EQ(packageCard->cardNo, QStringLiteral("C3"));
    EXPECT_EQ(packageCard->cardTypeName, u("通卡"));
    EXPECT_FALSE(packageCard->moneyCard);
    EXPECT_FALSE(packageCard->timeCard);
    EXPECT_DOUBLE_EQ(packageCard->validSurplusMoney, 300);
    EXPECT_DOUBLE_EQ(packageCard->totalAccountSurplus, 300);
    EXPECT_DOUBLE_EQ(packageCard->centSurplus, 15);
    const std::optional<PayCardInfo> moneyCard = cards.CardInfo(int(card));
    ASSERT_TRUE(moneyCard.has_value());
    EXPECT_TRUE(moneyCard->moneyCard);
    EXPECT_FALSE(moneyCard->timeCard);
}

} // namespace
} // namespace quellix::test
